#pragma once
// The new-method dialog of the class wizard and of the main window's
// procedure commands: a name, an optional return type, optionally the
// parameters at once. OK creates the procedure and adds it to the unit
// unless the unit has one of that name with the same parameter types.
#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TMosProcedure;
class TMosUnit;
class TTreeView;

// Program texts of the dialog.
extern const char* const SDuplicateProcedure;

class TfrmMethods : public QDialog {
public:
    TfrmMethods(QWidget* owner, TMosUnit* unit, std::uint8_t access, const std::string& name);

    // The procedure OK added to the unit (the unit owns it); null when none was.
    TMosProcedure* CreatedProcedure() const { return Created; }

    QGroupBox* NameBox;
    QLineEdit* MethodName;
    QCheckBox* ReturnType;    // "Has Return Type"
    QCheckBox* AddParameters; // " Add  Parameters Now"
    QGroupBox* ReturnBox;     // "Return Type"
    TTreeView* TypesList;     // read-only
    QCheckBox* Array;         // "An Array of"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void ReturnTypeClick();
    void OKBtnClick();

private:
    void CreateProcedure(const std::string& name);
    void PlaceControls();

    TMosUnit* Unit;
    std::uint8_t Access;
    TMosProcedure* Created = nullptr;
};
