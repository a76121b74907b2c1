// Java's unicode escapes in the program's 8-bit text: where one begins, and
// Java source that means the characters a user entered.
#include <gtest/gtest.h>

#include "platform/rtl/unicodetext.h"

namespace {

// A backslash begins an escape only after an even run of raw backslashes;
// a backslash an escape stands for is no raw one.
TEST(UnicodeText, AnEscapeBeginsWhereJavaReadsOne)
{
    const struct {
        const char* Text;
        std::size_t At;
        std::size_t Length;
    } cases[] = {
        {"\\u0041", 0, 6},
        {"\\uuuu0041", 0, 9},
        {"a\\u00e9b", 1, 6},
        {"\\\\u0041", 1, 0},
        {"\\\\u0041", 0, 0},
        {"\\\\\\u0041", 2, 6},
        {"x\\\\\\\\u0041", 4, 0},
        {"\\u005c\\u0041", 6, 6},
        {"\\u004", 0, 0},
        {"\\u00G1", 0, 0},
        {"\\u", 0, 0},
        {"\\x0041", 0, 0},
        {"u0041", 0, 0},
        {"\\u00\xe9" "1", 0, 0},
        {"\\u0041", 6, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " at " + std::to_string(c.At));
        EXPECT_EQ(UnicodeEscapeAt(c.Text, c.At), c.Length);
    }
}

// Text entered after an odd run of backslashes keeps its meaning only where
// its leading backslashes end in an escape: the editor puts the run's last
// backslash in again as \u005C there, as typed escapes do.
TEST(UnicodeText, TheEscapeATextStartsWithIsToldApart)
{
    const struct {
        const char* Source;
        bool Escape;
    } cases[] = {
        {"\\u20AC", true},        {"\\u005C\\u20AC", true}, {"\\\\\\u20AC", true}, {"\\\\u20AC", false},
        {"u20AC", false},         {"a\\u20AC", false},        {"\\", false},            {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartsWithEscapeRead(c.Source), c.Escape) << c.Source;
    EXPECT_TRUE(LeadsWithEscapedCharacter(u"\u20ac"));
    EXPECT_TRUE(LeadsWithEscapedCharacter(u"\\\\\u20ac x"));
    EXPECT_FALSE(LeadsWithEscapedCharacter(u"\\u20AC"));
    EXPECT_FALSE(LeadsWithEscapedCharacter(u"\u00e9\u20ac"));
    EXPECT_FALSE(LeadsWithEscapedCharacter(u"\\\\"));
}

// UTF-8 bytes as their characters, a pair outside the basic plane; a byte
// that starts no whole character is its Latin-1 one.
TEST(UnicodeText, Utf8BytesGiveTheirCharacters)
{
    EXPECT_TRUE(Utf8ToUtf16("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80") == u"caf\u00e9 \u20ac \U0001F600");
    EXPECT_TRUE(Utf8ToUtf16("\xe9t\xe9") == u"\u00e9t\u00e9");
    EXPECT_TRUE(Utf8ToUtf16("\xe2\x82") == u"\u00e2\u0082");
    EXPECT_TRUE(Utf8ToUtf16("") == u"");
}

// What a user enters into Java source keeps every character: beyond
// Latin-1 as escapes, everything else as written, and Java reads the
// characters entered (an escape written in the source as Java's own).
TEST(UnicodeText, JavaSourceHoldsEveryCharacterEntered)
{
    const struct {
        std::u16string Entered;
        std::string Source;
        std::u16string JavaReads;
    } cases[] = {
        {u"caf\u00e9", "caf\xe9", u"caf\u00e9"},
        {u"\"\u20ac\"", "\"\\u20AC\"", u"\"\u20ac\""},
        {u"\u039a\u03b1 \u4f60", "\\u039A\\u03B1 \\u4F60", u"\u039a\u03b1 \u4f60"},
        {u"a\U0001F600b", "a\\uD83D\\uDE00b", u"a\U0001F600b"},
        {u"\\u0022", "\\u0022", u"\""},
        {u"\\\\u0022", "\\\\u0022", u"\\\\u0022"},
        {u"\\\u20ac", "\\u005C\\u20AC", u"\\\u20ac"},
        {u"\\\\\u20ac", "\\\\\\u20AC", u"\\\\\u20ac"},
        {u"C:\\new \\\\ \\", "C:\\new \\\\ \\", u"C:\\new \\\\ \\"},
        {u"", "", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        const std::string source = Utf16ToJavaSource(c.Entered);
        EXPECT_EQ(source, c.Source);
        EXPECT_TRUE(EscapedToUtf16(source) == c.JavaReads);
    }
}

} // namespace
