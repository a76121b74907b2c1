// The mouse in the editor: caret placement and selection by click, shift,
// double and triple click and dragging with automatic scrolling; the gutter
// and margin; dragging the margin lines; hyperlink tokens; dragging the
// selection out and dropping text in; and the word queries the commands
// share.
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "editor/control/syntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/rtl/unicodetext.h"
#include "platform/win/messages.h"

namespace {

// A monotonic millisecond clock for the clicks.
std::int64_t TickNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int DragScrollInterval = 50;

} // namespace

// ---- words and tokens ----

bool TCustomSyntaxMemo::IsWordStart(char c) const
{
    if (fn_CharStartsWord)
        return fn_CharStartsWord(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool TCustomSyntaxMemo::IsWordChar(char c) const
{
    if (fn_CharIsInWord)
        return fn_CharIsInWord(c);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '\'' ||
           c == '-';
}

std::int32_t TCustomSyntaxMemo::WordBefore()
{
    const std::int32_t caret = std::clamp(FSelection.End, 0, FTextStore->GetNumChars());
    if (caret == 0 || !FTextStore->GetBuffer())
        return caret;
    std::int32_t i = caret;
    if (!(IsWordish(CharAt(i)) && IsWordish(CharAt(i - 1)))) {
        while (i > 0 && !IsWordish(CharAt(i - 1)))
            --i;
        if (i == 0)
            return -1;
    }
    while (i > 0 && IsWordish(CharAt(i - 1)))
        --i;
    return i;
}

std::int32_t TCustomSyntaxMemo::WordAfter()
{
    const std::int32_t chars = FTextStore->GetNumChars();
    std::int32_t i = std::clamp(FSelection.End, 0, chars);
    if (i < chars && IsWordStart(CharAt(i)))
        ++i;
    while (i < chars && IsWordChar(CharAt(i)))
        ++i;
    while (i < chars && !IsWordish(CharAt(i)))
        ++i;
    if (i >= chars || !IsWordish(CharAt(i)))
        return -1;
    return i;
}

void TCustomSyntaxMemo::DoSelectWord()
{
    std::int32_t start = 0;
    TLine* line = FTextStore->LineFromPos(FSelection.End, &start);
    if (!line)
        return;
    const std::int32_t textLen = line->Len - (line->EndsWithCR() ? 1 : 0);
    const std::int32_t off = std::clamp(FSelection.End - start, 0, textLen);
    const auto at = [&](std::int32_t i) { return i >= 0 && i < textLen ? line->Text[i] : '\0'; };
    const auto wordEnd = [&](std::int32_t i) {
        while (i < textLen && IsWordish(at(i)))
            ++i;
        return i;
    };
    std::int32_t first = off;
    std::int32_t last = off;
    if (IsWordish(at(off)) && !IsWordish(at(off - 1))) {
        last = wordEnd(off);
    } else if (off > 0 && !IsWordish(at(off))) {
        std::int32_t i = off;
        while (i > 0 && !IsWordish(at(i - 1)))
            --i;
        if (i == 0) {
            std::int32_t j = off;
            while (j < textLen && !IsWordish(at(j)))
                ++j;
            first = j >= textLen ? 0 : j;
            last = j >= textLen ? 0 : wordEnd(j);
        } else {
            last = i;
            first = i;
            while (first > 0 && IsWordish(at(first - 1)))
                --first;
        }
    } else {
        while (first > 0 && IsWordish(at(first - 1)))
            --first;
        last = wordEnd(off);
    }
    TChRange range{start + first, start + last};
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
    line->Flags |= lfRepaint;
    FCaretVirtualCol = CharOffsetToColumn(last, line);
    FCaretBeyondEOL = false;
}

std::uint8_t TCustomSyntaxMemo::GetTokenAtCharPos(std::int32_t index)
{
    std::int32_t start = 0;
    const TLine* line = FTextStore->LineFromPos(index, &start);
    if (!line || !line->Format || index < start || index - start >= line->Len)
        return 0;
    return line->Format[index - start];
}

std::int32_t TCustomSyntaxMemo::RowOf(int y, TLine*& line, std::int32_t& rowStart)
{
    line = TopLine();
    rowStart = FTopLineIndex;
    const std::int32_t rows = FLineHeight > 0 ? std::max(0, y) / FLineHeight : 0;
    std::int32_t row = 0;
    for (; row < rows && line; ++row) {
        rowStart += line->Len;
        line = line->Next;
    }
    return row;
}

// The character under a point, or -1 when the row has none there.
namespace {
std::int32_t CharUnder(TCustomSyntaxMemo& memo, TLine* line, std::int32_t rowStart, TPoint point)
{
    if (!line)
        return -1;
    std::int32_t index = memo.IndexFromPos(point);
    TPoint at;
    memo.PosFromIndex(index, at);
    if (at.X > point.X && index > rowStart)
        --index;
    if (index < rowStart || index - rowStart >= line->Len)
        return -1;
    return index;
}
} // namespace

std::uint8_t TCustomSyntaxMemo::GetTokenAtCursorPos()
{
    TLine* line = nullptr;
    std::int32_t rowStart = 0;
    RowOf(FLastMousePos.Y, line, rowStart);
    const std::int32_t index = CharUnder(*this, line, rowStart, FLastMousePos);
    if (index < 0 || !line->Format)
        return 255;
    return line->Format[index - rowStart];
}

// The run of characters with the style byte of the one at index, across
// rows while they carry style bytes.
std::string TCustomSyntaxMemo::CollectToken(std::int32_t index)
{
    std::int32_t start = 0;
    const TLine* line = FTextStore->LineFromPos(index, &start);
    if (!line || !line->Format || index - start >= line->Len)
        return {};
    std::int32_t o = index - start;
    const std::uint8_t style = line->Format[o];
    for (;;) {
        if (o > 0) {
            if (line->Format[o - 1] != style)
                break;
            --o;
            continue;
        }
        const TLine* prev = line->Prev;
        if (!prev || !prev->Format || prev->Len == 0 || prev->Format[prev->Len - 1] != style)
            break;
        line = prev;
        o = prev->Len - 1;
    }
    std::string text;
    while (line && line->Format) {
        if (o >= line->Len) {
            line = line->Next;
            o = 0;
            continue;
        }
        if (line->Format[o] != style)
            break;
        text += line->Text[o++];
    }
    return text;
}

std::string TCustomSyntaxMemo::GetTokenTextAtCursorPos()
{
    TLine* line = nullptr;
    std::int32_t rowStart = 0;
    RowOf(FLastMousePos.Y, line, rowStart);
    const std::int32_t index = CharUnder(*this, line, rowStart, FLastMousePos);
    return index < 0 ? std::string() : CollectToken(index);
}

// ---- cursors ----

TCursor TCustomSyntaxMemo::GetViewCursor() const { return GetWidgetCursor(*viewport()); }

void TCustomSyntaxMemo::SetToCursor(TCursor cursor)
{
    const TCursor current = GetViewCursor();
    const bool managed = current == crDefault || current == crIBeam || current == crHSplit || current == crVSplit ||
                         (current >= 22 && current <= 30) || current == HyperCursor;
    if (managed && current != cursor)
        SetWidgetCursor(*viewport(), static_cast<TCursor>(cursor));
}

// ---- presses ----

// Qt delivers the second press itself before its double-click event: the
// double-click event only runs the double-click branch.
void TCustomSyntaxMemo::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    DblClick();
    const QPoint at = e->position().toPoint();
    WndProc(WM_LBUTTONDBLCLK, 0, static_cast<LPARAM>((at.x() & 0xFFFF) | ((at.y() & 0xFFFF) << 16)));
}

LRESULT TCustomSyntaxMemo::WMLButtonDblClk(WPARAM, LPARAM lParam)
{
    const auto x = static_cast<std::int16_t>(lParam & 0xFFFF);
    if (x < LeftRefPoint() || !(FSettings->Options & smoWordSelect))
        return 0;
    FLastClickTick = TickNow();
    if (FClickState != 3 && FClickState != 4)
        DoSelectWord();
    FDragPending = false;
    FSelecting = true;
    FOLEDragging = false;
    return 0;
}

void TCustomSyntaxMemo::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TControl<QAbstractScrollArea>::MouseDown(button, shift, x, y);
    if (!isEnabled() || !(focusPolicy() & Qt::TabFocus) || !isVisible())
        return;
    SetUI();
    setFocus(Qt::MouseFocusReason);
    if (button != mbLeft || x < 0 || x > FClientWidth)
        return;
    const std::int64_t now = TickNow();
    const bool quick = now - FLastClickTick <= FDoubleClickTime;
    switch (FClickState) {
    case 1: FClickState = quick ? 2 : 1; break;
    case 2: FClickState = quick ? 3 : 1; break;
    case 3: FClickState = 4; break;
    default: FClickState = 1; break;
    }
    FLastClickTick = now;
    const std::int32_t textStart = LeftRefPoint();
    if (textStart > 0 && x < textStart - FSettings->MarginWidth) {
        std::int32_t lineNo = 0;
        const TLine* line = FTextStore->LineFromPos(IndexFromPos(TPoint{textStart, y}), nullptr, &lineNo);
        if ((FSettings->Options & smoWordWrap) && OnGutterClick)
            for (; line && line->Prev && (line->Marks & LineContinuationMark); line = line->Prev)
                --lineNo;
        if (OnGutterClick)
            OnGutterClick(this, lineNo + 1);
        return;
    }
    if (x < textStart) {
        std::int32_t start = 0;
        const TLine* line = FTextStore->LineFromPos(IndexFromPos(TPoint{textStart + 1, y}), &start);
        TChRange row{start, start + (line ? line->Len : 0)};
        FSelecting = true;
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&row));
        return;
    }
    if (FMarginHover) {
        FDragColumn = FLeftColumn + (x - textStart + FCharWidth / 2) / std::max(1, FCharWidth);
        FDraggingRightMargin = (FSettings->Options & smoShowRMargin) && FDragColumn == FSettings->RightMargin;
        FMarginDragging = true;
        FDragX = LeftRefPoint() + (FDragColumn - FLeftColumn) * FCharWidth;
        Invalidate();
        return;
    }
    const std::int32_t index = IndexFromPos(TPoint{x, y});
    std::int32_t rowStart = 0;
    std::int32_t rowNo = 0;
    TLine* row = FTextStore->LineFromPos(index, &rowStart, &rowNo);
    const std::int32_t columnUnder = FLeftColumn + (x - textStart + FCharWidth / 2) / std::max(1, FCharWidth);
    if (CanProcessCaretAfterEOL()) {
        FCaretVirtualCol = std::min(columnUnder, 2046);
        FCaretBeyondEOL = row && columnUnder > CharOffsetToColumn(LineEndOffset(row), row);
    } else if (FFixedPitch) {
        FCaretVirtualCol = columnUnder;
    }
    FCaretColumn = row ? CharOffsetToColumn(index - rowStart, row) : 0;
    TChRange ordered;
    Normalise(FSelection, ordered);
    if (shift & ssShift) {
        if (index < ordered.Start)
            ordered.Start = index;
        else
            ordered.End = index;
        FSelecting = true;
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&ordered));
        return;
    }
    const bool inSelection = ordered.Start != ordered.End && index >= ordered.Start && index <= ordered.End;
    if ((FClickState == 1 || FClickState == 4) && inSelection) {
        FDragPending = true;
        FPrevClickLine = rowNo;
        return;
    }
    if (FClickState == 2) {
        FPrevClickLine = rowNo;
        TChRange at{index, index};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&at));
        return;
    }
    if (FClickState == 3 && rowNo == FPrevClickLine) {
        FDragPending = false;
        if (OnTripleClick) {
            OnTripleClick(this, TPoint{x, y}, index);
        } else {
            TChRange whole{rowStart, rowStart + (row ? row->Len : 0)};
            Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&whole));
        }
        FPrevClickLine = rowNo;
        return;
    }
    FDragPending = false;
    SelectAtPos(x, y, index);
    FPrevClickLine = rowNo;
}

void TCustomSyntaxMemo::SelectAtPos(int x, int y, std::int32_t index)
{
    FClickPoint = TPoint{x, FLineHeight > 0 ? (y / FLineHeight) * FLineHeight : 0};
    std::int32_t rowStart = 0;
    const TLine* row = FTextStore->LineFromPos(index, &rowStart);
    const bool inRow = row && index - rowStart < row->Len - (row->EndsWithCR() ? 1 : 0);
    FSelecting = true;
    TChRange at{index, index};
    if (FSettings->GetHasActiveSites() && FOverHyperlink && inRow) {
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&at));
        if (!OnHyperlinkClick)
            return;
        const std::string text = CollectToken(index);
        const std::uint8_t style = GetTokenAtCharPos(index);
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&at));
        OnHyperlinkClick(this, text, style);
        return;
    }
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&at));
}

// ---- moves ----

void TCustomSyntaxMemo::MouseMove(TShiftState shift, int x, int y)
{
    FLastMousePos = TPoint{x, y};
    TControl<QAbstractScrollArea>::MouseMove(shift, x, y);
    if (!isEnabled() || !(focusPolicy() & Qt::TabFocus) || !isVisible())
        return;
    if (FDragPending && !FOLEDragging && (FSettings->Options & smoOLEDragSource)) {
        FDragPending = false;
        FOLEDragging = true;
        int effect = DROPEFFECT_NONE;
        try {
            effect = StartOLEDrag();
        } catch (...) {
            FOLEDragging = false;
            FOwnDataObject = nullptr;
            throw;
        }
        FOLEDragging = false;
        OLEDragFinished(effect);
        return;
    }
    if (FSelecting || FOLEDragging || FMarginDragging) {
        AutoScroll(x, y);
        const std::int32_t textStart = LeftRefPoint();
        const TPoint at{std::max(x, textStart), std::clamp(y, 0, std::max(0, FClientHeight - 1))};
        const std::int32_t index = IndexFromPos(at);
        if (FSettings->Options & smoCaretAfterEOL) {
            TPoint indexAt;
            PosFromIndex(index, indexAt);
            FCaretBeyondEOL = x > indexAt.X;
            FCaretVirtualCol = FLeftColumn + (at.X - textStart + FCharWidth / 2) / std::max(1, FCharWidth);
        }
        if (FOLEDragging) {
            PaintChanged();
        } else if (FMarginDragging) {
            FDragColumn = FLeftColumn + (at.X - textStart + FCharWidth / 2) / std::max(1, FCharWidth);
            const bool visible = FDragColumn >= FLeftColumn && FDragColumn <= FLeftColumn + FVisibleCols;
            FDragX = visible ? textStart + (FDragColumn - FLeftColumn) * FCharWidth : -1;
            Invalidate();
        } else if (FSelecting) {
            TSM_FlagGuard noScroll(FNoScrollIntoView, true);
            TChRange range{FSelection.Start, index};
            Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
        }
    }
    UpdateHover(x, y);
}

void TCustomSyntaxMemo::UpdateHover(int x, int y)
{
    const std::int32_t textStart = LeftRefPoint();
    if (x < textStart) {
        SetToCursor(crDefault);
        return;
    }
    const std::uint32_t options = FSettings->Options;
    const std::int32_t column = FLeftColumn + (x - textStart + FCharWidth / 2) / std::max(1, FCharWidth);
    TLine* line = nullptr;
    std::int32_t rowStart = 0;
    RowOf(y, line, rowStart);
    const std::int32_t rowColumns = line ? CharOffsetToColumn(LineEndOffset(line), line) : 0;
    const bool onMargin = ((options & smoShowRMargin) && column == FSettings->RightMargin) ||
                          ((options & smoWordWrap) && (options & smoShowWrapColumn) && column == FSettings->WrapColumn);
    FMarginHover = onMargin && rowColumns < column;
    const std::int32_t index = CharUnder(*this, line, rowStart, TPoint{x, y});
    FOverHyperlink = false;
    if (FSettings->GetHasActiveSites() && !FMarginHover && index >= 0 && line->Text[index - rowStart] != '\r' &&
        line->Format) {
        const std::uint8_t entry = FSettings->StyleMap[line->Format[index - rowStart]];
        if (FSettings->Formats[entry].ActiveSite) {
            FOverHyperlink = true;
            SetToCursor(static_cast<TCursor>(HyperCursor));
            if (OnHyperlinkHover)
                OnHyperlinkHover(this);
            return;
        }
    }
    TChRange ordered;
    Normalise(FSelection, ordered);
    if (FMarginHover)
        SetToCursor(crHSplit);
    else if ((options & smoOLEDragSource) && index >= ordered.Start && index < ordered.End)
        SetToCursor(crDefault);
    else
        SetToCursor(crIBeam);
}

// Scrolls towards the pointer while it is outside (near the edges during a
// drag), one step now and then on a timer until the button is released,
// the pointer is back or the view reaches its limit.
void TCustomSyntaxMemo::AutoScroll(int x, int y)
{
    const std::int32_t textStart = LeftRefPoint();
    const int near = FOLEDragging ? 2 * FLineHeight : 0;
    const int nearColumns = 2 * FCharWidth;
    FScrollDY = 0;
    FScrollDX = 0;
    if (y < near && FTopLineNo > 0)
        FScrollDY = -1;
    else if (y >= FClientHeight - near && FTopLineNo < FTextStore->GetNumLines() - 1)
        FScrollDY = 1;
    const int leftEdge = (FOLEDragging || FMarginDragging) ? textStart + nearColumns : textStart;
    const int rightEdge = (FOLEDragging || (FMarginDragging && FDraggingRightMargin)) ? FClientWidth - nearColumns
                                                                                          : FClientWidth;
    if (x < leftEdge && FLeftColumn > 0)
        FScrollDX = -1;
    else if (x > rightEdge && !(FSettings->Options & smoWordWrap))
        FScrollDX = 1;
    if (FScrollDX == 0 && FScrollDY == 0) {
        if (FDragScrollTimer)
            FDragScrollTimer->stop();
        return;
    }
    DragScrollStep();
    if (!FDragScrollTimer) {
        FDragScrollTimer = std::make_unique<QTimer>();
        QObject::connect(FDragScrollTimer.get(), &QTimer::timeout, viewport(), [this] { DragScrollStep(); });
    }
    if (FScrollDX != 0 || FScrollDY != 0)
        FDragScrollTimer->start(DragScrollInterval);
}

void TCustomSyntaxMemo::DragScrollStep()
{
    const bool held = FSelecting || FMarginDragging || FOLEDragging;
    const std::int32_t top = std::clamp(FTopLineNo + FScrollDY, 0, std::max(0, FTextStore->GetNumLines() - 1));
    const std::int32_t left = std::clamp(FLeftColumn + FScrollDX, 0, std::max(0, GetLongestLineLength() - 1));
    if (!held || (top == FTopLineNo && left == FLeftColumn)) {
        if (FDragScrollTimer)
            FDragScrollTimer->stop();
        return;
    }
    NewScrollPos(left, top, true, true);
    if (FMarginDragging && FScrollDX != 0)
        FDragX = -1;
    if (FSelecting) {
        const TPoint at{std::max(FLastMousePos.X, LeftRefPoint()),
                        std::clamp(FLastMousePos.Y, 0, std::max(0, FClientHeight - 1))};
        TSM_FlagGuard noScroll(FNoScrollIntoView, true);
        TChRange range{FSelection.Start, IndexFromPos(at)};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
    }
}

bool TCustomSyntaxMemo::GetDragScrolling() const { return FDragScrollTimer && FDragScrollTimer->isActive(); }

void TCustomSyntaxMemo::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TControl<QAbstractScrollArea>::MouseUp(button, shift, x, y);
    if (button != mbLeft || !isEnabled() || !(focusPolicy() & Qt::TabFocus))
        return;
    if (FDragPending) {
        FDragPending = false;
        SelectAtPos(x, y, IndexFromPos(TPoint{std::max(x, LeftRefPoint()), y}));
    }
    FSelecting = false;
    FOLEDragging = false;
    if (FDragScrollTimer)
        FDragScrollTimer->stop();
    if (!FMarginDragging)
        return;
    FMarginDragging = false;
    FDragX = -1;
    Invalidate();
    if (FDraggingRightMargin)
        SetRightMargin(FDragColumn);
    else
        SetWrapAtColumn(FDragColumn);
}

// ---- dragging the selection out ----

int TCustomSyntaxMemo::StartOLEDrag()
{
    const int allowed = ReadOnly ? DROPEFFECT_COPY : DROPEFFECT_COPY | DROPEFFECT_MOVE;
    return TSynMemoDragSource::StartDrag(viewport(), this, allowed, &FOwnDataObject);
}

void TCustomSyntaxMemo::OLEDragFinished(int effect)
{
    FOwnDataObject = nullptr;
    const std::int32_t caret = FSelection.End;
    if (effect == DROPEFFECT_MOVE) {
        if (FSelection.Start == FSelection.End) {
            if (FDropIndex >= 0) {
                TChRange moved{FDropIndex, caret};
                Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&moved));
            }
        } else if (!ReadOnly) {
            Perform(SMM_REPLACESEL, 0, 0);
        }
        FChangeReasons |= crTyped | crText | crSelection;
    } else if (effect == DROPEFFECT_COPY && FDropIndex >= 0 && FOwnDropOpened) {
        TChRange copied{FDropIndex, caret};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&copied));
    }
    if (FOwnDropOpened) {
        FOwnDropOpened = false;
        Lines().EndUpdate();
        UndoTransEnd(utDrop);
        FChangeReasons |= crText;
        DoChange();
    }
    FDropIndex = -1;
    PaintChanged();
}

// ---- dropping into the editor ----

void TCustomSyntaxMemo::SetDropPoint(QPoint point)
{
    FDropIndex = IndexFromPos(TPoint{std::max(point.x(), LeftRefPoint()), std::max(0, point.y())});
}

void TCustomSyntaxMemo::SetDragOverState(bool value)
{
    FOLEDragging = value;
    if (!value && FDragScrollTimer)
        FDragScrollTimer->stop();
}

void TCustomSyntaxMemo::ShowDropCaret(QPoint point)
{
    const TPoint mouse{std::max(point.x(), LeftRefPoint()), point.y()};
    const std::int32_t index = IndexFromPos(TPoint{mouse.X, std::max(0, mouse.Y)});
    TPoint shown = mouse;
    if (FDropIndex >= 0 && index != FDropIndex)
        PosFromIndex(FDropIndex, shown);
    FDragPoint = TPoint{point.x(), point.y()};
    FDropIndex = index;
    FOLEDragging = true;
    MouseMove(0, shown.X, shown.Y);
    PaintChanged();
}

void TCustomSyntaxMemo::OLE_SHOWPOS(int screenX, int screenY)
{
    ShowDropCaret(viewport()->mapFromGlobal(QPoint(screenX, screenY)));
}

void TCustomSyntaxMemo::HideDropCaret() { PaintChanged(); }

void TCustomSyntaxMemo::DataDrop(TSourceTypes& offered)
{
    if (OnDataDrop)
        OnDataDrop(this, offered);
}

std::string TCustomSyntaxMemo::GetSelText() const { return const_cast<TCustomSyntaxMemo*>(this)->GetSelText(); }

void TCustomSyntaxMemo::DoOLEDragOver(TObject* sender, const QMimeData* dataObject, int& dwEffect, QPoint atPoint)
{
    if (OnOLEDragOver)
        OnOLEDragOver(sender, dataObject, TPoint{atPoint.x(), atPoint.y()}, dwEffect);
}

namespace {

// Whether dropped text starts with an escape written for a character beyond
// Latin-1 (the drop target's Java source of it).
bool DroppedTextLeadsWithEscape(const QMimeData* source, TSourceTypes kinds)
{
    if (!source || !(kinds & (SourceBit(stText) | SourceBit(stUnicode))))
        return false;
    return LeadsWithEscapedCharacter(source->text().toStdU16String());
}

} // namespace

void TCustomSyntaxMemo::OnTextDropped(const std::string& dropped, int effect, const QMimeData* source, int& result,
                                      TSourceTypes sourceTypes)
{
    std::string text = dropped;
    ProcessTextFormat(text, sourceTypes);
    const bool files = (sourceTypes & SourceBit(stFileNames)) && (sourceTypes & SourceBit(stFileDropEvent));
    if (files && (FSettings->Options & smoProcessDroppedFiles) && OnFilesDropped) {
        TStringList list;
        list.SetText(text);
        OnFilesDropped(this, &list, FDragPoint);
        text = list.GetText();
        if (!(sourceTypes & SourceBit(stAsText))) {
            FOLEDragging = false;
            FSelecting = false;
            setFocus();
            return;
        }
    }
    const bool own = source && source == FOwnDataObject;
    TChRange selection;
    Normalise(FSelection, selection);
    const std::int32_t caret = FSelection.End;
    std::int32_t index = FDropIndex < 0 ? caret : FDropIndex;
    FOLEDragging = false;
    FSelecting = false;
    if (own && selection.Start != selection.End && index >= selection.Start && index <= selection.End) {
        result = DROPEFFECT_NONE; // onto itself
        return;
    }
    if (ReadOnly || text.empty() || (effect != DROPEFFECT_MOVE && effect != DROPEFFECT_COPY)) {
        result = DROPEFFECT_NONE;
        return;
    }
    UndoTransBegin(utDrop);
    Lines().BeginUpdate();
    FChangeReasons |= crTyped | crText | crSelection;
    if (effect == DROPEFFECT_MOVE && own) {
        const std::int32_t length = selection.End - selection.Start;
        if (index > selection.End)
            index -= length;
        Perform(SMM_REPLACESEL, SMM_QUIET, 0);
        ParseText();
    }
    // The text is read together with the backslashes before the drop point,
    // as typed text is: a character it starts with stays that character.
    const bool keepEscape = DroppedTextLeadsWithEscape(source, sourceTypes);
    if (effect == DROPEFFECT_MOVE) {
        Perform(EM_SETSEL, static_cast<WPARAM>(index), index);
        if (keepEscape && KeepFirstEscapeRead(text))
            index += 5;
        Perform(SMM_REPLACESEL, SMM_QUIET, reinterpret_cast<LPARAM>(text.c_str()));
    } else {
        SetSelStart(index);
        SetSelLength(0);
        if (keepEscape && KeepFirstEscapeRead(text))
            index += 5;
        SetSelText(text);
    }
    if (own) {
        // The drag source ends the update and the transaction.
        FOwnDropOpened = true;
        FDropIndex = index;
        return;
    }
    ParseText();
    Lines().EndUpdate();
    UndoTransEnd(utDrop);
    DoChange();
}

LRESULT TCustomSyntaxMemo::WMDropFiles(WPARAM wParam, LPARAM)
{
    auto* files = reinterpret_cast<TDropFiles*>(wParam);
    if (files && (FSettings->Options & smoProcessDroppedFiles) && OnFilesDropped)
        OnFilesDropped(this, &files->Names, files->Point);
    return 0;
}
