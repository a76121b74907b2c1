#include <cmath>

#include "foundation/dateutil.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/formatsettings.h"

namespace {

// Locale variables changed by a test come back afterwards.
class DateUtil : public ::testing::Test {
protected:
    void TearDown() override
    {
        DateSeparator = SavedSeparator;
        ShortDateFormat = SavedFormat;
        CenturyOffset = SavedOffset;
    }
    char SavedSeparator = DateSeparator;
    std::string SavedFormat = ShortDateFormat;
    std::uint8_t SavedOffset = CenturyOffset;
};

TDateTime D(int y, int m, int d) { return EncodeDate(static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(m), static_cast<std::uint16_t>(d)); }

} // namespace

TEST_F(DateUtil, CalendarParts)
{
    EXPECT_EQ(DaysPerMonth(2000, 2), 29);
    EXPECT_EQ(DaysPerMonth(1900, 2), 28);
    EXPECT_EQ(DaysPerMonth(2001, 4), 30);
    EXPECT_EQ(ExtractDay(D(2001, 5, 12) + 0.75), 12);
    EXPECT_EQ(ExtractMonth(D(2001, 5, 12)), 5);
    EXPECT_EQ(ExtractYear(D(2001, 5, 12)), 2001);
    EXPECT_EQ(CutTime(D(2001, 5, 12) + 0.75), D(2001, 5, 12));
    EXPECT_TRUE(ValidDate(D(9999, 12, 31)));
    EXPECT_TRUE(ValidDate(0));
    EXPECT_FALSE(ValidDate(D(9999, 12, 31) + 1));
    EXPECT_FALSE(ValidDate(-700000));
    EXPECT_FALSE(ValidDate(NAN));
    const TDateTime next = FirstDayOfNextMonth();
    const TDateTime prevFirst = FirstDayOfPrevMonth();
    EXPECT_EQ(ExtractDay(next), 1);
    EXPECT_EQ(ExtractDay(prevFirst), 1);
    EXPECT_EQ(LastDayOfPrevMonth() + 1, CutTime(Date()) - ExtractDay(Date()) + 1);
    EXPECT_GT(next, Date());
    EXPECT_LT(prevFirst, Date());
}

TEST_F(DateUtil, Increments)
{
    EXPECT_EQ(IncDate(D(2001, 1, 31), 0, 1, 0), D(2001, 2, 28));
    EXPECT_EQ(IncDate(D(2000, 1, 31), 0, 1, 0), D(2000, 2, 29));
    EXPECT_EQ(IncDate(D(2001, 3, 15) + 0.25, 0, -3, 0), D(2000, 12, 15) + 0.25);
    EXPECT_EQ(IncMonth(D(2001, 3, 31), -1), D(2001, 2, 28));
    EXPECT_EQ(IncMonth(D(2001, 3, 31), -15), D(1999, 12, 31));
    EXPECT_EQ(IncYear(D(2000, 2, 29), 1), D(2001, 2, 28));
    EXPECT_EQ(IncDay(D(2001, 3, 31), 1), D(2001, 4, 1));
    EXPECT_NEAR(IncTime(0.5, -13, 0, 0, 0), 23.0 / 24, 1e-9);
    EXPECT_NEAR(IncHour(0.5, 30), 1.75, 1e-9);
    EXPECT_NEAR(IncMinute(0, 90), 1.5 / 24, 1e-12);
    EXPECT_NEAR(IncSecond(0, 1), 1 / SecsPerDay, 1e-12);
    EXPECT_NEAR(IncMSec(0, 1), 1 / MSecsPerDay, 1e-15);
}

TEST_F(DateUtil, Differences)
{
    std::uint16_t d = 0, m = 0, y = 0;
    DateDiff(D(2000, 1, 31), D(2001, 1, 1), d, m, y);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(m, 11);
    EXPECT_EQ(d, 1);
    DateDiff(D(2001, 1, 1), D(2000, 1, 31), d, m, y);
    EXPECT_TRUE(y == 0 && m == 11 && d == 1);
    DateDiff(D(2000, 5, 20), D(2003, 5, 10), d, m, y);
    EXPECT_TRUE(y == 2 && m == 11 && d == 21);
    struct TCase {
        int Days;
        double Extra;
    };
    for (const TCase c : {TCase{0, 0}, {1, 0}, {2, 0.25}, {6, 0.25}, {7, 0.5}, {14, 0.5}, {15, 0.75}, {20, 0.75},
                          {21, 1.0}})
        EXPECT_DOUBLE_EQ(MonthsBetween(D(2001, 1, 1), D(2002, 3, 1 + c.Days)), 14 + c.Extra) << c.Days;
    EXPECT_EQ(DaysBetween(D(2001, 1, 1), D(2001, 1, 1)), 1);
    EXPECT_EQ(DaysBetween(D(2001, 1, 2), D(2001, 1, 1)), 0);
    EXPECT_EQ(DaysBetween(D(2001, 1, 3), D(2001, 1, 1)), 0);
    EXPECT_EQ(DaysBetween(D(2001, 1, 1) + 0.9, D(2001, 1, 3)), 3);
    EXPECT_EQ(DaysInPeriod(D(2001, 1, 3), D(2001, 1, 1)), 3);
    EXPECT_EQ(DaysInPeriod(D(2001, 1, 3), 1e9), 0);
}

TEST_F(DateUtil, DateOrderAndDefaultFormats)
{
    EXPECT_EQ(GetDateOrder("yyyy-mm-dd"), doYMD);
    EXPECT_EQ(GetDateOrder(""), doDMY);
    EXPECT_EQ(GetDateOrder("MM/dd/yy"), doMDY);
    EXPECT_EQ(GetDateOrder("d.M.yyyy"), doDMY);
    EXPECT_EQ(GetDateOrder("ee/MM/dd"), doYMD);
    EXPECT_TRUE(FourDigitYear); // the fixed default short format shows four digits
    ShortDateFormat = "dd.MM.yy";
    EXPECT_EQ(DefDateFormat(true), "DD/MM/YYYY");
    EXPECT_EQ(DefDateFormat(false), "DD/MM/YY");
    EXPECT_EQ(DefDateMask('_', false), "!99/99/99;1;_");
    EXPECT_EQ(DefDateMask(' ', true), "!99/99/9999;1; ");
    ShortDateFormat = "yyyy-MM-dd";
    EXPECT_EQ(DefDateFormat(false), "YY/MM/DD");
    EXPECT_EQ(DefDateMask('_', true), "!9999/99/99;1;_");
    ShortDateFormat = "M/d/yyyy";
    EXPECT_EQ(DefDateFormat(true), "MM/DD/YYYY");
}

TEST_F(DateUtil, MonthNames)
{
    EXPECT_EQ(MonthFromName("march", 3), 3);
    EXPECT_EQ(MonthFromName("JUNE", 4), 6);
    EXPECT_EQ(MonthFromName("Ju", 2), 6);
    EXPECT_EQ(MonthFromName("", 3), 0);
    EXPECT_EQ(MonthFromName("xyz", 3), 0);
}

TEST_F(DateUtil, TwoDigitYearsFollowTheCenturyOffset)
{
    const int now = CurrentYear();
    for (const int offset : {60, 0, 99}) {
        CenturyOffset = static_cast<std::uint8_t>(offset);
        for (int yy = 0; yy < 100; ++yy) {
            const std::string text = "1/1/" + std::string(yy < 10 ? "0" : "") + std::to_string(yy);
            const int year = ExtractYear(StrToDateFmt("MM/DD/YYYY", text));
            EXPECT_EQ(year % 100, yy);
            if (offset > 0) {
                EXPECT_GE(year, now - offset) << text;
                EXPECT_LT(year, now - offset + 100) << text;
            } else {
                EXPECT_EQ(year / 100, now / 100) << text;
            }
        }
    }
}

TEST_F(DateUtil, ReadingDates)
{
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", "12/05/2001"), D(2001, 5, 12));
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", "12/ 5/2001"), D(2001, 5, 12));
    EXPECT_EQ(StrToDateFmt("MM/DD/YYYY", "05/12/2001"), D(2001, 5, 12));
    EXPECT_EQ(StrToDateFmt("YYYY/MM/DD", "2001/05/12"), D(2001, 5, 12));
    EXPECT_EQ(StrToDateFmt("DD-MMM-YYYY", "12-May-2001"), D(2001, 5, 12));
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", ""), NullDate);
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", " 3 / 4 / 2005 "), D(2005, 4, 3));
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "31/12/1999 trailing"), EConvertError);
}

TEST_F(DateUtil, ReadingFreeFormText)
{
    DateSeparator = '.';
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", "12.5.2001"), D(2001, 5, 12));
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", "12.5"), D(CurrentYear(), 5, 12));
    EXPECT_EQ(StrToDateFmt("DD/MM/YYYY", "12.5.2001. "), D(2001, 5, 12));
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "12.5."), EConvertError);
    EXPECT_EQ(StrToDateFmt("MM/DD/YYYY", "5.12"), D(CurrentYear(), 5, 12));
    // Longer than the format: read free-form only.
    EXPECT_EQ(StrToDateFmt("DD/MM/YY", "12.05.2001  "), D(2001, 5, 12));
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "12.123456.2001"), EConvertError);
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "12/5/2001"), EConvertError);
}

TEST_F(DateUtil, BadDatesRaiseOrFallBack)
{
    try {
        StrToDateFmt("DD/MM/YYYY", "31/02/2001");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "''31/02/2001'' is not a valid date");
    }
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "abc"), EConvertError);
    EXPECT_THROW(StrToDateFmt("DD/MM/YYYY", "1/"), EConvertError);
    EXPECT_EQ(StrToDateFmtDef("DD/MM/YYYY", "abc", D(2001, 1, 2) + 0.5), D(2001, 1, 2));
    ShortDateFormat = "MM/dd/yyyy";
    EXPECT_EQ(StrToDateDef("05/12/2001", 0), D(2001, 5, 12));
    EXPECT_EQ(StrToDateDef("13/13/2001", 7.25), 7);
}

TEST_F(DateUtil, LongDates)
{
    EXPECT_EQ(FormatLongDate(D(2001, 5, 12)), "Saturday, May 12, 2001");
    EXPECT_EQ(FormatLongDateTime(D(2001, 5, 12) + 0.5), "Saturday, May 12, 2001 12:00:00");
    EXPECT_EQ(FormatLongDateTime(NullDate), "");
}
