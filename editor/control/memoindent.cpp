// Block indent and unindent: every line the selection touches is shifted
// right or left as one undo step.
#include <algorithm>
#include <vector>

#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/win/messages.h"

namespace {

bool IsIndentBlank(char c) { return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 160; }

} // namespace

// The numbers of the records to shift, last first: from the record of the
// selection's start to that of its end, without an end record the
// selection only touches at its first character; under word wrap only the
// first record of each paragraph.
namespace {
std::vector<std::int32_t> TouchedLines(const TTextStore& store, const TChRange& range, bool wrapped)
{
    std::vector<std::int32_t> lines;
    std::int32_t firstNo = 0;
    std::int32_t lastNo = 0;
    std::int32_t lastStart = 0;
    const TLine* first = store.LineFromPos(range.Start, nullptr, &firstNo);
    if (!first)
        return lines;
    store.LineFromPos(range.End, &lastStart, &lastNo);
    if (range.End == lastStart && lastNo > firstNo)
        --lastNo;
    if (wrapped)
        for (; first->Prev && (first->Marks & LineContinuationMark); first = first->Prev)
            --firstNo;
    const TLine* line = first;
    for (std::int32_t no = firstNo; line && no <= lastNo; ++no, line = line->Next)
        if (!wrapped || !(line->Marks & LineContinuationMark) || no == firstNo)
            lines.push_back(no);
    std::reverse(lines.begin(), lines.end());
    return lines;
}
} // namespace

void TCustomSyntaxMemo::DoIndent(WPARAM wParam, LPARAM lParam)
{
    const std::int32_t n = wParam ? static_cast<std::int32_t>(wParam) : FSettings->IndentStep;
    if (n < 1)
        return;
    const bool caretFirst = FSelection.End < FSelection.Start;
    TChRange range;
    Normalise(FSelection, range);
    if (range.Start == range.End) {
        Invalidate();
        return;
    }
    FCaretBeyondEOL = false;
    const bool tabs = (lParam & 1) && (FSettings->Options & smoUseTAB);
    FIndentText.assign(static_cast<size_t>(n), tabs ? '\t' : ' ');
    const std::vector<std::int32_t> lines = TouchedLines(*FTextStore, range, (FSettings->Options & smoWordWrap) != 0);
    UndoTransBegin(utIndent);
    Lines().BeginUpdate();
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd()
        {
            Memo.Lines().EndUpdate();
            Memo.UndoTransEnd(utIndent);
        }
    } end{*this};
    FChangeReasons |= crText | crSelection;
    std::int32_t added = 0;
    for (const std::int32_t no : lines) {
        const std::int32_t p = FTextStore->StartOfLine(FTextStore->LineFromIndex(no));
        SelectQuietly(TChRange{p, p});
        DoReplaceSel(FIndentText.c_str(), n);
        added += n;
    }
    SelectQuietly(TChRange{range.Start, range.End + added});
    CaretInView(caretFirst ? range.Start : range.End + added);
    FFullRepaint = true;
}

void TCustomSyntaxMemo::DoUndent(WPARAM wParam)
{
    const std::int32_t n = wParam ? static_cast<std::int32_t>(wParam) : FSettings->IndentStep;
    const bool caretFirst = FSelection.End < FSelection.Start;
    TChRange range;
    Normalise(FSelection, range);
    if (range.Start == range.End || n < 1) {
        FFullRepaint = true;
        Invalidate();
        return;
    }
    const std::vector<std::int32_t> lines = TouchedLines(*FTextStore, range, (FSettings->Options & smoWordWrap) != 0);
    bool opened = false;
    Lines().BeginUpdate();
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        bool& Opened;
        ~TEnd()
        {
            Memo.Lines().EndUpdate();
            if (Opened)
                Memo.UndoTransEnd(utUndent);
        }
    } end{*this, opened};
    std::int32_t removed = 0;
    for (const std::int32_t no : lines) {
        const TLine* line = FTextStore->LineFromIndex(no);
        std::int32_t k = 0;
        while (k < n && k < line->Len && IsIndentBlank(line->Text[k]))
            ++k;
        if (k == 0)
            continue;
        if (!opened) {
            UndoTransBegin(utUndent);
            opened = true;
            FChangeReasons |= crText | crSelection;
        }
        const std::int32_t p = FTextStore->StartOfLine(line);
        SelectQuietly(TChRange{p, p + k});
        DoReplaceSel(nullptr, 0);
        removed += k;
    }
    const std::int32_t newEnd = std::max(range.Start, range.End - removed);
    SelectQuietly(TChRange{range.Start, newEnd});
    CaretInView(caretFirst ? range.Start : newEnd);
    FFullRepaint = true;
}
