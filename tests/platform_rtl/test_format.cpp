#include <gtest/gtest.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"

namespace {

TEST(Format, CasesOfTheClassLibraryRules)
{
    struct Case {
        std::string format;
        std::vector<TVarRec> args;
        std::string expected;
    };
    const Case cases[] = {
        {"Failed to create key\\nError Code: %d", {5}, "Failed to create key\\nError Code: 5"},
        {"String resource not found: %s", {"STR"}, "String resource not found: STR"},
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.3d", {7}, "007"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%.2f", {3.14159}, "3.14"},
        {"%n", {1234567.5}, "1,234,567.50"},
        {"%n", {-1234.0}, "-1,234.00"},
        {"%.2s", {"abcdef"}, "ab"},
        {"100%%", {}, "100%"},
        {"%*d", {4, 1}, "   1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args.data(), static_cast<int>(c.args.size())), c.expected) << c.format;
}

TEST(Format, MismatchRaisesConvertError)
{
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s", {3}), EConvertError);
    EXPECT_THROW(Format("%d %d", {3}), EConvertError);
    EXPECT_THROW(Format("%", {3}), EConvertError);
    EXPECT_THROW(Format("%q", {3}), EConvertError);
}

TEST(SysUtils, Latin1CaseMappingAndComparison)
{
    EXPECT_EQ(AnsiUpperCase("abc\xE9\xFF\xF7"), "ABC\xC9\xFF\xF7");
    EXPECT_EQ(AnsiLowerCase("ABC\xC9\xD7"), "abc\xE9\xD7");
    EXPECT_EQ(UpperCase("abc\xE9"), "ABC\xE9");
    EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    EXPECT_LT(AnsiCompareText("ab", "abc"), 0);
    EXPECT_GT(AnsiCompareStr("b", "B"), 0);
}

TEST(SysUtils, Int64Texts)
{
    struct Case {
        std::string text;
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"9223372036854775807", true, INT64_MAX},   {"-9223372036854775808", true, INT64_MIN},
        {"9223372036854775808", false, 0},          {"18446744073709551616", false, 0},
        {"$FFFFFFFFFFFFFFFF", true, -1},            {"0x10000000000000000", false, 0},
        {" +4294967296", true, 4294967296LL},       {"$", false, 0},
        {"1.5", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t v = 0;
        EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(SysUtils, IntegerTexts)
{
    struct Case {
        std::string text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"12", true, 12},       {"  -12", true, -12},  {"$1F", true, 31},
        {"0x1f", true, 31},     {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},              {"2147483648", false, 0},
        {"$FFFFFFFF", true, -1}, {"", false, 0},       {"12a", false, 0},
        {"-", false, 0},        {"12 ", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    try {
        StrToInt("x1");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
    }
}

TEST(SysUtils, Utf8BoundaryRoundTrip)
{
    const std::string latin1 = "Caf\xE9 \xFF";
    EXPECT_EQ(Latin1ToUtf8(latin1), "Caf\xC3\xA9 \xC3\xBF");
    EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(latin1)), latin1);
    EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC"), "?");  // euro sign has no Latin-1 form
    EXPECT_EQ(Utf8ToLatin1("a\xC3"), "a?");        // truncated sequence
    EXPECT_EQ(Utf8ToLatin1("\x80z"), "?z");        // stray continuation byte
}

TEST(SysUtils, Trimming)
{
    EXPECT_EQ(Trim("  a b\t\r\n"), "a b");
    EXPECT_EQ(TrimLeft("\t x "), "x ");
    EXPECT_EQ(TrimRight(" x \t"), " x");
    EXPECT_EQ(Trim("   "), "");
}

} // namespace
