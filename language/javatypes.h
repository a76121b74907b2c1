#pragma once
// Java's own types of the values a chart's expressions give, as the written
// Java has them: a primitive's name, a class's full name, "[]" after an
// array's, "null" for null, "" where it is not known. With Java's
// conversions between them: widening, boxing, subtyping.
#include <cstdint>
#include <string>

class P_ArrayTerm;
class P_PrimitiveTerm;
class P_SimpleExpression;
class TMosProcedure;
class TMosUnit;
class TSymbol;

extern const char* const JavaStringType;

// The primitive type a java.lang number class boxes, "" for another class.
std::string BoxedType(const std::string& className);
// Java widens a number only up this list; a char as a short, but not to
// a short. -1 for no number type.
int WideningRank(const std::string& javaType);
bool Widens(const std::string& from, const std::string& to);
bool IsJavaPrimitive(const std::string& type);
// The primitive a box holds, else the type itself.
std::string UnboxedType(const std::string& type);
std::string BoxOf(const std::string& primitive);
bool IsReferenceType(const std::string& type);
bool IsArrayType(const std::string& type);
// Whether a value of the reference type is one of the wanted type: Java's
// subtyping, the boxes' and String's supertypes included.
bool ReferenceIsA(const std::string& type, const std::string& wanted);
// Java's "more specific" of two parameter types: a subtype, a primitive
// that widens to the other.
bool IsSubtype(const std::string& type, const std::string& other);

// The Java type a value put into a variable of the type code is cast to:
// a number type's, or "char" for a Character.
std::string AssignedJavaType(std::uint8_t typeCode, const std::string& javaType = {});
// The Java number type of a symbol's value ("char" for a Character), "" for
// none or an array.
std::string JavaNumberTypeOf(const TSymbol* symbol);
std::string SymbolJavaType(const TSymbol* symbol);
// The type Java reads a number of token text as: int, long where int
// cannot hold it, a decimal as double (float where a Float is computed,
// which writes it so).
std::string NumberJavaType(const std::string& text);
// The result of a lone call of one of the unit's procedures or of a
// registered method, or null.
const TSymbol* CalledResult(const P_PrimitiveTerm* term, TMosProcedure* procedure, TMosUnit* unit);
std::string TermJavaType(const P_PrimitiveTerm* term, TMosProcedure* procedure, TMosUnit* unit);
std::string ArrayTermJavaType(const P_ArrayTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string ExpressionJavaType(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit);
// The type of a binary operation: a sum with text is text, "&" and "|" of
// truth values a truth value, numbers Java's binary promotion.
std::string OperationJavaType(const std::string& left, const std::string& op, const std::string& right);
// Whether the type is one Java's operators are known for: a primitive, a
// box, a String.
bool KnownValueType(const std::string& type);
// An operation of an expression's own levels (not inside brackets, calls or
// indexes) that Java has no operator for: its operands' types, both known.
struct TRefusedOperation {
    std::string Left;
    std::string Operator;
    std::string Right;
};
bool FindRefusedOperation(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit,
                          TRefusedOperation& found);
// The Java type of an argument's value where it is a number or a
// Character, a box's own for a box; "" for another value and for one of
// no known type.
std::string ValueJavaType(const P_SimpleExpression* argument, TMosProcedure* procedure, TMosUnit* unit);
// Whether Java puts a value of the type where the primitive goes, as an
// assignment does: the same type, a widening, a box's value unboxed.
bool JavaTakes(const std::string& type, const std::string& place);
// The chart's own numbers narrow into each other where its value goes:
// a Short takes an Integer's sum as Java's compound assignment does.
bool ChartNarrows(const std::string& type, const std::string& place);
