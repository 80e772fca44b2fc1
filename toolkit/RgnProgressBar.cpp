#include "toolkit/RgnProgressBar.h"

#include "toolkit/RgnPaintSetup.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ortelan {

void TRgnProgressBar::Init()
{
    TRgnObject::Init();
    BarColor = 0xFF404040;
    FPosition = 0;
    FMax = 100;
    Radius = 0;
    BorderColor = 0xFF404040;
    FColor = 0xFFC0C0C0;
}

void TRgnProgressBar::ClampPosition()
{
    FPosition = std::max(std::min(FPosition, FMax), 0.0);
}

void TRgnProgressBar::SetPosition(double X)
{
    FPosition = X;
    ClampPosition();
    Paint();
}

void TRgnProgressBar::SetMax(double X)
{
    FMax = X;
    ClampPosition();
    Paint();
}

int TRgnProgressBar::FilledWidth() const
{
    // A bar whose Max is 0 would divide by zero: it shows its track alone.
    if (FMax == 0)
        return -1;
    const double w = (Width() - 2) / FMax * FPosition;
    if (!std::isfinite(w))
        return -1;
    return RoundHalfEven(w);
}

void TRgnProgressBar::Paint()
{
    TRgnObject::Paint();
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    const auto r = static_cast<float>(Radius);
    DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, r, r, 0.6f, BorderColor, Color(), false);
    const int filled = FilledWidth();
    if (filled >= 0)
        DrawRoundRect(g, 1, 1, filled, Height() - 2, r, r, 0.6f, BarColor, BarColor, false);
}

} // namespace ortelan
