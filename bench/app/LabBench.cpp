// A class taking one test at once: thirty students of one group, each in a copy of the program of its
// own (a child process with its own main form and connection), start the same test together and finish
// it together, against one student doing the same alone. A start is the program's own: the next attempt
// number, the variant draw, the load and the attempt's log row (NextTryNum, OpenTestRun); a finish is
// the test window's "Завершить тест" handler (TForm1::FinishTest) with every correct answer ticked.
// Every child waits behind a barrier until all are ready, then is told to go; each times its own start
// and finish. After each round the database is checked: one mark, every ticked answer once, one log row
// and the drawn variants for every student, no offline result file, and no box but the expected ones.
// Beside the times stand each finish's processor time and the server's deadlocks and row lock waits,
// which tell a finish that waited for the server from one that waited for a processor (thirty copies
// of the program share the machine's cores).
// Starts a private MariaDB of its own. Run it from a Release build:
//
//   lab_bench                        one student alone, then thirty at once, and the table at the end
//   ORTELAN_LAB_STUDENTS=N           students of the class (default 30)
//   ORTELAN_LAB_ROUNDS=N             rounds of each benchmark (default 5)
#include "app/uTest.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchStats.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"
#include "platform/system/Dialogs.h"
#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"
#include "toolkit/RgnScreen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace ortelan;

using ortelan::bench::Median;

namespace {

constexpr int kQuestions = 20; // per attempt
constexpr int kAnswers = 4;
constexpr int kGroups = 2;
constexpr int kTries = 3;
constexpr int kFirstStudent = 101; // account ids kFirstStudent, kFirstStudent + 1, ...
constexpr int kTest = 1;
constexpr int kPosition = 1;
constexpr int kLink = 1;
const QString kPassword = QStringLiteral("lab;pw} x");

// The boxes a start and a finish that went well show; anything else is a failure told to the student.
const QString kLoadedBox = QStringLiteral("Тест загружен.");
const QString kFinishedBox = QStringLiteral("Тестирование завершено в ");

int EnvInt(const char* Name, int Default)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(Name, &ok);
    return ok && v > 0 ? v : Default;
}

// ---- the child: one student in a copy of the program ------------------------------------------------

// Waits for the parent's word; false when the parent has gone.
bool Await(const char* Word)
{
    std::string line;
    return std::getline(std::cin, line) && line == Word;
}

void Say(const QString& Line)
{
    std::fputs((Line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Every box shown since From, on one line each, control characters made visible.
void SayBoxes(const ScriptedDialogs& Dialogs, std::size_t From, const QString& Expected)
{
    for (std::size_t i = From; i < Dialogs.calls.size(); ++i) {
        QString text = Dialogs.calls[i].text;
        if (!text.startsWith(Expected))
            Say(QStringLiteral("box ") + text.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
                                                 .replace(QLatin1Char('\n'), QStringLiteral("\\n")));
    }
}

// The processor time this copy has used, in milliseconds: what a finish costs apart from its waits.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int RunStudent(int argc, char** argv, int Account)
{
    QApplication app(argc, argv);
    const QString folder = qEnvironmentVariable("ORTELAN_LAB_DIR") + QStringLiteral("/student%1").arg(Account);
    QDir().mkpath(folder + QStringLiteral("/Res"));
    SetSysErrLogPath(folder + QStringLiteral("/sys_err.log"));
    InitKvrObjects();
    ResDir = folder + QStringLiteral("/Res/");
    ScriptedDialogs dialogs;
    {
        QFile ini(folder + QStringLiteral("/main.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return 2;
        ini.write(("[main]\nconnectiontype=direct\nConnectionString=" + qgetenv("ORTELAN_LAB_CONNECTION") + "\n"));
    }
    TSecretSettings secrets;
    secrets.DbUserName = qEnvironmentVariable("ORTELAN_LAB_USER");
    secrets.DbPassword = qEnvironmentVariable("ORTELAN_LAB_PASSWORD");
    SetSecretSettings(secrets);

    auto form = std::make_unique<TForm1>(folder);
    form->SetWorkArea(QRect(0, 0, 1366, 728));
    form->show();
    form->FinishStartUp();
    if (!form->MainConnection.Connected()) {
        Say(QStringLiteral("no connection"));
        return 3;
    }
    // What the sign-in and the double-click on the position's test would have set.
    UserId = Account;
    UserInfo = QStringLiteral("Студент %1, группа ЛАБ-1").arg(Account);
    CurPositionId = kPosition;
    CurPositionTestId = kLink;
    CurAcadDifDisciplineId = -1;
    CurAcadDifTestId = -1;
    Say(QStringLiteral("ready"));

    if (!Await("start"))
        return 4;
    QElapsedTimer clock;
    clock.start();
    const int tryNum = NextTryNum(form->MainConnection, kTest, UserId);
    OpenTestRun(*form, kTest, tryNum);
    const double startMs = double(clock.nsecsElapsed()) / 1e6;
    TKVRTestViewWnd* wnd = TestViewWnd.get();
    const auto& windows = form->Screen().GetWindows();
    const bool shown = wnd && std::any_of(windows.begin(), windows.end(), [&](const auto& w) { return w.get() == wnd; });
    const bool loaded = shown && wnd->Test()->QuestionCount() == kQuestions;
    Say(QStringLiteral("started %1 %2 %3").arg(startMs, 0, 'f', 3).arg(loaded ? 1 : 0).arg(tryNum));
    SayBoxes(dialogs, 0, kLoadedBox);
    const std::size_t seen = dialogs.calls.size();
    Say(QStringLiteral("end"));
    if (!loaded)
        return 5;

    if (!Await("finish"))
        return 4;
    // Every correct answer ticked: a mark of 5, and the answers to store.
    TKVRTest& test = *wnd->Test();
    for (int i = 0; i < test.QuestionCount(); ++i)
        for (const int id : test.GetQuestion(i)->CorrectIds)
            if (TKVRAnswer* a = test.FindAnswerById(id))
                a->SetChecked(true);
    const auto ticked = test.GetCheckedAnswers().size();
    const double cpuBefore = CpuMs();
    clock.restart();
    form->FinishTest(nullptr);
    const double finishMs = double(clock.nsecsElapsed()) / 1e6;
    Say(QStringLiteral("finished %1 %2 %3").arg(finishMs, 0, 'f', 3).arg(ticked).arg(CpuMs() - cpuBefore, 0, 'f', 3));
    SayBoxes(dialogs, seen, kFinishedBox);
    Say(QStringLiteral("end"));
    form.reset();
    ReleaseOrphans();
    return 0;
}

// ---- the parent: the database, the class, the rounds ---------------------------------------------------

bench::BenchDatabase* g_db = nullptr;
QTemporaryDir* g_dir = nullptr;

void Fill(TADOConnection& C, int Students)
{
    C.BeginTrans();
    C.Execute("insert into faculties(id, fname) values (1, 'Прикладная информатика')");
    C.Execute("insert into `groups`(id, gname, id_faculty, cdate) values (1, 'ЛАБ-1', 1, '2026-09-01')");
    C.Execute("insert into disciplines(id, dname) values (1, 'Информатика')");
    C.Execute(QStringLiteral("insert into discipline_to(id, id_faculty, `session`, id_discipline) values (%1, 1, 1, 1)")
                  .arg(kPosition));
    C.Execute(QStringLiteral("insert into tests(id, test_name, qcount, test_time, try_count) "
                             "values (%1, 'Итоговый тест по информатике', %2, 45, %3)")
                  .arg(kTest)
                  .arg(kQuestions)
                  .arg(kTries));
    C.Execute(QStringLiteral("insert into test_to(id, id_discipline_to, id_test) values (%1, %2, %3)")
                  .arg(kLink)
                  .arg(kPosition)
                  .arg(kTest));
    // Twice the questions an attempt takes, in two groups, so that the draw has something to shuffle.
    for (int q = 1; q <= 2 * kQuestions; ++q) {
        C.Execute(QStringLiteral("insert into test_quests(id, id_test, qtext, gr_num) values (%1, %2, "
                                 "'Вопрос %1: какое из утверждений о массивах и указателях верно?', %3)")
                      .arg(q)
                      .arg(kTest)
                      .arg((q - 1) % kGroups + 1));
        for (int a = 1; a <= kAnswers; ++a)
            C.Execute(QStringLiteral("insert into tq_answers(id, id_quest, atext, is_true) values (%1, %2, "
                                     "'Вариант ответа %3 к вопросу %2', %4)")
                          .arg(q * 10 + a)
                          .arg(q)
                          .arg(a)
                          .arg(a == 1 || (q % 5 == 0 && a == 3) ? 1 : 0));
    }
    for (int s = 0; s < Students; ++s) {
        const int id = kFirstStudent + s;
        C.Execute(QStringLiteral("insert into accounts_list(id, aname) values (%1, 'lab%1')").arg(id));
        C.Execute(QStringLiteral("insert into group_struct(id_account, id_group) values (%1, 1)").arg(id));
    }
    C.CommitTrans();
}

// What the rounds leave behind goes, so that every round starts the first attempt afresh.
void Reset(TADOConnection& C)
{
    for (const char* table : {"marks", "test_answers_from", "log_test_passing", "test_quests_to"})
        C.Execute(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    QDir(g_dir->path()).removeRecursively();
    QDir().mkpath(g_dir->path());
}

int Scalar(TADOConnection& C, const QString& Sql)
{
    TADOQuery q(&C);
    q.SetSQL(Sql);
    q.Open();
    return q.Fields(0)->AsInteger();
}

// One student's copy of the program, driven line by line.
struct Student {
    int account = 0;
    std::unique_ptr<QProcess> process;
    double startMs = -1;
    double finishMs = -1;
    double finishCpuMs = -1;
    int tryNum = 0;
    int ticked = -1;
    QStringList boxes;
    QString failure;

    // The next line the child writes; empty when it wrote none in time.
    QString ReadLine()
    {
        while (!process->canReadLine())
            if (!process->waitForReadyRead(120000))
                return {};
        return QString::fromUtf8(process->readLine()).trimmed();
    }
    // Reads up to "end": the report line, then the boxes.
    QString ReadReport()
    {
        const QString report = ReadLine();
        for (QString line = ReadLine(); line != QLatin1String("end"); line = ReadLine()) {
            if (line.isEmpty()) {
                failure = QStringLiteral("the copy stopped answering: ") + QString::fromUtf8(process->readAllStandardError().right(600));
                break;
            }
            boxes << line.mid(4);
        }
        return report;
    }
    void Tell(const char* Word)
    {
        process->write(Word);
        process->write("\n");
        process->waitForBytesWritten(10000);
    }
};

struct Figures {
    std::vector<double> starts;
    std::vector<double> finishes;
    std::vector<double> finishesCpu;
    int rounds = 0;
    int lostRounds = 0;   // rounds in which a row was missing, doubled, or a failure was told
    int lostStudents = 0; // finishes with such a fault, over all rounds
    std::int64_t deadlocks = 0; // the server's counts over the rounds
    std::int64_t lockWaits = 0;
    QStringList faults;
};
std::map<int, Figures> g_figures; // by class size

// The server's count of deadlocks or of row lock waits since it started.
std::int64_t ServerCount(TADOConnection& C, const char* Variable)
{
    TADOQuery q(&C);
    q.SetSQL(QStringLiteral("show global status like '%1'").arg(QLatin1String(Variable)));
    q.Open();
    return q.Eof() ? 0 : q.Fields(1)->AsString().toLongLong();
}

// What the database holds for the round, student by student; an empty list when all is there. Lost
// counts the students with a fault.
QStringList Check(TADOConnection& C, const std::vector<Student>& Class, int& Lost)
{
    QStringList faults;
    for (const Student& s : Class) {
        const auto before = faults.size();
        const QString who = QStringLiteral("student %1: ").arg(s.account);
        if (!s.failure.isEmpty())
            faults << who + s.failure;
        for (const QString& box : s.boxes)
            faults << who + QStringLiteral("box \"") + box + QLatin1Char('"');
        const int marks = Scalar(C, QStringLiteral("select count(*) from marks where id_account=%1 and id_discipline_to=%2 and mark=5")
                                        .arg(s.account)
                                        .arg(kPosition));
        if (marks != 1)
            faults << who + QStringLiteral("%1 marks stored").arg(marks);
        const int answers = Scalar(C, QStringLiteral("select count(*) from test_answers_from where id_account=%1 and "
                                                     "try_num=%2 and id_test_to=%3")
                                          .arg(s.account)
                                          .arg(s.tryNum)
                                          .arg(kLink));
        const int distinct = Scalar(C, QStringLiteral("select count(distinct id_answer) from test_answers_from where "
                                                      "id_account=%1 and id_test_to=%2")
                                           .arg(s.account)
                                           .arg(kLink));
        if (answers != s.ticked || distinct != s.ticked)
            faults << who + QStringLiteral("%1 answer rows (%2 different) for %3 ticked").arg(answers).arg(distinct).arg(s.ticked);
        const int logged = Scalar(C, QStringLiteral("select count(*) from log_test_passing where id_account=%1").arg(s.account));
        if (logged != 1)
            faults << who + QStringLiteral("%1 attempt log rows").arg(logged);
        const int variants = Scalar(C, QStringLiteral("select count(*) from test_quests_to where id_account=%1").arg(s.account));
        if (variants != kQuestions * kTries)
            faults << who + QStringLiteral("%1 variant rows").arg(variants);
        if (!QDir(g_dir->path() + QStringLiteral("/student%1/Res").arg(s.account)).isEmpty())
            faults << who + QStringLiteral("an offline result file was written");
        if (faults.size() > before)
            ++Lost;
    }
    return faults;
}

// One round: the class starts together, then finishes together.
bool Round(int Students, Figures& Out, QString& Error)
{
    TADOConnection conn;
    g_db->Open(conn);
    Reset(conn);
    const std::int64_t deadlocks = ServerCount(conn, "Innodb_deadlocks");
    const std::int64_t lockWaits = ServerCount(conn, "Innodb_row_lock_waits");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORTELAN_LAB_DIR"), g_dir->path());
    env.insert(QStringLiteral("ORTELAN_LAB_CONNECTION"),
               QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver=MariaDB "
                              "Unicode;SERVER={127.0.0.1};DATABASE=%1;PORT=%2;COLUMN_SIZE_S32=1\"")
                   .arg(g_db->Database())
                   .arg(g_db->Port()));
    env.insert(QStringLiteral("ORTELAN_LAB_USER"), g_db->User());
    env.insert(QStringLiteral("ORTELAN_LAB_PASSWORD"), g_db->Password());

    std::vector<Student> cls(static_cast<std::size_t>(Students));
    for (int i = 0; i < Students; ++i) {
        Student& s = cls[static_cast<std::size_t>(i)];
        s.account = kFirstStudent + i;
        s.process = std::make_unique<QProcess>();
        s.process->setProcessEnvironment(env);
        s.process->setProcessChannelMode(QProcess::SeparateChannels);
        s.process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--student"), QString::number(s.account)});
    }
    const auto stop = [&](const QString& Why) {
        Error = Why;
        for (Student& s : cls)
            s.process->kill();
        for (Student& s : cls)
            s.process->waitForFinished(5000);
        return false;
    };
    // The barrier: nobody goes before every copy has its form and its connection.
    for (Student& s : cls)
        if (const QString line = s.ReadLine(); line != QLatin1String("ready"))
            return stop(QStringLiteral("student %1 did not get ready: %2 %3")
                            .arg(s.account)
                            .arg(line, QString::fromUtf8(s.process->readAllStandardError().right(600))));
    for (Student& s : cls)
        s.Tell("start");
    for (Student& s : cls) {
        const QStringList report = s.ReadReport().split(QLatin1Char(' '));
        if (report.size() != 4 || report[0] != QLatin1String("started"))
            return stop(QStringLiteral("student %1 gave no start report").arg(s.account));
        s.startMs = report[1].toDouble();
        s.tryNum = report[3].toInt();
        if (report[2] != QLatin1String("1"))
            return stop(QStringLiteral("student %1 could not start: %2").arg(s.account).arg(s.boxes.join(QStringLiteral(" | "))));
    }
    for (Student& s : cls)
        s.Tell("finish");
    for (Student& s : cls) {
        const QStringList report = s.ReadReport().split(QLatin1Char(' '));
        if (report.size() != 4 || report[0] != QLatin1String("finished"))
            return stop(QStringLiteral("student %1 gave no finish report").arg(s.account));
        s.finishMs = report[1].toDouble();
        s.ticked = report[2].toInt();
        s.finishCpuMs = report[3].toDouble();
    }
    for (Student& s : cls)
        s.process->waitForFinished(30000);

    ++Out.rounds;
    for (const Student& s : cls) {
        Out.starts.push_back(s.startMs);
        Out.finishes.push_back(s.finishMs);
        Out.finishesCpu.push_back(s.finishCpuMs);
    }
    Out.deadlocks += ServerCount(conn, "Innodb_deadlocks") - deadlocks;
    Out.lockWaits += ServerCount(conn, "Innodb_row_lock_waits") - lockWaits;
    const QStringList faults = Check(conn, cls, Out.lostStudents);
    if (!faults.isEmpty()) {
        ++Out.lostRounds;
        Out.faults << faults;
    }
    return true;
}

void BM_Class(benchmark::State& state)
{
    const int students = static_cast<int>(state.range(0));
    Figures& f = g_figures[students];
    for (auto _ : state) {
        QString error;
        const std::size_t before = f.finishes.size();
        if (!Round(students, f, error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        // A round lasts as long as its slowest finish.
        state.SetIterationTime(*std::max_element(f.finishes.begin() + static_cast<std::ptrdiff_t>(before), f.finishes.end()) / 1000.0);
    }
    state.counters["start_median_ms"] = Median(f.starts);
    state.counters["start_slowest_ms"] = *std::max_element(f.starts.begin(), f.starts.end());
    state.counters["finish_median_ms"] = Median(f.finishes);
    state.counters["finish_slowest_ms"] = *std::max_element(f.finishes.begin(), f.finishes.end());
    state.counters["finish_cpu_median_ms"] = Median(f.finishesCpu);
    state.counters["students_with_loss"] = f.lostStudents;
    state.counters["deadlocks"] = static_cast<double>(f.deadlocks);
    state.counters["row_lock_waits"] = static_cast<double>(f.lockWaits);
}

void PrintTable(int Students)
{
    if (!g_figures.count(1) || !g_figures.count(Students) || g_figures[1].finishes.empty()
        || g_figures[Students].finishes.empty())
        return;
    const Figures& one = g_figures[1];
    const Figures& all = g_figures[Students];
    const auto max = [](const std::vector<double>& V) { return *std::max_element(V.begin(), V.end()); };
    std::printf("\n%-22s %12s %12s %12s %12s %12s  %s\n", "", "start med", "start max", "finish med", "finish max",
                "finish cpu", "every row stored (rounds; finishes with a loss; deadlocks; row lock waits)");
    const auto row = [&](const char* Name, const Figures& F) {
        std::printf("%-22s %9.1f ms %9.1f ms %9.1f ms %9.1f ms %9.1f ms  %s (%d; %d; %lld; %lld)\n", Name, Median(F.starts),
                    max(F.starts), Median(F.finishes), max(F.finishes), Median(F.finishesCpu), F.lostRounds ? "NO" : "yes",
                    F.rounds, F.lostStudents, static_cast<long long>(F.deadlocks), static_cast<long long>(F.lockWaits));
    };
    row("one student alone", one);
    row(QStringLiteral("%1 students at once").arg(Students).toUtf8().constData(), all);
    const double ratio = max(all.finishes) / Median(one.finishes);
    std::printf("slowest finish of the class / one student's alone (median): %.2f (target at most 3): %s\n", ratio,
                ratio <= 3.0 ? "met" : "NOT met");
    std::printf("slowest start of the class / one student's alone (median): %.2f\n", max(all.starts) / Median(one.starts));
    for (const QString& fault : one.faults + all.faults)
        std::printf("  %s\n", fault.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--student") == 0)
        return RunStudent(argc, argv, std::atoi(argv[2]));

    QCoreApplication app(argc, argv);
    const int students = EnvInt("ORTELAN_LAB_STUDENTS", 30);
    const int rounds = EnvInt("ORTELAN_LAB_ROUNDS", 5);
    bench::BenchDatabase db(QStringLiteral("ortelan_lab"), QStringLiteral("lab_bench"), kPassword);
    if (!db.Start()) {
        std::fprintf(stderr, "the benchmark's MariaDB did not start\n");
        return 1;
    }
    {
        TADOConnection conn;
        db.Open(conn);
        Fill(conn, students);
    }
    g_db = &db;
    QTemporaryDir dir;
    g_dir = &dir;

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_OneStudentAlone", BM_Class)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds);
    benchmark::RegisterBenchmark("BM_ClassAtOnce", BM_Class)
        ->Arg(students)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable(students);
    g_db = nullptr;
    return 0;
}
