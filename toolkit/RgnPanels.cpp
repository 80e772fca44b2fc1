#include "toolkit/RgnPanels.h"

#include "toolkit/RgnPaintSetup.h"

#include "platform/graphics/Rounding.h"

namespace ortelan {

// --- TRgnPanel -------------------------------------------------------------------------------------------

TRgnPanel::TRgnPanel(int AWidth, int AHeight)
    : TRgnContainer(gfx::CreateRoundRectRgn(0, 0, AWidth, AHeight, 4, 4), AWidth, AHeight)
{
}

void TRgnPanel::Init()
{
    TRgnContainer::Init();
    RoundX = 5;
    RoundY = 5;
    FBorderColor = 0;
    FColor = BlendARGB(0xFF404040, 0xFF000080, 80); // $FF0D0D73
}

void TRgnPanel::SetBorderColor(ARGB Value)
{
    FBorderColor = Value;
    Paint();
}

void TRgnPanel::PaintBody(gfx::Graphics& G) const
{
    DrawRoundRect(G, 0, 0, Width() - 1, Height() - 1, RoundX, RoundY, 1.2f, FBorderColor, Color(), false);
}

void TRgnPanel::Paint()
{
    TRgnObject::Paint();
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        PaintBody(g);
    }
    PaintChildren();
}

// --- TRgnGroupBox ----------------------------------------------------------------------------------------

void TRgnGroupBox::SetCaption(const QString& Value)
{
    FCaption = Value;
    Paint();
}

void TRgnGroupBox::Paint()
{
    TRgnPanel::Paint();
    TScanLinedBMP* bitmap = GetBitmap();
    gfx::DC scratch; // carries the caption font
    scratch.SetFont(Font().Spec());
    // An empty caption still gets a tab one line high: measure a blank, as the measure of an empty text
    // is no line at all.
    const QString sample = FCaption.isEmpty() ? QStringLiteral(" ") : FCaption;
    const int th = RoundHalfEven(TextHeightGP(scratch, sample, RgnTextRenderingHint));
    {
        gfx::Graphics g(*bitmap);
        SetUpWidgetGraphics(g);
        // The body again, over the children drawn by the panel: they are blended once more below.
        PaintBody(g);
        DrawRoundRectDC(bitmap->Canvas(), 0, 0, Width() - 1, th + 6, RoundX, RoundX, 0, 0, 1.2f, BorderColor(),
                        BorderColor(), false);
        DrawTextGraphics(g, scratch, FCaption, Rect(2, 4, Width() - 2, th + 6),
                         ColorToARGB(Font().Color(), static_cast<std::uint8_t>(Alpha)), 0, 0,
                         gfx::StringTrimming::None, gfx::StringAlignment::Near, gfx::StringAlignment::Near);
    }
    PaintChildren();
}

} // namespace ortelan
