#include "platform/ui/popupwindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/ui/application.h"

TPopupWindow::TPopupWindow(QWidget* editor) : TControl<QFrame>(editor), FEditor(editor)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QFrame::hide();
}

void TPopupWindow::CloseUp(bool accept)
{
    if (OnCloseUp)
        OnCloseUp(this, accept);
}

void TPopupWindow::Show(QPoint origin)
{
    move(origin);
    QFrame::show();
}

void TPopupWindow::Hide() { QFrame::hide(); }

void TPopupWindow::InvalidateEditor()
{
    if (!FEditor)
        return;
    QRect area = FEditor->rect();
    // An edit with a button keeps its text left of the button.
    if (const auto* edit = qobject_cast<const QLineEdit*>(FEditor.data()))
        area = QRect(0, 0, FEditor->width() - edit->textMargins().right(), FEditor->height() + 1);
    FEditor->repaint(area);
}

bool TPopupWindow::event(QEvent* e)
{
    // Some window systems activate it despite the hints: the editor's window
    // gets the activation back, so the editor keeps the focus.
    if (e->type() == QEvent::WindowActivate && FEditor && FEditor->window() != this)
        FEditor->window()->activateWindow();
    return TControl<QFrame>::event(e);
}

void TPopupWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // What closing up raises (the editor taking the value) goes to the
    // application's handler.
    try {
        TControl<QFrame>::mouseReleaseEvent(e);
    } catch (...) {
        HandleException();
    }
}

void TPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TControl<QFrame>::MouseUp(button, shift, x, y);
    if (button == mbLeft)
        CloseUp(rect().contains(x, y));
}

TCancelModeWatcher::TCancelModeWatcher(std::vector<QPointer<QWidget>> inside, std::function<void()> cancel)
    : Inside(std::move(inside)), Cancel(std::move(cancel))
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TCancelModeWatcher::~TCancelModeWatcher()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool TCancelModeWatcher::IsInside(const QWidget* widget) const
{
    for (const QPointer<QWidget>& w : Inside)
        if (w && (w == widget || w->isAncestorOf(widget)))
            return true;
    return false;
}

bool TCancelModeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    bool cancel = false;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // A press travels up through the parents it is ignored by, so Cancel
        // may come more than once for one press.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        cancel = widget && !IsInside(widget);
    } else if (type == QEvent::ApplicationStateChange) {
        cancel = QGuiApplication::applicationState() != Qt::ApplicationActive;
    }
    // Cancel may end the watcher: nothing of it is touched afterwards.
    if (cancel && Cancel) {
        const std::function<void()> call = Cancel;
        call();
    }
    return false;
}
