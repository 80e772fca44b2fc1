#include "Transaction.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <random>
#include <thread>

namespace ortelan {
namespace {

// A way back that keeps bringing back a connection that keeps dropping the same transaction gives up
// after this many reconnections.
constexpr int kWaysBack = 3;

void DefaultPause(int Retry)
{
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> ms(10, 50 * Retry + 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms(engine)));
}

bool HasError(const std::exception& E, std::initializer_list<int> Numbers)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    if (db == nullptr)
        return false;
    const auto among = [&](int n) { return std::find(Numbers.begin(), Numbers.end(), n) != Numbers.end(); };
    return among(db->NativeError())
           || std::any_of(db->Records().begin(), db->Records().end(), [&](const TADOErrorRecord& r) { return among(r.NativeError); });
}

// The server ended a statement that ran past the session's max_statement_time.
constexpr int kStatementTimeout = 1969;

TTransactionPause& Pause()
{
    static TTransactionPause pause;
    return pause;
}

} // namespace

void SetTransactionPause(TTransactionPause Pause_)
{
    Pause() = std::move(Pause_);
}

bool IsTransactionConflict(const std::exception& E)
{
    return HasError(E, {1213, 1205, kStatementTimeout});
}

void RunTransaction(TADOConnection& Conn, const TTransactionStatements& Statements, const TTransactionOptions& Options)
{
    if (Conn.InTransaction()) {
        Statements(Conn);
        return;
    }
    int conflicts = 0;
    int waysBack = 0;
    for (;;) {
        bool committing = false;
        try {
            // A connection found lost here takes the way back by itself: nothing has run yet.
            Conn.BeginTrans();
            // A read committed transaction locks the rows it finds and no range around a row it does not
            // find: desks that store rows side by side (a class finishing one test) do not wait on each
            // other's gaps, and their inserts do not end each other as deadlock victims.
            Conn.Execute(QStringLiteral(R"(
                SET TRANSACTION ISOLATION LEVEL READ COMMITTED)"));
            Statements(Conn);
            committing = true;
            Conn.CommitTrans();
            return;
        } catch (const EDatabaseError& e) {
            Conn.RollbackTrans();
            // A COMMIT the server stopped may have been carried out: it is not run again blindly.
            const bool conflict = IsTransactionConflict(e) && !(committing && HasError(e, {kStatementTimeout}));
            if (conflict && ++conflicts < Options.Attempts) {
                if (const TTransactionPause& pause = Pause())
                    pause(conflicts);
                else
                    DefaultPause(conflicts);
                continue;
            }
            if (!e.ConnectionLost() || e.ReconnectRefused())
                throw;
            // The COMMIT may have been carried out before its answer was lost: run again only when the
            // database says it was not stored.
            if (committing && !Options.WasStored)
                throw;
            if (++waysBack > kWaysBack || !Conn.TakeWayBack(e))
                throw;
            if (committing && Options.WasStored(Conn))
                return;
        } catch (...) {
            Conn.RollbackTrans();
            throw;
        }
    }
}

} // namespace ortelan
