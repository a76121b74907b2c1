#pragma once
// The drop-down window of the edits with a button: a frameless top-level
// that shows without activation and never takes the focus, so the edit it
// serves keeps the focus and its keys. Its value is a variant; a left-button
// release closes it, accepting when inside. The cancel-mode watcher closes a
// drop-down when the user presses elsewhere or the application loses
// activation.
#include <QFrame>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/variant.h"
#include "platform/ui/control.h"

class TPopupWindow : public TControl<QFrame> {
public:
    // The editor is the control it serves; it owns the window.
    explicit TPopupWindow(QWidget* editor);
    std::string ClassName() const override { return "TPopupWindow"; }

    QWidget* Editor() const { return FEditor; }
    virtual Variant GetValue() = 0;
    virtual void SetValue(const Variant& value) = 0;
    virtual std::string GetPopupText() { return {}; }
    virtual void CloseUp(bool accept);
    // At a screen point, without activation or a change of size.
    void Show(QPoint origin);
    void Hide();
    // The editor's text area repainted at once.
    void InvalidateEditor();

    std::function<void(TObject* popup, bool accept)> OnCloseUp;

protected:
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPointer<QWidget> FEditor;
};

// While it exists, a press of a mouse button outside the given widgets (and
// their children), or the application becoming inactive, calls Cancel once
// per event; Cancel may delete the watcher.
class TCancelModeWatcher : public QObject {
public:
    TCancelModeWatcher(std::vector<QPointer<QWidget>> inside, std::function<void()> cancel);
    ~TCancelModeWatcher() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsInside(const QWidget* widget) const;
    std::vector<QPointer<QWidget>> Inside;
    std::function<void()> Cancel;
};
