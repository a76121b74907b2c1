#include <climits>
#include <cstring>

#include "foundation/ststrz.h"

namespace {

// Destination buffers carry a guard pattern so a write past the result shows.
struct TBuf {
    char Data[600];
    TBuf() { std::memset(Data, '#', sizeof Data); }
    operator char*() { return Data; }
    std::string Str() const { return Data; }
};

} // namespace

TEST(StStrZ, PathsMatchTheirTwinsWithZeroBasedPositions)
{
    TBuf b;
    EXPECT_STREQ(JustPathnameZ(b, "C:\\file"), "C:/");
    EXPECT_STREQ(JustPathnameZ(b, "/usr/lib/x.so"), "/usr/lib");
    EXPECT_STREQ(AddBackSlashZ(b, "C:"), "C:");
    EXPECT_STREQ(AddBackSlashZ(b, "/tmp"), "/tmp/");
    EXPECT_STREQ(JustNameZ(b, "a\\b\\name.tar.gz"), "name.tar");
    EXPECT_STREQ(ForceExtensionZ(b, "dir.d/file", "txt"), "dir.d/file.txt");
    EXPECT_STREQ(CleanPathNameZ(b, "C:\\Program Files\\LongFileName.text"), "C:/Program /LongFile.tex");
    unsigned dot = 0;
    EXPECT_FALSE(HasExtensionZ("name", dot));
    EXPECT_EQ(dot, UINT_MAX);
    EXPECT_TRUE(HasExtensionZ("a.b", dot));
    EXPECT_EQ(dot, 1u);
    unsigned pos = 9;
    EXPECT_TRUE(StrChPosZ("abc", 'c', pos));
    EXPECT_EQ(pos, 2u);
    EXPECT_FALSE(StrChPosZ("abc", '\0', pos));
    EXPECT_TRUE(WordPositionZ(2, "  alpha  beta", " ", pos));
    EXPECT_EQ(pos, 9u);
}

TEST(StStrZ, NullTextsReadAsEmptyAndNullDestinationsReceiveNothing)
{
    TBuf b;
    EXPECT_STREQ(JustFilenameZ(b, nullptr), "");
    EXPECT_EQ(WordCountZ(nullptr, " "), 0u);
    EXPECT_EQ(CompStringZ(nullptr, ""), 0);
    EXPECT_EQ(PadZ(nullptr, "abc", 5), nullptr);
    EXPECT_FALSE(CharExistsZ(nullptr, 'a'));
    std::int32_t l = 5;
    EXPECT_FALSE(Str2LongZ(nullptr, l));
    EXPECT_EQ(l, 0);
    unsigned pos = 0;
    BTable bt{};
    BMMakeTableZ(nullptr, bt);
    EXPECT_FALSE(BMSearchZ(nullptr, 10, bt, "a", pos));
}

TEST(StStrZ, IntegerParsing)
{
    struct TCase {
        const char* Text;
        bool Ok;
        std::int32_t Out;
    };
    const std::string huge(256, '1');
    const TCase cases[] = {
        {"12x", false, 2}, {"1FH", true, 31}, {"", false, 0}, {"   ", false, 3}, {huge.c_str(), false, 256},
        {"-12", true, -12},
    };
    for (const auto& c : cases) {
        std::int32_t l = -99;
        EXPECT_EQ(Str2LongZ(c.Text, l), c.Ok) << c.Text;
        EXPECT_EQ(l, c.Out) << c.Text;
    }
    std::int16_t i = 0;
    EXPECT_FALSE(Str2Int16Z("40000", i));
    EXPECT_EQ(i, 4);
}

TEST(StStrZ, RealParsing)
{
    double r = 7;
    EXPECT_TRUE(Str2RealZ("   ", r));
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(Str2RealZ("", r));
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(Str2RealZ("2.5  ", r));
    EXPECT_DOUBLE_EQ(r, 2.5);
    EXPECT_FALSE(Str2RealZ("1.2x", r));
    EXPECT_EQ(r, 3);
    long double e = 0;
    EXPECT_FALSE(Str2ExtZ("1.2x", e));
    EXPECT_EQ(e, 3);
    const std::string longText(260, '1');
    EXPECT_FALSE(Str2RealZ(longText.c_str(), r));
    EXPECT_EQ(r, -1.0);
    char buf[16] = " 3. ";
    EXPECT_STREQ(ValPrepZ(buf), "3");
}

TEST(StStrZ, CenterPutsTheOddFillLeft)
{
    TBuf b;
    EXPECT_STREQ(CenterZ(b, "ab", 5), "  ab ");
    EXPECT_STREQ(CenterZ(b, "", 3), "   ");
    EXPECT_STREQ(CenterZ(b, "abcdef", 3), "abcdef");
    char s[16] = "x";
    EXPECT_STREQ(CenterChPrimZ(s, '*', 4), "**x*");
}

TEST(StStrZ, InPlaceAndCopyingRoutines)
{
    char s[32] = "abc";
    EXPECT_STREQ(PadChPrimZ(s, '.', 5), "abc..");
    EXPECT_STREQ(TrimTrailPrimZ(std::strcpy(s, " a \t")), " a");
    EXPECT_STREQ(StrChInsertPrimZ(std::strcpy(s, "ac"), 'b', 1), "abc");
    EXPECT_STREQ(StrStInsertPrimZ(std::strcpy(s, "ab"), "XY", 99), "abXY");
    EXPECT_STREQ(StrChDeletePrimZ(std::strcpy(s, "abc"), 3), "abc");
    EXPECT_STREQ(StrStDeletePrimZ(std::strcpy(s, "abcdef"), 1, 2), "adef");
    TBuf b;
    EXPECT_STREQ(StrStCopyZ(b, "hello", 5, 2), "");
    EXPECT_STREQ(StrStCopyZ(b, "hello", 1, 3), "ell");
    EXPECT_STREQ(CommaizeZ(b, -123), "-123");
    EXPECT_STREQ(CommaizeZ(b, -1234567), "-1,234,567");
    EXPECT_STREQ(SoundexZ(b, ""), "0000");
    EXPECT_STREQ(HexPtrZ(b, nullptr), (":" + std::string(2 * sizeof(void*), '0')).c_str());
    EXPECT_STREQ(LongIntFormZ(b, "#,###", 5, "", "", ','), "    5");
    EXPECT_STREQ(EntabZ(b, "a       b", 4), "a\t\tb");
    EXPECT_STREQ(ExtractAsciiZ(b, 2, "a,'b,c',d", ",", '\''), "'b,c'");
    const char* text = "Secret";
    char once[16];
    ScrambleZ(once, text, "k3y");
    EXPECT_STREQ(ScramblePrimZ(once, "k3y"), text);
}

TEST(StStrZ, WordWrapDiffersFromTwinOnLeadingBlank)
{
    struct TCase {
        const char* In;
        unsigned Margin;
        bool Pad;
        const char* Line;
        const char* Overlap;
    };
    const TCase cases[] = {
        {" abcdef", 3, false, " ab", "cdef"},
        {"aaaa bbbb", 6, false, "aaaa", "bbbb"},
        {"aaaa bbbb", 4, false, "aaaa", "bbbb"},
        {"aaaaaaaaaa", 4, false, "aaaa", "aaaaaa"},
        {"short", 10, true, "short     ", ""},
        {"", 3, false, "", ""},
        {"ab cd", 0, false, "", "ab cd"},
    };
    for (const auto& c : cases) {
        TBuf line, overlap;
        WordWrapZ(line, c.In, overlap, c.Margin, c.Pad);
        EXPECT_EQ(line.Str(), c.Line) << c.In << " / " << c.Margin;
        EXPECT_EQ(overlap.Str(), c.Overlap) << c.In << " / " << c.Margin;
    }
    std::string line, overlap;
    WordWrapL(" abcdef", line, overlap, 3, false);
    EXPECT_EQ(line, "");
}

TEST(StStrZ, BoyerMooreReportsZeroBasedOffset)
{
    BTable bt{};
    BMMakeTableZ("lo", bt);
    unsigned pos = 0;
    EXPECT_TRUE(BMSearchZ("hello", 5, bt, "lo", pos));
    EXPECT_EQ(pos, 3u);
    BMMakeTableZ("LL", bt);
    EXPECT_TRUE(BMSearchUCZ("hello", 5, bt, "LL", pos));
    EXPECT_EQ(pos, 2u);
}
