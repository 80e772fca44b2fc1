/*
 * Builds the test, attempt and single-question widgets from the database and draws each student's
 * variant rows. Per-question details (question pictures, answers, answer pictures) are read in
 * bulk by ReadQuestionRows into maps keyed by id, then consumed by LoadQuestionText, LoadAnswers
 * and LoadPictures as each widget is built. Internal routines throw LoadFailure or DrawFailure,
 * and the public entry points catch every std::exception at their top: loads return false, and a
 * failed draw is shown to the user. GenerateVariants and the attempt log run inside
 * RunTransaction, so their writes stand or fall together.
 */
#include "engine/TestLoading.h"

#include "engine/KvrUnit.h"
#include "engine/Scoring.h"
#include "engine/TestWidgets.h"

#include "foundation/DbFuncs.h"
#include "foundation/Plural.h"
#include "platform/data/ADODB.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnInfoWnd.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/ErrorText.h"

#include <QImage>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <stdexcept>
#include <vector>

namespace ortelan {
namespace {

// A load that cannot go on; caught at the top of each loader.
class LoadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A draw of variants that cannot go on; its message is shown as it stands.
class DrawFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Context passed with a draw failure to UserErrorText when the message for the user is built.
const QString kWhere = QStringLiteral("TestLoading");

// One stored picture: Letter is the character position in the text where AddPicture places it, and
// Img holds the bytes of a bitmap file.
struct PictureRow {
    int Id = 0;
    int Letter = 0;
    QByteArray Img;
};

// IsTrue is the raw is_true column; LoadAnswers sums it, so a value other than 0 or 1 shifts the
// count of correct answers.
struct AnswerRow {
    int Id = 0;
    int IsTrue = 0;
    QString Text;
};

// The answers and pictures of a set of questions, read with three statements rather than one per
// question and per answer: an attempt of 200 questions makes five trips to the server instead of 1 200.
struct QuestionRows {
    std::unordered_map<int, std::vector<PictureRow>> QuestionPictures; // by id_quest, in position order
    std::unordered_map<int, std::vector<AnswerRow>> Answers;            // by id_quest, in stored order
    std::unordered_map<int, std::vector<PictureRow>> AnswerPictures;    // by id_answer, in position order
};

// The questions to read: an SQL list of question ids (a subquery or one parameter) and its integer
// parameters.
struct QuestionSet {
    // Ids is pasted into each statement's "in (%1)" by QString::arg, and every pair in Params is
    // bound in each of the three statements, so Ids must use exactly those parameter names.
    QString Ids;
    std::vector<std::pair<QString, int>> Params;
};

// Each statement is sorted by owner id first, so pushing rows in read order leaves each map vector
// in picture position order or stored answer order.
QuestionRows ReadQuestionRows(TADOConnection& Conn, const QuestionSet& Set)
{
    const auto open = [&](TADOQuery& Q, const char* Sql) {
        Q.SetSQL(QString::fromLatin1(Sql).arg(Set.Ids));
        for (const auto& [name, value] : Set.Params)
            SetInt(Q.Parameters, name, value);
        Q.Open();
    };
    const auto picture = [](TADOQuery& Q) {
        return PictureRow{Q.FieldByName(QStringLiteral("id"))->AsInteger(),
                          Q.FieldByName(QStringLiteral("letter"))->AsInteger(),
                          Q.FieldByName(QStringLiteral("img"))->AsBytes()};
    };
    // Each query lives in its own block and is destroyed before the next one opens.
    QuestionRows rows;
    {
        TADOQuery q(&Conn);
        open(q, R"(
            SELECT *
            FROM test_quests_img
            WHERE id_quest in (%1)
            order by id_quest, letter, id)");
        for (; !q.Eof(); q.Next())
            rows.QuestionPictures[q.FieldByName(QStringLiteral("id_quest"))->AsInteger()].push_back(picture(q));
    }
    {
        TADOQuery q(&Conn);
        open(q, R"(
            SELECT *
            FROM tq_answers
            WHERE id_quest in (%1)
            order by id_quest, id)");
        for (; !q.Eof(); q.Next()) {
            rows.Answers[q.FieldByName(QStringLiteral("id_quest"))->AsInteger()].push_back(
                AnswerRow{q.FieldByName(QStringLiteral("id"))->AsInteger(),
                          q.FieldByName(QStringLiteral("is_true"))->AsInteger(),
                          q.FieldByName(QStringLiteral("atext"))->AsString()});
        }
    }
    {
        TADOQuery q(&Conn);
        // Answer pictures have no question id of their own, so the join through tq_answers lets
        // the same question id list select them; they are keyed by id_answer.
        open(q, R"(
            SELECT tai.*
            FROM tq_answers_img tai
            join tq_answers ta on tai.id_answer=ta.id
            WHERE ta.id_quest in (%1)
            order by tai.id_answer, tai.letter, tai.id)");
        for (; !q.Eof(); q.Next())
            rows.AnswerPictures[q.FieldByName(QStringLiteral("id_answer"))->AsInteger()].push_back(picture(q));
    }
    return rows;
}

// The picture rows of one question or answer, by their position in the text, into Text. A row whose
// bytes are not a bitmap file fails the load.
void LoadPictures(TRgnTextBlock& Text, const std::unordered_map<int, std::vector<PictureRow>>& Pictures, int Id)
{
    // An id with no picture rows adds nothing and is not an error.
    const auto found = Pictures.find(Id);
    if (found == Pictures.end())
        return;
    for (const PictureRow& row : found->second) {
        QImage image;
        // Decoding is forced to the BMP format. Bytes that fail to decode throw LoadFailure, which
        // LoadTest or LoadQuestion catch and turn into false.
        if (!image.loadFromData(row.Img, "BMP"))
            throw LoadFailure("picture " + std::to_string(row.Id) + " is not a bitmap");
        Text.AddPicture(row.Letter, gfx::Bitmap(image));
    }
}

// The question stacks its answers once, when the last one is in.
class AnswerBatch {
public:
    // BeginUpdate runs on construction. If Finish is never reached, for example because
    // LoadPictures throws, the destructor still ends the update, but without a margin.
    explicit AnswerBatch(TKVRQuestion& Q) : q_(&Q) { Q.BeginUpdate(); }
    ~AnswerBatch()
    {
        if (q_)
            q_->EndUpdate();
    }
    AnswerBatch(const AnswerBatch&) = delete;
    AnswerBatch& operator=(const AnswerBatch&) = delete;
    // The question ends BottomMargin pixels below its last answer.
    void Finish(int BottomMargin)
    {
        // Nulling q_ here stops the destructor from calling EndUpdate a second time.
        std::exchange(q_, nullptr)->EndUpdate(BottomMargin);
    }

private:
    TKVRQuestion* q_;
};

// Builds the answers of question Q from their rows in stored order. TickCorrect ticks the correct ones.
// Returns the sum of is_true (the correct answers when is_true is 0 or 1).
int LoadAnswers(TKVRQuestion& Q, const QuestionRows& Rows, bool TickCorrect)
{
    // A question without answer rows returns 0 before any update begins; the caller then makes it
    // single-choice.
    const auto found = Rows.Answers.find(Q.QuestionId);
    if (found == Rows.Answers.end())
        return 0;
    int c = 0;
    TKVRAnswer* last = nullptr;
    AnswerBatch batch(Q);
    for (const AnswerRow& row : found->second) {
        const int id = row.Id;
        const int isTrue = row.IsTrue;
        // With left 16, an answer of width Q.Width() - 24 ends 8 pixels inside the question's
        // right edge. Its height of 48 is replaced once the text is laid out.
        ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(Q.Width() - 24, 48);
        a->SetLeft(16);
        // While the answers are added the question is still multiple-choice, so several stay ticked.
        if (TickCorrect && isTrue != 0)
            a->SetChecked(true);
        // Only is_true exactly 1 is recorded in CorrectIds, while the tick above accepts any
        // nonzero value.
        if (isTrue == 1)
            Q.CorrectIds.push_back(id);
        c += isTrue;
        TRgnTextBlock& text = *a->TextBlock();
        text.Text = row.Text;
        SetFontSize(text, 11);
        a->CheckBox()->SetColor(0xFFE0E0E0);
        a->AnswerId = id;
        LoadPictures(text, Rows.AnswerPictures, id);
        LayOut(text);
        // Row height is the larger of checkbox + 16 and text + 4. For example, a 20-pixel checkbox
        // and 60 pixels of text give max(36, 64) = 64, and the text is then placed at top (64 -
        // 60) / 2 = 2.
        a->SetHeight(std::max(a->CheckBox()->Height() + 16, text.Height() + 4));
        text.SetTop((a->Height() - text.Height()) / 2);
        // AddAnswer takes ownership of the answer and returns a reference to it inside the
        // question.
        last = &Q.AddAnswer(std::move(a));
        last->Paint();
    }
    // The question ends 8 pixels below its last answer.
    batch.Finish(8);
    return c;
}

// The question's text and pictures, laid out.
void LoadQuestionText(TKVRQuestion& Q, const QuestionRows& Rows, const QString& QText)
{
    TRgnTextBlock& text = *Q.TextBlock();
    text.Text = QText;
    SetFontSize(text, 11);
    LoadPictures(text, Rows.QuestionPictures, Q.QuestionId);
    LayOut(text);
}

// Throws on any failure. LogId is written only when the attempt's log row is stored or found.
void LoadTestRows(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool LogPassing,
                  int& LogId)
{
    {
        TADOQuery t(&Conn);
        t.SetSQL(QStringLiteral(R"(
            SELECT *
            FROM tests
            WHERE id=:id)"));
        SetInt(t.Parameters, QStringLiteral("id"), TestId);
        t.Open();
        // A missing test row fails the load before any widget changes.
        if (t.IsEmpty())
            throw LoadFailure("test " + std::to_string(TestId) + " does not exist");
        const QString name = t.FieldByName(QStringLiteral("test_name"))->AsString();
        const int time = t.FieldByName(QStringLiteral("test_time"))->AsInteger();
        Test.TestId = TestId;
        Test.Title()->SetText(name);
        Test.SetTestTime(time);
        TKVRTestConfigPanel& panel = *Test.ConfigPanel();
        panel.SetTestName(name);
        panel.SetTestNote(t.FieldByName(QStringLiteral("test_note"))->AsString());
        panel.SetQuestionCount(t.FieldByName(QStringLiteral("qcount"))->AsInteger());
        panel.SetTestTime(time);
    }

    // Both ids must be at least 1 to load an attempt. For example, AccountId 5 with TryNum 0 loads
    // every current question of the test instead.
    const bool attempt = AccountId >= 1 && TryNum >= 1;
    TADOQuery rows(&Conn);
    QuestionSet set;
    set.Params = {{QStringLiteral("id_test"), TestId}};
    // Outside an attempt, only current questions (next_release null) are loaded, in id order. The
    // detail subquery uses the same filter, so the detail maps cover exactly these rows.
    if (!attempt) {
        rows.SetSQL(QStringLiteral(R"(
            SELECT *
            FROM test_quests
            WHERE id_test=:id_test and next_release is null
            order by id)"));
        set.Ids = QStringLiteral(R"(
            select id
            from test_quests
            where id_test=:id_test and next_release is null)");
    } else {
        // In the order drawn (the row ids of the variants).
        rows.SetSQL(QStringLiteral(R"(
            SELECT tq.*
            FROM test_quests_to tqt
            left join test_quests tq on tqt.id_test_quests=tq.id
            WHERE tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num
            order by tqt.id)"));
        SetInt(rows.Parameters, QStringLiteral("id_account"), AccountId);
        SetInt(rows.Parameters, QStringLiteral("try_num"), TryNum);
        set.Ids = QStringLiteral(R"(
            select tqt.id_test_quests
            from test_quests_to tqt
            join test_quests tq on tqt.id_test_quests=tq.id
            where tq.id_test=:id_test and tqt.id_account=:id_account and tqt.try_num=:try_num)");
        set.Params.emplace_back(QStringLiteral("id_account"), AccountId);
        set.Params.emplace_back(QStringLiteral("try_num"), TryNum);
    }
    // id_test is bound here because both branches' statements use it.
    SetInt(rows.Parameters, QStringLiteral("id_test"), TestId);
    rows.Open();
    // An attempt with no drawn rows fails, but a test with no current questions loads as an empty
    // list.
    if (attempt && rows.IsEmpty())
        throw LoadFailure("attempt " + std::to_string(TryNum) + " has no questions");
    const QuestionRows details = ReadQuestionRows(Conn, set);

    // The list is laid out once, after the last question; a question is painted when it comes into view.
    TRgnScrollBox::TUpdateScope batch(*Test.Questions());
    TDeferredPaintScope deferred;
    int r = 0;
    for (; !rows.Eof(); rows.Next()) {
        ++r;
        // Width Test.Width() - 26 at left 8 keeps each question inside the test's list.
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(Test.Width() - 26, 240);
        q->MultipleChoice = true;
        q->SetLeft(8);
        // Questions are numbered from 1 in the order the rows are read.
        q->SetTitle(QStringLiteral("Вопрос #") + QString::number(r));
        q->QuestionId = rows.FieldByName(QStringLiteral("id"))->AsInteger();
        LoadQuestionText(*q, details, rows.FieldByName(QStringLiteral("qtext"))->AsString());
        // Outside test mode the correct answers are shown ticked.
        const int c = LoadAnswers(*q, details, !Test.TestMode());
        // Two or more correct answers keep multiple choice and mark the title; one or none makes
        // the question single-choice. The sum is counted only after the answers are added, so
        // several ticks can stay.
        if (c > 1)
            q->SetTitle(q->GetTitle() + QStringLiteral(" (несколько вариантов ответа)"));
        else
            q->MultipleChoice = false;
        Test.AddQuestion(std::move(q)).Paint();
    }

    // This is reached only after every question has loaded, so a failed load never logs an
    // attempt.
    if (attempt && LogPassing) {
        try {
            // Counted once: a COMMIT whose answer was lost is looked for, not run again.
            TTransactionOptions once;
            // Takes the newest log row for this test, account and attempt; an id above 0 both
            // fills LogId and reports the row as stored.
            once.WasStored = [&](TADOConnection& C) {
                TADOQuery q(&C);
                q.SetSQL(QStringLiteral(R"(
                    select max(id) as id
                    from log_test_passing
                    where id_test=:id_test and id_account=:id_account and try_num=:try_num)"));
                SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
                SetInt(q.Parameters, QStringLiteral("id_account"), AccountId);
                SetInt(q.Parameters, QStringLiteral("try_num"), TryNum);
                q.Open();
                LogId = q.FieldByName(QStringLiteral("id"))->AsInteger();
                return LogId > 0;
            };
            RunTransaction(
                Conn,
                [&](TADOConnection& C) {
                    TADOCommand log(&C);
                    log.SetCommandText(QStringLiteral(R"(
                INSERT INTO log_test_passing(id_test, id_account, try_num, tdate)
                VALUES(:id_test, :id_account, :try_num, Now()))"));
                    log.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(TestId);
                    log.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(AccountId);
                    log.Parameters.ParamByName(QStringLiteral("try_num")).SetInteger(TryNum);
                    log.Execute();
                    // The id is read on the transaction's connection C, the same session that ran
                    // the insert.
                    LogId = GetLastInsertId(C);
                },
                once);
        } catch (const std::exception&) {
            // The attempt is loaded; an attempt that could not be counted is not taken from the student.
            LogId = 0;
        }
    }
}

} // namespace

// Only the size changes; every other field of the font spec is kept.
void SetFontSize(TRgnObject& Obj, int Size)
{
    gfx::FontSpec f = Obj.Font().Spec();
    f.Size = Size;
    Obj.SetFont(f);
}

// The text block's height becomes the height that Layout returns, so the block fits its laid-out
// text.
void LayOut(TRgnTextBlock& Text)
{
    Text.SetHeight(Text.Layout());
    Text.Paint();
}

// Returns the code stored in result: it stays -1 only if the lambda throws, which is caught below.
int GenerateVariants(TADOConnection& Conn, int TestId, int AccountId)
{
    // The look for existing rows, the draw and its rows are one transaction: run again whole when the
    // server ends it or the connection comes back, it finds the rows a lost COMMIT stored and draws
    // nothing twice.
    int result = -1;
    try {
        // The lambda's Conn parameter shadows the outer one, so every query and the insert run on
        // the transaction's connection.
        RunTransaction(Conn, [&](TADOConnection& Conn) {
        std::vector<std::vector<int>> drawn; // per group in ascending gr_num, the ids in drawn order
        // qint64 keeps qcount × try_count from overflowing int; the cast comes before the
        // multiplication.
        qint64 rowCount = 0;
        int questionsPerAttempt = 0;
        {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral(R"(
                select Count(*) as C
                from test_quests_to tqt
                left join test_quests tq on tqt.id_test_quests=tq.id
                where tq.id_test=:id_test and tqt.id_account=:id_account and tq.next_release is null)"));
            SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
            SetInt(q.Parameters, QStringLiteral("id_account"), AccountId);
            q.Open();
            // Any existing row for a current question means the variants were already drawn. The
            // return leaves only the lambda, and result 0 reaches the caller at the end of the
            // function.
            if (q.FieldByName(QStringLiteral("C"))->AsInteger() != 0) {
                result = 0;
                return;
            }
        }
        std::vector<int> groups;
        {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral(R"(
                select distinct gr_num
                from test_quests
                where id_test=:id_test and next_release is null
                order by gr_num)"));
            SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
            q.Open();
            for (; !q.Eof(); q.Next())
                groups.push_back(q.FieldByName(QStringLiteral("gr_num"))->AsInteger());
        }
        // Reseeded on every draw, so two accounts drawn in turn get independent orders.
        RandomSource& random = RandomSource::the();
        random.Randomize();
        for (int group : groups) {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral(R"(
                select id
                from test_quests
                where id_test=:id_test and gr_num=:gr_num and next_release is null)"));
            SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
            SetInt(q.Parameters, QStringLiteral("gr_num"), group);
            q.Open();
            std::vector<int> left;
            for (; !q.Eof(); q.Next())
                left.push_back(q.FieldByName(QStringLiteral("id"))->AsInteger());
            std::vector<int> order;
            // Shuffles by drawing without replacement: each pass takes a random index below the
            // remaining count and appends that id to order, until left is empty.
            while (!left.empty()) {
                const int index = random.Random(static_cast<int>(left.size()));
                order.push_back(left[static_cast<std::size_t>(index)]);
                left.resize(static_cast<std::size_t>(DeleteIntArrayItem(left, index) - 1));
            }
            drawn.push_back(std::move(order));
        }
        {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral(R"(
                select qcount, try_count
                from tests
                where id=:id_test)"));
            SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
            q.Open();
            // A missing test row aborts the draw, and its message is shown unchanged.
            if (q.IsEmpty())
                throw DrawFailure("Тест не найден.");
            questionsPerAttempt = q.FieldByName(QStringLiteral("qcount"))->AsInteger();
            rowCount = static_cast<qint64>(questionsPerAttempt) * q.FieldByName(QStringLiteral("try_count"))->AsInteger();
        }
        TADOCommand insert(&Conn);
        insert.SetCommandText(QStringLiteral(R"(
        INSERT INTO test_quests_to(id_test_quests, id_account, try_num)
        VALUES(:id_test_quests, :id_account, :try_num))"));
        // When the product is zero or negative nothing is inserted and the result is still 1; only
        // rows wanted with no groups at all fail.
        if (rowCount > 0 && drawn.empty())
            throw DrawFailure("В тесте нет ни одного вопроса: варианты не составлены.");
        std::size_t g = 0;
        // Each group keeps its own read position, which wraps to 0 at the group's end, so a small
        // group repeats across attempts.
        std::vector<std::size_t> cursor(drawn.size(), 0);
        int attempt = 1;
        // Deals one question per row, cycling through the groups. Example: qcount 3, try_count 2,
        // groups A = [a1, a2] and B = [b1, b2, b3]. Attempt 1 gets a1, b1, a2 and attempt 2 gets
        // b2, a1, b3.
        for (qint64 j = 0; j < rowCount; ++j) {
            // Every group has at least one id: a group number comes from an existing question.
            insert.Parameters.ParamByName(QStringLiteral("id_test_quests")).SetInteger(drawn[g][cursor[g]]);
            insert.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(AccountId);
            insert.Parameters.ParamByName(QStringLiteral("try_num")).SetInteger(attempt);
            insert.Execute();
            // When questionsPerAttempt is 0, rowCount is also 0, so the loop never reaches this
            // modulo.
            if ((j + 1) % questionsPerAttempt == 0)
                ++attempt;
            if (++cursor[g] == drawn[g].size())
                cursor[g] = 0;
            if (++g == drawn.size())
                g = 0;
        }
        result = 1;
        });
    } catch (const std::exception& e) {
        // Every failure, DrawFailure or a database error alike, is shown to the user here and
        // returns -1.
        ShowErrorMessage(UserErrorText(e, kWhere));
        return -1;
    }
    return result;
}

// The CASE turns "no rows logged" into 0. For example, logged attempts 1 and 2 return 3, and none
// returns 1.
int NextTryNum(TADOConnection& Conn, int TestId, int AccountId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select case when Max(try_num) is null then 0 else Max(try_num) end as TN
        from log_test_passing
        where id_test=:id_test and id_account=:id_account)"));
    SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
    SetInt(q.Parameters, QStringLiteral("id_account"), AccountId);
    q.Open();
    return q.FieldByName(QStringLiteral("TN"))->AsInteger() + 1;
}

// Clears LogId and the old questions first and stops the timer. The local logged keeps *LogId at 0
// whenever loading throws.
bool LoadTest(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool LogPassing,
              int* LogId)
{
    if (LogId)
        *LogId = 0;
    if (Test.QuestionCount() > 0)
        Test.ClearQuestions();
    Test.EnableTimer(false);
    try {
        int logged = 0;
        LoadTestRows(Test, Conn, TestId, AccountId, TryNum, LogPassing, logged);
        if (LogId)
            *LogId = logged;
    } catch (const std::exception&) {
        // Nothing of a failed load stays on the screen.
        if (Test.QuestionCount() > 0)
            Test.ClearQuestions();
        // Repaints the emptied list so no partial load stays on screen.
        Test.Questions()->UpdateSelf(TRgnObject::WhenOffScreen::Paint);
        return false;
    }
    Test.Questions()->UpdateSelf(TRgnObject::WhenOffScreen::Paint);
    return true;
}

// A missing row returns false before the widget is touched. Unlike a test load, the question stays
// multiple-choice whatever its number of correct answers.
bool LoadQuestion(TKVRQuestion& Q, TADOConnection& Conn, int QuestionId, bool HideCorrect)
{
    try {
        TADOQuery row(&Conn);
        row.SetSQL(QStringLiteral(R"(
            SELECT *
            FROM test_quests
            WHERE id=:id)"));
        SetInt(row.Parameters, QStringLiteral("id"), QuestionId);
        row.Open();
        if (row.IsEmpty())
            return false;
        Q.MultipleChoice = true;
        Q.SetLeft(8);
        Q.SetTitle(QStringLiteral("Вопрос"));
        Q.SetGroupNum(row.FieldByName(QStringLiteral("gr_num"))->AsInteger());
        Q.QuestionId = QuestionId;
        const QuestionRows details =
            ReadQuestionRows(Conn, QuestionSet{QStringLiteral(":id_quest"), {{QStringLiteral("id_quest"), QuestionId}}});
        LoadQuestionText(Q, details, row.FieldByName(QStringLiteral("qtext"))->AsString());
        LoadAnswers(Q, details, !HideCorrect);
    } catch (const std::exception&) {
        return false;
    }
    // Reached only on success, so a failed load leaves the widget unrepainted.
    Q.UpdateSelf(TRgnObject::WhenOffScreen::Paint);
    return true;
}

QString TestResultText(int Score, int Mark)
{
    // PluralForm picks the noun after the score from the three forms given.
    return QStringLiteral("Результат прохождения теста: ") + QString::number(Score)
           + PluralForm(Score, QStringLiteral(" балл; балла; баллов"))
           + QStringLiteral(" из 100 возможных, что эквивалентно оценке \"") + QString::number(Mark)
           + QStringLiteral("\".");
}

// The loading window appears only when the test is on a screen. WeakRef lets the code below check
// whether the window still exists before closing it.
bool ShowTestResult(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool AcadDif)
{
    WeakRef<TRgnInfoWnd> info;
    if (TRgnScreen* screen = Test.GetScreen()) {
        TRgnInfoWnd& wnd = screen->Add<TRgnInfoWnd>(240, 80, 8, 8, wkFixed);
        wnd.SetText(QStringLiteral("Загрузка результатов тестирования..."));
        wnd.CenterOnScreen();
        screen->UpdateObject(&wnd);
        info = &wnd;
    }

    // LogPassing is false, so reviewing a past attempt is never counted as an attempt. The result
    // is not checked: scoring continues even on a failed load.
    LoadTest(Test, Conn, TestId, AccountId, TryNum, false);
    try {
        TADOQuery q(&Conn);
        // AcadDif selects whether the stored answers are joined through test_to_ad or through
        // test_to.
        q.SetSQL(AcadDif ? QStringLiteral(R"(
                               SELECT taf.id_answer
                               FROM test_answers_from taf
                               join test_to_ad ttad on taf.id_test_to_ad=ttad.id
                               WHERE ttad.id_test=:id_test and taf.id_account=:id_account and taf.try_num=:try_num)")
                         : QStringLiteral(R"(
                               SELECT taf.id_answer
                               FROM test_answers_from taf
                               join test_to tt on taf.id_test_to=tt.id
                               WHERE tt.id_test=:id_test and taf.id_account=:id_account and taf.try_num=:try_num)"));
        SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
        SetInt(q.Parameters, QStringLiteral("id_account"), AccountId);
        SetInt(q.Parameters, QStringLiteral("try_num"), TryNum);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // An answer id with no widget in the loaded test is skipped.
            if (TKVRAnswer* answer = Test.FindAnswerById(q.FieldByName(QStringLiteral("id_answer"))->AsInteger()))
                answer->SetChecked(true);
        }
    } catch (const std::exception&) {
        // The answers stay as they are.
    }
    // The computed score is cast to int before it is turned into a mark and shown.
    const auto score = static_cast<int>(ComputeTestScore(Test));
    const int mark = ScoreToMark(score);

    if (info)
        info->Close();
    Dialogs().ShowMessage(TestResultText(score, mark));
    return true;
}

} // namespace ortelan
