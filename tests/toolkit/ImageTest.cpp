// Images: loading (and failing to load) a picture file, and where stretch, fit and fill put it.
#include "toolkit/RgnImage.h"

#include "WidgetPixels.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ortelan;
using ortelan::testing::PixelNear;

namespace {

// The picture's two halves and the small picture's fill, compared against widget pixels.
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kBlue = 0xFF0000FF;
constexpr ARGB kGreen = 0xFF00FF00;

// Every picture is written to a fresh temporary directory; SetUp stops the test when that
// directory could not be made.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A picture whose left half is red and right half blue, so position and scale both show.
    QString TwoColourPng(int W, int H)
    {
        // Columns x < W / 2 are red: for a width of 100, columns 0 to 49.
        QImage img(W, H, QImage::Format_ARGB32);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                img.setPixel(x, y, x < W / 2 ? kRed : kBlue);
        // The size goes into the file name, so pictures of different sizes do not overwrite one
        // another.
        const QString path = dir.filePath(QStringLiteral("two_%1x%2.png").arg(W).arg(H));
        // EXPECT rather than ASSERT, since gtest's ASSERT needs a function returning void.
        EXPECT_TRUE(img.save(path));
        return path;
    }

    QTemporaryDir dir;
};

// A draw mode and the rectangle, in widget coordinates, where the picture should land.
struct ModeCase {
    std::uint8_t Mode;
    TRect Where;
};

} // namespace

// A 100 x 50 picture in a 40 x 40 widget.
TEST_F(ImageTest, ModesPlaceAWidePicture)
{
    const QString file = TwoColourPng(100, 50);
    // A 100 x 50 picture: stretch covers the whole 40 x 40; fit scales by 0.4 to 40 x 20, centred
    // 10 down; fill scales by 0.8 to 80 x 40, centred 20 to the left.
    const ModeCase cases[] = {
        {idmStretch, Rect(0, 0, 40, 40)},
        {idmFit, Rect(0, 10, 40, 30)},
        {idmFill, Rect(-20, 0, 60, 40)},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        ObjectPtr<TRgnImage> image = Make<TRgnImage>(40, 40);
        image->SetDrawMode(c.Mode);
        image->LoadFromFile(file);
        TRect r;
        ASSERT_TRUE(image->PictureRect(r));
        EXPECT_EQ(r, c.Where);
        // The picture's middle lands at the widget's middle in every mode; rows outside it stay clear.
        const gfx::Bitmap& b = *image->GetBitmap();
        EXPECT_TRUE(PixelNear(b, 5, 20, kRed));
        EXPECT_TRUE(PixelNear(b, 35, 20, kBlue));
        // Fit leaves rows 0 to 9 and 30 to 39 transparent; stretch and fill cover them.
        EXPECT_TRUE(PixelNear(b, 5, 5, c.Mode == idmFit ? 0 : kRed));
        EXPECT_TRUE(PixelNear(b, 35, 35, c.Mode == idmFit ? 0 : kBlue));
    }
}

TEST_F(ImageTest, SmallerPictureKeepsItsSizeCentredInFitAndFill)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(QColor(0, 255, 0));
    const QString file = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(img.save(file));
    for (std::uint8_t mode : {idmFit, idmFill}) {
        SCOPED_TRACE(int(mode));
        ObjectPtr<TRgnImage> image = Make<TRgnImage>(40, 40);
        image->SetDrawMode(mode);
        image->LoadFromFile(file);
        TRect r;
        ASSERT_TRUE(image->PictureRect(r));
        // A 10 x 10 picture is not enlarged: (40 - 10) / 2 = 15 on each side.
        EXPECT_EQ(r, Rect(15, 15, 25, 25));
        EXPECT_TRUE(PixelNear(*image->GetBitmap(), 20, 20, kGreen));
        EXPECT_TRUE(PixelNear(*image->GetBitmap(), 10, 20, 0));
    }
}

TEST_F(ImageTest, UnreadableFileDrawsNothingButTheFrame)
{
    ObjectPtr<TRgnImage> image = Make<TRgnImage>(40, 40);
    // A new image defaults to fit, has no frame and holds no picture.
    EXPECT_EQ(image->DrawMode(), idmFit);
    EXPECT_FALSE(image->Frame);
    EXPECT_EQ(image->Picture(), nullptr);

    image->Frame = true;
    image->SetColor(0xFF000000);
    for (std::uint8_t mode : {idmStretch, idmFit, idmFill}) {
        image->SetDrawMode(mode);
        image->LoadFromFile(dir.filePath(QStringLiteral("missing.png")));
        TRect r;
        EXPECT_FALSE(image->PictureRect(r));
        EXPECT_TRUE(PixelNear(*image->GetBitmap(), 20, 20, 0));
        // With Frame on and black colour, the edge column is black while the middle stays
        // transparent in each mode.
        EXPECT_TRUE(PixelNear(*image->GetBitmap(), 0, 20, 0xFF000000));
    }
}

TEST_F(ImageTest, UnknownModeDrawsNoPicture)
{
    ObjectPtr<TRgnImage> image = Make<TRgnImage>(40, 40);
    image->LoadFromFile(TwoColourPng(100, 50));
    // Mode 3 is none of the three known modes: no picture rectangle and nothing drawn.
    image->SetDrawMode(3);
    TRect r;
    EXPECT_FALSE(image->PictureRect(r));
    EXPECT_TRUE(PixelNear(*image->GetBitmap(), 5, 20, 0));
}
