#pragma once
// The class wizard's new-member dialog: a name and, for an array, the
// element count and the element type. The caller reads the controls after
// OK.
#include <QDialog>
#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TImageList;
class TTreeNodes;
class TTreeView;
class TVDSpinEdit;

class TfrmMembers : public QDialog {
public:
    // Without the array flag only the name is asked.
    TfrmMembers(QWidget* owner, TImageList* images, const TTreeNodes& nodes, bool arrayFlag);

    QGroupBox* NameBox;
    QLineEdit* MemberName;
    QGroupBox* CountBox; // "Element Count"
    TVDSpinEdit* ArraySize;
    QGroupBox* TypeBox; // "Element Type"
    TTreeView* TypesList;
    QPushButton* OKBtn; // "Ok"
    QPushButton* CancelBtn;

    bool IsArray() const { return ArrayFlag; }
    void OKBtnClick();

private:
    void Refuse(const std::string& text, QWidget* focus);

    bool ArrayFlag;
};
