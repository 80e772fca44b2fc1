/*
 * Implements the push button. Init sets the defaults and each setter stores its value and calls
 * Paint. Paint renders the whole face into the private FFace bitmap through RenderFace, then
 * copies it onto the widget bitmap, smaller and shifted while Down. The input handlers set or
 * clear Down and call UpdateSelf to show the new look; the handlers that still touch the button
 * after calling the base class hold a WeakRef, because the base handler may release it. Click
 * copies a non-zero ModalResult into the parent window before the base Click runs.
 */
#include "toolkit/RgnButtons.h"
#include "toolkit/RgnPaintSetup.h"

#include "toolkit/RgnScreen.h"
#include "toolkit/RgnWindow.h"

#include "foundation/GDIP_Ext.h"

namespace ortelan {

TRgnButton::TRgnButton(int AWidth, int AHeight, int ARoundX, int ARoundY)
    : TRgnInputObject(gfx::CreateRoundRectRgn(0, 0, AWidth, AHeight, ARoundX, ARoundY), AWidth, AHeight)
{
    // The radii are kept in 16 bits for RenderFace's outline, so a radius above 65535 wraps.
    RoundX = static_cast<std::uint16_t>(ARoundX);
    RoundY = static_cast<std::uint16_t>(ARoundY);
}

void TRgnButton::Init()
{
    TRgnInputObject::Init();
    // These override the base defaults. A ModalResult of 0 means a click leaves the window's
    // ModalResult alone.
    Alpha = 255;
    FColor = 0xFF80A0C0;
    FBorderColor = 0xA0FFFFFF;
    Font().Reset(TrebuchetFont(10, 0xFFFFFF));
    SetTabStop(true);
    Gradient = true;
    HoverColor = 0xFFFFFFFF;
    FGlyphMargin = 2;
    ModalResult = 0;
}

void TRgnButton::SetCaption(const QString& Value)
{
    FCaption = Value;
    Paint();
}

void TRgnButton::SetBorderColor(ARGB Value)
{
    FBorderColor = Value;
    Paint();
}

void TRgnButton::SetGlyphMargin(int Value)
{
    FGlyphMargin = Value;
    Paint();
}

void TRgnButton::LoadGlyph(const QString& FileName)
{
    // Replacing the pointer releases any previous glyph before the new file is loaded.
    FGlyph = std::make_unique<gfx::Bitmap>();
    FGlyph->LoadFromFile(FileName); // an unreadable file leaves an empty bitmap that draws nothing
    Paint();
}

void TRgnButton::SetGlyph(const gfx::Bitmap* Bitmap)
{
    // Clone gives the button its own copy, so the caller keeps Bitmap. No Paint follows, so the
    // glyph shows only on the next repaint.
    FGlyph = Bitmap ? Bitmap->Clone() : nullptr;
}

void TRgnButton::RenderFace()
{
    const int w = Width();
    const int h = Height();
    // The face is rebuilt on every call as a transparent bitmap of the widget's size. A negative
    // size is clamped to 0.
    FFace = std::make_unique<gfx::Bitmap>(std::max(0, w), std::max(0, h), gfx::PixelFormat::Bits32);
    FFace->Clear(0);
    gfx::DC scratch; // carries the caption font
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(*FFace);
    SetUpWidgetGraphics(g);
    const auto alpha = static_cast<std::uint8_t>(Alpha);
    // A zero Color gives a zero fill, so the body stays transparent. Any other colour takes the
    // button's Alpha.
    const ARGB body = Color() == 0 ? 0 : ortelan::SetAlpha(Color(), alpha);
    // The path that DrawRoundRect returns is reused as the gradient's shape, centred on the face.
    // When no path comes back, the gradient is skipped.
    std::unique_ptr<gfx::Path> outline = DrawRoundRect(g, 0, 0, w - 2, h - 2, RoundX, RoundY, 1.6f, 0, body, true);
    if (Gradient && outline)
        FillPathGradient(g, *outline, w / 2, h / 2, Color(), 0x80000000);
    DrawRoundRect(g, 0, 0, w - 2, h - 2, RoundX, RoundY, 1.2f, FBorderColor, 0, false);
    // The glyph is inset by the margin on every side: an 80-pixel-wide face with margin 2 draws it
    // 75 pixels wide.
    if (FGlyph)
        DrawImageFaded(g, FGlyph.get(), FGlyphMargin, FGlyphMargin, w - 1 - 2 * FGlyphMargin, h - 1 - 2 * FGlyphMargin, 0);
    DrawTextGraphics(g, scratch, FCaption, Rect(0, 0, w - 1, h - 1), ColorToARGB(Font().Color(), alpha), 0, 0,
                     gfx::StringTrimming::None, gfx::StringAlignment::Center, gfx::StringAlignment::Center);
    // The overlay is drawn after the caption, so it lightens the caption too.
    if (MouseOver)
        DrawRoundRect(g, 0, 0, w - 2, h - 2, RoundX, RoundY, 0.0f, 0, ortelan::SetAlpha(HoverColor, 64), false);
    if (Focused())
        DrawRoundRect(g, 0, 0, w - 2, h - 2, RoundX, RoundY, 1.6f, ortelan::SetAlpha(0xFFFF8000, 208), 0, false);
}

void TRgnButton::Paint()
{
    TRgnInputObject::Paint();
    if (PaintPending())
        return; // the face is rendered when the button is painted for showing
    RenderFace();
    TScanLinedBMP* bitmap = GetBitmap();
    bitmap->Clear(0);
    // Pressed look: an 80 x 30 face is drawn 78 x 28 at (1, 1), so it looks pushed in.
    if (Down)
        DrawImageFadedDC(bitmap->Canvas(), FFace.get(), 1, 1, Width() - 2, Height() - 2, 0);
    else
        DrawImageFadedDC(bitmap->Canvas(), FFace.get(), 0, 0, Width(), Height(), 0);
}

void TRgnButton::Click()
{
    // This is set before TRgnInputObject::Click runs.
    if (ModalResult != 0) {
        if (TRgnWindow* window = GetParentWindow())
            window->ModalResult = ModalResult;
    }
    TRgnInputObject::Click();
}

void TRgnButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Down = true;
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::MouseDown(Button, Shift, X, Y);
    if (self)
        UpdateSelf();
}

void TRgnButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // No WeakRef is needed: nothing touches the button after the base call.
    Down = false;
    UpdateSelf();
    TRgnInputObject::MouseUp(Button, Shift, X, Y);
}

void TRgnButton::MouseEnter()
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::MouseEnter();
    if (self)
        UpdateSelf();
}

void TRgnButton::MouseLeave()
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::MouseLeave();
    if (self)
        UpdateSelf();
}

void TRgnButton::KeyDown(TVirtualKey& Key, TShiftState Shift)
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::KeyDown(Key, Shift);
    // Only Space gives the pressed look. Enter clicks from KeyPress without it.
    if (self && Key == VK_SPACE) {
        Down = true;
        UpdateSelf();
    }
}

void TRgnButton::KeyUp(TVirtualKey& Key, TShiftState Shift)
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::KeyUp(Key, Shift);
    if (self && Key == VK_SPACE) {
        Down = false;
        UpdateSelf();
        // Click comes last, after the face is up again.
        Click();
    }
}

void TRgnButton::KeyPress(QChar& Key)
{
    WeakRef<TRgnObject> self(this);
    TRgnInputObject::KeyPress(Key);
    if (self && Key == QChar(VK_RETURN))
        Click();
}

} // namespace ortelan
