#pragma once
// What an edit-test window stored in its transaction, step by step: each question it stored (its rows,
// kept apart from the widgets) and each question it deleted. A session that is lost takes its transaction
// with it; the window then stores the same steps again, in order, in the transaction of its new session,
// so that the user loses none of them.
//
// A step goes again only over the test as the window left it: a question that a step replaces or deletes
// must still be current. One that another user changed or deleted meanwhile is left as that user left it,
// and the step, with the steps that build on it, is named as not kept.
#include "engine/TestStorage.h"

#include <QStringList>

#include <map>
#include <vector>

namespace ortelan {

class TADOConnection;

// True when QuestionId is a current question of test TestId (there, neither replaced nor deleted), as
// Conn reads it now. Failures throw.
[[nodiscard]] bool IsCurrentQuestion(TADOConnection& Conn, int TestId, int QuestionId);
// Deletes the question row QuestionId alone: its answers, pictures and earlier releases stay.
void DeleteQuestionRow(TADOConnection& Conn, int QuestionId);

class TEditJournal {
public:
    // Rows stored as the question QuestionId, replacing ReplacedId (-1: a new question).
    void Stored(TQuestionRows Rows, int QuestionId, int ReplacedId);
    // The question QuestionId, whose text is Text, deleted.
    void Deleted(int QuestionId, const QString& Text);

    struct TReplay {
        std::map<int, int> NewIds; // a question id of the lost transaction -> the id of its rows now
        QStringList NotKept;       // what another user's changes left out, as the user is told
    };
    // Stores every step again in Conn's transaction (test TestId, edit lock held). Failures throw and
    // leave the journal as it was; otherwise the journal holds the steps as they are stored now.
    TReplay Replay(TADOConnection& Conn, int TestId);
    // On a new session after a COMMIT whose answer was lost: true when the database holds what the steps
    // stored (every question stored is there, every one deleted is gone). Failures throw.
    [[nodiscard]] bool Committed(TADOConnection& Conn, int TestId) const;

private:
    struct TStep {
        bool Delete = false;
        int QuestionId = 0;  // stored as, or deleted
        int ReplacedId = -1; // a store's: the question it replaced
        QString Text;        // a deletion's: the deleted question's text
        TQuestionRows Rows;  // a store's
    };
    std::vector<TStep> FSteps;
};

} // namespace ortelan
