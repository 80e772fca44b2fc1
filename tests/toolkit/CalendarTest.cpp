// The calendar: its controls' geometry, the day cells of a month, changing month and year through the
// combos, today's circle and the day click, all through the screen's routing.
#include "ScreenFixture.h"

#include "platform/system/Clock.h"

#include <cmath>

using namespace ortelan;
using namespace ortelan::testing;

namespace {

class Calendar : public ScreenFixture {
protected:
    Calendar() { screen = std::make_unique<TRgnScreen>(400, 400); }

    // A calendar of 200 x 184 (the main screen's) on a window, showing the month of the clock's today.
    TRgnCalendar& AddCalendar()
    {
        TRgnWindow& w = AddWindow(0, 0, 260, 260, wkFixed);
        TRgnCalendar& c = w.Add<TRgnCalendar>(200, 184);
        c.SetLeft(20);
        c.SetTop(30);
        screen->UpdateObject(&c);
        return c;
    }

    static std::vector<TRgnCalendarItem*> Cells(const TRgnCalendar& C)
    {
        std::vector<TRgnCalendarItem*> cells;
        for (const auto& child : C.DaysPanel()->GetObjects())
            if (auto* cell = dynamic_cast<TRgnCalendarItem*>(child.get()))
                cells.push_back(cell);
        return cells;
    }

    void ClickCentre(const TRgnObject& Obj)
    {
        ClickAt(Obj.GetAbsLeft() + Obj.Width() / 2, Obj.GetAbsTop() + Obj.Height() / 2);
    }

    // Drops Combo's list and clicks the row of the item with Text, as a user chooses it.
    void Choose(TRgnComboBox& Combo, const QString& Text)
    {
        ClickCentre(*Combo.DropButton());
        TRgnList* list = Combo.List();
        ASSERT_NE(Combo.DropWindow(), nullptr);
        int index = -1;
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetItem(i)->Text == Text)
                index = i;
        ASSERT_GE(index, 0) << Text.toStdString();
        // Scroll the item into the dropped rows, then click its row.
        list->ScrollBy(index - list->TopIndex());
        for (const auto& child : list->RowPanel()->GetObjects()) {
            auto* row = dynamic_cast<TRgnListGraphicItem*>(child.get());
            if (row && row->Index == index) {
                ClickCentre(*row);
                return;
            }
        }
        FAIL() << "no row shows " << Text.toStdString();
    }

    FixedClock clock{QDateTime(QDate(2025, 6, 18), QTime(10, 30))};
};

TEST_F(Calendar, ControlsAndCellsOfTheMainScreensCalendar)
{
    TRgnCalendar& c = AddCalendar();
    EXPECT_EQ(c.Margin, 8);
    EXPECT_EQ(c.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(c.Date(), EncodeDate(2025, 6, 18));

    TRgnComboBox& month = *c.MonthCombo();
    TRgnComboBox& year = *c.YearCombo();
    EXPECT_EQ(QRect(month.Left(), month.Top(), month.Width(), month.Height()), QRect(8, 8, 90, 21));
    EXPECT_EQ(QRect(year.Left(), year.Top(), year.Width(), year.Height()), QRect(120, 8, 72, 21));
    EXPECT_EQ(month.GetText(), "июнь");
    EXPECT_EQ(year.GetText(), "2025");
    ASSERT_EQ(month.List()->Count(), 12);
    EXPECT_EQ(month.List()->GetItem(0)->Text, "январь");
    EXPECT_EQ(month.List()->GetItem(11)->ID, 12);
    // Ten years back to ten years ahead of this year; the IDs run from -10 to 10.
    ASSERT_EQ(year.List()->Count(), 21);
    EXPECT_EQ(year.List()->GetItem(0)->Text, "2015");
    EXPECT_EQ(year.List()->GetItem(0)->ID, -10);
    EXPECT_EQ(year.List()->GetItem(20)->Text, "2035");

    const TRgnPanel& days = *c.DaysPanel();
    EXPECT_EQ(QRect(days.Left(), days.Top(), days.Width(), days.Height()), QRect(8, 50, 184, 126));
    EXPECT_EQ(days.Color(), 0u);

    // June 2025: its 1st is a Sunday, so day 1 ends row 0 and day 2 starts row 1.
    const auto cells = Cells(c);
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells[0]->Width(), 26);
    EXPECT_EQ(cells[0]->Height(), 21);
    EXPECT_EQ(cells[0]->Text(), " 1 ");
    EXPECT_EQ(QPoint(cells[0]->Left(), cells[0]->Top()), QPoint(6 * 26, 0));
    EXPECT_EQ(QPoint(cells[1]->Left(), cells[1]->Top()), QPoint(0, 21));
    EXPECT_EQ(QPoint(cells[29]->Left(), cells[29]->Top()), QPoint(0, 5 * 21)); // Monday the 30th
    // Weekend cells take the weekend font (dark red), the others the calendar's font.
    EXPECT_EQ(c.WeekendFont().Color(), TColor(0x000080));
    EXPECT_EQ(cells[0]->Font().Color(), TColor(0x000080)); // Sunday
    EXPECT_EQ(cells[6]->Font().Color(), TColor(0x000080)); // Saturday the 7th
    EXPECT_EQ(cells[1]->Font().Color(), c.Font().Color());
    EXPECT_EQ(cells[0]->HighlightColor, 0x40FF8000u);
    EXPECT_EQ(cells[0]->Alignment(), 1);
    EXPECT_EQ(cells[0]->Color(), 0u);
}

TEST_F(Calendar, EveryMonthLaysOutItsDaysInIsoWeeks)
{
    TRgnCalendar& c = AddCalendar();
    struct Case {
        int year, month, days, firstColumn, rows;
    };
    const Case cases[] = {
        {2024, 2, 29, 3, 5}, // leap February, from a Thursday
        {2025, 2, 28, 5, 5}, // from a Saturday
        {2021, 2, 28, 0, 4}, // from a Monday: exactly four rows
        {2025, 3, 31, 5, 6}, // 31 days from a Saturday use all six rows
        {2020, 8, 31, 5, 6},
        {2026, 11, 30, 6, 6}, // from a Sunday
        {2025, 12, 31, 0, 5}, // the ISO weeks cross into 2026's week 1
        {2026, 1, 31, 3, 5},  // starts in week 1 of 2026, after 2025's last days
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.year * 100 + k.month);
        c.SetDate(EncodeDate(k.year, k.month, 1));
        const auto cells = Cells(c);
        ASSERT_EQ(static_cast<int>(cells.size()), k.days);
        EXPECT_EQ(cells.front()->Left(), k.firstColumn * 26);
        EXPECT_EQ(cells.front()->Top(), 0);
        EXPECT_EQ(cells.back()->Top(), (k.rows - 1) * 21);
        for (int i = 0; i < k.days; ++i) {
            const TDateTime day = cells[static_cast<std::size_t>(i)]->Date();
            EXPECT_EQ(DateTimeToRec(day), (TDateTimeRec{static_cast<std::uint16_t>(k.year),
                                                         static_cast<std::uint16_t>(k.month),
                                                         static_cast<std::uint16_t>(i + 1), 23, 59, 59, 999}));
            EXPECT_EQ(cells[static_cast<std::size_t>(i)]->Left(), (DayOfTheWeek(day) - 1) * 26);
        }
    }
}

TEST_F(Calendar, TheCombosChangeTheMonthShownAndTodayIsCircledOnlyInItsMonth)
{
    TRgnCalendar& c = AddCalendar();
    // Today, the 18th of June 2025 (a Wednesday, third row), is circled.
    EXPECT_EQ(c.TodayRect(), Rect(8 + 2 * 26, 50 + 3 * 21, 8 + 3 * 26, 50 + 4 * 21));
    // The dark red ring's left edge, halfway down the cell.
    const auto ringAt = [&] {
        const TRect r = c.TodayRect();
        return screen->BackBuffer().Image().pixel(c.GetAbsLeft() + r.Left + 2, c.GetAbsTop() + r.Top + 10);
    };
    EXPECT_GT(qRed(ringAt()) - qGreen(ringAt()), 40);

    Choose(*c.MonthCombo(), "февраль");
    EXPECT_EQ(c.Date(), EncodeDate(2025, 2, 1));
    EXPECT_EQ(Cells(c).size(), 28u);
    EXPECT_EQ(c.MonthCombo()->GetText(), "февраль");
    EXPECT_EQ(c.TodayRect(), TRect{});

    // Another year keeps the month.
    Choose(*c.YearCombo(), "2024");
    EXPECT_EQ(c.Date(), EncodeDate(2024, 2, 1));
    EXPECT_EQ(Cells(c).size(), 29u);
    EXPECT_EQ(c.MonthCombo()->GetText(), "февраль");

    // Back to June of this year: the circle returns, on the new cells.
    Choose(*c.YearCombo(), "2025");
    Choose(*c.MonthCombo(), "июнь");
    EXPECT_EQ(c.Date(), EncodeDate(2025, 6, 1));
    EXPECT_EQ(c.TodayRect(), Rect(8 + 2 * 26, 50 + 3 * 21, 8 + 3 * 26, 50 + 4 * 21));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(Calendar, AClickOnADayGivesItsCellAndTheMouseHighlightsIt)
{
    TRgnCalendar& c = AddCalendar();
    std::vector<TRgnObject*> clicked;
    c.OnDayClick = [&](TRgnObject* Sender) { clicked.push_back(Sender); };
    TRgnCalendarItem* ninth = Cells(c)[8];

    const int x = ninth->GetAbsLeft() + ninth->Width() / 2;
    const int y = ninth->GetAbsTop() + ninth->Height() / 2;
    Move(x, y);
    EXPECT_TRUE(ninth->MouseOver);
    // The highlight fills the centre of the cell: orange at alpha 64 over the calendar's white.
    // A point of the cell's disc right of its text.
    const int px = ninth->GetAbsLeft() + 20;
    const int py = ninth->GetAbsTop() + 10;
    const QRgb lit = screen->BackBuffer().Image().pixel(px, py);
    Move(0, 0);
    EXPECT_FALSE(ninth->MouseOver);
    const QRgb plain = screen->BackBuffer().Image().pixel(px, py);
    EXPECT_EQ(plain, qRgb(255, 255, 255));
    EXPECT_NEAR(qRed(lit), 255, 1);
    EXPECT_NEAR(qGreen(lit), 255 - (255 - 128) * 64 / 255, 1);
    EXPECT_NEAR(qBlue(lit), 255 - 255 * 64 / 255, 1);

    ClickAt(x, y);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], ninth);
    EXPECT_EQ(DateTimeToRec(ninth->Date()), (TDateTimeRec{2025, 6, 9, 23, 59, 59, 999}));

    // Without a handler a click does nothing.
    c.OnDayClick = nullptr;
    ClickAt(x, y);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(Calendar, RefreshDaysAppliesChangedFonts)
{
    TRgnCalendar& c = AddCalendar();
    c.Font().SetSize(11);
    c.WeekendFont().SetSize(11);
    c.RefreshDays();
    for (const TRgnCalendarItem* cell : Cells(c)) {
        EXPECT_EQ(cell->Font().Size(), 11);
        EXPECT_EQ(cell->Font().Color(), DayOfTheWeek(cell->Date()) >= 6 ? TColor(0x000080) : c.Font().Color());
    }
}

} // namespace
