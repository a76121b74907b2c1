// The Java tables compiled at build time, lexing Java text.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "editor/engine/commandaction.h"
#include "editor/engine/compressor.h"
#include "editor/engine/smsettings.h"
#include "lexhelp.h"
#include "tests/buildtree.h"
#include "tests/testdir.h"

namespace {

struct JavaTables : ::testing::Test {
    TSyntaxMemoParser Parser{nullptr};
    void SetUp() override { LoadJava(Parser); }
};

struct TSnippet {
    const char* Name;
    std::string Text;
    std::vector<TLexed> Tokens;
};

} // namespace

TEST_F(JavaTables, TokeniseJavaSnippets)
{
    const TSnippet snippets[] = {
        {"declaration", "public int x = 10;",
         {{56, 6}, {0, 1}, {47, 3}, {0, 1}, {7, 1}, {0, 1}, {91, 1}, {0, 1}, {8, 2}, {133, 1}}},
        {"keyword needs a word end", "publicity", {{7, 9}}},
        {"keyword at the end of the text", "return", {{57, 6}}},
        {"contextual words", "var variable record", {{69, 3}, {0, 1}, {7, 8}, {0, 1}, {82, 6}}},
        {"non-sealed", "non-sealed class", {{86, 10}, {0, 1}, {27, 5}}},
        {"literals", "true false null", {{67, 4}, {0, 1}, {35, 5}, {0, 1}, {52, 4}}},
        {"block comment across lines", "/* a\nb */ c", {{3, 9}, {0, 1}, {7, 1}}},
        {"doc comment", "/** @return x */", {{3, 16}}},
        {"unterminated comment", "/* open", {{3, 7}}},
        {"line comment leaves the CR", "// note\nx", {{4, 7}, {0, 1}, {7, 1}}},
        {"line comment at the end", "x // end", {{7, 1}, {0, 1}, {4, 6}}},
        {"character", "'a'", {{6, 3}}},
        {"escaped characters", "'\\n' '\\''", {{6, 4}, {0, 1}, {6, 4}}},
        {"string with an escaped quote", "\"a\\\"b\"", {{5, 6}}},
        {"string with escapes", "\"tab\\t\\u0041\\\\\"", {{5, 15}}},
        {"unterminated string stops before the CR", "\"abc\nx", {{5, 4}, {0, 1}, {7, 1}}},
        {"empty string", "\"\";", {{5, 2}, {133, 1}}},
        {"text block across lines", "\"\"\"\n  say \"hi\"\n  \"\"\"", {{9, 20}}},
        {"floating point", "1.5e10", {{8, 6}}},
        {"negative exponent", "2.5E-3", {{8, 6}}},
        {"point without digits", "1.x", {{8, 1}, {132, 1}, {7, 1}}},
        {"hexadecimal", "0x1F_FFL;", {{10, 8}, {133, 1}}},
        {"binary", "0b1010 ", {{11, 6}, {0, 1}}},
        {"zero", "0;", {{8, 1}, {133, 1}}},
        {"shift assignment", "a >>>= b", {{7, 1}, {0, 1}, {99, 4}, {0, 1}, {7, 1}}},
        {"lambda and method reference", "x -> y::z", {{7, 1}, {0, 1}, {136, 2}, {0, 1}, {7, 1}, {137, 2}, {7, 1}}},
        {"annotation", "@Override", {{138, 1}, {7, 8}}},
        {"varargs", "String... a", {{7, 6}, {141, 3}, {0, 1}, {7, 1}}},
        {"arrays", "int[] a", {{47, 3}, {130, 1}, {131, 1}, {0, 1}, {7, 1}}},
        {"dollar identifier", "$x1 a$b", {{7, 3}, {0, 1}, {7, 3}}},
        {"the compiler's inner class", "Outer$1.class", {{7, 7}, {132, 1}, {27, 5}}},
        {"number from its decimal point", ".5f;", {{12, 3}, {133, 1}}},
        {"member after a point", "x.f .e", {{7, 1}, {132, 1}, {7, 1}, {0, 1}, {132, 1}, {7, 1}}},
        {"generics", "List<String>", {{7, 4}, {111, 1}, {7, 6}, {113, 1}}},
        {"blocks", "{ }", {{134, 1}, {0, 1}, {135, 1}}},
        {"ternary", "a ? b : c", {{7, 1}, {0, 1}, {139, 1}, {0, 1}, {7, 1}, {0, 1}, {140, 1}, {0, 1}, {7, 1}}},
    };
    for (const TSnippet& s : snippets) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(Lex(Parser, s.Text), s.Tokens);
    }
}

TEST_F(JavaTables, RunsOfWhiteSpaceAndOfUnclaimedCharactersAreOneTokenOfValueZero)
{
    const TSnippet snippets[] = {
        {"blanks, a tab and line breaks", "a  \t\n\n  b", {{7, 1}, {0, 7}, {7, 1}}},
        {"indentation after a line comment", "// c\n    x", {{4, 4}, {0, 5}, {7, 1}}},
        {"white space at the end", "x   ", {{7, 1}, {0, 3}}},
        {"unclaimed characters", "x #\\` y", {{7, 1}, {0, 1}, {0, 3}, {0, 1}, {7, 1}}},
        {"8-bit characters", "na\xef\xef" "ve", {{7, 2}, {0, 2}, {7, 2}}},
        {"white space inside a comment stays in it", "/*  */  x", {{3, 6}, {0, 2}, {7, 1}}},
    };
    for (const TSnippet& s : snippets) {
        SCOPED_TRACE(s.Name);
        EXPECT_EQ(Lex(Parser, s.Text), s.Tokens);
    }
}

// Long lines are stored as several records: tokens scanned a record at a
// time must still run across the record boundaries.
TEST_F(JavaTables, TokensRunAcrossTheRecordsOfALongLine)
{
    struct TLongLine {
        const char* Name;
        const char* Before;
        int Count; // characters of Fill, around MaxRecordLen
        char Fill;
        const char* After;
        std::vector<TLexed> Tokens;
    };
    const int n = MaxRecordLen;
    const TLongLine lines[] = {
        // The star ends the first record, the slash starts the second.
        {"comment end split", "/*", n - 3, 'c', "*/ x", {{3, n + 1}, {0, 1}, {7, 1}}},
        {"identifier", "", n + 10, 'a', ";", {{7, n + 10}, {133, 1}}},
        {"white space", "x", n + 5, ' ', "y", {{7, 1}, {0, n + 5}, {7, 1}}},
        {"string", "\"", n, 's', "\" x", {{5, n + 2}, {0, 1}, {7, 1}}},
        {"number", "", n + 1, '7', ".5", {{8, n + 3}}},
        // "pub" ends the first record, "lic" starts the second.
        {"keyword split", "", n - 3, ' ', "public x", {{0, n - 3}, {56, 6}, {0, 1}, {7, 1}}},
        {"no keyword across the split", "", n - 3, ' ', "publicity", {{0, n - 3}, {7, 9}}},
    };
    for (const TLongLine& l : lines) {
        SCOPED_TRACE(l.Name);
        std::string text = l.Before;
        text.append(static_cast<size_t>(l.Count), l.Fill).append(l.After);
        EXPECT_EQ(Lex(Parser, text), l.Tokens);
    }
}

TEST_F(JavaTables, SettingsOfTheLanguage)
{
    const TSM_Settings& s = *Parser.Settings;
    EXPECT_EQ(s.LanguageName, "Java");
    EXPECT_EQ(s.Options, 67099632u);
    EXPECT_EQ(s.FontName, "Courier New");
    EXPECT_EQ(s.SelBackColor, 0x800000);
    EXPECT_EQ(s.GetEditableEntry(1).Name, "Reserved word");
    EXPECT_EQ(s.GetEditableEntry(7).Style, 30);
    EXPECT_EQ(s.GetMapEntry(56), 1);
    EXPECT_EQ(s.GetMapEntry(3), 2);
    EXPECT_EQ(s.GetMapEntry(9), 5);
    EXPECT_EQ(s.GetMapEntry(10), 8);
    EXPECT_EQ(s.GetMapEntry(133), 9);
    EXPECT_EQ(s.GetMapEntry(0), 0);
    EXPECT_EQ(s.GetFormatEntry(1).FontStyle, 1);
    EXPECT_EQ(s.GetFormatEntry(2).Foreground, 0xFF0000);
    EXPECT_TRUE(s.SampleText.rfind("// Java\r", 0) == 0);
    EXPECT_TRUE(Parser.NoStateTables);
    EXPECT_EQ(Parser.AnchorSet, TSet256::Of({0}));
    EXPECT_FALSE(Parser.UsesCustomParse);
}

TEST_F(JavaTables, EveryRestartValueStartsInStateZero)
{
    for (int v = 0; v < 256; ++v) {
        Parser.ParseInit(static_cast<std::uint8_t>(v));
        TSet256 states;
        Parser.GetCurrentParserState(states);
        EXPECT_EQ(states, TSet256::Of({0})) << v;
    }
}

TEST_F(JavaTables, StoredFormRoundTripsByteForByte)
{
    const std::vector<std::uint8_t> bytes = ParserBytes(Parser);
    ASSERT_GT(bytes.size(), 14u);
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 51);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "WRZL");
    EXPECT_EQ(bytes, JavaParserData());

    TSyntaxMemoParser copy(nullptr);
    copy.Assign(&Parser);
    EXPECT_EQ(ParserBytes(copy), bytes);
    EXPECT_EQ(Lex(copy, "public int x"), Lex(Parser, "public int x"));
}

TEST_F(JavaTables, NulBytesAndLongLinesLexWithoutHanging)
{
    TTextStore store;
    const std::string line(MaxRecordLen - 1, 'a');
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += line + "+/* x\r";
    store.InsertText(0, text.c_str(), static_cast<std::int32_t>(text.size()));
    const auto tokens = LexStore(Parser, store);
    std::int64_t covered = 0;
    for (const TLexed& t : tokens)
        covered += t.Length;
    EXPECT_EQ(covered, store.GetNumChars());
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], (TLexed{7, MaxRecordLen - 1}));
    EXPECT_EQ(tokens[2].Value, 3); // the comment runs to the end

    // A NUL inside a record is an ordinary unclaimed character.
    TTextStore nul;
    nul.InsertText(0, "ab cd");
    TLine* first = nul.GetBuffer();
    const char raw[] = {'a', 'b', '\0', 'c', 'd'};
    first->SetText(raw, 5);
    nul.LineLengthChanged(first);
    EXPECT_EQ(LexStore(Parser, nul), (std::vector<TLexed>{{7, 2}, {0, 1}, {7, 2}}));

    TTextStore empty;
    EXPECT_TRUE(LexStore(Parser, empty).size() <= 1);
}

TEST_F(JavaTables, CorruptTablesLoadOrFailButNeverHangTheLexer)
{
    // Damage the unpacked tables, pack them again and lex with whatever
    // loads: ids, counts and states from the stream are all suspect.
    const std::vector<std::uint8_t> stored = JavaParserData();
    TMemoryStream packed;
    packed.WriteBuffer(stored.data() + 6, static_cast<std::int64_t>(stored.size() - 6));
    packed.SetPosition(0);
    TMemoryStream unpackedStream;
    TCompressor c;
    c.UseStreams = true;
    c.InputStream = &packed;
    c.OutputStream = &unpackedStream;
    c.Decompress();
    const std::vector<std::uint8_t> unpacked = unpackedStream.Bytes();

    std::mt19937 rng(1234);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = unpacked;
        const size_t from = unpacked.size() / 2 + rng() % (unpacked.size() / 2);
        for (int k = 0; k < 4; ++k)
            damaged[from + rng() % (unpacked.size() - from)] = static_cast<std::uint8_t>(rng());
        if (round % 7 == 0)
            damaged.resize(from);
        TMemoryStream in;
        in.WriteBuffer(damaged.data(), static_cast<std::int64_t>(damaged.size()));
        in.SetPosition(0);
        TMemoryStream repacked;
        SWriteWord(repacked, 51);
        SWriteLongint(repacked, static_cast<std::int32_t>(damaged.size()));
        c.InputStream = &in;
        c.OutputStream = &repacked;
        c.Compress();
        repacked.SetPosition(0);
        TSyntaxMemoParser p(nullptr);
        p.SetName("Damaged");
        try {
            p.ReadParserData(repacked);
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.GetMessage()).rfind("Damaged: ", 0), 0u) << e.GetMessage();
            continue;
        }
        ++loaded;
        try {
            const auto tokens = Lex(p, "public /* c */ int x = 0x1F; // d\n\"s\\\"\" 'c' 1.5e3 $y");
            EXPECT_FALSE(tokens.empty());
        } catch (const Exception&) {
            // a pop on an empty state stack, say: raised, not crashed
        }
    }
    EXPECT_GT(loaded, 0);
}

TEST_F(JavaTables, TruncatedPropertyDataRaisesWithTheComponentName)
{
    const std::vector<std::uint8_t> stored = JavaParserData();
    for (const size_t n : std::vector<size_t>{0, 1, 2, 5, 9, 20, stored.size() / 2, stored.size() - 1}) {
        TMemoryStream s;
        s.WriteBuffer(stored.data(), static_cast<std::int64_t>(n));
        s.SetPosition(0);
        TSyntaxMemoParser p(nullptr);
        p.SetName("JavaParser");
        try {
            p.ReadParserData(s);
            ADD_FAILURE() << n << " bytes loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.GetMessage()).rfind("JavaParser: ", 0), 0u) << e.GetMessage();
        }
    }
}

TEST_F(JavaTables, CarryTheDefaultKeyMap)
{
    TKeyboardActionContoller& map = *Parser.Settings->KeyMap;
    TShortCut key1 = 0;
    TShortCut key2 = 0;
    ASSERT_TRUE(map.GetFirstKeyPair(caLEFT, key1, key2));
    EXPECT_EQ(key1, VK_LEFT);
    ASSERT_TRUE(map.GetFirstKeyPair(caBLOCKIND, key1, key2));
    EXPECT_EQ(key1, ShortCut('K', ssCtrl));
    EXPECT_EQ(key2, 'I');
    EXPECT_EQ(map.GetActionCodeName(caREDO), "Redo");
}

// The script compiler writes its output under a fresh name and renames it
// into place: links planted at the output's name and at the name it once
// wrote first leave the files outside untouched.
TEST(HighlightCompiler, LinksAtTheOutputsNamesAreReplacedNeverWrittenThrough)
{
    namespace fs = std::filesystem;
    TTestDir dir("korvex-hlcompile");
    const std::string out = dir / "out/javaparser_data.cpp";
    fs::create_directories(dir / "out");
    const struct {
        std::string At;
        std::string Victim;
    } links[] = {
        {out, dir / "victim.cpp"},
        {out + ".tmp", dir / "victim.tmp"},
    };
    for (const auto& link : links) {
        WriteText(link.Victim, "the victim's own bytes");
        fs::create_symlink(link.Victim, link.At);
    }
    const auto [output, status] =
        RunCommand(std::string("'") + KORVEX_HLCOMPILE + "' '" + KORVEX_JAVA_HIGHLIGHT + "' '" + out + "' Data");
    ASSERT_EQ(status, 0) << output;
    for (const auto& link : links)
        EXPECT_EQ(FileText(link.Victim), "the victim's own bytes") << link.At;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    EXPECT_NE(FileText(out).find("std::vector<std::uint8_t> Data()"), std::string::npos);
}
