#pragma once
// The parameter dialog of the class wizard's new methods: each "Next >>"
// adds a parameter to the procedure and opens the dialog again for the
// next one; "Finish" adds the last one, or with an empty name none.
#include <QDialog>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TMosProcedure;
class TTreeView;

// The modal result of "Next >>": run again.
constexpr int mrNextParameter = 9;

class TfrmParameter : public QDialog {
public:
    TfrmParameter(QWidget* owner, TMosProcedure* procedure);

    // Runs the dialog modally again while it closes with "Next >>"; the
    // modal result of the last round.
    int Execute();

    QGroupBox* NameBox;
    QLineEdit* ParameterName;
    QGroupBox* TypeBox;
    QCheckBox* Array;     // "An Array of"
    TTreeView* TypesList; // read-only
    QPushButton* Ok;      // "Finish"
    QPushButton* Next;    // "Next >>"
    QPushButton* CancelBtn;

    void OkClick();
    void NextClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False, with the error shown, when no type is chosen.
    bool CheckType();
    bool AddParameter();
    void Refuse(const std::string& text);
    bool NameUsable();

    TMosProcedure* Procedure;
};
