// The run-time lexer of TSyntaxMemoParser and its predefined routines.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "editor/engine/edstream.h"
#include "editor/engine/syntaxmemoparser.h"

// ---- the state stack ----

TRTStack::TRTStack()
{
    OnClearUp = [](std::intptr_t item) { delete reinterpret_cast<TSet256*>(item); };
}

void TRTStack::PushState(const TSet256& states)
{
    auto copy = std::make_unique<TSet256>(states);
    Push(reinterpret_cast<std::intptr_t>(copy.get()), static_cast<std::int32_t>(sizeof(TSet256)));
    copy.release(); // the stack owns it; OnClearUp frees what it discards
}

void TRTStack::PopState(TSet256& states)
{
    const std::unique_ptr<TSet256> top(reinterpret_cast<TSet256*>(Pop()));
    states = *top;
}

// ---- predefined routines ----

namespace {

char Cur(const TEdStream& s) { return s.yyeof() ? '\0' : s.GetYYchar(); }

// Consuming at the end of the text does nothing.
void Adv(TEdStream& s, std::int32_t& kl)
{
    if (s.yyeof())
        return;
    s.yyadvance();
    ++kl;
}

void Back(TEdStream& s, std::int32_t& kl)
{
    s.yyretard();
    --kl;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdentStart(char c) { return IsLetter(c) || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

bool CharPascal(TObject*, TEdStream& s, std::int32_t& kl)
{
    const char c = Cur(s);
    if (c == '\r')
        return false;
    Adv(s, kl);
    if (c != '\'')
        return true;
    if (Cur(s) != '\'') {
        Back(s, kl);
        return false;
    }
    Adv(s, kl);
    return true;
}

bool IsWebChar(char c)
{
    static const std::string extra = "#&-./:=?@\\_|~";
    return IsLetter(c) || IsDigit(c) || (c != '\0' && extra.find(c) != std::string::npos);
}

bool CharWeb(TObject*, TEdStream& s, std::int32_t& kl)
{
    int consumed = 0;
    char last = '\0';
    while (!s.yyeof() && IsWebChar(Cur(s))) {
        last = Cur(s);
        Adv(s, kl);
        ++consumed;
    }
    if (consumed > 0 && last == '.') {
        Back(s, kl);
        --consumed;
    }
    return consumed > 0;
}

bool CharOriginal(TObject*, TEdStream& s, std::int32_t& kl)
{
    const std::int32_t pos = s.GetYYpos();
    if (kl < pos) {
        s.SetYYpos(pos - kl - 1);
        const char before = Cur(s);
        s.SetYYpos(pos);
        if (before != '\r')
            return false;
    }
    while (!s.yyeof() && Cur(s) != '\r')
        Adv(s, kl);
    return true;
}

TSet256 CharsOf(const std::string& chars, std::initializer_list<std::pair<char, char>> ranges = {})
{
    TSet256 set;
    for (const char c : chars)
        set.Include(static_cast<unsigned char>(c));
    for (const auto& [first, last] : ranges)
        for (int c = first; c <= last; ++c)
            set.Include(c);
    return set;
}

const TCharFlags IdentChars = CharFlagsOf(CharsOf("_", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}));
const TCharFlags DigitChars = CharFlagsOf(CharsOf("", {{'0', '9'}}));

bool TokenIdentifier(TObject*, TEdStream& s, std::int32_t& kl)
{
    if (!IsIdentStart(Cur(s)))
        return false;
    kl += s.SkipInRecord(IdentChars);
    while (!s.yyeof() && IsIdentChar(Cur(s)))
        Adv(s, kl);
    return true;
}

void Digits(TEdStream& s, std::int32_t& kl)
{
    kl += s.SkipInRecord(DigitChars);
    while (!s.yyeof() && IsDigit(Cur(s)))
        Adv(s, kl);
}

bool TokenNumberOrFp(TObject*, TEdStream& s, std::int32_t& kl)
{
    if (!IsDigit(Cur(s)))
        return false;
    Digits(s, kl);
    if (Cur(s) == '.') {
        Adv(s, kl);
        if (IsDigit(Cur(s)))
            Digits(s, kl);
        else
            Back(s, kl);
    }
    if (Cur(s) == 'e' || Cur(s) == 'E') {
        Adv(s, kl);
        if (Cur(s) == '-' || Cur(s) == '+')
            Adv(s, kl);
        Digits(s, kl);
    }
    return true;
}

bool TokenSignedNumber(TObject* sender, TEdStream& s, std::int32_t& kl)
{
    if (Cur(s) == '+' || Cur(s) == '-')
        Adv(s, kl);
    return TokenNumberOrFp(sender, s, kl);
}

bool TokenNumber(TObject*, TEdStream& s, std::int32_t& kl)
{
    if (!IsDigit(Cur(s)))
        return false;
    Digits(s, kl);
    return true;
}

bool TokenPascalString(TObject*, TEdStream& s, std::int32_t& kl)
{
    Adv(s, kl);
    while (!s.yyeof() && Cur(s) != '\r') {
        const char c = Cur(s);
        Adv(s, kl);
        if (c != '\'')
            continue;
        if (Cur(s) != '\'')
            break;
        Adv(s, kl);
    }
    return true;
}

// All but the quote, the backslash and the line break.
TSet256 StringChars(char quote)
{
    TSet256 set = CharsOf(std::string("\r\\") + quote);
    for (std::uint8_t& b : set.Bits)
        b = static_cast<std::uint8_t>(~b);
    return set;
}

bool CString(TEdStream& s, std::int32_t& kl, char quote)
{
    static const TCharFlags doubleQuoted = CharFlagsOf(StringChars('"'));
    static const TCharFlags singleQuoted = CharFlagsOf(StringChars('\''));
    const TCharFlags& plain = quote == '"' ? doubleQuoted : singleQuoted;
    Adv(s, kl);
    while (!s.yyeof()) {
        kl += s.SkipInRecord(plain);
        const char c = Cur(s);
        if (c == quote) {
            Adv(s, kl);
            break;
        }
        if (c == '\r')
            break;
        Adv(s, kl);
        if (c == '\\')
            Adv(s, kl); // whatever follows, a CR too
    }
    return true;
}

bool TokenCString(TObject*, TEdStream& s, std::int32_t& kl) { return CString(s, kl, '"'); }
bool TokenCChar(TObject*, TEdStream& s, std::int32_t& kl) { return CString(s, kl, '\''); }
bool TokenCStringSq(TObject*, TEdStream& s, std::int32_t& kl) { return CString(s, kl, '\''); }

bool TokenHtmlString(TObject*, TEdStream& s, std::int32_t& kl)
{
    Adv(s, kl);
    while (!s.yyeof() && Cur(s) != '\r' && Cur(s) != '"')
        Adv(s, kl);
    Adv(s, kl);
    return true;
}

bool TokenMailUrl(TObject*, TEdStream& s, std::int32_t& kl)
{
    static const std::string extra = "~.@-_";
    const std::int32_t start = s.GetYYpos();
    const std::int32_t startKl = kl;
    bool at = false;
    char last = '\0';
    while (!s.yyeof()) {
        const char c = Cur(s);
        if (!IsLetter(c) && !IsDigit(c) && (c == '\0' || extra.find(c) == std::string::npos))
            break;
        at = at || c == '@';
        last = c;
        Adv(s, kl);
    }
    if (!at) {
        s.SetYYpos(start);
        kl = startKl;
        return false;
    }
    if (last == '.')
        Back(s, kl);
    return true;
}

bool TokenJsLineComment(TObject*, TEdStream& s, std::int32_t& kl)
{
    while (!s.yyeof() && Cur(s) != '\r') {
        if (Cur(s) != '-') {
            Adv(s, kl);
            continue;
        }
        int run = 0;
        while (Cur(s) == '-' && !s.yyeof()) {
            Adv(s, kl);
            ++run;
        }
        if (run >= 2 && Cur(s) == '>') {
            Back(s, kl);
            Back(s, kl);
            break;
        }
    }
    return true;
}

} // namespace

const std::array<TSyntaxMemoParser::TCustomMatchEvent, 14>& SMPredefinedHandlers()
{
    static const std::array<TSyntaxMemoParser::TCustomMatchEvent, 14> handlers = {
        CharPascal,       CharWeb,         CharOriginal,      TokenIdentifier, TokenNumberOrFp,
        TokenPascalString, TokenCString,   TokenCChar,        TokenSignedNumber, TokenNumber,
        TokenMailUrl,     TokenHtmlString, TokenJsLineComment, TokenCStringSq};
    return handlers;
}

const TSet256& STD_TokenData(int id)
{
    static const std::array<TSet256, 11> sets = {
        CharsOf("_", {{'A', 'Z'}, {'a', 'z'}}),              // 10 identifier
        CharsOf(".", {{'0', '9'}}),                          // 11 number or floating point
        CharsOf("'"),                                        // 12 Pascal string
        CharsOf("\""),                                       // 13 C string
        CharsOf("'"),                                        // 14 C character
        CharsOf("+-.", {{'0', '9'}}),                        // 15 signed number
        CharsOf("", {{'0', '9'}}),                           // 16 number
        CharsOf("", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}),   // 17 mail or URL
        CharsOf("\""),                                       // 18 HTML string
        CharsOf("/"),                                        // 19 JavaScript line comment
        CharsOf("'"),                                        // 20 C string in apostrophes
    };
    static const TSet256 none;
    return (id >= 10 && id <= 20) ? sets[static_cast<size_t>(id - 10)] : none;
}

// ---- lexer ----

void TSyntaxMemoParser::GetLowestState()
{
    CurrentStartTable = &StartTable;
    CurrentStartIndex = 256;
    if (NoStateTables)
        return;
    const TSet256& active = ActiveStates();
    for (int state = 0; state < 256; ++state)
        if (StateTableSet.Has(state) && active.Has(state)) {
            if (StateStartTables[state]) {
                CurrentStartTable = StateStartTables[state].get();
                CurrentStartIndex = static_cast<std::uint16_t>(state);
            }
            return;
        }
}

void TSyntaxMemoParser::ParseInit(std::uint8_t tokenValue)
{
    const TSet256& context = ContextStates[tokenValue];
    ActiveStates() = context.Empty() ? StartStates : context;
    ForgetPlainRuns(); // the tables may have been loaded since
    InContainer = false;
    ContainerEnd = 0;
    BusyFlag = false;
    StateStack = std::make_unique<TRTStack>();
    ResumeValue = -1;
    GetLowestState();
    CopyStatesToKeywordTables();
}

bool TSyntaxMemoParser::InBoundState() const { return Keywords && BoundStates.Intersects(Keywords->ActiveStates); }

void TSyntaxMemoParser::GetCurrentParserState(TSet256& states) const
{
    states = Keywords ? Keywords->ActiveStates : TSet256();
}

bool TSyntaxMemoParser::CustomParse(std::int32_t parseId, TEdStream& stream, std::int32_t& kLength,
                                    std::int32_t& kValue)
{
    if (!OnCustomParse || IsDesigning())
        return false;
    return OnCustomParse(this, parseId, stream, kLength, kValue);
}

bool TSyntaxMemoParser::CallTokenRoutine(std::int32_t id, TEdStream& stream, std::int32_t& kl)
{
    if (id < 10 || id > 20)
        return false;
    return PredefinedHandlers[static_cast<size_t>(id - 7)](this, stream, kl);
}

bool TSyntaxMemoParser::CallCharRoutine(std::int32_t id, TEdStream& stream, std::int32_t& kl)
{
    if (id < 0 || id > 2)
        return false;
    return PredefinedHandlers[static_cast<size_t>(id)](this, stream, kl);
}

bool TSyntaxMemoParser::EndMatches(const TSM_EndTest& end, TEdStream& stream, std::int32_t& kl, std::int32_t value)
{
    if (end.HasAction) {
        if (end.Action.Custom)
            return CustomParse(end.Action.Id, stream, kl, value);
        return CallCharRoutine(end.Action.Id, stream, kl);
    }
    const std::int32_t start = stream.GetYYpos();
    const int count = end.Chars.Count < 4 ? end.Chars.Count : 4;
    for (int i = 0; i < count; ++i) {
        // No end character lies beyond the end of the text.
        const TSM_CharGroup& group = Keywords->CharGroups.GetCharSet(end.Chars.Groups[static_cast<size_t>(i)]);
        if (stream.yyeof() || !group.ContainsChar(static_cast<std::uint8_t>(stream.GetYYchar()))) {
            stream.SetYYpos(start);
            return false;
        }
        stream.yyadvance();
    }
    if (end.Include)
        kl += count;
    else
        stream.SetYYpos(start);
    return true;
}

bool TSyntaxMemoParser::StepMatches(const TSM_CharStep& step, TEdStream& stream, std::int32_t& kl,
                                    std::int32_t& value, bool& custom)
{
    custom = false;
    if (step.HasAction) {
        if (step.Action.Custom) {
            custom = true;
            return CustomParse(step.Action.Id, stream, kl, value);
        }
        return CallCharRoutine(step.Action.Id, stream, kl);
    }
    if (stream.yyeof())
        return false;
    if (!Keywords->CharGroups.GetCharSet(step.Group).ContainsChar(static_cast<std::uint8_t>(stream.GetYYchar())))
        return false;
    Adv(stream, kl);
    return true;
}

namespace {

// The characters a group holds, its negation applied.
TSet256 Members(const TSM_CharGroup& group)
{
    TSet256 set = group.Chars;
    if (group.Negated)
        for (std::uint8_t& b : set.Bits)
            b = static_cast<std::uint8_t>(~b);
    return set;
}

// The one character a set lacks; -1 when it lacks none or several. The
// record's line break needs no place in it: a skip never passes it.
int OnlyCharOutside(TSet256 set)
{
    set.Include('\r');
    int only = -1;
    for (int c = 0; c < 256; ++c) {
        if (set.Has(c))
            continue;
        if (only >= 0)
            return -1;
        only = c;
    }
    return only;
}

// A repeated step of one character group up to an end of fixed characters:
// the shape of comments, text blocks and runs of white space.
bool IsPlain(const TSM_CharStep& step, const TSM_EndTest& end)
{
    return !step.HasAction && !end.HasAction && end.Chars.Count > 0;
}

enum : std::uint8_t { PlainBody = 1, PlainEnd = 2 };

unsigned char U(char c) { return static_cast<unsigned char>(c); }

// The end of a plain rule where its first character stands (and the text
// has not ended): the steps EndMatches takes, over the rule's flags.
bool PlainEndMatches(const TSM_PlainRun& run, TEdStream& stream, std::int32_t& kl)
{
    const std::int32_t start = stream.GetYYpos();
    stream.yyadvance();
    for (int i = 1; i < run.EndCount; ++i) {
        if (stream.yyeof() || !(run.Tests[U(stream.GetYYchar())] & (PlainEnd << i))) {
            stream.SetYYpos(start);
            return false;
        }
        stream.yyadvance();
    }
    if (run.EndInclude)
        kl += run.EndCount;
    else
        stream.SetYYpos(start);
    return true;
}

} // namespace

// The steps of a plain rule, as the general loops take them, but over the
// characters that can neither start the end nor stop the step a record at
// a time. While every character they read lies inside the cursor's record,
// before its last character and the end of the text, the steps run over
// the record's text and the stream moves once after them; the record's
// last character and the text's end take the stream's own steps.
TSyntaxMemoParser::TScan TSyntaxMemoParser::ScanPlain(const TPlainRun& run, TEdStream& stream, std::int32_t& kl,
                                                      bool endFirst, bool pieces)
{
    for (;;) {
        if (const std::int32_t room = stream.RoomInRecord(); room > 0) {
            const char* const text = stream.RecordText();
            const std::int32_t start = stream.GetLineOffset();
            const std::int32_t limit = start + room;
            const std::int32_t last = stream.GetLine()->Len - 1;
            std::int32_t at = start;
            TScan result = TScan::Going;
            while (at < limit) {
                const unsigned char c = U(text[at]);
                const std::uint8_t tests = run.Tests[c];
                if (endFirst && (tests & PlainEnd)) {
                    const int count = run.EndCount;
                    if (at + count > limit)
                        break;
                    int i = 1;
                    while (i < count && (run.Tests[U(text[at + i])] & (PlainEnd << i)))
                        ++i;
                    if (i == count) {
                        if (run.EndInclude)
                            at += count;
                        result = TScan::Ended;
                        break;
                    }
                }
                endFirst = true;
                if (!(tests & PlainBody)) {
                    result = TScan::Failed;
                    break;
                }
                ++at;
                if (pieces && c == '\r') {
                    result = TScan::Piece;
                    break;
                }
                // The skip, as SkipInRecordTo and SkipInRecord take it.
                if (run.OnlyStop >= 0) {
                    if (at < last) {
                        const void* found =
                            std::memchr(text + at, run.OnlyStop, static_cast<std::size_t>(last - at));
                        at = found ? static_cast<std::int32_t>(static_cast<const char*>(found) - text) : last;
                    }
                } else {
                    while (at < last && run.Quiet[U(text[at])])
                        ++at;
                }
            }
            // Every character passed here belongs to the token.
            kl += at - start;
            stream.StepInRecord(at - start);
            if (result != TScan::Going)
                return result;
        }
        // An end whose first character is not there fails without moving.
        if (endFirst && !stream.yyeof() && (run.Tests[U(stream.GetYYchar())] & PlainEnd) &&
            PlainEndMatches(run, stream, kl))
            return TScan::Ended;
        endFirst = true;
        if (stream.yyeof())
            return TScan::Ended;
        const char c = stream.GetYYchar();
        if (!(run.Tests[U(c)] & PlainBody))
            return TScan::Failed;
        const std::int32_t before = stream.GetYYpos();
        Adv(stream, kl);
        if (stream.GetYYpos() == before)
            return TScan::Ended;
        if (pieces && c == '\r')
            return TScan::Piece;
        kl += run.OnlyStop >= 0 ? stream.SkipInRecordTo(static_cast<char>(run.OnlyStop))
                                : stream.SkipInRecord(run.Quiet);
    }
}

// The flags of a rule, shared by the rules of the same groups. A skip
// never passes a record's line break, so a run split into line pieces
// needs no other table.
const TSyntaxMemoParser::TPlainRun& TSyntaxMemoParser::PlainRunOf(const TSM_CharStep& step, const TSM_EndTest& end)
{
    const int count = std::min<int>(end.Chars.Count, 4);
    TSM_EndChars key = end.Chars;
    key.Count = static_cast<std::uint8_t>(count);
    for (int i = count; i < 4; ++i)
        key.Groups[static_cast<size_t>(i)] = 0;
    for (size_t i = 0; i < PlainRuns.size(); ++i)
        if (PlainRunKeys[i].Body == step.Group && PlainRunKeys[i].Include == end.Include &&
            PlainRunKeys[i].Ends.Count == key.Count && PlainRunKeys[i].Ends.Groups == key.Groups)
            return *PlainRuns[i];
    const TSet256 body = Members(Keywords->CharGroups.GetCharSet(step.Group));
    auto run = std::make_unique<TPlainRun>();
    TSet256 quiet = body;
    for (int i = 0; i < count; ++i) {
        const TSet256 ends = Members(Keywords->CharGroups.GetCharSet(key.Groups[static_cast<size_t>(i)]));
        for (int c = 0; c < 256; ++c)
            if (ends.Has(c))
                run->Tests[static_cast<size_t>(c)] |= static_cast<std::uint8_t>(PlainEnd << i);
        if (i == 0)
            for (size_t b = 0; b < quiet.Bits.size(); ++b)
                quiet.Bits[b] = static_cast<std::uint8_t>(quiet.Bits[b] & ~ends.Bits[b]);
    }
    for (int c = 0; c < 256; ++c)
        if (body.Has(c))
            run->Tests[static_cast<size_t>(c)] |= PlainBody;
    run->Quiet = CharFlagsOf(quiet);
    run->OnlyStop = OnlyCharOutside(quiet);
    run->EndCount = static_cast<std::uint8_t>(count);
    run->EndInclude = end.Include != 0;
    PlainRunKeys.push_back({step.Group, end.Include, key});
    PlainRuns.push_back(std::move(run));
    return *PlainRuns.back();
}

const TSyntaxMemoParser::TPlainRun& TSyntaxMemoParser::MakeStartRun(std::uint8_t c, const TSM_TokenEntry& e)
{
    std::unique_ptr<TPlainRunSlots>& runs = StartRuns[CurrentStartIndex];
    if (!runs)
        runs = std::make_unique<TPlainRunSlots>();
    const TPlainRun*& run = (*runs)[c];
    if (!run)
        run = &PlainRunOf(e.Body, e.End);
    return *run;
}

void TSyntaxMemoParser::ForgetPlainRuns()
{
    PlainRuns.clear();
    PlainRunKeys.clear();
    HandlerRuns.fill(nullptr);
    for (auto& runs : StartRuns)
        runs.reset();
}

namespace {

void Reject(TEdStream& stream, std::int32_t p0, std::int32_t& kl, std::int32_t& value)
{
    stream.SetYYpos(p0);
    kl = 1;
    value = 0;
    if (!stream.yyeof())
        stream.yyadvance();
}

} // namespace

bool TSyntaxMemoParser::CanResume(std::uint8_t value) const
{
    const TSM_HandlerEntry* h = Handlers[value].get();
    if (value == 0 || !h || !Keywords)
        return false;
    if (const TSM_TokenStates* r = TokenStates[value].get()) {
        const bool changes = !r->NoChange && !(r->AddStates.Empty() && r->RemoveStates.Empty());
        if (r->Container || r->StackOps || changes)
            return false;
    }
    const TSM_CharStep& step = h->Step;
    const TSM_EndTest& end = h->End;
    if (!step.Repeat || step.HasAction || end.HasAction || !end.Include || end.Chars.Count == 0)
        return false;
    const auto takesLineBreak = [this](std::uint16_t group) {
        return Keywords->CharGroups.GetCharSet(group).ContainsChar('\r');
    };
    if (!takesLineBreak(step.Group))
        return false;
    for (int i = 0; i < std::min<int>(end.Chars.Count, 4); ++i)
        if (takesLineBreak(end.Chars.Groups[static_cast<size_t>(i)]))
            return false;
    return true;
}

// Extends a token the keyword table matched; false when it was rejected.
bool TSyntaxMemoParser::RunHandler(const TSM_HandlerEntry& h, TEdStream& stream, std::int32_t p0, std::int32_t& kl,
                                   std::int32_t& value, bool endFirst)
{
    const bool hasEnd = h.End.HasTest();
    const bool tokenRoutine = h.Step.HasAction && !h.Step.Action.Custom && h.Step.Action.Id >= 10 &&
                              h.Step.Action.Id <= 20;
    const bool pieces = LinePieces && CanResume(static_cast<std::uint8_t>(value));
    if (IsPlain(h.Step, h.End)) {
        switch (ScanPlain(HandlerRunOf(static_cast<std::uint8_t>(value), h), stream, kl, endFirst, pieces)) {
        case TScan::Failed:
            Reject(stream, p0, kl, value);
            return false;
        case TScan::Piece:
            ResumeValue = value;
            return true;
        case TScan::Ended:
        case TScan::Going: // not returned by ScanPlain
            return true;
        }
    }
    for (;;) {
        if (endFirst && EndMatches(h.End, stream, kl, value))
            return true;
        endFirst = hasEnd;
        if (stream.yyeof())
            return true;
        if (tokenRoutine) {
            if (CallTokenRoutine(h.Step.Action.Id, stream, kl))
                return true;
            Reject(stream, p0, kl, value);
            return false;
        }
        const std::int32_t before = stream.GetYYpos();
        const bool lineBreak = stream.GetYYchar() == '\r';
        bool custom = false;
        if (!StepMatches(h.Step, stream, kl, value, custom)) {
            Reject(stream, p0, kl, value);
            return false;
        }
        // A step that matched without moving would match for ever.
        if (!hasEnd || stream.GetYYpos() == before)
            return true;
        if (pieces && lineBreak) {
            ResumeValue = value;
            return true;
        }
    }
}

// The next piece of a token that runs across lines. Such a token changes
// no states and is no container, so only the states before it are kept.
std::uint8_t TSyntaxMemoParser::LexResumed(TEdStream& stream, std::int32_t& kl)
{
    std::int32_t value = ResumeValue;
    ResumeValue = -1;
    const std::int32_t p0 = stream.GetYYpos();
    kl = 0;
    RunHandler(*Handlers[static_cast<size_t>(value)], stream, p0, kl, value, true);
    if (!InContainer)
        SavedStates = ActiveStates();
    return static_cast<std::uint8_t>(value);
}

// Lexes a token from a plain start-table entry (identifiers, white space);
// the first character is read. Inline: the lexer's most frequent call.
inline bool TSyntaxMemoParser::RunPlainEntry(const TSM_TokenEntry& e, std::uint8_t c0, TEdStream& stream, std::int32_t p0,
                                      std::int32_t& kl, std::int32_t& value)
{
    if (ScanPlain(StartRunOf(c0, e), stream, kl, e.Body.Repeat != 0, false) == TScan::Failed) {
        Reject(stream, p0, kl, value);
        return false;
    }
    value = e.Token;
    return true;
}

// Lexes a token from a start-table entry other than a plain one without
// an action (RunPlainEntry's); the first character is read.
bool TSyntaxMemoParser::RunStartEntry(const TSM_TokenEntry& e, TEdStream& stream, std::int32_t p0, std::int32_t& kl,
                                      std::int32_t& value)
{
    if (e.Start.HasAction) {
        stream.SetYYpos(p0);
        kl = 0;
        bool matched = false;
        if (e.Start.Action.Custom)
            matched = CustomParse(e.Start.Action.Id, stream, kl, value);
        else
            matched = CallTokenRoutine(e.Start.Action.Id, stream, kl);
        if (matched)
            value = e.Token;
        else
            Reject(stream, p0, kl, value);
        return matched;
    }
    bool endFirst = e.Body.Repeat != 0;
    for (;;) {
        if (endFirst && EndMatches(e.End, stream, kl, value)) {
            value = e.Token;
            return true;
        }
        endFirst = true;
        if (stream.yyeof()) {
            value = e.Token;
            return true;
        }
        const std::int32_t before = stream.GetYYpos();
        bool custom = false;
        if (!StepMatches(e.Body, stream, kl, value, custom)) {
            Reject(stream, p0, kl, value);
            return false;
        }
        if (custom)
            return true;
        if (stream.GetYYpos() == before) {
            value = e.Token;
            return true;
        }
    }
}

void TSyntaxMemoParser::Pop()
{
    StateStack->PopState(ActiveStates());
    GetLowestState();
}

// The state changes of an accepted token.
void TSyntaxMemoParser::ChangeStates(const TSM_TokenStates& r)
{
    TSet256& active = ActiveStates();
    if (r.StackOps & soPopBefore)
        Pop();
    else if (r.StackOps & soPushBefore)
        StateStack->PushState(active);
    if (!r.NoChange) {
        for (size_t i = 0; i < active.Bits.size(); ++i)
            active.Bits[i] =
                static_cast<std::uint8_t>((active.Bits[i] | r.AddStates.Bits[i]) & ~r.RemoveStates.Bits[i]);
        GetLowestState();
    }
    if (r.StackOps & soPopAfter)
        Pop();
    else if (r.StackOps & soPushAfter)
        StateStack->PushState(active);
}

std::uint8_t TSyntaxMemoParser::Lex(TEdStream& stream, std::int32_t& kl)
{
    if (ResumeValue >= 0)
        return LexResumed(stream, kl);
    TSet256& active = ActiveStates();
    const std::int32_t p0 = stream.GetYYpos();
    const auto c0 = static_cast<std::uint8_t>(stream.GetYYchar());

    // Keywords: the table's own words, then the settings' keyword tables.
    std::int32_t value = 0;
    bool keyword = false;
    bool fromKeywordTables = false;
    std::int32_t lineOffset = 0;
    std::int32_t startPos = 0;
    std::int32_t len = 0;
    // A table no word of which begins with the character is not walked; a
    // walk that finds nothing leaves the stream one character on.
    const TKeywordDef* def = nullptr;
    bool walked = false;
    if (Keywords->MayStartWord(static_cast<char>(c0), Keywords->CaseSensitive)) {
        const TKeywordDef* sole = Keywords->SoleWord(static_cast<char>(c0), Keywords->CaseSensitive);
        if (sole && sole->States.Intersects(active) && stream.RoomInRecord() > 0) {
            stream.StepInRecord(1); // as the walk inside the record moves
            def = sole;
            len = 1;
        } else {
            def = Keywords->MatchForward(stream, Keywords->CaseSensitive, len);
        }
        walked = true;
    }
    TKeywords* const tables = Settings->Keywords.get();
    if (!def && tables && tables->MayStartWord(static_cast<char>(c0), KeywordCase)) {
        stream.SetYYpos(p0);
        def = tables->MatchStream(stream, KeywordCase, true, lineOffset, startPos, len);
        fromKeywordTables = def != nullptr;
        walked = true;
    }
    if (!walked)
        stream.yyadvance();
    kl = def ? len : 1;
    if (def) {
        value = static_cast<std::uint8_t>(def->Value);
        keyword = true;
    }

    bool complete = false;
    if (const TSM_HandlerEntry* h = Handlers[static_cast<size_t>(value)].get()) {
        complete = RunHandler(*h, stream, p0, kl, value, h->Step.Repeat && h->End.HasTest());
        if (!complete)
            keyword = fromKeywordTables = false;
    }
    if (!complete && !keyword) {
        const TSM_TokenEntry* e = CurrentStartTable->Slots[c0].get();
        if (e && e->ValidStates.Intersects(active)) {
            if (!e->Start.HasAction && IsPlain(e->Body, e->End))
                RunPlainEntry(*e, c0, stream, p0, kl, value);
            else
                RunStartEntry(*e, stream, p0, kl, value);
        }
    }

    // Acceptance.
    if (!InContainer)
        SavedStates = active;
    const TSM_TokenStates* r = TokenStates[static_cast<std::uint8_t>(value)].get();
    if ((r && !fromKeywordTables && !r->ValidStates.Intersects(active)) || stream.GetYYpos() == p0) {
        stream.SetYYpos(p0 + 1);
        kl = 1;
        value = 0;
        r = TokenStates[0].get();
    } else if (r) {
        if (r->StackOps || !r->NoChange)
            ChangeStates(*r);
        CopyStatesToKeywordTables();
    }

    // Containers.
    const std::int32_t pos = stream.GetYYpos();
    const bool container = r && r->Container;
    if (InContainer && (pos >= ContainerEnd || stream.yyeof())) {
        active = SavedStates;
        GetLowestState();
    } else if (!InContainer && container) {
        ContainerEnd = pos;
        ContainerToken = static_cast<std::uint8_t>(value);
    }
    InContainer = InContainer ? pos < ContainerEnd : container;
    return static_cast<std::uint8_t>(value);
}

std::uint8_t TSyntaxMemoParser::ParseStream(TSyntaxMemoParserSite* sender, TEdStream& stream, std::int32_t& kl)
{
    if (BusyFlag && !InContainer)
        return 0;
    if (sender) {
        CurrentEditor = sender;
        AttachEditor(sender);
    }
    struct TBusy {
        bool& Flag;
        const bool& Source;
        ~TBusy() { Flag = Source; }
    } busy{BusyFlag, InContainer};
    return Lex(stream, kl);
}
