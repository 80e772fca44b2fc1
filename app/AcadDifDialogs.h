#pragma once
// The windows of the academic-difference page that stay open while the user works in them: the list of
// a difference's students, which owns the query its list shows, the dialogs with the ids of the record
// they were opened for, and the weak links to the last student list and student combo the page opened.
// A link answers nullptr once its window is closed, so nothing is ever done to a released window.
#include "engine/KvrDialogs.h"

#include "platform/data/ADOQuery.h"
#include "toolkit/WeakRef.h"

#include <memory>

namespace ortelan {

class TADOConnection;

namespace detail {
// The query of the students window. A base named before the window itself, so it is destroyed after
// the window's children: the list never outlives the query it shows.
class TAcadDifStudentsQuery {
protected:
    std::unique_ptr<TADOQuery> FQuery;
};
} // namespace detail

// "Студенты по текущей академической разнице" with the query of its students list.
class TAcadDifStudentsWnd : private detail::TAcadDifStudentsQuery, public TKVRAcadDifStuListWnd {
public:
    // A new query on Conn, bound to the students list; the window keeps it for its life.
    TADOQuery& NewQuery(TADOConnection& Conn);
    [[nodiscard]] TADOQuery* Query() const { return FQuery.get(); }

    // The difference the window lists, and its speciality (whose groups a student is chosen from).
    int DifferenceId = 0;
    int SpecialityId = 0;

protected:
    TAcadDifStudentsWnd(int AWidth, int AHeight, int ARoundX, int ARoundY, int AKind)
        : TKVRAcadDifStuListWnd(AWidth, AHeight, ARoundX, ARoundY, AKind)
    {
    }
};

// A dialog of the page with the ids of the record it was opened for. Its OK stores for that record,
// whatever the lists under it show by then (emptied by a lost server, or moved to another row).
template <class Dialog>
class TAcadDifRecordWnd : public Dialog {
public:
    int DifferenceId = 0; // the difference a new discipline or student is added to
    int RecordId = 0;     // the row the dialog edits; 0 when it adds one

protected:
    using Dialog::Dialog;
};

using TAcadDifEditWnd = TAcadDifRecordWnd<TKVRAcadDifWnd>;
using TAcadDifDisciplineWnd = TAcadDifRecordWnd<TKVRAcadDifDisWnd>;
using TAcadDifStudentWnd = TAcadDifRecordWnd<TKVRAcadDifStuWnd>;

// The student list of the open students window and the student combo of the open add-student window.
inline WeakRef<TKVRDBRecordListBox> AcadDifStudentsList;
inline WeakRef<TRgnComboBox> AcadDifStudentsCombo;

// The widget a window link names while its window is open: nullptr once it is gone or closed (a closed
// window waits for the release pass and must not be used).
[[nodiscard]] TRgnObject* OpenWidget(TRgnObject* Widget);

template <class T>
[[nodiscard]] T* OpenWidget(const WeakRef<T>& Link)
{
    return OpenWidget(static_cast<TRgnObject*>(Link.get())) ? Link.get() : nullptr;
}

} // namespace ortelan
