// Incremental re-highlighting: edits only mark records; this driver finds
// a safe restart point before the first marked record, lexes forward and
// writes style bytes, and stops at the first record that comes out as it
// was, unless a multi-line construct is still open.
#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/edstream.h"
#include "editor/syntaxmemo.h"

namespace {

// One run of the driver: the record being written and its new style bytes.
class TParseRun {
public:
    TParseRun(TSyntaxMemoParser* full, std::int32_t& lineCount) : Full(full), LineCount(lineCount)
    {
    }

    void Start(TLine* line, std::int32_t offset)
    {
        Line = line;
        Index = offset;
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
        bool stop = !(Full && Full->InContainer) && Line->Format &&
                    std::memcmp(Buffer.data(), Line->Format.get(), Line->Len) == 0;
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
        Fresh();
    }
    // A record whose style bytes come out as they were needs no repaint.
    void Commit()
    {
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
    std::vector<std::uint8_t> Buffer;
};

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
    ParseRequired(first);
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
    TCustomSyntaxMemoParser* parser = GetCurrentParser();
    auto* full = dynamic_cast<TSyntaxMemoParser*>(parser);
    TLine* from = FParseFrom;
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
    TParseRun run(full, FParseLineCount);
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
    PostProcess();
    notify(-2, -2, -2);
}
