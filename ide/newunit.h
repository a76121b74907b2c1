#pragma once
// The name dialog of a new unit, or with the package enabled of a new Java
// class. OK refuses a name that no project can be saved under, and one that
// a unit of the open project already has, unless the package makes it
// another class.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Program string 6.
extern const char* const SUnitNameInUse;

class TNewUnit : public QDialog {
public:
    TNewUnit(QWidget* owner, bool packageFlag);

    QLabel* UnitNameLbl;
    QLineEdit* UnitName;
    QLabel* PackageLbl;
    QLineEdit* PackageName;
    QPushButton* OKBtn;     // default; closes only when the name is free
    QPushButton* CancelBtn; // Esc, result Cancel

    void OKBtnClick();
};
