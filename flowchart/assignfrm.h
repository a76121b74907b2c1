#pragma once
// TAssignFrm: the expression builder. Every single expression of a chart is
// put together here token by token, from variables and member paths picked
// in trees, methods of objects, constants of registered classes, values
// typed into a value box, operators and brackets; the user never types
// token text. The opener reads ResultByteCode, ResultCaption and ResultType
// after an OK.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/symbol.h"

class P_SimpleExpression;
class P_Token;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollBar;
class QTabWidget;
class QToolButton;
class QWidget;
class TMethodInfo;
class TRxSpinEdit;
class TSimpleExpression;
class TSymbolTable;
class TTreeNode;
class TTreeView;
class TfrmLoading;
struct TOpStruct;

// What a node of the Locals and Globals trees stands for.
struct SymbolNodeData {
    TSymbol* Symbol = nullptr;
    bool Selectable = false;
};

// A method offered under its object in the Functions tree.
struct TMethodObj {
    TMethodInfo* Method = nullptr;
};

// Builder modes, by what the expression is for.
enum : int {
    amAssign = 0,
    amDecision = 1,
    amRepeatWhile = 2,
    amRepeatUntil = 3,
    amForLoop = 4,
    amParameter = 5,
    amCase = 6,
    amEvaluate = 7,
};

class TAssignFrm : public QDialog {
public:
    TAssignFrm(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, int mode, std::uint8_t typeCode,
               const std::string& className, bool isArray);
    ~TAssignFrm() override;

    void SetVariableName(const std::string& name);
    // Asked for an array element's index: titled and placed as that prompt.
    void SetIndexPrompt(bool on) { IndexPrompt = on; }
    void SetByteCode(const std::string& byteCode);
    void SetResultType(std::uint8_t typeCode, const std::string& className, bool isArray);
    void UpdateOperatorButtons();
    void FillSymbolTrees();
    void FillTypes();
    void AddToken(const P_Token* token);
    void DeleteToken();
    void BuildResult();

    // What the user's actions run (public so that the dialog's parts can be
    // reached the way its window does).
    void ListDblClick(TTreeView* view, TTreeNode* node);
    void FuncTreeDblClick(TTreeNode* node);
    void TypesChange(TTreeNode* node);
    void ConstDblClick(int row);
    void OperatorClick(char op);
    void EditToken();
    void EditConstant(const std::string& text);
    void OKBtnClick();
    void MoveBtnClick();
    void ExprViewChange();
    void ExprViewCursorChange();
    void ExprViewValidateOp(const std::string& op, bool& isValid, std::string& opByteCode);
    // AND and OR for a Float, which Java does not take.
    bool RefusesBitOperator(int index) const;

    int GetMode() const { return Mode; }
    bool IsMoveMode() const { return MoveMode; }
    const TOpStruct* GetOperatorSet() const { return OperatorSet; }
    // The designed top of the bottom panel and height of the window.
    static constexpr int DesignedPanelTop = 212;
    static constexpr int DesignedHeight = 331;
    static constexpr int DesignedWidth = 499;
    static constexpr int CollapseBy = 44;

    TMosType TargetType;
    // The Java type a library parameter's class description names ("long",
    // "double"), whose range a number typed for the target type takes.
    std::string TargetJavaType;
    TMosType ResultType;
    std::string ResultByteCode;
    std::string ResultCaption;

    // The window's controls, by their component names.
    QFrame* Panel3;
    QWidget* ToolBar1;
    QToolButton* AddBtn;
    QToolButton* SubBtn;
    QToolButton* MulBtn;
    QToolButton* DivBtn;
    QToolButton* ModBtn;
    QToolButton* AndBtn;
    QToolButton* OrBtn;
    QToolButton* LParenBtn;
    QToolButton* RParenBtn;
    QToolButton* EditBtn;
    QToolButton* DeleteBtn;
    QToolButton* MoveBtn;
    QTabWidget* PageControl1;
    TTreeView* LocalView;
    TTreeView* GlobalView;
    TTreeView* FuncTree;
    TTreeView* tvTypes;
    QListWidget* lbConst;
    QLabel* Label1;
    QLineEdit* ConstEdit;
    TRxSpinEdit* ConstNum;
    QLabel* Label2;
    QLineEdit* EvalEdit;
    QCheckBox* CheckBox1;
    QFrame* Panel1;
    QLabel* SourceLabel;
    TSimpleExpression* ExprView;
    QScrollBar* ScrollBar1;
    QPushButton* NewVarBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void BuildWindow();
    void WireEvents();
    void WatchKeys(QWidget* widget);
    bool KeyPreview(QKeyEvent* e);
    bool TypeCharacter(char c);
    void HelpKey(QObject* watched);
    void ConstExit(QWidget* box);
    void ConstNumExit();
    void ConstEditExit();
    // A typed value beside another with no operator between them: the
    // reason is shown and true returned.
    bool RefusedBesideAValue(const std::string& typed);
    // Where the strip's cursor stands among its tokens.
    std::size_t CursorIndex() const;
    // Whether +, -, *, / or MOD stands next to the strip's cursor.
    void ExplainNothingOffered();
    bool Offers(const TSymbol* value, const TMosType& offered) const;
    static bool QuotedCharacter(const std::string& typed);
    // A String's value: a number typed there is that number, as its
    // caption shows it; a text that reads as one is typed quoted.
    bool IsTextPlace() const;
    bool TakesTypedNumber(const std::string& text) const;
    bool LoneLoopNumberAsCharacter(const P_SimpleExpression* tree);
    void AddTerm(const std::string& text);
    void UpdateValueRow();
    void UpdateScrollBar();
    void FocusScrollBar();
    void ScrollBarMoved(int position);
    void EndMoveMode();
    void ExprViewMouseDown();
    void ExprViewMouseUp(int button, int x, int y);
    void AddSymbolNode(TTreeView* view, TTreeNode* parent, TSymbol* symbol, TTreeNode* funcParent,
                       std::vector<std::string>& path);
    std::string SymbolPathReference(TTreeNode* node);
    bool AskIndex(const TSymbol* arraySymbol, std::string& reference);
    bool IsFree() const { return ResultType.TypeCode == tcNone; }
    // The type whose values are offered and typed: the result type, but a
    // decimal for a side of a comparison that holds whole numbers, which
    // Java compares with decimals as decimals (i * 0.1 < f).
    TMosType OfferedType() const;
    bool ConvertsToText(const TSymbol* symbol) const;
    bool ValueBoxFocused() const;

    int Mode;
    TSymbolTable* Globals;
    TSymbolTable* Locals;
    bool TypeSet = false;
    bool MoveMode = false;
    bool EditingConstant = false;
    bool IndexPrompt = false;
    bool Syncing = false;
    TOpStruct* OperatorSet = nullptr;
    std::unique_ptr<TOpStruct> OwnOperatorSet;
    std::vector<std::unique_ptr<SymbolNodeData>> NodeData;
    std::vector<std::unique_ptr<TMethodObj>> MethodObjs;
    TfrmLoading* Loading = nullptr; // while the trees fill
};
