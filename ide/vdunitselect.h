#pragma once
// The chooser of a unit to remove from the project: lists the open
// project's unit names, sorted; after OK the caller takes the selected
// item's text as the unit's name.
#include <QDialog>

class QPushButton;
class TRxCustomListBox;

class TVDUnitSelect : public QDialog {
public:
    explicit TVDUnitSelect(QWidget* owner);

    TRxCustomListBox* UnitList;
    QPushButton* OKBtn;     // "&OK", default, result OK
    QPushButton* CancelBtn; // "&Cancel", Esc, result Cancel

    void FormCreate();
};
