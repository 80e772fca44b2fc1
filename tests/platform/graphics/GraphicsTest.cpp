#include "platform/graphics/Graphics.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::gfx;

TEST(Graphics, ShapesPutPixelCentresOnIntegerCoordinates)
{
    Bitmap b(14, 14);
    {
        Graphics g(b);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        Path p;
        p.AddRectangle(QRectF(2, 2, 8, 8));
        g.FillPath(Brush::Solid(0xFF0000FF), p);
        g.DrawPath(Pen(0xFFFF0000, 1.0), p);
    }
    // A 1-pixel outline of (2, 2, 8, 8) covers columns and rows 2 and 10; the fill lies between.
    EXPECT_EQ(b.Pixel(2, 6), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(10, 6), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(6, 2), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(6, 10), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(6, 6), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(1, 6), 0u);
    EXPECT_EQ(b.Pixel(11, 6), 0u);
}

TEST(Graphics, NestedGraphicsShareTheSurfaceAndRestoreSettings)
{
    Bitmap b(10, 10);
    Graphics outer(b);
    outer.SetClip(QRectF(0, 0, 5, 10));
    {
        Graphics inner(b.Canvas());
        EXPECT_TRUE(inner.CanDraw());
        EXPECT_TRUE(inner.GetClip().IsInfinite()); // a new graphics object starts unclipped
        inner.FillRectangle(Brush::Solid(0xFF00FF00), QRectF(-0.5, -0.5, 10, 10));
    }
    EXPECT_EQ(b.Pixel(8, 5), 0xFF00FF00u);
    // The outer clip is still in force after the inner one ended.
    outer.FillRectangle(Brush::Solid(0xFFFF0000), QRectF(-0.5, -0.5, 10, 10));
    EXPECT_EQ(b.Pixel(2, 5), 0xFFFF0000u);
    EXPECT_EQ(b.Pixel(8, 5), 0xFF00FF00u);
    EXPECT_FALSE(outer.GetClip().IsInfinite());
}

TEST(Graphics, TheFirstGraphicsMayEndBeforeALaterOne)
{
    Bitmap b(4, 4);
    auto first = std::make_unique<Graphics>(b);
    auto second = std::make_unique<Graphics>(b);
    first.reset();
    EXPECT_TRUE(b.Canvas().IsPainting());
    second->FillRectangle(Brush::Solid(0xFF00FF00), QRectF(-0.5, -0.5, 4, 4));
    second.reset();
    EXPECT_FALSE(b.Canvas().IsPainting());
    EXPECT_EQ(b.Pixel(2, 2), 0xFF00FF00u);
}

TEST(Graphics, AScratchCanvasMeasuresButDoesNotDraw)
{
    DC scratch;
    Graphics g(scratch);
    EXPECT_FALSE(g.CanDraw());
    g.FillRectangle(Brush::Solid(0xFFFFFFFF), QRectF(0, 0, 5, 5)); // no effect, no crash
    EXPECT_GT(g.MeasureString(QStringLiteral("Ab"), scratch.QtFont(), QPointF(0, 0), StringFormat{}).width(), 0);
}

TEST(Graphics, ClearIgnoresTheClipAndReplacesPixels)
{
    Bitmap b(4, 4);
    b.Clear(0xFFFFFFFF);
    Graphics g(b);
    g.SetClip(QRectF(0, 0, 1, 1));
    g.Clear(0);
    EXPECT_EQ(b.Pixel(3, 3), 0u);
}

TEST(Graphics, RegionFillIsClippedAndUnsmoothed)
{
    Bitmap b(10, 10);
    Graphics g(b);
    g.SetSmoothingMode(SmoothingMode::AntiAlias);
    Region r(QRectF(1, 1, 6, 3));
    g.SetClip(QRectF(0, 0, 4, 10));
    g.FillRegion(Brush::Solid(0xFF0000FF), r);
    EXPECT_EQ(b.Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(b.Pixel(4, 2), 0u); // clipped away
    EXPECT_EQ(b.Pixel(2, 4), 0u); // below the region
}

TEST(Graphics, PathGradientRunsFromCentreColourToSurround)
{
    Bitmap b(41, 41);
    Path p;
    p.AddRectangle(QRectF(0, 0, 40, 40));
    // Linear blend: the centre has the centre colour, the outline the surround colour.
    const Brush brush = Brush::PathGradient(p, QPointF(20, 20), 0xFFFFFFFF, 0xFF000000, {{0, 0}, {1, 1}});
    {
        Graphics g(b);
        g.FillPath(brush, p);
    }
    EXPECT_NEAR(RedOf(b.Pixel(20, 20)), 255, 1);
    EXPECT_NEAR(RedOf(b.Pixel(10, 20)), 128, 2); // half way to the outline
    EXPECT_NEAR(RedOf(b.Pixel(1, 20)), 13, 2);   // 1 of 20 pixels from the outline
    EXPECT_EQ(AlphaOf(b.Pixel(10, 20)), 255);
}

TEST(Brush, GradientColourFollowsTheBlend)
{
    Path p;
    p.AddRectangle(QRectF(0, 0, 10, 10));
    const Brush b = Brush::PathGradient(p, QPointF(5, 5), 0xFFC8C8C8, 0x80000000,
                                        {{0.2, 0.0}, {0.5, 0.25}, {0.8, 0.5}, {1.0, 1.0}});
    EXPECT_EQ(b.GradientColorAt(1.0), 0xFFC8C8C8u);
    EXPECT_EQ(b.GradientColorAt(0.0), MakeARGB(153, 40, 40, 40)); // 20 % of the way to the centre colour
    EXPECT_EQ(b.GradientColorAt(0.25), MakeARGB(192, 100, 100, 100));
    EXPECT_EQ(RedOf(b.GradientColorAt(0.75)), 180);               // 0.9 between 0.8 and 1.0
}

TEST(Path, ArcsRunClockwiseOnScreen)
{
    // A quarter arc from 180 degrees sweeping 90 in the box (0, 0, 20, 20) runs from the left middle
    // (0, 10) up to the top middle (10, 0), through the top-left quadrant.
    Path p;
    p.AddArc(0, 0, 20, 20, 180, 90);
    const QPainterPath& q = p.QtPath();
    EXPECT_NEAR(q.elementAt(0).x, 0, 1e-6);
    EXPECT_NEAR(q.elementAt(0).y, 10, 1e-6);
    EXPECT_NEAR(q.currentPosition().x(), 10, 1e-6);
    EXPECT_NEAR(q.currentPosition().y(), 0, 1e-6);
    EXPECT_LT(q.pointAtPercent(0.5).x(), 5);
    EXPECT_LT(q.pointAtPercent(0.5).y(), 5);

    // A box without size adds nothing; the next line starts the figure.
    Path square;
    square.AddArc(0, 0, 0, 0, 180, 90);
    EXPECT_TRUE(square.IsEmpty());
    square.AddLine(0, 0, 5, 0);
    square.AddLine(5, 5, 0, 5); // joined to the previous end by a line
    square.CloseFigure();
    EXPECT_EQ(square.Bounds(), QRectF(0, 0, 5, 5));
    square.Flatten();
    EXPECT_EQ(square.Bounds(), QRectF(0, 0, 5, 5));
}

namespace {

// The path gradient's colour position worked out plainly: every edge of the outline is tried for the
// first hit of the ray from the centre through P.
double PlainGradientPosition(const QPolygonF& Poly, QPointF Centre, QPointF P)
{
    if (P == Centre)
        return 1.0;
    const QPointF d = P - Centre;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < Poly.size(); ++i) {
        const QPointF a = Poly[i];
        const QPointF e = Poly[(i + 1) % Poly.size()] - a;
        const double den = d.x() * e.y() - d.y() * e.x();
        if (std::abs(den) < 1e-12)
            continue;
        const QPointF ac = a - Centre;
        const double s = (ac.x() * e.y() - ac.y() * e.x()) / den;
        const double u = (ac.x() * d.y() - ac.y() * d.x()) / den;
        if (s > 1e-9 && u >= -1e-9 && u <= 1 + 1e-9)
            best = std::min(best, s);
    }
    return std::isfinite(best) && best > 1.0 ? 1.0 - 1.0 / best : 0.0;
}

// The stored (premultiplied) pixel.
QRgb RawPixel(const QImage& Image, int X, int Y)
{
    return reinterpret_cast<const QRgb*>(Image.constScanLine(Y))[X];
}

// A transparent bitmap of Size with Shape filled by B, anti-aliased.
QImage FilledWith(const Brush& B, const Path& Shape, QSize Size = QSize(60, 44))
{
    Bitmap b(Size.width(), Size.height());
    {
        Graphics g(b);
        g.SetSmoothingMode(SmoothingMode::AntiAlias);
        g.FillPath(B, Shape);
    }
    return b.Image();
}

} // namespace

TEST(Graphics, PathGradientMatchesThePlainRayRuleBitForBit)
{
    // Every pixel that the shape covers wholly takes exactly the colour of the plain rule, for convex
    // and hollow outlines and for a centre off the middle, outside the outline or on it.
    Path rounded;
    rounded.AddArc(2, 3, 12, 28, 90, 180);
    rounded.AddArc(40, 3, 12, 28, 270, 180);
    rounded.CloseFigure();
    Path ellipse;
    ellipse.AddArc(3, 2, 50, 37, 0, 360);
    ellipse.CloseFigure();
    Path star;
    const QPointF points[] = {QPointF(30, 1),  QPointF(36, 16), QPointF(57, 18), QPointF(40, 27), QPointF(47, 42),
                              QPointF(30, 32), QPointF(12, 42), QPointF(20, 27), QPointF(2, 18),  QPointF(24, 16)};
    for (std::size_t i = 0; i + 1 < std::size(points); ++i)
        star.AddLine(points[i].x(), points[i].y(), points[i + 1].x(), points[i + 1].y());
    star.CloseFigure();
    struct Case { const char* name; const Path* shape; QPointF centre; };
    const Case cases[] = {
        {"rounded", &rounded, QPointF(27, 17)}, {"rounded off-centre", &rounded, QPointF(8.5, 9.25)},
        {"ellipse", &ellipse, QPointF(28, 20)}, {"star", &star, QPointF(30, 24)},
        {"star, centre outside", &star, QPointF(5, 40)}, {"star, centre on a point", &star, QPointF(30, 1)},
        {"rounded, centre on the top edge", &rounded, QPointF(27, 3)},
    };
    for (const Case& c : cases) {
        const Brush brush = Brush::PathGradient(*c.shape, c.centre, 0xFFF0E0D0, 0x80102030,
                                                {{0.0, 0.0}, {0.4, 0.3}, {1.0, 1.0}});
        const QImage b = FilledWith(brush, *c.shape);
        const QPolygonF poly = brush.Outline().toFillPolygon();
        int checked = 0;
        for (int y = 0; y < b.height(); ++y) {
            for (int x = 0; x < b.width(); ++x) {
                if (!c.shape->QtPath().contains(QRectF(x - 0.6, y - 0.6, 1.2, 1.2)))
                    continue;
                const ARGB expected = brush.GradientColorAt(PlainGradientPosition(poly, c.centre, QPointF(x, y)));
                ASSERT_EQ(RawPixel(b, x, y), qPremultiply(expected)) << c.name << " at " << x << "," << y;
                ++checked;
            }
        }
        EXPECT_GT(checked, 200) << c.name;
    }
}

TEST(Graphics, ARepeatedPathGradientIsTheSameAndAnyChangeShows)
{
    // The same gradient drawn again gives the same pixels; a gradient that differs in any one input is
    // drawn anew, never taken for the one before.
    Path shape;
    shape.AddRectangle(QRectF(4, 4, 40, 30));
    Path moved;
    moved.AddRectangle(QRectF(4, 4, 40, 31));
    const QPointF centre(24, 19);
    const std::vector<BlendPoint> blend{{0, 0}, {1, 1}};
    const Brush first = Brush::PathGradient(shape, centre, 0xFFFFFFFF, 0xFF000000, blend);
    const QImage a = FilledWith(first, shape);
    EXPECT_EQ(FilledWith(first, shape), a);
    EXPECT_EQ(FilledWith(Brush::PathGradient(shape, centre, 0xFFFFFFFF, 0xFF000000, blend), shape), a);

    struct Variant { const char* name; Brush brush; };
    const Variant variants[] = {
        {"centre colour", Brush::PathGradient(shape, centre, 0xFFFFFFFE, 0xFF000000, blend)},
        {"surround colour", Brush::PathGradient(shape, centre, 0xFFFFFFFF, 0xFF000100, blend)},
        {"centre", Brush::PathGradient(shape, QPointF(24, 19.5), 0xFFFFFFFF, 0xFF000000, blend)},
        {"outline", Brush::PathGradient(moved, centre, 0xFFFFFFFF, 0xFF000000, blend)},
        {"blend", Brush::PathGradient(shape, centre, 0xFFFFFFFF, 0xFF000000, {{0, 0}, {0.5, 0.6}, {1, 1}})},
    };
    for (const Variant& v : variants) {
        const QImage expected = FilledWith(v.brush, shape);
        EXPECT_NE(expected, a) << v.name;
        // Drawn once more after the first gradient: still its own pixels.
        (void)FilledWith(first, shape);
        EXPECT_EQ(FilledWith(v.brush, shape), expected) << v.name;
    }
    // On a smaller bitmap the shape is cut off and the gradient laid out for what is left: the pixels
    // that remain are the same.
    const QImage cut = FilledWith(first, shape, QSize(30, 20));
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            ASSERT_EQ(RawPixel(cut, x, y), RawPixel(a, x, y)) << x << "," << y;
    EXPECT_EQ(FilledWith(first, shape), a);
}

namespace {

// A fixed mottled picture over B: every channel and alpha value mixed.
void Mottle(Bitmap& b, PixelFormat Format)
{
    std::uint32_t seed = 12345;
    for (int y = 0; y < b.Image().height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(b.Image().scanLine(y));
        for (int x = 0; x < b.Image().width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const QRgb c = seed;
            row[x] = Format == PixelFormat::Bits24 ? (c | 0xFF000000u) : qPremultiply(c);
        }
    }
}

} // namespace

TEST(Graphics, TranslucentFillsMadeInPlaceAreThePlainFillsBitForBit)
{
    // Tall translucent fills and gradients are drawn through a scratch image instead of Qt's thread
    // pool: over every kind of surface, clip, smoothing and shape they leave the very pixels of the
    // plain fill.
    Path rounded;
    rounded.AddArc(-6, 4, 24, 70, 90, 180);
    rounded.AddArc(90, 4, 24, 70, 270, 180);
    rounded.CloseFigure();
    Region twoRects(QRectF(5, 5, 40, 60));
    twoRects.Union(QRectF(60, 30, 50, 50));
    using Draw = std::function<void(Graphics&, ARGB)>;
    const struct {
        const char* name;
        Draw draw;
    } shapes[] = {
        {"filled outline", [&](Graphics& g, ARGB c) { g.FillPath(Brush::Solid(c), rounded); }},
        {"thin outline", [&](Graphics& g, ARGB c) { g.DrawPath(Pen(c, 1.6), rounded); }},
        {"thick outline", [&](Graphics& g, ARGB c) { g.DrawPath(Pen(c, 9), rounded); }},
        {"wide line", [](Graphics& g, ARGB c) { g.DrawLine(Pen(c, 11), 10, 8, 100, 90); }},
        {"rectangle past the edge", [](Graphics& g, ARGB c) { g.FillRectangle(Brush::Solid(c), QRectF(-20, 30, 100.5, 90)); }},
        {"region", [&](Graphics& g, ARGB c) { g.FillRegion(Brush::Solid(c), twoRects); }},
        {"gradient",
         [&](Graphics& g, ARGB c) {
             g.FillPath(Brush::PathGradient(rounded, QPointF(50, 40), c, 0x80102030, {{0.2, 0.0}, {1.0, 1.0}}), rounded);
         }},
    };
    const ARGB colours[] = {0x01FF0000, 0x2000FF80, 0x80402010, 0xC8FFFFFF, 0xFE123456, 0xFF808080};
    const struct {
        const char* name;
        std::optional<Region> clip;
    } clips[] = {{"no clip", std::nullopt},
                 {"a rectangle", Region(QRectF(12, 9, 70, 50))},
                 {"two rectangles", twoRects},
                 {"a rectangle between pixels", Region(QRectF(12.5, 9.25, 70, 50))},
                 {"a rounded outline", Region(rounded.QtPath())}};
    for (const PixelFormat format : {PixelFormat::Bits32, PixelFormat::Bits24}) {
        for (const auto& shape : shapes) {
            for (const ARGB colour : colours) {
                for (const auto& clip : clips) {
                    for (const bool smooth : {true, false}) {
                        Bitmap plain(130, 96, format);
                        Bitmap inPlace(130, 96, format);
                        Mottle(plain, format);
                        Mottle(inPlace, format);
                        for (const bool on : {false, true}) {
                            SetTranslucentFillsInPlace(on);
                            Graphics g(on ? inPlace : plain);
                            g.SetSmoothingMode(smooth ? SmoothingMode::AntiAlias : SmoothingMode::None);
                            if (clip.clip)
                                g.SetClip(*clip.clip);
                            shape.draw(g, colour);
                        }
                        SetTranslucentFillsInPlace(true);
                        ASSERT_TRUE(plain.Image() == inPlace.Image())
                            << shape.name << ", colour " << std::hex << colour << ", " << clip.name
                            << (smooth ? ", smooth" : ", sharp") << (format == PixelFormat::Bits24 ? ", 24 bits" : "");
                    }
                }
            }
        }
    }
}
