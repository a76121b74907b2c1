// The editor's commands: every keystroke of the key map ends here, and code
// that drives an editor directly calls ExecuteCommand itself.
#include <algorithm>

#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/win/messages.h"

namespace {

constexpr std::int32_t MaxVirtualColumn = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

// The last place the caret may stand on a record: before its line break,
// before the first character of the record that continues it, or after the
// last character of the text's last record.
std::int32_t TCustomSyntaxMemo::LineEndOffset(const TLine* line) const
{
    if (!line)
        return 0;
    return line->EndsWithCR() || line->Next ? line->Len - 1 : line->Len;
}

bool TCustomSyntaxMemo::IsCaretWithinLine(std::int32_t column, const TLine* line) const
{
    return line && CharOffsetToColumn(LineEndOffset(line), line) >= column;
}

void TCustomSyntaxMemo::SetInsMode(bool value)
{
    if (value == FInsertMode)
        return;
    FInsertMode = value;
    FChangeReasons |= crInsertMode;
    DoChange();
}

// Display column of a character in its record (0 after a final break).
std::int32_t TCustomSyntaxMemo::ColumnAt(std::int32_t index)
{
    TLine* line = nullptr;
    std::int32_t lineNo = 0;
    std::int32_t lineStart = 0;
    InfoFromIndex(index, line, lineNo, lineStart);
    if (!line || lineNo != FTextStore->IndexOfLine(line))
        return 0;
    return CharOffsetToColumn(index - lineStart, line);
}

char TCustomSyntaxMemo::CharAt(std::int32_t index) const
{
    if (index < 0 || index >= FTextStore->GetNumChars())
        return '\0';
    std::int32_t start = 0;
    const TLine* line = FTextStore->LineFromPos(index, &start);
    return line->Text[index - start];
}

// Every movement ends here: the anchor follows unless the selection is
// extended, the caret comes into view and the selection is set.
void TCustomSyntaxMemo::SelectTo(std::int32_t anchor, std::int32_t caret, bool extend)
{
    if (!extend)
        anchor = caret;
    CaretInView(caret);
    FChangeReasons |= crSelection;
    TChRange range{anchor, caret};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
}

void TCustomSyntaxMemo::ExecuteCommand(int action, int /*data*/, bool extend)
{
    if (action < 0 || action >= CommandActionCount)
        return;
    const std::int32_t chars = FTextStore->GetNumChars();
    const std::int32_t anchor = FSelection.Start;
    std::int32_t caret = std::clamp(FSelection.End, 0, chars);
    std::int32_t start = 0;
    TLine* line = FTextStore->LineFromPos(caret, &start);
    const bool afterEOL = CanProcessCaretAfterEOL();
    const bool editing = !ReadOnly;
    // The caret on the empty line after a final line break.
    const bool afterLastBreak = line && !line->Next && line->EndsWithCR() && caret - start >= line->Len;
    const auto keepColumn = [&] {
        FCaretVirtualCol = ColumnAt(caret);
        FCaretBeyondEOL = false;
    };

    switch (action) {
    case caLEFT:
        if (!afterEOL) {
            caret = std::max(0, caret - 1);
        } else if (FCaretBeyondEOL) {
            --FCaretVirtualCol;
            FCaretBeyondEOL = !IsCaretWithinLine(FCaretVirtualCol, line);
            if (!FCaretBeyondEOL && line)
                caret = start + LineEndOffset(line);
        } else {
            if (FCaretVirtualCol < 1)
                return;
            caret = std::max(0, caret - 1);
        }
        if (!FCaretBeyondEOL)
            FCaretVirtualCol = ColumnAt(caret);
        SelectTo(anchor, caret, extend);
        return;
    case caRIGHT:
        if (!afterEOL) {
            caret = std::min(caret + 1, chars);
            FCaretVirtualCol = ColumnAt(caret);
        } else if (FCaretBeyondEOL) {
            FCaretVirtualCol = std::min(FCaretVirtualCol + 1, MaxVirtualColumn - 1);
        } else if (!line || afterLastBreak || caret == start + LineEndOffset(line)) {
            FCaretBeyondEOL = true;
            FCaretVirtualCol = std::min(CharOffsetToColumn(LineEndOffset(line), line) + (afterLastBreak ? 0 : 1),
                                        MaxVirtualColumn - 1);
            if (afterLastBreak)
                FCaretVirtualCol = 1;
        } else {
            caret = std::min(caret + 1, chars);
            FCaretVirtualCol = ColumnAt(caret);
        }
        SelectTo(anchor, caret, extend);
        return;
    case caLINEHOME:
        FCaretBeyondEOL = false;
        FCaretVirtualCol = 0;
        if (afterLastBreak)
            return;
        SelectTo(anchor, line ? start : 0, extend);
        return;
    case caLINEEND: {
        FCaretBeyondEOL = false;
        if (!line || afterLastBreak)
            return;
        std::int32_t offset = LineEndOffset(line);
        while (offset > 0 && IsBlank(line->Text[offset - 1]))
            --offset;
        caret = start + offset;
        FCaretVirtualCol = CharOffsetToColumn(offset, line);
        FKeepColumn = false;
        SelectTo(anchor, caret, extend);
        return;
    }
    case caUP:
    case caDOWN: MoveVertically(action == caDOWN, extend); return;
    case caPAGEUP:
    case caPAGEDOWN: MoveByPage(action == caPAGEDOWN, extend); return;
    case caWORDLEFT: {
        const std::int32_t before = WordBefore();
        caret = before < 0 ? 0 : before;
        keepColumn();
        SelectTo(anchor, caret, extend);
        return;
    }
    case caWORDRIGHT: {
        const std::int32_t after = WordAfter();
        caret = after < 0 ? caret : after;
        keepColumn();
        SelectTo(anchor, caret, extend);
        return;
    }
    case caDOCSTART:
        FCaretBeyondEOL = false;
        FCaretVirtualCol = 0;
        SelectTo(anchor, 0, extend);
        return;
    case caDOCEND: {
        if (caret == chars)
            return;
        if (extend)
            FKeepColumn = false;
        FCaretBeyondEOL = false;
        const TLine* last = FTextStore->GetLastLine();
        FCaretVirtualCol = !last || last->EndsWithCR() ? 0 : CharOffsetToColumn(last->Len, last);
        SelectTo(anchor, chars, extend);
        return;
    }
    case caCUT:
        if (!editing)
            return;
        FChangeReasons |= crTyped | crText | crSelection;
        FCaretBeyondEOL = false;
        FCaretVirtualCol = ColumnAt(std::min(FSelection.Start, FSelection.End));
        Perform(WM_CUT, 0, 0);
        return;
    case caCOPY: Perform(WM_COPY, 0, 0); return;
    case caPASTE:
        if (!editing)
            return;
        FChangeReasons |= crTyped | crText | crSelection;
        Perform(WM_PASTE, 0, 0);
        FCaretVirtualCol = ColumnAt(FSelection.End);
        return;
    case caDELETE:
        if (editing)
            DeleteCommand();
        return;
    case caBACKSPACE:
        if (!editing)
            return;
        if (afterEOL && FCaretBeyondEOL) {
            ExecuteCommand(caLEFT, 0, extend);
            return;
        }
        BackspaceCommand();
        return;
    case caBLOCKIND:
    case caBLOCKUND: {
        if (!editing)
            return;
        FChangeReasons |= crTyped | crText | crSelection;
        Perform(action == caBLOCKIND ? SMM_INDENT : SMM_UNDENT, 0, 0);
        const std::int32_t selStart = std::min(FSelection.Start, FSelection.End);
        FCaretVirtualCol = ColumnAt(selStart);
        std::int32_t s = 0;
        FCaretBeyondEOL = !IsCaretWithinLine(FCaretVirtualCol, FTextStore->LineFromPos(selStart, &s));
        return;
    }
    case caINSTOGGLE:
        FInsertMode = !FInsertMode;
        FChangeReasons |= crInsertMode;
        DoChange();
        Invalidate();
        return;
    case caDELETELINE: {
        if (!editing || FSelection.Start != FSelection.End || !line || afterLastBreak)
            return;
        SelectQuietly(TChRange{start, start + line->Len});
        CaretInView(start);
        FChangeReasons |= crTyped | crText | crSelection;
        Perform(SMM_REPLACESEL, 0, 0);
        return;
    }
    case caUNDO:
        if (editing)
            Perform(EM_UNDO, 0, 0);
        return;
    case caREDO:
        if (editing)
            Perform(SMM_REDO, 0, 0);
        return;
    case caDELPREVWORD: DeleteWordCommand(true, extend); return;
    case caDELNEXTWORD: DeleteWordCommand(false, extend); return;
    case caPRINTSEL: PrintSelection(); return;
    case caSCROLLUP: {
        if (FTopLineNo > 0)
            NewScrollPos(FLeftColumn, FTopLineNo - 1, false, true);
        TPoint at;
        PosFromIndex(FSelection.End, at);
        if (at.Y + FFontHeight >= FClientHeight)
            ExecuteCommand(caUP, 0, false);
        return;
    }
    case caSCROLLDOWN: {
        if (FTopLineNo >= FTextStore->GetNumLines() - 1)
            return;
        TPoint at;
        PosFromIndex(FSelection.End, at);
        if (at.Y >= 0 && at.Y <= FFontHeight)
            ExecuteCommand(caDOWN, 0, false);
        NewScrollPos(FLeftColumn, FTopLineNo + 1, false, true);
        return;
    }
    default: break;
    }
    if (action >= caSETBOOKMARK0 && action <= caSETBOOKMARK9)
        SetBookmark(action - caSETBOOKMARK0, -1, 0);
    else if (action >= caGOTOBOOKMARK0 && action <= caGOTOBOOKMARK9)
        JumpToBookmark(action - caGOTOBOOKMARK0);
}

void TCustomSyntaxMemo::MoveVertically(bool down, bool extend)
{
    const std::int32_t chars = FTextStore->GetNumChars();
    const std::int32_t anchor = FSelection.Start;
    std::int32_t caret = std::clamp(FSelection.End, 0, chars);
    std::int32_t start = 0;
    TLine* line = FTextStore->LineFromPos(caret, &start);
    if (!line)
        return;
    const bool afterLastBreak = !line->Next && line->EndsWithCR() && caret - start >= line->Len;
    const bool afterEOL = CanProcessCaretAfterEOL();
    const bool track = (FSettings->Options & smoColumnTrack) && FFixedPitch;
    TLine* target = down ? line->Next : line->Prev;
    if (!down && afterLastBreak) {
        // Up from the empty line after the final break: to its record's start.
        FCaretColumn = 0;
        SelectTo(anchor, start, extend);
        return;
    }
    if (!target) {
        if (!down)
            return;
        // A kept column left set here would move the next selection, whoever
        // sets it, to that column.
        FKeepColumn = false;
        if (line->EndsWithCR())
            SelectTo(anchor, chars, extend);
        return;
    }
    const std::int32_t targetStart = down ? start + line->Len : start - target->Len;
    const std::int32_t column = CharOffsetToColumn(caret - start, line);
    std::int32_t offset = 0;
    if (track) {
        offset = ColumnToCharOffset(column, target);
    } else {
        const std::int32_t x = ColumnToXCoord(column, line);
        offset = ColumnToCharOffset(x >= 0 ? XCoordToColumn(x, target) : column, target);
    }
    caret = targetStart + offset;
    if (afterEOL) {
        FCaretBeyondEOL = !IsCaretWithinLine(FCaretVirtualCol, target);
        caret = targetStart +
                (FCaretBeyondEOL ? LineEndOffset(target) : ColumnToCharOffset(FCaretVirtualCol, target));
        FKeepColumn = false;
    } else {
        FKeepColumn = true;
    }
    if (extend)
        FKeepColumn = false;
    SelectTo(anchor, caret, extend);
}

void TCustomSyntaxMemo::MoveByPage(bool down, bool extend)
{
    const std::int32_t chars = FTextStore->GetNumChars();
    std::int32_t caret = std::clamp(FSelection.End, 0, chars);
    std::int32_t start = 0;
    std::int32_t lineNo = 0;
    TLine* line = FTextStore->LineFromPos(caret, &start, &lineNo);
    if (!line || !(down ? line->Next : line->Prev))
        return;
    const std::int32_t count = FTextStore->GetNumLines();
    const std::int32_t targetNo = std::clamp(lineNo + (down ? FVisibleRows : -FVisibleRows), 0, count - 1);
    TLine* target = FTextStore->LineFromIndex(targetNo);
    const std::int32_t targetStart = FTextStore->StartOfLine(target);
    caret = targetStart;
    if (CanProcessCaretAfterEOL()) {
        FCaretBeyondEOL = !IsCaretWithinLine(FCaretVirtualCol, target);
        caret += FCaretBeyondEOL ? LineEndOffset(target) : ColumnToCharOffset(FCaretVirtualCol, target);
        FKeepColumn = false;
    } else {
        FKeepColumn = true;
    }
    if (extend)
        FKeepColumn = false;
    Perform(SMM_TOPLINE, SMM_SET | SMM_QUIET, FTopLineNo + (down ? FVisibleRows : -FVisibleRows));
    FChangeReasons |= crSelection;
    FFullRepaint = true;
    TChRange range{extend ? FSelection.Start : caret, caret};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
    Invalidate();
}

void TCustomSyntaxMemo::DeleteCommand()
{
    UndoTransBegin(utDelete);
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd() { Memo.UndoTransEnd(utDelete); }
    } end{*this};
    const bool empty = FSelection.Start == FSelection.End;
    if (CanProcessCaretAfterEOL() && FCaretBeyondEOL && empty) {
        // Fill up to the caret first, so that the line break goes next.
        FCaretBeyondEOL = false;
        std::int32_t start = 0;
        const TLine* line = FTextStore->LineFromPos(FSelection.End, &start);
        std::string pad;
        FormPadding(line ? CharOffsetToColumn(LineEndOffset(line), line) : 0, FCaretVirtualCol, pad, false);
    }
    if (empty && FSelection.End >= FTextStore->GetNumChars())
        return;
    if (FSelection.Start == FSelection.End) {
        const std::int32_t at = FSelection.End;
        SelectQuietly(TChRange{at, at + 1});
    }
    TChRange range;
    Normalise(FSelection, range);
    FCaretBeyondEOL = false;
    FCaretVirtualCol = ColumnAt(range.Start);
    CaretInView(range.Start);
    FChangeReasons |= crTyped | crText | crSelection;
    FKeepColumn = false;
    Perform(SMM_REPLACESEL, 0, 0);
}

void TCustomSyntaxMemo::BackspaceCommand()
{
    UndoTransBegin(utDelete);
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd() { Memo.UndoTransEnd(utDelete); }
    } end{*this};
    if (FSelection.Start == FSelection.End) {
        const std::int32_t at = FSelection.End;
        if (at <= 0)
            return;
        SelectQuietly(TChRange{at - 1, at});
    }
    TChRange range;
    Normalise(FSelection, range);
    FCaretBeyondEOL = false;
    CaretInView(range.Start);
    FChangeReasons |= crTyped | crText | crSelection;
    Perform(SMM_REPLACESEL, 0, 0);
    FCaretVirtualCol = ColumnAt(FSelection.End);
}

void TCustomSyntaxMemo::DeleteWordCommand(bool previous, bool /*extend*/)
{
    const std::int32_t target = previous ? WordBefore() : WordAfter();
    if (target == FSelection.End)
        return;
    const std::int32_t id = previous ? utDelPrevWord : utDelNextWord;
    UndoTransBegin(id);
    Lines().BeginUpdate();
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        std::int32_t Id;
        ~TEnd()
        {
            Memo.Lines().EndUpdate();
            Memo.UndoTransEnd(Id);
        }
    } end{*this, id};
    FChangeReasons |= crTyped | crText | crSelection;
    ExecuteCommand(previous ? caWORDLEFT : caWORDRIGHT, 0, true);
    ExecuteCommand(caDELETE, 0, false);
}
