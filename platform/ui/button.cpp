#include "platform/ui/button.h"

#include <QDialog>
#include <QShortcut>

#include "platform/ui/qtstring.h"

void SetDialogResult(QWidget& control, int modalResult)
{
    if (modalResult == 0)
        return;
    if (auto* dialog = qobject_cast<QDialog*>(control.window()))
        dialog->done(modalResult);
}

TButton::TButton(QWidget* owner) : TControl<QPushButton>(owner)
{
    setAutoDefault(false);
    resize(75, 25);
    QObject::connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

std::string TButton::GetCaption() const { return FromQString(text()); }

void TButton::SetCaption(const std::string& caption) { setText(ToQString(caption)); }

void TButton::SetDefault(bool value)
{
    if (value == Default)
        return;
    Default = value;
    setDefault(value);
}

void TButton::SetCancel(bool value)
{
    if (value == Cancel)
        return;
    Cancel = value;
    if (!value) {
        delete CancelKey;
        CancelKey = nullptr;
        return;
    }
    // Escape anywhere in the window, before a dialog's own rejection.
    CancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    CancelKey->setContext(Qt::WindowShortcut);
    QObject::connect(CancelKey, &QShortcut::activated, this, [this] {
        if (isVisible() && isEnabled())
            click();
    });
}

void TButton::Click()
{
    SetDialogResult(*this, ModalResult);
    TControl<QPushButton>::Click();
}
