#include "language/javaemit.h"

#include "language/displaytext.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symbolutils.h"

namespace {

TSymbolTable* LocalsOf(TMosProcedure* procedure) { return procedure ? procedure->GetLocals() : nullptr; }
TSymbolTable* GlobalsOf(TMosUnit* unit) { return unit ? unit->GetSymbols() : nullptr; }

// Left operands, the operator with a blank on each side, the last operand.
template <class List, class Operand>
std::string OperandListToJava(const List* node, std::string (*operand)(const Operand*, TMosProcedure*, TMosUnit*),
                              TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    // Iterative over the left spine, so long chains do not recurse deeply.
    std::vector<const List*> chain;
    for (const List* at = node; at; at = at->IsJoined() ? at->GetLeft() : nullptr)
        chain.push_back(at);
    std::string text = operand(chain.back()->GetOperand(), procedure, unit);
    for (auto at = chain.rbegin() + 1; at != chain.rend(); ++at)
        text += " " + OperatorToJava((*at)->GetOperator()) + " " + operand((*at)->GetRight(), procedure, unit);
    return text;
}

TSymbol* SubjectSymbol(const P_SwitchStatement* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return nullptr;
    return ResolveSymbol(node->GetSubject(), LocalsOf(procedure), GlobalsOf(unit));
}

} // namespace

std::string AssignmentStatementToJava(const P_AssignmentStatement* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return node ? AssignmentExpressionToJava(node->GetAssignment(), procedure, unit) + ";" : std::string();
}

std::string AssignmentExpressionToJava(const P_AssignmentExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const std::string target = ArrayTermToJava(node->GetTarget(), procedure, unit);
    const std::string value = SimpleExpressionToJava(node->GetValue(), procedure, unit);
    const TMosType type = GetExpressionType(node->GetTarget(), LocalsOf(procedure), GlobalsOf(unit));
    if (!type.IsArray) {
        switch (type.TypeCode) {
        case tcByte:
            return target + "=(byte)(" + value + ")";
        case tcInteger:
            return target + "=(int)(" + value + ")";
        case tcFloat:
            return target + "=(float)(" + value + ")";
        default:
            break;
        }
    }
    return target + "=" + value;
}

std::string ForStatementToJava(const P_ForStatement* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    return "for(" + AssignmentExpressionToJava(node->GetInit(), procedure, unit) + ";" +
           BooleanExpressionToJava(node->GetCondition(), procedure, unit) + ";" +
           AssignmentExpressionToJava(node->GetStep(), procedure, unit) + ")";
}

std::string BooleanExpressionToJava(const P_BooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    switch (node->GetAlternative()) {
    case P_BooleanExpression::Comparison:
        return ComparisonToJava(node->GetComparison(), procedure, unit);
    case P_BooleanExpression::Parenthesised:
        return "(" + BooleanExpressionToJava(node->GetInner(), procedure, unit) + ")";
    case P_BooleanExpression::Joined:
        return BooleanExpressionToJava(node->GetLeft(), procedure, unit) + OperatorToJava(node->GetOperator()) +
               BooleanExpressionToJava(node->GetRight(), procedure, unit);
    default:
        return {};
    }
}

std::string ComparisonToJava(const P_SimpleBooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const std::string l = SimpleExpressionToJava(node->GetLeft(), procedure, unit);
    const std::string r = SimpleExpressionToJava(node->GetRight(), procedure, unit);
    const std::string op = OperatorToJava(node->GetOperator());
    const TMosType type = GetExpressionType(node->GetLeft(), LocalsOf(procedure), GlobalsOf(unit));
    if (type.TypeCode == tcClass && l != "null" && r != "null") {
        const std::string equal = "(" + l + " != null && " + l + ".equals(" + r + ")) || (" + l + " == null && " +
                                  r + " == null)";
        if (op == "==")
            return equal;
        if (op == "!=")
            return "!(" + equal + ")";
        if (type.ClassName == "java.lang.String") {
            const std::string compare = l + " != null && " + l + ".compareTo(" + r + ") ";
            const std::string bothNull = " || (" + l + " == null && " + r + " == null)";
            if (op == "<=" || op == ">=")
                return "(" + compare + op + " 0)" + bothNull;
            if (op == "<" || op == ">")
                return compare + op + " 0";
        }
    }
    return l + op + r;
}

std::string SimpleExpressionToJava(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return node ? BoolTermToJava(node->GetOperands(), procedure, unit) : std::string();
}

std::string BoolTermToJava(const P_BoolTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return OperandListToJava(node, &AddTermToJava, procedure, unit);
}

std::string AddTermToJava(const P_AddTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return OperandListToJava(node, &MultTermToJava, procedure, unit);
}

std::string MultTermToJava(const P_MultTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return OperandListToJava(node, &ArrayTermToJava, procedure, unit);
}

std::string ArrayTermToJava(const P_ArrayTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    if (node->GetAlternative() == P_ArrayTerm::Indexed)
        return ArrayTermToJava(node->GetArray(), procedure, unit) + "[" +
               SimpleExpressionToJava(node->GetIndex(), procedure, unit) + "]";
    return PrimitiveTermToJava(node->GetTerm(), procedure, unit);
}

std::string PrimitiveTermToJava(const P_PrimitiveTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    switch (node->GetAlternative()) {
    case P_PrimitiveTerm::Parenthesised:
        return "( " + SimpleExpressionToJava(node->GetExpression(), procedure, unit) + " )";
    case P_PrimitiveTerm::Cast:
        return CastTermToJava(node->GetCast(), procedure, unit);
    case P_PrimitiveTerm::CompoundVariable:
        return CompoundVariableToJava(node->GetCompoundVariable(), procedure, unit);
    case P_PrimitiveTerm::MethodCall:
        return MethodCallToJava(node->GetMethodCall(), procedure, unit);
    case P_PrimitiveTerm::ProcedureCall:
        return ProcedureCallToJava(node->GetProcedureCall(), procedure, unit);
    case P_PrimitiveTerm::Constant:
        return ConstantToJava(node->GetConstant());
    default:
        return {};
    }
}

std::string CastTermToJava(const P_CastTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    return "((" + node->GetTypeName() + ") " + PrimitiveTermToJava(node->GetOperand(), procedure, unit) + ")";
}

std::string CompoundVariableToJava(const P_CompoundVariable* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    if (node->GetAlternative() == P_CompoundVariable::Plain)
        return VariableToJava(node->GetVariable(), procedure, unit);
    const TSymbol* member = ResolveSymbol(node, LocalsOf(procedure), GlobalsOf(unit));
    if (!member)
        return UnknownSymbolText;
    return PrimitiveTermToJava(node->GetQualifier(), procedure, unit) + "." + SanitizeIdentifier(member->GetName());
}

std::string VariableToJava(const P_Variable* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const TSymbol* symbol = ResolveSymbol(node, LocalsOf(procedure), GlobalsOf(unit));
    if (!symbol)
        return UnknownSymbolText;
    if (node->GetScope() == vsUnit && !symbol->IsBuiltIn())
        return "this." + SanitizeIdentifier(symbol->GetName());
    return SanitizeIdentifier(symbol->GetName());
}

std::string ProcedureCallToJava(const P_ProcedureCall* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const TMosProcedure* called = unit ? unit->FindProcedure(node->GetId()) : nullptr;
    // A call of a procedure the unit lacks fails in the compiler, like any
    // other reference that does not resolve.
    const std::string name = called ? SanitizeIdentifier(called->GetName()) : std::string(UnknownMethodText);
    return name + "(" + ParametersToJava(node->GetArguments(), procedure, unit) + ")";
}

std::string MethodCallToJava(const P_MethodCall* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const TSymbol* target = ResolveSymbol(node->GetTarget(), LocalsOf(procedure), GlobalsOf(unit));
    if (!target)
        return UnknownSymbolText;
    const std::string targetText = PrimitiveTermToJava(node->GetTarget(), procedure, unit);
    TClassRegistry* registry = GetClassRegistry();
    const P_ProcedureCall* call = node->GetCall();
    const TMethodInfo* method =
        registry && call ? registry->FindMethodById(GetSymbolMosType(target).ClassName, call->GetId()) : nullptr;
    if (!method)
        return UnknownMethodText;
    return targetText + "." + SanitizeIdentifier(method->GetName()) + "(" +
           ParametersToJava(call->GetArguments(), procedure, unit) + ")";
}

std::string ConstantToJava(const P_Constant* node) { return node ? node->GetText() : std::string(); }

std::string ParametersToJava(const P_Parameters* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node || node->GetAlternative() == P_Parameters::Empty)
        return {};
    return NonEmptyParametersToJava(node->GetList(), procedure, unit);
}

std::string NonEmptyParametersToJava(const P_NonEmptyParameters* node, TMosProcedure* procedure, TMosUnit* unit)
{
    std::string text;
    for (const P_NonEmptyParameters* at = node; at; at = at->GetRest()) {
        if (at != node)
            text += ",";
        text += SimpleExpressionToJava(at->GetArgument(), procedure, unit);
    }
    return text;
}

std::string CallArgumentsToJava(const P_Call* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return node ? "(" + ParametersToJava(node->GetArguments(), procedure, unit) + ")" : std::string();
}

bool IsJavaSwitch(const P_SwitchStatement* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const TSymbol* subject = SubjectSymbol(node, procedure, unit);
    if (!subject)
        return true;
    const std::uint8_t code = GetSymbolMosType(subject).TypeCode;
    return code != tcFloat && code != tcClass;
}

std::string SwitchHeaderToJava(const P_SwitchStatement* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!SubjectSymbol(node, procedure, unit) || !IsJavaSwitch(node, procedure, unit))
        return {};
    return "switch(" + VariableToJava(node->GetSubject(), procedure, unit) + "){";
}

std::string CaseLabelToJava(const P_SimpleExpression* value, TMosProcedure* procedure, TMosUnit* unit,
                            bool firstCase, const P_SwitchStatement* subject)
{
    const TSymbol* symbol = SubjectSymbol(subject, procedure, unit);
    if (!symbol)
        return {};
    const std::string v = SimpleExpressionToJava(value, procedure, unit);
    const std::string s = VariableToJava(subject->GetSubject(), procedure, unit);
    const std::string chain = firstCase ? "" : "else ";
    switch (GetSymbolMosType(symbol).TypeCode) {
    case tcFloat:
        return chain + "if (" + s + " == (float)" + v + ") {";
    case tcClass:
        return chain + "if (" + s + ".equals (" + v + ")) {";
    default:
        return "case " + v + ":{";
    }
}

std::string OperatorToJava(const P_Operator* node) { return node ? node->GetText() : std::string(); }
