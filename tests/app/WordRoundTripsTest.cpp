// Tests and questions to and from Word, driven through the screen on the demo data: the question row as
// the exports write it, the whole test sent to Word and read back by the new-test loader, and a question
// sent to Word, changed there through the office layer and taken back. The round trips run on the
// in-memory office and on a headless LibreOffice (one office serves every case).
#include "DemoFixture.h"
#include "TestTables.h"
#include "WordUser.h"

#include "platform/office/FakeOffice.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"
#include "tests/platform/office/OfficeKills.h"

#include <QCryptographicHash>
#include <QUrl>

#include <functional>

namespace ortelan::apptest {
namespace {

const QString kPic = QString(QChar(kPictureChar));

// ---- the question row as the exports write it

TEST(WordQuestionRow, PicturesStandOnTheirCharactersAndTicksBecomePluses)
{
    auto office = std::make_shared<FakeOffice>();
    WordApplication word(office);
    const WordDocument doc = word.Documents().Add();
    const WordTable table = doc.Tables().Add(doc.Range(), 2, 3, 1, 0);

    ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(600, 300);
    q->SetGroupNum(3);
    q->TextBlock()->Text = QStringLiteral("Что это: ?");
    q->TextBlock()->AddPicture(9, gfx::Bitmap(Picture(20, 10, qRgb(200, 0, 0))));
    // Past the text's end: it goes after the text.
    q->TextBlock()->AddPicture(40, gfx::Bitmap(Picture(10, 10, qRgb(0, 200, 0))));
    struct AnswerCase {
        const char* text;
        bool ticked;
        int picture; // position, 0 for none
    };
    const AnswerCase answers[] = {
        {"слово", true, 3},  // "+" shifts the picture to character 4
        {"+5", false, 0},     // would read back as correct
        {"даль", false, 9},   // past the text: after it
        {"  +да", false, 0},  // leading blanks do not hide the "+"
    };
    for (const AnswerCase& c : answers) {
        ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(560, 48);
        a->TextBlock()->Text = QString::fromUtf8(c.text);
        if (c.picture)
            a->TextBlock()->AddPicture(c.picture, gfx::Bitmap(Picture(12, 12, qRgb(0, 0, 200))));
        a->SetChecked(c.ticked);
        q->AddAnswer(std::move(a));
    }

    QStringList plus;
    WriteWordQuestionRow(*q, table, 2, &plus);
    EXPECT_EQ(table.Cell(2, 1).Range().Text(), "3\r\a");
    EXPECT_EQ(table.Cell(2, 2).Range().Text(), "Что это:" + kPic + "?" + kPic + "\r\a");
    EXPECT_EQ(table.Cell(2, 3).Range().Text(), "+сл" + kPic + "во\r+5\rдаль" + kPic + "\r  +да\r\a");
    EXPECT_EQ(plus, (QStringList{"+5", "  +да"}));
    EXPECT_EQ(table.Cell(2, 2).Range().InlineShapes().Item(2).Picture().pixel(7, 2) & 0xFFFFFF,
              qRgb(0, 200, 0) & 0xFFFFFF);

    // Read back, the question has its pictures where they were (the late one at the end).
    ObjectPtr<TKVRQuestion> back = Make<TKVRQuestion>(600, 300);
    ASSERT_TRUE(ParseWordQuestionRow(*back, table, 2));
    EXPECT_EQ(back->GroupNum, 3);
    ASSERT_EQ(back->TextBlock()->PictureCount(), 2);
    EXPECT_EQ(back->TextBlock()->GetPicture(0)->Position, 9);
    EXPECT_EQ(back->TextBlock()->GetPicture(1)->Position, 11);
    ASSERT_EQ(back->AnswerCount(), 4);
    EXPECT_TRUE(back->GetAnswer(0)->GetChecked());
    EXPECT_EQ(back->GetAnswer(0)->TextBlock()->GetPicture(0)->Position, 3);
    ASSERT_EQ(back->GetAnswer(2)->TextBlock()->PictureCount(), 1);
    EXPECT_EQ(back->GetAnswer(2)->TextBlock()->GetPicture(0)->Position, 5);
    word.Quit();
}

// ---- round trips through the screen

// A test as the widgets show it: group, text with '#' for pictures and the pictures' places and
// pixels; answers ticked or not, their texts without trailing blanks, their pictures.
QString Dump(const TKVRTest& Test)
{
    auto text = [](const TRgnTextBlock& Block, bool TrimRight) {
        QString s = Block.Text;
        QStringList pictures;
        for (int i = 0; i < Block.PictureCount(); ++i) {
            const TTextBlockPictureItem& p = *Block.GetPicture(i);
            if (p.Position >= 1 && p.Position <= s.size())
                s[p.Position - 1] = QChar('#');
            const QImage image = p.Picture()->Image().convertToFormat(QImage::Format_RGB32);
            const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            pictures << QStringLiteral("%1:%2x%3:%4")
                            .arg(p.Position)
                            .arg(image.width())
                            .arg(image.height())
                            .arg(QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Md5).toHex().left(8)));
        }
        if (TrimRight)
            while (s.endsWith(QChar(' ')))
                s.chop(1);
        return s + QStringLiteral(" [") + pictures.join(',') + QStringLiteral("]");
    };
    QStringList lines;
    for (int i = 0; i < Test.QuestionCount(); ++i) {
        const TKVRQuestion& q = *Test.GetQuestion(i);
        lines << QString::number(q.GroupNum) + QStringLiteral("|") + text(*q.TextBlock(), false);
        for (const TKVRAnswer* a : q.GetAnswerList())
            lines << QStringLiteral("  ") + (a->GetChecked() ? "+" : "-") + text(*a->TextBlock(), true);
    }
    return lines.join('\n');
}

class WordRoundTrips : public DemoFormWithTestTables, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        DemoFormWithTestTables::SetUp();
        ASSERT_TRUE(docs.isValid());
        SetUserDocumentsFolder(docs.path());
        SetDocumentOpener([this](const QUrl& Url) {
            handed << Url.toLocalFile();
            return true;
        });
        office = QString(GetParam()) == "LibreOffice" ? LibreOfficeBackend()
                                                      : std::shared_ptr<OfficeBackend>(std::make_shared<FakeOffice>());
        SetOfficeBackendFactory([this] { return office; });
        ASSERT_NO_FATAL_FAILURE(SignIn(kAdmin));
        ASSERT_NO_FATAL_FAILURE(ShowPage(QStringLiteral("Тесты")));
    }
    void TearDown() override
    {
        form.reset();
        ReleaseOrphans();
        SetOfficeBackendFactory(nullptr);
        SetDocumentOpener(nullptr);
        SetUserDocumentsFolder(QString());
    }

    TKVRDBRecordListBox& Tests() { return *Work().TestsList.get(); }
    void ClickAt(const TRgnObject& Obj, int Dx, bool Double = false)
    {
        const int x = Obj.GetAbsLeft() + Dx;
        const int y = Obj.GetAbsTop() + Obj.Height() / 2;
        Screen().MouseMove(0, x, y);
        Screen().MouseDown(mbLeft, ssLeft, x, y);
        Screen().Click();
        Screen().MouseUp(mbLeft, 0, x, y);
        if (Double) {
            Screen().DblClick();
            Screen().MouseDown(mbLeft, ssLeft | ssDouble, x, y);
            Screen().MouseUp(mbLeft, 0, x, y);
        }
    }
    // A button of the open choice window "Выберите действие".
    TRgnButton& ChoiceButton(const QString& Caption)
    {
        for (const auto& w : Screen().GetWindows())
            if (auto* wnd = dynamic_cast<TRgnWindow*>(w.get()); wnd && wnd->Caption() == QStringLiteral("Выберите действие"))
                for (const auto& child : wnd->GetObjects())
                    if (auto* b = dynamic_cast<TRgnButton*>(child.get()); b && b->Caption() == Caption)
                        return *b;
        throw std::runtime_error("no choice window");
    }
    static QString Loaded(int TestId)
    {
        ObjectPtr<TKVRTest> test = Make<TKVRTest>(800, 600);
        EXPECT_TRUE(LoadTest(*test, *admin_, TestId, 0, 0, false));
        return Dump(*test);
    }

    // Opens the test's edit window and its question's edit window; "Править в Word".
    TQuestionWnd& QuestionInWord(int TestId, int QuestionId)
    {
        ClickAt(RowOf(*Tests().List(), TestId), 20, true);
        TEditTestWnd* edit = TopmostOf<TEditTestWnd>();
        if (!edit)
            throw std::runtime_error("no edit-test window");
        ClickAt(RowOf(*edit->QuestionsList(), QuestionId), 20, true);
        TQuestionWnd* q = TopmostOf<TQuestionWnd>();
        if (!q)
            throw std::runtime_error("no question window");
        ClickOn(*q->WordEditButton());
        return *q;
    }

    // A second connection to the database, as another copy of the program has it.
    static std::unique_ptr<TADOConnection> OtherCopy()
    {
        auto conn = std::make_unique<TADOConnection>();
        conn->SetConnectionString(testdb::ConnectionString(server_, kDb));
        conn->Open(kDb, testdb::Password());
        return conn;
    }
    // The tests list's add button, Choice in the choice window, and the document at Path loaded: the loader.
    TKVRTestLoaderWnd& LoaderWith(const QString& Choice, const QString& Path)
    {
        ClickOn(*Tests().ToolBar()->GetButton(0));
        ClickOn(ChoiceButton(Choice));
        TKVRTestLoaderWnd* loader = TopmostOf<TKVRTestLoaderWnd>();
        if (!loader)
            throw std::runtime_error("no loader window");
        dialogs.fileAnswers = {Path};
        ClickOn(*loader->LoadButton());
        return *loader;
    }
    // The edit window of the test, opened by a double click on its row.
    TEditTestWnd& EditWindowOf(int TestId)
    {
        ClickAt(RowOf(*Tests().List(), TestId), 20, true);
        TEditTestWnd* edit = TopmostOf<TEditTestWnd>();
        if (!edit)
            throw std::runtime_error("no edit-test window");
        return *edit;
    }
    static TKVRTestConfigPanel& PanelOf(TEditTestWnd& Wnd)
    {
        return *dynamic_cast<TKVRTestConfigPanel*>(Wnd.FindObject(QStringLiteral("ConfigPnl")));
    }
    bool OnScreen(const TRgnWindow* Wnd)
    {
        for (const auto& w : Screen().GetWindows())
            if (w.get() == Wnd && !Screen().IsQueued(Wnd))
                return true;
        return false;
    }

    QTemporaryDir docs;
    QStringList handed;
    std::shared_ptr<OfficeBackend> office;
};

// Three questions as a user types them, none with a picture.
QList<QStringList> ThreeQuestions()
{
    return {{QStringLiteral("1"), QStringLiteral("Сколько будет 2 + 2?"), QStringLiteral("+4\r5")},
            {QStringLiteral("1"), QStringLiteral("Сколько будет 3 + 3?"), QStringLiteral("+6\r7")},
            {QStringLiteral("2"), QStringLiteral("Сколько будет 2 * 3?"), QStringLiteral("5\r+6")}};
}

const QString kNotSaved = QStringLiteral("\rДанные не сохранены.");
const QString kOpenElsewhere = QStringLiteral(
    "Тест открыт для изменения другим пользователем.\rПовторите попытку, когда он закроет окно изменения теста.");
const QString kOpenHere =
    QStringLiteral("Тест открыт для изменения в другом окне.\rЗакройте окно изменения теста и повторите попытку.");
const QString kTestDeleted = QStringLiteral("Тест удалён другим пользователем, пока окно было открыто.\rНичего не сохранено.");
const QString kCannotHold = QStringLiteral(" есть знак «×» (U+00D7), который база данных не может сохранить.");

TEST_P(WordRoundTrips, ATestSentToWordAndLoadedAsANewTestIsTheSameTest)
{
    ClickAt(RowOf(*Tests().List(), 2), 20);
    ClickOn(*Tests().ToolBar()->GetButton(1));
    ASSERT_EQ(handed.size(), 1) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);

    // The loader reads the document the user got.
    form->showNormal();
    ClickOn(*Tests().ToolBar()->GetButton(0));
    ClickOn(ChoiceButton(QStringLiteral("Дополнить текущий")));
    TKVRTestLoaderWnd* loader = TopmostOf<TKVRTestLoaderWnd>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->Caption(), "Дополнение теста \"Основы геометрии в информатике\"");
    ClickOn(*loader->CancelButton());

    ClickOn(*Tests().ToolBar()->GetButton(0));
    ClickOn(ChoiceButton(QStringLiteral("Новый тест")));
    loader = TopmostOf<TKVRTestLoaderWnd>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->Caption(), "Загрузка теста из файла");
    dialogs.fileAnswers = {handed[0]};
    ClickOn(*loader->LoadButton());
    ASSERT_EQ(loader->Test()->QuestionCount(), 4) << Messages().join('\n').toStdString();

    // A test is stored only with its discipline, some time and some questions per variant; the loader
    // stays open with what was loaded and typed.
    TKVRTestConfigPanel& settings = *loader->Test()->ConfigPanel();
    const struct {
        TRgnEdit* edit; // retyped before OK; nullptr: none
        QString typed;
        QString told;
    } refused[] = {
        {nullptr, {}, QStringLiteral("Не выбрано значение в поле \"Дисциплина\".")},
        {settings.TimeEdit(), QStringLiteral("0"),
         QStringLiteral("В поле \"Время тестирования (в минутах)\" должно быть целое число не меньше 1.")},
        {settings.CountEdit(), QStringLiteral("0"),
         QStringLiteral("В поле \"Кол-во вопросов на вариант\" должно быть целое число не меньше 1.")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.told.toStdString());
        QString was;
        if (r.edit) {
            if (loader->DisciplineCombo()->GetValue().toInt() == 0)
                Choose(*loader->DisciplineCombo(), QStringLiteral("Информатика"));
            was = r.edit->GetText();
            TypeInto(*r.edit, r.typed, kWhole);
        }
        dialogs.calls.clear();
        ClickOn(*loader->OkButton());
        EXPECT_EQ(Messages(), QStringList{r.told + QStringLiteral("\rДанные не сохранены.")});
        EXPECT_EQ(TopmostOf<TKVRTestLoaderWnd>(), loader);
        EXPECT_EQ(Scalar("select count(*) from tests"), 2);
        if (r.edit)
            TypeInto(*r.edit, was, kWhole);
    }
    dialogs.calls.clear();
    ClickOn(*loader->OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Scalar("select count(*) from tests"), 3);
    EXPECT_EQ(DemoForm::Column(Tests(), "test_name").count("Основы геометрии в информатике"), 2);
    const int copy = Scalar("select max(id) from tests");
    EXPECT_EQ(Scalar(QStringLiteral("select qcount * 100 + test_time from tests where id=%1").arg(copy)), 210);
    EXPECT_EQ(Loaded(copy), Loaded(2));
}

TEST_P(WordRoundTrips, AHandWrittenTestWithPicturesAtEveryPlaceComesBackTheSameAfterExport)
{
    // Pictures at the start, the middle and the end of questions and of answers, correct or not.
    const QList<QStringList> rows = {
        {QStringLiteral("1"), QStringLiteral("#Что на рисунке?"),
         QStringLiteral("+#круг\rквадрат # и круг\rтреугольник#")},
        {QStringLiteral("2"), QStringLiteral("Какая фигура # больше?"), QStringLiteral("#\r+Эта #\rЭта#;")},
        {QStringLiteral("2"), QStringLiteral("Найдите ошибку на рисунке #"), QStringLiteral("+ Вот она#.\rНет ошибки")},
    };
    for (const QString& name : {QStringLiteral("рисунки.doc"), QStringLiteral("рисунки.docx")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = docs.filePath(QStringLiteral("рука-") + name);
        TypeHandWrittenTest(office, path, rows);

        // Loaded as a new test and stored.
        const int before = Scalar("select max(id) from tests");
        form->showNormal();
        ClickOn(*Tests().ToolBar()->GetButton(0));
        ClickOn(ChoiceButton(QStringLiteral("Новый тест")));
        TKVRTestLoaderWnd* loader = TopmostOf<TKVRTestLoaderWnd>();
        ASSERT_NE(loader, nullptr);
        dialogs.fileAnswers = {path};
        ClickOn(*loader->LoadButton());
        ASSERT_EQ(loader->Test()->QuestionCount(), 3) << Messages().join('\n').toStdString();
        Choose(*loader->DisciplineCombo(), QStringLiteral("Информатика"));
        ClickOn(*loader->OkButton());
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        const int typed = Scalar("select max(id) from tests");
        ASSERT_GT(typed, before);
        const QString first = Loaded(typed);
        // Every picture stands on a character of its text, the last ones on the last character.
        const QStringList lines = first.split('\n');
        ASSERT_EQ(lines.size(), 11) << first.toStdString();
        // (The group number is not part of a loaded variant: the lines of questions start after it.)
        const QStringList starts = {
            QStringLiteral("#Что на рисунке? [1:"),       QStringLiteral("  +#круг [1:"),
            QStringLiteral("  -квадрат # и круг [9:"),    QStringLiteral("  -треугольник# [12:"),
            QStringLiteral("Какая фигура # больше? [14:"), QStringLiteral("  -# [1:"),
            QStringLiteral("  +Эта # [5:"),               QStringLiteral("  -Эта# [4:"),
            QStringLiteral("Найдите ошибку на рисунке # [27:"), QStringLiteral("  +Вот она# [8:"),
            QStringLiteral("  -Нет ошибки []"),
        };
        for (int i = 0; i < starts.size(); ++i) {
            const QString line = lines[i].startsWith(' ') ? lines[i] : lines[i].section('|', 1);
            EXPECT_TRUE(line.startsWith(starts[i])) << first.toStdString();
        }

        // Sent to Word and loaded again: the same test.
        handed.clear();
        ClickOn(*Tests().ToolBar()->GetButton(3));
        ClickAt(RowOf(*Tests().List(), typed), 20);
        ClickOn(*Tests().ToolBar()->GetButton(1));
        ASSERT_EQ(handed.size(), 1) << Messages().join('\n').toStdString();
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        form->showNormal();
        ClickOn(*Tests().ToolBar()->GetButton(0));
        ClickOn(ChoiceButton(QStringLiteral("Новый тест")));
        loader = TopmostOf<TKVRTestLoaderWnd>();
        ASSERT_NE(loader, nullptr);
        dialogs.fileAnswers = {handed[0]};
        ClickOn(*loader->LoadButton());
        Choose(*loader->DisciplineCombo(), QStringLiteral("Информатика"));
        ClickOn(*loader->OkButton());
        ASSERT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        const int again = Scalar("select max(id) from tests");
        ASSERT_GT(again, typed);
        EXPECT_EQ(Loaded(again), first);
    }

    // Its first question, with pictures at the start and the end of its answers, goes to Word for editing
    // and comes back as it was.
    const int test = Scalar("select max(id) from tests");
    const int question = Scalar(QStringLiteral("select min(id) from test_quests where id_test=%1").arg(test));
    handed.clear();
    form->showNormal();
    TQuestionWnd& q = QuestionInWord(test, question);
    ASSERT_EQ(handed.size(), 1) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(q.WordEditButton()->Caption(), "Принять из Word");
    const auto answersOf = [](const TKVRQuestion& Q) {
        QStringList lines;
        for (const TKVRAnswer* a : Q.GetAnswerList()) {
            QStringList pictures;
            for (int i = 0; i < a->TextBlock()->PictureCount(); ++i)
                pictures << QString::number(a->TextBlock()->GetPicture(i)->Position);
            lines << QString(a->GetChecked() ? "+" : "-") + a->TextBlock()->Text.trimmed() + " " + pictures.join(',');
        }
        return lines;
    };
    const QStringList before = answersOf(*q.Question());
    form->showNormal();
    ClickOn(*q.WordEditButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(q.WordEditButton()->Caption(), "Править в Word");
    EXPECT_EQ(answersOf(*q.Question()), before);
    EXPECT_EQ(before.size(), 3);
}

TEST_P(WordRoundTrips, AQuestionChangedInWordAndAcceptedIsStoredAsANewRelease)
{
    TQuestionWnd& q = QuestionInWord(2, 7);
    ASSERT_EQ(handed.size(), 1) << Messages().join('\n').toStdString();
    EXPECT_EQ(q.WordEditButton()->Caption(), "Принять из Word");

    // The user changes the group and adds a correct answer, and saves the document.
    EditInWord(office, handed[0], [](const WordTable& Table) {
        Table.Cell(2, 1).Range().SetText(QStringLiteral("5"));
        (void)Table.Cell(2, 3).Range().Paragraphs().Add();
        const int n = Table.Cell(2, 3).Range().Paragraphs().Count();
        Table.Cell(2, 3).Range().Paragraphs().Item(n).Range().SetText(QStringLiteral("+Овал"));
    });
    form->showNormal();
    ClickOn(*q.WordEditButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(q.WordEditButton()->Caption(), "Править в Word");
    EXPECT_FALSE(q.WordApp.has_value());
    ASSERT_EQ(q.Question()->GroupNum, 5);
    EXPECT_EQ(q.Question()->QuestionId, 7);
    ASSERT_EQ(q.Question()->AnswerCount(), 4);
    EXPECT_TRUE(q.Question()->GetAnswer(3)->GetChecked());

    ClickOn(*q.OkButton());
    TEditTestWnd* edit = TopmostOf<TEditTestWnd>();
    ASSERT_NE(edit, nullptr);
    ClickOn(*edit->OkButton());
    const int release = Scalar("select next_release from test_quests where id=7");
    ASSERT_GT(release, 10);
    EXPECT_EQ(Scalar(QStringLiteral("select gr_num from test_quests where id=%1").arg(release)), 5);
    EXPECT_EQ(Scalar(QStringLiteral("select letter from test_quests_img where id_quest=%1").arg(release)), 37);
    EXPECT_EQ(Scalar(QStringLiteral("select sum(is_true) * 10 + count(*) from tq_answers where id_quest=%1").arg(release)),
              24);
}

INSTANTIATE_TEST_SUITE_P(Offices, WordRoundTrips, ::testing::Values("Fake", "LibreOffice"),
                         [](const auto& info) { return std::string(info.param); });

// The rest on the in-memory office.
class WordRoundTripRules : public WordRoundTrips {};

TEST_P(WordRoundTripRules, ADocumentWithoutAQuestionIsRefusedKeepingTheQuestion)
{
    TQuestionWnd& q = QuestionInWord(1, 1);
    TKVRQuestion* before = q.Question();
    EditInWord(office, handed[0], [](const WordTable& Table) { Table.Cell(2, 2).Range().SetText(QString()); });
    ClickOn(*q.WordEditButton());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Документ Word не содержит вопроса, вопрос остался прежним: "))
        << Messages()[0].toStdString();
    EXPECT_EQ(q.Question(), before);
    EXPECT_EQ(q.Question()->TextBlock()->Text, "Чему равен предел sin(x)/x при x, стремящемся к 0?");
    EXPECT_EQ(q.Question()->AnswerCount(), 3);
    // Word stays, so that the user can mend the document and accept again.
    EXPECT_EQ(q.WordEditButton()->Caption(), "Принять из Word");
    EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
}

// "Принять из Word" reads the user's file as it is at the press. A file that is no document any more
// is told, and the accept button and Word stay for the next press; the file put back, changed, is taken
// at the first press after that, on a new office when ours died meanwhile.
TEST_P(WordRoundTripRules, AcceptingReadsTheUsersFileAsItIsAtThePress)
{
    TQuestionWnd& q = QuestionInWord(1, 1);
    auto& fake = static_cast<FakeOffice&>(*office);
    const QString aside = docs.filePath(QStringLiteral("в сторону.docx"));
    fake.CopyFile(handed[0], aside);
    fake.PutDamagedFile(handed[0]);
    ClickOn(*q.WordEditButton());
    EXPECT_EQ(ErrorBoxes(), QStringList{"Ошибка при чтении таблицы: Файл «" + QFileInfo(handed[0]).fileName()
                                        + "» повреждён или не является документом формата .docx."});
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(q.WordEditButton()->Caption(), "Принять из Word");
    EXPECT_EQ(q.Question()->TextBlock()->Text, "Чему равен предел sin(x)/x при x, стремящемся к 0?");
    EXPECT_TRUE(q.WordApp.has_value());
    EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);

    EditInWord(office, aside,
               [](const WordTable& Table) { Table.Cell(2, 2).Range().SetText(QStringLiteral("Чему равен предел?")); });
    fake.CopyFile(aside, handed[0]);
    fake.SimulateCrash();
    dialogs.calls.clear();
    ClickOn(*q.WordEditButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(q.Question()->TextBlock()->Text, "Чему равен предел?");
    EXPECT_EQ(q.WordEditButton()->Caption(), "Править в Word");
    EXPECT_FALSE(q.WordApp.has_value());
}

TEST_P(WordRoundTripRules, ATestWithoutQuestionsGivesTheHeaderRowOnly)
{
    admin_->Execute("insert into tests(id, test_name, qcount, test_time, id_discipline) values (3, 'Пустой', 1, 5, 1)");
    ClickOn(*Tests().ToolBar()->GetButton(3));
    ClickAt(RowOf(*Tests().List(), 3), 20);
    ClickOn(*Tests().ToolBar()->GetButton(1));
    ASSERT_EQ(handed.size(), 1);
    auto& fake = static_cast<FakeOffice&>(*office);
    ASSERT_TRUE(fake.HasFile(handed[0]));
    WordApplication word(office);
    const WordDocument doc = word.Documents().Open(handed[0]);
    ASSERT_EQ(doc.Tables().Count(), 2);
    EXPECT_EQ(doc.Tables().Item(1).Cell(1, 2).Range().Text(), "Пустой\r\a");
    EXPECT_EQ(doc.Tables().Item(2).Rows().Count(), 1);
    word.Quit();
}

TEST_P(WordRoundTripRules, AnUntickedAnswerStartingWithPlusIsPointedOut)
{
    admin_->Execute("update tq_answers set atext='+2' where id=1");
    ClickAt(RowOf(*Tests().List(), 1), 20);
    ClickOn(*Tests().ToolBar()->GetButton(1));
    ASSERT_EQ(handed.size(), 1);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Внимание! Следующие ответы не отмечены как правильные")) << Messages()[0].toStdString();
    EXPECT_TRUE(Messages()[0].endsWith("\r+2")) << Messages()[0].toStdString();
}

TEST_P(WordRoundTripRules, ANewTestThatFailsHalfwayLeavesNothingStored)
{
    ClickAt(RowOf(*Tests().List(), 1), 20);
    ClickOn(*Tests().ToolBar()->GetButton(1));
    ASSERT_EQ(handed.size(), 1);
    ClickOn(*Tests().ToolBar()->GetButton(0));
    ClickOn(ChoiceButton(QStringLiteral("Новый тест")));
    TKVRTestLoaderWnd* loader = TopmostOf<TKVRTestLoaderWnd>();
    ASSERT_NE(loader, nullptr);
    dialogs.fileAnswers = {handed[0]};
    ClickOn(*loader->LoadButton());
    ASSERT_EQ(loader->Test()->QuestionCount(), 6);
    Choose(*loader->DisciplineCombo(), QStringLiteral("Высшая математика"));
    const int tests = Scalar("select count(*) from tests");
    const int questions = Scalar("select count(*) from test_quests");
    // The answers cannot be stored: the test and its questions written before must go too.
    admin_->Execute("RENAME TABLE tq_answers TO tq_answers_away");
    ClickOn(*loader->OkButton());
    admin_->Execute("RENAME TABLE tq_answers_away TO tq_answers");
    ASSERT_FALSE(dialogs.calls.empty());
    EXPECT_EQ(dialogs.calls.back().kind, ScriptedDialogs::Kind::Exception);
    EXPECT_EQ(Scalar("select count(*) from tests"), tests);
    EXPECT_EQ(Scalar("select count(*) from test_quests"), questions);
    EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    EXPECT_EQ(TopmostOf<TKVRTestLoaderWnd>(), loader);
}

// The folder the exports are stored in for the user cannot be written: each export says so once, naming
// the folder and why, before Word is started; nothing is handed over, and the question keeps its
// "Править в Word".
TEST_P(WordRoundTripRules, AnExportIntoAFolderThatCannotBeWrittenNamesItAndWhy)
{
    QTemporaryDir spot;
    const QString file = spot.filePath(QStringLiteral("Документы"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString folder;
        QString says;
    };
    const QString native = QDir::toNativeSeparators(file);
    std::vector<Case> cases = {
        {file, QStringLiteral("«%1» не является папкой.").arg(native)},
        {file + QStringLiteral("/Ortelan"),
         QStringLiteral("Папку «%1» нельзя создать: «%2» не является папкой.")
             .arg(QDir::toNativeSeparators(file + QStringLiteral("/Ortelan")), native)},
    };
    QDir(spot.path()).mkdir(QStringLiteral("закрытая"));
    const QString closed = spot.filePath(QStringLiteral("закрытая"));
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(closed).isWritable()) // the superuser writes everywhere
        cases.push_back({closed, QStringLiteral("Нет прав на запись в папку «%1».").arg(QDir::toNativeSeparators(closed))});

    const QString prefix = QStringLiteral("Ошибка при сохранении документа: ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        SetUserDocumentsFolder(c.folder);
        dialogs.calls.clear();
        ClickAt(RowOf(*Tests().List(), 1), 20);
        ClickOn(*Tests().ToolBar()->GetButton(1));
        EXPECT_EQ(Messages(), QStringList{prefix + c.says});
        EXPECT_TRUE(AllToldAsErrors());
        EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    }
    TQuestionWnd* question = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        SetUserDocumentsFolder(c.folder);
        dialogs.calls.clear();
        if (!question)
            question = &QuestionInWord(1, 1);
        else
            ClickOn(*question->WordEditButton());
        EXPECT_EQ(Messages(), QStringList{prefix + c.says});
        EXPECT_TRUE(AllToldAsErrors());
        EXPECT_EQ(question->WordEditButton()->Caption(), "Править в Word");
        EXPECT_FALSE(question->WordApp.has_value());
        EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    }
    EXPECT_TRUE(handed.isEmpty());
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The office dies at one step after another of each export: the user gets one box, the error box
// titled "Ошибка" that names the export and the office's sentence (never a step of ours such as a table's
// number); nothing is handed over, the question keeps its "Править в Word", and the next press works.
TEST_P(WordRoundTripRules, AnOfficeThatDiesUnderAnExportIsOneErrorBoxNamingTheExport)
{
    auto& fake = static_cast<FakeOffice&>(*office);
    ClickAt(RowOf(*Tests().List(), 1), 20);
    for (const int crashAt : {1, 2, 3, 5, 8, 20, 60}) {
        SCOPED_TRACE(crashAt);
        dialogs.calls.clear();
        fake.CrashAtCall(crashAt);
        ClickOn(*Tests().ToolBar()->GetButton(1));
        fake.CrashAtCall(0);
        form->showNormal();
        ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::MessageDlg);
        EXPECT_EQ(ErrorBoxes(), QStringList{"Ошибка при выгрузке теста в Word:\r" + OfficeDiedMessage()});
        EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    }
    EXPECT_TRUE(handed.isEmpty());

    TQuestionWnd* q = nullptr;
    for (const int crashAt : {1, 2, 4, 8}) {
        SCOPED_TRACE(crashAt);
        dialogs.calls.clear();
        fake.CrashAtCall(crashAt);
        if (!q)
            q = &QuestionInWord(1, 1);
        else
            ClickOn(*q->WordEditButton());
        fake.CrashAtCall(0);
        ASSERT_EQ(dialogs.calls.size(), 1u) << dialogs.texts().join(" | ").toStdString();
        EXPECT_EQ(ErrorBoxes(), QStringList{"Ошибка при выгрузке вопроса в Word:\r" + OfficeDiedMessage()});
        EXPECT_EQ(q->WordEditButton()->Caption(), "Править в Word");
        EXPECT_FALSE(q->WordApp.has_value());
        EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    }
    EXPECT_TRUE(handed.isEmpty());
    dialogs.calls.clear();
    ClickOn(*q->WordEditButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(q->WordEditButton()->Caption(), "Принять из Word");
    EXPECT_EQ(handed.size(), 1);
}

// The extending loader stores its questions under the test's edit lock, as an edit window does: while
// another copy of the program (a second connection holding the lock) or an edit window of this copy has
// the test open, OK stores nothing, says so and keeps the loader with what it loaded; once the test is
// free the same OK stores.
TEST_P(WordRoundTripRules, TheExtendingLoaderStoresNothingIntoATestOpenForEditing)
{
    const QString path = docs.filePath(QStringLiteral("три вопроса.docx"));
    TypeHandWrittenTest(office, path, ThreeQuestions());
    const QString current = QStringLiteral("select count(*) from test_quests where id_test=2 and next_release is null");
    // This copy's edit window first, moved aside, so that the loader opens over the list.
    TEditTestWnd& edit = EditWindowOf(2);
    DragTo(edit, Screen().Width() - edit.Width());
    TKVRTestLoaderWnd& loader = LoaderWith(QStringLiteral("Дополнить текущий"), path);
    ASSERT_EQ(loader.Test()->QuestionCount(), 3) << Messages().join('\n').toStdString();
    const QString before = Snapshot();

    dialogs.calls.clear();
    ClickOn(*loader.OkButton());
    EXPECT_EQ(Messages(), QStringList{kOpenHere});
    EXPECT_TRUE(OnScreen(&loader));
    EXPECT_EQ(loader.Test()->QuestionCount(), 3);
    EXPECT_EQ(Snapshot(), before);
    ClickOn(*edit.CancelButton());
    ASSERT_FALSE(OnScreen(&edit));

    {
        std::unique_ptr<TADOConnection> other = OtherCopy();
        ASSERT_TRUE(TakeTestEditLock(*other, 2));
        dialogs.calls.clear();
        ClickOn(*loader.OkButton());
        EXPECT_EQ(Messages(), QStringList{kOpenElsewhere});
        EXPECT_TRUE(OnScreen(&loader));
        EXPECT_EQ(Snapshot(), before);
    } // that copy closes, and its lock goes with its connection

    dialogs.calls.clear();
    ClickOn(*loader.OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_FALSE(OnScreen(&loader));
    EXPECT_EQ(Scalar(current), 7);
    // The lock was this copy's for the save only: the test opens for editing again.
    std::unique_ptr<TADOConnection> other = OtherCopy();
    EXPECT_TRUE(TakeTestEditLock(*other, 2));
}

// A test deleted while its extending loader was open is told as the edit window tells it: nothing is
// stored (no question of a test that is gone), and the loader stays until the user closes it.
TEST_P(WordRoundTripRules, TheExtendingLoaderOfATestDeletedMeanwhileSaysSoAndStoresNothing)
{
    const QString path = docs.filePath(QStringLiteral("три вопроса.docx"));
    TypeHandWrittenTest(office, path, ThreeQuestions());
    admin_->Execute("insert into tests(test_name, test_note, qcount, test_time, id_discipline) "
                    "values ('Арифметика', 'Сложение', 1, 15, 1)");
    const int own = Scalar("select max(id) from tests");
    admin_->Execute(QStringLiteral("insert into test_quests(id_test, qtext) values (%1, '2+2=?')").arg(own));
    ClickOn(*Tests().ToolBar()->GetButton(3));
    ClickAt(RowOf(*Tests().List(), own), 20);
    TKVRTestLoaderWnd& loader = LoaderWith(QStringLiteral("Дополнить текущий"), path);
    ASSERT_EQ(loader.Test()->QuestionCount(), 3) << Messages().join('\n').toStdString();
    admin_->Execute(QStringLiteral("delete from tests where id=%1").arg(own));
    const QString before = Snapshot();

    dialogs.calls.clear();
    ClickOn(*loader.OkButton());
    EXPECT_EQ(Messages(), QStringList{kTestDeleted});
    EXPECT_TRUE(OnScreen(&loader));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(DemoForm::Column(Tests(), "id"), (QStringList{"1", "2"}));
    ClickOn(*loader.CancelButton());
    EXPECT_FALSE(OnScreen(&loader));
}

// No window stores more questions per variant than its test then holds: the edit window (counting its
// own changes), the new-test and extending loaders (counting what they loaded) and the settings of a
// test document. Each names the field or cell and the number of questions, stores nothing and stays;
// mended, the same window stores.
TEST_P(WordRoundTripRules, NoMoreQuestionsPerVariantThanTheTestHolds)
{
    const QString three = docs.filePath(QStringLiteral("три вопроса.docx"));
    TypeHandWrittenTest(office, three, ThreeQuestions());
    const QString fourPerVariant = docs.filePath(QStringLiteral("четыре на вариант.docx"));
    TypeHandWrittenTest(office, fourPerVariant, ThreeQuestions(),
                        {QStringLiteral("Арифметика"), QStringLiteral("4"), QStringLiteral("20")});
    const auto countEdit = [this](TRgnWindow& Wnd) -> TRgnEdit& {
        if (auto* edit = dynamic_cast<TEditTestWnd*>(&Wnd))
            return *PanelOf(*edit).CountEdit();
        return *dynamic_cast<TKVRTestLoaderWnd&>(Wnd).Test()->ConfigPanel()->CountEdit();
    };
    const struct {
        const char* what;
        const char* before;                   // what another user stored before, "" for nothing
        std::function<TRgnWindow&()> refused; // opens the window and presses OK
        QString message;
        std::function<void(TRgnWindow&)> mend; // mends it and presses OK
        QString stored;                         // after the mend
    } cases[] = {
        {"edit window", "",
         [&]() -> TRgnWindow& {
             TEditTestWnd& edit = EditWindowOf(2);
             TypeInto(countEdit(edit), QStringLiteral("5"), kWhole);
             ClickOn(*edit.OkButton());
             return edit;
         },
         "В поле \"Кол-во вопросов на вариант\" указано 5, а в тесте всего 4 вопроса." + kNotSaved,
         [&](TRgnWindow& Wnd) {
             TypeInto(countEdit(Wnd), QStringLiteral("4"), kWhole);
             ClickOn(*dynamic_cast<TKVRWindow&>(Wnd).OkButton());
         },
         "select qcount from tests where id=2"},
        {"edit window after a question was deleted", "",
         [&]() -> TRgnWindow& {
             TEditTestWnd& edit = EditWindowOf(1);
             ClickAt(RowOf(*edit.QuestionsList(), 2), 20);
             ClickOn(*edit.QuestionsBox()->ToolBar()->GetButton(2));
             TypeInto(countEdit(edit), QStringLiteral("6"), kWhole);
             ClickOn(*edit.OkButton());
             return edit;
         },
         "В поле \"Кол-во вопросов на вариант\" указано 6, а в тесте всего 5 вопросов." + kNotSaved,
         [&](TRgnWindow& Wnd) {
             TypeInto(countEdit(Wnd), QStringLiteral("5"), kWhole);
             ClickOn(*dynamic_cast<TKVRWindow&>(Wnd).OkButton());
         },
         "select concat(qcount, '/', (select count(*) from test_quests where id_test=1 and next_release is null)) "
         "from tests where id=1"},
        {"new-test loader", "",
         [&]() -> TRgnWindow& {
             TKVRTestLoaderWnd& loader = LoaderWith(QStringLiteral("Новый тест"), three);
             Choose(*loader.DisciplineCombo(), QStringLiteral("Информатика"));
             TypeInto(countEdit(loader), QStringLiteral("4"), kWhole);
             ClickOn(*loader.OkButton());
             return loader;
         },
         "В поле \"Кол-во вопросов на вариант\" указано 4, а в тесте всего 3 вопроса." + kNotSaved,
         [&](TRgnWindow& Wnd) {
             TypeInto(countEdit(Wnd), QStringLiteral("3"), kWhole);
             ClickOn(*dynamic_cast<TKVRWindow&>(Wnd).OkButton());
         },
         "select concat(qcount, '/', (select count(*) from test_quests where id_test=t.id)) from tests t "
         "where id=(select max(id) from tests)"},
        {"extending loader", "update tests set qcount=99 where id=2",
         [&]() -> TRgnWindow& {
             ClickAt(RowOf(*Tests().List(), 2), 20);
             TKVRTestLoaderWnd& loader = LoaderWith(QStringLiteral("Дополнить текущий"), three);
             ClickOn(*loader.OkButton());
             return loader;
         },
         "В поле \"Кол-во вопросов на вариант\" теста указано 99, а в тесте вместе с загруженными вопросами всего 7 "
         "вопросов.\rУменьшите его в окне изменения теста."
             + kNotSaved,
         [&](TRgnWindow& Wnd) {
             admin_->Execute("update tests set qcount=7 where id=2");
             ClickOn(*dynamic_cast<TKVRWindow&>(Wnd).OkButton());
         },
         "select concat(qcount, '/', (select count(*) from test_quests where id_test=2 and next_release is null)) "
         "from tests where id=2"},
        {"document settings", "",
         [&]() -> TRgnWindow& {
             TKVRTestLoaderWnd& loader = LoaderWith(QStringLiteral("Новый тест"), fourPerVariant);
             Choose(*loader.DisciplineCombo(), QStringLiteral("Информатика"));
             return loader;
         },
         "Тест не загружен: в ячейке «Количество вопросов в варианте» записано «4», а в тесте всего 3 вопроса.\r"
         "Исправьте документ и загрузите тест снова.",
         [&](TRgnWindow& Wnd) {
             auto& loader = dynamic_cast<TKVRTestLoaderWnd&>(Wnd);
             EXPECT_EQ(loader.Test()->QuestionCount(), 0);
             dialogs.fileAnswers = {three};
             ClickOn(*loader.LoadButton());
             ClickOn(*loader.OkButton());
         },
         "select concat(qcount, '/', (select count(*) from test_quests where id_test=t.id)) from tests t "
         "where id=(select max(id) from tests)"},
    };
    const QStringList storedAs = {"4", "5/5", "3/3", "7/7", "3/3"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        if (*c.before)
            admin_->Execute(QString::fromUtf8(c.before));
        const QString before = Snapshot();
        dialogs.calls.clear();
        TRgnWindow& wnd = c.refused();
        EXPECT_EQ(Messages(), QStringList{c.message});
        ASSERT_TRUE(OnScreen(&wnd));
        EXPECT_EQ(Snapshot(), before);
        dialogs.calls.clear();
        c.mend(wnd);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        EXPECT_FALSE(OnScreen(&wnd));
        EXPECT_EQ(Rows(c.stored), storedAs[static_cast<qsizetype>(i)]);
    }
}

// "2 + 2 × 2" in a document: "×" has no place in the database's code page, and no import takes it as
// '?'. The loaders load no question (nothing can then be stored); "Принять из Word" keeps the question
// as it was and Word open with the document, so that the user mends it there, saves it and accepts
// again: each press reads the file as saved then.
TEST_P(WordRoundTripRules, ACharacterTheDatabaseCannotHoldIsNamedAndNothingOfItTaken)
{
    QList<QStringList> rows = ThreeQuestions();
    rows[1][1] = QStringLiteral("Сколько будет 2 + 2 × 2?");
    const QString path = docs.filePath(QStringLiteral("знак умножения.docx"));
    TypeHandWrittenTest(office, path, rows);
    const QString before = Snapshot();
    for (const QString& choice : {QStringLiteral("Новый тест"), QStringLiteral("Дополнить текущий")}) {
        SCOPED_TRACE(choice.toStdString());
        dialogs.calls.clear();
        ClickAt(RowOf(*Tests().List(), 2), 20);
        TKVRTestLoaderWnd& loader = LoaderWith(choice, path);
        EXPECT_EQ(Messages(), QStringList{"Тест не загружен: в тексте вопроса в строке №3 таблицы вопросов" + kCannotHold
                                          + "\rИсправьте документ и загрузите тест снова."});
        EXPECT_EQ(loader.Test()->QuestionCount(), 0);
        if (choice == QStringLiteral("Новый тест")) {
            Choose(*loader.DisciplineCombo(), QStringLiteral("Информатика"));
            ClickOn(*loader.OkButton());
            ClickOn(*loader.CancelButton());
        } else {
            ClickOn(*loader.OkButton());
        }
        EXPECT_FALSE(OnScreen(&loader));
        EXPECT_EQ(Snapshot(), before);
    }

    TQuestionWnd& q = QuestionInWord(1, 1);
    const QString text = q.Question()->TextBlock()->Text;
    const auto type = [&](const QString& Question, const QString& Answers) {
        EditInWord(office, handed.last(), [&](const WordTable& Table) {
            Table.Cell(2, 2).Range().SetText(Question);
            Table.Cell(2, 3).Range().SetText(Answers);
        });
    };
    const struct {
        QString question;
        QString answers;
        QString message;
    } cases[] = {
        {QStringLiteral("2 + 2 × 2 = ?"), QStringLiteral("+6\r8"), QStringLiteral("в тексте вопроса") + kCannotHold},
        {QStringLiteral("2 + 2 * 2 = ?"), QStringLiteral("+6\r2 × 4"), QStringLiteral("в ответе №2") + kCannotHold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        type(c.question, c.answers);
        dialogs.calls.clear();
        ClickOn(*q.WordEditButton());
        EXPECT_EQ(Messages(), QStringList{"Вопрос из Word не принят, вопрос остался прежним: " + c.message
                                          + "\rИсправьте документ, сохраните его и нажмите «Принять из Word» снова."});
        EXPECT_EQ(q.Question()->TextBlock()->Text, text);
        EXPECT_EQ(q.WordEditButton()->Caption(), "Принять из Word");
        EXPECT_TRUE(q.WordApp.has_value());
        EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    }
    // Mended in Word and saved, the question is taken and stored as typed.
    type(QStringLiteral("2 + 2 * 2 = ?"), QStringLiteral("+6\r8"));
    dialogs.calls.clear();
    ClickOn(*q.WordEditButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(q.Question()->TextBlock()->Text, "2 + 2 * 2 = ?");
    ClickOn(*q.OkButton());
    ClickOn(*Topmost<TEditTestWnd>().OkButton());
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Rows("select qtext from test_quests where id=(select next_release from test_quests where id=1)"),
              "2 + 2 * 2 = ?");
}

// A refused document leaves the loader as it was: the test loaded before, with its settings, its questions
// and its list's bars (the nine questions read before the refusal leave no bar behind); so does one that
// fails to load. OK then stores that test.
TEST_P(WordRoundTripRules, ARefusedDocumentLeavesTheLoaderShowingTheTestLoadedBefore)
{
    const QString one = docs.filePath(QStringLiteral("один вопрос.docx"));
    TypeHandWrittenTest(office, one, {ThreeQuestions()[0]},
                        {QStringLiteral("Сложение"), QStringLiteral("1"), QStringLiteral("15")});
    const QList<QStringList> nine = ThreeQuestions() + ThreeQuestions() + ThreeQuestions();
    const QString tooFew = docs.filePath(QStringLiteral("девять вопросов.docx"));
    TypeHandWrittenTest(office, tooFew, nine, {QStringLiteral("Отказ"), QStringLiteral("10"), QStringLiteral("45")});
    const QString inWords = docs.filePath(QStringLiteral("минуты словами.docx"));
    TypeHandWrittenTest(office, inWords, {ThreeQuestions()[0]},
                        {QStringLiteral("Отказ"), QStringLiteral("3"), QStringLiteral("сорок")});
    TKVRTestLoaderWnd& loader = LoaderWith(QStringLiteral("Новый тест"), one);
    Choose(*loader.DisciplineCombo(), QStringLiteral("Информатика"));
    const QString questions = Dump(*loader.Test());
    const QImage shown = loader.Test()->ImageOverWhite();
    const auto barShown = [&] {
        const TRgnScrollBar* bar = loader.Test()->Questions()->VertBar();
        return bar && bar->Visible();
    };
    ASSERT_FALSE(barShown()) << "one question needs no bar";

    const struct {
        QString file;
        QString message;
    } refused[] = {
        {tooFew, "Тест не загружен: в ячейке «Количество вопросов в варианте» записано «10», а в тесте всего 9 "
                 "вопросов.\rИсправьте документ и загрузите тест снова."},
        {inWords, "В ячейке «Время тестирования (в минутах)» записано «сорок», а нужно целое число."},
    };
    // What the boxes said, the file choice left out.
    const auto told = [&] {
        QStringList texts;
        for (const auto& call : dialogs.calls)
            if (call.kind != ScriptedDialogs::Kind::OpenFile)
                texts << call.text;
        return texts.join('|').toStdString();
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file.toStdString());
        dialogs.calls.clear();
        dialogs.fileAnswers = {r.file};
        ClickOn(*loader.LoadButton());
        EXPECT_EQ(told(), r.message.toStdString());
        const TKVRTestConfigPanel& panel = *loader.Test()->ConfigPanel();
        EXPECT_EQ(QStringList({panel.NameEdit()->GetText(), panel.CountEdit()->GetText(), panel.TimeEdit()->GetText()})
                      .join('|')
                      .toStdString(),
                  "Сложение|1|15");
        EXPECT_EQ(Dump(*loader.Test()).toStdString(), questions.toStdString());
        EXPECT_FALSE(barShown());
        EXPECT_TRUE(loader.Test()->ImageOverWhite() == shown);
        EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
    }

    dialogs.calls.clear();
    ClickOn(*loader.OkButton());
    EXPECT_EQ(told(), "");
    EXPECT_EQ(Rows("select concat(test_name, '/', qcount, '/', test_time, '/', (select count(*) from test_quests where "
                   "id_test=t.id)) from tests t where id=(select max(id) from tests)"),
              "Сложение/1/15/1");
}

INSTANTIATE_TEST_SUITE_P(Fake, WordRoundTripRules, ::testing::Values("Fake"),
                         [](const auto& info) { return std::string(info.param); });

// The exports are handed over under what they hold, beside a file of that name rather than over it; an
// export no desktop program opens is stored all the same and the user is told where, as information.
TEST_P(WordRoundTripRules, ExportsAreNamedAfterTheirTestAndAnUnopenedOneIsReportedAsSaved)
{
    // A title as a teacher types it, with characters no file name may hold.
    admin_->Execute("update tests set test_name='Основы геометрии: 2D/3D?' where id=2");
    ClickOn(*Tests().ToolBar()->GetButton(3));
    // The user already keeps a question document of the first test's name.
    {
        QFile own(QDir(docs.path()).filePath(QStringLiteral("Вопрос теста Пределы и производные.docx")));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("свой файл");
    }
    const auto file = [this](const char* Name) { return QDir(docs.path()).filePath(QString::fromUtf8(Name)); };

    ClickAt(RowOf(*Tests().List(), 2), 20);
    ClickOn(*Tests().ToolBar()->GetButton(1));
    form->showNormal();
    ASSERT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    SetDocumentOpener([this](const QUrl& Url) {
        handed << Url.toLocalFile();
        return false;
    });
    ClickOn(*Tests().ToolBar()->GetButton(1));
    form->showNormal();
    TQuestionWnd& q = QuestionInWord(1, 1);
    EXPECT_EQ(q.WordEditButton()->Caption(), "Принять из Word");

    const QString expected[] = {file("Тест Основы геометрии_ 2D_3D_.docx"), file("Тест Основы геометрии_ 2D_3D_ (2).docx"),
                                file("Вопрос теста Пределы и производные (2).docx")};
    ASSERT_EQ(handed.size(), 3);
    EXPECT_EQ(static_cast<const FakeOffice&>(*office).ShownFiles(), handed);
    ASSERT_EQ(dialogs.calls.size(), 2u) << dialogs.texts().join(" | ").toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(handed[i], expected[i]);
        EXPECT_TRUE(static_cast<const FakeOffice&>(*office).HasFile(expected[i])) << expected[i].toStdString();
        if (i == 0)
            continue;
        const ScriptedDialogs::Call& told = dialogs.calls[i - 1];
        EXPECT_EQ(told.kind, ScriptedDialogs::Kind::MessageDlg);
        EXPECT_EQ(told.type, TMsgDlgType::mtInformation);
        EXPECT_EQ(told.text, QStringLiteral("Документ сохранён в файле\r") + QDir::toNativeSeparators(expected[i])
                                 + QStringLiteral("\rОткрыть его не удалось: откройте этот файл сами."));
    }
    EXPECT_EQ(TopmostOf<TRgnInfoWnd>(), nullptr);
}

// The office is killed a moment after "Править в Word" started it, and again while the user edits:
// each press starts a fresh office and works, and no office stays a zombie of the program. Each press
// reads the user's file as saved then: refused for a character the database cannot hold, mended, and
// taken at the first press after our office died holding the file open, whose lock is gone with it.
class WordRoundTripsOfficeKilled : public WordRoundTrips {};

TEST_P(WordRoundTripsOfficeKilled, TheNextPressStartsAFreshOfficeAndWorks)
{
    StopLibreOffice();
    TQuestionWnd* q = nullptr;
    {
        office_test::KillStartingOffices killer(1);
        q = &QuestionInWord(1, 1);
        EXPECT_EQ(killer.Kills(), 1);
    }
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(q->WordEditButton()->Caption(), "Принять из Word");
    ASSERT_EQ(handed.size(), 1);

    EditInWord(office, handed[0], [](const WordTable& Table) {
        Table.Cell(2, 2).Range().SetText(QStringLiteral("Чему равен предел 2 × x?"));
    });
    form->showNormal();
    ClickOn(*q->WordEditButton());
    EXPECT_EQ(Messages(), QStringList{"Вопрос из Word не принят, вопрос остался прежним: в тексте вопроса" + kCannotHold
                                      + "\rИсправьте документ, сохраните его и нажмите «Принять из Word» снова."});

    // The user mends the question in their office (played by ours) and saves it, keeping it open; ours dies.
    WordApplication user(office);
    const WordDocument edited = user.Documents().Open(handed[0]);
    edited.Tables().Item(1).Cell(2, 2).Range().SetText(QStringLiteral("Чему равен предел?"));
    edited.Save();
    const QString lock = QFileInfo(handed[0]).dir().filePath(".~lock." + QFileInfo(handed[0]).fileName() + "#");
    ASSERT_TRUE(QFileInfo::exists(lock));
    const long long pid = LibreOfficePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
    dialogs.calls.clear();
    ClickOn(*q->WordEditButton());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(q->Question()->TextBlock()->Text, QStringLiteral("Чему равен предел?"));
    EXPECT_EQ(q->WordEditButton()->Caption(), "Править в Word");
    EXPECT_NE(LibreOfficePid(), pid);
    EXPECT_FALSE(QFileInfo::exists(lock));
    user.Quit();
    EXPECT_EQ(office_test::ZombieChildren(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, WordRoundTripsOfficeKilled, ::testing::Values("LibreOffice"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace ortelan::apptest
