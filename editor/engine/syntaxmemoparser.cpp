#include "editor/engine/syntaxmemoparser.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "editor/engine/symcompiler.h"
#include "editor/engine/windowsystem.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/win/resource.h"

std::string SMParserStr(int id)
{
    switch (id) {
    case SM_EQUALS_EXPECTED: return "'=' expected";
    case SM_LPAREN_EXPECTED: return "'(' expected";
    case SM_RPAREN_EXPECTED: return "')' expected";
    case SM_COMMA_EXPECTED: return "',' expected";
    case SM_LBRACKET_EXPECTED: return "'[' expected";
    case SM_RBRACKET_EXPECTED: return "']' expected";
    case SM_STRING_EXPECTED: return "String value expected";
    case SM_SCRIPT_SYNTAX: return "Script syntax error";
    case SM_EXPRESSION_EXPECTED: return "Expression expected";
    case SM_TOO_MANY_STYLES: return "Too many editable styles";
    case SM_VALUE_0_255: return "Value must be 0..255";
    case SM_CHAR_RANGE: return "Character range error";
    case SM_DUPLICATE_WORD: return "Duplicate entry in %%word table";
    case SM_SINGLE_CHAR_SPEC: return "Single character specifier expected";
    case SM_MAX_4_SPECS: return "Maximum of 4 character specifier allowed";
    case SM_NUMERIC_RANGE: return "Numeric value out of range";
    case SM_DUPLICATE_HANDLER: return "Duplicate entry in %%handler table";
    case SM_AMBIGIOUS_START: return "Ambigious start set in %%token table";
    case SM_DUPLICATE_EFFECT: return "Duplicate %%effect entry";
    case SM_BAD_FONT_STYLE: return "Bad font style specifier";
    case SM_BLANK_KEY_NAME: return "Key function name cannot be blank";
    case SM_KEY_SPEC_REQUIRED: return "Key specification required";
    case SM_RECURSIVE_MACRO: return "Recursive expansion of macro '%s'";
    case SM_COMPILE_ERROR: return "** ERROR near line %d, Column %d: %s";
    case SM_INCLUDE_TERMINATOR: return "#include filename missing terminating %s";
    case SM_INCLUDE_OPEN: return "Unable to open #include file %s%s%s";
    case SM_IDENTIFIER: return "Identifier";
    case SM_UNKNOWN: return "Unknown";
    case SM_UNKNOWN_CHAR: return "Unknown character in input stream: #$%.2x";
    case SM_PARSER_VERSION:
        return "%s: DFM file saved by different version of TSyntaxMemoParser.\n\rRecompile script to update DFM "
               "file.\n\rExpected version was %d read version was %d";
    case SM_RANGE_ERROR: return "Range error, value outwith %d .. %d";
    case SM_CONTEXT_RESPECIFIED: return "Token value %d re-specified in ContextState";
    case SM_BAD_REGISTRY_ENTRY: return "Invalid data in registry entry";
    case SM_BAD_STYLE_STRING: return "Invalid data in style string";
    case SM_IFDEF_NAME: return "Macro name expected after #ifdef";
    case SM_INCLUDE_QUOTES: return "#include filename not enclosed in \"...\" or <...>";
    case SM_MACRO_NAME: return "Macro name expected";
    case SM_TAB_ORDER: return "Tab columns must be in order and unique";
    case SM_TAB_ABOVE_1: return "Tab column must be > 1";
    case SM_TAB_DIGIT: return "Tab stop column value expected";
    case SM_TAB_TOO_MANY: return "Too many tab stops - maximum of ";
    default: return std::string();
    }
}

// ---- lifecycle ----

namespace {

TSM_OptionsDialogRunner& OptionsDialogRunner()
{
    static TSM_OptionsDialogRunner runner;
    return runner;
}

} // namespace

void TSyntaxMemoParser::SetOptionsDialogRunner(TSM_OptionsDialogRunner runner)
{
    OptionsDialogRunner() = std::move(runner);
}

TSyntaxMemoParser::TSyntaxMemoParser(TComponent* owner)
    : TCustomSyntaxMemoParser(owner), Settings(std::make_unique<TSM_Settings>()),
      Compressor(std::make_unique<TCompressor>())
{
    Compressor->Method = 1;
    Compressor->UseStreams = true;
    PredefinedHandlers = SMPredefinedHandlers();
    Reset();
}

TSyntaxMemoParser::~TSyntaxMemoParser()
{
    for (TSyntaxMemoParserSite* editor : std::vector<TSyntaxMemoParserSite*>(Editors)) {
        DetachEditor(editor);
        editor->ParserDestroyed(this);
    }
    // The tables go with their owners; Reset would build empty ones first.
}

void TSyntaxMemoParser::Reset()
{
    for (auto& slot : StartTable.Slots)
        slot.reset();
    StartTable.Ranges.clear();
    for (auto& table : StateStartTables)
        table.reset();
    for (auto& h : Handlers)
        h.reset();
    for (auto& t : TokenStates)
        t.reset();
    ContextStates.fill(TSet256());
    AnchorSet = TSet256::Of({0});
    StartStates = TSet256::Of({0});
    BoundStates = TSet256();
    StateTableSet = TSet256();
    NoStateTables = true;
    KeywordCase = false;
    UsesCustomParse = false;
    Keywords = std::make_unique<TSyntaxKeywords>();
    StateStack = std::make_unique<TRTStack>();
    CurrentStartTable = &StartTable;
    CurrentStartIndex = 256;
    ForgetPlainRuns();
    InContainer = false;
    BusyFlag = false;
    ContainerEnd = 0;
    Settings->Reset();
}

void TSyntaxMemoParser::Loaded()
{
    // The loading state ends here as for every component: a form that loads
    // its components leaves it to Loaded, and an editor refuses a parser
    // that is still loading.
    TCustomSyntaxMemoParser::Loaded();
    if (AutoScriptUpdate)
        CompileScript();
    UpdateEditors();
}

void TSyntaxMemoParser::UpdateEditors()
{
    if ((ComponentState & csLoading) || Editors.empty())
        return;
    EditorsUpdated = true;
    // An editor may detach while it re-applies its parser.
    for (TSyntaxMemoParserSite* editor : std::vector<TSyntaxMemoParserSite*>(Editors)) {
        if (std::find(Editors.begin(), Editors.end(), editor) == Editors.end())
            continue;
        try {
            editor->ReapplyActiveParser();
        } catch (const Exception&) {
            EditorsUpdated = false;
        }
    }
}

void TSyntaxMemoParser::AttachEditor(TSyntaxMemoParserSite* editor)
{
    if (!editor || std::find(Editors.begin(), Editors.end(), editor) != Editors.end())
        return;
    Editors.push_back(editor);
    Settings->AddRef(editor);
}

void TSyntaxMemoParser::DetachEditor(TSyntaxMemoParserSite* editor)
{
    const auto it = std::find(Editors.begin(), Editors.end(), editor);
    if (it == Editors.end())
        return;
    Editors.erase(it);
    if (CurrentEditor == editor)
        CurrentEditor = nullptr;
    Settings->Release(editor);
}

void TSyntaxMemoParser::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TSyntaxMemoParser*>(source);
    if (!other)
        throw ESyntaxMemo(Format("Cannot assign a %s to %s",
                                 {source ? source->ClassName() : std::string("nil"), ClassName()}));
    TMemoryStream data;
    const_cast<TSyntaxMemoParser*>(other)->EmitToStream(data);
    data.SetPosition(0);
    SetFromStream(data);
}

void TSyntaxMemoParser::SetScript(const std::string& value)
{
    Script = value;
    if (!value.empty() && IsDesigning() && !(ComponentState & csLoading))
        CompileScript();
}

void TSyntaxMemoParser::CompileScript()
{
    std::error_code ec;
    if (Script.empty() || !std::filesystem::is_regular_file(Script, ec))
        return;
    TMemoryStream source;
    source.LoadFromFile(Script);
    source.SetPosition(0);
    CompileFromStream(source);
    UpdateEditors();
}

bool TSyntaxMemoParser::ModifySelectedProperties(TSM_PropPages pages)
{
    if (OnModifyProperties) {
        OnModifyProperties(this);
        return false;
    }
    if (!OptionsDialogRunner())
        return false;
    const bool accepted = OptionsDialogRunner()(*this, pages);
    if (accepted) {
        UpdateEditors();
        if (UseRegistry && !RegistryKey.empty())
            StylesToRegistry();
    }
    return accepted;
}

bool TSyntaxMemoParser::LoadFromResource(const std::string& resourceName)
{
    const std::vector<std::uint8_t>* bytes = FindResourceData(HInstance(), resourceName, RT_RCDATA);
    if (!bytes)
        return false;
    TMemoryStream data;
    if (!bytes->empty())
        data.WriteBuffer(bytes->data(), static_cast<std::int64_t>(bytes->size()));
    data.SetPosition(0);
    struct TLoading {
        unsigned& State;
        ~TLoading() { State &= ~static_cast<unsigned>(csLoading | csReading); }
    } loading{ComponentState};
    ComponentState |= csLoading | csReading;
    ReadParserData(data);
    ComponentState &= ~static_cast<unsigned>(csLoading | csReading);
    Loaded();
    return true;
}

// ---- the stored form ----

namespace {

class TTableWriter {
public:
    TTableWriter(TStream& s, const TKeywords& k) : S(s), K(k) {}

    void Action(const TSM_ActionSpec& a)
    {
        SWriteByte(S, a.Custom);
        SWriteLongint(S, a.Id);
    }
    void Group(std::uint16_t id) { K.CharGroups.GetCharSet(id).SaveToStream(S); }
    void Step(const TSM_CharStep& step)
    {
        SWriteByte(S, step.Repeat);
        Group(step.Group);
        SWriteByte(S, step.HasAction);
        if (step.HasAction)
            Action(step.Action);
    }
    void End(const TSM_EndTest& end)
    {
        SWriteByte(S, end.Include);
        SWriteByte(S, end.HasAction);
        if (end.HasAction) {
            Action(end.Action);
            return;
        }
        SWriteByte(S, end.Chars.Count);
        for (int i = 0; i < end.Chars.Count && i < 4; ++i)
            Group(end.Chars.Groups[static_cast<size_t>(i)]);
    }
    void Entry(const TSM_TokenEntry& e)
    {
        Step(e.Start);
        SWriteSet(S, e.ValidStates);
        Step(e.Body);
        End(e.End);
        SWriteByte(S, e.Token);
    }

private:
    TStream& S;
    const TKeywords& K;
};

class TTableReader {
public:
    TTableReader(TStream& s, TKeywords& k) : S(s), K(k) {}

    // A count of entries that each take at least minBytes; a negative one,
    // one above max or one the data cannot hold is corrupt data.
    std::int32_t Count(std::int32_t max, std::int64_t minBytes)
    {
        const std::int32_t n = SReadLongint(S);
        if (n < 0 || n > max || n * minBytes > S.Remaining())
            throw EReadError("Invalid parser data");
        return n;
    }
    TSM_ActionSpec Action()
    {
        TSM_ActionSpec a;
        a.Custom = SReadByte(S);
        a.Id = SReadLongint(S);
        return a;
    }
    std::uint16_t Group()
    {
        TSM_CharGroup group;
        group.LoadFromStream(S);
        const int id = K.GetCharSetID(group);
        if (id > 0xFFFF)
            throw EReadError("Invalid parser data");
        return static_cast<std::uint16_t>(id);
    }
    TSM_CharStep Step()
    {
        TSM_CharStep step;
        step.Repeat = SReadByte(S);
        step.Group = Group();
        step.HasAction = SReadByte(S);
        if (step.HasAction)
            step.Action = Action();
        return step;
    }
    TSM_EndTest End()
    {
        TSM_EndTest end;
        end.Include = SReadByte(S);
        end.HasAction = SReadByte(S);
        if (end.HasAction) {
            end.Action = Action();
            return end;
        }
        end.Chars.Count = SReadByte(S);
        if (end.Chars.Count > 4)
            throw EReadError("Invalid parser data");
        for (int i = 0; i < end.Chars.Count; ++i)
            end.Chars.Groups[static_cast<size_t>(i)] = Group();
        return end;
    }
    std::unique_ptr<TSM_TokenEntry> Entry()
    {
        auto e = std::make_unique<TSM_TokenEntry>();
        e->Start = Step();
        e->ValidStates = SReadSet(S);
        e->Body = Step();
        e->End = End();
        e->Token = SReadByte(S);
        return e;
    }
    std::vector<TSM_RangeEntry> Ranges()
    {
        const std::int32_t k = Count(0x10000, 4);
        std::vector<TSM_RangeEntry> ranges;
        for (std::int32_t i = 0; i < k; ++i) {
            TSM_RangeEntry r;
            r.First = SReadWord(S);
            r.Last = SReadWord(S);
            r.Entry = *Entry();
            ranges.push_back(std::move(r));
        }
        return ranges;
    }

private:
    TStream& S;
    TKeywords& K;
};

template <typename T>
std::int32_t CountSlots(const std::array<std::unique_ptr<T>, 256>& slots)
{
    return static_cast<std::int32_t>(std::count_if(slots.begin(), slots.end(), [](const auto& p) { return p != nullptr; }));
}

// The smallest stored forms: a group is 37 bytes, a step 39, an end test 3,
// a token entry 114.
constexpr std::int64_t EntryBytes = 39 + 32 + 39 + 3 + 1;

} // namespace

void TSyntaxMemoParser::WriteUnpacked(TStream& s)
{
    Settings->StreamVersion = ParserDataVersion;
    try {
        Settings->SaveToStream(s);
    } catch (...) {
        Settings->StreamVersion = NoStreamInProgress;
        throw;
    }
    Settings->StreamVersion = NoStreamInProgress;
    Keywords->SaveToStream(s);
    TTableWriter w(s, *Keywords);

    SWriteLongint(s, CountSlots(Handlers));
    for (int v = 0; v < 256; ++v)
        if (Handlers[v]) {
            SWriteByte(s, static_cast<std::uint8_t>(v));
            w.Step(Handlers[v]->Step);
            w.End(Handlers[v]->End);
        }

    SWriteLongint(s, CountSlots(StartTable.Slots));
    for (int c = 0; c < 256; ++c)
        if (StartTable.Slots[c]) {
            SWriteByte(s, static_cast<std::uint8_t>(c));
            w.Entry(*StartTable.Slots[c]);
        }

    // An empty entry means the start states, as one equal to them does; so
    // tables read back write the same bytes again.
    const auto differs = [this](const TSet256& set) { return !set.Empty() && !(set == StartStates); };
    SWriteLongint(s, static_cast<std::int32_t>(std::count_if(ContextStates.begin(), ContextStates.end(), differs)));
    for (int v = 0; v < 256; ++v)
        if (differs(ContextStates[v])) {
            SWriteByte(s, static_cast<std::uint8_t>(v));
            SWriteSet(s, ContextStates[v]);
        }

    SWriteLongint(s, CountSlots(TokenStates));
    for (int v = 0; v < 256; ++v)
        if (const TSM_TokenStates* t = TokenStates[v].get()) {
            SWriteByte(s, static_cast<std::uint8_t>(v));
            SWriteSet(s, t->ValidStates);
            SWriteSet(s, t->AddStates);
            SWriteSet(s, t->RemoveStates);
            SWriteByte(s, t->Container);
            SWriteByte(s, t->NoChange);
            SWriteByte(s, t->StackOps);
        }

    SWriteLongint(s, NoStateTables ? 0 : CountSlots(StateStartTables));
    for (int state = 0; state < 256 && !NoStateTables; ++state) {
        const TSM_StartTable* table = StateStartTables[state].get();
        if (!table)
            continue;
        SWriteByte(s, static_cast<std::uint8_t>(state));
        SWriteLongint(s, CountSlots(table->Slots));
        for (int c = 0; c < 256; ++c) {
            if (!table->Slots[c])
                continue;
            SWriteByte(s, static_cast<std::uint8_t>(c));
            w.Entry(*table->Slots[c]);
            SWriteLongint(s, static_cast<std::int32_t>(table->Ranges.size()));
            for (const TSM_RangeEntry& r : table->Ranges) {
                SWriteWord(s, r.First);
                SWriteWord(s, r.Last);
                w.Entry(r.Entry);
            }
        }
    }

    SWriteSet(s, AnchorSet);
    SWriteSet(s, BoundStates);
    SWriteSet(s, StartStates);
    SWriteByte(s, UsesCustomParse ? 1 : 0);
}

void TSyntaxMemoParser::ReadUnpacked(TStream& s, std::uint16_t version)
{
    Settings->StreamVersion = version;
    try {
        Settings->LoadFromStream(s);
    } catch (...) {
        Settings->StreamVersion = NoStreamInProgress;
        throw;
    }
    Settings->StreamVersion = NoStreamInProgress;
    Keywords->LoadFromStream(s);
    TTableReader r(s, *Keywords);

    for (std::int32_t n = r.Count(256, 1 + 39 + 3); n > 0; --n) {
        const std::uint8_t v = SReadByte(s);
        auto h = std::make_unique<TSM_HandlerEntry>();
        h->Step = r.Step();
        h->End = r.End();
        Handlers[v] = std::move(h);
    }
    for (std::int32_t n = r.Count(256, 1 + EntryBytes); n > 0; --n) {
        const std::uint8_t c = SReadByte(s);
        StartTable.Slots[c] = r.Entry();
    }
    for (std::int32_t n = r.Count(256, 33); n > 0; --n) {
        const std::uint8_t v = SReadByte(s);
        ContextStates[v] = SReadSet(s);
    }
    for (std::int32_t n = r.Count(256, 100); n > 0; --n) {
        const std::uint8_t v = SReadByte(s);
        auto t = std::make_unique<TSM_TokenStates>();
        t->ValidStates = SReadSet(s);
        t->AddStates = SReadSet(s);
        t->RemoveStates = SReadSet(s);
        t->Container = SReadByte(s);
        t->NoChange = SReadByte(s);
        t->StackOps = SReadByte(s);
        TokenStates[v] = std::move(t);
    }
    for (std::int32_t n = r.Count(256, 5); n > 0; --n) {
        const std::uint8_t state = SReadByte(s);
        auto table = std::make_unique<TSM_StartTable>();
        for (std::int32_t m = r.Count(256, 1 + EntryBytes + 4); m > 0; --m) {
            const std::uint8_t c = SReadByte(s);
            table->Slots[c] = r.Entry();
            std::vector<TSM_RangeEntry> ranges = r.Ranges();
            if (table->Ranges.empty())
                table->Ranges = std::move(ranges); // the repeated copies are dropped
        }
        StateStartTables[state] = std::move(table);
        StateTableSet.Include(state);
    }
    NoStateTables = StateTableSet.Empty();
    AnchorSet = SReadSet(s);
    BoundStates = SReadSet(s);
    StartStates = SReadSet(s);
    UsesCustomParse = SReadByte(s) != 0;
}

void TSyntaxMemoParser::RaiseNamed(const std::exception& e) const
{
    throw Exception(Format("%s: %s", {GetName(), std::string(e.what())}));
}

void TSyntaxMemoParser::WriteParserData(TStream& stream)
{
    try {
        SWriteWord(stream, ParserDataVersion);
        TMemoryStream unpacked;
        WriteUnpacked(unpacked);
        SWriteLongint(stream, static_cast<std::int32_t>(unpacked.GetSize()));
        unpacked.SetPosition(0);
        Compressor->Method = 1;
        Compressor->UseStreams = true;
        Compressor->InputStream = &unpacked;
        Compressor->OutputStream = &stream;
        Compressor->Compress();
    } catch (const std::exception& e) {
        RaiseNamed(e);
    }
}

void TSyntaxMemoParser::VersionTooOld(std::uint16_t version)
{
    const std::string text = Format(SMParserStr(SM_PARSER_VERSION), {GetName(), int(ParserDataVersion), int(version)});
    if (ComponentState & (csLoading | csReading))
        throw ESyntaxMemoParserError(text);
    if (OnParserVersionError) {
        OnParserVersionError(this, version, ParserDataVersion);
        return;
    }
    TSM_ShowMessage(text);
}

void TSyntaxMemoParser::ReadParserData(TStream& stream)
{
    Reset();
    std::uint16_t version = 0;
    try {
        version = SReadWord(stream);
    } catch (const std::exception& e) {
        RaiseNamed(e);
    }
    if (version < 50) {
        VersionTooOld(version);
        return;
    }
    try {
        SReadLongint(stream);
        TMemoryStream unpacked;
        Compressor->UseStreams = true;
        Compressor->InputStream = &stream;
        Compressor->OutputStream = &unpacked;
        Compressor->Decompress();
        unpacked.SetPosition(0);
        ReadUnpacked(unpacked, version);
    } catch (const std::exception& e) {
        RaiseNamed(e);
    }
}
