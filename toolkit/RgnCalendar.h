#pragma once
// A month view: a month combo box and a year combo box at the top, a row of weekday abbreviations, and
// one day cell per day of the month laid out in weeks from Monday to Sunday. Today's cell is circled,
// the weekend columns use the weekend font (dark red), the cell under the mouse is highlighted, and a
// click on a cell fires OnDayClick with that cell.
//
// Geometry, for a calendar W x H with margin m (integer divisions):
//   month combo  ((W - 2m) div 10) * 5 x (H - 2m) div 8 at (m, m)
//   year combo   ((W - 2m) div 10) * 4 x the same, at its right edge W - m
//   weekday row  the second eighth of the inner height, in seven equal columns
//   day panel    (W - 2m) x ((H - 2m) div 8) * 6 at the bottom margin; cells of a seventh of its width
//                and a sixth of its height, one row per ISO week
#include "toolkit/RgnLabel.h"
#include "toolkit/RgnPanels.h"

#include "foundation/DateFuncs.h"

#include <array>

namespace ortelan {

class TRgnComboBox;

// The month names, January first, and the day names, Monday first; the calendar shows ShortName.
struct TDayNameRec {
    QString Name;
    QString ShortName;
};
extern const std::array<QString, 12> MonthNames;
extern const std::array<TDayNameRec, 7> DayNames;

class TRgnCalendarItem : public TRgnLabel {
public:
    ARGB HighlightColor = 0; // fill under the mouse; $40FF8000 after Init

    // The day of the cell, at 23:59:59.999.
    [[nodiscard]] TDateTime Date() const { return FDate; }
    // Stores D without repainting.
    void SetDate(TDateTime D) { FDate = D; }

    void Paint() override;
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    using TRgnLabel::TRgnLabel;
    void Init() override;

private:
    TDateTime FDate = 0;
};

class TRgnCalendar : public TRgnContainer {
public:
    int Margin = 8;         // inner margin in pixels
    TNotifyEvent OnDayClick; // a day cell was clicked; Sender is the TRgnCalendarItem

    // The day whose month is shown.
    [[nodiscard]] TDateTime Date() const { return FDate; }
    // Shows the month of D: when D differs from Date the cells are released and built anew. The combos
    // are not touched.
    void SetDate(TDateTime D);
    // Font of the Saturday and Sunday cells and names: the calendar's font in dark red ($000080) at
    // creation. The caller runs RefreshDays after changing it or the calendar's font.
    [[nodiscard]] TFont& WeekendFont() { return FWeekendFont; }
    // Re-applies the weekday and weekend fonts to the cells and repaints them.
    void RefreshDays();
    // Where today's circle was drawn by the last paint, in the calendar's coordinates; empty when the
    // month shown does not hold today.
    [[nodiscard]] const TRect& TodayRect() const { return FTodayRect; }

    [[nodiscard]] TRgnComboBox* MonthCombo() const { return FMonthCombo.get(); }
    [[nodiscard]] TRgnComboBox* YearCombo() const { return FYearCombo.get(); }
    [[nodiscard]] TRgnPanel* DaysPanel() const { return FDaysPanel.get(); }

    // The combos' OnChange: the 1st of the chosen month (in Date's year), or of Date's month in the
    // chosen year, is shown and presented.
    void MonthChanged(TRgnObject* Sender);
    void YearChanged(TRgnObject* Sender);
    void Paint() override;

protected:
    using TRgnContainer::TRgnContainer;
    void Init() override;

private:
    void BuildDays();
    void DayClick(TRgnObject* Sender);
    // Shows Date's month after a combo changed it.
    void ShowChangedMonth(TDateTime D);

    TDateTime FDate = 0;
    TRect FTodayRect{};
    TFont FWeekendFont;
    WeakRef<TRgnComboBox> FMonthCombo;
    WeakRef<TRgnComboBox> FYearCombo;
    WeakRef<TRgnPanel> FDaysPanel;
};

} // namespace ortelan
