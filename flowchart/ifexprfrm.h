#pragma once
// TIfExprFrm: the condition dialog. A condition is a column of comparison
// rows joined by AND and OR; every operand is built in the expression
// builder, so the user never types token text. The opener reads
// ResultByteCode and ResultCaption after an OK.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flowchart/exprgroup.h"

class P_SimpleBooleanExpression;
class QComboBox;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;
class TSymbolTable;

// How a row is joined to the row under it.
enum : std::uint8_t { cnAnd = 0, cnOr = 1, cnNone = 2 };

// What one row holds besides its widgets' state.
struct TExprGroupData {
    TExprGroup* Group = nullptr;
    std::string LeftByteCode;
    std::string RightByteCode;
    std::uint8_t Connector = cnNone;
    QComboBox* JoinerList = nullptr; // none for the last row
};

class TIfExprFrm : public QDialog {
public:
    TIfExprFrm(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, int mode);
    ~TIfExprFrm() override;

    // Rows for re-editing a condition; a text that is no condition changes nothing.
    void SetByteCode(const std::string& byteCode);

    // What the user's actions run.
    void SelectGroup(TExprGroup* row);
    void AppendGroup(std::uint8_t connector);
    void InsertGroup(std::uint8_t connector);
    void DeleteSelectedGroup();
    void EditOperand(TExprGroup* row, TExprPoint side);
    void OKBtnClick();

    int GetRowCount() const { return static_cast<int>(Rows.size()); }
    const TExprGroupData& GetRow(int index) const { return *Rows[static_cast<size_t>(index)]; }
    TExprGroup* GetSelected() const { return Selected ? Selected->Group : nullptr; }
    int GetMode() const { return Mode; }

    std::string ResultByteCode;
    std::string ResultCaption;

    // The window's controls, by their component names.
    QScrollArea* ExprWindow;
    QWidget* MainToolBar;
    QToolButton* AndBtn;
    QToolButton* OrBtn;
    QToolButton* DeleteGroup;
    QMenu* AndMenu;
    QMenu* OrMenu;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    static constexpr int RowLeft = 8;
    static constexpr int FirstRowTop = 8;
    static constexpr int RowHeight = 105;
    static constexpr int RowGap = 30;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildWindow();
    QToolButton* MakeJoinButton(const char* name, const char* text, const char* insertText,
                                const char* appendText, std::uint8_t connector, QMenu*& menu);
    std::unique_ptr<TExprGroupData> AddGroup(int top);
    void MakeJoinerList(TExprGroupData& row);
    void PlaceJoinerList(const TExprGroupData& row) const;
    void FreeJoinerList(TExprGroupData& row);
    void ShowConnector(TExprGroupData& row, std::uint8_t connector);
    void MoveRows(size_t from, int by);
    void FitContents();
    void SetFlat(TExprGroup* row) const;
    void SetLowered(TExprGroup* row) const;
    size_t IndexOf(const TExprGroupData* row) const;
    TExprGroupData* DataOf(const TExprGroup* row) const;
    void GetCompareOperators(const TExprGroup* row, TCmpOpSet& ops) const;
    void UpdateFinished();
    void BuildCondition();
    void FillRow(TExprGroupData& row, const P_SimpleBooleanExpression* comparison);

    int Mode;
    TSymbolTable* Globals;
    TSymbolTable* Locals;
    QWidget* Contents = nullptr; // the scroll box's contents
    std::vector<std::unique_ptr<TExprGroupData>> Rows;
    TExprGroupData* Selected = nullptr;
};
