#pragma once
// The shadowed label: a caption drawn with a one-colour shadow toward one
// corner, transparent or filled, sized to its text, with a focus control it
// gives the focus to on its accelerator, and mouse enter and leave events.
#include <QPointer>
#include <QShortcut>
#include <string>

#include "platform/ui/control.h"

enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };

// Draws the text in shadowColor in the rectangle moved shadowSize toward
// the position, then in the canvas's font colour in place. The rectangle
// becomes the union of both; the result is the text height plus the shadow.
int DrawShadowText(TCanvas& canvas, const std::string& text, TRect& rect, unsigned format, int shadowSize,
                   TColor shadowColor, TShadowPosition shadowPos);

class TRxCustomLabel : public TCustomControl {
public:
    explicit TRxCustomLabel(QWidget* owner);
    std::string ClassName() const override { return "TRxCustomLabel"; }
    bool IsGraphicControl() const override { return true; }

    std::string GetCaption() const { return Caption; }
    void SetCaption(const std::string& caption);
    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value);
    bool GetAutoSize() const { return AutoSize; }
    void SetAutoSize(bool value);
    TTextLayout GetLayout() const { return Layout; }
    void SetLayout(TTextLayout value);
    TColor GetShadowColor() const { return ShadowColor; }
    void SetShadowColor(TColor value);
    int GetShadowSize() const { return ShadowSize; }
    void SetShadowSize(int value);
    TShadowPosition GetShadowPos() const { return ShadowPos; }
    void SetShadowPos(TShadowPosition value);
    bool GetShowAccelChar() const { return ShowAccelChar; }
    void SetShowAccelChar(bool value);
    bool GetShowFocus() const { return ShowFocus; }
    void SetShowFocus(bool value);
    bool GetTransparent() const { return Transparent; }
    void SetTransparent(bool value);
    bool GetWordWrap() const { return WordWrap; }
    void SetWordWrap(bool value);
    QWidget* GetFocusControl() const { return FocusControl; }
    void SetFocusControl(QWidget* control);
    TColor GetColor() const; // the parent's colour while ParentColor
    void SetColor(TColor color);
    bool GetParentColor() const { return ParentColor; }
    void SetParentColor(bool value);
    TColor GetFontColor() const { return FontColor; }
    void SetFontColor(TColor color);
    bool GetMouseInside() const { return MouseInside; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    int GetLeftMargin() const { return LeftMargin; }
    void SetLeftMargin(int value);
    int GetRightMargin() const { return RightMargin; }
    void SetRightMargin(int value);
    virtual TColor GetDefaultFontColor() const { return FontColor; }
    virtual std::string GetLabelCaption() const { return Caption; }
    virtual void DoDrawText(TCanvas& canvas, TRect& rect, unsigned format);
    void AdjustBounds();
    void Paint(TCanvas& canvas) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void EnabledChanged() override;
    void FontChanged() override;
    void showEvent(QShowEvent* e) override;

private:
    TRect TextRect() const;
    void FocusChanged(QWidget* now);
    void UpdateAccelerator();
    void UpdateTracking();
    void AcceleratorPressed();

    QPointer<QWidget> FocusControl;
    std::string Caption;
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true;
    TTextLayout Layout = tlTop;
    TColor ShadowColor = clBtnHighlight;
    int ShadowSize = 1;
    TShadowPosition ShadowPos = spLeftTop;
    bool WordWrap = false;
    bool ShowAccelChar = true;
    bool ShowFocus = false;
    bool Focused = false;
    bool MouseInside = false;
    int LeftMargin = 0;
    int RightMargin = 0;
    bool Transparent = false;
    bool ParentColor = true;
    TColor Color = clBtnFace;
    TColor FontColor = clWindowText;
    QShortcut* Accelerator = nullptr;
};

class TRxLabel : public TRxCustomLabel {
public:
    explicit TRxLabel(QWidget* owner) : TRxCustomLabel(owner) {}
    std::string ClassName() const override { return "TRxLabel"; }
};
