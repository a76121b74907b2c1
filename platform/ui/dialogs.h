#pragma once
// The message and input dialogs, one routine per purpose. Tests install an
// answerer: it sees each request and gives the button pressed, so no test
// ever waits on a window.
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
};
using TMsgDlgButtons = unsigned;

struct TDialogRequest {
    TMsgDlgType Type = mtCustom;
    TMsgDlgButtons Buttons = mbOK;
    std::string Caption;
    std::string Text;     // the message, or an input box's prompt
    bool IsInput = false; // an input box: the answerer may set Value
    std::string Value;    // an input box's text, in and out
    TMsgDlgButtons DefaultButton = 0; // one of Buttons, or 0: the box's own choice
    bool Placed = false;              // the box's top-left corner is Left, Top
    int Left = 0;
    int Top = 0;
    QWidget* Over = nullptr; // the window the box opens over; none: centred on the screen
};

// The answerer returns the TModalResult of the button it "pressed".
using TDialogAnswerer = std::function<int(TDialogRequest&)>;
void SetDialogAnswerer(TDialogAnswerer answerer); // an empty one restores real dialogs

// Unsaved work: Yes, No, Cancel; only mrYes acts.
int ConfirmDialog(const std::string& text);
// Override questions: Yes, No.
int AskYesNo(const std::string& text);
void ShowError(const std::string& text);       // error box, OK
void ShowErrorAbort(const std::string& text);  // error box, the single button Abort
void ShowInformation(const std::string& text); // information box, OK
// The class library's plain message box, captioned with the application title.
void ShowMessage(const std::string& text);
// Captioned "Warning", "Error", "Information", "Confirm", or for mtCustom
// the application title.
int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The same over the window that asks (none: centred on the screen).
int MessageDlgOver(QWidget* window, const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
// The same with the box's top-left corner at x, y on the screen.
int MessageDlgPos(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int x, int y);
// The application's message box: the caller's caption, type and buttons.
int ShowMessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons);
// The same with the button that Enter presses.
int ShowMessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, TMsgDlgButtons buttons,
                   TMsgDlgButtons defaultButton);
// True when the user pressed OK; Value is then the text entered.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);

// Whether every box's typed text fits the program's 8-bit text (names and
// texts that stay Latin-1, platform/ui/qtstring.h). The first that does not
// is refused by an error box naming it as typed ("the <what> ...") and gets
// the focus.
bool TypedTextsFit(const std::vector<QLineEdit*>& boxes, const std::string& what = "text");

// The modal runner: shows the form modally and gives its modal result
// (closing it without one is mrCancel). Tests install an answerer that fills
// the form's controls and returns the result instead of running a loop.
using TModalAnswerer = std::function<int(QWidget& form)>;
void SetModalAnswerer(TModalAnswerer answerer); // an empty one restores real loops
int ShowModal(QDialog& form);

// The right-aligned OK and Cancel row most dialogs end with: OK closes with
// mrOk, or runs okClick when given (which closes the dialog itself once its
// checks pass); Cancel closes with mrCancel. The caller adds the row to its
// layout.
QHBoxLayout* OkCancelRow(QDialog& dialog, QPushButton& ok, QPushButton& cancel, std::function<void()> okClick = {});
