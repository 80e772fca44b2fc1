#pragma once
// The read-back of a new row's id.
#include "platform/data/ADOConnection.h"

namespace ortelan {

// "SELECT LAST_INSERT_ID() as id" on Conn, which must be the connection that made the insert,
// before any other insert on it, inside the transaction that made the insert (RunTransaction), so that
// a lost connection starts the save again. It never takes the way back. Every failure (closed or lost
// connection, SQL error, a NULL value) throws EDatabaseError to the caller.
[[nodiscard]] int GetLastInsertId(TADOConnection& Conn);

} // namespace ortelan
