#include "platform/ui/panel.h"

TCustomPanel::TCustomPanel(QWidget* owner) : TCustomControl(owner)
{
    resize(185, 41);
    setContentsMargins(FrameMargins());
}

void TCustomPanel::SetCaption(const std::string& value)
{
    if (value == Caption)
        return;
    Caption = value;
    Changed();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    Changed();
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    if (value == BevelInner)
        return;
    BevelInner = value;
    Changed();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    if (value == BevelOuter)
        return;
    BevelOuter = value;
    Changed();
}

void TCustomPanel::SetBevelWidth(int value)
{
    if (value < 1 || value == BevelWidth)
        return;
    BevelWidth = value;
    Changed();
}

void TCustomPanel::SetBorderWidth(int value)
{
    if (value < 0 || value == BorderWidth)
        return;
    BorderWidth = value;
    Changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    if (value == BorderStyle)
        return;
    BorderStyle = value;
    Changed();
}

void TCustomPanel::SetColor(TColor value)
{
    if (value == Color)
        return;
    Color = value;
    Changed();
}

void TCustomPanel::Changed()
{
    setContentsMargins(FrameMargins());
    LookChanged();
}

QMargins TCustomPanel::FrameMargins() const
{
    const int width = FrameWidth();
    return {width, width, width, width};
}

int TCustomPanel::FrameWidth() const
{
    return (BorderStyle == bsSingle ? 1 : 0) + BorderWidth + (BevelOuter != bvNone ? BevelWidth : 0) +
           (BevelInner != bvNone ? BevelWidth : 0);
}

void TCustomPanel::PaintSingleBorder(TCanvas& canvas, TRect& r) const
{
    if (BorderStyle == bsSingle)
        canvas.Frame3D(r, clWindowFrame, clWindowFrame, 1);
}

void TCustomPanel::PaintFrame(TCanvas& canvas, TRect& r) const
{
    PaintSingleBorder(canvas, r);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        const bool raised = cut == bvRaised;
        canvas.Frame3D(r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, BevelWidth);
    };
    bevel(BevelOuter);
    canvas.Frame3D(r, Color, Color, BorderWidth);
    bevel(BevelInner);
}

void TCustomPanel::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    PaintFrame(canvas, r);
    canvas.Brush.Color = Color;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
    canvas.Brush.Style = bsClear;
    unsigned format = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
    format |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    canvas.DrawText(Caption, r, format);
}
