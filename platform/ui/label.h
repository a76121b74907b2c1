#pragma once
// TCustomLabel of the class library: a windowless control that draws its
// caption, aligned, optionally wrapped, filled with its colour unless
// transparent, and sized to the text while AutoSize. The label owns its
// font (TFont, with the colour); the widget's font follows it.
#include <QPointer>
#include <string>

#include "platform/ui/control.h"

class TCustomLabel : public TCustomControl {
public:
    explicit TCustomLabel(QWidget* owner);
    std::string ClassName() const override { return "TCustomLabel"; }
    bool IsGraphicControl() const override { return true; }

    std::string GetCaption() const { return Caption; }
    void SetCaption(const std::string& caption);
    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value);
    bool GetAutoSize() const { return AutoSize; }
    void SetAutoSize(bool value);
    TTextLayout GetLayout() const { return Layout; }
    void SetLayout(TTextLayout value);
    bool GetTransparent() const { return Transparent; }
    void SetTransparent(bool value);
    bool GetWordWrap() const { return WordWrap; }
    void SetWordWrap(bool value);
    bool GetShowAccelChar() const { return ShowAccelChar; }
    void SetShowAccelChar(bool value);
    QWidget* GetFocusControl() const { return FocusControl; }
    void SetFocusControl(QWidget* control) { FocusControl = control; }
    TColor GetColor() const; // the parent's colour while ParentColor
    void SetColor(TColor color); // ends ParentColor
    bool GetParentColor() const { return ParentColor; }
    void SetParentColor(bool value);
    TFont& GetFont() { return Font; }
    const TFont& GetFont() const { return Font; }

protected:
    // The caption in the canvas's font into rect; with DT_CALCRECT only
    // measured.
    virtual void DoDrawText(TCanvas& canvas, TRect& rect, unsigned format);
    // Alignment, expanded tabs, word break and the prefix flag.
    unsigned TextFlags() const;
    void Paint(TCanvas& canvas) override;
    void AdjustBounds();
    // A left-button release inside is a click.
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // After any change of the label's font, its colour included.
    virtual void LabelFontChanged();

private:
    std::string Caption;
    TAlignment Alignment = taLeftJustify;
    bool AutoSize = true;
    TTextLayout Layout = tlTop;
    bool Transparent = false;
    bool WordWrap = false;
    bool ShowAccelChar = true;
    bool ParentColor = true;
    TColor Color = clBtnFace;
    QPointer<QWidget> FocusControl;
    TFont Font;
};
