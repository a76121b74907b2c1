#pragma once
// The class wizard's unit description dialog; the caller sets and reads
// the text.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TTDescription : public QDialog {
public:
    explicit TTDescription(QWidget* owner);

    QLineEdit* Description;
    QPushButton* OKBtn;     // default, result OK
    QPushButton* CancelBtn; // Esc, result Cancel
};
