#pragma once
// The variable dialogs of the flowchart editor: TfrmSetValue picks an
// existing variable, TAddClass creates a class-typed variable with the
// constructor call that initialises it and adds it itself, TfrmAddNative and
// TfrmAddArray collect what their caller needs to make a native or an array
// variable. Each is created, shown modally and freed by its caller.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/symboltable.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TMethodInfo;
class TRadioGroup;
class TRxSpinEdit;
class TSymbol;
class TTreeNode;
class TTreeView;

// The scope bytes the dialogs give: Local, Global with Public, Global with
// Private.
std::uint8_t ScopeCodeOf(int scopeIndex, int modifierIndex);

// Why a variable cannot go into the table its scope names: a local with no
// procedure open, a global with no class open; empty when it can.
std::string MissingTableRefusal(bool local, bool hasTable);
// Why a variable of the class ownClass cannot be of that class made with a
// constructor: a member (member) or a local of the class's constructor is
// made with every instance, so each would make another, without end. Empty
// when it can (another class, or no class known).
std::string SelfMakingRefusal(const std::string& caption, const std::string& variableClass,
                              const std::string& ownClass, bool member);
// The class whose members a table holds, by its "this"; empty for none.
std::string ClassOfTable(TSymbolTable* globals);

// ------------------------------------------------------------ TfrmSetValue

class TfrmSetValue : public QDialog {
public:
    // Either list may be null.
    TfrmSetValue(QWidget* owner, const symbol_list* locals, const symbol_list* globals);
    ~TfrmSetValue() override;

    // Refills the list (done on construction and again on show).
    void FillVariables();
    void Button1Click();
    void VariablesViewDblClick();
    void Button2Click();

    std::string SelectedCaption;
    TSymbol* SelectedSymbol = nullptr;

    QLabel* Label1;
    TTreeView* VariablesView;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Choose();

    const symbol_list* Locals;
    const symbol_list* Globals;
};

// ------------------------------------------------------------ TAddClass

// A constructor offered in MethodList; the dialog owns these.
struct TMethodObject {
    TMethodInfo* Method = nullptr;
};

class TAddClass : public QDialog {
public:
    // Locals may be null: the variable can then only be a global.
    TAddClass(QWidget* owner, const std::string& className, bool constantMode, TSymbolTable* locals,
              TSymbolTable* globals, bool globalOnly);
    ~TAddClass() override;

    void FillConstructors();
    // The constructor of a row, null for a row without one.
    TMethodInfo* ConstructorAt(int row) const;
    void MethodListDblClick(int row);
    void VarNameChange();
    void ScopeGroupClick();
    void OKBtnClick();
    void CancelBtnClick();

    std::string VariableClass;
    // The class the globals are members of; empty: the globals' own "this".
    std::string GlobalsClass;
    bool ConstantMode;
    std::string ConstructorCall;
    TSymbol* NewSymbol = nullptr;
    TSymbolTable* TargetTable = nullptr;

    QGroupBox* NameGroup;
    QLineEdit* VarName;
    TRadioGroup* ScopeGroup;
    TRadioGroup* AccessGroup;
    QTableWidget* MethodList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void UpdateOkButton();
    std::string TargetRefusal() const;

    TSymbolTable* Locals;
    TSymbolTable* Globals;
    std::vector<std::unique_ptr<TMethodObject>> MethodObjects;
    int CallRow = -1; // the row whose constructor ConstructorCall calls
};

// The bytes TAddClass keeps as a variable's initial value for a constructor
// call: the text from its first "(" up to its first byte 0x14, after an
// int32 byte count.
std::string ConstructorValueBytes(const std::string& constructorCall);

// ------------------------------------------------------------ TfrmAddNative, TfrmAddArray

// The name and the two scope groups both dialogs share.
class TAddVariableDialog : public QDialog {
public:
    ~TAddVariableDialog() override;

    void rgScopeClick();
    void rgScopeModClick();

    std::uint8_t ScopeCode = 0;
    // Whether the caller has a table for each scope: a choice without one
    // is refused on OK, saying why.
    bool HasLocals = true;
    bool HasGlobals = true;

    QGroupBox* NameGroup;
    QLineEdit* edName;
    TRadioGroup* rgScope;
    TRadioGroup* rgScopeMod;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    explicit TAddVariableDialog(QWidget* owner);
    void PlaceButtons(int top);
    // "You must enter a name" for an empty name; a scope without a table is
    // refused.
    bool HasName() const;
};

class TfrmAddNative : public TAddVariableDialog {
public:
    explicit TfrmAddNative(QWidget* owner);
    ~TfrmAddNative() override;

    void BitBtn1Click();
};

class TfrmAddArray : public TAddVariableDialog {
public:
    explicit TfrmAddArray(QWidget* owner);
    ~TfrmAddArray() override;

    // The type tree from the class registry without the array root (done
    // on construction and again on show).
    void FillTypes();
    void tvTypesChange(TTreeNode* node);
    void BitBtn1Click();

    std::uint8_t ElementTypeCode = 9;
    std::string ElementClassName;

    QGroupBox* SizeGroup;
    TRxSpinEdit* edSize;
    QLabel* Label1;
    TTreeView* tvTypes;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
