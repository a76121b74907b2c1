#include "controls/rxcalendar.h"

#include <QFrame>
#include <QScopedValueRollback>
#include <algorithm>

#include "platform/rtl/formatsettings.h"

namespace {

TDateTime Today() { return CutTime(Now()); }

} // namespace

// ------------------------------------------------------------ TRxCalendar

TRxCalendar::TRxCalendar(QWidget* owner) : TCustomGrid(owner)
{
    SetColCount(7);
    SetRowCount(7);
    SetFixedCols(0);
    SetFixedRows(1);
    SetScrollBars(ssNone);
    SetOptions((GetOptions() & ~goRangeSelect) | goDrawFocusSelected);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    Date = Today();
    RefreshGrid();
}

void TRxCalendar::SetCalendarDate(TDateTime value)
{
    if (value == Date)
        return;
    Date = value;
    RefreshGrid();
    Change();
}

void TRxCalendar::SetStartOfWeek(TDayOfWeekName value)
{
    if (value == StartOfWeek)
        return;
    StartOfWeek = value;
    RefreshGrid();
}

void TRxCalendar::SetUseCurrentDate(bool value)
{
    if (value == UseCurrentDate)
        return;
    UseCurrentDate = value;
    if (!value)
        return;
    Date = Today(); // following today is no change of the user's date
    RefreshGrid();
}

void TRxCalendar::SetWeekendColor(TColor value)
{
    if (value == WeekendColor)
        return;
    WeekendColor = value;
    Invalidate();
    viewport()->update();
}

void TRxCalendar::SetWeekends(TDaysOfWeek value)
{
    if (value == Weekends)
        return;
    Weekends = value;
    RefreshGrid();
}

std::string TRxCalendar::DayCellText(int col, int row) const
{
    if (row == 0)
        return ShortDayNames[(col + StartOfWeek) % 7];
    const int day = MonthOffset + col + 7 * (row - 1);
    if (day < 1 || day > MonthLength())
        return {};
    return std::to_string(day);
}

int TRxCalendar::MonthLength() const { return DaysPerMonth(DatePart(1), DatePart(2)); }

bool TRxCalendar::IsWeekendColumn(int col) const { return Weekends.test(static_cast<size_t>((col + StartOfWeek) % 7)); }

int TRxCalendar::DatePart(int index) const
{
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    return index == 1 ? year : index == 2 ? month : day;
}

void TRxCalendar::SetDatePart(int index, int value)
{
    if (value < 1)
        return;
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    switch (index) {
    case 1:
        if (value == year)
            return;
        year = static_cast<std::uint16_t>(value);
        break;
    case 2:
        if (value > 12 || value == month)
            return;
        month = static_cast<std::uint16_t>(value);
        day = std::min<std::uint16_t>(day, DaysPerMonth(year, month));
        break;
    default:
        if (value > MonthLength() || value == day)
            return;
        day = static_cast<std::uint16_t>(value);
        break;
    }
    Date = EncodeDate(year, month, day);
    UseCurrentDate = false;
    ArrangeMonth(index == 3);
    Change();
}

void TRxCalendar::ArrangeMonth(bool dayOnly)
{
    const QScopedValueRollback<bool> updating(Updating, true);
    std::uint16_t year = 0, month = 0, day = 0, weekDay = 0;
    DecodeDateFully(EncodeDate(static_cast<std::uint16_t>(DatePart(1)), static_cast<std::uint16_t>(DatePart(2)), 1),
                    year, month, day, weekDay);
    MonthOffset = 2 - ((weekDay - StartOfWeek + 7) % 7);
    if (MonthOffset == 2)
        MonthOffset = -5; // the 1st never opens on a blank week row
    const int d = DatePart(3);
    MoveCurrent((d - MonthOffset) % 7, (d - MonthOffset) / 7 + 1);
    if (dayOnly)
        viewport()->repaint();
    else
        InvalidateGrid();
}

void TRxCalendar::ShiftMonth(int delta)
{
    const int day = DatePart(3);
    std::uint16_t year = static_cast<std::uint16_t>(DatePart(1));
    std::uint16_t month = static_cast<std::uint16_t>(DatePart(2));
    const TDateTime edge = delta > 0 ? EncodeDate(year, month, DaysPerMonth(year, month)) : EncodeDate(year, month, 1);
    std::uint16_t ignored = 0;
    DecodeDate(edge + delta, year, month, ignored);
    const int length = DaysPerMonth(year, month);
    SetCalendarDate(EncodeDate(year, month, static_cast<std::uint16_t>(day < length ? day : length)));
}

void TRxCalendar::StepYear(int delta)
{
    if (IsLeapYear(static_cast<std::uint16_t>(DatePart(1))) && DatePart(2) == 2 && DatePart(3) == 29)
        SetDay(28);
    SetYear(DatePart(1) + delta);
}

bool TRxCalendar::SelectCell(int col, int row)
{
    if (!Updating && ReadOnly)
        return false;
    return TCustomGrid::SelectCell(col, row) && !DayCellText(col, row).empty();
}

void TRxCalendar::Click()
{
    TCustomGrid::Click();
    const std::string text = DayCellText(GetCol(), GetRow());
    if (!text.empty())
        SetDay(std::stoi(text));
}

void TRxCalendar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomGrid::MouseDown(button, shift, x, y);
    // A press on a cell focuses it, and focusing a cell is a click.
    if (State == gsSelecting)
        Click();
}

void TRxCalendar::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if ((shift & (ssShift | ssCtrl | ssAlt)) == 0) {
        switch (key) {
        case VK_LEFT:
        case VK_SUBTRACT:
            if (GetDay() > 1)
                SetDay(GetDay() - 1);
            else
                SetCalendarDate(GetCalendarDate() - 1);
            key = 0;
            return;
        case VK_RIGHT:
        case VK_ADD:
            if (GetDay() < MonthLength())
                SetDay(GetDay() + 1);
            else
                SetCalendarDate(GetCalendarDate() + 1);
            key = 0;
            return;
        default: break;
        }
    }
    TCustomGrid::KeyDown(key, shift);
    if (key == 0)
        Click(); // the grid moved its current cell
}

void TRxCalendar::KeyPress(char& key)
{
    if (key == 'T' || key == 't') {
        SetCalendarDate(Today());
        key = 0;
    }
    TCustomGrid::KeyPress(key);
}

void TRxCalendar::resizeEvent(QResizeEvent* e)
{
    TCustomGrid::resizeEvent(e);
    // The grid keeps room for its lines whether it draws them or not.
    const int lines = 6 * GetGridLineWidth();
    SetDefaultColWidth((viewport()->width() - lines) / 7);
    SetDefaultRowHeight((viewport()->height() - lines) / 7);
    // Without scroll bars the whole month shows: a cell scrolled into view
    // while the grid was smaller must not leave it scrolled.
    SetLeftCol(0);
    SetTopRow(1);
}

void TRxCalendar::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    TCanvas& canvas = Canvas();
    const std::string text = DayCellText(col, row);
    if (IsWeekendColumn(col) && !(state & gdSelected))
        canvas.Font.SetColor(WeekendColor);
    const int x = rect.Left + (rect.Width() - canvas.TextWidth(text)) / 2;
    const int y = rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
    canvas.TextRect(rect, x, y, text);
}

void TRxCalendar::Change()
{
    if (OnChange)
        OnChange(this);
}

// ------------------------------------------------------------ TLocCalendar

TLocCalendar::TLocCalendar(QWidget* owner) : TRxCalendar(owner)
{
    setFrameStyle(QFrame::NoFrame);
    SetCtl3D(false);
    SetCalendarDate(CutTime(Now()));
    SetUseCurrentDate(false);
    SetCalendarColor(clBtnFace);
    SetOptions(goFixedHorzLine);
    setFocusPolicy(Qt::NoFocus);
}

void TLocCalendar::SetCalendarColor(TColor value)
{
    SetColor(value);
    SetFixedColor(value);
}

void TLocCalendar::DrawCell(int col, int row, const TRect& rect, TGridDrawState state)
{
    TRxCalendar::DrawCell(col, row, rect, state);
    if (row == 0)
        return;
    const std::string text = DayCellText(col, row);
    if (text.empty())
        return;
    std::uint16_t year = 0, month = 0, day = 0;
    DecodeDate(CutTime(Now()), year, month, day);
    if (GetYear() != year || GetMonth() != month || std::stoi(text) != day)
        return;
    TRect frame = rect;
    Canvas().Frame3D(frame, clBtnShadow, clBtnHighlight, 1); // sunken
}
