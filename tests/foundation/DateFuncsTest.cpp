/*
 * Checks the conversions between calendar dates and day serials, which count whole days from 30
 * December 1899 and hold the time of day as the fraction. Tables of hand-computed serials, round
 * trips through TDateTimeRec and a day-by-day comparison with QDate cover the calendar from year 1
 * to 9999. Further tests cover rejection of impossible parts, values outside that range, month
 * ends, ISO weekdays and weeks, dd.mm.yyyy texts and the bridge to QDateTime. The last test
 * installs a FixedClock so that Now and Today return a known instant.
 */
#include "foundation/DateFuncs.h"

#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ortelan;

namespace {

// Narrows each part to 16 bits; values such as 10000 and 60 fit, so out-of-range parts reach the
// validator unchanged.
TDateTimeRec Rec(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return {static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo), static_cast<std::uint16_t>(d),
        static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s),
        static_cast<std::uint16_t>(ms)};
}

// Unpadded text, used only in failure messages.
std::string Show(const TDateTimeRec& r)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(r.Year).arg(r.Month).arg(r.Day).arg(r.Hour).arg(r.Minute).arg(r.Second).arg(r.MSec)
        .toStdString();
}

} // namespace

TEST(DateFuncs, SerialDaysCountFrom30December1899)
{
    // Serial numbers as spreadsheets count them (equal to ours from March 1900 on).
    struct Case { int y, m, d; double serial; };
    const Case cases[] = {
        {1899, 12, 30, 0}, {1899, 12, 29, -1}, {1900, 1, 1, 2}, {2000, 1, 1, 36526}, {2007, 3, 5, 39146},
        {2024, 2, 29, 45351}, {2025, 6, 1, 45809}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DateTimeToRec(c.serial), Rec(c.y, c.m, c.d)) << c.serial;
    }
    // The time is the fraction of a day: 12 hours is 0.5, 6 hours 0.25.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

TEST(DateFuncs, PartsRoundTrip)
{
    const TDateTimeRec cases[] = {
        Rec(2007, 3, 5, 10, 20, 30, 400),
        Rec(2025, 2, 28, 23, 59, 59, 999), // the calendar's cells sit at the last millisecond of the day
        Rec(2024, 2, 29, 23, 59, 59, 999),
        Rec(1899, 12, 30, 0, 0, 0, 1),
        Rec(1899, 12, 29, 6, 0, 0, 0),     // before the origin the time still counts forward
        Rec(1, 1, 1, 0, 0, 0, 0),
        Rec(9999, 12, 31, 23, 59, 59, 999),
    };
    for (const auto& r : cases)
        EXPECT_EQ(DateTimeToRec(RecToDateTime(r)), r) << Show(r);
    // Before the origin the sign covers the whole value: 29 December is day -1, and 06:00 adds
    // 0.25 in magnitude, giving -1.25 rather than -0.75.
    EXPECT_EQ(RecToDateTime(Rec(1899, 12, 29, 6)), -1.25);
    EXPECT_EQ(DateTimeToRec(-1.25), Rec(1899, 12, 29, 6));
    EXPECT_EQ(DateTimeToRec(2.75), Rec(1900, 1, 1, 18));
}

TEST(DateFuncs, EveryDayAgreesWithQDate)
{
    // QDate is an independent calendar: every day of eight centuries, at the last millisecond.
    const TDateTime last = EncodeTime(23, 59, 59, 999);
    // About 292,000 days; ASSERT stops at the first mismatch instead of reporting every later day.
    for (QDate q(1600, 1, 1); q.year() < 2400; q = q.addDays(1)) {
        const TDateTimeRec r = Rec(q.year(), q.month(), q.day(), 23, 59, 59, 999);
        const TDateTime dt = RecToDateTime(r);
        // For negative serials the time is subtracted, matching the -1.25 case above.
        ASSERT_EQ(dt, EncodeDate(q.year(), q.month(), q.day()) + (dt < 0 ? -last : last)) << Show(r);
        ASSERT_EQ(DateTimeToRec(dt), r) << Show(r);
        // Weekdays run from 1 = Monday to 7 = Sunday and weeks are ISO weeks, as QDate gives them.
        ASSERT_EQ(DayOfTheWeek(dt), q.dayOfWeek()) << Show(r);
        ASSERT_EQ(WeekOfTheYear(dt), q.weekNumber()) << Show(r);
        ASSERT_EQ(DaysInAMonth(q.year(), q.month()), q.daysInMonth()) << Show(r);
    }
}

TEST(DateFuncs, InvalidPartsRaiseConversionError)
{
    // 2025-02-29 and 1900-02-29 fall in non-leap years (1900 is a century not divisible by 400),
    // while 2000-02-29 below is valid; years 0 and 10000 lie outside 1 to 9999, and each time part
    // is one past its maximum.
    const TDateTimeRec cases[] = {
        Rec(2025, 13, 1), Rec(2025, 0, 1), Rec(2025, 2, 30), Rec(2025, 2, 29), Rec(1900, 2, 29),
        Rec(2025, 4, 31), Rec(2025, 1, 0), Rec(0, 1, 1), Rec(10000, 1, 1),
        Rec(2025, 1, 1, 24), Rec(2025, 1, 1, 0, 60), Rec(2025, 1, 1, 0, 0, 60), Rec(2025, 1, 1, 0, 0, 0, 1000),
    };
    for (const auto& r : cases)
        EXPECT_THROW((void)RecToDateTime(r), EConvertError) << Show(r);
    EXPECT_NO_THROW((void)RecToDateTime(Rec(2000, 2, 29)));
}

TEST(DateFuncs, ValuesOutsideTheCalendarDecodeToZeros)
{
    // 2958466 is one day after 9999-12-31 and -693594 one day before 0001-01-01, the nearest
    // serials outside the calendar.
    const double cases[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -693594.0};
    for (const double v : cases) {
        EXPECT_EQ(DateTimeToRec(v), TDateTimeRec{}) << v;
        EXPECT_EQ(DateToStr(v), "") << v;
        EXPECT_FALSE(ToQDateTime(v).isValid()) << v;
        EXPECT_THROW((void)DayOfTheWeek(v), EConvertError) << v;
        EXPECT_THROW((void)EndOfTheMonth(v), EConvertError) << v;
    }
}

TEST(DateFuncs, EndOfTheMonth)
{
    struct Case { TDateTimeRec in, out; };
    // The result is the month's last day at 23:59:59.999; a value already there comes back
    // unchanged, and months before the origin work too.
    const Case cases[] = {
        {Rec(2024, 2, 10, 8), Rec(2024, 2, 29, 23, 59, 59, 999)},
        {Rec(2025, 2, 1), Rec(2025, 2, 28, 23, 59, 59, 999)},
        {Rec(2025, 12, 31, 23, 59, 59, 999), Rec(2025, 12, 31, 23, 59, 59, 999)},
        {Rec(1899, 12, 1, 12), Rec(1899, 12, 31, 23, 59, 59, 999)},
        {Rec(1899, 11, 3), Rec(1899, 11, 30, 23, 59, 59, 999)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeToRec(EndOfTheMonth(RecToDateTime(c.in))), c.out) << Show(c.in);
}

TEST(DateFuncs, IsoWeekdayAndWeek)
{
    struct Case { TDateTimeRec date; int weekday, week; };
    const Case cases[] = {
        {Rec(2025, 6, 1, 23, 59, 59, 999), 7, 22}, // a month whose 1st is a Sunday
        {Rec(2025, 6, 2), 1, 23},
        {Rec(2025, 12, 29), 1, 1},                 // belongs to the first week of 2026
        {Rec(2021, 1, 3), 7, 53},                  // belongs to the last week of 2020
        {Rec(2026, 1, 1), 4, 1},
        {Rec(1899, 12, 30), 6, 52},
        {Rec(1899, 12, 29, 12), 5, 52},
        {Rec(1, 1, 1), 1, 1},
        {Rec(9999, 12, 31), 5, 52},
    };
    for (const auto& c : cases) {
        const TDateTime dt = RecToDateTime(c.date);
        EXPECT_EQ(DayOfTheWeek(dt), c.weekday) << Show(c.date);
        EXPECT_EQ(WeekOfTheYear(dt), c.week) << Show(c.date);
    }
}

TEST(DateFuncs, DateTexts)
{
    // The time part is dropped and the year padded to four digits.
    EXPECT_EQ(DateToStr(EncodeDate(2007, 3, 5) + EncodeTime(22, 0, 0, 0)), "05.03.2007");
    EXPECT_EQ(DateToStr(EncodeDate(5, 1, 1)), "01.01.0005");
    // The serial is about -1.958, yet it still shows 29 December: the negative value does not
    // round into the next day.
    EXPECT_EQ(DateToStr(RecToDateTime(Rec(1899, 12, 29, 23))), "29.12.1899");

    struct Case { QString text; TDateTime expected; };
    const Case good[] = {
        {"05.03.2007", EncodeDate(2007, 3, 5)}, {"5.3.2007", EncodeDate(2007, 3, 5)},
        {" 29.02.2024 ", EncodeDate(2024, 2, 29)}, {"31.12.9999", EncodeDate(9999, 12, 31)},
    };
    for (const auto& c : good)
        EXPECT_EQ(StrToDate(c.text), c.expected) << c.text.toStdString();
    // Rejected: empty text, impossible dates, other layouts, two-digit years, trailing times,
    // stray letters, month 13, day 0 and digits outside ASCII.
    const QString bad[] = {"", "30.02.2007", "29.02.2025", "2007-03-05", "05.03.07", "05.03.2007 10:00",
        "a5.03.2007", "05.13.2007", "00.01.2007", QStringLiteral("٠٥.03.2007")};
    for (const auto& text : bad)
        EXPECT_THROW((void)StrToDate(text), EConvertError) << text.toStdString();
}

TEST(DateFuncs, QtDateTimesBothWays)
{
    const QDateTime q(QDate(2007, 3, 5), QTime(10, 20, 30, 400));
    const TDateTime dt = RecToDateTime(Rec(2007, 3, 5, 10, 20, 30, 400));
    EXPECT_EQ(ToQDateTime(dt), q);
    EXPECT_EQ(DateTimeToRec(FromQDateTime(q)), Rec(2007, 3, 5, 10, 20, 30, 400));
    // An invalid QDateTime cannot be converted and throws.
    EXPECT_THROW((void)FromQDateTime(QDateTime()), EConvertError);

}

TEST(DateFuncs, NowAndTodayReadTheProgramsClock)
{
    // Now and Today read this fixed instant; Today keeps only its date.
    const FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(17, 45, 10, 250)));
    EXPECT_EQ(DateTimeToRec(Now()), Rec(2025, 6, 1, 17, 45, 10, 250));
    EXPECT_EQ(Today(), EncodeDate(2025, 6, 1));
}
