// The month calendar grid: the layout of a month, moving the date by keys,
// clicks and steps, ReadOnly, the change event and the weekend colour.
#include "controls/rxcalendar.h"
#include "controlstest.h"
#include "platform/rtl/exception.h"

namespace {

class TRxCalendarTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Calendar = new TRxCalendar(Host.get());
        Calendar->setGeometry(10, 10, 220, 150);
        Calendar->OnChange = [this](TObject*) { ++Changes; };
        ShowHost();
        Calendar->setFocus();
    }
    QPoint CellCentre(int col, int row) const
    {
        const TRect r = Calendar->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // The cell that shows the day.
    TGridCoord CellOf(int day) const
    {
        for (int row = 1; row < 7; ++row)
            for (int col = 0; col < 7; ++col)
                if (Calendar->DayCellText(col, row) == std::to_string(day))
                    return {col, row};
        return {-1, -1};
    }
    void Click(TGridCoord cell) { QTest::mouseClick(Calendar->viewport(), Qt::LeftButton, {}, CellCentre(cell.X, cell.Y)); }

    TRxCalendar* Calendar = nullptr;
    int Changes = 0;
};

TEST_F(TRxCalendarTest, TheFirstDayFallsInTheColumnOfItsWeekday)
{
    const struct {
        TDayOfWeekName Start;
        TDateTime Date;
        int FirstColumn;
    } cases[] = {
        {Mon, EncodeDate(2025, 6, 15), 6}, // a Sunday: the last column, no blank week row
        {Mon, EncodeDate(2025, 9, 10), 0}, // a Monday
        {Sun, EncodeDate(2025, 6, 3), 0},
        {Sun, EncodeDate(2024, 2, 29), 4}, // a Thursday
    };
    for (const auto& c : cases) {
        Calendar->SetStartOfWeek(c.Start);
        Calendar->SetCalendarDate(c.Date);
        EXPECT_EQ(CellOf(1).X, c.FirstColumn) << c.Date;
        EXPECT_EQ(CellOf(1).Y, 1) << c.Date;
        EXPECT_EQ(Calendar->DayCellText(0, 0), c.Start == Mon ? "Mon" : "Sun");
        EXPECT_EQ(Calendar->GetCol(), CellOf(Calendar->GetDay()).X);
        EXPECT_EQ(Calendar->GetRow(), CellOf(Calendar->GetDay()).Y);
    }
}

TEST_F(TRxCalendarTest, LeftAndRightCrossTheMonthsEdges)
{
    const struct {
        TDateTime From;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        TDateTime To;
    } cases[] = {
        {EncodeDate(2024, 3, 1), Qt::Key_Left, {}, EncodeDate(2024, 2, 29)},
        {EncodeDate(2025, 1, 1), Qt::Key_Minus, Qt::KeypadModifier, EncodeDate(2024, 12, 31)},
        {EncodeDate(2024, 12, 31), Qt::Key_Right, {}, EncodeDate(2025, 1, 1)},
        {EncodeDate(2024, 4, 30), Qt::Key_Plus, Qt::KeypadModifier, EncodeDate(2024, 5, 1)},
        {EncodeDate(2024, 4, 10), Qt::Key_Left, {}, EncodeDate(2024, 4, 9)},
    };
    for (const auto& c : cases) {
        Calendar->SetCalendarDate(c.From);
        QTest::keyClick(Calendar, c.Key, c.Modifiers);
        EXPECT_EQ(Calendar->GetCalendarDate(), c.To) << c.From;
        EXPECT_EQ(Calendar->DayCellText(Calendar->GetCol(), Calendar->GetRow()), std::to_string(Calendar->GetDay()));
    }
}

TEST_F(TRxCalendarTest, StepsKeepTheDayWithinTheNewMonth)
{
    const auto monthForward = [](TRxCalendar& c) { c.StepMonthForward(); };
    const auto monthBack = [](TRxCalendar& c) { c.StepMonthBack(); };
    const auto yearForward = [](TRxCalendar& c) { c.StepYearForward(); };
    const auto yearBack = [](TRxCalendar& c) { c.StepYearBack(); };
    const struct {
        TDateTime From;
        std::function<void(TRxCalendar&)> Step;
        TDateTime To;
    } cases[] = {
        {EncodeDate(2023, 1, 31), monthForward, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 1, 31), monthForward, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 3, 31), monthBack, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 12, 15), monthForward, EncodeDate(2025, 1, 15)},
        {EncodeDate(2024, 2, 29), yearForward, EncodeDate(2025, 2, 28)},
        {EncodeDate(2024, 2, 29), yearBack, EncodeDate(2023, 2, 28)},
    };
    for (const auto& c : cases) {
        Calendar->SetCalendarDate(c.From);
        c.Step(*Calendar);
        EXPECT_EQ(Calendar->GetCalendarDate(), c.To) << c.From;
    }
}

TEST_F(TRxCalendarTest, OutOfRangeDatePartsAreIgnoredAndAnImpossibleYearRaises)
{
    Calendar->SetCalendarDate(EncodeDate(2024, 2, 29));
    Changes = 0;
    Calendar->SetDay(0);
    Calendar->SetDay(30);
    Calendar->SetMonth(13);
    Calendar->SetYear(0);
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2024, 2, 29));
    EXPECT_THROW(Calendar->SetYear(2023), EConvertError);
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(Changes, 0);
    Calendar->SetMonth(4); // April has 30 days
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2024, 4, 29));
}

TEST_F(TRxCalendarTest, ClickingADayChoosesItAndABlankCellChangesNothing)
{
    Calendar->SetCalendarDate(EncodeDate(2025, 6, 15)); // 1 June in the last column
    Changes = 0;
    Click({0, 1});
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2025, 6, 15));
    EXPECT_EQ(Changes, 0);
    Click(CellOf(20));
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2025, 6, 20));
    EXPECT_EQ(Changes, 1);
    QTest::keyClick(Calendar, Qt::Key_Down); // the grid's own move, a week on
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2025, 6, 27));
}

TEST_F(TRxCalendarTest, ReadOnlyBlocksCellSelectionOnly)
{
    Calendar->SetCalendarDate(EncodeDate(2025, 6, 15));
    Calendar->SetReadOnly(true);
    Click(CellOf(20));
    QTest::keyClick(Calendar, Qt::Key_Down);
    QTest::keyClick(Calendar, Qt::Key_PageUp);
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2025, 6, 15));

    QTest::keyClick(Calendar, Qt::Key_Right);
    QTest::keyClick(Calendar, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2025, 6, 17));
    QTest::keyClick(Calendar, Qt::Key_Left);
    QTest::keyClick(Calendar, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2025, 6, 15));
    EXPECT_EQ(Calendar->DayCellText(Calendar->GetCol(), Calendar->GetRow()), "15");
    Calendar->StepMonthForward();
    Calendar->StepYearForward();
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2026, 7, 15));
    QTest::keyClick(Calendar, 't');
    EXPECT_EQ(Calendar->GetCalendarDate(), CutTime(Now()));
    Calendar->SetCalendarDate(EncodeDate(2020, 1, 2));
    EXPECT_EQ(Calendar->GetCalendarDate(), EncodeDate(2020, 1, 2));
}

TEST_F(TRxCalendarTest, FollowingTodayIsNoChangeButSettingTheDateIs)
{
    EXPECT_TRUE(Calendar->GetUseCurrentDate());
    EXPECT_FALSE(Calendar->IsCalendarDateStored());
    Calendar->SetCalendarDate(EncodeDate(2020, 5, 5));
    EXPECT_EQ(Changes, 1);
    Calendar->SetDay(6);
    EXPECT_FALSE(Calendar->GetUseCurrentDate());
    EXPECT_EQ(Changes, 2);
    Calendar->SetUseCurrentDate(true);
    EXPECT_EQ(Calendar->GetCalendarDate(), CutTime(Now()));
    EXPECT_EQ(Changes, 2);
}

TEST_F(TRxCalendarTest, WeekendHeadersAreDrawnInTheWeekendColour)
{
    Calendar->SetWeekendColor(clBlue);
    Calendar->SetCalendarDate(EncodeDate(2025, 6, 18));
    auto bluePixels = [this](int col) {
        const QImage image = Calendar->viewport()->grab().toImage();
        const TRect r = Calendar->CellRect(col, 0);
        int count = 0;
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1; x < r.Right - 1; ++x)
                count += PixelAt(image, x, y) == clBlue;
        return count;
    };
    EXPECT_GT(bluePixels(6), 0); // Sunday, with Monday first
    EXPECT_EQ(bluePixels(0), 0);
    Calendar->SetWeekends(TDaysOfWeek().set(Mon));
    EXPECT_GT(bluePixels(0), 0);
    EXPECT_EQ(bluePixels(6), 0);
}

} // namespace
