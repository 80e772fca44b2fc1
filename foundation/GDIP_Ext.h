#pragma once
// Stateless drawing routines through which the widgets paint: arithmetic on ARGB colours, rounded
// rectangle paths with their fill and outline, a radial path gradient, styled lines, a clipped region
// fill, text drawn and measured with the font selected into a device context, and faded pictures.
//
// Two families. A routine that takes a DC makes its own graphics object on it (text rendering hint,
// smoothing 4, page unit DefaultPageUnit), uses it and frees it before it returns. A routine that takes
// a Graphics draws as its caller configured it and leaves its settings alone, except the clip where
// said. Nothing is cached between calls; failures draw nothing and are not reported.
#include "platform/graphics/Argb.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Drawing.h"
#include "platform/graphics/GfxTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Region.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ortelan {

// Page unit of every graphics object made here (pixels).
inline constexpr gfx::Unit DefaultPageUnit = gfx::Unit::Pixel;

// Colour arithmetic -----------------------------------------------------------------------------------

// Class-library colour $00BBGGRR with Alpha as ARGB; only the three low bytes are read.
[[nodiscard]] ARGB ColorToARGB(TColor Color, std::uint8_t Alpha);
// C1 moved Pct per cent (0..100) towards C2 in red, green and blue, Round half to even; C1's alpha.
[[nodiscard]] ARGB BlendARGB(ARGB C1, ARGB C2, std::uint8_t Pct);
// C's colour with another alpha.
[[nodiscard]] ARGB SetAlpha(ARGB C, std::uint8_t Alpha);

// Paths (the caller owns the result) ------------------------------------------------------------------

// Outline from (X, Y) to (X + W, Y + H) with elliptic corners of radii Rx, Ry; 0 gives square corners.
[[nodiscard]] std::unique_ptr<gfx::Path> RoundRectPath(int X, int Y, int W, int H, float Rx, float Ry, bool Flatten);
// As RoundRectPath with a radius pair per corner: top-left rx, ry, top-right rx, ry, bottom-right rx,
// ry, bottom-left rx, ry.
[[nodiscard]] std::unique_ptr<gfx::Path> RoundRectPathEx(int X, int Y, int W, int H, const std::array<int, 8>& Radii,
                                                        bool Flatten);

// Filled, then outlined with a centred pen. The path is returned with KeepPath, else nullptr.
std::unique_ptr<gfx::Path> DrawRoundRect(gfx::Graphics& G, int X, int Y, int W, int H, float Rx, float Ry,
                                         float PenWidth, ARGB PenColor, ARGB BrushColor, bool KeepPath);
// On a DC (hint 5): a frame whose corners are circular arcs of their own radius (0 = square).
std::unique_ptr<gfx::Path> DrawRoundRectDC(gfx::DC& DC, int X, int Y, int W, int H, float RTopLeft, float RTopRight,
                                           float RBottomLeft, float RBottomRight, float PenWidth, ARGB PenColor,
                                           ARGB BrushColor, bool KeepPath);

// Fills Path with a radial gradient from CenterColor at (CenterX, CenterY) to SurroundColor on the
// outline (blend 0.2, 0.5, 0.8, 1.0 at 0, 0.25, 0.5, 1.0). Path stays the caller's.
void FillPathGradient(gfx::Graphics& G, const gfx::Path& Path, int CenterX, int CenterY, ARGB CenterColor,
                      ARGB SurroundColor);

void DrawLineEx(gfx::Graphics& G, int X1, int Y1, int X2, int Y2, ARGB Color, float Width, gfx::LineCap StartCap,
                gfx::LineCap EndCap, gfx::DashStyle DashStyle, gfx::DashCap DashCap);

// Replaces G's clip by R (not restored afterwards) and fills Region with Brush.
void FillRegionClipped(gfx::Graphics& G, const gfx::Region& Region, const gfx::Brush& Brush, const TRect& R);

// Text ------------------------------------------------------------------------------------------------
// The font is the one selected into DC. Indent shifts the text left by that many pixels inside R while
// R's edges stay (a horizontal scroll offset).

void DrawTextDC(gfx::DC& DC, const QString& Text, const TRect& R, ARGB Color, int Indent, int Flags,
                gfx::StringTrimming Trimming, gfx::StringAlignment Alignment, gfx::StringAlignment LineAlignment,
                gfx::TextRenderingHint Hint);
// As DrawTextDC on the caller's G; G's clip is exactly as before afterwards.
void DrawTextGraphics(gfx::Graphics& G, gfx::DC& DC, const QString& Text, const TRect& R, ARGB Color, int Indent,
                      int Flags, gfx::StringTrimming Trimming, gfx::StringAlignment Alignment,
                      gfx::StringAlignment LineAlignment);

// Width of the measured box of Text (trailing blanks count); 0 for an empty text.
[[nodiscard]] float TextWidthGP(gfx::DC& DC, const QString& Text, gfx::TextRenderingHint Hint);
// Height of the measured box of Text without wrapping (a sample text gives the line height).
[[nodiscard]] float TextHeightGP(gfx::DC& DC, const QString& Text, gfx::TextRenderingHint Hint);
// The number of leading characters whose width first reaches Pt.X (0 for Pt.X <= 0, the length when
// the whole text is narrower). Pt.Y is not read.
[[nodiscard]] int CharsToWidth(gfx::DC& DC, const QString& Text, TPoint Pt, gfx::TextRenderingHint Hint);
// Regions := exactly one region: the cells of Range in Text laid out in R with Flags.
void MeasureCharRanges(gfx::DC& DC, const TRect& R, const QString& Text, gfx::CharacterRange Range, int Flags,
                       gfx::TextRenderingHint Hint, std::vector<gfx::Region>& Regions);
// R := the integer bounds of Region.
void RegionBoundsRect(gfx::DC& DC, const gfx::Region& Region, gfx::TextRenderingHint Hint, TRect& R);

// Pictures ---------------------------------------------------------------------------------------------

// Image scaled into (X, Y, W, H) with every pixel's alpha reduced to Round(a / 100 * (100 - Pct)).
// A null image draws nothing (and on a DC makes no graphics object).
void DrawImageFadedDC(gfx::DC& DC, const gfx::Bitmap* Image, int X, int Y, int W, int H, std::uint8_t TransparencyPct);
void DrawImageFaded(gfx::Graphics& G, const gfx::Bitmap* Image, int X, int Y, int W, int H,
                    std::uint8_t TransparencyPct);

} // namespace ortelan
