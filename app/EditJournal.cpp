#include "EditJournal.h"

#include "platform/data/ADODB.h"

#include <set>

namespace ortelan {
namespace {

// A question as the user is told about it: its text on one line (picture marks and breaks as blanks),
// cut after 60 characters, in guillemets.
QString QuestionName(const QString& Text)
{
    QString line;
    for (const QChar c : Text)
        line += c.unicode() < 0x20 ? QChar(u' ') : c;
    line = line.simplified();
    if (line.size() > 60)
        line = line.left(60).trimmed() + QStringLiteral("…");
    return QStringLiteral("«%1»").arg(line);
}

} // namespace

bool IsCurrentQuestion(TADOConnection& Conn, int TestId, int QuestionId)
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select count(*) as n
        from test_quests
        where id=:id and id_test=:id_test and next_release is null)"));
    SetInt(q.Parameters, QStringLiteral("id"), QuestionId);
    SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
    q.Open();
    return q.FieldByName(QStringLiteral("n"))->AsInteger() > 0;
}

void DeleteQuestionRow(TADOConnection& Conn, int QuestionId)
{
    TADOCommand cmd(&Conn);
    cmd.SetCommandText(QStringLiteral(R"(
        DELETE FROM test_quests
        WHERE id=:id)"));
    SetInt(cmd.Parameters, QStringLiteral("id"), QuestionId);
    cmd.Execute();
}

void TEditJournal::Stored(TQuestionRows Rows, int QuestionId, int ReplacedId)
{
    TStep step;
    step.QuestionId = QuestionId;
    step.ReplacedId = ReplacedId;
    step.Rows = std::move(Rows);
    FSteps.push_back(std::move(step));
}

void TEditJournal::Deleted(int QuestionId, const QString& Text)
{
    TStep step;
    step.Delete = true;
    step.QuestionId = QuestionId;
    step.Text = Text;
    FSteps.push_back(std::move(step));
}

TEditJournal::TReplay TEditJournal::Replay(TADOConnection& Conn, int TestId)
{
    TReplay out;
    std::vector<TStep> kept;
    // Ids the window's own stores got in the lost transaction; those not in NewIds were not kept.
    std::set<int> own;
    // Each question named once, by the first step of its chain: an own id -> the question it began as.
    std::map<int, int> chainOf;
    std::set<int> named;
    // The id a step's question has now; 0 when it is gone or was changed by another user meanwhile.
    const auto now = [&](int Id) {
        if (own.count(Id) > 0) {
            const auto it = out.NewIds.find(Id);
            return it == out.NewIds.end() ? 0 : it->second;
        }
        return IsCurrentQuestion(Conn, TestId, Id) ? Id : 0;
    };
    const auto chain = [&](int Id) {
        const auto it = chainOf.find(Id);
        return it == chainOf.end() ? Id : it->second;
    };
    for (const TStep& step : FSteps) {
        const int target = step.Delete ? step.QuestionId : step.ReplacedId;
        const int root = target == -1 ? step.QuestionId : chain(target);
        if (!step.Delete) {
            own.insert(step.QuestionId);
            chainOf[step.QuestionId] = root;
        }
        const int current = target == -1 ? -1 : now(target);
        if (current == 0) {
            if (named.insert(root).second)
                out.NotKept << (step.Delete ? QStringLiteral("удаление вопроса %1") : QStringLiteral("изменение вопроса %1"))
                                   .arg(QuestionName(step.Delete ? step.Text : step.Rows.Text));
            continue;
        }
        TStep again = step;
        if (step.Delete) {
            DeleteQuestionRow(Conn, current);
            again.QuestionId = current;
        } else {
            again.ReplacedId = current;
            again.QuestionId = SaveQuestion(step.Rows, Conn, TestId, current);
            out.NewIds[step.QuestionId] = again.QuestionId;
        }
        kept.push_back(std::move(again));
    }
    FSteps = std::move(kept);
    return out;
}

bool TEditJournal::Committed(TADOConnection& Conn, int TestId) const
{
    TADOQuery q(&Conn);
    q.SetSQL(QStringLiteral(R"(
        select id
        from test_quests
        where id_test=:id_test)"));
    SetInt(q.Parameters, QStringLiteral("id_test"), TestId);
    q.Open();
    std::set<int> there;
    for (; !q.Eof(); q.Next())
        there.insert(q.FieldByName(QStringLiteral("id"))->AsInteger());
    // What the steps leave: a question stored and not deleted later is there, a deleted one is not.
    std::map<int, bool> left;
    for (const TStep& step : FSteps)
        left[step.QuestionId] = !step.Delete;
    for (const auto& [id, present] : left)
        if ((there.count(id) > 0) != present)
            return false;
    return true;
}

} // namespace ortelan
