#include "controls/propanel.h"

namespace {

struct TBevelLine {
    TColor Top;
    TColor Bottom;
};

// The first and the second line of a cut. A space cut is blank: both lines
// in the border colour.
std::pair<TBevelLine, TBevelLine> BevelLines(TBevelCut cut, const TProBevels& bevels)
{
    if (cut == bvLowered)
        return {{clBtnShadow, clBtnHighlight}, {clBtnText, cl3DLight}};
    if (cut == bvRaised)
        return {{clBtnHighlight, bevels.Ctl3D ? clBtnText : clBtnShadow}, {cl3DLight, clBtnShadow}};
    return {{bevels.BorderColor, bevels.BorderColor}, {bevels.BorderColor, bevels.BorderColor}};
}

void PaintBevel(TCanvas& canvas, TRect& r, TBevelCut cut, const TProBevels& bevels)
{
    if (cut == bvNone)
        return;
    const auto [first, second] = BevelLines(cut, bevels);
    if (!bevels.Ctl3D) {
        Frame3DSides(canvas, r, bevels.Sides, first.Top, first.Bottom, bevels.Width);
        return;
    }
    Frame3DSides(canvas, r, bevels.Sides, first.Top, first.Bottom, 1);
    Frame3DSides(canvas, r, bevels.Sides, second.Top, second.Bottom, 1);
}

int BevelWidthOf(TBevelCut cut, const TProBevels& bevels)
{
    if (cut == bvNone)
        return 0;
    return bevels.Ctl3D ? 2 : bevels.Width;
}

} // namespace

void PaintProBevels(TCanvas& canvas, TRect& r, const TProBevels& bevels)
{
    PaintBevel(canvas, r, bevels.Outer, bevels);
    Frame3DSides(canvas, r, bevels.Sides, bevels.BorderColor, bevels.BorderColor, bevels.BorderWidth);
    PaintBevel(canvas, r, bevels.Inner, bevels);
}

QMargins ProBevelMargins(const TProBevels& bevels)
{
    const int width = BevelWidthOf(bevels.Outer, bevels) + bevels.BorderWidth + BevelWidthOf(bevels.Inner, bevels);
    auto side = [&](TSide s) { return (bevels.Sides & s) != 0 ? width : 0; };
    return {side(sdLeft), side(sdTop), side(sdRight), side(sdBottom)};
}

// ---- TProCustomPanel

TProCustomPanel::TProCustomPanel(QWidget* owner) : TCustomPanel(owner) { Changed(); }

TProBevels TProCustomPanel::Bevels() const
{
    return {BevelCtl3D, GetBevelInner(), GetBevelOuter(), BevelSides, GetBevelWidth(), BorderColor, GetBorderWidth()};
}

QMargins TProCustomPanel::FrameMargins() const
{
    const int single = GetBorderStyle() == bsSingle ? 1 : 0;
    return ProBevelMargins(Bevels()) + QMargins(single, single, single, single);
}

void TProCustomPanel::SetBevelCtl3D(bool value)
{
    if (value == BevelCtl3D)
        return;
    BevelCtl3D = value;
    TCustomPanel::SetBevelWidth(value ? 2 : 1);
    Changed();
}

void TProCustomPanel::SetBevelWidth(int value)
{
    if (!BevelCtl3D)
        TCustomPanel::SetBevelWidth(value);
}

void TProCustomPanel::SetBevelSides(TSides value)
{
    value &= AllSides;
    if (value == BevelSides)
        return;
    BevelSides = value;
    Changed();
}

void TProCustomPanel::SetBorderColor(TColor value)
{
    if (value == BorderColor)
        return;
    BorderColor = value;
    Invalidate();
}

void TProCustomPanel::SetVerticalAlignment(TVerticalAlignment value)
{
    if (value == VerticalAlignment)
        return;
    VerticalAlignment = value;
    Invalidate();
}

void TProCustomPanel::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    PaintSingleBorder(canvas, r);
    PaintProBevels(canvas, r, Bevels());
    canvas.Brush.Color = GetColor();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
    canvas.Brush.Style = bsClear;
    const TAlignment alignment = GetAlignment();
    unsigned format = DT_EXPANDTABS | DT_WORDBREAK;
    format |= alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    const std::string caption = GetCaption();
    if (VerticalAlignment != vaTop) {
        TRect measured = r;
        canvas.DrawText(caption, measured, format | DT_CALCRECT);
        const int free = r.Height() - measured.Height();
        r.Top += VerticalAlignment == vaCenter ? free / 2 : free;
    }
    canvas.DrawText(caption, r, format);
}

void TProCustomPanel::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TProCustomPanel::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// ---- TProToolBar

TProToolBar::TProToolBar(QWidget* owner) : TProPanel(owner)
{
    SetAlign(alTop);
    SetBevelInner(bvRaised);
    SetBevelOuter(bvLowered);
    SetBevelSides(sdTop);
    resize(width(), 31);
}

// ---- TProBorder

TProBorder::TProBorder(QWidget* owner) : TGraphicControl(owner) { resize(50, 50); }

template <class T>
void TProBorder::Store(T& field, T value)
{
    if (value == field)
        return;
    field = value;
    Invalidate();
}

void TProBorder::SetBevelCtl3D(bool value)
{
    if (value == Frame.Ctl3D)
        return;
    Frame.Ctl3D = value;
    Frame.Width = value ? 2 : 1;
    Invalidate();
}

void TProBorder::SetBevelInner(TBevelCut value) { Store(Frame.Inner, value); }
void TProBorder::SetBevelOuter(TBevelCut value) { Store(Frame.Outer, value); }
void TProBorder::SetBevelSides(TSides value) { Store(Frame.Sides, value & AllSides); }
void TProBorder::SetBorderColor(TColor value) { Store(Frame.BorderColor, value); }
void TProBorder::SetBorderWidth(int value) { Store(Frame.BorderWidth, std::max(value, 0)); }

void TProBorder::SetBevelWidth(int value)
{
    if (!Frame.Ctl3D)
        Store(Frame.Width, std::max(value, 1));
}

void TProBorder::Paint(TCanvas& canvas)
{
    TRect r = ClientRect();
    PaintProBevels(canvas, r, Frame);
}

void TProBorder::MouseEnter()
{
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TProBorder::MouseLeave()
{
    if (OnMouseLeave)
        OnMouseLeave(this);
}
