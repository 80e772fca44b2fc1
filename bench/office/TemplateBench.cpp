// The Excel template engine on the headless LibreOffice: a two-row template without "<END>" (scanned to
// the sheet's last row) and the shipped record card "rep_stu.xls", each against the least any run of the
// engine does with the same template: make the workbook, read the control column's whole range in one
// bulk call, hand the workbook to the user. The card runs twice: on empty data (the scan itself: open,
// the control rows and their block, hand-over) and on a student's full card (the rows written as well).
// Run: template_bench [--benchmark_filter=...]; set ORTELAN_OFFICE_PROFILE to keep the profile elsewhere.
#include "office/uExcel.h"

#include "platform/data/ADOQuery.h"
#include "platform/office/Excel.h"
#include "platform/office/UnoOffice.h"

#include "bench/office/OfficeBenchMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ortelan;
using bench::Office;

constexpr int kSheetRows = 65536;

// The record card's query: eight terms of six positions and two academic differences, or no rows at all.
class CardQuery : public TADOQuery {
public:
    explicit CardQuery(bool Empty = false)
        : m_empty(Empty)
    {
    }

protected:
    void InternalOpen() override
    {
        std::vector<QVariant> cells;
        for (int term = 1; term <= (m_empty ? 0 : 8); ++term)
            for (int d = 1; d <= 6; ++d)
                cells.insert(cells.end(), {QVariant(term), QVariant(QStringLiteral("%1 семестр").arg(term)),
                                           QVariant(QStringLiteral("Дисциплина %1.%2").arg(term).arg(d)),
                                           QVariant(d % 3 ? QStringLiteral("экзамен") : QStringLiteral("зачёт")),
                                           QVariant(d % 3 ? QVariant(3 + d % 3) : QVariant(QStringLiteral("зач.")))});
        for (int d = 1; d <= (m_empty ? 0 : 2); ++d)
            cells.insert(cells.end(), {QVariant(99), QVariant(QStringLiteral("АР")),
                                       QVariant(QStringLiteral("Разница %1").arg(d)), QVariant(QStringLiteral("экзамен")),
                                       QVariant()});
        SetData({{QStringLiteral("nses"), ftInteger},
                 {QStringLiteral("ses_num"), ftString},
                 {QStringLiteral("dname"), ftString},
                 {QStringLiteral("mname"), ftString},
                 {QStringLiteral("mark"), ftString}},
                std::move(cells));
    }

private:
    bool m_empty;
};

// What the engine is given besides the template.
enum class Data { None, Empty, Card };

const std::vector<TConst> kParams{{QStringLiteral("FullName"), QStringLiteral("Орлов Игорь")},
                                  {QStringLiteral("Spec"), QStringLiteral("Юриспруденция")}};

QString CardTemplate()
{
    return QDir(QStringLiteral(ORTELAN_TEMPLATES_DIR)).filePath(QStringLiteral("rep_stu.xls"));
}

// A template of two rows and no "<END>", stored once per run of the benchmark executable.
QString TemplateWithoutEnd(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("noend.xls"));
    const ExcelApplication excel = ExcelApplication::Create();
    const ExcelWorkbook book = excel.Workbooks().Add();
    book.WorkSheets(1).Cells(1, 1).SetValues({{QStringLiteral("{B}[FullName]"), QVariant()},
                                              {QVariant(), QStringLiteral("подпись")}});
    book.SaveAs(path);
    book.Close();
    return path;
}

void RunReport(benchmark::State& state, const QString& path, Data data)
{
    Office office;
    for (auto _ : state) {
        CardQuery query(data == Data::Empty);
        query.Open();
        std::vector<TADOQuery*> queries;
        if (data != Data::None)
            queries.push_back(&query);
        ExcelReport(path, queries, kParams, true, QStringLiteral("Карточка успеваемости Орлов Игорь"));
        state.PauseTiming();
        office.CloseSinceMark();
        state.ResumeTiming();
    }
}

void RunBulkRead(benchmark::State& state, const QString& path)
{
    Office office;
    for (auto _ : state) {
        const ExcelApplication excel = ExcelApplication::Create();
        const ExcelWorkbook book = excel.Workbooks().Add(path);
        const ExcelWorksheet sheet = book.WorkSheets(1);
        benchmark::DoNotOptimize(sheet.Range(sheet.Cells(1, 1), sheet.Cells(kSheetRows, 1)).Values());
        excel.SetVisible(true);
        state.PauseTiming();
        office.CloseSinceMark();
        state.ResumeTiming();
    }
}

void BM_ReportWithoutEnd(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = [&] {
        Office office;
        return TemplateWithoutEnd(dir);
    }();
    RunReport(state, path, Data::None);
}
BENCHMARK(BM_ReportWithoutEnd)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_BulkReadWithoutEnd(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = [&] {
        Office office;
        return TemplateWithoutEnd(dir);
    }();
    RunBulkRead(state, path);
}
BENCHMARK(BM_BulkReadWithoutEnd)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The record card with no rows: the scan of the shipped template itself.
void BM_ReportCardScan(benchmark::State& state)
{
    RunReport(state, CardTemplate(), Data::Empty);
}
BENCHMARK(BM_ReportCardScan)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The record card of 48 positions in 8 terms and 2 academic differences.
void BM_ReportCard(benchmark::State& state)
{
    RunReport(state, CardTemplate(), Data::Card);
}
BENCHMARK(BM_ReportCard)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_BulkReadCard(benchmark::State& state)
{
    RunBulkRead(state, CardTemplate());
}
BENCHMARK(BM_BulkReadCard)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// What a table row costs per record on the card (the engine's row operations, spelled out): insert a
// row, copy the template row onto it, write three cells. The arg picks one of them alone (0 insert,
// 1 copy, 2 the cells) or all three (3); 4 writes the three cells in one data-array call instead.
void BM_CardRowOperations(benchmark::State& state)
{
    Office office;
    constexpr int kRecords = 20;
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const ExcelApplication excel = ExcelApplication::Create();
        const ExcelWorkbook book = excel.Workbooks().Add(CardTemplate());
        const ExcelWorksheet sheet = book.WorkSheets(1);
        state.ResumeTiming();
        for (int r = 0; r < kRecords; ++r) {
            const int row = 8 + r;
            if (which == 0 || which == 3)
                sheet.Cells(row, 1).EntireRow().Insert(1);
            if (which == 1 || which == 3)
                sheet.Range(QStringLiteral("A%1").arg(row + 1), QStringLiteral("IV%1").arg(row + 1))
                    .Copy(sheet.Range(QStringLiteral("A%1").arg(row), QStringLiteral("IV%1").arg(row)));
            if (which == 2 || which == 3)
                for (int c = 2; c <= 4; ++c)
                    sheet.Cells(row, c).SetValue(QStringLiteral("Дисциплина %1").arg(r));
            if (which == 4)
                sheet.Range(sheet.Cells(row, 2), sheet.Cells(row, 4))
                    .SetValues({{QStringLiteral("Дисциплина %1").arg(r), QStringLiteral("Дисциплина %1").arg(r),
                                 QStringLiteral("Дисциплина %1").arg(r)}});
        }
        state.PauseTiming();
        book.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CardRowOperations)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return ortelan::bench::RunOfficeBenchmarks(argc, argv);
}
