#include "controls/prolabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/vclgraphics.h"
#include "platform/rtl/datetime.h"

namespace {

struct TShadowPreset {
    TShadowStyle Style;
    TDirection Direction;
    int Depth;
    int Size;
    TColor Color;
};

constexpr TShadowPreset ShadowPresets[] = {
    {TShadowStyle::ssNone, drNone, 0, 0, clBtnShadow},
    {TShadowStyle::ssRaised, drUpLeft, 1, 1, clWhite},
    {TShadowStyle::ssRecessed, drDownRight, 1, 1, clWhite},
    {TShadowStyle::ssShadow, drDownRight, 2, 1, clBtnShadow},
    {TShadowStyle::ssThickShadow, drDownRight, 1, 4, clBtnShadow},
};

int ClampExtent(int value) { return std::clamp(value, 0, MaxShadowExtent); }

} // namespace

TProCustomLabel::TProCustomLabel(QWidget* owner) : TCustomLabel(owner) {}

void TProCustomLabel::SetAngle(int value)
{
    value %= 360;
    if (value < 0)
        value += 360;
    if (value == Angle)
        return;
    Angle = value;
    const double radians = Angle * std::numbers::pi / 180.0;
    Cosine = std::cos(radians);
    Sine = std::sin(radians);
    if (Angle > 0)
        SetAutoSize(false);
    Invalidate();
}

void TProCustomLabel::SetOffsetX(int value)
{
    if (value == OffsetX)
        return;
    OffsetX = value;
    if (value > 0)
        SetAutoSize(false);
    Invalidate();
}

void TProCustomLabel::SetOffsetY(int value)
{
    if (value == OffsetY)
        return;
    OffsetY = value;
    if (value > 0)
        SetAutoSize(false);
    Invalidate();
}

void TProCustomLabel::SetShadowStyle(TShadowStyle value)
{
    if (value == ShadowStyle)
        return;
    ShadowStyle = value;
    for (const TShadowPreset& preset : ShadowPresets) {
        if (preset.Style != value)
            continue;
        Presetting = true;
        SetShadowDirection(preset.Direction);
        SetShadowDepth(preset.Depth);
        SetShadowSize(preset.Size);
        SetShadowColor(preset.Color);
        Presetting = false;
    }
    Invalidate();
}

void TProCustomLabel::ShadowValueChanged()
{
    if (!Presetting)
        ShadowStyle = TShadowStyle::ssCustom;
    Invalidate();
}

void TProCustomLabel::SetShadowDirection(TDirection value)
{
    if (value == ShadowDirection)
        return;
    ShadowDirection = value;
    ShadowValueChanged();
}

void TProCustomLabel::SetShadowDepth(int value)
{
    value = ClampExtent(value);
    if (value == ShadowDepth)
        return;
    ShadowDepth = value;
    ShadowValueChanged();
}

void TProCustomLabel::SetShadowSize(int value)
{
    value = ClampExtent(value);
    if (value == ShadowSize)
        return;
    ShadowSize = value;
    ShadowValueChanged();
}

void TProCustomLabel::SetShadowColor(TColor value)
{
    if (value == ShadowColor)
        return;
    ShadowColor = value;
    ShadowValueChanged();
}

TRect TProCustomLabel::RotatedTextRect(TCanvas& canvas) const
{
    const int textWidth = canvas.TextWidth(GetCaption());
    const int textHeight = canvas.TextHeight(GetCaption());
    const int wc = static_cast<int>(textWidth * Cosine);
    const int ws = static_cast<int>(textWidth * Sine);
    const int hc = static_cast<int>(textHeight * Cosine);
    const int hs = static_cast<int>(textHeight * Sine);
    const int quarter = Angle / 90;
    // The rotated text's box, and its start point inside the box.
    const TPoint sizes[] = {{wc + hs, ws + hc}, {hs - wc, ws - hc}, {-wc - hs, -ws - hc}, {wc - hs, hc - ws}};
    const int w = std::min(sizes[quarter].X, width());
    const int h = std::min(sizes[quarter].Y, height());
    const TPoint starts[] = {{0, ws}, {-wc, h}, {w, -hc}, {-hs, 0}};
    int left = 0;
    if (GetAlignment() == taCenter)
        left = (width() - w) / 2;
    else if (GetAlignment() == taRightJustify)
        left = width() - w;
    int top = 0;
    if (GetVerticalAlignment() == vaCenter)
        top = (height() - h) / 2;
    else if (GetVerticalAlignment() == vaBottom)
        top = height() - h;
    return Bounds(left, top, w, h).Offset(starts[quarter].X, starts[quarter].Y);
}

void TProCustomLabel::DrawCaption(TCanvas& canvas, const TRect& r, unsigned flags)
{
    if (Angle != 0) {
        canvas.TextOut(r.Left, r.Top, GetCaption());
        return;
    }
    TRect box = r;
    DoDrawText(canvas, box, flags);
}

void TProCustomLabel::Paint(TCanvas& canvas)
{
    const TRect client = ClientRect();
    canvas.Font.Assign(GetFont());
    if (!GetTransparent()) {
        canvas.Brush.Color = GetColor();
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(client);
    }
    canvas.Brush.Style = bsClear;
    const unsigned flags = TextFlags();
    TRect r = client;
    if (Angle != 0) {
        canvas.Font.Assign(*CreateRotatedFont(GetFont(), Angle));
        r = RotatedTextRect(canvas);
    } else if (GetVerticalAlignment() != vaTop) {
        TRect calc = r;
        DoDrawText(canvas, calc, flags | DT_CALCRECT);
        const int free = client.Height() - calc.Height();
        r = r.Offset(0, GetVerticalAlignment() == vaCenter ? free / 2 : free);
    }
    r = r.Offset(OffsetX, OffsetY);
    if (ShadowStyle != TShadowStyle::ssNone) {
        const TPoint step = DirectionStep(ShadowDirection);
        TRect shadow = r.Offset(step.X * ShadowDepth, step.Y * ShadowDepth);
        canvas.Font.SetColor(isEnabled() ? ShadowColor : clGrayText);
        for (int i = 0; i < ShadowSize; ++i) {
            DrawCaption(canvas, shadow, flags);
            shadow = shadow.Offset(step.X, step.Y);
        }
    }
    canvas.Font.SetColor(isEnabled() ? GetFont().GetColor() : clGrayText);
    DrawCaption(canvas, r, flags);
    if (Angle != 0)
        canvas.Font.SetEscapement(0);
}

void TProCustomLabel::MouseEnter()
{
    TCustomLabel::MouseEnter();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TProCustomLabel::MouseLeave()
{
    TCustomLabel::MouseLeave();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

TProClockLabel::TProClockLabel(QWidget* owner) : TProLabel(owner)
{
    Timer.setInterval(1000);
    QObject::connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
    ShowTime();
    Timer.start();
}

void TProClockLabel::SetFormat(const std::string& value)
{
    if (value == Format)
        return;
    Format = value;
    ShowTime();
}

void TProClockLabel::SetEnabled(bool enabled)
{
    TProLabel::SetEnabled(enabled);
    if (enabled)
        Timer.start();
    else
        Timer.stop();
}

void TProClockLabel::ShowTime() { SetCaption(FormatDateTime(Format, Now())); }

void TProClockLabel::Tick()
{
    ShowTime();
    if (OnTimer)
        OnTimer(this);
}
