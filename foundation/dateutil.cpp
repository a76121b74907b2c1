#include "foundation/dateutil.h"

#include <cmath>
#include <utility>

#include "foundation/strutils.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"

namespace {

bool ShortFormatHasFourDigitYears() { return AnsiUpperCase(ShortDateFormat).find("YYYY") != std::string::npos; }

struct TYMD {
    int Year = 0, Month = 0, Day = 0;
};

TYMD Split(TDateTime date)
{
    std::uint16_t y = 0, m = 0, d = 0;
    DecodeDate(date, y, m, d);
    return {y, m, d};
}

bool ValidYMD(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysPerMonth(year, month);
}

TDateTime Encode(int year, int month, int day)
{
    return EncodeDate(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day));
}

int ExpandTwoDigitYear(int year)
{
    if (year >= 100)
        return year;
    const int pivot = CurrentYear() - CenturyOffset;
    year += (pivot / 100) * 100;
    if (CenturyOffset > 0 && year < pivot)
        year += 100;
    return year;
}

// Fixed positions: the characters of s under the format's run of letter.
int ExtractMaskedField(const std::string& upperFormat, const std::string& s, char letter, int count, int def)
{
    if (s.size() > upperFormat.size())
        return def;
    const size_t start = upperFormat.find(MakeStr(letter, count));
    if (start == std::string::npos)
        return def;
    std::string field;
    for (size_t i = start; i < upperFormat.size() && upperFormat[i] == letter && i < s.size() && field.size() < 20; ++i)
        if (s[i] != ' ')
            field += s[i];
    if (field.empty())
        return -1;
    if (count == 3) {
        const int month = MonthFromName(field, static_cast<int>(field.size()));
        return month == 0 ? -1 : month;
    }
    int value = 0;
    return TryStrToInt(field, value) ? value : -1;
}

bool ScanDateByMask(const std::string& dateFormat, const std::string& s, TYMD& out)
{
    const std::string f = AnsiUpperCase(dateFormat);
    int month = ExtractMaskedField(f, s, 'M', 3, 0);
    if (month == 0)
        month = ExtractMaskedField(f, s, 'M', 1, 0);
    const int day = ExtractMaskedField(f, s, 'D', 1, 1);
    // A year field left blank is no year 0: the free-form reading decides then.
    const int field = ExtractMaskedField(f, s, 'Y', 1, CurrentYear());
    const int year = field < 0 ? field : ExpandTwoDigitYear(field);
    if (!ValidYMD(year, month, day))
        return false;
    out = {year, month, day};
    return true;
}

void SkipBlanks(const std::string& s, size_t& pos)
{
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
}

bool ScanNumber(const std::string& s, size_t& pos, int& n)
{
    SkipBlanks(s, pos);
    n = 0;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 4 && n < 1000) {
        n = n * 10 + (s[pos] - '0');
        ++pos, ++digits;
    }
    return digits > 0;
}

bool ScanChar(const std::string& s, size_t& pos, char c)
{
    SkipBlanks(s, pos);
    if (pos >= s.size() || s[pos] != c)
        return false;
    ++pos;
    return true;
}

bool StartsWithText(const std::string& s, size_t pos, const std::string& prefix)
{
    return !prefix.empty() && AnsiSameText(s.substr(pos, prefix.size()), prefix);
}

// Far-East short formats with a day name leave trailing text after the date.
void SkipFarEastTrail(const std::string& s, size_t& pos)
{
    if (!SysLocaleFarEast || AnsiUpperCase(ShortDateFormat).find("DDD") == std::string::npos)
        return;
    if (!ShortTimeFormat.empty() && ShortTimeFormat[0] >= '0' && ShortTimeFormat[0] <= '9') {
        while (pos < s.size() && !(s[pos] >= '0' && s[pos] <= '9'))
            ++pos;
        return;
    }
    while (pos < s.size() && !StartsWithText(s, pos, TimeAMString) && !StartsWithText(s, pos, TimePMString)) {
        while (pos < s.size() && s[pos] != ' ')
            ++pos;
        SkipBlanks(s, pos);
    }
}

bool ScanDateText(const std::string& dateFormat, const std::string& s, TYMD& out)
{
    size_t pos = 0;
    if (!ShortDateFormat.empty() && (ShortDateFormat[0] == 'g' || ShortDateFormat[0] == 'G'))
        while (pos < s.size() && !(s[pos] >= '0' && s[pos] <= '9'))
            ++pos;
    int n1 = 0, n2 = 0, n3 = 0;
    if (!ScanNumber(s, pos, n1) || !ScanChar(s, pos, DateSeparator) || !ScanNumber(s, pos, n2))
        return false;
    const TDateOrder order = GetDateOrder(dateFormat);
    TYMD d;
    if (ScanChar(s, pos, DateSeparator)) {
        if (!ScanNumber(s, pos, n3))
            return false;
        if (order == doMDY)
            d = {ExpandTwoDigitYear(n3), n1, n2};
        else if (order == doDMY)
            d = {ExpandTwoDigitYear(n3), n2, n1};
        else
            d = {ExpandTwoDigitYear(n1), n2, n3};
    } else {
        d = order == doDMY ? TYMD{CurrentYear(), n2, n1} : TYMD{CurrentYear(), n1, n2};
    }
    ScanChar(s, pos, DateSeparator);
    SkipBlanks(s, pos);
    SkipFarEastTrail(s, pos);
    if (!ValidYMD(d.Year, d.Month, d.Day) || pos < s.size())
        return false;
    out = d;
    return true;
}

bool TryStrToDateFmt(const std::string& dateFormat, const std::string& s, TDateTime& date)
{
    if (s.empty()) {
        date = NullDate;
        return true;
    }
    TYMD d;
    if (!ScanDateByMask(dateFormat, s, d) && !ScanDateText(dateFormat, s, d))
        return false;
    return TryEncodeDate(static_cast<std::uint16_t>(d.Year), static_cast<std::uint16_t>(d.Month),
                         static_cast<std::uint16_t>(d.Day), date);
}

TYMD Today() { return Split(Date()); }

} // namespace

TDateTime NullDate = 0;
std::uint8_t CenturyOffset = 60;
bool FourDigitYear = ShortFormatHasFourDigitYears();

std::uint16_t DaysPerMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return MonthDays(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month));
}

TDateTime FirstDayOfNextMonth()
{
    const TYMD t = Today();
    return t.Month == 12 ? Encode(t.Year + 1, 1, 1) : Encode(t.Year, t.Month + 1, 1);
}

TDateTime FirstDayOfPrevMonth()
{
    const TYMD t = Today();
    return t.Month == 1 ? Encode(t.Year - 1, 12, 1) : Encode(t.Year, t.Month - 1, 1);
}

TDateTime LastDayOfPrevMonth()
{
    const TYMD first = Split(FirstDayOfPrevMonth());
    return Encode(first.Year, first.Month, DaysPerMonth(first.Year, first.Month));
}

std::uint16_t ExtractDay(TDateTime date) { return static_cast<std::uint16_t>(Split(date).Day); }
std::uint16_t ExtractMonth(TDateTime date) { return static_cast<std::uint16_t>(Split(date).Month); }
std::uint16_t ExtractYear(TDateTime date) { return static_cast<std::uint16_t>(Split(date).Year); }
std::uint16_t CurrentYear() { return ExtractYear(Now()); }
TDateTime CutTime(TDateTime date) { return std::trunc(date); }

bool ValidDate(TDateTime date)
{
    std::uint16_t y = 0, m = 0, d = 0, dow = 0;
    return DecodeDateFully(date, y, m, d, dow);
}

TDateTime IncDate(TDateTime date, int days, int months, int years)
{
    TYMD d = Split(date);
    d.Year += years + months / 12;
    d.Month += months % 12;
    if (d.Month < 1)
        d.Month += 12, --d.Year;
    else if (d.Month > 12)
        d.Month -= 12, ++d.Year;
    const int length = DaysPerMonth(d.Year, d.Month);
    if (d.Day > length)
        d.Day = length;
    return Encode(d.Year, d.Month, d.Day) + days + (date - std::trunc(date));
}

TDateTime IncDay(TDateTime date, int delta) { return date + delta; }
TDateTime IncMonth(TDateTime date, int delta) { return IncDate(date, 0, delta, 0); }
TDateTime IncYear(TDateTime date, int delta) { return IncDate(date, 0, 0, delta); }

TDateTime IncTime(TDateTime time, int hours, int minutes, int seconds, int msecs)
{
    TDateTime result = time + hours / 24 +
                       ((hours % 24) * 3600000.0 + minutes * 60000.0 + seconds * 1000.0 + msecs) / MSecsPerDay;
    if (result < 0)
        result += 1;
    return result;
}

TDateTime IncHour(TDateTime time, int delta) { return IncTime(time, delta, 0, 0, 0); }
TDateTime IncMinute(TDateTime time, int delta) { return IncTime(time, 0, delta, 0, 0); }
TDateTime IncSecond(TDateTime time, int delta) { return IncTime(time, 0, 0, delta, 0); }
TDateTime IncMSec(TDateTime time, int delta) { return IncTime(time, 0, 0, 0, delta); }

void DateDiff(TDateTime date1, TDateTime date2, std::uint16_t& days, std::uint16_t& months, std::uint16_t& years)
{
    if (date1 > date2)
        std::swap(date1, date2);
    const TYMD a = Split(date1);
    const TYMD b = Split(date2);
    int y = b.Year - a.Year;
    int m = 0;
    int d = 0;
    if (b.Month < a.Month)
        m = 12, --y;
    m += b.Month - a.Month;
    if (b.Day < a.Day) {
        d = DaysPerMonth(a.Year, a.Month);
        if (m == 0)
            --y, m = 11;
        else
            --m;
    }
    d += b.Day - a.Day;
    days = static_cast<std::uint16_t>(d);
    months = static_cast<std::uint16_t>(m);
    years = static_cast<std::uint16_t>(y);
}

double MonthsBetween(TDateTime date1, TDateTime date2)
{
    std::uint16_t d = 0, m = 0, y = 0;
    DateDiff(date1, date2, d, m, y);
    double result = y * 12.0 + m;
    if (d >= 21)
        result += 1.0;
    else if (d >= 15)
        result += 0.75;
    else if (d >= 7)
        result += 0.5;
    else if (d >= 2)
        result += 0.25;
    return result;
}

int DaysInPeriod(TDateTime date1, TDateTime date2)
{
    if (!ValidDate(date1) || !ValidDate(date2))
        return 0;
    return static_cast<int>(std::fabs(std::trunc(date2) - std::trunc(date1))) + 1;
}

int DaysBetween(TDateTime date1, TDateTime date2)
{
    const double result = std::trunc(date2) - std::trunc(date1) + 1;
    return result < 0 ? 0 : static_cast<int>(result);
}

TDateOrder GetDateOrder(const std::string& dateFormat)
{
    for (const char c : dateFormat) {
        switch (static_cast<char>(c & ~0x20)) {
        case 'D': return doDMY;
        case 'E':
        case 'Y': return doYMD;
        case 'M': return doMDY;
        default: break;
        }
    }
    return doDMY;
}

int MonthFromName(const std::string& s, int maxLen)
{
    if (s.empty() || maxLen <= 0)
        return 0;
    const std::string part = s.substr(0, static_cast<size_t>(maxLen));
    for (int m = 1; m <= 12; ++m) {
        const std::string& name = LongMonthNames[m - 1];
        if (!name.empty() && AnsiSameText(name.substr(0, static_cast<size_t>(maxLen)), part))
            return m;
    }
    return 0;
}

TDateTime StrToDateFmt(const std::string& dateFormat, const std::string& s)
{
    TDateTime date = 0;
    if (!TryStrToDateFmt(dateFormat, s, date))
        throw EConvertError("''" + s + "'' is not a valid date");
    return date;
}

TDateTime StrToDateDef(const std::string& s, TDateTime def) { return StrToDateFmtDef(ShortDateFormat, s, def); }

TDateTime StrToDateFmtDef(const std::string& dateFormat, const std::string& s, TDateTime def)
{
    TDateTime date = 0;
    return TryStrToDateFmt(dateFormat, s, date) ? date : std::trunc(def);
}

std::string DefDateFormat(bool fourDigitYear)
{
    switch (GetDateOrder(ShortDateFormat)) {
    case doMDY: return fourDigitYear ? "MM/DD/YYYY" : "MM/DD/YY";
    case doDMY: return fourDigitYear ? "DD/MM/YYYY" : "DD/MM/YY";
    default: return fourDigitYear ? "YYYY/MM/DD" : "YY/MM/DD";
    }
}

std::string DefDateMask(char blanksChar, bool fourDigitYear)
{
    std::string mask = "!99/99/99;1;";
    if (fourDigitYear)
        mask = GetDateOrder(ShortDateFormat) == doYMD ? "!9999/99/99;1;" : "!99/99/9999;1;";
    return mask + blanksChar;
}

std::string FormatLongDate(TDateTime value)
{
    std::string text = FormatDateTime(LongDateFormat, value).substr(0, 1023);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

std::string FormatLongDateTime(TDateTime value)
{
    if (value == NullDate)
        return {};
    return FormatLongDate(value) + FormatDateTime(" tt", value);
}
