#pragma once
// The read-back of a new row's id.
#include "platform/data/ADOConnection.h"

namespace ortelan {

// "SELECT LAST_INSERT_ID() as id" on Conn, which must be the connection that made the insert,
// before any other insert on it. Every failure (closed connection, SQL error, a NULL value)
// throws EDatabaseError to the caller.
[[nodiscard]] int GetLastInsertId(TADOConnection& Conn);

} // namespace ortelan
