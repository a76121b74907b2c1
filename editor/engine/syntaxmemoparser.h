#pragma once
// The highlighting parser component: one language as compiled lexer tables
// with their keyword table and editor settings, the run-time lexer that
// cuts an editor's text into tokens from those tables, the compiler of
// highlighting scripts into them, and the packed "Parser" form data they
// are stored as.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/engine/compressor.h"
#include "editor/engine/keywords.h"
#include "editor/engine/smsettings.h"
#include "editor/engine/undostack.h"
#include "platform/rtl/component.h"

class TEdStream;
class TStream;
class TSYM_Compiler;

KORVEX_EXCEPTION_CLASS(ESyntaxMemoParserError, ESyntaxMemo)

// The parser's texts in the editor library's string table.
enum : int {
    SM_EQUALS_EXPECTED = 4096,
    SM_LPAREN_EXPECTED = 4097,
    SM_RPAREN_EXPECTED = 4098,
    SM_COMMA_EXPECTED = 4099,
    SM_LBRACKET_EXPECTED = 4100,
    SM_RBRACKET_EXPECTED = 4101,
    SM_STRING_EXPECTED = 4102,
    SM_SCRIPT_SYNTAX = 4103,
    SM_EXPRESSION_EXPECTED = 4104,
    SM_TOO_MANY_STYLES = 4105,
    SM_VALUE_0_255 = 4106,
    SM_CHAR_RANGE = 4107,
    SM_DUPLICATE_WORD = 4108,
    SM_SINGLE_CHAR_SPEC = 4109,
    SM_MAX_4_SPECS = 4110,
    SM_NUMERIC_RANGE = 4111,
    SM_DUPLICATE_HANDLER = 4112,
    SM_AMBIGIOUS_START = 4113,
    SM_DUPLICATE_EFFECT = 4114,
    SM_BAD_FONT_STYLE = 4115,
    SM_BLANK_KEY_NAME = 4118,
    SM_KEY_SPEC_REQUIRED = 4119,
    SM_RECURSIVE_MACRO = 4121,
    SM_COMPILE_ERROR = 4122,
    SM_INCLUDE_TERMINATOR = 4123,
    SM_INCLUDE_OPEN = 4124,
    SM_IDENTIFIER = 4125,
    SM_UNKNOWN = 4126,
    SM_UNKNOWN_CHAR = 4127,
    SM_PARSER_VERSION = 4129,
    SM_RANGE_ERROR = 4130,
    SM_CONTEXT_RESPECIFIED = 4131,
    SM_BAD_REGISTRY_ENTRY = 4132,
    SM_BAD_STYLE_STRING = 4133,
    SM_IFDEF_NAME = 4134,
    SM_INCLUDE_QUOTES = 4135,
    SM_MACRO_NAME = 4136,
    SM_TAB_ORDER = 4205,
    SM_TAB_ABOVE_1 = 4206,
    SM_TAB_DIGIT = 4207,
    SM_TAB_TOO_MANY = 4208,
};
// The text of one of the ids above (empty for others).
std::string SMParserStr(int id);

constexpr std::uint16_t ParserDataVersion = 51;

// ---- compiled tables ----

struct TSM_ActionSpec {
    std::uint8_t Custom = 0; // 0: a predefined routine; else OnCustomParse
    std::int32_t Id = 0;
};

struct TSM_CharStep {
    std::uint8_t Repeat = 0;
    std::uint16_t Group = 0;
    std::uint8_t HasAction = 0;
    TSM_ActionSpec Action;
};

struct TSM_EndChars {
    std::uint8_t Count = 0; // 0..4
    std::array<std::uint16_t, 4> Groups{};
};

struct TSM_EndTest {
    std::uint8_t Include = 0;
    std::uint8_t HasAction = 0;
    TSM_ActionSpec Action;
    TSM_EndChars Chars;
    bool HasTest() const { return HasAction != 0 || Chars.Count > 0; }
};

struct TSM_HandlerEntry {
    TSM_CharStep Step;
    TSM_EndTest End;
};

struct TSM_TokenEntry {
    TSM_CharStep Start;
    TSet256 ValidStates;
    TSM_CharStep Body;
    TSM_EndTest End;
    std::uint8_t Token = 0;
};

// An entry for characters above 255: stored, never consulted by the lexer.
struct TSM_RangeEntry {
    std::uint16_t First = 0;
    std::uint16_t Last = 0;
    TSM_TokenEntry Entry;
};

enum : std::uint8_t { soPushBefore = 1, soPopBefore = 2, soPushAfter = 4, soPopAfter = 8 };

struct TSM_TokenStates {
    TSet256 ValidStates;
    TSet256 AddStates;
    TSet256 RemoveStates;
    std::uint8_t Container = 0;
    std::uint8_t NoChange = 1;
    std::uint8_t StackOps = 0;
};

// A start table: token rules by first character, and the range list.
struct TSM_StartTable {
    std::array<std::unique_ptr<TSM_TokenEntry>, 256> Slots;
    std::vector<TSM_RangeEntry> Ranges;
};

// A plain rule (a repeated step of one group up to an end of fixed
// characters) as the lexer tests it: flags per character, made on first
// use after ParseInit (or Reset), as the groups stood then.
struct TSM_PlainRun {
    TCharFlags Tests{}; // bit 0: the body's; bit i + 1: the end's character i
    TCharFlags Quiet{}; // the body's characters that cannot start the end
    int OnlyStop = -1;  // the one character not passed, when only one
    std::uint8_t EndCount = 0;
    bool EndInclude = false;
};

// Saved state sets of the lexer.
class TRTStack : public TStack {
public:
    TRTStack();
    void PushState(const TSet256& states);
    // "Stack underflow" when empty.
    void PopState(TSet256& states);
};

// ---- the component ----

class TSyntaxMemoParser;

// An editor control attached to a parser: told to re-apply its parser when
// the language changes, and when the parser goes. It detaches itself
// before it goes.
class TSyntaxMemoParserSite : public TSM_SettingsSite {
public:
    virtual void ReapplyActiveParser() = 0;
    virtual void ParserDestroyed(TSyntaxMemoParser* /*parser*/) {}
};

// The pages of the options dialog.
enum TSM_PropPage : unsigned {
    ppOPTIONS = 1,
    ppHIGHLIGHTING = 2,
    ppKEYS = 4,
    ppAUTOCORRECT = 8,
    ppTEMPLATES = 16,
};
using TSM_PropPages = unsigned;
constexpr TSM_PropPages ppALL = ppOPTIONS | ppHIGHLIGHTING | ppKEYS | ppAUTOCORRECT | ppTEMPLATES;
// Runs the options dialog on a parser; installed by the dialog's library.
using TSM_OptionsDialogRunner = std::function<bool(TSyntaxMemoParser& parser, TSM_PropPages pages)>;

// What the script's %%autoreplace and %%templates sections ask of the
// settings' macro tables; installed by the template engine.
class TSM_MacroTableScripting {
public:
    virtual ~TSM_MacroTableScripting() = default;
    virtual void ClearAutoReplace(TSM_Settings& settings) = 0;
    virtual void AddAutoReplace(TSM_Settings& settings, const std::string& from, const std::string& to) = 0;
    virtual void SetActivateKeys(TSM_Settings& settings, const std::string& keys) = 0;
    virtual void ResetTemplates(TSM_Settings& settings) = 0;
    virtual void AddTemplate(TSM_Settings& settings, const std::string& name, const std::string& description,
                             const std::string& body) = 0;
    virtual void SetTemplateHotKey(TSM_Settings& settings, TShortCut key) = 0;
};

class TCustomSyntaxMemoParser : public TComponent {
public:
    explicit TCustomSyntaxMemoParser(TComponent* owner) : TComponent(owner) {}
    std::string ClassName() const override { return "TCustomSyntaxMemoParser"; }

    // The next token's value; kl gets its length and the stream stands after it.
    virtual std::uint8_t ParseStream(TSyntaxMemoParserSite* sender, TEdStream& stream, std::int32_t& kl) = 0;
    virtual void ParseInit(std::uint8_t tokenValue) = 0;
    virtual bool ModifyProperties() = 0;

    std::function<void(TObject* sender)> OnModifyProperties;
};

class TSyntaxMemoParser : public TCustomSyntaxMemoParser {
public:
    using TCustomParseEvent = std::function<bool(TObject* sender, std::int32_t parseId, TEdStream& stream,
                                                 std::int32_t& kLength, std::int32_t& kValue)>;
    using TVersionErrorEvent =
        std::function<void(TObject* sender, std::uint16_t versionEncountered, std::uint16_t versionExpected)>;
    using TCustomMatchEvent = bool (*)(TObject* sender, TEdStream& stream, std::int32_t& kl);

    explicit TSyntaxMemoParser(TComponent* owner);
    ~TSyntaxMemoParser() override;
    std::string ClassName() const override { return "TSyntaxMemoParser"; }

    static void SetOptionsDialogRunner(TSM_OptionsDialogRunner runner);
    static void SetMacroTableScripting(TSM_MacroTableScripting* scripting);
    static TSM_MacroTableScripting* GetMacroTableScripting();

    // Lifecycle.
    void Reset();
    void Loaded();
    void UpdateEditors();
    void AttachEditor(TSyntaxMemoParserSite* editor);
    void DetachEditor(TSyntaxMemoParserSite* editor);
    const std::vector<TSyntaxMemoParserSite*>& GetEditors() const { return Editors; }
    // Puts another list of attached editors in place of the parser's own and
    // gives that one back: while the options dialog runs, only its editors
    // see the settings being edited.
    std::vector<TSyntaxMemoParserSite*> ExchangeEditors(std::vector<TSyntaxMemoParserSite*> editors)
    {
        CurrentEditor = nullptr;
        Editors.swap(editors);
        return editors;
    }
    // ESyntaxMemo "Cannot assign a %s to %s" unless source is a parser.
    void Assign(const TPersistent* source) override;

    // The "Parser" property: its stored form and the readers' entries.
    void WriteParserData(TStream& stream);
    void ReadParserData(TStream& stream);
    void EmitToStream(TStream& stream) { WriteParserData(stream); }
    void SetFromStream(TStream& stream) { ReadParserData(stream); }
    // Reads the property from a resource of the program module as the form
    // reader does; false when there is no such resource.
    bool LoadFromResource(const std::string& resourceName);

    // Scripts.
    void SetScript(const std::string& value);
    const std::string& GetScript() const { return Script; }
    void CompileScript();
    void CompileFromStream(TStream& stream);

    // The lexer.
    std::uint8_t ParseStream(TSyntaxMemoParserSite* sender, TEdStream& stream, std::int32_t& kl) override;
    void ParseInit(std::uint8_t tokenValue) override;
    bool Busy() const { return BusyFlag; }
    // The current lexer states, kept in the keyword table.
    TSet256& ActiveStates() { return Keywords->ActiveStates; }
    bool InBoundState() const;
    void GetAnchor(TSet256& anchor) const { anchor = AnchorSet; }
    void GetCurrentParserState(TSet256& states) const;
    void GetLowestState();
    bool CustomParse(std::int32_t parseId, TEdStream& stream, std::int32_t& kLength, std::int32_t& kValue);
    // Line pieces: a token whose handler runs across lines (a block
    // comment, a text block) is returned one line at a time, each piece
    // ending after its line break, and the next call goes on with it. So a
    // re-highlighting run can stop inside such a token where the records
    // agree, and restart inside it from a line start.
    void SetLinePieces(bool on) { LinePieces = on; }
    // Whether a token of this value is one that can be resumed at a line
    // start: its handler repeats a step that takes line breaks up to an end
    // of fixed characters without a line break, and it changes no states
    // and is no container.
    bool CanResume(std::uint8_t value) const;
    // The next call goes on with a token of this value from the stream
    // position, a line start inside it; ParseInit forgets it.
    void Resume(std::uint8_t value) { ResumeValue = CanResume(value) ? value : -1; }
    bool InLinePiece() const { return ResumeValue >= 0; }

    bool ModifyProperties() override { return ModifySelectedProperties(ppALL); }
    bool ModifySelectedProperties(TSM_PropPages pages);

    // Style strings and the registry.
    std::string StylesAsString() const;
    void StylesFromString(const std::string& s);
    void StylesToRegistry();
    void StylesFromRegistry(bool useOwnKey, const std::string& key);

    // Published properties and events.
    bool AutoScriptUpdate = false;
    std::string Compile;
    std::string RegistryKey;
    bool UseRegistry = false;
    TCustomParseEvent OnCustomParse;
    TVersionErrorEvent OnParserVersionError;

    // Owned parts.
    std::unique_ptr<TSM_Settings> Settings;
    std::unique_ptr<TSyntaxKeywords> Keywords;
    std::unique_ptr<TCompressor> Compressor;

    // The compiler's place.
    std::int32_t ScriptToken = 0;
    std::unique_ptr<TSYM_Compiler> Compiler;
    std::string CompileContext;
    bool EditorsUpdated = false;
    std::int32_t CompileLine = 0;
    std::int32_t CompileColumn = 0;

    // The compiled tables.
    TSM_StartTable StartTable; // its Ranges are the StartRanges
    std::array<std::unique_ptr<TSM_StartTable>, 256> StateStartTables;
    TSet256 StateTableSet;
    bool NoStateTables = true;
    std::array<std::unique_ptr<TSM_HandlerEntry>, 256> Handlers;
    std::array<TSet256, 256> ContextStates;
    std::array<std::unique_ptr<TSM_TokenStates>, 256> TokenStates;
    TSet256 AnchorSet;
    TSet256 BoundStates;
    TSet256 StartStates;
    bool UsesCustomParse = false;
    bool KeywordCase = false;

    // Lexer state.
    const TSM_StartTable* CurrentStartTable = nullptr;
    bool InContainer = false;
    bool BusyFlag = false;
    std::int32_t ContainerEnd = 0;
    std::uint8_t ContainerToken = 0;
    TSet256 SavedStates;
    std::unique_ptr<TRTStack> StateStack;
    TSyntaxMemoParserSite* CurrentEditor = nullptr;
    std::array<TCustomMatchEvent, 14> PredefinedHandlers{};
    bool LinePieces = false;
    std::int32_t ResumeValue = -1;

private:
    friend class TSM_ScriptSections;
    std::uint8_t Lex(TEdStream& stream, std::int32_t& kl);
    bool RunHandler(const TSM_HandlerEntry& h, TEdStream& stream, std::int32_t p0, std::int32_t& kl,
                    std::int32_t& value, bool endFirst);
    std::uint8_t LexResumed(TEdStream& stream, std::int32_t& kl);
    bool RunStartEntry(const TSM_TokenEntry& e, TEdStream& stream, std::int32_t p0, std::int32_t& kl,
                       std::int32_t& value);
    bool RunPlainEntry(const TSM_TokenEntry& e, std::uint8_t c0, TEdStream& stream, std::int32_t p0,
                       std::int32_t& kl, std::int32_t& value);
    bool StepMatches(const TSM_CharStep& step, TEdStream& stream, std::int32_t& kl, std::int32_t& value,
                     bool& custom);
    bool EndMatches(const TSM_EndTest& end, TEdStream& stream, std::int32_t& kl, std::int32_t value);
    enum class TScan { Ended, Failed, Piece, Going };
    using TPlainRun = TSM_PlainRun;
    using TPlainRunSlots = std::array<const TPlainRun*, 256>;
    TScan ScanPlain(const TPlainRun& run, TEdStream& stream, std::int32_t& kl, bool endFirst, bool pieces);
    const TPlainRun& PlainRunOf(const TSM_CharStep& step, const TSM_EndTest& end);
    const TPlainRun& HandlerRunOf(std::uint8_t value, const TSM_HandlerEntry& h)
    {
        const TPlainRun*& run = HandlerRuns[value];
        if (!run)
            run = &PlainRunOf(h.Step, h.End);
        return *run;
    }
    const TPlainRun& StartRunOf(std::uint8_t c, const TSM_TokenEntry& e)
    {
        if (const TPlainRunSlots* runs = StartRuns[CurrentStartIndex].get())
            if (const TPlainRun* run = (*runs)[c])
                return *run;
        return MakeStartRun(c, e);
    }
    const TPlainRun& MakeStartRun(std::uint8_t c, const TSM_TokenEntry& e);
    void ForgetPlainRuns();
    struct TPlainRunKey {
        std::uint16_t Body = 0;
        std::uint8_t Include = 0;
        TSM_EndChars Ends;
    };
    std::vector<std::unique_ptr<TPlainRun>> PlainRuns;
    std::vector<TPlainRunKey> PlainRunKeys;
    TPlainRunSlots HandlerRuns{};
    // By start table: the states' tables, then the main one.
    std::array<std::unique_ptr<TPlainRunSlots>, 257> StartRuns;
    std::uint16_t CurrentStartIndex = 256;
    bool CallTokenRoutine(std::int32_t id, TEdStream& stream, std::int32_t& kl);
    bool CallCharRoutine(std::int32_t id, TEdStream& stream, std::int32_t& kl);
    void Pop();
    void ChangeStates(const TSM_TokenStates& r);
    void CopyStatesToKeywordTables()
    {
        if (Settings->Keywords)
            Settings->Keywords->ActiveStates = ActiveStates();
    }

    void WriteUnpacked(TStream& stream);
    void ReadUnpacked(TStream& stream, std::uint16_t version);
    void VersionTooOld(std::uint16_t version);
    [[noreturn]] void RaiseNamed(const std::exception& e) const;

    std::string Script;
    std::vector<TSyntaxMemoParserSite*> Editors;
};

// The predefined matching routines in slot order (ids 0-2 in slots 0-2,
// ids 10-20 in slots 3-13), and the start characters of token routine id
// 10..20 (empty for other ids).
const std::array<TSyntaxMemoParser::TCustomMatchEvent, 14>& SMPredefinedHandlers();
const TSet256& STD_TokenData(int id);

// Imports the editor colours of two Borland environments from their
// registry keys or ini file (Version "1".."4") into the parser's settings.
void SetToDelphi(TSyntaxMemoParser& parser, char version);
void SetToBCB(TSyntaxMemoParser& parser, char version);
