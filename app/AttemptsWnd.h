#pragma once
// The window that lists one student's attempts at one test. Its list shows a query that belongs to the
// window, so the attempts stay readable until the window is released.
#include "engine/KvrWindow.h"

#include "platform/data/ADOQuery.h"

namespace ortelan {

namespace detail {
// The attempts query, a base of TAttemptsWnd named before the window itself: it is destroyed after the
// window's children, so the list never outlives the query it shows.
class TAttemptsQuery {
protected:
    TADOQuery FAttempts;
};
} // namespace detail

class TAttemptsWnd : private detail::TAttemptsQuery, public TKVRWindow {
public:
    // The attempts of the student and test ("id", "id_account", "id_test", "try_num", "tdate").
    [[nodiscard]] TADOQuery& Attempts() { return FAttempts; }

protected:
    using TKVRWindow::TKVRWindow;
};

} // namespace ortelan
