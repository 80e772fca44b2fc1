// Composition of the back buffer and the blend routines it rests on.
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include "platform/graphics/Rounding.h"
#include "platform/system/Clipboard.h"

namespace ortelan::testing {
namespace {

using Composition = ScreenFixture;

int RedAt(const TRgnScreen& S, int X, int Y)
{
    return RedOf(S.BackBuffer().Pixel(X, Y));
}

TEST_F(Composition, WithoutWindowsOnlyTheBackgroundShows)
{
    screen->Render(false);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 0, 0, 0xFFFFFFFF, 0));
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 399, 299, 0xFFFFFFFF, 0));
}

TEST_F(Composition, TranslucentDarkShadeOverWhiteGivesThePremultipliedSourceOverGrey)
{
    // A modal window's shade is $80202020 over the white background. Premultiplied source-over:
    // 0x20 * 128 / 255 = 16, plus 255 * (255 - 128) / 255 = 127: 143. Blending the straight colour
    // twice would give 135; ignoring the alpha 32.
    AddWindow(100, 100, 100, 50, wkModal);
    screen->Render(false);
    const int expected = static_cast<int>(Round255(0x20, 128) + Round255(255, 255 - 128));
    ASSERT_EQ(expected, 143);
    EXPECT_NEAR(RedAt(*screen, 20, 20), expected, 1);
    EXPECT_NEAR(RedAt(*screen, 380, 280), expected, 1);
    // The shade's last column and row are not copied: the back buffer keeps the background there.
    EXPECT_EQ(RedAt(*screen, 399, 299), 255);
}

TEST_F(Composition, OpaqueWindowBodyCoversAndHiddenWindowsAreNotDrawn)
{
    TRgnWindow& w = AddWindow(50, 50, 100, 80, wkFixed);
    w.SetColor(0xFF102030);
    screen->Render(false);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 100, 100, 0xFF102030));
    w.SetVisible(false);
    screen->Render(false);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 100, 100, 0xFFFFFFFF, 0));
}

TEST_F(Composition, OnlyTheTopWindowIsUnveiledUnlessATooltipIsShown)
{
    TRgnWindow& a = AddWindow(10, 10, 100, 80);
    TRgnWindow& b = AddWindow(120, 10, 100, 80);
    TRgnWindow& c = AddWindow(230, 10, 100, 80);
    for (TRgnWindow* w : {&a, &b, &c}) {
        w->SetColor(0xFF000000);
        w->Paint();
    }
    // The veil is white at alpha 64 over the black body: 64.
    EXPECT_NEAR(RedOf(a.GetBitmap()->Pixel(50, 60)), 64, 1);
    EXPECT_NEAR(RedOf(b.GetBitmap()->Pixel(50, 60)), 64, 1);
    EXPECT_NEAR(RedOf(c.GetBitmap()->Pixel(50, 60)), 0, 1);
    TRgnButton& hinted = AddButton(c, 10, 40);
    hinted.SetHint(QStringLiteral("hint"));
    Move(250, 60);
    ASSERT_NE(screen->GetTooltipWindow(), nullptr);
    a.Paint();
    EXPECT_NEAR(RedOf(a.GetBitmap()->Pixel(50, 60)), 0, 1);
}

TEST_F(Composition, ContainerBlendsOnlyTheVisiblePartOfItsChildren)
{
    TRgnWindow& w = AddWindow(0, 0, 100, 100, wkPopup);
    w.SetColor(0xFFFFFFFF);
    TRgnWindow& child = w.Add<TRgnWindow>(40, 40, 0, 0, wkPopup);
    child.SetColor(0xFF0000FF);
    child.SetLeft(-20); // half outside on the left
    child.SetTop(70);   // and partly below
    w.Paint();
    EXPECT_TRUE(PixelNear(*w.GetBitmap(), 10, 80, 0xFF0000FF));
    EXPECT_TRUE(PixelNear(*w.GetBitmap(), 30, 80, 0xFFFFFFFF));
}

TEST_F(Composition, TiledPictureRepeatsFromTheTopLeftCorner)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    const QString path = logDir.filePath(QStringLiteral("tile.png"));
    ASSERT_TRUE(picture.save(path));
    screen->SetBackgroundMode(bmTile);
    screen->SetBackgroundImage(path);
    screen->Render(false);
    for (const QPoint p : {QPoint(0, 0), QPoint(3, 2), QPoint(6, 0), QPoint(399, 298)})
        EXPECT_TRUE(PixelNear(screen->BackBuffer(), p.x(), p.y(), 0xFFFF0000)) << p.x() << "," << p.y();
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 1, 0, 0xFF0000FF));
    // A file that cannot be read leaves the colour alone, without a message.
    screen->SetBackgroundImage(logDir.filePath(QStringLiteral("missing.png")));
    screen->Render(false);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 0, 0, 0xFFFFFFFF, 0));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Composition, APictureOfTheScreensSizeShowsAsItStands)
{
    // An opaque picture exactly as large as the screen is the background pixel for pixel in every mode;
    // windows drawn over it leave it as it was; a translucent one still lies over the colour.
    QImage picture(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * 3 + y) % 256));
    const QString path = logDir.filePath(QStringLiteral("screen.png"));
    ASSERT_TRUE(picture.save(path));
    for (const TRgnBackgroundMode mode : {bmNormal, bmTile, bmStretch}) {
        screen->SetBackgroundMode(mode);
        screen->SetBackgroundImage(path);
        screen->Render(false);
        EXPECT_EQ(screen->BackBuffer().Image(), picture) << int(mode);
    }
    TRgnWindow& w = AddWindow(10, 10, 100, 50, wkFixed);
    w.SetColor(0xFF0000FF);
    screen->Render(false);
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 50, 30, 0xFF0000FF, 0));
    w.SetVisible(false);
    screen->Render(false);
    EXPECT_EQ(screen->BackBuffer().Image(), picture);
    screen->Render(true);
    EXPECT_EQ(screen->BackBuffer().Image(), picture);

    QImage glass(400, 300, QImage::Format_ARGB32);
    glass.fill(QColor(0, 0, 0, 128));
    const QString glassPath = logDir.filePath(QStringLiteral("glass.png"));
    ASSERT_TRUE(glass.save(glassPath));
    screen->SetBackgroundImage(glassPath);
    screen->Render(false);
    EXPECT_NEAR(RedAt(*screen, 200, 150), 127, 1); // half black over the white colour

    // Another size: the picture is stretched over the screen again.
    screen->SetBackgroundImage(path);
    screen->Resize(200, 150);
    EXPECT_EQ(screen->BackBuffer().Image().size(), QSize(200, 150));
    EXPECT_NEAR(RedAt(*screen, 100, 75), 200, 3);
}

TEST_F(Composition, AWindowBuiltWithItsPaintingPutOffShowsCompleteWhenFirstComposed)
{
    // Built off the screen in a deferred scope, as the main form builds its login window: nothing is
    // painted while it is built, and the first composition shows the window and its widgets.
    ObjectPtr<TRgnWindow> built = [] {
        TDeferredPaintScope deferred;
        ObjectPtr<TRgnWindow> w = Make<TRgnWindow>(120, 80, 4, 4, wkFixed);
        w->SetColor(0xFF0000FF);
        TRgnPanel& inner = w->Add<TRgnPanel>(20, 20);
        inner.SetLeft(40);
        inner.SetTop(30);
        inner.SetColor(0xFFFF0000);
        return w;
    }();
    built->SetLeft(10);
    built->SetTop(10);
    TRgnWindow& w = *built;
    EXPECT_TRUE(w.PaintPending());
    EXPECT_TRUE(w.GetBitmap() == nullptr || w.GetBitmap()->IsEmpty());
    screen->AddWindow(ObjectPtr<TRgnObject>(std::move(built)));
    screen->Render(false);
    EXPECT_FALSE(w.PaintPending());
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 20, 60, 0xFF0000FF, 0));
    EXPECT_TRUE(PixelNear(screen->BackBuffer(), 60, 50, 0xFFFF0000, 0));
    // On the screen it paints at once again.
    w.SetColor(0xFF00FF00);
    EXPECT_FALSE(w.PaintPending());
}

TEST_F(Composition, AButtonBuiltWithItsPaintingPutOffRendersItsFaceOnlyWhenPainted)
{
    // A button's face (its gradient, outline and caption) is rendered when the button is painted for
    // showing, not at each setter of the build; the picture is the one an ordinary build gives.
    const auto makeWindow = [] {
        ObjectPtr<TRgnWindow> w = Make<TRgnWindow>(160, 80, 4, 4, wkFixed);
        TRgnButton& b = w->Add<TRgnButton>(96, 32, 6, 14);
        b.SetLeft(20);
        b.SetTop(30);
        b.SetColor(0xFF008000);
        b.SetCaption(QStringLiteral("Вход"));
        return w;
    };
    ObjectPtr<TRgnWindow> plain = makeWindow();
    ObjectPtr<TRgnWindow> deferred = [&] {
        TDeferredPaintScope scope;
        return makeWindow();
    }();
    auto* plainButton = dynamic_cast<TRgnButton*>(plain->Object(0));
    auto* button = dynamic_cast<TRgnButton*>(deferred->Object(0));
    ASSERT_TRUE(plainButton && button);
    EXPECT_NE(plainButton->Face(), nullptr);
    EXPECT_EQ(button->Face(), nullptr) << "no face rendered while the painting is put off";
    ASSERT_NE(deferred->PaintedBitmap(), nullptr);
    EXPECT_NE(button->Face(), nullptr);
    EXPECT_EQ(button->GetBitmap()->Image(), plainButton->GetBitmap()->Image());
    plain->Paint(); // a window off the screen blends its children in when it paints
    EXPECT_EQ(deferred->GetBitmap()->Image(), plain->GetBitmap()->Image());
}

TEST_F(Composition, CopyToClipboardBlendsOverWhite)
{
    MemoryClipboard clipboard;
    TRgnWindow& w = AddWindow(0, 0, 40, 30, wkFixed);
    w.SetColor(0x80000000);
    w.CopyToClipboard();
    ASSERT_TRUE(clipboard.HasImage());
    EXPECT_EQ(clipboard.Image().size(), QSize(40, 30));
    EXPECT_NEAR(qRed(clipboard.Image().pixel(20, 15)), 127, 1);
}

TEST(MaskedBlendScan, MovesEachChannelTowardTheSourceByTheMaskWeight)
{
    // Table: destination, source, mask grey, expected = d + Round((s - d) / 255 * m), ties to even.
    struct Case { int d, s, m, expected; };
    const Case cases[] = {{255, 0, 255, 0}, {255, 0, 0, 255}, {0, 255, 128, 128}, {255, 32, 128, 143},
                          {100, 101, 128, 101}, {10, 11, 127, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.d + Round255(c.s - c.d, c.m)) << c.d << " " << c.s << " " << c.m;
        TScanLinedBMP dest(3, 2, gfx::PixelFormat::Bits24), src(1, 1, gfx::PixelFormat::Bits24),
            mask(1, 1, gfx::PixelFormat::Bits24);
        dest.Clear(MakeARGB(255, c.d, c.d, c.d));
        src.Clear(MakeARGB(255, c.s, c.s, c.s));
        mask.Clear(MakeARGB(255, c.m, c.m, c.m));
        dest.UpdateScanLines();
        src.UpdateScanLines();
        mask.UpdateScanLines();
        MaskedBlendScan(dest, src, mask, 1, 1);
        EXPECT_EQ(RedOf(dest.Pixel(1, 1)), c.expected);
        EXPECT_EQ(RedOf(dest.Pixel(0, 1)), c.d); // outside the source: untouched
        // Placed outside the destination: nothing is written, nothing breaks.
        MaskedBlendScan(dest, src, mask, -1, 5);
        MaskedBlendScan(dest, src, mask, 3, 0);
        EXPECT_EQ(RedOf(dest.Pixel(2, 0)), c.d);
    }
}

TEST(SplitARGBBitmap, SplitsColourAndAlpha)
{
    gfx::Bitmap image(2, 1, gfx::PixelFormat::Bits32);
    image.SetPixel(0, 0, 0xFF112233);
    image.SetPixel(1, 0, 0x00000000);
    TScanLinedBMP colour, mask;
    SplitARGBBitmap(image, colour, mask);
    EXPECT_EQ(colour.Pixel(0, 0) & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(mask.Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(mask.Pixel(1, 0) & 0xFFFFFF, 0x000000u);
}

} // namespace
} // namespace ortelan::testing
