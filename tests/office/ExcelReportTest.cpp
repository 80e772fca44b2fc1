// The Excel template engine on the in-memory office: named values, table rows, groups in repeated blocks
// with their summaries, filters, the template messages, and failures that leave no workbook open.
#include "OfficeEvents.h"
#include "ReportData.h"

#include "office/uExcel.h"
#include "office/uMessageWnd.h"

#include "platform/data/ADOQuery.h"
#include "platform/office/Excel.h"
#include "platform/office/FakeOffice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <stdexcept>

using namespace ortelan;
using namespace ortelan::test;

namespace {

// A query over records (grp, name, mark).
class RecordsQuery : public MemoryQuery {
public:
    explicit RecordsQuery(std::vector<std::vector<QVariant>> records)
        : MemoryQuery({{QStringLiteral("grp"), ftInteger}, {QStringLiteral("name"), ftString}, {QStringLiteral("mark"), ftInteger}},
                      std::move(records))
    {
        SetSQL(QStringLiteral("select grp, name, mark from marks"));
    }
};

using Grid = QList<QVariantList>;

class ExcelReportTest : public FakeOfficeReport {
protected:
    void SetUp() override
    {
        FakeOfficeReport::SetUp();
        path = m_dir.filePath(QStringLiteral("rep.xls"));
    }

    // A template whose first sheet holds the given texts from A1 on, stored at `path` (the engine also
    // looks for it on disk).
    void MakeTemplate(const Grid& cells)
    {
        ExcelApplication app(m_office);
        const ExcelWorkbook book = app.Workbooks().Add();
        book.WorkSheets(1).Cells(1, 1).SetValues(cells);
        book.SaveAs(path);
        book.Close();
        TouchOnDisk(path);
    }

    // The shown report's cells A1 .. (rows, cols).
    Grid Shown(int rows, int cols)
    {
        EXPECT_FALSE(m_office->ShownFiles().isEmpty());
        if (m_office->ShownFiles().isEmpty())
            return {};
        ExcelApplication app(m_office);
        const ExcelWorkbook book = app.Workbooks().Open(m_office->ShownFiles().last());
        const ExcelWorksheet sheet = book.WorkSheets(1);
        const Grid g = sheet.Range(sheet.Cells(1, 1), sheet.Cells(rows, cols)).Values();
        book.Close();
        return g;
    }

    QString path;
};

const QVariant N; // an empty cell
QVariant T(const char* s) { return QString::fromUtf8(s); }

TEST_F(ExcelReportTest, NamedValuesFillPlainRowsAsTextsOrNumbersAndTheControlColumnGoes)
{
    MakeTemplate({{T("{B}[FullName]{D}[Spec]{C}[Missing]{E}[Course]"), N, T("x"), N, N},
                  {T("<END>"), T("{B}[FullName]"), N, N, N}});
    const std::vector<TConst> params{{QStringLiteral("fullname"), QStringLiteral("old")},
                                     {QStringLiteral("FULLNAME"), QStringLiteral("=Петров")},
                                     {QStringLiteral("Spec"), QStringLiteral("Информатика")},
                                     {QStringLiteral("Course"), 3}};
    ExcelReport(path, {}, params, true);
    EXPECT_EQ(Shown(2, 4), (Grid{{T("=Петров"), N, T("Информатика"), 3.0}, {T("{B}[FullName]"), N, N, N}}));
}

TEST_F(ExcelReportTest, FindParamTakesTheLastMatchAndNullWhenMissing)
{
    const std::vector<TConst> params{{QStringLiteral("a"), 1}, {QStringLiteral("A"), 2}, {QStringLiteral("Я"), 3}};
    EXPECT_EQ(FindParam(params, QStringLiteral("a")).toInt(), 2);
    EXPECT_EQ(FindParam(params, QStringLiteral("Я")).toInt(), 3);
    EXPECT_FALSE(FindParam(params, QStringLiteral("я")).isValid()); // only Latin letters ignore case
    EXPECT_FALSE(FindParam(params, QStringLiteral("b")).isValid());
}

TEST_F(ExcelReportTest, TableRowBecomesOneRowPerRecordOrVanishes)
{
    struct Case {
        std::vector<std::vector<QVariant>> records;
        Grid expected;
    };
    const std::vector<Case> cases{
        {{{1, QStringLiteral("Анна"), 5}, {1, QStringLiteral("=Борис"), 4}, {2, QVariant(), 3}},
         {{T("Анна"), 5.0, T("c")}, {T("=Борис"), 4.0, T("c")}, {N, 3.0, T("c")}, {T("после"), N, N}}},
        {{}, {{T("после"), N, N}, {N, N, N}}},
    };
    for (const Case& c : cases) {
        MakeTemplate({{T("<OutTbl>{B}[name]{C}[mark]{D}[nofield]"), T("tpl"), T("tpl"), T("c")},
                      {T("<END>"), T("после"), N, N}});
        RecordsQuery q(c.records);
        q.Open();
        ExcelReport(path, {&q}, {}, true);
        EXPECT_EQ(Shown(static_cast<int>(c.expected.size()), 3), c.expected) << c.records.size();
        EXPECT_TRUE(q.Eof());
    }
}

TEST_F(ExcelReportTest, GroupedBlockRepeatsPerGroupAndDropsItsSpareCopy)
{
    MakeTemplate({{T("<BRC=3>"), N, N},
                  {T("<GroupBy{0}[grp]>{B}[grp]"), N, N},
                  {T("<OutTbl>{C}[name]"), N, N},
                  {T("<Summary>"), T("итого"), N},
                  {T("<END>"), T("конец"), N}});
    RecordsQuery q({{1, QStringLiteral("a"), 5}, {1, QStringLiteral("b"), 4}, {2, QStringLiteral("c"), 3}});
    q.Open();
    ExcelReport(path, {&q}, {}, true);
    EXPECT_EQ(Shown(10, 2), (Grid{{N, N},
                                   {1.0, N},
                                   {N, T("a")},
                                   {N, T("b")},
                                   {T("итого"), N},
                                   {2.0, N},
                                   {N, T("c")},
                                   {T("итого"), N},
                                   {T("конец"), N},
                                   {N, N}}));
}

TEST_F(ExcelReportTest, FilterIsAppendedForTheTableAndTheOldTextComesBack)
{
    MakeTemplate({{T("<OutTbl{0}\"grp=2\">{B}[name]"), N}, {T("<END>"), N}});
    RecordsQuery q({{1, QStringLiteral("a"), 5}, {2, QStringLiteral("c"), 3}, {2, QStringLiteral("d"), 3}});
    q.Open();
    ExcelReport(path, {&q}, {}, true);
    EXPECT_EQ(Shown(3, 1), (Grid{{T("c")}, {T("d")}, {N}}));
    EXPECT_EQ(q.opened.value(1), QStringLiteral("select grp, name, mark from marks where grp=2"));
    EXPECT_EQ(q.SQL(), QStringLiteral("select grp, name, mark from marks"));
    EXPECT_FALSE(q.Active());
}

TEST_F(ExcelReportTest, LowerCaseEndOnlyDropsTheControlColumn)
{
    MakeTemplate({{T("<end>"), T("{B}[x]"), T("y")}});
    ExcelReport(path, {}, {}, true);
    EXPECT_EQ(Shown(1, 3), (Grid{{T("{B}[x]"), T("y"), N}}));
}

TEST_F(ExcelReportTest, PreviewInsteadOfKeepingOpenLeavesNoWorkbook)
{
    MakeTemplate({{T("{B}[a]"), N}, {T("<END>"), N}});
    ExcelReport(path, {}, std::vector<TConst>{{QStringLiteral("a"), QStringLiteral("v")}}, false);
    EXPECT_EQ(Shown(1, 1), (Grid{{T("v")}}));
    EXPECT_FALSE(AnyReportOpen());
}

TEST_F(ExcelReportTest, BadBlockSizeOrQueryNumberEndsTheReportWithNothingOpen)
{
    for (const char* control : {"<BRC=x>", "<OutTbl{5}>{B}[name]", "<GroupBy{1}[grp]>{B}[grp]", "<OutTbl{z}>{B}[name]"}) {
        MakeTemplate({{T(control), N}, {T("<END>"), N}});
        RecordsQuery q({{1, QStringLiteral("a"), 5}});
        q.Open();
        EXPECT_THROW(ExcelReport(path, {&q}, {}, true), std::exception) << control;
        EXPECT_FALSE(AnyReportOpen()) << control;
        EXPECT_TRUE(m_office->ShownFiles().isEmpty()) << control;
    }
}

// The control column is read once, whatever the scan does to the rows: a template without "<END>" is
// scanned to the sheet's last row, which cell by cell froze the program for minutes.
TEST_F(ExcelReportTest, ControlColumnIsReadInOneCallEvenWithoutEnd)
{
    struct Case {
        const char* what;
        Grid cells;
        Grid shown;
    };
    const Case cases[] = {
        {"two rows, no <END>", {{T("{B}[a]"), N}, {N, T("подпись")}}, {{T("v"), N}, {T("подпись"), N}}},
        {"a block of groups, then rows below", {{T("<BRC=3>"), N, N},
                                                {T("<GroupBy{0}[grp]>{B}[grp]"), N, N},
                                                {T("<OutTbl>{B}[name]{C}[mark]"), N, N},
                                                {T("<Summary>"), T("итог"), N},
                                                {T("{B}[a]"), N, N},
                                                {T("<END>"), N, N}},
         {{N, N}, {1.0, N}, {T("x"), 5.0}, {T("y"), 4.0}, {T("итог"), N}, {2.0, N}, {T("z"), 3.0}, {T("итог"), N}, {T("v"), N}}},
    };
    for (const Case& c : cases) {
        MakeTemplate(c.cells);
        RecordsQuery q({{1, QStringLiteral("x"), 5}, {1, QStringLiteral("y"), 4}, {2, QStringLiteral("z"), 3}});
        q.Open();
        const int before = m_office->CellReads();
        ExcelReport(path, {&q}, std::vector<TConst>{{QStringLiteral("a"), QStringLiteral("v")}}, true);
        EXPECT_EQ(m_office->CellReads() - before, 1) << c.what;
        EXPECT_EQ(Shown(static_cast<int>(c.shown.size()), 2), c.shown) << c.what;
    }
}

TEST_F(ExcelReportTest, MissingOrUnreadableTemplateShowsTheErrorWindow)
{
    struct Case {
        bool onDisk;
        QString text;
        int officeStarts;
    };
    const QString missing = m_dir.filePath(QStringLiteral("none.xls"));
    for (const Case& c : {Case{false, QStringLiteral("Шаблон отчета не найден.\r"), 0},
                          Case{true, QStringLiteral("Ошибка открытия файла.\r"), 1}}) {
        started = 0;
        if (c.onDisk) {
            QFile f(missing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)); // on disk, but no workbook the office can read
            m_office->PutDamagedFile(missing);
        }
        QString title, text;
        int icon = -1;
        DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
            title = w.windowTitle();
            text = w.MsgText;
            icon = w.MsgIcon;
            w.SetModalResult(1);
        });
        ExcelReport(missing, {}, {}, true);
        EXPECT_EQ(drive.shown, 1) << c.text.toStdString();
        EXPECT_EQ(title, QStringLiteral("Ошибка!"));
        EXPECT_EQ(text, c.text + missing);
        EXPECT_EQ(icon, 0);
        EXPECT_EQ(started, c.officeStarts);
        EXPECT_TRUE(m_office->ShownFiles().isEmpty());
    }
}

// The office dies at one call of the report after another, from the template's opening to the hand-over:
// the report stops there and the failure reaches the caller once, as the office's stopping; the intact
// template is never blamed and no workbook stays open. Once the crash comes after the report, it is
// filled as usual.
TEST_F(ExcelReportTest, AnOfficeThatDiesStopsTheReportAndBlamesNoTemplate)
{
    MakeTemplate({{T("{B}[a]")}, {T("<OutTbl>{B}[name]{C}[mark]")}, {T("<END>")}});
    int crashAt = 1;
    for (; crashAt < 200; ++crashAt) {
        SCOPED_TRACE(crashAt);
        RecordsQuery q({{1, QStringLiteral("x"), 5}, {1, QStringLiteral("y"), 4}, {2, QStringLiteral("z"), 3}});
        q.Open();
        int windows = 0;
        DriveModal<TfMessageWnd> drive([&](TfMessageWnd& w) {
            ++windows;
            w.SetModalResult(1);
        });
        m_office->CrashAtCall(crashAt);
        const int shownBefore = static_cast<int>(m_office->ShownFiles().size());
        bool finished = false;
        try {
            ExcelReport(path, {&q}, std::vector<TConst>{{QStringLiteral("a"), QStringLiteral("v")}}, true);
            finished = true;
        } catch (const OfficeError& e) {
            EXPECT_EQ(e.Failure(), OfficeFailure::Stopped);
            EXPECT_EQ(e.Message(), OfficeDiedMessage());
        }
        m_office->CrashAtCall(0);
        EXPECT_EQ(windows, 0);
        if (finished)
            break;
        EXPECT_EQ(m_office->ShownFiles().size(), shownBefore);
        EXPECT_FALSE(AnyReportOpen());
    }
    EXPECT_GT(crashAt, 3);
    EXPECT_EQ(Shown(4, 2), (Grid{{T("v"), N}, {T("x"), 5.0}, {T("y"), 4.0}, {T("z"), 3.0}}));
}

} // namespace
