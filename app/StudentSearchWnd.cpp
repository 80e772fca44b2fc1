#include "StudentSearchWnd.h"

#include "engine/KVRDBRecordListBox.h"

namespace ortelan {

TADOQuery& TStudentSearchWnd::Query(TADOConnection& Conn)
{
    if (!FQuery)
        FQuery = std::make_unique<TADOQuery>(&Conn);
    return *FQuery;
}

void TStudentSearchWnd::SetResults(TKVRDBRecordListBox* Box)
{
    FResults = Box;
}

} // namespace ortelan
