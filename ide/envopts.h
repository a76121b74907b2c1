#pragma once
// "Advanced Properties": the settings of VDOptions in two pages. OK copies
// the controls into the settings as typed (nothing is checked); Cancel and
// Esc copy nothing.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDirectoryEdit;
class TRadioGroup;

class TEnvOpts : public QDialog {
public:
    // Builds the dialog and fills it from GetOptions().
    explicit TEnvOpts(QWidget* owner);

    QTabWidget* PageControl1;
    TDirectoryEdit* ClassPath;
    TDirectoryEdit* ProjectPath;
    QCheckBox* ShowStartup;
    QCheckBox* AllowLayoutManagers;
    QCheckBox* PromptForSave; // shown, not stored: checked at every opening
    TRadioGroup* LookAndFeel;
    TRadioGroup* Debugging; // 0 enables the debugger
    QCheckBox* Optimize;
    QCheckBox* ShowWarn;
    TDirectoryEdit* ClassTarget;
    QLineEdit* Encoding;
    QLineEdit* VMVersion;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void OKBtnClick();
};
