#pragma once
// TfrmParams: the arguments of one call of a class method or of a procedure
// of the program. One row per parameter with an editor that suits its type
// and a picker that opens the expression builder; OK joins the rows into the
// call's token text and its words. The caller reads CallByteCode and
// CallDisplayText after a modal result of OK.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;
class TComboEdit;
class TImageList;
class TMethodInfo;
class TMosProcedure;
class P_SimpleExpression;
class TRadioGroup;
class TSymbol;
class TSymbolTable;

// A row's parameter and editor; the row's button carries it as well.
struct ParamBinding {
    TSymbol* Param = nullptr; // null for the Comment row
    QWidget* Editor = nullptr;
};

// What one row holds.
struct TVDParamInfo {
    std::uint8_t IsComment = 0;
    std::string ByteCode;
    ParamBinding* Binding = nullptr;
    // 1 when ByteCode came from the builder, the variable dialog or a call
    // given to SetByteCode; 0 when it came from typing.
    std::uint8_t FromExpression = 0;
};

// LabelGroup's items.
enum : int { lbType = 0, lbName = 1, lbBoth = 2 };

class TfrmParams : public QDialog {
public:
    // For a method record, which stays the caller's.
    TfrmParams(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, const TMethodInfo* method);
    // For a procedure: the dialog makes and owns the method record.
    TfrmParams(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, TMosProcedure* procedure);
    ~TfrmParams() override;

    // Fills the rows from the token text of an existing call.
    void SetByteCode(const std::string& callText);
    TSymbolTable* GetLocals() const { return Locals; }
    TSymbolTable* GetGlobals() const { return Globals; }
    const TMethodInfo* GetMethod() const { return Method; }

    // What the user's actions run.
    void OKBtnClick();
    void ComboBox1Change();
    void EditorChange(QWidget* editor);
    void ParamButtonClick(QToolButton* button);
    void ClassButtonClick(TComboEdit* editor);

    // The parameter rows, in row order (the Comment row is not among them).
    int GetRowCount() const { return static_cast<int>(Labels.size()); }
    QLabel* GetLabel(int row) const { return Labels[static_cast<size_t>(row)]; }
    QWidget* GetEditor(int row) const { return Editors[static_cast<size_t>(row)]; }
    QToolButton* GetButton(int row) const { return Buttons[static_cast<size_t>(row)]; }
    const TVDParamInfo& GetParamInfo(int row) const;

    std::string CallByteCode;
    std::string CallDisplayText;

    // The window's controls, by their component names.
    QScrollArea* ParamWnd;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TRadioGroup* LabelGroup;
    QLabel* CommentLabel;
    QLineEdit* CommentEdit;
    QToolButton* CommentButton;
    std::unique_ptr<TImageList> IconList;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    std::string RowText(const P_SimpleExpression* argument, const TSymbol* param) const;
    struct TRow {
        std::unique_ptr<TVDParamInfo> Info;
        std::unique_ptr<ParamBinding> Binding;
        QToolButton* Button = nullptr;
        bool HasChangeHandler = false;
        // What the row held before the typing that a refusal undoes.
        std::string AcceptedText;
        std::string AcceptedCode;
        std::uint8_t AcceptedFrom = 0;
    };

    void BuildWindow();
    void BuildRows();
    QWidget* MakeEditor(const TSymbol* param, bool& hasChangeHandler);
    void AddCommentRow(int x, int y);
    void FitRows();
    void PlaceControls();
    void RelabelRows();
    void UpdateOkButton();
    void BuildCall();
    void SetEditorText(QWidget* editor, const std::string& text);
    TRow* RowOfEditor(const QWidget* editor);
    TRow* RowOfButton(const QToolButton* button);
    void CentreLabel(QLabel* label, const QWidget* editor) const;
    void Accept(TRow& row);
    std::string RangeRefusal(const TRow& row) const;
    // A typed number outside its type's range, or a typed Character text
    // that is not one character: the message, and the row back to what it
    // held before; false when the row holds no such text.
    bool RefuseOutOfRange(TRow& row);

    const TMethodInfo* Method;
    std::unique_ptr<TMethodInfo> OwnMethod;
    TSymbolTable* Globals;
    TSymbolTable* Locals;
    bool ShowPickers = false;
    bool SettingText = false;
    QWidget* RowsPanel = nullptr; // the scroll box's contents
    std::vector<QLabel*> Labels;
    std::vector<QWidget*> Editors;
    std::vector<QToolButton*> Buttons;
    // Every row, the Comment row last.
    std::vector<TRow> Rows;
};
