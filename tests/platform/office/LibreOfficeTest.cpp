// Integration tests on the headless LibreOffice: files in Word's and Excel's formats go out and come
// back the same, documents live side by side, and a dead or hung office is replaced.
#include "OfficeTestSupport.h"
#include "tests/platform/office/OfficeKills.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

namespace ortelan::office_test {
namespace {

class LibreOffice : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// A test document as the export makes it: two tables, Cyrillic text, answers as paragraphs of a cell,
// pictures in the middle of a cell's text and of an answer, a name coloured red by the import.
WordDocument MakeTestDocument(const WordApplication& word)
{
    WordDocument doc = word.Documents().Add();
    auto selection = word.Selection();
    selection.TypeText("Параметры теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    int end = doc.Range().End();
    WordTable first = doc.Tables().Add(doc.Range(end - 1, end - 1), 3, 2, 1, 0);
    first.Columns().Item(1).SetWidth(260);
    first.Columns().Item(2).SetWidth(300);
    const QStringList labels = {"Заголовок теста", "Количество вопросов в варианте", "Время тестирования (в минутах)"};
    const QStringList values = {"Электротехника", "10", "45"};
    for (int r = 1; r <= 3; ++r) {
        first.Cell(r, 1).Range().SetText(labels[r - 1]);
        first.Cell(r, 2).Range().SetText(values[r - 1]);
    }
    first.Cell(1, 2).Range().Font().SetColor(255);
    selection.EndKey(6);
    selection.TypeParagraph();
    selection.TypeText("Вопросы теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    end = doc.Range().End();
    WordTable second = doc.Tables().Add(doc.Range(end - 1, end - 1), 2, 3, 1, 0);
    second.Cell(1, 2).Range().SetText("Вопрос");
    second.Cell(2, 1).Range().SetText("1");
    WordRange question = second.Cell(2, 2).Range();
    question.SetText("Что показывает схема X на рисунке?");
    question.Characters().Item(22).PastePicture(TestPicture(0));
    WordRange answers = second.Cell(2, 3).Range();
    const QStringList texts = {"+Закон Ома", "Закон Y Кирхгофа", "Третий закон"};
    for (int i = 0; i < texts.size(); ++i) {
        answers.Paragraphs().Add();
        answers.Paragraphs().Item(i + 1).Range().SetText(texts[i]);
    }
    answers.Paragraphs().Item(2).Range().Characters().Item(7).PastePicture(TestPicture(2));
    return doc;
}

class WordRoundTrip : public LibreOffice, public ::testing::WithParamInterface<std::string> {};

TEST_P(WordRoundTrip, TextsPicturesAndColourComeBackTheSame)
{
    WordApplication word = WordApplication::Create();
    WordDocument doc = MakeTestDocument(word);
    const QList<QStringList> table1 = doc.Tables().Item(1).CellTexts();
    const QList<QStringList> table2 = doc.Tables().Item(2).CellTexts();
    EXPECT_EQ(table2[1][1], "Что показывает схема " + Pic() + " на рисунке?" + CellEnd());
    EXPECT_EQ(table2[1][2], "+Закон Ома\rЗакон " + Pic() + " Кирхгофа\rТретий закон" + CellEnd());

    const QString path = Path("тест." + QString::fromStdString(GetParam()));
    doc.SaveAs(path);
    word.Quit();

    WordApplication reader = WordApplication::Create();
    WordDocument back = reader.Documents().Open(path);
    ASSERT_EQ(back.Tables().Count(), 2);
    EXPECT_EQ(back.Tables().Item(1).CellTexts(), table1);
    EXPECT_EQ(back.Tables().Item(2).CellTexts(), table2);
    EXPECT_NEAR(back.Tables().Item(1).Columns().Item(1).Width(), 260, 1.0);
    EXPECT_NEAR(back.Tables().Item(1).Columns().Item(2).Width(), 300, 1.0);
    EXPECT_EQ(back.Tables().Item(1).Cell(1, 2).Range().Font().Color(), 255);
    EXPECT_EQ(back.Tables().Item(1).Cell(1, 1).Range().Font().Color(), kWordAutomaticColor);

    WordRange question = back.Tables().Item(2).Cell(2, 2).Range();
    ASSERT_EQ(question.Characters().Item(22).InlineShapes().Count(), 1);
    EXPECT_TRUE(SamePixels(TestPicture(0), question.Characters().Item(22).InlineShapes().Item(1).Picture()));
    WordRange answer = back.Tables().Item(2).Cell(2, 3).Range().Paragraphs().Item(2).Range();
    ASSERT_EQ(answer.InlineShapes().Count(), 1);
    EXPECT_TRUE(SamePixels(TestPicture(2), answer.InlineShapes().Item(1).Picture()));
    reader.Quit();
}

INSTANTIATE_TEST_SUITE_P(Formats, WordRoundTrip, ::testing::Values("doc", "docx"),
                         [](const auto& info) { return info.param; });

TEST_F(LibreOffice, ReportFromAnXlsTemplateIsBuiltSavedAndReadBack)
{
    // The template, made here: a control column, a block of two rows, a tall second row.
    ExcelApplication maker = ExcelApplication::Create();
    ExcelWorksheet t = maker.Workbooks().Add().WorkSheets(1);
    t.Range("A1").SetValues({{"", "Карточка студента"},
                             {"<BRC=2>", ""},
                             {"<OutTbl>", "{B}[dname]"},
                             {"<Summary>", "Итого"},
                             {"<END>", ""}});
    t.Rows(4).SetRowHeight(27.75);
    t.Columns("B:B").SetColumnWidth(30);
    const QString templatePath = Path("rep_stu.xls");
    maker.WorkBooks(1).SaveAs(templatePath);
    maker.Quit();

    ExcelApplication excel = ExcelApplication::Create();
    ExcelWorkbook book = excel.Workbooks().Add(templatePath);
    ExcelWorksheet sheet = excel.WorkBooks(1).WorkSheets(1);
    EXPECT_NEAR(sheet.Rows(4).RowHeight(), 27.75, 0.3);
    // The block (rows 3 and 4) gets a spare copy below it, heights included.
    for (int i = 0; i < 2; ++i)
        sheet.Cells(5, 1).EntireRow().Insert(1);
    sheet.Range("A3:IV4").Copy(sheet.Range("A5:IV6"));
    sheet.Cells(3, 2).SetValue(QString("Высшая математика"));
    sheet.Cells(5, 2).SetValue(QString("=не формула"));
    sheet.Range("B8:C8").SetMergeCells(true);
    sheet.Columns("C:C").SetColumnWidth(12);
    excel.Columns(1).Delete();
    const QString out = Path("отчёт.xls");
    book.SaveAs(out);
    excel.Quit();
    EXPECT_TRUE(QFileInfo(templatePath).size() > 0);

    ExcelApplication reader = ExcelApplication::Create();
    ExcelWorksheet back = reader.Workbooks().Open(out).WorkSheets(1);
    const QList<QVariantList> values = back.Range("A1:A7").Values();
    EXPECT_EQ(values[0][0].toString(), "Карточка студента");
    EXPECT_EQ(values[2][0].toString(), "Высшая математика");
    EXPECT_EQ(values[3][0].toString(), "Итого");
    EXPECT_EQ(values[4][0].toString(), "=не формула");
    EXPECT_EQ(values[5][0].toString(), "Итого");
    EXPECT_EQ(values[6][0].toString(), "");
    EXPECT_NEAR(back.Rows(4).RowHeight(), 27.75, 0.3);
    EXPECT_NEAR(back.Rows(6).RowHeight(), 27.75, 0.3);
    EXPECT_NEAR(back.Columns("A:A").ColumnWidth(), 30, 0.3);
    EXPECT_NEAR(back.Columns("B:B").ColumnWidth(), 12, 0.3);
    EXPECT_TRUE(back.Range("A8:B8").MergeCells());
    reader.Quit();
}

TEST_F(LibreOffice, WordFormFieldsOfATemplateAreFilledByName)
{
    // A template with a Word text form field "GrName" (written as RTF, which spells the field out).
    const QString rtf = Path("rep_exsheet.rtf");
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\n\\pard Group: {\\field{\\*\\fldinst{ FORMTEXT "
               "{\\*\\formfield{\\fftype0\\fftypetxt0{\\*\\ffname GrName}{\\*\\ffdeftext XX}}}}}{\\fldrslt{XX}}} end\\par\n}\n");
    file.close();
    WordApplication word = WordApplication::Create();
    WordDocument source = word.Documents().Open(rtf);
    const QString path = Path("rep_exsheet.doc");
    source.SaveAs(path);
    source.Close();

    WordDocument doc = word.Documents().Add(path);
    ASSERT_TRUE(doc.Bookmarks().Exists("GrName"));
    EXPECT_FALSE(doc.Bookmarks().Exists("DisName"));
    EXPECT_EQ(doc.FormFields().Item("GrName").Result(), "XX");
    doc.FormFields().Item("GrName").SetResult("ПИ-21");
    EXPECT_EQ(doc.Range().Text(), "Group: ПИ-21 end\r");
    const QString out = Path("ведомость.docx");
    doc.SaveAs(out);
    word.Quit();
    WordApplication reader = WordApplication::Create();
    EXPECT_EQ(reader.Documents().Open(out).FormFields().Item("GrName").Result(), "ПИ-21");
    reader.Quit();
}

TEST_F(LibreOffice, DocumentsOfSeveralApplicationsLiveSideBySide)
{
    WordApplication first = WordApplication::Create();
    WordApplication second = WordApplication::Create();
    ExcelApplication excel = ExcelApplication::Create();
    WordDocument a = first.Documents().Add();
    WordDocument b = second.Documents().Add();
    ExcelWorksheet sheet = excel.Workbooks().Add().WorkSheets(1);
    first.Selection().TypeText("первый");
    second.Selection().TypeText("второй");
    sheet.Cells(1, 1).SetValue(QString("третий"));
    first.Selection().TypeText(" документ");
    EXPECT_EQ(a.Range().Text(), "первый документ\r");
    EXPECT_EQ(b.Range().Text(), "второй\r");
    first.Quit();
    EXPECT_EQ(b.Range().Text(), "второй\r");
    EXPECT_EQ(sheet.Cells(1, 1).Value().toString(), "третий");
    second.Quit();
    excel.Quit();
}

TEST_F(LibreOffice, AShownDocumentIsAFileTheUserOpensAndLaterReadsComeFromIt)
{
    WordApplication word = WordApplication::Create();
    WordDocument doc = MakeTestDocument(word);
    word.SetVisible(true);
    const QString shown = word.ShownFile(doc);
    ASSERT_TRUE(QFileInfo(shown).isFile());
    EXPECT_EQ(OpenedUrls().last(), QUrl::fromLocalFile(shown));
    // The user edits and saves it in their own office; accepting reads their version.
    {
        WordApplication user = WordApplication::Create();
        WordDocument edited = user.Documents().Open(shown);
        edited.Tables().Item(2).Cell(2, 1).Range().SetText("7");
        edited.Save();
        user.Quit();
    }
    // Their office keeps the file open, with its lock beside it (this user on this computer, their own
    // profile): reading does not mind the lock and leaves it as it is.
    const QString lock = QFileInfo(shown).dir().filePath(".~lock." + QFileInfo(shown).fileName() + "#");
    const QString user = qEnvironmentVariable("USER", "user");
    const QByteArray theirs = QString(",Иван Петров,%1,%2,01.01.2026 10:00,file:///home/%1/.config/libreoffice/4;")
                                  .arg(user, QSysInfo::machineHostName())
                                  .toUtf8();
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(theirs);
    }
    EXPECT_EQ(word.ActiveDocument().Tables().Item(2).Cell(2, 1).Range().Text(), "7" + CellEnd());
    word.ActiveDocument().Reload();
    EXPECT_EQ(word.ActiveDocument().Tables().Item(2).Cell(2, 1).Range().Text(), "7" + CellEnd());
    word.ActiveDocument().Close(WordSaveChanges::DoNotSave);
    EXPECT_TRUE(QFileInfo(shown).isFile());
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), theirs);
    file.remove();
    word.Quit();
}

void WaitUntilGone(long long pid)
{
    for (int i = 0; i < 250 && kill(static_cast<pid_t>(pid), 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(LibreOffice, AKilledOfficeGivesAClearErrorAndTheNextCallGetsANewOne)
{
    WordApplication word = WordApplication::Create();
    WordDocument doc = word.Documents().Add();
    word.Selection().TypeText("до сбоя");
    const long long pid = LibreOfficePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
    WaitUntilGone(pid);

    try {
        word.Selection().TypeText(" после");
        FAIL() << "a call on a dead office must fail";
    } catch (const OfficeError& e) {
        EXPECT_TRUE(e.Message().contains("LibreOffice неожиданно завершил работу")) << e.Message().toStdString();
    }
    EXPECT_THROW(doc.Range().SetText("x"), OfficeError); // its documents went with it
    word.Quit();

    WordApplication again = WordApplication::Create();
    WordDocument fresh = again.Documents().Add();
    again.Selection().TypeText("после сбоя");
    EXPECT_EQ(fresh.Range().Text(), "после сбоя\r");
    EXPECT_NE(LibreOfficePid(), pid);
    again.Quit();
}

TEST_F(LibreOffice, AHungOfficeIsStoppedByTheWatchdog)
{
    LibreOfficeSettings settings;
    // Long enough for a new office to load Writer on a slow, busy machine; short enough for a test.
    settings.CallTimeoutMs = 5000;
    ConfigureLibreOffice(settings);
    // The setting takes effect with the next office: end the running one first.
    const long long old = LibreOfficePid();
    if (old > 0) {
        kill(static_cast<pid_t>(old), SIGKILL);
        WaitUntilGone(old);
    }
    // A new document notices the dead office and starts another one, with the short bound.
    WordApplication word = WordApplication::Create();
    word.Documents().Add();
    const long long pid = LibreOfficePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    try {
        word.Selection().TypeText("зависло");
        FAIL() << "a call on a stopped office must end with an error";
    } catch (const OfficeError& e) {
        EXPECT_TRUE(e.Message().contains("не отвечал")) << e.Message().toStdString();
    }
    ConfigureLibreOffice(LibreOfficeSettings{});
    word.Quit();
    WordApplication again = WordApplication::Create();
    WordDocument fresh = again.Documents().Add();
    again.Selection().TypeText("снова");
    EXPECT_EQ(fresh.Range().Text(), "снова\r");
    again.Quit();
}

// Killed from outside while nothing calls it, the office does not stay a zombie of the program until
// the next call notices; and that call gets a new office.
TEST_F(LibreOffice, AKilledOfficeIsReapedWithoutWaitingForTheNextCall)
{
    WordApplication word = WordApplication::Create();
    word.Documents().Add();
    const long long pid = LibreOfficePid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(ZombieChildren().isEmpty());
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The bound only keeps a broken build from hanging the suite.
    for (int i = 0; i < 500 && (QFileInfo::exists(QString("/proc/%1").arg(pid)) || !ZombieChildren().isEmpty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ZombieChildren(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QString("/proc/%1").arg(pid)));
    word.Quit();

    WordApplication again = WordApplication::Create();
    WordDocument fresh = again.Documents().Add();
    again.Selection().TypeText("после сбоя");
    EXPECT_EQ(fresh.Range().Text(), "после сбоя\r");
    again.Quit();
    EXPECT_EQ(ZombieChildren(), QStringList());
}

// An office killed while it starts is started once more before the installation is blamed: one such
// death goes unnoticed by the call, two give the installation's question; the next call works either way.
TEST_F(LibreOffice, AnOfficeKilledWhileItStartsIsStartedAgainBeforeTheInstallationIsBlamed)
{
    struct Case {
        int Kills;
        bool Fails;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.Kills);
        StopLibreOffice();
        std::optional<WordApplication> word;
        {
            KillStartingOffices killer(c.Kills);
            word.emplace(WordApplication::Create());
            try {
                word->Documents().Add();
                EXPECT_FALSE(c.Fails) << "a second death at start must blame the installation";
            } catch (const OfficeError& e) {
                EXPECT_TRUE(c.Fails) << e.Message().toStdString();
                EXPECT_EQ(e.Failure(), OfficeFailure::Stopped);
                EXPECT_EQ(e.Message(), "LibreOffice завершился при запуске (установлены ли пакеты LibreOffice Writer и Calc?).");
            }
            EXPECT_EQ(killer.Kills(), c.Kills);
        }
        word->Quit();
        WordApplication again = WordApplication::Create();
        WordDocument fresh = again.Documents().Add();
        again.Selection().TypeText("снова");
        EXPECT_EQ(fresh.Range().Text(), "снова\r");
        again.Quit();
        EXPECT_EQ(ZombieChildren(), QStringList());
    }
}

} // namespace
} // namespace ortelan::office_test
