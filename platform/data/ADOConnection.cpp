#include "ADOConnection.h"

#include "ADOQuery.h"
#include "ConnectionString.h"
#include "OdbcCall.h"
#include "ServerWait.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <string.h>

namespace ortelan {
namespace {

// Removes the password from a diagnostic text, should a driver ever echo it.
void Scrub(std::vector<TADOErrorRecord>& records, const QString& password)
{
    if (password.size() < 3)
        return;
    for (auto& r : records)
        r.Description.replace(password, QStringLiteral("***"));
}

} // namespace

TADOConnection::TADOConnection() = default;

TADOConnection::~TADOConnection() noexcept
{
    Close();
}

void* TADOConnection::Handle() const
{
    if (!Connected())
        throw EDatabaseError(QStringLiteral("[ODBC] Connection not open"), QStringLiteral("08003"));
    return dbc_;
}

void TADOConnection::Open()
{
    OpenWith({}, {}, false);
}

void TADOConnection::Open(const QString& userId, const QString& password)
{
    OpenWith(userId, password, true);
}

void TADOConnection::OpenWith(const QString& userId, const QString& password, bool withCredentials)
{
    if (Connected())
        return;
    errors_.clear();
    FreeHandle();

    QByteArray connect;
    try {
        QString odbc = BuildDriverConnectString(connectionString_, userId, password, withCredentials);
        // The MariaDB driver bounds its connect by its own keyword only; the login timeout attribute
        // below is what other drivers read.
        if (connectionTimeout_ > 0 && !odbc.contains(QLatin1String("CONN_TIMEOUT="), Qt::CaseInsensitive))
            odbc += QStringLiteral("CONN_TIMEOUT=%1;").arg(connectionTimeout_);
        odbc += NetworkTimeouts(odbc, commandTimeout_);
        connect = odbc.toUtf8();
        odbc.fill(QLatin1Char(' '));
    } catch (const EDatabaseError& e) {
        errors_ = e.Records();
        throw;
    }

    // Wiped whichever way the open ends, the hook's own failure included.
    struct Wipe {
        QByteArray& text;
        ~Wipe()
        {
            if (!text.isEmpty())
                explicit_bzero(text.data(), static_cast<size_t>(text.size()));
        }
    } wipe{connect};
    // The connect, the session's settings and the end of a session lost before are one wait.
    WaitingForServer([&] { Connect(connect, password); });
}

void TADOConnection::Connect(QByteArray& connect, const QString& password)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    try {
        const SQLHENV env = odbc::Env();
        ODBC_CHECK(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env);
        dbc_ = dbc;
        ODBC_CHECK(SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(connectionTimeout_)), 0),
                   SQL_HANDLE_DBC, dbc);
        const SQLRETURN rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                              static_cast<SQLSMALLINT>(connect.size()), nullptr, 0, nullptr,
                                              SQL_DRIVER_NOPROMPT);
        explicit_bzero(connect.data(), static_cast<size_t>(connect.size()));
        if (!odbc::Success(rc)) {
            EDatabaseError e = odbc::ErrorFrom(SQL_HANDLE_DBC, dbc, __FILE__ ": SQLDriverConnect");
            auto records = e.Records();
            Scrub(records, password);
            const TADOErrorRecord first = records.front();
            throw EDatabaseError(first.Description, first.SQLState, first.NativeError, records,
                                 __FILE__ ": SQLDriverConnect");
        }
        connected_ = true;
        // A new session has no transaction, whatever a lost one left marked.
        inTransaction_ = false;
        appliedTimeout_ = -1;
        appliedLockWait_ = -1;
        if (rc == SQL_SUCCESS_WITH_INFO) {
            auto records = odbc::Diagnostics(SQL_HANDLE_DBC, dbc);
            Scrub(records, password);
            errors_ = records;
        }
        // Every session speaks the same dialect: a bad date becomes NULL, an empty number 0.
        {
            odbc::StatementHandle st(dbc);
            SQLCHAR mode[] = "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'";
            ODBC_CHECK(SQLExecDirect(st.get(), mode, SQL_NTS), SQL_HANDLE_STMT, st.get());
        }
        if (idleLimit_ > 0) {
            odbc::StatementHandle st(dbc);
            QByteArray idle = QByteArrayLiteral("SET SESSION wait_timeout=") + QByteArray::number(idleLimit_);
            ODBC_CHECK(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(idle.data()), SQL_NTS), SQL_HANDLE_STMT,
                       st.get());
        }
        EndLostSession();
        MarkSession();
    } catch (const EDatabaseError& e) {
        auto records = e.Records();
        Scrub(records, password);
        errors_ = records;
        if (connected_)
            SQLDisconnect(dbc);
        connected_ = false;
        FreeHandle();
        throw;
    }
    sessionLost_ = false;
}

void TADOConnection::EndLostSession()
{
    if (lostSessionLock_.isEmpty())
        return;
    if (!EndSessionHolding(lostSessionLock_))
        throw EDatabaseError(QStringLiteral("[ortelan] The session lost before could not be ended on the server"),
                             QStringLiteral("08S01"), 2013);
    lostSessionLock_.clear();
}

bool TADOConnection::EndSessionHolding(const QString& Lock)
{
    if (Lock.isEmpty() || Lock == sessionLock_)
        return true;
    const TWithoutWayBack plain(*this);
    auto holder = [&] {
        TADOQuery q(this);
        q.SetSQL(QStringLiteral(R"(
            select IS_USED_LOCK(:session_lock) as id)"));
        q.Parameters.ParamByName(QStringLiteral("session_lock")).SetString(Lock);
        q.Open();
        TField* id = q.FieldByName(QStringLiteral("id"));
        return id->IsNull() ? 0LL : id->AsLargeInt();
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(2, connectionTimeout_));
    bool killed = false;
    for (long long id = holder(); id != 0; id = holder()) {
        if (!killed) {
            try {
                // The id is the server's own number, read just now.
                ExecuteOnce(QStringLiteral(R"(
                    KILL CONNECTION %1)")
                                .arg(id));
            } catch (const EDatabaseError& e) {
                if (e.NativeError() != 1094) // gone meanwhile
                    throw;
            }
            killed = true;
        }
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void TADOConnection::MarkSession()
{
    const TWithoutWayBack plain(*this);
    QString name = QStringLiteral("ortelan.session.");
    for (int i = 0; i < 4; ++i)
        name += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    TADOQuery q(this);
    q.SetSQL(QStringLiteral(R"(
        select GET_LOCK(:session_lock, 0) as got)"));
    q.Parameters.ParamByName(QStringLiteral("session_lock")).SetString(name);
    q.Open();
    sessionLock_ = q.FieldByName(QStringLiteral("got"))->AsInteger() == 1 ? name : QString();
}

void TADOConnection::LeaveIfLost(const EDatabaseError& E) noexcept
{
    if (!E.ConnectionLost() || dbc_ == nullptr)
        return;
    // The server may still hold the session (a stalled link): the next open ends it first.
    if (!sessionLock_.isEmpty())
        lostSessionLock_ = sessionLock_;
    // A running transaction stays marked until its owner rolls back, so that nothing of it runs again
    // outside it on the next session.
    const bool inTransaction = inTransaction_;
    Close();
    inTransaction_ = inTransaction;
    sessionLost_ = true;
}

void TADOConnection::FreeHandle() noexcept
{
    if (dbc_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_));
        dbc_ = nullptr;
    }
}

void TADOConnection::Close() noexcept
{
    sessionLost_ = false;
    if (dbc_ == nullptr)
        return;
    auto dbc = static_cast<SQLHDBC>(dbc_);
    if (connected_) {
        try {
            WaitingForServer([&] {
                if (inTransaction_)
                    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
                SQLDisconnect(dbc);
            });
        } catch (...) {
            // Only the hook could throw here, before the call: the handle is let go below all the same.
        }
    }
    inTransaction_ = false;
    connected_ = false;
    sessionLock_.clear();
    FreeHandle();
}

int TADOConnection::BeginTrans()
{
    Recovering([this] { BeginTransOnce(); });
    return 1;
}

void TADOConnection::BeginTransOnce()
{
    auto dbc = static_cast<SQLHDBC>(Handle());
    if (inTransaction_)
        throw EDatabaseError(QStringLiteral("[ODBC] A transaction is already running on this connection"),
                             QStringLiteral("25000"));
    errors_.clear();
    try {
        WaitingForServer([&] {
            ODBC_CHECK(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                       SQL_HANDLE_DBC, dbc);
        });
    } catch (const EDatabaseError& e) {
        errors_ = e.Records();
        throw;
    }
    inTransaction_ = true;
}

void TADOConnection::CommitTrans()
{
    auto dbc = static_cast<SQLHDBC>(Handle());
    if (!inTransaction_)
        throw EDatabaseError(QStringLiteral("[ODBC] No transaction is running on this connection"),
                             QStringLiteral("25000"));
    errors_.clear();
    try {
        WaitingForServer([&] { ODBC_CHECK(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc); });
    } catch (const EDatabaseError& e) {
        // Still in the transaction: the caller's rollback ends it.
        errors_ = e.Records();
        // The COMMIT went out: whether the server carried it out is not known here.
        if (e.ConnectionLost())
            e.SetCommitUnknown();
        LeaveIfLost(e);
        throw;
    }
    inTransaction_ = false;
    AutocommitOn(dbc);
}

void TADOConnection::AutocommitOn(void* Dbc) noexcept
{
    try {
        WaitingForServer([&] {
            SQLSetConnectAttr(static_cast<SQLHDBC>(Dbc), SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        });
    } catch (...) {
        // Only the hook could throw, before the call; a session left without autocommit is found out by
        // its next statement as the driver reports it.
    }
}

void TADOConnection::RollbackTrans() noexcept
{
    if (!inTransaction_ || !Connected()) {
        inTransaction_ = false;
        return;
    }
    auto dbc = static_cast<SQLHDBC>(dbc_);
    try {
        WaitingForServer([&] {
            if (!odbc::Success(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK)))
                errors_ = odbc::Diagnostics(SQL_HANDLE_DBC, dbc);
        });
    } catch (...) {
    }
    inTransaction_ = false;
    AutocommitOn(dbc);
}

void TADOConnection::ApplyCommandTimeout()
{
    // A wait limit that shortens the lock waits shortens the statement with them, to twice the wait, so
    // that a lock not got is still told as such.
    const int bound = std::max(0, commandTimeout_);
    const int lockWait = LockWaitTimeout();
    const int wanted = bound > 0 && lockWait < bound / 2 ? std::max(1, 2 * lockWait) : bound;
    if (wanted == appliedTimeout_ && lockWait == appliedLockWait_)
        return;
    auto dbc = static_cast<SQLHDBC>(Handle());
    odbc::StatementHandle st(dbc);
    const QByteArray wait = QByteArray::number(lockWait);
    QByteArray text = QByteArrayLiteral("SET SESSION max_statement_time=") + QByteArray::number(wanted)
                      + QByteArrayLiteral(", innodb_lock_wait_timeout=") + wait + QByteArrayLiteral(", lock_wait_timeout=")
                      + wait;
    ODBC_CHECK(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
               SQL_HANDLE_STMT, st.get());
    appliedTimeout_ = wanted;
    appliedLockWait_ = lockWait;
}

bool TADOConnection::Recovered(const EDatabaseError& E)
{
    if (!onConnectionLost_ || inConnectionLostHandler_ || inTransaction_ || !E.ConnectionLost())
        return false;
    const TWithoutWayBack asking(*this);
    if (onConnectionLost_(*this) && Connected())
        return true;
    E.SetReconnectRefused();
    return false;
}

int TADOConnection::Execute(const QString& sql)
{
    return Recovering([&] { return ExecuteOnce(sql); });
}

int TADOConnection::ExecuteOnce(const QString& sql)
{
    auto dbc = static_cast<SQLHDBC>(Handle());
    errors_.clear();
    try {
        return WaitingForServer([&] {
            ApplyCommandTimeout();
            odbc::StatementHandle st(dbc);
            QByteArray text = sql.toUtf8();
            const SQLRETURN rc = SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                               static_cast<SQLINTEGER>(text.size()));
            if (rc != SQL_NO_DATA)
                ODBC_CHECK(rc, SQL_HANDLE_STMT, st.get());
            SQLLEN rows = 0;
            ODBC_CHECK(SQLRowCount(st.get(), &rows), SQL_HANDLE_STMT, st.get());
            return static_cast<int>(rows);
        });
    } catch (const EDatabaseError& e) {
        errors_ = e.Records();
        throw;
    }
}

TADOTransaction::TADOTransaction(TADOConnection& conn)
    : conn_(conn)
{
    conn_.BeginTrans();
}

TADOTransaction::~TADOTransaction() noexcept
{
    Rollback();
}

void TADOTransaction::Commit()
{
    if (!open_)
        return;
    conn_.CommitTrans();
    open_ = false;
}

void TADOTransaction::Rollback() noexcept
{
    if (!open_)
        return;
    open_ = false;
    conn_.RollbackTrans();
}

} // namespace ortelan
