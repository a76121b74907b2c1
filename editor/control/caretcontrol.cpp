#include "editor/control/caretcontrol.h"

#include <algorithm>

#include "editor/engine/textstore.h"

TSM_CaretControl::TCaretInfo TSM_CaretControl::Caret() const
{
    const TTextStore& store = Memo->GetStore();
    TCaretInfo info;
    const std::int32_t caret = std::clamp(Memo->GetSelection().End, 0, store.GetNumChars());
    const TLine* last = store.GetLastLine();
    if (!last)
        return info;
    if (caret >= store.GetNumChars() && last->EndsWithCR()) {
        info.Number = store.GetNumLines();
        info.Start = store.GetNumChars();
        return info;
    }
    info.Line = store.LineFromPos(caret, &info.Start, &info.Number);
    info.Offset = caret - info.Start;
    return info;
}

const TLine* TSM_CaretControl::Row(std::int32_t row) const
{
    const TTextStore& store = Memo->GetStore();
    return (row >= 0 && row < store.GetNumLines()) ? store.LineFromIndex(row) : nullptr;
}

std::int32_t TSM_CaretControl::GetVisibleRow() const
{
    const TTextStore& store = Memo->GetStore();
    std::int32_t number = Caret().Number;
    if (store.GetTopLine() && store.GetTopLine() == store.GetBuffer())
        number -= Memo->GetTopLineNo();
    return number + 1;
}

std::int32_t TSM_CaretControl::GetOffsetColumn() const
{
    const TCaretInfo c = Caret();
    if (c.Line && c.Offset >= c.Line->Len) {
        if (c.Line->EndsWithCR())
            return 1;
        if (c.Line->Next)
            return c.Line->Len;
    }
    return c.Offset + 1;
}

std::int32_t TSM_CaretControl::GetVisibleColumn() const
{
    if (Memo->GetCaretBeyondEOL())
        return Memo->GetCaretVirtualCol() + 1;
    const TCaretInfo c = Caret();
    if (!c.Line)
        return 1;
    if (c.Offset >= c.Line->Len) {
        if (c.Line->EndsWithCR())
            return 1;
        if (c.Line->Next)
            return Memo->ColumnOfOffset(c.Line, c.Line->Len - 1) + 1;
    }
    return Memo->ColumnOfOffset(c.Line, c.Offset) + 1;
}

void TSM_CaretControl::PlaceCaret(std::int32_t row, std::int32_t column)
{
    const TTextStore& store = Memo->GetStore();
    std::int32_t target = 0;
    if (const TLine* last = store.GetLastLine()) {
        if (const TLine* line = Row(row)) {
            const std::int32_t start = store.StartOfLine(line);
            target = start + std::min(column, line->Len - 1);
        } else {
            // Beyond the last record: the empty line after a final break, or
            // the start of the last line.
            target = last->EndsWithCR() ? store.GetNumChars() : store.StartOfLine(last);
        }
    }
    Memo->SetSelection(TChRange{target, target});
}

void TSM_CaretControl::SetOffsetColumn(std::int32_t column)
{
    PlaceCaret(GetVisibleRow() - 1, std::max(0, column - 1));
}

void TSM_CaretControl::SetOffsetLocation(TPoint point) { PlaceCaret(std::max(0, point.Y - 1), std::max(0, point.X - 1)); }

void TSM_CaretControl::SetVisibleColumn(std::int32_t column)
{
    const std::int32_t row = GetVisibleRow() - 1;
    const TLine* line = Row(row);
    PlaceCaret(row, line ? Memo->OffsetOfColumn(line, std::max(0, column - 1)) : 0);
}

void TSM_CaretControl::SetVisibleRow(std::int32_t row)
{
    const std::int32_t r = std::max(0, row - 1);
    const TLine* line = Row(r);
    const std::int32_t column = GetVisibleColumn() - 1;
    PlaceCaret(r, line ? Memo->OffsetOfColumn(line, column) : 0);
}

void TSM_CaretControl::SetVisibleLocation(TPoint point)
{
    const std::int32_t r = std::max(0, point.Y - 1);
    const std::int32_t column = std::max(0, point.X - 1);
    const TLine* line = Row(r);
    const std::int32_t offset = line ? Memo->OffsetOfColumn(line, column) : column;
    if (Memo->CanProcessCaretAfterEOL()) {
        const std::int32_t len = line ? line->Len - (line->EndsWithCR() ? 1 : 0) : 0;
        const bool beyond = line ? offset >= len && column > Memo->ColumnOfOffset(line, len) : column > 0;
        Memo->SetCaretBeyondEOL(beyond);
        if (beyond)
            Memo->SetCaretVirtualCol(column);
    }
    PlaceCaret(r, offset);
    Memo->Invalidate();
}

void TSM_CaretControl::SetTopLine(std::int32_t line) { Memo->SetTopLineNo(std::max(0, line - 1)); }

void TSM_CaretControl::SetLeftIndent(std::int32_t column) { Memo->SetLeftColumn(std::max(0, column - 1)); }

bool TSM_CaretControl::IsLineWrapped(std::int32_t row) const
{
    const TLine* line = Row(std::max(0, row - 1));
    return line && (line->Marks & LineContinuationMark) != 0;
}

std::int32_t TSM_CaretControl::CharDistanceFromByteDistance(std::int32_t start, std::int32_t bytes) const
{
    const TTextStore& store = Memo->GetStore();
    if (start < 0 || start >= store.GetNumChars())
        return 0;
    std::int32_t lineStart = 0;
    const TLine* line = store.LineFromPos(start, &lineStart);
    std::int32_t offset = start - lineStart;
    std::int32_t chars = 0;
    while (line && bytes > 0) {
        const std::int32_t rest = line->Len - offset;
        if (bytes <= rest) {
            chars += bytes;
            break;
        }
        chars += rest;
        bytes -= rest + 1; // the CR goes out as CR LF
        line = line->Next;
        offset = 0;
    }
    return chars;
}
