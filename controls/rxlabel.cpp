#include "controls/rxlabel.h"

#include <QApplication>
#include <QCursor>

#include "foundation/vclutils.h"
#include "platform/ui/qtstring.h"

int DrawShadowText(TCanvas& canvas, const std::string& text, TRect& rect, unsigned format, int shadowSize,
                   TColor shadowColor, TShadowPosition shadowPos)
{
    TRect shadow = rect;
    switch (shadowPos) {
    case spLeftTop: shadow = rect.Offset(-shadowSize, -shadowSize); break;
    case spLeftBottom: shadow = rect.Offset(-shadowSize, shadowSize); break;
    case spRightBottom: shadow = rect.Offset(shadowSize, shadowSize); break;
    case spRightTop: shadow = rect.Offset(shadowSize, -shadowSize); break;
    }
    const TColor textColor = canvas.Font.GetColor();
    canvas.Font.SetColor(shadowColor);
    int result = canvas.DrawText(text, shadow, format);
    if (result > 0)
        result += shadowSize;
    canvas.Font.SetColor(textColor);
    canvas.DrawText(text, rect, format);
    rect = UnionRect(rect, shadow);
    return result;
}

TRxCustomLabel::TRxCustomLabel(QWidget* owner) : TCustomControl(owner)
{
    resize(65, 17);
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

TColor TRxCustomLabel::GetColor() const
{
    if (ParentColor && parentWidget())
        return FromQColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
    return Color;
}

void TRxCustomLabel::SetColor(TColor color)
{
    ParentColor = false;
    if (color == Color)
        return;
    Color = color;
    Invalidate();
}

void TRxCustomLabel::SetParentColor(bool value)
{
    if (value == ParentColor)
        return;
    ParentColor = value;
    Invalidate();
}

void TRxCustomLabel::SetFontColor(TColor color)
{
    if (color == FontColor)
        return;
    FontColor = color;
    Invalidate();
}

void TRxCustomLabel::SetCaption(const std::string& caption)
{
    if (caption == Caption)
        return;
    Caption = caption;
    UpdateAccelerator();
    AdjustBounds();
    Invalidate();
}

void TRxCustomLabel::SetAlignment(TAlignment value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    Invalidate();
}

void TRxCustomLabel::SetAutoSize(bool value)
{
    if (value == AutoSize)
        return;
    AutoSize = value;
    AdjustBounds();
}

void TRxCustomLabel::SetLayout(TTextLayout value)
{
    if (value == Layout)
        return;
    Layout = value;
    Invalidate();
}

void TRxCustomLabel::SetShadowColor(TColor value)
{
    if (value == ShadowColor)
        return;
    ShadowColor = value;
    Invalidate();
}

void TRxCustomLabel::SetShadowSize(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == ShadowSize)
        return;
    ShadowSize = value;
    AdjustBounds();
    Invalidate();
}

void TRxCustomLabel::SetShadowPos(TShadowPosition value)
{
    if (value == ShadowPos)
        return;
    ShadowPos = value;
    Invalidate();
}

void TRxCustomLabel::SetShowAccelChar(bool value)
{
    if (value == ShowAccelChar)
        return;
    ShowAccelChar = value;
    UpdateAccelerator();
    Invalidate();
}

void TRxCustomLabel::SetShowFocus(bool value)
{
    if (value == ShowFocus)
        return;
    ShowFocus = value;
    Invalidate();
}

void TRxCustomLabel::SetTransparent(bool value)
{
    if (value == Transparent)
        return;
    Transparent = value;
    Invalidate();
}

void TRxCustomLabel::SetWordWrap(bool value)
{
    if (value == WordWrap)
        return;
    WordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TRxCustomLabel::SetFocusControl(QWidget* control)
{
    FocusControl = control;
    Focused = control && control->hasFocus();
    if (ShowFocus)
        Invalidate();
}

void TRxCustomLabel::SetLeftMargin(int value)
{
    value = std::max(value, 0);
    if (value == LeftMargin)
        return;
    LeftMargin = value;
    AdjustBounds();
    Invalidate();
}

void TRxCustomLabel::SetRightMargin(int value)
{
    value = std::max(value, 0);
    if (value == RightMargin)
        return;
    RightMargin = value;
    AdjustBounds();
    Invalidate();
}

void TRxCustomLabel::DoDrawText(TCanvas& canvas, TRect& rect, unsigned format)
{
    std::string text = GetLabelCaption();
    if ((format & DT_CALCRECT) && (text.empty() || (ShowAccelChar && text == "&")))
        text += ' ';
    if (!ShowAccelChar)
        format |= DT_NOPREFIX;
    canvas.Font.SetQFont(font());
    canvas.Font.SetColor(GetDefaultFontColor());
    int shadowSize = ShadowSize;
    TColor shadowColor = ShadowColor;
    TShadowPosition shadowPos = ShadowPos;
    if (!isEnabled()) {
        canvas.Font.SetColor(clGrayText);
        shadowColor = clBtnHighlight;
        if (shadowSize == 0) {
            shadowSize = 1;
            shadowPos = spRightBottom;
        }
    }
    DrawShadowText(canvas, text, rect, format, shadowSize, ColorToRGB(shadowColor), shadowPos);
}

TRect TRxCustomLabel::TextRect() const
{
    TRect r = ClientRect();
    r.Left += LeftMargin;
    r.Right -= RightMargin;
    return r.Inflated(-1, 0);
}

void TRxCustomLabel::Paint(TCanvas& canvas)
{
    const TRect client = ClientRect();
    if (!Transparent) {
        canvas.Brush.Color = GetColor();
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(client);
    }
    canvas.Brush.Style = bsClear;
    TRect rect = TextRect();
    unsigned format = DT_EXPANDTABS | (WordWrap ? DT_WORDBREAK : 0u);
    format |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (Layout != tlTop) {
        TRect calc = rect;
        DoDrawText(canvas, calc, format | DT_CALCRECT);
        calc.Left = rect.Left;
        calc.Right = rect.Right;
        const int shift = height() - calc.Bottom;
        rect = calc.Offset(0, Layout == tlBottom ? shift : shift / 2);
    }
    DoDrawText(canvas, rect, format);
    if (ShowFocus && FocusControl && Focused && !IsDesigning()) {
        canvas.Brush.Color = GetColor();
        canvas.DrawFocusRect(rect.Inflated(1, 0));
    }
}

void TRxCustomLabel::AdjustBounds()
{
    if (!AutoSize || IsLoading())
        return;
    TCanvas canvas;
    TRect rect = TextRect();
    DoDrawText(canvas, rect, DT_EXPANDTABS | DT_CALCRECT | (WordWrap ? DT_WORDBREAK : 0u));
    rect.Left -= LeftMargin;
    rect.Right += RightMargin;
    rect = rect.Inflated(1, 0);
    int left = x();
    const int newWidth = rect.Right;
    const bool rightJustified =
        (Alignment == taRightJustify) != (layoutDirection() == Qt::RightToLeft && Alignment != taCenter);
    if (rightJustified)
        left += width() - newWidth;
    setGeometry(left, y(), newWidth, rect.Bottom);
}

void TRxCustomLabel::FontChanged()
{
    TCustomControl::FontChanged();
    AdjustBounds();
}

void TRxCustomLabel::FocusChanged(QWidget* now)
{
    const bool focused = FocusControl && now == FocusControl;
    if (focused == Focused)
        return;
    Focused = focused;
    if (ShowFocus)
        Invalidate();
}

void TRxCustomLabel::UpdateAccelerator()
{
    const QKeySequence key = ShowAccelChar ? QKeySequence::mnemonic(ToQString(Caption)) : QKeySequence();
    if (key.isEmpty()) {
        delete Accelerator;
        Accelerator = nullptr;
        return;
    }
    if (!Accelerator) {
        Accelerator = new QShortcut(this);
        Accelerator->setContext(Qt::WindowShortcut);
        QObject::connect(Accelerator, &QShortcut::activated, this, [this] { AcceleratorPressed(); });
    }
    Accelerator->setKey(key);
}

void TRxCustomLabel::AcceleratorPressed()
{
    if (!isEnabled() || !FocusControl || !ShowAccelChar)
        return;
    if (FocusControl->isEnabled() && FocusControl->isVisible() && FocusControl->focusPolicy() != Qt::NoFocus)
        FocusControl->setFocus(Qt::ShortcutFocusReason);
}

void TRxCustomLabel::MouseEnter()
{
    if (MouseInside || !isEnabled() || !IsForegroundTask())
        return;
    MouseInside = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TRxCustomLabel::MouseLeave()
{
    if (!MouseInside || !isEnabled() || MouseCaptured())
        return;
    MouseInside = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TRxCustomLabel::UpdateTracking()
{
    const bool inside = isEnabled() && isVisible() && rect().contains(mapFromGlobal(QCursor::pos())) &&
                        QApplication::widgetAt(QCursor::pos()) == this && IsForegroundTask();
    if (inside == MouseInside)
        return;
    MouseInside = inside;
    const TNotifyEvent& event = inside ? OnMouseEnter : OnMouseLeave;
    if (event)
        event(this);
}

void TRxCustomLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (button == mbRight)
        UpdateTracking();
}

void TRxCustomLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && rect().contains(x, y))
        Click();
    UpdateTracking();
}

void TRxCustomLabel::EnabledChanged()
{
    TCustomControl::EnabledChanged();
    UpdateTracking();
}

void TRxCustomLabel::showEvent(QShowEvent* e)
{
    TCustomControl::showEvent(e);
    UpdateTracking();
}
