// Start-up speed. Each iteration starts this program again as a child, which either runs the
// program's own start (unit initializations, main form, first open of the connection, show) or opens a
// bare borderless Qt window of the same size, and writes one line the moment its window's first paint
// has been done. The time is taken in the parent from before the process starts to that line.
//
// Each start begins on a settled machine: the child before it has exited and the machine has been idle
// for a while (200 ms unless set), as when a user starts the program. Started back to back, each child
// finds the processors the one before it has just woken, and a bare window, whose start is mostly the
// part that all processes share, gains more from that than the program does.
//
//   app_startup_bench                     both benchmarks and their ratio (of the means and of the
//                                         medians of the starts)
//   ORTELAN_BENCH_APP_DIR=DIR             the folder with main.ini, secret.ini and Img/ (default: the
//                                         build's app folder, where demo.sh writes them)
//   ORTELAN_BENCH_START_GAP_MS=N          idle time before each start (0: back to back)
#include "app/uTest.h"
#include "bench/BenchStats.h"

#include "engine/KvrUnit.h"
#include "platform/host/HostWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <unistd.h>
#include <vector>

using ortelan::bench::Median;

namespace {

QString AppDir()
{
    const QString dir = qEnvironmentVariable("ORTELAN_BENCH_APP_DIR");
    return dir.isEmpty() ? QStringLiteral(ORTELAN_APP_DIR) : dir;
}

// Writes the line once the paint event that reaches Watched has been handled.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* E) override
    {
        if (E->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(
                qApp, [] {
                    std::fputs("presented\n", stdout);
                    std::fflush(stdout);
                    _exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(Watched, E);
    }

private:
    bool seen_ = false;
};

int RunProgram(int argc, char** argv)
{
    ortelan::BeginStartUp();
    QApplication app(argc, argv);
    // The pictures beside the real executable, not beside this one.
    ortelan::InitializeUnits(AppDir());
    FirstPaint watch;
    ortelan::TForm1 form(AppDir());
    form.Host().installEventFilter(&watch);
    form.show();
    return app.exec();
}

int RunBare(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaint watch;
    QWidget w;
    w.setWindowFlag(Qt::FramelessWindowHint, true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    w.setGeometry(ortelan::MainFormBounds(screen ? screen->availableGeometry() : QRect(0, 0, 1200, 800)));
    w.installEventFilter(&watch);
    w.show();
    return app.exec();
}

// Every start's time in milliseconds, by child.
std::map<std::string, std::vector<double>> g_startsMs;
bool g_failed = false;

int StartGapMs()
{
    bool ok = false;
    const int gap = qEnvironmentVariableIntValue("ORTELAN_BENCH_START_GAP_MS", &ok);
    return ok && gap >= 0 ? gap : 200;
}

double Mean(const std::vector<double>& V)
{
    return V.empty() ? 0 : std::accumulate(V.begin(), V.end(), 0.0) / double(V.size());
}

void StartChild(benchmark::State& state, const char* mode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString secrets = AppDir() + QStringLiteral("/secret.ini");
    if (!env.contains(QStringLiteral("ORTELAN_SECRETS")) && QFileInfo::exists(secrets))
        env.insert(QStringLiteral("ORTELAN_SECRETS"), secrets);
    const int gapMs = StartGapMs();
    std::vector<double> starts;
    for (auto _ : state) {
        if (gapMs > 0)
            QThread::msleep(static_cast<unsigned long>(gapMs));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(mode)});
        // A child that writes its line and exits at once may be finished before the wait returns:
        // what it wrote is still in the buffer.
        QByteArray out;
        while (!out.contains("presented") && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        const double seconds = clock.nsecsElapsed() / 1e9;
        out += child.readAllStandardOutput();
        const bool presented = out.contains("presented");
        if (!presented) {
            child.kill();
            child.waitForFinished(5000);
            const QByteArray why = child.readAllStandardError().right(2000);
            std::fprintf(stderr, "%s child: %s\n", mode, why.constData());
            state.SkipWithError("the child never presented its window");
            g_failed = true;
            break;
        }
        state.SetIterationTime(seconds);
        starts.push_back(seconds * 1000.0);
        child.waitForFinished(5000);
    }
    if (!starts.empty())
        g_startsMs[mode] = std::move(starts);
}

void BM_ProgramToLoginWindow(benchmark::State& state) { StartChild(state, "program"); }
void BM_BareQtWindow(benchmark::State& state) { StartChild(state, "bare"); }
BENCHMARK(BM_ProgramToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return std::strcmp(argv[2], "bare") == 0 ? RunBare(argc, argv) : RunProgram(argc, argv);

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_failed && g_startsMs.count("program") && g_startsMs.count("bare")) {
        const double program = Mean(g_startsMs["program"]);
        const double programMedian = Median(g_startsMs["program"]);
        const double bare = Mean(g_startsMs["bare"]);
        const double bareMedian = Median(g_startsMs["bare"]);
        if (bare > 0 && bareMedian > 0)
            std::printf("start-up to the login window: %.1f ms (median %.1f); bare Qt window: %.1f ms (median "
                        "%.1f); ratio %.2f (of the medians %.2f)\n",
                        program, programMedian, bare, bareMedian, program / bare, programMedian / bareMedian);
    }
    return 0;
}
