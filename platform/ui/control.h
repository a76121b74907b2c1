#pragma once
// The widget pattern: a control of the system is a Qt widget that is also a
// TObject, so that its On... events (std::function members) carry it as the
// sender. Qt's parent owns it; the component base adds a Name and the
// component state. Qt's events arrive as the class library's overridable
// steps (MouseDown, KeyDown, KeyPress, Paint, ...), which fire the events.
// Each control has a replaceable window procedure (see wincontrol.h).
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/rtl/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/align.h"
#include "platform/ui/canvas.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"
#include "platform/ui/wincontrol.h"

// A control, cursor or list ran out of what the system gives it.
KORVEX_EXCEPTION_CLASS(EOutOfResources, Exception)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TVertAlignment { vaTopJustify, vaCenter, vaBottomJustify };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, std::uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

// The width of a vertical scroll bar of the platform's style.
int VerticalScrollBarWidth();
// One default system beep.
void Beep();

class TWidgetComponent : public TObject {
public:
    explicit TWidgetComponent(QWidget& self);
    TWidgetComponent(const TWidgetComponent&) = delete;
    TWidgetComponent& operator=(const TWidgetComponent&) = delete;

    std::string GetName() const;
    void SetName(const std::string& name); // also the widget's object name
    QWidget* GetOwner() const { return Owner; } // the parent it was created with
    unsigned GetComponentState() const { return ComponentState; }
    bool IsDesigning() const { return (ComponentState & csDesigning) != 0; }
    bool IsLoading() const { return (ComponentState & csLoading) != 0; }
    bool IsDestroying() const { return (ComponentState & csDestroying) != 0; }
    bool IsPaintingCopy() const { return (ComponentState & csPaintCopy) != 0; }
    void SetPaintingCopy(bool on) { ComponentState = on ? ComponentState | csPaintCopy : ComponentState & ~csPaintCopy; }
    // The class library's windowless controls (labels, speed and spin
    // buttons) show through to the controls behind them.
    virtual bool IsGraphicControl() const { return false; }
    void SetDesigning(bool designing);
    // A form reader sets the loading state, assigns the stored properties and
    // then calls Loaded.
    void BeginLoading() { ComponentState |= csLoading | csReading; }
    virtual void Loaded() { ComponentState &= ~(csLoading | csReading); }
    // The application help's topic for the control (0: none).
    int GetHelpContext() const { return HelpContext; }
    void SetHelpContext(int value) { HelpContext = value; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    unsigned ComponentState = 0;

private:
    QWidget& Self;
    QPointer<QWidget> Owner;
    int HelpContext = 0;
};

TMouseButton MouseButtonOf(Qt::MouseButton button);

template <class QtBase>
class TControl : public QtBase, public TWidgetComponent, public TWinControl {
public:
    explicit TControl(QWidget* owner)
        : QtBase(owner), TWidgetComponent(static_cast<QWidget&>(*this)), TWinControl(static_cast<QWidget&>(*this))
    {
    }
    ~TControl() override { DestroyWinControl(); }

    bool IsWinControlDesigning() const override { return IsDesigning(); }

    void Invalidate() { QWidget::update(); }
    void Repaint() { QWidget::repaint(); }
    void SetBounds(int left, int top, int width, int height) { QWidget::setGeometry(left, top, width, height); }
    int GetLeft() const { return QWidget::x(); }
    int GetTop() const { return QWidget::y(); }
    int GetWidth() const { return QWidget::width(); }
    int GetHeight() const { return QWidget::height(); }
    TRect ClientRect() const { return Rect(0, 0, QWidget::width(), QWidget::height()); }
    bool GetEnabled() const { return QWidget::isEnabled(); }
    void SetEnabled(bool enabled) { QWidget::setEnabled(enabled); }
    bool GetVisible() const { return QWidget::isVisible(); }
    // Where the control sits in its parent's client area (see align.h).
    TAlign GetAlign() const { return ::GetAlign(*this); }
    void SetAlign(TAlign align) { ::SetAlign(*this, align); }
    // The cursor shown over the control, an index of the screen's table.
    TCursor GetCursor() const { return GetWidgetCursor(*this); }
    void SetCursor(TCursor cursor) { SetWidgetCursor(*this, cursor); }

    // The steps; each fires its event.
    virtual void Click()
    {
        if (OnClick)
            OnClick(this);
    }
    virtual void DblClick()
    {
        if (OnDblClick)
            OnDblClick(this);
    }

protected:
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y)
    {
        if (OnMouseDown)
            OnMouseDown(this, button, shift, x, y);
    }
    virtual void MouseMove(TShiftState shift, int x, int y)
    {
        if (OnMouseMove)
            OnMouseMove(this, shift, x, y);
    }
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y)
    {
        if (OnMouseUp)
            OnMouseUp(this, button, shift, x, y);
    }
    virtual void KeyDown(std::uint16_t& key, TShiftState shift)
    {
        if (OnKeyDown)
            OnKeyDown(this, key, shift);
    }
    virtual void KeyUp(std::uint16_t& key, TShiftState shift)
    {
        if (OnKeyUp)
            OnKeyUp(this, key, shift);
    }
    virtual void KeyPress(char& key)
    {
        if (OnKeyPress)
            OnKeyPress(this, key);
    }
    virtual void DoEnter()
    {
        if (OnEnter)
            OnEnter(this);
    }
    virtual void DoExit()
    {
        if (OnExit)
            OnExit(this);
    }
    virtual void EnabledChanged() { QWidget::update(); }
    virtual void FontChanged() { QWidget::update(); }
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}

    // True while a button pressed on the control is held (the mouse capture).
    bool MouseCaptured() const { return Captured; }

    void mousePressEvent(QMouseEvent* e) override
    {
        QtBase::mousePressEvent(e);
        Captured = true;
        MouseDown(MouseButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()),
                  e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QtBase::mouseDoubleClickEvent(e);
        Captured = true;
        DblClickMessage(MouseButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()),
                        e->position().toPoint().x(), e->position().toPoint().y());
    }
    // A double-click: DblClick for the left button, then the press with the
    // double flag.
    virtual void DblClickMessage(TMouseButton button, TShiftState shift, int x, int y)
    {
        if (button == mbLeft)
            DblClick();
        MouseDown(button, shift | ssDouble, x, y);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        QtBase::mouseMoveEvent(e);
        MouseMove(ShiftStateFromQt(e->modifiers(), e->buttons()), e->position().toPoint().x(),
                  e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QtBase::mouseReleaseEvent(e);
        Captured = e->buttons() != Qt::NoButton;
        MouseUp(MouseButtonOf(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()),
                e->position().toPoint().x(), e->position().toPoint().y());
    }
    // Key down, then the typed character's key press, then the widget's own
    // handling unless a step cleared the key.
    void keyPressEvent(QKeyEvent* e) override
    {
        std::uint16_t key = VirtualKeyOf(*e);
        if (key != 0) {
            KeyDown(key, ShiftStateFromQt(e->modifiers()));
            if (key == 0) {
                e->accept();
                return;
            }
        }
        const char typed = KeyCharOf(*e);
        if (typed == 0) {
            DefaultKeyPress(e);
            return;
        }
        char ch = typed;
        KeyPress(ch);
        if (ch == 0) {
            e->accept();
            return;
        }
        if (ch == typed) {
            DefaultKeyPress(e);
            return;
        }
        const QString text(QChar(static_cast<unsigned char>(ch)));
        QKeyEvent changed(e->type(), Qt::Key_unknown, e->modifiers(), text);
        DefaultKeyPress(&changed);
        e->setAccepted(changed.isAccepted());
    }
    // The widget's own handling of a keystroke.
    virtual void DefaultKeyPress(QKeyEvent* e) { QtBase::keyPressEvent(e); }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        std::uint16_t key = VirtualKeyOf(*e);
        if (key != 0)
            KeyUp(key, ShiftStateFromQt(e->modifiers()));
        QtBase::keyReleaseEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QtBase::focusInEvent(e);
        DoEnter();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QtBase::focusOutEvent(e);
        DoExit();
    }
    void changeEvent(QEvent* e) override
    {
        QtBase::changeEvent(e);
        if (e->type() == QEvent::EnabledChange)
            EnabledChanged();
        else if (e->type() == QEvent::FontChange)
            FontChanged();
    }
    void enterEvent(QEnterEvent* e) override
    {
        QtBase::enterEvent(e);
        MouseEnter();
    }
    void leaveEvent(QEvent* e) override
    {
        QtBase::leaveEvent(e);
        MouseLeave();
    }

private:
    bool Captured = false;
};

// A control that draws itself: paint events become Paint on a TCanvas over
// the widget, with the widget's font.
class TCustomControl : public TControl<QWidget> {
public:
    explicit TCustomControl(QWidget* owner) : TControl<QWidget>(owner) {}

protected:
    virtual void Paint(TCanvas& canvas) = 0;
    void paintEvent(QPaintEvent*) override;
};

// A windowless control of the class library: a plain widget that draws
// itself and shows through to what lies behind it.
class TGraphicControl : public TCustomControl {
public:
    explicit TGraphicControl(QWidget* owner) : TCustomControl(owner) {}
    bool IsGraphicControl() const override { return true; }
};
