#include "platform/graphics/Graphics.h"

#include <QPainter>

#include <memory>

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
