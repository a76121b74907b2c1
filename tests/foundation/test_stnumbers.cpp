#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/stbase.h"

namespace {

struct TValCase {
    const char* Text;
    std::int32_t Value;
    int ErrorCode;
};

} // namespace

TEST(StBaseValLongInt, Cases)
{
    const TValCase cases[] = {
        {"1FH", 31, 0},
        {"1fh", 31, 0},
        {"0x1F", 31, 0},
        {"0X1f", 31, 0},
        {"$1F", 31, 0},
        {"  1FH  ", 31, 0},
        {" 12 ", 12, 0},
        {"-12", -12, 0},
        {"+7", 7, 0},
        {"-$10", -16, 0},
        {"2147483647", INT32_MAX, 0},
        {"-2147483648", INT32_MIN, 0},
        {"$FFFFFFFF", -1, 0},
        {"FFFFFFFFH", -1, 0},
        {"H", 0, 1},
        {"  h", 0, 3},
        {"", 0, -1},
        {"    ", 0, -1},
        {"12a", 0, 3},
        {"1 2", 0, 2},
        {"1GH", 0, 2},
        {"0x1G", 0, 4},
        {"2147483648", 0, 10},
        {"$100000000", 0, 10},
        {"-", 0, 2},
        {"$", 0, 2},
    };
    for (const auto& c : cases) {
        std::int32_t value = 99;
        int code = 99;
        ValLongInt(c.Text, value, code);
        EXPECT_EQ(value, c.Value) << '"' << c.Text << '"';
        EXPECT_EQ(code, c.ErrorCode) << '"' << c.Text << '"';
    }
}

TEST(StBaseValLongInt, OnlyFirst255CharactersCount)
{
    std::int32_t value = 0;
    int code = 0;
    std::string text(258, ' ');
    text.replace(254, 4, "7xyz");
    ValLongInt(text, value, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value, 7);
}

TEST(StBaseValSmallint, RangeIsSymmetric)
{
    struct {
        const char* Text;
        std::int16_t Value;
        int ErrorCode;
    } const cases[] = {
        {"32767", 32767, 0}, {"-32767", -32767, 0}, {"-32768", 0, 6}, {"32768", 0, 5}, {" 40000 ", 0, 7},
        {"7FFFH", 32767, 0}, {"x", 0, 1},
    };
    for (const auto& c : cases) {
        std::int16_t value = 99;
        int code = 99;
        ValSmallint(c.Text, value, code);
        EXPECT_EQ(value, c.Value) << c.Text;
        EXPECT_EQ(code, c.ErrorCode) << c.Text;
    }
}

TEST(StBaseValWord, Range)
{
    struct {
        const char* Text;
        std::uint16_t Value;
        int ErrorCode;
    } const cases[] = {
        {"65535", 65535, 0}, {"$FFFF", 65535, 0}, {"0", 0, 0}, {"65536", 0, 5}, {"-1", 0, 2}, {"", 0, -1},
    };
    for (const auto& c : cases) {
        std::uint16_t value = 99;
        int code = 99;
        ValWord(c.Text, value, code);
        EXPECT_EQ(value, c.Value) << c.Text;
        EXPECT_EQ(code, c.ErrorCode) << c.Text;
    }
}

TEST(StBaseSearch, FindsFirstOccurrence)
{
    std::uint32_t pos = 99;
    EXPECT_FALSE(Search("ab", 2, "abc", 3, pos));
    EXPECT_FALSE(Search("abc", 3, "", 0, pos));
    EXPECT_FALSE(Search("abc", 3, "d", 1, pos));
    EXPECT_EQ(pos, 99u);
    EXPECT_TRUE(Search("abc", 3, "c", 1, pos));
    EXPECT_EQ(pos, 2u);
    EXPECT_TRUE(Search("xabab", 5, "ab", 2, pos));
    EXPECT_EQ(pos, 1u);
    const char withZero[] = {'a', '\0', 'b', '\0', 'b'};
    EXPECT_TRUE(Search(withZero, 5, "\0b", 2, pos));
    EXPECT_EQ(pos, 1u);
    EXPECT_FALSE(Search("Hello", 5, "hello", 5, pos));
}

TEST(StBaseSearch, CaseBlindIncludesLatin1)
{
    std::uint32_t pos = 0;
    EXPECT_TRUE(SearchUC("Hello WORLD", 11, "world", 5, pos));
    EXPECT_EQ(pos, 6u);
    EXPECT_TRUE(SearchUC("caf\xc9!", 5, "\xe9", 1, pos));
    EXPECT_EQ(pos, 3u);
    EXPECT_FALSE(SearchUC("ab", 2, "abc", 3, pos));
}

TEST(StBaseCharCase, Latin1Mapping)
{
    EXPECT_EQ(Upcase('a'), 'A');
    EXPECT_EQ(Upcase('1'), '1');
    EXPECT_EQ(Upcase('\xe9'), '\xc9');
    EXPECT_EQ(LoCase('Z'), 'z');
    EXPECT_EQ(LoCase('\xc0'), '\xe0');
    EXPECT_EQ(LoCase('\xd7'), '\xd7'); // multiplication sign has no case
}

TEST(StBaseNumbers, ProductOverflow)
{
    struct {
        std::int32_t A, B;
        bool Overflows;
    } const cases[] = {
        {46340, 46340, false}, {46341, 46341, true},  {65536, 32768, true}, {INT32_MIN, 1, false},
        {INT32_MIN, -1, true}, {-65536, 32768, false}, {0, INT32_MIN, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductOverflow(c.A, c.B), c.Overflows) << c.A << " * " << c.B;
}

TEST(StBaseNumbers, CompStructIsUnsigned)
{
    EXPECT_EQ(CompStruct("abc", "abd", 3), -1);
    EXPECT_EQ(CompStruct("abd", "abc", 3), 1);
    EXPECT_EQ(CompStruct("abc", "abd", 2), 0);
    EXPECT_EQ(CompStruct("x", "y", 0), 0);
    EXPECT_EQ(CompStruct("\x80", "\x7f", 1), 1);
}

TEST(StBaseNumbers, LetterWeights)
{
    auto mask = [](const char* word) {
        std::int32_t m = 0;
        for (; *word; ++word)
            m |= 1 << (*word - 'A');
        return m;
    };
    EXPECT_EQ(CompareLetterSets(mask("CAT"), mask("ACT")), 11);
    EXPECT_EQ(CompareLetterSets(mask("JXYZ"), mask("ZYXJQ")), 33);
    EXPECT_EQ(CompareLetterSets(mask("ABC"), mask("XYZ")), 0);
    EXPECT_EQ(CompareLetterSets(-1, -1), 130); // bits beyond Z count nothing
}

TEST(StBaseMemory, FillMoveAndStructures)
{
    void* p = nullptr;
    HugeGetMem(p, 16);
    ASSERT_NE(p, nullptr);
    auto* bytes = static_cast<char*>(p);
    HugeFillChar(p, 16, 'a');
    EXPECT_EQ(std::string(bytes, 16), std::string(16, 'a'));
    std::memcpy(bytes, "0123456789", 10);
    HugeMove(bytes, bytes + 2, 8); // overlapping
    EXPECT_EQ(std::string(bytes, 10), "0101234567");
    const std::uint8_t value[3] = {1, 2, 3};
    HugeFillStruc(p, 4, value, 3);
    EXPECT_EQ(std::string(bytes, 13), std::string("\1\2\3\1\2\3\1\2\3\1\2\3a", 13));
    HugeFreeMem(p, 16);
    EXPECT_EQ(p, nullptr);
    HugeFreeMem(p, 16); // freeing null is harmless
}

TEST(StBaseConstants, DelimitersAndDigits)
{
    for (const char c : {'\0', ':', '\\', '/'})
        EXPECT_NE(DosDelimSet.find(c), std::string_view::npos) << int(c);
    EXPECT_EQ(DosDelimSet.find('.'), std::string_view::npos);
    EXPECT_EQ(StHexDigits[15], 'F');
}
