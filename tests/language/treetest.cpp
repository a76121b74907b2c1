// The parse trees: token lists, unwrapping, argument access, statements,
// parenthesised argument lists and the references a tree names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "language/parsebytecode.h"
#include "language/pstatement.h"

namespace {

std::vector<std::string> Texts(const P_TokenVector& tokens)
{
    std::vector<std::string> texts;
    for (const P_Token* token : tokens)
        texts.push_back(token->ToString());
    return texts;
}

template <class T>
std::vector<std::string> Texts(const std::vector<T*>& nodes)
{
    std::vector<std::string> texts;
    for (const T* node : nodes)
        texts.push_back(node->ToString());
    return texts;
}

using TTexts = std::vector<std::string>;

} // namespace

TEST(ParseTree, ExpressionTokenListsAreTheLeavesWithOperatorsAndBrackets)
{
    auto expression = P_SimpleExpression::Parse("(@1 + 2) * #3");
    ASSERT_NE(expression, nullptr);
    const P_TokenVector& tokens = expression->GetTokens();
    EXPECT_EQ(Texts(tokens), (TTexts{"(", "@1", "+", "2", ")", "*", "#3"}));
    EXPECT_EQ(tokens[0]->Kind(), tkOperator);
    EXPECT_EQ(tokens[1]->Kind(), tkVariable);
    EXPECT_EQ(tokens[3]->Kind(), tkConstant);

    // Leaves stay whole: member accesses, indexed elements, casts and calls.
    auto leaves = P_SimpleExpression::Parse("#1.@2 + @3[4] - \\(\\(int\\) @5\\) & $6(7) | @8$9()");
    ASSERT_NE(leaves, nullptr);
    const P_TokenVector& list = leaves->GetTokens();
    EXPECT_EQ(Texts(list), (TTexts{"#1.@2", "+", "@3[4]", "-", "\\(\\(int\\) @5\\)", "&", "$6(7)", "|", "@8$9()"}));
    const std::vector<int> kinds = {tkCompoundVariable, tkOperator, tkArrayTerm, tkOperator, tkCastTerm,
                                    tkOperator,         tkProcedureCall, tkOperator, tkMethodCall};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(list[i]->Kind(), kinds[i]) << i;

    // Asked twice, the list is the same list.
    EXPECT_EQ(&leaves->GetTokens(), &list);
}

TEST(ParseTree, ConditionTokenListsKeepEachComparisonWhole)
{
    auto condition = P_BooleanExpression::Parse("@1==2 && @3<4");
    ASSERT_NE(condition, nullptr);
    const P_TokenVector& tokens = condition->GetTokens();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0]->Kind(), tkSimpleBooleanExpression);
    EXPECT_EQ(tokens[1]->ToString(), "&&");
    EXPECT_EQ(tokens[2]->ToString(), "@3<4");

    auto grouped = P_BooleanExpression::Parse("(@1==2) || (@3<4 && @5>6)");
    ASSERT_NE(grouped, nullptr);
    EXPECT_EQ(Texts(grouped->GetTokens()), (TTexts{"(", "@1==2", ")", "||", "(", "@3<4", "&&", "@5>6", ")"}));

    // A comparison lists its two sides whole and its operator.
    auto* comparison = dynamic_cast<P_SimpleBooleanExpression*>(tokens[0]);
    ASSERT_NE(comparison, nullptr);
    EXPECT_EQ(Texts(comparison->GetTokens()), (TTexts{"@1", "==", "2"}));
    EXPECT_EQ(comparison->GetTokens()[0]->Kind(), tkSimpleExpression);
}

TEST(ParseTree, UnwrapGivesTheInnermostWrappedNode)
{
    struct TCase {
        const char* Text;
        int Kind;
    };
    const std::vector<TCase> cases = {
        {"@3", tkVariable},          {"#1.@3", tkCompoundVariable}, {"(@3)", tkPrimitiveTerm},
        {"@1[2]", tkArrayTerm},      {"$2()", tkProcedureCall},     {"@1$2()", tkMethodCall},
        {"5", tkConstant},           {"@1 + 1", tkSimpleExpression}, {"\\(\\(int\\) @1\\)", tkCastTerm},
    };
    for (const TCase& c : cases) {
        auto expression = P_SimpleExpression::Parse(c.Text);
        ASSERT_NE(expression, nullptr) << c.Text;
        P_Token* inner = expression->Unwrap();
        EXPECT_EQ(inner->Kind(), c.Kind) << c.Text;
        EXPECT_EQ(inner->ToString(), c.Kind == tkPrimitiveTerm ? "( @3 )" : std::string(c.Text)) << c.Text;
    }
    auto expression = P_SimpleExpression::Parse("@1 + 1");
    EXPECT_EQ(expression->Unwrap(), expression.get());
    EXPECT_EQ(expression->GetOperands()->Unwrap(), nullptr);
}

TEST(ParseTree, GetParameterCountsArgumentsFromZero)
{
    auto arguments = P_Parameters::Parse("1,@2,3 + 4");
    ASSERT_NE(arguments, nullptr);
    EXPECT_EQ(arguments->GetCount(), 3);
    EXPECT_EQ(arguments->GetParameter(0)->ToString(), "1");
    EXPECT_EQ(arguments->GetParameter(1)->ToString(), "@2");
    EXPECT_EQ(arguments->GetParameter(2)->ToString(), "3 + 4");
    EXPECT_EQ(arguments->GetParameter(3), nullptr);
    EXPECT_EQ(arguments->GetParameter(-1), nullptr);
    // The list nests to the right: 1 then the rest 2, 3 + 4.
    EXPECT_EQ(arguments->GetList()->GetRest()->ToString(), "@2,3 + 4");

    auto none = P_Parameters::Parse("");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
    EXPECT_EQ(none->GetParameter(0), nullptr);
    EXPECT_EQ(none->GetParameter(-1), nullptr);
}

TEST(ParseTree, StatementsGiveTheirPartsAndTokens)
{
    auto loop = P_ForStatement::Parse("@1=0;@1<10;@1=@1+1");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->ToString(), "@1=0;@1<10;@1=@1 + 1");
    EXPECT_EQ(Texts(loop->GetTokens()), (TTexts{"@1=0", ";", "@1<10", ";", "@1=@1 + 1"}));
    EXPECT_EQ(loop->GetCondition()->ToString(), "@1<10");

    auto assignment = P_AssignmentStatement::Parse("(@2[@1]=@3 + 1)");
    ASSERT_NE(assignment, nullptr);
    EXPECT_EQ(assignment->GetTarget()->ToString(), "@2[@1]");
    EXPECT_EQ(assignment->GetTarget()->GetAlternative(), P_ArrayTerm::Indexed);
    EXPECT_EQ(assignment->GetValue()->ToString(), "@3 + 1");
    EXPECT_EQ(Texts(assignment->GetTokens()), (TTexts{"(", "@2[@1]=@3 + 1", ")"}));
    // The assignment lists target, "=" and value.
    EXPECT_EQ(Texts(assignment->GetAssignment()->GetTokens()), (TTexts{"@2[@1]", "=", "@3 + 1"}));

    auto subject = P_SwitchStatement::Parse("(#4)");
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->GetSubject()->GetScope(), vsUnit);
    EXPECT_EQ(subject->GetSubject()->GetId(), 4);
    EXPECT_EQ(Texts(subject->GetTokens()), (TTexts{"(", "#4", ")"}));

    auto value = P_CaseStatement::Parse("(5)");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetValue()->ToString(), "5");
    EXPECT_EQ(Texts(value->GetTokens()), (TTexts{"(", "5", ")"}));
}

TEST(ParseTree, CallParsesABracketedArgumentList)
{
    struct TCase {
        const char* Text;
        int Count; // -1: no call
    };
    const std::vector<TCase> cases = {
        {"", -1}, {"(", -1}, {")", -1}, {"()", 0}, {" (1, 2) \t\n", 2}, {"(1)(2)", -1}, {"(1,)", -1}, {"x()", -1},
        {"(\\(\\(byte\\) 5\\), \"a\")", 2},
    };
    for (const TCase& c : cases) {
        auto call = P_Call::Parse(c.Text);
        if (c.Count < 0) {
            EXPECT_EQ(call, nullptr) << c.Text;
            continue;
        }
        ASSERT_NE(call, nullptr) << c.Text;
        EXPECT_EQ(call->GetArguments()->GetCount(), c.Count) << c.Text;
        EXPECT_EQ(call->Kind(), tkCall);
        EXPECT_EQ(call->Unwrap(), call.get());
    }
    EXPECT_EQ(P_Call::Parse(" (1, 2) ")->ToString(), "(1,2)");
}

TEST(ParseTree, CollectReferencesFindsUsesInOrderWithDuplicates)
{
    auto assignment = P_AssignmentStatement::Parse("(#1.@2=#3 $5(@4))");
    ASSERT_NE(assignment, nullptr);
    P_References found;
    assignment->CollectReferences(found);
    EXPECT_EQ(Texts(found.Variables), (TTexts{"#1.@2", "#1", "#3", "@4"}));
    EXPECT_EQ(Texts(found.MethodCalls), (TTexts{"#3$5(@4)"}));
    EXPECT_TRUE(found.ProcedureCalls.empty());

    auto condition = P_BooleanExpression::Parse("@1==$2(@1)");
    ASSERT_NE(condition, nullptr);
    P_References uses;
    condition->CollectReferences(uses);
    EXPECT_EQ(Texts(uses.Variables), (TTexts{"@1", "@1"}));
    EXPECT_EQ(Texts(uses.ProcedureCalls), (TTexts{"$2(@1)"}));

    auto loop = P_ForStatement::Parse("@1=\\(\\(int\\) #2\\);(@1<#3[@4]);@1=@1+$5()");
    ASSERT_NE(loop, nullptr);
    P_References inLoop;
    loop->CollectReferences(inLoop);
    EXPECT_EQ(Texts(inLoop.Variables), (TTexts{"@1", "#2", "@1", "#3", "@4", "@1", "@1"}));
    EXPECT_EQ(Texts(inLoop.ProcedureCalls), (TTexts{"$5()"}));

    // The pointers lead into the tree itself.
    ASSERT_EQ(found.Variables.size(), 4u);
    EXPECT_EQ(found.Variables[0], assignment->GetTarget()->Unwrap());
}

TEST(ParseTree, HandMadeOperatorsAndCastsPrintAndFreeWithTheirOwners)
{
    auto operand = P_PrimitiveTerm::Parse("5");
    ASSERT_NE(operand, nullptr);
    auto cast = std::make_unique<P_CastTerm>("byte", std::move(operand));
    EXPECT_EQ(cast->ToString(), "\\(\\(byte\\) 5\\)");
    EXPECT_EQ(cast->GetTokens().size(), 1u);
    P_Operator plus("+");
    EXPECT_EQ(plus.ToString(), "+");
    EXPECT_EQ(plus.Kind(), tkOperator);
    auto term = std::make_unique<P_PrimitiveTerm>(std::move(cast));
    EXPECT_EQ(term->Unwrap()->Kind(), tkCastTerm);
}

// Nodes freed on another thread than the one that made them serve later
// trees of any size there.
TEST(ParseTree, TreesMayBeFreedOnAnotherThread)
{
    const std::vector<std::string> texts = {"(@1=@2+#3*(4-@5))", "(@2[@1]=@3 + 1)", "(#1.@2=#3 $5(@4))"};
    std::vector<std::string> printed;
    for (const std::string& text : texts) {
        const auto tree = P_AssignmentStatement::Parse(text.c_str());
        ASSERT_NE(tree, nullptr) << text;
        printed.push_back(tree->ToString());
    }
    std::vector<std::unique_ptr<P_AssignmentStatement>> made;
    std::thread maker([&] {
        for (int i = 0; i < 300; ++i)
            made.push_back(P_AssignmentStatement::Parse(texts[i % texts.size()].c_str()));
    });
    maker.join();
    for (const auto& tree : made)
        ASSERT_NE(tree, nullptr);
    made.clear();
    for (int i = 0; i < 900; ++i) {
        const auto tree = P_AssignmentStatement::Parse(texts[i % texts.size()].c_str());
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(tree->ToString(), printed[i % texts.size()]);
    }
}
