// Pictures decoded ahead on a worker thread: Bitmap::LoadFromFile takes the preloaded picture once,
// with the same pixels a direct load gives (or at the size asked for), and decodes itself after that.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PicturePreload.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ortelan;
using namespace ortelan::gfx;

TEST(PicturePreload, LoadFromFileTakesThePreloadedPictureOnce)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bg.png"));
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(QColor(10, 120, 200));
    source.setPixelColor(3, 4, QColor(250, 0, 0));
    ASSERT_TRUE(source.save(file));

    Bitmap direct;
    ASSERT_TRUE(direct.LoadFromFile(file));

    PreloadPicture(file);
    PreloadPicture(file); // already pending: one decoding
    Bitmap preloaded;
    ASSERT_TRUE(preloaded.LoadFromFile(file));
    EXPECT_EQ(preloaded.Image(), direct.Image());
    EXPECT_EQ(preloaded.Image().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(TakePreloadedPicture(file)) << "handed over once";

    // Decoded at the size the picture is going to be stretched to.
    PreloadPicture(file, QSize(20, 10));
    Bitmap scaled;
    ASSERT_TRUE(scaled.LoadFromFile(file));
    EXPECT_EQ(scaled.Width(), 20);
    EXPECT_EQ(scaled.Height(), 10);
    Bitmap again;
    ASSERT_TRUE(again.LoadFromFile(file));
    EXPECT_EQ(again.Width(), 40) << "later loads read the file";

    // A missing file fails the same way with or without a preload; an untaken preload is dropped.
    const QString missing = dir.filePath(QStringLiteral("none.jpg"));
    PreloadPicture(missing);
    Bitmap none;
    EXPECT_FALSE(none.LoadFromFile(missing));
    EXPECT_TRUE(none.IsEmpty());
    PreloadPicture(file);
    DropPreloadedPictures();
    EXPECT_FALSE(TakePreloadedPicture(file));
}

TEST(PicturePreload, APreparedBlankGoesOnceToTheNextBitmapOfItsSizeAndFormat)
{
    // Odd sizes that no other bitmap of this test takes.
    PrepareBlankBitmap(37, 23, PixelFormat::Bits24);
    PrepareBlankBitmap(37, 23, PixelFormat::Bits24); // already pending: one blank
    Bitmap otherFormat(37, 23, PixelFormat::Bits32);
    EXPECT_EQ(otherFormat.Pixel(5, 5), 0u) << "a Bits32 bitmap starts transparent";

    Bitmap taker;
    taker.SetFormat(PixelFormat::Bits24);
    taker.SetSize(37, 23);
    ASSERT_EQ(taker.Image().size(), QSize(37, 23));
    EXPECT_EQ(taker.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(taker.Image(), MakeBlankImage(37, 23, PixelFormat::Bits24)) << "the pixels a new bitmap has";
    EXPECT_FALSE(TakePreparedBlank(37, 23, PixelFormat::Bits24)) << "handed over once";

    // The bitmap owns what it took: drawing on it changes no other.
    taker.Clear(0xFF112233);
    Bitmap next(37, 23, PixelFormat::Bits24);
    EXPECT_EQ(next.Pixel(0, 0), 0xFF000000u);

    PrepareBlankBitmap(41, 19, PixelFormat::Bits32);
    DropPreloadedPictures();
    EXPECT_FALSE(TakePreparedBlank(41, 19, PixelFormat::Bits32));
    PrepareBlankBitmap(0, 10, PixelFormat::Bits32);
    EXPECT_FALSE(TakePreparedBlank(0, 10, PixelFormat::Bits32));
}
