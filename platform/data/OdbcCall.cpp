/*
 * Turns ODBC return codes into EDatabaseError and owns the handles the layer needs. Check is the
 * gate each call passes; on failure Diagnostics reads the handle's records and ErrorFrom builds
 * the exception from the first one while keeping them all.
 */
#include "OdbcCall.h"

#include <mutex>

namespace ortelan::odbc {

SQLHENV Env()
{
    static SQLHENV env = SQL_NULL_HENV;
    static std::once_flag once;
    // call_once runs the setup at most once, even when threads race; a failed setup still counts
    // as done, so env stays null and every later call throws instead of retrying.
    std::call_once(once, [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!Success(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return;
        // ODBC requires the version to be set before any connection handle is allocated on the
        // environment; on failure the half-made handle is freed.
        if (!Success(SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
            SQLFreeHandle(SQL_HANDLE_ENV, h);
            return;
        }
        env = h;
    });
    if (env == SQL_NULL_HENV)
        throw EDatabaseError(QStringLiteral("[ODBC] The driver manager could not allocate its environment"),
                             QStringLiteral("HY001"));
    return env;
}

std::vector<TADOErrorRecord> Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<TADOErrorRecord> out;
    if (handle == SQL_NULL_HANDLE)
        return out;
    for (SQLSMALLINT i = 1; i < 64; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[2048] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRec(handleType, handle, i, state, &native, text, sizeof text, &len);
        if (!Success(rc))
            break;
        // len is the full text length and may exceed the buffer when the text was cut: a 3000-byte
        // message is kept as its first 2047 bytes, leaving room for the terminator.
        const int n = len < 0 ? 0 : (len >= static_cast<SQLSMALLINT>(sizeof text) ? int(sizeof text) - 1 : len);
        out.push_back({int(native), QString::fromLatin1(reinterpret_cast<const char*>(state), 5),
                       QString::fromUtf8(reinterpret_cast<const char*>(text), n)});
    }
    return out;
}

EDatabaseError ErrorFrom(SQLSMALLINT handleType, SQLHANDLE handle, const char* where, const QString& fallback)
{
    auto records = Diagnostics(handleType, handle);
    // A failure with no records, such as one on a null handle, still yields an exception, with the
    // generic SQLSTATE HY000.
    if (records.empty())
        return EDatabaseError(fallback.isEmpty() ? QStringLiteral("[ODBC] The call failed without a diagnostic")
                                                 : fallback,
                              QStringLiteral("HY000"), 0, {}, where);
    const TADOErrorRecord first = records.front();
    return EDatabaseError(first.Description, first.SQLState, first.NativeError, std::move(records), where);
}

void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* where)
{
    if (Success(rc))
        return;
    if (rc == SQL_INVALID_HANDLE)
        throw EDatabaseError(QStringLiteral("[ODBC] Invalid handle"), QStringLiteral("HY000"), 0, {}, where);
    throw ErrorFrom(handleType, handle, where);
}

StatementHandle::StatementHandle(SQLHDBC dbc)
{
    // No statement handle exists yet, so a failed allocation is read from the connection handle's
    // diagnostics.
    ODBC_CHECK(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_), SQL_HANDLE_DBC, dbc);
}

StatementHandle::~StatementHandle() noexcept
{
    if (stmt_ != SQL_NULL_HSTMT) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = SQL_NULL_HSTMT;
    }
}

} // namespace ortelan::odbc
