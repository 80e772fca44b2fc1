// Panels and group boxes: the body, the caption tab measured against a fixed-width measurer, and the
// children lying over both.
#include "toolkit/RgnPanels.h"

#include "WidgetPixels.h"

#include "platform/graphics/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace ortelan;
using ortelan::testing::PixelNear;

namespace {

constexpr ARGB kPanelBody = 0xFF0D0D73; // BlendARGB($FF404040, $FF000080, 80)
constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kGreen = 0xFF00FF00;

} // namespace

TEST(PanelTest, NewPanelIsFilledWithoutVisibleOutline)
{
    ObjectPtr<TRgnPanel> panel = Make<TRgnPanel>(60, 40);
    EXPECT_EQ(panel->Color(), kPanelBody);
    EXPECT_EQ(panel->BorderColor(), 0u);
    EXPECT_EQ(panel->RoundX, 5);
    EXPECT_EQ(panel->RoundY, 5);
    // The hit region has corner ellipses 4 x 4.
    EXPECT_FALSE(panel->RegionContains(0, 0));
    EXPECT_TRUE(panel->RegionContains(30, 20));

    panel->Paint();
    const gfx::Bitmap& b = *panel->GetBitmap();
    EXPECT_TRUE(PixelNear(b, 30, 20, kPanelBody));
    EXPECT_TRUE(PixelNear(b, 1, 20, kPanelBody)); // no outline drawn over the body's edge
    EXPECT_EQ(AlphaOf(b.Pixel(0, 0)), 0);         // rounded corner

    panel->SetBorderColor(kRed); // repaints
    EXPECT_TRUE(PixelNear(*panel->GetBitmap(), 0, 20, kRed));
    EXPECT_TRUE(PixelNear(*panel->GetBitmap(), 30, 20, kPanelBody));
}

TEST(PanelTest, ChildrenAreBlendedWhereTheyStand)
{
    ObjectPtr<TRgnPanel> panel = Make<TRgnPanel>(60, 40);
    TRgnPanel& child = panel->Add<TRgnPanel>(20, 10);
    child.SetLeft(10);
    child.SetTop(15);
    child.SetColor(kRed);
    panel->Paint();
    EXPECT_TRUE(PixelNear(*panel->GetBitmap(), 20, 20, kRed));
    EXPECT_TRUE(PixelNear(*panel->GetBitmap(), 40, 20, kPanelBody));

    child.SetVisible(false);
    panel->Paint();
    EXPECT_TRUE(PixelNear(*panel->GetBitmap(), 20, 20, kPanelBody));
}

struct TabCase {
    double LineHeight;
    const char* Caption;
    int TabHeight; // one line of the font plus 6
};

class GroupBoxTab : public ::testing::TestWithParam<TabCase> {};

TEST_P(GroupBoxTab, IsOneLineOfTheFontPlusSixHigh)
{
    const TabCase c = GetParam();
    gfx::ScopedTextMeasurer fixed(std::make_unique<gfx::FixedWidthMeasurer>(8, c.LineHeight, 2));
    ObjectPtr<TRgnGroupBox> box = Make<TRgnGroupBox>(100, 80);
    box->SetBorderColor(kGreen);
    box->SetCaption(QString::fromUtf8(c.Caption));
    const gfx::Bitmap& b = *box->GetBitmap();
    // Right of the caption text, inside the tab, and just below it.
    EXPECT_TRUE(PixelNear(b, 90, c.TabHeight - 2, kGreen));
    EXPECT_TRUE(PixelNear(b, 90, 4, kGreen));
    EXPECT_TRUE(PixelNear(b, 90, c.TabHeight + 3, kPanelBody));
    EXPECT_TRUE(PixelNear(b, 50, 60, kPanelBody));
}

INSTANTIATE_TEST_SUITE_P(Captions, GroupBoxTab,
                         ::testing::Values(TabCase{16, "", 22}, TabCase{16, "Ab", 22}, TabCase{24, "Ab", 30},
                                           TabCase{16, "Группа", 22}));

TEST(GroupBoxTest, ChildrenLieOverTheBodyAndTheTab)
{
    gfx::ScopedTextMeasurer fixed(std::make_unique<gfx::FixedWidthMeasurer>(8, 16, 2));
    ObjectPtr<TRgnGroupBox> box = Make<TRgnGroupBox>(100, 80);
    box->SetBorderColor(kGreen);
    TRgnPanel& overTab = box->Add<TRgnPanel>(20, 20);
    overTab.SetLeft(70);
    overTab.SetColor(kRed);
    TRgnPanel& overBody = box->Add<TRgnPanel>(20, 20);
    overBody.SetLeft(10);
    overBody.SetTop(40);
    overBody.SetColor(kRed);
    box->SetCaption(QStringLiteral("Ab"));
    const gfx::Bitmap& b = *box->GetBitmap();
    EXPECT_TRUE(PixelNear(b, 80, 10, kRed));
    EXPECT_TRUE(PixelNear(b, 20, 50, kRed));
    EXPECT_TRUE(PixelNear(b, 50, 10, kGreen));
    EXPECT_TRUE(PixelNear(b, 50, 50, kPanelBody));
}
