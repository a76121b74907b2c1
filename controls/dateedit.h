#pragma once
// The date edit: a combo edit for one date whose text is held in a mask of
// the locale's date order. Its button opens the drop-down calendar or the
// modal date dialog; +, -, T and the cursor keys change the date. It follows
// changes of the locale's date format while its main window reports them.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "controls/pickdate.h"
#include "controls/tooledit.h"
#include "platform/rtl/stringlist.h"

enum TCalendarStyle { csPopup, csDialog };
enum TYearDigits { dyDefault, dyFour, dyTwo };

// The control, the date and the action flag, both by reference.
using TExecDateDialog = std::function<void(TObject* sender, TDateTime& date, bool& action)>;

class TCustomDateEdit : public TCustomComboEdit {
public:
    explicit TCustomDateEdit(QWidget* owner);
    ~TCustomDateEdit() override;
    std::string ClassName() const override { return "TCustomDateEdit"; }

    // An unreadable text reads as the default date: today with
    // DefaultToday, else the null date.
    TDateTime GetDate() const;
    // An invalid or null date gives the default date; the null date empties
    // the text.
    void SetDate(TDateTime value);
    virtual void ApplyDate(TDateTime value);
    // The date format and the mask of the current settings, the date kept.
    virtual void UpdateMask();
    const std::string& GetDateFormat() const { return DateFormat; }

    char GetBlanksChar() const { return BlanksChar; }
    void SetBlanksChar(char value);
    const TStringList& GetCalendarHints() const { return CalendarHints; }
    void SetCalendarHints(const TStrings& value);
    TCalendarStyle GetCalendarStyle() const { return GetPopup() ? csPopup : csDialog; }
    void SetCalendarStyle(TCalendarStyle value);
    bool GetCheckOnExit() const { return CheckOnExit; }
    void SetCheckOnExit(bool value) { CheckOnExit = value; }
    bool GetDefaultToday() const { return DefaultToday; }
    void SetDefaultToday(bool value) { DefaultToday = value; }
    const std::string& GetDialogTitle() const { return DialogTitle; }
    void SetDialogTitle(const std::string& value) { DialogTitle = value; }
    bool IsDialogTitleStored() const { return !DialogTitle.empty() && DialogTitle != SDateDlgTitle; }
    TColor GetPopupColor() const;
    void SetPopupColor(TColor value);
    TDayOfWeekName GetStartOfWeek() const { return StartOfWeek; }
    void SetStartOfWeek(TDayOfWeekName value);
    TDaysOfWeek GetWeekends() const { return Weekends; }
    void SetWeekends(TDaysOfWeek value);
    TColor GetWeekendColor() const { return WeekendColor; }
    void SetWeekendColor(TColor value);
    TYearDigits GetYearDigits() const { return YearDigits; }
    void SetYearDigits(TYearDigits value);
    // Whether the text holds more than blanks, separators and BlanksChar.
    bool IsTextStored() const { return !TextIsEmpty(); }

    TExecDateDialog OnAcceptDate;

protected:
    const TBitmap* GetDefaultBitmap() const override;
    bool AcceptPopup(Variant& value) override;
    void AcceptValue(const Variant& value) override;
    void SetPopupValue(const Variant& value) override;
    void ButtonClick() override;
    void Change() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void focusOutEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FourDigits() const;
    bool TextIsEmpty() const;
    TDateTime DefaultDate() const;
    void CreatePopup();
    void SetupPopup();
    void HintsChanged();
    void CheckText();
    void SetHook(bool on);

    std::string DialogTitle = SDateDlgTitle;
    bool DefaultToday = false;
    QPointer<QWidget> HookedWindow; // the main window whose events we watch
    TColor PopupColor = clBtnFace;
    bool CheckOnExit = false;
    char BlanksChar = ' ';
    TStringList CalendarHints;
    TDayOfWeekName StartOfWeek = Mon;
    TDaysOfWeek Weekends = TDaysOfWeek().set(Sun);
    TColor WeekendColor = clRed;
    TYearDigits YearDigits = dyDefault;
    std::string DateFormat;
    bool Formatting = false;
};

class TDateEdit : public TCustomDateEdit {
public:
    explicit TDateEdit(QWidget* owner);
    std::string ClassName() const override { return "TDateEdit"; }
};

// Every date edit on the screen's forms takes the locale's format again.
void DateFormatChanged();
// The first date unless it is the null date, else the second.
TDateTime NvlDate(TDateTime date, TDateTime def);
