#include "language/displaytext.h"

#include <mutex>
#include <utility>

#include "language/javaliteral.h"
#include "language/parsebytecode.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbolutils.h"
#include "model/symboltable.h"

const char* const UnknownSymbolText = "UNKNOWN_SYMBOL";
const char* const UnknownMethodText = "UNKNOWN_METHOD";

namespace {

struct TOperatorWord {
    const char* Operator;
    const char* Words;
};

constexpr TOperatorWord OperatorWords[] = {
    {"%", "MOD"},
    {"&", "AND"},
    {"|", "OR"},
    {"<", "Is Less Than"},
    {">", "Is Greater Than"},
    {"==", "Is Equal To"},
    {"!=", "Is Not Equal To"},
    {"<=", "Is Less Than or Equal To"},
    {">=", "Is Greater Than or Equal To"},
    {"&&", "AND"},
    {"||", "OR"},
};

std::string CaptionOrUnknown(const TSymbol* symbol) { return symbol ? symbol->GetCaption() : UnknownSymbolText; }

TSymbol* ResolveVariable(const P_Variable* variable, TSymbolTable* locals, TSymbolTable* globals)
{
    TSymbolTable* table = variable->GetScope() == vsLocal ? locals : globals;
    return table ? table->FindById(variable->GetId()) : nullptr;
}

// The member of the owner's class with that id.
TSymbol* MemberOf(const TSymbol* owner, std::int32_t id)
{
    if (!owner)
        return nullptr;
    TClassInfo* info = FindRegisteredClass(GetSymbolMosType(owner).ClassName);
    if (!info || !info->GetMembers())
        return nullptr;
    // A project's class answers with its unit's own member, as it is named
    // now (a rename sends its copies no word).
    TSymbol* member = info->GetMembers()->FindById(id);
    const TMosUnit* unit = info->GetUnit();
    TSymbol* own = member && unit ? unit->GetSymbols()->FindById(id) : nullptr;
    return own ? own : member;
}

TSymbol* ResolveMember(const P_CompoundVariable* access, TSymbolTable* locals, TSymbolTable* globals)
{
    return MemberOf(ResolveSymbol(access->GetQualifier(), locals, globals), access->GetVariable()->GetId());
}

std::string TokenDisplay(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals)
{
    return token ? TokenToDisplayText(token, locals, globals) : std::string();
}

std::string ListDisplay(const P_TokenVector& tokens, TSymbolTable* locals, TSymbolTable* globals)
{
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += TokenDisplay(tokens[i], locals, globals);
    }
    return out;
}

std::string ArgumentsDisplay(const P_NonEmptyParameters* list, TSymbolTable* locals, TSymbolTable* globals)
{
    std::string out;
    for (const P_NonEmptyParameters* p = list; p; p = p->GetRest()) {
        if (p != list)
            out += ", ";
        out += TokenDisplay(p->GetArgument(), locals, globals);
    }
    return out;
}

std::string MethodCallDisplay(const P_MethodCall* call, TSymbolTable* locals, TSymbolTable* globals)
{
    const TSymbol* target = ResolveSymbol(call->GetTarget(), locals, globals);
    if (!target)
        return UnknownSymbolText;
    std::string method;
    MethodDisplayText(call->GetCall(), locals, globals, method, GetSymbolMosType(target).ClassName);
    return TokenDisplay(call->GetTarget(), locals, globals) + "." + method;
}

thread_local const TMosUnit* ShownProceduresUnit = nullptr;

std::string ProcedureCallDisplay(const P_ProcedureCall* call, TSymbolTable* locals, TSymbolTable* globals)
{
    if (!ShownProceduresUnit)
        return std::string();
    const TMosProcedure* called = ShownProceduresUnit->FindProcedure(call->GetId());
    const P_Parameters* arguments = call->GetArguments();
    return (called ? called->GetCaption() : std::string(UnknownMethodText)) + " (" +
           (arguments ? TokenDisplay(arguments, locals, globals) : std::string()) + ")";
}

std::string ArrayDisplay(const P_ArrayTerm* term, TSymbolTable* locals, TSymbolTable* globals)
{
    if (term->GetAlternative() == P_ArrayTerm::Plain)
        return TokenDisplay(term->GetTerm(), locals, globals);
    return TokenDisplay(term->GetArray(), locals, globals) + " [ " + TokenDisplay(term->GetIndex(), locals, globals) + " ] ";
}

std::string CompoundDisplay(const P_CompoundVariable* variable, TSymbolTable* locals, TSymbolTable* globals)
{
    if (variable->GetAlternative() == P_CompoundVariable::Plain)
        return ListDisplay(variable->GetTokens(), locals, globals);
    const TSymbol* member = ResolveSymbol(variable, locals, globals);
    if (!member)
        return UnknownSymbolText;
    return TokenDisplay(variable->GetQualifier(), locals, globals) + "." + member->GetCaption();
}

std::string ConstantDisplay(const P_Constant* constant)
{
    if (constant->GetConstantKind() == ckNumber)
        return constant->GetText();
    // A digit's character keeps its quotes: 1 + c adds one, '1' + c the
    // character 1.
    const std::string shown = UnquoteJavaLiteral(constant->GetText());
    if (constant->GetConstantKind() == ckCharacter && shown.size() == 1 && shown[0] >= '0' && shown[0] <= '9')
        return constant->GetText();
    // So does a text that reads as a number: i + 1 adds one, i + "1" joins
    // the text.
    if (constant->GetConstantKind() == ckString && ReadsAsNumber(shown))
        return constant->GetText();
    return shown;
}

} // namespace

std::string OperatorDisplayText(const std::string& op)
{
    for (const TOperatorWord& word : OperatorWords) {
        if (op == word.Operator)
            return word.Words;
    }
    return op;
}

std::string TokenToDisplayText(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals)
{
    switch (token->Kind()) {
    case tkVariable:
        return CaptionOrUnknown(ResolveSymbol(token, locals, globals));
    case tkOperator:
        return OperatorDisplayText(static_cast<const P_Operator*>(token)->GetText());
    case tkConstant:
        return ConstantDisplay(static_cast<const P_Constant*>(token));
    case tkCastTerm:
        return TokenDisplay(static_cast<const P_CastTerm*>(token)->GetOperand(), locals, globals);
    case tkSimpleExpression:
    case tkPrimitiveTerm:
    case tkSimpleBooleanExpression:
        return ListDisplay(*token->GetTokenList(), locals, globals);
    case tkParameters:
        return ArgumentsDisplay(static_cast<const P_Parameters*>(token)->GetList(), locals, globals);
    case tkNonEmptyParameters:
        return ArgumentsDisplay(static_cast<const P_NonEmptyParameters*>(token), locals, globals);
    case tkMethodCall:
        return MethodCallDisplay(static_cast<const P_MethodCall*>(token), locals, globals);
    case tkArrayTerm:
        return ArrayDisplay(static_cast<const P_ArrayTerm*>(token), locals, globals);
    case tkCompoundVariable:
        return CompoundDisplay(static_cast<const P_CompoundVariable*>(token), locals, globals);
    case tkProcedureCall:
        return ProcedureCallDisplay(static_cast<const P_ProcedureCall*>(token), locals, globals);
    default:
        // Procedure calls are shown by their dialogs; assignments,
        // conditions and calls through their token lists.
        return std::string();
    }
}

TShownProcedures::TShownProcedures(const TMosUnit* unit) : Saved(std::exchange(ShownProceduresUnit, unit)) {}

TShownProcedures::~TShownProcedures() { ShownProceduresUnit = Saved; }

std::string& TokenToDisplayText(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals, std::string& out)
{
    out = TokenToDisplayText(token, locals, globals);
    return out;
}

std::string TokenListToDisplayText(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals)
{
    return owner ? ListDisplay(owner->GetTokens(), locals, globals) : std::string();
}

std::string& TokenListToDisplayText(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals,
                                    std::string& out)
{
    out = TokenListToDisplayText(owner, locals, globals);
    return out;
}

std::string& MethodDisplayText(const P_ProcedureCall* call, TSymbolTable* locals, TSymbolTable* globals,
                               std::string& out, const std::string& className)
{
    const TMethodInfo* method = FindRegisteredMethod(className, call->GetId());
    if (!method) {
        out = UnknownMethodText;
        return out;
    }
    out = method->GetCaption() + " (" + TokenDisplay(call->GetArguments(), locals, globals) + ")";
    return out;
}

namespace {

std::mutex& RegistryLookupLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

TClassInfo* FindRegisteredClass(const std::string& className)
{
    TClassRegistry* registry = GetClassRegistry();
    if (!registry)
        return nullptr;
    const std::lock_guard guard(RegistryLookupLock());
    return registry->FindClass(className);
}

const TMethodInfo* FindRegisteredMethod(const std::string& className, std::int32_t id)
{
    TClassRegistry* registry = GetClassRegistry();
    if (!registry)
        return nullptr;
    const std::lock_guard guard(RegistryLookupLock());
    return registry->FindMethodById(className, id);
}

bool RegisteredClassIsA(const std::string& className, const std::string& wanted)
{
    if (className == wanted)
        return true;
    // The chart takes an Object for any class; Java does not.
    if (className == "java.lang.Object")
        return false;
    const TSymbol value("value", true, false, false, scLocal, className, tcClass, "value");
    const std::lock_guard guard(RegistryLookupLock());
    return IsAssignmentCompatible(&value, tcClass, wanted, false);
}

TSymbol* ResolveSymbol(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals)
{
    if (!token)
        return nullptr;
    const P_Token* inner = token->Unwrap();
    if (inner->Kind() == tkVariable)
        return ResolveVariable(static_cast<const P_Variable*>(inner), locals, globals);
    if (inner->Kind() != tkCompoundVariable)
        return nullptr;
    const auto* compound = static_cast<const P_CompoundVariable*>(inner);
    if (compound->GetAlternative() == P_CompoundVariable::Plain)
        return ResolveVariable(compound->GetVariable(), locals, globals);
    return ResolveMember(compound, locals, globals);
}

TMosProcedure* FindCalledProcedure(const P_ProcedureCall* call, const std::string& className)
{
    return call ? FindCalledProcedureById(call->GetId(), className) : nullptr;
}

TMosProcedure* FindCalledProcedureById(std::int32_t procedureId, const std::string& className)
{
    TMosApplication* project = GetCurrentApp();
    if (!project)
        return nullptr;
    TMosUnit* unit = project->FindUnit(className);
    return unit ? unit->FindProcedure(procedureId) : nullptr;
}

TSymbolPath SymbolPathOf(const P_Token* token)
{
    TSymbolPath path;
    if (!token)
        return path;
    const P_Token* inner = token->Unwrap();
    const P_Variable* variable = nullptr;
    if (inner->Kind() == tkVariable) {
        variable = static_cast<const P_Variable*>(inner);
    } else if (inner->Kind() == tkCompoundVariable) {
        const auto* compound = static_cast<const P_CompoundVariable*>(inner);
        if (compound->GetAlternative() != P_CompoundVariable::Plain) {
            path = SymbolPathOf(compound->GetQualifier());
            if (path.Named)
                path.Members.push_back(compound->GetVariable()->GetId());
            return path;
        }
        variable = compound->GetVariable();
    }
    if (!variable)
        return path;
    path.Named = true;
    path.Local = variable->GetScope() == vsLocal;
    path.Id = variable->GetId();
    return path;
}

TSymbol* ResolveSymbolPath(const TSymbolPath& path, TSymbolTable* locals, TSymbolTable* globals,
                           std::vector<TMemberStep>* steps)
{
    if (!path.Named)
        return nullptr;
    TSymbolTable* table = path.Local ? locals : globals;
    TSymbol* symbol = table ? table->FindById(path.Id) : nullptr;
    for (const std::int32_t member : path.Members) {
        if (steps && symbol)
            steps->push_back({GetSymbolMosType(symbol).ClassName, member});
        symbol = MemberOf(symbol, member);
    }
    return symbol;
}

TMosProcedure* FindCalledMethod(const P_MethodCall* call, TSymbolTable* locals, TSymbolTable* globals)
{
    if (!call)
        return nullptr;
    const TSymbol* target = ResolveSymbol(call->GetTarget(), locals, globals);
    if (!target)
        return nullptr;
    return FindCalledProcedure(call->GetCall(), GetSymbolMosType(target).ClassName);
}

TMosType GetExpressionType(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals)
{
    if (!token)
        return TMosType();
    if (token->Kind() == tkSimpleExpression)
        return GetTokenListType(static_cast<const P_SimpleExpression*>(token), locals, globals);
    if (token->Kind() == tkArrayTerm) {
        const auto* term = static_cast<const P_ArrayTerm*>(token);
        if (term->GetAlternative() == P_ArrayTerm::Plain)
            return GetExpressionType(term->GetTerm(), locals, globals);
        TMosType element = GetExpressionType(term->GetArray(), locals, globals);
        element.IsArray = false;
        return element;
    }
    const TSymbol* symbol = ResolveSymbol(token, locals, globals);
    return symbol ? GetSymbolMosType(symbol) : TMosType();
}

TMosType& GetExpressionType(const P_Token* token, TSymbolTable* locals, TSymbolTable* globals, TMosType& out)
{
    out = GetExpressionType(token, locals, globals);
    return out;
}

TMosType GetTokenListType(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals)
{
    if (!owner)
        return TMosType();
    for (const P_Token* token : owner->GetTokens()) {
        const TMosType type = GetExpressionType(token, locals, globals);
        if (type.TypeCode != tcNone)
            return type;
    }
    return TMosType();
}

TMosType& GetTokenListType(const P_TokenList* owner, TSymbolTable* locals, TSymbolTable* globals, TMosType& out)
{
    out = GetTokenListType(owner, locals, globals);
    return out;
}

std::unique_ptr<P_Constant> ParseLiteral(const char* text)
{
    auto expression = P_SimpleExpression::Parse(text);
    if (!expression)
        return nullptr;
    const P_Token* inner = expression->Unwrap();
    while (inner->Kind() == tkCastTerm)
        inner = static_cast<const P_CastTerm*>(inner)->GetOperand()->Unwrap();
    if (inner->Kind() != tkConstant)
        return nullptr;
    return P_Constant::Parse(inner->ToString());
}

std::unique_ptr<P_Constant> ParseLiteral(const std::string& text) { return ParseLiteral(text.c_str()); }
