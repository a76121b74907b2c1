// Incremental re-highlighting: edits only mark records; this driver finds
// a safe restart point before the first marked record, lexes forward and
// writes style bytes, and stops at the first record that comes out as it
// was, unless a multi-line construct is still open. A shown editor lexes
// only a little past what it shows; where it left off, the store keeps a
// pending record, and the rest is lexed in idle time or when it comes into
// view. A record from the pending one on holds styles of an older text, so
// a run that reaches it goes on to the end.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/engine/edstream.h"
#include "editor/control/syntaxmemo.h"

namespace {

// One run of the driver: the record being written and its new style bytes.
class TParseRun {
public:
    // pending: the store's pending record; stopAfter: the index of the last
    // record the run must lex, or -1 for no limit.
    TParseRun(TSyntaxMemoParser* full, std::int32_t& lineCount, TTextStore& store, std::int32_t stopAfter)
        : Full(full), LineCount(lineCount), Store_(store), StopAfter(stopAfter)
    {
    }

    void Start(TLine* line, std::int32_t offset)
    {
        Line = line;
        Index = offset;
        LineNo = StopAfter >= 0 ? Store_.IndexOfLine(line) : 0;
        Fresh();
    }
    // Writes value for n characters; false once the run has ended.
    bool Store(std::uint8_t value, std::int32_t n, bool relexing)
    {
        for (std::int32_t i = 0; i < n && !Finished; ++i) {
            if (!relexing || value != 0)
                Buffer[static_cast<size_t>(Index)] = value;
            if (++Index >= Line->Len)
                Finish(i + 1 < n);
        }
        return !Finished;
    }
    // Ends the record in progress: the run stops here when it came out as
    // it was and nothing forces it on.
    void Finish(bool tokenGoesOn)
    {
        bool stop = !PastPending && Line != Store_.GetParsePending() && !(Full && Full->InContainer) &&
                    Line->Format && std::memcmp(Buffer.data(), Line->Format.get(), Line->Len) == 0;
        if (stop && (LineCount <= 0 || (Line->Flags & lfParseFrom) || (Line->Next && !Line->Next->Format) ||
                     (Full && Full->InBoundState())))
            stop = false;
        if (stop && !tokenGoesOn) {
            Finished = true;
            return;
        }
        Commit();
        if (!Line->Next) {
            Finished = true;
            return;
        }
        Line = Line->Next;
        Index = 0;
        ++LineCount;
        ++LineNo;
        if (StopAfter >= 0 && LineNo > StopAfter && !Store_.GetParsePending() && !(Full && Full->InContainer)) {
            // The rest waits, marked where it starts.
            Line->Flags |= lfParseFrom;
            Store_.SetParsePending(Line);
            Finished = true;
            return;
        }
        Fresh();
    }
    // A record whose style bytes come out as they were needs no repaint.
    void Commit()
    {
        if (Line == Store_.GetParsePending()) {
            Store_.SetParsePending(nullptr);
            PastPending = true;
        }
        const bool same = Line->Format && std::memcmp(Buffer.data(), Line->Format.get(), Line->Len) == 0;
        auto bytes = std::make_unique<std::uint8_t[]>(std::max<size_t>(1, Line->Len));
        std::memcpy(bytes.get(), Buffer.data(), Line->Len);
        Line->Format = std::move(bytes);
        Line->Flags = (Line->Flags & ~(lfReformat | lfParseFrom)) | (same ? 0u : std::uint32_t{lfRepaint});
    }

    TLine* Line = nullptr;
    std::int32_t Index = 0;
    bool Finished = false;

private:
    void Fresh()
    {
        Buffer.assign(static_cast<size_t>(Line->Len), 0);
        if (Line->Format)
            std::memcpy(Buffer.data(), Line->Format.get(), Line->Len);
    }

    TSyntaxMemoParser* Full;
    std::int32_t& LineCount;
    TTextStore& Store_;
    std::int32_t StopAfter;
    std::int32_t LineNo = 0;
    bool PastPending = false;
    std::vector<std::uint8_t> Buffer;
};

// Records lexed past the last one shown, and records lexed per turn of
// idle time.
constexpr std::int32_t LexAhead = 50;
constexpr std::int32_t IdleLines = 4000;

// Line pieces for one run, also when the lexer raises.
class TLinePieces {
public:
    explicit TLinePieces(TSyntaxMemoParser* parser) : Parser(parser)
    {
        if (Parser)
            Parser->SetLinePieces(true);
    }
    ~TLinePieces()
    {
        if (Parser)
            Parser->SetLinePieces(false);
    }
    TLinePieces(const TLinePieces&) = delete;
    TLinePieces& operator=(const TLinePieces&) = delete;

private:
    TSyntaxMemoParser* Parser;
};

// Whether the record starts inside a token that began on an earlier line:
// the line break before it carries the token's value. Then lexing may go on
// with that token from the record's start instead of from the token's start,
// which may lie a whole document back.
bool StartsInsideToken(const TSyntaxMemoParser& parser, const TLine* line)
{
    const TLine* prev = line->Prev;
    if (!line->Format || line->Len == 0 || !prev || !prev->Format || prev->Len == 0 || !prev->EndsWithCR())
        return false;
    const std::uint8_t value = line->Format[0];
    return prev->Format[prev->Len - 1] == value && parser.CanResume(value);
}

} // namespace

void TCustomSyntaxMemo::ParseRequired(TLine* from)
{
    FParseFrom = from;
    if (!from)
        return;
    from->Flags |= lfParseFrom;
    ParseText();
}

void TCustomSyntaxMemo::ParseAllRequired()
{
    TLine* first = FTextStore->GetBuffer();
    if (!first)
        return;
    FParseFrom = first;
    first->Flags |= lfParseFrom;
    RunParse(-1);
    FinishParse();
}

bool TCustomSyntaxMemo::ParseDone() const { return !FTextStore || !FTextStore->GetParsePending(); }

void TCustomSyntaxMemo::FinishParse()
{
    if (!ParseDone())
        RunParse(-1);
}

void TCustomSyntaxMemo::ParseThrough(const TLine* line)
{
    const TLine* pending = FTextStore ? FTextStore->GetParsePending() : nullptr;
    if (!pending || !line)
        return;
    const std::int32_t last = FTextStore->IndexOfLine(line);
    if (FTextStore->IndexOfLine(pending) <= last)
        RunParse(last + LexAhead);
}

void TCustomSyntaxMemo::ParseShown()
{
    if (!FTextStore || !FTextStore->GetParsePending() || !TopLine())
        return;
    const std::int32_t last = FTextStore->IndexOfLine(TopLine()) + std::max(1, FVisibleRows);
    ParseThrough(FTextStore->LineFromIndex(std::min(last, FTextStore->GetNumLines() - 1)));
}

// The lines after the last one shown, or -1 (no limit) when the editor is
// not shown or its runs cannot resume inside a token.
std::int32_t TCustomSyntaxMemo::ShownParseLimit(bool resumable)
{
    if (!resumable || !isVisible() || !TopLine())
        return -1;
    std::int32_t last = FTextStore->IndexOfLine(TopLine()) + std::max(1, FVisibleRows);
    if (FParseFrom)
        last = std::max(last, FTextStore->IndexOfLine(FParseFrom));
    return last + LexAhead;
}

void TCustomSyntaxMemo::ScheduleIdleParse()
{
    if (FIdleParseQueued || ParseDone())
        return;
    FIdleParseQueued = true;
    QTimer::singleShot(0, this, [this] {
        FIdleParseQueued = false;
        const TLine* pending = FTextStore ? FTextStore->GetParsePending() : nullptr;
        if (!pending)
            return;
        RunParse(FTextStore->IndexOfLine(pending) + IdleLines);
        // Records the view shows that came out otherwise are drawn again.
        PaintChanged();
    });
}

void TCustomSyntaxMemo::InvalidateFormats()
{
    for (TLine* line = FTextStore->GetBuffer(); line; line = line->Next) {
        line->Format.reset();
        line->Flags |= lfReformat;
    }
    FParseFrom = FTextStore->GetBuffer();
}

void TCustomSyntaxMemo::ParseText()
{
    auto* full = dynamic_cast<TSyntaxMemoParser*>(GetCurrentParser());
    RunParse(ShownParseLimit(full && !OnTokenSeen));
}

void TCustomSyntaxMemo::RunParse(std::int32_t stopAfter)
{
    TCustomSyntaxMemoParser* parser = GetCurrentParser();
    auto* full = dynamic_cast<TSyntaxMemoParser*>(parser);
    TLine* from = FParseFrom;
    // Records waiting before the edit are lexed first.
    TLine* pending = FTextStore->GetParsePending();
    if (pending && (!from || FTextStore->IndexOfLine(pending) < FTextStore->IndexOfLine(from))) {
        from = pending;
        from->Flags |= lfParseFrom;
    }
    // A run always leaves nothing pending, also when the lexer raises.
    FParseFrom = nullptr;
    const auto notify = [this](int value, std::int32_t start, std::int32_t end) {
        if (!OnTokenSeen)
            return value;
        // A run's start (-1) forgets the last run's token; its end (-2) keeps it.
        if (value == -1)
            FGatheredTokenText.clear();
        else if (value >= 0 && end > start)
            FGatheredTokenText = FTextStore->GetText(start, end);
        OnTokenSeen(this, value, start, end);
        return value;
    };
    if (!parser || !from || !(from->Flags & (lfReformat | lfParseFrom))) {
        PostProcess();
        notify(-2, -2, -2);
        return;
    }

    // The restart point: at or before the record before the first marked
    // one, on the first character of a run of an anchor value.
    FParseLineCount = 0;
    TLine* line = from;
    if (line->Prev) {
        line = line->Prev;
        FParseLineCount = -1;
    }
    std::int32_t offset = 0;
    std::uint8_t restart = 0;
    TSet256 anchor;
    if (full)
        full->GetAnchor(anchor);
    // Pieces change the tokens a listener sees: only without one.
    const bool pieces = full && !OnTokenSeen;
    const bool resume = pieces && StartsInsideToken(*full, line);
    if (resume) {
        restart = line->Format[0];
    } else if (line->Format && !(anchor.Has(0) && line->Format[0] == 0)) {
        offset = line->Len - 1;
        const auto stepBack = [&]() {
            if (offset > 0) {
                --offset;
                return true;
            }
            if (!line->Prev || !line->Prev->Format)
                return false;
            line = line->Prev;
            offset = line->Len - 1;
            --FParseLineCount;
            return true;
        };
        while (!anchor.Has(line->Format[offset]) && stepBack()) {
        }
        restart = line->Format[offset];
        // Back to the first character of that run.
        while (true) {
            const bool inRecord = offset > 0;
            if (inRecord ? line->Format[offset - 1] != restart
                         : (!line->Prev || !line->Prev->Format || line->Prev->Format[line->Prev->Len - 1] != restart))
                break;
            stepBack();
        }
    }

    notify(-1, -1, -1);
    FEdStream->UseBuffer(line, offset, FTextStore->StartOfLine(line));
    TParseRun run(full, FParseLineCount, *FTextStore, stopAfter);
    run.Start(line, offset);
    parser->ParseInit(restart);
    TLinePieces piecesOn(pieces ? full : nullptr);
    if (resume)
        full->Resume(restart);

    const bool skip = (full && full->UsesCustomParse && !full->OnCustomParse) || IsDesigning();
    bool relexing = false;
    while (!skip && !FEdStream->yyeof() && !run.Finished) {
        const std::int32_t tokenStart = FEdStream->GetYYpos();
        const std::int32_t countAtStart = FParseLineCount;
        TLine* startLine = run.Line;
        const std::int32_t startIndex = run.Index;
        while (full && full->Busy() && full->CurrentEditor != this)
            QCoreApplication::processEvents();
        std::int32_t kl = 0;
        int value = parser->ParseStream(this, *FEdStream, kl);
        if (kl <= 0) {
            FEdStream->yyadvance();
            kl = 1;
        }
        value = notify(value, tokenStart, FEdStream->GetYYpos());
        const auto stored = static_cast<std::uint8_t>(value);
        if (full && full->InContainer && !relexing) {
            // The container's value first; then its characters are lexed
            // again from its start, inner values over it.
            if (!run.Store(stored, kl, false))
                break;
            if (run.Line == startLine)
                run.Commit();
            FEdStream->UseBuffer(startLine, startIndex, FTextStore->StartOfLine(startLine));
            FParseLineCount = countAtStart;
            run.Start(startLine, startIndex);
            relexing = true;
            continue;
        }
        if (!run.Store(stored, kl, relexing))
            break;
        if (relexing && !(full && full->InContainer))
            relexing = false;
    }
    if (!run.Finished)
        run.Finish(false);
    parser->ParseInit(restart);
    ScheduleIdleParse();
    PostProcess();
    notify(-2, -2, -2);
}
