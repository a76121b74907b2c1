#pragma once
// The drop-down calendar of the date edit, the modal date dialog and the
// routines that make and set them up. Both show a calendar under a title
// line with the month and year and four repeating buttons: previous year,
// previous month, next month, next year.
#include <QDialog>
#include <QPoint>
#include <array>
#include <memory>
#include <string>

#include "controls/rxcalendar.h"
#include "controls/rxspeedbutton.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/variant.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/popupwindow.h"

class QFrame;
class QLabel;
class QPushButton;

// The button texts and the dialog's caption.
inline const std::string SPrevMonth = "Previous Month|";
inline const std::string SPrevYear = "Previous Year|";
inline const std::string SNextMonth = "Next Month|";
inline const std::string SNextYear = "Next Year|";
inline const std::string SDateDlgTitle = "Select a Date";

// The popup's size before its minimums (180 x 120) apply.
inline QPoint PopupCalendarSize(187, 124);

// The message-box font.
void ApplyMessageFont(QWidget& widget);
// A date from a variant: a number as it is, a text read in the locale's
// date order. Raises EConvertError when it is neither.
TDateTime VarToDateTime(const Variant& value);

// A navigation button: holding it repeats its step.
class TRxTimerSpeedButton : public TRxSpeedButton {
public:
    explicit TRxTimerSpeedButton(QWidget* owner);
    std::string ClassName() const override { return "TRxTimerSpeedButton"; }
};

// The navigation buttons in the order previous year, previous month, next
// month, next year.
using TNavButtons = std::array<TRxTimerSpeedButton*, 4>;

class TPopupCalendar : public TPopupWindow {
public:
    explicit TPopupCalendar(QWidget* owner);
    std::string ClassName() const override { return "TPopupCalendar"; }

    Variant GetValue() override;
    // An empty, null or unreadable value (also an empty date mask) shows today.
    void SetValue(const Variant& value) override;
    TLocCalendar* Calendar() const { return FCalendar; }
    QLabel* TitleLabel() const { return FTitleLabel; }
    const TNavButtons& Buttons() const { return FButtons; }
    bool GetFourDigitYear() const { return FourDigitYear; }
    void SetFourDigitYear(bool value) { FourDigitYear = value; }
    TColor GetColor() const { return Color; }
    void SetColor(TColor value);
    // Also the keys an edit passes on while the calendar shows.
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void RefreshPopupTitle();
    void PopupCellReleased(TMouseButton button, TShiftState shift, int x, int y);
    void PlaceTitle();

    TLocCalendar* FCalendar = nullptr;
    QLabel* FTitleLabel = nullptr;
    QFrame* TitlePanel = nullptr;
    bool FourDigitYear = false;
    TNavButtons FButtons{};
    TColor Color = clBtnFace;
};

class TSelectDateDlg : public TForm<QDialog> {
public:
    TSelectDateDlg();
    std::string ClassName() const override { return "TSelectDateDlg"; }

    // The null date means today; a date the calendar refuses gives today.
    void PresetDate(TDateTime date);
    TDateTime ChosenDate() const { return Calendar->GetCalendarDate(); }

    TRxCalendar* Calendar = nullptr;
    QLabel* TitleLabel = nullptr;
    TNavButtons Buttons{};
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void PrevMonthBtnClick() { Calendar->StepMonthBack(); }
    void NextMonthBtnClick() { Calendar->StepMonthForward(); }
    void PrevYearBtnClick() { Calendar->StepYearBack(); }
    void NextYearBtnClick() { Calendar->StepYearForward(); }
    void CalendarChange();
    void CalendarDblClick() { done(mrOk); }
    void TopPanelDblClick() { PresetDate(CutTime(Now())); }
    void FormKeyDown(std::uint16_t& key, TShiftState shift);

protected:
    // The form sees the keys of its controls first.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// A drop-down calendar for the owner; the owner (a widget) owns it. The
// direction is applied only when the screen is not at 96 pixels per inch.
TPopupCalendar* CreatePopupCalendar(QWidget* owner, Qt::LayoutDirection direction);
// Only for a TPopupCalendar. Hint lines 0-3 replace the buttons' hints in
// button order; empty lines keep the built-in ones.
void SetupPopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends, TColor weekendColor,
                        const TStrings* hints, bool fourDigitYear);
// The modal date dialog; true with the chosen date on OK.
bool SelectDate(TDateTime& date, const std::string& caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                TColor weekendColor, const TStrings* hints);
// The same over a text in the locale's short date format.
bool SelectDateStr(std::string& text, const std::string& caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                   TColor weekendColor, const TStrings* hints);
// The dialog without caption or border icons, under the edit (above it near
// the screen's bottom), right edges aligned.
bool PopupDate(TDateTime& date, QWidget* edit);
// A dialog owned by the caller; a caption replaces the title.
std::unique_ptr<TSelectDateDlg> MakeDateDialog(const std::string& caption);
