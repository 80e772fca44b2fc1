// Opens a 100 000-row query of five columns into a dataset and walks it, reading every field as
// the record lists do; the baseline is the mariadb command-line client fetching the same rows over
// the same loopback connection into /dev/null. Both report rows per second (items_per_second).
#include "bench/BenchDatabase.h"

#include "platform/data/ADODB.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

using namespace ortelan;

namespace {

constexpr int kRows = 100000;
bench::BenchDatabase* g_db = nullptr;

void BM_DataSetOpenAndWalk(benchmark::State& state)
{
    TADOConnection conn;
    g_db->Open(conn);
    qint64 chars = 0;
    for (auto _ : state) {
        TADOQuery q(&conn);
        q.SetSQL(QStringLiteral("select id, name, amount, created, note from bench_rows"));
        q.Open();
        for (; !q.Eof(); q.Next())
            for (int f = 0; f < q.FieldCount(); ++f)
                chars += q.Fields(f)->AsString().size();
        if (q.RecordCount() != kRows)
            state.SkipWithError("wrong row count");
        q.Close();
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_DataSetOpenOnly(benchmark::State& state)
{
    TADOConnection conn;
    g_db->Open(conn);
    for (auto _ : state) {
        TADOQuery q(&conn);
        q.SetSQL(QStringLiteral("select id, name, amount, created, note from bench_rows"));
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MariadbClientToDevNull(benchmark::State& state)
{
    const QStringList args{"--no-defaults",
                           "--host=127.0.0.1",
                           "--port=" + QString::number(g_db->Port()),
                           "--user=" + g_db->User(),
                           "--default-character-set=utf8mb4",
                           "--batch",
                           g_db->Database(),
                           "-e",
                           "select id, name, amount, created, note from bench_rows"};
    // The password goes through the environment, not the command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), g_db->Password());
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QStringLiteral("/dev/null"));
        p.start(QStringLiteral("mariadb"), args);
        p.waitForFinished(120000);
        if (p.exitCode() != 0)
            state.SkipWithError("mariadb failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_DataSetOpenAndWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DataSetOpenOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// The client runs in a child process: only wall time means anything.
BENCHMARK(BM_MariadbClientToDevNull)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::BenchDatabase db(QStringLiteral("bench"), QStringLiteral("bench"), QStringLiteral("bench; pass}word"));
    g_db = &db;
    if (!db.Start() || !db.AddBenchRows(kRows)) {
        std::fprintf(stderr, "bench_data: the private MariaDB did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
