// Where characters are on the screen, keeping the caret in view, scrolling
// and the scroll bars. Lines are found through the store's line index, so
// locating a character costs the same anywhere in a long text.
#include <QScrollBar>

#include "editor/control/syntaxmemo.h"
#include "platform/win/messages.h"

// The first visible line, kept in the store's cache: the cached line when it
// is still the line of FTopLineNo, else found anew by number.
TLine* TCustomSyntaxMemo::TopLine()
{
    const std::int32_t count = FTextStore->GetNumLines();
    if (count == 0) {
        FTopLineNo = 0;
        FTopLineIndex = 0;
        FTextStore->SetTopLine(nullptr);
        return nullptr;
    }
    FTopLineNo = std::clamp(FTopLineNo, 0, count - 1);
    TLine* cached = FTextStore->GetTopLine();
    TLine* line = cached && FTextStore->IndexOfLine(cached) == FTopLineNo ? cached : FTextStore->LineFromIndex(FTopLineNo);
    FTopLineIndex = FTextStore->StartOfLine(line);
    FTextStore->SetTopLine(line);
    return line;
}

void TCustomSyntaxMemo::InfoFromIndex(std::int32_t index, TLine*& line, std::int32_t& lineNo, std::int32_t& lineStart)
{
    TopLine();
    line = nullptr;
    lineNo = 0;
    lineStart = 0;
    if (FTextStore->GetNumLines() == 0)
        return;
    index = std::max(0, index);
    line = FTextStore->LineFromPos(index, &lineStart, &lineNo);
    // A position after the final line break lies on the empty line below.
    if (!line->Next && line->EndsWithCR() && index >= lineStart + line->Len)
        ++lineNo;
}

TLine* TCustomSyntaxMemo::LineFromIndex(std::int32_t index, std::int32_t& lineStart)
{
    TLine* line = nullptr;
    std::int32_t lineNo = 0;
    InfoFromIndex(index, line, lineNo, lineStart);
    return line;
}

TLine* TCustomSyntaxMemo::LineFromLineIndex(std::int32_t lineNo, std::int32_t& lineStart, std::int32_t& reached)
{
    lineStart = 0;
    reached = 0;
    const std::int32_t count = FTextStore->GetNumLines();
    if (count == 0)
        return nullptr;
    reached = std::clamp(lineNo, 0, count - 1);
    TLine* line = FTextStore->LineFromIndex(reached);
    lineStart = FTextStore->StartOfLine(line);
    return line;
}

std::int32_t TCustomSyntaxMemo::OffsetIntoLine(std::int32_t index)
{
    TLine* line = nullptr;
    std::int32_t lineNo = 0;
    std::int32_t lineStart = 0;
    InfoFromIndex(index, line, lineNo, lineStart);
    if (!line || lineNo > FTextStore->IndexOfLine(line))
        return 0;
    return std::clamp(index - lineStart, 0, static_cast<std::int32_t>(line->Len));
}

std::int32_t TCustomSyntaxMemo::IndexFromPos(TPoint point)
{
    TLine* line = TopLine();
    if (!line)
        return 0;
    std::int32_t start = FTopLineIndex;
    const std::int32_t rows = FLineHeight > 0 ? point.Y / FLineHeight : 0;
    for (std::int32_t row = 0; row < rows && line; ++row) {
        start += line->Len;
        line = line->Next;
    }
    if (!line)
        return start;
    return start + ColumnToCharOffset(XCoordToColumn(point.X, line), line);
}

void TCustomSyntaxMemo::PosFromIndex(std::int32_t index, TPoint& point)
{
    point = {LeftRefPoint(), 0};
    TLine* line = TopLine();
    if (index < FTopLineIndex) {
        point = {-1, -1};
        return;
    }
    FLastLine = line;
    if (!line)
        return;
    std::int32_t rest = index - FTopLineIndex;
    std::int32_t y = 0;
    while (line && rest >= line->Len) {
        if (y >= FClientHeight || (!line->Next && !line->EndsWithCR()))
            break;
        y += FLineHeight;
        rest -= line->Len;
        line = line->Next; // nil: the empty line after the final break
    }
    point.X = ColumnToXCoord(CharOffsetToColumn(rest, line), line);
    point.Y = y;
    FLastLine = line;
}

std::int32_t TCustomSyntaxMemo::GetLongestLineLength() const { return FTextStore->GetMaxLength(); }

void TCustomSyntaxMemo::CaretInView(std::int32_t index)
{
    if (LeftRefPoint() >= FClientWidth || FClientHeight == 0)
        return;
    const std::int32_t chars = FTextStore->GetNumChars();
    if (FTopLineIndex > chars - 2) {
        std::int32_t lineNo = 0;
        FTextStore->LineFromPos(std::max(0, chars - 1), nullptr, &lineNo);
        FTopLineNo = lineNo;
    }
    TopLine();
    const std::int32_t oldTop = FTopLineNo;
    const std::int32_t oldLeft = FLeftColumn;
    TLine* line = nullptr;
    std::int32_t lineNo = 0;
    std::int32_t lineStart = 0;
    InfoFromIndex(index, line, lineNo, lineStart);
    const std::int32_t count = FTextStore->GetNumLines();

    if (lineNo < FTopLineNo) {
        FTopLineNo = lineNo;
    } else if (FLineHeight > 0 && FLineHeight < FClientHeight) {
        const std::int32_t lowest = std::min(lineNo - FClientHeight / FLineHeight + 1, count - 1);
        FTopLineNo = std::max(FTopLineNo, lowest);
    }
    if (FTopLineNo != oldTop) {
        TopLine();
        FChangeReasons |= crScrolled;
        FFullRepaint = true;
    }

    // The caret's line and column; the empty line after the final break has none.
    const TLine* caretLine = line && lineNo == FTextStore->IndexOfLine(line) ? line : nullptr;
    const std::int32_t column =
        FCaretBeyondEOL ? FCaretVirtualCol : (caretLine ? CharOffsetToColumn(index - lineStart, caretLine) : 0);
    if (FClientWidth >= 1 && caretLine) {
        while (FLeftColumn < caretLine->Len && ColumnToXCoord(column, caretLine) >= FClientWidth)
            FLeftColumn += 8;
    }
    if (column < FLeftColumn) {
        while (column < FLeftColumn && FLeftColumn >= 1)
            FLeftColumn -= 8;
        FLeftColumn = std::max(0, FLeftColumn);
        FFullRepaint = true;
    }
    while (column >= FLeftColumn + FVisibleCols)
        FLeftColumn += 8;
    if ((FSettings->Options & smoWordWrap) && column < FVisibleCols && FLeftColumn > 0) {
        FLeftColumn = 0;
        FFullRepaint = true;
    }
    if (FLeftColumn != oldLeft)
        FChangeReasons |= crScrolled;
    if (FTopLineNo != oldTop || FLeftColumn != oldLeft) {
        FFullRepaint = true;
        UpdateScrollBars();
    }
}

void TCustomSyntaxMemo::NewScrollPos(std::int32_t newLeft, std::int32_t newTop, bool /*dragScroll*/, bool updateNow)
{
    FHBarVisible = TSM_IsScrollBarVisible(this, false, FFlatScrollBars);
    FVBarVisible = TSM_IsScrollBarVisible(this, true, FFlatScrollBars);
    newLeft = std::clamp(newLeft, 0, std::max(0, GetLongestLineLength() - 1));
    newTop = std::clamp(newTop, 0, std::max(0, FTextStore->GetNumLines() - 1));
    FLeftColumn = newLeft;
    if (newTop != FTopLineNo || !FTextStore->GetTopLine()) {
        FTopLineNo = newTop;
        TopLine();
        FChangeReasons |= crScrolled;
    }
    if (!updateNow)
        return;
    TLine* line = TopLine();
    for (std::int32_t row = 0; line && row <= FVisibleRows; ++row, line = line->Next)
        line->Flags |= lfRepaint;
    FChangeReasons |= crScrolled;
    DoChange();
    UpdateScrollBars();
    Invalidate();
}

void TCustomSyntaxMemo::UpdateScrollBars()
{
    constexpr unsigned busy = csLoading | csReading | csWriting | csDestroying;
    if (FUpdateLocked || !FRedrawOn || !parentWidget() || FPrinting || (!IsDesigning() && isHidden()) ||
        (GetComponentState() & busy) || FCreatingWnd)
        return;
    FHBarVisible = FPaintedOnce && TSM_IsScrollBarVisible(this, false, FFlatScrollBars);
    FVBarVisible = FPaintedOnce && TSM_IsScrollBarVisible(this, true, FFlatScrollBars);
    const bool visible = !isHidden();
    const bool flat = FFlatScrollBars && TSM_FlatSBAvailable();

    TScrollInfo h;
    h.Mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.Page = static_cast<unsigned>(visible ? FVisibleCols : 0);
    const bool noHorizontal = (FSettings->Options & smoWordWrap) || FScrollBars == ssNone || FScrollBars == ssVertical;
    h.Max = noHorizontal ? 0 : GetLongestLineLength();
    h.Pos = FLeftColumn;
    TSM_SetScrollInfo(horizontalScrollBar(), h, true, flat);
    horizontalScrollBar()->setEnabled(horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum());

    const std::int32_t count = FTextStore->GetNumLines();
    std::int32_t page = visible ? FVisibleRows : 0;
    if (FTopLineNo > 0 && count < FVisibleRows)
        page = count - FTopLineNo;
    // Thumb positions travel in 16 bits: the bar holds scaled values.
    FVScale = count / 32000 + 1;
    TScrollInfo v;
    v.Mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    v.Min = 0;
    v.Max = count / FVScale;
    v.Page = static_cast<unsigned>(std::max(0, page / FVScale));
    v.Pos = FTopLineNo / FVScale;
    if (FScrollBars != ssVertical && FScrollBars != ssBoth)
        return;
    TSM_SetScrollInfo(verticalScrollBar(), v, true, flat);
    verticalScrollBar()->setEnabled(verticalScrollBar()->maximum() > verticalScrollBar()->minimum());
}

std::int32_t TCustomSyntaxMemo::Get_ClientWidth() const
{
    return isVisible() ? viewport()->width() : ViewportSizeFor().width();
}

std::int32_t TCustomSyntaxMemo::Get_ClientHeight() const
{
    return isVisible() ? viewport()->height() : ViewportSizeFor().height();
}

LRESULT TCustomSyntaxMemo::ScrollMessage(bool vertical, WPARAM wParam)
{
    const int code = static_cast<int>(wParam & 0xFFFF);
    const auto position = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF);
    std::int32_t left = FLeftColumn;
    std::int32_t top = FTopLineNo;
    std::int32_t& value = vertical ? top : left;
    const std::int32_t page =
        vertical ? FClientHeight / std::max(1, FLineHeight) : FClientWidth / std::max(1, FCharWidth);
    switch (code) {
    case SB_LINEUP: --value; break;
    case SB_LINEDOWN: ++value; break;
    case SB_PAGEUP: value -= page; break;
    case SB_PAGEDOWN: value += page; break;
    case SB_THUMBTRACK: value = vertical ? position * FVScale : position; break;
    case SB_TOP: value = 0; break;
    case SB_BOTTOM: value = vertical ? FTextStore->GetNumLines() - 1 : GetLongestLineLength() - 1; break;
    default: return DefaultHandler(vertical ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
    }
    const bool before = TSM_IsScrollBarVisible(this, vertical, FFlatScrollBars);
    NewScrollPos(left, top, false, true);
    if (TSM_IsScrollBarVisible(this, vertical, FFlatScrollBars) == before)
        Invalidate();
    return DefaultHandler(vertical ? WM_VSCROLL : WM_HSCROLL, wParam, 0);
}
