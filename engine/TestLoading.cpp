#include "engine/TestLoading.h"

#include "engine/KvrUnit.h"
#include "engine/Scoring.h"
#include "engine/TestWidgets.h"

#include "foundation/Plural.h"
#include "platform/data/ADODB.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Clock.h"
#include "platform/system/Dialogs.h"
#include "toolkit/RgnInfoWnd.h"
#include "toolkit/RgnScreen.h"

#include <QImage>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ortelan {
namespace {

// A load that cannot go on; caught at the top of each loader.
class LoadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void SetInt(TADOQuery& Q, const QString& Name, int Value)
{
    Q.Parameters.ParamByName(Name).SetInteger(Value);
}

// Shows the change on the widget's screen, or repaints its own bitmap when it is on none.
void ShowChange(TRgnObject& Obj)
{
    if (TRgnScreen* screen = Obj.GetScreen())
        screen->UpdateObject(&Obj);
    else
        Obj.Paint();
}

void SetFontSize(TRgnObject& Obj, int Size)
{
    gfx::FontSpec f = Obj.Font().Spec();
    f.Size = Size;
    Obj.SetFont(f);
}

// The picture rows of one question or answer, by their position in the text, into Text. A row whose
// bytes are not a bitmap file fails the load.
void LoadPictures(TRgnTextBlock& Text, TADOConnection& Conn, const QString& Sql, const QString& IdName, int Id)
{
    TADOQuery q(&Conn);
    q.SetSQL(Sql);
    SetInt(q, IdName, Id);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        QImage image;
        if (!image.loadFromData(q.FieldByName(QStringLiteral("img"))->AsBytes(), "BMP"))
            throw LoadFailure("picture " + std::to_string(q.FieldByName(QStringLiteral("id"))->AsInteger())
                              + " is not a bitmap");
        Text.AddPicture(q.FieldByName(QStringLiteral("letter"))->AsInteger(), gfx::Bitmap(image));
    }
}

// The text block's height becomes its laid-out height; then it repaints.
void LayOut(TRgnTextBlock& Text)
{
    Text.SetHeight(Text.Layout());
    Text.Paint();
}

// Builds the answers of question Q from their rows in stored order. TickCorrect ticks the correct ones.
// Returns the sum of is_true (the correct answers when is_true is 0 or 1).
int LoadAnswers(TKVRQuestion& Q, TADOConnection& Conn, bool TickCorrect)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral("SELECT * FROM tq_answers WHERE id_quest=:id_quest order by id"));
    SetInt(q, QStringLiteral("id_quest"), Q.QuestionId);
    q.Open();
    int c = 0;
    TKVRAnswer* last = nullptr;
    for (; !q.Eof(); q.Next()) {
        const int id = q.FieldByName(QStringLiteral("id"))->AsInteger();
        const int isTrue = q.FieldByName(QStringLiteral("is_true"))->AsInteger();
        ObjectPtr<TKVRAnswer> a = Make<TKVRAnswer>(Q.Width() - 24, 48);
        a->SetLeft(16);
        // While the answers are added the question is still multiple-choice, so several stay ticked.
        if (TickCorrect && isTrue != 0)
            a->SetChecked(true);
        if (isTrue == 1)
            Q.CorrectIds.push_back(id);
        c += isTrue;
        TRgnTextBlock& text = *a->TextBlock();
        text.Text = q.FieldByName(QStringLiteral("atext"))->AsString();
        SetFontSize(text, 11);
        a->CheckBox()->SetColor(0xFFE0E0E0);
        a->AnswerId = id;
        LoadPictures(text, Conn, QStringLiteral("SELECT * FROM tq_answers_img WHERE id_answer=:id_answer order by letter, id"),
                     QStringLiteral("id_answer"), id);
        LayOut(text);
        a->SetHeight(std::max(a->CheckBox()->Height() + 16, text.Height() + 4));
        text.SetTop((a->Height() - text.Height()) / 2);
        last = &Q.AddAnswer(std::move(a));
        last->Paint();
    }
    if (last)
        Q.SetHeight(last->GetBottom() + 8);
    return c;
}

// The question's text and pictures, laid out.
void LoadQuestionText(TKVRQuestion& Q, TADOConnection& Conn, const QString& QText)
{
    TRgnTextBlock& text = *Q.TextBlock();
    text.Text = QText;
    SetFontSize(text, 11);
    LoadPictures(text, Conn, QStringLiteral("SELECT * FROM test_quests_img WHERE id_quest=:id_quest order by letter, id"),
                 QStringLiteral("id_quest"), Q.QuestionId);
    LayOut(text);
}

void LoadTestRows(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool LogPassing)
{
    {
        TADOQuery t(&Conn);
        t.SetSQL(QStringLiteral("SELECT * FROM tests WHERE id=:id"));
        SetInt(t, QStringLiteral("id"), TestId);
        t.Open();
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

    const bool attempt = AccountId >= 1 && TryNum >= 1;
    TADOQuery rows(&Conn);
    if (!attempt) {
        rows.SetSQL(QStringLiteral("SELECT * FROM test_quests WHERE id_test=:id_test and next_release is null order by id"));
    } else {
        // In the order drawn (the row ids of the variants).
        rows.SetSQL(QStringLiteral("SELECT tq.* FROM test_quests_to tqt left join test_quests tq on "
                                   "tqt.id_test_quests=tq.id WHERE tq.id_test=:id_test and tqt.id_account=:id_account "
                                   "and tqt.try_num=:try_num order by tqt.id"));
        SetInt(rows, QStringLiteral("id_account"), AccountId);
        SetInt(rows, QStringLiteral("try_num"), TryNum);
    }
    SetInt(rows, QStringLiteral("id_test"), TestId);
    rows.Open();
    if (attempt && rows.IsEmpty())
        throw LoadFailure("attempt " + std::to_string(TryNum) + " has no questions");

    int r = 0;
    for (; !rows.Eof(); rows.Next()) {
        ++r;
        ObjectPtr<TKVRQuestion> q = Make<TKVRQuestion>(Test.Width() - 26, 240);
        q->MultipleChoice = true;
        q->SetLeft(8);
        q->SetTitle(QStringLiteral("Вопрос #") + QString::number(r));
        q->QuestionId = rows.FieldByName(QStringLiteral("id"))->AsInteger();
        LoadQuestionText(*q, Conn, rows.FieldByName(QStringLiteral("qtext"))->AsString());
        const int c = LoadAnswers(*q, Conn, !Test.TestMode());
        if (c > 1)
            q->SetTitle(q->GetTitle() + QStringLiteral(" (несколько вариантов ответа)"));
        else
            q->MultipleChoice = false;
        Test.AddQuestion(std::move(q)).Paint();
    }

    if (attempt && LogPassing) {
        try {
            TADOCommand log(&Conn);
            log.SetCommandText(QStringLiteral("INSERT INTO log_test_passing(id_test, id_account, try_num, tdate) "
                                              "VALUES(:id_test, :id_account, :try_num, Now()) "));
            log.Parameters.ParamByName(QStringLiteral("id_test")).SetInteger(TestId);
            log.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(AccountId);
            log.Parameters.ParamByName(QStringLiteral("try_num")).SetInteger(TryNum);
            log.Execute();
        } catch (const std::exception&) {
            // The attempt is loaded; an attempt that could not be counted is not taken from the student.
        }
    }
}

// A failure's own message, for the message boxes of the draw.
QString Text(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

int GenerateVariants(TADOConnection& Conn, int TestId, int AccountId)
{
    std::vector<std::vector<int>> drawn; // per group in ascending gr_num, the ids in drawn order
    qint64 rowCount = 0;
    int questionsPerAttempt = 0;
    try {
        {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral("select Count(*) as C from   test_quests_to tqt left join test_quests tq on "
                                    "tqt.id_test_quests=tq.id where  tq.id_test=:id_test and tqt.id_account=:id_account "
                                    "and tq.next_release is null"));
            SetInt(q, QStringLiteral("id_test"), TestId);
            SetInt(q, QStringLiteral("id_account"), AccountId);
            q.Open();
            if (q.FieldByName(QStringLiteral("C"))->AsInteger() != 0)
                return 0;
        }
        std::vector<int> groups;
        {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral("select distinct gr_num from   test_quests where  id_test=:id_test and "
                                    "next_release is null order by gr_num"));
            SetInt(q, QStringLiteral("id_test"), TestId);
            q.Open();
            for (; !q.Eof(); q.Next())
                groups.push_back(q.FieldByName(QStringLiteral("gr_num"))->AsInteger());
        }
        RandomSource& random = RandomSource::the();
        random.Randomize();
        for (int group : groups) {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral("select id from   test_quests where  id_test=:id_test and gr_num=:gr_num and "
                                    "next_release is null"));
            SetInt(q, QStringLiteral("id_test"), TestId);
            SetInt(q, QStringLiteral("gr_num"), group);
            q.Open();
            std::vector<int> left;
            for (; !q.Eof(); q.Next())
                left.push_back(q.FieldByName(QStringLiteral("id"))->AsInteger());
            std::vector<int> order;
            while (!left.empty()) {
                const int index = random.Random(static_cast<int>(left.size()));
                order.push_back(left[static_cast<std::size_t>(index)]);
                left.resize(static_cast<std::size_t>(DeleteIntArrayItem(left, index) - 1));
            }
            drawn.push_back(std::move(order));
        }
        {
            TADOQuery q(&Conn);
            q.SetSQL(QStringLiteral("select qcount, try_count from   tests where  id=:id_test"));
            SetInt(q, QStringLiteral("id_test"), TestId);
            q.Open();
            if (q.IsEmpty())
                throw LoadFailure("Тест не найден.");
            questionsPerAttempt = q.FieldByName(QStringLiteral("qcount"))->AsInteger();
            rowCount = static_cast<qint64>(questionsPerAttempt) * q.FieldByName(QStringLiteral("try_count"))->AsInteger();
        }
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(Text(e));
        return -1;
    }

    TADOCommand insert(&Conn);
    insert.SetCommandText(QStringLiteral("INSERT INTO test_quests_to(id_test_quests, id_account, try_num) "
                                         "VALUES(:id_test_quests, :id_account, :try_num) "));
    try {
        Conn.BeginTrans();
    } catch (const std::exception& e) {
        Dialogs().ShowMessage(Text(e));
        return -1;
    }
    try {
        if (rowCount > 0 && drawn.empty())
            throw LoadFailure("В тесте нет ни одного вопроса: варианты не составлены.");
        std::size_t g = 0;
        std::vector<std::size_t> cursor(drawn.size(), 0);
        int attempt = 1;
        for (qint64 j = 0; j < rowCount; ++j) {
            // Every group has at least one id: a group number comes from an existing question.
            insert.Parameters.ParamByName(QStringLiteral("id_test_quests")).SetInteger(drawn[g][cursor[g]]);
            insert.Parameters.ParamByName(QStringLiteral("id_account")).SetInteger(AccountId);
            insert.Parameters.ParamByName(QStringLiteral("try_num")).SetInteger(attempt);
            insert.Execute();
            if ((j + 1) % questionsPerAttempt == 0)
                ++attempt;
            if (++cursor[g] == drawn[g].size())
                cursor[g] = 0;
            if (++g == drawn.size())
                g = 0;
        }
        Conn.CommitTrans();
    } catch (const std::exception& e) {
        Conn.RollbackTrans();
        Dialogs().ShowMessage(Text(e));
        return -1;
    }
    return 1;
}

int NextTryNum(TADOConnection& Conn, int TestId, int AccountId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral("select case when Max(try_num) is null then 0 else Max(try_num) end as TN from   "
                            "log_test_passing where  id_test=:id_test and id_account=:id_account "));
    SetInt(q, QStringLiteral("id_test"), TestId);
    SetInt(q, QStringLiteral("id_account"), AccountId);
    q.Open();
    return q.FieldByName(QStringLiteral("TN"))->AsInteger() + 1;
}

bool LoadTest(TKVRTest& Test, TADOConnection& Conn, int TestId, int AccountId, int TryNum, bool LogPassing)
{
    if (Test.QuestionCount() > 0)
        Test.ClearQuestions();
    Test.EnableTimer(false);
    try {
        LoadTestRows(Test, Conn, TestId, AccountId, TryNum, LogPassing);
    } catch (const std::exception&) {
        // Nothing of a failed load stays on the screen.
        if (Test.QuestionCount() > 0)
            Test.ClearQuestions();
        ShowChange(*Test.Questions());
        return false;
    }
    ShowChange(*Test.Questions());
    return true;
}

bool LoadQuestion(TKVRQuestion& Q, TADOConnection& Conn, int QuestionId, bool HideCorrect)
{
    try {
        TADOQuery row(&Conn);
        row.SetSQL(QStringLiteral("SELECT * FROM test_quests WHERE id=:id"));
        SetInt(row, QStringLiteral("id"), QuestionId);
        row.Open();
        if (row.IsEmpty())
            return false;
        Q.MultipleChoice = true;
        Q.SetLeft(8);
        Q.SetTitle(QStringLiteral("Вопрос"));
        Q.SetGroupNum(row.FieldByName(QStringLiteral("gr_num"))->AsInteger());
        Q.QuestionId = QuestionId;
        LoadQuestionText(Q, Conn, row.FieldByName(QStringLiteral("qtext"))->AsString());
        LoadAnswers(Q, Conn, !HideCorrect);
    } catch (const std::exception&) {
        return false;
    }
    ShowChange(Q);
    return true;
}

QString TestResultText(int Score, int Mark)
{
    return QStringLiteral("Результат прохождения теста: ") + QString::number(Score)
           + PluralForm(Score, QStringLiteral(" балл; балла; баллов"))
           + QStringLiteral(" из 100 возможных, что эквивалентно оценке \"") + QString::number(Mark)
           + QStringLiteral("\".");
}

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

    LoadTest(Test, Conn, TestId, AccountId, TryNum, false);
    try {
        TADOQuery q(&Conn);
        q.SetSQL(AcadDif ? QStringLiteral("SELECT taf.id_answer FROM test_answers_from taf join test_to_ad ttad on "
                                          "taf.id_test_to_ad=ttad.id WHERE ttad.id_test=:id_test and "
                                          "taf.id_account=:id_account and taf.try_num=:try_num")
                         : QStringLiteral("SELECT taf.id_answer FROM test_answers_from taf join test_to tt on "
                                          "taf.id_test_to=tt.id WHERE tt.id_test=:id_test and "
                                          "taf.id_account=:id_account and taf.try_num=:try_num"));
        SetInt(q, QStringLiteral("id_test"), TestId);
        SetInt(q, QStringLiteral("id_account"), AccountId);
        SetInt(q, QStringLiteral("try_num"), TryNum);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            if (TKVRAnswer* answer = Test.FindAnswerById(q.FieldByName(QStringLiteral("id_answer"))->AsInteger()))
                answer->SetChecked(true);
        }
    } catch (const std::exception&) {
        // The answers stay as they are.
    }
    const auto score = static_cast<int>(ComputeTestScore(Test));
    const int mark = ScoreToMark(score);

    if (info)
        info->Close();
    Dialogs().ShowMessage(TestResultText(score, mark));
    return true;
}

} // namespace ortelan
