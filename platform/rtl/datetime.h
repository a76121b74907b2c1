#pragma once
// Date-time values of the class library: days since 30 December 1899 as a
// double, the fraction being the time of day.
#include <cstdint>
#include <string>

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24 * 60 * 60 * 1000.0;
// Days from 1 January of year 1 to 30 December 1899.
constexpr std::int32_t DateDelta = 693594;

bool IsLeapYear(std::uint16_t year); // the Gregorian rule, years 1 to 9999
std::uint16_t MonthDays(std::uint16_t year, std::uint16_t month); // month 1 to 12

// Years 1 to 9999. The raising forms throw EConvertError
// "Invalid argument to date encode" / "Invalid argument to time encode".
bool TryEncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day, TDateTime& date);
TDateTime EncodeDate(std::uint16_t year, std::uint16_t month, std::uint16_t day);
bool TryEncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec, TDateTime& time);
TDateTime EncodeTime(std::uint16_t hour, std::uint16_t min, std::uint16_t sec, std::uint16_t msec);
// False (and zeros) for a value outside years 1 to 9999; dayOfWeek 1 is Sunday.
bool DecodeDateFully(TDateTime date, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day,
                     std::uint16_t& dayOfWeek);
void DecodeDate(TDateTime date, std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void DecodeTime(TDateTime time, std::uint16_t& hour, std::uint16_t& min, std::uint16_t& sec, std::uint16_t& msec);

TDateTime Now();  // local time
TDateTime Date(); // today at midnight
TDateTime Time(); // the time of day only

// The packed file time of the class library: the DOS date in the high word,
// the time (two-second units) in the low word, local time.
// FileDateToDateTime gives 0 for a value that is no packed time.
bool TryFileDateToDateTime(std::int32_t fileDate, TDateTime& dateTime);
TDateTime FileDateToDateTime(std::int32_t fileDate);
std::int32_t DateTimeToFileDate(TDateTime dateTime);

// FormatDateTime with the class library's format letters: c d dd ddd dddd ddddd
// dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm
// / : and quoted text; an 'm' right after an hour is the minute.
std::string FormatDateTime(const std::string& format, TDateTime dateTime);
