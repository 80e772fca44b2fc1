// Lists: geometry, rows built from the items, selection that scrolls the selected item into view,
// scrolling by wheel, bar and thumb, the pixel offset of the last row, and loading from a dataset.
// Rows are 16 pixels high (the fixed-width measurer's line).
#include "ItemsDataSet.h"
#include "ScreenFixture.h"
#include "WidgetPixels.h"

#include "foundation/GDIP_Ext.h"

#include "platform/data/DbError.h"

namespace ortelan::testing {
namespace {

// A list at (20, 20) on a fixed window over the whole screen; its change events are counted.
class ListFixture : public ScreenFixture {
protected:
    TRgnList& AddList(int W, int H, int Items)
    {
        TRgnWindow& w = AddWindow(0, 0, 400, 300, wkFixed);
        TRgnList& list = w.Add<TRgnList>(W, H);
        list.SetLeft(20);
        list.SetTop(20);
        for (int k = 1; k <= Items; ++k)
            list.AddItem(100 + k, QStringLiteral("Item %1").arg(k));
        list.ItemsChanged();
        list.OnChange = [this](TRgnObject*) { ++changes; };
        screen->UpdateObject(&list);
        return list;
    }
    // Screen point in the middle of row K of a list at (20, 20).
    [[nodiscard]] static QPoint RowPoint(const TRgnList& List, int K)
    {
        const TRgnListGraphicItem* row = List.Row(K);
        return {20 + 1 + 20, 20 + 1 + row->Top() + row->Height() / 2};
    }
    [[nodiscard]] static std::vector<QString> RowTexts(const TRgnList& List)
    {
        std::vector<QString> texts;
        for (int k = 0; k < List.RowCount(); ++k)
            texts.push_back(List.Row(k)->Text());
        return texts;
    }
    void WheelOverRow(const TRgnList& List, int K, bool Down)
    {
        const QPoint p = RowPoint(List, K);
        if (Down)
            screen->MouseWheelDown(0, {p.x(), p.y()});
        else
            screen->MouseWheelUp(0, {p.x(), p.y()});
    }
    int changes = 0;
};

TEST(ListTest, NewListLayout)
{
    gfx::ScopedTextMeasurer fixed(std::make_unique<gfx::FixedWidthMeasurer>());
    ObjectPtr<TRgnList> list = Make<TRgnList>(200, 102);
    EXPECT_EQ(list->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->TopIndex(), 0);
    EXPECT_EQ(list->PixelOffset(), 0);
    TRgnScrollBar* bar = list->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->Vertical());
    EXPECT_EQ(bar->Left(), 188);
    EXPECT_EQ(bar->Top(), 1);
    EXPECT_EQ(bar->Width(), 10);
    EXPECT_EQ(bar->Height(), 100);
    EXPECT_EQ(bar->Max(), 0);
    EXPECT_EQ(bar->PageSize(), 6);
    TRgnPanel* panel = list->RowPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Left(), 1);
    EXPECT_EQ(panel->Top(), 1);
    EXPECT_EQ(panel->Width(), 186);
    EXPECT_EQ(panel->Height(), 100);
    EXPECT_EQ(panel->Color(), 0u);
    EXPECT_EQ(list->ItemHeight(), 16);
    EXPECT_EQ(list->VisibleRows(), 7); // 100 / 16, the partly visible last row counted
    EXPECT_EQ(list->GetItem(0), nullptr);
}

TEST_F(ListFixture, ItemsShowAfterItemsChangedOnly)
{
    TRgnList& list = AddList(200, 102, 0);
    EXPECT_EQ(list.AddItem(1, QStringLiteral("Первый")), 0);
    EXPECT_EQ(list.AddItem(std::make_unique<TRgnListItem>(2, QStringLiteral("Второй"))), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1)->ID, 2);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.RowCount(), 0);
    list.ItemsChanged();
    EXPECT_EQ(RowTexts(list), (std::vector<QString>{QStringLiteral("Первый"), QStringLiteral("Второй")}));
    EXPECT_EQ(list.ScrollBar()->Max(), 2);
    EXPECT_EQ(list.ScrollBar()->PageSize(), 7);
    // The rows span the row panel and stand one under the other.
    EXPECT_EQ(list.Row(1)->Width(), 186);
    EXPECT_EQ(list.Row(1)->Height(), 16);
    EXPECT_EQ(list.Row(1)->Top(), 16);
    EXPECT_EQ(list.Row(1)->HighlightColor, ortelan::SetAlpha(0xFF000000, 32));
}

TEST_F(ListFixture, SetRowCountSizesTheListToWholeRows)
{
    TRgnList& list = AddList(200, 150, 20);
    list.SetRowCount(6);
    EXPECT_EQ(list.Height(), 98);
    EXPECT_EQ(list.RowPanel()->Height(), 96);
    EXPECT_EQ(list.VisibleRows(), 6);
    EXPECT_EQ(list.RowCount(), 6);
    EXPECT_EQ(list.ScrollBar()->Top(), 2);
    EXPECT_EQ(list.ScrollBar()->Height(), 94);
    EXPECT_EQ(list.ScrollBar()->PageSize(), 6);
    EXPECT_EQ(list.ScrollBar()->Max(), 20);
}

struct SelectCase {
    int From; // selected first (-1: none)
    int Select;
    int ItemIndex;
    int TopIndex;
    int Changes;
};

class ListSelect : public ListFixture, public ::testing::WithParamInterface<SelectCase> {};

// 20 items, 6 rows: the selected item becomes the last visible row, or the view goes to the top.
TEST_P(ListSelect, ScrollsTheSelectionIntoView)
{
    const SelectCase c = GetParam();
    TRgnList& list = AddList(200, 98, 20);
    ASSERT_EQ(list.VisibleRows(), 6);
    if (c.From >= 0)
        list.SetItemIndex(c.From);
    changes = 0;
    list.SetItemIndex(c.Select);
    EXPECT_EQ(list.ItemIndex(), c.ItemIndex);
    EXPECT_EQ(list.TopIndex(), c.TopIndex);
    EXPECT_EQ(changes, c.Changes);
    EXPECT_EQ(list.ScrollBar()->Position(), c.TopIndex);
    // The rows show the items from the top index on, the selected one highlighted.
    for (int k = 0; k < list.RowCount(); ++k) {
        EXPECT_EQ(list.Row(k)->Index, c.TopIndex + k);
        EXPECT_EQ(list.Row(k)->Text(), QStringLiteral("Item %1").arg(c.TopIndex + k + 1));
        EXPECT_EQ(list.Row(k)->Selected(), c.TopIndex + k == c.ItemIndex);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListSelect,
                         ::testing::Values(SelectCase{15, 2, 2, 0, 1},     // back within the first page
                                           SelectCase{-1, 15, 15, 10, 1},  // item 15 in the last row
                                           SelectCase{-1, 19, 19, 14, 1},  // the last item
                                           SelectCase{-1, 5, 5, 0, 1},     // the last row of the first page
                                           SelectCase{15, -1, 15, 10, 0},  // ignored
                                           SelectCase{15, 20, 15, 10, 0},  // beyond the items
                                           SelectCase{15, 15, 15, 10, 0})); // already selected: no event

TEST_F(ListFixture, ClickOnARowSelectsIt)
{
    TRgnList& list = AddList(200, 98, 20);
    const QPoint p = RowPoint(list, 2);
    Move(p.x(), p.y());
    EXPECT_TRUE(list.Row(2)->MouseOver); // highlighted under the mouse
    ClickAt(p.x(), p.y());
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_TRUE(list.Row(2)->Selected());
    EXPECT_EQ(changes, 1);
    ClickAt(p.x(), p.y()); // the same row again: nothing new
    EXPECT_EQ(changes, 1);
    const QPoint q = RowPoint(list, 4);
    ClickAt(q.x(), q.y());
    EXPECT_EQ(list.ItemIndex(), 4);
    EXPECT_FALSE(list.Row(2)->Selected());
    EXPECT_EQ(changes, 2);
}

// The selected row and the row under the mouse are shaded black at alpha 32 over the white list.
TEST_F(ListFixture, SelectedAndHoveredRowsAreShaded)
{
    TRgnList& list = AddList(200, 98, 20);
    constexpr ARGB kWhite = 0xFFFFFFFF;
    constexpr ARGB kShaded = 0xFFDFDFDF; // 255 - 32
    // Right of the row's text, in row K of the list at (20, 20).
    auto rowShade = [&](int K, ARGB Expected) {
        return PixelNear(screen->BackBuffer(), 20 + 1 + 150, 20 + 1 + 16 * K + 8, Expected);
    };
    list.SetItemIndex(2);
    screen->UpdateObject(&list);
    EXPECT_TRUE(rowShade(2, kShaded));
    EXPECT_TRUE(rowShade(3, kWhite));
    const QPoint p = RowPoint(list, 4);
    Move(p.x(), p.y());
    EXPECT_TRUE(rowShade(4, kShaded));
    Move(380, 280);
    EXPECT_TRUE(rowShade(4, kWhite));
}

struct WheelCase {
    int Items;
    int DownNotches;
    int UpNotches;
    int TopIndex;
};

class ListWheel : public ListFixture, public ::testing::WithParamInterface<WheelCase> {};

// Three items per notch over a row, kept within 0 .. Count - 6; the wheel goes no further up the tree.
TEST_P(ListWheel, ScrollsThreeItemsPerNotch)
{
    const WheelCase c = GetParam();
    TRgnList& list = AddList(200, 98, c.Items);
    int windowWheel = 0;
    list.ParentContainer()->OnMouseWheelDown = [&](TRgnObject*, QPoint) { ++windowWheel; };
    for (int i = 0; i < c.DownNotches; ++i)
        WheelOverRow(list, 0, true);
    for (int i = 0; i < c.UpNotches; ++i)
        WheelOverRow(list, 0, false);
    EXPECT_EQ(list.TopIndex(), c.TopIndex);
    EXPECT_EQ(list.ScrollBar()->Position(), c.TopIndex);
    EXPECT_EQ(list.Row(0)->Text(), QStringLiteral("Item %1").arg(c.TopIndex + 1));
    EXPECT_EQ(windowWheel, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ListWheel,
                         ::testing::Values(WheelCase{20, 1, 0, 3}, WheelCase{20, 2, 0, 6}, WheelCase{20, 10, 0, 14},
                                           WheelCase{20, 10, 1, 11}, WheelCase{20, 2, 5, 0},
                                           WheelCase{4, 3, 0, 0}, WheelCase{6, 1, 0, 0}, WheelCase{7, 2, 0, 1}));

// A 100-pixel row panel holds 7 rows of 16: once scrolled, every row moves up by 12 pixels so that the
// last one shows whole.
TEST_F(ListFixture, ScrolledRowsMoveUpSoTheLastRowShowsWhole)
{
    TRgnList& list = AddList(200, 102, 20);
    ASSERT_EQ(list.VisibleRows(), 7);
    EXPECT_EQ(list.PixelOffset(), 0);
    EXPECT_EQ(list.Row(0)->Top(), 0);
    list.ScrollBy(3);
    EXPECT_EQ(list.TopIndex(), 3);
    EXPECT_EQ(list.PixelOffset(), 12);
    EXPECT_EQ(list.Row(0)->Top(), -12);
    EXPECT_EQ(list.Row(6)->Top(), 84); // its bottom at 100
    list.ScrollBy(-3);
    EXPECT_EQ(list.PixelOffset(), 0);
    EXPECT_EQ(list.Row(0)->Top(), 0);
}

TEST_F(ListFixture, TheBarScrollsTheRows)
{
    TRgnList& list = AddList(200, 98, 20);
    TRgnScrollBar& bar = *list.ScrollBar();
    // A press on the track below the thumb pages by the visible rows.
    const int barX = 20 + bar.Left() + 5;
    Press(barX, 20 + bar.Top() + bar.Height() - 3);
    Release(barX, 20 + bar.Top() + bar.Height() - 3);
    EXPECT_EQ(list.TopIndex(), 6);
    EXPECT_EQ(list.Row(0)->Text(), QStringLiteral("Item 7"));
    EXPECT_EQ(changes, 0); // scrolling selects nothing

    // Dragging the thumb to the end of the track shows the last page.
    const int thumbY = 20 + bar.Top() + bar.Thumb()->Top() + 2;
    Press(barX, thumbY);
    Move(barX, thumbY + 200, ssLeft);
    Release(barX, thumbY + 200);
    EXPECT_EQ(list.TopIndex(), 14);
    EXPECT_EQ(list.Row(5)->Text(), QStringLiteral("Item 20"));
}

// The selection index survives Clear and a reload; one beyond the items selects no row.
TEST_F(ListFixture, ClearKeepsTheItemIndex)
{
    TRgnList& list = AddList(200, 98, 20);
    list.SetItemIndex(5);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.ItemIndex(), 5);
    EXPECT_EQ(list.ScrollBar()->Max(), 0);

    for (int k = 1; k <= 3; ++k)
        list.AddItem(k, QStringLiteral("Короткий %1").arg(k));
    list.ItemsChanged();
    EXPECT_EQ(list.ItemIndex(), 5);
    EXPECT_EQ(list.TopIndex(), 0);
    for (int k = 0; k < list.RowCount(); ++k)
        EXPECT_FALSE(list.Row(k)->Selected());

    for (int k = 4; k <= 10; ++k)
        list.AddItem(k, QStringLiteral("Короткий %1").arg(k));
    list.ItemsChanged();
    EXPECT_TRUE(list.Row(5)->Selected());
}

// Rows of no height (a font that measures nothing) would divide by zero: nothing is built or drawn.
TEST_F(ListFixture, ZeroItemHeightBuildsNoRows)
{
    gfx::ScopedTextMeasurer flat(std::make_unique<gfx::FixedWidthMeasurer>(8, 0, 0));
    TRgnList& list = AddList(200, 98, 20);
    EXPECT_EQ(list.ItemHeight(), 0);
    EXPECT_EQ(list.VisibleRows(), 0);
    EXPECT_EQ(list.RowCount(), 0);
    list.SetItemIndex(3);
    list.ScrollBy(3);
    list.SetRowCount(6);
    screen->MouseWheelDown(0, {40, 40});
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.ItemIndex(), 3);
}

TEST(ListLoadTest, LoadFromAClosedDataSetOpensItAndKeepsTheRecord)
{
    ItemsDataSet data;
    data.Rows = NumberedRows(5);
    ObjectPtr<TRgnList> list = Make<TRgnList>(200, 98);
    list->AddItem(1, QStringLiteral("old"));
    list->LoadFromDataSet(data, QStringLiteral("ID"), QStringLiteral("Name")); // field names ignore case
    EXPECT_TRUE(data.Active());
    EXPECT_EQ(data.RecNo(), 1);
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(list->GetItem(0)->ID, 101);
    EXPECT_EQ(list->GetItem(4)->Text, QStringLiteral("Item 5"));
    EXPECT_EQ(list->RowCount(), 0); // rows are built by ItemsChanged

    data.SetRecNo(3);
    list->LoadFromDataSet(data, QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(data.Opens, 1); // an open dataset is read as it stands
    EXPECT_EQ(data.RecNo(), 3);
    EXPECT_EQ(list->Count(), 5);
}

TEST(ListLoadTest, EmptyDataSetGivesAnEmptyList)
{
    ItemsDataSet data;
    ObjectPtr<TRgnList> list = Make<TRgnList>(200, 98);
    list->AddItem(1, QStringLiteral("old"));
    list->LoadFromDataSet(data, QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(list->Count(), 0);
}

TEST(ListLoadTest, MissingFieldReachesTheCaller)
{
    ItemsDataSet data;
    data.Rows = NumberedRows(2);
    ObjectPtr<TRgnList> list = Make<TRgnList>(200, 98);
    EXPECT_THROW(list->LoadFromDataSet(data, QStringLiteral("id"), QStringLiteral("title")), EDatabaseError);
    EXPECT_EQ(list->Count(), 0);
}

} // namespace
} // namespace ortelan::testing
