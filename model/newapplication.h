#pragma once
// The settings of a new window application (and, pre-filled by the caller,
// the project's application properties): name, title, main-window style,
// position and size. OK refuses an empty name, and for a new application a
// name no project can be saved under, and keeps the dialog open.
#include <QDialog>

#include "model/filedialogsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TRxSpinEdit;

class TfrmNewApplication : public QDialog {
public:
    explicit TfrmNewApplication(QWidget* owner);

    QLineEdit* edApplicationName;
    QLineEdit* edTitle;
    QLabel* imgWindow;
    QLabel* imgMainMenu;  // overlays on the preview
    QLabel* imgStatusBar;
    QCheckBox* cbMainMenu;
    QCheckBox* cbStatusBar;
    QComboBox* cbPos; // "Centered" ... "User Defined" (index 0 to 5)
    TRxSpinEdit* edWidth;
    TRxSpinEdit* edHeight;
    QLabel* lblTop;
    QLabel* lblLeft;
    TRxSpinEdit* edTop;  // shown for "User Defined" only
    TRxSpinEdit* edLeft;
    QPushButton* BitBtn1; // OK
    QPushButton* BitBtn2; // Cancel
    TFileDialogSettings OpenDialog1; // the icon dialog; no control opens it
    // The name is a new project's; Application Properties shows the
    // project's own, which it does not change.
    bool NameIsNew = true;

    void cbMainMenuClick();
    void cbStatusBarClick();
    void cbPosChange();
    void BitBtn1Click();
    void BitBtn2Click();

    // The may-close flag every instance shares: false when the program
    // starts, set by an OK with a name and by Cancel, cleared by an OK
    // without one.
    static bool MayClose();

    // Every way of closing (OK, Cancel, Esc, the title bar) asks the flag.
    void done(int result) override;
    void reject() override; // Esc: the Cancel button

protected:
    void closeEvent(QCloseEvent* e) override;
};
