// The administrator's pages "Импорт" and "Администрирование" on the demo data: their buttons and the
// check-mode box, the two buttons without a command, who gets the pages, and the curriculum import run
// from "Импорт данных" with its busy window, on the in-memory office and on a headless LibreOffice
// with a curriculum table the test writes.
#include "DemoFixture.h"

#include "engine/kvr_objects.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/UnoOffice.h"
#include "platform/office/Word.h"
#include "tests/engine/EngineDb.h"
#include "tests/engine/OpenDocuments.h"

#include <QDir>

using namespace ortelan;
using namespace ortelan::apptest;

namespace {

const QString kImport = QStringLiteral("Импорт");
const QString kAdminPage = QStringLiteral("Администрирование");
const QString kBusy = QStringLiteral("Загрузка данных...");

using TableCells = QList<QStringList>;

// A document with a line of text and one table of Cells (row 1 the header), stored at Path.
void WriteTable(const std::shared_ptr<OfficeBackend>& Office, const QString& Path, const TableCells& Cells)
{
    WordApplication word(Office);
    WordDocument doc = word.Documents().Add();
    word.Selection().TypeText(QStringLiteral("Учебный план"));
    word.Selection().TypeParagraph();
    if (!Cells.isEmpty()) {
        const int end = doc.Range().End();
        WordTable table = doc.Tables().Add(doc.Range(end - 1, end - 1), static_cast<int>(Cells.size()),
                                           static_cast<int>(Cells[0].size()));
        for (int r = 0; r < Cells.size(); ++r)
            for (int c = 0; c < Cells[r].size(); ++c)
                if (!Cells[r][c].isEmpty())
                    table.Cell(r + 1, c + 1).Range().SetText(Cells[r][c]);
    }
    doc.SaveAs(Path);
    word.Quit();
}

// The colour of each cell of a stored document's first table.
QList<QList<int>> CellColours(const std::shared_ptr<OfficeBackend>& Office, const QString& Path)
{
    WordApplication word(Office);
    WordTable table = word.Documents().Open(Path).Tables().Item(1);
    QList<QList<int>> colours;
    const QList<QStringList> texts = table.CellTexts();
    for (int r = 1; r <= texts.size(); ++r) {
        colours << QList<int>();
        for (int c = 1; c <= texts[r - 1].size(); ++c)
            colours.back() << table.Cell(r, c).Range().Font().Color();
    }
    word.Quit();
    return colours;
}

const TableCells kCurriculum = {
    {"Специальность", "Семестр", "Группа", "Дисциплина", "Курсовой", "Форма контроля"},
    // a stored discipline and control form in other capitals
    {"3", "3", "", "высшая МАТЕМАТИКА", "", "экзамен"},
    // a discipline and a control form that the database does not know
    {"4", "3", "2", "Теория вероятностей", "1", "Контрольная работа"},
};

// The office this run started goes with the run.
class OfficeEnvironment final : public ::testing::Environment {
public:
    void TearDown() override { ShutdownLibreOffice(); }
};
[[maybe_unused]] auto* const g_office = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

class ImportPage : public DemoForm {
protected:
    void TearDown() override { SetOfficeBackendFactory(nullptr); }

    TRgnContainer& PageOf(const QString& Caption)
    {
        ShowPage(Caption);
        for (TRgnPageItem* tab : Pages().Tabs())
            if (tab->Caption() == Caption)
                return *tab->Page();
        throw std::runtime_error("no such page");
    }
    // The child of Parent that is a button with Caption.
    static TRgnButton* Button(const TRgnContainer& Parent, const QString& Caption)
    {
        for (const auto& child : Parent.GetObjects())
            if (auto* b = dynamic_cast<TRgnButton*>(child.get()); b && b->Caption() == Caption)
                return b;
        return nullptr;
    }
    static QRect Rect(const TRgnObject& W) { return {W.Left(), W.Top(), W.Width(), W.Height()}; }

    // The busy window while it is open on the screen.
    TRgnWindow* Busy()
    {
        for (const auto& w : Screen().GetWindows())
            if (auto* window = dynamic_cast<TRgnWindow*>(w.get()); window && window->Caption() == kBusy)
                return window;
        return nullptr;
    }

    // Presses "Импорт данных" with Path as the user's choice; records what the screen showed while the
    // file was chosen.
    void RunImport(const QString& Path)
    {
        dialogs.fileAnswers = {Path};
        busySeen = false;
        dialogs.onShow = [this](const ScriptedDialogs::Call& Call) {
            if (Call.kind != ScriptedDialogs::Kind::OpenFile)
                return;
            const TRgnWindow* busy = Busy();
            busySeen = busy && Screen().GetActiveWindow() == busy && busy->Kind() == wkModal && !busy->Closeable()
                       && busy->CloseButton() == nullptr && Rect(*busy) == QRect((Screen().Width() - 160) / 2,
                                                                                (Screen().Height() - 40) / 2, 160, 40)
                       && busy->Shade() != nullptr;
        };
        ClickOn(*Button(PageOf(kImport), "Импорт данных"));
        dialogs.onShow = nullptr;
    }

    int Count(const QString& Table) { return Scalar("select count(*) from " + Table); }
    // The boxes shown (the file choices left out).
    QStringList Boxes() const
    {
        QStringList texts;
        for (const auto& call : dialogs.calls)
            if (call.kind != ScriptedDialogs::Kind::OpenFile)
                texts << call.text;
        return texts;
    }

    bool busySeen = false;
    QTemporaryDir files;
};

TEST_F(ImportPage, TheImportAndAdministrationPagesAndTheirIdleButtons)
{
    SignIn(kAdmin);
    TRgnContainer& import = PageOf(kImport);
    const struct {
        const char* caption;
        int top;
    } buttons[] = {{"Импорт теста", 8}, {"Импорт данных", 48}, {"Импорт оценок", 88}};
    for (const auto& b : buttons) {
        const TRgnButton* button = Button(import, b.caption);
        ASSERT_NE(button, nullptr) << b.caption;
        EXPECT_EQ(Rect(*button), QRect(8, b.top, 120, 28)) << b.caption;
        EXPECT_TRUE(static_cast<bool>(button->OnClick)) << b.caption;
    }
    TRgnCheckBox& checkMode = *Work().CheckModeBox.get();
    EXPECT_EQ(checkMode.ParentContainer(), &import);
    EXPECT_EQ(Rect(checkMode), QRect(136, 48, 240, 24));
    EXPECT_EQ(checkMode.BoxSize(), 16);
    EXPECT_EQ(checkMode.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(checkMode.Caption(), "Режим проверки");
    EXPECT_FALSE(checkMode.Checked());
    ClickOn(checkMode);
    EXPECT_TRUE(checkMode.Checked());
    ClickOn(checkMode);
    EXPECT_FALSE(checkMode.Checked());

    TRgnContainer& admin = PageOf(kAdminPage);
    ASSERT_EQ(admin.ObjectCount(), 2);
    const struct {
        QString caption;
        QRect rect;
        int children;
    } boxes[] = {{"Добавление пользователя", QRect(8, 8, 240, 120), 1},
                 {"Импорт результатов тестирования", QRect(256, 8, 240, 120), 0}};
    for (int i = 0; i < 2; ++i) {
        auto* box = dynamic_cast<TRgnGroupBox*>(admin.Object(i));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Caption(), boxes[i].caption);
        EXPECT_EQ(Rect(*box), boxes[i].rect);
        EXPECT_EQ(box->Color(), 0xFFC0C0C0u);
        EXPECT_EQ(box->BorderColor(), 0xFF404040u);
        EXPECT_EQ(box->Font().Color(), 0xFFFFFFu);
        EXPECT_EQ(box->ObjectCount(), boxes[i].children);
    }
    auto* addUser = dynamic_cast<TRgnGroupBox*>(admin.Object(0));
    TRgnButton* add = Button(*addUser, "Добавить");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(Rect(*add), QRect(8, 28, 80, 28));

    // "Добавить" and "Импорт оценок" can be pressed and nothing happens.
    const size_t windows = Screen().GetWindows().size();
    const QString data = testdb::Rows(*admin_, "select (select count(*) from accounts_list), "
                                               "(select count(*) from marks), (select count(*) from marks_ad)");
    ClickOn(*add);
    ClickOn(*Button(PageOf(kImport), "Импорт оценок"));
    EXPECT_EQ(Screen().GetWindows().size(), windows);
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(testdb::Rows(*admin_, "select (select count(*) from accounts_list), (select count(*) from marks), "
                                    "(select count(*) from marks_ad)"),
              data);
}

TEST_F(ImportPage, TheCentresDirectorHasNeitherPage)
{
    SignIn(kDirector);
    EXPECT_EQ(Captions(), QStringList({"Студенты", "Дисциплины", "Академическая разница", "Тесты"}));
    EXPECT_EQ(Work().CheckModeBox.get(), nullptr);
}

// The busy window stands over the whole import and goes however the import ends: a cancelled choice,
// or a document whose failure reaches the standard error box.
TEST_F(ImportPage, TheBusyWindowIsClosedHoweverTheImportEnds)
{
    auto office = std::make_shared<FakeOffice>();
    SetOfficeBackendFactory([office] { return office; });
    const DocumentId mark = ortelan::testing::DocumentMark(*office);
    SignIn(kAdmin);

    RunImport(QString());
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(Busy(), nullptr);
    EXPECT_EQ(dialogs.calls.size(), 1u);

    const QString letter = files.filePath("письмо.doc");
    WriteTable(office, letter, {});
    RunImport(letter);
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(Busy(), nullptr);
    ASSERT_EQ(dialogs.calls.size(), 3u);
    EXPECT_EQ(dialogs.calls[2].kind, ScriptedDialogs::Kind::Exception);
    EXPECT_EQ(ortelan::testing::OpenSince(*office, mark), 0);
    EXPECT_EQ(Count("discipline_to"), 10);

    // The screen shows the page again, without the shade of the busy window.
    const TRgnButton& importData = *Button(PageOf(kImport), "Импорт данных");
    EXPECT_EQ(Screen().ObjectAt(QPoint(importData.GetAbsLeft() + 60, importData.GetAbsTop() + 14)), &importData);
}

// Cells that cannot be stored as they are written refuse their row: check mode marks them red with the
// unknown names, the real import marks them too, names the cell and its text and stops at that row, and
// nothing of the row (its new discipline neither) is stored.
TEST_F(ImportPage, ARowWithLettersForANumberOrAnUnknownControlFormIsRefusedWhole)
{
    auto office = std::make_shared<FakeOffice>();
    SetOfficeBackendFactory([office] { return office; });
    SignIn(kAdmin);
    const QString path = files.filePath("план с ошибками.doc");
    const TableCells rows = {kCurriculum[0],
                       {"3", "3", "", "Высшая математика", "", "Экзамен"},
                       {"4", "третий", "", "Новая дисциплина", "", "Экзамен"},
                       {"4", "3", "", "Вторая новая дисциплина", "да", "Экзамин"}};
    WriteTable(office, path, rows);

    PageOf(kImport);
    ClickOn(*Work().CheckModeBox.get());
    RunImport(path);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
    const int a = kWordAutomaticColor;
    QList<QList<int>> colours = CellColours(office, path);
    EXPECT_EQ(colours[1], (QList<int>{a, a, a, a, a, a}));
    EXPECT_EQ(colours[2], (QList<int>{a, 255, a, 255, a, a}));
    EXPECT_EQ(colours[3], (QList<int>{a, a, a, 255, 255, 255}));
    EXPECT_EQ(Count("discipline_to"), 10);

    WriteTable(office, path, rows);
    ClickOn(*Work().CheckModeBox.get());
    RunImport(path);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Ошибка при импорте данных (строка 3): В ячейке «Семестр» "
                                                  "записано «третий», а нужно целое число от 1 до 98.")});
    EXPECT_EQ(Count("discipline_to"), 11);
    EXPECT_EQ(Count("disciplines"), 7);
    colours = CellColours(office, path);
    EXPECT_EQ(colours[2], (QList<int>{a, 255, a, a, a, a}));
    EXPECT_EQ(colours[3], (QList<int>{a, a, a, a, a, a})) << "the rows after the refused one are not read";
    admin_->Execute("delete from discipline_to where id > 10");
}

TEST_F(ImportPage, ACurriculumTableIsCheckedThenImportedOnLibreOffice)
{
    SignIn(kAdmin);
    const std::shared_ptr<OfficeBackend> office = LibreOfficeBackend();
    SetOfficeBackendFactory([office] { return office; });
    const DocumentId mark = ortelan::testing::DocumentMark(*office);
    const QString path = files.filePath("учебный план.doc");
    WriteTable(office, path, kCurriculum);

    // Check mode writes nothing and marks the names the database does not know.
    PageOf(kImport);
    ClickOn(*Work().CheckModeBox.get());
    ASSERT_TRUE(Work().CheckModeBox->Checked());
    RunImport(path);
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(Busy(), nullptr);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
    EXPECT_EQ(Count("discipline_to"), 10);
    EXPECT_EQ(Count("disciplines"), 7);
    const QList<QList<int>> colours = CellColours(office, path);
    EXPECT_EQ(colours[2][3], 255);
    EXPECT_EQ(colours[2][5], 255);
    EXPECT_EQ(colours[1][3], kWordAutomaticColor);
    EXPECT_EQ(colours[1][5], kWordAutomaticColor);

    // The real import stores the first position and refuses the row whose control form it does not know,
    // without adding that row's discipline.
    ClickOn(*Work().CheckModeBox.get());
    ASSERT_FALSE(Work().CheckModeBox->Checked());
    RunImport(path);
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(Busy(), nullptr);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral(
                           "Ошибка при импорте данных (строка 3): Форма контроля «Контрольная работа» не найдена.")});
    EXPECT_EQ(testdb::Rows(*admin_, "select id_faculty, `session`, gr_num, d.dname, project, id_mark_type "
                                    "from discipline_to dt join disciplines d on d.id = dt.id_discipline "
                                    "where dt.id > 10 order by dt.id"),
              "3|3|NULL|Высшая математика|NULL|1");
    EXPECT_EQ(Count("disciplines"), 7);

    // The row mended in a document of its own is stored with its new discipline.
    dialogs.calls.clear();
    const QString mended = files.filePath("исправлено.docx");
    WriteTable(office, mended, {kCurriculum[0], {"4", "3", "2", "Теория вероятностей", "1", "зачёт"}});
    RunImport(mended);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
    EXPECT_EQ(testdb::Rows(*admin_, "select id_faculty, `session`, gr_num, d.dname, project, id_mark_type "
                                    "from discipline_to dt join disciplines d on d.id = dt.id_discipline "
                                    "where dt.id > 10 order by dt.id"),
              "3|3|NULL|Высшая математика|NULL|1;4|3|2|Теория вероятностей|1|2");
    EXPECT_EQ(Count("disciplines"), 8);
    EXPECT_EQ(ortelan::testing::OpenSince(*office, mark), 0);
    EXPECT_TRUE(QDir(files.path()).entryList({".~lock.*"}, QDir::Hidden | QDir::Files).isEmpty());
}

} // namespace
