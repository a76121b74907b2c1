#pragma once
// The panel and the windowless border drawn with 3-D bevels on chosen
// sides, and the tool bar preset of the panel.
#include <QMargins>
#include <string>

#include "controls/provcl.h"
#include "platform/ui/panel.h"

// What the panel and the border draw their frame from.
struct TProBevels {
    bool Ctl3D = false;
    TBevelCut Inner = bvNone;
    TBevelCut Outer = bvRaised;
    TSides Sides = AllSides;
    int Width = 1;
    TColor BorderColor = clBtnFace;
    int BorderWidth = 0;
};

// Outer bevel, border and inner bevel on the chosen sides; r shrinks inside.
void PaintProBevels(TCanvas& canvas, TRect& r, const TProBevels& bevels);
// How far that frame reaches in on each side.
QMargins ProBevelMargins(const TProBevels& bevels);

class TProCustomPanel : public TCustomPanel {
public:
    explicit TProCustomPanel(QWidget* owner);
    std::string ClassName() const override { return "TProCustomPanel"; }

    bool GetBevelCtl3D() const { return BevelCtl3D; }
    void SetBevelCtl3D(bool value);
    TSides GetBevelSides() const { return BevelSides; }
    void SetBevelSides(TSides value);
    TColor GetBorderColor() const { return BorderColor; }
    void SetBorderColor(TColor value);
    TVerticalAlignment GetVerticalAlignment() const { return VerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment value);
    // Stays 2 while BevelCtl3D.
    void SetBevelWidth(int value) override;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    TProBevels Bevels() const;
    QMargins FrameMargins() const override;
    void Paint(TCanvas& canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    bool BevelCtl3D = false;
    TSides BevelSides = AllSides;
    TColor BorderColor = clBtnFace;
    TVerticalAlignment VerticalAlignment = vaCenter;
};

class TProPanel : public TProCustomPanel {
public:
    using TProCustomPanel::TProCustomPanel;
    std::string ClassName() const override { return "TProPanel"; }
};

// A tool bar: aligned to the top, 31 pixels high, with only its top edge.
class TProToolBar : public TProPanel {
public:
    explicit TProToolBar(QWidget* owner);
    std::string ClassName() const override { return "TProToolBar"; }
};

class TProBorder : public TGraphicControl {
public:
    explicit TProBorder(QWidget* owner);
    std::string ClassName() const override { return "TProBorder"; }

    bool GetBevelCtl3D() const { return Frame.Ctl3D; }
    void SetBevelCtl3D(bool value);
    TBevelCut GetBevelInner() const { return Frame.Inner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut GetBevelOuter() const { return Frame.Outer; }
    void SetBevelOuter(TBevelCut value);
    TSides GetBevelSides() const { return Frame.Sides; }
    void SetBevelSides(TSides value);
    int GetBevelWidth() const { return Frame.Width; }
    void SetBevelWidth(int value); // nothing while BevelCtl3D
    TColor GetBorderColor() const { return Frame.BorderColor; }
    void SetBorderColor(TColor value);
    int GetBorderWidth() const { return Frame.BorderWidth; }
    void SetBorderWidth(int value);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Paint(TCanvas& canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    template <class T>
    void Store(T& field, T value);

    TProBevels Frame{false, bvNone, bvLowered, AllSides, 1, clBtnFace, 0};
};
