#include "language/parsebytecode.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "language/parsearena.h"
#include "language/pstatement.h"
#include "language/scanner.h"

namespace {

struct TScannedToken {
    int Code;
    const char* Value;
};

// A parsed part and the depth of its tree; no node means no parse.
template <class T>
struct R {
    std::unique_ptr<T> Node;
    int Height = 0;
    explicit operator bool() const { return Node != nullptr; }
};

bool IsComparison(int code) { return code >= tokEqual && code <= tokGreaterEqual; }
bool IsConditionOperator(int code) { return IsComparison(code) || code == tokAndAnd || code == tokOrOr; }

const char* OperatorText(int code)
{
    switch (code) {
    case tokAndAnd:
        return OperatorTexts[0];
    case tokOrOr:
        return OperatorTexts[1];
    case tokEqual:
        return OperatorTexts[2];
    case tokNotEqual:
        return OperatorTexts[3];
    case tokLess:
        return OperatorTexts[4];
    case tokLessEqual:
        return OperatorTexts[5];
    case tokGreater:
        return OperatorTexts[6];
    case tokGreaterEqual:
        return OperatorTexts[7];
    case tokAnd:
        return OperatorTexts[8];
    case tokOr:
        return OperatorTexts[9];
    case tokPlus:
        return OperatorTexts[10];
    case tokMinus:
        return OperatorTexts[11];
    case tokPercent:
        return OperatorTexts[12];
    case tokStar:
        return OperatorTexts[13];
    default:
        return OperatorTexts[14];
    }
}

// Reference numbers are decimal and must fit a 32-bit id.
bool ReadId(const char* digits, std::int32_t& id)
{
    long long value = 0;
    for (const char* p = digits; *p; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX)
            return false;
    }
    id = static_cast<std::int32_t>(value);
    return true;
}

// The buffers of one parse: the scanned tokens, the bracket pairs and the
// arena of the token values. A thread keeps one set between parses, so a
// parse allocates only its tree.
struct TParseScratch {
    ParseArena Arena;
    std::vector<TScannedToken> Tokens;
    std::vector<int> Match;              // the closing ")" of each "(", -1 when none
    std::vector<int> ConditionOperators; // count of comparison, "&&" and "||" before each token
    std::vector<int> Open;
    bool Busy = false;
};

// The thread's set while no parse holds it, else a set of the parse's own.
class TScratchLease {
public:
    TScratchLease()
    {
        thread_local TParseScratch kept;
        Scratch = kept.Busy ? &Own : &kept;
        Scratch->Busy = true;
        Scratch->Arena.Rewind();
        Scratch->Tokens.clear();
        Scratch->Open.clear();
    }
    ~TScratchLease()
    {
        // A huge text's buffers are not kept for the element texts after it.
        if (Scratch->Tokens.capacity() > KeptTokens) {
            std::vector<TScannedToken>().swap(Scratch->Tokens);
            std::vector<int>().swap(Scratch->Match);
            std::vector<int>().swap(Scratch->ConditionOperators);
            std::vector<int>().swap(Scratch->Open);
            Scratch->Arena.ReleaseAll();
        }
        Scratch->Busy = false;
    }
    TScratchLease(const TScratchLease&) = delete;
    TScratchLease& operator=(const TScratchLease&) = delete;
    TParseScratch& operator*() const { return *Scratch; }

private:
    static constexpr std::size_t KeptTokens = 4096;
    TParseScratch Own;
    TParseScratch* Scratch;
};

} // namespace

// A recursive-descent reading of the grammar over the scanned tokens. Each
// level of operators is a loop that groups from the left. Where a condition
// starts with "(", the bracket pair decides: a parenthesised condition holds
// a comparison, a parenthesised expression never does.
class TTreeBuilder {
public:
    TTreeBuilder(int mode, const char* text, TParseScratch& scratch);
    std::unique_ptr<P_Node> Run();

private:
    class TDepth {
    public:
        explicit TDepth(int& depth) : Depth(++depth) {}
        ~TDepth() { --Depth; }
        bool Exceeded() const { return Depth > MaxParseDepth; }

    private:
        int& Depth;
    };

    int Peek() const { return Pos < Tokens.size() ? Tokens[Pos].Code : tokEnd; }
    bool Take(int code)
    {
        if (Peek() != code)
            return false;
        ++Pos;
        return true;
    }
    static bool TooDeep(int height) { return height > MaxParseDepth; }
    template <class T, class... Args>
    static R<T> Make(int height, Args&&... args)
    {
        if (TooDeep(height))
            return {};
        return {std::make_unique<T>(std::forward<Args>(args)...), height};
    }
    bool IsParenthesisedCondition(std::size_t open) const;

    std::unique_ptr<P_Node> ParseMode();
    template <class T>
    std::unique_ptr<P_Node> PrimitiveChild(std::uint8_t alternative);

    R<P_Variable> ParseVariable();
    R<P_Constant> ParseConstant();
    R<P_ProcedureCall> ParseProcedureCall();
    R<P_Parameters> ParseParameters();
    R<P_NonEmptyParameters> ParseNonEmptyParameters();
    R<P_CastTerm> ParseCast();
    R<P_PrimitiveTerm> ParseBase();
    R<P_PrimitiveTerm> ParsePrimitive();
    R<P_ArrayTerm> ParseArray();
    R<P_MultTerm> ParseMult();
    R<P_AddTerm> ParseAdd();
    R<P_BoolTerm> ParseBool();
    R<P_SimpleExpression> ParseExpression();
    R<P_SimpleBooleanExpression> ParseComparison();
    R<P_BooleanExpression> ParseConditionPart();
    R<P_BooleanExpression> ParseCondition();
    R<P_AssignmentExpression> ParseAssignment();
    R<P_ForStatement> ParseFor();
    R<P_AssignmentStatement> ParseAssignmentStatement();
    R<P_SwitchStatement> ParseSwitch();
    R<P_CaseStatement> ParseCase();

    int Mode;
    std::vector<TScannedToken>& Tokens;
    std::vector<int>& Match;
    std::vector<int>& ConditionOperators;
    std::size_t Pos = 0;
    int Depth = 0;
    bool StartSeen = false;
};

TTreeBuilder::TTreeBuilder(int mode, const char* text, TParseScratch& scratch)
    : Mode(mode), Tokens(scratch.Tokens), Match(scratch.Match), ConditionOperators(scratch.ConditionOperators)
{
    TTokenScanner scanner(mode, text, scratch.Arena);
    StartSeen = scanner.Next() == tokStartBase + mode - 33;
    for (int code = scanner.Next(); code != tokEnd; code = scanner.Next())
        Tokens.push_back({code, scanner.GetValue()});

    Match.assign(Tokens.size(), -1);
    ConditionOperators.assign(Tokens.size() + 1, 0);
    std::vector<int>& open = scratch.Open;
    for (std::size_t i = 0; i < Tokens.size(); ++i) {
        const int code = Tokens[i].Code;
        ConditionOperators[i + 1] = ConditionOperators[i] + (IsConditionOperator(code) ? 1 : 0);
        if (code == tokLParen) {
            open.push_back(static_cast<int>(i));
        } else if (code == tokRParen && !open.empty()) {
            Match[open.back()] = static_cast<int>(i);
            open.pop_back();
        }
    }
}

std::unique_ptr<P_Node> TTreeBuilder::Run()
{
    if (!StartSeen)
        return nullptr;
    std::unique_ptr<P_Node> root = ParseMode();
    if (!root || Pos != Tokens.size())
        return nullptr;
    return root;
}

bool TTreeBuilder::IsParenthesisedCondition(std::size_t open) const
{
    const int close = Match[open];
    if (close < 0)
        return false;
    return ConditionOperators[close] - ConditionOperators[open + 1] > 0;
}

template <class T>
std::unique_ptr<P_Node> TTreeBuilder::PrimitiveChild(std::uint8_t alternative)
{
    R<P_PrimitiveTerm> term = ParsePrimitive();
    if (!term || term.Node->GetAlternative() != alternative)
        return nullptr;
    return term.Node->ReleaseChild();
}

std::unique_ptr<P_Node> TTreeBuilder::ParseMode()
{
    switch (Mode) {
    case pmForStatement:
        return ParseFor().Node;
    case pmAssignmentStatement:
        return ParseAssignmentStatement().Node;
    case pmSwitchStatement:
        return ParseSwitch().Node;
    case pmCaseStatement:
        return ParseCase().Node;
    case pmParameters:
        return ParseParameters().Node;
    case pmNonEmptyParameters:
        return ParseNonEmptyParameters().Node;
    case pmVariable:
        return ParseVariable().Node;
    case pmCompoundVariable:
        return PrimitiveChild<P_CompoundVariable>(P_PrimitiveTerm::CompoundVariable);
    case pmBooleanExpression:
        return ParseCondition().Node;
    case pmSimpleBooleanExpression:
        return ParseComparison().Node;
    case pmAssignmentExpression:
        return ParseAssignment().Node;
    case pmSimpleExpression:
        return ParseExpression().Node;
    case pmBoolTerm:
        return ParseBool().Node;
    case pmAddTerm:
        return ParseAdd().Node;
    case pmMultTerm:
        return ParseMult().Node;
    case pmArrayTerm:
        return ParseArray().Node;
    case pmPrimitiveTerm:
        return ParsePrimitive().Node;
    case pmCastTerm:
        return PrimitiveChild<P_CastTerm>(P_PrimitiveTerm::Cast);
    case pmConstant:
        return PrimitiveChild<P_Constant>(P_PrimitiveTerm::Constant);
    case pmProcedureCall:
        return PrimitiveChild<P_ProcedureCall>(P_PrimitiveTerm::ProcedureCall);
    case pmMethodCall:
        return PrimitiveChild<P_MethodCall>(P_PrimitiveTerm::MethodCall);
    default:
        return nullptr;
    }
}

R<P_Variable> TTreeBuilder::ParseVariable()
{
    const int code = Peek();
    if (code != tokLocalRef && code != tokUnitRef)
        return {};
    std::int32_t id = 0;
    if (!ReadId(Tokens[Pos].Value, id))
        return {};
    ++Pos;
    return Make<P_Variable>(1, code == tokLocalRef ? vsLocal : vsUnit, id);
}

R<P_Constant> TTreeBuilder::ParseConstant()
{
    switch (Peek()) {
    case tokString:
        return Make<P_Constant>(1, Tokens[Pos++].Value, ckString);
    case tokChar:
        return Make<P_Constant>(1, Tokens[Pos++].Value, ckCharacter);
    case tokNumber:
        return Make<P_Constant>(1, Tokens[Pos++].Value, ckNumber);
    case tokMinus:
        if (Pos + 1 < Tokens.size() && Tokens[Pos + 1].Code == tokNumber) {
            Pos += 2;
            return Make<P_Constant>(1, std::string("-") + Tokens[Pos - 1].Value, ckNumber);
        }
        return {};
    default:
        return {};
    }
}

R<P_ProcedureCall> TTreeBuilder::ParseProcedureCall()
{
    if (Peek() != tokProcedureRef)
        return {};
    std::int32_t id = 0;
    if (!ReadId(Tokens[Pos].Value, id))
        return {};
    ++Pos;
    if (!Take(tokLParen))
        return {};
    R<P_Parameters> arguments = ParseParameters();
    if (!arguments || !Take(tokRParen))
        return {};
    return Make<P_ProcedureCall>(arguments.Height + 1, id, std::move(arguments.Node));
}

R<P_Parameters> TTreeBuilder::ParseParameters()
{
    if (Peek() == tokRParen || Peek() == tokEnd)
        return Make<P_Parameters>(1);
    R<P_NonEmptyParameters> list = ParseNonEmptyParameters();
    if (!list)
        return {};
    return Make<P_Parameters>(list.Height + 1, std::move(list.Node));
}

R<P_NonEmptyParameters> TTreeBuilder::ParseNonEmptyParameters()
{
    TDepth depth(Depth);
    if (depth.Exceeded())
        return {};
    std::vector<R<P_SimpleExpression>> arguments;
    do {
        arguments.push_back(ParseExpression());
        if (!arguments.back())
            return {};
        if (TooDeep(static_cast<int>(arguments.size())))
            return {};
    } while (Take(tokComma));

    R<P_SimpleExpression>& last = arguments.back();
    R<P_NonEmptyParameters> list = Make<P_NonEmptyParameters>(last.Height + 1, std::move(last.Node));
    for (std::size_t i = arguments.size() - 1; list && i-- > 0;) {
        const int height = std::max(arguments[i].Height, list.Height) + 1;
        list = Make<P_NonEmptyParameters>(height, std::move(arguments[i].Node), std::move(list.Node));
    }
    return list;
}

R<P_CastTerm> TTreeBuilder::ParseCast()
{
    if (!Take(tokCastOpen) || !Take(tokCastOpen) || Peek() != tokIdentifier)
        return {};
    std::string typeName = Tokens[Pos++].Value;
    while (Take(tokDot)) {
        if (Peek() != tokIdentifier)
            return {};
        typeName += '.';
        typeName += Tokens[Pos++].Value;
    }
    if (!Take(tokCastClose))
        return {};
    R<P_PrimitiveTerm> operand = ParsePrimitive();
    if (!operand || !Take(tokCastClose))
        return {};
    return Make<P_CastTerm>(operand.Height + 1, std::move(typeName), std::move(operand.Node));
}

R<P_PrimitiveTerm> TTreeBuilder::ParseBase()
{
    switch (Peek()) {
    case tokLParen: {
        ++Pos;
        R<P_SimpleExpression> inner = ParseExpression();
        if (!inner || !Take(tokRParen))
            return {};
        return Make<P_PrimitiveTerm>(inner.Height + 1, std::move(inner.Node));
    }
    case tokCastOpen: {
        R<P_CastTerm> cast = ParseCast();
        if (!cast)
            return {};
        return Make<P_PrimitiveTerm>(cast.Height + 1, std::move(cast.Node));
    }
    case tokProcedureRef: {
        R<P_ProcedureCall> call = ParseProcedureCall();
        if (!call)
            return {};
        return Make<P_PrimitiveTerm>(call.Height + 1, std::move(call.Node));
    }
    case tokLocalRef:
    case tokUnitRef: {
        R<P_Variable> variable = ParseVariable();
        if (!variable)
            return {};
        auto compound = std::make_unique<P_CompoundVariable>(std::move(variable.Node));
        return Make<P_PrimitiveTerm>(3, std::move(compound));
    }
    default: {
        R<P_Constant> constant = ParseConstant();
        if (!constant)
            return {};
        return Make<P_PrimitiveTerm>(2, std::move(constant.Node));
    }
    }
}

R<P_PrimitiveTerm> TTreeBuilder::ParsePrimitive()
{
    TDepth depth(Depth);
    if (depth.Exceeded())
        return {};
    R<P_PrimitiveTerm> term = ParseBase();
    while (term) {
        if (Take(tokDot)) {
            R<P_Variable> member = ParseVariable();
            if (!member)
                return {};
            const int height = term.Height + 1;
            auto compound = std::make_unique<P_CompoundVariable>(std::move(term.Node), std::move(member.Node));
            term = Make<P_PrimitiveTerm>(height + 1, std::move(compound));
        } else if (Peek() == tokProcedureRef) {
            R<P_ProcedureCall> call = ParseProcedureCall();
            if (!call)
                return {};
            const int height = std::max(term.Height, call.Height) + 1;
            auto method = std::make_unique<P_MethodCall>(std::move(term.Node), std::move(call.Node));
            term = Make<P_PrimitiveTerm>(height + 1, std::move(method));
        } else {
            break;
        }
    }
    return term;
}

R<P_ArrayTerm> TTreeBuilder::ParseArray()
{
    TDepth depth(Depth);
    if (depth.Exceeded())
        return {};
    R<P_PrimitiveTerm> term = ParsePrimitive();
    if (!term)
        return {};
    R<P_ArrayTerm> array = Make<P_ArrayTerm>(term.Height + 1, std::move(term.Node));
    while (array && Take(tokLBracket)) {
        R<P_SimpleExpression> index = ParseExpression();
        if (!index || !Take(tokRBracket))
            return {};
        const int height = std::max(array.Height, index.Height) + 1;
        array = Make<P_ArrayTerm>(height, std::move(array.Node), std::move(index.Node));
    }
    return array;
}

R<P_MultTerm> TTreeBuilder::ParseMult()
{
    R<P_ArrayTerm> first = ParseArray();
    if (!first)
        return {};
    R<P_MultTerm> list = Make<P_MultTerm>(first.Height + 1, std::move(first.Node));
    while (list && (Peek() == tokPercent || Peek() == tokStar || Peek() == tokSlash)) {
        auto op = std::make_unique<P_Operator>(OperatorText(Tokens[Pos++].Code));
        R<P_ArrayTerm> right = ParseArray();
        if (!right)
            return {};
        const int height = std::max(list.Height, right.Height) + 1;
        list = Make<P_MultTerm>(height, std::move(list.Node), std::move(right.Node), std::move(op));
    }
    return list;
}

R<P_AddTerm> TTreeBuilder::ParseAdd()
{
    R<P_MultTerm> first = ParseMult();
    if (!first)
        return {};
    R<P_AddTerm> list = Make<P_AddTerm>(first.Height + 1, std::move(first.Node));
    while (list && (Peek() == tokPlus || Peek() == tokMinus)) {
        auto op = std::make_unique<P_Operator>(OperatorText(Tokens[Pos++].Code));
        R<P_MultTerm> right = ParseMult();
        if (!right)
            return {};
        const int height = std::max(list.Height, right.Height) + 1;
        list = Make<P_AddTerm>(height, std::move(list.Node), std::move(right.Node), std::move(op));
    }
    return list;
}

R<P_BoolTerm> TTreeBuilder::ParseBool()
{
    R<P_AddTerm> first = ParseAdd();
    if (!first)
        return {};
    R<P_BoolTerm> list = Make<P_BoolTerm>(first.Height + 1, std::move(first.Node));
    while (list && (Peek() == tokAnd || Peek() == tokOr)) {
        auto op = std::make_unique<P_Operator>(OperatorText(Tokens[Pos++].Code));
        R<P_AddTerm> right = ParseAdd();
        if (!right)
            return {};
        const int height = std::max(list.Height, right.Height) + 1;
        list = Make<P_BoolTerm>(height, std::move(list.Node), std::move(right.Node), std::move(op));
    }
    return list;
}

R<P_SimpleExpression> TTreeBuilder::ParseExpression()
{
    TDepth depth(Depth);
    if (depth.Exceeded())
        return {};
    R<P_BoolTerm> operands = ParseBool();
    if (!operands)
        return {};
    return Make<P_SimpleExpression>(operands.Height + 1, std::move(operands.Node));
}

R<P_SimpleBooleanExpression> TTreeBuilder::ParseComparison()
{
    R<P_SimpleExpression> left = ParseExpression();
    if (!left || !IsComparison(Peek()))
        return {};
    auto op = std::make_unique<P_Operator>(OperatorText(Tokens[Pos++].Code));
    R<P_SimpleExpression> right = ParseExpression();
    if (!right)
        return {};
    const int height = std::max(left.Height, right.Height) + 1;
    return Make<P_SimpleBooleanExpression>(height, std::move(left.Node), std::move(right.Node), std::move(op));
}

R<P_BooleanExpression> TTreeBuilder::ParseConditionPart()
{
    TDepth depth(Depth);
    if (depth.Exceeded())
        return {};
    if (Peek() == tokLParen && IsParenthesisedCondition(Pos)) {
        ++Pos;
        R<P_BooleanExpression> inner = ParseCondition();
        if (!inner || !Take(tokRParen))
            return {};
        return Make<P_BooleanExpression>(inner.Height + 1, std::move(inner.Node));
    }
    R<P_SimpleBooleanExpression> comparison = ParseComparison();
    if (!comparison)
        return {};
    return Make<P_BooleanExpression>(comparison.Height + 1, std::move(comparison.Node));
}

R<P_BooleanExpression> TTreeBuilder::ParseCondition()
{
    TDepth depth(Depth);
    if (depth.Exceeded())
        return {};
    R<P_BooleanExpression> left = ParseConditionPart();
    while (left && (Peek() == tokAndAnd || Peek() == tokOrOr)) {
        auto op = std::make_unique<P_Operator>(OperatorText(Tokens[Pos++].Code));
        R<P_BooleanExpression> right = ParseConditionPart();
        if (!right)
            return {};
        const int height = std::max(left.Height, right.Height) + 1;
        left = Make<P_BooleanExpression>(height, std::move(left.Node), std::move(right.Node), std::move(op));
    }
    return left;
}

R<P_AssignmentExpression> TTreeBuilder::ParseAssignment()
{
    R<P_ArrayTerm> target = ParseArray();
    if (!target || !Take(tokAssign))
        return {};
    R<P_SimpleExpression> value = ParseExpression();
    if (!value)
        return {};
    const int height = std::max(target.Height, value.Height) + 1;
    return Make<P_AssignmentExpression>(height, std::move(target.Node), std::move(value.Node));
}

R<P_ForStatement> TTreeBuilder::ParseFor()
{
    R<P_AssignmentExpression> init = ParseAssignment();
    if (!init || !Take(tokSemicolon))
        return {};
    R<P_BooleanExpression> condition = ParseCondition();
    if (!condition || !Take(tokSemicolon))
        return {};
    R<P_AssignmentExpression> step = ParseAssignment();
    if (!step)
        return {};
    const int height = std::max({init.Height, condition.Height, step.Height}) + 1;
    return Make<P_ForStatement>(height, std::move(init.Node), std::move(condition.Node), std::move(step.Node));
}

R<P_AssignmentStatement> TTreeBuilder::ParseAssignmentStatement()
{
    if (!Take(tokLParen))
        return {};
    R<P_AssignmentExpression> assignment = ParseAssignment();
    if (!assignment || !Take(tokRParen))
        return {};
    return Make<P_AssignmentStatement>(assignment.Height + 1, std::move(assignment.Node));
}

R<P_SwitchStatement> TTreeBuilder::ParseSwitch()
{
    if (!Take(tokLParen))
        return {};
    R<P_Variable> subject = ParseVariable();
    if (!subject || !Take(tokRParen))
        return {};
    return Make<P_SwitchStatement>(2, std::move(subject.Node));
}

R<P_CaseStatement> TTreeBuilder::ParseCase()
{
    if (!Take(tokLParen))
        return {};
    R<P_SimpleExpression> value = ParseExpression();
    if (!value || !Take(tokRParen))
        return {};
    return Make<P_CaseStatement>(value.Height + 1, std::move(value.Node));
}

std::unique_ptr<P_Node> ParseByteCode(int mode, const char* text)
{
    if (!IsParseMode(mode))
        return nullptr;
    try {
        const TScratchLease scratch;
        TTreeBuilder builder(mode, text ? text : "", *scratch);
        return builder.Run();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ------------------------------------------------------- the parse wrappers

std::unique_ptr<P_Constant> P_Constant::Parse(const char* text) { return ParseAs<P_Constant>(pmConstant, text); }

std::unique_ptr<P_ProcedureCall> P_ProcedureCall::Parse(const char* text)
{
    return ParseAs<P_ProcedureCall>(pmProcedureCall, text);
}

std::unique_ptr<P_SimpleExpression> P_SimpleExpression::Parse(const char* text)
{
    return ParseAs<P_SimpleExpression>(pmSimpleExpression, text);
}

std::unique_ptr<P_ArrayTerm> P_ArrayTerm::Parse(const char* text) { return ParseAs<P_ArrayTerm>(pmArrayTerm, text); }

std::unique_ptr<P_PrimitiveTerm> P_PrimitiveTerm::Parse(const char* text)
{
    return ParseAs<P_PrimitiveTerm>(pmPrimitiveTerm, text);
}

std::unique_ptr<P_Parameters> P_Parameters::Parse(const char* text)
{
    return ParseAs<P_Parameters>(pmParameters, text);
}

std::unique_ptr<P_MethodCall> P_MethodCall::Parse(const char* text)
{
    return ParseAs<P_MethodCall>(pmMethodCall, text);
}

std::unique_ptr<P_BooleanExpression> P_BooleanExpression::Parse(const char* text)
{
    return ParseAs<P_BooleanExpression>(pmBooleanExpression, text);
}
