#pragma once
// The two call dialogs of the insert commands. TfrmInsertProc inserts a call
// of one of the unit's procedures before the chart's selected node itself,
// or opens the page of an overridden or a new procedure. TfrmInsertMethod
// builds a method call on an object variable; the caller inserts it.
// Both are created, shown modally and freed by their caller.
#include <QDialog>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QLabel;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TMethodInfo;
class TMosProcedure;
class TMosUnit;
class TSymbol;
class TSymbolTable;
class TTreeNode;
class TTreeView;
class VDFlowChart;
struct TSymbolTableListener;

class TfrmInsertProc : public QDialog {
public:
    // Any of them may be null: nothing is then listed or inserted.
    TfrmInsertProc(QWidget* owner, TSymbolTable* locals, TSymbolTable* globals, TMosUnit* unit, VDFlowChart* chart);
    ~TfrmInsertProc() override;

    void FillInsertable();
    void FillOverridable();
    // The procedure of the selected entry, looked up again in the unit.
    TMosProcedure* SelectedProcedure() const;

    // What the user's actions run.
    void InsertProcClick();
    void OverideProcClick();
    void CreateProcClick();
    void OKBtnClick();
    void CancelBtnClick();

    QRadioButton* InsertProc;
    QRadioButton* OverideProc;
    QRadioButton* CreateProc;
    QGroupBox* GroupBox1;
    TTreeView* ExistingProcList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void Fill(int excludedFlagMask);
    void InsertCall(TMosProcedure* procedure);

    VDFlowChart* Chart;
    TMosUnit* Unit;
    TSymbolTable* Locals;
    TSymbolTable* Globals;
    std::map<const TTreeNode*, std::int32_t> ProcedureIds;
};

class TfrmInsertMethod : public QDialog {
public:
    TfrmInsertMethod(QWidget* owner, TSymbolTable* locals, TSymbolTable* globals);
    ~TfrmInsertMethod() override;

    void FillMembers();
    void FillMethods();
    TSymbol* SelectedMember() const;
    TMethodInfo* SelectedMethod() const;

    // What the user's actions run.
    void OKBtnClick();
    void AddVariableClick();

    std::string ResultByteCode;
    std::string ResultCaption;
    bool ResultFlag = false;

    QLabel* Label1;
    TTreeView* MembersView;
    QLabel* Label2;
    TTreeView* MethodView;
    QPushButton* OKBtn;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void OnSymbolTableEvent(int event, TSymbol* symbol);

    TSymbolTable* Locals;
    TSymbolTable* Globals;
    std::unique_ptr<TSymbolTableListener> Listener;
};
