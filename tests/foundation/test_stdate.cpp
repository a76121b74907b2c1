#include <cmath>

#include "foundation/stdate.h"

TEST(StDate, DayNumbersAtTheEdgesConvertBothWays)
{
    struct TCase {
        int Day, Month, Year;
        TStDate Date;
    };
    const TCase cases[] = {
        {1, 1, 1600, 0},       {31, 1, 1600, 30},      {1, 2, 1600, 31},      {29, 2, 1600, 59},
        {1, 3, 1600, 60},      {1, 1, 1900, Date1900}, {31, 12, 3999, 876581}, {29, 2, 2000, 146156},
        {30, 12, 1899, 109571},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DMYtoStDate(c.Day, c.Month, c.Year, 0), c.Date) << c.Day << "." << c.Month << "." << c.Year;
        int d = 0, m = 0, y = 0;
        StDateToDMY(c.Date, d, m, y);
        EXPECT_EQ(d, c.Day);
        EXPECT_EQ(m, c.Month);
        EXPECT_EQ(y, c.Year);
    }
}

TEST(StDate, EveryDayRoundTrips)
{
    TStDate expected = 0;
    for (int y = 1600; y <= 3999; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(m, y, 0); ++d) {
                ASSERT_EQ(DMYtoStDate(d, m, y, 0), expected) << d << "." << m << "." << y;
                int dd = 0, mm = 0, yy = 0;
                StDateToDMY(expected, dd, mm, yy);
                ASSERT_TRUE(dd == d && mm == m && yy == y) << expected;
                ++expected;
            }
    EXPECT_EQ(expected, MaxDate + 1);
}

TEST(StDate, InvalidDatesAreRefused)
{
    EXPECT_EQ(DMYtoStDate(29, 2, 1700, 0), BadDate);
    EXPECT_EQ(DMYtoStDate(1, 1, 4000, 0), BadDate);
    EXPECT_EQ(DMYtoStDate(31, 12, 1599, 0), BadDate);
    EXPECT_EQ(DMYtoStDate(0, 1, 2000, 0), BadDate);
    EXPECT_EQ(DMYtoStDate(1, 13, 2000, 0), BadDate);
    EXPECT_EQ(DMYtoStDate(1, 1, 99, 0), BadDate); // a two-digit year with epoch 0 stays below 1600
    for (const TStDate bad : {BadDate, MaxDate + 1, -5, INT32_MAX}) {
        int d = 9, m = 9, y = 9;
        StDateToDMY(bad, d, m, y);
        EXPECT_EQ(d + m + y, 0) << bad;
        EXPECT_EQ(DayOfWeek(bad), 7) << bad;
        EXPECT_EQ(WeekOfYear(bad), 0) << bad;
        EXPECT_EQ(IncDate(bad, 1, 0, 0), BadDate) << bad;
        EXPECT_EQ(StDateToDateTime(bad), 0) << bad;
    }
    EXPECT_EQ(IncDate(MaxDate, 1, 0, 0), BadDate);
    EXPECT_EQ(IncDate(MaxDate, 0, 1, 0), BadDate);
    EXPECT_EQ(IncDate(0, -1, 0, 0), BadDate);
}

TEST(StDate, LeapYearsAndEpochs)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2004));
    EXPECT_FALSE(IsLeapYear(4000));
    EXPECT_EQ(ResolveEpoch(49, 1950), 2049);
    EXPECT_EQ(ResolveEpoch(50, 1950), 1950);
    EXPECT_EQ(ResolveEpoch(1999, 1950), 1999);
    EXPECT_EQ(DaysInMonth(2, 0, 1950), 29); // 2000
    EXPECT_EQ(DaysInMonth(2, 1700, 0), 28);
    EXPECT_EQ(DaysInMonth(13, 2000, 0), 0);
    EXPECT_EQ(DaysInMonth(1, 4000, 0), 0);
    EXPECT_EQ(DMYtoStDate(1, 1, 1, 2000), DMYtoStDate(1, 1, 2001, 0));
}

TEST(StDate, WeekdaysAndWeeks)
{
    EXPECT_EQ(DayOfWeek(0), Saturday);
    EXPECT_EQ(DayOfWeekDMY(1, 1, 2001, 0), Monday);
    EXPECT_EQ(DayOfWeekDMY(31, 12, 3999, 0), Friday);
    struct TCase {
        int Day, Month, Year, Week;
    };
    const TCase cases[] = {
        {1, 1, 1600, 52}, {1, 1, 2001, 1},  {31, 12, 2001, 1}, {1, 1, 2005, 53},
        {3, 1, 2005, 1},  {28, 12, 2004, 53}, {31, 12, 3999, 52}, {15, 6, 2023, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekOfYear(DMYtoStDate(c.Day, c.Month, c.Year, 0)), c.Week) << c.Day << "." << c.Month << "." << c.Year;
}

TEST(StDate, Increments)
{
    const TStDate jan31 = DMYtoStDate(31, 1, 2001, 0);
    EXPECT_EQ(IncDate(jan31, 0, 1, 0), DMYtoStDate(3, 3, 2001, 0));
    EXPECT_EQ(IncDate(jan31, 0, 1, 3), DMYtoStDate(2, 3, 2004, 0));
    EXPECT_EQ(IncDate(jan31, 10, 0, 0), DMYtoStDate(10, 2, 2001, 0));
    EXPECT_EQ(IncDate(DMYtoStDate(15, 3, 2001, 0), 0, -3, 0), DMYtoStDate(15, 12, 2000, 0));
    EXPECT_EQ(IncDate(DMYtoStDate(15, 3, 2001, 0), 0, -15, 0), DMYtoStDate(15, 12, 1999, 0));
    EXPECT_EQ(IncDateTrunc(jan31, 1, 0), DMYtoStDate(28, 2, 2001, 0));
    EXPECT_EQ(IncDateTrunc(jan31, 13, 0), DMYtoStDate(28, 2, 2002, 0));
    EXPECT_EQ(IncDateTrunc(DMYtoStDate(29, 2, 2000, 0), 0, 1), DMYtoStDate(28, 2, 2001, 0));
}

TEST(StDate, Differences)
{
    int d = 0, m = 0, y = 0;
    DateDiff(DMYtoStDate(31, 1, 2000, 0), DMYtoStDate(1, 1, 2001, 0), d, m, y);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 11);
    EXPECT_EQ(d, 1);
    int d2 = 0, m2 = 0, y2 = 0;
    DateDiff(DMYtoStDate(1, 1, 2001, 0), DMYtoStDate(31, 1, 2000, 0), d2, m2, y2);
    EXPECT_TRUE(d == d2 && m == m2 && y == y2);
    DateDiff(DMYtoStDate(15, 3, 2000, 0), DMYtoStDate(10, 5, 2003, 0), d, m, y);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d, 26);

    const TStDate feb28 = DMYtoStDate(28, 2, 2001, 0);
    const TStDate mar31 = DMYtoStDate(31, 3, 2001, 0);
    EXPECT_EQ(BondDateDiff(feb28, mar31, bdt30360psa), 30);
    EXPECT_EQ(BondDateDiff(feb28, mar31, bdt30360), 33);
    EXPECT_EQ(BondDateDiff(feb28, mar31, bdt30E360), 32);
    EXPECT_EQ(BondDateDiff(mar31, feb28, bdtActual), 31);
    EXPECT_EQ(BondDateDiff(DMYtoStDate(30, 1, 2001, 0), mar31, bdt30360), 60);
}

TEST(StDate, AstronomicalJulianDates)
{
    EXPECT_DOUBLE_EQ(AstJulianDate(0), 2305447.5);
    EXPECT_DOUBLE_EQ(AstJulianDatePrim(1600, 1, 1, 0), 2305447.5);
    EXPECT_DOUBLE_EQ(AstJulianDatePrim(2000, 1, 1, 43200), 2451545.0);
    EXPECT_DOUBLE_EQ(AstJulianDatePrim(1582, 10, 15, 0), 2299160.5);
    EXPECT_DOUBLE_EQ(AstJulianDatePrim(1582, 10, 4, 0), 2299159.5);
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(AstJulianDatePrim(2001, month, 1, 86400), -2147483647.0) << month;
    EXPECT_EQ(AstJulianDatePrim(2001, 2, 29, 0), -2147483647.0);
    EXPECT_EQ(AstJulianDatePrim(2001, 13, 1, 0), -2147483647.0);
    EXPECT_EQ(AstJulianDatetoStDate(AstJulianDate(MaxDate), false), MaxDate);
    EXPECT_EQ(AstJulianDatetoStDate(AstJulianDate(1234) + 0.3, true), 1234);
    EXPECT_EQ(AstJulianDatetoStDate(AstJulianDate(1234) + 0.6, false), 1235);
    EXPECT_EQ(AstJulianDatetoStDate(AstJulianDate(0) - 1, false), BadDate);
    EXPECT_EQ(AstJulianDatetoStDate(AstJulianDate(MaxDate) + 1, true), BadDate);
    EXPECT_EQ(AstJulianDatetoStDate(NAN, true), BadDate);
    EXPECT_EQ(Convert2ByteDate(0), Date1900);
    EXPECT_EQ(Convert4ByteDate(Date1900 + 5), 5);
}

TEST(StDate, Times)
{
    EXPECT_EQ(HMStoStTime(25, 0, 0), 3600);
    EXPECT_EQ(HMStoStTime(23, 59, 59), 86399);
    EXPECT_EQ(HMStoStTime(0, 255, 0), 15300);
    std::uint8_t h = 9, m = 9, s = 9;
    StTimeToHMS(3723, h, m, s);
    EXPECT_TRUE(h == 1 && m == 2 && s == 3);
    StTimeToHMS(BadTime, h, m, s);
    EXPECT_TRUE(h == 0 && m == 0 && s == 0);
    StTimeToHMS(86400, h, m, s);
    EXPECT_TRUE(h == 0 && m == 0 && s == 0);
    EXPECT_TRUE(ValidTime(23, 59, 59));
    EXPECT_FALSE(ValidTime(24, 0, 0));
    EXPECT_FALSE(ValidTime(0, -1, 0));
    TimeDiff(HMStoStTime(1, 0, 0), HMStoStTime(3, 30, 15), h, m, s);
    EXPECT_TRUE(h == 2 && m == 30 && s == 15);
    EXPECT_EQ(IncTime(HMStoStTime(23, 0, 0), 2, 0, 0), HMStoStTime(1, 0, 0));
    EXPECT_EQ(DecTime(HMStoStTime(1, 0, 0), 2, 0, 0), HMStoStTime(23, 0, 0));
    EXPECT_EQ(RoundToNearestHour(HMStoStTime(23, 30, 0), false), 0);
    EXPECT_EQ(RoundToNearestHour(HMStoStTime(23, 30, 0), true), HMStoStTime(23, 0, 0));
    EXPECT_EQ(RoundToNearestHour(HMStoStTime(10, 29, 59), false), HMStoStTime(10, 0, 0));
    EXPECT_EQ(RoundToNearestMinute(HMStoStTime(23, 59, 30), false), 0);
    EXPECT_EQ(RoundToNearestMinute(HMStoStTime(10, 5, 29), false), HMStoStTime(10, 5, 0));
}

TEST(StDate, DateTimes)
{
    std::int32_t days = 0, secs = 0;
    DateTimeDiff({10, 3600}, {12, 1800}, days, secs);
    EXPECT_EQ(days, 1);
    EXPECT_EQ(secs, 84600);
    DateTimeDiff({12, 1800}, {10, 3600}, days, secs);
    EXPECT_EQ(days, 1);
    EXPECT_EQ(secs, 84600);
    TStDateTimeRec out;
    IncDateTime({10, 80000}, out, 1, 10000);
    EXPECT_EQ(out.D, 12);
    EXPECT_EQ(out.T, 3600);
    IncDateTime({10, 100}, out, 0, -(2 * 86400 + 200));
    EXPECT_EQ(out.D, 7);
    EXPECT_EQ(out.T, 86300);
    IncDateTime({MaxDate, 86000}, out, 0, 1000);
    EXPECT_EQ(out.D, BadDate);
}

TEST(StDate, PlatformDateTimes)
{
    const TStDate d = DMYtoStDate(14, 7, 2021, 0);
    const TDateTime dt = StDateToDateTime(d) + StTimeToDateTime(HMStoStTime(13, 45, 30));
    EXPECT_EQ(dt, EncodeDate(2021, 7, 14) + EncodeTime(13, 45, 30, 0));
    EXPECT_EQ(DateTimeToStDate(dt), d);
    EXPECT_EQ(DateTimeToStTime(dt), HMStoStTime(13, 45, 30));
    EXPECT_EQ(DateTimeToStDate(EncodeDate(1599, 12, 31)), BadDate);
    EXPECT_EQ(StTimeToDateTime(BadTime), 0);
    EXPECT_EQ(StDateToDateTime(MaxDate), EncodeDate(3999, 12, 31));
    EXPECT_GE(CurrentDate(), DMYtoStDate(1, 1, 2020, 0));
    EXPECT_GE(DefaultYear, 2020);
    EXPECT_TRUE(DefaultMonth >= 1 && DefaultMonth <= 12);
}
