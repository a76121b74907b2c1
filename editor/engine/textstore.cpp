#include "editor/engine/textstore.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "editor/engine/breakpoints.h"
#include "editor/engine/custombookmarks.h"
#include "editor/engine/linetrack.h"
#include "platform/rtl/stream.h"

void* TLine::operator new(std::size_t size) { return TakeLineRecord(size); }

void TLine::operator delete(void* record, std::size_t size) noexcept { GiveLineRecord(record, size); }

TLine::TLine() = default;
TLine::~TLine() = default;

void TLine::SetText(const char* text, int len)
{
    Text = NewLineText(static_cast<size_t>(len) + 1);
    if (len > 0)
        std::memcpy(Text.get(), text, static_cast<size_t>(len));
    Text[len] = '\0';
    Len = static_cast<std::uint16_t>(len);
    Format.reset();
}

void DisposeLine(TLine* line)
{
    delete line; // text, style bytes and track go with it
}

void EraseFromLine(TLine* line)
{
    while (line) {
        TLine* next = line->Next;
        DisposeLine(line);
        line = next;
    }
}

std::int32_t CharsBeforeLine(const TLine* line)
{
    if (!line)
        return 0;
    if (TLineIndex::Indexed(line))
        return TLineIndex::StartOf(line);
    std::int32_t sum = 0;
    for (const TLine* p = line->Prev; p; p = p->Prev)
        sum += p->Len;
    return sum;
}

// What a rebuilt line hands to the first of its new records.
struct TTextStore::TKept {
    std::uint16_t Marks = 0;
    std::uint16_t Glyphs = 0;
    std::int32_t LineColor = -1;
    std::int32_t LineTextColor = -1;
    std::unique_ptr<TLineTrack> Track;

    void TakeFrom(TLine* line, bool withTrack)
    {
        Marks = line->Marks;
        Glyphs = line->Glyphs;
        LineColor = line->LineColor;
        LineTextColor = line->LineTextColor;
        if (withTrack)
            Track = std::move(line->Track);
    }
};

TTextStore::TTextStore()
    : UndoStack(std::make_unique<TUndoStack>()), Bookmarks(std::make_unique<TCustomBookmarks>()),
      Breakpoints(std::make_unique<TSM_Breakpoints>(this, nullptr)), CodeBreak(std::make_unique<TSM_CodeBreak>(this, nullptr))
{
}

TTextStore::~TTextStore()
{
    // The markers go first: freeing a breakpoint asks nothing of the text.
    CodeBreak.reset();
    Breakpoints.reset();
    ObjectList.reset();
    Bookmarks.reset();
    EraseFromLine(Buffer);
}

void TTextStore::SetObjectList(std::unique_ptr<TObjectList> list) { ObjectList = std::move(list); }

void TTextStore::TextChanged(std::int32_t position, std::int32_t delta)
{
    Breakpoints->TextChanged(position, delta);
    CodeBreak->TextChanged(position, delta);
}

std::int32_t TTextStore::GetMaxLength() const { return std::max<std::int32_t>(1, Lines.MaxLen()); }

std::unique_ptr<TUndoStack> TTextStore::SetUndoStack(std::unique_ptr<TUndoStack> stack)
{
    std::swap(UndoStack, stack);
    return stack;
}

std::uint16_t TTextStore::GetBookmarkCol(int index) const
{
    return (index >= 0 && index < 10) ? BookmarkCol[static_cast<size_t>(index)] : 0;
}

void TTextStore::SetBookmarkCol(int index, std::uint16_t column)
{
    if (index >= 0 && index < 10)
        BookmarkCol[static_cast<size_t>(index)] = column;
}

int TTextStore::AttachEditor(TTextStoreEditor* editor)
{
    const auto it = std::find(Editors.begin(), Editors.end(), editor);
    if (it != Editors.end())
        return static_cast<int>(it - Editors.begin()) + 1;
    Editors.push_back(editor);
    return static_cast<int>(Editors.size()) - 1;
}

int TTextStore::ReleaseEditor(TTextStoreEditor* editor)
{
    const auto it = std::find(Editors.begin(), Editors.end(), editor);
    if (it == Editors.end())
        return 0;
    const int index = static_cast<int>(it - Editors.begin());
    Editors.erase(it);
    return index;
}

void TTextStore::UpdateEditors()
{
    const auto editors = Editors; // a paint may attach or release
    for (TTextStoreEditor* e : editors)
        e->PaintEditor();
}

void TTextStore::ExportTextToStream(TStream& stream) const
{
    for (const TLine* line = Buffer; line; line = line->Next) {
        stream.WriteBuffer(line->Text.get(), line->Len);
        if (SelLineStyle == lsCRLF && line->EndsWithCR())
            StreamWriteChar(stream, '\n');
    }
}

TLine* TTextStore::LineFromPos(std::int32_t pos, std::int32_t* lineStart, std::int32_t* lineNo) const
{
    std::int32_t start = 0;
    std::int32_t index = 0;
    TLine* line = Lines.AtPos(pos, start, index);
    if (lineStart)
        *lineStart = start;
    if (lineNo)
        *lineNo = index;
    return line;
}

TLine* TTextStore::InsertLineAfter(TLine* prev, std::unique_ptr<TLine> owned)
{
    TLine* line = owned.release(); // the chain owns its records
    TLine* next = prev ? prev->Next : Buffer;
    line->Prev = prev;
    line->Next = next;
    (prev ? prev->Next : Buffer) = line;
    (next ? next->Prev : Last) = line;
    Lines.InsertAfter(prev, line);
    return line;
}

void TTextStore::DeleteLine(TLine* line)
{
    if (!line)
        return;
    if (ParsePending == line)
        ParsePending = line->Next ? line->Next : line->Prev;
    Lines.Remove(line);
    (line->Prev ? line->Prev->Next : Buffer) = line->Next;
    (line->Next ? line->Next->Prev : Last) = line->Prev;
    if (TopLine == line)
        TopLine = nullptr;
    if (LastInserted == line)
        LastInserted = nullptr;
    DisposeLine(line);
}

void TTextStore::Clear()
{
    EraseFromLine(Buffer);
    Buffer = Last = TopLine = LastInserted = ParsePending = nullptr;
    Lines.Reset();
}

namespace {

bool HasTab(const char* text, std::int32_t n) { return std::memchr(text, '\t', static_cast<size_t>(n)) != nullptr; }

// Length of the next record cut from text: up to and with the first CR, or
// 2047 characters without one.
std::int32_t RunLength(const char* text, std::int32_t n)
{
    const std::int32_t limit = std::min(n, MaxRecordLen);
    const void* cr = std::memchr(text, '\r', static_cast<size_t>(limit));
    return cr ? static_cast<std::int32_t>(static_cast<const char*>(cr) - text) + 1 : limit;
}

// One record cut from text as it comes, stored as InsertText normalises it:
// up to and with the first line break (CR, LF, CRLF or LFCR become one CR),
// or MaxRecordLen characters; control characters other than tab become '.'.
struct TRawRecord {
    std::unique_ptr<TLine> Line;
    std::int32_t Consumed = 0; // characters of text it took
};

// The characters of a record before its break, and what they hold. Source
// lines seldom hold a character below 32 but the break, so words of eight
// are passed over until one does.
struct TRunScan {
    std::int32_t Len = 0;
    bool Tab = false;
    bool Controls = false; // other than tab
};

// The bytes below 32 of a word, as its high bits; the lowest is exact.
std::uint64_t ControlBits(std::uint64_t bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    return (bytes - ones * 32) & ~bytes & highs;
}

TRunScan ScanRun(const char* text, std::int32_t limit)
{
    TRunScan scan;
    std::int32_t i = 0;
    while (i < limit) {
        if (std::uint64_t word; i + 8 <= limit) {
            std::memcpy(&word, text + i, sizeof word);
            const std::uint64_t controls = ControlBits(word);
            if (!controls) {
                i += 8;
                continue;
            }
            i += std::countr_zero(controls) / 8; // little-endian: the first byte is the lowest
        }
        const char c = text[i];
        if (c == '\r' || c == '\n')
            break;
        scan.Tab |= c == '\t';
        scan.Controls |= static_cast<unsigned char>(c) < 32 && c != '\t';
        ++i;
    }
    scan.Len = i;
    return scan;
}

TRawRecord CutRawRecord(const char* text, std::int32_t n)
{
    const std::int32_t limit = std::min(n, MaxRecordLen);
    const TRunScan scan = ScanRun(text, limit);
    std::int32_t len = scan.Len;
    const bool breaks = len < limit;
    TRawRecord record{std::make_unique<TLine>(), len};
    TLine& line = *record.Line;
    line.Text = NewLineText(static_cast<size_t>(len + (breaks ? 1 : 0)) + 1);
    std::memcpy(line.Text.get(), text, static_cast<size_t>(len));
    if (scan.Controls)
        std::replace_if(line.Text.get(), line.Text.get() + len,
                        [](char c) { return static_cast<unsigned char>(c) < 32 && c != '\t'; }, '.');
    if (breaks) {
        const char other = text[len] == '\r' ? '\n' : '\r';
        record.Consumed += (len + 1 < n && text[len + 1] == other) ? 2 : 1;
        line.Text[len++] = '\r';
    }
    line.Text[len] = '\0';
    line.Len = static_cast<std::uint16_t>(len);
    line.Flags = lfRepaint | lfReformat | (scan.Tab ? lfHasTab : 0);
    return record;
}

} // namespace

void TTextStore::InsertRaw(const char* text, std::int32_t n)
{
    // The records are chained as they are cut and indexed all at once: an
    // index that took them one by one would rebalance to its root for each.
    // What is chained is indexed even when cutting fails part way.
    struct TIndexAtEnd {
        TTextStore& Store;
        ~TIndexAtEnd() { Store.Lines.Build(Store.Buffer); }
    } indexAtEnd{*this};
    TLine* prev = nullptr;
    while (n > 0) {
        TRawRecord record = CutRawRecord(text, n);
        if (prev && !prev->EndsWithCR())
            record.Line->Marks |= LineContinuationMark;
        TLine* line = record.Line.release(); // the chain owns its records
        line->Prev = prev;
        (prev ? prev->Next : Buffer) = line;
        Last = line;
        prev = line;
        text += record.Consumed;
        n -= record.Consumed;
    }
    LastInserted = prev;
}

void TTextStore::InsertCut(TLine* prev, const char* text, std::int32_t n, TKept& kept, std::uint32_t flags)
{
    bool first = true;
    while (n > 0) {
        const std::int32_t run = RunLength(text, n);
        auto line = std::make_unique<TLine>();
        line->SetText(text, run);
        line->Flags = flags | (HasTab(text, run) ? lfHasTab : 0);
        if (first) {
            line->Marks = kept.Marks & ~LineContinuationMark;
            line->Glyphs = kept.Glyphs;
            line->LineColor = kept.LineColor;
            line->LineTextColor = kept.LineTextColor;
            line->Track = std::move(kept.Track);
            if (line->Track)
                line->Track->OwnerLine = line.get();
        }
        if (prev && !prev->EndsWithCR())
            line->Marks |= LineContinuationMark;
        prev = InsertLineAfter(prev, std::move(line));
        LastInserted = prev;
        first = false;
        text += run;
        n -= run;
    }
    // The record after the new ones continues them exactly when they do not
    // end the line.
    if (prev && prev->Next) {
        TLine* next = prev->Next;
        next->Marks = prev->EndsWithCR() ? (next->Marks & ~LineContinuationMark) : (next->Marks | LineContinuationMark);
    }
}

std::int32_t TTextStore::InsertChunk(std::int32_t pos, const char* chunk, std::int32_t n)
{
    TKept kept;
    if (!Buffer) {
        InsertCut(nullptr, chunk, n, kept, lfRepaint | lfReformat);
        return n;
    }
    std::int32_t start = 0;
    TLine* line = LineFromPos(pos, &start);
    const std::int32_t offset = std::clamp(pos - start, 0, static_cast<std::int32_t>(line->Len));
    if (n == 1 && chunk[0] != '\r' && offset != line->Len && line->Len < MaxRecordLen) {
        std::string text(line->Text.get(), line->Len);
        text.insert(static_cast<size_t>(offset), 1, chunk[0]);
        line->SetText(text.data(), static_cast<int>(text.size()));
        line->Flags |= lfRepaint | lfReformat | (chunk[0] == '\t' ? lfHasTab : 0);
        Lines.LengthChanged(line);
        LastInserted = line;
        return 1;
    }
    std::string combined(line->Text.get(), static_cast<size_t>(offset));
    combined.append(chunk, static_cast<size_t>(n));
    combined.append(line->Text.get() + offset, static_cast<size_t>(line->Len - offset));
    kept.TakeFrom(line, true);
    TLine* prev = line->Prev;
    DeleteLine(line);
    InsertCut(prev, combined.data(), static_cast<std::int32_t>(combined.size()), kept, lfRepaint | lfReformat);
    return n;
}

std::int32_t TTextStore::InsertText(std::int32_t pos, const char* text, std::int32_t count)
{
    if (!text)
        return 0;
    const std::int32_t n = count < 0 ? static_cast<std::int32_t>(std::strlen(text)) : count;
    if (n <= 0)
        return 0;
    if (!Buffer) {
        // Loading a document: the records are cut from the text as it
        // comes, without a normalised copy of it all.
        InsertRaw(text, n);
        return GetNumChars();
    }
    pos = std::clamp(pos, 0, GetNumChars());
    const auto normal = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(n) + 1);
    const std::int32_t m = RTAdjustLineBreaks_FixedLen(normal.get(), text, n);
    return InsertChunk(pos, normal.get(), m);
}

void TTextStore::DeleteText(std::int32_t start, std::int32_t end)
{
    const std::int32_t total = GetNumChars();
    const std::int32_t s = std::clamp(std::min(start, end), 0, total);
    const std::int32_t e = std::clamp(std::max(start, end), 0, total);
    if (s >= e || !Buffer)
        return;
    std::int32_t fStart = 0;
    TLine* first = LineFromPos(s, &fStart);
    TLine* prev = first->Prev;
    const std::string head(first->Text.get(), static_cast<size_t>(s - fStart));
    const bool firstSurvives = e < fStart + first->Len;

    // The record whose characters begin the merged record keeps its marks,
    // glyphs, colours and tracks: the first one unless it goes completely.
    TKept kept;
    if (!head.empty() || firstSurvives)
        kept.TakeFrom(first, true);

    TLine* line = first;
    std::int32_t lineStart = fStart;
    while (line && e >= lineStart + line->Len) {
        TLine* next = line->Next;
        lineStart += line->Len;
        DeleteLine(line);
        line = next;
    }
    std::string text = head;
    if (line) {
        if (head.empty() && e == lineStart) {
            // Nothing of this record goes: it stays as it is, tracks and all.
            line->Marks = (prev && !prev->EndsWithCR()) ? (line->Marks | LineContinuationMark)
                                                        : (line->Marks & ~LineContinuationMark);
            return;
        }
        if (head.empty() && !firstSurvives)
            kept.TakeFrom(line, true);
        text.append(line->Text.get() + (e - lineStart), static_cast<size_t>(line->Len - (e - lineStart)));
        DeleteLine(line);
    }
    if (!text.empty()) {
        InsertCut(prev, text.data(), static_cast<std::int32_t>(text.size()), kept, lfReformat);
        return;
    }
    if (prev && prev->Next)
        prev->Next->Marks = prev->EndsWithCR() ? (prev->Next->Marks & ~LineContinuationMark)
                                               : (prev->Next->Marks | LineContinuationMark);
    if (!Buffer)
        Clear();
}

std::string TTextStore::GetText(std::int32_t start, std::int32_t end) const
{
    const std::int32_t total = GetNumChars();
    const std::int32_t s = std::clamp(std::min(start, end), 0, total);
    const std::int32_t e = std::clamp(std::max(start, end), 0, total);
    std::string out;
    if (s >= e)
        return out;
    out.reserve(static_cast<size_t>(e - s));
    std::int32_t lineStart = 0;
    const TLine* line = LineFromPos(s, &lineStart);
    std::int32_t offset = s - lineStart;
    while (line && static_cast<std::int32_t>(out.size()) < e - s) {
        const std::int32_t take = std::min<std::int32_t>(line->Len - offset, e - s - static_cast<std::int32_t>(out.size()));
        out.append(line->Text.get() + offset, static_cast<size_t>(take));
        line = line->Next;
        offset = 0;
    }
    return out;
}

// --- Undo history ---------------------------------------------------------

namespace {

constexpr std::int32_t FirstTransactionId = 13;
constexpr std::int32_t OpReplace = 1;
constexpr std::int32_t OpStream = 4;

[[noreturn]] void BadUndoState() { throw ESyntaxMemo(SMLoadStr(SM_BAD_UNDO_STATE)); }

const TDoUndoItem& Expect(std::intptr_t item, std::int32_t kind)
{
    const TDoUndoItem* record = UndoItemOf(item);
    if (!record || record->Kind != kind)
        BadUndoState();
    return *record;
}

TChRange RangeOf(const TDoUndoItem& record) { return TChRange{record.Data, record.Data2}; }

std::unique_ptr<std::string> TextOrNil(std::string text)
{
    return text.empty() ? nullptr : std::make_unique<std::string>(std::move(text));
}

} // namespace

void TTextStore::PushUndo(std::int32_t kind, std::int32_t data, std::int32_t data2, std::unique_ptr<std::string> text)
{
    auto record = std::make_unique<TDoUndoItem>();
    record->Kind = kind;
    record->Data = data;
    if (kind == ukMarker)
        record->Tag = data2;
    else
        record->Data2 = data2;
    record->Text = std::move(text);
    UndoStack->PushItem(std::move(record));
}

void TTextStore::PushMarkerGroup(std::int32_t id, std::int32_t tag, const TChRange& selection)
{
    PushUndo(ukMarker, id, tag);
    PushUndo(ukRange, selection.Start, selection.End);
    PushUndo(ukMarker, id, tag);
    UndoStack->ConstrainMemoryUse();
}

TChRange TTextStore::ReplaceText(const TChRange& selection, const char* text, std::int32_t count)
{
    TChRange range;
    Normalise(selection, range);
    range.Start = std::clamp(range.Start, 0, GetNumChars());
    range.End = std::clamp(range.End, 0, GetNumChars());
    const bool record = UndoStack && UndoRecording && !Replaying;
    std::unique_ptr<std::string> replaced;
    if (record)
        replaced = TextOrNil(GetText(range.Start, range.End));
    DeleteText(range.Start, range.End);
    const std::int32_t n = InsertText(range.Start, text, count);
    const TChRange after{range.Start + n, range.Start + n};
    if (record)
        RecordReplacement(selection, std::move(replaced), TextOrNil(GetText(range.Start, range.Start + n)), after);
    return after;
}

void TTextStore::FlushPendingBegin()
{
    if (!BeginPending || !UndoStack)
        return;
    BeginPending = false;
    PushMarkerGroup(UndoStack->TransID, utTransBegin, PendingBegin);
}

void TTextStore::RecordReplacement(const TChRange& before, std::unique_ptr<std::string> replaced,
                                   std::unique_ptr<std::string> inserted, const TChRange& after)
{
    if (!UndoStack || !UndoRecording)
        return;
    if (replaced && replaced->empty())
        replaced.reset();
    if (inserted && inserted->empty())
        inserted.reset();
    // An edit that changed nothing is no step the user could undo.
    if (!replaced && !inserted)
        return;
    FlushPendingBegin();
    PushUndo(ukMarker, OpReplace, utEdit);
    PushUndo(ukRange, before.Start, before.End);
    PushUndo(ukText, 0, 0, std::move(replaced));
    PushUndo(ukText, 0, 0, std::move(inserted));
    PushUndo(ukRange, after.Start, after.End);
    PushUndo(ukMarker, OpReplace, utEdit);
    UndoStack->ConstrainMemoryUse();
}

void TTextStore::RecordStreamInsertion(const TChRange& before, std::unique_ptr<std::string> replaced,
                                       std::unique_ptr<TMemoryStream> data, const TChRange& after)
{
    if (!UndoStack || !UndoRecording)
        return;
    if (replaced && replaced->empty())
        replaced.reset();
    if (!replaced && (!data || data->Bytes().empty()))
        return;
    FlushPendingBegin();
    PushUndo(ukMarker, OpStream, utEdit);
    PushUndo(ukRange, before.Start, before.End);
    PushUndo(ukText, 0, 0, std::move(replaced));
    auto record = std::make_unique<TDoUndoItem>();
    record->Kind = ukStream;
    record->Stream = std::move(data);
    UndoStack->PushItem(std::move(record));
    PushUndo(ukRange, after.Start, after.End);
    PushUndo(ukMarker, OpStream, utEdit);
    UndoStack->ConstrainMemoryUse();
}

void TTextStore::UndoTransBegin(std::int32_t id, const TChRange& selection)
{
    if (!UndoStack || UndoStack->InTransaction || Replaying)
        return;
    UndoStack->InTransaction = 1;
    UndoStack->TransID = id;
    BeginPending = UndoRecording;
    PendingBegin = selection;
}

void TTextStore::UndoTransEnd(std::int32_t id, const TChRange& selection)
{
    if (!UndoStack || !UndoStack->InTransaction || UndoStack->TransID != id)
        return;
    // Begin records still pending: nothing was recorded, and nothing is.
    if (UndoRecording && !BeginPending)
        PushMarkerGroup(id, utTransEnd, selection);
    BeginPending = false;
    UndoStack->InTransaction = 0;
    UndoStack->TransID = 0;
}

void TTextStore::ClearUndoHistory()
{
    if (UndoStack)
        UndoStack->ClearHistory();
}

void TTextStore::ReplaceQuietly(std::int32_t start, std::int32_t end, const std::string* text)
{
    if (Replayer) {
        Replayer->ReplayReplace(TChRange{start, end}, text, -1);
        return;
    }
    DeleteText(start, end);
    if (text)
        InsertText(std::min(start, end), text->data(), static_cast<std::int32_t>(text->size()));
}

void TTextStore::UndoOneGroup(std::int32_t code, TChRange& selection, std::int32_t transId)
{
    const TChRange after = RangeOf(Expect(UndoStack->PopLeave(), ukRange));
    const TDoUndoItem* inserted = UndoItemOf(UndoStack->PopLeave());
    if (!inserted || inserted->Kind != (code == OpStream ? ukStream : ukText))
        BadUndoState();
    const TDoUndoItem& replaced = Expect(UndoStack->PopLeave(), ukText);
    const TChRange before = RangeOf(Expect(UndoStack->PopLeave(), ukRange));
    const TDoUndoItem& marker = Expect(UndoStack->PopLeave(), ukMarker);
    if (marker.Data != code)
        BadUndoState();
    TChRange b;
    TChRange a;
    Normalise(before, b);
    Normalise(after, a);
    if (Replayer) {
        Replayer->ReplayReplace(TChRange{b.Start, a.End}, replaced.Text.get(), transId);
        Replayer->ReplaySelect(before);
    } else {
        ReplaceQuietly(b.Start, a.End, replaced.Text.get());
    }
    selection = before;
}

void TTextStore::RedoOneGroup(std::int32_t code, TChRange& selection)
{
    const TChRange before = RangeOf(Expect(UndoStack->LiftLeave(), ukRange));
    Expect(UndoStack->LiftLeave(), ukText);
    const TDoUndoItem* inserted = UndoItemOf(UndoStack->LiftLeave());
    if (!inserted || inserted->Kind != (code == OpStream ? ukStream : ukText))
        BadUndoState();
    const TChRange after = RangeOf(Expect(UndoStack->LiftLeave(), ukRange));
    const TDoUndoItem& marker = Expect(UndoStack->LiftLeave(), ukMarker);
    if (marker.Data != code)
        BadUndoState();
    TChRange b;
    Normalise(before, b);
    if (code == OpStream) {
        std::string data;
        if (inserted->Stream) {
            const auto& bytes = inserted->Stream->Bytes();
            data.assign(bytes.begin(), bytes.end());
        }
        ReplaceQuietly(b.Start, b.End, &data);
    } else {
        ReplaceQuietly(b.Start, b.End, inserted->Text.get());
    }
    selection = after;
    if (Replayer)
        Replayer->ReplaySelect(after);
}

bool TTextStore::Undo(TChRange& selection, TUndoReplayer* replayer)
{
    if (!CanUndo())
        return false;
    struct TReplaying {
        TTextStore& Store;
        ~TReplaying()
        {
            Store.Replaying = false;
            Store.Replayer = nullptr;
        }
    } replaying{*this};
    Replaying = true;
    Replayer = replayer;
    bool ok = true;
    try {
        bool inGroup = false;
        std::int32_t transId = -1;
        do {
            const TDoUndoItem& marker = Expect(UndoStack->PopLeave(), ukMarker);
            const std::int32_t code = marker.Data;
            if (code >= FirstTransactionId) {
                const TChRange range = RangeOf(Expect(UndoStack->PopLeave(), ukRange));
                const TDoUndoItem& opening = Expect(UndoStack->PopLeave(), ukMarker);
                if (opening.Data != code || opening.Tag != marker.Tag)
                    BadUndoState();
                inGroup = marker.Tag == utTransEnd;
                if (inGroup)
                    transId = code;
                if (marker.Tag == utTransBegin) {
                    selection = range;
                    if (Replayer)
                        Replayer->ReplaySelect(range);
                }
            } else if (code == OpReplace || code == OpStream) {
                UndoOneGroup(code, selection, transId);
                if (inGroup && Replayer)
                    Replayer->ReplayGroupDone();
            } else {
                BadUndoState();
            }
            // A group whose begin was dropped for the memory limit ends at
            // the bottom of the history.
        } while (inGroup && UndoStack->GetCount() > 0);
    } catch (const Exception&) {
        UndoStack->ClearHistory();
        ok = false;
    }
    return ok;
}

bool TTextStore::Redo(TChRange& selection, TUndoReplayer* replayer)
{
    if (!CanRedo())
        return false;
    struct TReplaying {
        TTextStore& Store;
        ~TReplaying()
        {
            Store.Replaying = false;
            Store.Replayer = nullptr;
        }
    } replaying{*this};
    Replaying = true;
    Replayer = replayer;
    bool ok = true;
    try {
        bool inGroup = false;
        do {
            const TDoUndoItem& marker = Expect(UndoStack->LiftLeave(), ukMarker);
            const std::int32_t code = marker.Data;
            if (code >= FirstTransactionId) {
                const TChRange range = RangeOf(Expect(UndoStack->LiftLeave(), ukRange));
                const TDoUndoItem& closing = Expect(UndoStack->LiftLeave(), ukMarker);
                if (closing.Data != code || closing.Tag != marker.Tag)
                    BadUndoState();
                inGroup = marker.Tag == utTransBegin;
                if (marker.Tag == utTransEnd) {
                    selection = range;
                    if (Replayer)
                        Replayer->ReplaySelect(range);
                }
            } else if (code == OpReplace || code == OpStream) {
                RedoOneGroup(code, selection);
                if (inGroup && Replayer)
                    Replayer->ReplayGroupDone();
            } else {
                BadUndoState();
            }
        } while (inGroup && !UndoStack->InsAtTop());
    } catch (const Exception&) {
        UndoStack->ClearHistory();
        ok = false;
    }
    return ok;
}
