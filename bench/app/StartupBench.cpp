// Start-up speed. Each iteration starts this program again as a child, which either runs the
// program's own start (unit initializations, main form, first open of the connection, show) or opens a
// bare borderless Qt window of the same size, and writes one line the moment its window's first paint
// has been done. The time is taken in the parent from before the process starts to that line.
//
//   app_startup_bench                     both benchmarks and their ratio
//   ORTELAN_BENCH_APP_DIR=DIR             the folder with main.ini, secret.ini and Img/ (default: the
//                                         build's app folder, where demo.sh writes them)
#include "app/uTest.h"

#include "engine/KvrUnit.h"
#include "platform/host/HostWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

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

std::map<std::string, double> g_meanMs;
bool g_failed = false;

void StartChild(benchmark::State& state, const char* mode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString secrets = AppDir() + QStringLiteral("/secret.ini");
    if (!env.contains(QStringLiteral("ORTELAN_SECRETS")) && QFileInfo::exists(secrets))
        env.insert(QStringLiteral("ORTELAN_SECRETS"), secrets);
    double total = 0;
    for (auto _ : state) {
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
        total += seconds;
        child.waitForFinished(5000);
    }
    if (state.iterations() > 0)
        g_meanMs[mode] = total * 1000.0 / double(state.iterations());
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
    if (!g_failed && g_meanMs.count("program") && g_meanMs.count("bare") && g_meanMs["bare"] > 0)
        std::printf("start-up to the login window: %.1f ms; bare Qt window: %.1f ms; ratio %.2f\n",
                    g_meanMs["program"], g_meanMs["bare"], g_meanMs["program"] / g_meanMs["bare"]);
    return 0;
}
