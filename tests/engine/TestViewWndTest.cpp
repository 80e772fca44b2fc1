// The test view window on a headless screen: its layout, and the export of a loaded test to Word as
// pictures, clicked through the screen, on the in-memory office (failures included) and once end to
// end on the headless LibreOffice.
#include "EngineDb.h"
#include "engine/kvr_objects.h"
#include "foundation/GDIP_Ext.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/UnoOffice.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnInfoWnd.h"

#include "tests/toolkit/ScreenFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

class TestViewWnd : public ortelan::testing::ScreenFixture {
protected:
    void SetUp() override
    {
        screen = std::make_unique<TRgnScreen>(1000, 700);
        ASSERT_TRUE(m_docs.isValid());
        SetUserDocumentsFolder(m_docs.path());
        SetDocumentOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
        m_office = Office();
        SetOfficeBackendFactory([office = m_office] { return office; });
        m_wnd = &screen->Add<TKVRTestViewWnd>(860, 600, 8, 8, wkNormal);
        m_wnd->CenterOnScreen();
        screen->UpdateObject(m_wnd);
    }

    void TearDown() override
    {
        if (m_wnd)
            m_wnd->WordApp.reset();
        SetOfficeBackendFactory(nullptr);
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }

    virtual std::shared_ptr<OfficeBackend> Office() { return std::make_shared<FakeOffice>(); }

    // Test 1 with Count questions of two answers each, one of them with a picture, loaded as an attempt
    // under review is shown.
    void LoadQuestions(int Count)
    {
        m_server = testdb::SharedServer();
        ASSERT_GT(m_server.port, 0);
        testdb::OpenEmptied(m_server, "eng_view", m_conn);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_conn && m_conn->Connected());
        testdb::BasicRows(*m_conn);
        for (int i = 1; i <= Count; ++i) {
            m_conn->Execute(QString("insert into test_quests(id, id_test, qtext, gr_num) values (%1, 1, 'Вопрос номер %1', 1)").arg(i));
            m_conn->Execute(QString("insert into tq_answers(id_quest, atext, is_true) values (%1, 'Да', 1), (%1, 'Нет', 0)").arg(i));
        }
        TKVRTest& test = *m_wnd->Test();
        test.SetTestMode(true);
        ASSERT_TRUE(LoadTest(test, *m_conn, 1, 0, 0, false));
        ASSERT_EQ(test.QuestionCount(), Count);
        test.GetQuestion(0)->GetAnswer(1)->SetChecked(true);
        screen->UpdateObject(m_wnd);
    }

    void ClickExport()
    {
        TRgnButton& b = *m_wnd->ExportButton();
        b.SetVisible(true);
        screen->UpdateObject(m_wnd);
        ClickAt(b.GetAbsLeft() + b.Width() / 2, b.GetAbsTop() + b.Height() / 2);
    }

    // The pictures of the exported document, read from the office's copy of it.
    int PicturesInExport() const
    {
        return m_wnd->WordApp->ActiveDocument().Range().InlineShapes().Count();
    }

    bool InfoWindowOpen() const
    {
        for (const auto& w : screen->GetWindows())
            if (dynamic_cast<TRgnInfoWnd*>(w.get()) && !screen->IsQueued(w.get()))
                return true;
        return false;
    }

    QTemporaryDir m_docs;
    QList<QUrl> m_opened;
    std::shared_ptr<OfficeBackend> m_office;
    testdb::Server m_server;
    std::unique_ptr<TADOConnection> m_conn;
    TKVRTestViewWnd* m_wnd = nullptr;
};

TEST_F(TestViewWnd, LayoutOfTheStudentsWindow)
{
    const TKVRTestViewWnd& w = *m_wnd;
    EXPECT_EQ(w.TryNum, 0);
    EXPECT_EQ(w.Caption(), "Просмотр теста");
    EXPECT_EQ(w.Font().Size(), 14);
    const TKVRTest& test = *w.Test();
    EXPECT_EQ(test.ParentContainer(), w.Content()->ContentPanel());
    EXPECT_EQ((std::vector<int>{test.Left(), test.Top(), test.Width(), test.Height()}), (std::vector<int>{4, 8, 840, 488}));

    const TRgnButton& b = *w.ExportButton();
    const TRgnButton& ok = *w.OkButton();
    EXPECT_EQ(b.ParentContainer(), &w);
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ((std::vector<int>{b.Left(), b.Top(), b.Width(), b.Height()}), (std::vector<int>{16, 552, 240, ok.Height()}));
    EXPECT_EQ(b.Caption(), "Экспорт в Word");
    EXPECT_EQ(b.Color(), BlendARGB(0xFF000080, 0xFF404040, 50));
    EXPECT_EQ(b.Font().Size(), ok.Font().Size());
    EXPECT_EQ(b.Font().Color(), ok.Font().Color());
    EXPECT_EQ((std::vector<int>{b.RoundX, b.RoundY}), (std::vector<int>{ok.RoundX, ok.RoundY}));
}

// The title and one picture per question, each in its own paragraph; the document is handed to the user.
TEST_F(TestViewWnd, ExportPutsTheTitleAndEveryQuestionIntoWordAsPictures)
{
    ASSERT_NO_FATAL_FAILURE(LoadQuestions(3));
    ClickExport();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    ASSERT_TRUE(m_wnd->WordApp);
    EXPECT_EQ(PicturesInExport(), 1 + 3);
    EXPECT_EQ(m_wnd->WordApp->ActiveDocument().Range().Paragraphs().Count(), 1 + 3 + 1)
        << "title, the empty paragraph after it is the first question's";
    EXPECT_EQ(m_opened.size(), 1);
    EXPECT_FALSE(InfoWindowOpen());
}

TEST_F(TestViewWnd, TestWithoutQuestionsExportsTheTitleAndOneEmptyParagraph)
{
    ClickExport();
    ASSERT_TRUE(m_wnd->WordApp);
    EXPECT_EQ(PicturesInExport(), 1);
    EXPECT_EQ(m_wnd->WordApp->ActiveDocument().Range().Paragraphs().Count(), 2);
}

// Word cannot be started: the message, no progress window left, and the next export works.
TEST_F(TestViewWnd, FailedStartCanBeTriedAgain)
{
    ASSERT_NO_FATAL_FAILURE(LoadQuestions(1));
    SetOfficeBackendFactory([]() -> std::shared_ptr<OfficeBackend> { throw OfficeError("Офис не установлен."); });
    ClickExport();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts()[0], "Ошибка при запуске Word: Офис не установлен.");
    EXPECT_FALSE(m_wnd->WordApp);
    EXPECT_FALSE(InfoWindowOpen());
    EXPECT_TRUE(m_opened.isEmpty());

    SetOfficeBackendFactory([office = m_office] { return office; });
    ClickExport();
    EXPECT_EQ(dialogs.texts().size(), 1);
    ASSERT_TRUE(m_wnd->WordApp);
    EXPECT_EQ(PicturesInExport(), 2);
}

// A second export starts another Word; the first one's document stays with the user.
TEST_F(TestViewWnd, SecondExportStartsAnotherWord)
{
    ClickExport();
    ASSERT_TRUE(m_wnd->WordApp);
    const WordDocument first = m_wnd->WordApp->ActiveDocument();
    ClickExport();
    EXPECT_NE(m_wnd->WordApp->ActiveDocument().Id(), first.Id());
    EXPECT_EQ(m_opened.size(), 2);
    EXPECT_EQ(std::static_pointer_cast<FakeOffice>(m_office)->ShownFiles().size(), 2);
}

// ---- end to end on LibreOffice

class LibreOfficeTestView : public TestViewWnd {
protected:
    std::shared_ptr<OfficeBackend> Office() override { return LibreOfficeBackend(); }
};

TEST_F(LibreOfficeTestView, ExportMakesADocumentWithOnePicturePerQuestion)
{
    ASSERT_NO_FATAL_FAILURE(LoadQuestions(4));
    ClickExport();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    ASSERT_EQ(m_opened.size(), 1);
    const QString path = m_opened[0].toLocalFile();
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    m_wnd->WordApp.reset();

    WordApplication reader = WordApplication::Create();
    const WordDocument doc = reader.Documents().Open(path);
    const WordInlineShapes pictures = doc.Range().InlineShapes();
    ASSERT_EQ(pictures.Count(), 1 + 4);
    // Each question's picture is the question widget as painted, over white.
    const QImage first = pictures.Item(2).Picture();
    const QImage painted = m_wnd->Test()->GetQuestion(0)->ImageOverWhite();
    EXPECT_EQ(first.size(), painted.size());
    reader.Quit();
}

// ---- the document as handed over

// The export is named after the test, a second one goes beside the first; when no desktop program opens
// it, it is stored all the same and the user is told where, as information, with no progress left over.
TEST_F(TestViewWnd, ExportIsNamedAfterTheTestAndAnUnopenedOneIsReportedAsSaved)
{
    ASSERT_NO_FATAL_FAILURE(LoadQuestions(2));
    ClickExport();
    SetDocumentOpener([this](const QUrl& url) {
        m_opened.append(url);
        return false;
    });
    ClickExport();

    const QString files[] = {QDir(m_docs.path()).filePath(QStringLiteral("Тест Тест.docx")),
                             QDir(m_docs.path()).filePath(QStringLiteral("Тест Тест (2).docx"))};
    ASSERT_EQ(m_opened.size(), 2);
    const auto& fake = static_cast<const FakeOffice&>(*m_office);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_opened[i].toLocalFile(), files[i]);
        EXPECT_TRUE(fake.HasFile(files[i])) << files[i].toStdString();
    }
    ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(dialogs.calls[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(dialogs.calls[0].text, QStringLiteral("Документ сохранён в файле\r") + QDir::toNativeSeparators(files[1])
                                         + QStringLiteral("\rОткрыть его не удалось: откройте этот файл сами."));
    EXPECT_FALSE(InfoWindowOpen());
    ASSERT_TRUE(m_wnd->WordApp);
    EXPECT_EQ(PicturesInExport(), 1 + 2);
}

} // namespace
