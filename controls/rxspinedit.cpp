#include "controls/rxspinedit.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>

#include "foundation/flagguard.h"
#include "foundation/vclgraphics.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "resources/controlbitmaps.h"

namespace {

// Nearest integer, a half going to the even neighbour; kept inside 64 bits.
std::int64_t RoundEven(long double value)
{
    constexpr long double limit = 9.2e18L;
    return static_cast<std::int64_t>(std::nearbyintl(std::clamp(value, -limit, limit)));
}

long double TruncateValue(long double value)
{
    constexpr long double limit = 9.2e18L;
    return std::truncl(std::clamp(value, -limit, limit));
}

void LoadDefaultGlyph(TBitmap& glyph, const char* name)
{
    RegisterControlBitmaps();
    glyph.LoadFromResourceName(HInstance(), name);
}

} // namespace

int DefaultSpinButtonWidth() { return std::min(VerticalScrollBarWidth(), 15); }

bool SpinTextToFloat(const std::string& text, long double& value)
{
    std::string s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    if (s.empty() || s[0] == '+' || s[0] == '-')
        return false;
    for (char& c : s) {
        if (c == DecimalSeparator)
            c = '.';
        else if (c == '.')
            return false;
    }
    long double parsed = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(parsed))
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

std::string SpinFloatToText(long double value, int decimals)
{
    // Fifteen significant digits first, as the fixed-point format keeps.
    char buf[400];
    const auto sci = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::scientific, 14);
    double rounded = 0;
    std::from_chars(buf, sci.ptr, rounded);
    if (rounded == 0)
        rounded = 0; // no negative zero
    if (std::fabs(rounded) >= 1e15) {
        std::snprintf(buf, sizeof buf, "%.14E", rounded);
        std::string s = buf;
        // Three exponent digits at least.
        const auto e = s.find('E');
        if (e != std::string::npos && s.size() - e - 2 < 3)
            s.insert(e + 2, std::string(3 - (s.size() - e - 2), '0'));
        for (char& c : s)
            if (c == '.')
                c = DecimalSeparator;
        return s;
    }
    const auto fixed = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
    std::string s(buf, fixed.ptr);
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')
        s.erase(0, 1);
    for (char& c : s)
        if (c == '.')
            c = DecimalSeparator;
    return s;
}

// ---- TRxSpinButton

TRxSpinButton::TRxSpinButton(QWidget* owner) : TCustomControl(owner)
{
    LoadDefaultGlyph(UpGlyph, "RXSPINUP");
    LoadDefaultGlyph(DownGlyph, "RXSPINDOWN");
    UpGlyph.OnChange = [this] { GlyphChanged(); };
    DownGlyph.OnChange = [this] { GlyphChanged(); };
    resize(20, 20);
}

TRxSpinButton::~TRxSpinButton()
{
    UpGlyph.OnChange = nullptr;
    DownGlyph.OnChange = nullptr;
}

void TRxSpinButton::SetDown(TSpinButtonState value)
{
    if (value == Down)
        return;
    Down = value;
    Repaint();
}

void TRxSpinButton::SetUpGlyph(const TBitmap* glyph)
{
    if (glyph)
        UpGlyph.Assign(glyph);
    else
        LoadDefaultGlyph(UpGlyph, "RXSPINUP");
}

void TRxSpinButton::SetDownGlyph(const TBitmap* glyph)
{
    if (glyph)
        DownGlyph.Assign(glyph);
    else
        LoadDefaultGlyph(DownGlyph, "RXSPINDOWN");
}

void TRxSpinButton::GlyphChanged()
{
    InvalidFaces = true;
    Invalidate();
}

void TRxSpinButton::EnabledChanged()
{
    InvalidFaces = true;
    Invalidate();
}

TSpinButtonState TRxSpinButton::HalfAt(int x, int y) const
{
    const double w = width();
    const double h = height();
    if (w <= 0)
        return sbTopDown;
    return y > h - (h / w) * x ? sbBottomDown : sbTopDown;
}

void TRxSpinButton::RenderFace(TBitmap& face, TSpinButtonState state)
{
    const int w = width();
    const int h = height();
    face.SetSize(w, h);
    TCanvas& c = face.Canvas();
    const bool top = state == sbTopDown;
    const bool bottom = state == sbBottomDown;
    c.Brush.Color = clBtnFace;
    c.Brush.Style = bsSolid;
    c.FillRect(Rect(0, 0, w, h));
    c.Pen.Width = 1;
    c.Pen.Color = clWindowFrame;
    c.Rectangle(Rect(0, 0, w, h));
    c.MoveTo(-1, h);
    c.LineTo(w, -1);
    c.Pen.Color = top ? clBtnShadow : clBtnHighlight;
    c.Polyline({{1, h - 4}, {1, 1}, {w - 3, 1}});
    if (!top) {
        c.Pen.Color = clBtnShadow;
        c.MoveTo(1, h - 3);
        c.LineTo(w - 2, 0);
    }
    c.Pen.Color = bottom ? clBtnHighlight : clBtnShadow;
    c.Polyline({{2, h - 2}, {w - 2, h - 2}, {w - 2, 1}});
    c.Pen.Color = bottom ? clBtnShadow : clBtnHighlight;
    c.MoveTo(2, h - 2);
    c.LineTo(w - 1, 1);
    const int d = top ? 2 : 1;
    const auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    DrawBitmapTransparent(c, round(w / 4.0 - UpGlyph.Width() / 2.0) + d, round(h / 4.0 - UpGlyph.Height() / 2.0) + d,
                          UpGlyph, UpGlyph.GetTransparentColor() & ~clPaletteRelative);
    DrawBitmapTransparent(c, round(3.0 * w / 4.0 - DownGlyph.Width() / 2.0) - 1,
                          round(3.0 * h / 4.0 - DownGlyph.Height() / 2.0) - 1, DownGlyph,
                          DownGlyph.GetTransparentColor() & ~clPaletteRelative);
    if (bottom) {
        c.Pen.Color = clBtnShadow;
        c.MoveTo(3, h - 2);
        c.LineTo(w - 1, 2);
    }
}

void TRxSpinButton::Paint(TCanvas& canvas)
{
    if (!isEnabled() && !IsDesigning())
        Dragging = false;
    if (NotDownFace.Width() != width() || NotDownFace.Height() != height() || InvalidFaces) {
        InvalidFaces = false;
        RenderFace(TopDownFace, sbTopDown);
        RenderFace(BottomDownFace, sbBottomDown);
        RenderFace(NotDownFace, sbNotDown);
    }
    const TBitmap& face = Down == sbTopDown ? TopDownFace : Down == sbBottomDown ? BottomDownFace : NotDownFace;
    canvas.Draw(0, 0, face.Image());
}

bool TRxSpinButton::LeftButtonHeld() const { return MouseCaptured() && Dragging; }

void TRxSpinButton::TopClick()
{
    if (!OnTopClick)
        return;
    OnTopClick(this);
    if (!LeftButtonHeld())
        Down = sbNotDown;
}

void TRxSpinButton::BottomClick()
{
    if (!OnBottomClick)
        return;
    OnBottomClick(this);
    if (!LeftButtonHeld())
        Down = sbNotDown;
}

void TRxSpinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !isEnabled())
        return;
    Dragging = true;
    if (FocusControl && FocusControl->isEnabled() && FocusControl->isVisible() &&
        FocusControl->focusPolicy() & Qt::TabFocus && !FocusControl->hasFocus())
        FocusControl->setFocus(Qt::MouseFocusReason);
    if (Down != sbNotDown)
        return;
    LastDown = sbNotDown;
    Down = HalfAt(x, y);
    if (Down == sbBottomDown)
        BottomClick();
    else
        TopClick();
    if (Down != LastDown) {
        LastDown = Down;
        Repaint();
    }
    if (!RepeatTimer) {
        RepeatTimer = std::make_unique<QTimer>();
        QObject::connect(RepeatTimer.get(), &QTimer::timeout, this, [this] { TimerExpired(); });
    }
    RepeatTimer->setInterval(400);
    RepeatTimer->start();
}

void TRxSpinButton::TimerExpired()
{
    RepeatTimer->setInterval(100);
    if (Down == sbNotDown || !MouseCaptured())
        return;
    try {
        if (Down == sbBottomDown)
            BottomClick();
        else
            TopClick();
    } catch (...) {
        RepeatTimer->stop();
        throw;
    }
}

void TRxSpinButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (!Dragging)
        return;
    TSpinButtonState state = sbNotDown;
    if (x >= 0 && x <= width() && y >= 0 && y <= height()) {
        const TSpinButtonState half = HalfAt(x, y);
        state = half == LastDown ? LastDown : sbNotDown;
    }
    if (state != Down) {
        Down = state;
        Repaint();
    }
}

void TRxSpinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (!Dragging)
        return;
    Dragging = false;
    if (RepeatTimer)
        RepeatTimer->stop();
    if (x >= 0 && x <= width() && y >= 0 && y <= height()) {
        Down = sbNotDown;
        LastDown = sbNotDown;
        Repaint();
    }
}

// ---- TRxUpDown

TRxUpDown::TRxUpDown(QWidget* owner)
    : TControl<QWidget>(owner), UpButton(new QToolButton(this)), DownButton(new QToolButton(this))
{
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    QObject::connect(UpButton, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this, btNext);
    });
    QObject::connect(DownButton, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this, btPrev);
    });
    resize(DefaultSpinButtonWidth(), 20);
}

TRxUpDown::~TRxUpDown() { OnClick = nullptr; }

void TRxUpDown::resizeEvent(QResizeEvent* e)
{
    TControl<QWidget>::resizeEvent(e);
    // Always the default width.
    if (width() != DefaultSpinButtonWidth()) {
        resize(DefaultSpinButtonWidth(), height());
        return;
    }
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    DownButton->setGeometry(0, half, width(), height() - half);
}

// ---- TRxSpinEdit

TRxSpinEdit::TRxSpinEdit(QWidget* owner) : TControl<QLineEdit>(owner)
{
    QLineEdit::setText("0");
    // What OnChange raises never unwinds through Qt's signal emission: in
    // SetText it is raised again once Qt has returned, else it is handled.
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (!SettingText) {
            Guarded([this] { Change(); });
            return;
        }
        try {
            Change();
        } catch (...) {
            SetTextFailure = std::current_exception();
        }
    });
    resize(121, 21);
    FontChanged();
    RecreateButton();
}

TRxSpinEdit::~TRxSpinEdit()
{
    ComponentState |= csDestroying;
    Changing = true;
    OnChange = nullptr;
}

long double TRxSpinEdit::GetValue() const
{
    const std::string text = GetText();
    if (ValueType == vtFloat) {
        long double value = 0;
        return SpinTextToFloat(text, value) ? value : MinValue;
    }
    int value = 0;
    const bool ok = TryStrToInt(ValueType == vtHex ? "$" + text : text, value);
    return ok ? static_cast<long double>(value) : TruncateValue(MinValue);
}

long double TRxSpinEdit::CheckValue(long double value) const
{
    if (MaxValue == MinValue)
        return value;
    if (value < MinValue)
        return MinValue;
    if (value > MaxValue)
        return MaxValue;
    return value;
}

void TRxSpinEdit::SetValue(long double value)
{
    value = CheckValue(value);
    std::string text;
    switch (ValueType) {
    case vtFloat:
        text = SpinFloatToText(value, Decimal);
        break;
    case vtHex: {
        const std::int64_t n = RoundEven(value);
        // A value that fits 32 bits is written as its 32-bit pattern, so
        // that it reads back as itself.
        if (n >= INT32_MIN && n <= INT32_MAX)
            text = IntToHex(static_cast<std::uint32_t>(static_cast<std::int32_t>(n)), 1);
        else
            text = IntToHex(n, 1);
        break;
    }
    case vtInt:
        text = IntToStr(RoundEven(value));
        break;
    }
    SetText(text);
}

int TRxSpinEdit::GetAsInteger() const
{
    const long double v = TruncateValue(GetValue());
    return static_cast<int>(std::clamp<long double>(v, INT32_MIN, INT32_MAX));
}

std::string TRxSpinEdit::GetText() const { return FromQString(text()); }

void TRxSpinEdit::SetText(const std::string& text)
{
    const bool outer = SettingText;
    SettingText = true;
    SetTextFailure = nullptr;
    QLineEdit::setText(ToQString(text));
    SettingText = outer;
    if (SetTextFailure)
        std::rethrow_exception(std::exchange(SetTextFailure, nullptr));
}

void TRxSpinEdit::SetAlignment(TAlignment value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    const Qt::Alignment h = value == taRightJustify ? Qt::AlignRight : value == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    setAlignment(h | Qt::AlignVCenter);
}

void TRxSpinEdit::SetArrowKeys(bool value)
{
    ArrowKeys = value;
    ResizeButton();
}

void TRxSpinEdit::SetButtonKind(TSpinButtonKind value)
{
    const TSpinButtonKind old = ButtonKind;
    ButtonKind = value;
    if (value == old)
        return;
    RecreateButton();
    ResizeButton();
    SetEditRect();
}

void TRxSpinEdit::SetDecimal(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == Decimal)
        return;
    Decimal = value;
    SetValue(GetValue());
}

void TRxSpinEdit::SetValueType(TValueType value)
{
    if (value == ValueType)
        return;
    ValueType = value;
    SetValue(GetValue());
    if (ValueType == vtInt || ValueType == vtHex) {
        Increment = static_cast<long double>(RoundEven(Increment));
        if (Increment == 0)
            Increment = 1;
    }
}

void TRxSpinEdit::Change()
{
    if (Changing)
        return;
    if (OnChange)
        OnChange(this);
}

void TRxSpinEdit::Step(long double delta, const TNotifyEvent& event)
{
    if (isReadOnly()) {
        Beep();
        return;
    }
    bool changed = false;
    {
        const TFlagGuard guard(Changing);
        const std::string before = GetText();
        SetValue(GetValue() + delta);
        changed = !SameText(before, GetText());
    }
    if (changed) {
        setModified(true);
        Change();
    }
    if (event)
        event(this);
}

void TRxSpinEdit::UpClick(TObject*) { Step(Increment, OnTopClick); }

void TRxSpinEdit::DownClick(TObject*) { Step(-Increment, OnBottomClick); }

bool TRxSpinEdit::IsValidChar(char key) const
{
    const auto c = static_cast<unsigned char>(key);
    bool valid = key == '+' || key == '-' || (key >= '0' && key <= '9');
    if (ValueType == vtFloat) {
        const std::string text = GetText();
        if (key == DecimalSeparator && text.find(DecimalSeparator) == std::string::npos)
            valid = true;
        if ((key == 'E' || key == 'e') && UpperCase(text).find('E') == std::string::npos)
            valid = true;
    } else if (ValueType == vtHex) {
        if ((key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f'))
            valid = true;
    }
    valid = valid || c < 32;
    if (!EditorEnabled && valid && (c >= 32 || c == 8 || c == 46))
        valid = false;
    return valid;
}

bool TRxSpinEdit::CanPasteOrCut() const { return EditorEnabled && !isReadOnly(); }

void TRxSpinEdit::KeyDown(std::uint16_t& key, TShiftState shift)
{
    // Deleting, pasting and cutting are editing too.
    const bool ctrl = (shift & ssCtrl) != 0;
    const bool shifted = (shift & ssShift) != 0;
    const bool pasteOrCut = (ctrl && (key == 'V' || key == 'X')) || (shifted && (key == VK_INSERT || key == VK_DELETE));
    if (pasteOrCut && !CanPasteOrCut()) {
        key = 0;
        return;
    }
    if (key == VK_DELETE && !EditorEnabled) {
        key = 0;
        return;
    }
    TControl<QLineEdit>::KeyDown(key, shift);
    if (!ArrowKeys)
        return;
    if (key == VK_UP) {
        UpClick(this);
        key = 0;
    } else if (key == VK_DOWN) {
        DownClick(this);
        key = 0;
    }
}

void TRxSpinEdit::KeyPress(char& key)
{
    if (!IsValidChar(key)) {
        key = 0;
        Beep();
    }
    if (key != 0)
        TControl<QLineEdit>::KeyPress(key);
}

void TRxSpinEdit::focusInEvent(QFocusEvent* e)
{
    TControl<QLineEdit>::focusInEvent(e);
    if (AutoSelect && e->reason() != Qt::MouseFocusReason)
        selectAll();
}

void TRxSpinEdit::DoExit()
{
    TControl<QLineEdit>::DoExit();
    const long double value = GetValue();
    if (CheckValue(value) != value)
        SetValue(value);
}

void TRxSpinEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The selection paste of the middle button is a paste too.
    if (e->button() == Qt::MiddleButton && !CanPasteOrCut()) {
        e->accept();
        return;
    }
    TControl<QLineEdit>::mouseReleaseEvent(e);
}

void TRxSpinEdit::contextMenuEvent(QContextMenuEvent* e)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (!CanPasteOrCut())
        for (QAction* action : menu->actions())
            if (action->objectName() == "edit-paste" || action->objectName() == "edit-cut")
                action->setEnabled(false);
    menu->exec(e->globalPos());
}

void TRxSpinEdit::EnabledChanged()
{
    TControl<QLineEdit>::EnabledChanged();
    if (Button)
        Button->setEnabled(isEnabled());
    if (UpDown) {
        UpDown->setEnabled(isEnabled());
        ResizeButton();
    }
}

void TRxSpinEdit::FontChanged()
{
    TControl<QLineEdit>::FontChanged();
    // One line of the font within the borders.
    setMinimumHeight(fontMetrics().height() + 4 + 1);
    ResizeButton();
    SetEditRect();
}

void TRxSpinEdit::resizeEvent(QResizeEvent* e)
{
    TControl<QLineEdit>::resizeEvent(e);
    ResizeButton();
    SetEditRect();
}

void TRxSpinEdit::RecreateButton()
{
    if (IsDestroying())
        return;
    delete Button;
    Button = nullptr;
    delete BtnWindow;
    BtnWindow = nullptr;
    delete UpDown;
    UpDown = nullptr;
    if (ButtonKind == bkStandard) {
        UpDown = new TRxUpDown(this);
        UpDown->OnClick = [this](TObject*, TUDBtnType button) { UpDownClick(button); };
        UpDown->setEnabled(isEnabled());
        UpDown->show();
    } else {
        BtnWindow = new QWidget(this);
        Button = new TRxSpinButton(BtnWindow);
        Button->SetFocusControl(this);
        Button->OnTopClick = [this](TObject* sender) { UpClick(sender); };
        Button->OnBottomClick = [this](TObject* sender) { DownClick(sender); };
        Button->setEnabled(isEnabled());
        BtnWindow->show();
        Button->show();
    }
    ResizeButton();
    SetEditRect();
}

void TRxSpinEdit::ResizeButton()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (UpDown) {
        const int w = DefaultSpinButtonWidth();
        UpDown->setGeometry(rtl ? 1 : width() - w - 1, 1, w, std::max(height() - 2, 1));
        return;
    }
    if (!BtnWindow)
        return;
    // Inside the edit's frame, a square as high as the text area.
    const int size = std::max(height() - 3, 1);
    BtnWindow->setGeometry(rtl ? 1 : width() - size - 2, 1, size, size);
    Button->setGeometry(0, 0, size, size);
}

int TRxSpinEdit::ButtonWidth() const
{
    if (UpDown)
        return UpDown->width();
    if (Button)
        return Button->width();
    return DefaultSpinButtonWidth();
}

void TRxSpinEdit::SetEditRect()
{
    const int w = ButtonWidth() + 2;
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(w, 0, 0, 0);
    else
        setTextMargins(0, 0, w, 0);
}

void TRxSpinEdit::UpDownClick(TUDBtnType button)
{
    if (focusPolicy() & Qt::TabFocus && isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    if (button == btNext)
        UpClick(this);
    else
        DownClick(this);
}

TRxSpinEdit* NewSizeEdit(QWidget* owner, const char* name, int value)
{
    auto* edit = new TRxSpinEdit(owner); // owned by the owner
    edit->SetName(name);
    edit->SetMinValue(0);
    edit->SetMaxValue(9999);
    edit->SetValue(value);
    return edit;
}
