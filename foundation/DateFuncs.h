#pragma once
// Dates and times as the rest of the program keeps them: a TDateTime is a double counting days since
// 30.12.1899 00:00, the fraction being the time of day. Before that day the whole part counts back and the
// fraction still counts forward (-1.25 is 29.12.1899 06:00). Valid dates run from 01.01.0001 to 31.12.9999.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace ortelan {

using TDateTime = double;

// A date-time broken into its parts.
struct TDateTimeRec {
    std::uint16_t Year = 0;   // e.g. 2007
    std::uint16_t Month = 0;  // 1..12
    std::uint16_t Day = 0;    // 1..31
    std::uint16_t Hour = 0;   // 0..23
    std::uint16_t Minute = 0; // 0..59
    std::uint16_t Second = 0; // 0..59
    std::uint16_t MSec = 0;   // 0..999

    friend bool operator==(const TDateTimeRec&, const TDateTimeRec&) = default;
};

// A text or a combination of parts that is no valid date or time; what() is UTF-8 text.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);
};

// The parts of DT, to the nearest millisecond. A value outside the valid dates (or not finite) gives
// all parts 0.
[[nodiscard]] TDateTimeRec DateTimeToRec(TDateTime DT);

// The date-time of the parts; throws EConvertError for a combination that is no valid date and time
// (month 13, 30 February, hour 24...).
[[nodiscard]] TDateTime RecToDateTime(const TDateTimeRec& Rec);

// Whole days and the time of day; each throws EConvertError for parts out of range.
[[nodiscard]] TDateTime EncodeDate(int Year, int Month, int Day);
[[nodiscard]] TDateTime EncodeTime(int Hour, int Minute, int Second, int MSec);

[[nodiscard]] bool IsLeapYear(int Year);
// 28..31; 0 for a month outside 1..12.
[[nodiscard]] int DaysInAMonth(int Year, int Month);

// The last day of DT's month at 23:59:59.999.
[[nodiscard]] TDateTime EndOfTheMonth(TDateTime DT);
// ISO day of the week: Monday 1 to Sunday 7.
[[nodiscard]] int DayOfTheWeek(TDateTime DT);
// ISO week number 1..53 (the week that holds the year's first Thursday is week 1; 29.12.2025 is in
// week 1 of 2026).
[[nodiscard]] int WeekOfTheYear(TDateTime DT);

// The program's clock (platform/system, replaceable in tests) in local time: now, and today at 00:00.
[[nodiscard]] TDateTime Now();
[[nodiscard]] TDateTime Today();

// "dd.mm.yyyy", the form every list and edit shows ("" outside the valid dates).
[[nodiscard]] QString DateToStr(TDateTime DT);
// Reads "d.m.yyyy" or "dd.mm.yyyy" (blanks around allowed) as a whole day; throws EConvertError
// for anything else or for a day that does not exist.
[[nodiscard]] TDateTime StrToDate(const QString& Text);

// Local date-times of Qt: an invalid QDateTime for a value outside the valid dates, and back
// (EConvertError for an invalid QDateTime).
[[nodiscard]] QDateTime ToQDateTime(TDateTime DT);
[[nodiscard]] TDateTime FromQDateTime(const QDateTime& Value);

} // namespace ortelan
