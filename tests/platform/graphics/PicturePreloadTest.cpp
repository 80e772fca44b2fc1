// Pictures decoded ahead on a worker thread: Bitmap::LoadFromFile takes the preloaded picture once,
// with the same pixels a direct load gives (or at the size asked for), and decodes itself after that.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PicturePreload.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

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

namespace {

// The picture preloaded from File at Size through the cache in Folder.
QImage PreloadedThroughCache(const QString& File, QSize Size, const QString& Folder)
{
    PreloadPicture(File, Size, Folder);
    std::optional<QImage> image = TakePreloadedPicture(File);
    return image ? *image : QImage();
}

// The cache file's pixels overwritten with one colour, its header kept.
void PaintCachedPixels(const QString& CacheFile, QRgb Colour)
{
    QFile f(CacheFile);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray all = f.readAll();
    ASSERT_GT(all.size(), 64);
    for (qsizetype at = 64; at + 4 <= all.size(); at += 4)
        std::memcpy(all.data() + at, &Colour, 4);
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(all), all.size());
}

} // namespace

TEST(PicturePreload, ADecodedPictureIsKeptBetweenRunsUntilItsFileChanges)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bg.jpg"));
    QImage source(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            source.setPixelColor(x, y, QColor(x * 4, y * 6, 90));
    ASSERT_TRUE(source.save(file, "JPG", 95));
    const QString folder = dir.filePath(QStringLiteral("cache/pictures")); // made when first needed
    const QSize size(30, 20);
    const QString kept = DecodedPictureCacheFile(folder, file, size);
    EXPECT_NE(kept, DecodedPictureCacheFile(folder, file, QSize(31, 20))) << "one file per size";

    // The first preload decodes, as without a cache, and keeps the result.
    PreloadPicture(file, size);
    const QImage decoded = *TakePreloadedPicture(file);
    const QImage first = PreloadedThroughCache(file, size, folder);
    EXPECT_EQ(first, decoded);
    ASSERT_TRUE(QFile::exists(kept));

    // The next one maps the kept file: a mark put into its pixels comes back, and a change made to the
    // image stays in this process.
    EXPECT_EQ(PreloadedThroughCache(file, size, folder), decoded);
    PaintCachedPixels(kept, 0xFF123456);
    QImage mapped = PreloadedThroughCache(file, size, folder);
    ASSERT_EQ(mapped.size(), size);
    EXPECT_EQ(mapped.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(mapped.pixel(7, 5), 0xFF123456u);
    mapped.setPixel(7, 5, 0xFF000000u);
    EXPECT_EQ(PreloadedThroughCache(file, size, folder).pixel(7, 5), 0xFF123456u) << "the file is not written";

    // A picture file that changed (here only its time) is decoded again and kept anew.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(PreloadedThroughCache(file, size, folder), decoded);
    EXPECT_EQ(PreloadedThroughCache(file, size, folder), decoded) << "the new file is right";

    // A damaged cache file (cut short, or not one of ours) is decoded past and written anew.
    for (const QByteArray& damage : {QByteArray("ORTPIC1"), QByteArray(100, 'x')}) {
        {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damage);
        }
        EXPECT_EQ(PreloadedThroughCache(file, size, folder), decoded);
        EXPECT_EQ(QFileInfo(kept).size(), 64 + 30 * 20 * 4);
    }

    // A cache folder that cannot be made only means decoding each time.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(PreloadedThroughCache(file, size, blocker + QStringLiteral("/pictures")), decoded);
    // And a missing picture is null, cache or not.
    EXPECT_TRUE(PreloadedThroughCache(dir.filePath(QStringLiteral("none.jpg")), size, folder).isNull());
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
