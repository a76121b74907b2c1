#pragma once
// TfrmVariables ("Variable Manager"): the symbols the current page can use,
// by type; making new ones through the variable dialogs, deleting unused
// ones, clean-up of a project, unit or procedure, a browser over the methods
// and members of the registered classes, and inserting names into the
// current code page. One modeless and one modal instance, both made and kept
// in step by the window-management functions below.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "model/symbol.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TAddVariableDialog;
class TCustomSyntaxMemo;
class TMethodInfo;
class TSymbolTable;
class TTreeNode;
class TTreeView;
class VDTempClassRegistry;

// The full class name of a class node (a project class's is its unit's).
std::string ClassNameOfNode(const TTreeNode* node);
// The node's position in tree order, or limit when it is not among the
// first limit nodes.
int AbsoluteIndexBelow(TTreeNode* node, int limit);
// The selected node when it has no children (a type), else null.
TTreeNode* SelectedLeaf(const TTreeView* tree);

struct TSymbolTableListener;
struct VDTempClassRegistryListener;

// What a node of rbMethods or rbMembers stands for.
struct RegistryNodeData {
    TMethodInfo* Method = nullptr;
    TSymbol* Symbol = nullptr;
    int Kind = 0; // 1 a method, 0 a parameter or member
};

// The pages, in tab order.
enum : int { vpCommon = 0, vpApplication = 1, vpRegistry = 2, vpAll = 3 };

class TfrmVariables : public QDialog {
public:
    explicit TfrmVariables(QWidget* owner);
    ~TfrmVariables() override;

    // Either table and the editor may be null.
    void SetSymbolTables(TSymbolTable* locals, TSymbolTable* globals, TCustomSyntaxMemo* editor);
    // Centred on the screen, where the window opens.
    void PlaceAsDesigned();
    TSymbolTable* GetLocals() const { return Locals; }
    TSymbolTable* GetGlobals() const { return Globals; }
    TCustomSyntaxMemo* GetEditor() const { return Editor; }

    // The type a node of a type tree stands for; tcNone for none.
    static TMosType GetTypeOfNode(TTreeNode* node, bool application);
    TMosType GetSelectedType() const;
    TSymbol* GetSelectedSymbol() const;
    static TSymbol* SymbolOfItem(const QListWidgetItem* item);

    void RefreshCommonVariables(TSymbol* symbol);
    void RefreshApplicationVariables(TSymbol* symbol);
    void RefreshAllVariables();
    void AddVariable();
    void DeleteVariable();

    // What the user's actions run.
    void AddBtnClick() { AddVariable(); }
    void DeleteBtnClick() { DeleteVariable(); }
    void EditVarClick() {}
    void lvVarsDblClick() {}
    void AppVarsDblClick() {}
    void CleanupBtnClick();
    void tvTypesChange();
    void AppTypesChange();
    void tvAllVarTypesChange();
    void PageViewChange();
    void VarNameChange(QListWidgetItem* item);
    void AllVarsListViewChange();
    void AllVarsListViewSelectItem();
    void AllVarsListViewDblClick();
    void tvAllVarTypesDblClick();
    void rbTypesChange();
    void rbMethodsChange(TTreeView* sender);
    void rbMembersDblClick();
    void rbTypesKeyUp();

    QToolButton* AddBtn;
    QToolButton* DeleteBtn;
    QToolButton* EditVar;
    QToolButton* CleanupBtn;
    QComboBox* CleanupComboBox;
    QTabWidget* PageView;
    QWidget* ComVarsTabSheet;
    QWidget* AppVarsTabSheet;
    QWidget* TabSheet3;
    QWidget* tsAllVariables;
    TTreeView* tvTypes;
    QListWidget* lvVars;
    TTreeView* AppTypes;
    QListWidget* AppVars;
    TTreeView* rbTypes;
    QTabWidget* PageControl1;
    TTreeView* rbMethods;
    TTreeView* rbMembers;
    TTreeView* tvAllVarTypes;
    QListWidget* AllVarsListView;
    QPlainTextEdit* Status;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void ConnectHandlers();
    void CopyRegistryTrees();
    void UpdateButtons();
    void UpdateAddButton();
    void UpdateDeleteButtons();
    void FillTypedList(QListWidget* list, TTreeView* tree, bool application, TSymbol* symbol);
    void AddSymbols(QListWidget* list, const std::vector<TSymbol*>& symbols);
    void ClearRegistryMembers();
    void FillBrowser();
    void AddStatus(const std::string& line);
    void InsertText(const std::string& text);
    void AddNativeVariable(const TMosType& type, bool emptyInitialValue);
    void AddArrayVariable();
    void OfferScopes(TAddVariableDialog& dialog) const;
    void TellWhereAdded(TSymbolTable* table, std::unique_ptr<TSymbol> symbol);
    void SayWhereAdded(const std::string& caption, bool global);
    void OnSymbolTableEvent(int event, TSymbol* symbol);
    void OnTempClassEvent(int event, TTreeNode* node);
    bool TypesKeyDown(TTreeView* tree);
    bool VarsKeyDown(QListWidget* list, int key);
    void HelpOnSelectedMethod();
    void HelpOnSelectedMember();
    RegistryNodeData* DataOf(TTreeView* tree) const;
    TMosType SelectedBrowserType() const;

    TSymbolTable* Locals = nullptr;
    TSymbolTable* Globals = nullptr;
    TCustomSyntaxMemo* Editor = nullptr;
    std::unique_ptr<TSymbolTableListener> TableListener;
    std::unique_ptr<VDTempClassRegistryListener> TempListener;
    VDTempClassRegistry* TempRegistry = nullptr; // the one listened to
    std::vector<std::unique_ptr<RegistryNodeData>> NodeData;
};

// ------------------------------------------------------------ window management

void CreateVariablesWindow();
void CreateVariablesDialog();
void ShowVariablesWindow();
// The modal window in the modeless one's place; its modal result.
int ShowVariablesDialog();
void SetVariablesContext(TSymbolTable* locals, TSymbolTable* globals, TCustomSyntaxMemo* editor);
void VariablesFormShown(TfrmVariables* form);
void VariablesFormHidden(TfrmVariables* form);
// Frees both windows and forgets the context, whose tables go with the
// project; the next demand makes new windows.
void FreeVariablesWindows();
// The windows as they are now, null where none exists.
TfrmVariables* VariablesWindow();
TfrmVariables* VariablesDialog();
