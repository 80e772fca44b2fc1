#include "toolkit/RgnContainer.h"

#include "toolkit/RgnInput.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"
#include "platform/system/SysErrLog.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace ortelan {

namespace {

std::vector<ObjectPtr<TRgnObject>>& Orphans()
{
    static std::vector<ObjectPtr<TRgnObject>> list;
    return list;
}

void FreeOrphansAtExit()
{
    ReleaseOrphans();
}

QString MessageOf(std::exception_ptr E)
{
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace

void QueueOrphanRelease(ObjectPtr<TRgnObject> Obj)
{
    if (!Obj)
        return;
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(FreeOrphansAtExit);
        registered = true;
    }
    Obj->SetParent(nullptr);
    Orphans().push_back(std::move(Obj));
}

int ReleaseOrphans()
{
    int freed = 0;
    // Destructors may queue more orphans (their own child containers): free until none is left.
    while (!Orphans().empty()) {
        std::vector<ObjectPtr<TRgnObject>> batch;
        batch.swap(Orphans());
        freed += static_cast<int>(batch.size());
        batch.clear();
    }
    return freed;
}

TRgnContainer::~TRgnContainer()
{
    try {
        RemoveObject(nullptr);
    } catch (...) {
        AppendSysErrLog(ClassName(), MessageOf(std::current_exception()));
    }
}

void TRgnContainer::Init()
{
    TRgnObject::Init();
    FObjects.clear();
    Busy = false;
    Draggable = false;
}

int TRgnContainer::IndexOf(const TRgnObject* Obj) const
{
    for (std::size_t i = 0; i < FObjects.size(); ++i) {
        if (FObjects[i].get() == Obj)
            return static_cast<int>(i);
    }
    return -1;
}

int TRgnContainer::AddObject(ObjectPtr<TRgnObject> Obj)
{
    if (!Obj)
        return -1;
    TRgnObject* obj = Obj.get();
    obj->SetParent(this);
    obj->Paint();
    FObjects.push_back(std::move(Obj));
    return static_cast<int>(FObjects.size()) - 1;
}

int TRgnContainer::AddObject(TRgnObject* Obj)
{
    if (!Obj || Obj == this || IndexOf(Obj) >= 0)
        return -1;
    if (auto* c = dynamic_cast<TRgnContainer*>(Obj); c && c->Contains(this))
        return -1; // a container cannot hold its own ancestor
    ObjectPtr<TRgnObject> owned = Obj->TakeFromOwner();
    if (!owned)
        return -1;
    owned->ReleaseMarked = false;
    return AddObject(std::move(owned));
}

ObjectPtr<TRgnObject> TRgnContainer::TakeChild(const TRgnObject* Obj)
{
    const auto it = std::find_if(FObjects.begin(), FObjects.end(), [Obj](const auto& p) { return p.get() == Obj; });
    if (it == FObjects.end())
        return nullptr;
    // A widget that leaves the window takes the window's focus with it: keys must not reach a widget
    // that is queued for release or held elsewhere.
    if (WeakRef<TRgnObject> alive(this); alive) {
        auto* window = dynamic_cast<TRgnWindow*>(this);
        if (!window)
            window = GetParentWindow();
        if (const TRgnInputObject* focused = window ? window->Focused() : nullptr) {
            const auto* c = dynamic_cast<const TRgnContainer*>(Obj);
            if (focused == Obj || (c && c->Contains(focused)))
                window->SetFocusedObject(nullptr);
        }
    }
    ObjectPtr<TRgnObject> owned = std::move(*it);
    FObjects.erase(it);
    // Until this container paints again its bitmap still shows the child.
    if (owned->Visible()) {
        FChildrenChanged = true;
        BitmapChanged();
    }
    return owned;
}

void TRgnContainer::ReleaseChild(ObjectPtr<TRgnObject> Child)
{
    if (!Child)
        return;
    if (dynamic_cast<TRgnContainer*>(Child.get())) {
        if (TRgnScreen* screen = GetScreen()) {
            // Freed by the screen's pass: a handler inside the child may still be running.
            Child->SetParent(screen);
            screen->QueueRelease(std::move(Child));
            return;
        }
    }
    Child.reset();
}

void TRgnContainer::RemoveObject(TRgnObject* Obj)
{
    if (Obj) {
        ReleaseChild(TakeChild(Obj));
        return;
    }
    // Every child is handled even when one fails; the list is empty afterwards.
    std::vector<ObjectPtr<TRgnObject>> children;
    children.swap(FObjects);
    if (!children.empty()) {
        FChildrenChanged = true;
        BitmapChanged();
    }
    for (auto& child : children) {
        try {
            ReleaseChild(std::move(child));
        } catch (...) {
            AppendSysErrLog(ClassName(), MessageOf(std::current_exception()));
        }
    }
    children.clear();
}

void TRgnContainer::DeleteObject(TRgnObject* Obj)
{
    ObjectPtr<TRgnObject> owned = TakeChild(Obj);
    if (!owned)
        return;
    owned.reset();
    Paint();
}

void TRgnContainer::PaintChildren()
{
    // Whatever changed below is blended now, or (put off) when this container is painted for showing.
    FChildrenChanged = false;
    TScanLinedBMP* own = GetBitmap();
    if (!own || own->IsEmpty())
        return; // nothing to draw on (none yet, no size, or painting put off)
    // A child painted while it is blended below is shown by this blend: it changes nothing above.
    struct BlendingScope {
        bool& flag;
        bool was;
        explicit BlendingScope(bool& F) : flag(F), was(F) { flag = true; }
        ~BlendingScope() { flag = was; }
        BlendingScope(const BlendingScope&) = delete;
        BlendingScope& operator=(const BlendingScope&) = delete;
    } blending(FBlending);
    TAlphaDrawer drawer(*own);
    // Everything below is in this container's coordinates; a bitmap that holds only a part of its
    // widget (BitmapOrigin) is placed where that part lies, and only what this bitmap holds is drawn.
    const TPoint origin = BitmapOrigin();
    const int ownLeft = std::max(0, origin.X);
    const int ownTop = std::max(0, origin.Y);
    const int ownRight = std::min(Width(), origin.X + own->Width());
    const int ownBottom = std::min(Height(), origin.Y + own->Height());
    for (const auto& child : FObjects) {
        if (!child->Visible() || child->GetRight() <= ownLeft || child->Left() >= ownRight || child->GetBottom() <= ownTop
            || child->Top() >= ownBottom)
            continue;
        // A child container whose children changed since it blended them is painted again first, and a
        // child whose painting was put off while it could not be seen is painted as it comes into view.
        if (child->FChildrenChanged)
            child->Paint();
        TScanLinedBMP* bmp = child->PaintedBitmap();
        if (!bmp)
            continue;
        const TPoint at = child->BitmapOrigin();
        const int left = std::max({child->Left(), child->Left() + at.X, ownLeft});
        const int top = std::max({child->Top(), child->Top() + at.Y, ownTop});
        const int right = std::min({child->GetRight(), child->Left() + at.X + bmp->Width(), ownRight});
        const int bottom = std::min({child->GetBottom(), child->Top() + at.Y + bmp->Height(), ownBottom});
        if (right - left <= 0 || bottom - top <= 0)
            continue;
        const int srcX = left - child->Left() - at.X;
        const int srcY = top - child->Top() - at.Y;
        drawer.Draw(*bmp, left - origin.X, top - origin.Y, Rect(srcX, srcY, srcX + (right - left), srcY + (bottom - top)));
    }
}

TRgnObject* TRgnContainer::FindObject(const QString& Name) const
{
    const QString wanted = Name.toUpper();
    for (const auto& child : FObjects) {
        if (child->Name().toUpper() == wanted)
            return child.get();
        if (const auto* c = dynamic_cast<const TRgnContainer*>(child.get())) {
            if (TRgnObject* found = c->FindObject(Name))
                return found;
        }
    }
    return nullptr;
}

bool TRgnContainer::Contains(const TRgnObject* Obj) const
{
    if (!Obj)
        return false;
    for (const auto& child : FObjects) {
        if (child.get() == Obj)
            return true;
        if (const auto* c = dynamic_cast<const TRgnContainer*>(child.get()); c && c->Contains(Obj))
            return true;
    }
    return false;
}

TRgnInputObject* TRgnContainer::FindFocused() const
{
    for (const auto& child : FObjects) {
        if (auto* input = dynamic_cast<TRgnInputObject*>(child.get()); input && input->Focused())
            return input;
        if (const auto* c = dynamic_cast<const TRgnContainer*>(child.get())) {
            if (TRgnInputObject* found = c->FindFocused())
                return found;
        }
    }
    return nullptr;
}

TPoint TRgnContainer::GetContentSize() const
{
    TPoint size{0, 0};
    for (const auto& child : FObjects) {
        size.X = std::max(size.X, child->GetRight());
        size.Y = std::max(size.Y, child->GetBottom());
    }
    return size;
}

void TRgnContainer::OffsetObjects(int DX, int DY)
{
    for (const auto& child : FObjects) {
        child->SetLeft(child->Left() + DX);
        child->SetTop(child->Top() + DY);
    }
}

void TRgnContainer::CenterOnScreen()
{
    try {
        if (TRgnScreen* screen = GetScreen()) {
            SetLeft((screen->Width() - Width()) / 2);
            SetTop((screen->Height() - Height()) / 2);
        }
    } catch (...) {
    }
}

// --- dragging ---------------------------------------------------------------------------------------------

void TRgnContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseDown(Button, Shift, X, Y);
    if (!self)
        return;
    Dragging = true;
    if (TRgnScreen* screen = GetScreen())
        DragOrigin = screen->CursorPos();
}

void TRgnContainer::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Dragging && Draggable) {
        if (TRgnScreen* screen = GetScreen()) {
            const TPoint cursor = screen->CursorPos();
            SetLeft(Left() + cursor.X - DragOrigin.X);
            SetTop(Top() + cursor.Y - DragOrigin.Y);
            DragOrigin = cursor;
            screen->UpdateObject(this);
        }
    }
    TRgnObject::MouseMove(Shift, X, Y);
}

void TRgnContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnObject> self(this);
    TRgnObject::MouseUp(Button, Shift, X, Y);
    if (self)
        Dragging = false;
}

void TRgnContainer::MouseEnter()
{
    TRgnObject::MouseEnter();
}

void TRgnContainer::MouseLeave()
{
    TRgnObject::MouseLeave();
}

} // namespace ortelan
