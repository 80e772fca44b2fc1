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
    // Runs in all when the server keeps ending the transaction as a deadlock victim or a lock wait: with
    // waits bounded by half the command timeout, a row another session holds for twice the statement's
    // bound is still waited for.
    int Attempts = 5;
    // Asked on the reconnected session when the answer to the COMMIT was lost: true when what the
    // statements stored is in the database. Without it such a failure goes to the caller.
    std::function<bool(TADOConnection&)> WasStored;
};

void RunTransaction(TADOConnection& Conn, const TTransactionStatements& Statements,
                    const TTransactionOptions& Options = {});

// E is an EDatabaseError by which the server ended a transaction, or a statement of it, that may simply
// run again: a deadlock (1213), a lock wait timeout (1205) or a statement that ran past its bound (1969).
[[nodiscard]] bool IsTransactionConflict(const std::exception& E);

// The pause before a run again after a conflict; Retry counts the conflicts so far (1, 2, ...).
// The default sleeps a random 10 to 50 * Retry + 10 ms (a thread's own generator: desks that
// collided do not collide again in step). Tests install their own; nullptr restores the default.
using TTransactionPause = std::function<void(int Retry)>;
void SetTransactionPause(TTransactionPause Pause);

} // namespace ortelan
