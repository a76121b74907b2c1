#pragma once
// TButton of the class library over QPushButton: the default button (Enter),
// the cancel button (Escape) and a modal result that a click gives the
// dialog it sits on.
#include <QPushButton>
#include <string>

#include "platform/ui/control.h"

class QShortcut;

// A click of a button with a modal result: the dialog the control sits on
// ends with that result (0 does nothing).
void SetDialogResult(QWidget& control, int modalResult);

class TButton : public TControl<QPushButton> {
public:
    explicit TButton(QWidget* owner);
    std::string ClassName() const override { return "TButton"; }

    std::string GetCaption() const;
    void SetCaption(const std::string& caption);
    bool GetDefault() const { return Default; }
    void SetDefault(bool value);
    bool GetCancel() const { return Cancel; }
    void SetCancel(bool value);
    int GetModalResult() const { return ModalResult; }
    void SetModalResult(int value) { ModalResult = value; }

    // The dialog's result first, then OnClick.
    void Click() override;

private:
    bool Default = false;
    bool Cancel = false;
    int ModalResult = 0;
    QShortcut* CancelKey = nullptr;
};
