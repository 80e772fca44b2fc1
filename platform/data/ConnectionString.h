#pragma once
// Connection strings. The program keeps ADO's form,
//   Provider=MSDASQL.1;Persist Security Info=False;Extended Properties="Driver=...;SERVER={...};..."
// and the layer takes it apart: the value of Extended Properties is the ODBC connection string.
// A string without Provider or Extended Properties is taken as an ODBC string as it stands.
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ortelan {

using OdbcKeyValues = std::vector<std::pair<QString, QString>>;

// The ODBC part of an ADO-form (or plain ODBC) connection string. ADO's "Data Source",
// "Initial Catalog", "User ID" and "Password" become DSN, DATABASE, UID and PWD.
[[nodiscard]] QString OdbcPartOfConnectionString(const QString& connectionString);

// Splits an ODBC connection string into key=value pairs; a value in braces may hold ';' and '}}'
// stands for '}'. Keys keep their spelling; values lose their braces.
[[nodiscard]] OdbcKeyValues SplitOdbcConnectionString(const QString& odbc);

// The value of a key, compared without regard to Latin letter case; nullopt when absent.
[[nodiscard]] std::optional<QString> OdbcValue(const OdbcKeyValues& pairs, const QString& key);

// A value in braces with every '}' doubled, so that ';', '}', '=' and blanks in it stay literal.
[[nodiscard]] QString BraceOdbcValue(const QString& value);

// The string handed to SQLDriverConnect: the ODBC part without any UID, PWD, USER, PASSWORD or
// CHARSET of its own, then CHARSET=utf8mb4 and, when given, UID and PWD braced.
// Throws EDatabaseError (IM002) when the string names an empty driver ("Driver=" or "Driver={}"):
// unixODBC would quietly fall back to another data source.
[[nodiscard]] QString BuildDriverConnectString(const QString& connectionString, const QString& userId,
                                               const QString& password, bool withCredentials);

// The driver's read and write timeouts for a connection whose statements may run CommandTimeout
// seconds on the server ("READ_TIMEOUT=n;WRITE_TIMEOUT=n;", n one second more, so that the server's own
// statement limit is told first): with them a server or network that stops answering fails the
// statement as a lost connection instead of holding it. Empty for no limit (0), and a key the ODBC
// string Odbc names already is left to it.
[[nodiscard]] QString NetworkTimeouts(const QString& Odbc, int CommandTimeout);

} // namespace ortelan
