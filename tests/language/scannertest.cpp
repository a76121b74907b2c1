// The token text's lexical form: longest match, skipped characters, values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "language/parsearena.h"
#include "language/scanner.h"

namespace {

using TTokens = std::vector<std::pair<int, std::string>>;

// Every token after the start token, with its value where it has one.
TTokens Scan(const std::string& text)
{
    ParseArena arena;
    TTokenScanner scanner(pmSimpleExpression, text.c_str(), arena);
    EXPECT_EQ(scanner.Next(), 301);
    TTokens tokens;
    for (int code = scanner.Next(); code != tokEnd; code = scanner.Next()) {
        const bool valued = code == tokLocalRef || code == tokUnitRef || code == tokProcedureRef ||
                            code == tokIdentifier || code == tokString || code == tokNumber || code == tokChar;
        tokens.emplace_back(code, valued ? scanner.GetValue() : "");
    }
    EXPECT_EQ(scanner.Next(), tokEnd) << "the end repeats";
    return tokens;
}

struct TScanCase {
    const char* Text;
    TTokens Expected;
};

} // namespace

TEST(TokenScanner, CutsTextsAsTheLexicalRulesSay)
{
    const std::vector<TScanCase> cases = {
        {"", {}},
        {"@12abc", {{tokLocalRef, "12"}, {tokIdentifier, "abc"}}},
        {"@ 12", {{tokNumber, "12"}}},
        {"#7 $30", {{tokUnitRef, "7"}, {tokProcedureRef, "30"}}},
        {"1.5E-3", {{tokNumber, "1.5E-3"}}},
        {"1e5", {{tokNumber, "1"}, {tokIdentifier, "e5"}}},
        {"1E", {{tokNumber, "1"}, {tokIdentifier, "E"}}},
        {"1E+", {{tokNumber, "1"}, {tokIdentifier, "E"}, {tokPlus, ""}}},
        {"1.", {{tokNumber, "1"}, {tokDot, ""}}},
        {"1.x", {{tokNumber, "1"}, {tokDot, ""}, {tokIdentifier, "x"}}},
        {"12E4.5", {{tokNumber, "12E4"}, {tokDot, ""}, {tokNumber, "5"}}},
        {"-5", {{tokMinus, ""}, {tokNumber, "5"}}},
        {"\"a\\\"b\"", {{tokString, "\"a\\\"b\""}}},
        {"\"ab", {{tokIdentifier, "ab"}}},
        {"\"a\nb\"", {{tokIdentifier, "a"}, {tokIdentifier, "b"}}},
        {"'\\''", {{tokChar, "'\\''"}}},
        {"'ab'", {{tokIdentifier, "ab"}}},
        {"''", {}},
        {"'\\n' '\"'", {{tokChar, "'\\n'"}, {tokChar, "'\"'"}}},
        {"\\(\\(int\\) @1\\)",
         {{tokCastOpen, ""},
          {tokCastOpen, ""},
          {tokIdentifier, "int"},
          {tokCastClose, ""},
          {tokLocalRef, "1"},
          {tokCastClose, ""}}},
        {"@1\n<=\r\n#2", {{tokLocalRef, "1"}, {tokLessEqual, ""}, {tokUnitRef, "2"}}},
        {"? ~ { } : ^ ` \x7f\xe9 !", {}},
        {"a!=b", {{tokIdentifier, "a"}, {tokNotEqual, ""}, {tokIdentifier, "b"}}},
        {"&&&|||===", {{tokAndAnd, ""}, {tokAnd, ""}, {tokOrOr, ""}, {tokOr, ""}, {tokEqual, ""}, {tokAssign, ""}}},
        {"\\x\\", {{tokIdentifier, "x"}}},
        {";(),.[]<>%*/+-",
         {{tokSemicolon, ""},
          {tokLParen, ""},
          {tokRParen, ""},
          {tokComma, ""},
          {tokDot, ""},
          {tokLBracket, ""},
          {tokRBracket, ""},
          {tokLess, ""},
          {tokGreater, ""},
          {tokPercent, ""},
          {tokStar, ""},
          {tokSlash, ""},
          {tokPlus, ""},
          {tokMinus, ""}}},
        {"_a1 B_2", {{tokIdentifier, "_a1"}, {tokIdentifier, "B_2"}}},
        // A unicode escape is one character where Java reads one.
        {"'\\u03A9' '\\uuuu03a9'", {{tokChar, "'\\u03A9'"}, {tokChar, "'\\uuuu03a9'"}}},
        {"\"\\\\u0041\"", {{tokString, "\"\\\\u0041\""}}},
        {"'\\\\u0041'", {{tokIdentifier, "u0041"}}},
        {"'\\\\\\u03A9'", {{tokIdentifier, "u03A9"}}},
        {"'\\u03G9'", {{tokIdentifier, "u03G9"}}},
    };
    for (const TScanCase& c : cases)
        EXPECT_EQ(Scan(c.Text), c.Expected) << "text: " << c.Text;
}

TEST(TokenScanner, StartTokenFollowsTheModeAndTextStopsAtItsFirstNul)
{
    for (int mode = pmForStatement; mode <= pmMethodCall; ++mode) {
        SetParseInput(mode, "@1");
        EXPECT_EQ(NextToken(), 289 + mode - 33);
        EXPECT_EQ(NextToken(), tokLocalRef);
        EXPECT_STREQ(GetTokenValue(), "1");
        EXPECT_EQ(NextToken(), tokEnd);
        EXPECT_EQ(NextToken(), tokEnd);
    }
    const char text[] = {'#', '4', '\0', '@', '5', '\0'};
    SetParseInput(pmVariable, text);
    EXPECT_EQ(NextToken(), 296);
    EXPECT_EQ(NextToken(), tokUnitRef);
    EXPECT_EQ(NextToken(), tokEnd);

    // A new input drops what was left of the last one.
    SetParseInput(pmVariable, "@1 @2 @3");
    NextToken();
    NextToken();
    SetParseInput(pmConstant, "7");
    EXPECT_EQ(NextToken(), 308);
    EXPECT_EQ(NextToken(), tokNumber);
    EXPECT_STREQ(GetTokenValue(), "7");
    EXPECT_EQ(NextToken(), tokEnd);
}

TEST(TokenScanner, LongTokensAreReadWhole)
{
    const std::string digits(100000, '7');
    const std::string string = "\"" + std::string(50000, 'x') + "\\\"" + "\"";
    const TTokens tokens = Scan("@" + digits + " " + string);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], std::make_pair(static_cast<int>(tokLocalRef), digits));
    EXPECT_EQ(tokens[1], std::make_pair(static_cast<int>(tokString), string));
}

TEST(ParseArenaTest, ServesSmallRequestsFromOneChunkAndLargeOnesFromTheirOwn)
{
    ParseArena arena;
    char* a = static_cast<char*>(arena.Allocate(16));
    char* b = static_cast<char*>(arena.Allocate(16));
    EXPECT_EQ(arena.GetChunkCount(), 1u);
    EXPECT_GE(b - a, 16);
    char* big = static_cast<char*>(arena.Allocate(5000));
    big[4999] = 'x'; // the whole request is usable
    EXPECT_EQ(arena.GetChunkCount(), 2u);
    EXPECT_STREQ(arena.CopyText("abc", 2), "ab");
    arena.ReleaseAll();
    EXPECT_EQ(arena.GetChunkCount(), 0u);
    EXPECT_NE(arena.Allocate(8), nullptr);
}
