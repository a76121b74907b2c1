#pragma once
// "File not found": a message and a field to name the file instead. The
// program carries this form; nothing shows it.
#include <QDialog>

class QLabel;
class QPushButton;
class TFilenameEdit;

class TPromptFrm : public QDialog {
public:
    explicit TPromptFrm(QWidget* owner);

    QLabel* Message;
    TFilenameEdit* Filename;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};
