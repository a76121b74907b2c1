// The grammar pinned per parse mode: which texts each mode accepts, and how
// an accepted text prints back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/parsebytecode.h"
#include "language/pstatement.h"
#include "language/scanner.h"

namespace {

// The printed form of whatever a mode gave, "null" for no tree.
std::string Printed(int mode, const char* text)
{
    std::unique_ptr<P_Node> node = ParseByteCode(mode, text);
    if (!node)
        return "null";
    std::string out;
    if (auto* token = dynamic_cast<P_Token*>(node.get()))
        return token->ToString(out);
    if (auto* loop = dynamic_cast<P_ForStatement*>(node.get()))
        return loop->ToString(out);
    if (auto* assignment = dynamic_cast<P_AssignmentStatement*>(node.get()))
        return assignment->ToString();
    if (auto* subject = dynamic_cast<P_SwitchStatement*>(node.get()))
        return subject->ToString();
    if (auto* value = dynamic_cast<P_CaseStatement*>(node.get()))
        return value->ToString();
    if (auto* list = dynamic_cast<P_BoolTerm*>(node.get()))
        return list->ToString(out);
    if (auto* list = dynamic_cast<P_AddTerm*>(node.get()))
        return list->ToString(out);
    if (auto* list = dynamic_cast<P_MultTerm*>(node.get()))
        return list->ToString(out);
    return "?";
}

struct TModeCase {
    int Mode;
    const char* Text;
    const char* Printed; // "null" when the mode rejects the text
};

const std::vector<TModeCase> ModeCases = {
    // Counted loops: assignment ; condition ; assignment.
    {pmForStatement, "@1=0;@1<10;@1=@1+1", "@1=0;@1<10;@1=@1 + 1"},
    {pmForStatement, "@1[2]=0;(@1[2]<10)&&(#3>0);@1[2]=@1[2]-1", "@1[2]=0;(@1[2]<10)&&(#3>0);@1[2]=@1[2] - 1"},
    {pmForStatement, "@1=0;@1<10;@1=@1+1;", "null"},
    {pmForStatement, "@1=0;@1;@1=@1+1", "null"},
    {pmForStatement, "0;@1<10;@1=@1+1", "null"},
    {pmForStatement, "@1=0;@1<10", "null"},
    {pmForStatement, "", "null"},
    // Assignments need their brackets.
    {pmAssignmentStatement, "(@1[3] = 2)", "(@1[3]=2)"},
    {pmAssignmentStatement, "(@2[@1]=@3 + 1)", "(@2[@1]=@3 + 1)"},
    {pmAssignmentStatement, "(#1.@2=#3$5(@4))", "(#1.@2=#3$5(@4))"},
    {pmAssignmentStatement, "@1 = 2", "null"},
    {pmAssignmentStatement, "(5 = 2)", "(5=2)"},
    {pmAssignmentStatement, "(@1 == 2)", "null"},
    {pmAssignmentStatement, "(@1 = 2) ", "(@1=2)"},
    // Match subjects are one bracketed variable.
    {pmSwitchStatement, "(@1)", "(@1)"},
    {pmSwitchStatement, "(#1)", "(#1)"},
    {pmSwitchStatement, "(@1+1)", "null"},
    {pmSwitchStatement, "@1", "null"},
    {pmSwitchStatement, "(#1.@2)", "null"},
    // Case values are one bracketed expression.
    {pmCaseStatement, "(5)", "(5)"},
    {pmCaseStatement, "('a')", "('a')"},
    {pmCaseStatement, "(@1 + 1)", "(@1 + 1)"},
    {pmCaseStatement, "5", "null"},
    {pmCaseStatement, "(5)(6)", "null"},
    // Argument lists.
    {pmParameters, "", ""},
    {pmParameters, "1,2,3", "1,2,3"},
    {pmParameters, "1 , @2 + 3", "1,@2 + 3"},
    {pmParameters, "1,", "null"},
    {pmParameters, "1,,2", "null"},
    {pmParameters, ",1", "null"},
    {pmParameters, "()", "null"},
    {pmNonEmptyParameters, "1,2", "1,2"},
    {pmNonEmptyParameters, "", "null"},
    // Variables.
    {pmVariable, "@1", "@1"},
    {pmVariable, "#012", "#12"},
    {pmVariable, "@1.@2", "null"},
    {pmVariable, "@99999999999", "null"},
    {pmVariable, "x", "null"},
    {pmCompoundVariable, "@1", "@1"},
    {pmCompoundVariable, "@1.@2.@3", "@1.@2.@3"},
    {pmCompoundVariable, "@1$2().#3", "@1$2().#3"},
    {pmCompoundVariable, "@1$2()", "null"},
    {pmCompoundVariable, "(@1)", "null"},
    // Conditions.
    {pmBooleanExpression, "@1==@2 && @3==@4 || @5==@6", "@1==@2&&@3==@4||@5==@6"},
    {pmBooleanExpression, "(@1==@2) && (@3 < 4)", "(@1==@2)&&(@3<4)"},
    {pmBooleanExpression, "( @1 + 1 ) == 2", "( @1 + 1 )==2"},
    {pmBooleanExpression, "((@1 == 2))", "((@1==2))"},
    {pmBooleanExpression, "((@1)) != (2)", "( ( @1 ) )!=( 2 )"},
    {pmBooleanExpression, "(@1 == $2((@3) + 1)) || #4 >= 'c'", "(@1==$2(( @3 ) + 1))||#4>='c'"},
    {pmBooleanExpression, "@1 <= 2", "@1<=2"},
    {pmBooleanExpression, "@1 > 2", "@1>2"},
    {pmBooleanExpression, "@1", "null"},
    {pmBooleanExpression, "(@1)", "null"},
    {pmBooleanExpression, "@1 == @2 == @3", "null"},
    {pmBooleanExpression, "(@1 == 2) == 3", "null"},
    {pmBooleanExpression, "(@1 == 2", "null"},
    {pmBooleanExpression, "@1 == 2)", "null"},
    {pmBooleanExpression, "@1 == 2 &&", "null"},
    {pmBooleanExpression, "@1 = 2", "null"},
    {pmSimpleBooleanExpression, "@1==2", "@1==2"},
    {pmSimpleBooleanExpression, "@1==2&&@2==3", "null"},
    {pmAssignmentExpression, "@1=2", "@1=2"},
    {pmAssignmentExpression, "(@1=2)", "null"},
    // Expressions.
    {pmSimpleExpression, "1 - 2 - 3", "1 - 2 - 3"},
    {pmSimpleExpression, "1&2|3", "1 & 2 | 3"},
    {pmSimpleExpression, "@1[2][3]", "@1[2][3]"},
    {pmSimpleExpression, "\\(\\(java.lang.String\\) @1\\)", "\\(\\(java.lang.String\\) @1\\)"},
    {pmSimpleExpression, "\\(\\(int\\) \\(\\(byte\\) #2\\)\\)", "\\(\\(int\\) \\(\\(byte\\) #2\\)\\)"},
    {pmSimpleExpression, "\\(\\(int\\) (@1 + 2)\\)", "\\(\\(int\\) ( @1 + 2 )\\)"},
    {pmSimpleExpression, "\\(\\(int\\) @1 + 2\\)", "null"},
    {pmSimpleExpression, "\\(\\(java.\\) @1\\)", "null"},
    {pmSimpleExpression, "\\(\\(\\) @1\\)", "null"},
    {pmSimpleExpression, "@1 - -5", "@1 - -5"},
    {pmSimpleExpression, "@1 -5", "@1 - 5"},
    {pmSimpleExpression, "2*-5", "2 * -5"},
    {pmSimpleExpression, "-@1", "null"},
    {pmSimpleExpression, "- (5)", "null"},
    {pmSimpleExpression, "x", "null"},
    {pmSimpleExpression, "1e5", "null"},
    {pmSimpleExpression, "1 2", "null"},
    {pmSimpleExpression, "@1.@2.@3", "@1.@2.@3"},
    {pmSimpleExpression, "@1$2().#3", "@1$2().#3"},
    {pmSimpleExpression, "@3$12()$4()", "@3$12()$4()"},
    {pmSimpleExpression, "@1[2].#3", "null"},
    {pmSimpleExpression, "@1[2]$3()", "null"},
    {pmSimpleExpression, "(@1 + 2) * #3 % 4 / 5", "( @1 + 2 ) * #3 % 4 / 5"},
    {pmSimpleExpression, "\"a b\" + 'c' + 1.5E2", "\"a b\" + 'c' + 1.5E2"},
    {pmSimpleExpression, "$2(3,$4())", "$2(3,$4())"},
    {pmSimpleExpression, "@1 == 2", "null"},
    {pmSimpleExpression, "@1 = 2", "null"},
    {pmSimpleExpression, "", "null"},
    {pmSimpleExpression, "()", "null"},
    {pmSimpleExpression, "@1 +", "null"},
    {pmSimpleExpression, "(@1", "null"},
    {pmSimpleExpression, "@1[2", "null"},
    {pmSimpleExpression, "$2", "null"},
    {pmSimpleExpression, "$2(", "null"},
    {pmSimpleExpression, "@1.5", "null"},
    {pmSimpleExpression, "5.@1", "5.@1"},
    {pmBoolTerm, "1 + 2 & 3", "1 + 2 & 3"},
    {pmAddTerm, "1 + 2 * 3", "1 + 2 * 3"},
    {pmAddTerm, "1 & 2", "null"},
    {pmMultTerm, "1 * 2 % 3", "1 * 2 % 3"},
    {pmMultTerm, "1 + 2", "null"},
    {pmArrayTerm, "@1[@2 + 1]", "@1[@2 + 1]"},
    {pmArrayTerm, "#4", "#4"},
    {pmArrayTerm, "@1 + 1", "null"},
    {pmPrimitiveTerm, "(5)", "( 5 )"},
    {pmPrimitiveTerm, "#1.@3", "#1.@3"},
    {pmPrimitiveTerm, "'x'", "'x'"},
    {pmPrimitiveTerm, "@1[1]", "null"},
    {pmCastTerm, "\\(\\(int\\) @1\\)", "\\(\\(int\\) @1\\)"},
    {pmCastTerm, "@1", "null"},
    {pmCastTerm, "\\(\\(int\\) @1\\)$2()", "null"},
    {pmConstant, "-5", "-5"},
    {pmConstant, "- 5", "-5"},
    {pmConstant, "'a'", "'a'"},
    {pmConstant, "\"s\"", "\"s\""},
    {pmConstant, "@1", "null"},
    {pmConstant, "(5)", "null"},
    {pmConstant, "--5", "null"},
    // Calls.
    {pmProcedureCall, "$3()", "$3()"},
    {pmProcedureCall, "$3( 1 , @2 )", "$3(1,@2)"},
    {pmProcedureCall, "$3()$4()", "null"},
    {pmProcedureCall, "#1$3()", "null"},
    {pmMethodCall, "#2 $3()", "#2$3()"},
    {pmMethodCall, "@1$2(3,4)", "@1$2(3,4)"},
    {pmMethodCall, "$3()", "null"},
    {pmMethodCall, "#2.@1$3(#4$5())", "#2.@1$3(#4$5())"},
    {pmMethodCall, "#2 . $3()", "null"},
};

} // namespace

TEST(Grammar, EachModeAcceptsExactlyItsKindAndPrintsItBack)
{
    for (const TModeCase& c : ModeCases)
        EXPECT_EQ(Printed(c.Mode, c.Text), c.Printed) << "mode " << c.Mode << " text: " << c.Text;
}

TEST(Grammar, PrintedTextParsesToTheSameTree)
{
    for (const TModeCase& c : ModeCases) {
        const std::string once = Printed(c.Mode, c.Text);
        if (once == "null")
            continue;
        EXPECT_EQ(Printed(c.Mode, once.c_str()), once) << "mode " << c.Mode << " text: " << c.Text;
    }
}

TEST(Grammar, ModesOutsideTheRangeAndMissingTextsGiveNoTreeOrTheEmptyText)
{
    EXPECT_EQ(ParseByteCode(33, "@1"), nullptr);
    EXPECT_EQ(ParseByteCode(55, "@1"), nullptr);
    EXPECT_EQ(ParseByteCode(pmSimpleExpression, nullptr), nullptr);
    auto empty = P_Parameters::Parse(static_cast<const char*>(nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetAlternative(), P_Parameters::Empty);
}

TEST(Grammar, OperatorsGroupFromTheLeftAtTheirLevels)
{
    // (1 - 2) - 3: the outer join's left side is itself a join.
    auto expression = P_SimpleExpression::Parse("1 - 2 - 3");
    ASSERT_NE(expression, nullptr);
    P_AddTerm* add = expression->GetOperands()->GetOperand();
    ASSERT_TRUE(add->IsJoined());
    EXPECT_EQ(add->GetOperator()->GetText(), "-");
    EXPECT_TRUE(add->GetLeft()->IsJoined());
    { std::string three; EXPECT_EQ(add->GetRight()->ToString(three), "3"); }

    // 1 + 2 * 3: the product is one operand of the sum.
    auto sum = P_SimpleExpression::Parse("1 + 2 * 3");
    ASSERT_NE(sum, nullptr);
    P_AddTerm* top = sum->GetOperands()->GetOperand();
    ASSERT_TRUE(top->IsJoined());
    EXPECT_TRUE(top->GetRight()->IsJoined());
    EXPECT_FALSE(top->GetLeft()->IsJoined());

    // c1 && c2 || c3 is (c1 && c2) || c3, and c1 || c2 && c3 is (c1 || c2) && c3.
    for (const char* text : {"@1==1 && @2==2 || @3==3", "@1==1 || @2==2 && @3==3"}) {
        auto condition = P_BooleanExpression::Parse(text);
        ASSERT_NE(condition, nullptr) << text;
        ASSERT_EQ(condition->GetAlternative(), P_BooleanExpression::Joined);
        EXPECT_EQ(condition->GetRight()->ToString(), "@3==3");
        EXPECT_EQ(condition->GetLeft()->GetAlternative(), P_BooleanExpression::Joined);
    }

    // @1.@2.@3 is (@1.@2).@3.
    auto member = P_SimpleExpression::Parse("@1.@2.@3");
    ASSERT_NE(member, nullptr);
    auto* outer = dynamic_cast<P_CompoundVariable*>(member->Unwrap());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetVariable()->GetId(), 3);
    EXPECT_EQ(outer->GetQualifier()->ToString(), "@1.@2");

    // A chain calls the later method on the earlier call's result.
    auto chain = P_MethodCall::Parse("@3$12()$4()");
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetCall()->GetId(), 4);
    EXPECT_EQ(chain->GetTarget()->GetAlternative(), P_PrimitiveTerm::MethodCall);
}
