#pragma once
// A label that draws its caption turned by an angle, with a shadow of
// chosen style, direction, depth and size, aligned vertically too; and a
// clock label whose caption is the current time.
#include <QTimer>
#include <memory>
#include <string>

#include "controls/provcl.h"
#include "platform/ui/label.h"

// Scoped: the scroll-bar style of the class library also has an ssNone.
enum class TShadowStyle { ssNone, ssCustom, ssRaised, ssRecessed, ssShadow, ssThickShadow };

// The range of shadow depths and sizes (TShadowDepth, TShadowSize).
constexpr int MaxShadowExtent = 1280;

class TProCustomLabel : public TCustomLabel {
public:
    explicit TProCustomLabel(QWidget* owner);
    std::string ClassName() const override { return "TProCustomLabel"; }

    int GetAngle() const { return Angle; }
    void SetAngle(int value); // normalised to 0..359
    int GetOffsetX() const { return OffsetX; }
    void SetOffsetX(int value);
    int GetOffsetY() const { return OffsetY; }
    void SetOffsetY(int value);
    TShadowStyle GetShadowStyle() const { return ShadowStyle; }
    void SetShadowStyle(TShadowStyle value);
    TDirection GetShadowDirection() const { return ShadowDirection; }
    void SetShadowDirection(TDirection value);
    int GetShadowDepth() const { return ShadowDepth; }
    void SetShadowDepth(int value);
    int GetShadowSize() const { return ShadowSize; }
    void SetShadowSize(int value);
    TColor GetShadowColor() const { return ShadowColor; }
    void SetShadowColor(TColor value);
    // The base label's Layout, under the controls' names.
    TVerticalAlignment GetVerticalAlignment() const { return static_cast<TVerticalAlignment>(GetLayout()); }
    void SetVerticalAlignment(TVerticalAlignment value) { SetLayout(static_cast<TTextLayout>(value)); }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Paint(TCanvas& canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    // A shadow value changed by hand makes the style a custom one.
    void ShadowValueChanged();
    // The rotated caption's box, its top-left corner moved to where the
    // text starts.
    TRect RotatedTextRect(TCanvas& canvas) const;
    void DrawCaption(TCanvas& canvas, const TRect& r, unsigned flags);

    int Angle = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    TShadowStyle ShadowStyle = TShadowStyle::ssNone;
    TDirection ShadowDirection = drNone;
    int ShadowDepth = 0;
    int ShadowSize = 0;
    TColor ShadowColor = clBtnShadow;
    double Cosine = 1.0;
    double Sine = 0.0;
    bool Presetting = false;
};

class TProLabel : public TProCustomLabel {
public:
    explicit TProLabel(QWidget* owner) : TProCustomLabel(owner) {}
    std::string ClassName() const override { return "TProLabel"; }
};

class TProClockLabel : public TProLabel {
public:
    explicit TProClockLabel(QWidget* owner);
    std::string ClassName() const override { return "TProClockLabel"; }

    std::string GetFormat() const { return Format; }
    void SetFormat(const std::string& value);
    int GetInterval() const { return Timer.interval(); }
    void SetInterval(int value) { Timer.setInterval(value); }
    bool GetEnabled() const { return TProLabel::GetEnabled(); }
    void SetEnabled(bool enabled); // the timer runs while enabled

    TNotifyEvent OnTimer;

private:
    using TProLabel::SetCaption; // the caption is the clock's
    void ShowTime();
    void Tick();

    std::string Format = "c";
    QTimer Timer;
};
