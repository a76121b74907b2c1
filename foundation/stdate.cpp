#include "foundation/stdate.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double JulianDay0 = 2305448; // astronomical Julian day of 1 January 1600, noon

bool InRange(TStDate d) { return d >= MinDate && d <= MaxDate; }
bool TimeInRange(TStTime t) { return t >= 0 && t < SecondsInDay; }

// Month length without the 1600-3999 limit, for the astronomical dates.
int PlainMonthLength(int month, int year)
{
    return month == 2 && IsLeapYear(year) ? 29 : MonthLengths[month - 1];
}

std::pair<int, int> StartYearMonth()
{
    int d = 0, m = 0, y = 0;
    StDateToDMY(CurrentDate(), d, m, y);
    return {y, m};
}

// 1 January of the year a Thursday of WeekOfYear lies in; the Thursday may be
// just outside the valid range.
TStDate FirstOfThursdaysYear(TStDate thursday)
{
    if (thursday < MinDate)
        return -365; // 1 January 1599
    if (thursday > MaxDate)
        return MaxDate + 1; // 1 January 4000
    int d = 0, m = 0, y = 0;
    StDateToDMY(thursday, d, m, y);
    return DMYtoStDate(1, 1, y, 0);
}

void NormaliseMonth(int& month, int& year)
{
    if (month < 1)
        month += 12, --year;
    else if (month > 12)
        month -= 12, ++year;
}

} // namespace

int DefaultYear = StartYearMonth().first;
int DefaultMonth = StartYearMonth().second;

bool IsLeapYear(int year)
{
    return year % 4 == 0 && year % 4000 != 0 && (year % 100 != 0 || year % 400 == 0);
}

int ResolveEpoch(int year, int epoch)
{
    if (year < 0 || year > 99)
        return year;
    int resolved = year + (epoch / 100) * 100;
    if (year < epoch % 100)
        resolved += 100;
    return resolved;
}

int DaysInMonth(int month, int year, int epoch)
{
    year = ResolveEpoch(year, epoch);
    if (year < 1600 || year > 3999 || month < 1 || month > 12)
        return 0;
    return PlainMonthLength(month, year);
}

bool ValidDate(int day, int month, int year, int epoch)
{
    return day >= 1 && day <= DaysInMonth(month, year, epoch);
}

TStDate DMYtoStDate(int day, int month, int year, int epoch)
{
    if (!ValidDate(day, month, year, epoch))
        return BadDate;
    year = ResolveEpoch(year, epoch);
    if (year == 1600 && month < 3)
        return month == 1 ? day - 1 : day + 30;
    int y = year - 1600;
    int m = month;
    if (m < 3)
        --y, m += 12;
    return (y / 100) * 146097 / 4 + (y % 100) * 1461 / 4 + (153 * m - 457) / 5 + day + 59;
}

void StDateToDMY(TStDate julian, int& day, int& month, int& year)
{
    day = month = year = 0;
    if (!InRange(julian))
        return;
    if (julian <= 59) {
        year = 1600;
        month = julian < 31 ? 1 : 2;
        day = julian < 31 ? julian + 1 : julian - 30;
        return;
    }
    const std::int32_t b = 4 * julian - 237;
    std::int32_t c = (b % 146097) | 3;
    year = (b / 146097) * 100 + c / 1461;
    c %= 1461;
    const std::int32_t f = ((c + 4) / 4) * 5 - 3;
    day = (f % 153 + 5) / 5;
    const int k = f / 153;
    if (k > 9) {
        month = k - 9;
        ++year;
    } else {
        month = k + 3;
    }
    year += 1600;
}

TStDate CurrentDate() { return DateTimeToStDate(Now()); }

TStDayType DayOfWeek(TStDate julian)
{
    if (!InRange(julian))
        return static_cast<TStDayType>(7);
    return static_cast<TStDayType>((julian + 6) % 7);
}

TStDayType DayOfWeekDMY(int day, int month, int year, int epoch)
{
    return DayOfWeek(DMYtoStDate(day, month, year, epoch));
}

int WeekOfYear(TStDate julian)
{
    if (!InRange(julian))
        return 0;
    const TStDate thursday = julian + 3 - ((DayOfWeek(julian) + 6) % 7);
    return (thursday - FirstOfThursdaysYear(thursday)) / 7 + 1;
}

TStDate IncDate(TStDate julian, int days, int months, int years)
{
    if (!InRange(julian))
        return BadDate;
    int d = 0, m = 0, y = 0;
    StDateToDMY(julian, d, m, y);
    int excess = 0;
    if (d > 28) {
        excess = d - 28;
        d = 28;
    }
    y += years + months / 12;
    m += months % 12;
    NormaliseMonth(m, y);
    const TStDate base = DMYtoStDate(d, m, y, 0);
    if (base == BadDate)
        return BadDate;
    const std::int64_t result = static_cast<std::int64_t>(base) + days + excess;
    return result < MinDate || result > MaxDate ? BadDate : static_cast<TStDate>(result);
}

TStDate IncDateTrunc(TStDate julian, int months, int years)
{
    if (!InRange(julian))
        return BadDate;
    int d = 0, m = 0, y = 0;
    StDateToDMY(julian, d, m, y);
    y += years + months / 12;
    m += months % 12;
    NormaliseMonth(m, y);
    const int length = DaysInMonth(m, y, 0);
    if (d > length)
        d = length;
    return DMYtoStDate(d, m, y, 0);
}

void DateDiff(TStDate date1, TStDate date2, int& days, int& months, int& years)
{
    if (date1 > date2)
        std::swap(date1, date2);
    int d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
    StDateToDMY(date1, d1, m1, y1);
    StDateToDMY(date2, d2, m2, y2);
    if (d1 == DaysInMonth(m1, y1, 0))
        d1 = 0, ++m1;
    if (d2 == DaysInMonth(m2, y2, 0))
        d2 = 0, ++m2;
    if (d2 < d1) {
        if (--m2 == 0)
            m2 = 12, --y2;
        d2 += DaysInMonth(m1, y1, 0);
    }
    days = d2 - d1;
    if (m2 < m1)
        m2 += 12, --y2;
    months = m2 - m1;
    years = y2 - y1;
}

std::int32_t BondDateDiff(TStDate date1, TStDate date2, TStBondDateType dayBasis)
{
    if (date1 > date2)
        std::swap(date1, date2);
    if (dayBasis == bdtActual)
        return date2 - date1;
    int d1 = 0, m1 = 0, y1 = 0, d2 = 0, m2 = 0, y2 = 0;
    StDateToDMY(date1, d1, m1, y1);
    StDateToDMY(date2, d2, m2, y2);
    const bool lastOfFebruary = m1 == 2 && d1 == DaysInMonth(2, y1, 0);
    if (d1 == 31 || (dayBasis == bdt30360psa && lastOfFebruary))
        d1 = 30;
    if (d2 == 31 && (dayBasis == bdt30E360 || d1 >= 30))
        d2 = 30;
    return (y2 - y1) * 360 + (m2 - m1) * 30 + d2 - d1;
}

double AstJulianDate(TStDate julian) { return julian - 0.5 + JulianDay0; }

double AstJulianDatePrim(int year, int month, int date, TStTime ut)
{
    if (month < 1 || month > 12 || date < 1 || date > PlainMonthLength(month, year) || !TimeInRange(ut))
        return -2147483647.0;
    const bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && date >= 15)));
    if (month < 3)
        --year, month += 12;
    int b = 0;
    if (gregorian) {
        const int a = std::abs(year / 100);
        b = 2 - a + a / 4;
    }
    return std::trunc(365.25 * (year + 4716)) + std::trunc(30.6001 * (month + 1)) + date + b - 1524.5 +
           ut / static_cast<double>(SecondsInDay);
}

TStDate AstJulianDatetoStDate(double astJulian, bool truncate)
{
    const double j = astJulian + 0.5 - JulianDay0;
    if (!(j >= 0 && j <= MaxDate))
        return BadDate;
    return static_cast<TStDate>(truncate ? std::trunc(j) : std::trunc(j + 0.5));
}

TStDate Convert2ByteDate(std::uint16_t twoByteDate) { return twoByteDate + Date1900; }
std::uint16_t Convert4ByteDate(TStDate fourByteDate) { return static_cast<std::uint16_t>(fourByteDate - Date1900); }

void StTimeToHMS(TStTime t, std::uint8_t& hours, std::uint8_t& minutes, std::uint8_t& seconds)
{
    if (!TimeInRange(t))
        t = 0;
    hours = static_cast<std::uint8_t>(t / 3600);
    minutes = static_cast<std::uint8_t>(t % 3600 / 60);
    seconds = static_cast<std::uint8_t>(t % 60);
}

TStTime HMStoStTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds)
{
    return ((hours % 24) * 3600 + minutes * 60 + seconds) % SecondsInDay;
}

bool ValidTime(int hours, int minutes, int seconds)
{
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
}

TStTime CurrentTime() { return DateTimeToStTime(Now()); }

void TimeDiff(TStTime time1, TStTime time2, std::uint8_t& hours, std::uint8_t& minutes, std::uint8_t& seconds)
{
    StTimeToHMS(std::abs(time1 - time2), hours, minutes, seconds);
}

TStTime IncTime(TStTime t, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds)
{
    return (t + HMStoStTime(hours, minutes, seconds)) % SecondsInDay;
}

TStTime DecTime(TStTime t, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds)
{
    const TStTime result = t - HMStoStTime(hours, minutes, seconds);
    return result < 0 ? result + SecondsInDay : result;
}

TStTime RoundToNearestHour(TStTime t, bool truncate)
{
    std::uint8_t h = 0, m = 0, s = 0;
    StTimeToHMS(t, h, m, s);
    int hour = h;
    if (!truncate && m >= 30)
        hour = (hour + 1) % 24;
    return hour * 3600;
}

TStTime RoundToNearestMinute(TStTime t, bool truncate)
{
    std::uint8_t h = 0, m = 0, s = 0;
    StTimeToHMS(t, h, m, s);
    int minute = h * 60 + m;
    if (!truncate && s >= 30)
        minute = (minute + 1) % (24 * 60);
    return minute * 60;
}

void DateTimeDiff(const TStDateTimeRec& dt1, const TStDateTimeRec& dt2, std::int32_t& days, std::int32_t& secs)
{
    const bool firstLater = dt1.D > dt2.D || (dt1.D == dt2.D && dt1.T > dt2.T);
    const TStDateTimeRec& later = firstLater ? dt1 : dt2;
    const TStDateTimeRec& earlier = firstLater ? dt2 : dt1;
    days = later.D - earlier.D;
    secs = later.T - earlier.T;
    if (secs < 0) {
        secs += SecondsInDay;
        --days;
    }
}

void IncDateTime(const TStDateTimeRec& dt1, TStDateTimeRec& dt2, std::int32_t days, std::int32_t secs)
{
    std::int64_t date = static_cast<std::int64_t>(dt1.D) + days;
    std::int64_t time = dt1.T;
    if (secs >= 0) {
        time += secs;
        date += time / SecondsInDay;
        time %= SecondsInDay;
    } else {
        const std::int64_t back = -static_cast<std::int64_t>(secs);
        date -= back / SecondsInDay;
        const std::int64_t rest = back % SecondsInDay;
        if (time < rest)
            time += SecondsInDay, --date;
        time -= rest;
    }
    dt2.D = date < MinDate || date > MaxDate ? BadDate : static_cast<TStDate>(date);
    dt2.T = static_cast<TStTime>(time);
}

TStDate DateTimeToStDate(TDateTime dt)
{
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(dt, y, m, d);
    return DMYtoStDate(d, m, y, 0);
}

TStTime DateTimeToStTime(TDateTime dt)
{
    std::uint16_t h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(dt, h, m, s, ms);
    return h * 3600 + m * 60 + s;
}

TDateTime StDateToDateTime(TStDate d)
{
    int day = 0, month = 0, year = 0;
    StDateToDMY(d, day, month, year);
    if (!InRange(d))
        return 0;
    return EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                      static_cast<std::uint16_t>(day));
}

TDateTime StTimeToDateTime(TStTime t)
{
    if (!TimeInRange(t))
        return 0;
    return EncodeTime(static_cast<std::uint16_t>(t / 3600), static_cast<std::uint16_t>(t % 3600 / 60),
                      static_cast<std::uint16_t>(t % 60), 0);
}
