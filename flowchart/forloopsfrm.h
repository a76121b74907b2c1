#pragma once
// TfrmForLoops: the counted-loop dialog. The user picks a loop variable from
// lists by type and builds its start, terminating condition and step in the
// expression builder and the condition dialog; the dialog writes the loop as
// var=start;terminator;var=step. The opener reads LoopByteCode and
// GetCaption after an OK.
#include <QDialog>
#include <string>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class TComboEdit;
class TSymbol;
class TSymbolTable;

class TfrmForLoops : public QDialog {
public:
    TfrmForLoops(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals);
    ~TfrmForLoops() override;

    // Fills the dialog from a loop's text; a text that is no loop changes nothing.
    void SetByteCode(const std::string& byteCode);
    // The three fields joined by " To " and " By ".
    std::string GetCaption() const;

    // What the user's actions run.
    void ListSelect(QListWidgetItem* item);
    void DoAssign(TComboEdit* field);
    void EndExprButtonClick();
    void ExprChange();
    void OKBtnClick();

    TSymbol* GetLoopVariable() const { return LoopVariable; }
    // The list that offers symbols of a type code, or null.
    QListWidget* ListOfType(int typeCode) const;

    std::string StartByteCode;
    std::string EndByteCode;
    std::string StepByteCode;
    std::string LoopByteCode;

    // The window's controls, by their component names.
    QGroupBox* GroupBox1;
    QTabWidget* PageControl1;
    QListWidget* ByteList;
    QListWidget* CharList;
    QListWidget* IntList;
    QListWidget* FloatList;
    QListWidget* StringList;
    QListWidget* ClassList;
    TComboEdit* StartExpr;
    TComboEdit* EndExpr;
    TComboEdit* StepExpr;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildWindow();
    QListWidget* AddPage(const char* name, const char* caption);
    TComboEdit* AddField(const char* name, const char* label, int top);
    void FillLoopVariables(TSymbolTable* table);
    void SetLoopVariable(TSymbol* symbol);
    void BuildForCode();
    // The step the builder starts from while none is built: the loop
    // variable + 1 for a number or a Character, else nothing.
    std::string ProposedStep() const;

    TSymbolTable* Globals;
    TSymbolTable* Locals;
    TSymbol* LoopVariable = nullptr;
};
