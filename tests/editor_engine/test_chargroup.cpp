#include "editor/engine/chargroup.h"

#include <gtest/gtest.h>

#include "platform/rtl/stream.h"

namespace {

TSM_CharGroup Parse(const std::string& text, int* endPos = nullptr)
{
    TSM_CharGroup g;
    int pos = 1;
    TSM_CharGroup_SetFromString(text, pos, g);
    if (endPos)
        *endPos = pos;
    return g;
}

std::string Members(const TSM_CharGroup& g)
{
    std::string s;
    for (int c = 0; c < 256; ++c)
        if (g.ContainsChar(static_cast<std::uint8_t>(c)))
            s += static_cast<char>(c);
    return s;
}

} // namespace

TEST(CharGroup, FreshGroupAndOneCharacter)
{
    TSM_CharGroup g;
    EXPECT_TRUE(g.IsEmpty());
    EXPECT_EQ(g.MinChar, 65535);
    g.AddChar(65);
    EXPECT_FALSE(g.IsEmpty());
    EXPECT_EQ(g.MinChar, 65);
    EXPECT_EQ(g.MaxChar, 65);
}

TEST(CharGroup, TextForms)
{
    const struct {
        std::string text, members;
        int end;
    } cases[] = {
        {"[a-c_]", "_abc", 7},
        {"x", "x", 2},
        {"a-c", "abc", 4},
        {"xyz", "x", 2},
        {"\\x41", "A", 5},
        {"\\101", "A", 5},
        {"\\1012", "\n", 6},
        {"[\\t\\s]", "\t ", 7},
        {"[\\]\\[]", "[]", 7},
        {"]", "]", 2},
        {"\\[", "[", 3},
    };
    for (const auto& c : cases) {
        int end = 0;
        EXPECT_EQ(Members(Parse(c.text, &end)), c.members) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

TEST(CharGroup, NegatedGroups)
{
    const TSM_CharGroup notA = Parse("[^a]");
    EXPECT_TRUE(notA.ContainsChar('b'));
    EXPECT_FALSE(notA.ContainsChar('a'));
    const TSM_CharGroup all = Parse("[^]");
    EXPECT_TRUE(all.IsEmpty());
    EXPECT_TRUE(all.ContainsChar('q'));
    const TSM_CharGroup noBreaks = Parse("[^\\n\\r]");
    EXPECT_FALSE(noBreaks.ContainsChar('\r'));
    EXPECT_FALSE(noBreaks.ContainsChar('\n'));
    EXPECT_TRUE(noBreaks.ContainsChar(' '));
}

TEST(CharGroup, BackwardRangeRaises)
{
    try {
        Parse("[z-a]");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Characters not in correct order for range specifier");
    }
}

TEST(CharGroup, StreamFormFixture)
{
    TSM_CharGroup g;
    g.AddChar('A');
    g.Negated = 1;
    TMemoryStream s;
    g.SaveToStream(s);
    std::string expected(32, '\0');
    expected[8] = 0x02; // 'A' = 65: byte 8, bit 1
    expected += std::string("\0\0\0\0\x01", 5);
    EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), expected);
    s.SetPosition(0);
    TSM_CharGroup back;
    back.LoadFromStream(s);
    EXPECT_TRUE(back.EqualTo(g));
}

TEST(CharGroup, TruncatedStreamIsAReadError)
{
    TMemoryStream s;
    s.WriteBuffer(std::string(20, '\0').data(), 20);
    s.SetPosition(0);
    TSM_CharGroup g;
    EXPECT_THROW(g.LoadFromStream(s), EReadError);
    TMemoryStream huge;
    huge.WriteBuffer(std::string(32, '\0').data(), 32);
    SWriteLongint(huge, 100000000);
    SWriteByte(huge, 0);
    huge.SetPosition(0);
    EXPECT_THROW(g.LoadFromStream(huge), EReadError);
}

TEST(CharGroupManager, EqualGroupsShareAnId)
{
    TSM_CharGroupManager m;
    const TSM_CharGroup a = Parse("[ab]");
    const TSM_CharGroup b = Parse("[ba]");
    const TSM_CharGroup c = Parse("[^ab]");
    EXPECT_EQ(m.IdOfSet(a), 0);
    EXPECT_EQ(m.IdOfSet(b), 0);
    EXPECT_EQ(m.IdOfSet(c), 1);
    EXPECT_TRUE(m.GetCharSet(1).EqualTo(c));
    try {
        m.GetCharSet(2);
        FAIL();
    } catch (const ESyntaxMemo& e) {
        EXPECT_STREQ(e.what(), "Invalid Set ID (2)");
    }
    EXPECT_THROW(m.GetCharSet(-1), ESyntaxMemo);
}

TEST(CharGroupManager, LoadingCollapsesEqualGroups)
{
    const TSM_CharGroup a = Parse("[ab]");
    const TSM_CharGroup c = Parse("x");
    TMemoryStream s;
    SWriteLongint(s, 3);
    a.SaveToStream(s);
    a.SaveToStream(s);
    c.SaveToStream(s);
    s.SetPosition(0);
    TSM_CharGroupManager m;
    m.LoadFromStream(s);
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_TRUE(m.GetCharSet(1).EqualTo(c));
}
