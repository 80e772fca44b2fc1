#pragma once
// Drawing steps shared by the skinned form's caption bar and the caption buttons: grey masks made at
// double size, halved, and solid colours blended through them.
#include "platform/graphics/Argb.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GfxTypes.h"

#include <memory>

namespace ortelan::skin {

inline constexpr TColor Black = 0;
inline constexpr TColor White = 0xFFFFFF;

// A 24-bit bitmap filled with Color.
[[nodiscard]] std::unique_ptr<gfx::Bitmap> Solid(int W, int H, TColor Color);
// The pixels of R set to Color.
void Fill(gfx::Bitmap& Bmp, const TRect& R, TColor Color);
// A rounded rectangle from (X1, Y1) to (X2, Y2) filled with Color, its corners quarters of an ellipse
// (Mask height div 4) wide and (Mask height) high: the pill of the button masks.
void Pill(gfx::Bitmap& Mask, int X1, int Y1, int X2, int Y2, TColor Color);
// Mask half-tone stretched to half its width and height.
void Halve(gfx::Bitmap& Mask);
// A solid Color blended onto Target through Mask, at Target's size.
void Shade(gfx::Bitmap& Target, gfx::Bitmap& Mask, TColor Color);

} // namespace ortelan::skin
