#pragma once
// The settings of a new applet (and, pre-filled by the caller, the applet's
// properties): its name and the size of its HTML page's applet. OK refuses
// a new applet's name that no project can be saved under or Java cannot
// take as its class's name (an empty one too), saying why, and keeps the
// dialog open.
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
    // The name is a new project's; the applet's properties show the
    // project's own, which they do not change.
    bool NameIsNew = true;

    void OkBtnClick();
};
