// The editing core: the selection interface, and the one routine every
// text change goes through with its deletion and insertion halves. The
// store keeps the record rules; the control adds the selection, marks,
// bookmarks, highlighting, word wrap and notifications around it.
#include <algorithm>
#include <climits>
#include <cstring>

#include "editor/engine/custombookmarks.h"
#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

// Text is taken in pieces of this size, so that the work buffers stay small.
constexpr std::int32_t ChunkSize = 8192;

} // namespace

// ---- selection interface ----

std::int32_t TCustomSyntaxMemo::GetSelStart() { return std::min(FSelection.Start, FSelection.End); }

void TCustomSyntaxMemo::SetSelStart(std::int32_t value)
{
    TChRange range{value, value};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
}

std::int32_t TCustomSyntaxMemo::GetSelLength()
{
    TChRange range;
    Normalise(FSelection, range);
    std::int32_t length = range.End - range.Start;
    if (length <= 0 || FTextStore->GetSelLineStyle() != lsCRLF)
        return std::max(0, length);
    // Each line break is handed out as CR LF.
    std::int32_t lineStart = 0;
    for (const TLine* line = FTextStore->LineFromPos(range.Start, &lineStart); line && lineStart < range.End;
         line = line->Next) {
        const std::int32_t lineEnd = lineStart + line->Len;
        if (line->EndsWithCR() && lineEnd <= range.End && lineEnd - 1 >= range.Start)
            ++length;
        lineStart = lineEnd;
    }
    return length;
}

void TCustomSyntaxMemo::SetSelLength(std::int32_t value)
{
    const std::int32_t start = GetSelStart();
    TChRange range{start, start + value};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
}

void TCustomSyntaxMemo::SelectAll()
{
    TChRange range{-1, 0};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
}

void TCustomSyntaxMemo::ClearSelection() { Perform(SMM_REPLACESEL, 0, 0); }

std::string TCustomSyntaxMemo::GetSelText()
{
    const std::int32_t length = GetSelLength();
    if (length <= 0)
        return {};
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    GetSelTextBuf(buffer.data(), length);
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

void TCustomSyntaxMemo::SetSelText(const std::string& value)
{
    Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

std::int32_t TCustomSyntaxMemo::GetSelTextBuf(char* buffer, std::int32_t size)
{
    if (!buffer)
        return 0;
    size = std::max(0, size);
    const TChRange before = FSelection;
    TChRange range;
    Normalise(FSelection, range);
    const bool shortened = range.End - range.Start > size;
    if (shortened) {
        TChRange cut{range.Start, range.Start + size};
        Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&cut));
    }
    const WPARAM format = FTextStore->GetSelLineStyle() == lsCRLF ? WPARAM{efCRLF} : WPARAM{0};
    const auto exported = static_cast<std::int32_t>(Perform(SMM_EXPORTBUFFER, format, reinterpret_cast<LPARAM>(buffer)));
    if (shortened) {
        TChRange again = before;
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&again));
    }
    return exported;
}

void TCustomSyntaxMemo::SetSelTextBuf(const char* buffer) { Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(buffer)); }

std::int32_t TCustomSyntaxMemo::GetTextLen()
{
    TChRange saved = FSelection;
    TSM_FlagGuard redrawOff(FRedrawOn, false);
    TChRange all{-1, 0};
    Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&all));
    const WPARAM format = FTextStore->GetSelLineStyle() == lsCRLF ? WPARAM{efCRLF} : WPARAM{0};
    std::int32_t length = 0;
    try {
        length = static_cast<std::int32_t>(Perform(SMM_EXPORTBUFFER, format, 0));
    } catch (...) {
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&saved));
        throw;
    }
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&saved));
    return length;
}

// The copy never exceeds size bytes with its NUL, whatever the line ends.
std::int32_t TCustomSyntaxMemo::GetTextBuf(char* buffer, std::int32_t size)
{
    if (!buffer || size <= 0)
        return 0;
    return static_cast<std::int32_t>(Perform(WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void TCustomSyntaxMemo::SetTextBuf(const char* buffer) { Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buffer)); }

void TCustomSyntaxMemo::Clear()
{
    const bool redraw = FRedrawOn;
    if (redraw)
        Perform(WM_SETREDRAW, 0, 0);
    SelectAll();
    Perform(SMM_REPLACESEL, 0, 0);
    if (redraw)
        Perform(WM_SETREDRAW, 1, 0);
    DoUndoNotify(8, 0, nullptr);
}

void TCustomSyntaxMemo::SetLines(const TStrings& value) { FLines->Assign(value); }

TPoint TCustomSyntaxMemo::GetCPos()
{
    TLine* line = nullptr;
    std::int32_t lineNo = 0;
    std::int32_t lineStart = 0;
    InfoFromIndex(FSelection.End, line, lineNo, lineStart);
    std::int32_t column = 0;
    if (line) {
        const std::int32_t offset = FSelection.End - lineStart;
        column = offset >= line->Len && line->EndsWithCR() ? 0 : CharOffsetToColumn(offset, line);
    }
    return TPoint{column + 1, lineNo + 1};
}

void TCustomSyntaxMemo::SetCPos(TPoint pos)
{
    const std::int32_t column = pos.X > 0 ? pos.X - 1 : pos.X;
    const std::int32_t lineNo = pos.Y > 0 ? pos.Y - 1 : pos.Y;
    std::int32_t index = 0;
    const std::int32_t count = FTextStore->GetNumLines();
    if (count > 0) {
        if (lineNo < count) {
            const TLine* line = FTextStore->LineFromIndex(std::max(0, lineNo));
            index = FTextStore->StartOfLine(line) + std::clamp(column, 0, std::max(0, line->Len - 1));
        } else {
            const TLine* last = FTextStore->GetLastLine();
            index = last->EndsWithCR() ? FTextStore->GetNumChars() : FTextStore->StartOfLine(last);
        }
    }
    TChRange range{index, index};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
}

// The cached top record, found by number when it is gone.
void TCustomSyntaxMemo::FixRefPoint() { TopLine(); }

void TCustomSyntaxMemo::MarkLinesChanged(TLine* line)
{
    if (IsDestroying())
        return;
    for (; line; line = line->Next)
        line->Flags |= lfReformat;
}

void TCustomSyntaxMemo::ScreenInvalid()
{
    TLine* line = TopLine();
    for (std::int32_t row = 0; line && row <= FVisibleRows + 2; ++row, line = line->Next)
        line->Flags |= lfRepaint;
}

// ---- records an edit frees ----

// The editors showing the text forget the records from firstIndex to
// lastIndex, which an edit is about to free; those whose highlighting was
// to start there are returned.
std::vector<TCustomSyntaxMemo*> TCustomSyntaxMemo::ForgetLines(std::int32_t firstIndex, std::int32_t lastIndex)
{
    std::vector<TCustomSyntaxMemo*> lostParse;
    const auto doomed = [&](const TLine* line) {
        if (!line)
            return false;
        const std::int32_t index = FTextStore->IndexOfLine(line);
        return index >= firstIndex && index <= lastIndex;
    };
    for (TTextStoreEditor* editor : FTextStore->GetEditors()) {
        auto* memo = dynamic_cast<TCustomSyntaxMemo*>(editor);
        if (!memo)
            continue;
        if (doomed(memo->FParseFrom)) {
            memo->FParseFrom = nullptr;
            lostParse.push_back(memo);
        }
        if (doomed(memo->FLastLine))
            memo->FLastLine = nullptr;
        if (doomed(memo->FLastLoadedLine))
            memo->FLastLoadedLine = nullptr;
    }
    return lostParse;
}

void TCustomSyntaxMemo::LinesReplaced(const std::vector<TCustomSyntaxMemo*>& lostParse, TLine* replacement)
{
    for (TCustomSyntaxMemo* memo : lostParse)
        if (memo != this)
            memo->ParseFromAtLeast(replacement);
}

// Highlighting must be redone from line on: it becomes FParseFrom unless
// an earlier record already is.
void TCustomSyntaxMemo::ParseFromAtLeast(TLine* line)
{
    if (!line)
        return;
    if (!FParseFrom || FTextStore->IndexOfLine(line) < FTextStore->IndexOfLine(FParseFrom))
        FParseFrom = line;
}

// ---- the replacement routine ----

void TCustomSyntaxMemo::DoReplaceSel(const char* text, std::int32_t count)
{
    UndoTransBegin(utReplaceSel);
    struct TTransaction {
        TCustomSyntaxMemo& Memo;
        ~TTransaction() { Memo.UndoTransEnd(utReplaceSel); }
    } transaction{*this};
    const bool recording = !FUndoReplaying && !FUndoPending;
    std::string filled;
    try {
        if (!FBulkLoading)
            FReplacing = true;
        if (!FBulkLoading && FCaretBeyondEOL && FSelection.Start == FSelection.End) {
            // Typing beyond the line end fills the gap with blanks first.
            FCaretBeyondEOL = false;
            std::int32_t lineStart = 0;
            const TLine* line = FTextStore->LineFromPos(FSelection.End, &lineStart);
            FormPadding(line ? CharOffsetToColumn(LineEndOffset(line), line) : 0, FCaretVirtualCol, filled, true);
            if (text)
                filled.append(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
            text = filled.c_str();
            count = static_cast<std::int32_t>(filled.size());
        }
        if (recording) {
            const std::string source = text ? std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count))
                                            : std::string();
            DoUndoNotify(1, 1, text ? &source : nullptr);
        }
        TChRange range;
        Normalise(FSelection, range);
        if (FBulkLoading || range.Start != range.End) {
            std::int32_t firstNo = 0;
            std::int32_t lastNo = 0;
            FTextStore->LineFromPos(range.Start, nullptr, &firstNo);
            FTextStore->LineFromPos(std::max(range.Start, range.End - 1), nullptr, &lastNo);
            DeleteSelection();
            if (FBulkLoading || lastNo > firstNo)
                FFullRepaint = true;
        }
        FixRefPoint();
        Normalise(FSelection, range);
        FSelection = TChRange{range.Start, range.Start};
        InsertSel(text, count);
        FSelection.Start = FSelection.End;
        FReplacing = false;
        FCaretColumn = 0;
        if (!FBulkLoading) {
            TLine* line = nullptr;
            std::int32_t lineNo = 0;
            std::int32_t lineStart = 0;
            InfoFromIndex(FSelection.End, line, lineNo, lineStart);
            if (line && lineNo == FTextStore->IndexOfLine(line))
                FCaretColumn = CharOffsetToColumn(FSelection.End - lineStart, line);
        }
        FixRefPoint();
        if (recording && FUndoPending && FPendingUndo.Code == 1)
            DoUndoNotify(1, 2, nullptr);
    } catch (...) {
        FReplacing = false;
        if (recording && FUndoPending) {
            // Half an edit cannot be undone: the history goes.
            FUndoPending = false;
            FPendingUndo = TPendingUndo{};
            DoUndoNotify(8, 0, nullptr);
        }
        throw;
    }
    ParseText();
    FCaretVirtualCol = FCaretColumn;
    FCaretBeyondEOL = false;
}

void TCustomSyntaxMemo::DeleteSelection()
{
    TChRange range;
    Normalise(FSelection, range);
    const std::int32_t total = FTextStore->GetNumChars();
    const std::int32_t s = std::clamp(range.Start, 0, total);
    const std::int32_t e = std::clamp(range.End, 0, total);
    if (s >= e || !FTextStore->GetBuffer())
        return;
    const std::int32_t n = e - s;
    FTextStore->GetBookmarks().Removing(n, s);
    if (TObjectList* marks = FTextStore->GetObjectList())
        marks->Removing(TChRange{s, e}, true);

    std::int32_t firstStart = 0;
    std::int32_t firstNo = 0;
    FTextStore->LineFromPos(s, &firstStart, &firstNo);
    std::int32_t lastNo = FTextStore->GetNumLines() - 1;
    std::int32_t tail = 0;
    if (e < total) {
        std::int32_t endStart = 0;
        const TLine* endLine = FTextStore->LineFromPos(e, &endStart, &lastNo);
        tail = endStart + endLine->Len - e;
    }
    // The length of the record the deletion joins; beyond the record
    // limit its line is cut at the wrap width.
    const std::int32_t merged = (s - firstStart) + tail;
    const std::vector<TCustomSyntaxMemo*> lostParse = ForgetLines(firstNo, lastNo);
    FTextStore->DeleteText(s, e);

    if (!FTextStore->GetBuffer()) {
        FSelection = TChRange{};
        FTopLineNo = 0;
        FTextStore->SetTopLine(nullptr);
        if (OnTextChange)
            OnTextChange(this, 0, 0);
        FTextStore->TextChanged(s, -n);
        TChRange none{0, 0};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&none));
        FTopLineNo = 0;
        FTextStore->GetBookmarks().ClearAll();
        return;
    }
    TLine* replacement = FTextStore->LineFromPos(s);
    replacement->Flags |= lfReformat;
    LinesReplaced(lostParse, replacement);
    ParseFromAtLeast(replacement);
    FixRefPoint();
    if (merged > MaxRecordLen || (FSettings->Options & smoWordWrap))
        UpdateFormat(replacement, replacement);
    if (OnTextChange)
        OnTextChange(this, s, -n);
    FTextStore->TextChanged(s, -n);
}

std::int32_t TCustomSyntaxMemo::InsertSel(const char* text, std::int32_t count)
{
    if (!text)
        return 0;
    const std::int32_t n = count < 0 ? static_cast<std::int32_t>(std::strlen(text)) : count;
    std::int32_t done = 0;
    std::int32_t at = 0;
    while (n - at > ChunkSize - 1) {
        // A CR as the chunk's last character goes with the next one, so that
        // CR LF stays one line break.
        const std::int32_t take = text[at + ChunkSize - 1] == '\r' ? ChunkSize - 1 : ChunkSize;
        done += InsertChunk(text + at, take);
        at += take;
    }
    if (n - at > 0)
        done += InsertChunk(text + at, n - at);
    return done;
}

std::int32_t TCustomSyntaxMemo::InsertChunk(const char* chunk, std::int32_t n)
{
    std::string normal(static_cast<size_t>(n) + 1, '\0');
    const std::int32_t m = RTAdjustLineBreaks_FixedLen(normal.data(), chunk, n);
    if (m <= 0)
        return 0;
    if (FBulkLoading)
        FSelection.Start = FTextStore->GetNumChars();
    const std::int32_t start = std::clamp(FSelection.Start, 0, FTextStore->GetNumChars());
    FTextStore->GetBookmarks().Adding(m, start);
    if (TObjectList* marks = FTextStore->GetObjectList())
        marks->Adding(start, m);

    std::int32_t recordStart = 0;
    std::vector<TCustomSyntaxMemo*> lostParse;
    if (FTextStore->GetBuffer()) {
        std::int32_t recordNo = 0;
        FTextStore->LineFromPos(start, &recordStart, &recordNo);
        lostParse = ForgetLines(recordNo, recordNo);
    }
    FTextStore->InsertText(start, normal.data(), m);
    TLine* first = FTextStore->LineFromPos(recordStart);
    TLine* last = FTextStore->GetLastInsertedLine();
    FLastLoadedLine = last;
    LinesReplaced(lostParse, first);
    ParseFromAtLeast(first);
    // Text without a line break put inside one record changes that record
    // only; the rows below stay where they are.
    const bool inPlace = first == last && std::memchr(normal.data(), '\r', static_cast<size_t>(m)) == nullptr &&
                         start - recordStart < first->Len - m;
    TLine* line = first;
    if (inPlace)
        first->Flags |= lfRepaint | lfReformat;
    for (std::int32_t i = 0; !inPlace && line && i < FVisibleRows + 2; ++i, line = line->Next)
        line->Flags |= lfReformat;
    FixRefPoint();
    if (FSettings->Options & smoWordWrap)
        UpdateFormat(first, last);
    if (OnTextChange)
        OnTextChange(this, start, m);
    FTextStore->TextChanged(start, m);
    FSelection.Start = start + m;
    FSelection.End = FSelection.Start;
    return m;
}
