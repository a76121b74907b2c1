// Java literal text: escaping, quoting and unquoting.
#include <gtest/gtest.h>

#include <string>

#include "language/displaytext.h"
#include "language/javaliteral.h"
#include "language/ptoken.h"

TEST(JavaLiteral, EscapesTheCharactersJavaEscapes)
{
    const std::pair<char, const char*> cases[] = {
        {'\b', "\\b"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\f', "\\f"}, {'\r', "\\r"},
        {'"', "\\\""}, {'\'', "\\'"}, {'\\', "\\\\"}, {'a', "a"},    {'\xe9', "\xe9"},
    };
    for (const auto& [c, escaped] : cases)
        EXPECT_EQ(EscapeJavaChar(c), escaped) << static_cast<int>(c);
    EXPECT_EQ(QuoteJavaChar('\''), "'\\''");
    EXPECT_EQ(QuoteJavaChar('x'), "'x'");
}

TEST(JavaLiteral, UnquotingResolvesOnlyQuotesAndBackslashes)
{
    const std::string quoted = QuoteJavaString("a\n\"b");
    EXPECT_EQ(quoted, "\"a\\n\\\"b\"");
    EXPECT_EQ(UnquoteJavaLiteral(quoted), "a\\n\"b");
    EXPECT_EQ(UnquoteJavaLiteral("'\\''"), "'");
    EXPECT_EQ(UnquoteJavaLiteral("\"a\\\\\\\"\""), "a\\\"");
    EXPECT_EQ(UnquoteJavaLiteral("\"x\\\""), "x\\"); // a lone trailing backslash stays
    // Texts that are not one quoted literal come back unchanged.
    for (const char* text : {"\"abc'", "'abc\"", "\"", "'", "", "abc", "5"})
        EXPECT_EQ(UnquoteJavaLiteral(text), text);
    EXPECT_EQ(UnquoteJavaLiteral("\"\""), "");
}

TEST(JavaLiteral, QuotedTextIsOneConstantOfTheTokenText)
{
    std::string every;
    for (int c = 1; c < 256; ++c)
        every += static_cast<char>(c);
    for (const std::string& text : {every, std::string("plain"), std::string("\\\"'"), std::string()}) {
        auto constant = P_Constant::Parse(QuoteJavaString(text));
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->GetConstantKind(), ckString);
        EXPECT_EQ(constant->GetText(), QuoteJavaString(text));
    }
    for (int c = 1; c < 256; ++c) {
        auto constant = P_Constant::Parse(QuoteJavaChar(static_cast<char>(c)));
        ASSERT_NE(constant, nullptr) << c;
        EXPECT_EQ(constant->GetConstantKind(), ckCharacter);
    }
    // Quotes and backslashes come back as they were.
    EXPECT_EQ(UnquoteJavaLiteral(QuoteJavaString("say \"\\\" '")), "say \"\\\" '");
}
