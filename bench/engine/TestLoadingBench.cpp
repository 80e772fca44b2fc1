// Drawing and loading one 200-question attempt (four answers each, 40 pictures of 160 x 90) from a
// private MariaDB into the test widgets of a screen, as a student's start does; then the parts of that
// time on their own: the loader's queries with every field read (and, for comparison, the same rows read
// with a statement per question and answer), and decoding the 40 pictures. What is left of the whole is
// building, laying out and painting the widgets.
#include "bench/BenchDatabase.h"

#include "engine/kvr_objects.h"
#include "platform/data/ADODB.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Clock.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <cstdio>
#include <memory>

using namespace ortelan;

namespace {

constexpr int kQuestions = 200;
constexpr int kAnswers = 4;
constexpr int kGroups = 4;
constexpr int kAccount = 1;

bench::BenchDatabase* g_db = nullptr;
std::vector<QByteArray> g_pictures; // the stored bitmaps, for the decoding case

QByteArray Bmp(int I)
{
    QImage image(160, 90, QImage::Format_RGB888);
    image.fill(QColor::fromHsv((I * 37) % 360, 160, 220));
    for (int y = 0; y < image.height(); y += 9)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void Fill(TADOConnection& C)
{
    C.Execute("insert into accounts_list(id, aname) values (1, 'student')");
    C.Execute(QString("insert into tests(id, test_name, qcount, test_time, try_count) values (1, 'Итоговый тест', %1, 90, 1)")
                  .arg(kQuestions));
    TADOCommand question(&C);
    question.SetCommandText("insert into test_quests(id, id_test, qtext, gr_num) values (:id, 1, :q, :g)");
    TADOCommand answer(&C);
    answer.SetCommandText("insert into tq_answers(id, id_quest, atext, is_true) values (:id, :q, :a, :t)");
    TADOCommand qimg(&C);
    qimg.SetCommandText("insert into test_quests_img(id_quest, img, letter) values (:q, :img, :l)");
    TADOCommand aimg(&C);
    aimg.SetCommandText("insert into tq_answers_img(id_answer, img, letter) values (:a, :img, :l)");
    C.BeginTrans();
    for (int q = 1; q <= kQuestions; ++q) {
        question.Parameters.ParamByName("id").SetInteger(q);
        question.Parameters.ParamByName("q").SetString(
            QString("Вопрос %1: какое из утверждений о свойствах определённого интеграла на отрезке верно? * ").arg(q));
        question.Parameters.ParamByName("g").SetInteger((q - 1) % kGroups + 1);
        question.Execute();
        for (int a = 1; a <= kAnswers; ++a) {
            const int id = q * 10 + a;
            answer.Parameters.ParamByName("id").SetInteger(id);
            answer.Parameters.ParamByName("q").SetInteger(q);
            answer.Parameters.ParamByName("a").SetString(QString("Вариант ответа %1 к вопросу %2 * ").arg(a).arg(q));
            answer.Parameters.ParamByName("t").SetInteger(a == 1 || (q % 10 == 0 && a == 2) ? 1 : 0);
            answer.Execute();
        }
        // 40 pictures: every tenth question and the first answer of every tenth question, five later.
        if (q % 10 == 1) {
            g_pictures.push_back(Bmp(q));
            qimg.Parameters.ParamByName("q").SetInteger(q);
            qimg.Parameters.ParamByName("img").SetBinary(g_pictures.back());
            qimg.Parameters.ParamByName("l").SetInteger(static_cast<int>(question.Parameters.ParamByName("q").Value.toString().size()) - 1);
            qimg.Execute();
        }
        if (q % 10 == 6) {
            g_pictures.push_back(Bmp(q + 1000));
            aimg.Parameters.ParamByName("a").SetInteger(q * 10 + 1);
            aimg.Parameters.ParamByName("img").SetBinary(g_pictures.back());
            aimg.Parameters.ParamByName("l").SetInteger(static_cast<int>(answer.Parameters.ParamByName("a").Value.toString().size()) - 1);
            aimg.Execute();
        }
    }
    C.CommitTrans();
}

// A screen with a window whose test is in test mode, as in a student's test window.
struct Screen {
    TRgnScreen screen{1000, 700};
    TKVRTest* test = nullptr;
    Screen()
    {
        TRgnWindow& w = screen.Add<TRgnWindow>(860, 600, 8, 8, wkNormal);
        test = &w.Add<TKVRTest>(840, 488);
        test->SetLeft(10);
        test->SetTop(48);
        test->SetTestMode(true);
        screen.UpdateObject(&w);
    }
    // What the main form's 20 ms timer does between two loads: the questions that the next load
    // cleared away are freed (containers on the second pass).
    void ReleasePass()
    {
        screen.ProcessReleaseList();
        screen.ProcessReleaseList();
    }
};

void Reset(TADOConnection& C)
{
    C.Execute("delete from test_quests_to");
    C.Execute("delete from log_test_passing");
}

// Opens Conn on the bench database with the student's first attempt drawn afresh.
void OpenWithOneAttempt(TADOConnection& Conn)
{
    g_db->Open(Conn);
    Reset(Conn);
    GenerateVariants(Conn, 1, kAccount);
}

void BM_DrawAndLoadAttempt(benchmark::State& state)
{
    TADOConnection conn;
    g_db->Open(conn);
    Screen s;
    FixedRandomSeed seed(1);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(conn);
        s.ReleasePass();
        state.ResumeTiming();
        if (GenerateVariants(conn, 1, kAccount) != 1 || !LoadTest(*s.test, conn, 1, kAccount, 1, true)
            || s.test->QuestionCount() != kQuestions)
            state.SkipWithError("the attempt did not load");
    }
}

void BM_DrawVariants(benchmark::State& state)
{
    TADOConnection conn;
    g_db->Open(conn);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(conn);
        state.ResumeTiming();
        if (GenerateVariants(conn, 1, kAccount) != 1)
            state.SkipWithError("no draw");
    }
}

void BM_LoadAttempt(benchmark::State& state)
{
    TADOConnection conn;
    OpenWithOneAttempt(conn);
    Screen s;
    for (auto _ : state) {
        state.PauseTiming();
        s.ReleasePass();
        state.ResumeTiming();
        if (!LoadTest(*s.test, conn, 1, kAccount, 1, false))
            state.SkipWithError("the attempt did not load");
    }
}

// The loads paint only the questions in view; the rest are painted as the student scrolls to them. One
// iteration: a loaded attempt scrolled from the start to the end by the wheel (a quarter of the list's
// height a notch), every question painted once on the way; the time per notch is the counter.
void BM_ScrollThroughAttempt(benchmark::State& state)
{
    TADOConnection conn;
    OpenWithOneAttempt(conn);
    Screen s;
    std::int64_t notches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ReleasePass();
        if (!LoadTest(*s.test, conn, 1, kAccount, 1, false))
            state.SkipWithError("the attempt did not load");
        state.ResumeTiming();
        TRgnScrollBar& bar = *s.test->Questions()->VertBar();
        while (bar.Position() < bar.Max() - bar.PageSize()) {
            s.test->ScrollDown(s.test->Questions(), {});
            ++notches;
        }
    }
    state.counters["s_per_notch"] =
        benchmark::Counter(static_cast<double>(notches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The attempt's questions: the list that the loader's detail statements read by.
const char* const kAttemptIds = "select tqt.id_test_quests from test_quests_to tqt join test_quests tq on "
                                "tqt.id_test_quests=tq.id where tq.id_test=:id_test and tqt.id_account=:id_account "
                                "and tqt.try_num=:try_num";

// The loader's queries alone, every field read, in the loader's order: the test row, the attempt's
// rows, then the pictures of its questions, their answers and the answers' pictures, one statement each.
void BM_LoaderQueriesOnly(benchmark::State& state)
{
    TADOConnection conn;
    OpenWithOneAttempt(conn);
    // Every statement but the first takes the attempt's test, account and attempt number.
    auto readAll = [&](const QString& sql) {
        TADOQuery q(&conn);
        q.SetSQL(sql);
        if (sql.contains(QStringLiteral(":id_test"))) {
            q.Parameters.ParamByName("id_test").SetInteger(1);
            q.Parameters.ParamByName("id_account").SetInteger(kAccount);
            q.Parameters.ParamByName("try_num").SetInteger(1);
        } else {
            q.Parameters.ParamByName("id").SetInteger(1);
        }
        q.Open();
        qint64 n = 0;
        for (; !q.Eof(); q.Next())
            for (int f = 0; f < q.FieldCount(); ++f)
                n += q.Fields(f)->IsNull() ? 0 : 1;
        return n;
    };
    const QString ids = QString::fromLatin1(kAttemptIds);
    for (auto _ : state) {
        qint64 n = 0;
        n += readAll("SELECT * FROM tests WHERE id=:id");
        n += readAll("SELECT tq.* FROM test_quests_to tqt left join test_quests tq on tqt.id_test_quests=tq.id WHERE "
                     "tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num order by tqt.id");
        n += readAll("SELECT * FROM test_quests_img WHERE id_quest in (" + ids + ") order by id_quest, letter, id");
        n += readAll("SELECT * FROM tq_answers WHERE id_quest in (" + ids + ") order by id_quest, id");
        n += readAll("SELECT tai.* FROM tq_answers_img tai join tq_answers ta on tai.id_answer=ta.id WHERE ta.id_quest in ("
                     + ids + ") order by tai.id_answer, tai.letter, tai.id");
        benchmark::DoNotOptimize(n);
    }
}

// For comparison, the same rows read as the loader once did: per question a statement for its pictures
// and one for its answers, and per answer one for its pictures (1 202 statements for the attempt).
void BM_LoaderQueriesPerRow(benchmark::State& state)
{
    TADOConnection conn;
    OpenWithOneAttempt(conn);
    auto readAll = [](TADOQuery& q) {
        qint64 n = 0;
        for (; !q.Eof(); q.Next())
            for (int f = 0; f < q.FieldCount(); ++f)
                n += q.Fields(f)->IsNull() ? 0 : 1;
        return n;
    };
    auto open = [&](const QString& sql, std::initializer_list<std::pair<const char*, int>> params) {
        auto q = std::make_unique<TADOQuery>(&conn);
        q->SetSQL(sql);
        for (const auto& [name, value] : params)
            q->Parameters.ParamByName(name).SetInteger(value);
        q->Open();
        return q;
    };
    for (auto _ : state) {
        qint64 n = 0;
        n += readAll(*open("SELECT * FROM tests WHERE id=:id", {{"id", 1}}));
        auto rows = open("SELECT tq.* FROM test_quests_to tqt left join test_quests tq on tqt.id_test_quests=tq.id WHERE "
                         "tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num order by tqt.id",
                         {{"id_test", 1}, {"id_account", kAccount}, {"try_num", 1}});
        for (; !rows->Eof(); rows->Next()) {
            const int q = rows->FieldByName("id")->AsInteger();
            n += readAll(*open("SELECT * FROM test_quests_img WHERE id_quest=:id_quest order by letter, id", {{"id_quest", q}}));
            auto answers = open("SELECT * FROM tq_answers WHERE id_quest=:id_quest order by id", {{"id_quest", q}});
            for (; !answers->Eof(); answers->Next())
                n += readAll(*open("SELECT * FROM tq_answers_img WHERE id_answer=:id_answer order by letter, id",
                                   {{"id_answer", answers->FieldByName("id")->AsInteger()}}));
        }
        benchmark::DoNotOptimize(n);
    }
}

void BM_DecodePictures(benchmark::State& state)
{
    for (auto _ : state) {
        for (const QByteArray& bytes : g_pictures) {
            QImage image;
            image.loadFromData(bytes, "BMP");
            gfx::Bitmap bitmap(image);
            benchmark::DoNotOptimize(bitmap.Width());
        }
    }
}

// The loads are measured warm, as in a program that has run a while: the first load of a process also
// pays for the first touch of every page of its widgets' bitmaps (run with
// --benchmark_min_warmup_time=0 and one iteration to see it).
BENCHMARK(BM_DrawAndLoadAttempt)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2.0)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ScrollThroughAttempt)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_DrawVariants)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LoadAttempt)->Unit(benchmark::kMillisecond)->MinWarmUpTime(2.0)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_LoaderQueriesOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LoaderQueriesPerRow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DecodePictures)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::BenchDatabase db(QStringLiteral("bench_engine"), QStringLiteral("bench"), QStringLiteral("bench; pass}word"));
    g_db = &db;
    if (!db.Start()) {
        std::fprintf(stderr, "engine_bench: the private MariaDB did not start\n");
        return 1;
    }
    {
        TADOConnection conn;
        db.Open(conn);
        Fill(conn);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
