// Widget bitmaps are blended over the back buffer with premultiplied source-over.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

using namespace ortelan;
using namespace ortelan::gfx;

namespace {

void ExpectGrey(const Bitmap& B, int X, int Y, int Level)
{
    const ARGB p = B.Pixel(X, Y);
    EXPECT_NEAR(RedOf(p), Level, 1) << X << "," << Y;
    EXPECT_NEAR(GreenOf(p), Level, 1) << X << "," << Y;
    EXPECT_NEAR(BlueOf(p), Level, 1) << X << "," << Y;
}

} // namespace

TEST(Composition, TranslucentDarkShadeOverWhiteGivesPremultipliedGrey)
{
    Bitmap back(8, 8, PixelFormat::Bits24);
    back.Clear(0xFFFFFFFF);
    Bitmap shade(8, 8);
    shade.Clear(0x80202020);
    AlphaBlend(back, 0, 0, shade, Rect(0, 0, 8, 8));
    // 0x20 * 128/255 + 255 * 127/255 = 16 + 127. Not 159 (the straight colour taken as premultiplied)
    // and not 135 (the colour premultiplied twice).
    const ARGB p = back.Pixel(3, 3);
    EXPECT_EQ(RedOf(p), 143);
    EXPECT_EQ(GreenOf(p), 143);
    EXPECT_EQ(BlueOf(p), 143);
    EXPECT_EQ(AlphaOf(p), 255);
}

TEST(Composition, ShadePaintedWithGraphicsBlendsTheSame)
{
    Bitmap widget(10, 10);
    {
        Graphics g(widget);
        g.FillRectangle(Brush::Solid(0x80202020), QRectF(-1, -1, 12, 12));
    }
    Bitmap back(10, 10, PixelFormat::Bits24);
    back.Clear(0xFFFFFFFF);
    AlphaBlend(back, 0, 0, widget, Rect(0, 0, 10, 10));
    ExpectGrey(back, 5, 5, 143);
}

TEST(Composition, OnlyTheSourceRectangleIsCopiedAndClippedAtEdges)
{
    Bitmap back(10, 10, PixelFormat::Bits24);
    back.Clear(0xFFFFFFFF);
    Bitmap src(4, 4);
    src.Clear(0xFF000000);
    // A top-level widget is shown Width - 1 by Height - 1: its last column and row stay out.
    AlphaBlend(back, 2, 2, src, Rect(0, 0, 3, 3));
    ExpectGrey(back, 2, 2, 0);
    ExpectGrey(back, 4, 4, 0);
    ExpectGrey(back, 5, 4, 255);
    ExpectGrey(back, 4, 5, 255);
    // Partly outside the destination: the inside part is drawn, nothing crashes.
    AlphaBlend(back, 8, -2, src, Rect(0, 0, 4, 4));
    ExpectGrey(back, 9, 0, 0);
    ExpectGrey(back, 9, 2, 255);
    // A source rectangle reaching outside the source is cut to it.
    AlphaBlend(back, 0, 7, src, Rect(-1, -1, 2, 2));
    ExpectGrey(back, 0, 7, 255); // the missing source pixel (-1, -1) draws nothing
    ExpectGrey(back, 1, 8, 0);
}

TEST(Composition, TransparentPixelsLeaveTheDestination)
{
    Bitmap back(4, 4);
    back.Clear(0xFF336699);
    Bitmap src(4, 4); // cleared to transparent
    AlphaBlend(back, 0, 0, src, Rect(0, 0, 4, 4));
    EXPECT_EQ(back.Pixel(1, 1), 0xFF336699u);
}

TEST(Bitmap, FormatsSizesAndPixels)
{
    Bitmap b(3, 2);
    EXPECT_EQ(b.Format(), PixelFormat::Bits32);
    EXPECT_EQ(b.Image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(b.Pixel(0, 0), 0u);
    b.SetPixel(1, 1, 0x80FF0000);
    const ARGB p = b.Pixel(1, 1);
    EXPECT_EQ(AlphaOf(p), 0x80);
    EXPECT_NEAR(RedOf(p), 255, 1);
    EXPECT_EQ(b.Pixel(5, 5), 0u); // outside

    b.SetFormat(PixelFormat::Bits24);
    EXPECT_EQ(b.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(AlphaOf(b.Pixel(0, 0)), 255);
    b.SetSize(5, 4);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Pixel(4, 3), 0xFF000000u); // a new 24-bit area is black

    // Rows are 4 bytes a pixel, blue first.
    b.Clear(0xFF102030);
    const std::uint8_t* row = b.ScanLine(2);
    EXPECT_EQ(row[0], 0x30);
    EXPECT_EQ(row[1], 0x20);
    EXPECT_EQ(row[2], 0x10);

    auto copy = b.Clone();
    EXPECT_EQ(copy->Pixel(4, 3), 0xFF102030u);
    b.SetSize(0, 0);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(b.LoadFromFile(QStringLiteral("/nonexistent/picture.png")));
    EXPECT_TRUE(b.IsEmpty());
}

TEST(Bitmap, LoadsAPictureFile)
{
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30, 255));
    const QString path = QStringLiteral("%1/ortelan_gfx_load_%2.png").arg(QDir::tempPath()).arg(getpid());
    ASSERT_TRUE(img.save(path));
    Bitmap b;
    EXPECT_TRUE(b.LoadFromFile(path));
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Pixel(2, 1), 0xFF0A141Eu);
    QFile::remove(path);
}
