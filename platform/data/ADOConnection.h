#pragma once
// The database connection, shaped like the class library's ADO connection: a connection string,
// Open with the user name and password, Close, Connected, transactions, the errors of the last
// failed operation, and the command timeout that every command and query on it uses. Whatever waits for
// the server runs through the hook of ServerWait.h.
#include "DbError.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace ortelan {

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection() noexcept;
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    // The string as the program set it (ADO form or plain ODBC). It never receives the password
    // given to Open, so reading it back for later reconnections is safe.
    [[nodiscard]] const QString& ConnectionString() const { return connectionString_; }
    void SetConnectionString(const QString& s) { connectionString_ = s; }

    // Seconds a statement may run on the server (0: no limit). Default 30. The driver ignores
    // ODBC's query timeout, so the session's max_statement_time carries it. A server or network that
    // stops answering is bounded by the driver's read and write timeouts, which Open sets to one second
    // more (so that a statement the server stops itself fails as such, not as a lost connection); they
    // hold for the life of the connection, so set this before Open. A statement that times out so
    // fails as a lost connection, and the connection is closed.
    [[nodiscard]] int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    // Seconds a statement may wait for a lock another session holds (a row, a table, a named lock):
    // half the command timeout (the server's own 50 for no limit), so that a wait ends as a lock wait
    // (error 1205, which a transaction runs again) well before the statement's bound would end it as a
    // statement that ran too long. The session's innodb_lock_wait_timeout and lock_wait_timeout follow it
    // together with the statement limit; a wait for a named lock (GET_LOCK) takes it as its bound.
    // A limit set with SetWaitLimit shortens it further.
    [[nodiscard]] int LockWaitTimeout() const
    {
        const int half = commandTimeout_ > 0 ? commandTimeout_ / 2 : 50;
        return waitLimit_ > 0 ? std::min(half, waitLimit_) : half;
    }
    // Seconds at most that the next statements may wait for a lock (0: no limit beyond LockWaitTimeout's
    // own): what is left of a deadline that several runs of one transaction share. The session's statement
    // limit follows it, at twice the lock wait, so that a lock not got is told as such; the driver's read
    // timeout stays as Open set it.
    void SetWaitLimit(int Seconds) { waitLimit_ = std::max(0, Seconds); }
    // Seconds a connect may take, the server's greeting included. Default 15.
    [[nodiscard]] int ConnectionTimeout() const { return connectionTimeout_; }
    void SetConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }
    // Seconds of silence after which the server ends a session of this connection (its wait_timeout;
    // 0: the server's own, hours). Set at every open, reconnections included: a session the program left
    // (closed, killed or cut off, even mid-transaction) ends on the server soon, frees the rows it held and
    // can no longer commit. Whoever sets it keeps a quiet connection alive meanwhile.
    [[nodiscard]] int IdleLimit() const { return idleLimit_; }
    void SetIdleLimit(int Seconds) { idleLimit_ = std::max(0, Seconds); }

    // Opens the connection; nothing happens when it is open already. The user name and password
    // are added to the ODBC string braced (any '}' doubled), used for this call only and wiped.
    // After connecting the session's sql_mode becomes NO_ENGINE_SUBSTITUTION.
    // A session this connection lost without ending it (a link that stalled, a server that stopped
    // answering) may still live on the server, with its open transaction, its locks and whatever it
    // was last sent: before the new session serves anything, that session is ended on the server and
    // Open waits until it is gone, so nothing it held can land or block later. Each session holds a
    // named lock of its own by which it is known again (a connection id alone may belong to another
    // client after a restart of the server). When the old session cannot be ended within the connect
    // bound, Open fails as a lost connection.
    // Throws EDatabaseError; Errors() then holds the driver's diagnostics.
    void Open(const QString& userId, const QString& password);
    void Open(); // with whatever credentials the connection string holds
    // Disconnects; a pending transaction is rolled back. Never throws.
    void Close() noexcept;
    [[nodiscard]] bool Connected() const { return dbc_ != nullptr && connected_; }
    // The last session ended because a statement found the server lost (gone, or not answering within
    // the bound); false again once the connection is opened or closed by its owner.
    [[nodiscard]] bool SessionLost() const { return sessionLost_; }
    // The name of the lock by which the server knows the open session; empty when closed (or when the
    // server refused the lock). Whoever keeps it can end that session later, from another session.
    [[nodiscard]] const QString& SessionLock() const { return sessionLock_; }
    // Ends on the server the session that holds the lock named Lock, when one does (by this program's
    // database user), and waits until it is gone, within the connect bound: its open transaction is
    // rolled back, and nothing it was sent can land any more. True when no session holds it now (nor
    // ever did; this connection's own session is never ended); false when it is still held at the bound.
    // Throws EDatabaseError when a statement fails or the server refuses to end that session.
    bool EndSessionHolding(const QString& Lock);

    // Transactions: one level, as the driver offers. BeginTrans throws when one is running.
    int BeginTrans();
    // A COMMIT whose answer is lost (the connection lost under it) fails with CommitUnknown set: it may
    // have been carried out.
    void CommitTrans();
    // Rolls back and leaves the transaction; does nothing outside one. Never throws: a failure
    // is recorded in Errors().
    void RollbackTrans() noexcept;
    [[nodiscard]] bool InTransaction() const { return inTransaction_; }

    // The diagnostics of the last open and of the last failed statement on this connection (ADO's
    // Errors collection): cleared when an open or a statement starts. A successful open that
    // returned warnings leaves them here.
    [[nodiscard]] const std::vector<TADOErrorRecord>& Errors() const { return errors_; }

    // Runs one statement without parameters and returns the number of rows it changed.
    int Execute(const QString& sql);

    // The way back after a lost connection. When a statement (a query's open, a command, Execute,
    // BeginTrans) fails because the connection to the server was lost and no transaction is running,
    // the handler is asked once; when it returns true with the connection open, the statement runs
    // once more; when it returns false the failure goes on marked ReconnectRefused (the handler has
    // told the user). Inside a transaction the failure goes to the caller, who rolls back: what the
    // transaction did before is gone with the session. The handler is never asked while it runs, so
    // a probe of its own simply fails. Danger: a statement lost while the server ran it may have
    // been carried out; callers whose statement must not run twice keep it inside a transaction.
    using TConnectionLostHandler = std::function<bool(TADOConnection&)>;
    void SetOnConnectionLost(TConnectionLostHandler Handler) { onConnectionLost_ = std::move(Handler); }
    // While it lives, statements on the connection never ask the handler: a connection check's own
    // probe must fail plainly, not start a second check inside the first.
    class TWithoutWayBack {
    public:
        explicit TWithoutWayBack(TADOConnection& Conn) : conn_(Conn), was_(Conn.inConnectionLostHandler_)
        {
            conn_.inConnectionLostHandler_ = true;
        }
        ~TWithoutWayBack() { conn_.inConnectionLostHandler_ = was_; }
        TWithoutWayBack(const TWithoutWayBack&) = delete;
        TWithoutWayBack& operator=(const TWithoutWayBack&) = delete;

    private:
        TADOConnection& conn_;
        bool was_;
    };
    // Asks the handler about E's failure as a statement outside a transaction would (RunTransaction,
    // after its rollback): true when the connection is back and the statements may start again.
    bool TakeWayBack(const EDatabaseError& E) { return Recovered(E); }
    // Runs Statement under the rule above (for the layer's commands and queries).
    template <class F>
    decltype(auto) Recovering(F&& Statement)
    {
        try {
            return Statement();
        } catch (const EDatabaseError& e) {
            LeaveIfLost(e);
            if (!Recovered(e))
                throw;
        }
        try {
            return Statement();
        } catch (const EDatabaseError& e) {
            LeaveIfLost(e);
            throw;
        }
    }

    // For the layer's commands and queries: the ODBC connection handle, throwing when closed.
    [[nodiscard]] void* Handle() const;
    // For the layer's commands and queries: makes the session's statement time limit and lock waits
    // follow CommandTimeout (LockWaitTimeout) before a statement runs.
    void ApplyCommandTimeout();
    // Records a failure of an operation on this connection into Errors().
    void RecordErrors(const std::vector<TADOErrorRecord>& records) { errors_ = records; }
    void ClearErrors() { errors_.clear(); }

private:
    // A session that lost its server (or timed out on it) cannot serve another statement: its handle
    // is let go, so Connected() tells the truth and the next statement fails at once. A running
    // transaction stays marked until the caller rolls it back, so nothing runs again outside it.
    void LeaveIfLost(const EDatabaseError& E) noexcept;
    // Asks the lost-connection handler about E's failure; true when the statement may run again.
    bool Recovered(const EDatabaseError& E);
    int ExecuteOnce(const QString& sql);
    void BeginTransOnce();
    void OpenWith(const QString& userId, const QString& password, bool withCredentials);
    // OpenWith's work with the server, as one wait (ServerWait.h), with the ODBC string to connect with
    // (wiped once used).
    void Connect(QByteArray& OdbcString, const QString& Password);
    void AutocommitOn(void* Dbc) noexcept;
    // After connecting: ends the session lost before (EndLostSession) and marks this one (MarkSession).
    void EndLostSession();
    void MarkSession();
    void FreeHandle() noexcept;

    QString connectionString_;
    int commandTimeout_ = 30;
    int connectionTimeout_ = 15;
    int idleLimit_ = 0;
    void* dbc_ = nullptr; // SQLHDBC
    bool connected_ = false;
    bool inTransaction_ = false;
    bool sessionLost_ = false;
    int waitLimit_ = 0;
    int appliedTimeout_ = -1;  // the session's max_statement_time as last set; -1 unknown
    int appliedLockWait_ = -1; // its lock waits as last set
    QString sessionLock_;     // the name of the lock the open session holds; empty: none
    QString lostSessionLock_; // the lock of a session lost without being ended; empty: none
    std::vector<TADOErrorRecord> errors_;
    TConnectionLostHandler onConnectionLost_;
    bool inConnectionLostHandler_ = false;
};

// Rolls the connection's transaction back unless Commit ran (begins it on construction).
class TADOTransaction {
public:
    explicit TADOTransaction(TADOConnection& conn);
    ~TADOTransaction() noexcept;
    TADOTransaction(const TADOTransaction&) = delete;
    TADOTransaction& operator=(const TADOTransaction&) = delete;
    void Commit();
    void Rollback() noexcept;

private:
    TADOConnection& conn_;
    bool open_ = true;
};

} // namespace ortelan
