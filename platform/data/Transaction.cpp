#include "Transaction.h"

#include <chrono>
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
    const auto* db = dynamic_cast<const EDatabaseError*>(&E);
    if (db == nullptr)
        return false;
    for (const TADOErrorRecord& r : db->Records())
        if (r.NativeError == 1213 || r.NativeError == 1205)
            return true;
    return db->NativeError() == 1213 || db->NativeError() == 1205;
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
            if (IsTransactionConflict(e) && ++conflicts < Options.Attempts) {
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
