/*
 * Drawing helpers over the gfx graphics layer: colour arithmetic on ARGB values, rounded-rectangle
 * paths built from corner arcs, filled and outlined shapes, clipped text drawing, text
 * measurement, and drawing a bitmap with extra transparency. Functions that take a DC make their
 * own Graphics, set it up with SetUp, and drop it on return. Functions that take a Graphics keep
 * the caller's settings. The text routines replace the clip with the layout rectangle before
 * drawing. Measuring runs on a Graphics made for measurement and uses the DC's font.
 */
#include "GDIP_Ext.h"

#include "platform/graphics/Rounding.h"

#include <QRectF>

#include <algorithm>

namespace ortelan {
namespace {

using gfx::DC;
using gfx::Graphics;

// The standard set-up of a graphics object made on a DC.
void SetUp(Graphics& G, gfx::TextRenderingHint Hint)
{
    // The caller picks the hint; anti-aliasing and the page unit are the same for every graphics
    // set up here.
    G.SetTextRenderingHint(Hint);
    G.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    G.SetPageUnit(DefaultPageUnit);
}

std::uint8_t Channel(int C1, int C2, int Pct)
{
    // The sum is kept to its low 8 bits, as the byte arithmetic did.
    return static_cast<std::uint8_t>((C1 + RoundPct(C2 - C1, Pct)) & 255);
}

gfx::StringFormat Format(int Flags, int Language, gfx::StringTrimming Trimming = gfx::StringTrimming::None,
                         gfx::StringAlignment Alignment = gfx::StringAlignment::Near,
                         gfx::StringAlignment LineAlignment = gfx::StringAlignment::Near)
{
    // Trimming and both alignments default to none and near, so the measuring calls pass only
    // flags and language.
    gfx::StringFormat f;
    f.Flags = Flags;
    f.Language = Language;
    f.Trimming = Trimming;
    f.Alignment = Alignment;
    f.LineAlignment = LineAlignment;
    return f;
}

// R moved left by Indent and widened by Indent: the right edge stays, the text starts Indent pixels
// before R.Left and its first Indent pixels fall outside the clip.
QRectF IndentedLayout(const TRect& R, int Indent)
{
    return QRectF(R.Left - Indent, R.Top, (R.Right - R.Left) + Indent, R.Bottom - R.Top);
}

void DrawTextOn(Graphics& G, DC& Dc, const QString& Text, const TRect& R, ARGB Color, int Indent, int Flags,
                gfx::StringTrimming Trimming, gfx::StringAlignment Alignment, gfx::StringAlignment LineAlignment)
{
    // The clip is set to R and stays so after the call. The layout box reaches Indent pixels left
    // of R, so the clip cuts off the text's first Indent pixels.
    G.SetClip(R.ToQRectF());
    G.DrawString(Text, Dc.QtFont(), IndentedLayout(R, Indent),
                 Format(Flags, gfx::LangSystemDefault, Trimming, Alignment, LineAlignment), gfx::Brush::Solid(Color));
}

QRectF Measure(DC& Dc, const QString& Text, gfx::TextRenderingHint Hint, int Flags)
{
    // The measuring graphics gets the same set-up as a drawing one, so the hint applies to the
    // measurement too.
    Graphics g(Dc, gfx::GraphicsPurpose::Measure);
    SetUp(g, Hint);
    return g.MeasureString(Text, Dc.QtFont(), QPointF(0, 0), Format(Flags, gfx::LangSystemDefault));
}

void DrawFaded(Graphics& G, const gfx::Bitmap& Image, int X, int Y, int W, int H, std::uint8_t TransparencyPct)
{
    const QRectF dest(X, Y, W, H);
    // With no transparency the image is drawn as it is, without a copy.
    if (TransparencyPct == 0) {
        G.DrawImage(Image, dest);
        return;
    }
    // The work is done on a 32-bit copy, so the caller's bitmap is left unchanged and each pixel
    // is one word with its alpha in the top byte.
    auto clone = Image.Clone();
    clone->SetFormat(gfx::PixelFormat::Bits32);
    // Percent of alpha kept: TransparencyPct 30 keeps 70, and 100 or more keeps 0, which makes
    // every pixel fully transparent.
    const int keep = 100 - std::min<int>(TransparencyPct, 100);
    for (int y = 0; y < clone->Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(clone->ScanLine(y));
        for (int x = 0; x < clone->Width(); ++x) {
            // Pixels are stored premultiplied: the colour channels follow the alpha, so the straight
            // colour stays as it was.
            const std::uint32_t p = row[x];
            const int a = static_cast<int>(p >> 24);
            // Fully transparent pixels stay as they are, so the division below never sees alpha 0.
            if (a == 0)
                continue;
            const int a2 = static_cast<int>(RoundPct(a, keep));
            auto scale = [&](int shift) {
                const int c = static_cast<int>((p >> shift) & 255);
                // Each channel is scaled by a2 / a, just as the alpha was: alpha 200 at keep 50
                // becomes 100, and a channel of 120 becomes 60.
                return static_cast<std::uint32_t>(RoundDiv(std::int64_t(c) * a2, a)) << shift;
            };
            row[x] = (std::uint32_t(a2) << 24) | scale(16) | scale(8) | scale(0);
        }
    }
    G.DrawImage(*clone, dest);
}

} // namespace

ARGB ColorToARGB(TColor Color, std::uint8_t Alpha)
{
    return TColorToARGB(Color, Alpha);
}

ARGB BlendARGB(ARGB C1, ARGB C2, std::uint8_t Pct)
{
    // C1's alpha is kept; only red, green and blue move toward C2.
    return MakeARGB(AlphaOf(C1), Channel(RedOf(C1), RedOf(C2), Pct), Channel(GreenOf(C1), GreenOf(C2), Pct),
                    Channel(BlueOf(C1), BlueOf(C2), Pct));
}

ARGB SetAlpha(ARGB C, std::uint8_t Alpha)
{
    return (C & 0x00FFFFFFu) | (ARGB(Alpha) << 24);
}

namespace {

// A rounded rectangle with its own corner ellipse (width, height radii) at each corner, clockwise
// from the top left.
std::unique_ptr<gfx::Path> CornerPath(int X, int Y, int W, int H, const std::array<float, 8>& R, bool Flatten)
{
    // R holds an x and a y radius for each corner: top left, top right, bottom right, bottom left.
    const float tlx = R[0], tly = R[1], trx = R[2], try_ = R[3], brx = R[4], bry = R[5], blx = R[6], bly = R[7];
    auto p = std::make_unique<gfx::Path>(gfx::FillMode::Alternate);
    p->StartFigure();
    // Each arc sits in a box twice its radii wide and high. The arcs start at 180, -90, 0 and 90
    // degrees and each sweeps 90, so the outline runs clockwise; the lines join one arc's end to
    // the next arc's start.
    p->AddArc(X, Y, 2 * tlx, 2 * tly, 180, 90);
    p->AddLine(X + tlx, Y, X + W - trx, Y);
    p->AddArc(X + W - 2 * trx, Y, 2 * trx, 2 * try_, -90, 90);
    p->AddLine(X + W, Y + try_, X + W, Y + H - bry);
    p->AddArc(X + W - 2 * brx, Y + H - 2 * bry, 2 * brx, 2 * bry, 0, 90);
    p->AddLine(X + W - brx, Y + H, X + blx, Y + H);
    p->AddArc(X, Y + H - 2 * bly, 2 * blx, 2 * bly, 90, 90);
    // CloseFigure supplies the left edge back to the first arc.
    p->CloseFigure();
    if (Flatten)
        p->Flatten(1.0);
    return p;
}

} // namespace

std::unique_ptr<gfx::Path> RoundRectPath(int X, int Y, int W, int H, float Rx, float Ry, bool Flatten)
{
    return CornerPath(X, Y, W, H, {Rx, Ry, Rx, Ry, Rx, Ry, Rx, Ry}, Flatten);
}

std::unique_ptr<gfx::Path> RoundRectPathEx(int X, int Y, int W, int H, const std::array<int, 8>& Radii, bool Flatten)
{
    std::array<float, 8> r{};
    // The integer radii keep CornerPath's corner order and become floats for it.
    for (int i = 0; i < 8; ++i)
        r[i] = static_cast<float>(Radii[i]);
    return CornerPath(X, Y, W, H, r, Flatten);
}

std::unique_ptr<gfx::Path> DrawRoundRect(Graphics& G, int X, int Y, int W, int H, float Rx, float Ry, float PenWidth,
                                         ARGB PenColor, ARGB BrushColor, bool KeepPath)
{
    auto path = RoundRectPath(X, Y, W, H, Rx, Ry, false);
    // The fill is drawn first and the outline over its edge. The path is returned only with
    // KeepPath; otherwise the result is null.
    G.FillPath(gfx::Brush::Solid(BrushColor), *path);
    G.DrawPath(gfx::Pen(PenColor, PenWidth), *path);
    if (!KeepPath)
        path.reset();
    return path;
}

std::unique_ptr<gfx::Path> DrawRoundRectDC(DC& Dc, int X, int Y, int W, int H, float RTopLeft, float RTopRight,
                                           float RBottomLeft, float RBottomRight, float PenWidth, ARGB PenColor,
                                           ARGB BrushColor, bool KeepPath)
{
    Graphics g(Dc);
    SetUp(g, gfx::TextRenderingHint::ClearTypeGridFit);
    // Unlike CornerPath, the corners here are circular and the parameters come top left, top
    // right, bottom left, bottom right. A zero radius adds no arc, so that corner is square.
    auto p = std::make_unique<gfx::Path>(gfx::FillMode::Alternate);
    p->StartFigure();
    if (RTopLeft != 0)
        p->AddArc(X, Y, 2 * RTopLeft, 2 * RTopLeft, 180, 90);
    p->AddLine(X + RTopLeft, Y, X + W - RTopRight, Y);
    if (RTopRight != 0)
        p->AddArc(X + W - 2 * RTopRight, Y, 2 * RTopRight, 2 * RTopRight, -90, 90);
    p->AddLine(X + W, Y + RTopRight, X + W, Y + H - RBottomRight);
    if (RBottomRight != 0)
        p->AddArc(X + W - 2 * RBottomRight, Y + H - 2 * RBottomRight, 2 * RBottomRight, 2 * RBottomRight, 0, 90);
    p->AddLine(X + W - RBottomRight, Y + H, X + RBottomLeft, Y + H);
    if (RBottomLeft != 0)
        p->AddArc(X, Y + H - 2 * RBottomLeft, 2 * RBottomLeft, 2 * RBottomLeft, 90, 90);
    // Here the left edge is added as an explicit line before the figure is closed.
    p->AddLine(X, Y + H - RBottomLeft, X, Y + RTopLeft);
    p->CloseFigure();
    g.FillPath(gfx::Brush::Solid(BrushColor), *p);
    g.DrawPath(gfx::Pen(PenColor, PenWidth), *p);
    if (!KeepPath)
        p.reset();
    return p;
}

void FillPathGradient(Graphics& G, const gfx::Path& Path, int CenterX, int CenterY, ARGB CenterColor,
                      ARGB SurroundColor)
{
    // Every call uses the same four blend points, whatever the path's size.
    const std::vector<gfx::BlendPoint> blend = {{0.2, 0.0}, {0.5, 0.25}, {0.8, 0.5}, {1.0, 1.0}};
    G.FillPath(gfx::Brush::PathGradient(Path, QPointF(CenterX, CenterY), CenterColor, SurroundColor, blend), Path);
}

void DrawLineEx(Graphics& G, int X1, int Y1, int X2, int Y2, ARGB Color, float Width, gfx::LineCap StartCap,
                gfx::LineCap EndCap, gfx::DashStyle DashStyle, gfx::DashCap DashCap)
{
    gfx::Pen pen(Color, Width);
    pen.SetLineCap(StartCap, EndCap, DashCap);
    pen.SetDashStyle(DashStyle);
    G.DrawLine(pen, X1, Y1, X2, Y2);
}

void FillRegionClipped(Graphics& G, const gfx::Region& Region, const gfx::Brush& Brush, const TRect& R)
{
    // The clip stays at R after the call.
    G.SetClip(R.ToQRectF());
    G.FillRegion(Brush, Region);
}

void DrawTextDC(DC& Dc, const QString& Text, const TRect& R, ARGB Color, int Indent, int Flags,
                gfx::StringTrimming Trimming, gfx::StringAlignment Alignment, gfx::StringAlignment LineAlignment,
                gfx::TextRenderingHint Hint)
{
    Graphics g(Dc);
    SetUp(g, Hint);
    DrawTextOn(g, Dc, Text, R, Color, Indent, Flags, Trimming, Alignment, LineAlignment);
}

void DrawTextGraphics(Graphics& G, DC& Dc, const QString& Text, const TRect& R, ARGB Color, int Indent, int Flags,
                      gfx::StringTrimming Trimming, gfx::StringAlignment Alignment, gfx::StringAlignment LineAlignment)
{
    // DrawTextOn replaces the clip, so the caller's clip is saved and put back; later drawing on G
    // is then not cut to R.
    const gfx::Region saved = G.GetClip();
    DrawTextOn(G, Dc, Text, R, Color, Indent, Flags, Trimming, Alignment, LineAlignment);
    G.SetClip(saved);
}

float TextWidthGP(DC& Dc, const QString& Text, gfx::TextRenderingHint Hint)
{
    // MeasureTrailingSpaces counts blanks at the end toward the width, so "a " measures wider than
    // "a".
    return static_cast<float>(Measure(Dc, Text, Hint, gfx::StringFormatFlags::MeasureTrailingSpaces).width());
}

float TextHeightGP(DC& Dc, const QString& Text, gfx::TextRenderingHint Hint)
{
    // NoWrap keeps the text on one line while its height is measured.
    return static_cast<float>(Measure(Dc, Text, Hint, gfx::StringFormatFlags::NoWrap).height());
}

int CharsToWidth(DC& Dc, const QString& Text, TPoint Pt, gfx::TextRenderingHint Hint)
{
    const float x = static_cast<float>(Pt.X);
    const int n = static_cast<int>(Text.size());
    // A point at or beyond the whole text's width gives its full length.
    if (TextWidthGP(Dc, Text, Hint) < x)
        return n;
    // Prefix widths only grow with the prefix, so the first prefix that reaches x is found by bisection:
    // a click in a line of thousands of characters measures a dozen prefixes, not every one.
    int lo = 0; // prefixes shorter than lo are narrower than x
    int hi = n; // the prefix of hi characters reaches x
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (TextWidthGP(Dc, Text.left(mid), Hint) >= x)
            hi = mid;
        else
            lo = mid + 1;
    }
    // With prefix widths 5, 10 and 15 for "abc" and x = 7, mid 1 (5) is too narrow, so lo becomes
    // 2; mid 2 (10) reaches x, so hi becomes 2. The result is 2: the point lies in the second
    // character.
    return lo;
}

void MeasureCharRanges(DC& Dc, const TRect& R, const QString& Text, gfx::CharacterRange Range, int Flags,
                       gfx::TextRenderingHint Hint, std::vector<gfx::Region>& Regions)
{
    Graphics g(Dc, gfx::GraphicsPurpose::Measure);
    SetUp(g, Hint);
    // Only the one Range is measured, and with the neutral language, unlike the drawing calls.
    Regions = g.MeasureCharacterRanges(Text, Dc.QtFont(), R.ToQRectF(), Format(Flags, gfx::LangNeutral), {Range});
    // Afterwards Regions holds exactly one region; it is an empty one when the measurement gave
    // none.
    Regions.resize(1, gfx::Region::Empty());
}

void RegionBoundsRect(DC& Dc, const gfx::Region& Region, gfx::TextRenderingHint Hint, TRect& R)
{
    Graphics g(Dc, gfx::GraphicsPurpose::Measure);
    SetUp(g, Hint);
    const QRect b = Region.IntBounds();
    // Right and Bottom are the integer bounds' left and top plus their width and height.
    R = Rect(b.x(), b.y(), b.x() + b.width(), b.y() + b.height());
}

void DrawImageFadedDC(DC& Dc, const gfx::Bitmap* Image, int X, int Y, int W, int H, std::uint8_t TransparencyPct)
{
    // A null image draws nothing.
    if (Image == nullptr)
        return;
    Graphics g(Dc);
    g.SetSmoothingMode(gfx::SmoothingMode::AntiAlias);
    // Bicubic interpolation is set because the image is stretched to W by H.
    g.SetInterpolationMode(gfx::InterpolationMode::HighQualityBicubic);
    g.SetPageUnit(DefaultPageUnit);
    DrawFaded(g, *Image, X, Y, W, H, TransparencyPct);
}

void DrawImageFaded(Graphics& G, const gfx::Bitmap* Image, int X, int Y, int W, int H, std::uint8_t TransparencyPct)
{
    if (Image == nullptr)
        return;
    // The image is drawn with G's own smoothing and interpolation settings.
    DrawFaded(G, *Image, X, Y, W, H, TransparencyPct);
}

} // namespace ortelan
