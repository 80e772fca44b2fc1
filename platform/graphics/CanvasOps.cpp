/*
 * Carries out the canvas operations on a DC. Each drawing call opens a Graphics on the DC just for
 * that call and does nothing when no painter results. Fills and copies use Source composition, so
 * they replace pixels rather than blend. StretchHalftone takes coverage tables per axis from
 * AreaTaps, sums each source row across into a 64-bit buffer, then sums those buffers down and
 * divides once.
 */
#include "CanvasOps.h"

#include "Graphics.h"
#include "Rounding.h"
#include "TextMeasurer.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace ortelan::gfx {
namespace {

// Class-library colours always become opaque here, so the Source-mode fills below write alpha 255.
QColor QtColor(TColor C) { return ToQColor(TColorToARGB(C, 255)); }

// One source pixel's share of a destination pixel along one axis.
struct Tap {
    int Index = 0;
    std::int64_t Weight = 0;
};

// For every destination pixel d of DstLen, the source pixels it covers and how much of each: in units of
// 1/DstLen of a source pixel, d covers [d * SrcLen, (d + 1) * SrcLen) and source pixel i covers
// [i * DstLen, (i + 1) * DstLen). The weights of each d add up to SrcLen.
std::vector<std::vector<Tap>> AreaTaps(int SrcLen, int DstLen)
{
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(DstLen));
    for (int d = 0; d < DstLen; ++d) {
        const std::int64_t a = std::int64_t(d) * SrcLen;
        const std::int64_t b = a + SrcLen;
        // Starts at the source pixel that holds a and stops at the first one that begins at or
        // after b. For SrcLen 2 and DstLen 3, d = 1 covers [2, 4) and takes taps {0, 1} and {1,
        // 1}.
        for (std::int64_t i = a / DstLen; i < SrcLen && i * DstLen < b; ++i) {
            const std::int64_t lo = std::max(a, i * DstLen);
            const std::int64_t hi = std::min(b, (i + 1) * DstLen);
            if (hi > lo)
                taps[static_cast<std::size_t>(d)].push_back({static_cast<int>(i), hi - lo});
        }
    }
    return taps;
}

} // namespace

int CanvasTextWidth(const DC& Canvas, const QString& Text)
{
    // Returns before QtFont, so empty text neither measures nor waits for the font configuration.
    if (Text.isEmpty())
        return 0;
    return RoundHalfEven(CurrentTextMeasurer().Advance(Canvas.QtFont(), Text));
}

int CanvasTextHeight(const DC& Canvas, const QString&)
{
    // The text is ignored: the line height depends on the font alone.
    return RoundHalfEven(CurrentTextMeasurer().LineHeight(Canvas.QtFont()));
}

void CanvasTextOut(DC& Canvas, int X, int Y, const QString& Text)
{
    if (Text.isEmpty())
        return;
    Graphics g(Canvas);
    QPainter* p = g.Painter();
    // A DC without a surface yields no painter, so nothing is drawn.
    if (!p)
        return;
    const QFont font = Canvas.QtFont();
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(font);
    p->setPen(QtColor(Canvas.Font().Color));
    // drawText places the baseline, so adding the ascent puts the top of the text cell at Y.
    p->drawText(QPointF(X, Y + CurrentTextMeasurer().Ascent(font)), Text);
}

void CanvasFillRect(DC& Canvas, const TRect& R, TColor Color)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    Graphics g(Canvas);
    if (QPainter* p = g.Painter()) {
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(R.ToQRect(), QtColor(Color));
    }
}

void CanvasRectangle(DC& Canvas, const TRect& R, TColor PenColor, std::optional<TColor> BrushColor)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // The brush goes first so that the outline strips overwrite its edge pixels.
    if (BrushColor)
        CanvasFillRect(Canvas, R, *BrushColor);
    // Four one-pixel strips inside R, in the order top, bottom, left, right; corner pixels are
    // written twice in the same colour.
    CanvasFillRect(Canvas, {R.Left, R.Top, R.Right, R.Top + 1}, PenColor);
    CanvasFillRect(Canvas, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, PenColor);
    CanvasFillRect(Canvas, {R.Left, R.Top, R.Left + 1, R.Bottom}, PenColor);
    CanvasFillRect(Canvas, {R.Right - 1, R.Top, R.Right, R.Bottom}, PenColor);
}

void CanvasDraw(DC& Canvas, int X, int Y, const Bitmap& Source)
{
    if (Source.IsEmpty())
        return;
    Graphics g(Canvas);
    if (QPainter* p = g.Painter()) {
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(QPoint(X, Y), Source.Image());
    }
}

void CopyFromCanvas(Bitmap& Dest, const DC& Canvas, int X, int Y)
{
    if (Dest.IsEmpty())
        return;
    // Opaque black first, so pixels the canvas does not cover stay black.
    Dest.Clear(0xFF000000u);
    const QImage* surface = Canvas.Surface();
    if (!surface || surface->isNull())
        return;
    // With X = -2 and a 5 x 5 Dest, from starts at canvas column 0 and lands at Dest column 2, so
    // columns 0 and 1 stay black.
    const QRect from = QRect(X, Y, Dest.Width(), Dest.Height()).intersected(surface->rect());
    if (from.isEmpty())
        return;
    const QImage part = surface->copy(from).convertToFormat(Dest.Image().format());
    QPainter p(&Dest.Image());
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(from.left() - X, from.top() - Y), part);
}

void StretchHalftone(const Bitmap& Source, Bitmap& Dest)
{
    if (Source.IsEmpty() || Dest.IsEmpty())
        return;
    const int sw = Source.Width(), sh = Source.Height();
    const int dw = Dest.Width(), dh = Dest.Height();
    const auto cols = AreaTaps(sw, dw);
    const auto rows = AreaTaps(sh, dh);
    // Horizontal sums first (weights of a row add up to sw), then the vertical ones (up to sh).
    std::vector<std::int64_t> across(static_cast<std::size_t>(dw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const std::uint8_t* src = Source.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            std::int64_t* out = &across[(static_cast<std::size_t>(y) * dw + x) * 4];
            for (const Tap& t : cols[static_cast<std::size_t>(x)])
                for (int c = 0; c < 4; ++c)
                    out[c] += t.Weight * src[t.Index * 4 + c];
        }
    }
    // Column weights add up to sw and row weights to sh, so dividing by sw * sh gives the area
    // average. Halving 4 x 4 to 2 x 2: every tap weighs 2, so each sum is 4 times its 2 x 2 block,
    // then divided by 16.
    const std::int64_t total = std::int64_t(sw) * sh;
    for (int y = 0; y < dh; ++y) {
        std::uint8_t* dst = Dest.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            std::int64_t sum[4] = {0, 0, 0, 0};
            for (const Tap& t : rows[static_cast<std::size_t>(y)]) {
                const std::int64_t* in = &across[(static_cast<std::size_t>(t.Index) * dw + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += t.Weight * in[c];
            }
            for (int c = 0; c < 4; ++c)
                dst[x * 4 + c] = static_cast<std::uint8_t>(RoundDiv(sum[c], total));
            // A Bits32 source can bring alpha below 255, so a Bits24 destination has its alpha
            // forced back to 255.
            if (Dest.Format() == PixelFormat::Bits24)
                dst[x * 4 + 3] = 255;
        }
    }
}

} // namespace ortelan::gfx
