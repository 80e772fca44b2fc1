// The Excel template engine writes a record's adjacent cells together (the office charges per call);
// what the cells end up holding stays as if each pair were written one by one, left to right.
#include "ReportData.h"

#include "office/uExcel.h"

#include "platform/data/ADOQuery.h"
#include "platform/office/Excel.h"
#include "platform/office/FakeOffice.h"

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::test;

namespace {

using Grid = QList<QVariantList>;

class ExcelReportWrites : public FakeOfficeReport {
protected:
    void SetUp() override
    {
        FakeOfficeReport::SetUp();
        path = m_dir.filePath(QStringLiteral("rep.xls"));
    }
    void MakeTemplate(const Grid& cells)
    {
        ExcelApplication app(m_office);
        const ExcelWorkbook book = app.Workbooks().Add();
        book.WorkSheets(1).Cells(1, 1).SetValues(cells);
        book.SaveAs(path);
        book.Close();
        TouchOnDisk(path);
    }
    Grid Shown(int rows, int cols)
    {
        ExcelApplication app(m_office);
        const ExcelWorkbook book = app.Workbooks().Open(m_office->ShownFiles().last());
        const ExcelWorksheet sheet = book.WorkSheets(1);
        const Grid g = sheet.Range(sheet.Cells(1, 1), sheet.Cells(rows, cols)).Values();
        book.Close();
        return g;
    }

    QString path;
};

const QVariant N;
QVariant T(const char* s) { return QString::fromUtf8(s); }

TEST_F(ExcelReportWrites, ARecordsCellsHoldWhatEachPairWroteInTurn)
{
    struct Case {
        const char* what;
        const char* control;
        Grid shown; // the first record's row and the row after the table, columns A..D after the control goes
    };
    const Case cases[] = {
        {"three adjacent columns", "<OutTbl>{B}[name]{C}[mark]{D}[grp]",
         {{T("Анна"), 5.0, 1.0, T("t")}, {T("после"), N, N, N}}},
        {"out of order, one column named twice (the later wins)", "<OutTbl>{D}[grp]{B}[mark]{C}[name]{B}[name]",
         {{T("Анна"), T("Анна"), 1.0, T("t")}, {T("после"), N, N, N}}},
        {"a gap keeps the template's cell between two runs", "<OutTbl>{B}[name]{D}[mark]{E}[grp]",
         {{T("Анна"), T("t"), 5.0, 1.0}, {T("после"), N, N, N}}},
        {"a field the query lacks keeps the template's cell", "<OutTbl>{B}[name]{C}[nofield]{D}[mark]",
         {{T("Анна"), T("t"), 5.0, T("t")}, {T("после"), N, N, N}}},
    };
    for (const Case& c : cases) {
        MakeTemplate({{T(c.control), T("t"), T("t"), T("t"), T("t")}, {T("<END>"), T("после"), N, N, N}});
        MemoryQuery q({{QStringLiteral("grp"), ftInteger}, {QStringLiteral("name"), ftString}, {QStringLiteral("mark"), ftInteger}},
                      {{1, QStringLiteral("Анна"), 5}, {1, QStringLiteral("Борис"), 4}, {2, QStringLiteral("Вера"), 3}});
        q.Open();
        ExcelReport(path, {&q}, {}, true);
        const Grid shown = Shown(4, 4);
        EXPECT_EQ(shown.first(), c.shown.first()) << c.what;
        EXPECT_EQ(shown.last(), c.shown.last()) << c.what;
    }
}

} // namespace
