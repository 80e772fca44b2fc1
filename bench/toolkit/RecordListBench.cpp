// A record list bound to a 100 000-row query of five columns: opening it, paging through it with Page
// Down and jumping to its end and back, each shown on a headless screen. The baseline draws the same
// visible rows as plain text with QPainter into an image of the rows' area, reading the same fields.
// BM_Memory reports what the open dataset holds and what the open list holds on top of it.
//
// The program starts a private MariaDB of its own (bench/BenchDatabase.h) and stops it at the end.
#include "bench/BenchDatabase.h"
#include "toolkit/RgnCtrls.h"

#include "platform/data/ADODB.h"
#include "platform/graphics/Font.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace ortelan;

constexpr int kRows = 100000;
constexpr int kScreenW = 820;
constexpr int kScreenH = 640;
const QString kSelect = QStringLiteral("select id, name, amount, created, note from bench_rows order by id");

bench::BenchDatabase* g_db = nullptr;

std::unique_ptr<TADOConnection> Connect()
{
    auto conn = std::make_unique<TADOConnection>();
    g_db->Open(*conn);
    return conn;
}

// A screen with one window holding an 800 x 600 record list of the five columns, bound to Query.
struct ListScene {
    std::unique_ptr<TRgnScreen> screen = std::make_unique<TRgnScreen>(kScreenW, kScreenH);
    TRgnWindow* window = &screen->Add<TRgnWindow>(kScreenW, kScreenH, 0, 0, wkFixed);
    TRgnDBRecordList* list = nullptr;

    ListScene() { screen->UpdateObject(window); }
    explicit ListScene(TDataSet& Query) { AddList(Query); }
    void AddList(TDataSet& Query)
    {
        TRgnWindow& w = *window;
        list = &w.Add<TRgnDBRecordList>(800, 600);
        list->SetLeft(10);
        list->SetTop(10);
        list->SetDataSet(&Query);
        list->AddColumn(QStringLiteral("id"), QStringLiteral("Номер"), 70);
        list->AddColumn(QStringLiteral("name"), QStringLiteral("Студент"), 220);
        list->AddColumn(QStringLiteral("amount"), QStringLiteral("Сумма"), 90);
        list->AddColumn(QStringLiteral("created"), QStringLiteral("Дата"), 100);
        list->AddColumn(QStringLiteral("note"), QStringLiteral("Примечание"), 260);
        screen->UpdateObject(&w);
    }
    void Key(TVirtualKey K)
    {
        screen->KeyDown(K, 0);
        screen->KeyUp(K, 0);
    }
    // Back to the first page with the focus on the last row, so that the next Page Down scrolls.
    void Rewind()
    {
        list->SelectRecord(1);
        Key(VK_NEXT);
    }
};

void BM_DataSetOpenAlone(benchmark::State& State)
{
    auto conn = Connect();
    TADOQuery q(conn.get());
    q.SetSQL(kSelect);
    for (auto _ : State) {
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
        q.Close();
    }
}

void BM_RecordListOpen(benchmark::State& State)
{
    auto conn = Connect();
    TADOQuery q(conn.get());
    q.SetSQL(kSelect);
    ListScene scene(q);
    int rows = 0;
    for (auto _ : State) {
        q.Open();
        scene.screen->UpdateObject(scene.list);
        rows = scene.list->RowCount();
        q.Close();
    }
    State.counters["rows"] = rows;
}

// One Page Down on the last row: the rows show the next page and the screen is recomposed.
void BM_RecordListPage(benchmark::State& State)
{
    auto conn = Connect();
    TADOQuery q(conn.get());
    q.SetSQL(kSelect);
    ListScene scene(q);
    q.Open();
    scene.Rewind();
    const int n = scene.list->RowCount();
    for (auto _ : State) {
        if (scene.list->TopRecord + n >= kRows) {
            State.PauseTiming();
            scene.Rewind();
            State.ResumeTiming();
        }
        scene.Key(VK_NEXT);
    }
    State.counters["rows_per_page"] = n;
}

// Selecting the last record from the top and the first from the end, one jump per iteration.
void BM_RecordListJumpToEnd(benchmark::State& State)
{
    auto conn = Connect();
    TADOQuery q(conn.get());
    q.SetSQL(kSelect);
    ListScene scene(q);
    q.Open();
    bool atEnd = false;
    for (auto _ : State) {
        scene.list->SelectRecord(atEnd ? 1 : kRows);
        atEnd = !atEnd;
    }
    if (scene.list->GetSelectedRecNo() != (atEnd ? kRows : 1))
        State.SkipWithError("the jump missed its record");
}

// The baseline: the same visible rows of the next page drawn as text with a plain QPainter into an
// image of the rows' area, cell by cell with the grid lines, reading the fields as the rows do.
void BM_PlainQPainterPage(benchmark::State& State)
{
    auto conn = Connect();
    TADOQuery q(conn.get());
    q.SetSQL(kSelect);
    ListScene scene(q); // only for its geometry and font
    q.Open();
    const int n = scene.list->RowCount();
    const TRgnPanel* area = scene.list->RowsArea();
    std::vector<QRect> cells;
    for (const auto& label : scene.list->Header()->GetObjects())
        cells.emplace_back(label->Left(), 2, label->Width(), scene.list->RowHeight - 4);
    gfx::DC dc;
    dc.SetFont(scene.list->Font().Spec());
    const QFont font = dc.QtFont();
    QImage target(area->Width(), area->Height(), QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : State) {
        top = top + n >= kRows ? 0 : top + n;
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        target.fill(Qt::white);
        const int back = q.RecNo();
        for (int r = 0; r < n && top + r < kRows; ++r) {
            q.SetRecNo(top + r + 1);
            const int y = r * (scene.list->RowHeight - 1);
            for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
                const QRect cell = cells[static_cast<std::size_t>(c)].translated(0, y);
                if (c > 0) {
                    p.setPen(QColor(0xE0, 0xE0, 0xE0));
                    p.drawLine(cell.left() - 4, y, cell.left() - 4, y + scene.list->RowHeight);
                }
                p.setPen(Qt::black);
                const QString text = q.Fields(c)->AsString();
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(text, Qt::ElideRight, cell.width()));
            }
            p.setPen(QColor(0xE0, 0xE0, 0xE0));
            p.drawLine(0, y + scene.list->RowHeight - 1, area->Width() - 1, y + scene.list->RowHeight - 1);
        }
        q.SetRecNo(back);
        p.end();
        benchmark::ClobberMemory();
    }
    State.counters["rows_per_page"] = n;
}

// Bytes in use by the program's allocations (glibc's count).
long InUse()
{
    return static_cast<long>(mallinfo2().uordblks);
}

// What the open dataset holds, and what an open record list holds on top of it (its widgets, their
// bitmaps, the header; not the screen and window around it): the list costs the visible rows, not the
// records.
void BM_Memory(benchmark::State& State)
{
    auto conn = Connect();
    TADOQuery q(conn.get());
    q.SetSQL(kSelect);
    {
        ListScene warm(q); // caches of fonts and painters are filled once, outside the figures
        q.Open();
        warm.list->SelectRecord(kRows / 2);
        q.Close();
    }
    long dataset = 0;
    long list = 0;
    int rows = 0;
    for (auto _ : State) {
        const long base = InUse();
        q.Open();
        dataset = InUse() - base;
        q.Close();
        {
            ListScene scene; // the screen and its window are not the list's
            const long beforeList = InUse();
            scene.AddList(q);
            q.Open();
            scene.list->SelectRecord(kRows / 2);
            rows = scene.list->RowCount();
            list = InUse() - beforeList - dataset;
            q.Close();
        }
    }
    State.counters["dataset_MB"] = static_cast<double>(dataset) / (1024.0 * 1024.0);
    State.counters["list_KB"] = static_cast<double>(list) / 1024.0;
    State.counters["row_widgets"] = rows;
}

BENCHMARK(BM_DataSetOpenAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecordListPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQPainterPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordListJumpToEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    gfx::InstallFontSubstitutions();
    bench::BenchDatabase db(QStringLiteral("bench"), QStringLiteral("bench"), QStringLiteral("bench; pass}word"));
    g_db = &db;
    if (!db.Start() || !db.AddBenchRows(kRows)) {
        std::fprintf(stderr, "record_list_bench: the private MariaDB did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
