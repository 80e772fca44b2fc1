#pragma once
// Colour and mask effects on class-library bitmaps, with which the skinned dialog form, its buttons and
// the smooth and glowing text are painted: colour mixing by percent, vertical two-colour gradients, grey
// and tint filters, half-tone stretching, a 3 x 3 box blur, a brightness stretch, and drawing one bitmap
// over a canvas or another bitmap through a grey-level mask.
//
// Colours are class-library colours ($00BBGGRR). Every pixel routine first turns its bitmaps into 24 bits
// per pixel and then works on their rows (bytes blue, green, red). A mask pixel weighs
// m = (blue + green + red) div 3: 0 keeps the destination, 255 takes the source. Every rounding is half to
// even on exact values. No state survives between calls.
#include "platform/graphics/Argb.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GfxTypes.h"

#include <cstdint>
#include <memory>

namespace ortelan {

// For red, green and blue apart: c1 + Round((c2 - c1) / 100 * Pct), kept to its low 8 bits; the highest
// byte of the result is 0. Pct 0 gives C1, 100 gives C2.
[[nodiscard]] TColor MixColors(TColor C1, TColor C2, int Pct);

// Rows R.Top .. R.Bottom (both included, R.Left .. R.Right - 1 wide), row i coloured
// MixColors(C1, C2, p) with p running from StartPct in the first row to EndPct in the last (both at most
// 100): linearly, or along a quarter sine (fast near the top, slow near the bottom). A rectangle with
// Bottom < Top draws nothing; one with Bottom = Top draws its single row in the start colour.
void GradientVLinear(gfx::DC& Canvas, const TRect& R, TColor C1, TColor C2, std::uint8_t StartPct,
                     std::uint8_t EndPct);
void GradientVSine(gfx::DC& Canvas, const TRect& R, TColor C1, TColor C2, std::uint8_t StartPct,
                   std::uint8_t EndPct);

// Every pixel grey: Round(0.11 blue + 0.59 green + 0.30 red) when Weighted, else (b + g + r) div 3.
void GrayscaleBitmap(gfx::Bitmap& Bmp, bool Weighted);
// Every byte moved Pct per cent of the way to Color's byte: c + Round((t - c) / 100 * Pct).
void TintBitmap(gfx::Bitmap& Bmp, TColor Color, std::uint8_t Pct);

// Bmp's picture half-tone stretched to W x H. With MakeCopy the result is returned (the caller owns it)
// and Bmp stays; without, Bmp takes the result and nothing is returned.
std::unique_ptr<gfx::Bitmap> StretchBitmap(gfx::Bitmap& Bmp, int W, int H, bool MakeCopy);

// Src and Mask stretched to W x H are blended over the canvas's rectangle (X, Y, X + W, Y + H):
// d + Round((s - d) / 255 * m) for every byte. Src and Mask become 24-bit.
void MaskedDraw(gfx::DC& Canvas, gfx::Bitmap& Src, gfx::Bitmap& Mask, int X, int Y, int W, int H);
// As MaskedDraw onto Dest's own pixels; Src and Mask are stretched only when they are not W x H already.
void MaskedDrawOnBitmap(gfx::Bitmap& Dest, gfx::Bitmap& Src, gfx::Bitmap& Mask, int X, int Y, int W, int H);
// Src blended into Dest at (X, Y) at its own size through Mask (same row and column); where Mask is
// smaller than Src the missing mask pixels weigh 0 and keep Dest.
void MaskedBlend(gfx::Bitmap& Dest, gfx::Bitmap& Src, gfx::Bitmap& Mask, int X, int Y);

// Passes times: every byte becomes Round(sum / count) over its 3 x 3 neighbourhood inside the bitmap,
// read from a copy taken before the pass. Passes <= 0 only makes Bmp 24-bit.
void BoxBlur3(gfx::Bitmap& Bmp, int Passes);
// With M the largest blue byte of Bmp: every pixel whose blue byte exceeds Threshold gets each byte
// Round(c * 255 / M), kept to its low 8 bits; the others stay. Stretches a grey mask's brightest grey to
// white.
void StretchBrightness(gfx::Bitmap& Bmp, std::uint8_t Threshold);

} // namespace ortelan
