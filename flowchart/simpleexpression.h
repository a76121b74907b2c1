#pragma once
// TSimpleExpression: the one-line strip of the expression builder that shows
// an expression as a row of token boxes with a cursor. Each token keeps its
// token text and the words it is shown as; the strip parses only to check,
// watch, evaluate or re-edit, never to show.
#include <QFrame>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

class P_Token;
class TMosApplication;
class TSymbol;
class TSymbolTable;

// One token of the strip.
struct SymObject {
    std::string Caption;
    TRect Box; // Left is the gap before the box, Right - Left its width
    std::string ByteCode;
};
using SymList = std::vector<std::unique_ptr<SymObject>>;

// ShiftCursor directions.
enum TDirection : std::uint8_t { drLeft = 0, drRight = 1 };

class TSimpleExpression : public TControl<QFrame> {
public:
    using TEditConstantEvent = std::function<void(TObject* sender, const std::string& text)>;
    using TGetSourceByteCodeEvent = std::function<void(TObject* sender, std::uint8_t op, std::string& sourceByteCode)>;
    using TValidateOpEvent =
        std::function<void(TObject* sender, const std::string& op, bool& isValid, std::string& opByteCode)>;

    TSimpleExpression(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals);
    ~TSimpleExpression() override;
    std::string ClassName() const override { return "TSimpleExpression"; }

    std::string getByteCode() const;
    bool Add(const std::string& byteCode, const std::string& caption);
    // Takes the token only when it returns true.
    bool Insert(std::unique_ptr<SymObject>& token);
    bool AddOperator(const std::string& byteCode, const std::string& caption);
    void AddToken(const P_Token* token);
    void Delete();
    bool MarkForMove();
    void CompleteMove();
    void SetPos(int index);
    int GetPos() const;
    void ShiftCursor(TDirection direction);
    void DoClick(TMouseButton button, TShiftState shift, int x, int y);
    void Edit();
    bool ParseExpr() const;
    void AddWatch(const std::string& text);
    std::string Evaluate();
    std::string GetSourceByteCode(std::uint8_t op);
    TMosApplication* getCurrentApp() const;
    TSymbolTable* getLocals() const { return Locals; }
    TSymbolTable* getGlobals() const { return Globals; }
    int GetCount() const { return static_cast<int>(Tokens.size()); }
    bool IsObject() const { return Cursor != nullptr; }
    void DoChange();
    void DoCursorChange();
    std::string BuildVarByteCode(const TSymbol* symbol, const std::string& prefix) const;

    const SymList& GetTokens() const { return Tokens; }
    SymObject* GetCursor() const { return Cursor; }
    // The width a caption's box takes in the strip's font.
    int BoxWidth(const std::string& caption) const;

    TNotifyEvent OnChange;
    TNotifyEvent OnCursorChange;
    TEditConstantEvent OnEditConstant;
    TGetSourceByteCodeEvent OnGetSourceByteCode;
    TValidateOpEvent OnValidateOp;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Paint(TCanvas& canvas);
    void PaintBackward(TCanvas& canvas);
    void PaintToken(TCanvas& canvas, const SymObject& token, const TRect& box);
    int IndexOf(const SymObject* token) const;
    std::unique_ptr<SymObject> MakeToken(const std::string& byteCode, const std::string& caption) const;

    TSymbolTable* Globals;
    TSymbolTable* Locals;
    SymList Tokens;
    SymObject* Cursor = nullptr; // null: the end
    SymObject* MoveMark = nullptr;
};
