#include "editor/engine/smbase.h"

#include <gtest/gtest.h>

#include "editor/engine/chargroup.h"
#include "editor/engine/keymap.h"
#include "platform/rtl/stream.h"

namespace {

std::string Adjust(const std::string& in)
{
    std::string out(in.size() + 1, '\0');
    const int n = RTAdjustLineBreaks_FixedLen(out.data(), in.data(), static_cast<int>(in.size()));
    EXPECT_EQ(out[static_cast<size_t>(n)], '\0');
    return out.substr(0, static_cast<size_t>(n));
}

std::string BytesOf(const TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

} // namespace

TEST(SmBase, AdjustLineBreaksMakesOneCrPerBreakAndDotsForControls)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\r\nb", "a\rb"},
        {"a\n\rb", "a\rb"},
        {"a\nb\rc", "a\rb\rc"},
        {"a\r\r\nb", "a\r\rb"},
        {"x\x07y", "x.y"},
        {"\ttab", "\ttab"},
        {"\xe9\xff", "\xe9\xff"},
        {"end\n", "end\r"},
        // the last character is not let through as a control character
        {std::string("ab\0", 3), "ab."},
        {"ab\x01", "ab."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Adjust(c.in), c.out) << c.in;
}

TEST(SmBase, AssignOfAForeignObjectRaisesNamingBothClasses)
{
    TSM_CharGroup group;
    TObject plain;
    try {
        group.Assign(&plain);
        FAIL();
    } catch (const ESyntaxMemo& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TObject to TSM_CharGroup");
    }
    // Another library class is assigned through its stream form, which here
    // does not fit.
    TKeyboardActionContoller keys;
    EXPECT_THROW(group.Assign(&keys), EReadError);
}

TEST(SmBase, CloneCopiesThroughTheStreamForm)
{
    TSM_CharGroup group;
    group.AddRange('a', 'c');
    group.Negated = 1;
    auto copy = group.Clone();
    auto* clone = dynamic_cast<TSM_CharGroup*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->EqualTo(group));
}

TEST(SmBase, StreamPrimitivesLayout)
{
    TMemoryStream s;
    SWriteByte(s, 0xAB);
    SWriteWord(s, 0x1234);
    SWriteLongint(s, -2);
    SWriteBoolean(s, true);
    SWriteShortString(s, "hi");
    SWriteString(s, "xyz");
    EXPECT_EQ(BytesOf(s), std::string("\xAB\x34\x12\xFE\xFF\xFF\xFF\x01\x00\x00\x00\x02hi\x03\x00\x00\x00xyz", 21));
    s.SetPosition(0);
    EXPECT_EQ(SReadByte(s), 0xAB);
    EXPECT_EQ(SReadWord(s), 0x1234);
    EXPECT_EQ(SReadLongint(s), -2);
    EXPECT_TRUE(SReadBoolean(s));
    EXPECT_EQ(SReadShortString(s), "hi");
    EXPECT_EQ(SReadString(s), "xyz");
}

TEST(SmBase, LongStringWithAnImpossibleLengthIsAReadError)
{
    for (const std::int32_t length : {-1, 1000000, 2147483647}) {
        TMemoryStream s;
        SWriteLongint(s, length);
        SWriteString(s, "short");
        s.SetPosition(0);
        EXPECT_THROW(SReadString(s), EReadError) << length;
    }
}

TEST(SmBase, NormaliseAndCharSets)
{
    TChRange r;
    Normalise(TChRange{9, 3}, r);
    EXPECT_EQ(r, (TChRange{3, 9}));
    TSet256 set;
    StrToCharSet("ab\xff", set);
    EXPECT_TRUE(set.Has('a') && set.Has('b') && set.Has(255));
    EXPECT_FALSE(set.Has('c'));
    std::string rev;
    ReverseKeyword("abc", rev);
    EXPECT_EQ(rev, "cba");
}
