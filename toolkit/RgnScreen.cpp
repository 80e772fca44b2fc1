#include "toolkit/RgnScreen.h"

#include "toolkit/ErrorText.h"
#include "toolkit/RgnContainer.h"
#include "toolkit/RgnInput.h"
#include "toolkit/RgnWindow.h"
#include "platform/system/SysErrLog.h"
#include "platform/data/DbError.h"

#include "foundation/GDIP_Ext.h"
#include "platform/host/HostWidget.h"
#include "platform/system/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>

namespace ortelan {

namespace {

// Counts one level of input routing for as long as it lives.
class RoutingScope {
public:
    explicit RoutingScope(int& Depth) : depth_(Depth) { ++depth_; }
    ~RoutingScope() { --depth_; }
    RoutingScope(const RoutingScope&) = delete;
    RoutingScope& operator=(const RoutingScope&) = delete;

private:
    int& depth_;
};

bool IsTooltip(const TRgnObject* Obj)
{
    const auto* w = dynamic_cast<const TRgnWindow*>(Obj);
    return w && w->Kind() == wkTooltip;
}

bool AllOpaque(const QImage& Image)
{
    if (!Image.hasAlphaChannel())
        return true;
    const int w = Image.width();
    const int h = Image.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(Image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) != 255)
                return false;
        }
    }
    return true;
}

// The opaque 32-bit Picture seen as a colour bitmap (0xFFRRGGBB is both formats' pixel), without a
// copy: the view holds a reference to the picture's pixels and is read-only, so a write would copy.
QImage OpaqueColourView(const QImage& Picture)
{
    auto* keep = new QImage(Picture);
    return QImage(
        keep->constBits(), keep->width(), keep->height(), keep->bytesPerLine(), QImage::Format_RGB32,
        [](void* Info) { delete static_cast<QImage*>(Info); }, keep);
}

} // namespace

TRgnScreen::TRgnScreen(int AWidth, int AHeight, host::HostWidget* Host)
    : FHost(Host), FWidth(std::max(0, AWidth)), FHeight(std::max(0, AHeight))
{
    // The back buffer takes its size at the first composition: a form sized before it is shown (the
    // main form at start-up) makes one screen-sized buffer, not two.
    FBackBuffer.UpdateScanLines();
    if (FHost)
        FHost->SetSink(this);
}

TRgnScreen::~TRgnScreen()
{
    FAlive.reset();
    if (FHost && FHost->Sink() == this)
        FHost->SetSink(nullptr);
    // Each entry leaves the list before it is freed: destructors may take tooltips out of Windows and
    // queue child containers on the release list, which is then freed in this same pass.
    while (!FWindows.empty()) {
        ObjectPtr<TRgnObject> entry = std::move(FWindows.front());
        FWindows.erase(FWindows.begin());
        entry.reset();
    }
    while (!FReleaseList.empty()) {
        ObjectPtr<TRgnObject> entry = std::move(FReleaseList.front());
        FReleaseList.erase(FReleaseList.begin());
        entry.reset();
    }
}

// --- windows -----------------------------------------------------------------------------------------------

int TRgnScreen::IndexOfWindow(const TRgnObject* W) const
{
    for (std::size_t i = 0; i < FWindows.size(); ++i) {
        if (FWindows[i].get() == W)
            return static_cast<int>(i);
    }
    return -1;
}

bool TRgnScreen::IsQueued(const TRgnObject* W) const
{
    return std::any_of(FReleaseList.begin(), FReleaseList.end(), [W](const auto& p) { return p.get() == W; });
}

ObjectPtr<TRgnObject> TRgnScreen::TakeEntry(const TRgnObject* W)
{
    for (auto* list : {&FWindows, &FReleaseList}) {
        const auto it = std::find_if(list->begin(), list->end(), [W](const auto& p) { return p.get() == W; });
        if (it != list->end()) {
            ObjectPtr<TRgnObject> owned = std::move(*it);
            list->erase(it);
            if (list == &FWindows) {
                // The window that comes on top is drawn as the active one again (AddWindow drew it
                // inactive), and the buffer still shows the one that left.
                if (TRgnWindow* top = GetActiveWindow(); top && !IsTooltip(owned.get()))
                    top->FChildrenChanged = true;
                WindowChanged();
            }
            return owned;
        }
    }
    return nullptr;
}

int TRgnScreen::AddWindow(TRgnObject* W)
{
    if (!W)
        return -1;
    ObjectPtr<TRgnObject> owned = W->TakeFromOwner();
    if (!owned)
        return -1;
    // A window shown again is no longer released.
    owned->ReleaseMarked = false;
    return AddWindow(std::move(owned));
}

int TRgnScreen::AddWindow(ObjectPtr<TRgnObject> W)
{
    if (!W)
        return -1;
    TRgnObject* obj = W.get();
    // A window that comes over the screen takes the mouse from the widget whose hint is shown: the hint
    // goes, or it would stay drawn over the window (and over a dialog's shade) until the mouse moves.
    if (!IsTooltip(obj)) {
        while (TRgnWindow* tip = GetTooltipWindow())
            TakeEntry(tip).reset();
    }
    obj->SetParent(this);
    obj->BitmapChanged(); // new on this screen: stamped as changed
    if (auto* window = dynamic_cast<TRgnWindow*>(obj); window && window->Kind() == wkModal && !window->Shade())
        window->MakeShade(*this);
    FWindows.push_back(std::move(W));
    if (FWindows.size() > 1)
        FWindows[FWindows.size() - 2]->Paint(); // drawn as inactive now
    RaiseOwnedWindows(obj);
    WindowChanged();
    return IndexOfWindow(obj);
}

void TRgnScreen::RaiseOwnedWindows(const TRgnObject* Owner)
{
    const auto owner =
        std::find_if(FWindows.begin(), FWindows.end(), [Owner](const auto& p) { return p.get() == Owner; });
    if (owner == FWindows.end())
        return;
    const auto owned = [Owner](const ObjectPtr<TRgnObject>& p) {
        const auto* w = dynamic_cast<const TRgnWindow*>(p.get());
        return w && w->OwnerWindow() == Owner;
    };
    if (std::none_of(FWindows.begin(), owner, owned))
        return;
    const auto firstOwned = std::stable_partition(FWindows.begin(), owner + 1, std::not_fn(owned));
    // The owner is drawn as inactive now, the owned window on top of the screen as the active one.
    for (auto it = firstOwned - 1; it != FWindows.end(); ++it)
        (*it)->Paint();
    WindowChanged();
}

TRgnWindow* TRgnScreen::GetActiveWindow() const
{
    for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it) {
        if (auto* w = dynamic_cast<TRgnWindow*>(it->get()); w && w->Kind() != wkTooltip)
            return w;
    }
    return nullptr;
}

TRgnWindow* TRgnScreen::GetTooltipWindow() const
{
    for (auto it = FWindows.rbegin(); it != FWindows.rend(); ++it) {
        if (auto* w = dynamic_cast<TRgnWindow*>(it->get()); w && w->Kind() == wkTooltip)
            return w;
    }
    return nullptr;
}

TRgnInputObject* TRgnScreen::GetFocusedObject() const
{
    TRgnWindow* active = GetActiveWindow();
    return active ? active->Focused() : nullptr;
}

// --- updates ---------------------------------------------------------------------------------------------------

void TRgnScreen::UpdateObject(TRgnObject* Obj)
{
    if (!Obj)
        return;
    PaintChain(Obj);
    Render(false);
    Present();
}

void TRgnScreen::PaintChain(TRgnObject* Obj)
{
    try {
        for (TRgnObject* o = Obj; o; o = o->ParentContainer())
            o->Paint();
    } catch (...) {
        // The widgets above the failing one keep their old picture; the composition goes on.
    }
}

void TRgnScreen::WindowChanged()
{
    ++FChangeCount;
    FComposePending = true;
    if (!FHost || FShowPosted || !FAlive)
        return;
    FShowPosted = true;
    QMetaObject::invokeMethod(
        FHost,
        [this, alive = std::weak_ptr<char>(FAlive)] {
            if (!alive.expired())
                ShowPendingChanges();
        },
        Qt::QueuedConnection);
}

void TRgnScreen::ShowPendingChanges()
{
    FShowPosted = false;
    Dispatch([&] {
        if (FComposePending)
            Render(false);
        if (FPresentPending)
            Present();
    });
}

void TRgnScreen::Render(bool RebuildBackground)
{
    if (FBackBuffer.Width() != FWidth || FBackBuffer.Height() != FHeight) {
        FBackBuffer.SetSize(FWidth, FHeight);
        FBackBuffer.UpdateScanLines();
    }
    if (RebuildBackground || !FBackgroundLayer || FBackgroundRGB.Width() != FBackBuffer.Width() ||
        FBackgroundRGB.Height() != FBackBuffer.Height())
        this->RebuildBackground();
    if (FBackgroundUniform && FBackgroundOpaque) {
        // No picture on an opaque colour: every pixel of the layer is that colour.
        FBackBuffer.Image().fill(QColor::fromRgb(FBackgroundColor | 0xFF000000u));
    } else if (FBackgroundOpaque && FBackgroundRGB.Width() == FBackBuffer.Width() &&
        FBackgroundRGB.Height() == FBackBuffer.Height() && FBackBuffer.Format() == FBackgroundRGB.Format()) {
        // Every mask pixel is 255: the masked blend takes the layer's colour unchanged, row by row.
        // Read through a const reference: the layer may be a read-only view of the picture.
        const TScanLinedBMP& layer = FBackgroundRGB;
        const auto rowBytes = static_cast<std::size_t>(FBackBuffer.Width()) * gfx::Bitmap::BytesPerPixel();
        for (int y = 0; y < FBackBuffer.Height(); ++y)
            std::memcpy(FBackBuffer.ScanLine(y), layer.ScanLine(y), rowBytes);
    } else {
        MaskedBlendScan(FBackBuffer, FBackgroundRGB, FBackgroundMask, 0, 0);
    }
    // A window below the top one is veiled, except while a tooltip or an open popup is shown: when
    // that changes, each of them is drawn anew (the active one looks the same either way).
    const TRgnWindow* active = GetActiveWindow();
    const bool unveiled = GetTooltipWindow() || (active && active->Kind() == wkPopup);
    if (unveiled != FUnveiled) {
        FUnveiled = unveiled;
        for (const auto& entry : FWindows) {
            if (entry.get() != active && !IsTooltip(entry.get()))
                entry->FChildrenChanged = true;
        }
    }
    TAlphaDrawer drawer(FBackBuffer);
    for (const auto& entry : FWindows) {
        if (!entry->Visible())
            continue;
        // A window whose widgets were painted after it blended them (without an UpdateObject) shows
        // them now; one that fails to paint keeps its old picture.
        if (entry->ChildrenChanged()) {
            try {
                entry->Paint();
            } catch (...) {
            }
        }
        // A window built with its painting put off is painted as it is first shown.
        const TScanLinedBMP* bmp = entry->PaintedBitmap();
        if (!bmp)
            continue;
        // A top-level widget shows Width - 1 by Height - 1 pixels: its last column and row are not copied.
        drawer.Draw(*bmp, entry->Left(), entry->Top(), Rect(0, 0, entry->Width() - 1, entry->Height() - 1));
    }
    // Painting a window above may have marked it again: what it painted is in the buffer.
    FComposePending = false;
    FPresentPending = true;
}

void TRgnScreen::Present()
{
    FPresentPending = false;
    if (FHost)
        FHost->Present();
}

void TRgnScreen::Resize(int AWidth, int AHeight)
{
    FWidth = std::max(0, AWidth);
    FHeight = std::max(0, AHeight);
    ++FChangeCount;
    FBackBuffer.SetSize(FWidth, FHeight);
    FBackBuffer.UpdateScanLines();
    Render(true);
    if (FHost)
        FHost->update();
}

// --- background ---------------------------------------------------------------------------------------------

void TRgnScreen::SetBackgroundMode(TRgnBackgroundMode M)
{
    FBackgroundMode = M;
    if (FHost)
        FHost->update();
}

void TRgnScreen::SetBackgroundImage(const QString& FileName)
{
    FBackgroundFile = FileName;
    FBackgroundImage.reset();
    try {
        auto picture = std::make_unique<gfx::Bitmap>();
        if (picture->LoadFromFile(FileName) && !picture->IsEmpty())
            FBackgroundImage = std::move(picture);
        // The layer is built at the next composition, at the size the screen has then: a form that is
        // sized after its background was set builds it once.
        FBackgroundLayer.reset();
    } catch (...) {
        FBackgroundImage.reset();
    }
    if (FHost)
        FHost->update();
}

void TRgnScreen::RebuildBackground()
{
    if (const gfx::Bitmap* picture = FBackgroundImage.get(); picture && FWidth > 0 && FHeight > 0 &&
        picture->Width() == FWidth && picture->Height() == FHeight && AllOpaque(picture->Image())) {
        // A picture of the screen's size is drawn at (0, 0) unscaled in every mode, and an opaque one
        // hides the colour below it: the layer is the picture's pixels themselves. At start-up the
        // login background is decoded at the screen's size, and a screen-sized copy costs its page
        // faults.
        FBackgroundLayer = std::make_unique<gfx::Bitmap>();
        FBackgroundUniform = false;
        FBackgroundOpaque = true;
        FBackgroundRGB.SetSize(0, 0);
        FBackgroundRGB.SetFormat(gfx::PixelFormat::Bits24);
        FBackgroundRGB.Image() = OpaqueColourView(picture->Image());
        FBackgroundRGB.ScanLines.clear();
        FBackgroundMask.SetSize(0, 0);
        FBackgroundMask.UpdateScanLines();
        return;
    }
    FBackgroundLayer = std::make_unique<gfx::Bitmap>(FWidth, FHeight, gfx::PixelFormat::Bits32);
    FBackgroundLayer->Clear(FBackgroundColor);
    if (const gfx::Bitmap* picture = FBackgroundImage.get(); picture && !FBackgroundLayer->IsEmpty()) {
        gfx::Graphics g(*FBackgroundLayer);
        g.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
        g.SetInterpolationMode(gfx::InterpolationMode::HighQualityBicubic);
        g.SetPageUnit(DefaultPageUnit);
        const int pw = picture->Width();
        const int ph = picture->Height();
        switch (FBackgroundMode) {
        case bmNormal:
            DrawImageFaded(g, picture, 0, 0, pw, ph, 0);
            break;
        case bmTile:
            if (pw > 0 && ph > 0) {
                for (int y = 0; y < FHeight; y += ph) {
                    for (int x = 0; x < FWidth; x += pw)
                        DrawImageFaded(g, picture, x, y, pw, ph, 0);
                }
            }
            break;
        case bmStretch:
            DrawImageFaded(g, picture, 0, 0, FWidth, FHeight, 0);
            break;
        }
    }
    FBackgroundUniform = !FBackgroundImage;
    FBackgroundOpaque = true;
    const QImage& layer = FBackgroundLayer->Image();
    for (int y = 0; y < layer.height() && FBackgroundOpaque; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            if ((row[x] >> 24) != 255) {
                FBackgroundOpaque = false;
                break;
            }
        }
    }
    if (FBackgroundOpaque && !layer.isNull()) {
        // Every pixel is opaque: its premultiplied value is the colour bitmap's pixel (0xFFRRGGBB) and the
        // mask would be 255 throughout, which the composition never reads. The layer's pixels become the
        // colour bitmap as they are: at start-up every screen-sized bitmap costs its page faults.
        QImage colour = std::move(FBackgroundLayer->Image());
        colour.reinterpretAsFormat(QImage::Format_RGB32);
        FBackgroundRGB.SetSize(0, 0);
        FBackgroundRGB.SetFormat(gfx::PixelFormat::Bits24);
        FBackgroundRGB.Image() = std::move(colour);
        FBackgroundMask.SetSize(0, 0);
        FBackgroundRGB.UpdateScanLines();
        FBackgroundMask.UpdateScanLines();
        return;
    }
    SplitARGBBitmap(*FBackgroundLayer, FBackgroundRGB, FBackgroundMask);
    FBackgroundRGB.UpdateScanLines();
    FBackgroundMask.UpdateScanLines();
}

// --- hit testing ----------------------------------------------------------------------------------------------

std::vector<TRgnObject*> TRgnScreen::ObjectsAt(QPoint P, const TRgnContainer* Container) const
{
    std::vector<TRgnObject*> hits;
    const std::vector<ObjectPtr<TRgnObject>>& list = Container ? Container->GetObjects() : FWindows;
    for (const auto& entry : list) {
        // A tooltip lies under the mouse right below its widget; hitting it would hand the move to a
        // window that the widget's MouseLeave frees.
        if (!entry->Visible() || IsTooltip(entry.get()))
            continue;
        if (entry->RegionContains(P.x() - entry->Left(), P.y() - entry->Top()))
            hits.push_back(entry.get());
    }
    return hits;
}

TRgnObject* TRgnScreen::TopmostAt(QPoint P, const TRgnContainer* Container) const
{
    const std::vector<ObjectPtr<TRgnObject>>& list = Container ? Container->GetObjects() : FWindows;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TRgnObject* entry = it->get();
        if (!entry->Visible() || IsTooltip(entry))
            continue;
        if (entry->RegionContains(P.x() - entry->Left(), P.y() - entry->Top()))
            return entry;
    }
    return nullptr;
}

TRgnObject* TRgnScreen::ObjectAt(QPoint P, const TRgnContainer* Container) const
{
    if (Container)
        return TopmostAt(P, Container);
    TRgnObject* r = TopmostAt(P, nullptr);
    while (auto* c = dynamic_cast<TRgnContainer*>(r)) {
        P -= QPoint(c->Left(), c->Top());
        TRgnObject* child = TopmostAt(P, c);
        if (!child)
            return c;
        r = child;
    }
    return r;
}

// --- release -------------------------------------------------------------------------------------------------

void TRgnScreen::QueueRelease(ObjectPtr<TRgnObject> W)
{
    if (!W)
        return;
    W->SetParent(this);
    FReleaseList.push_back(std::move(W));
}

int TRgnScreen::ProcessReleaseList()
{
    // A handler below a modal loop or still routing input may be using what it released.
    if (FRoutingDepth > 0 || ModalDepth() > 0)
        return 0;
    int freed = ReleaseOrphans();
    // Last to first; entries queued meanwhile (by destructors) stand after the visited ones and wait for
    // the next pass.
    for (int i = static_cast<int>(FReleaseList.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(FReleaseList.size()))
            continue;
        const auto at = FReleaseList.begin() + i;
        TRgnObject* entry = at->get();
        if (!entry) {
            FReleaseList.erase(at);
            continue;
        }
        try {
            if (dynamic_cast<TRgnContainer*>(entry) && !entry->ReleaseMarked) {
                entry->ReleaseMarked = true; // freed on the next pass
                continue;
            }
            ObjectPtr<TRgnObject> owned = std::move(*at);
            FReleaseList.erase(at);
            owned.reset();
            ++freed;
        } catch (...) {
            AppendSysErrLog(QStringLiteral("TRgnScreen"), QStringLiteral("release pass failed"));
            if (i < static_cast<int>(FReleaseList.size()) && FReleaseList[static_cast<std::size_t>(i)].get() == entry)
                FReleaseList.erase(FReleaseList.begin() + i);
        }
    }
    if (freed > 0 && !FWindows.empty())
        UpdateObject(FWindows.back().get());
    return freed;
}

// --- input routing ------------------------------------------------------------------------------------------

void TRgnScreen::Dispatch(const std::function<void()>& Handler)
{
    if (FRoutingDepth == 0)
        ++FInputSerial;
    RoutingScope routing(FRoutingDepth);
    try {
        Handler();
    } catch (const EDatabaseError& e) {
        // A lost connection the user was just asked about and gave up on needs no second box.
        if (!e.ReconnectRefused())
            Dialogs().ShowException(UserErrorText(e, QStringLiteral("TRgnScreen")));
    } catch (const std::exception& e) {
        Dialogs().ShowException(UserErrorText(e, QStringLiteral("TRgnScreen")));
    } catch (...) {
        Dialogs().ShowException(QStringLiteral("Unknown exception"));
    }
}

void TRgnScreen::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Dispatch([&] {
        FCursor = {X, Y};
        TRgnObject* hit = ObjectAt(QPoint(X, Y));
        if (!hit)
            return;
        WeakRef<TRgnObject> target(hit);
        if (TRgnWindow* popup = FPopup.get(); popup && hit != popup && !popup->Contains(hit)) {
            FPopup = nullptr;
            popup->Close();
        }
        if (!target)
            return;
        if (target->ParentContainer()) {
            for (TRgnContainer* c = target->ParentContainer(); c; c = c->ParentContainer()) {
                if (auto* w = dynamic_cast<TRgnWindow*>(c))
                    w->SetIndex(w->GetMaxIndex());
            }
            Render(false);
            Present();
        }
        if (!target)
            return;
        FCaptured = target.get();
        target->MouseDown(Button, Shift, X - target->GetAbsLeft(), Y - target->GetAbsTop());
    });
}

void TRgnScreen::Click()
{
    Dispatch([&] {
        TRgnObject* hit = ObjectAt(QPoint(FCursor.X, FCursor.Y));
        if (hit && hit == FCaptured.get())
            hit->Click();
    });
}

void TRgnScreen::DblClick()
{
    Dispatch([&] {
        if (TRgnObject* hit = ObjectAt(QPoint(FCursor.X, FCursor.Y)))
            hit->DblClick();
    });
}

void TRgnScreen::MouseMove(TShiftState Shift, int X, int Y)
{
    Dispatch([&] {
        FCursor = {X, Y};
        if (TRgnObject* captured = FCaptured.get()) {
            captured->MouseMove(Shift, X - captured->GetAbsLeft(), Y - captured->GetAbsTop());
            return;
        }
        TRgnObject* hit = ObjectAt(QPoint(X, Y));
        if (!hit) {
            if (TRgnObject* old = FHovered.get()) {
                FHovered = nullptr;
                old->MouseLeave();
            }
            return;
        }
        WeakRef<TRgnObject> target(hit);
        if (hit != FHovered.get()) {
            hit->MouseEnter();
            if (TRgnObject* old = FHovered.get()) {
                try {
                    old->MouseLeave();
                } catch (...) {
                }
            }
            FHovered = target;
        }
        if (TRgnObject* t = target.get())
            t->MouseMove(Shift, X - t->GetAbsLeft(), Y - t->GetAbsTop());
    });
}

void TRgnScreen::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Dispatch([&] {
        FCursor = {X, Y};
        if (TRgnObject* captured = FCaptured.get()) {
            FCaptured = nullptr;
            captured->MouseUp(Button, Shift, X - captured->GetAbsLeft(), Y - captured->GetAbsTop());
            return;
        }
        FCaptured = nullptr;
        if (TRgnObject* hit = ObjectAt(QPoint(X, Y)))
            hit->MouseUp(Button, Shift, X - hit->GetAbsLeft(), Y - hit->GetAbsTop());
    });
}

bool TRgnScreen::Wheel(bool Down, TShiftState Shift, TPoint MousePos)
{
    Dispatch([&] {
        const TPoint client = FHost ? FHost->ClientFromDesktop(MousePos) : MousePos;
        TRgnObject* target = nullptr;
        if (TRgnInputObject* focused = GetFocusedObject(); focused && focused->WheelFollowsFocus())
            target = focused;
        else
            target = ObjectAt(QPoint(client.X, client.Y));
        if (!target)
            return;
        const QPoint local(client.X - target->GetAbsLeft(), client.Y - target->GetAbsTop());
        if (Down)
            target->MouseWheelDown(Shift, local);
        else
            target->MouseWheelUp(Shift, local);
    });
    return true;
}

bool TRgnScreen::MouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    return Wheel(true, Shift, MousePos);
}

bool TRgnScreen::MouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    return Wheel(false, Shift, MousePos);
}

void TRgnScreen::KeyPreDown(TWMKey& Message)
{
    Dispatch([&] {
        // Only the arrow keys are pre-processed, so Enter, Escape and Tab reach the key events.
        if (Message.CharCode < VK_LEFT || Message.CharCode > VK_DOWN)
            return;
        if (TRgnInputObject* focused = GetFocusedObject())
            focused->CNKeyDown(Message);
    });
}

void TRgnScreen::KeyPreUp(TWMKey& Message)
{
    Dispatch([&] {
        if (TRgnInputObject* focused = GetFocusedObject())
            focused->CNKeyUp(Message);
    });
}

void TRgnScreen::KeyDown(TVirtualKey& Key, TShiftState Shift)
{
    Dispatch([&] {
        if (TRgnInputObject* focused = GetFocusedObject())
            focused->KeyDown(Key, Shift);
    });
}

void TRgnScreen::KeyPress(QChar& Key)
{
    Dispatch([&] {
        if (TRgnInputObject* focused = GetFocusedObject())
            focused->KeyPress(Key);
    });
}

void TRgnScreen::KeyUp(TVirtualKey& Key, TShiftState Shift)
{
    Dispatch([&] {
        if (TRgnInputObject* focused = GetFocusedObject())
            focused->KeyUp(Key, Shift);
    });
}

} // namespace ortelan

namespace ortelan {

void TRgnScreen::SetPopup(TRgnWindow* W)
{
    FPopup = W;
}

} // namespace ortelan
