#pragma once
// The start-up choice: what to begin with, and whether to ask again next
// time. The caller shows it modally and reads StartupOptions and ShowChk.
#include <QDialog>

class QCheckBox;
class QPushButton;
class TRadioGroup;

class TStartupFrm : public QDialog {
public:
    explicit TStartupFrm(QWidget* owner);

    TRadioGroup* StartupOptions; // item 0 chosen at first
    QCheckBox* ShowChk;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
