#include "SkinMasks.h"

#include "foundation/BitmapEffects.h"
#include "platform/graphics/CanvasOps.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ortelan::skin {

std::unique_ptr<gfx::Bitmap> Solid(int W, int H, TColor Color)
{
    auto b = std::make_unique<gfx::Bitmap>(W, H, gfx::PixelFormat::Bits24);
    b->Clear(TColorToARGB(Color, 255));
    return b;
}

void Fill(gfx::Bitmap& Bmp, const TRect& R, TColor Color) { gfx::CanvasFillRect(Bmp.Canvas(), R, Color); }

void Pill(gfx::Bitmap& Mask, int X1, int Y1, int X2, int Y2, TColor Color)
{
    if (Mask.IsEmpty() || X2 <= X1 || Y2 <= Y1)
        return;
    const double rx = (Mask.Height() / 4) / 2.0;
    const double ry = Mask.Height() / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(X1, Y1, X2 - X1, Y2 - Y1), std::min(rx, (X2 - X1) / 2.0), std::min(ry, (Y2 - Y1) / 2.0));
    QPainter p(&Mask.Image());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, ToQColor(TColorToARGB(Color, 255)));
}

void Halve(gfx::Bitmap& Mask) { StretchBitmap(Mask, Mask.Width() / 2, Mask.Height() / 2, false); }

void Shade(gfx::Bitmap& Target, gfx::Bitmap& Mask, TColor Color)
{
    const auto solid = Solid(Target.Width(), Target.Height(), Color);
    MaskedDrawOnBitmap(Target, *solid, Mask, 0, 0, Target.Width(), Target.Height());
}

} // namespace ortelan::skin
