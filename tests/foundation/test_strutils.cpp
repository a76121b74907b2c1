#include "foundation/strutils.h"
#include "platform/rtl/params.h"

namespace {
const TSysCharSet Blank{' '};
const TSysCharSet CommaBlank{',', ' '};
} // namespace

TEST(StrUtils, RemovalAndFilling)
{
    EXPECT_EQ(DelChars("a-b-c", '-'), "abc");
    EXPECT_EQ(DelSpace(" a b "), "ab");
    EXPECT_EQ(DelBSpace("  a "), "a ");
    EXPECT_EQ(DelESpace(" a  "), " a");
    EXPECT_EQ(DelRSpace("  a  "), "a");
    EXPECT_EQ(DelRSpace("\ta\t"), "\ta\t");
    EXPECT_EQ(DelSpace1("a   b  c "), "a b c ");
    EXPECT_EQ(Tab2Space("a\tb", 3), "a   b");
    EXPECT_EQ(MakeStr('x', 3), "xxx");
    EXPECT_EQ(MakeStr('x', -1), "");
    EXPECT_EQ(AddChar('0', "12", 4), "0012");
    EXPECT_EQ(AddCharR('.', "12", 4), "12..");
    EXPECT_EQ(AddChar('0', "12345", 4), "12345");
    EXPECT_EQ(LeftStr("ab", 4), "ab  ");
    EXPECT_EQ(RightStr("ab", 4), "  ab");
    EXPECT_EQ(CenterStr("abc", 8), "   abc  ");
    EXPECT_EQ(CenterStr("abcdef", 3), "abcdef");
}

TEST(StrUtils, TestsAndSearching)
{
    EXPECT_TRUE(IsEmptyStr("", Blank));
    EXPECT_TRUE(IsEmptyStr(" \t ", TSysCharSet{' ', '\t'}));
    EXPECT_FALSE(IsEmptyStr(" x", Blank));
    EXPECT_EQ(NPos("aa", "aaa", 2), 2);
    EXPECT_EQ(NPos("aa", "aaa", 3), 0);
    EXPECT_EQ(NPos("a", "banana", 0), 0);
    EXPECT_EQ(FindPart("l?o", "hello"), 3);
    EXPECT_EQ(FindPart("l?o", "hellxo"), 4);
    EXPECT_EQ(FindPart("x?y", "hello"), 0);
    EXPECT_EQ(FindPart("e?l", "hello"), 2);
    EXPECT_EQ(FindPart("llo", "hello"), 3);
    EXPECT_EQ(FindPart("??????", "hello"), 0);
    EXPECT_TRUE(IsWordPresent("beta", "alpha, beta", CommaBlank));
    EXPECT_FALSE(IsWordPresent("Beta", "alpha, beta", CommaBlank));
    EXPECT_EQ(CompStr("abc", "abd"), -1);
    EXPECT_EQ(CompText("ABC", "abc"), 0);
    EXPECT_EQ(CompText("b", "A"), 1);
}

TEST(StrUtils, ReplacingAndCutting)
{
    EXPECT_EQ(ReplaceStr("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceStr("abab", "b", "bb"), "abbabb");
    EXPECT_EQ(ReplaceStr("abc", "", "x"), "abc");
    EXPECT_EQ(Copy2Symb("a,b", ','), "a");
    EXPECT_EQ(Copy2Symb("ab", ','), "ab");
    std::string s = "a,b";
    EXPECT_EQ(Copy2SymbDel(s, ','), "a");
    EXPECT_EQ(s, ",b");
    s = "first   second";
    EXPECT_EQ(Copy2SpaceDel(s), "first");
    EXPECT_EQ(s, "second");
    s = "last";
    EXPECT_EQ(Copy2SpaceDel(s), "last");
    EXPECT_EQ(s, "");
}

TEST(StrUtils, WordsAndFields)
{
    const std::string text = "one,,two three";
    EXPECT_EQ(WordCount(text, CommaBlank), 3);
    EXPECT_EQ(ExtractWord(2, text, CommaBlank), "two");
    EXPECT_EQ(ExtractWord(4, text, CommaBlank), "");
    EXPECT_EQ(ExtractWord(0, text, CommaBlank), "");
    EXPECT_EQ(WordPosition(3, text, CommaBlank), 10);
    int pos = 0;
    EXPECT_EQ(ExtractWordPos(2, text, CommaBlank, pos), "two");
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(ExtractDelimited(2, text, TSysCharSet{','}), "");
    EXPECT_EQ(ExtractDelimited(3, text, TSysCharSet{','}), "two three");
    EXPECT_EQ(ExtractDelimited(1, ",x", TSysCharSet{','}), "");
    EXPECT_EQ(ExtractDelimited(9, text, TSysCharSet{','}), "");
    pos = 1;
    EXPECT_EQ(ExtractSubstr("ab;cd", pos, TSysCharSet{';'}), "ab");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(ExtractSubstr("ab;cd", pos, TSysCharSet{';'}), "cd");
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(ExtractSubstr("ab;cd", pos, TSysCharSet{';'}), "");
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(AnsiProperCase("hELLO wORLD-x", TSysCharSet{' ', '-'}), "Hello World-X");
}

TEST(StrUtils, QuotingAndCodePages)
{
    EXPECT_EQ(QuotedString("it's", '\''), "'it''s'");
    EXPECT_EQ(ExtractQuotedString("'it''s' rest", '\''), "it's");
    EXPECT_EQ(ExtractQuotedString("plain", '\''), "plain");
    EXPECT_EQ(ExtractQuotedString("'open", '\''), "open");
    EXPECT_EQ(StrToOem("\xE9\xC4 a"), "\x82\x8E a"); // e acute, A diaeresis
    EXPECT_EQ(OemToAnsiStr("\x82\x8E"), "\xE9\xC4");
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(OemToAnsiStr(StrToOem(all)), all);
    EXPECT_EQ(StrToOem(all).size(), 256u);
}

TEST(StrUtils, Numbers)
{
    EXPECT_EQ(Dec2Hex(255, 4), "00FF");
    EXPECT_EQ(D2H(-1, 1), "FFFFFFFF");
    EXPECT_EQ(Hex2Dec("ff"), 255);
    EXPECT_EQ(Hex2Dec("$10"), 16);
    EXPECT_EQ(Hex2Dec(""), 0);
    EXPECT_EQ(Hex2Dec("xyz"), 0);
    EXPECT_EQ(H2D("FFFFFFFF"), -1);
    EXPECT_EQ(Dec2Numb(255, 4, 16), "00FF");
    EXPECT_EQ(Dec2Numb(-1, 1, 16), "FFFFFFFF");
    EXPECT_EQ(Dec2Numb(0, 1, 2), "0");
    EXPECT_EQ(Dec2Numb(35, 0, 36), "Z");
    EXPECT_EQ(Dec2Numb(5, 3, 1), "000");
    EXPECT_EQ(Numb2Dec("ff", 16), 255);
    EXPECT_EQ(Numb2Dec("101", 2), 5);
    EXPECT_EQ(Numb2Dec("Z", 36), 35);
    EXPECT_EQ(RomanToInt("MCMXCIX"), 1999);
    EXPECT_EQ(RomanToInt("-XIV"), -14);
    EXPECT_EQ(RomanToInt("XIZ"), 0);
    EXPECT_EQ(RomanToInt("iix"), 10);
    EXPECT_EQ(IntToRoman(1999), "MCMXCIX");
    EXPECT_EQ(IntToRoman(0), "");
    EXPECT_EQ(IntToRoman(4000), "MMMM");
    EXPECT_EQ(IntToRoman(3888), "MMMDCCCLXXXVIII");
    for (int v = 1; v < 4000; ++v)
        ASSERT_EQ(RomanToInt(IntToRoman(v)), v);
    EXPECT_EQ(IntToBin(5, 4, 2), " 01 01");
    EXPECT_EQ(IntToBin(0xA5, 8, 4), " 1010 0101");
    EXPECT_EQ(IntToBin(5, 3, 8), "101");
    EXPECT_EQ(IntToBin(5, 40, 0).size(), 32u);
    EXPECT_EQ(Numb2USA("1234567"), "1,234,567");
    EXPECT_EQ(Numb2USA("-123456"), "-,123,456");
    EXPECT_EQ(Numb2USA("123"), "123");
}

TEST(StrUtils, Wildcards)
{
    struct TCase {
        const char* Input;
        const char* Wilds;
        bool IgnoreCase;
        bool Match;
    };
    const TCase cases[] = {
        {"ABC", "a*c", true, true},       {"ABC", "a*c", false, false},   {"abcxdef", "a*x*f", false, true},
        {"a", "a?*", false, true},        {"abc", "ab", false, false},    {"abc", "**", false, true},
        {"", "*", false, true},           {"", "a", false, false},        {"abc", "", false, false},
        {"abc", "a?c", false, true},      {"abcd", "a*?d", false, true},  {"abc", "a*x*c", false, false},
        {"readme.txt", "*.txt", false, true}, {"readme.txt", "*.doc", false, false}, {"ab", "a*bc", false, false},
        {"Form1.Top", "Form1.*", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWild(c.Input, c.Wilds, c.IgnoreCase), c.Match) << c.Input << " ~ " << c.Wilds;
}

TEST(StrUtils, XorCoding)
{
    EXPECT_EQ(XorEncode("", "abc"), "616263");
    EXPECT_EQ(XorEncode("\x01", "ab"), "6063");
    for (const std::string key : {"", "k", "secret key"}) {
        const std::string text = "Left=10;Top=20\x01\xFF";
        const std::string coded = XorEncode(key, text);
        EXPECT_EQ(coded.size(), 2 * text.size());
        EXPECT_EQ(XorDecode(key, coded), text);
        EXPECT_EQ(XorString(key, XorString(key, text)), text);
    }
    EXPECT_EQ(XorDecode("", "61zz6"), "a ");
    EXPECT_EQ(XorDecode("", "616"), "a");
    EXPECT_EQ(XorString("", "abc"), "abc");
    EXPECT_EQ(XorString("k", std::string(300, 'a')).size(), 255u);
}

TEST(StrUtils, CommandLineSwitches)
{
    const std::string saved0 = ParamStr(0);
    SetProgramArguments({"korvex", "/OUT", "file.txt", "-x", "-last"});
    EXPECT_EQ(GetCmdLineArg("out", TSysCharSet{'-', '/'}), "file.txt");
    EXPECT_EQ(GetCmdLineArg("x", TSysCharSet{'-', '/'}), "-last");
    EXPECT_EQ(GetCmdLineArg("last", TSysCharSet{'-', '/'}), "");
    EXPECT_EQ(GetCmdLineArg("missing", TSysCharSet{'-', '/'}), "");
    EXPECT_EQ(GetCmdLineArg("OUT", TSysCharSet{'-'}), "");
    EXPECT_EQ(GetCmdLineArg("ile.txt", TSysCharSet{}), "-x");
    SetProgramArguments({saved0});
}
