#include <cmath>
#include <cstdlib>

#include "foundation/ststrl.h"
#include "platform/rtl/formatsettings.h"

namespace {

struct TPathCase {
    std::string In;
    std::string Out;
};

void ExpectTable(std::string (*routine)(const std::string&), const std::vector<TPathCase>& cases, const char* name)
{
    for (const auto& c : cases)
        EXPECT_EQ(routine(c.In), c.Out) << name << "(\"" << c.In << "\")";
}

} // namespace

TEST(StStrLPaths, JustPathname)
{
    ExpectTable(JustPathnameL,
                {{"file", ""},
                 {"\\file", "/"},
                 {"/file", "/"},
                 {"C:\\", "C:/"},
                 {"C:\\a\\", "C:/a"},
                 {"", ""},
                 {"C:\\file.txt", "C:/"},
                 {"C:\\dir\\file.txt", "C:/dir"},
                 {"C:/dir/file.txt", "C:/dir"},
                 {"/home/u/dir/file.txt", "/home/u/dir"},
                 {"C:file", "C:"},
                 {"/x/a:b", "/x"}},
                "JustPathnameL");
}

TEST(StStrLPaths, JustFilenameNameAndExtension)
{
    ExpectTable(JustFilenameL,
                {{"C:\\dir\\", ""}, {"C:name", "name"}, {"a\\b\\c.txt", "c.txt"}, {"a/b/c.txt", "c.txt"},
                 {"/x/a:b", "a:b"}, {"plain", "plain"}, {"", ""}},
                "JustFilenameL");
    ExpectTable(JustNameL, {{"C:\\x\\name.tar.gz", "name.tar"}, {"/x/name.tar.gz", "name.tar"}, {"dir.d/file", "file"}},
                "JustNameL");
    ExpectTable(JustExtensionL, {{"C:\\x.y\\name", ""}, {"/x.y/name", ""}, {"a.b.c", "c"}, {"file.", ""}},
                "JustExtensionL");
    EXPECT_EQ(JustFilenameL("/d/" + std::string(300, 'n')).size(), 260u);
}

TEST(StStrLPaths, HasExtensionReportsLastDotEvenWhenFalse)
{
    unsigned dot = 99;
    EXPECT_TRUE(HasExtensionL("a.b.c", dot));
    EXPECT_EQ(dot, 4u);
    EXPECT_FALSE(HasExtensionL("dir.x\\file", dot));
    EXPECT_EQ(dot, 4u);
    EXPECT_FALSE(HasExtensionL("dir.x/file", dot));
    EXPECT_EQ(dot, 4u);
    EXPECT_TRUE(HasExtensionL("file.", dot));
    EXPECT_EQ(dot, 5u);
    EXPECT_FALSE(HasExtensionL("name", dot));
    EXPECT_EQ(dot, 0u);
}

TEST(StStrLPaths, ForceAndDefaultExtension)
{
    EXPECT_EQ(ForceExtensionL("a.b", "c"), "a.c");
    EXPECT_EQ(ForceExtensionL("dir.d\\file", "txt"), "dir.d/file.txt");
    EXPECT_EQ(ForceExtensionL("dir.d/file", "txt"), "dir.d/file.txt");
    EXPECT_EQ(ForceExtensionL("", "txt"), "");
    EXPECT_EQ(DefaultExtensionL("a.", "txt"), "a.");
    EXPECT_EQ(DefaultExtensionL("a", "txt"), "a.txt");
    EXPECT_EQ(DefaultExtensionL("x\\a.java", "txt"), "x/a.java");
    EXPECT_EQ(DefaultExtensionL("", "txt"), "");
}

TEST(StStrLPaths, AddBackSlashJoinsBothSeparatorsAlike)
{
    ExpectTable(AddBackSlashL,
                {{"C:", "C:"}, {"", ""}, {"C:\\dir", "C:/dir/"}, {"C:\\dir\\", "C:/dir/"}, {"/home/u", "/home/u/"},
                 {"/home/u/", "/home/u/"}, {"a:b", "a:b/"}},
                "AddBackSlashL");
    EXPECT_EQ(AddBackSlashL(JustPathnameL("C:\\proj\\x.vpj")) + "y.java",
              AddBackSlashL(JustPathnameL("C:/proj/x.vpj")) + "y.java");
}

TEST(StStrLPaths, CleanPathName)
{
    ExpectTable(CleanPathNameL,
                {{"\\\\srv\\share\\\\dir", "//srv/share/dir"},
                 {"C:\\Program Files\\LongFileName.text", "C:/Program /LongFile.tex"},
                 {"/usr//local/lib", "/usr/local/lib"},
                 {"..\\a", "../a"},
                 {"", ""}},
                "CleanPathNameL");
}

TEST(StStrLChars, SearchInsertDelete)
{
    unsigned pos = 0;
    EXPECT_TRUE(StrChPosL("abcabc", 'c', pos));
    EXPECT_EQ(pos, 3u);
    EXPECT_FALSE(StrChPosL("abc", 'x', pos));
    EXPECT_EQ(pos, 0u);
    EXPECT_TRUE(StrStPosL("hello", "lo", pos));
    EXPECT_EQ(pos, 4u);
    EXPECT_FALSE(StrStPosL("hello", "", pos));
    EXPECT_EQ(StrStCopyL("hello", 2, 3), "ell");
    EXPECT_EQ(StrStCopyL("hello", 4, 100), "lo");
    EXPECT_EQ(StrStCopyL("hello", 9, 1), "");
    EXPECT_EQ(StrChInsertL("abc", 'x', 2), "axbc");
    EXPECT_EQ(StrChInsertL("abc", 'x', 99), "abcx");
    EXPECT_EQ(StrStInsertL("abc", "XY", 1), "XYabc");
    EXPECT_EQ(StrChDeleteL("abc", 2), "ac");
    EXPECT_EQ(StrChDeleteL("abc", 4), "abc");
    EXPECT_EQ(StrChDeleteL("abc", 0), "abc");
    EXPECT_EQ(StrStDeleteL("abcdef", 2, 3), "aef");
    EXPECT_EQ(StrStDeleteL("abcdef", 5, 30), "abcd");
    EXPECT_TRUE(CharExistsL(std::string("a\0b", 3), '\0'));
    EXPECT_FALSE(CharExistsL("", 'a'));
    EXPECT_EQ(CharCountL("banana", 'a'), 3u);
}

TEST(StStrLChars, SubstituteAndFilter)
{
    EXPECT_EQ(SubstituteL("abc", "ab", "x"), "abc");
    EXPECT_EQ(SubstituteL("abca", "ab", "xy"), "xycx");
    EXPECT_EQ(FilterL("a-b_c-", "-_"), "abc");
}

TEST(StStrLWords, PlainWords)
{
    EXPECT_EQ(ExtractWordL(2, "  alpha  beta ", " "), "beta");
    EXPECT_EQ(ExtractWordL(3, "  alpha  beta ", " "), "");
    EXPECT_EQ(ExtractWordL(0, "alpha", " "), "");
    EXPECT_EQ(WordCountL("", " "), 0u);
    EXPECT_EQ(WordCountL("  alpha  beta ", " "), 2u);
    EXPECT_EQ(WordCountL("a,b;;c", ",;"), 3u);
    unsigned pos = 0;
    EXPECT_TRUE(WordPositionL(2, "  alpha  beta ", " ", pos));
    EXPECT_EQ(pos, 10u);
    EXPECT_FALSE(WordPositionL(3, "  alpha  beta ", " ", pos));
}

TEST(StStrLWords, QuotedWords)
{
    EXPECT_EQ(ExtractAsciiL(2, "a,'b,c',d", ",", '\''), "'b,c'");
    EXPECT_EQ(AsciiCountL("a,'b,c',d", ",", '\''), 3u);
    // An unmatched quote makes the rest of the text one word.
    EXPECT_EQ(AsciiCountL("a,'b,c,d", ",", '\''), 2u);
    EXPECT_EQ(ExtractAsciiL(2, "a,'b,c,d", ",", '\''), "'b,c,d");
    // A quote that is also a delimiter still starts a word.
    EXPECT_EQ(AsciiCountL("a 'b c' d", " '", '\''), 3u);
    EXPECT_EQ(ExtractAsciiL(2, "a 'b c' d", " '", '\''), "'b c'");
    unsigned pos = 0;
    EXPECT_TRUE(AsciiPositionL(3, "a,'b,c',d", ",", '\'', pos));
    EXPECT_EQ(pos, 9u);
}

TEST(StStrLWords, WordWrap)
{
    struct TCase {
        std::string In;
        unsigned Margin;
        bool Pad;
        std::string Line;
        std::string Overlap;
    };
    const std::vector<TCase> cases = {
        {"aaaa bbbb", 6, false, "aaaa", "bbbb"},
        {"aaaaaaaaaa", 4, false, "aaaa", "aaaaaa"},
        {"short", 10, false, "short", ""},
        {"short", 8, true, "short   ", ""},
        {" abcdef", 3, false, "", "abcdef"},
        {"aa   bb cc", 4, false, "aa", "bb cc"},
        {"one two three", 0, false, "", "one two three"},
        {"", 5, false, "", ""},
    };
    for (const auto& c : cases) {
        std::string line = "?", overlap = "?";
        WordWrapL(c.In, line, overlap, c.Margin, c.Pad);
        EXPECT_EQ(line, c.Line) << c.In << " / " << c.Margin;
        EXPECT_EQ(overlap, c.Overlap) << c.In << " / " << c.Margin;
    }
}

TEST(StStrLNumbers, DigitStrings)
{
    EXPECT_EQ(HexWL(0x0ABC), "0ABC");
    EXPECT_EQ(HexBL(0xF), "0F");
    EXPECT_EQ(HexLL(0xDEADBEEF), "DEADBEEF");
    EXPECT_EQ(OctalBL(8), "010");
    EXPECT_EQ(OctalWL(0xFFFF), "177777");
    EXPECT_EQ(OctalLL(0xFFFFFFFF), "037777777777");
    EXPECT_EQ(BinaryBL(5), "00000101");
    EXPECT_EQ(BinaryWL(0x8001), "1000000000000001");
    const int x = 0;
    const std::string p = HexPtrL(&x);
    EXPECT_EQ(p[0], ':');
    EXPECT_EQ(p.size(), 1 + 2 * sizeof(void*));
    EXPECT_EQ(HexPtrL(nullptr), ":" + std::string(2 * sizeof(void*), '0'));
}

TEST(StStrLNumbers, IntegerParsingGivesErrorPositions)
{
    std::int32_t l = 0;
    EXPECT_TRUE(Str2LongL("1FH", l));
    EXPECT_EQ(l, 31);
    EXPECT_TRUE(Str2LongL(" 0x1f ", l));
    EXPECT_EQ(l, 31);
    EXPECT_FALSE(Str2LongL("12x", l));
    EXPECT_EQ(l, 3);
    EXPECT_FALSE(Str2LongL(std::string(300, '1'), l));
    EXPECT_EQ(l, 256);
    EXPECT_FALSE(Str2LongL("   ", l));
    EXPECT_EQ(l, 4);
    std::int16_t i = 0;
    EXPECT_FALSE(Str2Int16L("-32768", i));
    EXPECT_EQ(i, 6);
    EXPECT_TRUE(Str2Int16L("-32767", i));
    EXPECT_EQ(i, -32767);
    std::uint16_t w = 0;
    EXPECT_TRUE(Str2WordL("65535", w));
    EXPECT_EQ(w, 65535);
    EXPECT_FALSE(Str2WordL("65536", w));
    EXPECT_EQ(w, 5);
}

TEST(StStrLNumbers, RealParsing)
{
    double r = 7;
    EXPECT_FALSE(Str2RealL("", r));
    EXPECT_EQ(r, 7);
    EXPECT_FALSE(Str2RealL(" \t", r));
    EXPECT_EQ(r, 7);
    EXPECT_TRUE(Str2RealL(" 3.25 ", r));
    EXPECT_DOUBLE_EQ(r, 3.25);
    EXPECT_TRUE(Str2RealL("-1.5e2", r));
    EXPECT_DOUBLE_EQ(r, -150);
    EXPECT_FALSE(Str2RealL("1.2x", r));
    EXPECT_EQ(r, 4);
    long double e = 0;
    EXPECT_FALSE(Str2ExtL("1.2x", e));
    EXPECT_EQ(e, 3);
    EXPECT_FALSE(Str2RealL("1e", r));
    EXPECT_EQ(r, 3);
}

TEST(StStrLNumbers, UnderflowGivesZeroOrASubnormalAndOnlyOverflowIsInfinite)
{
    // Text, then the double and the extended value the C library gives.
    const struct {
        const char* Text;
        double Real;
        long double Ext;
    } rows[] = {
        {"1e-4950", 0.0, std::strtold("1e-4950", nullptr)},
        {"-1e-5000", -0.0, -0.0L},
        {"1e-5000", 0.0, 0.0L},
        {"4e-320", std::strtod("4e-320", nullptr), 4e-320L},
        {"-2.5e-310", std::strtod("-2.5e-310", nullptr), -2.5e-310L},
        {"1e-400", 0.0, std::strtold("1e-400", nullptr)},
        {"1e400", HUGE_VAL, std::strtold("1e400", nullptr)},
        {"-1e5000", -HUGE_VAL, -HUGE_VALL},
        {"1e5000", HUGE_VAL, HUGE_VALL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        double r = 7;
        ASSERT_TRUE(Str2RealL(row.Text, r));
        EXPECT_EQ(r, row.Real);
        EXPECT_EQ(std::signbit(r), std::signbit(row.Real));
        long double e = 7;
        ASSERT_TRUE(Str2ExtL(row.Text, e));
        EXPECT_EQ(e, row.Ext);
        EXPECT_EQ(std::signbit(e), std::signbit(row.Ext));
    }
    // The smallest subnormal extended value is reached, not skipped to 0.
    long double tiny = 0;
    ASSERT_TRUE(Str2ExtL("4e-4951", tiny));
    EXPECT_GT(tiny, 0.0L);
}

TEST(StStrLNumbers, ValPrepFollowsDecimalSeparator)
{
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    EXPECT_EQ(ValPrepL(" 3, "), "3");
    EXPECT_EQ(ValPrepL("3,5"), "3.5");
    EXPECT_EQ(ValPrepL("   "), "0");
    double r = 0;
    EXPECT_TRUE(Str2RealL("2,5", r));
    EXPECT_DOUBLE_EQ(r, 2.5);
    DecimalSeparator = saved;
}

TEST(StStrLNumbers, Commaize)
{
    EXPECT_EQ(CommaizeL(-1234), "-1,234");
    EXPECT_EQ(CommaizeL(999), "999");
    EXPECT_EQ(CommaizeL(1234567), "1,234,567");
    EXPECT_EQ(CommaizeL(0), "0");
    EXPECT_EQ(CommaizeChL(INT32_MIN, '.'), "-2.147.483.648");
    EXPECT_EQ(Long2StrL(-42), "-42");
    EXPECT_EQ(Real2StrL(3.14159, 8, 2), "    3.14");
}

TEST(StStrLNumbers, PictureMasks)
{
    struct TCase {
        std::string Mask;
        long double Value;
        std::string Out;
    };
    const std::vector<TCase> cases = {
        {"###.##", 1234.5L, "***.**"},
        {"###.##", 12.5L, " 12.50"},
        {"###.##", -12.5L, "-12.50"},
        {"##.##", -12.5L, "**.**"},
        {"**#.##", 2.5L, "**2.50"},
        {"@@@.##", 2.5L, "002.50"},
        {"#,###.##", 1234.5L, "1,234.50"},
        {"#,###.##", 12.5L, "   12.50"},
        {"###.##-", -12.5L, " 12.50-"},
        {"###.##+", 12.5L, " 12.50+"},
        {"Total: ###", 42, "Total:  42"},
        {"no field", 1, "no field"},
        {"", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatFormL(c.Mask, c.Value, "", "", ',', '.'), c.Out) << c.Mask << " " << static_cast<double>(c.Value);
    EXPECT_EQ(LongIntFormL("#,###", 5, "", "", ','), "    5");
    EXPECT_EQ(LongIntFormL("#,###", 1234, "", "", '.'), "1.234");
    EXPECT_EQ(LongIntFormL("###", 12345, "", "", ','), "***");
}

TEST(StStrLNumbers, PictureCurrencies)
{
    EXPECT_EQ(FloatFormL("$###.##", 12.5L, "$", "", ',', '.'), " $12.50");
    EXPECT_EQ(FloatFormL("cc###.##", 1.5L, "DM", "", ',', '.'), "DM  1.50");
    EXPECT_EQ(FloatFormL("###.##CCC", 1.5L, "", "EUR", ',', '.'), "  1.50EUR");
    EXPECT_EQ(FloatFormL("###.##CCC", 1.5L, "", "F", ',', '.'), "  1.50  F");
    EXPECT_EQ(FloatFormL("#,###.##", 1234.5L, "", "", '.', ','), "1.234,50");
    // No digits can be laid for a value that is no number.
    EXPECT_EQ(FloatFormL("###.##", NAN, "", "", ',', '.'), "***.**");
}

TEST(StStrLPadding, PadCenterTrim)
{
    EXPECT_EQ(PadL("ab", 4), "ab  ");
    EXPECT_EQ(PadL("abcdef", 4), "abcdef");
    EXPECT_EQ(LeftPadChL("ab", '0', 5), "000ab");
    EXPECT_EQ(CenterL("ab", 5), " ab  ");
    EXPECT_EQ(CenterChL("abc", '*', 3), "abc");
    EXPECT_EQ(CharStrL('x', 0), "");
    EXPECT_EQ(CharStrL('x', 3), "xxx");
    EXPECT_EQ(TrimL("\t\x01 a b \r\n"), "a b");
    EXPECT_EQ(TrimLeadL("\t a "), "a ");
    EXPECT_EQ(TrimTrailL(" a \t"), " a");
    EXPECT_EQ(TrimSpacesL(" \ta\t "), "\ta\t");
    EXPECT_EQ(TrimSpacesL("   "), "");
}

TEST(StStrLPadding, Tabs)
{
    EXPECT_EQ(DetabL("a\tb", 4), "a   b");
    EXPECT_EQ(DetabL("\t\tx", 2), "    x");
    EXPECT_EQ(DetabL("abc", 0), "");
    EXPECT_EQ(DetabL("no tabs", 4), "no tabs");
    EXPECT_EQ(EntabL("a       b", 4), "a\t\tb");
    EXPECT_EQ(EntabL("abc", 0), "");
    EXPECT_EQ(EntabL("", 4), "");
    EXPECT_EQ(EntabL("a   ", 4), "a\t");
    EXPECT_EQ(EntabL("'a b'    x", 8), "'a b'\t x");
    // Blanks inside a quoted run stay blanks.
    EXPECT_EQ(EntabL("abcdef'a      b'", 4), "abcdef'a      b'");
    EXPECT_EQ(EntabL("abcdef\"a \\\"     b\"  ", 4), "abcdef\"a \\\"     b\"\t");
    // An unclosed quote stops at the end of the text.
    EXPECT_EQ(EntabL("        '", 4), "\t\t'");
    EXPECT_EQ(EntabL("x       'ab", 4), "x\t\t'ab");
}

TEST(StStrLPadding, ScrambleTwiceGivesTextBack)
{
    const std::string text = "Korvex project 17";
    const std::string once = ScrambleL(text, "key");
    EXPECT_NE(once, text);
    EXPECT_EQ(ScrambleL(once, "key"), text);
    EXPECT_EQ(ScrambleL(text, ""), text);
    // The key is used from its last character backwards; equal characters stay.
    EXPECT_EQ(ScrambleL("ba", "ab"), "ba");
}

TEST(StStrLCompare, CompareAndSoundex)
{
    EXPECT_EQ(CompStringL("abc", "abd"), -1);
    EXPECT_EQ(CompStringL("abc", "ab"), 1);
    EXPECT_EQ(CompStringL("", ""), 0);
    EXPECT_EQ(CompStringL("\xE9", "z"), 1);
    EXPECT_EQ(CompUCStringL("ABC", "abc"), 0);
    EXPECT_EQ(CompUCStringL("\xC9", "\xE9"), 0);
    EXPECT_EQ(SoundexL("Robert"), "R163");
    EXPECT_EQ(SoundexL("Tymczak"), "T520");
    EXPECT_EQ(SoundexL("Pfister"), "P123");
    EXPECT_EQ(SoundexL("a"), "A000");
    EXPECT_EQ(SoundexL(""), "0000");
    EXPECT_EQ(MakeLetterSetL("Cat!"), (1u << 2) | (1u << 0) | (1u << 19));
}

TEST(StStrLCompare, BoyerMooreSearch)
{
    struct TCase {
        std::string Buffer;
        std::string Pattern;
        bool Found;
        unsigned Pos;
    };
    const std::vector<TCase> cases = {
        {"hello", "lo", true, 4},   {"hello", "x", false, 0},   {"hello", "h", true, 1},
        {"hello", "o", true, 5},    {"hello", "", false, 0},    {"lo", "hello", false, 0},
        {"abcabcabd", "abd", true, 7}, {"aaaaab", "aab", true, 4},
    };
    for (const auto& c : cases) {
        BTable bt{};
        BMMakeTableL(c.Pattern, bt);
        unsigned pos = 99;
        EXPECT_EQ(BMSearchL(c.Buffer.data(), static_cast<unsigned>(c.Buffer.size()), bt, c.Pattern, pos), c.Found)
            << c.Pattern << " in " << c.Buffer;
        EXPECT_EQ(pos, c.Pos) << c.Pattern << " in " << c.Buffer;
    }
    BTable bt{};
    BMMakeTableL("WORLD", bt);
    const std::string text = "hello world";
    unsigned pos = 0;
    EXPECT_TRUE(BMSearchUCL(text.data(), static_cast<unsigned>(text.size()), bt, "WORLD", pos));
    EXPECT_EQ(pos, 7u);
    EXPECT_FALSE(BMSearchL(text.data(), static_cast<unsigned>(text.size()), bt, "WORLD", pos));
}
