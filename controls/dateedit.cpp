#include "controls/dateedit.h"

#include <QFocusEvent>
#include <QScopedValueRollback>
#include <algorithm>

#include "foundation/apputils.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/application.h"
#include "platform/ui/windowhandle.h"

TDateTime NvlDate(TDateTime date, TDateTime def) { return date == NullDate ? def : date; }

void DateFormatChanged()
{
    for (QWidget* form : ScreenForms()) {
        if (auto* edit = dynamic_cast<TCustomDateEdit*>(form))
            edit->UpdateMask();
        for (QWidget* child : form->findChildren<QWidget*>())
            if (auto* edit = dynamic_cast<TCustomDateEdit*>(child))
                edit->UpdateMask();
    }
}

// ------------------------------------------------------------ TCustomDateEdit

TCustomDateEdit::TCustomDateEdit(QWidget* owner) : TCustomComboEdit(owner)
{
    DefNumGlyphs = 2;
    CalendarHints.OnChange = [this](TStringList*) { HintsChanged(); };
    Creating = true;
    DateFormat = DefDateFormat(FourDigits());
    CreatePopup();
    SetGlyphKind(gkDefault);
    Creating = false;
}

TCustomDateEdit::~TCustomDateEdit()
{
    SetHook(false);
    if (TPopupWindow* popup = GetPopup())
        popup->OnCloseUp = nullptr;
    CalendarHints.OnChange = nullptr;
}

void TCustomDateEdit::CreatePopup()
{
    TPopupCalendar* popup = CreatePopupCalendar(this, layoutDirection());
    SetPopup(popup);
    popup->SetColor(PopupColor);
}

const TBitmap* TCustomDateEdit::GetDefaultBitmap() const
{
    static const TBitmap* const glyph = SharedControlBitmap("DEDITBMP");
    return glyph;
}

bool TCustomDateEdit::FourDigits() const
{
    return YearDigits == dyFour || (YearDigits == dyDefault && FourDigitYear);
}

TDateTime TCustomDateEdit::DefaultDate() const { return DefaultToday ? Date() : NullDate; }

TDateTime TCustomDateEdit::GetDate() const { return StrToDateFmtDef(DateFormat, GetText(), DefaultDate()); }

void TCustomDateEdit::SetDate(TDateTime value)
{
    if (!ValidDate(value) || value == NullDate)
        value = DefaultDate();
    const TDateTime old = GetDate();
    SetText(value == NullDate ? std::string() : FormatDateTime(DateFormat, value));
    SetModified(GetDate() != old);
}

void TCustomDateEdit::ApplyDate(TDateTime value)
{
    SetDate(value);
    SelectAll();
}

void TCustomDateEdit::UpdateMask()
{
    const TDateTime date = GetDate();
    const std::string oldFormat = DateFormat;
    DateFormat = DefDateFormat(FourDigits()).substr(0, 10);
    const std::string mask = DefDateMask(BlanksChar, FourDigits());
    if (mask != GetEditMask() || DateFormat != oldFormat) {
        SetEditMask({});
        SetEditMask(mask);
    }
    SetupPopup();
    SetDate(date);
}

void TCustomDateEdit::SetBlanksChar(char value)
{
    if (static_cast<unsigned char>(value) < ' ')
        value = ' ';
    if (value == BlanksChar)
        return;
    BlanksChar = value;
    UpdateMask();
}

void TCustomDateEdit::SetYearDigits(TYearDigits value)
{
    if (value == YearDigits)
        return;
    YearDigits = value;
    UpdateMask();
}

void TCustomDateEdit::SetStartOfWeek(TDayOfWeekName value)
{
    if (value == StartOfWeek)
        return;
    StartOfWeek = value;
    SetupPopup();
}

void TCustomDateEdit::SetWeekends(TDaysOfWeek value)
{
    if (value == Weekends)
        return;
    Weekends = value;
    SetupPopup();
}

void TCustomDateEdit::SetWeekendColor(TColor value)
{
    if (value == WeekendColor)
        return;
    WeekendColor = value;
    SetupPopup();
}

void TCustomDateEdit::SetCalendarHints(const TStrings& value) { CalendarHints.Assign(value); }

void TCustomDateEdit::HintsChanged()
{
    CalendarHints.OnChange = nullptr;
    try {
        while (CalendarHints.GetCount() > 4)
            CalendarHints.Delete(CalendarHints.GetCount() - 1);
    } catch (...) {
        CalendarHints.OnChange = [this](TStringList*) { HintsChanged(); };
        throw;
    }
    CalendarHints.OnChange = [this](TStringList*) { HintsChanged(); };
    if (!IsDesigning())
        SetupPopup();
}

TColor TCustomDateEdit::GetPopupColor() const
{
    if (auto* popup = dynamic_cast<TPopupCalendar*>(GetPopup()))
        return popup->GetColor();
    return PopupColor;
}

void TCustomDateEdit::SetPopupColor(TColor value)
{
    if (value == GetPopupColor())
        return;
    if (auto* popup = dynamic_cast<TPopupCalendar*>(GetPopup()))
        popup->SetColor(value);
    PopupColor = value;
}

void TCustomDateEdit::SetCalendarStyle(TCalendarStyle value)
{
    if (value == GetCalendarStyle())
        return;
    if (value == csPopup) {
        CreatePopup();
        SetupPopup();
        return;
    }
    std::unique_ptr<TPopupWindow> popup(GetPopup());
    popup->OnCloseUp = nullptr;
    SetPopup(nullptr);
}

void TCustomDateEdit::SetupPopup()
{
    if (GetPopup())
        SetupPopupCalendar(GetPopup(), StartOfWeek, Weekends, WeekendColor, &CalendarHints, FourDigits());
}

bool TCustomDateEdit::TextIsEmpty() const
{
    const std::string text = GetText();
    return std::all_of(text.begin(), text.end(),
                       [this](char c) { return c == '\0' || c == ' ' || c == DateSeparator || c == BlanksChar; });
}

void TCustomDateEdit::CheckText()
{
    if (TextIsEmpty())
        return;
    const QScopedValueRollback<bool> formatting(Formatting, true);
    SetDate(StrToDateFmt(DateFormat, GetText()));
}

void TCustomDateEdit::focusOutEvent(QFocusEvent* e)
{
    TCustomComboEdit::focusOutEvent(e);
    if (!CheckOnExit || IsDesigning())
        return;
    try {
        CheckText();
    } catch (...) {
        // The user stays in the field, with the text as typed.
        if (isEnabled() && isVisible())
            setFocus(Qt::OtherFocusReason);
        HandleException();
    }
}

void TCustomDateEdit::Change()
{
    if (!Formatting)
        TCustomComboEdit::Change();
}

void TCustomDateEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_ADD:
    case VK_SUBTRACT:
        if (GetPopupVisible()) {
            if (auto* popup = dynamic_cast<TPopupCalendar*>(GetPopup()))
                popup->KeyDown(key, shift);
            key = 0;
            return;
        }
        break;
    default: break;
    }
    if ((shift & (ssShift | ssCtrl | ssAlt)) == 0 && GetDirectInput() && (key == VK_ADD || key == VK_SUBTRACT)) {
        const TDateTime date = GetDate() == NullDate ? Now() : GetDate();
        ApplyDate(CutTime(date) + (key == VK_ADD ? 1 : -1));
        key = 0;
        return;
    }
    TCustomComboEdit::KeyDown(key, shift);
}

void TCustomDateEdit::KeyPress(char& key)
{
    const bool dateKey = key == '+' || key == '-' || key == 'T' || key == 't';
    if (dateKey && GetPopupVisible()) {
        if (auto* popup = dynamic_cast<TPopupCalendar*>(GetPopup()))
            popup->KeyPress(key);
        key = 0;
    } else if (dateKey && GetDirectInput()) {
        if (key == 'T' || key == 't')
            ApplyDate(Date());
        key = 0;
    }
    TCustomComboEdit::KeyPress(key);
}

void TCustomDateEdit::ButtonClick()
{
    TCustomComboEdit::ButtonClick();
    if (GetCalendarStyle() != csDialog)
        return;
    TDateTime date = GetDate();
    bool action = SelectDate(date, DialogTitle, StartOfWeek, Weekends, WeekendColor, &CalendarHints);
    if (isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus)
        setFocus(Qt::OtherFocusReason);
    if (action && OnAcceptDate)
        OnAcceptDate(this, date, action);
    if (!action)
        return;
    SetDate(date);
    if (hasFocus())
        SelectAll();
}

void TCustomDateEdit::SetPopupValue(const Variant& value)
{
    const std::string text = value.IsNull() || value.IsEmpty() ? std::string() : value.AsString();
    TCustomComboEdit::SetPopupValue(Variant(StrToDateFmtDef(DateFormat, text, Date())));
}

bool TCustomDateEdit::AcceptPopup(Variant& value)
{
    if (!OnAcceptDate)
        return true;
    TDateTime date = NullDate;
    if (!value.IsNull() && !value.IsEmpty()) {
        try {
            date = VarToDateTime(value);
        } catch (const std::exception&) {
            date = DefaultDate();
        }
    }
    bool action = true;
    OnAcceptDate(this, date, action);
    if (action)
        value = Variant(date);
    return action;
}

void TCustomDateEdit::AcceptValue(const Variant& value)
{
    SetDate(VarToDateTime(value));
    RefreshPopupVisible();
    if (GetModified())
        TCustomComboEdit::Change();
}

void TCustomDateEdit::showEvent(QShowEvent* e)
{
    TCustomComboEdit::showEvent(e);
    UpdateMask();
    if (!IsDesigning() && !HookedWindow)
        SetHook(true);
}

void TCustomDateEdit::SetHook(bool on)
{
    if (HookedWindow)
        HookedWindow->removeEventFilter(this);
    HookedWindow = nullptr;
    if (!on)
        return;
    HookedWindow = MainForm();
    if (HookedWindow)
        HookedWindow->installEventFilter(this);
}

bool TCustomDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The locale's settings changed: the mask follows the date format.
    if (watched == HookedWindow && event->type() == QEvent::LocaleChange)
        UpdateMask();
    return TCustomComboEdit::eventFilter(watched, event);
}

// ------------------------------------------------------------ TDateEdit

TDateEdit::TDateEdit(QWidget* owner) : TCustomDateEdit(owner) { UpdateMask(); }
