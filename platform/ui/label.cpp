#include "platform/ui/label.h"

TCustomLabel::TCustomLabel(QWidget* owner) : TCustomControl(owner)
{
    resize(65, 17);
    Font.SetQFont(font());
    Font.OnChange = [this] { LabelFontChanged(); };
}

void TCustomLabel::SetCaption(const std::string& caption)
{
    if (caption == Caption)
        return;
    Caption = caption;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool value)
{
    if (value == AutoSize)
        return;
    AutoSize = value;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    if (value == Layout)
        return;
    Layout = value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    if (value == Transparent)
        return;
    Transparent = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (value == WordWrap)
        return;
    WordWrap = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value)
{
    if (value == ShowAccelChar)
        return;
    ShowAccelChar = value;
    AdjustBounds();
    Invalidate();
}

TColor TCustomLabel::GetColor() const
{
    if (ParentColor && parentWidget())
        return FromQColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
    return Color;
}

void TCustomLabel::SetColor(TColor color)
{
    if (color == Color && !ParentColor)
        return;
    ParentColor = false;
    Color = color;
    Invalidate();
}

void TCustomLabel::SetParentColor(bool value)
{
    if (value == ParentColor)
        return;
    ParentColor = value;
    Invalidate();
}

unsigned TCustomLabel::TextFlags() const
{
    unsigned flags = DT_EXPANDTABS;
    flags |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (WordWrap)
        flags |= DT_WORDBREAK;
    if (!ShowAccelChar)
        flags |= DT_NOPREFIX;
    return flags;
}

void TCustomLabel::DoDrawText(TCanvas& canvas, TRect& rect, unsigned format)
{
    std::string text = Caption;
    // An empty caption still measures one line high.
    if ((format & DT_CALCRECT) && (text.empty() || (ShowAccelChar && text == "&")))
        text += ' ';
    canvas.DrawText(text, rect, format);
}

void TCustomLabel::Paint(TCanvas& canvas)
{
    const TRect client = ClientRect();
    canvas.Font.Assign(Font);
    if (!Transparent) {
        canvas.Brush.Color = GetColor();
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(client);
    }
    canvas.Brush.Style = bsClear;
    if (!isEnabled())
        canvas.Font.SetColor(clGrayText);
    TRect rect = client;
    if (Layout != tlTop) {
        TRect calc = rect;
        DoDrawText(canvas, calc, TextFlags() | DT_CALCRECT);
        const int free = client.Height() - calc.Height();
        rect = rect.Offset(0, Layout == tlBottom ? free : free / 2);
    }
    DoDrawText(canvas, rect, TextFlags());
}

void TCustomLabel::AdjustBounds()
{
    if (!AutoSize || IsLoading())
        return;
    TCanvas canvas;
    canvas.Font.Assign(Font);
    TRect rect = ClientRect();
    DoDrawText(canvas, rect, (TextFlags() & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int left = x();
    if (Alignment == taRightJustify)
        left += width() - rect.Width();
    setGeometry(left, y(), rect.Width(), rect.Height());
}

void TCustomLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    if (button == mbLeft && rect().contains(x, y))
        Click();
}

void TCustomLabel::LabelFontChanged()
{
    setFont(Font.GetQFont());
    AdjustBounds();
    Invalidate();
}
