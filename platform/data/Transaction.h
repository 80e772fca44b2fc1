#pragma once
// RunTransaction: the one way the program runs a transaction. The caller hands its statements as a
// callable; the routine begins the transaction, runs them, commits, and runs them all again from the
// first when the server ended the transaction:
//   - as a deadlock victim (1213), by a lock wait timeout (1205; the caller's own bounded waits, a named
//     lock not got in time, say the same) or by a statement that ran past the session's bound before the
//     COMMIT (1969: a wait is bounded below it, yet several waits of one statement may add up): rolled
//     back, a short random pause, again, up to Attempts runs in all;
//   - with the connection lost: rolled back (the server did it already), the connection's way back
//     (TADOConnection::SetOnConnectionLost, with its prompts) and, once the server answers, again on the
//     new session; when the way back is refused the failure goes on marked ReconnectRefused;
//   - with the answer to the COMMIT lost: nothing is run again blindly; with WasStored the routine asks
//     the database (after the way back) whether the transaction was stored, else the failure goes on.
//     A failure that leaves it unknown (no way back, or the question itself lost the server) is marked
//     CommitUnknown: the caller keeps WasStored in a TUnknownCommit and asks it on a later session.
// The runs share one deadline of one and a half statement bounds (the connection's command timeout) from
// the first: a run again starts only before it, and the lock waits of a run end about it (in whole
// seconds), so a row another session keeps is told within about that time however many runs it took.
// Every other failure rolls back and goes to the caller as it is. The transaction reads committed rows
// (no range locks: a locking read that finds no row locks nothing).
//
//   RunTransaction(Conn, [&](TADOConnection& C) {
//       TADOCommand insert(&C);  ...  insert.Execute();
//       id = GetLastInsertId(C);   // the same session as the insert: the run starts over with it
//   });
//
// The statements may run several times: they keep nothing of an ended run (reset what they collect at
// their start) and show no box. Called while Conn already runs a transaction, the statements simply
// run inside it: its owner runs it again.
#include "ADOConnection.h"

#include <exception>
#include <functional>

namespace ortelan {

using TTransactionStatements = std::function<void(TADOConnection&)>;

struct TTransactionOptions {
    // Runs in all, at most, when the server keeps ending the transaction as a deadlock victim or a lock
    // wait; the shared deadline ends them sooner.
    int Attempts = 5;
    // Asked on the reconnected session when the answer to the COMMIT was lost: true when what the
    // statements stored is in the database. Without it such a failure goes to the caller.
    std::function<bool(TADOConnection&)> WasStored;
};

void RunTransaction(TADOConnection& Conn, const TTransactionStatements& Statements,
                    const TTransactionOptions& Options = {});

// The deadline that the runs of one transaction share, in milliseconds from its first run: one and a half
// times the command timeout; 0 (none) without a command timeout.
[[nodiscard]] int TransactionDeadlineMs(const TADOConnection& Conn);

// What a COMMIT whose answer was lost leaves to be learnt, kept by whoever waits for the answer (a window,
// the finished attempt) until a session has given it. The question is only asked on a connection that is
// open again: its open ended the session that sent the COMMIT on the server first, so what the database
// answers can no longer change. Typical use:
//
//   catch (const std::exception& e) {
//       if (IsCommitUnknown(e)) FUnknown = TUnknownCommit(WasStored);   // tell the user: not known yet
//   }
//   ...at the next action, once the connection is open again:
//   switch (FUnknown.Ask(Conn)) { case Stored: ...done; case NotStored: ...store; case Unknown: ...wait }
class TUnknownCommit {
public:
    enum class TAnswer { Unknown, Stored, NotStored };

    TUnknownCommit() = default;
    explicit TUnknownCommit(std::function<bool(TADOConnection&)> WasStored) : wasStored_(std::move(WasStored)) {}

    // True while the question waits for its answer.
    [[nodiscard]] bool Pending() const { return static_cast<bool>(wasStored_); }
    // Asks Conn, without its way back, when Conn is open: Stored or NotStored, and the question is
    // answered for good. Unknown (still pending) while Conn is closed or when the question fails in any
    // way (a lost server, a lock wait, a statement past its bound: the failure goes to the error log).
    // NotStored when nothing is pending.
    TAnswer Ask(TADOConnection& Conn);

private:
    std::function<bool(TADOConnection&)> wasStored_;
};

// E is an EDatabaseError by which the server ended a transaction, or a statement of it, that may simply
// run again: a deadlock (1213), a lock wait timeout (1205) or a statement that ran past its bound (1969).
[[nodiscard]] bool IsTransactionConflict(const std::exception& E);

// The pause before a run again after a conflict; Retry counts the conflicts so far (1, 2, ...).
// The default sleeps a random 10 to 50 * Retry + 10 ms (a thread's own generator: desks that
// collided do not collide again in step). Tests install their own; nullptr restores the default.
using TTransactionPause = std::function<void(int Retry)>;
void SetTransactionPause(TTransactionPause Pause);

} // namespace ortelan
