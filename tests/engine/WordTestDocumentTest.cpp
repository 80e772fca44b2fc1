// The Word test document read back into the test widgets: the cell texts as stored, then whole
// documents built by the tests through the office layer, on the in-memory office and on the headless
// LibreOffice (saved as .doc and as .docx).
#include "EngineDb.h"
#include "OpenDocuments.h"
#include "engine/kvr_objects.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnInfoWnd.h"
#include "toolkit/RgnProgressBar.h"
#include "platform/system/SysErrLog.h"
#include "tests/toolkit/ScreenFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ortelan;

namespace {

const QString kPic = QString(QChar(kPictureChar));
const QString kEnd = QString("\r") + QChar(kCellEndChar);

// ---- cell texts as stored

struct StoredCase {
    const char* name;
    QString word;
    QString text;
    std::vector<int> positions; // of every character of the Word text
};

class StoredText : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredText, BreaksBecomeBlanksAndPicturesKeepTheirPlace)
{
    const TWordText r = WordStoredText(GetParam().word);
    EXPECT_EQ(r.Text, GetParam().text);
    EXPECT_EQ(r.Positions, GetParam().positions);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, StoredText,
    ::testing::Values(
        StoredCase{"CellEndGoes", "ab" + kEnd, "ab", {1, 2, 0, 0}},
        // A picture after a line break in the second paragraph stays at its Word position (6).
        StoredCase{"ParagraphAndLineBreak", "a\rb\n" + kPic + "c" + kEnd, "a b " + kPic + "c", {1, 2, 3, 4, 5, 6, 0, 0}},
        StoredCase{"ParagraphEndGoes", "x" + kPic + "\r", "x" + kPic, {1, 2, 0}},
        StoredCase{"CrLfIsOneBreak", QString("a\r\nb"), "a b", {1, 2, 0, 3}},
        StoredCase{"EdgeBreaksGo", QString("\r\na b\r\r") + QChar(kCellEndChar), "a b", {0, 0, 1, 2, 3, 0, 0, 0}},
        StoredCase{"TypedBlankBeforeAnEdgeBreakStays", QString("a \r\r") + QChar(kCellEndChar), "a ", {1, 2, 0, 0, 0}},
        StoredCase{"EmptyCell", kEnd, "", {0, 0}},
        StoredCase{"StrayCellMarkGoes", QString("a") + QChar(kCellEndChar) + "b", "ab", {1, 0, 2}},
        // Kept as it is, for the import to name it: the database cannot hold it.
        StoredCase{"OutsideCp1251", QString("a") + QChar(0x4E2D) + "b", QString("a") + QChar(0x4E2D) + "b", {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredTextChops, PositionsFollowTheTextsFrontAndEnd)
{
    TWordText r = WordStoredText("+  w" + kPic + "rd;\r");
    r.ChopBack(1);
    r.ChopFront(3);
    EXPECT_EQ(r.Text, "w" + kPic + "rd");
    EXPECT_EQ(r.Positions, (std::vector<int>{0, 0, 0, 1, 2, 3, 4, 0, 0}));
}

// ---- whole documents

// A 40 x 30 picture of four flat quarters; the seed changes the colours.
QImage TestPicture(int seed)
{
    QImage image(40, 30, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 160, 40), qRgb(20, 40, 220), qRgb(240, 220, 10)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[(seed + (x >= 20 ? 1 : 0) + (y >= 15 ? 2 : 0)) % 4]);
    return image;
}

// A picture and the seed of TestPicture it shows, by the centres of its quarters; -1 when none fits.
int SeedOf(const gfx::Bitmap& picture)
{
    if (picture.Width() != 40 || picture.Height() != 30)
        return -1;
    for (int seed = 0; seed < 4; ++seed) {
        const QImage expected = TestPicture(seed);
        bool same = true;
        for (QPoint p : {QPoint(10, 7), QPoint(30, 7), QPoint(10, 22), QPoint(30, 22)})
            same = same && (picture.Pixel(p.x(), p.y()) & 0xFFFFFF) == (expected.pixel(p) & 0xFFFFFF);
        if (same)
            return seed;
    }
    return -1;
}

// One question row: group, question and answers cells. A '#' in a cell stands for a picture: the
// pictures of the document get seeds 0, 1, 2... in row order, columns left to right.
struct Row {
    QString group, question, answers;
};

// The whole-test layout: "Параметры теста", the 3 x 2 settings table, an empty paragraph,
// "Вопросы теста" and the question table with its header row.
void WriteTestDocument(const std::shared_ptr<OfficeBackend>& office, const QStringList& paths,
                       const QStringList& settings, const QList<Row>& rows)
{
    WordApplication word(office);
    WordDocument doc = word.Documents().Add();
    WordSelection selection = word.Selection();
    selection.TypeText("Параметры теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    int end = doc.Range().End();
    WordTable first = doc.Tables().Add(doc.Range(end - 1, end - 1), 3, 2, 1, 0);
    const QStringList labels = {"Заголовок теста", "Количество вопросов в варианте", "Время тестирования (в минутах)"};
    for (int r = 1; r <= 3; ++r) {
        first.Cell(r, 1).Range().SetText(labels[r - 1]);
        if (!settings[r - 1].isEmpty())
            first.Cell(r, 2).Range().SetText(settings[r - 1]);
    }
    selection.EndKey(6);
    selection.TypeParagraph();
    selection.TypeText("Вопросы теста");
    selection.TypeParagraph();
    selection.EndKey(6);
    end = doc.Range().End();
    WordTable second = doc.Tables().Add(doc.Range(end - 1, end - 1), static_cast<int>(rows.size()) + 1, 3, 1, 0);
    second.Cell(1, 1).Range().SetText("№ раздела (группы вопросов)");
    second.Cell(1, 2).Range().SetText("Вопрос");
    second.Cell(1, 3).Range().SetText("Варианты ответов (\"+\" - признак правильного ответа)");
    int seed = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = {rows[r].group, rows[r].question, rows[r].answers};
        for (int c = 0; c < 3; ++c) {
            if (cells[c].isEmpty())
                continue;
            WordRange range = second.Cell(r + 2, c + 1).Range();
            range.SetText(cells[c]);
            for (int i = 0; i < cells[c].size(); ++i)
                if (cells[c][i] == QChar('#'))
                    second.Cell(r + 2, c + 1).Range().Characters().Item(i + 1).PastePicture(TestPicture(seed++ % 4));
        }
    }
    for (const QString& path : paths)
        doc.SaveAs(path);
    word.Quit();
}

const QStringList kSettings = {"  Электричество  ", " 3 ", "45"};

const QList<Row> kRows = {
    {"1.", "Первый абзац\rвторая строка\n# конец", "+ Верно;\rНеверно.\r\rТоже неверно"},
    {"+2;", "", "не вопрос"},
    {"", "Сколько будет #?", "+  с#ово;\r+ 4\r5"},
    {"3", "Последний", "Один\nстрокой ниже.;\r+Два"},
};

// What the tests compare: every question as "title|group|text|pictures at positions(seed)" and its
// answers as "+text" or "-text" with their pictures, one line each.
QString Dump(const TKVRTest& test)
{
    auto pictures = [](const TRgnTextBlock& text) {
        QStringList p;
        for (int i = 0; i < text.PictureCount(); ++i)
            p << QString("%1(%2)").arg(text.GetPicture(i)->Position).arg(SeedOf(*text.GetPicture(i)->Picture()));
        return p.join(',');
    };
    QStringList lines;
    for (int i = 0; i < test.QuestionCount(); ++i) {
        const TKVRQuestion& q = *test.GetQuestion(i);
        QString text = q.TextBlock()->Text;
        text.replace(kPic, "#");
        lines << QString("%1|%2|%3|%4").arg(q.GetTitle()).arg(q.GroupNum).arg(text, pictures(*q.TextBlock()));
        for (TKVRAnswer* a : q.GetAnswerList()) {
            QString at = a->TextBlock()->Text;
            at.replace(kPic, "#");
            lines << QString("  %1%2|%3").arg(a->GetChecked() ? "+" : "-", at, pictures(*a->TextBlock()));
        }
    }
    return lines.join('\n');
}

const QString kExpected = QStringList{
    "Вопрос #1|1|Первый абзац вторая строка # конец|28(0)",
    "  +Верно|",
    "  -Неверно|",
    "  -Тоже неверно|",
    "Вопрос #2|0|Сколько будет #?|15(1)",
    "  +с#ово|2(2)",
    "  +4|",
    "  -5|",
    "Вопрос #3|3|Последний|",
    "  -Один строкой ниже|",
    "  +Два|",
}.join('\n');

using ortelan::testing::DocumentMark;
using ortelan::testing::OpenSince;

class WordTestImport : public ortelan::testing::ScreenFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetSysErrLogPath(m_dir.filePath("sys_err.log"));
        screen = std::make_unique<TRgnScreen>(900, 700);
        m_office = IsLibreOffice() ? LibreOfficeBackend() : std::shared_ptr<OfficeBackend>(std::make_shared<FakeOffice>());
        SetOfficeBackendFactory([office = m_office] { return office; });
        m_mark = DocumentMark(*m_office);
        m_wnd = &screen->Add<TKVRTestLoaderWnd>(800, 600, 8, 8, 0);
        m_wnd->CenterOnScreen();
        screen->UpdateObject(m_wnd);
    }

    void TearDown() override
    {
        if (m_office) {
            EXPECT_EQ(OpenSince(*m_office, m_mark), 0) << "the import left a document open";
        }
        EXPECT_TRUE(QDir(m_dir.path()).entryList({".~lock.*"}, QDir::Hidden | QDir::Files).isEmpty());
        SetOfficeBackendFactory(nullptr);
        SetSysErrLogPath({});
    }

    bool IsLibreOffice() const { return QString(GetParam()) == "LibreOffice"; }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    TKVRTest& Test() const { return *m_wnd->Test(); }

    // The loader's button, on the file given.
    void Load(const QString& path)
    {
        m_dialogs.fileAnswers = {path};
        m_wnd->LoadButtonClick(m_wnd->LoadButton());
    }

    QStringList Messages() const
    {
        QStringList texts;
        for (const auto& call : m_dialogs.calls)
            if (call.kind == ScriptedDialogs::Kind::ShowMessage
                || (call.kind == ScriptedDialogs::Kind::MessageDlg && call.type == TMsgDlgType::mtError))
                texts << call.text;
        return texts;
    }

    bool InfoWindowShown() const
    {
        for (const auto& w : screen->GetWindows())
            if (dynamic_cast<TRgnInfoWnd*>(w.get()) && w->Visible())
                return true;
        return false;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<OfficeBackend> m_office;
    DocumentId m_mark = 0;
    TKVRTestLoaderWnd* m_wnd = nullptr;
    ScriptedDialogs m_dialogs;
};

TEST_P(WordTestImport, TheSameDocumentAsDocAndDocxGivesTheSameTest)
{
    const QString doc = Path("тест.doc");
    const QString docx = Path("тест.docx");
    WriteTestDocument(m_office, {doc, docx}, kSettings, kRows);

    for (const QString& path : {doc, docx}) {
        SCOPED_TRACE(path.toStdString());
        Load(path);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
        EXPECT_EQ(Test().ConfigPanel()->GetTestName(), "Электричество");
        EXPECT_EQ(Test().ConfigPanel()->GetQuestionCount(), 3);
        EXPECT_EQ(Test().ConfigPanel()->GetTestTime(), 45);
        EXPECT_EQ(Dump(Test()), kExpected);
        EXPECT_TRUE(Test().Visible());
        EXPECT_FALSE(InfoWindowShown());
        for (int i = 0; i < Test().QuestionCount(); ++i)
            EXPECT_TRUE(Test().GetQuestion(i)->MultipleChoice);
    }
}

TEST_P(WordTestImport, ADocumentThatIsNoTestFailsAndLeavesNothingOpen)
{
    const QString path = Path("письмо.docx");
    {
        WordApplication word(m_office);
        WordDocument doc = word.Documents().Add();
        word.Selection().TypeText("Уважаемые коллеги!");
        doc.SaveAs(path);
        word.Quit();
    }
    EXPECT_THROW(Load(path), OfficeError);
    EXPECT_TRUE(Test().Visible());
    EXPECT_FALSE(InfoWindowShown());
    EXPECT_EQ(Test().QuestionCount(), 0);
}

TEST_P(WordTestImport, ASettingThatIsNoNumberOrBelowOneEndsTheImportNamingItsCell)
{
    const struct {
        QStringList settings;
        QString message;
    } cases[] = {
        {{"Имя", "десять", "45"}, "В ячейке «Количество вопросов в варианте» записано «десять», а нужно целое число."},
        {{"Имя", "10", " пятнадцать "}, "В ячейке «Время тестирования (в минутах)» записано «пятнадцать», а нужно целое число."},
        {{"Имя", "10", "15 мин."}, "В ячейке «Время тестирования (в минутах)» записано «15 мин.», а нужно целое число."},
        {{"Имя", "10", "3000000000"}, "В ячейке «Время тестирования (в минутах)» записано «3000000000», а нужно целое число."},
        // A test without time or without questions cannot be taken.
        {{"Имя", "0", "45"},
         "В ячейке «Количество вопросов в варианте» записано «0», а нужно целое число не меньше 1."},
        {{"Имя", "10", "0"}, "В ячейке «Время тестирования (в минутах)» записано «0», а нужно целое число не меньше 1."},
        {{"Имя", "10", "-5"}, "В ячейке «Время тестирования (в минутах)» записано «-5», а нужно целое число не меньше 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QString path = Path("тест.docx");
        WriteTestDocument(m_office, {path}, c.settings, kRows);
        try {
            Load(path);
            ADD_FAILURE() << "the import must end";
        } catch (const EConvertError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
        EXPECT_TRUE(Test().Visible());
        EXPECT_FALSE(InfoWindowShown());
    }
}

// A file that has the start of a Word document and then garbage: the office refuses it, and the import
// says the file cannot be opened rather than reading something out of it.
TEST_P(WordTestImport, ADamagedDocumentIsAFileThatCannotBeOpened)
{
    for (const QString& name : ortelan::testing::kDamagedWordFiles) {
        SCOPED_TRACE(name.toStdString());
        QFile file(Path(name));
        ASSERT_TRUE(ortelan::testing::WriteDamagedWordFile(file.fileName()));
        m_dialogs.calls.clear();
        Load(file.fileName());
        ASSERT_EQ(Messages().size(), 1) << Messages().join('\n').toStdString();
        EXPECT_TRUE(Messages()[0].startsWith("Ошибка при открытии файла: ")) << Messages()[0].toStdString();
        EXPECT_EQ(Test().QuestionCount(), 0);
        EXPECT_TRUE(Test().Visible());
        EXPECT_FALSE(InfoWindowShown());
    }
}

INSTANTIATE_TEST_SUITE_P(Offices, WordTestImport, ::testing::Values("Fake", "LibreOffice"),
                         [](const auto& info) { return std::string(info.param); });

// The rest of the rules on the in-memory office.
class WordTestImportRules : public WordTestImport {};

TEST_P(WordTestImportRules, AFileThatCannotBeOpenedIsReported)
{
    EXPECT_FALSE(Test().LoadFromWord(Path("нет такого.doc"), nullptr));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Ошибка при открытии файла: ")) << Messages()[0].toStdString();
}

TEST_P(WordTestImportRules, AHeaderOnlyTableGivesNoQuestionButTheSpacer)
{
    const QString path = Path("пустой.doc");
    WriteTestDocument(m_office, {path}, kSettings, {});
    EXPECT_TRUE(Test().LoadFromWord(path, nullptr));
    EXPECT_EQ(Test().QuestionCount(), 0);
    ASSERT_EQ(Test().Questions()->ContentPanel()->ObjectCount(), 1);
    EXPECT_EQ(Test().Questions()->ContentPanel()->Object(0)->Height(), 16);
}

// A document the database could not take as it is loads no question, so that nothing of it can be
// stored: a character outside the database's code page, named with where it stands, or more questions
// per variant than the document has questions. The user is told what to mend.
TEST_P(WordTestImportRules, ADocumentTheDatabaseCannotTakeAsItIsLoadsNoQuestion)
{
    const QString mend = QStringLiteral("\rИсправьте документ и загрузите тест снова.");
    const QString cannot = QStringLiteral(" есть знак «×» (U+00D7), который база данных не может сохранить.");
    const struct {
        const char* what;
        QStringList settings;
        int row;  // of kRows, -1: none changed
        int cell; // 1 question, 2 answers
        QString text;
        QString message; // after "Тест не загружен: "
    } cases[] = {
        {"name", {"2 + 2 × 2", "3", "45"}, -1, 0, {}, "в ячейке «Заголовок теста»" + cannot},
        {"question", kSettings, 2, 1, "Сколько будет 2 + 2 × 2?", "в тексте вопроса в строке №4 таблицы вопросов" + cannot},
        {"answer", kSettings, 3, 2, "Один\r+2 + 2 × 2 = 6", "в ответе №2 на вопрос в строке №5 таблицы вопросов" + cannot},
        {"answer beyond 16 bits", kSettings, 0, 2, "+ Верно 😀;",
         "в ответе №1 на вопрос в строке №2 таблицы вопросов есть знак «😀» (U+1F600), который база данных не может "
         "сохранить."},
        {"questions per variant", {"Имя", "4", "45"}, -1, 0, {},
         "в ячейке «Количество вопросов в варианте» записано «4», а в тесте всего 3 вопроса."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QList<Row> rows = kRows;
        if (c.row >= 0)
            (c.cell == 1 ? rows[c.row].question : rows[c.row].answers) = c.text;
        const QString path = Path("тест.docx");
        WriteTestDocument(m_office, {path}, c.settings, rows);
        // A loaded test first: the refused document takes nothing of it, and the window goes on showing it.
        WriteTestDocument(m_office, {Path("верный.docx")}, {"Верный", "2", "30"}, kRows);
        Load(Path("верный.docx"));
        ASSERT_EQ(Test().QuestionCount(), 3);
        m_dialogs.calls.clear();
        Load(path);
        EXPECT_EQ(Messages(), QStringList{"Тест не загружен: " + c.message + mend});
        EXPECT_EQ(Test().QuestionCount(), 3);
        EXPECT_EQ(Test().ConfigPanel()->GetTestName(), "Верный");
        EXPECT_TRUE(Test().Visible());
        EXPECT_FALSE(InfoWindowShown());
    }
    // As many questions per variant as the document has is what it may give.
    m_dialogs.calls.clear();
    WriteTestDocument(m_office, {Path("тест.docx")}, {"Имя", "3", "45"}, kRows);
    EXPECT_TRUE(Test().LoadFromWord(Path("тест.docx"), nullptr));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(Test().QuestionCount(), 3);
}

TEST_P(WordTestImportRules, TheBarCountsTheRowsAndAFailingRowIsReportedAndSkipped)
{
    QList<Row> rows;
    for (int i = 1; i <= 10; ++i)
        rows << Row{QString::number(i), "Вопрос " + QString::number(i), "+да\rнет"};
    const QString path = Path("десять.doc");
    WriteTestDocument(m_office, {path}, kSettings, rows);
    {
        // Row 4's answers cell is merged into its question cell: that row has no third cell.
        WordApplication word(m_office);
        WordDocument doc = word.Documents().Open(path);
        doc.Tables().Item(2).Cell(4, 2).Merge(doc.Tables().Item(2).Cell(4, 3));
        doc.Save();
        word.Quit();
    }
    ObjectPtr<TRgnProgressBar> bar = Make<TRgnProgressBar>(200, 20);
    bar->SetVisible(false);
    EXPECT_TRUE(Test().LoadFromWord(path, bar.get()));
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->Max(), 10);
    EXPECT_EQ(bar->Position(), 9);
    EXPECT_EQ(Messages(), QStringList{"Возникла ошибка при загрузке вопроса (строка №4)."});
    ASSERT_EQ(Test().QuestionCount(), 9);
    EXPECT_EQ(Test().GetQuestion(2)->GetTitle(), "Вопрос #3");
    EXPECT_EQ(Test().GetQuestion(2)->TextBlock()->Text, "Вопрос 4");
}

TEST_P(WordTestImportRules, TheLoaderWindowLaysOutItsControlsAndCancellingLoadsNothing)
{
    EXPECT_EQ(m_wnd->Caption(), "Загрузка теста из файла");
    EXPECT_EQ(m_wnd->LoadButton()->Caption(), "Загрузить...");
    EXPECT_EQ(QRect(m_wnd->LoadButton()->Left(), m_wnd->LoadButton()->Top(), m_wnd->LoadButton()->Width(),
                    m_wnd->LoadButton()->Height()),
              QRect(8, 8, 120, 32));
    EXPECT_EQ(QRect(m_wnd->DisciplineCombo()->Left(), m_wnd->DisciplineCombo()->Top(),
                    m_wnd->DisciplineCombo()->Width(), m_wnd->DisciplineCombo()->Height()),
              QRect(224, 48, 400, 24));
    EXPECT_EQ(QRect(Test().Left(), Test().Top(), Test().Width(), Test().Height()), QRect(4, 80, 780, 416));

    m_dialogs.fileAnswers = {QString()};
    m_wnd->LoadButtonClick(m_wnd->LoadButton());
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(InfoWindowShown());
    EXPECT_EQ(Test().Questions()->ContentPanel()->ObjectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fake, WordTestImportRules, ::testing::Values("Fake"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
