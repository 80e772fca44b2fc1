// The group progress sheet of 30 students and 20 disciplines on the headless LibreOffice, against the
// same cells written through the office layer in one bulk call (with the same new workbook and the same
// hand-over to the user), and against the cell-by-cell way of building it.
// Run: report_bench [--benchmark_filter=...]; set ORTELAN_OFFICE_PROFILE to keep the profile elsewhere.
#include "app/Reports.h"

#include "platform/data/DataSet.h"
#include "platform/office/Excel.h"
#include "platform/office/UnoOffice.h"

#include "bench/office/OfficeBenchMain.h"

#include <QCoreApplication>
#include <QUrl>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace ortelan;

// Each of the 30 students gets the same 20 discipline records, so every loop below handles 600
// records and sets 600 mark cells.
constexpr int kStudents = 30;
constexpr int kDisciplines = 20;

// The sheet query's records: every student has the same 20 positions, four terms of five.
std::unique_ptr<TDataSet> SheetData()
{
    auto data = std::make_unique<TDataSet>();
    std::vector<QVariant> cells;
    for (int s = 0; s < kStudents; ++s)
        for (int d = 0; d < kDisciplines; ++d) {
            // Every fourth discipline (d % 4 == 3) gets a pass mark; the others get a grade from 3
            // to 5 that cycles with s + d. For example, s = 1 and d = 1 give 3 + 2 % 3 = 5.
            const QVariant mark = d % 4 == 3 ? QVariant(QStringLiteral("зач")) : QVariant(QString::number(3 + (s + d) % 3));
            // Each record adds five values in the order of the fields declared below. The records
            // come out grouped by student and ordered by discipline, which the readers below
            // depend on.
            cells.insert(cells.end(), {QVariant(100 + s), QVariant(1 + d / 5), QVariant(QStringLiteral("Дисциплина учебного плана %1").arg(d + 1)),
                                       QVariant(QStringLiteral("Студентов%1 Студент Студентович").arg(s + 1)), mark});
        }
    // Each record has five fields. ses_num is 1 + d / 5, so the 20 disciplines fall into four
    // sessions of five.
    data->SetData({{QStringLiteral("id_account"), ftInteger},
                   {QStringLiteral("ses_num"), ftInteger},
                   {QStringLiteral("dname"), ftString},
                   {QStringLiteral("full_name"), ftString},
                   {QStringLiteral("mark"), ftString}},
                  std::move(cells));
    data->Open();
    return data;
}

// Both report builders take kParams[0] and kParams[1] as the first two sheet rows (A1 and A2).
const std::vector<TConst> kParams{{QStringLiteral("FacName"), QStringLiteral("Бухгалтерский учёт, анализ и аудит")},
                                  {QStringLiteral("GrpName"), QStringLiteral("БУ-25")}};

// The same cells as the sheet holds, as one block.
QList<QVariantList> SheetCells()
{
    // The block has 34 rows: the two parameters, the session row, the discipline-name row, then
    // one row per student. It has 21 columns: the name, then one per discipline.
    QList<QVariantList> cells(kStudents + 4, QVariantList(kDisciplines + 1));
    cells[0][0] = kParams[0].Value;
    cells[1][0] = kParams[1].Value;
    cells[2][0] = QStringLiteral("Фамилия, имя, отчество");
    const std::unique_ptr<TDataSet> data = SheetData();
    int row = 0;
    for (data->First(); !data->Eof(); data->Next(), ++row) {
        // This works only because SheetData lists students in blocks of 20 in discipline order.
        // For example, record 47 gives s = 2 and d = 7, so its mark goes to cells[6][8].
        const int s = row / kDisciplines, d = row % kDisciplines;
        // A session label goes over the first discipline of each session, in columns 1, 6, 11 and
        // 16.
        if (d % 5 == 0)
            cells[2][d + 1] = data->FieldByName("ses_num")->AsString() + QStringLiteral(" сессия");
        cells[3][d + 1] = data->FieldByName("dname")->AsString();
        cells[4 + s][0] = data->FieldByName("full_name")->AsString();
        cells[4 + s][d + 1] = data->FieldByName("mark")->AsString();
    }
    return cells;
}

using bench::Office;

void BM_GroupSheet30x20(benchmark::State& state)
{
    // Office starts the office and records the newest document id, so each CloseSinceMark closes
    // only the documents opened since then.
    Office office;
    const std::unique_ptr<TDataSet> data = SheetData();
    for (auto _ : state) {
        FillGroupSheet(*data, kParams);
        // The documents the iteration left open are closed outside the timed part.
        state.PauseTiming();
        office.CloseSinceMark();
        state.ResumeTiming();
    }
    // One item per student mark.
    state.SetItemsProcessed(state.iterations() * kStudents * kDisciplines);
}
BENCHMARK(BM_GroupSheet30x20)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The baseline: a new workbook, the same cells in one call, handed to the user.
void BM_BulkCells30x20(benchmark::State& state)
{
    Office office;
    const QList<QVariantList> cells = SheetCells();
    for (auto _ : state) {
        const ExcelApplication excel = ExcelApplication::Create();
        const ExcelWorkbook book = excel.Workbooks().Add();
        // The whole 34 x 21 block is written from A1 in one call.
        book.WorkSheets(1).Cells(1, 1).SetValues(cells);
        // This is the same hand-over to the user as the report, with the opener set by Office.
        excel.SetVisible(true);
        state.PauseTiming();
        office.CloseSinceMark();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStudents * kDisciplines);
}
BENCHMARK(BM_BulkCells30x20)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The bulk call alone, on a workbook made outside the timing.
void BM_BulkCallOnly30x20(benchmark::State& state)
{
    Office office;
    const QList<QVariantList> cells = SheetCells();
    for (auto _ : state) {
        state.PauseTiming();
        const ExcelApplication excel = ExcelApplication::Create();
        const ExcelWorkbook book = excel.Workbooks().Add();
        state.ResumeTiming();
        book.WorkSheets(1).Cells(1, 1).SetValues(cells);
        state.PauseTiming();
        // Nothing was made visible here, so the workbook is closed directly, outside the timing.
        book.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulkCallOnly30x20)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// For comparison: the sheet built one office call per cell and per header format, as a literal
// automation script would.
void BM_CellByCell30x20(benchmark::State& state)
{
    Office office;
    const std::unique_ptr<TDataSet> data = SheetData();
    for (auto _ : state) {
        const ExcelApplication excel = ExcelApplication::Create();
        const ExcelWorkbook book = excel.Workbooks().Add();
        const ExcelWorksheet sheet = book.WorkSheets(1);
        sheet.Cells(1, 1).SetValue(kParams[0].Value);
        sheet.Cells(2, 1).SetValue(kParams[1].Value);
        sheet.Columns(QStringLiteral("A:A")).SetColumnWidth(38);
        sheet.Rows(QStringLiteral("4:4")).SetRowHeight(200);
        sheet.Range(QStringLiteral("A3:A4")).SetMergeCells(true);
        sheet.Range(QStringLiteral("A3:A4")).SetVerticalAlignment(xlCenter);
        QString prevAccount, prevSession;
        // i counts students from 0, and k counts the record's position within the current student.
        int i = -1, k = 0;
        for (data->First(); !data->Eof(); data->Next(), ++k) {
            // A new id_account starts the next student row and resets k. The first record always
            // takes this branch because prevAccount starts empty.
            if (data->FieldByName("id_account")->AsString() != prevAccount) {
                prevAccount = data->FieldByName("id_account")->AsString();
                ++i;
                k = 0;
            }
            // Every student has the same 20 positions, so only the first student's records write
            // the headers.
            if (i == 0) {
                sheet.Cells(3, 1).SetValue(QStringLiteral("Фамилия, имя, отчество"));
                const QString session = data->FieldByName("ses_num")->AsString() + QStringLiteral(" сессия");
                // The label is written only when the session changes: at k = 0, 5, 10 and 15,
                // which are columns 2, 7, 12 and 17.
                if (session != prevSession) {
                    prevSession = session;
                    sheet.Cells(3, k + 2).SetValue(session);
                }
                // Discipline names are placed in row 4, rotated and wrapped, which the 200-point
                // height of that row leaves room for.
                const ExcelRange head = sheet.Cells(4, k + 2);
                head.SetValue(data->FieldByName("dname")->AsString());
                head.SetHorizontalAlignment(xlCenter);
                head.SetVerticalAlignment(xlBottom);
                head.SetWrapText(true);
                head.SetOrientation(90);
            }
            if (k == 0)
                sheet.Cells(i + 5, 1).SetValue(data->FieldByName("full_name")->AsString());
            // Student i goes to sheet row i + 5 and discipline k to column k + 2. For example, i =
            // 2 and k = 7 write cell (7, 9), the same cell as cells[6][8] in the bulk block.
            sheet.Cells(i + 5, k + 2).SetValue(data->FieldByName("mark")->AsString());
        }
        sheet.Columns(QStringLiteral("A:EZ")).AutoFit();
        excel.SetVisible(true);
        state.PauseTiming();
        office.CloseSinceMark();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStudents * kDisciplines);
}
BENCHMARK(BM_CellByCell30x20)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The office that the benchmarks started is shut down after all of them have run.
    return ortelan::bench::RunOfficeBenchmarks(argc, argv);
}
