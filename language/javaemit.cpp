#include "language/javaemit.h"

#include "language/displaytext.h"
#include "language/exprshape.h"
#include "language/javaconstructor.h"
#include "language/javaliteral.h"
#include "language/javaplace.h"
#include "language/javatypes.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symbolutils.h"

#include <utility>
#include <vector>

namespace {

bool IsIntOrNarrower(const std::string& javaType)
{
    return javaType == "int" || javaType == "short" || javaType == "byte" || javaType == "char";
}

// Records the refusal of a typed number that the Java type cannot hold;
// true when it holds it.
bool RefuseUnlessHeld(const std::string& number, const std::string& javaType)
{
    TNumberRange range;
    if (!JavaTypeRange(javaType, range))
        return true;
    const std::string refusal = NumberRangeRefusal(number, range);
    RefuseEmit(refusal);
    return refusal.empty();
}

// Left operands, the operator with a blank on each side, the last operand.
// With regroup, the operands before an operator that differs from the one
// before it are put in parentheses: the tree groups its operators from the
// left at one level, where Java may not (Java binds "&" tighter than "|").
template <class List, class Operand>
std::string OperandListToJava(const List* node, std::string (*operand)(const Operand*, TMosProcedure*, TMosUnit*),
                              TMosProcedure* procedure, TMosUnit* unit, bool regroup = false)
{
    if (!node)
        return {};
    // Most lists hold one operand: no chain to walk.
    if (!node->IsJoined())
        return operand(node->GetOperand(), procedure, unit);
    const std::vector<const List*> chain = LeftSpine(node);
    std::string text = operand(chain.back()->GetOperand(), procedure, unit);
    std::string previous;
    for (auto at = chain.rbegin() + 1; at != chain.rend(); ++at) {
        const std::string op = OperatorToJava((*at)->GetOperator());
        if (regroup && !previous.empty() && op != previous)
            text = "(" + text + ")";
        text += " " + op + " " + operand((*at)->GetRight(), procedure, unit);
        previous = op;
    }
    return text;
}

// An operand of a comparison: Java binds "&" and "|" looser than the
// comparison, the tree tighter.
std::string ComparedOperandToJava(const P_SimpleExpression* node, const std::string& text)
{
    return IsJoinedExpression(node) ? "(" + text + ")" : text;
}

// A term written before "." or after a cast: a negative number gets
// parentheses, or Java would read its minus as applying to what follows
// or, after a class cast, as a subtraction.
std::string PostfixOperandToJava(const P_PrimitiveTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const std::string text = PrimitiveTermToJava(node, procedure, unit);
    const bool negative = node && node->GetAlternative() == P_PrimitiveTerm::Constant && !text.empty() &&
                          text[0] == '-';
    return negative ? "(" + text + ")" : text;
}

// The value an expression starts with, brackets opened: a term or an
// array's element.
const P_ArrayTerm* FirstValueOf(const P_SimpleExpression* node)
{
    const P_BoolTerm* bools = node ? node->GetOperands() : nullptr;
    const P_AddTerm* sum = bools ? LeftSpine(bools).back()->GetOperand() : nullptr;
    const P_MultTerm* product = sum ? LeftSpine(sum).back()->GetOperand() : nullptr;
    const P_ArrayTerm* array = product ? LeftSpine(product).back()->GetOperand() : nullptr;
    const P_PrimitiveTerm* term = array && array->GetAlternative() == P_ArrayTerm::Plain ? array->GetTerm() : nullptr;
    if (term && term->GetAlternative() == P_PrimitiveTerm::Parenthesised)
        return FirstValueOf(term->GetExpression());
    return array;
}

// Whether the expression starts with an element of a Float array.
bool FirstElementIsFloat(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const P_ArrayTerm* first = FirstValueOf(node);
    return first && first->GetAlternative() == P_ArrayTerm::Indexed &&
           ArrayTermJavaType(first, procedure, unit) == "float";
}

// The term an expression's first value is, brackets opened.
const P_PrimitiveTerm* FirstTermOf(const P_SimpleExpression* node)
{
    const P_BoolTerm* bools = node ? node->GetOperands() : nullptr;
    const P_AddTerm* sum = bools ? LeftSpine(bools).back()->GetOperand() : nullptr;
    const P_MultTerm* product = sum ? LeftSpine(sum).back()->GetOperand() : nullptr;
    const P_ArrayTerm* array = product ? LeftSpine(product).back()->GetOperand() : nullptr;
    if (!array || array->GetAlternative() != P_ArrayTerm::Plain)
        return nullptr;
    const P_PrimitiveTerm* term = array->GetTerm();
    if (term && term->GetAlternative() == P_PrimitiveTerm::Parenthesised)
        return FirstTermOf(term->GetExpression());
    return term;
}

// The type of an operand: that of the call's result its first value is
// (not of the call's object), else that of its first symbol, else that of
// a lone String literal.
TMosType OperandType(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const P_PrimitiveTerm* term = SingleTermOf(node);
    if (const P_PrimitiveTerm* first = FirstTermOf(node))
        if (const TSymbol* result = CalledResult(first, procedure, unit))
            return GetSymbolMosType(result);
    TMosType type = GetExpressionType(node, LocalsOf(procedure), GlobalsOf(unit));
    if (type.TypeCode == tcNone && term && term->GetAlternative() == P_PrimitiveTerm::Constant &&
        term->GetConstant()->GetConstantKind() == ckString) {
        type.TypeCode = tcClass;
        type.ClassName = "java.lang.String";
    }
    return type;
}

// A value of one of Java's primitive types: Boolean, Byte, Character,
// Short, Integer or Float, not an array.
bool IsPlainValue(const P_Token* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const TMosType type = GetExpressionType(node, LocalsOf(procedure), GlobalsOf(unit));
    return !type.IsArray && type.TypeCode <= tcFloat;
}

// The type a comparison compares in: the left operand's, else the right's.
TMosType ComparedType(const P_SimpleBooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const TMosType type = OperandType(node->GetLeft(), procedure, unit);
    return type.TypeCode == tcNone ? OperandType(node->GetRight(), procedure, unit) : type;
}

// Whether the cast is of a Boolean, Byte, Character, Short, Integer or
// Float value to text, which Java has no cast for: the expression builder
// puts numbers into text so, and their caption shows the value alone.
bool IsTextCastOfValue(const P_CastTerm* cast, TMosProcedure* procedure, TMosUnit* unit)
{
    return cast && cast->GetTypeName() == JavaStringType &&
           (IsPlainValue(cast->GetOperand(), procedure, unit) ||
            IsJavaPrimitive(TermJavaType(cast->GetOperand(), procedure, unit)));
}

// The value a text cast holds, as its caption shows it; the term itself
// if it is none.
const P_PrimitiveTerm* WithoutTextCast(const P_PrimitiveTerm* term, TMosProcedure* procedure, TMosUnit* unit)
{
    if (term && term->GetAlternative() == P_PrimitiveTerm::Cast &&
        IsTextCastOfValue(term->GetCast(), procedure, unit))
        return term->GetCast()->GetOperand();
    return term;
}

// Whether an expression's first value (a variable or a call's result) is
// a Float.
bool FirstValueIsFloat(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const P_PrimitiveTerm* first = WithoutTextCast(FirstTermOf(node), procedure, unit);
    if (first && first->GetAlternative() == P_PrimitiveTerm::Parenthesised)
        first = FirstTermOf(first->GetExpression());
    if (!first)
        return FirstElementIsFloat(node, procedure, unit);
    const TSymbol* value = CalledResult(first, procedure, unit);
    if (!value && first->GetAlternative() == P_PrimitiveTerm::CompoundVariable)
        value = ResolveSymbol(first->GetCompoundVariable(), LocalsOf(procedure), GlobalsOf(unit));
    return value && !value->IsArray() && GetSymbolMosType(value).TypeCode == tcFloat;
}

bool IsFloatValue(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (FirstElementIsFloat(node, procedure, unit))
        return true;
    const TMosType type = OperandType(node, procedure, unit);
    return type.TypeCode == tcFloat && !type.IsArray;
}

// The type a side of a comparison writes its decimals in: a side that
// computes a Float (its first value is one) as a Float's computation does,
// a decimal standing alone opposite a Float as one put into it is; any
// other side's as Java reads them. Each side by the same rule, so swapping
// them changes nothing.
std::string ComparedPlace(const P_SimpleExpression* side, const P_SimpleExpression* other, TMosProcedure* procedure,
                          TMosUnit* unit)
{
    const bool floats = IsFloatValue(side, procedure, unit) ||
                        (LoneNumber(side) && IsFloatValue(other, procedure, unit));
    return floats ? "float" : "";
}

bool IsObjectValue(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit);
std::string TextArgumentToJava(const P_SimpleExpression* argument, TMosProcedure* procedure, TMosUnit* unit);
std::string TextValueToJava(const P_SimpleExpression* value, TMosProcedure* procedure, TMosUnit* unit);

// A text side reads as a String's place does: numbers picked into it are
// summed as their words read and only then made text.
std::string ComparedSideToJava(const P_SimpleExpression* side, const P_SimpleExpression* other,
                               TMosProcedure* procedure, TMosUnit* unit)
{
    const TNumberPlace place(ComparedPlace(side, other, procedure, unit));
    if (ExpressionJavaType(side, procedure, unit) != JavaStringType)
        return SimpleExpressionToJava(side, procedure, unit);
    return IsObjectValue(side, procedure, unit) ? TextValueToJava(side, procedure, unit)
                                                : TextArgumentToJava(side, procedure, unit);
}

enum class ComparisonForm { Plain, Equals, NotEquals, TextOrder };

// How a comparison is written: objects (Strings included) compare by value,
// null only to null; Strings also order. Each form evaluates each operand
// once, so a call among the operands runs once.
ComparisonForm FormOf(const P_SimpleBooleanExpression* node, const std::string& left, const std::string& right,
                      TMosProcedure* procedure, TMosUnit* unit)
{
    if (left == "null" || right == "null")
        return ComparisonForm::Plain;
    // A number on either side compares numbers, as Java's == does (a box
    // opposite it gives its value; a call's object is no operand).
    const std::string leftType = ExpressionJavaType(node->GetLeft(), procedure, unit);
    const std::string rightType = ExpressionJavaType(node->GetRight(), procedure, unit);
    if (IsJavaPrimitive(leftType) || IsJavaPrimitive(rightType))
        return ComparisonForm::Plain;
    // A text is compared as text whatever its first value ("x" + f).
    const bool text = leftType == JavaStringType || rightType == JavaStringType;
    const TMosType type = ComparedType(node, procedure, unit);
    if (type.TypeCode != tcClass && !text)
        return ComparisonForm::Plain;
    const std::string op = OperatorToJava(node->GetOperator());
    if (op == "==")
        return ComparisonForm::Equals;
    if (op == "!=")
        return ComparisonForm::NotEquals;
    return text || type.ClassName == "java.lang.String" ? ComparisonForm::TextOrder : ComparisonForm::Plain;
}

// Java binds "&&" tighter than "||"; the tree joins both at one level from
// the left. A joined side is grouped in parentheses unless it is a left
// chain of the same operator, which Java groups alike.
std::string JoinedConditionToJava(const P_BooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const std::string op = OperatorToJava(node->GetOperator());
    const P_BooleanExpression* left = node->GetLeft();
    const P_BooleanExpression* right = node->GetRight();
    auto joined = [](const P_BooleanExpression* side) {
        return side && side->GetAlternative() == P_BooleanExpression::Joined;
    };
    std::string l = BooleanExpressionToJava(left, procedure, unit);
    std::string r = BooleanExpressionToJava(right, procedure, unit);
    if (joined(left) && OperatorToJava(left->GetOperator()) != op)
        l = "(" + l + ")";
    if (joined(right))
        r = "(" + r + ")";
    return l + op + r;
}

// Whether the expression is a single term already of the Java type: a
// variable, a call or a cast.
bool IsOfJavaType(const P_SimpleExpression* node, const std::string& type, TMosProcedure* procedure, TMosUnit* unit)
{
    const P_PrimitiveTerm* term = SingleTermOf(node);
    if (!term)
        return false;
    switch (term->GetAlternative()) {
    case P_PrimitiveTerm::CompoundVariable:
        return JavaNumberTypeOf(ResolveSymbol(term->GetCompoundVariable(), LocalsOf(procedure), GlobalsOf(unit))) ==
               type;
    case P_PrimitiveTerm::ProcedureCall:
    case P_PrimitiveTerm::MethodCall:
        return JavaNumberTypeOf(CalledResult(term, procedure, unit)) == type;
    case P_PrimitiveTerm::Cast:
        return term->GetCast()->GetTypeName() == type;
    case P_PrimitiveTerm::Constant:
        return type == "char" && term->GetConstant()->GetConstantKind() == ckCharacter;
    default:
        return false;
    }
}

void RefuseValuesNotTaken(const P_SimpleExpression* value, const std::string& place, TMosProcedure* procedure,
                          TMosUnit* unit, bool chartNarrows = true);

// A value for a place of a Java number type: a number as that type's
// literal, anything else cast unless it is plainly of that type already,
// so that Java takes it and picks the overload of that type.
std::string ValueOfJavaType(const P_SimpleExpression* node, const std::string& type, TMosProcedure* procedure,
                            TMosUnit* unit)
{
    if (const P_Constant* number = LoneNumber(node)) {
        RefuseUnlessHeld(number->GetText(), type);
        const std::string literal = NumberToJavaType(number->GetText(), type);
        if (!literal.empty())
            return literal;
    }
    const TNumberPlace place(type);
    const std::string text = SimpleExpressionToJava(node, procedure, unit);
    // Java passes no result or variable narrowed: javac refuses p_byte(r_int())
    // and p_byte(count).
    RefuseValuesNotTaken(node, type, procedure, unit, false);
    if (IsOfJavaType(node, type, procedure, unit))
        return text;
    return "(" + type + ")(" + text + ")";
}

// A type in words, as the chart names it: "an Integer (long)", "a
// java.lang.Long".
std::string TypeWords(const std::string& type)
{
    TNumberRange range;
    if (!JavaTypeRange(type, range))
        return type == "boolean" ? "a Boolean" : "a " + type;
    return range.TypeName.find('(') == std::string::npos ? range.TypeName + " (" + type + ")" : range.TypeName;
}

// An operation Java has no operator for (ok + 1, "x" - 1, f & 1) stops the
// build: javac would refuse it.
void RefuseOperationJavaLacks(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    TRefusedOperation found;
    if (HasEmitRefusal() || !FindRefusedOperation(node, procedure, unit, found))
        return;
    RefuseEmit(TokenToDisplayText(node, LocalsOf(procedure), GlobalsOf(unit)) + " takes " + TypeWords(found.Left) +
               " " + found.Operator + " " + TypeWords(found.Right) + ", which Java does not compute.");
}

// A Boolean takes truth values only: javac refuses a number or a text there.
void RefuseUnlessTruth(const P_SimpleExpression* value, TMosProcedure* procedure, TMosUnit* unit)
{
    const std::string type = ExpressionJavaType(value, procedure, unit);
    if (HasEmitRefusal() || !KnownValueType(type) || UnboxedType(type) == "boolean")
        return;
    RefuseEmit(TokenToDisplayText(value, LocalsOf(procedure), GlobalsOf(unit)) + " is " + TypeWords(type) +
               ", which a Boolean does not take.");
}

// A comparison Java has no operator for stops the build: a truth value
// with another kind or ordered, a text with a number or a character.
void RefuseComparisonJavaLacks(const P_SimpleBooleanExpression* node, const std::string& op,
                               TMosProcedure* procedure, TMosUnit* unit)
{
    const std::string leftType = ExpressionJavaType(node->GetLeft(), procedure, unit);
    const std::string rightType = ExpressionJavaType(node->GetRight(), procedure, unit);
    const std::string l = UnboxedType(leftType);
    const std::string r = UnboxedType(rightType);
    if (HasEmitRefusal() || !KnownValueType(l) || !KnownValueType(r))
        return;
    // Two boxes of different types are two objects that are never the same
    // one: javac refuses == between them (it orders their values).
    const bool boxes = l != leftType && r != rightType && leftType != rightType;
    if (boxes && (op == "==" || op == "!=")) {
        RefuseEmit(TokenToDisplayText(node, LocalsOf(procedure), GlobalsOf(unit)) + " compares a " + leftType +
                   " with a " + rightType + ", which are never the same object: Java does not do it.");
        return;
    }
    const bool truth = l == "boolean" || r == "boolean";
    const bool ordered = op != "==" && op != "!=";
    if (l == r && !(truth && ordered))
        return;
    if (!truth && (l == JavaStringType) == (r == JavaStringType))
        return;
    const std::string shown = TokenToDisplayText(node, LocalsOf(procedure), GlobalsOf(unit));
    if (l == r)
        RefuseEmit(shown + " orders truth values, which Java does not do.");
    else
        RefuseEmit(shown + " compares " + TypeWords(l) + " with " + TypeWords(r) + ", which Java does not do.");
}

// The values of an expression's own level, brackets opened: not inside an
// argument, an index or a cast, which are places of their own.
void CollectLevelValues(const P_SimpleExpression* node, std::vector<const P_ArrayTerm*>& values)
{
    const P_BoolTerm* bools = node ? node->GetOperands() : nullptr;
    for (const P_BoolTerm* b = bools; b; b = b->IsJoined() ? b->GetLeft() : nullptr)
        for (const P_AddTerm* a = b->GetOperand(); a; a = a->IsJoined() ? a->GetLeft() : nullptr)
            for (const P_MultTerm* m = a->GetOperand(); m; m = m->IsJoined() ? m->GetLeft() : nullptr) {
                const P_ArrayTerm* array = m->GetOperand();
                const P_PrimitiveTerm* term =
                    array && array->GetAlternative() == P_ArrayTerm::Plain ? array->GetTerm() : nullptr;
                if (term && term->GetAlternative() == P_PrimitiveTerm::Parenthesised)
                    CollectLevelValues(term->GetExpression(), values);
                else if (array)
                    values.push_back(array);
            }
}

// The Java type of a value that has one of its own (a call's result, a
// variable, an array's element, a text), with the verb that says so; "" for
// a number, a character, a cast or a bracket, which the chart's own rules
// write.
std::pair<std::string, const char*> OwnValueType(const P_ArrayTerm* value, TMosProcedure* procedure, TMosUnit* unit)
{
    if (value->GetAlternative() == P_ArrayTerm::Indexed)
        return {ArrayTermJavaType(value, procedure, unit), " is "};
    const P_PrimitiveTerm* term = value->GetTerm();
    if (!term)
        return {std::string(), ""};
    switch (term->GetAlternative()) {
    case P_PrimitiveTerm::MethodCall:
    case P_PrimitiveTerm::ProcedureCall:
        return {SymbolJavaType(CalledResult(term, procedure, unit)), " gives "};
    case P_PrimitiveTerm::CompoundVariable:
        return {SymbolJavaType(ResolveSymbol(term->GetCompoundVariable(), LocalsOf(procedure), GlobalsOf(unit))),
                " is "};
    case P_PrimitiveTerm::Constant:
        if (term->GetConstant()->GetConstantKind() == ckString)
            return {JavaStringType, " is "};
        return {std::string(), ""};
    default:
        return {std::string(), ""};
    }
}

// A call's result or a variable is judged by its own type: one Java would
// not put where the value goes (a long into an int, a double into a float,
// a java.lang.Long into an int, an Integer into a Byte parameter) stops the
// build, since casting it would run another value than it holds, or javac
// would refuse the cast. The chart's own numbers narrow as its assignments
// do, where chartNarrows.
void RefuseValuesNotTaken(const P_SimpleExpression* value, const std::string& place, TMosProcedure* procedure,
                          TMosUnit* unit, bool chartNarrows)
{
    if (place.empty() || HasEmitRefusal())
        return;
    std::vector<const P_ArrayTerm*> values;
    CollectLevelValues(value, values);
    for (const P_ArrayTerm* term : values) {
        const auto [type, verb] = OwnValueType(term, procedure, unit);
        if (type.empty() || JavaTakes(type, place) || (chartNarrows && ChartNarrows(type, place)))
            continue;
        TNumberRange range;
        const std::string takes = JavaTypeRange(place, range) ? ": " + RangeText(range) + "." : ".";
        const bool number = WideningRank(UnboxedType(type)) >= 0;
        RefuseEmit(TokenToDisplayText(term, LocalsOf(procedure), GlobalsOf(unit)) + verb + TypeWords(type) +
                   ", which " + TypeWords(place) + (number ? " cannot hold whole" : " does not take") + takes);
        return;
    }
}

// The Java number type a number-valued argument of a boxed parameter
// (java.lang.Long) is written as, which Java then boxes; "" where the
// argument is no number value and stays as it is. A value that would lose
// part of itself on the way is refused, since Java refuses it too.
std::string BoxedArgumentType(const P_SimpleExpression* argument, const TSymbol* parameter,
                              TMosProcedure* procedure, TMosUnit* unit)
{
    const std::string box = parameter && !parameter->IsArray() && parameter->GetTypeCode() == tcClass
                                ? BoxedType(GetSymbolMosType(parameter).ClassName)
                                : std::string();
    if (box.empty())
        return {};
    if (LoneNumber(argument))
        return box;
    // A box of the parameter's own class goes in as it is, null included.
    const std::string given = ExpressionJavaType(argument, procedure, unit);
    const std::string boxClass = GetSymbolMosType(parameter).ClassName;
    if (given == boxClass)
        return {};
    // Text or another object is no number: Java would not take it either.
    if (IsReferenceType(given) && given != "null" && UnboxedType(given) == given) {
        RefuseEmit(TokenToDisplayText(argument, LocalsOf(procedure), GlobalsOf(unit)) + " is " + TypeWords(given) +
                   ", which a " + boxClass + " does not take.");
        return {};
    }
    const std::string from = ValueJavaType(argument, procedure, unit);
    if (from.empty()) {
        // A text or another object among numbers (7 - "x") is no number.
        RefuseValuesNotTaken(argument, box, procedure, unit, false);
        return {};
    }
    if (Widens(from, box))
        return box;
    TNumberRange range;
    JavaTypeRange(box, range);
    RefuseEmit(TokenToDisplayText(argument, LocalsOf(procedure), GlobalsOf(unit)) + " is " + TypeWords(from) +
           ", which a " + boxClass + " cannot hold whole: " + RangeText(range) + ".");
    return {};
}

bool IsTextParameter(const TSymbol* parameter)
{
    return parameter && !parameter->IsArray() && parameter->GetTypeCode() == tcString;
}

// A box holds a number, a character or a truth value, which a String
// parameter takes only as its text.
bool IsObjectType(const TMosType& type)
{
    if (type.IsArray || type.TypeCode == tcString)
        return true;
    return type.TypeCode == tcClass && UnboxedType(type.ClassName) == type.ClassName;
}

bool IsObjectTerm(const P_ArrayTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const P_PrimitiveTerm* term = node->GetAlternative() == P_ArrayTerm::Plain ? node->GetTerm() : nullptr;
    if (term && WithoutTextCast(term, procedure, unit) != term)
        return false;
    if (const TSymbol* result = term ? CalledResult(term, procedure, unit) : nullptr)
        return IsObjectType(GetSymbolMosType(result));
    if (IsObjectType(GetExpressionType(node, LocalsOf(procedure), GlobalsOf(unit))))
        return true;
    if (term && term->GetAlternative() == P_PrimitiveTerm::Constant)
        return term->GetConstant()->GetConstantKind() == ckString;
    if (term && term->GetAlternative() == P_PrimitiveTerm::Parenthesised)
        return IsObjectValue(term->GetExpression(), procedure, unit);
    if (term && term->GetAlternative() == P_PrimitiveTerm::Cast)
        return !IsJavaPrimitive(term->GetCast()->GetTypeName());
    return false;
}

// Whether Java reads the value as text or another object, which a String
// parameter takes as it stands (Java refuses any other object itself): a
// text or object anywhere in a sum makes the sum text.
bool IsObjectValue(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    const P_BoolTerm* bools = node ? node->GetOperands() : nullptr;
    if (!bools || bools->IsJoined())
        return false;
    for (const P_AddTerm* sum = bools->GetOperand(); sum; sum = sum->GetLeft()) {
        const P_MultTerm* product = sum->GetRight();
        if (product && !product->IsJoined() && IsObjectTerm(product->GetOperand(), procedure, unit))
            return true;
    }
    return false;
}

// A value of another kind stored for a String parameter (a number, a sum,
// a character, a truth value) goes in as its text, which Java would not
// convert by itself: a lone number as the chart shows it, anything else as
// Java prints its value.
std::string TextArgumentToJava(const P_SimpleExpression* argument, TMosProcedure* procedure, TMosUnit* unit)
{
    if (const P_Constant* number = LoneNumber(argument))
        return QuoteJavaString(number->GetText());
    if (const P_PrimitiveTerm* term = SingleTermOf(argument); term && WithoutTextCast(term, procedure, unit) != term)
        if (const P_Constant* number = NumberOf(term->GetCast()->GetOperand()))
            return QuoteJavaString(number->GetText());
    // A Float's computation writes its decimals as floats; one that starts
    // with a decimal computes in Java's double, as it reads.
    const TNumberPlace place(FirstValueIsFloat(argument, procedure, unit) ? "float" : "");
    const TTextPlace text;
    return "String.valueOf(" + SimpleExpressionToJava(argument, procedure, unit) + ")";
}

// A value with a text in its sum, for a String place: Java joins it from
// the left as its words read.
std::string TextValueToJava(const P_SimpleExpression* value, TMosProcedure* procedure, TMosUnit* unit)
{
    const TTextPlace text;
    return SimpleExpressionToJava(value, procedure, unit);
}

// The arguments of a call, each a number type's value where its parameter
// has one, a text where it takes one.
std::string ArgumentsToJava(const P_Parameters* node, const std::vector<const TSymbol*>& parameters,
                            TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node || node->GetAlternative() == P_Parameters::Empty)
        return {};
    std::string text;
    std::size_t k = 0;
    for (const P_NonEmptyParameters* at = node->GetList(); at; at = at->GetRest(), ++k) {
        if (at != node->GetList())
            text += ",";
        const TSymbol* parameter = k < parameters.size() ? parameters[k] : nullptr;
        const P_SimpleExpression* argument = at->GetArgument();
        std::string type = JavaNumberTypeOf(parameter);
        if (type.empty())
            type = BoxedArgumentType(argument, parameter, procedure, unit);
        const TNumberPlace place{std::string()};
        if (parameter && !parameter->IsArray() && parameter->GetTypeCode() == tcBoolean)
            RefuseUnlessTruth(argument, procedure, unit);
        if (!type.empty())
            text += ValueOfJavaType(argument, type, procedure, unit);
        else if (IsTextParameter(parameter) && !IsObjectValue(argument, procedure, unit))
            text += TextArgumentToJava(argument, procedure, unit);
        else if (IsTextParameter(parameter))
            text += TextValueToJava(argument, procedure, unit);
        else
            text += SimpleExpressionToJava(argument, procedure, unit);
    }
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
    const TMosType type = GetExpressionType(node->GetTarget(), LocalsOf(procedure), GlobalsOf(unit));
    // Java computes in int, or in double for a double literal: the value is
    // cast back to the target's type, its decimals written as floats for a
    // Float.
    const std::string javaType = type.IsArray ? std::string() : AssignedJavaType(type.TypeCode);
    const TNumberPlace place(javaType);
    // A number or a sum put into a String is its text, as a String
    // parameter takes it: Java would refuse it.
    if (type.TypeCode == tcClass && type.ClassName == JavaStringType && !type.IsArray)
        return target + "=" +
               (IsObjectValue(node->GetValue(), procedure, unit) ? TextValueToJava(node->GetValue(), procedure, unit)
                                                                 : TextArgumentToJava(node->GetValue(), procedure, unit));
    if (javaType.empty()) {
        const std::string value = SimpleExpressionToJava(node->GetValue(), procedure, unit);
        if (type.TypeCode == tcBoolean && !type.IsArray)
            RefuseUnlessTruth(node->GetValue(), procedure, unit);
        return target + "=" + value;
    }
    std::string value;
    if (const P_Constant* number = LoneNumber(node->GetValue()); number && RefuseUnlessHeld(number->GetText(), javaType)) {
        // Rounded to float once, as Java's float literal is, not through a
        // double.
        if (javaType == "float")
            value = NumberToJavaType(number->GetText(), javaType);
    }
    if (value.empty())
        value = SimpleExpressionToJava(node->GetValue(), procedure, unit);
    RefuseValuesNotTaken(node->GetValue(), javaType, procedure, unit);
    return target + "=(" + javaType + ")(" + value + ")";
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
        return JoinedConditionToJava(node, procedure, unit);
    default:
        return {};
    }
}

std::string ComparisonToJava(const P_SimpleBooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const std::string l = ComparedSideToJava(node->GetLeft(), node->GetRight(), procedure, unit);
    const std::string r = ComparedSideToJava(node->GetRight(), node->GetLeft(), procedure, unit);
    const std::string op = OperatorToJava(node->GetOperator());
    RefuseComparisonJavaLacks(node, op, procedure, unit);
    switch (FormOf(node, l, r, procedure, unit)) {
    case ComparisonForm::Equals:
        return "java.util.Objects.equals(" + l + ", " + r + ")";
    case ComparisonForm::NotEquals:
        return "!java.util.Objects.equals(" + l + ", " + r + ")";
    case ComparisonForm::TextOrder:
        return std::string(TextOrderHelperName) + "(" + l + ", \"" + op + "\", " + r + ")";
    case ComparisonForm::Plain:
        break;
    }
    return ComparedOperandToJava(node->GetLeft(), l) + op + ComparedOperandToJava(node->GetRight(), r);
}

bool UsesTextOrderHelper(const P_BooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return false;
    switch (node->GetAlternative()) {
    case P_BooleanExpression::Comparison: {
        const P_SimpleBooleanExpression* comparison = node->GetComparison();
        if (!comparison)
            return false;
        return FormOf(comparison, SimpleExpressionToJava(comparison->GetLeft(), procedure, unit),
                      SimpleExpressionToJava(comparison->GetRight(), procedure, unit), procedure,
                      unit) == ComparisonForm::TextOrder;
    }
    case P_BooleanExpression::Parenthesised:
        return UsesTextOrderHelper(node->GetInner(), procedure, unit);
    case P_BooleanExpression::Joined:
        return UsesTextOrderHelper(node->GetLeft(), procedure, unit) ||
               UsesTextOrderHelper(node->GetRight(), procedure, unit);
    default:
        return false;
    }
}

const char* const TextOrderHelperName = "korvexCompare";

const std::vector<std::string>& TextOrderHelperLines()
{
    static const std::vector<std::string> lines = {
        "// Orders Strings as the flowchart compares them: null equals only null and orders with nothing.",
        "private static boolean korvexCompare(String left, String operator, String right) {",
        "if (left == null || right == null)",
        "return left == right && operator.endsWith(\"=\");",
        "final int order = left.compareTo(right);",
        "switch (operator) {",
        "case \"<\": return order < 0;",
        "case \"<=\": return order <= 0;",
        "case \">\": return order > 0;",
        "default: return order >= 0;",
        "}",
        "}",
    };
    return lines;
}

std::string SimpleExpressionToJava(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    RefuseOperationJavaLacks(node, procedure, unit);
    return BoolTermToJava(node->GetOperands(), procedure, unit);
}

std::string BoolTermToJava(const P_BoolTerm* node, TMosProcedure* procedure, TMosUnit* unit)
{
    return OperandListToJava(node, &AddTermToJava, procedure, unit, true);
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
    if (node->GetAlternative() == P_ArrayTerm::Indexed) {
        const std::string array = ArrayTermToJava(node->GetArray(), procedure, unit);
        const TNumberPlace place("int");
        const std::string index = SimpleExpressionToJava(node->GetIndex(), procedure, unit);
        // The index is written without a cast.
        RefuseValuesNotTaken(node->GetIndex(), "int", procedure, unit, false);
        return array + "[" + index + "]";
    }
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
    // In a String's place the whole value becomes text once: a number cast
    // to text within it is the number its caption shows.
    if (InTextPlace() && IsTextCastOfValue(node, procedure, unit))
        return "(" + PrimitiveTermToJava(node->GetOperand(), procedure, unit) + ")";
    const P_Constant* number = NumberOf(node->GetOperand());
    const std::string& type = node->GetTypeName();
    // A number cast to a type that cannot hold it (a Byte's 200, kept from
    // rows that took 0..255) would run as another number.
    if (number)
        RefuseUnlessHeld(number->GetText(), type);
    const TNumberPlace place(type);
    std::string operand = PostfixOperandToJava(node->GetOperand(), procedure, unit);
    // A number cast to float is rounded once, as its float literal is, and
    // one too large for int is still a number.
    if (number && (type == "float" || type == "double" || type == "long")) {
        const std::string literal = NumberToJavaType(number->GetText(), type);
        if (!literal.empty())
            operand = literal[0] == '-' ? "(" + literal + ")" : literal;
    }
    // A number or other plain value cast to text is its text: Java has no
    // such cast, and the expression builder offers numbers where text goes;
    // a number as the chart shows it.
    if (node->GetTypeName() == JavaStringType && number)
        return QuoteJavaString(number->GetText());
    if (node->GetTypeName() == JavaStringType &&
        (IsPlainValue(node->GetOperand(), procedure, unit) ||
         IsJavaPrimitive(TermJavaType(node->GetOperand(), procedure, unit))))
        return "String.valueOf(" + operand + ")";
    return "((" + node->GetTypeName() + ") " + operand + ")";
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
    return PostfixOperandToJava(node->GetQualifier(), procedure, unit) + "." + SanitizeIdentifier(member->GetName());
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
    return name + "(" +
           ArgumentsToJava(node->GetArguments(), ParametersOf(called ? called->GetLocals() : nullptr), procedure,
                           unit) +
           ")";
}

std::string MethodCallToJava(const P_MethodCall* node, TMosProcedure* procedure, TMosUnit* unit)
{
    if (!node)
        return {};
    const TSymbol* target = ResolveSymbol(node->GetTarget(), LocalsOf(procedure), GlobalsOf(unit));
    if (!target)
        return UnknownSymbolText;
    const std::string targetText = PostfixOperandToJava(node->GetTarget(), procedure, unit);
    const P_ProcedureCall* call = node->GetCall();
    const TMethodInfo* method =
        call ? FindRegisteredMethod(GetSymbolMosType(target).ClassName, call->GetId()) : nullptr;
    if (!method)
        return UnknownMethodText;
    return targetText + "." + SanitizeIdentifier(method->GetName()) + "(" +
           ArgumentsToJava(call->GetArguments(), ParametersOf(method->GetParameters()), procedure, unit) + ")";
}

std::string ConstantToJava(const P_Constant* node)
{
    if (!node)
        return {};
    if (node->GetConstantKind() != ckNumber)
        return node->GetText();
    const std::string& text = node->GetText();
    if (IsWholeNumber(text)) {
        if (IsIntOrNarrower(NumberPlaceType()))
            RefuseUnlessHeld(text, "int");
        return NumberToJava(text);
    }
    // A decimal where a Float is computed is a float, rounded once; where a
    // whole number is computed Java refuses it, or would drop its decimals
    // once cast.
    if (NumberPlaceType() == "float" && RefuseUnlessHeld(text, NumberPlaceType()))
        return NumberToJavaType(text, NumberPlaceType());
    if (IsIntOrNarrower(NumberPlaceType()) || NumberPlaceType() == "long")
        RefuseUnlessHeld(text, NumberPlaceType());
    return NumberToJava(text);
}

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

std::string ConstructorArgumentsToJava(const P_Call* node, const std::string& className, TMosProcedure* procedure,
                                       TMosUnit* unit)
{
    if (!node)
        return {};
    const TMethodInfo* constructor = ConstructorFor(node->GetArguments(), className, procedure, unit);
    if (!constructor)
        return CallArgumentsToJava(node, procedure, unit);
    return "(" + ArgumentsToJava(node->GetArguments(), ParametersOf(constructor->GetParameters()), procedure, unit) +
           ")";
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
    const std::uint8_t code = GetSymbolMosType(symbol).TypeCode;
    // A case is the value the subject is compared with: a number its type
    // cannot hold is refused, a decimal of a Float's case is a float.
    const std::string javaType = symbol->IsArray() ? std::string() : AssignedJavaType(code);
    if (const P_Constant* number = LoneNumber(value); number && !javaType.empty())
        RefuseUnlessHeld(number->GetText(), javaType);
    const TNumberPlace place(javaType);
    const std::string v = SimpleExpressionToJava(value, procedure, unit);
    const std::string s = VariableToJava(subject->GetSubject(), procedure, unit);
    // The cast applies to the whole value, not to its first operand.
    const std::string floatValue = IsSingleTerm(value) ? v : "(" + v + ")";
    const std::string chain = firstCase ? "" : "else ";
    switch (code) {
    case tcFloat:
        return chain + "if (" + s + " == (float)" + floatValue + ") {";
    case tcClass:
        return chain + "if (" + s + ".equals (" + v + ")) {";
    default:
        return "case " + v + ":{";
    }
}

std::string OperatorToJava(const P_Operator* node) { return node ? node->GetText() : std::string(); }
