#include "toolkit/RgnObject.h"

#include "toolkit/RgnContainer.h"
#include "toolkit/RgnInput.h"
#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Dialogs.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace ortelan {

gfx::FontSpec TrebuchetFont(int Size, TColor Color)
{
    gfx::FontSpec f;
    f.Name = QStringLiteral("Trebuchet MS");
    f.Size = Size;
    f.Color = Color;
    f.Style = 0;
    return f;
}

void WidgetDeleter::operator()(TRgnObject* Obj) const noexcept
{
    if (!Obj)
        return;
    Obj->BeginDestroy();
    delete Obj;
}

namespace detail {

QString ClassNameOf(const char* MangledName)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(MangledName, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : MangledName);
    std::free(demangled);
    const int colons = name.lastIndexOf(QStringLiteral("::"));
    if (colons >= 0)
        name = name.mid(colons + 2);
    return name;
}

void RunInit(TRgnObject& Obj, QString ClassName)
{
    Obj.FClassName = std::move(ClassName);
    Obj.FDeferWhileDetached = TDeferredPaintScope::Active();
    Obj.Init();
    Obj.AfterInit();
}

} // namespace detail

namespace {
thread_local int t_deferredScopes = 0;
// Above 0 while a widget is painted for a reader: nothing inside it is put off then.
thread_local int t_forcedPaints = 0;
// Changes of top-level widgets so far (ChangeStamp).
thread_local std::uint64_t t_changeStamp = 0;
} // namespace

TDeferredPaintScope::TDeferredPaintScope()
{
    ++t_deferredScopes;
}

TDeferredPaintScope::~TDeferredPaintScope()
{
    --t_deferredScopes;
}

bool TDeferredPaintScope::Active()
{
    return t_deferredScopes > 0;
}

TRgnObject::TRgnObject(int AWidth, int AHeight)
    : FRegion(gfx::CreateRectRgn(0, 0, AWidth, AHeight)), FHeight(AHeight), FWidth(AWidth)
{
}

TRgnObject::TRgnObject(gfx::Rgn ARegion) : FRegion(std::move(ARegion))
{
    const TRect box = gfx::GetRgnBox(FRegion);
    FWidth = box.Right - box.Left;
    FHeight = box.Bottom - box.Top;
}

TRgnObject::~TRgnObject() = default;

void TRgnObject::BeginDestroy() noexcept
{
    FLife.Kill();
    try {
        HideHint();
    } catch (...) {
    }
}

void TRgnObject::Init()
{
    MouseOver = false;
    Alpha = 255;
    FFont.Reset(TrebuchetFont(10, 0));
    FFont.OnChange = [this] { FontChanged(); };
    FVisible = true;
    FName.clear();
    ReleaseMarked = false;
}

// --- geometry --------------------------------------------------------------------------------------

void TRgnObject::SetLeft(int V)
{
    if (FLeft == V)
        return;
    FLeft = V;
    BitmapChanged();
}

void TRgnObject::SetTop(int V)
{
    if (FTop == V)
        return;
    FTop = V;
    BitmapChanged();
}

void TRgnObject::SetWidth(int V)
{
    FWidth = V;
    WidthChanged();
    Resize();
}

void TRgnObject::SetHeight(int V)
{
    FHeight = V;
    HeightChanged();
    Resize();
}

int TRgnObject::GetAbsLeft() const
{
    int x = 0;
    for (const TRgnObject* o = this; o; o = o->FParentContainer)
        x += o->FLeft;
    return x;
}

int TRgnObject::GetAbsTop() const
{
    int y = 0;
    for (const TRgnObject* o = this; o; o = o->FParentContainer)
        y += o->FTop;
    return y;
}

// --- look ----------------------------------------------------------------------------------------------

void TRgnObject::SetColor(ARGB Value)
{
    FColor = Value;
    Paint();
}

void TRgnObject::SetFont(const gfx::FontSpec& F)
{
    FFont.Reset(F);
    Paint();
    FontChanged();
}

void TRgnObject::SetVisible(bool V)
{
    if (V == FVisible)
        return;
    FVisible = V;
    if (OnVisibleChange) {
        WeakRef<TRgnObject> self(this);
        OnVisibleChange(this);
        if (!self)
            return;
    }
    Paint();
}

// --- tree ------------------------------------------------------------------------------------------------

void TRgnObject::SetParent(TRgnContainer* P)
{
    FParentContainer = P;
    FParentScreen = nullptr;
}

void TRgnObject::SetParent(TRgnScreen* P)
{
    FParentScreen = P;
    FParentContainer = nullptr;
}

TRgnScreen* TRgnObject::GetScreen() const
{
    const TRgnObject* o = this;
    while (o->FParentContainer)
        o = o->FParentContainer;
    return o->FParentScreen;
}

TRgnWindow* TRgnObject::GetParentWindow() const
{
    for (TRgnContainer* c = FParentContainer; c; c = c->FParentContainer) {
        if (auto* w = dynamic_cast<TRgnWindow*>(c))
            return w;
    }
    return nullptr;
}

int TRgnObject::GetIndex() const
{
    if (FParentContainer)
        return std::max(0, FParentContainer->IndexOf(this));
    if (FParentScreen)
        return std::max(0, FParentScreen->IndexOfWindow(this));
    return 0;
}

int TRgnObject::GetMaxIndex() const
{
    if (FParentContainer)
        return std::max(0, FParentContainer->ObjectCount() - 1);
    if (FParentScreen)
        return std::max(0, static_cast<int>(FParentScreen->GetWindows().size()) - 1);
    return 0;
}

void TRgnObject::SetIndex(int I)
{
    if (auto* w = dynamic_cast<TRgnWindow*>(this); w && w->Kind() == wkFixed)
        return;
    std::vector<ObjectPtr<TRgnObject>>* list = nullptr;
    if (FParentContainer)
        list = &FParentContainer->FObjects;
    else if (FParentScreen)
        list = &FParentScreen->FWindows;
    if (!list || list->empty())
        return;
    const auto current = std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
    if (current == list->end())
        return; // queued for release: in no z-order any more
    I = std::clamp(I, 0, static_cast<int>(list->size()) - 1);
    const auto from = current - list->begin();
    TRgnObject* displaced = (*list)[static_cast<std::size_t>(I)].get();
    if (from < I)
        std::rotate(list->begin() + from, list->begin() + from + 1, list->begin() + I + 1);
    else if (from > I)
        std::rotate(list->begin() + I, list->begin() + from, list->begin() + from + 1);
    WeakRef<TRgnObject> self(this);
    if (displaced && displaced != this)
        displaced->Paint();
    if (self)
        Paint();
    if (self && FParentScreen)
        FParentScreen->RaiseOwnedWindows(this);
}

bool TRgnObject::IsShowing() const
{
    for (const TRgnObject* o = this; o; o = o->FParentContainer) {
        if (!o->FVisible)
            return false;
    }
    return true;
}

ObjectPtr<TRgnObject> TRgnObject::TakeFromOwner()
{
    if (FParentContainer)
        return FParentContainer->TakeChild(this);
    if (FParentScreen)
        return FParentScreen->TakeEntry(this);
    return nullptr;
}

// --- painting --------------------------------------------------------------------------------------------

bool TRgnObject::PaintPutOff() const
{
    if (t_forcedPaints > 0)
        return false;
    const TRgnObject* o = this;
    for (const TRgnContainer* parent = FParentContainer; parent; parent = parent->FParentContainer) {
        if (parent->KeepsShownPartOnly()) {
            const TRect kept = parent->BitmapRect();
            // o is a child of a container that keeps only a part of itself: o is seen when it meets that part.
            if (o->GetRight() <= kept.Left || o->FLeft >= kept.Right || o->GetBottom() <= kept.Top || o->FTop >= kept.Bottom)
                return true;
        }
        o = parent;
    }
    return o->FDeferWhileDetached && !o->FParentScreen;
}

TScanLinedBMP* TRgnObject::PaintedBitmap()
{
    if (FPaintPending) {
        ++t_forcedPaints;
        try {
            Paint();
        } catch (...) {
            --t_forcedPaints;
            throw;
        }
        --t_forcedPaints;
    }
    return FBitmap.get();
}

std::uint64_t TRgnObject::LatestChangeStamp()
{
    return t_changeStamp;
}

void TRgnObject::BitmapChanged()
{
    TRgnObject* top = this;
    for (TRgnContainer* parent = FParentContainer; parent; parent = parent->FParentContainer) {
        if (parent->FBlending)
            return;
        parent->FChildrenChanged = true;
        top = parent;
    }
    top->FChangeStamp = ++t_changeStamp;
    if (top->FParentScreen)
        top->FParentScreen->WindowChanged();
}

void TRgnObject::PrepareBitmap()
{
    BitmapChanged();
    if (PaintPutOff()) {
        // Nothing is drawn: the widget's painting draws on an empty bitmap, and whoever shows it later
        // paints it again (PaintedBitmap).
        FPaintPending = true;
        FBitmapOrigin = {0, 0};
        if (!FBitmap)
            FBitmap = std::make_unique<TScanLinedBMP>(0, 0, gfx::PixelFormat::Bits32);
        else if (!FBitmap->IsEmpty())
            FBitmap->SetSize(0, 0);
        return;
    }
    FPaintPending = false;
    const TRect r = BitmapRect();
    const int w = std::max(0, r.Width());
    const int h = std::max(0, r.Height());
    FBitmapOrigin = {r.Left, r.Top};
    // A new or resized bitmap starts transparent.
    if (!FBitmap)
        FBitmap = std::make_unique<TScanLinedBMP>(w, h, gfx::PixelFormat::Bits32);
    else if (FBitmap->Width() != w || FBitmap->Height() != h)
        FBitmap->SetSize(w, h);
    else
        FBitmap->Clear(0);
}

void TRgnObject::Paint()
{
    PrepareBitmap();
}

void TRgnObject::Resize()
{
    if (!FBitmap)
        FBitmap = std::make_unique<TScanLinedBMP>(0, 0, gfx::PixelFormat::Bits32);
    // The old image goes before the widget repaints in its new size (Paint clears one of the same size);
    // a widget whose painting is put off gets no bitmap of the new size at all.
    if (!PaintPutOff()) {
        const TRect r = BitmapRect();
        if (FBitmap->Width() != std::max(0, r.Width()) || FBitmap->Height() != std::max(0, r.Height()))
            FBitmap->SetSize(std::max(0, r.Width()), std::max(0, r.Height()));
        FBitmapOrigin = {r.Left, r.Top};
    }
    try {
        CreateRegion();
        Paint();
    } catch (...) {
        // The widget keeps its new size; a failed repaint shows at the next one.
    }
}

void TRgnObject::CreateRegion()
{
    FRegion = gfx::CreateRectRgn(0, 0, FWidth, FHeight);
}

void TRgnObject::FontChanged()
{
    Paint();
}

// --- input ---------------------------------------------------------------------------------------------------

void TRgnObject::Click()
{
    if (OnClick)
        OnClick(this);
}

void TRgnObject::DblClick()
{
    DblClickPending = true;
}

void TRgnObject::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Pressed = true;
    WeakRef<TRgnObject> self(this);
    if (auto* input = dynamic_cast<TRgnInputObject*>(this); input && input->TabStop())
        input->SetFocus();
    if (self && OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TRgnObject::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TRgnObject::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A handler may free this widget (DeleteObject): touch nothing after it is gone.
    WeakRef<TRgnObject> self(this);
    if (DblClickPending) {
        if (OnDblClick)
            OnDblClick(this);
        if (!self)
            return;
        DblClickPending = false;
    }
    Pressed = false;
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

bool TRgnObject::MouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, MousePos);
    else if (FParentContainer)
        FParentContainer->MouseWheelDown(Shift, MousePos);
    return true;
}

bool TRgnObject::MouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, MousePos);
    else if (FParentContainer)
        FParentContainer->MouseWheelUp(Shift, MousePos);
    return true;
}

void TRgnObject::MouseEnter()
{
    MouseOver = true;
    WeakRef<TRgnObject> self(this);
    if (OnMouseEnter)
        OnMouseEnter(this);
    if (self)
        ShowHint();
}

void TRgnObject::MouseLeave()
{
    MouseOver = false;
    WeakRef<TRgnObject> self(this);
    if (OnMouseLeave)
        OnMouseLeave(this);
    if (!self || !FHintWindow)
        return;
    TRgnScreen* screen = FHintWindow->ParentScreen();
    HideHint();
    if (screen)
        screen->UpdateObject(screen->GetActiveWindow());
}

// --- hint tooltip -------------------------------------------------------------------------------------------

void TRgnObject::ShowHint()
{
    if (FHint.isEmpty() || FHintWindow)
        return;
    TRgnScreen* screen = GetScreen();
    if (!screen)
        return; // nowhere to show it
    gfx::DC scratch;
    scratch.SetFont(TrebuchetFont(10, 0xFFFFFF));
    // "\n\r" would be two breaks to the text layout, an empty line between the hint's two.
    const QString lines = ShownText(FHint);
    const int tw = RoundHalfEven(TextWidthGP(scratch, lines, RgnTextRenderingHint));
    const int th = RoundHalfEven(TextHeightGP(scratch, lines, RgnTextRenderingHint));
    ObjectPtr<TRgnWindow> tip = Make<TRgnWindow>(tw + 17, th + 16, 4, 4, wkTooltip);
    tip->SetFont(scratch.Font());
    tip->SetColor(ortelan::SetAlpha(0xFF202020, 208));
    tip->SetCaption(lines);
    tip->SetLeft(std::min(GetAbsLeft(), screen->Width() - tip->Width()));
    tip->SetTop(GetAbsTop() + FHeight);
    TRgnWindow* shown = tip.get();
    FHintWindow = shown;
    screen->AddWindow(ObjectPtr<TRgnObject>(std::move(tip)));
    screen->UpdateObject(shown);
}

void TRgnObject::HideHint()
{
    TRgnWindow* tip = FHintWindow.get();
    FHintWindow = nullptr;
    if (!tip)
        return;
    if (TRgnScreen* screen = tip->ParentScreen(); screen && screen->IndexOfWindow(tip) >= 0) {
        ObjectPtr<TRgnObject> owned = screen->TakeEntry(tip);
        owned.reset(); // at once, not through the release list
    }
}

void TRgnObject::UpdateSelf(WhenOffScreen Off)
{
    if (TRgnScreen* screen = GetScreen())
        screen->UpdateObject(this);
    else if (Off == WhenOffScreen::Paint)
        Paint();
}

// --- clipboard ----------------------------------------------------------------------------------------------

void TRgnObject::CopyToClipboard()
{
    if (!FBitmap)
        return;
    Clipboard().SetImage(ImageOverWhite());
}

QImage TRgnObject::ImageOverWhite()
{
    const TScanLinedBMP* bitmap = FBitmap ? PaintedBitmap() : nullptr;
    if (!bitmap)
        return {};
    gfx::Bitmap flat(bitmap->Width(), bitmap->Height(), gfx::PixelFormat::Bits24);
    flat.Clear(0xFFFFFFFF);
    AlphaDraw(flat, *bitmap, 0, 0, Rect(0, 0, bitmap->Width(), bitmap->Height()));
    return flat.Image().convertToFormat(QImage::Format_RGB888);
}

} // namespace ortelan
