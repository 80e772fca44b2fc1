// The skinned form and its self-drawn buttons: drawn through Qt's paint path (grab) and driven with Qt
// mouse and key events.
#include "OfficeEvents.h"

#include "office/YRK_lib.h"

#include "foundation/BitmapEffects.h"
#include "platform/graphics/CanvasOps.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/system/Dialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace ortelan;
using namespace ortelan::test;

namespace {

QRgb Rgb(TColor C) { return qRgb(C & 255, (C >> 8) & 255, (C >> 16) & 255); }

QImage Shot(QWidget& W) { return W.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A 48 x 48 close-style button on a plain parent.
struct LoneButton {
    QWidget parent;
    tSensBtn* button = new tSensBtn(&parent);
    LoneButton()
    {
        parent.resize(60, 60);
        parent.setPalette(QPalette(QColor(0, 0, 0)));
        gfx::Bitmap face, alpha, glow, glowAlpha;
        LoadBitmapResource(QStringLiteral("YRK_BTN_CLOSE"), face);
        LoadBitmapResource(QStringLiteral("YRK_BTN_ALPHA"), alpha);
        LoadBitmapResource(QStringLiteral("YRK_BTN_GLOW"), glow);
        LoadBitmapResource(QStringLiteral("YRK_BTN_GLOW_ALPHA"), glowAlpha);
        button->SetImages(face, alpha, glow, glowAlpha);
        button->SetBounds(6, 6, 48, 48);
    }
};

} // namespace

TEST(SkinnedForm, FrameBodyAndCaptionBandArePainted)
{
    TCForm form;
    form.SetCaption(QStringLiteral("Проба"));
    form.show();
    const QImage img = Shot(form);
    ASSERT_EQ(img.size(), QSize(320, 160));
    const int ch = form.CaptionHeight();
    // Frame: MixColors($F08080, black, 20); body: MixColors($F08080, white, 50).
    EXPECT_EQ(img.pixel(0, 0), Rgb(MixColors(0xF08080, 0, 20)));
    EXPECT_EQ(img.pixel(319, ch - 1), Rgb(MixColors(0xF08080, 0, 20)));
    EXPECT_EQ(img.pixel(160, 120), Rgb(MixColors(0xF08080, 0xFFFFFF, 50)));
    // The band is the active or inactive caption image at (1, 1), and the form image is what was shown.
    const gfx::Bitmap& band = form.Active ? form.ActiveCaption : form.InactiveCaption;
    ASSERT_EQ(band.Width(), 318);
    ASSERT_EQ(band.Height(), ch - 2);
    EXPECT_EQ(img.pixel(100, ch / 2), band.Image().pixel(99, ch / 2 - 1));
    EXPECT_EQ(form.FormImage.Image().pixel(100, ch / 2), img.pixel(100, ch / 2));
    // Every self-drawn child got the form's image.
    EXPECT_EQ(form.CloseButton->Background.Width(), 320);
}

TEST(SkinnedForm, ACaptionOfOneBlankStillBuildsTheCaptionImagesAndPlacesTheCloseButton)
{
    TCForm form;
    form.SetCaption(QStringLiteral(" "));
    form.show();
    Shot(form);
    const int ch = form.CaptionHeight();
    EXPECT_EQ(form.ActiveCaption.Width(), 318);
    EXPECT_EQ(form.InactiveCaption.Height(), ch - 2);
    EXPECT_EQ(form.CloseButton->geometry(), QRect(320 - ch, 3, ch - 6, ch - 6));
}

TEST(SkinnedForm, CaptionImagesAreRebuiltOnlyWhenTheCaptionChanges)
{
    TCForm form;
    form.SetCaption(QStringLiteral("Первый"));
    form.show();
    Shot(form);
    const qint64 first = form.ActiveCaption.Image().cacheKey();
    const QImage firstBand = form.ActiveCaption.Image().copy();
    Shot(form);
    EXPECT_EQ(form.ActiveCaption.Image().cacheKey(), first);
    form.SetCaption(QStringLiteral("Второй заголовок"));
    Shot(form);
    EXPECT_NE(form.ActiveCaption.Image().cacheKey(), first);
    EXPECT_NE(form.ActiveCaption.Image(), firstBand); // the text is different
    EXPECT_EQ(form.CaptionCache, QStringLiteral("Второй заголовок"));

    // An empty caption shows the band and rim without text: the text area matches a blank caption's.
    TCForm empty, blank;
    empty.SetCaption(QString());
    blank.SetCaption(QStringLiteral("   "));
    empty.show();
    blank.show();
    Shot(empty);
    Shot(blank);
    EXPECT_EQ(empty.ActiveCaption.Image(), blank.ActiveCaption.Image());
    EXPECT_NE(empty.ActiveCaption.Image(), firstBand);
}

TEST(SkinnedForm, DeactivationSwitchesToTheDarkBandAndRepaintsTheButtons)
{
    TCForm form;
    form.SetCaption(QStringLiteral("Окно"));
    form.show();
    form.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.Active);
    const int ch = form.CaptionHeight();
    const QRgb activeMiddle = Shot(form).pixel(30, ch / 2);

    QWidget other;
    other.show();
    other.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.Active);
    const QImage inactive = Shot(form);
    EXPECT_NE(inactive.pixel(30, ch / 2), activeMiddle);
    EXPECT_EQ(inactive.pixel(30, ch / 2), form.InactiveCaption.Image().pixel(29, ch / 2 - 1));
    // The middle of the inactive band is darker.
    EXPECT_LT(qGreen(inactive.pixel(30, ch / 2)), qGreen(activeMiddle));
}

TEST(SkinnedForm, TheWholeSurfaceDragsTheWindow)
{
    TCForm form;
    form.show();
    const QPoint start = form.pos();
    Press(&form, QPoint(50, 10));
    MoveHeld(&form, QPoint(70, 25));
    EXPECT_EQ(form.pos(), start + QPoint(20, 15));
    EXPECT_EQ(form.DragX, 50);
    EXPECT_EQ(form.DragY, 10);
}

TEST(SkinnedForm, TheCloseButtonEndsAModalShowWithCancel)
{
    TCForm form;
    int painted = 0;
    form.OnPaint = [&](QWidget*) { ++painted; };
    DriveModal<TCForm> drive([](TCForm& f) {
        Shot(f); // the first paint places the close button
        Click(f.CloseButton);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(drive.shown, 1);
    EXPECT_GE(painted, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST(SensButton, PressingShrinksTheFaceByTheInsetAndReleasingRestoresIt)
{
    LoneButton b;
    b.parent.show();
    const QImage up = Shot(*b.button);
    Press(b.button, QPoint(24, 24));
    EXPECT_EQ(b.button->DrawWidth, 46);
    EXPECT_EQ(b.button->DrawHeight, 46);
    const QImage down = Shot(*b.button);
    EXPECT_NE(down, up);
    Release(b.button, QPoint(24, 24));
    EXPECT_EQ(b.button->DrawWidth, 48);
    EXPECT_EQ(Shot(*b.button), up);
}

TEST(SensButton, ClicksNeedPressAndReleaseOverTheButton)
{
    LoneButton b;
    b.parent.show();
    int clicks = 0;
    b.button->OnClick = [&](QWidget* Sender) {
        EXPECT_EQ(Sender, b.button);
        ++clicks;
    };
    Click(b.button);
    EXPECT_EQ(clicks, 1);
    Press(b.button, QPoint(10, 10));
    Release(b.button, QPoint(70, 70)); // released outside
    EXPECT_EQ(clicks, 1);
    SendMouse(b.button, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
    SendMouse(b.button, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST(SensButton, DisabledFaceIsGreyAndTheGlowStillShowsOnHover)
{
    LoneButton b;
    b.parent.show();
    const QRgb normal = Shot(*b.button).pixel(14, 30); // on the red disc
    EXPECT_GT(qRed(normal), qBlue(normal) + 40);
    b.button->SetEnabled(false);
    const QRgb grey = Shot(*b.button).pixel(14, 30);
    EXPECT_NEAR(qRed(grey), qBlue(grey), 1);
    EXPECT_NEAR(qRed(grey), qGreen(grey), 1);

    const QImage plain = Shot(*b.button);
    int entered = 0;
    b.button->OnMouseEnter = [&](QWidget*) { ++entered; };
    Enter(b.button);
    EXPECT_TRUE(b.button->MouseInside);
    EXPECT_TRUE(b.button->Hover);
    EXPECT_EQ(entered, 1);
    const QImage hovered = Shot(*b.button);
    EXPECT_NE(hovered, plain); // the glow ring over the grey face
    Leave(b.button);
    EXPECT_FALSE(b.button->MouseInside);
    EXPECT_FALSE(b.button->Hover);
    EXPECT_EQ(Shot(*b.button), plain);
}

TEST(SensButton, WithoutAFormBehindItTheBackgroundIsReadFromTheScreenOrTheParentsColour)
{
    LoneButton b;
    b.parent.show();
    b.parent.activateWindow();
    QCoreApplication::processEvents();
    const QImage shot = Shot(*b.button);
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
        EXPECT_TRUE(b.button->BackgroundCaptured);
        EXPECT_EQ(b.button->ScreenCapture.Width(), 60);
        EXPECT_EQ(shot.pixel(0, 0), b.button->ScreenCapture.Image().pixel(6, 6));
    }
    // The corners lie outside the disc and show the black parent, read or stood in for by its colour.
    EXPECT_LE(qRed(shot.pixel(0, 0)) + qGreen(shot.pixel(0, 0)) + qBlue(shot.pixel(0, 0)), 6);
    b.button->SetBounds(6, 6, 40, 40); // a resize captures again on the next paint
    EXPECT_FALSE(b.button->BackgroundCaptured);
}

TEST(TextSensButton, AutoSizeFollowsTheCaptionAndTheFont)
{
    gfx::ScopedTextMeasurer fixed(std::make_unique<gfx::FixedWidthMeasurer>(8.0, 16.0, 2.0));
    QWidget parent;
    auto* b = new tTextSensBtn(&parent);
    EXPECT_EQ(b->size(), QSize(80, 24));
    EXPECT_EQ(b->Color(), 0x908070u);
    b->SetHeight(28);
    b->SetAutoSize(true);
    b->SetCaption(QStringLiteral("OK"));
    EXPECT_EQ(b->Width(), 16 + 28);
    // A new caption goes through the resize: the width follows it.
    b->SetCaption(QStringLiteral("Отмена"));
    EXPECT_EQ(b->Width(), 48 + 28);
    EXPECT_EQ(b->Face.Width(), 76);
    EXPECT_EQ(b->FaceAlpha.Width(), 76);
    EXPECT_EQ(b->GlowAlpha.Height(), 28);
    // So does a new font (the measurer gives every font the same widths, so the face is re-rendered for
    // the same size; a wider fake shows the width following).
    {
        gfx::ScopedTextMeasurer wider(std::make_unique<gfx::FixedWidthMeasurer>(10.0, 16.0, 2.0));
        gfx::FontSpec font = b->Font();
        font.Color = 0xFFFFFF;
        b->SetFont(font);
        EXPECT_EQ(b->Width(), 60 + 28);
    }
    b->SetAutoSize(false);
    b->SetCaption(QStringLiteral("Да"));
    EXPECT_EQ(b->Width(), 60 + 28);
}

TEST(TextSensButton, FacesAreRenderedInTheButtonColour)
{
    QWidget parent;
    auto* b = new tTextSensBtn(&parent);
    b->SetCaption(QStringLiteral("OK"));
    b->SetColor(0x2020A0);
    // Left of the caption, below the middle: the face colour darkened a little.
    const QRgb px = b->Face.Image().pixel(8, 14);
    EXPECT_GT(qRed(px), qBlue(px) + 30);
    EXPECT_LE(qRed(px), 0xA0);
    // The outline mask is white in the middle and dark in the corners; the glow is the hover colour.
    EXPECT_EQ(qRed(b->FaceAlpha.Image().pixel(40, 12)), 255);
    EXPECT_LT(qRed(b->FaceAlpha.Image().pixel(0, 0)), 64);
    EXPECT_EQ(b->Glow.Image().pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(qRed(b->GlowAlpha.Image().pixel(0, 0)), 0);
}

TEST(SensButton, IconModeDrawsTheIconsAtTheFaceSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(QColor(0, 200, 0));
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 200));
    const QString icon = dir.filePath(QStringLiteral("icon.png"));
    const QString hover = dir.filePath(QStringLiteral("hover.png"));
    ASSERT_TRUE(green.save(icon));
    ASSERT_TRUE(blue.save(hover));

    LoneButton b;
    b.parent.show();
    b.button->LoadIcons(icon, hover);
    EXPECT_EQ(b.button->Icon.size(), QSize(48, 48));
    EXPECT_EQ(b.button->IconFile, icon);
    EXPECT_EQ(Shot(*b.button).pixel(24, 24), qRgb(0, 200, 0));
    Enter(b.button);
    EXPECT_EQ(Shot(*b.button).pixel(24, 24), qRgb(0, 0, 200));
    Leave(b.button);
    // Pressed, the icons are loaded again at the pressed size and centred.
    Press(b.button, QPoint(24, 24));
    EXPECT_EQ(b.button->Icon.size(), QSize(46, 46));
    const QImage pressed = Shot(*b.button);
    EXPECT_NE(pressed.pixel(0, 24), qRgb(0, 200, 0)); // a 1-pixel rim of background
    EXPECT_EQ(pressed.pixel(1, 24), qRgb(0, 200, 0));
    EXPECT_EQ(pressed.pixel(46, 24), qRgb(0, 200, 0));
    EXPECT_NE(pressed.pixel(47, 24), qRgb(0, 200, 0));
    Release(b.button, QPoint(24, 24));
    b.button->SetEnabled(false);
    const QRgb grey = Shot(*b.button).pixel(24, 24);
    EXPECT_EQ(grey, qRgb(66, 66, 66)); // (0 + 200 + 0) div 3
    // A missing file leaves the icon empty: the button is back in image mode.
    b.button->LoadIcons(dir.filePath(QStringLiteral("none.png")), QString());
    EXPECT_TRUE(b.button->Icon.isNull());
}
