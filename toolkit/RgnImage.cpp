/*
 * Loads a picture file into an owned bitmap and draws it into the widget's bitmap, then an
 * optional frame over it. The spot comes from PictureRect for the current draw mode and size.
 * LoadFromFile and SetDrawMode repaint at once, while a change of Frame waits for the caller's
 * repaint.
 */
#include "toolkit/RgnImage.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>

namespace ortelan {

void TRgnImage::Init()
{
    TRgnObject::Init();
    FPicture.reset();
    FDrawMode = idmFit;
    Frame = false;
}

void TRgnImage::LoadFromFile(const QString& FileName)
{
    FPicture.reset();
    FPicture = std::make_unique<gfx::Bitmap>();
    FPicture->LoadFromFile(FileName); // an unreadable file leaves it 0 x 0
    Paint();
}

void TRgnImage::SetDrawMode(std::uint8_t Value)
{
    FDrawMode = Value;
    Paint();
}

bool TRgnImage::PictureRect(TRect& R) const
{
    const int w = Width();
    const int h = Height();
    if (!FPicture || w <= 0 || h <= 0)
        return false;
    const int pw = FPicture->Width();
    const int ph = FPicture->Height();
    // A picture without pixels (an unreadable file) has no scale to fit by.
    if (pw <= 0 || ph <= 0)
        return false;
    // Stretch ignores both aspect ratios. Fit takes the larger shrink factor, so the whole picture
    // shows. Fill takes the smaller one, so the picture covers the widget.
    if (FDrawMode == idmStretch) {
        R = Rect(0, 0, w, h);
        return true;
    }
    if (FDrawMode != idmFit && FDrawMode != idmFill)
        return false;
    int dw = pw;
    int dh = ph;
    // Scaling happens only when the picture is wider or taller than the widget. Example: widget
    // 100 x 50, picture 400 x 100 gives rx = 4 and ry = 2. Fit uses f = 4, so the picture is 100 x
    // 25 at (0, 12). Fill uses f = 2, so it is 200 x 50 at (-50, 0).
    if (w < pw || h < ph) {
        const double rx = static_cast<double>(pw) / w;
        const double ry = static_cast<double>(ph) / h;
        const double f = FDrawMode == idmFit ? std::max(rx, ry) : std::min(rx, ry);
        dw = RoundHalfEven(pw / f);
        dh = RoundHalfEven(ph / f);
    }
    const int x = (w - dw) / 2; // truncates toward zero, negative when the picture overflows
    const int y = (h - dh) / 2;
    R = Rect(x, y, x + dw, y + dh);
    return true;
}

void TRgnImage::Paint()
{
    TRgnObject::Paint();
    // All drawing goes onto the widget's own bitmap, which the base Paint has just prepared.
    gfx::Graphics g(*GetBitmap());
    g.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    g.SetPageUnit(DefaultPageUnit);
    TRect r;
    if (PictureRect(r))
        DrawImageFaded(g, FPicture.get(), r.Left, r.Top, r.Width(), r.Height(), 0);
    if (Frame)
        DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, 0, 0, 1.6f, Color(), 0, false);
}

} // namespace ortelan
