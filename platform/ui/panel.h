#pragma once
// TCustomPanel of the class library: outer bevel, border, inner bevel, then
// the face in Color with the caption centred vertically on one line. A
// single border is a plain one-pixel frame in the window-frame colour.
// Aligned children fill the inside of the frame (the contents margins).
#include <QMargins>
#include <string>

#include "platform/ui/control.h"

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(QWidget* owner);
    std::string ClassName() const override { return "TCustomPanel"; }

    std::string GetCaption() const { return Caption; }
    void SetCaption(const std::string& value);
    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value);
    TBevelCut GetBevelInner() const { return BevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut GetBevelOuter() const { return BevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int GetBevelWidth() const { return BevelWidth; }
    virtual void SetBevelWidth(int value); // below 1 is ignored
    int GetBorderWidth() const { return BorderWidth; }
    void SetBorderWidth(int value); // below 0 is ignored
    TBorderStyle GetBorderStyle() const { return BorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TColor GetColor() const { return Color; }
    void SetColor(TColor value);
    bool GetLocked() const { return Locked; }
    void SetLocked(bool value) { Locked = value; }
    bool GetFullRepaint() const { return FullRepaint; }
    void SetFullRepaint(bool value) { FullRepaint = value; }

    // How far bevels, border and single frame reach in from each edge.
    int FrameWidth() const;

protected:
    // After a change of caption, alignment, bevels, border or colour.
    virtual void LookChanged() { Invalidate(); }
    // How far the frame reaches in on each side.
    virtual QMargins FrameMargins() const;
    // New margins for the aligned children, then LookChanged.
    void Changed();
    // Single frame, outer bevel, border and inner bevel; r shrinks inside.
    void PaintFrame(TCanvas& canvas, TRect& r) const;
    // The single frame alone.
    void PaintSingleBorder(TCanvas& canvas, TRect& r) const;
    void Paint(TCanvas& canvas) override;

private:
    std::string Caption;
    TAlignment Alignment = taCenter;
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    int BevelWidth = 1;
    int BorderWidth = 0;
    TBorderStyle BorderStyle = bsNone;
    TColor Color = clBtnFace;
    bool Locked = false;
    bool FullRepaint = true;
};
