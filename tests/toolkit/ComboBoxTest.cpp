// Combo boxes: dropping the list into a popup, choosing by mouse, closing by a press outside, the value
// (the chosen ID, 0 when nothing is chosen), selecting by index, value and text, reloading, the refresh
// button, the glyph pictures, and creating and destroying combos in every order.
#include "ItemsDataSet.h"
#include "ScreenFixture.h"

#include <QDir>
#include <QImage>

namespace ortelan::testing {
namespace {

const QString kEmptyValue = QStringLiteral("[пустое значение]");

// A 300 x 24 combo at (20, 20) on a fixed window over the screen, holding "Item 1" .. "Item 10" with IDs
// 101 .. 110. Dropped, its list of 6 rows of 16 pixels stands at (20, 44).
class ComboFixture : public ScreenFixture {
protected:
    ComboFixture() : window(AddWindow(0, 0, 400, 300, wkFixed)), combo(window.Add<TRgnComboBox>(300, 24))
    {
        combo.SetLeft(20);
        combo.SetTop(20);
        for (const auto& [id, text] : NumberedRows(10))
            combo.List()->AddItem(id, text);
        combo.OnChange = [this](TRgnObject*) { ++changes; };
        screen->UpdateObject(&combo);
    }
    void ClickDropButton() { ClickAt(308, 32); }
    [[nodiscard]] int Value() const { return combo.GetValue().toInt(); }

    TRgnWindow& window;
    TRgnComboBox& combo;
    int changes = 0;
};

TEST_F(ComboFixture, NewComboHasNoValue)
{
    ObjectPtr<TRgnComboBox> fresh = Make<TRgnComboBox>(300, 24);
    EXPECT_EQ(fresh->GetValue(), QVariant(0));
    EXPECT_EQ(fresh->GetValue().typeId(), QMetaType::Int);
    EXPECT_EQ(fresh->GetSelectedText(), QString());
    EXPECT_EQ(fresh->GetSelectedItem(), nullptr);
    EXPECT_EQ(fresh->GetText(), QString());
    EXPECT_EQ(fresh->Color(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh->DropDownCount, 6);
    EXPECT_EQ(fresh->DropDownWidth(), 0);
    EXPECT_FALSE(fresh->ShowRefresh());
    EXPECT_EQ(fresh->DropWindow(), nullptr);
    // The list waits, held by the combo alone, W x 6H.
    ASSERT_NE(fresh->List(), nullptr);
    EXPECT_FALSE(fresh->List()->HasParent());
    EXPECT_EQ(fresh->List()->Width(), 300);
    EXPECT_EQ(fresh->List()->Height(), 144);
    // Children in order: label, refresh button (hidden), drop button; none takes the focus.
    ASSERT_EQ(fresh->ObjectCount(), 3);
    EXPECT_EQ(fresh->Object(0), fresh->Label());
    EXPECT_EQ(fresh->Object(1), fresh->RefreshButton());
    EXPECT_EQ(fresh->Object(2), fresh->DropButton());
    EXPECT_FALSE(fresh->RefreshButton()->Visible());
    EXPECT_FALSE(fresh->DropButton()->TabStop());
    EXPECT_FALSE(fresh->RefreshButton()->TabStop());
    EXPECT_EQ(fresh->DropButton()->Left(), 279);
    EXPECT_EQ(fresh->DropButton()->Width(), 18);
    EXPECT_EQ(fresh->RefreshButton()->Left(), 260);
    EXPECT_EQ(fresh->DropButton()->Color(), 0xFFC0C0C0u);
    EXPECT_FALSE(fresh->DropButton()->Gradient);
    EXPECT_TRUE(fresh->DropButton()->Font().Style() & gfx::FontStyle::Bold);
    EXPECT_EQ(fresh->DropButton()->Font().Size(), fresh->Font().Size() - 1);
}

TEST_F(ComboFixture, RefreshButtonNarrowsTheLabel)
{
    EXPECT_EQ(combo.Label()->Width(), 272);
    int refreshes = 0;
    combo.OnRefresh = [&](TRgnObject*) { ++refreshes; };
    combo.SetShowRefresh(true);
    EXPECT_EQ(combo.Label()->Width(), 252);
    EXPECT_TRUE(combo.RefreshButton()->Visible());
    ClickAt(20 + 260 + 9, 32);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(combo.DropWindow(), nullptr);
    combo.SetShowRefresh(false);
    EXPECT_EQ(combo.Label()->Width(), 276);
    EXPECT_FALSE(combo.RefreshButton()->Visible());
}

TEST_F(ComboFixture, DropAndChooseByMouse)
{
    ClickDropButton();
    TRgnWindow* drop = combo.DropWindow();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->Kind(), wkPopup);
    EXPECT_EQ(screen->Popup(), drop);
    EXPECT_EQ(drop->Left(), 20);
    EXPECT_EQ(drop->Top(), 44);
    TRgnList* list = combo.List();
    EXPECT_EQ(list->ParentContainer(), drop);
    EXPECT_EQ(list->VisibleRows(), 6);
    EXPECT_EQ(list->Height(), 98);
    EXPECT_EQ(drop->Height(), 98);
    EXPECT_EQ(drop->Width(), 300);
    EXPECT_EQ(list->RowCount(), 6);
    EXPECT_EQ(changes, 0);

    ClickRow(*combo.List()->Row(2));
    EXPECT_EQ(Value(), 103);
    EXPECT_EQ(combo.GetSelectedText(), QStringLiteral("Item 3"));
    EXPECT_EQ(combo.GetText(), QStringLiteral("Item 3"));
    EXPECT_EQ(combo.Label()->Hint(), QStringLiteral("Item 3"));
    EXPECT_EQ(changes, 1);
    // Closed: the list is back in the combo below its area, the popup waits for the release pass.
    EXPECT_EQ(combo.DropWindow(), nullptr);
    EXPECT_EQ(screen->Popup(), nullptr);
    EXPECT_EQ(list->ParentContainer(), &combo);
    EXPECT_EQ(list->Top(), 25);
    EXPECT_EQ(screen->GetWindows().size(), 1u);
    EXPECT_EQ(Passes(2), 1);
    // Below the combo's area the list is neither hit nor drawn.
    EXPECT_EQ(screen->ObjectAt(QPoint(71, 53)), &window);

    // Dropped again, the chosen row is highlighted; another choice.
    ClickAt(100, 32); // the label drops the list too
    ASSERT_NE(combo.DropWindow(), nullptr);
    EXPECT_TRUE(list->Row(2)->Selected());
    ClickRow(*combo.List()->Row(4));
    EXPECT_EQ(Value(), 105);
    EXPECT_EQ(changes, 2);
}

TEST_F(ComboFixture, APressOutsideClosesWithoutAChoice)
{
    combo.SetItemIndex(1);
    changes = 0;
    ClickDropButton();
    ASSERT_NE(combo.DropWindow(), nullptr);
    ClickAt(380, 280);
    EXPECT_EQ(combo.DropWindow(), nullptr);
    EXPECT_EQ(combo.List()->ParentContainer(), &combo);
    EXPECT_EQ(Value(), 102);
    EXPECT_EQ(combo.GetText(), QStringLiteral("Item 2"));
    EXPECT_EQ(changes, 0);
}

TEST_F(ComboFixture, ClickingTheChosenRowClosesTheListWithoutAChange)
{
    combo.SetItemIndex(2);
    changes = 0;
    ClickDropButton();
    ClickRow(*combo.List()->Row(2));
    EXPECT_EQ(combo.DropWindow(), nullptr);
    EXPECT_EQ(screen->Popup(), nullptr);
    EXPECT_EQ(combo.List()->ParentContainer(), &combo);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Value(), 103);
    EXPECT_EQ(combo.GetText(), QStringLiteral("Item 3"));
    // It drops again as before.
    ClickDropButton();
    EXPECT_NE(combo.DropWindow(), nullptr);
}

TEST_F(ComboFixture, DroppingScrollsTheChoiceIntoViewAndTheWheelScrollsTheList)
{
    combo.SetItemIndex(8);
    ClickDropButton();
    TRgnList* list = combo.List();
    EXPECT_EQ(list->TopIndex(), 3);
    EXPECT_TRUE(list->Row(5)->Selected());
    screen->MouseWheelUp(0, {71, 53});
    EXPECT_EQ(list->TopIndex(), 0);
    screen->MouseWheelDown(0, {71, 53});
    EXPECT_EQ(list->TopIndex(), 3);
    ClickRow(*combo.List()->Row(0));
    EXPECT_EQ(Value(), 104);
}

// The combo is worked with the mouse only: its buttons take no focus, and keys reach neither the combo
// nor its dropped list.
TEST_F(ComboFixture, KeysLeaveTheComboAlone)
{
    TRgnEdit& edit = window.Add<TRgnEdit>(100, 24);
    edit.SetLeft(20);
    edit.SetTop(200);
    edit.SetTabStop(true);
    ClickAt(40, 210);
    ASSERT_TRUE(edit.Focused());
    ClickDropButton();
    EXPECT_TRUE(edit.Focused());
    ASSERT_NE(combo.DropWindow(), nullptr);
    Key(VK_DOWN);
    Key(VK_RETURN, 0, QChar(u'\r'));
    EXPECT_NE(combo.DropWindow(), nullptr);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(ComboFixture, DropDownWidthSizesTheList)
{
    combo.SetDropDownWidth(360);
    EXPECT_EQ(combo.List()->Width(), 360);
    ClickDropButton();
    ASSERT_NE(combo.DropWindow(), nullptr);
    EXPECT_EQ(combo.DropWindow()->Width(), 360);
    ClickAt(380, 280);
    combo.SetDropDownWidth(0);
    EXPECT_EQ(combo.List()->Width(), 300);
}

TEST_F(ComboFixture, FontGoesToTheLabelAndTheList)
{
    combo.SetFont(TrebuchetFont(14, 0x0000FF));
    EXPECT_EQ(combo.Label()->Font().Size(), 14);
    EXPECT_EQ(combo.List()->Font().Size(), 14);
}

struct ValueCase {
    QVariant Value;
    int Id;
    const char* Text;
};

class ComboSetValue : public ComboFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ComboSetValue, SelectsByIdOrShowsTheEmptyValue)
{
    const ValueCase c = GetParam();
    combo.SetItemIndex(0);
    changes = 0;
    combo.SetValue(c.Value);
    EXPECT_EQ(Value(), c.Id);
    EXPECT_EQ(combo.GetText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(changes, 1);
    if (c.Id == 0) {
        EXPECT_EQ(combo.List()->ItemIndex(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ComboSetValue,
                         ::testing::Values(ValueCase{QVariant(105), 105, "Item 5"},
                                           ValueCase{QVariant(qint64(110)), 110, "Item 10"},
                                           ValueCase{QVariant(QStringLiteral("107")), 107, "Item 7"},
                                           ValueCase{QVariant(999), 0, "[пустое значение]"},
                                           ValueCase{QVariant(), 0, "[пустое значение]"},
                                           ValueCase{QVariant(QStringLiteral("abc")), 0, "[пустое значение]"}));

TEST_F(ComboFixture, SetValueOnAnEmptyComboDoesNothing)
{
    ObjectPtr<TRgnComboBox> empty = Make<TRgnComboBox>(300, 24);
    int fired = 0;
    empty->OnChange = [&](TRgnObject*) { ++fired; };
    empty->SetValue(5);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(empty->GetText(), QString());
    EXPECT_EQ(empty->GetValue(), QVariant(0));
}

TEST_F(ComboFixture, SetItemIndexOutsideTheItemsFiresButChangesNothing)
{
    combo.SetItemIndex(2);
    EXPECT_EQ(Value(), 103);
    EXPECT_EQ(changes, 1);
    for (int index : {-1, 10, 99}) {
        combo.SetItemIndex(index);
        EXPECT_EQ(Value(), 103) << index;
        EXPECT_EQ(combo.GetText(), QStringLiteral("Item 3")) << index;
    }
    EXPECT_EQ(changes, 4);
}

TEST_F(ComboFixture, SelectTextFallsBackToTheFirstItemWithoutAnEvent)
{
    combo.SelectText(QStringLiteral("Item 4"));
    EXPECT_EQ(Value(), 104);
    combo.SelectText(QStringLiteral("item 6")); // case counts
    EXPECT_EQ(Value(), 101);
    EXPECT_EQ(combo.GetText(), QStringLiteral("Item 1"));
    combo.SelectText(QStringLiteral("нет такого"));
    EXPECT_EQ(Value(), 101);
    EXPECT_EQ(changes, 0);
}

// The selection is an index: after a reload the value is the ID of whatever item now stands there,
// while the label keeps the text it showed.
TEST_F(ComboFixture, ReloadKeepsTheIndexNotTheItem)
{
    ItemsDataSet data;
    data.Rows = NumberedRows(10);
    combo.LoadFromDataSet(data, QStringLiteral("id"), QStringLiteral("name"));
    combo.SetItemIndex(3);
    EXPECT_EQ(Value(), 104);

    data.Close();
    data.Rows = {{7, QStringLiteral("A")}, {8, QStringLiteral("B")}, {9, QStringLiteral("C")},
                 {6, QStringLiteral("D")}};
    combo.LoadFromDataSet(data, QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(Value(), 6);
    EXPECT_EQ(combo.GetSelectedText(), QStringLiteral("D"));
    EXPECT_EQ(combo.GetText(), QStringLiteral("Item 4"));

    data.Close();
    data.Rows = {{7, QStringLiteral("A")}, {8, QStringLiteral("B")}};
    combo.LoadFromDataSet(data, QStringLiteral("id"), QStringLiteral("name"));
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(combo.GetSelectedItem(), nullptr);
    EXPECT_EQ(combo.GetSelectedText(), QString());

    combo.Clear();
    EXPECT_EQ(combo.List()->Count(), 0);
    EXPECT_EQ(combo.List()->ItemIndex(), 3);
    EXPECT_EQ(Value(), 0);
}

TEST(ComboPictureTest, GlyphsComeFromTheCurrentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage glyph(16, 16, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::white);
    ASSERT_TRUE(glyph.save(dir.filePath(QStringLiteral("cb_list.png"))));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ObjectPtr<TRgnComboBox> combo = Make<TRgnComboBox>(200, 24);
    QDir::setCurrent(before);
    ASSERT_NE(combo->DropButton()->Glyph(), nullptr);
    EXPECT_EQ(combo->DropButton()->Glyph()->Width(), 16);
    // A missing picture leaves the button without a glyph.
    const gfx::Bitmap* refresh = combo->RefreshButton()->Glyph();
    EXPECT_TRUE(refresh == nullptr || refresh->IsEmpty());
}

// Creating and destroying combos in every order: the list and the popup have one owner each at every
// moment, so the sanitizers see no leak and no double free, and no popup is left behind.
enum class Teardown {
    NeverDropped,
    DeletedWhileDropped,
    WindowClosedWhileDropped,
    RemovedThenChosenBeforeThePass,
    ScreenGoneWhileDropped,
    ClosedByTheApplication,
    DroppedTwiceThenScreenGone,
    DetachedComboNeverShown,
};

class ComboLifetime : public ComboFixture, public ::testing::WithParamInterface<Teardown> {};

TEST_P(ComboLifetime, LeavesNothingBehind)
{
    switch (GetParam()) {
    case Teardown::NeverDropped:
        window.DeleteObject(&combo);
        break;
    case Teardown::DeletedWhileDropped:
        ClickDropButton();
        window.DeleteObject(&combo);
        EXPECT_EQ(screen->Popup(), nullptr);
        break;
    case Teardown::WindowClosedWhileDropped:
        ClickDropButton();
        window.Close();
        break;
    case Teardown::RemovedThenChosenBeforeThePass:
        ClickDropButton();
        window.RemoveObject(&combo); // queued: still alive until the pass
        ClickRow(*combo.List()->Row(1));
        EXPECT_EQ(changes, 1);
        break;
    case Teardown::ScreenGoneWhileDropped:
        ClickDropButton();
        screen.reset();
        return;
    case Teardown::ClosedByTheApplication:
        ClickDropButton();
        combo.DropWindow()->Close();
        EXPECT_EQ(combo.DropWindow(), nullptr);
        EXPECT_EQ(combo.List()->ParentContainer(), &combo);
        ClickDropButton();
        ClickRow(*combo.List()->Row(0));
        EXPECT_EQ(Value(), 101);
        break;
    case Teardown::DroppedTwiceThenScreenGone:
        ClickDropButton();
        ClickRow(*combo.List()->Row(3));
        Passes(2);
        ClickDropButton();
        screen.reset();
        return;
    case Teardown::DetachedComboNeverShown: {
        ObjectPtr<TRgnComboBox> detached = Make<TRgnComboBox>(100, 20);
        detached->List()->AddItem(1, QStringLiteral("x"));
        detached->DropDown(); // on no screen: nothing to drop into
        EXPECT_EQ(detached->DropWindow(), nullptr);
        break;
    }
    }
    Passes(8); // a closed window, then the combo it held, then the popup the combo closed
    for (const auto& w : screen->GetWindows()) {
        if (const auto* window = dynamic_cast<const TRgnWindow*>(w.get())) {
            EXPECT_NE(window->Kind(), wkPopup);
        }
    }
    EXPECT_EQ(screen->Popup(), nullptr);
    EXPECT_TRUE(screen->GetReleaseList().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, ComboLifetime,
                         ::testing::Values(Teardown::NeverDropped, Teardown::DeletedWhileDropped,
                                           Teardown::WindowClosedWhileDropped,
                                           Teardown::RemovedThenChosenBeforeThePass,
                                           Teardown::ScreenGoneWhileDropped, Teardown::ClosedByTheApplication,
                                           Teardown::DroppedTwiceThenScreenGone,
                                           Teardown::DetachedComboNeverShown));

} // namespace
} // namespace ortelan::testing
