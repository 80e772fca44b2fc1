#pragma once
// The toolkit's bitmap (widget images, back buffer and background layers) and the unit routines that
// blend, split and fit text on them.
#include "toolkit/RgnTypes.h"

#include "platform/graphics/Bitmap.h"

#include <QString>


#include <cstdint>
#include <memory>
#include <vector>

namespace ortelan {

// Text rendering hint of all widget painting and text measuring: anti-alias, never changed.
inline constexpr gfx::TextRenderingHint RgnTextRenderingHint = gfx::TextRenderingHint::AntiAlias;

// A bitmap whose rows are reached through cached row pointers.
// Widget bitmaps are 32-bit with per-pixel alpha and are never passed to UpdateScanLines. The back
// buffer and the background layers are made "24-bit" by UpdateScanLines: they are kept as opaque
// 4-byte pixels (blue, green, red, 255), so BytesPerPixel() tells the channel count (3) while a row
// advances 4 bytes per pixel.
class TScanLinedBMP : public gfx::Bitmap {
public:
    using gfx::Bitmap::Bitmap;

    // Row pointers, one per row; valid until the next size or format change.
    std::vector<std::uint8_t*> ScanLines;
    // 0 when created, 3 after UpdateScanLines.
    [[nodiscard]] std::uint8_t BytesPerPixel() const { return FBytesPerPixel; }

    // Forces 24 bits per pixel and caches the row pointers.
    void UpdateScanLines();
    // Loads the picture, sizes itself to it, clears to transparent and draws it at (0, 0). A file that
    // cannot be read leaves an empty bitmap.
    bool LoadFromFile(const QString& FileName);
    // Does nothing.
    void SaveToFile(const QString&) {}

private:
    std::uint8_t FBytesPerPixel = 0;
};

// Blends the rectangle R of the 32-bit Source onto Dest at (X, Y), same size: source-over with each
// source pixel's alpha (premultiplied), constant alpha 255. Parts outside either bitmap are skipped.
void AlphaDraw(gfx::Bitmap& Dest, const gfx::Bitmap& Source, int X, int Y, const TRect& R);

// AlphaDraw of many sources onto one destination through one painter: the screen's composition and
// PaintChildren use it.
using TAlphaDrawer = gfx::AlphaBlender;

// Blends the 24-bit Source through the grey Mask into Dest at column X, row Y: each channel c becomes
// c + Round((s - c) / 255 x m), m the mean of the mask pixel's channels. Rows and columns outside Dest
// are skipped. Source and Mask must have been prepared with UpdateScanLines.
void MaskedBlendScan(TScanLinedBMP& Dest, TScanLinedBMP& Source, TScanLinedBMP& Mask, int X, int Y);

// Splits an ARGB image into a 24-bit colour bitmap and a grey mask holding the alpha.
void SplitARGBBitmap(const gfx::Bitmap& Image, TScanLinedBMP& ColourBitmap, TScanLinedBMP& MaskBitmap);

struct TCropTextInfo {
    QString Text;       // the piece that fits
    int LastIndex = 0;  // 1-based index in the whole text of the last character consumed
    int Width = 0;      // measured pixel width
    bool WordBreak = false;
};

// The longest piece of Text from the 1-based index From (up to ToIndex) that fits MaxWidth, measured
// with the font selected into Canvas.
void FitTextLine(gfx::DC& Canvas, const QString& Text, int From, int ToIndex, int MaxWidth, bool WordWrap,
                 TCropTextInfo& Info);

} // namespace ortelan
