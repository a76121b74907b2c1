// Character offsets, display columns and pixels within one line record.
#include <QFontMetrics>

#include "editor/control/syntaxmemo.h"

std::int32_t TCustomSyntaxMemo::LeftRefPoint() const
{
    return FSettings->MarginWidth + ((FSettings->Options & smoShowGutter) ? FSettings->GutterWidth : 0);
}

// A damaged settings stream may carry a default width of 0 or less: one
// column then, never a division by zero.
std::int32_t TCustomSyntaxMemo::NextTabStop(std::int32_t column) const
{
    for (const std::int32_t stop : FSettings->TabStops) {
        if (stop < 0)
            break;
        if (stop > column)
            return stop;
    }
    const std::int32_t width = FSettings->DefaultTab > 0 ? FSettings->DefaultTab : 1;
    const std::int32_t rest = column % width;
    return column + width - (rest < 0 ? rest + width : rest);
}

std::int32_t TCustomSyntaxMemo::CharOffsetToColumn(std::int32_t offset, const TLine* line) const
{
    if (!line)
        return 0;
    offset = std::max(0, offset);
    if (line->Flags & lfHasTab) {
        const std::int32_t end = std::min<std::int32_t>(offset, line->Len);
        std::int32_t column = 0;
        for (std::int32_t i = 0; i < end; ++i)
            column = line->Text[i] == '\t' ? NextTabStop(column) : column + 1;
        return column;
    }
    if (offset < line->Len)
        return offset;
    return line->EndsWithCR() && line->Next ? line->Len - 1 : line->Len;
}

// Past the end of a record the caret stands before its line break, or after
// the last character of the text's last record.
std::int32_t TCustomSyntaxMemo::ColumnToCharOffset(std::int32_t column, const TLine* line) const
{
    if (!line)
        return 0;
    const std::int32_t end = (!line->Next && !line->EndsWithCR()) ? line->Len : line->Len - 1;
    if (line->Flags & lfHasTab) {
        std::int32_t i = 0;
        std::int32_t reached = 0;
        while (i < line->Len && reached < column) {
            reached = line->Text[i] == '\t' ? NextTabStop(reached) : reached + 1;
            ++i;
        }
        return i < line->Len ? i : std::max(0, end);
    }
    if (column < line->Len)
        return std::max(0, column);
    return std::max(0, end);
}

const TSM_ExpandedLine& TCustomSyntaxMemo::ExpandTabs(const TLine* line, const TChRange& range, std::int32_t lineStart)
{
    FExpanded = TSM_ExpandedLine{};
    FExpanded.SelStart = range.Start - lineStart;
    FExpanded.SelEnd = range.End - lineStart;
    const auto grow = [this](std::int32_t needed) {
        while (FBufferSize <= needed)
            FBufferSize += 2048;
        FExpText.resize(static_cast<size_t>(FBufferSize));
        FExpStyles.resize(static_cast<size_t>(FBufferSize));
        FCharToCol.resize(static_cast<size_t>(FBufferSize));
        FColToChar.resize(static_cast<size_t>(FBufferSize));
        const auto old = static_cast<std::int32_t>(FIdentity.size());
        FIdentity.resize(static_cast<size_t>(FBufferSize));
        for (std::int32_t i = old; i < FBufferSize; ++i)
            FIdentity[static_cast<size_t>(i)] = i;
    };
    FExpanded.CharToCol = FIdentity.data();
    FExpanded.ColToChar = FIdentity.data();
    if (!line)
        return FExpanded;
    if (!(line->Flags & lfHasTab)) {
        grow(line->Len);
        FExpanded.Text = line->Text ? line->Text.get() : "";
        FExpanded.Styles = line->Format.get();
        FExpanded.Length = line->Len;
        FExpanded.CharToCol = FIdentity.data();
        FExpanded.ColToChar = FIdentity.data();
        return FExpanded;
    }
    const std::uint8_t* styles = line->Format.get();
    std::int32_t column = 0;
    for (std::int32_t i = 0; i < line->Len; ++i) {
        const char c = line->Text[i];
        const std::int32_t next = c == '\t' ? NextTabStop(column) : column + 1;
        grow(next + 1);
        FCharToCol[static_cast<size_t>(i)] = column;
        for (std::int32_t j = column; j < next; ++j) {
            FExpText[static_cast<size_t>(j)] = c == '\t' ? ' ' : c;
            FExpStyles[static_cast<size_t>(j)] = styles ? styles[i] : 0;
            FColToChar[static_cast<size_t>(j)] = i;
            if (c == '\t' && j > column) {
                if (j <= FExpanded.SelStart)
                    ++FExpanded.SelStart;
                if (j <= FExpanded.SelEnd)
                    ++FExpanded.SelEnd;
            }
        }
        column = next;
    }
    FCharToCol[static_cast<size_t>(line->Len)] = column;
    FColToChar[static_cast<size_t>(column)] = line->Len;
    FExpText[static_cast<size_t>(column)] = 0;
    FExpanded.Text = FExpText.data();
    FExpanded.Styles = styles ? FExpStyles.data() : nullptr;
    FExpanded.Length = column;
    FExpanded.CharToCol = FCharToCol.data();
    FExpanded.ColToChar = FColToChar.data();
    return FExpanded;
}

const QFont& TCustomSyntaxMemo::StyleFont(std::uint8_t style, bool styled) const
{
    const std::uint8_t entry = styled ? FSettings->StyleMap[style] : 0;
    const TSM_FontHandle& handle = FSettings->Formats[entry].FontHandle;
    return handle ? *handle : font();
}

std::int32_t TCustomSyntaxMemo::SpanWidth(const char* text, std::int32_t count, std::uint8_t style, bool styled)
{
    if (count <= 0)
        return 0;
    if (FFixedPitch)
        return AdjustCells(count);
    const QFontMetrics metrics(StyleFont(style, styled), viewport());
    return metrics.horizontalAdvance(QString::fromLatin1(text, count));
}

// The column boundary nearest to x, measured from the left scroll position.
std::int32_t TCustomSyntaxMemo::XCoordToColumn(std::int32_t x, const TLine* line)
{
    if (!line)
        return 0;
    const TSM_ExpandedLine& e = ExpandTabs(line, TChRange{}, 0);
    const bool styled = e.Styles != nullptr;
    std::int32_t column = FLeftColumn;
    std::int32_t left = LeftRefPoint();
    while (column < e.Length) {
        std::int32_t runEnd = styled ? column + 1 : e.Length;
        const std::uint8_t style = styled ? e.Styles[column] : 0;
        while (styled && runEnd < e.Length && e.Styles[runEnd] == style)
            ++runEnd;
        const std::int32_t runWidth = SpanWidth(e.Text + column, runEnd - column, style, styled);
        if (left + runWidth < x) {
            left += runWidth;
            column = runEnd;
            continue;
        }
        std::int32_t before = 0;
        for (std::int32_t k = column; k < runEnd; ++k) {
            const std::int32_t through = SpanWidth(e.Text + column, k - column + 1, style, styled);
            if (left + through >= x) {
                const std::int32_t charLeft = left + before;
                return x - charLeft < (through - before) / 2 ? k : k + 1;
            }
            before = through;
        }
        return runEnd;
    }
    return e.Length;
}

std::int32_t TCustomSyntaxMemo::ColumnToXCoord(std::int32_t column, const TLine* line)
{
    if (column < FLeftColumn)
        return -1;
    const std::int32_t left = LeftRefPoint();
    if (!line)
        return left;
    const TSM_ExpandedLine& e = ExpandTabs(line, TChRange{}, 0);
    const bool styled = e.Styles != nullptr;
    const std::int32_t end = std::min(column, e.Length);
    std::int32_t total = 0;
    std::int32_t at = FLeftColumn;
    while (at < end) {
        std::int32_t runEnd = styled ? at + 1 : e.Length;
        const std::uint8_t style = styled ? e.Styles[at] : 0;
        while (styled && runEnd < e.Length && e.Styles[runEnd] == style)
            ++runEnd;
        if (runEnd <= end) {
            total += SpanWidth(e.Text + at, runEnd - at, style, styled);
            at = runEnd;
            continue;
        }
        const std::int32_t count = end - at;
        if (!FFixedPitch) {
            total += SpanWidth(e.Text + at, count, style, styled);
            break;
        }
        // Cell by cell, no further than the window shows.
        for (std::int32_t i = 0; i < std::min(count, 299); ++i) {
            total += FCharWidth;
            if (left + total > FClientWidth)
                break;
        }
        break;
    }
    return left + total;
}

std::int32_t TCustomSyntaxMemo::CurrentViewColumnToCharOffset(std::int32_t column, std::int32_t viewLine)
{
    std::int32_t start = 0;
    std::int32_t reached = 0;
    const TLine* line = LineFromLineIndex(viewLine - 1, start, reached);
    return ColumnToCharOffset(column - 1, line);
}

std::int32_t TCustomSyntaxMemo::CharOffsetToCurrentViewColumn(std::int32_t offset, std::int32_t viewLine)
{
    std::int32_t start = 0;
    std::int32_t reached = 0;
    const TLine* line = LineFromLineIndex(viewLine - 1, start, reached);
    return CharOffsetToColumn(offset, line);
}
