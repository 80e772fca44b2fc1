#include "Transaction.h"

#include "platform/system/SecretSettings.h"
#include "platform/system/SysErrLog.h"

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

int TransactionDeadlineMs(const TADOConnection& Conn)
{
    return Conn.CommandTimeout() > 0 ? Conn.CommandTimeout() * 1500 : 0;
}

TUnknownCommit::TAnswer TUnknownCommit::Ask(TADOConnection& Conn)
{
    if (!wasStored_)
        return TAnswer::NotStored;
    if (!Conn.Connected())
        return TAnswer::Unknown;
    try {
        const TADOConnection::TWithoutWayBack plain(Conn);
        const bool stored = wasStored_(Conn);
        wasStored_ = nullptr;
        return stored ? TAnswer::Stored : TAnswer::NotStored;
    } catch (const std::exception& e) {
        // Whatever kept the question from its answer (a lost server, a lock wait, a statement past its
        // bound) tells nothing about the COMMIT: it stays to be asked again.
        AppendSysErrLog(QStringLiteral("TUnknownCommit.Ask"), WithoutSecrets(QString::fromUtf8(e.what())));
        return TAnswer::Unknown;
    }
}

void RunTransaction(TADOConnection& Conn, const TTransactionStatements& Statements, const TTransactionOptions& Options)
{
    if (Conn.InTransaction()) {
        Statements(Conn);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const int deadlineMs = TransactionDeadlineMs(Conn);
    // Starts again after a way back that reached the server: the time the user spent at its prompts is
    // not the transaction's.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    const auto msLeft = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    };
    // Every run's lock waits end about the deadline (what is left of it in whole seconds, rounded up); the
    // connection's own bounds come back afterwards.
    struct WaitLimit {
        TADOConnection& conn;
        ~WaitLimit() { conn.SetWaitLimit(0); }
    } limit{Conn};
    int conflicts = 0;
    int waysBack = 0;
    for (;;) {
        bool committing = false;
        if (deadlineMs > 0)
            Conn.SetWaitLimit(static_cast<int>(std::max<long long>(1, (msLeft() + 999) / 1000)));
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
            // A run again starts only with half a second of the deadline left at least.
            const bool timeLeft = deadlineMs <= 0 || msLeft() >= 500;
            if (conflict && ++conflicts < Options.Attempts && timeLeft) {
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
            deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
            if (committing) {
                bool stored = false;
                try {
                    stored = Options.WasStored(Conn);
                } catch (const EDatabaseError& failed) {
                    // Lost again before the answer, or the question met a lock or its bound: the question
                    // told nothing, so the COMMIT is still neither stored nor not.
                    failed.SetCommitUnknown();
                    throw;
                } catch (const std::exception& failed) {
                    // Whatever else kept the question from its answer tells nothing either: the COMMIT's own
                    // failure goes on, unknown.
                    AppendSysErrLog(QStringLiteral("RunTransaction"), WithoutSecrets(QString::fromUtf8(failed.what())));
                    e.SetCommitUnknown();
                    throw e;
                }
                if (stored)
                    return;
            }
        } catch (...) {
            Conn.RollbackTrans();
            throw;
        }
    }
}

} // namespace ortelan
