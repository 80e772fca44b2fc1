#pragma once
// The class library's canvas operations that the 24-bit effects and the dialog forms draw with, on a DC:
// measuring as the GDI does it (whole pixels, no padding around the line), text out with a transparent
// background in the font's colour, outlined and filled rectangles, copying pixels in and out, and the
// half-tone stretch. Colours here are class-library colours ($00BBGGRR).
#include "Argb.h"
#include "Bitmap.h"
#include "GfxTypes.h"

#include <QString>

#include <optional>

namespace ortelan::gfx {

// Advance width of Text in the DC's font, rounded; trailing blanks count, "" is 0.
[[nodiscard]] int CanvasTextWidth(const DC& Canvas, const QString& Text);
// Height of one line of the DC's font (ascent + descent), rounded; the same for every text.
[[nodiscard]] int CanvasTextHeight(const DC& Canvas, const QString& Text);

// Text as one line with its cell's top-left corner at (X, Y), in the font's colour, background left as it
// is. Nothing happens on a DC without a surface.
void CanvasTextOut(DC& Canvas, int X, int Y, const QString& Text);

// The pixels of R (right and bottom edges outside) set to Color.
void CanvasFillRect(DC& Canvas, const TRect& R, TColor Color);
// The class library's rectangle with a one-pixel pen: the outline of R (right and bottom edges outside)
// in PenColor and, unless the brush is clear (no BrushColor), the inside in BrushColor.
void CanvasRectangle(DC& Canvas, const TRect& R, TColor PenColor, std::optional<TColor> BrushColor);

// Copies Source pixel for pixel (no blending) with its top-left corner at (X, Y); parts outside the
// canvas are cut off.
void CanvasDraw(DC& Canvas, int X, int Y, const Bitmap& Source);
// Dest (kept at its size and format) receives the canvas's pixels of the rectangle whose top-left corner
// is (X, Y); pixels outside the canvas come out black.
void CopyFromCanvas(Bitmap& Dest, const DC& Canvas, int X, int Y);

// The half-tone stretching block transfer: Source's whole picture into Dest's whole area (Dest keeps its
// size and format). Every destination pixel is the average of the source area it covers, each source
// pixel weighted by the part of it inside, rounded half to even: halving averages 2 x 2 blocks and equal
// sizes copy exactly.
void StretchHalftone(const Bitmap& Source, Bitmap& Dest);

} // namespace ortelan::gfx
