#include "platform/rtl/datetime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/rtl/exception.h"
#include "platform/rtl/formatsettings.h"

namespace {

constexpr std::uint16_t DaysOfMonths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Milliseconds of the time of day, rounded, never a whole day.
std::int64_t TimeMSecs(TDateTime time)
{
    const double frac = std::fabs(time - std::trunc(time));
    const auto ms = static_cast<std::int64_t>(std::llround(frac * MSecsPerDay));
    return ms >= static_cast<std::int64_t>(MSecsPerDay) ? static_cast<std::int64_t>(MSecsPerDay) - 1 : ms;
}

std::string Num(int value, int minDigits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", minDigits, value);
    return buf;
}

bool StartsWithNoCase(const std::string& s, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (at + i >= s.size())
            return false;
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != prefix[i])
            return false;
    }
    return true;
}

size_t RunLength(const std::string& s, size_t at)
{
    const int c = std::tolower(static_cast<unsigned char>(s[at]));
    size_t n = 0;
    while (at + n < s.size() && std::tolower(static_cast<unsigned char>(s[at + n])) == c)
        ++n;
    return n;
}

// True when an am/pm marker follows, making hours 12-hour.
bool TwelveHour(const std::string& f, size_t from)
{
    for (size_t i = from; i < f.size(); ++i)
        if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") || StartsWithNoCase(f, i, "ampm"))
            return true;
    return false;
}

struct TParts {
    std::uint16_t Year = 0, Month = 0, Day = 0, DayOfWeek = 0;
    std::uint16_t Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

void AppendFormatted(std::string& out, const std::string& f, const TParts& p, TDateTime value, int depth);

void AppendAmPm(std::string& out, const std::string& f, size_t& i, const TParts& p)
{
    const bool pm = p.Hour >= 12;
    if (StartsWithNoCase(f, i, "am/pm")) {
        out += pm ? f.substr(i + 3, 2) : f.substr(i, 2);
        i += 5;
    } else if (StartsWithNoCase(f, i, "a/p")) {
        out += pm ? f.substr(i + 2, 1) : f.substr(i, 1);
        i += 3;
    } else {
        out += pm ? TimePMString : TimeAMString;
        i += 4;
    }
}

void AppendField(std::string& out, const std::string& f, size_t& i, const TParts& p, TDateTime value,
                     int depth, bool& afterHour)
{
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    const size_t n = RunLength(f, i);
    const bool wasAfterHour = afterHour;
    afterHour = false;
    switch (c) {
    case 'y':
        out += n <= 2 ? Num(p.Year % 100, 2) : Num(p.Year, 4);
        i += n;
        return;
    case 'm':
        if (wasAfterHour && n <= 2)
            out += Num(p.Min, static_cast<int>(n));
        else if (n <= 2)
            out += Num(p.Month, static_cast<int>(n));
        else if (p.Month >= 1)
            out += n == 3 ? ShortMonthNames[p.Month - 1] : LongMonthNames[p.Month - 1];
        i += std::min<size_t>(n, 4);
        return;
    case 'd': {
        const size_t k = std::min<size_t>(n, 6);
        if (k <= 2)
            out += Num(p.Day, static_cast<int>(k));
        else if (k == 3 || k == 4)
            out += (k == 3 ? ShortDayNames : LongDayNames)[(p.DayOfWeek + 6) % 7];
        else
            AppendFormatted(out, k == 5 ? ShortDateFormat : LongDateFormat, p, value, depth + 1);
        i += k;
        return;
    }
    case 'h': {
        int hour = p.Hour;
        if (TwelveHour(f, i)) {
            hour %= 12;
            if (hour == 0)
                hour = 12;
        }
        out += Num(hour, n >= 2 ? 2 : 1);
        i += std::min<size_t>(n, 2);
        afterHour = true;
        return;
    }
    case 'n': out += Num(p.Min, n >= 2 ? 2 : 1); i += std::min<size_t>(n, 2); return;
    case 's': out += Num(p.Sec, n >= 2 ? 2 : 1); i += std::min<size_t>(n, 2); return;
    case 'z': out += Num(p.MSec, n >= 3 ? 3 : 1); i += n >= 3 ? 3 : 1; return;
    case 't':
        AppendFormatted(out, n >= 2 ? LongTimeFormat : ShortTimeFormat, p, value, depth + 1);
        i += std::min<size_t>(n, 2);
        return;
    case 'c':
        AppendFormatted(out, ShortDateFormat, p, value, depth + 1);
        if (value - std::trunc(value) != 0) {
            out += ' ';
            AppendFormatted(out, LongTimeFormat, p, value, depth + 1);
        }
        i += 1;
        return;
    default: out += f[i++]; return;
    }
}

void AppendFormatted(std::string& out, const std::string& f, const TParts& p, TDateTime value, int depth)
{
    if (depth > 2)
        return;
    bool afterHour = false;
    for (size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const size_t close = f.find(c, i + 1);
            const size_t end = close == std::string::npos ? f.size() : close;
            out.append(f, i + 1, end - i - 1);
            i = end + 1;
        } else if (c == '/') {
            out += DateSeparator, ++i;
        } else if (c == ':') {
            out += TimeSeparator, ++i;
        } else if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") || StartsWithNoCase(f, i, "ampm")) {
            AppendAmPm(out, f, i, p);
        } else if (std::string_view("ymdhnsztcYMDHNSZTC").find(c) != std::string_view::npos) {
            AppendField(out, f, i, p, value, depth, afterHour);
        } else {
            out += c, ++i;
        }
    }
}

} // namespace

bool IsLeapYear(std::uint16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::uint16_t MonthDays(std::uint16_t year, std::uint16_t month)
{
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : DaysOfMonths[month - 1];
}

bool TryEncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day, TDateTime& date)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > MonthDays(year, month))
        return false;
    std::int32_t dayOfYear = day;
    for (std::uint16_t m = 1; m < month; ++m)
        dayOfYear += MonthDays(year, m);
    const std::int32_t y = year - 1;
    date = static_cast<double>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta);
    return true;
}

TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day)
{
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

bool TryEncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec, TDateTime& time)
{
    if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000)
        return false;
    time = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec)
{
    TDateTime time = 0;
    if (!TryEncodeTime(hour, min, sec, msec, time))
        throw EConvertError("Invalid argument to time encode");
    return time;
}

bool DecodeDateFully(TDateTime date, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                     std::uint16_t& dayOfWeek)
{
    year = month = day = dayOfWeek = 0;
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return false;
    // Day 1 is 1 January of year 1, a Monday.
    const std::int64_t t = static_cast<std::int64_t>(std::trunc(date)) + DateDelta;
    if (t <= 0 || t > 3652059)
        return false;
    dayOfWeek = static_cast<std::uint16_t>(t % 7 + 1);
    std::int64_t y = 1;
    std::int64_t n = t - 1;
    y += (n / 146097) * 400, n %= 146097;
    std::int64_t k = std::min<std::int64_t>(n / 36524, 3);
    y += k * 100, n -= k * 36524;
    y += (n / 1461) * 4, n %= 1461;
    k = std::min<std::int64_t>(n / 365, 3);
    y += k, n -= k * 365;
    year = static_cast<std::uint16_t>(y);
    month = 1;
    while (n >= MonthDays(year, month))
        n -= MonthDays(year, month++);
    day = static_cast<std::uint16_t>(n + 1);
    return true;
}

void DecodeDate(TDateTime date, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day)
{
    std::uint16_t dow = 0;
    DecodeDateFully(date, year, month, day, dow);
}

void DecodeTime(TDateTime time, std::uint16_t& hour, std::uint16_t& min, std::uint16_t& sec, std::uint16_t& msec)
{
    hour = min = sec = msec = 0;
    if (!std::isfinite(time))
        return;
    std::int64_t ms = TimeMSecs(time);
    hour = static_cast<std::uint16_t>(ms / 3600000), ms %= 3600000;
    min = static_cast<std::uint16_t>(ms / 60000), ms %= 60000;
    sec = static_cast<std::uint16_t>(ms / 1000);
    msec = static_cast<std::uint16_t>(ms % 1000);
}

TDateTime Now()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTime d = EncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
                             static_cast<std::uint16_t>(local.tm_mday));
    return d + EncodeTime(static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
                          static_cast<std::uint16_t>(std::min(local.tm_sec, 59)),
                          static_cast<std::uint16_t>(ts.tv_nsec / 1000000));
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time()
{
    const TDateTime now = Now();
    return now - std::trunc(now);
}

bool TryFileDateToDateTime(std::int32_t fileDate, TDateTime& dateTime)
{
    const auto u = static_cast<std::uint32_t>(fileDate);
    const auto date = static_cast<std::uint16_t>(u >> 16);
    const auto time = static_cast<std::uint16_t>(u & 0xFFFF);
    TDateTime d = 0;
    TDateTime t = 0;
    if (!TryEncodeDate(static_cast<std::uint16_t>((date >> 9) + 1980), (date >> 5) & 15, date & 31, d) ||
        !TryEncodeTime(time >> 11, (time >> 5) & 63, (time & 31) * 2, 0, t))
        return false;
    dateTime = d + t;
    return true;
}

TDateTime FileDateToDateTime(std::int32_t fileDate)
{
    TDateTime dt = 0;
    return TryFileDateToDateTime(fileDate, dt) ? dt : 0;
}

std::int32_t DateTimeToFileDate(TDateTime dateTime)
{
    std::uint16_t y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDate(dateTime, y, m, d);
    if (y < 1980 || y > 2107)
        return 0;
    DecodeTime(dateTime, h, n, s, ms);
    const std::uint32_t date = (static_cast<std::uint32_t>(y - 1980) << 9) | (m << 5) | d;
    const std::uint32_t time = (h << 11) | (n << 5) | (s / 2);
    return static_cast<std::int32_t>((date << 16) | time);
}

std::string FormatDateTime(const std::string& format, TDateTime dateTime)
{
    TParts p;
    DecodeDateFully(dateTime, p.Year, p.Month, p.Day, p.DayOfWeek);
    DecodeTime(dateTime, p.Hour, p.Min, p.Sec, p.MSec);
    std::string out;
    AppendFormatted(out, format.empty() ? std::string("c") : format, p, dateTime, 0);
    return out;
}
