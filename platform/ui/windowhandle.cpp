#include "platform/ui/windowhandle.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/instance.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/wincontrol.h"

namespace {

const char* const HolderName = "korvexWindowHandle";

// A widget's place in the window table; a child of the widget, so it goes
// with it. Follows the window title. Messages to a control go through its
// window procedure.
class THandleHolder : public QObject {
public:
    explicit THandleHolder(QWidget& widget)
        : QObject(&widget), Widget(widget),
          Registration(widget.metaObject()->className(), FromQString(widget.windowTitle()),
                       Dispatcher(widget), &widget)
    {
        setObjectName(HolderName);
        widget.installEventFilter(this);
    }

    HWND Handle() const { return Registration.Handle(); }

    static TWindowProc Dispatcher(QWidget& widget)
    {
        QPointer<QWidget> guard(&widget);
        return [guard](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* control = dynamic_cast<TWinControl*>(guard.data());
            return control && !control->IsWinControlDestroying() ? control->Perform(msg, wParam, lParam) : 0;
        };
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == &Widget && event->type() == QEvent::WindowTitleChange)
            SetWindowName(Registration.Handle(), FromQString(Widget.windowTitle()));
        return false;
    }

private:
    QWidget& Widget;
    TWindowRegistration Registration;
};

QPointer<QWidget>& MainFormSlot()
{
    static QPointer<QWidget> form;
    return form;
}

} // namespace

HWND WindowHandle(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (HWND own = FindWindowOfObject(widget))
        return own;
    auto* holder = new THandleHolder(*widget); // owned by the widget
    return holder->Handle();
}

QWidget* WidgetOfHandle(HWND hwnd) { return qobject_cast<QWidget*>(WindowObject(hwnd)); }

std::string WindowClassNameOf(HWND hwnd)
{
    std::string name = GetWindowClassName(hwnd);
    if (name.empty()) {
        if (const QWidget* widget = WidgetOfHandle(hwnd))
            name = widget->metaObject()->className();
    }
    return name;
}

QWidget* MainForm() { return MainFormSlot().data(); }

void SetMainForm(QWidget* form)
{
    MainFormSlot() = form;
    AnswerOtherInstances(form);
}
