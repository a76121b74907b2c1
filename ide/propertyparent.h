#pragma once
// The borderless host of a property-editor window of the Java window
// designer: the caller makes the editor window its child and runs it
// modally; the editor ends the run by posting WM_CLOSEPROPERTYEDITOR to it,
// OK when lParam is not 0, Cancel when it is.
#include <QDialog>

#include "platform/wintable/windowtable.h"

class TPropertyParent : public QDialog {
public:
    static constexpr UINT WM_CLOSEPROPERTYEDITOR = WM_USER + 3008;

    explicit TPropertyParent(QWidget* owner);

    HWND Handle() const { return Registration.Handle(); }
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
    void showEvent(QShowEvent* e) override;

private:
    TWindowRegistration Registration;
};
