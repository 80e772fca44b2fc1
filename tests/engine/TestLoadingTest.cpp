// Drawing variants, loading tests, attempts and questions into the test widgets, and reviewing an
// attempt, against the test server. The widgets sit on a headless screen with the fixed-width measurer;
// the draw runs on a fixed random seed.
#include "EngineDb.h"
#include "engine/kvr_objects.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"
#include "platform/office/FakeOffice.h"
#include "platform/office/OfficeBackend.h"
#include "toolkit/RgnInfoWnd.h"

#include "tests/toolkit/ScreenFixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace ortelan;

namespace {

constexpr int kStudent = 10;
constexpr int kOther = 11;

// A Windows bitmap file of W x H in one colour.
QByteArray Bmp(int W, int H, QRgb Color = qRgb(200, 40, 40))
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class TestLoading : public ortelan::testing::ScreenFixture {
protected:
    void SetUp() override
    {
        screen = std::make_unique<TRgnScreen>(900, 640);
        m_server = testdb::SharedServer();
        ASSERT_GT(m_server.port, 0);
        testdb::OpenEmptied(m_server, "eng_loading", m_conn);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(m_conn && m_conn->Connected());
        testdb::BasicRows(*m_conn);
        m_conn->Execute("insert into accounts_list(id, aname, apsw, id_priv) values (10,'Student7','',4), "
                        "(11,'Student8','',4)");
        TRgnWindow& window = AddWindow(0, 0, 880, 620);
        m_test = &window.Add<TKVRTest>(840, 560);
        m_test->SetLeft(10);
        m_test->SetTop(40);
    }

    int Count(const QString& sql) { return testdb::ScalarInt(*m_conn, sql); }
    void Exec(const QString& sql) { m_conn->Execute(sql); }

    // Group sizes in ascending gr_num (1, 2, ...) for test 1; the ids by group, in insert order.
    std::vector<std::vector<int>> AddGroups(const std::vector<int>& Sizes)
    {
        std::vector<std::vector<int>> ids(Sizes.size());
        for (std::size_t g = 0; g < Sizes.size(); ++g)
            for (int i = 0; i < Sizes[g]; ++i)
                ids[g].push_back(AddQuestion(QString("Вопрос %1.%2").arg(g + 1).arg(i + 1), static_cast<int>(g) + 1));
        return ids;
    }

    int AddQuestion(const QString& Text, int Group = 1, int Test = 1)
    {
        TADOCommand c(m_conn.get());
        c.SetCommandText("insert into test_quests(id_test, qtext, gr_num) values (:t, :q, :g)");
        c.Parameters.ParamByName("t").SetInteger(Test);
        c.Parameters.ParamByName("q").SetString(Text);
        c.Parameters.ParamByName("g").SetInteger(Group);
        c.Execute();
        return LastInsertId(*m_conn);
    }

    int AddAnswer(int Question, const QString& Text, bool Correct)
    {
        TADOCommand c(m_conn.get());
        c.SetCommandText("insert into tq_answers(id_quest, atext, is_true) values (:q, :a, :t)");
        c.Parameters.ParamByName("q").SetInteger(Question);
        c.Parameters.ParamByName("a").SetString(Text);
        c.Parameters.ParamByName("t").SetInteger(Correct ? 1 : 0);
        c.Execute();
        return LastInsertId(*m_conn);
    }

    void AddPicture(const QString& Table, const QString& IdColumn, int Owner, int Letter, const QByteArray& Img)
    {
        TADOCommand c(m_conn.get());
        c.SetCommandText("insert into " + Table + "(" + IdColumn + ", img, letter) values (:o, :img, :l)");
        c.Parameters.ParamByName("o").SetInteger(Owner);
        c.Parameters.ParamByName("img").SetBinary(Img);
        c.Parameters.ParamByName("l").SetInteger(Letter);
        c.Execute();
    }

    void SetTest(int QCount, int TryCount)
    {
        Exec(QString("update tests set qcount=%1, try_count=%2 where id=1").arg(QCount).arg(TryCount));
    }

    // The drawn rows of an account: per attempt, the question ids in the order drawn.
    std::map<int, std::vector<int>> Variants(int Account)
    {
        TADOQuery q(m_conn.get());
        q.SetSQL(QString("select try_num, id_test_quests from test_quests_to where id_account=%1 order by id").arg(Account));
        q.Open();
        std::map<int, std::vector<int>> rows;
        for (; !q.Eof(); q.Next())
            rows[q.Fields(0)->AsInteger()].push_back(q.Fields(1)->AsInteger());
        return rows;
    }

    std::vector<int> LoadedIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < m_test->QuestionCount(); ++i)
            ids.push_back(m_test->GetQuestion(i)->QuestionId);
        return ids;
    }

    static std::vector<bool> Ticks(const TKVRQuestion& Q)
    {
        std::vector<bool> ticks;
        for (const TKVRAnswer* a : Q.GetAnswerList())
            ticks.push_back(a->GetChecked());
        return ticks;
    }

    testdb::Server m_server;
    std::unique_ptr<TADOConnection> m_conn;
    TKVRTest* m_test = nullptr;
};

// ---- drawing variants

struct DrawCase {
    const char* name;
    std::vector<int> groupSizes;
    int q;
    bool distinctWithinAttempt; // every group has as many ids as its turns in any attempt
};

class DrawVariants : public TestLoading, public ::testing::WithParamInterface<DrawCase> {};

// Row j of the 3 x Q rows goes to attempt j div Q + 1 and takes group j mod G's id at position
// (j div G) mod (group size) of that group's drawn order, which is a shuffle of the group.
TEST_P(DrawVariants, RowsFollowTheDealingFormula)
{
    const DrawCase& c = GetParam();
    const auto groups = AddGroups(c.groupSizes);
    SetTest(c.q, 3);
    FixedRandomSeed seed(20261214);

    ASSERT_EQ(GenerateVariants(*m_conn, 1, kStudent), 1);
    const auto attempts = Variants(kStudent);
    ASSERT_EQ(attempts.size(), 3u);
    std::vector<int> rows;
    for (int t = 1; t <= 3; ++t) {
        ASSERT_EQ(attempts.at(t).size(), static_cast<std::size_t>(c.q)) << "attempt " << t;
        rows.insert(rows.end(), attempts.at(t).begin(), attempts.at(t).end());
        if (c.distinctWithinAttempt) {
            EXPECT_EQ(std::set<int>(attempts.at(t).begin(), attempts.at(t).end()).size(), attempts.at(t).size())
                << "a question twice in attempt " << t;
        }
    }

    const std::size_t G = groups.size();
    std::vector<std::vector<int>> drawn(G);
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const std::size_t g = j % G;
        const std::size_t pos = (j / G) % groups[g].size();
        if (pos == drawn[g].size())
            drawn[g].push_back(rows[j]);
        EXPECT_EQ(rows[j], drawn[g][pos]) << "row " << j;
    }
    for (std::size_t g = 0; g < G; ++g) {
        // Every case deals each group at least once round: its drawn order is a shuffle of the group.
        EXPECT_EQ(drawn[g].size(), groups[g].size()) << "group " << g + 1;
        EXPECT_EQ(std::set<int>(drawn[g].begin(), drawn[g].end()), std::set<int>(groups[g].begin(), groups[g].end()));
    }

    // The same seed deals another account the same way; a second start draws nothing new.
    ASSERT_EQ(GenerateVariants(*m_conn, 1, kOther), 1);
    EXPECT_EQ(Variants(kOther), attempts);
    EXPECT_EQ(GenerateVariants(*m_conn, 1, kStudent), 0);
    EXPECT_EQ(Variants(kStudent), attempts);
    EXPECT_EQ(Count("select count(*) from test_quests_to"), 2 * 3 * c.q);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, DrawVariants,
    ::testing::Values(DrawCase{"TwoEvenGroups", {4, 4}, 4, true},
                      DrawCase{"ThreeGroupsTwoPerAttempt", {2, 2, 2}, 2, true},
                      DrawCase{"OneGroup", {5}, 3, true},
                      DrawCase{"ThreeUnevenGroups", {3, 2, 4}, 6, true},
                      // group B has one question and two turns per attempt: it repeats within an attempt
                      DrawCase{"SmallGroupRepeats", {3, 1}, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Three groups and two questions per attempt: the groups take turns across attempts.
TEST_F(TestLoading, GroupsTakeTurnsAcrossAttempts)
{
    const auto groups = AddGroups({2, 2, 2});
    SetTest(2, 3);
    ASSERT_EQ(GenerateVariants(*m_conn, 1, kStudent), 1);
    auto groupOf = [&](int id) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (std::find(groups[g].begin(), groups[g].end(), id) != groups[g].end())
                return static_cast<int>(g) + 1;
        return 0;
    };
    const std::vector<std::vector<int>> expected = {{1, 2}, {3, 1}, {2, 3}};
    const auto attempts = Variants(kStudent);
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ((std::vector<int>{groupOf(attempts.at(t)[0]), groupOf(attempts.at(t)[1])}), expected[t - 1]);
}

// Rows pointing only at replaced questions do not count: the next start draws again from the current ones.
TEST_F(TestLoading, AccountWhoseVariantsWereAllReplacedDrawsAgain)
{
    const auto groups = AddGroups({2});
    SetTest(1, 2);
    ASSERT_EQ(GenerateVariants(*m_conn, 1, kStudent), 1);
    const int fresh = AddQuestion("Новая редакция");
    Exec(QString("update test_quests set next_release=%1 where id in (%2, %3)").arg(fresh).arg(groups[0][0]).arg(groups[0][1]));
    ASSERT_EQ(GenerateVariants(*m_conn, 1, kStudent), 1);
    EXPECT_EQ(Count(QString("select count(*) from test_quests_to where id_account=10 and id_test_quests=%1").arg(fresh)), 2);
    EXPECT_EQ(GenerateVariants(*m_conn, 1, kStudent), 0);
}

TEST_F(TestLoading, DrawFailuresWriteNothing)
{
    SetTest(2, 3);
    EXPECT_EQ(GenerateVariants(*m_conn, 1, kStudent), -1) << "a test without questions cannot be dealt out";
    EXPECT_EQ(GenerateVariants(*m_conn, 99, kStudent), -1) << "a test row that does not exist";
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_EQ(Count("select count(*) from test_quests_to"), 0);
    EXPECT_FALSE(m_conn->InTransaction());

    // An insert that fails (an account that does not exist) takes the rows before it back with it.
    AddGroups({2});
    EXPECT_EQ(GenerateVariants(*m_conn, 1, 999), -1);
    EXPECT_EQ(Count("select count(*) from test_quests_to"), 0);
    EXPECT_EQ(dialogs.texts().size(), 3);

    SetTest(0, 3);
    EXPECT_EQ(GenerateVariants(*m_conn, 1, kStudent), 1) << "nothing to draw";
    EXPECT_EQ(Count("select count(*) from test_quests_to"), 0);
}

TEST_F(TestLoading, NextTryNumFollowsTheLoggedAttempts)
{
    EXPECT_EQ(NextTryNum(*m_conn, 1, kStudent), 1);
    Exec("insert into tests(id, test_name) values (2,'Тест 2')");
    Exec("insert into log_test_passing(id_test, id_account, try_num, tdate) values (1,10,1,now()), (1,10,2,now()), "
         "(1,11,5,now()), (2,10,7,now())");
    EXPECT_EQ(NextTryNum(*m_conn, 1, kStudent), 3);
    Exec("update log_test_passing set try_num=0 where id_account=10 and id_test=1");
    EXPECT_EQ(NextTryNum(*m_conn, 1, kStudent), 1);
}

// ---- loading

class LoadAttempt : public TestLoading {
protected:
    void SetUp() override
    {
        TestLoading::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        SetTest(2, 3);
        m_q1 = AddQuestion("Первый вопрос с картинками", 1);
        m_q2 = AddQuestion("Второй вопрос", 2);
        // Stored in reverse order of their positions, each with its own size.
        AddPicture("test_quests_img", "id_quest", m_q1, 9, Bmp(20, 8));
        AddPicture("test_quests_img", "id_quest", m_q1, 3, Bmp(10, 10));
        m_a11 = AddAnswer(m_q1, "верно", true);
        m_a12 = AddAnswer(m_q1, "неверно с картинкой", false);
        AddPicture("tq_answers_img", "id_answer", m_a12, 2, Bmp(6, 12));
        m_a21 = AddAnswer(m_q2, "да", true);
        m_a22 = AddAnswer(m_q2, "нет", false);
        m_a23 = AddAnswer(m_q2, "тоже да", true);
        // Attempt 1 holds q2 then q1, attempt 2 only q1; written as the draw would.
        Exec(QString("insert into test_quests_to(id_test_quests, id_account, try_num) values (%1,10,1), (%2,10,1), "
                     "(%2,10,2), (%1,10,2)")
                 .arg(m_q2)
                 .arg(m_q1));
        m_test->SetTestMode(true);
    }

    int m_q1 = 0, m_q2 = 0, m_a11 = 0, m_a12 = 0, m_a21 = 0, m_a22 = 0, m_a23 = 0;
};

TEST_F(LoadAttempt, FillsTheWidgetsInDrawnOrderWithPicturesAtTheirPositions)
{
    Exec("update tests set test_name='Экзамен', test_note='Примечание', test_time=45 where id=1");
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, 1, kStudent, 1, false));
    EXPECT_EQ(m_test->TestId, 1);
    EXPECT_EQ(m_test->Title()->Text(), "Экзамен");
    EXPECT_EQ(LoadedIds(), (std::vector<int>{m_q2, m_q1}));

    const TKVRQuestion& first = *m_test->GetQuestion(0);
    EXPECT_EQ(first.GetTitle(), "Вопрос #1 (несколько вариантов ответа)");
    EXPECT_TRUE(first.MultipleChoice);
    EXPECT_EQ(first.CorrectIds, (std::vector<int>{m_a21, m_a23}));
    EXPECT_EQ(first.TextBlock()->Text, "Второй вопрос");
    EXPECT_EQ(first.TextBlock()->Font().Size(), 11);
    ASSERT_EQ(first.AnswerCount(), 3);
    EXPECT_EQ(first.GetAnswer(0)->AnswerId, m_a21);
    EXPECT_EQ(first.GetAnswer(1)->TextBlock()->Text, "нет");
    EXPECT_EQ(first.GetAnswer(2)->AnswerId, m_a23);
    EXPECT_EQ(Ticks(first), (std::vector<bool>{false, false, false})) << "test mode shows no correct answer";
    EXPECT_EQ(first.GetAnswer(0)->CheckBox()->Color(), 0xFFE0E0E0u);
    EXPECT_EQ(first.Height(), first.GetAnswer(2)->GetBottom() + 8);

    const TKVRQuestion& second = *m_test->GetQuestion(1);
    EXPECT_EQ(second.GetTitle(), "Вопрос #2");
    EXPECT_FALSE(second.MultipleChoice);
    EXPECT_EQ(second.CorrectIds, (std::vector<int>{m_a11}));
    TRgnTextBlock& text = *second.TextBlock();
    ASSERT_EQ(text.PictureCount(), 2);
    EXPECT_EQ(text.GetPicture(0)->Position, 3);
    EXPECT_EQ(text.GetPicture(0)->Picture()->Width(), 10);
    EXPECT_EQ(text.GetPicture(1)->Position, 9);
    EXPECT_EQ(text.GetPicture(1)->Picture()->Width(), 20);
    EXPECT_EQ(text.Height(), text.Layout());
    const TRgnTextBlock& answerText = *second.GetAnswer(1)->TextBlock();
    ASSERT_EQ(answerText.PictureCount(), 1);
    EXPECT_EQ(answerText.GetPicture(0)->Position, 2);
    EXPECT_EQ(answerText.GetPicture(0)->Picture()->Height(), 12);
    EXPECT_LT(first.GetBottom(), second.Top()) << "questions stacked in order";
    EXPECT_EQ(Count("select count(*) from log_test_passing"), 0) << "not asked to log";
}

// The attempt row takes the server's clock: the session's time is moved, the client's is not.
TEST_F(LoadAttempt, LogsTheAttemptWithTheServersTime)
{
    FixedClock client(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    Exec("SET timestamp = UNIX_TIMESTAMP('2026-03-04 05:06:07')");
    int logId = -1;
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, 1, kStudent, 2, true, &logId));
    Exec("SET timestamp = DEFAULT");
    EXPECT_EQ(Count("select count(*) from log_test_passing where id_test=1 and id_account=10 and try_num=2 and "
                    "tdate='2026-03-04 05:06:07'"),
              1);
    EXPECT_EQ(Count("select count(*) from log_test_passing"), 1);
    // The caller learns the attempt's row.
    EXPECT_EQ(logId, Count("select id from log_test_passing"));
    EXPECT_EQ(LoadedIds(), (std::vector<int>{m_q1, m_q2}));
}

struct FailedLoad {
    const char* name;
    int testId;
    int tryNum;
    const char* prepare; // SQL run first, may be empty
};

class LoadFailures : public LoadAttempt, public ::testing::WithParamInterface<FailedLoad> {};

// A load that fails leaves the test empty (nothing half shown) and uses up no attempt.
TEST_P(LoadFailures, LeaveTheTestEmptyAndLogNothing)
{
    const FailedLoad& c = GetParam();
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, 1, kStudent, 1, false));
    ASSERT_EQ(m_test->QuestionCount(), 2);
    // The rows are broken behind the schema's back, as a damaged database would hold them.
    if (*c.prepare) {
        Exec("SET foreign_key_checks = 0");
        Exec(c.prepare);
        Exec("SET foreign_key_checks = 1");
    }
    int logId = -1;
    EXPECT_FALSE(LoadTest(*m_test, *m_conn, c.testId, kStudent, c.tryNum, true, &logId));
    EXPECT_EQ(logId, 0);
    EXPECT_EQ(m_test->QuestionCount(), 0);
    EXPECT_EQ(Count("select count(*) from log_test_passing"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, LoadFailures,
    ::testing::Values(FailedLoad{"AttemptAboveTheDrawnOnes", 1, 4, ""},
                      FailedLoad{"NothingDrawn", 1, 1, "delete from test_quests_to"},
                      FailedLoad{"TestRowGone", 1, 1, "delete from tests where id=1"},
                      FailedLoad{"MissingTest", 42, 1, ""},
                      FailedLoad{"QuestionPictureNotABitmap", 1, 1, "update test_quests_img set img='BM-not-a-bitmap'"},
                      FailedLoad{"AnswerPictureNotABitmap", 1, 1, "update tq_answers_img set img='GIF89a'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an account or attempt every current question loads; outside test mode the correct answers
// show ticked, several of them in a multiple-choice question.
TEST_F(LoadAttempt, AllCurrentQuestionsOutsideTestMode)
{
    m_test->SetTestMode(false);
    const int replaced = AddQuestion("Старая редакция");
    Exec(QString("update test_quests set next_release=%1 where id=%2").arg(m_q2).arg(replaced));
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, 1, 0, 0, true));
    EXPECT_EQ(LoadedIds(), (std::vector<int>{m_q1, m_q2}));
    EXPECT_EQ(Ticks(*m_test->GetQuestion(0)), (std::vector<bool>{true, false}));
    EXPECT_EQ(Ticks(*m_test->GetQuestion(1)), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Count("select count(*) from log_test_passing"), 0) << "no attempt, nothing logged";
}

// A long test builds every question but paints only those in view; the others are painted as they scroll
// into view, and a picture taken of one out of view (the Word export) is the whole question all the same.
TEST_F(TestLoading, LongTestPaintsQuestionsAsTheyComeIntoView)
{
    std::vector<int> ids;
    for (int i = 1; i <= 12; ++i) {
        ids.push_back(AddQuestion(QString("Вопрос номер %1 о свойствах интеграла").arg(i)));
        AddAnswer(ids.back(), "верно", true);
        AddAnswer(ids.back(), "неверно", false);
    }
    AddPicture("test_quests_img", "id_quest", ids.back(), 5, Bmp(30, 20, qRgb(0, 0, 255)));
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, 1, 0, 0, false));
    ASSERT_EQ(m_test->QuestionCount(), 12);
    screen->UpdateObject(m_test);
    TKVRQuestion& first = *m_test->GetQuestion(0);
    TKVRQuestion& last = *m_test->GetQuestion(11);
    EXPECT_FALSE(first.PaintPending());
    EXPECT_FALSE(first.GetAnswer(1)->TextBlock()->PaintPending());
    EXPECT_TRUE(last.PaintPending());
    EXPECT_TRUE(last.GetAnswer(1)->TextBlock()->PaintPending());

    const QImage unseen = last.ImageOverWhite();
    ASSERT_EQ(unseen.size(), QSize(last.Width(), last.Height()));
    const auto hasBlue = [](const QImage& I) {
        for (int y = 0; y < I.height(); ++y)
            for (int x = 0; x < I.width(); ++x)
                if (I.pixelColor(x, y) == QColor(0, 0, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasBlue(unseen)) << "the question's picture is drawn";

    // The wheel over the list, through the screen, down to the end: the last question is painted and
    // looks as its picture did.
    TRgnScrollBox& list = *m_test->Questions();
    const TPoint over{list.GetAbsLeft() + 60, list.GetAbsTop() + 60};
    for (int i = 0; i < 200 && list.VertBar()->Position() < list.VertBar()->Max() - list.VertBar()->PageSize(); ++i)
        screen->MouseWheelDown(0, over);
    EXPECT_FALSE(last.PaintPending());
    EXPECT_EQ(last.ImageOverWhite(), unseen);
    const int shownTop = list.GetAbsTop() + 2 + list.ContentPanel()->Top() + last.Top();
    EXPECT_GE(shownTop, list.GetAbsTop());
    EXPECT_LT(shownTop + last.Height(), list.GetAbsTop() + list.Height());
}

// A single-choice question: ticking a second answer through the screen unticks the first.
TEST_F(LoadAttempt, SingleChoiceQuestionKeepsOneTick)
{
    ASSERT_TRUE(LoadTest(*m_test, *m_conn, 1, kStudent, 2, false));
    screen->UpdateObject(m_test);
    const TKVRQuestion& q = *m_test->GetQuestion(0);
    ASSERT_EQ(q.QuestionId, m_q1);
    for (int i : {0, 1}) {
        const TRgnCheckBox& box = *q.GetAnswer(i)->CheckBox();
        ClickAt(box.GetAbsLeft() + box.Width() / 2, box.GetAbsTop() + box.Height() / 2);
    }
    EXPECT_EQ(Ticks(q), (std::vector<bool>{false, true}));
}

TEST_F(LoadAttempt, LoadQuestionAloneShowsOrHidesTheCorrectAnswers)
{
    for (bool hide : {false, true}) {
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(600, 240);
        ASSERT_TRUE(LoadQuestion(*q, *m_conn, m_q2, hide));
        EXPECT_EQ(q->GetTitle(), "Вопрос") << "no suffix for a question alone";
        EXPECT_TRUE(q->MultipleChoice);
        EXPECT_EQ(q->GroupNum, 2);
        EXPECT_EQ(q->QuestionId, m_q2);
        EXPECT_EQ(q->CorrectIds, (std::vector<int>{m_a21, m_a23}));
        EXPECT_EQ(Ticks(*q), hide ? (std::vector<bool>{false, false, false}) : (std::vector<bool>{true, false, true}));
    }
    ObjectPtr<TKVRQuestion> missing = Make<TKVRQuestion>(600, 240);
    EXPECT_FALSE(LoadQuestion(*missing, *m_conn, 4242, false));
    Exec("update tq_answers_img set img='nope'");
    ObjectPtr<TKVRQuestion> broken = Make<TKVRQuestion>(600, 240);
    EXPECT_FALSE(LoadQuestion(*broken, *m_conn, m_q1, false));
}

// ---- reviewing an attempt

struct ReviewCase {
    const char* name;
    bool acadDif;
};

class ReviewAttempt : public LoadAttempt, public ::testing::WithParamInterface<ReviewCase> {};

// Only the ticks stored for this account's attempt are shown; the score and mark come in a message.
TEST_P(ReviewAttempt, ShowsTheTicksOfThatAttemptOnly)
{
    const bool acadDif = GetParam().acadDif;
    Exec("insert into test_to(id, id_discipline_to, id_test) values (5, 1, 1)");
    Exec("insert into test_to_ad(id, id_acad_dif_content, id_test) values (6, 1, 1)");
    const QString link = acadDif ? "id_test_to_ad" : "id_test_to";
    const int linkId = acadDif ? 6 : 5;
    auto store = [&](int answer, int account, int tryNum) {
        Exec(QString("insert into test_answers_from(id_answer, try_num, id_account, %1) values (%2,%3,%4,%5)")
                 .arg(link)
                 .arg(answer)
                 .arg(tryNum)
                 .arg(account)
                 .arg(linkId));
    };
    store(m_a21, kStudent, 1); // attempt 1: q2 right, q1 wrong
    store(m_a23, kStudent, 1);
    store(m_a12, kStudent, 1);
    store(m_a11, kStudent, 2); // another attempt
    store(m_a22, kOther, 1);   // another student
    store(m_a11, kOther, 1);
    // The same answers under the other kind of link do not count.
    Exec(QString("insert into test_answers_from(id_answer, try_num, id_account, %1) values (%2,1,10,%3)")
             .arg(acadDif ? "id_test_to" : "id_test_to_ad")
             .arg(m_a22)
             .arg(acadDif ? 5 : 6));

    bool infoOpenDuringMessage = false;
    dialogs.onShow = [&](const ScriptedDialogs::Call&) {
        for (const auto& w : screen->GetWindows())
            if (dynamic_cast<TRgnInfoWnd*>(w.get()) && !screen->IsQueued(w.get()))
                infoOpenDuringMessage = true;
    };
    EXPECT_TRUE(ShowTestResult(*m_test, *m_conn, 1, kStudent, 1, acadDif));
    EXPECT_EQ(LoadedIds(), (std::vector<int>{m_q2, m_q1}));
    EXPECT_EQ(Ticks(*m_test->GetQuestion(0)), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Ticks(*m_test->GetQuestion(1)), (std::vector<bool>{false, true}));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts()[0], "Результат прохождения теста: 50 баллов из 100 возможных, что эквивалентно оценке \"3\".");
    EXPECT_FALSE(infoOpenDuringMessage) << "the info window is closed before the result shows";
    Passes(2);
    for (const auto& w : screen->GetWindows())
        EXPECT_EQ(dynamic_cast<TRgnInfoWnd*>(w.get()), nullptr) << "the info window is released";
    EXPECT_EQ(Count("select count(*) from log_test_passing"), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, ReviewAttempt,
                         ::testing::Values(ReviewCase{"Curriculum", false}, ReviewCase{"AcademicDifference", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test loader's "Загрузить..." as a user meets it: the first choice starts in the folder the program
// hands its documents to the user in (when it is there), else in the documents folder; the next one where
// the last Word document came from (even one that would not open); a choice of any other kind of file
// neither starts there nor moves it.
class LoaderFileChoice : public ortelan::testing::ScreenFixture {
protected:
    LoaderFileChoice()
    {
        // The program's folder for the user's documents, not made yet.
        SetUserDocumentsFolder(files.filePath("Документы/Ortelan"));
        SetOfficeBackendFactory([office = std::make_shared<FakeOffice>()] { return office; });
        screen = std::make_unique<TRgnScreen>(900, 700);
        loader = &screen->Add<TKVRTestLoaderWnd>(800, 600, 8, 8, 0);
        loader->CenterOnScreen();
        screen->UpdateObject(loader);
    }
    ~LoaderFileChoice() override
    {
        SetOfficeBackendFactory(nullptr);
        SetUserDocumentsFolder(QString());
    }

    // A click on "Загрузить..." with Answer as the file chosen; the folder the choice started in.
    QString ChooseOnLoad(const QString& Answer)
    {
        dialogs.calls.clear();
        dialogs.fileAnswers = {Answer};
        const TRgnObject& button = *loader->LoadButton();
        ClickAt(button.GetAbsLeft() + button.Width() / 2, button.GetAbsTop() + button.Height() / 2);
        Passes(2);
        for (const auto& call : dialogs.calls)
            if (call.kind == ScriptedDialogs::Kind::OpenFile)
                return call.folder;
        ADD_FAILURE() << "no file choice";
        return {};
    }

    QTemporaryDir files;
    TKVRTestLoaderWnd* loader = nullptr;
};

TEST_F(LoaderFileChoice, StartsWhereTheLastWordDocumentCameFrom)
{
    const QString documents = FileFolders::DocumentsFolder();
    ASSERT_FALSE(QFileInfo::exists(UserDocumentsFolder()));
    const QString physics = files.filePath("Тесты по физике");
    const QString chemistry = files.filePath("Химия, 2 курс");
    ASSERT_TRUE(QDir().mkpath(physics) && QDir().mkpath(chemistry));
    ASSERT_NE(documents, QCoreApplication::applicationDirPath());

    EXPECT_EQ(ChooseOnLoad(""), documents); // cancelled: nothing remembered
    EXPECT_EQ(ChooseOnLoad(physics + "/нет такого файла.doc"), documents);
    EXPECT_EQ(ChooseOnLoad(chemistry + "/тест.docx"), physics);
    EXPECT_EQ(ChooseOnLoad(""), chemistry);

    // Any other kind of file keeps its own folder.
    dialogs.calls.clear();
    dialogs.fileAnswers = {physics + "/список.txt"};
    Dialogs().OpenFileName("Открыть", {});
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].folder, documents);
    EXPECT_EQ(ChooseOnLoad(""), chemistry);
}

// Once the program has handed documents to the user (its folder in the documents folder is there), a
// loader that has no Word folder to remember starts there, where the tests exported to Word lie; the
// folder a Word document came from still wins, and when that folder goes, the program's folder is back.
TEST_F(LoaderFileChoice, StartsInTheProgramsDocumentsFolderUntilAWordDocumentIsChosen)
{
    const QString documents = FileFolders::DocumentsFolder();
    const QString own = UserDocumentsFolder();
    const QString physics = files.filePath("Тесты по физике");
    ASSERT_TRUE(QDir().mkpath(own) && QDir().mkpath(physics));
    ASSERT_NE(own, documents);

    EXPECT_EQ(ChooseOnLoad(""), own); // cancelled: nothing remembered
    EXPECT_EQ(ChooseOnLoad(own + "/Тест по физике.docx"), own);
    EXPECT_EQ(ChooseOnLoad(physics + "/тест.docx"), own);
    EXPECT_EQ(ChooseOnLoad(""), physics);
    EXPECT_EQ(ChooseOnLoad(""), physics);

    // Any other kind of file keeps to the documents folder.
    dialogs.calls.clear();
    dialogs.fileAnswers = {""};
    Dialogs().OpenFileName("Открыть", {});
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].folder, documents);

    // The remembered folder is gone: back to the program's folder, and the next choice is remembered.
    ASSERT_TRUE(QDir(physics).removeRecursively());
    EXPECT_EQ(ChooseOnLoad(""), own);
    const QString chemistry = files.filePath("Химия");
    ASSERT_TRUE(QDir().mkpath(chemistry));
    EXPECT_EQ(ChooseOnLoad(chemistry + "/тест.doc"), own);
    EXPECT_EQ(ChooseOnLoad(""), chemistry);
}

TEST(TestResultText, PluralOfTheScore)
{
    EXPECT_EQ(TestResultText(21, 2), "Результат прохождения теста: 21 балл из 100 возможных, что эквивалентно оценке \"2\".");
    EXPECT_EQ(TestResultText(92, 5), "Результат прохождения теста: 92 балла из 100 возможных, что эквивалентно оценке \"5\".");
}

} // namespace
