#include "controls/pickdate.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/align.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "resources/controlbitmaps.h"

namespace {

const char* const TitleFormat = "MMMM, YYYY";

// A hint's short part: the text before "|".
QString ShortHint(const std::string& hint) { return ToQString(hint.substr(0, hint.find('|'))); }

void SetBackground(QWidget& widget, TColor color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

struct TNavSpec {
    const char* Glyph;
    const std::string* Hint;
};

// In button order: previous year, previous month, next month, next year.
constexpr std::array<TNavSpec, 4> NavSpecs = {{
    {"PREV2", &SPrevYear},
    {"PREV1", &SPrevMonth},
    {"NEXT1", &SNextMonth},
    {"NEXT2", &SNextYear},
}};

TRxTimerSpeedButton* MakeNavButton(QWidget* parent, size_t index, std::function<void()> step)
{
    RegisterControlBitmaps();
    auto* button = new TRxTimerSpeedButton(parent);
    TBitmap glyph;
    glyph.LoadFromResourceName(HInstance(), NavSpecs[index].Glyph);
    button->SetGlyph(&glyph);
    button->setToolTip(ShortHint(*NavSpecs[index].Hint));
    button->OnClick = [step = std::move(step)](TObject*) { step(); };
    return button;
}

void ApplyHints(const TNavButtons& buttons, const TStrings* hints)
{
    if (!hints)
        return;
    const int count = std::min(hints->GetCount(), 4);
    for (int i = 0; i < count; ++i)
        if (const std::string hint = hints->Get(i); !hint.empty())
            buttons[static_cast<size_t>(i)]->setToolTip(ShortHint(hint));
}

void SetupCalendar(TRxCalendar& calendar, TDayOfWeekName startOfWeek, TDaysOfWeek weekends, TColor weekendColor)
{
    calendar.SetStartOfWeek(startOfWeek);
    calendar.SetWeekendColor(weekendColor);
    calendar.SetWeekends(weekends);
}

// The window and every child in it, by m / d, as the class library scales
// a form for another screen resolution.
void ScaleBy(QWidget& widget, int m, int d)
{
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect g = child->geometry();
        child->setGeometry(g.x() * m / d, g.y() * m / d, g.width() * m / d, g.height() * m / d);
        ScaleBy(*child, m, d);
    }
}

void ScaleWindow(QWidget& window, int m, int d)
{
    window.resize(window.width() * m / d, window.height() * m / d);
    ScaleBy(window, m, d);
}

// The page keys of the popup and the dialog: Ctrl steps a year, else a month.
bool StepPage(TRxCalendar& calendar, std::uint16_t key, TShiftState shift)
{
    const bool ctrl = (shift & ssCtrl) != 0;
    if (key == VK_PRIOR)
        ctrl ? calendar.StepYearBack() : calendar.StepMonthBack();
    else if (key == VK_NEXT)
        ctrl ? calendar.StepYearForward() : calendar.StepMonthForward();
    else
        return false;
    return true;
}

} // namespace

void ApplyMessageFont(QWidget& widget) { widget.setFont(QApplication::font("QMessageBox")); }

TDateTime VarToDateTime(const Variant& value)
{
    if (value.VarType() == varString)
        return StrToDateFmt(ShortDateFormat, value.AsString());
    return value.AsDouble();
}

// ------------------------------------------------------------ TRxTimerSpeedButton

TRxTimerSpeedButton::TRxTimerSpeedButton(QWidget* owner) : TRxSpeedButton(owner)
{
    SetStyle(bsWin31);
    SetAllowTimer(true);
}

// ------------------------------------------------------------ TPopupCalendar

TPopupCalendar::TPopupCalendar(QWidget* owner) : TPopupWindow(owner)
{
    FourDigitYear = ::FourDigitYear;
    resize(std::max(PopupCalendarSize.x(), 180), std::max(PopupCalendarSize.y(), 120));
    ApplyMessageFont(*this);
    auto* back = new QFrame(this);
    ::SetAlign(*back, alClient);
    TitlePanel = new QFrame(back);
    TitlePanel->resize(width() - 4, 18);
    ::SetAlign(*TitlePanel, alTop);
    FCalendar = new TLocCalendar(back);
    ::SetAlign(*FCalendar, alClient);
    FCalendar->OnChange = [this](TObject*) { RefreshPopupTitle(); };
    FCalendar->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        PopupCellReleased(button, shift, x, y);
    };
    TLocCalendar* calendar = FCalendar;
    FButtons[0] = MakeNavButton(TitlePanel, 0, [calendar] { calendar->StepYearBack(); });
    FButtons[1] = MakeNavButton(TitlePanel, 1, [calendar] { calendar->StepMonthBack(); });
    FButtons[2] = MakeNavButton(TitlePanel, 2, [calendar] { calendar->StepMonthForward(); });
    FButtons[3] = MakeNavButton(TitlePanel, 3, [calendar] { calendar->StepYearForward(); });
    FTitleLabel = new QLabel(TitlePanel);
    FTitleLabel->setAlignment(Qt::AlignCenter);
    FTitleLabel->installEventFilter(this);
    SetColor(clBtnFace);
    PlaceTitle();
    RefreshPopupTitle();
}

void TPopupCalendar::PlaceTitle()
{
    AlignControls(*this);
    if (QWidget* back = TitlePanel->parentWidget())
        AlignControls(*back);
    const int w = TitlePanel->width();
    FButtons[0]->setGeometry(-1, -1, 14, 14);
    FButtons[1]->setGeometry(12, -1, 14, 14);
    FTitleLabel->setGeometry(29, 1, w - 58, 14);
    FButtons[2]->setGeometry(w - 26, -1, 14, 14);
    FButtons[3]->setGeometry(w - 13, -1, 14, 14);
}

void TPopupCalendar::resizeEvent(QResizeEvent* e)
{
    TPopupWindow::resizeEvent(e);
    if (TitlePanel)
        PlaceTitle();
}

void TPopupCalendar::SetColor(TColor value)
{
    Color = value;
    SetBackground(*this, value);
    FCalendar->SetCalendarColor(value);
}

Variant TPopupCalendar::GetValue()
{
    if (IsDesigning())
        return Variant(Date());
    return Variant(FCalendar->GetCalendarDate());
}

void TPopupCalendar::SetValue(const Variant& value)
{
    if (IsDesigning())
        return;
    try {
        std::string text = value.IsNull() || value.IsEmpty() ? std::string() : value.AsString();
        text.erase(std::remove(text.begin(), text.end(), DateSeparator), text.end());
        if (Trim(text).empty())
            FCalendar->SetCalendarDate(Date());
        else
            FCalendar->SetCalendarDate(VarToDateTime(value));
        RefreshPopupTitle();
    } catch (const std::exception&) {
        FCalendar->SetCalendarDate(Date());
    }
}

void TPopupCalendar::RefreshPopupTitle()
{
    FTitleLabel->setText(ToQString(FormatDateTime(TitleFormat, FCalendar->GetCalendarDate())));
}

void TPopupCalendar::PopupCellReleased(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft || (shift & (ssShift | ssCtrl | ssAlt)) != 0)
        return;
    const TGridCoord cell = FCalendar->PopupCellAt(x, y);
    if (cell.Y > 0 && !FCalendar->DayCellText(cell.X, cell.Y).empty())
        CloseUp(true);
}

void TPopupCalendar::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TPopupWindow::KeyDown(key, shift);
    if (!FCalendar || StepPage(*FCalendar, key, shift))
        return;
    FCalendar->KeyDown(key, shift);
}

void TPopupCalendar::KeyPress(char& key)
{
    TPopupWindow::KeyPress(key);
    if (FCalendar && key != 0)
        FCalendar->KeyPress(key);
}

bool TPopupCalendar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTitleLabel && event->type() == QEvent::MouseButtonDblClick)
        FCalendar->SetCalendarDate(Date());
    return TPopupWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------ TSelectDateDlg

TSelectDateDlg::TSelectDateDlg()
{
    setWindowTitle(ToQString(SDateDlgTitle));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(222, 154);
    ApplyMessageFont(*this);
    SetBackground(*this, clBtnFace);

    auto* top = new QFrame(this);
    top->setGeometry(0, 0, 222, 22);
    top->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ::SetAlign(*top, alTop);
    top->installEventFilter(this);
    TitleLabel = new QLabel(top);
    TitleLabel->setGeometry(35, 4, 152, 14);
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont bold = TitleLabel->font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    QPalette blue = TitleLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    TitleLabel->setPalette(blue);
    Buttons[0] = MakeNavButton(top, 0, [this] { PrevYearBtnClick(); });
    Buttons[1] = MakeNavButton(top, 1, [this] { PrevMonthBtnClick(); });
    Buttons[2] = MakeNavButton(top, 2, [this] { NextMonthBtnClick(); });
    Buttons[3] = MakeNavButton(top, 3, [this] { NextYearBtnClick(); });
    constexpr std::array<int, 4> lefts = {3, 18, 188, 203};
    for (size_t i = 0; i < Buttons.size(); ++i)
        Buttons[i]->setGeometry(lefts[i], 3, 16, 16);

    auto* bottom = new QFrame(this);
    bottom->setGeometry(0, 133, 222, 21);
    ::SetAlign(*bottom, alBottom);
    OkButton = new QPushButton(QStringLiteral("OK"), bottom);
    OkButton->setGeometry(0, 0, 112, 21);
    OkButton->setDefault(true);
    QObject::connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });
    CancelButton = new QPushButton(QStringLiteral("Cancel"), bottom);
    CancelButton->setGeometry(111, 0, 111, 21);
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* middle = new QFrame(this);
    middle->setGeometry(0, 22, 222, 111);
    middle->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ::SetAlign(*middle, alClient);
    Calendar = new TRxCalendar(middle);
    Calendar->setGeometry(2, 2, 218, 113);
    ::SetAlign(*Calendar, alClient);
    Calendar->SetColor(clWhite);
    Calendar->SetUseCurrentDate(false);
    Calendar->OnChange = [this](TObject*) { CalendarChange(); };
    Calendar->OnDblClick = [this](TObject*) { CalendarDblClick(); };
    Calendar->installEventFilter(this);
    OkButton->installEventFilter(this);
    CancelButton->installEventFilter(this);
    setTabOrder(Calendar, OkButton);
    Calendar->SetCalendarDate(Date());
    CalendarChange();
    SetActiveControl(Calendar);
}

void TSelectDateDlg::PresetDate(TDateTime date)
{
    if (date == NullDate)
        date = Date();
    try {
        Calendar->SetCalendarDate(date);
        CalendarChange();
    } catch (const std::exception&) {
        Calendar->SetCalendarDate(Date());
    }
}

void TSelectDateDlg::CalendarChange()
{
    TitleLabel->setText(ToQString(FormatDateTime(TitleFormat, Calendar->GetCalendarDate())));
}

void TSelectDateDlg::FormKeyDown(std::uint16_t& key, TShiftState shift)
{
    if (StepPage(*Calendar, key, shift)) {
        TitleLabel->repaint();
        return;
    }
    switch (key) {
    case VK_TAB:
        (shift & (ssShift | ssCtrl | ssAlt)) == ssShift ? Calendar->StepMonthBack() : Calendar->StepMonthForward();
        TitleLabel->repaint();
        break;
    case VK_RETURN: done(mrOk); break;
    case VK_ESCAPE: done(mrCancel); break;
    default: break;
    }
}

bool TSelectDateDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the title label reaches its panel too.
    if (event->type() == QEvent::MouseButtonDblClick && watched == TitleLabel->parentWidget())
        TopPanelDblClick();
    if (event->type() != QEvent::KeyPress)
        return TForm<QDialog>::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    std::uint16_t key = VirtualKeyOf(*keyEvent);
    const std::uint16_t pressed = key;
    FormKeyDown(key, ShiftStateFromQt(keyEvent->modifiers()));
    // The page keys and Tab step here (the grid would also move its cell by a
    // page, changing the day); Enter and Escape have closed the form.
    return pressed == VK_PRIOR || pressed == VK_NEXT || pressed == VK_TAB || pressed == VK_RETURN ||
           pressed == VK_ESCAPE;
}

void TSelectDateDlg::keyPressEvent(QKeyEvent* e)
{
    std::uint16_t key = VirtualKeyOf(*e);
    FormKeyDown(key, ShiftStateFromQt(e->modifiers()));
    if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB)
        return;
    TForm<QDialog>::keyPressEvent(e);
}

// ------------------------------------------------------------ routines

TPopupCalendar* CreatePopupCalendar(QWidget* owner, Qt::LayoutDirection direction)
{
    auto* popup = new TPopupCalendar(owner);
    const int ppi = Screen().GetPixelsPerInch();
    if (owner && !popup->IsDesigning() && ppi != 96) {
        ScaleWindow(*popup, ppi, 96);
        popup->Calendar()->setFont(popup->Calendar()->parentWidget()->font());
        ApplyMessageFont(*popup);
        popup->setLayoutDirection(direction);
    }
    return popup;
}

void SetupPopupCalendar(TPopupWindow* popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends, TColor weekendColor,
                        const TStrings* hints, bool fourDigitYear)
{
    auto* calendarPopup = dynamic_cast<TPopupCalendar*>(popup);
    if (!calendarPopup)
        return;
    calendarPopup->SetFourDigitYear(fourDigitYear);
    if (calendarPopup->Calendar())
        SetupCalendar(*calendarPopup->Calendar(), startOfWeek, weekends, weekendColor);
    ApplyHints(calendarPopup->Buttons(), hints);
}

std::unique_ptr<TSelectDateDlg> MakeDateDialog(const std::string& caption)
{
    auto dialog = std::make_unique<TSelectDateDlg>();
    if (!caption.empty())
        dialog->setWindowTitle(ToQString(caption));
    const int ppi = Screen().GetPixelsPerInch();
    if (ppi != 96) {
        ScaleWindow(*dialog, ppi, 96);
        dialog->Calendar->setFont(dialog->Calendar->parentWidget()->font());
        ApplyMessageFont(*dialog);
        dialog->move(Screen().Width() / 2 - dialog->width() / 2, Screen().Height() / 2 - dialog->height() / 2);
    }
    return dialog;
}

bool SelectDate(TDateTime& date, const std::string& caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                TColor weekendColor, const TStrings* hints)
{
    const std::unique_ptr<TSelectDateDlg> dialog = MakeDateDialog(caption);
    dialog->PresetDate(date);
    SetupCalendar(*dialog->Calendar, startOfWeek, weekends, weekendColor);
    ApplyHints(dialog->Buttons, hints);
    if (ShowModal(*dialog) != mrOk)
        return false;
    date = dialog->ChosenDate();
    return true;
}

bool SelectDateStr(std::string& text, const std::string& caption, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                   TColor weekendColor, const TStrings* hints)
{
    TDateTime date = StrToDateFmtDef(ShortDateFormat, text, Date());
    if (!SelectDate(date, caption, startOfWeek, weekends, weekendColor, hints))
        return false;
    text = FormatDateTime(ShortDateFormat, date);
    return true;
}

bool PopupDate(TDateTime& date, QWidget* edit)
{
    const std::unique_ptr<TSelectDateDlg> dialog = MakeDateDialog({});
    dialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (edit) {
        const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
        int top = origin.y() + edit->height() - 1;
        if (top + dialog->height() > Screen().Height()) {
            top = origin.y() - dialog->height() + 1;
            if (top < 0)
                top = origin.y() + edit->height() - 1;
        }
        int left = origin.x() + edit->width() - dialog->width();
        if (left < 0)
            left = origin.x();
        dialog->move(left, top);
    }
    dialog->PresetDate(date);
    if (ShowModal(*dialog) != mrOk)
        return false;
    date = dialog->ChosenDate();
    return true;
}
