#pragma once
// "IconView": one picture and a button that closes it. The program carries
// this form; nothing shows it.
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmIconView : public QDialog {
public:
    explicit TfrmIconView(QWidget* owner);

    QLabel* Image1;
    QPushButton* CloseBtn;
};
