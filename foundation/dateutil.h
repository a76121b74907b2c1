#pragma once
// Calendar arithmetic on date-time values (days since 30 December 1899), date
// differences, a forgiving date reader and the default date formats. The
// locale values come from platform/rtl/formatsettings.h. IsLeapYear is the
// platform's (datetime.h).
#include <bitset>
#include <cstdint>
#include <string>

#include "platform/rtl/datetime.h"

enum TDateOrder { doMDY, doDMY, doYMD };
enum TDayOfWeekName { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
using TDaysOfWeek = std::bitset<7>; // indexed by TDayOfWeekName

extern TDateTime NullDate;
// Two-digit years fall in the 100 years that begin this many years before
// the current year.
extern std::uint8_t CenturyOffset;
// Whether the short date format shows four-digit years; set at start-up.
extern bool FourDigitYear;

std::uint16_t DaysPerMonth(int year, int month);
TDateTime FirstDayOfNextMonth();
TDateTime FirstDayOfPrevMonth();
TDateTime LastDayOfPrevMonth();
std::uint16_t ExtractDay(TDateTime date);
std::uint16_t ExtractMonth(TDateTime date);
std::uint16_t ExtractYear(TDateTime date);
std::uint16_t CurrentYear();
TDateTime CutTime(TDateTime date);
bool ValidDate(TDateTime date);

TDateTime IncDate(TDateTime date, int days, int months, int years);
TDateTime IncDay(TDateTime date, int delta);
TDateTime IncMonth(TDateTime date, int delta);
TDateTime IncYear(TDateTime date, int delta);
TDateTime IncTime(TDateTime time, int hours, int minutes, int seconds, int msecs);
TDateTime IncHour(TDateTime time, int delta);
TDateTime IncMinute(TDateTime time, int delta);
TDateTime IncSecond(TDateTime time, int delta);
TDateTime IncMSec(TDateTime time, int delta);
void DateDiff(TDateTime date1, TDateTime date2, std::uint16_t& days, std::uint16_t& months, std::uint16_t& years);
double MonthsBetween(TDateTime date1, TDateTime date2);
int DaysInPeriod(TDateTime date1, TDateTime date2);
int DaysBetween(TDateTime date1, TDateTime date2);

TDateOrder GetDateOrder(const std::string& dateFormat);
int MonthFromName(const std::string& s, int maxLen);
// Raises EConvertError "''<text>'' is not a valid date".
TDateTime StrToDateFmt(const std::string& dateFormat, const std::string& s);
TDateTime StrToDateDef(const std::string& s, TDateTime def);
TDateTime StrToDateFmtDef(const std::string& dateFormat, const std::string& s, TDateTime def);
std::string DefDateFormat(bool fourDigitYear);
std::string DefDateMask(char blanksChar, bool fourDigitYear);
std::string FormatLongDate(TDateTime value);
std::string FormatLongDateTime(TDateTime value);
