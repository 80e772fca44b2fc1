/*
 * The window widget: a rounded container with a caption, an optional close button and one of five
 * kinds. It is built in two steps: Init sets defaults and builds the close button, then AfterInit
 * applies the radii and kind given to the constructor. SetKind adds or removes the close button,
 * registers popups, raises tooltips and puts a shade below a modal window. Close fires OnClose,
 * closes the shade and hands the window to a release queue instead of freeing it. Paint draws the
 * body by kind, then the children; the mouse handlers route presses to children, raise the window
 * and fade it while it is dragged.
 */
#include "toolkit/RgnWindow.h"
#include "toolkit/RgnPaintSetup.h"

#include "toolkit/RgnButtons.h"
#include "toolkit/RgnScreen.h"

#include "foundation/GDIP_Ext.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ortelan {
namespace {

// The close button's cross, white on a faint dark edge: the same for every window, drawn once.
const gfx::Bitmap& CloseGlyph()
{
    // Built on the first call and kept in a function-level static, so every close button shares
    // one 48-pixel bitmap.
    static const std::unique_ptr<gfx::Bitmap> glyph = DrawGlyph(48, [](gfx::Graphics& g) {
        const double s = 48 / 3.2; // 15
        const double t = s / 10;   // 1.5
        // The order matters: the 11-wide faint black stroke goes down first and the 7-wide white
        // one over it, leaving a 2-pixel dark edge on each side.
        const std::pair<ARGB, double> strokes[] = {{ortelan::SetAlpha(0xFF000000, 32), 11.0}, {0xFFFFFFFF, 7.0}};
        for (const auto& [colour, width] : strokes) {
            gfx::Pen pen(colour, width);
            pen.SetLineCap(gfx::LineCap::Flat, gfx::LineCap::Flat, gfx::DashCap::Flat);
            // With s = 15 and t = 1.5, each diagonal runs from 13.5 to 31.5 on both axes.
            g.DrawLine(pen, s - t, s - t, 48 - s - t, 48 - s - t);
            g.DrawLine(pen, 48 - s - t, s - t, s - t, 48 - s - t);
        }
    });
    return *glyph;
}

} // namespace

TRgnWindow::TRgnWindow(int AWidth, int AHeight, int ARoundX, int ARoundY, int AKind)
    : TRgnContainer(gfx::CreateRoundRectRgn(0, 0, AWidth, AHeight, ARoundX, ARoundY), AWidth, AHeight),
      FInitRoundX(ARoundX), FInitRoundY(ARoundY), FInitKind(AKind)
{
}

void TRgnWindow::Init()
{
    // The base defaults come first, so the values below override them.
    TRgnContainer::Init();
    Dragging = false;
    Draggable = true;
    Font().Reset(TrebuchetFont(14, Font().Color()));
    FColor = 0xFF404040;
    FCloseable = true;
    FKind = wkNormal;
    ModalResult = 0;
    FShade = nullptr;
    CreateCloseButton();
}

void TRgnWindow::AfterInit()
{
    // CreateRounded: Init ran with the radii still 0 and before the kind was set.
    RoundX = static_cast<std::uint16_t>(FInitRoundX);
    RoundY = static_cast<std::uint16_t>(FInitRoundY);
    // Init has already set kind 0, so SetKind runs only for another kind, which may then drop the
    // close button that Init created.
    if (FInitKind != wkNormal)
        SetKind(static_cast<TRgnWindowKind>(FInitKind));
}

void TRgnWindow::CreateCloseButton()
{
    ObjectPtr<TRgnButton> button = Make<TRgnButton>(19, 19, 8, 8);
    button->SetGlyph(&CloseGlyph());
    button->SetGlyphMargin(0);
    button->SetColor(0xFFAF3F3F);
    button->SetTop(8);
    // Right-aligned with an 8-pixel margin: a 300-wide window puts the 19-wide button at 273.
    button->SetLeft(Width() - 19 - 8);
    button->SetTabStop(false);
    button->Paint();
    // The button is this window's child, so the window outlives every click of it.
    button->OnClick = [this](TRgnObject*) { CloseButtonClick(); };
    // The weak link is taken before ownership moves into the child list, and it answers nullptr
    // once the button is destroyed.
    FCloseButton = button.get();
    AddObject(ObjectPtr<TRgnObject>(std::move(button)));
}

void TRgnWindow::SetCaption(const QString& S)
{
    FCaption = S;
    Paint();
}

void TRgnWindow::SetCloseable(bool V)
{
    FCloseable = V;
    if (!V) {
        // The link is cleared before the button is freed. TakeChild hands back ownership and reset
        // frees the button at once. Passing true never brings it back.
        TRgnButton* button = FCloseButton.get();
        FCloseButton = nullptr;
        if (button)
            TakeChild(button).reset();
    }
}

void TRgnWindow::SetFocusedObject(TRgnInputObject* Obj)
{
    FFocused = Obj;
}

void TRgnWindow::MakeShade(TRgnScreen& Screen)
{
    // The shade is a window of its own, the size of the screen and with no radii. Kind fixed gives
    // it no close button and no dragging; its colour is dark grey at alpha 128.
    ObjectPtr<TRgnWindow> shade = Make<TRgnWindow>(Screen.Width(), Screen.Height(), 0, 0, wkNormal);
    shade->SetKind(wkFixed);
    shade->SetColor(ortelan::SetAlpha(0xFF202020, 128));
    FShade = shade.get();
    Screen.AddWindow(ObjectPtr<TRgnObject>(std::move(shade)));
}

void TRgnWindow::SetKind(TRgnWindowKind K)
{
    FKind = K;
    // Any kind other than modal closes an existing shade. The link is cleared first, so the shade
    // is closed only once.
    if (TRgnWindow* shade = FShade.get(); shade && K != wkModal) {
        FShade = nullptr;
        shade->Close();
    }
    switch (K) {
    case wkNormal:
        FCloseable = true;
        if (!FCloseButton)
            CreateCloseButton();
        break;
    case wkFixed:
    case wkPopup:
    case wkTooltip:
        FCloseable = false;
        Draggable = false;
        if (TRgnButton* button = FCloseButton.get()) {
            FCloseButton = nullptr;
            TakeChild(button).reset();
        }
        if (K == wkPopup) {
            if (TRgnScreen* screen = GetScreen())
                screen->SetPopup(this);
        }
        if (K == wkTooltip)
            SetIndex(GetMaxIndex());
        break;
    case wkModal:
        FCloseable = true;
        // A modal window makes its shade once, and only while it is on a screen. It is raised
        // after the shade is added, so it sits above the shade.
        if (!FShade) {
            if (TRgnScreen* screen = GetScreen()) {
                MakeShade(*screen);
                SetIndex(GetMaxIndex());
            }
        }
        break;
    }
    Paint();
}

void TRgnWindow::Close()
{
    // OnClose may do anything; the window itself stays alive until the release pass.
    WeakRef<TRgnWindow> self(this);
    if (OnClose) {
        OnClose(this);
        if (!self)
            return;
    }
    if (TRgnWindow* shade = FShade.get()) {
        FShade = nullptr;
        shade->Close();
    }
    TRgnScreen* screen = GetScreen();
    if (TRgnContainer* parent = ParentContainer()) {
        // TakeChild hands back ownership. Reparenting to the screen keeps GetScreen working while
        // the window waits in the release queue.
        ObjectPtr<TRgnObject> owned = parent->TakeChild(this);
        if (owned && screen) {
            SetParent(screen);
            screen->QueueRelease(std::move(owned));
        } else if (owned) {
            // On no screen there is no pass to wait for, but freeing here would pull the window from
            // under the handler that is closing it: it waits with the orphans.
            QueueOrphanRelease(std::move(owned));
        }
    } else if (TRgnScreen* own = ParentScreen(); own && own->IndexOfWindow(this) >= 0) {
        // A top-level window is taken out of the screen's window list and queued the same way.
        own->QueueRelease(own->TakeEntry(this));
    }
    // Uses the screen looked up before the window was detached, so a popup that closes clears the
    // screen's popup link.
    if (FKind == wkPopup && screen && screen->Popup() == this)
        screen->SetPopup(nullptr);
}

void TRgnWindow::Paint()
{
    TRgnObject::Paint();
    TScanLinedBMP* bitmap = GetBitmap();
    gfx::DC scratch; // carries the caption font
    scratch.SetFont(Font().Spec());
    // The caption inset is the corner radius, but at least 8: a RoundX of 12 gives 12, a RoundX of
    // 0 gives 8.
    const int pw = std::max<int>(RoundX, 8);
    const int ph = std::max<int>(RoundY, 8);
    const int w = Width() - 2;
    const int h = Height() - 2;
    // Alpha is 208 while the window is dragged and 255 after MouseUp. The fixed and tooltip body
    // ignores it; only their caption uses it.
    const auto alpha = static_cast<std::uint8_t>(Alpha);
    {
        gfx::Graphics g(*bitmap);
        SetUpWidgetGraphics(g);
        switch (FKind) {
        case wkNormal:
        case wkModal: {
            DrawRoundRect(g, 0, 0, w, h, RoundX, RoundY, 1.6f,
                          ortelan::SetAlpha(BlendARGB(Color(), 0xFF000000, 30), alpha),
                          ortelan::SetAlpha(Color(), alpha), false);
            // The caption band is 32 tall and stops 32 pixels short of the right edge, left of the
            // close button, which spans Width()-27 to Width()-8.
            DrawTextGraphics(g, scratch, FCaption, Rect(pw, ph, Width() - 32, 32), ortelan::SetAlpha(0xFFFFFFFF, alpha),
                             0, 0, gfx::StringTrimming::None, gfx::StringAlignment::Near, gfx::StringAlignment::Near);
            // The veil marks a window that is not on top, unless a tooltip or an active popup is shown.
            bool veiled = HasParent() && GetIndex() < GetMaxIndex();
            if (veiled) {
                if (TRgnScreen* screen = GetScreen()) {
                    const TRgnWindow* active = screen->GetActiveWindow();
                    if ((active && active->Kind() == wkPopup) || screen->GetTooltipWindow())
                        veiled = false;
                }
            }
            if (veiled)
                DrawRoundRect(g, 0, 0, w, h, RoundX, RoundY, 0.0f, 0, ortelan::SetAlpha(0xFFFFFFFF, 64), false);
            break;
        }
        case wkFixed:
        case wkTooltip:
            DrawRoundRect(g, 0, 0, w, h, RoundX, RoundY, 1.2f, BlendARGB(Color(), 0xFF000000, 30), Color(), false);
            DrawTextGraphics(g, scratch, FCaption, Rect(pw, ph, Width() - pw, Height() - ph),
                             ortelan::SetAlpha(0xFFFFFFFF, alpha), 0, 0, gfx::StringTrimming::None,
                             gfx::StringAlignment::Near, gfx::StringAlignment::Near);
            break;
        case wkPopup:
            // A popup draws only its body, with no caption.
            DrawRoundRect(g, 0, 0, w, h, RoundX, RoundY, 1.2f, 0, Color(), false);
            break;
        }
    }
    // Children are painted last, over the body.
    PaintChildren();
}

void TRgnWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A press on a child's area goes to the child; hidden children take no press (and so no focus).
    const auto& children = GetObjects();
    // Walks the children from last to first, so the topmost child under the point takes the press,
    // in its own coordinates.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TRgnObject* child = it->get();
        if (child->Visible() && child->RegionContains(X - child->Left(), Y - child->Top())) {
            child->MouseDown(Button, Shift, X - child->Left(), Y - child->Top());
            return;
        }
    }
    // Raising the window and UpdateSelf may end it; the base handler runs only if it is still
    // alive.
    WeakRef<TRgnObject> self(this);
    SetIndex(GetMaxIndex());
    if (Draggable) {
        // Only a draggable window turns translucent while pressed.
        Alpha = 208;
        UpdateSelf();
    }
    if (self)
        TRgnContainer::MouseDown(Button, Shift, X, Y);
}

void TRgnWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    TRgnContainer::MouseMove(Shift, X, Y);
}

void TRgnWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The release restores full opacity, then repaints and presents the screen at once, before the
    // base handler runs.
    Alpha = 255;
    Paint();
    if (TRgnScreen* screen = GetScreen()) {
        screen->Render(false);
        screen->Present();
    }
    TRgnContainer::MouseUp(Button, Shift, X, Y);
}

} // namespace ortelan
