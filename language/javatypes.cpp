#include "language/javatypes.h"

#include "language/displaytext.h"
#include "language/exprshape.h"
#include "language/javaliteral.h"
#include "language/javaplace.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symbolutils.h"

#include <algorithm>
#include <utility>
#include <vector>

const char* const JavaStringType = "java.lang.String";

std::string BoxedType(const std::string& className)
{
    static const std::pair<const char*, const char*> boxes[] = {
        {"java.lang.Byte", "byte"},   {"java.lang.Short", "short"}, {"java.lang.Integer", "int"},
        {"java.lang.Long", "long"},   {"java.lang.Float", "float"}, {"java.lang.Double", "double"}};
    for (const auto& [box, type] : boxes)
        if (className == box)
            return type;
    return {};
}

int WideningRank(const std::string& javaType)
{
    static const char* const order[] = {"byte", "short", "int", "long", "float", "double"};
    if (javaType == "char")
        return 1;
    for (int k = 0; k < 6; ++k)
        if (javaType == order[k])
            return k;
    return -1;
}

bool Widens(const std::string& from, const std::string& to)
{
    return from == to || (to != "char" && WideningRank(from) >= 0 && WideningRank(to) > WideningRank(from));
}

bool IsJavaPrimitive(const std::string& type) { return type == "boolean" || WideningRank(type) >= 0; }

std::string UnboxedType(const std::string& type)
{
    if (type == "java.lang.Character")
        return "char";
    if (type == "java.lang.Boolean")
        return "boolean";
    const std::string boxed = BoxedType(type);
    return boxed.empty() ? type : boxed;
}

std::string BoxOf(const std::string& primitive)
{
    static const std::pair<const char*, const char*> boxes[] = {
        {"byte", "java.lang.Byte"},   {"short", "java.lang.Short"},   {"int", "java.lang.Integer"},
        {"long", "java.lang.Long"},   {"float", "java.lang.Float"},   {"double", "java.lang.Double"},
        {"char", "java.lang.Character"}, {"boolean", "java.lang.Boolean"}};
    for (const auto& [type, box] : boxes)
        if (primitive == type)
            return box;
    return {};
}

std::string AssignedJavaType(std::uint8_t typeCode, const std::string& javaType)
{
    return typeCode == tcCharacter ? std::string("char") : JavaNumberType(typeCode, javaType);
}

std::string JavaNumberTypeOf(const TSymbol* symbol)
{
    return symbol && !symbol->IsArray() ? AssignedJavaType(symbol->GetTypeCode(), symbol->GetThirdText())
                                        : std::string();
}

std::string SymbolJavaType(const TSymbol* symbol)
{
    if (!symbol)
        return {};
    if (symbol->GetName() == "null" && symbol->IsBuiltIn())
        return "null";
    const TMosType type = GetSymbolMosType(symbol);
    std::string name;
    if (type.TypeCode == tcBoolean)
        name = "boolean";
    else if (type.TypeCode == tcClass)
        name = type.ClassName;
    else
        name = AssignedJavaType(type.TypeCode, symbol->GetThirdText());
    return name.empty() || !type.IsArray ? name : name + "[]";
}

std::string NumberJavaType(const std::string& text)
{
    if (!IsWholeNumber(text))
        return NumberPlaceType() == "float" ? "float" : "double";
    const std::string written = NumberToJava(text);
    if (written.find('.') != std::string::npos)
        return "double";
    return written.back() == 'L' ? "long" : "int";
}

const TSymbol* CalledResult(const P_PrimitiveTerm* term, TMosProcedure* procedure, TMosUnit* unit)
{
    if (term->GetAlternative() == P_PrimitiveTerm::ProcedureCall) {
        const TMosProcedure* called = unit ? unit->FindProcedure(term->GetProcedureCall()->GetId()) : nullptr;
        return called ? called->GetResult() : nullptr;
    }
    if (term->GetAlternative() != P_PrimitiveTerm::MethodCall)
        return nullptr;
    const P_MethodCall* call = term->GetMethodCall();
    const TSymbol* target = ResolveSymbol(call->GetTarget(), LocalsOf(procedure), GlobalsOf(unit));
    const TMethodInfo* method = target && call->GetCall()
                                    ? FindRegisteredMethod(GetSymbolMosType(target).ClassName, call->GetCall()->GetId())
                                    : nullptr;
    return method ? method->GetResult() : nullptr;
}

namespace {

std::string OperatorText(const P_Operator* node) { return node ? node->GetText() : std::string(); }

template <class List, class Operand>
std::string ListJavaType(const List* node, std::string (*operand)(const Operand*, TMosProcedure*, TMosUnit*),
                         TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    if (!node->IsJoined())
        return operand(node->GetOperand(), procedure, unit);
    const std::vector<const List*> chain = LeftSpine(node);
    std::string type = operand(chain.back()->GetOperand(), procedure, unit);
    for (auto at = chain.rbegin() + 1; at != chain.rend(); ++at)
        type = OperationJavaType(type, OperatorText((*at)->GetOperator()), operand((*at)->GetRight(), procedure, unit));
    return type;
}

std::string MultTermJavaType(const P_MultTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return ListJavaType(node, &ArrayTermJavaType, procedure, unit);
}

std::string AddTermJavaType(const P_AddTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return ListJavaType(node, &MultTermJavaType, procedure, unit);
}

} // namespace

std::string ArrayTermJavaType(const P_ArrayTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    if (node->GetAlternative() == P_ArrayTerm::Plain)
        return TermJavaType(node->GetTerm(), procedure, unit);
    const std::string array = ArrayTermJavaType(node->GetArray(), procedure, unit);
    const bool isArray = array.size() > 2 && array.compare(array.size() - 2, 2, "[]") == 0;
    return isArray ? array.substr(0, array.size() - 2) : std::string();
}

std::string TermJavaType(const P_PrimitiveTerm* term, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!term)
        return {};
    switch (term->GetAlternative()) {
    case P_PrimitiveTerm::Parenthesised:
        return ExpressionJavaType(term->GetExpression(), procedure, unit);
    case P_PrimitiveTerm::Cast:
        return term->GetCast()->GetTypeName();
    case P_PrimitiveTerm::CompoundVariable:
        return SymbolJavaType(ResolveSymbol(term->GetCompoundVariable(), LocalsOf(procedure), GlobalsOf(unit)));
    case P_PrimitiveTerm::MethodCall:
    case P_PrimitiveTerm::ProcedureCall:
        return SymbolJavaType(CalledResult(term, procedure, unit));
    case P_PrimitiveTerm::Constant: {
        const P_Constant* constant = term->GetConstant();
        if (constant->GetConstantKind() == ckCharacter)
            return "char";
        return constant->GetConstantKind() == ckString ? JavaStringType : NumberJavaType(constant->GetText());
    }
    default:
        return {};
    }
}

std::string ExpressionJavaType(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return node ? ListJavaType(node->GetOperands(), &AddTermJavaType, procedure, unit) : std::string();
}

std::string OperationJavaType(const std::string& left, const std::string& op, const std::string& right)
{
    if (op == "+" && (left == JavaStringType || right == JavaStringType))
        return JavaStringType;
    const std::string l = UnboxedType(left);
    const std::string r = UnboxedType(right);
    if (l == "boolean" && r == "boolean" && (op == "&" || op == "|"))
        return "boolean";
    if (l == "boolean" || r == "boolean" || WideningRank(l) < 0 || WideningRank(r) < 0)
        return {};
    static const char* const promoted[] = {"int", "int", "int", "long", "float", "double"};
    const int rank = std::max(WideningRank(l), WideningRank(r));
    // "&" and "|" take whole numbers and truth values only.
    if ((op == "&" || op == "|") && rank > WideningRank("long"))
        return {};
    return promoted[rank];
}

bool KnownValueType(const std::string& type)
{
    return IsJavaPrimitive(type) || !BoxedType(type).empty() || type == JavaStringType;
}

namespace {

// The type of a chain of one level, the first operation Java refuses kept.
template <class List, class OperandType>
std::string CheckedChainType(const List* node, const OperandType& operandType, TRefusedOperation& found)
{
    if (!node)
        return {};
    if (!node->IsJoined())
        return operandType(node->GetOperand());
    const std::vector<const List*> chain = LeftSpine(node);
    std::string type = operandType(chain.back()->GetOperand());
    for (auto at = chain.rbegin() + 1; at != chain.rend(); ++at) {
        const std::string op = OperatorText((*at)->GetOperator());
        const std::string right = operandType((*at)->GetRight());
        const std::string joined = OperationJavaType(type, op, right);
        if (joined.empty() && found.Operator.empty() && KnownValueType(type) && KnownValueType(right))
            found = {type, op, right};
        type = joined;
    }
    return type;
}

} // namespace

bool FindRefusedOperation(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit,
                          TRefusedOperation& found)
{
    found = {};
    if (!node)
        return false;
    const auto array = [procedure, unit](const P_ArrayTerm* term) { return ArrayTermJavaType(term, procedure, unit); };
    const auto product = [&array, &found](const P_MultTerm* term) { return CheckedChainType(term, array, found); };
    const auto sum = [&product, &found](const P_AddTerm* term) { return CheckedChainType(term, product, found); };
    CheckedChainType(node->GetOperands(), sum, found);
    return !found.Operator.empty();
}

std::string ValueJavaType(const P_SimpleExpression* argument, TMosProcedure* procedure, TMosUnit* unit)
{
    const std::string type = UnboxedType(ExpressionJavaType(argument, procedure, unit));
    return WideningRank(type) >= 0 ? type : std::string();
}

bool JavaTakes(const std::string& type, const std::string& place)
{
    const std::string value = UnboxedType(type);
    return value == place || (value != "boolean" && Widens(value, place));
}

bool ChartNarrows(const std::string& type, const std::string& place)
{
    const auto chartNumber = [](const std::string& t) { return t != "long" && t != "double" && WideningRank(t) >= 0; };
    return chartNumber(type) && chartNumber(place);
}

bool IsReferenceType(const std::string& type) { return !type.empty() && !IsJavaPrimitive(type); }

bool IsArrayType(const std::string& type) { return type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0; }

bool ReferenceIsA(const std::string& type, const std::string& wanted)
{
    if (type == wanted || type == "null" || wanted == "java.lang.Object")
        return true;
    if (IsArrayType(type) || IsArrayType(wanted))
        return false;
    const bool box = !BoxedType(type).empty();
    if (wanted == "java.lang.Number")
        return box;
    if (wanted == "java.io.Serializable" || wanted == "java.lang.Comparable")
        return box || type == JavaStringType || type == "java.lang.Character" || type == "java.lang.Boolean";
    if (wanted == "java.lang.CharSequence")
        return type == JavaStringType;
    return RegisteredClassIsA(type, wanted);
}

bool IsSubtype(const std::string& type, const std::string& other)
{
    if (type == other)
        return true;
    if (IsJavaPrimitive(type) && IsJavaPrimitive(other))
        return type != "boolean" && other != "boolean" && Widens(type, other);
    return IsReferenceType(type) && IsReferenceType(other) && ReferenceIsA(type, other);
}
