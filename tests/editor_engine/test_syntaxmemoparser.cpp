// The parser component: script sections, lexer rules and states, the
// stored form, editors, style strings and the registry.
#include "editor/engine/syntaxmemoparser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editor/engine/compressor.h"
#include "editor/engine/symcompiler.h"
#include "editor/engine/tabcolumns.h"
#include "lexhelp.h"
#include "platform/win/registry.h"
#include "platform/win/resource.h"

namespace {

std::string CompileError(const std::string& script)
{
    TSyntaxMemoParser p(nullptr);
    try {
        CompileScriptText(p, script);
    } catch (const Exception& e) {
        return e.GetMessage();
    }
    return "no error";
}

class TEditorSite : public TSyntaxMemoParserSite {
public:
    void Invalidate() override {}
    void ReapplyActiveParser() override
    {
        ++Reapplied;
        if (Fail)
            throw Exception("cannot");
    }
    void ParserDestroyed(TSyntaxMemoParser* parser) override { Gone = parser; }
    int Reapplied = 0;
    TSyntaxMemoParser* Gone = nullptr;
    bool Fail = false;
};

// States: "begin" pushes and enters state 1, where "x" is a keyword and
// "end" pops; "(" opens state 2 until ")".
const char* const StateScript = R"(
%%language
Name = 'States'
Case = __sensitive
%%words
'begin' '[^a-z]' 10
'end'   '[^a-z]' 11 [1]
'x'     '[^a-z]' 12 [1]
'('     ''       13
')'     ''       14 [2]
%%tokens
20 __STD_IDENTIFIER
InState 2 ( 21 '[0-9]' '[0-9]' * '[^0-9]' _discard_ )
%%states
10 push (+ [1] - [0])
11 pop ()
13 (+ [2] - [0])
14 (+ [0] - [2])
)";

} // namespace

// ---- sections ----

TEST(ScriptSections, NameOnlyGivesEmptyTables)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, "%%language\nname = 'Plain'\n");
    EXPECT_EQ(p.Settings->LanguageName, "Plain");
    EXPECT_EQ(Lex(p, "ab 1"), (std::vector<TLexed>{{0, 1}, {0, 1}, {0, 1}, {0, 1}}));
    EXPECT_TRUE(p.NoStateTables);
}

TEST(ScriptSections, StartStateSingleValueJoinsStateZero)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, "%%language startstate = 5");
    EXPECT_EQ(p.StartStates, TSet256::Of({0, 5}));
    CompileScriptText(p, "%%language startstate = [5]");
    EXPECT_EQ(p.StartStates, TSet256::Of({5}));
    EXPECT_EQ(p.ContextStates[77], TSet256::Of({5})); // unset entries take the start states
}

TEST(ScriptSections, TokenStartsMustBeUniquePerTable)
{
    EXPECT_EQ(CompileError("%%tokens 1 'a' 'b' * '' 0  2 '[a-c]' 'b' * '' 0"),
              "** ERROR near line 1, Column 48: Ambigious start set in %%token table");
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, "%%tokens InState 1 ( 1 'a' 'b' * '' 0 ) InState 2 ( 2 'a' 'b' * '' 0 )");
    EXPECT_EQ(p.StateTableSet, TSet256::Of({1, 2}));
    EXPECT_FALSE(p.NoStateTables);
}

TEST(ScriptSections, WordsAddTheirStatesToATokenRule)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, "%%tokens 7 __STD_IDENTIFIER [3]\n%%words 'if' '' 7 [4]");
    ASSERT_TRUE(p.TokenStates[7]);
    EXPECT_EQ(p.TokenStates[7]->ValidStates, TSet256::Of({0, 3, 4}));
}

TEST(ScriptSections, ErrorsNameTheirPlaceAndKeepTheParserUsable)
{
    struct TCase {
        const char* Script;
        const char* Message;
    } const cases[] = {
        {"%%language name 'x'", "** ERROR near line 1, Column 20: '=' expected"},
        {"%%words 'a' 'bc' 5", "** ERROR near line 1, Column 17: Single character specifier expected"},
        {"%%handlers 3 'a' * 'abcde' 1", "** ERROR near line 1, Column 27: Maximum of 4 character specifier allowed"},
        {"%%handlers 3 'a' 3 'b'", "** ERROR near line 1, Column 23: Duplicate entry in %%handler table"},
        {"%%words 'a' '' 5 'a' '' 6", "** ERROR near line 1, Column 26: Duplicate entry in %%word table"},
        {"%%tokens 5 9", "** ERROR near line 1, Column 13: Script syntax error"},
        {"%%effects 3 [] 0 0 3 [] 0 0", "** ERROR near line 1, Column 28: Duplicate %%effect entry"},
        {"%%effects 3 [x] 0 0", "** ERROR near line 1, Column 15: Identifier \"x\" Unknown"},
        {"%%map 3 (1 +", "** ERROR near line 1, Column 13: Expression expected"},
        {"%%keys 1 ('ab')", "** ERROR near line 1, Column 15: Single character specifier expected"},
        {"%%keys 1 (=)", "** ERROR near line 1, Column 12: Key specification required"},
        {"%%keys 1 ''", "** ERROR near line 1, Column 12: Key function name cannot be blank"},
        {"%%tokens 1 'a' 'b' * '' 0 [", "** ERROR near line 1, Column 28: ']' expected"},
        {"%%tokens 1 'a' 33 '' 0", "** ERROR near line 1, Column 21: Numeric value out of range"},
        {"name", "** ERROR near line 1, Column 5: Script syntax error"},
        {"%%map 300 1", "Range error, value outwith 0 .. 255"},
        {"%%language contextstates = (5 [1]), (5 [2])", "Token value 5 re-specified in ContextState"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CompileError(c.Script), c.Message) << c.Script;

    TSyntaxMemoParser p(nullptr);
    EXPECT_THROW(CompileScriptText(p, "%%map 1 2 3 4\n\n   %%bogus"), ESYM_COMP_ERROR);
    EXPECT_EQ(p.CompileLine, 2);
    EXPECT_EQ(p.Settings->GetMapEntry(1), 2); // what compiled before the error stays
}

TEST(ScriptSections, LanguageKeysReachTheSettings)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(%%language
        name = 'L' options = __OPT_LINE_NUMBERS or __OPT_AUTOINDENT wordwrapcolumn = 72 gutter = 20
        indentstep = 3 wrapoverride = '#' rightmargin = 100 marginwidth = 4 fontname = 'Mono' fontsize = 11
        fontcharset = 2 tabcolumns = '5 9;13' tabdefault = 8 seltextcolor = [*] clRed seltextback = clBlue
        guttercolor = [] 5 margincolor = [*] 6 anchor = [3 4] boundstates = 2
        contextstates = (7 8 [1 2]), (9) exampletext = 'a\nb'
        editablestyles ('One', 1), ('Two', (1 + 1))
        GutterFontName = 'Gut' GutterFontSize = 7 GutterFontColor = 255 GutterFontStyle = [fsItalic fsBold]
    )");
    const TSM_Settings& s = *p.Settings;
    EXPECT_EQ(s.Options, 2049u);
    EXPECT_EQ(s.WrapColumn, 72);
    EXPECT_EQ(s.GutterWidth, 20);
    EXPECT_EQ(s.IndentStep, 3);
    EXPECT_EQ(s.WrapOverrideMarks, "#");
    EXPECT_EQ(s.RightMargin, 100);
    EXPECT_EQ(s.MarginWidth, 4);
    EXPECT_EQ(s.FontName, "Mono");
    EXPECT_EQ(s.FontSize, 11);
    EXPECT_EQ(s.Charset, 2);
    EXPECT_EQ(TabColumnsAsText(s.TabStops), "5 9 13");
    EXPECT_EQ(s.DefaultTab, 8);
    EXPECT_EQ(s.SelTextColor, 255);
    EXPECT_EQ(s.SelTextDefault, 1);
    EXPECT_EQ(s.SelBackColor, 16711680);
    EXPECT_EQ(s.SelBackDefault, 0);
    EXPECT_EQ(s.GutterColor, 5);
    EXPECT_EQ(s.MarginDefault, 1);
    EXPECT_EQ(s.SampleText, "a\rb");
    EXPECT_EQ(s.GetEditableEntry(2).Name, "Two");
    EXPECT_EQ(s.GetEditableEntry(2).Style, 2);
    EXPECT_EQ(s.GetGutterFont().Name, "Gut");
    EXPECT_EQ(s.GetGutterFont().Style, 3);
    EXPECT_EQ(p.AnchorSet, TSet256::Of({3, 4}));
    EXPECT_EQ(p.BoundStates, TSet256::Of({2}));
    EXPECT_EQ(p.ContextStates[7], TSet256::Of({1, 2}));
    EXPECT_EQ(p.ContextStates[9], TSet256::Of({0}));
}

TEST(ScriptSections, KeysAndKeywordTables)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(
        %%keys 5 ([ctrl, shift] 'q' | [alt] UP, 'w') 'Go'
        %%kwTables forstate [] endswith '[^a-z]' (30 is 'alpha', 'beta' 31 is 'gamma')
    )");
    std::int32_t action = -1;
    EXPECT_TRUE(p.Settings->KeyMap->IsKeyActionDefined(ShortCut('Q', ssCtrl | ssShift), 0, action));
    EXPECT_EQ(action, 5);
    EXPECT_TRUE(p.Settings->KeyMap->IsKeyActionDefined(ShortCut(38, ssAlt), ShortCut('W', 0), action));
    EXPECT_EQ(p.Settings->KeyMap->GetActionCodeName(5), "Go");
    // Words of the keyword tables are lexed wherever the table's states hold.
    EXPECT_EQ(Lex(p, "beta gamma betas"),
              (std::vector<TLexed>{{30, 4}, {0, 1}, {31, 5}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}));
}

namespace {

class TRecordingTables : public TSM_MacroTableScripting {
public:
    void ClearAutoReplace(TSM_Settings&) override { Log += "clear;"; }
    void AddAutoReplace(TSM_Settings&, const std::string& from, const std::string& to) override
    {
        Log += from + "=" + to + ";";
    }
    void SetActivateKeys(TSM_Settings&, const std::string& keys) override { Log += "keys " + keys + ";"; }
    void ResetTemplates(TSM_Settings&) override { Log += "reset;"; }
    void AddTemplate(TSM_Settings&, const std::string& name, const std::string& description,
                     const std::string& body) override
    {
        Log += name + "(" + description + ")" + body + ";";
    }
    void SetTemplateHotKey(TSM_Settings&, TShortCut key) override { Key = key; }
    std::string Log;
    TShortCut Key = 0;
};

} // namespace

TEST(ScriptSections, AutoReplaceAndTemplatesGoToTheTemplateEngine)
{
    TSM_MacroTableScripting* const installed = TSyntaxMemoParser::GetMacroTableScripting();
    TSyntaxMemoParser::SetMacroTableScripting(nullptr);
    EXPECT_EQ(CompileError("%%templates 'a' = 'b'"),
              "** ERROR near line 1, Column 12: Auto-replace and code templates are not available");
    TRecordingTables tables;
    TSyntaxMemoParser::SetMacroTableScripting(&tables);
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(%%autoreplace 'teh' = 'the' actionkeys = ' \n'
        %%templates 'fori' ('for loop') = 'for (;;)' 'x' = 'y' hotkey = ('a'))");
    EXPECT_EQ(tables.Log, "clear;teh=the;keys  \\n;reset;fori(for loop)for (;;);x()y;");
    EXPECT_EQ(tables.Key, ShortCut('A', 0));
    EXPECT_EQ(CompileError("%%templates hotkey = ('ab')"),
              "** ERROR near line 1, Column 27: Single character specifier expected");
    TSyntaxMemoParser::SetMacroTableScripting(installed);
}

// ---- lexer ----

TEST(Lexer, StatesPushPopAndStateTables)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, StateScript);
    // "x" and "end" are words of state 1 only; "begin" enters it.
    EXPECT_EQ(Lex(p, "x begin x end x"),
              (std::vector<TLexed>{{20, 1}, {0, 1}, {10, 5}, {0, 1}, {12, 1}, {0, 1}, {11, 3}, {0, 1}, {20, 1}}));
    // "(" switches to state 2, whose own table lexes numbers; ")" leaves.
    EXPECT_EQ(Lex(p, "(12)a"), (std::vector<TLexed>{{13, 1}, {21, 2}, {14, 1}, {20, 1}}));
    EXPECT_EQ(Lex(p, "12"), (std::vector<TLexed>{{0, 1}, {0, 1}}));
}

TEST(Lexer, PopOnAnEmptyStackRaisesAndLeavesTheParserIdle)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, StateScript);
    TTextStore store;
    store.InsertText(0, "end");
    TEdStream s(&store);
    s.UseBuffer(store.GetBuffer(), 0, 0);
    p.ParseInit(0);
    p.ActiveStates() = TSet256::Of({0, 1});
    std::int32_t kl = 0;
    EXPECT_THROW(p.ParseStream(nullptr, s, kl), Exception);
    EXPECT_FALSE(p.Busy());
}

TEST(Lexer, CustomRoutinesSeeAndChangeTheToken)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(%%tokens 40 '#' '[a-z]' * match (7) _use_
                           %%handlers 0 match (9))");
    EXPECT_TRUE(p.UsesCustomParse);
    std::vector<int> ids;
    p.OnCustomParse = [&](TObject*, std::int32_t id, TEdStream& s, std::int32_t& kl, std::int32_t& value) {
        ids.push_back(id);
        if (id == 7 && s.GetYYchar() == ';') { // ends "#abc" at a semicolon, which it takes
            s.yyadvance();
            ++kl;
            return true;
        }
        if (id == 9 && s.GetYYpos() == 1 && s.GetYYchar() == '!') { // claims "?!" as 99
            s.yyadvance();
            ++kl;
            value = 99;
            return true;
        }
        return false;
    };
    EXPECT_EQ(Lex(p, "?!#ab;"), (std::vector<TLexed>{{99, 2}, {40, 4}}));
    EXPECT_FALSE(ids.empty());
    p.SetDesigning(true); // no custom routines at design time: the rule fails
    EXPECT_EQ(Lex(p, "#ab;")[0], (TLexed{0, 1}));
}

// A word of one character is taken without a walk only while no longer
// word begins with it, any character may follow it and its states are
// active; a word added after it, even one that fails as a duplicate,
// takes that away.
TEST(Lexer, OneCharacterWordsBesideTheWordsThatExtendThem)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, "%%words '(' '' 1 '(*' '' 2 '+' '[^=]' 3 ')' '' 4 [5] '[' '' 6 ']' '' 7");
    const struct {
        const char* Text;
        std::vector<TLexed> Tokens;
    } cases[] = {
        {"((*(", {{1, 1}, {2, 2}, {1, 1}}},
        {"(\n(*", {{1, 1}, {0, 1}, {2, 2}}},
        {"+=+", {{0, 1}, {0, 1}, {3, 1}}},
        {")[]", {{0, 1}, {6, 1}, {7, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(p, c.Text), c.Tokens) << c.Text;
    p.Keywords->Add("[[", true, TSM_CharGroup(), TSet256::Of({0}), 8);
    EXPECT_THROW(p.Keywords->Add("]", true, TSM_CharGroup(), TSet256::Of({0}), 9), EKeywords);
    EXPECT_EQ(Lex(p, "[[[]"), (std::vector<TLexed>{{8, 2}, {6, 1}, {7, 1}}));
}

// A plain rule's end may take the record's line break and the character
// after it: the token runs into the next record and the next token starts
// there; an end the text cuts short is no end.
TEST(Lexer, PlainEndsAcrossTheLineBreakAndAtTheEndOfTheText)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(%%words '<' '' 1
        %%handlers 1 '[^]' * '[;][\n]' _use_
        %%tokens 4 '[a-z]' '[a-z;]' * '[;][\n][a]' _use_
        0 '[ \t\n]' '[ \t\n]' * '[^ \t\n]' _discard_)");
    const struct {
        const char* Text;
        std::vector<TLexed> Tokens;
    } cases[] = {
        {"<ab;\nc", {{1, 5}, {4, 1}}},
        {"<;\n<;\n", {{1, 3}, {1, 3}}},
        {"ab;\nab", {{4, 5}, {4, 1}}},
        {"ab;\nb", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {4, 1}}},
        {"ab;", {{4, 3}}},
        {"<a;", {{1, 3}}},
        {"ab;\n", {{0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(p, c.Text), c.Tokens) << c.Text;
}

TEST(Lexer, PredefinedRoutines)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(%%tokens
        1 __STD_PASCALSTRING
        2 __STD_C_NUMBER_OR_FP_SIGNED
        4 __STD_HTML_STRING
        5 __STD_JS_LINE_COMMENT
        %%handlers 6 _WEB_CHAR * '' 0
        7 _ORIGINAL_CHAR
        %%words 'url:' '' 6 '%' '' 7)");
    TSyntaxMemoParser mail(nullptr);
    CompileScriptText(mail, "%%tokens 3 __STD_MAIL_URL");
    struct TCase {
        TSyntaxMemoParser& Parser;
        const char* Text;
        std::vector<TLexed> Tokens;
    } const cases[] = {
        {p, "'it''s'", {{1, 7}}},
        {p, "'open\nx", {{1, 5}, {0, 1}, {0, 1}}},
        {p, "-1.5e+3", {{2, 7}}},
        {p, "+7.", {{2, 2}, {0, 1}}}, // a point alone is no number
        {p, "\"html\nx", {{4, 6}, {0, 1}}},
        {p, "/ a --> b", {{5, 4}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {p, "url:a.b/c.", {{6, 9}, {0, 1}}},
        {p, "%rest\n%", {{7, 5}, {0, 1}, {7, 1}}},
        {p, "x%rest", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
        {mail, "me@x.org.", {{3, 8}, {0, 1}}},
        {mail, "plain", {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Lex(c.Parser, c.Text), c.Tokens) << c.Text;
}

TEST(Lexer, ContainersRelexTheirCharactersUnderTheirStates)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, R"(%%words '<' '' 1  'b' '' 2 [5]
        %%handlers 1 '[^>]' * '>' _use_
        %%containers 1 (+ [5] - [0]))");
    TTextStore store;
    store.InsertText(0, "<ab>b");
    TEdStream s(&store);
    s.UseBuffer(store.GetBuffer(), 0, 0);
    p.ParseInit(0);
    std::int32_t kl = 0;
    EXPECT_EQ(p.ParseStream(nullptr, s, kl), 1);
    EXPECT_EQ(kl, 4);
    EXPECT_TRUE(p.Busy());
    s.SetYYpos(0); // the editor lexes the container's characters again
    std::vector<int> inner;
    while (p.InContainer && inner.size() < 10)
        inner.push_back(p.ParseStream(nullptr, s, kl));
    EXPECT_EQ(inner, (std::vector<int>{0, 0, 2, 0}));
    EXPECT_FALSE(p.Busy());
    EXPECT_EQ(p.ParseStream(nullptr, s, kl), 0); // "b" is a word of state 5 only
}

// ---- the stored form ----

TEST(ParserData, VersionFiftyLoadsWithoutTheGutterFont)
{
    TSyntaxMemoParser source(nullptr);
    CompileScriptText(source, "%%language name = 'Old'\n%%words 'if' '' 9");
    const std::vector<std::uint8_t> stored = ParserBytes(source);
    TMemoryStream packed;
    packed.WriteBuffer(stored.data() + 6, static_cast<std::int64_t>(stored.size() - 6));
    packed.SetPosition(0);
    TMemoryStream unpacked;
    TCompressor c;
    c.UseStreams = true;
    c.InputStream = &packed;
    c.OutputStream = &unpacked;
    c.Decompress();
    TMemoryStream s51;
    TMemoryStream s50;
    source.Settings->StreamVersion = 51;
    source.Settings->SaveToStream(s51);
    source.Settings->StreamVersion = 50;
    source.Settings->SaveToStream(s50);
    source.Settings->StreamVersion = NoStreamInProgress;
    std::vector<std::uint8_t> old = s50.Bytes();
    old.insert(old.end(), unpacked.Bytes().begin() + static_cast<std::ptrdiff_t>(s51.GetSize()), unpacked.Bytes().end());

    TMemoryStream in;
    in.WriteBuffer(old.data(), static_cast<std::int64_t>(old.size()));
    in.SetPosition(0);
    TMemoryStream data;
    SWriteWord(data, 50);
    SWriteLongint(data, static_cast<std::int32_t>(old.size()));
    c.InputStream = &in;
    c.OutputStream = &data;
    c.Compress();
    data.SetPosition(0);
    TSyntaxMemoParser p(nullptr);
    p.ReadParserData(data);
    EXPECT_EQ(p.Settings->LanguageName, "Old");
    EXPECT_EQ(Lex(p, "if")[0], (TLexed{9, 2}));
}

TEST(ParserData, OlderVersionsAreRefused)
{
    TMemoryStream data;
    SWriteWord(data, 49);
    data.SetPosition(0);
    TSyntaxMemoParser p(nullptr);
    p.SetName("P");
    std::vector<int> seen;
    p.OnParserVersionError = [&](TObject*, std::uint16_t found, std::uint16_t expected) {
        seen = {found, expected};
    };
    p.ReadParserData(data);
    EXPECT_EQ(seen, (std::vector<int>{49, 51}));
    EXPECT_TRUE(p.Handlers[3] == nullptr);

    RegisterResource(HInstance(), RT_RCDATA, "OLD_PARSER", {49, 0});
    try {
        p.LoadFromResource("OLD_PARSER");
        ADD_FAILURE() << "loaded";
    } catch (const ESyntaxMemoParserError& e) {
        EXPECT_EQ(e.GetMessage(), "P: DFM file saved by different version of TSyntaxMemoParser.\n\rRecompile script to "
                                  "update DFM file.\n\rExpected version was 51 read version was 49");
    }
    EXPECT_FALSE(p.LoadFromResource("NO_SUCH_PARSER"));
}

TEST(ParserData, StateTablesAndContextsRoundTrip)
{
    TSyntaxMemoParser p(nullptr);
    CompileScriptText(p, std::string(StateScript) + "%%language contextstates = (13 [2])");
    const std::vector<std::uint8_t> bytes = ParserBytes(p);
    TSyntaxMemoParser q(nullptr);
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    s.SetPosition(0);
    q.ReadParserData(s);
    EXPECT_EQ(ParserBytes(q), bytes);
    EXPECT_EQ(q.StateTableSet, TSet256::Of({2}));
    EXPECT_EQ(q.ContextStates[13], TSet256::Of({2}));
    EXPECT_TRUE(q.ContextStates[14].Empty()); // stored only where it differs from the start states
    EXPECT_EQ(Lex(q, "x begin x end (12)"), Lex(p, "x begin x end (12)"));
}

// ---- the component ----

TEST(ParserComponent, EditorsAttachOnceAndAreUpdated)
{
    TSyntaxMemoParser p(nullptr);
    TEditorSite a;
    TEditorSite b;
    p.AttachEditor(&a);
    p.AttachEditor(&a);
    EXPECT_EQ(p.GetEditors().size(), 1u);
    EXPECT_EQ(p.Settings->RefCount, 1);
    TTextStore store;
    store.InsertText(0, "x");
    TEdStream s(&store);
    s.UseBuffer(store.GetBuffer(), 0, 0);
    p.ParseInit(0);
    std::int32_t kl = 0;
    p.ParseStream(&b, s, kl); // an editor that lexes is attached
    EXPECT_EQ(p.GetEditors().size(), 2u);
    EXPECT_EQ(p.Settings->RefCount, 2);
    b.Fail = true;
    p.UpdateEditors();
    EXPECT_EQ(a.Reapplied, 1);
    EXPECT_FALSE(p.EditorsUpdated);
    p.DetachEditor(&b);
    p.DetachEditor(&a);
    EXPECT_EQ(p.Settings->RefCount, 0);

    // An editor still attached hears when its parser goes.
    TEditorSite c;
    TSyntaxMemoParser* gone = nullptr;
    {
        TSyntaxMemoParser q(nullptr);
        q.AttachEditor(&c);
        gone = &q;
    }
    EXPECT_EQ(c.Gone, gone);
}

TEST(ParserComponent, ScriptPropertyAndAssign)
{
    TSyntaxMemoParser p(nullptr);
    p.SetDesigning(true);
    p.SetScript("");
    p.SetScript("/nonexistent/script.highlight"); // nothing to compile, nothing raised
    EXPECT_EQ(p.GetScript(), "/nonexistent/script.highlight");
    TComponent other(nullptr);
    try {
        p.Assign(&other);
        ADD_FAILURE() << "assigned";
    } catch (const ESyntaxMemo& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot assign a TComponent to TSyntaxMemoParser");
    }
}

TEST(ParserComponent, ScriptFileCompilesWithIncludesBesideIt)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_parser_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "words.inc") << "%%words 'if' '' 9\n";
    std::ofstream(dir / "lang.highlight") << "%%language name = 'Inc'\n#include <words.inc>\n";
    TSyntaxMemoParser p(nullptr);
    p.SetDesigning(true);
    TEditorSite editor;
    p.AttachEditor(&editor);
    p.SetScript((dir / "lang.highlight").string());
    p.SetDesigning(false);
    EXPECT_EQ(p.Settings->LanguageName, "Inc");
    EXPECT_EQ(Lex(p, "if")[0], (TLexed{9, 2}));
    EXPECT_EQ(editor.Reapplied, 1);
    p.DetachEditor(&editor);
    std::filesystem::remove_all(dir);
}

// ---- style strings and the registry ----

TEST(StyleStrings, RoundTripKeepsTheSettings)
{
    TSyntaxMemoParser p(nullptr);
    LoadJava(p);
    p.Settings->SetTabStop(0, 4);
    p.Settings->SetTabStop(1, 8);
    p.Settings->GutterDefault = 1;
    TSM_FontSpec gutter = p.Settings->GetGutterFont();
    gutter.Style = 5;
    p.Settings->SetGutterFont(gutter);
    const std::string styles = p.StylesAsString();
    EXPECT_EQ(styles.rfind("Pelkin6:OPT#8#67099632GWD#2#34", 0), 0u) << styles;

    TSyntaxMemoParser q(nullptr);
    q.StylesFromString(styles);
    EXPECT_EQ(q.StylesAsString(), styles);
    EXPECT_EQ(q.Settings->GetFormatEntry(2).Foreground, 0xFF0000);
    EXPECT_EQ(q.Settings->GetFormatEntry(2).FontStyle, 2);
    EXPECT_EQ(TabColumnsAsText(q.Settings->TabStops), "5 9");
}

TEST(StyleStrings, HeaderAndKeys)
{
    TSyntaxMemoParser p(nullptr);
    for (const char* bad : {"Pelkin0:OPT#1#5#END#", "Pelkan6:", "Pel"})
        EXPECT_THROW(p.StylesFromString(bad), ESyntaxMemo) << bad;
    p.StylesFromString("Pelkin6:OPT#1#5#END#GWD#2#99");
    EXPECT_EQ(p.Settings->Options, 5u);
    EXPECT_EQ(p.Settings->GutterWidth, 34); // reading stopped at END
    p.StylesFromString("Pelkin6:GWD#2#12XYZ#1#1GWD#2#13");
    EXPECT_EQ(p.Settings->GutterWidth, 12); // an unknown key stops the reading
    EXPECT_THROW(p.StylesFromString("Pelkin6:EFF#8#1,300,;"), ESyntaxMemo);
}

TEST(StyleStrings, OlderForms)
{
    TSyntaxMemoParser p(nullptr);
    p.StylesFromString("Pelkin1:5,,72,2,3,abc,1,3,255,0,B;");
    EXPECT_EQ(p.Settings->Options, 5u);
    EXPECT_EQ(p.Settings->GutterWidth, 34);
    EXPECT_EQ(p.Settings->WrapColumn, 72);
    EXPECT_EQ(p.Settings->IndentStep, 2);
    EXPECT_EQ(p.Settings->WrapOverrideMarks, "abc");
    EXPECT_EQ(p.Settings->GetFormatEntry(3).Foreground, 255);
    EXPECT_EQ(p.Settings->GetFormatEntry(3).FontStyle, 1);
    p.StylesFromString("Pelkin4:1,2,3,4,0,,4,Mono,9,1,2,4,5 9 ,6,0");
    EXPECT_EQ(p.Settings->FontName, "Mono");
    EXPECT_EQ(p.Settings->FontSize, 9);
    EXPECT_EQ(p.Settings->SelBackColor, 2);
    EXPECT_EQ(TabColumnsAsText(p.Settings->TabStops), "5 9");
    EXPECT_EQ(p.Settings->DefaultTab, 6);
}

namespace {

struct RegistryStyles : ::testing::Test {
    std::filesystem::path Dir;
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() /
              ("korvex_styles_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
        ::setenv("KORVEX_REGISTRY_DIR", Dir.string().c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KORVEX_REGISTRY_DIR");
        std::filesystem::remove_all(Dir);
    }
};

} // namespace

TEST_F(RegistryStyles, StylesAndKeysRoundTripThroughTheRegistry)
{
    TSyntaxMemoParser p(nullptr);
    p.SetName("JavaParser");
    LoadJava(p);
    EXPECT_THROW(p.StylesToRegistry(), ESyntaxMemo);
    p.UseRegistry = true;
    p.RegistryKey = "Software\\Korvex\\Test";
    p.Settings->KeyMap->DefineKeyAction(ShortCut('F', ssCtrl), 0, 7);
    p.Settings->GutterWidth = 55;
    p.StylesToRegistry();

    TSyntaxMemoParser q(nullptr);
    LoadJava(q);
    q.UseRegistry = true;
    q.RegistryKey = p.RegistryKey;
    q.StylesFromRegistry(true, "");
    EXPECT_EQ(q.Settings->GutterWidth, 55);
    std::int32_t action = -1;
    EXPECT_TRUE(q.Settings->KeyMap->IsKeyActionDefined(ShortCut('F', ssCtrl), 0, action));
    EXPECT_EQ(action, 7);
}

TEST_F(RegistryStyles, BadRegistryEntriesNameTheKey)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Bad", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char text[] = "garbage";
    RegSetValueEx(key, "Highlighting - Java", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
    TSyntaxMemoParser p(nullptr);
    LoadJava(p);
    try {
        p.StylesFromRegistry(false, "Software\\Bad");
        ADD_FAILURE() << "read";
    } catch (const ESyntaxMemo& e) {
        EXPECT_EQ(e.GetMessage(), "Invalid data in registry entry \"Software\\Bad\\Highlighting - Java\"");
    }
    p.StylesFromRegistry(false, "Software\\Missing"); // no key: nothing happens
}

TEST_F(RegistryStyles, BorlandSchemes)
{
    TSyntaxMemoParser p(nullptr);
    try {
        SetToDelphi(p, '2');
        ADD_FAILURE() << "imported";
    } catch (const ESyntaxMemo& e) {
        EXPECT_EQ(e.GetMessage(), "Delphi 2.x is not installed");
    }
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Borland\\Delphi\\3.0\\Highlight", 0, nullptr,
                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const char comment[] = "255,65280,bi,0,0";
    RegSetValueEx(key, "Comment", 0, REG_SZ, reinterpret_cast<const BYTE*>(comment), sizeof comment);
    const char marked[] = "1,2,,0,1";
    RegSetValueEx(key, "Marked_block", 0, REG_SZ, reinterpret_cast<const BYTE*>(marked), sizeof marked);
    RegCloseKey(key);
    SetToDelphi(p, '3');
    EXPECT_EQ(p.Settings->GetFormatEntry(5).Foreground, 255);
    EXPECT_EQ(p.Settings->GetFormatEntry(5).Background, 65280);
    EXPECT_EQ(p.Settings->GetFormatEntry(5).FontStyle, 3);
    EXPECT_EQ(p.Settings->SelTextColor, 1);
    EXPECT_EQ(p.Settings->SelBackColor, clWhite);

    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Borland\\C++Builder\\4.0\\Editor\\Highlight\\Reserved word", 0,
                   nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const DWORD red = 9;
    RegSetValueEx(key, "Foreground Color", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&red), sizeof red);
    const char yes[] = "True";
    RegSetValueEx(key, "Bold", 0, REG_SZ, reinterpret_cast<const BYTE*>(yes), sizeof yes);
    RegCloseKey(key);
    SetToBCB(p, '4');
    EXPECT_EQ(p.Settings->GetFormatEntry(8).Foreground, 255);
    EXPECT_EQ(p.Settings->GetFormatEntry(8).FontStyle, 1);
    EXPECT_THROW(SetToBCB(p, '3'), Exception);
}

TEST(TabColumns, TextForm)
{
    TTabStops stops;
    stops.fill(-1);
    TextToTabColumns(" 5 9;13; ", stops);
    EXPECT_EQ(TabColumnsAsText(stops), "5 9 13");
    struct TCase {
        std::string Text;
        const char* Message;
    } const cases[] = {
        {"5 5", "Tab columns must be in order and unique"},
        {"9 5", "Tab columns must be in order and unique"},
        {"1", "Tab column must be > 1"},
        {"5,9", "Tab stop column value expected"},
    };
    for (const TCase& c : cases) {
        try {
            TextToTabColumns(c.Text, stops);
            ADD_FAILURE() << c.Text;
        } catch (const ESyntaxMemo& e) {
            EXPECT_EQ(e.GetMessage(), c.Message);
        }
    }
    std::string many;
    for (int i = 2; i <= 34; ++i)
        many += std::to_string(i) + " ";
    EXPECT_THROW(TextToTabColumns(many, stops), ESyntaxMemo);
    EXPECT_EQ(TabColumnsAsText(stops), "5 9 13"); // unchanged by the failures
}
