/*
 * Stores a label's alignment, trimming and box settings, and each setter repaints at once. Paint
 * draws the rounded box on the label's bitmap, then the text inside it, using a string layout
 * built from those settings.
 */
#include "toolkit/RgnLabel.h"

#include "toolkit/RgnPaintSetup.h"

namespace ortelan {

void TRgnLabel::Init()
{
    TRgnAutoHeightObject::Init();
    FAlignment = 0;
    FLineAlignment = 1;
    FTrimming = 0;
    FBorderColor = 0;
    FRoundX = 0;
    FRoundY = 0;
    FBorderWidth = 0;
    // A fill colour of 0 and a border width of 0 give the plain, unboxed look a new label starts
    // with.
    FColor = 0;
}

void TRgnLabel::SetAlignment(int Value)
{
    FAlignment = Value;
    Paint();
}

void TRgnLabel::SetLineAlignment(int Value)
{
    FLineAlignment = Value;
    Paint();
}

void TRgnLabel::SetTrimming(int Value)
{
    FTrimming = Value;
    Paint();
}

void TRgnLabel::SetBorderColor(ARGB Value)
{
    FBorderColor = Value;
    Paint();
}

void TRgnLabel::SetRoundX(int Value)
{
    FRoundX = Value;
    Paint();
}

void TRgnLabel::SetRoundY(int Value)
{
    FRoundY = Value;
    Paint();
}

void TRgnLabel::SetBorderWidth(float Value)
{
    FBorderWidth = Value;
    Paint();
}

void TRgnLabel::Paint()
{
    TRgnAutoHeightObject::Paint();
    // The scratch canvas only carries the label's font into DrawTextGraphics. The pixels go to the
    // bitmap.
    gfx::DC scratch; // carries the label's font
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    DrawRoundRect(g, 0, 0, Width() - 1, Height() - 1, static_cast<float>(FRoundX), static_cast<float>(FRoundY),
                  FBorderWidth, FBorderColor, Color(), false);
    // The text colour is the font colour at the widget's Alpha. Alignment and Trimming pass
    // straight through as the string format's enumerations, so their numbers follow the order
    // given in the header.
    DrawTextGraphics(g, scratch, Text(), Rect(0, 2, Width(), Height()),
                     ColorToARGB(Font().Color(), static_cast<std::uint8_t>(Alpha)), FAlignment == 1 ? 4 : 0, 0,
                     static_cast<gfx::StringTrimming>(FTrimming), static_cast<gfx::StringAlignment>(FAlignment),
                     static_cast<gfx::StringAlignment>(FLineAlignment));
}

} // namespace ortelan
