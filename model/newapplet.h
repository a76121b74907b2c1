#pragma once
// The settings of a new applet (and, pre-filled by the caller, the applet's
// properties): its name and the size of its HTML page's applet.
#include <QDialog>

class QLineEdit;
class QPushButton;
class TRxSpinEdit;

class TfrmNewApplet : public QDialog {
public:
    explicit TfrmNewApplet(QWidget* owner);

    QLineEdit* edAppletName;
    TRxSpinEdit* edWidth;
    TRxSpinEdit* edHeight;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
};
