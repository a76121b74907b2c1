#pragma once
// A month calendar on a 7 x 7 grid: a header row of weekday names and six
// week rows of day numbers. It holds one date, moves it by day, month and
// year from the mouse, the keys and the step operations, colours the weekend
// columns and reports every change through OnChange. TLocCalendar is the
// flat variant of the drop-down calendar: no border, no focus, today framed.
#include <string>

#include "foundation/dateutil.h"
#include "platform/ui/grids.h"

class TRxCalendar : public TCustomGrid {
public:
    explicit TRxCalendar(QWidget* owner);
    std::string ClassName() const override { return "TRxCalendar"; }

    TDateTime GetCalendarDate() const { return Date; }
    void SetCalendarDate(TDateTime value);
    bool IsCalendarDateStored() const { return !UseCurrentDate; }
    int GetDay() const { return DatePart(3); }
    void SetDay(int value) { SetDatePart(3, value); }
    int GetMonth() const { return DatePart(2); }
    void SetMonth(int value) { SetDatePart(2, value); }
    // Setting the year of 29 February to a year that is not a leap year
    // raises the date-encoding error and changes nothing.
    int GetYear() const { return DatePart(1); }
    void SetYear(int value) { SetDatePart(1, value); }
    bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool value) { ReadOnly = value; }
    TDayOfWeekName GetStartOfWeek() const { return StartOfWeek; }
    void SetStartOfWeek(TDayOfWeekName value);
    bool GetUseCurrentDate() const { return UseCurrentDate; }
    void SetUseCurrentDate(bool value);
    TColor GetWeekendColor() const { return WeekendColor; }
    void SetWeekendColor(TColor value);
    TDaysOfWeek GetWeekends() const { return Weekends; }
    void SetWeekends(TDaysOfWeek value);

    // Row 0: the short weekday name; rows 1-6: the day number, or empty.
    std::string DayCellText(int col, int row) const;
    int MonthLength() const;
    bool IsWeekendColumn(int col) const;
    void StepMonthBack() { ShiftMonth(-1); }
    void StepMonthForward() { ShiftMonth(1); }
    void StepYearBack() { StepYear(-1); }
    void StepYearForward() { StepYear(1); }
    virtual void RefreshGrid() { ArrangeMonth(false); }

    // The key and character handling, also for a window that passes on
    // the keys of the calendar it shows.
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Click() override;

    TNotifyEvent OnChange;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void resizeEvent(QResizeEvent* e) override;
    void Change();

private:
    int DatePart(int index) const;
    void SetDatePart(int index, int value);
    void ArrangeMonth(bool dayOnly);
    void ShiftMonth(int delta);
    void StepYear(int delta);

    TDateTime Date = 0;
    int MonthOffset = 1; // the day number column 0 of week row 1 would hold
    bool Updating = false;
    bool ReadOnly = false;
    TDayOfWeekName StartOfWeek = Mon;
    bool UseCurrentDate = true;
    TColor WeekendColor = clRed;
    TDaysOfWeek Weekends = TDaysOfWeek().set(Sun);
};

class TLocCalendar : public TRxCalendar {
public:
    explicit TLocCalendar(QWidget* owner);
    std::string ClassName() const override { return "TLocCalendar"; }

    // The property only: the widget stays enabled, as a disabled widget
    // would receive no mouse.
    bool GetEnabled() const { return EnabledProperty; }
    void SetEnabled(bool value) { EnabledProperty = value; }
    // The colour of the cells and of the header row.
    void SetCalendarColor(TColor value);
    TGridCoord PopupCellAt(int x, int y) const { return MouseCoord(x, y); }

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;

private:
    bool EnabledProperty = false;
};
