#include "Graphics.h"

#include "TextLayout.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace ortelan::gfx {
namespace {

// Shapes are given with pixel centres on integer coordinates; Qt puts them at +0.5.
constexpr double kPixelCentre = 0.5;

// Translucent fills at least this many rows high are made in place (see Graphics::FillSolid).
constexpr int kInPlaceFillMinRows = 12;
std::atomic<bool> g_fillsInPlace{true};

QPainterPath Centred(const QPainterPath& P)
{
    return P.translated(kPixelCentre, kPixelCentre);
}

Qt::PenCapStyle QtCap(LineCap C)
{
    switch (C) {
    case LineCap::Square:
    case LineCap::SquareAnchor:
        return Qt::SquareCap;
    case LineCap::Round:
    case LineCap::RoundAnchor:
        return Qt::RoundCap;
    default:
        return Qt::FlatCap;
    }
}

QPen QtPen(const Pen& P)
{
    QPen pen(ToQColor(P.Color()));
    pen.setWidthF(P.Width());
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt has one cap style per pen: the start cap stands for both ends; a dashed line takes the dash cap.
    pen.setCapStyle(QtCap(P.StartCap()));
    switch (P.GetDashStyle()) {
    case DashStyle::Dash:
        pen.setDashPattern({3, 1});
        break;
    case DashStyle::Dot:
        pen.setDashPattern({1, 1});
        break;
    case DashStyle::DashDot:
        pen.setDashPattern({3, 1, 1, 1});
        break;
    case DashStyle::DashDotDot:
        pen.setDashPattern({3, 1, 1, 1, 1, 1});
        break;
    default:
        break;
    }
    if (P.GetDashStyle() != DashStyle::Solid && P.GetDashStyle() != DashStyle::Custom)
        pen.setCapStyle(P.GetDashCap() == DashCap::Round ? Qt::RoundCap : Qt::FlatCap);
    return pen;
}

// One edge of the outline polygon, A to A + E, with what a pixel's ray does not change.
struct RayEdge {
    QPointF AC;  // A - Centre
    QPointF E;   // B - A
    double NumS; // AC x E: the numerator of the ray parameter
};

// A direction's place around the circle, rising with its angle like atan2 but with one division: the
// "diamond angle", 0 at +x, 1 at +y, 2 at -x, 3 at -y, in [0, 4). Its rate against the angle lies
// between 1/2 and 1.
double DiamondAngle(double X, double Y)
{
    if (Y >= 0)
        return X >= 0 ? Y / (X + Y) : 1 - X / (Y - X);
    return X < 0 ? 2 - Y / (-X - Y) : 3 + X / (X - Y);
}

// The outline's edges, and for each of kSectors equal sectors of diamond angle around the centre the
// edges that a ray in that sector can meet: an edge is seen from the centre under an angle, and a ray
// whose direction lies outside that angle misses it. An edge that passes (nearly) through the centre is
// listed in every sector. The sectors only leave out edges that the full test would reject, so the first
// hit is the same, bit for bit, as over all edges.
struct RayEdges {
    static constexpr int kSectors = 128;
    std::vector<RayEdge> Edges;
    std::vector<int> SectorStart; // kSectors + 1 offsets into SectorEdges
    std::vector<int> SectorEdges;
};

int SectorOf(double Diamond)
{
    const int s = static_cast<int>(Diamond * (RayEdges::kSectors / 4.0));
    return std::clamp(s, 0, RayEdges::kSectors - 1);
}

RayEdges MakeRayEdges(const QPolygonF& Poly, QPointF Centre)
{
    RayEdges r;
    const int n = static_cast<int>(Poly.size());
    r.Edges.reserve(static_cast<std::size_t>(n));
    std::vector<std::vector<int>> sectors(RayEdges::kSectors);
    for (int i = 0; i < n; ++i) {
        const QPointF a = Poly[i];
        const QPointF b = Poly[(i + 1) % n];
        const QPointF e = b - a;
        const QPointF ac = a - Centre;
        const int index = static_cast<int>(r.Edges.size());
        r.Edges.push_back({ac, e, ac.x() * e.y() - ac.y() * e.x()});
        const double length = std::hypot(e.x(), e.y());
        if (length == 0)
            continue; // parallel to every ray: never met
        const QPointF bc = b - Centre;
        const double nearest = std::min(std::hypot(ac.x(), ac.y()), std::hypot(bc.x(), bc.y()));
        const double lineDistance = std::abs(r.Edges.back().NumS) / length;
        if (nearest < 1e-3 || lineDistance < 1e-3) {
            for (auto& sector : sectors)
                sector.push_back(index);
            continue;
        }
        const double from = std::atan2(ac.y(), ac.x());
        const double span = std::remainder(std::atan2(bc.y(), bc.x()) - from, 2 * M_PI);
        // Beyond the angle itself: the test's tolerance at the ends, and rounding of each pixel's
        // direction (its diamond angle is off by a few units in the last place; the margin, taken at
        // half after the change of measure, is ten orders larger).
        const double margin = 1e-6 + 4e-9 * length / nearest;
        const double lo = std::min(from, from + span) - margin;
        const double hi = std::max(from, from + span) + margin;
        if (hi - lo >= 2 * M_PI) {
            for (auto& sector : sectors)
                sector.push_back(index);
            continue;
        }
        // The same angles as diamond angles; the walk goes from lo up to hi, around through 0/4 where
        // the angle crosses +x.
        const double dlo = DiamondAngle(std::cos(lo), std::sin(lo));
        double dhi = DiamondAngle(std::cos(hi), std::sin(hi));
        if (dhi < dlo)
            dhi += 4;
        const double width = 4.0 / RayEdges::kSectors;
        const int first = static_cast<int>(std::floor(dlo / width));
        const int last = static_cast<int>(std::floor(dhi / width));
        for (int k = first; k <= last; ++k)
            sectors[static_cast<std::size_t>(((k % RayEdges::kSectors) + RayEdges::kSectors) % RayEdges::kSectors)]
                .push_back(index);
    }
    r.SectorStart.reserve(RayEdges::kSectors + 1);
    for (const auto& sector : sectors) {
        r.SectorStart.push_back(static_cast<int>(r.SectorEdges.size()));
        // An edge may have been listed twice in a sector when its angle wraps around: once is enough.
        for (int index : sector) {
            if (r.SectorEdges.size() == static_cast<std::size_t>(r.SectorStart.back()) || r.SectorEdges.back() != index)
                r.SectorEdges.push_back(index);
        }
    }
    r.SectorStart.push_back(static_cast<int>(r.SectorEdges.size()));
    return r;
}

// Ray parameter s (> 0) at which Centre + s * (P - Centre) first meets the polygon's edges; +inf when
// it meets none.
double RayHit(const RayEdges& Edges, QPointF Centre, QPointF P)
{
    const QPointF d = P - Centre;
    const int sector = SectorOf(DiamondAngle(d.x(), d.y()));
    double best = std::numeric_limits<double>::infinity();
    const int end = Edges.SectorStart[static_cast<std::size_t>(sector) + 1];
    for (int k = Edges.SectorStart[static_cast<std::size_t>(sector)]; k < end; ++k) {
        const RayEdge& edge = Edges.Edges[static_cast<std::size_t>(Edges.SectorEdges[static_cast<std::size_t>(k)])];
        const QPointF e = edge.E;
        const double den = d.x() * e.y() - d.y() * e.x();
        if (std::abs(den) < 1e-12)
            continue;
        // s = NumS / den must be positive: an edge whose signs differ is behind the centre. The
        // division, the costly part, runs only for the edges ahead.
        if (!(edge.NumS > 0 ? den > 0 : (edge.NumS < 0 && den < 0)))
            continue;
        const QPointF ac = edge.AC;
        const double s = edge.NumS / den;
        const double u = (ac.x() * d.y() - ac.y() * d.x()) / den;
        if (s > 1e-9 && u >= -1e-9 && u <= 1 + 1e-9)
            best = std::min(best, s);
    }
    return best;
}

// The path gradient rendered into an image covering Bounds (pixel grid of the surface).
QImage RenderGradientImage(const Brush& B, const QRect& Bounds, const QPolygonF& Poly)
{
    QImage img(Bounds.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(0);
    const QPointF c = B.CenterPoint();
    const RayEdges edges = MakeRayEdges(Poly, c);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Pixel centre in the routines' coordinates.
            const QPointF p(Bounds.left() + x, Bounds.top() + y);
            double position = 1.0;
            if (p != c) {
                const double s = RayHit(edges, c, p);
                position = std::isfinite(s) && s > 1.0 ? 1.0 - 1.0 / s : 0.0;
            }
            row[x] = qPremultiply(B.GradientColorAt(position));
        }
    }
    return img;
}

// The same gradient is rendered again and again: a button repaints its face after each of the
// setters that build it. The last few small ones are kept, keyed by every input bit for bit.
struct GradientKey {
    QRect Bounds;
    std::vector<double> Numbers; // counts, centre, outline points, blend points
    ARGB Centre = 0;
    ARGB Surround = 0;
    bool operator==(const GradientKey& K) const
    {
        return Bounds == K.Bounds && Centre == K.Centre && Surround == K.Surround && Numbers.size() == K.Numbers.size() &&
            std::memcmp(Numbers.data(), K.Numbers.data(), Numbers.size() * sizeof(double)) == 0;
    }
};

GradientKey KeyOf(const Brush& B, const QRect& Bounds, const QPolygonF& Poly)
{
    GradientKey key{Bounds, {}, B.Color(), B.SurroundColor()};
    key.Numbers.reserve(4 + 2 * static_cast<std::size_t>(Poly.size()) + 2 * B.Blend().size());
    // The counts first: equal numbers then mean equal outlines and equal blends.
    key.Numbers.push_back(static_cast<double>(Poly.size()));
    key.Numbers.push_back(static_cast<double>(B.Blend().size()));
    key.Numbers.push_back(B.CenterPoint().x());
    key.Numbers.push_back(B.CenterPoint().y());
    for (const QPointF& p : Poly) {
        key.Numbers.push_back(p.x());
        key.Numbers.push_back(p.y());
    }
    for (const BlendPoint& b : B.Blend()) {
        key.Numbers.push_back(b.Factor);
        key.Numbers.push_back(b.Position);
    }
    return key;
}

constexpr std::size_t kGradientCacheSize = 8;
constexpr qsizetype kGradientCacheMaxPixels = 256 * 256;

QImage GradientImage(const Brush& B, const QRect& Bounds)
{
    const QPolygonF poly = B.Outline().toFillPolygon();
    if (qsizetype(Bounds.width()) * Bounds.height() > kGradientCacheMaxPixels)
        return RenderGradientImage(B, Bounds, poly);
    // Most recently used last; one list per thread, so painting on several threads needs no lock.
    thread_local std::vector<std::pair<GradientKey, QImage>> cache;
    GradientKey key = KeyOf(B, Bounds, poly);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key) {
            std::rotate(it, it + 1, cache.end());
            return cache.back().second;
        }
    }
    QImage img = RenderGradientImage(B, Bounds, poly);
    if (cache.size() >= kGradientCacheSize)
        cache.erase(cache.begin());
    cache.emplace_back(std::move(key), img);
    return img;
}

// The area a pen covers along Shape. Qt draws thin pens with a stroker of its own that leaves out the
// joins (a 1-pixel rectangle outline would lose a quarter of each corner pixel), so every outline is
// turned into an area first. A width of 0 draws one pixel wide.
QPainterPath StrokeArea(const QPainterPath& Shape, const Pen& P)
{
    QPen pen = QtPen(P);
    if (pen.widthF() <= 0)
        pen.setWidthF(1.0);
    QPainterPathStroker stroker(pen);
    return stroker.createStroke(Shape);
}

} // namespace

Graphics::Graphics(DC& Target, GraphicsPurpose Purpose) : m_dc(Target)
{
    if (Purpose == GraphicsPurpose::Measure) {
        // No painter: only the settings, which measuring reads.
    } else if (m_dc.m_painter != nullptr) {
        m_painter = m_dc.m_painter;
        m_painter->save();
        m_painter->resetTransform();
        m_painter->setClipping(false);
        m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform,
                                  false);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_savedState = true;
        ++m_dc.m_painterUsers;
    } else if (m_dc.m_surface != nullptr && !m_dc.m_surface->isNull()) {
        auto* p = new QPainter();
        if (p->begin(m_dc.m_surface)) {
            m_painter = p;
            m_dc.m_painter = p;
            m_dc.m_painterUsers = 1;
        } else {
            delete p;
        }
    }
    SetSmoothingMode(SmoothingMode::Default);
    SetTextRenderingHint(TextRenderingHint::SystemDefault);
    SetInterpolationMode(InterpolationMode::Default);
}

Graphics::~Graphics()
{
    if (m_painter == nullptr)
        return;
    if (m_savedState)
        m_painter->restore();
    // The last Graphics on the DC ends the painter, whichever was opened first.
    if (--m_dc.m_painterUsers == 0) {
        m_painter->end();
        delete m_painter;
        m_dc.m_painter = nullptr;
    }
}

void Graphics::SetSmoothingMode(SmoothingMode M)
{
    m_smoothing = M;
    if (m_painter)
        m_painter->setRenderHint(QPainter::Antialiasing, M == SmoothingMode::AntiAlias || M == SmoothingMode::HighQuality);
}

void Graphics::SetTextRenderingHint(TextRenderingHint H)
{
    m_hint = H;
    if (m_painter)
        m_painter->setRenderHint(QPainter::TextAntialiasing, H != TextRenderingHint::SingleBitPerPixel &&
                                                                 H != TextRenderingHint::SingleBitPerPixelGridFit);
}

void Graphics::SetInterpolationMode(InterpolationMode M)
{
    m_interpolation = M;
    if (m_painter)
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, M != InterpolationMode::NearestNeighbor);
}

QFont Graphics::RenderFont(const QFont& Font) const
{
    QFont f(Font);
    switch (m_hint) {
    case TextRenderingHint::SingleBitPerPixel:
        f.setStyleStrategy(QFont::NoAntialias);
        f.setHintingPreference(QFont::PreferNoHinting);
        break;
    case TextRenderingHint::SingleBitPerPixelGridFit:
        f.setStyleStrategy(QFont::NoAntialias);
        f.setHintingPreference(QFont::PreferFullHinting);
        break;
    case TextRenderingHint::AntiAliasGridFit:
    case TextRenderingHint::ClearTypeGridFit:
        f.setHintingPreference(QFont::PreferFullHinting);
        break;
    default:
        f.setHintingPreference(QFont::PreferNoHinting);
        break;
    }
    return f;
}

void Graphics::SetClip(const QRectF& R)
{
    m_clip = Region(R);
    ApplyClip();
}

void Graphics::SetClip(const Region& R)
{
    m_clip = R;
    ApplyClip();
}

void Graphics::ResetClip()
{
    m_clip = Region();
    ApplyClip();
}

namespace {

// True when Area is made of horizontal and vertical edges on whole pixels: as a clip it takes each pixel
// wholly or not at all, smoothed or not.
bool PixelAligned(const QPainterPath& Area)
{
    QPointF last;
    for (int i = 0; i < Area.elementCount(); ++i) {
        const QPainterPath::Element e = Area.elementAt(i);
        if (e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement ||
            e.x != std::floor(e.x) || e.y != std::floor(e.y))
            return false;
        if (e.type == QPainterPath::LineToElement && e.x != last.x() && e.y != last.y())
            return false;
        last = QPointF(e.x, e.y);
    }
    return true;
}

} // namespace

void Graphics::ApplyClip()
{
    m_clipPixelAligned = m_clip.IsInfinite() || m_clip.IsEmpty() || PixelAligned(m_clip.Area());
    if (!m_painter)
        return;
    if (m_clip.IsInfinite())
        m_painter->setClipping(false);
    else if (m_clip.IsEmpty())
        m_painter->setClipRect(QRect(0, 0, 0, 0));
    else
        m_painter->setClipPath(m_clip.Area());
}

void Graphics::Clear(ARGB Color)
{
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->setClipping(false);
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(QRect(0, 0, m_dc.Surface()->width(), m_dc.Surface()->height()), ToQColor(Color));
    m_painter->restore();
}

// Qt fills with an opaque colour in place. A colour that is not opaque, or a picture, it blends span by
// span, and when a fill has more than about 95 spans (a shape more than a few rows high) it hands them to
// the global thread pool in parts and waits. Where waking a thread is slow (virtual machines), that takes
// 10 to 40 times as long as the fill itself. Such fills are made here in steps that Qt does in place: on
// a transparent scratch image, with the Source operator, the colour times each pixel's coverage (or the
// coverage alone, which then scales the picture's pixels); then the scratch image is laid over the
// surface. The pixels are those of the plain fill, bit for bit: both take the source times the coverage
// (rounded alike), then add the destination times one less its alpha. Anything else (another operator,
// opacity, a transform beyond whole-pixel moves, a shape of a few rows) is filled plainly.
bool Graphics::FillsInPlace(const QPainterPath& Shape, QRect& Bounds) const
{
    const QTransform& transform = m_painter->transform();
    const QImage* surface = m_dc.Surface();
    // A clip that takes part of a pixel would scale the laid-over pixels a second time, rounding apart
    // from the plain fill's single scaling: such fills, and those under a clip set on the painter
    // directly, are plain.
    const bool clipWhole = !m_painter->hasClipping() || (!m_clip.IsInfinite() && m_clipPixelAligned);
    if (!g_fillsInPlace.load(std::memory_order_relaxed) || !clipWhole ||
        m_painter->compositionMode() != QPainter::CompositionMode_SourceOver || m_painter->opacity() != 1.0 ||
        transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()) ||
        (surface->format() != QImage::Format_ARGB32_Premultiplied && surface->format() != QImage::Format_RGB32))
        return false;
    // Only a whole-pixel move: the shape's bounds move with it, and the shape itself is not copied.
    Bounds = Shape.controlPointRect()
                 .translated(transform.dx(), transform.dy())
                 .toAlignedRect()
                 .adjusted(-1, -1, 1, 1)
                 .intersected(QRect(0, 0, surface->width(), surface->height()));
    return Bounds.height() >= kInPlaceFillMinRows;
}

namespace {

// One scratch image per thread, grown as needed, with its top-left Size cleared; null when it cannot
// be had.
QImage* ClearedScratch(QSize Size)
{
    thread_local QImage scratch;
    if (scratch.width() < Size.width() || scratch.height() < Size.height())
        scratch = QImage(std::max(scratch.width(), Size.width()), std::max(scratch.height(), Size.height()),
                         QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull())
        return nullptr;
    for (int y = 0; y < Size.height(); ++y)
        std::memset(scratch.scanLine(y), 0, static_cast<std::size_t>(Size.width()) * 4);
    return &scratch;
}

// X times A / 255 in each channel, rounded as Qt's blending rounds it.
QRgb ByteMul(QRgb X, std::uint32_t A)
{
    std::uint32_t t = (X & 0xFF00FFu) * A;
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    std::uint32_t u = ((X >> 8) & 0xFF00FFu) * A;
    u = (u + ((u >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return u | t;
}

} // namespace

void Graphics::LayScratchOver(const QImage& Scratch, const QRect& Bounds)
{
    // The painter's clip applies as it does to the plain fill.
    const QTransform& transform = m_painter->transform();
    m_painter->drawImage(QPointF(Bounds.left() - transform.dx(), Bounds.top() - transform.dy()), Scratch,
                         QRectF(0, 0, Bounds.width(), Bounds.height()));
}

void Graphics::DrawOnScratch(QImage& Scratch, const QRect& Bounds, const QPainterPath& Shape, const QColor& Colour) const
{
    // Drawn with the Source operator, which Qt does in place: the colour times each pixel's coverage.
    QPainter covered(&Scratch);
    covered.setRenderHint(QPainter::Antialiasing, m_painter->testRenderHint(QPainter::Antialiasing));
    covered.setCompositionMode(QPainter::CompositionMode_Source);
    covered.setTransform(m_painter->transform() * QTransform::fromTranslate(-Bounds.left(), -Bounds.top()));
    covered.fillPath(Shape, Colour);
}

void Graphics::FillSolid(const QPainterPath& Shape, ARGB Color)
{
    const QColor colour = ToQColor(Color);
    QRect bounds;
    QImage* scratch = nullptr;
    if (AlphaOf(Color) == 255 || !FillsInPlace(Shape, bounds) || (scratch = ClearedScratch(bounds.size())) == nullptr) {
        m_painter->fillPath(Shape, colour);
        return;
    }
    DrawOnScratch(*scratch, bounds, Shape, colour);
    LayScratchOver(*scratch, bounds);
}

void Graphics::FillWithPicture(const QPainterPath& Shape, const QImage& Picture, QPoint Origin)
{
    QRect bounds;
    QImage* scratch = nullptr;
    if (Picture.format() != QImage::Format_ARGB32_Premultiplied || !FillsInPlace(Shape, bounds) ||
        (scratch = ClearedScratch(bounds.size())) == nullptr) {
        QBrush texture(Picture);
        texture.setTransform(QTransform::fromTranslate(Origin.x(), Origin.y()));
        m_painter->fillPath(Shape, texture);
        return;
    }
    // The coverage: white times the coverage is the coverage in every channel.
    DrawOnScratch(*scratch, bounds, Shape, QColor(255, 255, 255));
    // The picture repeats beyond its size, as a brush's does; the shape's own pixels lie within it.
    const int pw = Picture.width();
    const int ph = Picture.height();
    const QPoint shift(static_cast<int>(m_painter->transform().dx()), static_cast<int>(m_painter->transform().dy()));
    const int firstColumn = (((bounds.left() - shift.x() - Origin.x()) % pw) + pw) % pw;
    for (int y = 0; y < bounds.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(scratch->scanLine(y));
        const int py = (((bounds.top() + y - shift.y() - Origin.y()) % ph) + ph) % ph;
        const QRgb* source = reinterpret_cast<const QRgb*>(Picture.constScanLine(py));
        for (int x = 0, px = firstColumn; x < bounds.width(); ++x, px = px + 1 == pw ? 0 : px + 1) {
            const std::uint32_t coverage = qAlpha(row[x]);
            if (coverage != 0)
                row[x] = coverage == 255 ? source[px] : ByteMul(source[px], coverage);
        }
    }
    LayScratchOver(*scratch, bounds);
}

void Graphics::FillWithBrush(const Brush& B, const QPainterPath& Area, bool PixelCentred)
{
    if (!m_painter || Area.isEmpty())
        return;
    const QPainterPath shape = PixelCentred ? Centred(Area) : Area;
    if (B.IsSolid()) {
        if (AlphaOf(B.Color()) != 0)
            FillSolid(shape, B.Color());
        return;
    }
    const QRect bounds = shape.boundingRect().toAlignedRect().intersected(
        QRect(0, 0, m_dc.Surface()->width(), m_dc.Surface()->height()));
    if (bounds.isEmpty())
        return;
    FillWithPicture(shape, GradientImage(B, bounds), bounds.topLeft());
}

void Graphics::FillPath(const Brush& B, const Path& P)
{
    FillWithBrush(B, P.QtPath(), true);
}

void Graphics::DrawPath(const Pen& Pn, const Path& P)
{
    if (!m_painter || P.IsEmpty() || AlphaOf(Pn.Color()) == 0)
        return;
    FillSolid(StrokeArea(Centred(P.QtPath()), Pn), Pn.Color());
}

void Graphics::FillRectangle(const Brush& B, const QRectF& R)
{
    if (R.width() <= 0 || R.height() <= 0)
        return;
    QPainterPath p;
    p.addRect(R);
    FillWithBrush(B, p, true);
}

void Graphics::DrawRectangle(const Pen& Pn, const QRectF& R)
{
    Path p;
    p.AddRectangle(R);
    DrawPath(Pn, p);
}

void Graphics::DrawLine(const Pen& Pn, double X1, double Y1, double X2, double Y2)
{
    if (!m_painter || AlphaOf(Pn.Color()) == 0)
        return;
    QPainterPath line(QPointF(X1 + kPixelCentre, Y1 + kPixelCentre));
    line.lineTo(X2 + kPixelCentre, Y2 + kPixelCentre);
    FillSolid(StrokeArea(line, Pn), Pn.Color());
}

void Graphics::FillRegion(const Brush& B, const Region& R)
{
    if (!m_painter || R.IsEmpty())
        return;
    QPainterPath area;
    if (R.IsInfinite())
        area.addRect(QRectF(0, 0, m_dc.Surface()->width(), m_dc.Surface()->height()));
    else
        area = R.Area();
    // Regions are pixel sets: no anti-aliasing on their edges.
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    FillWithBrush(B, area, false);
    m_painter->restore();
}

void Graphics::DrawImage(const Bitmap& Image, const QRectF& Dest)
{
    DrawImage(Image.Image(), Dest);
}

void Graphics::DrawImage(const QImage& Image, const QRectF& Dest)
{
    if (!m_painter || Image.isNull() || Dest.width() <= 0 || Dest.height() <= 0)
        return;
    m_painter->drawImage(Dest, Image, QRectF(Image.rect()));
}

void Graphics::DrawString(const QString& Text, const QFont& Font, const QRectF& Layout, const StringFormat& Format,
                          const Brush& B)
{
    if (!m_painter || Text.isEmpty())
        return;
    const QFont font = RenderFont(Font);
    const TextLayoutResult laid = LayoutText(Text, font, Layout, Format, CurrentTextMeasurer());
    m_painter->save();
    if (!Format.Has(StringFormatFlags::NoClip) && Layout.width() > 0 && Layout.height() > 0)
        m_painter->setClipRect(Layout, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter->setFont(font);
    m_painter->setPen(ToQColor(B.Color()));
    for (const LaidLine& line : laid.Lines) {
        if (!line.Shown.isEmpty())
            m_painter->drawText(QPointF(line.X, line.Top + laid.Ascent), line.Shown);
    }
    m_painter->restore();
}

QRectF Graphics::MeasureString(const QString& Text, const QFont& Font, const QRectF& Layout,
                               const StringFormat& Format) const
{
    return LayoutText(Text, RenderFont(Font), Layout, Format, CurrentTextMeasurer()).Box;
}

QRectF Graphics::MeasureString(const QString& Text, const QFont& Font, const QPointF& Origin,
                               const StringFormat& Format) const
{
    return MeasureString(Text, Font, QRectF(Origin, QSizeF(0, 0)), Format);
}

std::vector<Region> Graphics::MeasureCharacterRanges(const QString& Text, const QFont& Font, const QRectF& Layout,
                                                     const StringFormat& Format,
                                                     const std::vector<CharacterRange>& Ranges) const
{
    const QFont font = RenderFont(Font);
    const TextMeasurer& m = CurrentTextMeasurer();
    const TextLayoutResult laid = LayoutText(Text, font, Layout, Format, m);
    std::vector<Region> out;
    out.reserve(Ranges.size());
    for (const CharacterRange& range : Ranges) {
        Region region = Region::Empty();
        const int first = std::max(0, range.First);
        const int last = std::min(static_cast<int>(Text.size()), range.First + range.Length);
        if (range.Length > 0 && first < last) {
            for (const LaidLine& line : laid.Lines) {
                const int a = std::max(first, line.Start);
                const int b = std::min(last, line.Start + line.Length);
                if (a >= b)
                    continue;
                const double x1 = line.X + LineOffsetOf(line, Text, a, font, m);
                const double x2 = line.X + LineOffsetOf(line, Text, b, font, m);
                region.Union(QRectF(x1, line.Top, x2 - x1, laid.LineHeight));
            }
        }
        out.push_back(std::move(region));
    }
    return out;
}

void SetTranslucentFillsInPlace(bool On)
{
    g_fillsInPlace.store(On, std::memory_order_relaxed);
}

} // namespace ortelan::gfx
