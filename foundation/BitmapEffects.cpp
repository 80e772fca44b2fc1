/*
 * Implements the effects declared beside it on the platform canvas and rounding helpers. The
 * filters walk every pixel through ForEachPixel. MaskedDraw, MaskedDrawOnBitmap and MaskedBlend
 * all copy the destination area into a 24-bit work bitmap, blend the source into it through
 * BlendThrough and draw the result back; the first two go through DrawMasked, which first sizes
 * source and mask with Sized. Both gradients paint one mixed colour per row through Gradient.
 */
#include "BitmapEffects.h"

#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ortelan {

using gfx::Bitmap;
using gfx::PixelFormat;

namespace {

// The byte of C that starts at bit Shift: 0 is red, 8 green and 16 blue in a class-library colour.
constexpr std::uint8_t ByteOf(TColor C, int Shift) { return static_cast<std::uint8_t>((C >> Shift) & 255); }

// The blue, green and red bytes of a class-library colour, in pixel order.
void PixelBytes(TColor C, std::uint8_t Out[3])
{
    // A class-library colour keeps red in its lowest byte while a pixel stores blue first, so the
    // bytes are taken in reverse order.
    Out[0] = ByteOf(C, 16);
    Out[1] = ByteOf(C, 8);
    Out[2] = ByteOf(C, 0);
}

// The rounded-down mean of the three bytes: a white pixel weighs 255, a black one 0, and (30, 60,
// 91) weighs 60.
int MaskWeight(const std::uint8_t* P) { return (P[0] + P[1] + P[2]) / 3; }

// Calls F(Row, X) for the pixel bytes of every pixel.
template <typename F>
void ForEachPixel(Bitmap& Bmp, F&& Fn)
{
    for (int y = 0; y < Bmp.Height(); ++y) {
        std::uint8_t* row = Bmp.ScanLine(y);
        for (int x = 0; x < Bmp.Width(); ++x)
            Fn(row + x * Bitmap::BytesPerPixel());
    }
}

// Work: d + Round((s - d) / 255 * m) with s from Src and m from Mask at the same place; mask pixels
// outside Mask weigh 0.
void BlendThrough(Bitmap& Work, const Bitmap& Src, const Bitmap& Mask)
{
    const int w = std::min(Work.Width(), Src.Width());
    const int h = std::min(Work.Height(), Src.Height());
    // Rows and columns are bounded by all three bitmaps, so pixels past the mask's edge are never
    // touched and keep the work bitmap's value.
    for (int y = 0; y < h && y < Mask.Height(); ++y) {
        std::uint8_t* d = Work.ScanLine(y);
        const std::uint8_t* s = Src.ScanLine(y);
        const std::uint8_t* m = Mask.ScanLine(y);
        for (int x = 0; x < w && x < Mask.Width(); ++x) {
            const int weight = MaskWeight(m + x * 4);
            if (weight == 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                const int dv = d[x * 4 + c];
                d[x * 4 + c] = static_cast<std::uint8_t>(dv + Round255(s[x * 4 + c] - dv, weight));
            }
        }
    }
}

// A 24-bit W x H copy of Bmp, stretched when its size differs (or always, with Always).
std::unique_ptr<Bitmap> Sized(const Bitmap& Bmp, int W, int H, bool Always)
{
    auto out = std::make_unique<Bitmap>(W, H, PixelFormat::Bits24);
    // Without Always a bitmap already W x H is copied rather than stretched, which keeps its
    // pixels exact.
    if (!Always && Bmp.Width() == W && Bmp.Height() == H)
        out->Assign(Bmp);
    else
        gfx::StretchHalftone(Bmp, *out);
    return out;
}

void DrawMasked(gfx::DC& Canvas, Bitmap& Src, Bitmap& Mask, int X, int Y, int W, int H, bool StretchAlways)
{
    // Both bitmaps are converted before the size check, so even an empty target area leaves them
    // 24-bit.
    Src.SetFormat(PixelFormat::Bits24);
    Mask.SetFormat(PixelFormat::Bits24);
    if (W <= 0 || H <= 0)
        return;
    const auto src = Sized(Src, W, H, StretchAlways);
    const auto mask = Sized(Mask, W, H, StretchAlways);
    Bitmap work(W, H, PixelFormat::Bits24);
    // The canvas under the target is read first so the blend mixes into what is already drawn
    // there.
    gfx::CopyFromCanvas(work, Canvas, X, Y);
    BlendThrough(work, *src, *mask);
    gfx::CanvasDraw(Canvas, X, Y, work);
}

template <typename PctOfRow>
void Gradient(gfx::DC& Canvas, const TRect& R, TColor C1, TColor C2, PctOfRow&& Pct)
{
    const int h = R.Bottom - R.Top;
    if (h < 0)
        return;
    // Bottom is included, so h + 1 one-pixel-high rows are painted.
    for (int i = 0; i <= h; ++i) {
        const TColor c = MixColors(C1, C2, Pct(i, h));
        gfx::CanvasRectangle(Canvas, {R.Left, R.Top + i, R.Right, R.Top + i + 1}, c, c);
    }
}

} // namespace

TColor MixColors(TColor C1, TColor C2, int Pct)
{
    TColor out = 0;
    for (int shift : {0, 8, 16}) {
        const int c1 = ByteOf(C1, shift);
        const int c2 = ByteOf(C2, shift);
        // The difference may be negative, which moves c1 down toward c2. With red 0 and 255 and
        // Pct 50 the red byte becomes 128 (127.5 rounded half to even).
        const auto c = static_cast<TColor>((c1 + RoundPct(c2 - c1, Pct)) & 255);
        out |= c << shift;
    }
    return out;
}

void GradientVLinear(gfx::DC& Canvas, const TRect& R, TColor C1, TColor C2, std::uint8_t StartPct,
                     std::uint8_t EndPct)
{
    const int s = std::min<int>(StartPct, 100);
    const int e = std::min<int>(EndPct, 100);
    // Round(S - i / h * (S - E)), exactly; a single row (h = 0) takes S.
    Gradient(Canvas, R, C1, C2, [&](int i, int h) {
        // Kept in integers so no floating error shifts a row. Example: S = 100, E = 0 and h = 4
        // give rows 100, 75, 50, 25, 0.
        return h == 0 ? s : static_cast<int>(RoundDiv(std::int64_t(s) * h - std::int64_t(i) * (s - e), h));
    });
}

void GradientVSine(gfx::DC& Canvas, const TRect& R, TColor C1, TColor C2, std::uint8_t StartPct,
                   std::uint8_t EndPct)
{
    const int s = std::min<int>(StartPct, 100);
    const int e = std::min<int>(EndPct, 100);
    Gradient(Canvas, R, C1, C2, [&](int i, int h) {
        if (h == 0)
            return s;
        // The angle runs from 0 at the top row to a quarter turn at row h, which gets exactly E;
        // the middle row of S = 100, E = 0 gets 29.
        return RoundHalfEven(s - std::sin(i * (std::numbers::pi / 2) / h) * (s - e));
    });
}

void GrayscaleBitmap(Bitmap& Bmp, bool Weighted)
{
    Bmp.SetFormat(PixelFormat::Bits24);
    ForEachPixel(Bmp, [&](std::uint8_t* p) {
        // Example: pure red gives 7650 / 100 = 76.5, rounded half to even to 76 when Weighted, and
        // 85 otherwise.
        const int g = Weighted ? static_cast<int>(RoundDiv(p[0] * 11 + p[1] * 59 + p[2] * 30, 100))
                               : (p[0] + p[1] + p[2]) / 3;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(g);
    });
}

void TintBitmap(Bitmap& Bmp, TColor Color, std::uint8_t Pct)
{
    Bmp.SetFormat(PixelFormat::Bits24);
    std::uint8_t t[3];
    PixelBytes(Color, t);
    ForEachPixel(Bmp, [&](std::uint8_t* p) {
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(p[c] + RoundPct(t[c] - p[c], Pct));
    });
}

std::unique_ptr<Bitmap> StretchBitmap(Bitmap& Bmp, int W, int H, bool MakeCopy)
{
    // The stretched bitmap keeps Bmp's pixel format, unlike the masked helpers, which work in 24
    // bits.
    Bitmap stretched(W, H, Bmp.Format());
    gfx::StretchHalftone(Bmp, stretched);
    if (MakeCopy)
        return stretched.Clone();
    Bmp.Assign(stretched);
    return nullptr;
}

void MaskedDraw(gfx::DC& Canvas, Bitmap& Src, Bitmap& Mask, int X, int Y, int W, int H)
{
    DrawMasked(Canvas, Src, Mask, X, Y, W, H, true);
}

void MaskedDrawOnBitmap(Bitmap& Dest, Bitmap& Src, Bitmap& Mask, int X, int Y, int W, int H)
{
    DrawMasked(Dest.Canvas(), Src, Mask, X, Y, W, H, false);
}

void MaskedBlend(Bitmap& Dest, Bitmap& Src, Bitmap& Mask, int X, int Y)
{
    Src.SetFormat(PixelFormat::Bits24);
    Mask.SetFormat(PixelFormat::Bits24);
    if (Src.IsEmpty())
        return;
    // The work area has Src's size, so Src is blended unstretched.
    Bitmap work(Src.Width(), Src.Height(), PixelFormat::Bits24);
    gfx::CopyFromCanvas(work, Dest.Canvas(), X, Y);
    BlendThrough(work, Src, Mask);
    gfx::CanvasDraw(Dest.Canvas(), X, Y, work);
}

void BoxBlur3(Bitmap& Bmp, int Passes)
{
    Bmp.SetFormat(PixelFormat::Bits24);
    const int w = Bmp.Width();
    const int h = Bmp.Height();
    for (int pass = 0; pass < Passes; ++pass) {
        // Each pass reads a snapshot, so pixels already blurred in this pass never feed their
        // neighbours.
        const auto copy = Bmp.Clone();
        for (int y = 0; y < h; ++y) {
            std::uint8_t* out = Bmp.ScanLine(y);
            for (int x = 0; x < w; ++x) {
                int sum[3] = {0, 0, 0};
                int count = 0;
                // Neighbours are clipped to the bitmap: a corner averages 4 pixels, an edge pixel
                // 6, an inner one 9.
                for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
                    const std::uint8_t* in = copy->ScanLine(yy);
                    for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                        ++count;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += in[xx * 4 + c];
                    }
                }
                for (int c = 0; c < 3; ++c)
                    out[x * 4 + c] = static_cast<std::uint8_t>(RoundDiv(sum[c], count));
            }
        }
    }
}

void StretchBrightness(Bitmap& Bmp, std::uint8_t Threshold)
{
    Bmp.SetFormat(PixelFormat::Bits24);
    int top = 0;
    ForEachPixel(Bmp, [&](std::uint8_t* p) { top = std::max<int>(top, p[0]); });
    // This also keeps the division below from dividing by zero.
    if (top == 0) // no blue byte can exceed the threshold
        return;
    ForEachPixel(Bmp, [&](std::uint8_t* p) {
        if (p[0] <= Threshold)
            return;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<std::uint8_t>(RoundDiv(p[c] * 255, top) & 255);
    });
}

} // namespace ortelan
