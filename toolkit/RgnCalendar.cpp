/*
 * Builds and paints the month view. TRgnCalendarItem is one round day cell that keeps its date and
 * highlights under the mouse. TRgnCalendar::Init creates the two combos and the day panel, and
 * BuildDays fills the panel with one cell for each day of FDate's month. SetDate clears the panel
 * and rebuilds it. The combos' OnChange handlers go through ShowChangedMonth to SetDate,
 * RefreshDays and UpdateSelf. Paint draws the frame and the weekday names, paints the children,
 * then finds today's cell, circles it and stores its rectangle in FTodayRect.
 */
#include "toolkit/RgnCalendar.h"

#include "toolkit/RgnComboBox.h"
#include "toolkit/RgnPaintSetup.h"

#include "platform/graphics/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ortelan {

const std::array<QString, 12> MonthNames = {
    QStringLiteral("январь"), QStringLiteral("февраль"), QStringLiteral("март"),     QStringLiteral("апрель"),
    QStringLiteral("май"),    QStringLiteral("июнь"),    QStringLiteral("июль"),     QStringLiteral("август"),
    QStringLiteral("сентябрь"), QStringLiteral("октябрь"), QStringLiteral("ноябрь"), QStringLiteral("декабрь"),
};

const std::array<TDayNameRec, 7> DayNames = {{
    {QStringLiteral("понедельник"), QStringLiteral("пн")},
    {QStringLiteral("вторник"), QStringLiteral("вт")},
    {QStringLiteral("среда"), QStringLiteral("ср")},
    {QStringLiteral("четверг"), QStringLiteral("чт")},
    {QStringLiteral("пятница"), QStringLiteral("пт")},
    {QStringLiteral("суббота"), QStringLiteral("сб")},
    {QStringLiteral("воскресенье"), QStringLiteral("вс")},
}};

namespace {

constexpr TColor kWeekendColor = 0x000080; // dark red, class-library order

// DayOfTheWeek counts Monday as 1 and Sunday as 7, so 6 and 7 are the weekend. BuildDays uses the
// same numbering for its columns.
[[nodiscard]] bool IsWeekend(TDateTime D) { return DayOfTheWeek(D) >= 6; }

} // namespace

// --- TRgnCalendarItem ------------------------------------------------------------------------------------

void TRgnCalendarItem::Init()
{
    TRgnLabel::Init();
    // Floor drops the time of day. The value stays until the calendar calls SetDate.
    FDate = std::floor(Now());
    HighlightColor = 0x40FF8000;
    SetAlignment(1);
    SetLineAlignment(1);
}

void TRgnCalendarItem::Paint()
{
    TRgnObject::Paint();
    gfx::DC scratch; // carries the cell's font
    scratch.SetFont(Font().Spec());
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    // The background is a circle on the shorter side, centred. For example, a 40 x 30 cell gives a
    // = 30, r = 14, x = 5 and y = 0.
    const int a = std::min(Width(), Height());
    const auto r = static_cast<float>(a / 2 - 1);
    const int x = (Width() - a) / 2;
    const int y = (Height() - a) / 2;
    DrawRoundRect(g, x, y, a - 1, a - 1, r, r, 0, 0, Color(), false);
    if (MouseOver)
        DrawRoundRect(g, x, y, a - 1, a - 1, r, r, 0, 0, HighlightColor, false);
    DrawTextGraphics(g, scratch, Text(), Rect(0, 2, Width(), Height()),
                     ColorToARGB(Font().Color(), static_cast<std::uint8_t>(Alpha)), 5, 0, gfx::StringTrimming::None,
                     gfx::StringAlignment::Center, gfx::StringAlignment::Center);
}

void TRgnCalendarItem::MouseEnter()
{
    // The highlight depends on MouseOver, so entering and leaving both repaint.
    TRgnLabel::MouseEnter();
    UpdateSelf();
}

void TRgnCalendarItem::MouseLeave()
{
    TRgnLabel::MouseLeave();
    UpdateSelf();
}

// --- TRgnCalendar ----------------------------------------------------------------------------------------

void TRgnCalendar::Init()
{
    TRgnContainer::Init();
    FDate = Today();
    FColor = 0xFFFFFFFF;
    Margin = 8;
    gfx::FontSpec weekend = Font().Spec();
    weekend.Color = kWeekendColor;
    FWeekendFont.Reset(weekend);

    // For example, with W = 280, H = 240 and m = 8: comboUnit = 26 and comboHeight = 28. The month
    // combo is then 130 x 28 at (8, 8), and the year combo is 104 x 28 at left 168.
    const int m = Margin;
    const int comboUnit = (Width() - 2 * m) / 10;
    const int comboHeight = (Height() - 2 * m) / 8;
    const TDateTimeRec date = DateTimeToRec(FDate);

    ObjectPtr<TRgnComboBox> month = Make<TRgnComboBox>(comboUnit * 5, comboHeight);
    month->SetLeft(m);
    month->SetTop(m);
    month->SetFont(Font().Spec());
    month->SetColor(0xFFFFFFFF);
    // Each item's ID is its month number, 1 to 12, which MonthChanged passes to EncodeDate.
    for (int i = 0; i < 12; ++i)
        month->List()->AddItem(std::make_unique<TRgnListItem>(i + 1, MonthNames[static_cast<std::size_t>(i)]));
    month->SelectText(MonthNames[date.Month - 1]);
    month->OnChange = [this](TRgnObject* Sender) { MonthChanged(Sender); };

    ObjectPtr<TRgnComboBox> year = Make<TRgnComboBox>(comboUnit * 4, comboHeight);
    year->SetLeft(Width() - m - year->Width());
    year->SetTop(m);
    year->SetFont(Font().Spec());
    year->SetColor(0xFFFFFFFF);
    const int thisYear = DateTimeToRec(Today()).Year;
    // This lists 21 years, from this year minus 10 to this year plus 10. YearChanged reads the
    // year from the text, not from the ID.
    for (int i = 0; i <= 20; ++i)
        year->List()->AddItem(std::make_unique<TRgnListItem>(i - 10, QString::number(thisYear + i - 10)));
    year->SelectText(QString::number(date.Year));
    year->OnChange = [this](TRgnObject* Sender) { YearChanged(Sender); };

    // The weak references are taken before the ObjectPtrs are moved into the container.
    FMonthCombo = month.get();
    FYearCombo = year.get();
    AddObject(std::move(month));
    AddObject(std::move(year));

    // In the example this gives 264 x 168 at top 64, right under the weekday row, which ends at m
    // + 2 x 28 = 64.
    ObjectPtr<TRgnPanel> days = Make<TRgnPanel>(Width() - 2 * m, comboHeight * 6);
    days->SetLeft(m);
    days->SetTop(Height() - m - days->Height());
    days->SetColor(0);
    FDaysPanel = days.get();
    AddObject(std::move(days));
    BuildDays();
}

void TRgnCalendar::BuildDays()
{
    TRgnPanel* panel = FDaysPanel.get();
    if (!panel)
        return;
    // The last day's Day is the day count. parts keeps EndOfTheMonth's time, so each cell's date
    // carries it too.
    TDateTimeRec parts = DateTimeToRec(EndOfTheMonth(FDate));
    const int days = parts.Day;
    const double cw = panel->Width() / 7.0;
    const double rh = panel->Height() / 6.0;
    // The cell size is truncated: 264 / 7 gives 37, and 168 / 6 gives 28.
    const int cellWidth = static_cast<int>(cw);
    const int cellHeight = static_cast<int>(rh);
    int row = 0;
    int lastWeek = 0;
    for (int i = 1; i <= days; ++i) {
        parts.Day = static_cast<std::uint16_t>(i);
        const TDateTime day = RecToDateTime(parts);
        ObjectPtr<TRgnCalendarItem> cell = Make<TRgnCalendarItem>(cellWidth, cellHeight);
        cell->SetText(QStringLiteral(" %1 ").arg(i));
        cell->SetDate(day);
        cell->OnClick = [this](TRgnObject* Sender) { DayClick(Sender); };
        const int weekDay = DayOfTheWeek(day);
        const int week = WeekOfTheYear(day);
        // A change of week number starts a new row, and the first day is always row 0. A 31-day
        // month starting on a Sunday fills rows 0 to 5, the most the panel's six rows hold.
        if (i > 1 && week != lastWeek)
            ++row;
        lastWeek = week;
        cell->SetLeft(cellWidth * (weekDay - 1));
        cell->SetTop(cellHeight * row);
        cell->SetFont(weekDay < 6 ? Font().Spec() : FWeekendFont.Spec());
        panel->AddObject(std::move(cell));
    }
    // The panel is painted once, after all the cells are added.
    panel->Paint();
}

void TRgnCalendar::SetDate(TDateTime D)
{
    if (D == FDate)
        return;
    FDate = D;
    // The old cells are released first, or the new ones would be laid over them.
    if (TRgnPanel* panel = FDaysPanel.get())
        panel->Clear();
    BuildDays();
}

void TRgnCalendar::RefreshDays()
{
    TRgnPanel* panel = FDaysPanel.get();
    if (!panel)
        return;
    // The dynamic_cast skips any child that is not a day cell.
    for (const ObjectPtr<TRgnObject>& child : panel->GetObjects())
        if (auto* cell = dynamic_cast<TRgnCalendarItem*>(child.get()))
            cell->SetFont(IsWeekend(cell->Date()) ? FWeekendFont.Spec() : Font().Spec());
    panel->Paint();
}

void TRgnCalendar::ShowChangedMonth(TDateTime D)
{
    SetDate(D);
    RefreshDays();
    UpdateSelf();
}

void TRgnCalendar::MonthChanged(TRgnObject* /*Sender*/)
{
    TRgnComboBox* combo = FMonthCombo.get();
    const TRgnListItem* item = combo ? combo->GetSelectedItem() : nullptr;
    if (!item)
        return;
    // Day 1 exists in every month, so leaving the 31st for a shorter month still gives a valid
    // date.
    ShowChangedMonth(EncodeDate(DateTimeToRec(FDate).Year, item->ID, 1));
}

void TRgnCalendar::YearChanged(TRgnObject* /*Sender*/)
{
    TRgnComboBox* combo = FYearCombo.get();
    if (!combo)
        return;
    ShowChangedMonth(EncodeDate(combo->GetText().toInt(), DateTimeToRec(FDate).Month, 1));
}

void TRgnCalendar::DayClick(TRgnObject* Sender)
{
    if (OnDayClick)
        OnDayClick(Sender);
}

void TRgnCalendar::Paint()
{
    TRgnObject::Paint();
    const int w = Width();
    const int h = Height();
    const int m = Margin;
    {
        gfx::Graphics g(*GetBitmap());
        SetUpWidgetGraphics(g);
        DrawRoundRect(g, 0, 0, w - 1, h - 1, 5, 5, 0, 0, Color(), false);
        DrawRoundRect(g, 1, 1, w - 3, h - 3, 4, 4, 1.6f, BlendARGB(Color(), 0xFF000000, 50), 0, false);

        // The fractional column edges are rounded so that the seven columns meet without gaps.
        // With cw of about 37.71 and m = 8, column 1 spans 8 to 46 and column 2 spans 46 to 83.
        // The row spans 36 to 64.
        const double cw = (w - 2 * m) / 7.0;
        const double rh = (h - 2 * m) / 8.0;
        gfx::DC weekday;
        weekday.SetFont(Font().Spec());
        gfx::DC weekend;
        weekend.SetFont(FWeekendFont.Spec());
        for (int i = 1; i <= 7; ++i) {
            const bool isWeekend = i >= 6;
            gfx::DC& dc = isWeekend ? weekend : weekday;
            const TColor colour = isWeekend ? FWeekendFont.Color() : Font().Color();
            const TRect r = Rect(RoundHalfEven((i - 1) * cw) + m, RoundHalfEven(rh) + m, RoundHalfEven(i * cw) + m,
                                 RoundHalfEven(2 * rh) + m);
            DrawTextGraphics(g, dc, DayNames[static_cast<std::size_t>(i - 1)].ShortName, r, ColorToARGB(colour, 255), 0, 0,
                             gfx::StringTrimming::None, gfx::StringAlignment::Center, gfx::StringAlignment::Center);
        }
    }
    // Children are painted over the background, and the circle is drawn after them so it lies on
    // top of today's cell.
    PaintChildren();

    // The rectangle is reset on each paint, so it stays empty when no cell holds today.
    FTodayRect = TRect{};
    const double today = std::floor(Today());
    if (const TRgnPanel* panel = FDaysPanel.get()) {
        for (const ObjectPtr<TRgnObject>& child : panel->GetObjects()) {
            const auto* cell = dynamic_cast<const TRgnCalendarItem*>(child.get());
            // Floor drops the cells' time part before the comparison.
            if (cell && std::floor(cell->Date()) == today) {
                const int left = panel->Left() + cell->Left();
                const int top = panel->Top() + cell->Top();
                FTodayRect = Rect(left, top, left + cell->Width(), top + cell->Height());
                break;
            }
        }
    }
    if (RectWidth(FTodayRect) == 0 && RectHeight(FTodayRect) == 0)
        return;
    const int cw = RectWidth(FTodayRect);
    const int ch = RectHeight(FTodayRect);
    // The circle uses the longer side and may pass the cell's shorter side. For a 37 x 28 cell, s
    // = 37, y = Top - 2 and the diameter is 32.
    const int s = std::max(cw, ch);
    const int x = FTodayRect.Left + 2 + (cw - s) / 2;
    const int y = FTodayRect.Top + 2 + (ch - s) / 2;
    gfx::Graphics g(*GetBitmap());
    SetUpWidgetGraphics(g);
    gfx::Path circle;
    circle.AddArc(x, y, s - 5, s - 5, 0, 360);
    g.DrawPath(gfx::Pen(0xAF800000, 2.5), circle);
}

} // namespace ortelan
