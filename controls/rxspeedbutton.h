#pragma once
// The windowless speed button with a glyph sheet of up to five images, a
// caption shortened to fit, a flat look, groups, auto-repeat and a drop-down
// menu; the glyph object that places and draws glyph and caption, with its
// images kept per size in lists shared by all buttons; and a button face
// drawn onto any canvas.
#include <QImage>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/actions.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"

enum TRxButtonState { rbsUp, rbsDisabled, rbsDown, rbsExclusive, rbsInactive };
enum TRxDropDownMenuPos { dmpBottom, dmpRight };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// Images of one size in numbered slots; a released slot is reused.
class TGlyphList {
public:
    TGlyphList(int width, int height) : Width(width), Height(height) {}
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int GetCount() const { return Count; }
    // The image with the pixels of the colour left out.
    int AddMasked(const QImage& image, TColor maskColor);
    // The image with its own alpha.
    int Add(const QImage& image);
    void Delete(int index);
    void Draw(TCanvas& canvas, int x, int y, int index) const;
    const QImage& Image(int index) const { return Images.at(static_cast<size_t>(index)); }

private:
    int AllocateIndex();
    int Width;
    int Height;
    std::vector<QImage> Images;
    std::vector<bool> Used;
    int Count = 0;
};

class TGlyphCache {
public:
    TGlyphList* GetList(int width, int height);
    void ReturnList(TGlyphList* list); // frees it when no slot is used
    bool Empty() const { return Lists.empty(); }
    int ListCount() const { return static_cast<int>(Lists.size()); }

private:
    std::vector<std::unique_ptr<TGlyphList>> Lists;
};

// The process-wide cache (null when none exists).
TGlyphCache* GlyphCache();

class TRxButtonGlyph {
public:
    TRxButtonGlyph();
    ~TRxButtonGlyph();
    TRxButtonGlyph(const TRxButtonGlyph&) = delete;
    TRxButtonGlyph& operator=(const TRxButtonGlyph&) = delete;

    const TBitmap& GetGlyph() const { return Glyph; }
    void SetGlyph(const TBitmap* value);
    int GetNumGlyphs() const { return NumGlyphs; }
    void SetNumGlyphs(int value);
    bool GetWordWrap() const { return WordWrap; }
    void SetWordWrap(bool value) { WordWrap = value; }
    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value) { Alignment = value; }
    TColor GetTransparentColor() const { return TransparentColor; }

    void Invalidate();
    int CreateButtonGlyph(TRxButtonState state);
    // The slot of an image-list picture rendered for the state; -1 for an
    // empty list.
    int CreateImageGlyph(TRxButtonState state, const TImageList& images, int index);
    TPoint DrawButtonGlyph(TCanvas& canvas, int x, int y, TRxButtonState state);
    TPoint DrawButtonImage(TCanvas& canvas, int x, int y, const TImageList& images, int index,
                           TRxButtonState state);
    void DrawButtonText(TCanvas& canvas, const std::string& caption, TRect textBounds, TRxButtonState state,
                        unsigned flags);
    void DrawPopupMark(TCanvas& canvas, int x, int y, TRxButtonState state);
    std::string MinimizeCaption(const TCanvas& canvas, const std::string& caption, int width) const;
    void CalcButtonLayout(const TCanvas& canvas, const TRect& client, std::string& caption, TButtonLayout layout,
                          int margin, int spacing, bool popupMark, TPoint& glyphPos, TRect& textBounds,
                          unsigned flags, const TImageList* images = nullptr, int imageIndex = -1);
    // Glyph (the image-list picture when the list has it), caption and
    // drop-down mark in the rectangle; returns the text bounds.
    TRect DrawEx(TCanvas& canvas, const TRect& client, const std::string& caption, TButtonLayout layout,
                 int margin, int spacing, bool popupMark, const TImageList* images, int imageIndex,
                 TRxButtonState state, unsigned flags);
    TRect Draw(TCanvas& canvas, const TRect& client, const std::string& caption, TButtonLayout layout, int margin,
               int spacing, bool popupMark, TRxButtonState state, unsigned flags);
    TGlyphList* List() const { return GlyphList; }

    std::function<void()> OnChange;

private:
    void GlyphChanged();
    TPoint GlyphSize() const;
    TGlyphList& ListOfSize(int width, int height);

    TBitmap Glyph;
    TGlyphList* GlyphList = nullptr;
    std::array<int, 5> Indexes{-1, -1, -1, -1, -1};
    TColor TransparentColor = clFuchsia;
    int NumGlyphs = 1;
    bool WordWrap = false;
    TAlignment Alignment = taCenter;
};

class TRxSpeedButton : public TCustomControl {
public:
    explicit TRxSpeedButton(QWidget* owner);
    ~TRxSpeedButton() override;
    std::string ClassName() const override { return "TRxSpeedButton"; }
    bool IsGraphicControl() const override { return true; }

    std::string GetCaption() const { return Caption; }
    void SetCaption(const std::string& caption);
    TAlignment GetAlignment() const { return ButtonGlyph.GetAlignment(); }
    void SetAlignment(TAlignment value);
    bool GetAllowAllUp() const { return AllowAllUp; }
    void SetAllowAllUp(bool value);
    bool GetAllowTimer() const { return AllowTimer; }
    void SetAllowTimer(bool value);
    int GetGroupIndex() const { return GroupIndex; }
    void SetGroupIndex(int value);
    bool GetDown() const { return Down; }
    void SetDown(bool value);
    TPopupMenu* GetDropDownMenu() const { return DropDownMenu; }
    void SetDropDownMenu(TPopupMenu* menu);
    TRxDropDownMenuPos GetMenuPosition() const { return MenuPosition; }
    void SetMenuPosition(TRxDropDownMenuPos value) { MenuPosition = value; }
    bool GetFlat() const { return Flat; }
    void SetFlat(bool value);
    const TBitmap& GetGlyph() const { return ButtonGlyph.GetGlyph(); }
    void SetGlyph(const TBitmap* value);
    bool GetGrayedInactive() const { return GrayedInactive; }
    void SetGrayedInactive(bool value);
    int GetInitPause() const { return InitPause; }
    void SetInitPause(int value) { InitPause = value; }
    TButtonLayout GetLayout() const { return Layout; }
    void SetLayout(TButtonLayout value);
    int GetMargin() const { return Margin; }
    void SetMargin(int value);
    bool GetMarkDropDown() const { return MarkDropDown; }
    void SetMarkDropDown(bool value);
    int GetModalResult() const { return ModalResult; }
    void SetModalResult(int value) { ModalResult = value; }
    int GetNumGlyphs() const { return ButtonGlyph.GetNumGlyphs(); }
    void SetNumGlyphs(int value);
    int GetRepeatInterval() const { return RepeatInterval; }
    void SetRepeatInterval(int value) { RepeatInterval = value; }
    int GetSpacing() const { return Spacing; }
    void SetSpacing(int value);
    TButtonStyle GetStyle() const { return Style; }
    void SetStyle(TButtonStyle value);
    bool GetTransparent() const { return Transparent; }
    void SetTransparent(bool value);
    bool GetWordWrap() const { return ButtonGlyph.GetWordWrap(); }
    void SetWordWrap(bool value);
    TRxButtonState GetState() const { return State; }
    // Caption, enabled, hint and visible follow the action; a click runs it.
    TCustomAction* GetAction() const { return Action; }
    void SetAction(TCustomAction* action);
    bool GetMouseInside() const { return MouseInside; }

    // A press in code: shows the button down for a moment, then clicks.
    void ButtonClick();
    bool CheckBtnMenuDropDown();
    TPoint GetDropDownMenuPos() const;
    void UpdateTracking();
    void Click() override;
    // A button of the group went down (the group's message).
    void ButtonPressed(int groupIndex, TRxSpeedButton* sender);
    // How many speed buttons exist.
    static int InstanceCount();

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    // checkDefaults: only what the button still has at its default follows.
    virtual void ActionChange(TCustomAction* sender, bool checkDefaults);
    virtual void PaintGlyph(TCanvas& canvas, const TRect& rect, TRxButtonState state, bool drawMark);
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void EnabledChanged() override;
    void DblClick() override;
    void showEvent(QShowEvent* e) override;

private:
    bool CheckMenuDropDown(TPoint pos, bool manual);
    void DoMouseUp(TMouseButton button, int x, int y);
    void TimerExpired();
    void UpdateExclusive();
    void DrawFrame(TCanvas& canvas, TRect& rect, TRxButtonState drawState) const;
    void RenderGlyphForState();
    void UpdateAccelerator();
    bool IsInside(int x, int y) const { return x >= 0 && x < width() && y >= 0 && y <= height(); }

    std::string Caption;
    int GroupIndex = 0;
    TButtonStyle Style = bsAutoDetect;
    TRxButtonGlyph ButtonGlyph;
    bool Down = false;
    bool Dragging = false;
    bool Flat = false;
    bool MouseInside = false;
    bool AllowAllUp = false;
    TButtonLayout Layout = blGlyphTop;
    int Spacing = 1;
    int Margin = -1;
    int ModalResult = 0;
    bool Transparent = false;
    bool MarkDropDown = true;
    QPointer<TPopupMenu> DropDownMenu;
    TRxDropDownMenuPos MenuPosition = dmpBottom;
    bool GrayedInactive = true;
    bool MenuTracking = false;
    std::unique_ptr<QTimer> RepeatTimer;
    bool AllowTimer = false;
    int InitPause = 500;
    int RepeatInterval = 100;
    TRxButtonState State = rbsUp;
    QShortcut* Accelerator = nullptr;
    QPointer<TCustomAction> Action;
};

// A whole button face with glyph and caption, drawn onto any canvas.
class TButtonImage {
public:
    TButtonImage();
    const TBitmap& GetGlyph() const { return ButtonGlyph.GetGlyph(); }
    void SetGlyph(const TBitmap* value) { ButtonGlyph.SetGlyph(value); }
    int GetNumGlyphs() const { return ButtonGlyph.GetNumGlyphs(); }
    void SetNumGlyphs(int value) { ButtonGlyph.SetNumGlyphs(value); }
    bool GetWordWrap() const { return ButtonGlyph.GetWordWrap(); }
    void SetWordWrap(bool value) { ButtonGlyph.SetWordWrap(value); }
    TAlignment GetAlignment() const { return ButtonGlyph.GetAlignment(); }
    void SetAlignment(TAlignment value) { ButtonGlyph.SetAlignment(value); }
    TPoint GetButtonSize() const { return ButtonSize; }
    void SetButtonSize(TPoint size) { ButtonSize = size; }
    std::string Caption;

    void Draw(TCanvas& canvas, int x, int y, int margin, int spacing, TButtonLayout layout, const TFont* font,
              unsigned flags);
    void DrawEx(TCanvas& canvas, int x, int y, int margin, int spacing, TButtonLayout layout, const TFont* font,
                const TImageList* images, int imageIndex, unsigned flags);
    void Invalidate() { ButtonGlyph.Invalidate(); }

private:
    TRxButtonGlyph ButtonGlyph;
    TPoint ButtonSize{24, 23};
};
