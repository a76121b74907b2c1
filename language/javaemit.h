#pragma once
// Java text of the parse trees: one function per tree class. References
// resolve against the locals of the procedure being generated (none for
// unit members) and its unit's members, methods against the class registry;
// unit-level variables get "this.", narrowing assignments a cast, and
// comparisons of objects become null-safe calls that evaluate each operand
// once. Parentheses keep the tree's grouping where Java's precedence
// differs. What does not resolve is written as "UNKNOWN_SYMBOL" or
// "UNKNOWN_METHOD" and left to the Java compiler.
#include "language/javaplace.h"

#include <string>
#include <vector>

class P_ArrayTerm;
class P_AssignmentExpression;
class P_AssignmentStatement;
class P_BoolTerm;
class P_AddTerm;
class P_Call;
class P_CastTerm;
class P_CompoundVariable;
class P_Constant;
class P_ForStatement;
class P_MethodCall;
class P_MultTerm;
class P_NonEmptyParameters;
class P_Operator;
class P_Parameters;
class P_PrimitiveTerm;
class P_ProcedureCall;
class P_SimpleBooleanExpression;
class P_SimpleExpression;
class P_SwitchStatement;
class P_BooleanExpression;
class P_Variable;
class TMosProcedure;
class TMosUnit;

std::string AssignmentStatementToJava(const P_AssignmentStatement* node, TMosProcedure* procedure, TMosUnit* unit);
std::string AssignmentExpressionToJava(const P_AssignmentExpression* node, TMosProcedure* procedure, TMosUnit* unit);
std::string ForStatementToJava(const P_ForStatement* node, TMosProcedure* procedure, TMosUnit* unit);
std::string BooleanExpressionToJava(const P_BooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit);
std::string ComparisonToJava(const P_SimpleBooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit);
// Whether the condition orders Strings through the class's helper, which
// the class then declares once (TextOrderHelperLines).
bool UsesTextOrderHelper(const P_BooleanExpression* node, TMosProcedure* procedure, TMosUnit* unit);
extern const char* const TextOrderHelperName;
const std::vector<std::string>& TextOrderHelperLines();
std::string SimpleExpressionToJava(const P_SimpleExpression* node, TMosProcedure* procedure, TMosUnit* unit);
std::string BoolTermToJava(const P_BoolTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string AddTermToJava(const P_AddTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string MultTermToJava(const P_MultTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string ArrayTermToJava(const P_ArrayTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string PrimitiveTermToJava(const P_PrimitiveTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string CastTermToJava(const P_CastTerm* node, TMosProcedure* procedure, TMosUnit* unit);
std::string CompoundVariableToJava(const P_CompoundVariable* node, TMosProcedure* procedure, TMosUnit* unit);
std::string VariableToJava(const P_Variable* node, TMosProcedure* procedure, TMosUnit* unit);
std::string ProcedureCallToJava(const P_ProcedureCall* node, TMosProcedure* procedure, TMosUnit* unit);
std::string MethodCallToJava(const P_MethodCall* node, TMosProcedure* procedure, TMosUnit* unit);
std::string ConstantToJava(const P_Constant* node);
std::string ParametersToJava(const P_Parameters* node, TMosProcedure* procedure, TMosUnit* unit);
std::string NonEmptyParametersToJava(const P_NonEmptyParameters* node, TMosProcedure* procedure, TMosUnit* unit);
std::string CallArgumentsToJava(const P_Call* node, TMosProcedure* procedure, TMosUnit* unit);
// The arguments of a stored constructor call of the class, written for the
// registered constructor they fit best, as a call's are for its method.
std::string ConstructorArgumentsToJava(const P_Call* node, const std::string& className, TMosProcedure* procedure,
                                       TMosUnit* unit);
std::string SwitchHeaderToJava(const P_SwitchStatement* node, TMosProcedure* procedure, TMosUnit* unit);
std::string CaseLabelToJava(const P_SimpleExpression* value, TMosProcedure* procedure, TMosUnit* unit,
                            bool firstCase, const P_SwitchStatement* subject);
bool IsJavaSwitch(const P_SwitchStatement* node, TMosProcedure* procedure, TMosUnit* unit);
std::string OperatorToJava(const P_Operator* node);
