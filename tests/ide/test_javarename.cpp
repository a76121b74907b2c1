// A control's rename in inline Java: only the name itself, as the code
// editor's Java lexer finds it, takes the new name.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/engine/syntaxmemoparser.h"
#include "editor/javatables/javatables.h"
#include "ide/javarename.h"

namespace {

class TJavaRenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterJavaParserResource();
        Parser.SetName("JavaParser");
        ASSERT_TRUE(Parser.LoadFromResource(JavaParserResource));
    }

    TSyntaxMemoParser Parser{nullptr};
};

TEST_F(TJavaRenameTest, OnlyTheNameStandingAsItsOwnIsRenamed)
{
    const struct {
        const char* Text;
        const char* Renamed;
    } cases[] = {
        {"_label1.setText(\"x\");", "_sum.setText(\"x\");"},
        {"f(_label1,_label1);", "f(_sum,_sum);"},
        // A quote inside a character literal opens no string.
        {"char q = '\"'; _label1.setText(\"a\");", "char q = '\"'; _sum.setText(\"a\");"},
        // An escaped quote does not close the string.
        {"s = \"say \\\"_label1\\\" now\"; _label1.x();", "s = \"say \\\"_label1\\\" now\"; _sum.x();"},
        {"_label1$x = 1; x$_label1 = 2;", "_label1$x = 1; x$_label1 = 2;"},
        {"_label1x = x_label1;", "_label1x = x_label1;"},
        {"other._label1.x(); other . _label1 = 1;", "other._label1.x(); other . _label1 = 1;"},
        {"this._label1.x();", "this._sum.x();"},
        {"_label1.x(); // _label1", "_sum.x(); // _label1"},
        {"/* _label1\n _label1 */ _label1.x();", "/* _label1\n _label1 */ _sum.x();"},
        {"s = \"\"\"\n  _label1\n  \"\"\";\n_label1.x();", "s = \"\"\"\n  _label1\n  \"\"\";\n_sum.x();"},
        {"a(_label1);\nb(_label1);", "a(_sum);\nb(_sum);"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(RenameJavaName(Parser, c.Text, "_label1", "_sum"), std::optional<std::string>(c.Renamed));
    }
}

// The editor's store keeps a carriage return and line feed as one
// character, so the lexer's places are not the text's: nothing is renamed
// at a wrong place, and the caller hears that nothing was.
TEST_F(TJavaRenameTest, ATextTheLexerCannotPlaceIsNotRenamed)
{
    for (const char* text : {"a(_label1);\r\nb(_label1);", "_label1.x();\n\r_label1.y();"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RenameJavaName(Parser, text, "_label1", "_sum"), std::nullopt);
    }
    // A line break of one character keeps the places.
    EXPECT_EQ(RenameJavaName(Parser, "a(_label1);\rb(_label1);", "_label1", "_sum"),
              std::optional<std::string>("a(_sum);\rb(_sum);"));
}

} // namespace

// The uses a removal names: the lines where the name stands as its own,
// as the rename would change them; a text the lexer cannot place is no
// answer at all, never "unused".
TEST_F(TJavaRenameTest, TheLinesThatNameTheNameAreFoundAsTheRenameFindsThem)
{
    using TLines = std::vector<int>;
    const struct {
        const char* Text;
        TLines Lines;
    } cases[] = {
        {"VDForm_Greeter_0 second = new VDForm_Greeter_0();", {1}},
        {"int a;\nx = new VDForm_Greeter_0();\nint b;\nVDForm_Greeter_0 c = null;", {2, 4}},
        {"s = \"VDForm_Greeter_0\"; // VDForm_Greeter_0\n/* VDForm_Greeter_0 */", {}},
        {"other.VDForm_Greeter_0 = 1; VDForm_Greeter_0x = 2; x$VDForm_Greeter_0 = 3;", {}},
        {"this.VDForm_Greeter_0.show();", {1}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(JavaNameLines(Parser, c.Text, std::string("VDForm_Greeter_0")), std::optional<TLines>(c.Lines));
    }
    EXPECT_EQ(JavaNameLines(Parser, "a(VDForm_Greeter_0);\r\nb();", std::string("VDForm_Greeter_0")), std::nullopt);
}

// A call with a number of arguments: what still passes a value for a
// parameter removed. Commas inside strings, nested calls, brackets and
// lambdas are no arguments of its own; where a "<" leaves it open whether
// a comma parts type arguments, no count is claimed.
TEST_F(TJavaRenameTest, ACallIsFoundByItsNumberOfArguments)
{
    using TLines = std::vector<int>;
    const auto call = [](int arguments, std::vector<std::string> objects = {}) {
        TJavaNameQuery query("greet", std::move(objects), {});
        query.Arguments = arguments;
        return query;
    };
    const struct {
        const char* Text;
        int Arguments;
        TLines Lines;
    } cases[] = {
        {"greet();", 0, {1}},
        {"greet();", 1, {}},
        {"greet(\"a, b\");\ngreet('(', 2);", 1, {1}},
        {"greet(\"a, b\");\ngreet('(', 2);", 2, {2}},
        {"greet(f(1, 2), x[1, 2]);", 2, {1}},
        {"greet((a), b -> { f(1, 2); return 3; });", 2, {1}},
        {"greet /* ( */ (1) // greet(1, 2)\n;", 1, {1}},
        {"greet(1) + greet(1, 2)", 2, {1}},
        {"int greet = 1; x = greet;", 0, {}},
        {"other.greet(1);", 1, {}},
        {"greet(new HashMap<String, Integer>());", 1, {}},
        {"greet(new HashMap<String, Integer>());", 2, {}},
        {"greet(1,", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " with " + std::to_string(c.Arguments));
        EXPECT_EQ(JavaNameLines(Parser, c.Text, call(c.Arguments)), std::optional<TLines>(c.Lines));
    }
    const char* members = "Helper h = new Helper();\nh.greet(1);\nh.greet();\ngreet(1);";
    EXPECT_EQ(JavaNameLines(Parser, members, call(1, {"h"})), std::optional<TLines>(TLines{2}));
    EXPECT_EQ(JavaNameLines(Parser, members, call(0, {"h"})), std::optional<TLines>(TLines{3}));
    EXPECT_EQ(JavaNameLines(Parser, members, call(1)), std::optional<TLines>(TLines{4}));
}
