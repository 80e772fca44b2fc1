#pragma once
// The sign-in check: a role code, or one of the "AUTH_" results.
#include <QString>

namespace ortelan {

class TADOConnection;

inline const QString AUTH_NOUSER = QStringLiteral("AUTH_NOUSER");
inline const QString AUTH_NOPSW = QStringLiteral("AUTH_NOPSW");
inline const QString AUTH_LOCK = QStringLiteral("AUTH_LOCK");
inline const QString AUTH_EXCEPT = QStringLiteral("AUTH_EXCEPT");
inline const QString AUTH_NOTSTUDENT = QStringLiteral("AUTH_NOTSTUDENT");
inline const QString AUTH_NOACCOUNT = QStringLiteral("AUTH_NOACCOUNT");
inline const QString AUTH_BADID = QStringLiteral("AUTH_BADID");
// The connection is closed or lost: nothing was shown (the caller may open it again and retry).
inline const QString AUTH_NOCONN = QStringLiteral("AUTH_NOCONN");

// Checks Login and Password against the accounts. Returns the account's role code (any text, also an
// empty one) or an "AUTH_" result; never throws: a database failure shows "Ошибка при авторизации:\r"
// with its message and gives AUTH_EXCEPT, except a closed or lost connection, which shows nothing and
// gives AUTH_NOCONN. Sets LockCause, UserInfo, UserId and LoginLogId.
//
// "login/id=N" lets an "ADM" account continue as the student account N with the role "STU"; N must
// be an existing student account: no account N gives AUTH_NOACCOUNT, another kind of account
// AUTH_NOTSTUDENT. For any other role a number after "/id=" is ignored. Whatever the role, an "/id="
// that is followed by no whole number gives AUTH_BADID before the password is checked.
QString Authorize(TADOConnection& Conn, const QString& Login, const QString& Password);

} // namespace ortelan
