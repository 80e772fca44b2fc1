#pragma once
// The results window of the student search: a dialog window whose list shows the search query, which
// the window keeps for as long as that list exists.
#include "engine/KvrWindow.h"

#include "platform/data/ADOQuery.h"

#include <memory>

namespace ortelan {

class TKVRDBRecordListBox;

namespace detail {
// The search query. A base of the window named before the window itself, so it is destroyed after the
// window's children: the list never outlives the query it shows.
class TStudentSearchQuery {
protected:
    std::unique_ptr<TADOQuery> FQuery;
};
} // namespace detail

class TStudentSearchWnd : private detail::TStudentSearchQuery, public TKVRWindow {
public:
    // The window's query on Conn, made at the first call.
    TADOQuery& Query(TADOConnection& Conn);
    // The results list, once the application put it into the content.
    [[nodiscard]] TKVRDBRecordListBox* Results() const { return FResults.get(); }
    void SetResults(TKVRDBRecordListBox* Box);

protected:
    using TKVRWindow::TKVRWindow;

private:
    WeakRef<TKVRDBRecordListBox> FResults;
};

} // namespace ortelan
