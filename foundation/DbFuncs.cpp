#include "DbFuncs.h"

#include "platform/data/ADOQuery.h"

namespace ortelan {

int GetLastInsertId(TADOConnection& Conn)
{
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
