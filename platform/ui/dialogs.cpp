#include "platform/ui/dialogs.h"
#include "platform/ui/formposition.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/ontopyield.h"
#include "platform/ui/qtstring.h"

namespace {

TDialogAnswerer& DialogAnswerer()
{
    static TDialogAnswerer answerer;
    return answerer;
}

TModalAnswerer& ModalAnswerer()
{
    static TModalAnswerer answerer;
    return answerer;
}

struct TButtonKind {
    TMsgDlgBtn Button;
    TModalResult Result;
    QMessageBox::StandardButton Standard; // NoButton: a button of our own
};

// The class library's order of buttons in a box.
constexpr TButtonKind ButtonKinds[] = {
    {mbYes, mrYes, QMessageBox::Yes},
    {mbNo, mrNo, QMessageBox::No},
    {mbOK, mrOk, QMessageBox::Ok},
    {mbCancel, mrCancel, QMessageBox::Cancel},
    {mbAbort, mrAbort, QMessageBox::Abort},
    {mbRetry, mrRetry, QMessageBox::Retry},
    {mbIgnore, mrIgnore, QMessageBox::Ignore},
    {mbAll, mrAll, QMessageBox::NoButton},
    {mbNoToAll, mrNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, mrYesToAll, QMessageBox::YesToAll},
    {mbHelp, mrNone, QMessageBox::Help},
};

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

std::string CaptionOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return "Warning";
    case mtError:
        return "Error";
    case mtInformation:
        return "Information";
    case mtConfirmation:
        return "Confirm";
    case mtCustom:
        break;
    }
    return ApplicationTitle();
}

int RealMessageBox(const TDialogRequest& request)
{
    QMessageBox box(IconOf(request.Type), ToQString(request.Caption), EscapedToQString(request.Text), QMessageBox::NoButton,
                    request.Over);
    std::vector<std::pair<QAbstractButton*, TModalResult>> results;
    for (const auto& kind : ButtonKinds) {
        if ((request.Buttons & kind.Button) == 0)
            continue;
        QAbstractButton* button = kind.Standard == QMessageBox::NoButton
                                      ? box.addButton(QObject::tr("&All"), QMessageBox::AcceptRole)
                                      : box.addButton(kind.Standard);
        results.emplace_back(button, kind.Result);
        if (request.DefaultButton == kind.Button)
            box.setDefaultButton(qobject_cast<QPushButton*>(button));
    }
    if (request.Placed)
        box.move(request.Left, request.Top);
    box.exec();
    for (const auto& [button, result] : results) {
        if (button == box.clickedButton())
            return result;
    }
    return mrCancel;
}

// Fixed at the size it shows with: a window manager gives a window it may
// resize a grip strip below the buttons. The input dialog's layout sets its
// own constraints as it shows, so they are taken back then.
class TFixedInputDialog : public QInputDialog {
public:
    using QInputDialog::QInputDialog;

protected:
    void showEvent(QShowEvent* e) override
    {
        if (layout())
            layout()->setSizeConstraint(QLayout::SetNoConstraint);
        setFixedSize(size());
        QInputDialog::showEvent(e);
    }
};

int RealInputBox(TDialogRequest& request)
{
    // Over the window that asks, with its whole title.
    TFixedInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(ToQString(request.Caption));
    dialog.setLabelText(ToQString(request.Text));
    dialog.setTextValue(ToQString(request.Value));
    // Its layout sets the dialog's minimum, so a size of its own is given.
    const QSize laidOut = dialog.sizeHint();
    dialog.resize(std::max(laidOut.width(), TitleWidth(dialog.windowTitle())), laidOut.height());
    // What is asked for (a name, a password) is the program's 8-bit text: a
    // text beyond it is refused here, and the box stays with it to mend.
    while (dialog.exec() == QDialog::Accepted) {
        const std::string refusal = BeyondLatin1Refusal(dialog.textValue(), "text");
        if (refusal.empty()) {
            request.Value = FromQString(dialog.textValue());
            return mrOk;
        }
        ShowError(refusal);
    }
    return mrCancel;
}

// A question is never asked under the wait cursor of the work that asks it.
class TArrowWhileAsking {
public:
    TArrowWhileAsking() : Pushed(QGuiApplication::instance() && QGuiApplication::overrideCursor())
    {
        if (Pushed)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TArrowWhileAsking()
    {
        if (Pushed)
            QGuiApplication::restoreOverrideCursor();
    }
    TArrowWhileAsking(const TArrowWhileAsking&) = delete;
    TArrowWhileAsking& operator=(const TArrowWhileAsking&) = delete;

private:
    bool Pushed;
};

int Show(TDialogRequest& request)
{
    const TOnTopYield yield;
    const TArrowWhileAsking arrow;
    if (const auto& answerer = DialogAnswerer())
        return answerer(request);
    return request.IsInput ? RealInputBox(request) : RealMessageBox(request);
}

TDialogRequest MessageRequest(const std::string& text, const std::string& caption, TMsgDlgType type,
                              TMsgDlgButtons buttons)
{
    TDialogRequest request;
    request.Type = type;
    request.Buttons = buttons;
    request.Caption = caption;
    request.Text = text;
    return request;
}

} // namespace

void SetDialogAnswerer(TDialogAnswerer answerer)
{
    DialogAnswerer() = std::move(answerer);
}

int ShowMessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return ShowMessageBox(text, caption, type, buttons, 0);
}

int ShowMessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                   TMsgDlgButtons defaultButton)
{
    TDialogRequest request = MessageRequest(text, caption, type, buttons);
    request.DefaultButton = defaultButton;
    return Show(request);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return ShowMessageBox(text, CaptionOf(type), type, buttons);
}

int MessageDlgOver(QWidget* window, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    TDialogRequest request = MessageRequest(text, CaptionOf(type), type, buttons);
    request.Over = window;
    return Show(request);
}

int MessageDlgPos(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int x, int y)
{
    TDialogRequest request = MessageRequest(text, CaptionOf(type), type, buttons);
    request.Placed = true;
    request.Left = x;
    request.Top = y;
    return Show(request);
}

int ConfirmDialog(const std::string& text)
{
    return MessageDlg(text, mtConfirmation, mbYes | mbNo | mbCancel);
}

int AskYesNo(const std::string& text)
{
    return MessageDlg(text, mtConfirmation, mbYes | mbNo);
}

void ShowError(const std::string& text)
{
    MessageDlg(text, mtError, mbOK);
}

void ShowErrorAbort(const std::string& text)
{
    MessageDlg(text, mtError, mbAbort);
}

void ShowInformation(const std::string& text)
{
    MessageDlg(text, mtInformation, mbOK);
}

void ShowMessage(const std::string& text)
{
    ShowMessageBox(text, ApplicationTitle(), mtCustom, mbOK);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    TDialogRequest request;
    request.Buttons = mbOK | mbCancel;
    request.Caption = caption;
    request.Text = prompt;
    request.IsInput = true;
    request.Value = value;
    if (Show(request) != mrOk)
        return false;
    value = request.Value;
    return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue)
{
    std::string value = defaultValue;
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

void SetModalAnswerer(TModalAnswerer answerer)
{
    ModalAnswerer() = std::move(answerer);
}

int ShowModal(QDialog& form)
{
    FitToContent(form);
    const TOnTopYield yield;
    if (const auto& answerer = ModalAnswerer()) {
        const int result = answerer(form);
        form.setResult(result);
        return result;
    }
    // Closing the form without a result (its close box, Escape) cancels it.
    const int result = form.exec();
    return result == QDialog::Rejected ? mrCancel : result;
}

QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton& ok, QPushButton& cancel, std::function<void()> okClick)
{
    if (!okClick)
        okClick = [&dialog] { dialog.done(mrOk); };
    QObject::connect(&ok, &QPushButton::clicked, &dialog, std::move(okClick));
    QObject::connect(&cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrCancel); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(&ok);
    row->addWidget(&cancel);
    return row;
}

bool TypedTextsFit(const std::vector<QLineEdit*>& boxes, const std::string& what)
{
    for (QLineEdit* box : boxes) {
        const std::string refusal = BeyondLatin1Refusal(box->text(), what);
        if (refusal.empty())
            continue;
        ShowError(refusal);
        box->setFocus();
        return false;
    }
    return true;
}
