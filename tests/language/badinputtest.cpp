// Any text gives a tree or null: random bytes, random token soups, deep
// nesting and very long texts never crash, hang or recurse without bound;
// random sentences of the grammar parse and print back to themselves.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "language/displaytext.h"
#include "language/parsebytecode.h"
#include "language/pstatement.h"
#include "language/scanner.h"

namespace {

// Parses the text in every mode and walks whatever comes back. A tree
// prints a token text that parses again in its mode to a tree that prints
// the same; a text that does not print so is added to wrong.
int ParseInEveryMode(const std::string& text, std::vector<std::string>& wrong)
{
    int trees = 0;
    for (int mode = pmForStatement; mode <= pmMethodCall; ++mode) {
        std::unique_ptr<P_Node> node = ParseByteCode(mode, text.c_str());
        if (!node)
            continue;
        ++trees;
        if (auto* token = dynamic_cast<P_Token*>(node.get())) {
            const std::string printed = token->ToString();
            token->Unwrap();
            TokenToDisplayText(token, nullptr, nullptr);
            GetExpressionType(token, nullptr, nullptr);
            const std::unique_ptr<P_Node> again = ParseByteCode(mode, printed.c_str());
            const auto* reread = dynamic_cast<const P_Token*>(again.get());
            if (!reread || reread->ToString() != printed)
                wrong.push_back(std::to_string(mode) + ": " + text + " -> " + printed);
        }
        if (auto* list = dynamic_cast<P_TokenList*>(node.get()))
            TokenListToDisplayText(list, nullptr, nullptr);
    }
    return trees;
}

const std::vector<std::string> Vocabulary = {
    "@1", "#2", "$3", "(", ")", "\\(", "\\)", ",", ".", ";", "&&", "||", "==", "!=", "<", "<=", ">", ">=", "=",
    "&",  "|",  "+",  "-", "%", "*", "/",  "[",  "]", "int", "java", "5", "1.5E3", "'c'", "\"s\"", " ", "\n", "?",
};

class TSentence {
public:
    explicit TSentence(unsigned seed) : Random(seed) {}

    std::string Expression(int depth)
    {
        std::string text = Term(depth);
        const int more = Pick(3);
        static const char* const ops[] = {" + ", "-", " * ", "/", " % ", " & ", "|"};
        for (int i = 0; i < more; ++i)
            text += ops[Pick(7)] + Term(depth);
        return text;
    }

    std::string Condition(int depth)
    {
        static const char* const ops[] = {"==", "!=", "<", "<=", ">", ">="};
        std::string text = Pick(3) == 0 && depth > 0 ? "(" + Condition(depth - 1) + ")"
                                                      : Expression(depth) + ops[Pick(6)] + Expression(depth);
        if (Pick(3) == 0)
            text += std::string(Pick(2) ? "&&" : "||") + Condition(depth > 0 ? depth - 1 : 0);
        return text;
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Random); }

    std::string Term(int depth)
    {
        std::string text = Primitive(depth);
        if (depth > 0 && Pick(4) == 0)
            text += "[" + Expression(depth - 1) + "]";
        return text;
    }

    std::string Primitive(int depth)
    {
        const int choice = depth > 0 ? Pick(9) : Pick(4);
        std::string text;
        switch (choice) {
        case 0:
            text = "@" + std::to_string(Pick(20));
            break;
        case 1:
            text = "#" + std::to_string(Pick(20));
            break;
        case 2:
            text = std::to_string(Pick(1000)) + (Pick(2) ? ".25" : "");
            break;
        case 3:
            text = Pick(2) ? "'x'" : "-7";
            break;
        case 4:
            text = "( " + Expression(depth - 1) + " )";
            break;
        case 5:
            text = "\\(\\(java.lang.Object\\) " + Primitive(depth - 1) + "\\)";
            break;
        case 6:
            text = "$" + std::to_string(Pick(9)) + "(" + Arguments(depth - 1) + ")";
            break;
        case 7:
            text = Primitive(depth - 1) + "$" + std::to_string(Pick(9)) + "(" + Arguments(depth - 1) + ")";
            break;
        default:
            text = Primitive(depth - 1) + "." + (Pick(2) ? "@" : "#") + std::to_string(Pick(9));
            break;
        }
        return text;
    }

    std::string Arguments(int depth)
    {
        std::string text;
        const int n = Pick(3);
        for (int i = 0; i < n; ++i)
            text += (i ? "," : "") + Expression(depth);
        return text;
    }

    std::mt19937 Random;
};

} // namespace

TEST(BadInput, RandomBytesAndTokenSoupsGiveATreeOrNull)
{
    std::mt19937 random(8);
    std::vector<std::string> wrong;
    int soupTrees = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes(std::uniform_int_distribution<int>(0, 60)(random), '\0');
        for (char& c : bytes)
            c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
        ParseInEveryMode(bytes, wrong);

        std::string soup;
        const int n = std::uniform_int_distribution<int>(0, 25)(random);
        for (int i = 0; i < n; ++i)
            soup += Vocabulary[std::uniform_int_distribution<std::size_t>(0, Vocabulary.size() - 1)(random)];
        soupTrees += ParseInEveryMode(soup, wrong);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " trees print a text of another tree, the first: " << wrong.front();
    // The soups reach the trees' printing, not only the parsers' refusals.
    EXPECT_GT(soupTrees, 0);
}

TEST(BadInput, RandomSentencesParseAndPrintBackToThemselves)
{
    TSentence sentence(45);
    for (int round = 0; round < 400; ++round) {
        const std::string expression = sentence.Expression(3);
        auto tree = P_SimpleExpression::Parse(expression);
        ASSERT_NE(tree, nullptr) << expression;
        const std::string printed = tree->ToString();
        auto again = P_SimpleExpression::Parse(printed);
        ASSERT_NE(again, nullptr) << printed;
        EXPECT_EQ(again->ToString(), printed) << expression;

        const std::string condition = sentence.Condition(3);
        auto test = P_BooleanExpression::Parse(condition);
        ASSERT_NE(test, nullptr) << condition;
        const std::string shown = test->ToString();
        auto reread = P_BooleanExpression::Parse(shown);
        ASSERT_NE(reread, nullptr) << shown;
        EXPECT_EQ(reread->ToString(), shown) << condition;
        // A condition is never an expression, and an expression never a condition.
        EXPECT_EQ(P_SimpleExpression::Parse(condition), nullptr) << condition;
        EXPECT_EQ(P_BooleanExpression::Parse(expression), nullptr) << expression;
    }
}

TEST(BadInput, NestingDeeperThanTheBoundGivesNullAndShallowerParses)
{
    auto nested = [](int levels, const char* open, const char* inner, const char* close) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += close;
        return text;
    };
    // Each bracket pair costs the tree a handful of levels.
    EXPECT_NE(P_SimpleExpression::Parse(nested(50, "(", "@1", ")")), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(nested(MaxParseDepth, "(", "@1", ")")), nullptr);
    EXPECT_NE(P_BooleanExpression::Parse(nested(50, "(", "@1==1", ")")), nullptr);
    EXPECT_EQ(P_BooleanExpression::Parse(nested(MaxParseDepth, "(", "@1==1", ")")), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(nested(MaxParseDepth, "\\(\\(int\\) ", "@1", "\\)")), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(nested(MaxParseDepth, "$1(", "@1", ")")), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(nested(MaxParseDepth, "@1[", "1", "]")), nullptr);

    // Unbalanced and endless openings.
    EXPECT_EQ(P_SimpleExpression::Parse(std::string(200000, '(')), nullptr);
    std::string openings(200000, '(');
    openings += "@1==1";
    EXPECT_EQ(P_BooleanExpression::Parse(openings), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(std::string(100000, ')')), nullptr);
}

TEST(BadInput, HundredThousandTokenTextsEndInNullQuickly)
{
    auto repeat = [](const std::string& head, const std::string& piece, int n) {
        std::string text = head;
        for (int i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    const int n = 50000; // two tokens a piece
    EXPECT_EQ(P_SimpleExpression::Parse(repeat("1", "+1", n)), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(repeat("#1", ".@1", n)), nullptr);
    EXPECT_EQ(P_SimpleExpression::Parse(repeat("@1", "$1()", n / 2)), nullptr);
    EXPECT_EQ(P_Parameters::Parse(repeat("1", ",1", n)), nullptr);
    EXPECT_EQ(P_BooleanExpression::Parse(repeat("@1==1", "&&@1==1", n / 2)), nullptr);
    std::vector<std::string> wrong;
    ParseInEveryMode(repeat("", "@1 ", 2 * n), wrong);
    ParseInEveryMode(repeat("", "(@1) == ", n), wrong);
    EXPECT_TRUE(wrong.empty());

    // Chains within the bound parse and print whole.
    const std::string sum = repeat("1", " + 1", 200);
    auto tree = P_SimpleExpression::Parse(sum);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->ToString(), sum);
    EXPECT_EQ(tree->GetTokens().size(), 401u);
}
