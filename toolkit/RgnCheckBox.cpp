/*
 * Implements the check box. Init sets the box size, the spacing and a white colour. Paint redraws
 * the whole widget bitmap each time: the focus ring, the box, the caption and, when checked, the
 * shared tick. The setters store their value and call Paint. The mouse and key handlers toggle
 * FChecked and go through UpdateSelf, checking a WeakRef after each call that may release the
 * widget. Resize, DoEnter and DoExit only pass on to the base class.
 */
#include "toolkit/RgnCheckBox.h"

#include "toolkit/RgnPaintSetup.h"
#include "toolkit/RgnScreen.h"

#include "foundation/GDIP_Ext.h"

#include <memory>

namespace ortelan {

namespace {

// The tick: one open stroke through (2, 5), (4, 6), (6, 2) in eighths of a 48-pixel side. The same for
// every check box, drawn once: a test's answers make hundreds of check boxes.
const gfx::Bitmap& Tick()
{
    // As a function-local static, the tick is drawn on the first call and kept for the rest of the
    // program.
    static const std::unique_ptr<gfx::Bitmap> tick = DrawGlyph(48, [](gfx::Graphics& g) {
        gfx::Path stroke;
        stroke.AddLine(12, 30, 24, 36);
        stroke.AddLine(24, 36, 36, 12);
        gfx::Pen pen(0xFF404040, 7);
        // Round caps soften the two ends of the stroke.
        pen.SetLineCap(gfx::LineCap::Round, gfx::LineCap::Round, gfx::DashCap::Flat);
        g.DrawPath(pen, stroke);
    });
    return *tick;
}

} // namespace

const gfx::Bitmap* TRgnCheckBox::CheckImage() const
{
    return &Tick();
}

void TRgnCheckBox::Init()
{
    TRgnInputObject::Init();
    FChecked = false;
    FBoxSize = 16;
    FCaption.clear();
    FSpacing = 4;
    FColor = 0xFFFFFFFF;
}

void TRgnCheckBox::SetCaption(const QString& S)
{
    FCaption = S;
    Paint();
}

void TRgnCheckBox::SetChecked(bool Value)
{
    FChecked = Value;
    Paint();
    if (OnChange)
        OnChange(this);
}

void TRgnCheckBox::SetBoxSize(std::uint16_t N)
{
    FBoxSize = N;
    if (Height() < N)
        StoreHeight(N);
    Paint();
}

void TRgnCheckBox::Paint()
{
    TRgnInputObject::Paint();
    gfx::DC scratch; // carries the caption font
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    g.SetInterpolationMode(gfx::InterpolationMode::HighQualityBicubic);
    if (Focused())
        DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, 4, 4, 1.0f, 0xD0FF8000, 0, false);
    // This centres the box: a 24-pixel-high widget with a 16-pixel box gives boxTop = 4.
    const int boxTop = (Height() - FBoxSize) / 2;
    DrawRoundRect(g, FSpacing, boxTop, FBoxSize, FBoxSize, 4, 4, 1.6f, BlendARGB(Color(), 0xFF000000, 50),
                  BlendARGB(Color(), 0xFFFFFFFF, 50), false);
    // With spacing 4 and box 16, the caption starts at x = 24, 4 pixels right of the box.
    const TRect captionRect = Rect(2 * FSpacing + FBoxSize, FSpacing, Width() - FSpacing, Height() - FSpacing);
    // No trimming and no flags: a long caption wraps.
    DrawTextGraphics(g, scratch, FCaption, captionRect, ColorToARGB(Font().Color(), 255), 0, 0,
                     gfx::StringTrimming::None, gfx::StringAlignment::Near, gfx::StringAlignment::Center);
    if (FChecked)
        DrawImageFaded(g, &Tick(), FSpacing, boxTop, FBoxSize, FBoxSize, 0);
}

void TRgnCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::MouseDown(Button, Shift, X, Y); // a tab stop takes the focus here
    // Other buttons only reach the base handler, which may focus the widget, and do not toggle it.
    if (!self || Button != mbLeft)
        return;
    FChecked = !FChecked;
    if (OnChange) {
        OnChange(this);
        // OnChange may release the check box, so the reference is checked again.
        if (!self)
            return;
    }
    UpdateSelf(WhenOffScreen::Paint);
}

void TRgnCheckBox::KeyPress(QChar& Key)
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::KeyPress(Key); // Tab moves the focus
    if (!self)
        return;
    // Unlike a mouse toggle, this toggle fires no OnChange.
    if (Key == QChar(VK_RETURN) || Key == QChar(VK_SPACE)) {
        FChecked = !FChecked;
        UpdateSelf(WhenOffScreen::Paint);
    }
}

void TRgnCheckBox::MouseEnter()
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::MouseEnter();
    if (self)
        UpdateSelf(WhenOffScreen::Paint);
}

void TRgnCheckBox::MouseLeave()
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::MouseLeave();
    if (self)
        UpdateSelf(WhenOffScreen::Paint);
}

void TRgnCheckBox::Resize()
{
    TRgnInputObject::Resize();
}

void TRgnCheckBox::DoEnter()
{
    TRgnInputObject::DoEnter();
}

void TRgnCheckBox::DoExit()
{
    TRgnInputObject::DoExit();
}

} // namespace ortelan
