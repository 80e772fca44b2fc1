#include "toolkit/RgnBitmap.h"

#include "foundation/GDIP_Ext.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cstring>

namespace ortelan {

void TScanLinedBMP::UpdateScanLines()
{
    if (Format() != gfx::PixelFormat::Bits24)
        SetFormat(gfx::PixelFormat::Bits24);
    ScanLines.resize(static_cast<std::size_t>(std::max(0, Height())));
    for (int y = 0; y < Height(); ++y)
        ScanLines[static_cast<std::size_t>(y)] = ScanLine(y);
    FBytesPerPixel = 3;
}

bool TScanLinedBMP::LoadFromFile(const QString& FileName)
{
    gfx::Bitmap picture;
    const bool loaded = picture.LoadFromFile(FileName);
    ScanLines.clear();
    if (Format() != gfx::PixelFormat::Bits32)
        SetFormat(gfx::PixelFormat::Bits32);
    SetSize(picture.Width(), picture.Height());
    Clear(0);
    if (loaded && !picture.IsEmpty()) {
        gfx::Graphics g(*this);
        g.DrawImage(picture, QRectF(0, 0, picture.Width(), picture.Height()));
    }
    return loaded;
}

void AlphaDraw(gfx::Bitmap& Dest, const gfx::Bitmap& Source, int X, int Y, const TRect& R)
{
    TAlphaDrawer drawer(Dest);
    drawer.Draw(Source, X, Y, R);
}

void MaskedBlendScan(TScanLinedBMP& Dest, TScanLinedBMP& Source, TScanLinedBMP& Mask, int X, int Y)
{
    if (Dest.Format() != gfx::PixelFormat::Bits24)
        Dest.UpdateScanLines();
    if (Source.Format() != gfx::PixelFormat::Bits24)
        Source.UpdateScanLines();
    if (Mask.Format() != gfx::PixelFormat::Bits24)
        Mask.UpdateScanLines();
    const int destW = Dest.Width();
    const int destH = Dest.Height();
    const int rows = std::min(Source.Height(), Mask.Height());
    const int cols = std::min(Source.Width(), Mask.Width());
    // Columns of the source that land inside Dest.
    const int firstCol = std::max(0, -X);
    const int lastCol = std::min(cols, destW - X); // exclusive
    if (firstCol >= lastCol)
        return;
    constexpr int bpp = gfx::Bitmap::BytesPerPixel(); // a row advances 4 bytes per pixel
    for (int i = 0; i < rows; ++i) {
        const int destRow = Y + i;
        if (destRow < 0 || destRow >= destH)
            continue;
        std::uint8_t* d = Dest.ScanLine(destRow);
        const std::uint8_t* s = Source.ScanLine(i);
        const std::uint8_t* m = Mask.ScanLine(i);
        for (int j = firstCol; j < lastCol; ++j) {
            const int o = j * bpp;
            const int od = (X + j) * bpp;
            const int weight = (m[o] + m[o + 1] + m[o + 2]) / 3;
            if (weight == 0)
                continue;
            if (weight == 255) {
                d[od] = s[o];
                d[od + 1] = s[o + 1];
                d[od + 2] = s[o + 2];
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const int dc = d[od + c];
                d[od + c] = static_cast<std::uint8_t>(dc + Round255(s[o + c] - dc, weight));
            }
        }
    }
}

void SplitARGBBitmap(const gfx::Bitmap& Image, TScanLinedBMP& ColourBitmap, TScanLinedBMP& MaskBitmap)
{
    const int w = Image.Width();
    const int h = Image.Height();
    ColourBitmap.SetFormat(gfx::PixelFormat::Bits24);
    ColourBitmap.SetSize(w, h);
    MaskBitmap.SetFormat(gfx::PixelFormat::Bits24);
    MaskBitmap.SetSize(w, h);
    if (w <= 0 || h <= 0)
        return;
    // Straight (not premultiplied) channels, read row by row.
    const QImage straight = Image.Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(straight.constScanLine(y));
        auto* colour = reinterpret_cast<std::uint32_t*>(ColourBitmap.ScanLine(y));
        auto* mask = reinterpret_cast<std::uint32_t*>(MaskBitmap.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = src[x];
            const std::uint32_t a = p >> 24;
            colour[x] = 0xFF000000u | (p & 0x00FFFFFFu);
            mask[x] = 0xFF000000u | (a << 16) | (a << 8) | a;
        }
    }
}

namespace {

int PieceWidth(gfx::DC& Canvas, const QString& Text, int From, int To)
{
    if (To < From)
        return 0;
    return RoundHalfEven(TextWidthGP(Canvas, Text.mid(From - 1, To - From + 1), RgnTextRenderingHint));
}

bool Fits(int W, int MaxWidth)
{
    // Compared as unsigned numbers, as the routine always did: a negative limit lets everything fit.
    return static_cast<unsigned>(W) <= static_cast<unsigned>(MaxWidth);
}

} // namespace

void FitTextLine(gfx::DC& Canvas, const QString& Text, int From, int ToIndex, int MaxWidth, bool WordWrap,
                 TCropTextInfo& Info)
{
    const int last = std::min(ToIndex, static_cast<int>(Text.size()));
    int w = PieceWidth(Canvas, Text, From, last);
    if (Fits(w, MaxWidth)) {
        Info.LastIndex = last;
        Info.Text = last >= From ? Text.mid(From - 1, last - From + 1) : QString();
        Info.Width = w;
        Info.WordBreak = Info.Text.contains(QLatin1Char(' '));
        return;
    }
    Info.WordBreak = false;
    int lastSpace = 0;
    int i = From;
    for (; i <= last; ++i) {
        w = PieceWidth(Canvas, Text, From, i);
        if (!Fits(w, MaxWidth))
            break;
        if (Text.at(i - 1) == QLatin1Char(' '))
            lastSpace = i;
    }
    if (WordWrap && lastSpace > 0) {
        Info.LastIndex = lastSpace;
        Info.Text = Text.mid(From - 1, lastSpace - From + 1);
        Info.Width = PieceWidth(Canvas, Text, From, lastSpace);
    } else if (WordWrap) {
        Info.LastIndex = i > From ? i - 1 : From;
        Info.Text.clear();
        Info.Width = PieceWidth(Canvas, Text, From, Info.LastIndex);
    } else {
        Info.LastIndex = i - 1;
        Info.Text = i > From ? Text.mid(From - 1, i - From) : QString();
        Info.Width = PieceWidth(Canvas, Text, From, i - 1);
    }
    Info.Width += 4;
    Info.WordBreak = lastSpace > 0;
}

} // namespace ortelan
