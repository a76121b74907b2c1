#pragma once
// The tutorial chooser: the caller fills the sorted list (one item per
// tutorial, its object the tutorial's path) and reads the selected item
// after OK. A double click in the list is OK too.
#include <QDialog>

class QPushButton;
class TRxCustomListBox;

class TfrmTutSelect : public QDialog {
public:
    explicit TfrmTutSelect(QWidget* owner);

    TRxCustomListBox* TutorialList;
    QPushButton* OKBtn;     // default, result OK
    QPushButton* CancelBtn; // Esc, result Cancel

    void FormCreate();
    void TutorialListDblClick();
};
