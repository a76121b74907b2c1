#pragma once
// Calendar dates as day numbers (day 0 = 1 January 1600, the last valid day
// 876,581 = 31 December 3999) and times of day as seconds since midnight.
// -1 is the invalid date and the invalid time; a routine given a date or time
// outside its range treats it as invalid.
#include <cstdint>

#include "platform/rtl/datetime.h"

using TStDate = std::int32_t;
using TStTime = std::int32_t;

constexpr TStDate BadDate = -1;
constexpr TStTime BadTime = -1;
constexpr TStDate MinDate = 0;
constexpr TStDate MaxDate = 876581;
constexpr TStDate Date1900 = 109573; // 1 January 1900
constexpr std::int32_t SecondsInDay = 86400;

struct TStDateTimeRec {
    TStDate D = BadDate;
    TStTime T = BadTime;
};

enum TStDayType { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
enum TStBondDateType { bdtActual, bdt30E360, bdt30360, bdt30360psa };

// The current year and month, set when the program starts.
extern int DefaultYear;
extern int DefaultMonth;

// Years divisible by 4000 are not leap years here (unlike the platform's
// IsLeapYear(std::uint16_t) of datetime.h).
bool IsLeapYear(int year);
int ResolveEpoch(int year, int epoch);
int DaysInMonth(int month, int year, int epoch);
bool ValidDate(int day, int month, int year, int epoch);
TStDate DMYtoStDate(int day, int month, int year, int epoch);
void StDateToDMY(TStDate julian, int& day, int& month, int& year);
TStDate CurrentDate();
TStDayType DayOfWeek(TStDate julian); // 7 for an invalid date
TStDayType DayOfWeekDMY(int day, int month, int year, int epoch);
int WeekOfYear(TStDate julian);
TStDate IncDate(TStDate julian, int days, int months, int years);
TStDate IncDateTrunc(TStDate julian, int months, int years);
void DateDiff(TStDate date1, TStDate date2, int& days, int& months, int& years);
std::int32_t BondDateDiff(TStDate date1, TStDate date2, TStBondDateType dayBasis);
double AstJulianDate(TStDate julian);
double AstJulianDatePrim(int year, int month, int date, TStTime ut);
TStDate AstJulianDatetoStDate(double astJulian, bool truncate);
TStDate Convert2ByteDate(std::uint16_t twoByteDate);
std::uint16_t Convert4ByteDate(TStDate fourByteDate);

void StTimeToHMS(TStTime t, std::uint8_t& hours, std::uint8_t& minutes, std::uint8_t& seconds);
TStTime HMStoStTime(std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
bool ValidTime(int hours, int minutes, int seconds);
TStTime CurrentTime();
void TimeDiff(TStTime time1, TStTime time2, std::uint8_t& hours, std::uint8_t& minutes, std::uint8_t& seconds);
TStTime IncTime(TStTime t, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
TStTime DecTime(TStTime t, std::uint8_t hours, std::uint8_t minutes, std::uint8_t seconds);
TStTime RoundToNearestHour(TStTime t, bool truncate);
TStTime RoundToNearestMinute(TStTime t, bool truncate);

void DateTimeDiff(const TStDateTimeRec& dt1, const TStDateTimeRec& dt2, std::int32_t& days, std::int32_t& secs);
void IncDateTime(const TStDateTimeRec& dt1, TStDateTimeRec& dt2, std::int32_t days, std::int32_t secs);
TStDate DateTimeToStDate(TDateTime dt);
TStTime DateTimeToStTime(TDateTime dt);
TDateTime StDateToDateTime(TStDate d);
TDateTime StTimeToDateTime(TStTime t);
