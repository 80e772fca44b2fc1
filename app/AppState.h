#pragma once
// The shell's state for the whole run: who signed in, and the running test's context. Nothing
// clears it between uses except the sign-in itself.
#include <QString>

namespace ortelan {

inline QString UserName;                                  // login name as typed
inline QString LockCause = QStringLiteral("[не указана]"); // lock cause of the account found by the sign-in
inline QString UserInfo;                                  // the user line of the header and result messages
inline QString UserRole;                                  // role code of the signed-in user
inline int UserId = 0;                                    // account id of the signed-in user
inline int LoginLogId = 0;                                // id of this sign-in's row in the account log

// The running attempt: exactly one of the two pairs is -1.
inline int CurPositionId = -1;
inline int CurPositionTestId = -1;
inline int CurAcadDifDisciplineId = -1;
inline int CurAcadDifTestId = -1;

} // namespace ortelan
