#pragma once
// The numeric spin edit with its two kinds of step button: the diagonal
// two-part button (up-left and down-right halves, auto-repeat while held)
// and the standard up-down control.
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <exception>
#include <memory>

#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"

enum TValueType { vtInt, vtFloat, vtHex };
enum TSpinButtonKind { bkStandard, bkDiagonal };
enum TSpinButtonState { sbNotDown, sbTopDown, sbBottomDown };
enum TUDBtnType { btNext, btPrev };

class TRxSpinButton : public TCustomControl {
public:
    explicit TRxSpinButton(QWidget* owner);
    ~TRxSpinButton() override;
    std::string ClassName() const override { return "TRxSpinButton"; }
    bool IsGraphicControl() const override { return true; }

    TSpinButtonState GetDown() const { return Down; }
    void SetDown(TSpinButtonState value);
    const TBitmap& GetUpGlyph() const { return UpGlyph; }
    void SetUpGlyph(const TBitmap* glyph); // null: the default glyph
    const TBitmap& GetDownGlyph() const { return DownGlyph; }
    void SetDownGlyph(const TBitmap* glyph);
    QWidget* GetFocusControl() const { return FocusControl; }
    void SetFocusControl(QWidget* control) { FocusControl = control; }
    // Which half a point is in: below the diagonal is the bottom half.
    TSpinButtonState HalfAt(int x, int y) const;

    TNotifyEvent OnTopClick;
    TNotifyEvent OnBottomClick;

protected:
    virtual void TopClick();
    virtual void BottomClick();
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void EnabledChanged() override;

private:
    void GlyphChanged();
    void RenderFace(TBitmap& face, TSpinButtonState state);
    void TimerExpired();
    bool LeftButtonHeld() const;

    TSpinButtonState Down = sbNotDown;
    TBitmap UpGlyph;
    TBitmap DownGlyph;
    bool Dragging = false;
    bool InvalidFaces = true;
    TBitmap TopDownFace;
    TBitmap BottomDownFace;
    TBitmap NotDownFace;
    std::unique_ptr<QTimer> RepeatTimer;
    TSpinButtonState LastDown = sbNotDown;
    QPointer<QWidget> FocusControl;
};

// The standard up-down control: two arrows, each press one OnClick.
class TRxUpDown : public TControl<QWidget> {
public:
    explicit TRxUpDown(QWidget* owner);
    ~TRxUpDown() override;
    std::string ClassName() const override { return "TRxUpDown"; }

    std::function<void(TObject* sender, TUDBtnType button)> OnClick;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* UpButton;
    QToolButton* DownButton;
};

class TRxSpinEdit : public TControl<QLineEdit> {
public:
    explicit TRxSpinEdit(QWidget* owner);
    ~TRxSpinEdit() override;
    std::string ClassName() const override { return "TRxSpinEdit"; }

    long double GetValue() const;
    void SetValue(long double value);
    long double CheckValue(long double value) const;
    int GetAsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    std::string GetText() const;
    void SetText(const std::string& text);

    TAlignment GetAlignment() const { return Alignment; }
    void SetAlignment(TAlignment value);
    bool GetArrowKeys() const { return ArrowKeys; }
    void SetArrowKeys(bool value);
    bool GetAutoSelect() const { return AutoSelect; }
    void SetAutoSelect(bool value) { AutoSelect = value; }
    TSpinButtonKind GetButtonKind() const { return ButtonKind; }
    void SetButtonKind(TSpinButtonKind value);
    int GetDecimal() const { return Decimal; }
    void SetDecimal(int value);
    bool GetEditorEnabled() const { return EditorEnabled; }
    void SetEditorEnabled(bool value) { EditorEnabled = value; }
    long double GetIncrement() const { return Increment; }
    void SetIncrement(long double value) { Increment = value; }
    long double GetMaxValue() const { return MaxValue; }
    void SetMaxValue(long double value) { MaxValue = value; }
    long double GetMinValue() const { return MinValue; }
    void SetMinValue(long double value) { MinValue = value; }
    TValueType GetValueType() const { return ValueType; }
    void SetValueType(TValueType value);
    bool GetReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }
    bool GetModified() const { return isModified(); }

    // A form keeps these only when they differ from their defaults.
    bool IsIncrementStored() const { return Increment != 1; }
    bool IsMaxValueStored() const { return MaxValue != 0; }
    bool IsMinValueStored() const { return MinValue != 0; }
    bool IsValueStored() const { return GetValue() != 0; }

    TRxSpinButton* DiagonalButton() const { return Button; }
    TRxUpDown* UpDownControl() const { return UpDown; }

    virtual bool IsValidChar(char key) const;
    virtual void UpClick(TObject* sender);
    virtual void DownClick(TObject* sender);

    TNotifyEvent OnChange;
    TNotifyEvent OnTopClick;
    TNotifyEvent OnBottomClick;

protected:
    virtual void Change();
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;
    void EnabledChanged() override;
    void FontChanged() override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void Step(long double delta, const TNotifyEvent& event);
    void RecreateButton();
    void ResizeButton();
    void SetEditRect();
    int ButtonWidth() const;
    bool CanPasteOrCut() const;
    void UpDownClick(TUDBtnType button);

    TAlignment Alignment = taLeftJustify;
    long double MinValue = 0;
    long double MaxValue = 0;
    long double Increment = 1;
    int Decimal = 2;
    bool Changing = false;
    bool SettingText = false;
    std::exception_ptr SetTextFailure; // what OnChange raised inside SetText
    bool EditorEnabled = true;
    TValueType ValueType = vtInt;
    TRxSpinButton* Button = nullptr;
    QWidget* BtnWindow = nullptr;
    bool ArrowKeys = true;
    TSpinButtonKind ButtonKind = bkDiagonal;
    TRxUpDown* UpDown = nullptr;
    bool AutoSelect = true;
};

// A box of a size in pixels, 0 to 9999, as the dialogs of a new program
// have it, named (its object name) and holding the value.
TRxSpinEdit* NewSizeEdit(QWidget* owner, const char* name, int value);

// The width of the standard up-down button: the scroll-bar width, at most 15.
int DefaultSpinButtonWidth();
// The text forms of a spin edit's value (exposed for the IDE's own spin edit).
bool SpinTextToFloat(const std::string& text, long double& value);
std::string SpinFloatToText(long double value, int decimals);
