#include "DbFuncs.h"

#include "platform/data/ADOQuery.h"

namespace ortelan {

int GetLastInsertId(TADOConnection& Conn)
{
    // The id belongs to the session that made the insert: on a lost connection the way back would ask
    // a new session, which answers 0. The failure goes to the caller's transaction instead.
    const TADOConnection::TWithoutWayBack sameSession(Conn);
    TADOQuery query(&Conn);
    query.SetSQL(QStringLiteral("SELECT LAST_INSERT_ID() as id"));
    query.Open();
    TField* id = query.FieldByName(QStringLiteral("id"));
    if (query.RecordCount() == 0 || id->IsNull())
        throw EDatabaseError(QStringLiteral("LAST_INSERT_ID() gave no value"), QStringLiteral("HY000"));
    const int value = id->AsInteger();
    query.Close();
    return value;
}

} // namespace ortelan
