#include "platform/system/Clipboard.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ortelan;

TEST(ScriptedDialogs, RecordsBoxesAndAnswersInOrder)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrCancel};
    int depthInside = -1;
    dialogs.onShow = [&](const ScriptedDialogs::Call&) { depthInside = ModalDepth(); };

    EXPECT_EQ(Dialogs().MessageDlg("Удалить?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrCancel);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(ModalDepth(), 0);
    // With the queue empty the first button answers.
    EXPECT_EQ(Dialogs().MessageBox("Текст", "Заголовок", MB_YESNO | MB_ICONQUESTION), mrYes);
    Dialogs().ShowMessage("Готово\r");

    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[1].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(dialogs.calls[1].buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(dialogs.texts(), (QStringList{"Удалить?", "Текст", "Готово\r"}));
}

TEST(ScriptedDialogs, RestoresThePreviousDialogsWhenGone)
{
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        Dialogs().ShowMessage("inner");
    }
    Dialogs().ShowMessage("outer");
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

// The real boxes: a box opened from another's loop is the one closed first, each as by its close button.
TEST(QtDialogs, CloseOpenBoxEndsTheInnermostBoxFirst)
{
    // Should a box stay open after all, the test fails instead of waiting for ever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        ADD_FAILURE() << "a box stayed open";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->done(QDialog::Rejected);
    });
    guard.start(10000);

    int inner = -1;
    bool outerOpenAfterInner = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { Dialogs().CloseOpenBox(); });
        inner = Dialogs().MessageDlg(QStringLiteral("Внутри"), TMsgDlgType::mtConfirmation, mbOK | mbCancel);
        outerOpenAfterInner = ModalDepth() == 1;
        Dialogs().CloseOpenBox();
    });
    const int outer = Dialogs().MessageDlg(QStringLiteral("Снаружи"), TMsgDlgType::mtConfirmation, mbOK | mbCancel);
    EXPECT_EQ(inner, mrCancel);
    EXPECT_TRUE(outerOpenAfterInner);
    EXPECT_EQ(outer, mrCancel);
    // A box without Cancel gives no result; with no box open nothing happens.
    QTimer::singleShot(0, [] { Dialogs().CloseOpenBox(); });
    EXPECT_EQ(Dialogs().MessageDlg(QStringLiteral("Готово"), TMsgDlgType::mtInformation, mbOK), mrNone);
    Dialogs().CloseOpenBox();
    EXPECT_EQ(ModalDepth(), 0);
}

// The scripted boxes: the box that onShow runs for is the open one; closed, it keeps its answer for later.
TEST(ScriptedDialogs, CloseOpenBoxEndsTheBoxBeingShown)
{
    ScriptedDialogs dialogs;
    dialogs.answers = {mrOk};
    dialogs.onShow = [&](const ScriptedDialogs::Call& c) {
        if (c.text == "Прервать?")
            Dialogs().CloseOpenBox();
    };
    EXPECT_EQ(Dialogs().MessageDlg("Прервать?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrCancel);
    EXPECT_EQ(Dialogs().MessageDlg("Дальше?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrOk);
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_TRUE(dialogs.calls[0].closed);
    EXPECT_FALSE(dialogs.calls[1].closed);
    dialogs.onShow = nullptr;
    Dialogs().CloseOpenBox();
    EXPECT_EQ(Dialogs().MessageDlg("Ещё?", TMsgDlgType::mtConfirmation, mbOK | mbCancel), mrOk);
}

// The shown text: breaks as lines, and no line may end inside a telephone number; other numbers and
// blanks stay as they are.
TEST(ShownText, BreaksBecomeLinesAndTelephoneNumbersHoldTogether)
{
    const QString nb(QChar(0x00A0));
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"Готово.\r\nДа\n\rНет\rИ\nвсё", "Готово.\nДа\nНет\nИ\nвсё"},
        {"Обратитесь в ЮЛК по тел. 8 (800) 000-00-00.",
         "Обратитесь в ЮЛК по тел. 8" + nb + "(800)" + nb + "000-00-00."},
        {"по тел. +7 (4822) 55-66-77 или 55 66 77",
         "по тел. +7" + nb + "(4822)" + nb + "55-66-77 или 55" + nb + "66" + nb + "77"},
        {"Попытка №1 из 3, 2 (два) балла, 12 345 и 2 + 2 = 4", "Попытка №1 из 3, 2 (два) балла, 12 345 и 2 + 2 = 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownText(c.text).toStdString(), c.shown.toStdString());
}

TEST(MemoryClipboard, TextAndImageReplaceEachOther)
{
    MemoryClipboard board;
    Clipboard().SetText("абв");
    EXPECT_TRUE(Clipboard().HasText());
    Clipboard().SetImage(QImage(2, 2, QImage::Format_RGB32));
    EXPECT_FALSE(Clipboard().HasText());
    EXPECT_TRUE(Clipboard().HasImage());
}

TEST(RandomSource, SeededSequenceRepeatsAndStaysInRange)
{
    auto& r = RandomSource::the();
    r.RandSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i)
        first.push_back(r.Random(7));
    r.RandSeed(42);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(r.Random(7), first[i]);
        EXPECT_GE(first[i], 0);
        EXPECT_LT(first[i], 7);
    }
    EXPECT_EQ(r.Random(0), 0);
}

// Each kind of file starts where the last one of that kind was chosen, across runs; a kind never
// chosen, or whose folder has gone, starts in the documents folder and has no folder remembered.
TEST(FileFolders, EachKindStartsWhereItsLastFileCameFrom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString store = dir.filePath("config/ortelan/folders.ini");
    const QString word = dir.filePath("Мои документы Word");
    const QString gone = dir.filePath("удалённая папка");
    ASSERT_TRUE(QDir().mkpath(word));
    ASSERT_TRUE(QDir().mkpath(gone));
    const QString documents = FileFolders::DocumentsFolder();
    {
        FileFolders folders(store);
        EXPECT_EQ(folders.StartFolder("Документы Word"), documents);
        folders.Remember("Документы Word", word + "/Тест по физике.docx");
        folders.Remember("Все файлы", gone + "/список.txt");
        folders.Remember("Все файлы", ""); // cancelled: nothing changes
        EXPECT_EQ(folders.StartFolder("документы WORD"), word);
        EXPECT_EQ(folders.StartFolder("Все файлы"), gone);
    }
    ASSERT_TRUE(QDir(gone).removeRecursively());
    FileFolders again(store);
    EXPECT_EQ(again.StartFolder("Документы Word"), word);
    EXPECT_EQ(again.StartFolder("Все файлы"), documents);
    EXPECT_EQ(again.StartFolder("Картинки"), documents);
    // What is remembered, without the documents folder standing in for nothing.
    EXPECT_EQ(again.Remembered("документы word"), word);
    EXPECT_EQ(again.Remembered("Все файлы"), QString());
    EXPECT_EQ(again.Remembered("Картинки"), QString());

    // The fake dialogs keep their folders to themselves, and a choice of one kind leaves the others.
    ScriptedDialogs dialogs;
    dialogs.fileAnswers = {word + "/вопросы.doc", ""};
    EXPECT_EQ(Dialogs().OpenFileName("", {{"Документы Word", "*.doc*"}}), word + "/вопросы.doc");
    Dialogs().OpenFileName("", {});
    EXPECT_EQ(Dialogs().SaveFileName("", {{"Документы Word", "*.doc*"}}, "итог.doc"), "");
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[0].folder, documents);
    EXPECT_EQ(dialogs.calls[1].folder, documents);
    EXPECT_EQ(dialogs.calls[2].folder, word);
    EXPECT_EQ(dialogs.calls[2].file, word + "/итог.doc");
    EXPECT_EQ(FileKindOf({}), "Все файлы");
}

// The real boxes: every one carries a Russian title by its kind, the plain message and the error box
// of an exception too (never the executable's name).
TEST(QtDialogs, EveryBoxHasARussianTitle)
{
    QStringList titles;
    QList<QMessageBox::Icon> icons;
    // Answers each box as it opens: notes its title and icon and presses its first button.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            titles << box->windowTitle();
            icons << box->icon();
            box->buttons().first()->click();
        }
    });
    answer.start(5);
    Dialogs().ShowMessage(QStringLiteral("Тест загружен."));
    Dialogs().ShowException(QStringLiteral("Ошибка при сохранении данных:\r"));
    (void)Dialogs().MessageDlg(QStringLiteral("Удалить?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel);
    (void)Dialogs().MessageDlg(QStringLiteral("Готово"), TMsgDlgType::mtCustom, mbOK);
    ShowErrorMessage(QStringLiteral("«/home/u/Документы/Ortelan» не является папкой."));
    EXPECT_EQ(titles.join(QLatin1String(" | ")).toStdString(),
              "Информация | Ошибка | Подтверждение | Информация | Ошибка");
    ASSERT_EQ(icons.size(), 5);
    EXPECT_EQ(icons[1], QMessageBox::Critical);
    EXPECT_EQ(icons[4], QMessageBox::Critical);
}

// The fake notes the title each box would carry, so that tests see an error told as an error.
TEST(ScriptedDialogs, RecordsTheTitleOfEachBox)
{
    ScriptedDialogs dialogs;
    Dialogs().ShowMessage(QStringLiteral("Готово"));
    ShowErrorMessage(QStringLiteral("Ошибка при удалении группы: нет связи"));
    (void)Dialogs().MessageDlg(QStringLiteral("Удалить?"), TMsgDlgType::mtConfirmation, mbOK | mbCancel);
    Dialogs().ShowException(QStringLiteral("сбой"));
    (void)Dialogs().MessageBox(QStringLiteral("Текст"), QStringLiteral("Заголовок"), MB_OK);
    ASSERT_EQ(dialogs.calls.size(), 5u);
    const QStringList titles = {dialogs.calls[0].caption, dialogs.calls[1].caption, dialogs.calls[2].caption,
                                dialogs.calls[3].caption, dialogs.calls[4].caption};
    EXPECT_EQ(titles, (QStringList{"Информация", "Ошибка", "Подтверждение", "Ошибка", "Заголовок"}));
    EXPECT_EQ(dialogs.calls[1].kind, ScriptedDialogs::Kind::MessageDlg);
    EXPECT_EQ(dialogs.calls[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.calls[1].buttons, unsigned(mbOK));
}
