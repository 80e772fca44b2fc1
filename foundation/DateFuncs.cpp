/*
 * Converts between the TDateTime day count and calendar parts, text and Qt date-times. Every
 * conversion out of a TDateTime goes through Split, which rounds the value to the millisecond and
 * separates the whole serial day from the time of day. CivilFromDays then turns that serial day
 * into year, month and day. Every conversion into a TDateTime builds the whole day with
 * EncodeDate, which uses DaysFromCivil, and the time with EncodeTime. Combine joins the two so
 * that the time still counts forward on days before the origin.
 */
#include "DateFuncs.h"

#include "platform/system/Clock.h"

#include <QRegularExpression>

#include <cmath>

namespace ortelan {
namespace {

// Milliseconds in a day; a value's fraction times this is its time of day.
constexpr std::int64_t kMSecsPerDay = 86'400'000;
// Serial days of 01.01.1970 (the civil-day origin below) and of the first and last valid dates.
constexpr std::int64_t kUnixEpochSerial = 25'569;
constexpr std::int64_t kFirstSerial = -693'593; // 01.01.0001
constexpr std::int64_t kLastSerial = 2'958'465; // 31.12.9999

// Days since 01.01.1970 of a proleptic Gregorian date (H. Hinnant's civil-day algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the previous year here and
    // a leap day falls at the year's end.
    y -= m <= 2;
    // An era is 400 years of 146097 days; for negative years the subtraction makes the division
    // round down rather than toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr Civil CivilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted in the previous March-based year, so one is added back for
    // them.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// These checks tie the constants to the civil-day algorithm: serial day 0 is 30.12.1899, and the
// first and last valid dates land on kFirstSerial and kLastSerial, so a wrong constant fails to
// compile.
static_assert(DaysFromCivil(1899, 12, 30) == -kUnixEpochSerial);
static_assert(DaysFromCivil(1, 1, 1) + kUnixEpochSerial == kFirstSerial);
static_assert(DaysFromCivil(9999, 12, 31) + kUnixEpochSerial == kLastSerial);

// Whole serial day and milliseconds into it, rounded to the millisecond as a date-time is decoded.
// The whole part counts toward zero and the time forward, also before 30.12.1899. False outside the
// valid dates.
bool Split(TDateTime DT, std::int64_t& serial, std::int64_t& msec)
{
    // A day of slack on either side lets values that round onto the first or last day pass here;
    // the serial check at the end makes the final decision.
    if (!std::isfinite(DT) || DT < kFirstSerial - 1 || DT > kLastSerial + 1)
        return false;
    // Rounding before splitting lets the milliseconds carry into the day: 0.99999999999 gives
    // 86,400,000 ms, so serial 1 at 00:00.
    const std::int64_t total = std::llround(DT * static_cast<double>(kMSecsPerDay));
    // Division truncates toward zero and the remainder takes the sign of total: -1.25 gives
    // -108,000,000 ms, serial -1 and remainder -21,600,000, which is made positive below as 06:00.
    serial = total / kMSecsPerDay;
    msec = total % kMSecsPerDay;
    if (msec < 0)
        msec = -msec;
    return serial >= kFirstSerial && serial <= kLastSerial;
}

std::int64_t SerialOf(TDateTime DT)
{
    std::int64_t serial = 0;
    std::int64_t msec = 0;
    if (!Split(DT, serial, msec))
        throw EConvertError(QStringLiteral("Значение %1 не является датой").arg(DT));
    return serial;
}

// Adds the time away from zero, the reverse of Split: date -1 with time 0.25 gives -1.25, which is
// 29.12.1899 06:00.
TDateTime Combine(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

} // namespace

EConvertError::EConvertError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(int Year)
{
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInAMonth(int Year, int Month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Month < 1 || Month > 12)
        return 0;
    return kDays[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

TDateTime EncodeDate(int Year, int Month, int Day)
{
    // The day's upper bound comes from DaysInAMonth, so 29.02 passes only in a leap year.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month))
        throw EConvertError(QStringLiteral("Недопустимая дата: день %1, месяц %2, год %3")
                                .arg(Day)
                                .arg(Month)
                                .arg(Year));
    return static_cast<TDateTime>(
        DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) + kUnixEpochSerial);
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MSec)
{
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MSec < 0
        || MSec > 999)
        throw EConvertError(QStringLiteral("Недопустимое время: %1:%2:%3.%4")
                                .arg(Hour)
                                .arg(Minute)
                                .arg(Second)
                                .arg(MSec));
    // At most 86,399,999, which fits an int.
    const std::int64_t msec = ((Hour * 60 + Minute) * 60 + Second) * 1000 + MSec;
    return static_cast<TDateTime>(msec) / static_cast<TDateTime>(kMSecsPerDay);
}

TDateTimeRec DateTimeToRec(TDateTime DT)
{
    std::int64_t serial = 0;
    std::int64_t msec = 0;
    // Outside the valid dates the record stays all zero; callers test Year == 0 for that.
    if (!Split(DT, serial, msec))
        return {};
    const Civil c = CivilFromDays(serial - kUnixEpochSerial);
    TDateTimeRec rec;
    rec.Year = static_cast<std::uint16_t>(c.year);
    rec.Month = static_cast<std::uint16_t>(c.month);
    rec.Day = static_cast<std::uint16_t>(c.day);
    // msec is less than one day here, so Hour is at most 23.
    rec.Hour = static_cast<std::uint16_t>(msec / 3'600'000);
    rec.Minute = static_cast<std::uint16_t>(msec / 60'000 % 60);
    rec.Second = static_cast<std::uint16_t>(msec / 1000 % 60);
    rec.MSec = static_cast<std::uint16_t>(msec % 1000);
    return rec;
}

TDateTime RecToDateTime(const TDateTimeRec& Rec)
{
    // EncodeDate and EncodeTime throw for any part out of range, including the all-zero record
    // that DateTimeToRec gives for an invalid value.
    return Combine(EncodeDate(Rec.Year, Rec.Month, Rec.Day),
        EncodeTime(Rec.Hour, Rec.Minute, Rec.Second, Rec.MSec));
}

TDateTime EndOfTheMonth(TDateTime DT)
{
    TDateTimeRec rec = DateTimeToRec(DT);
    rec.Day = static_cast<std::uint16_t>(DaysInAMonth(rec.Year, rec.Month));
    rec.Hour = 23;
    rec.Minute = 59;
    rec.Second = 59;
    rec.MSec = 999;
    return RecToDateTime(rec); // a value outside the valid dates has year 0 and throws here
}

int DayOfTheWeek(TDateTime DT)
{
    // 30.12.1899, serial day 0, was a Saturday.
    const std::int64_t k = (SerialOf(DT) + 5) % 7;
    // (serial + 5) % 7 is 5 for a Saturday, giving 6. C++ % keeps the sign of a negative serial,
    // so -6 (24.12.1899) gives -1, which becomes 6 and then 7, Sunday.
    return static_cast<int>(k < 0 ? k + 7 : k) + 1;
}

int WeekOfTheYear(TDateTime DT)
{
    // An ISO week belongs to the year that holds its Thursday.
    const std::int64_t serial = SerialOf(DT);
    // Moves to the Thursday of DT's Monday-to-Sunday week: 29.12.2025, a Monday, gives 01.01.2026,
    // so that week is week 1 of 2026.
    const std::int64_t thursday = serial - (DayOfTheWeek(DT) - 1) + 3;
    const Civil c = CivilFromDays(thursday - kUnixEpochSerial);
    const std::int64_t firstOfYear = DaysFromCivil(c.year, 1, 1) + kUnixEpochSerial;
    // Whole weeks from 1 January to that Thursday, counted from 1.
    return static_cast<int>((thursday - firstOfYear) / 7 + 1);
}

TDateTime Now()
{
    return FromQDateTime(Clock().Now());
}

TDateTime Today()
{
    // Only the local date is read, so the result has no time part.
    const QDate today = Clock().Now().toLocalTime().date();
    return EncodeDate(today.year(), today.month(), today.day());
}

QString DateToStr(TDateTime DT)
{
    const TDateTimeRec rec = DateTimeToRec(DT);
    if (rec.Year == 0)
        return {};
    return QStringLiteral("%1.%2.%3")
        .arg(rec.Day, 2, 10, QLatin1Char('0'))
        .arg(rec.Month, 2, 10, QLatin1Char('0'))
        .arg(rec.Year, 4, 10, QLatin1Char('0'));
}

TDateTime StrToDate(const QString& Text)
{
    // Day and month take one or two digits and the year exactly four; EncodeDate checks that the
    // day exists, so "31.04.2020" throws.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
    const QRegularExpressionMatch m = form.match(Text.trimmed());
    if (!m.hasMatch())
        throw EConvertError(QStringLiteral("\"%1\" не является датой").arg(Text));
    return EncodeDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QDateTime ToQDateTime(TDateTime DT)
{
    const TDateTimeRec rec = DateTimeToRec(DT);
    if (rec.Year == 0)
        return {};
    return QDateTime(QDate(rec.Year, rec.Month, rec.Day), QTime(rec.Hour, rec.Minute, rec.Second, rec.MSec));
}

TDateTime FromQDateTime(const QDateTime& Value)
{
    if (!Value.isValid())
        throw EConvertError(QStringLiteral("Недопустимая дата"));
    // The value is turned into local time before its date and time of day are read, so Now()
    // agrees with Today().
    const QDateTime local = Value.toLocalTime();
    const QDate date = local.date();
    return Combine(EncodeDate(date.year(), date.month(), date.day()),
        static_cast<TDateTime>(local.time().msecsSinceStartOfDay()) / static_cast<TDateTime>(kMSecsPerDay));
}

} // namespace ortelan
