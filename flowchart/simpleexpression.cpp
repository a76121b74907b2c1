#include "flowchart/simpleexpression.h"

#include <QFontMetrics>
#include <QPainter>
#include <exception>

#include "flowchart/charthooks.h"
#include "flowchart/nodeedit.h"
#include "language/codedebug.h"
#include "language/displaytext.h"
#include "language/ptoken.h"
#include "model/mainaccessors.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/qtstring.h"

namespace {

constexpr int Gap = 4;    // between boxes, and before the first
constexpr int BoxTop = 2; // the boxes keep 2 pixels off the strip's edges

// The words a token's box shows. An empty text literal has no words of its
// own: it shows its token text, the two quotes, so that it can be seen and
// clicked.
const std::string& ShownText(const SymObject& token)
{
    return token.Caption.empty() ? token.ByteCode : token.Caption;
}

} // namespace

TSimpleExpression::TSimpleExpression(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals)
    : TControl<QFrame>(owner), Globals(globals), Locals(locals)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    resize(width(), 25);
}

TSimpleExpression::~TSimpleExpression() = default;

// ------------------------------------------------------------ tokens

std::string TSimpleExpression::getByteCode() const
{
    std::string code;
    for (size_t i = 0; i < Tokens.size(); ++i) {
        if (i > 0)
            code += ' ';
        code += Tokens[i]->ByteCode;
    }
    return code;
}

int TSimpleExpression::BoxWidth(const std::string& caption) const
{
    return QFontMetrics(font()).horizontalAdvance(EscapedToQString(caption)) + 2 * Gap;
}

std::unique_ptr<SymObject> TSimpleExpression::MakeToken(const std::string& byteCode, const std::string& caption) const
{
    auto token = std::make_unique<SymObject>();
    token->Caption = caption;
    token->ByteCode = byteCode;
    token->Box = Rect(Gap, BoxTop, Gap + BoxWidth(ShownText(*token)), height() - BoxTop);
    return token;
}

int TSimpleExpression::IndexOf(const SymObject* token) const
{
    for (size_t i = 0; i < Tokens.size(); ++i)
        if (Tokens[i].get() == token)
            return static_cast<int>(i);
    return -1;
}

bool TSimpleExpression::Add(const std::string& byteCode, const std::string& caption)
{
    std::unique_ptr<SymObject> token = MakeToken(byteCode, caption);
    if (Cursor)
        return Insert(token);
    Tokens.push_back(std::move(token));
    DoCursorChange();
    DoChange();
    Invalidate();
    return true;
}

bool TSimpleExpression::Insert(std::unique_ptr<SymObject>& token)
{
    const int at = IndexOf(Cursor);
    if (!Cursor || at < 0)
        return false;
    Tokens.insert(Tokens.begin() + at, std::move(token));
    Invalidate();
    DoChange();
    DoCursorChange();
    return true;
}

bool TSimpleExpression::AddOperator(const std::string& byteCode, const std::string& caption)
{
    if (!OnValidateOp)
        return false;
    bool isValid = false;
    std::string opByteCode;
    OnValidateOp(this, caption, isValid, opByteCode);
    return isValid && Add(byteCode, caption);
}

void TSimpleExpression::AddToken(const P_Token* token)
{
    if (!token)
        return;
    const std::string caption = TokenToDisplayText(token, Locals, Globals);
    const std::string code = token->ToString();
    if (token->Kind() == tkOperator)
        AddOperator(code, caption);
    else
        Add(code, caption);
}

void TSimpleExpression::Delete()
{
    const int at = IndexOf(Cursor);
    if (!Cursor || at < 0)
        return;
    if (MoveMark == Cursor)
        MoveMark = nullptr;
    Tokens.erase(Tokens.begin() + at);
    Cursor = at < GetCount() ? Tokens[static_cast<size_t>(at)].get() : nullptr;
    DoChange();
    DoCursorChange();
    Invalidate();
}

bool TSimpleExpression::MarkForMove()
{
    MoveMark = Cursor;
    return MoveMark != nullptr;
}

void TSimpleExpression::CompleteMove()
{
    SymObject* mark = MoveMark;
    MoveMark = nullptr;
    if (!mark || mark == Cursor || IndexOf(mark) < 0)
        return;
    const std::string code = mark->ByteCode;
    const std::string caption = mark->Caption;
    SymObject* place = Cursor;
    Tokens.erase(Tokens.begin() + IndexOf(mark));
    Cursor = place;
    std::unique_ptr<SymObject> moved = MakeToken(code, caption);
    if (Cursor)
        Tokens.insert(Tokens.begin() + IndexOf(Cursor), std::move(moved));
    else
        Tokens.push_back(std::move(moved));
    DoChange();
    DoCursorChange();
    Invalidate();
}

// ------------------------------------------------------------ the cursor

void TSimpleExpression::SetPos(int index)
{
    Cursor = index >= 0 && index < GetCount() ? Tokens[static_cast<size_t>(index)].get() : nullptr;
    Invalidate();
    DoCursorChange();
}

int TSimpleExpression::GetPos() const
{
    const int at = IndexOf(Cursor);
    return Cursor && at >= 0 ? at : GetCount();
}

void TSimpleExpression::ShiftCursor(TDirection direction)
{
    const int at = GetPos();
    if (direction == drLeft) {
        if (Cursor && at > 0)
            Cursor = Tokens[static_cast<size_t>(at - 1)].get();
    } else if (Cursor) {
        Cursor = at + 1 < GetCount() ? Tokens[static_cast<size_t>(at + 1)].get() : nullptr;
    }
    Invalidate();
    DoCursorChange();
}

void TSimpleExpression::DoClick(TMouseButton button, TShiftState, int x, int y)
{
    if (IsDesigning() || button != mbLeft)
        return;
    SymObject* hit = nullptr;
    if (y >= BoxTop && y <= height() - BoxTop) {
        int right = 0;
        for (const auto& token : Tokens) {
            const int left = right + Gap;
            right = left + token->Box.Width();
            if (x >= left && x <= right) {
                hit = token.get();
                break;
            }
        }
    }
    Cursor = hit;
    Invalidate();
    DoCursorChange();
}

// ------------------------------------------------------------ parsing

void TSimpleExpression::Edit()
{
    if (!Cursor)
        return;
    std::string code = Cursor->ByteCode;
    std::string caption;
    QWidget* owner = GetOwner();
    if (EditMethodCall(owner, code, caption, Globals, Locals) || EditArrayIndex(owner, code, caption, Globals, Locals)) {
        if (code.empty())
            return;
        Cursor->ByteCode = code;
        Cursor->Caption = caption;
        Cursor->Box = Rect(Gap, BoxTop, Gap + BoxWidth(ShownText(*Cursor)), height() - BoxTop);
        DoChange();
        DoCursorChange();
        Invalidate();
        return;
    }
    // A constant goes back to the builder's value box.
    const std::unique_ptr<P_Constant> constant = ParseLiteral(Cursor->ByteCode);
    if (!constant || !OnEditConstant)
        return;
    OnEditConstant(this, TokenToDisplayText(constant.get(), Locals, Globals));
}

bool TSimpleExpression::ParseExpr() const
{
    return P_SimpleExpression::Parse(getByteCode()) != nullptr;
}

void TSimpleExpression::AddWatch(const std::string&)
{
    // The watch list keeps its own parse of the text in the current tables,
    // which are this strip's whenever a watch can be added.
    const std::string code = getByteCode();
    if (!P_SimpleExpression::Parse(code))
        return;
    if (ChartHooks().AddWatch)
        ChartHooks().AddWatch(code);
}

std::string TSimpleExpression::Evaluate()
{
    VDCodeDebug* debugger = GetCodeDebug(getCurrentApp());
    if (!debugger)
        return "debugger inactive";
    const std::unique_ptr<P_SimpleExpression> tree = P_SimpleExpression::Parse(getByteCode());
    if (!tree)
        return "";
    std::string value;
    try {
        debugger->Evaluate(tree.get(), Locals, Globals, value);
    } catch (const std::exception& e) {
        return e.what();
    }
    return value;
}

std::string TSimpleExpression::GetSourceByteCode(std::uint8_t op)
{
    std::string code;
    if (OnGetSourceByteCode)
        OnGetSourceByteCode(this, op, code);
    return code;
}

TMosApplication* TSimpleExpression::getCurrentApp() const { return ::GetCurrentApp(); }

void TSimpleExpression::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TSimpleExpression::DoCursorChange()
{
    if (OnCursorChange)
        OnCursorChange(this);
}

std::string TSimpleExpression::BuildVarByteCode(const TSymbol* symbol, const std::string& prefix) const
{
    const char kind = prefix.empty() ? '\0' : prefix[0];
    TSymbolTable* table = kind == '@' ? Locals : Globals;
    const std::int32_t id = symbol && table ? table->GetIdByName(symbol->GetName()) : 0;
    std::string code = prefix.empty() ? std::string() : std::string(1, kind);
    return code + std::to_string(id);
}

// ------------------------------------------------------------ painting

void TSimpleExpression::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.ShowsEscapes = true;
    canvas.Font.SetQFont(font());
    canvas.Pen.Color = clBlack;
    canvas.Pen.Style = psSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.Brush.Style = bsSolid;
    Paint(canvas);
}

void TSimpleExpression::PaintToken(TCanvas& canvas, const SymObject& token, const TRect& box)
{
    const std::string& shown = ShownText(token);
    const int textTop = box.Height() / 2 - canvas.TextHeight(shown) / 2;
    canvas.TextRect(box, box.Left + Gap, textTop, shown);
    if (&token != Cursor)
        return;
    const TBrushStyle style = canvas.Brush.Style;
    canvas.Brush.Style = bsClear;
    canvas.Rectangle(box);
    canvas.Brush.Style = style;
}

void TSimpleExpression::Paint(TCanvas& canvas)
{
    const int h = height();
    if (IsDesigning() || Tokens.empty()) {
        canvas.Rectangle(Rect(2, 2, h - 2, h - 2));
        return;
    }
    int x = 0;
    for (const auto& token : Tokens) {
        const int left = x + Gap;
        const int right = left + token->Box.Width();
        if (width() < right && (token.get() == Cursor || !Cursor)) {
            PaintBackward(canvas);
            return;
        }
        PaintToken(canvas, *token, Rect(left, BoxTop, right, h - BoxTop));
        x = right;
    }
    if (!Cursor)
        canvas.Rectangle(Rect(x + Gap, 2, x + h, h - 2));
}

void TSimpleExpression::PaintBackward(TCanvas& canvas)
{
    const int h = height();
    const int w = width();
    int x = w - Gap;
    if (!Cursor) {
        canvas.Rectangle(Rect(w - h, 2, w - Gap, h - 2));
        x = w - h;
    }
    bool reached = Cursor == nullptr;
    for (auto it = Tokens.rbegin(); it != Tokens.rend() && x > 0; ++it) {
        if (it->get() == Cursor)
            reached = true;
        if (!reached)
            continue;
        const TRect box = Rect(x - (*it)->Box.Width(), BoxTop, x, h - BoxTop);
        PaintToken(canvas, **it, box);
        x = box.Left - Gap;
    }
}
