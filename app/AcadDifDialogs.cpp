#include "AcadDifDialogs.h"

#include "toolkit/RgnScreen.h"

namespace ortelan {

TADOQuery& TAcadDifStudentsWnd::NewQuery(TADOConnection& Conn)
{
    FQuery = std::make_unique<TADOQuery>(&Conn);
    return *FQuery;
}

TRgnObject* OpenWidget(TRgnObject* Widget)
{
    if (!Widget)
        return nullptr;
    // The top-level window is the one the screen lists while it is open.
    TRgnObject* top = Widget;
    while (TRgnWindow* outer = top->GetParentWindow())
        top = outer;
    const TRgnScreen* screen = top->ParentScreen();
    return screen && screen->IndexOfWindow(top) >= 0 ? Widget : nullptr;
}

} // namespace ortelan
