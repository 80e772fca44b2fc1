#pragma once
// Private to the data layer: the ODBC C API and the one checking helper every call goes through.
// Never include this from a public header.
#include "DbError.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <vector>

namespace ortelan::odbc {

[[nodiscard]] inline bool Success(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The process-wide environment handle (ODBC 3 behaviour), allocated on first use and never freed:
// connections may outlive any owner we could give it.
SQLHENV Env();

// Every diagnostic record that the handle holds for its last call.
[[nodiscard]] std::vector<TADOErrorRecord> Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Builds the layer's exception from the handle's diagnostics (or from `fallback` when it has none).
[[nodiscard]] EDatabaseError ErrorFrom(SQLSMALLINT handleType, SQLHANDLE handle, const char* where,
                                       const QString& fallback = {});

// Throws unless rc is SQL_SUCCESS or SQL_SUCCESS_WITH_INFO. Every ODBC call of the layer goes
// through ODBC_CHECK, so one breakpoint or trace line here follows the whole conversation with
// the driver.
void Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* where);

#define ORTELAN_ODBC_STR2(x) #x
#define ORTELAN_ODBC_STR(x) ORTELAN_ODBC_STR2(x)
#define ODBC_CHECK(call, type, handle) \
    ::ortelan::odbc::Check((call), (type), (handle), __FILE__ ":" ORTELAN_ODBC_STR(__LINE__) ": " #call)

// A statement handle freed on every path.
class StatementHandle {
public:
    explicit StatementHandle(SQLHDBC dbc);
    ~StatementHandle() noexcept;
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    [[nodiscard]] SQLHSTMT get() const { return stmt_; }

private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

} // namespace ortelan::odbc
