// Opens a 100 000-row query of five columns into a dataset and walks it, reading every field as
// the record lists do; the baseline is the mariadb command-line client fetching the same rows over
// the same loopback connection into /dev/null. Both report rows per second (items_per_second).
#include "platform/data/ADODB.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace ortelan;

namespace {

constexpr int kRows = 100000;
const QString kUser = QStringLiteral("bench");
const QString kPassword = QStringLiteral("bench; pass}word");

struct Server {
    QTemporaryDir state;
    QString socket;
    int port = 0;
    bool ok = false;
};

Server* g_server = nullptr;

int RunScript(const QStringList& args, const QByteArray& password = {})
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    if (!password.isEmpty())
        env.insert(QStringLiteral("ORTELAN_DB_PASSWORD"), QString::fromUtf8(password));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), args);
    p.waitForFinished(300000);
    return p.exitCode();
}

bool StartServer(Server& s)
{
    const QString scripts = QStringLiteral(ORTELAN_SOURCE_DIR "/scripts/db/");
    if (RunScript({scripts + "server.sh", "start", s.state.path()}) != 0)
        return false;
    QFile env(s.state.filePath("server.env"));
    if (!env.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : env.readAll().split('\n')) {
        if (line.startsWith("SOCKET="))
            s.socket = QString::fromLocal8Bit(line.mid(7));
        else if (line.startsWith("PORT="))
            s.port = line.mid(5).toInt();
    }
    if (RunScript({scripts + "load.sh", s.state.path(), "bench", "schema", kUser}, kPassword.toUtf8()) != 0)
        return false;
    QProcess client;
    client.start(QStringLiteral("mariadb"), {"--no-defaults", "--socket=" + s.socket, "--user=root",
                                              "--default-character-set=utf8mb4", "bench"});
    client.write(QStringLiteral(
                     "CREATE TABLE bench_rows (id INT PRIMARY KEY, name VARCHAR(64), amount DECIMAL(10,2), "
                     "created DATE, note VARCHAR(100)) ENGINE=InnoDB;\n"
                     "INSERT INTO bench_rows SELECT seq, CONCAT('Студент номер ', seq), seq / 7, "
                     "DATE_ADD('2020-01-01', INTERVAL seq MOD 2000 DAY), IF(seq MOD 10 = 0, NULL, "
                     "CONCAT('Примечание к записи ', seq)) FROM seq_1_to_%1;\n")
                     .arg(kRows)
                     .toUtf8());
    client.closeWriteChannel();
    client.waitForFinished(300000);
    return client.exitCode() == 0;
}

QString ConnectionString()
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MariaDB "
                          "Unicode;SERVER={127.0.0.1};DATABASE=bench;PORT=%1;COLUMN_SIZE_S32=1\"")
        .arg(g_server->port);
}

void BM_DataSetOpenAndWalk(benchmark::State& state)
{
    TADOConnection conn;
    conn.SetConnectionString(ConnectionString());
    conn.Open(kUser, kPassword);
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
    conn.SetConnectionString(ConnectionString());
    conn.Open(kUser, kPassword);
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
                           "--port=" + QString::number(g_server->port),
                           "--user=" + kUser,
                           "--password=" + kPassword,
                           "--default-character-set=utf8mb4",
                           "--batch",
                           "bench",
                           "-e",
                           "select id, name, amount, created, note from bench_rows"};
    for (auto _ : state) {
        QProcess p;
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
    Server server;
    g_server = &server;
    if (!StartServer(server)) {
        std::fprintf(stderr, "bench_data: the private MariaDB did not start\n");
        RunScript({QStringLiteral(ORTELAN_SOURCE_DIR "/scripts/db/server.sh"), "stop", server.state.path()});
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunScript({QStringLiteral(ORTELAN_SOURCE_DIR "/scripts/db/server.sh"), "stop", server.state.path()});
    return 0;
}
