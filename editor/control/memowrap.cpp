// Word wrap: each screen line of a paragraph is its own record. Re-flowing
// merges a paragraph and cuts it again at the wrap width; the same routine
// cuts any paragraph of 2048 characters or more without word wrap.
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

#include "editor/engine/linetrack.h"
#include "editor/control/syntaxmemo.h"
#include "platform/win/messages.h"

namespace {

bool IsBreakBlank(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || u == 160;
}

} // namespace

std::int32_t TCustomSyntaxMemo::WrapWidth()
{
    std::int32_t width = 0;
    if (FSettings->WrapColumn != 0) {
        width = FCharWidth * FSettings->WrapColumn;
    } else {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        width = this->width() - LeftRefPoint() - 2 * bar;
    }
    return width < 1 ? 8 : width;
}

int TCustomSyntaxMemo::DoWordBreakTest(const char* text, int pos, int count, int code)
{
    if (OnWordBreakProc)
        return OnWordBreakProc(const_cast<char*>(text), pos, count, code);
    switch (code) {
    case 0: {
        if (pos < count && IsBreakBlank(text[pos])) {
            int p = pos;
            while (p < count && IsBreakBlank(text[p]))
                ++p;
            return p;
        }
        for (int p = std::min(pos, count) - 1; p > 0; --p)
            if (IsBreakBlank(text[p]))
                return p + 1;
        return pos;
    }
    case 1: {
        int p = pos;
        while (p < count && !IsBreakBlank(text[p]))
            ++p;
        while (p < count && IsBreakBlank(text[p]))
            ++p;
        return p;
    }
    case 2: return pos >= 0 && pos < count && IsBreakBlank(text[pos]) ? 1 : 0;
    default: return 0;
    }
}

void TCustomSyntaxMemo::UpdateFormat(TLine* first, TLine* last)
{
    struct TDone {
        TCustomSyntaxMemo& Memo;
        ~TDone()
        {
            Memo.FixRefPoint();
            Memo.FRewrapPending = false;
        }
    } done{*this};
    TLine* line = first ? first : FTextStore->GetBuffer();
    if (!line)
        return;
    // Style bytes are carried over, not re-lexed: bring them up to date.
    // (Highlighting changes style bytes only, never records.)
    ParseRequired(FParseFrom);
    while (line->Prev && !line->Prev->EndsWithCR())
        line = line->Prev;
    TLine* stop = nullptr;
    if (last) {
        while (last->Next && !last->EndsWithCR())
            last = last->Next;
        stop = last->Next;
    }
    const std::int32_t wrapWidth = WrapWidth();
    std::unique_ptr<QFontMetrics> metrics;
    if (!FFixedPitch)
        metrics = std::make_unique<QFontMetrics>(StyleFont(0, false), viewport());
    while (line && line != stop) {
        TLine* next = nullptr;
        ReflowParagraph(line, next, metrics.get(), wrapWidth);
        line = next;
    }
    TLine* row = stop;
    for (std::int32_t i = 0; row && i < FVisibleRows; ++i, row = row->Next)
        row->Flags |= lfRepaint;
}

std::int32_t TCustomSyntaxMemo::PieceLength(const std::string& text, std::int32_t pos, const QFontMetrics* metrics,
                                            std::int32_t wrapWidth)
{
    const std::int32_t limit = std::min<std::int32_t>(static_cast<std::int32_t>(text.size()) - pos, MaxRecordLen);
    const std::int32_t cell = std::max(1, FCharWidth);
    std::int32_t x = 0;
    std::int32_t i = 0;
    while (i < limit) {
        const char c = text[static_cast<size_t>(pos + i)];
        if (c == '\t') {
            const std::int32_t column = x / cell;
            const std::int32_t columns = NextTabStop(column) - column;
            const std::int32_t width =
                metrics ? metrics->horizontalAdvance(QString(columns, QLatin1Char(' '))) : columns * cell;
            ++i;
            if (x + width > wrapWidth)
                break;
            x += width;
            continue;
        }
        const std::int32_t width = metrics ? metrics->horizontalAdvance(QLatin1Char(c)) : cell;
        if (x + width >= wrapWidth)
            break;
        x += width;
        ++i;
    }
    return std::max<std::int32_t>(1, i);
}

void TCustomSyntaxMemo::ReflowParagraph(TLine* first, TLine*& next, const QFontMetrics* metrics, std::int32_t wrapWidth)
{
    // The paragraph's records and its text as one working buffer: a long
    // line from a file may hold far more than a record's 16-bit length.
    std::vector<TLine*> records;
    std::size_t total = 0;
    bool styled = true;
    std::uint32_t flags = first->Flags;
    for (TLine* line = first; line; line = line->Next) {
        records.push_back(line);
        total += line->Len;
        styled = styled && line->Format;
        flags |= line->Flags & (lfHasTab | lfReformat | lfParseFrom);
        if (line->EndsWithCR())
            break;
    }
    next = records.back()->Next;
    const bool exempt = (FSettings->Options & smoWrapOverride) && first->Len > 0 &&
                        FSettings->WrapOverrideMarks.find(first->Text[0]) != std::string::npos;
    const bool cut = ((FSettings->Options & smoWordWrap) && !exempt) || total > static_cast<std::size_t>(MaxRecordLen);
    if (!cut && records.size() == 1) {
        first->Flags |= lfRepaint;
        return;
    }
    std::string text;
    std::vector<std::uint8_t> styles;
    text.reserve(total);
    for (const TLine* line : records) {
        text.append(line->Text.get(), line->Len);
        if (styled)
            styles.insert(styles.end(), line->Format.get(), line->Format.get() + line->Len);
    }
    std::vector<std::int32_t> pieces;
    if (cut) {
        const auto size = static_cast<std::int32_t>(text.size());
        for (std::int32_t pos = 0; pos < size;) {
            std::int32_t length = PieceLength(text, pos, metrics, wrapWidth);
            if (pos + length < size) {
                const std::int32_t limit = std::min(size - pos, MaxRecordLen);
                length = std::clamp(DoWordBreakTest(text.data() + pos, length, size - pos, 0), 1, limit);
            }
            pieces.push_back(length);
            pos += length;
        }
    } else {
        pieces.push_back(static_cast<std::int32_t>(text.size()));
    }
    // Already cut this way: nothing to rebuild.
    if (pieces.size() == records.size()) {
        bool same = true;
        for (size_t i = 0; i < pieces.size() && same; ++i)
            same = pieces[i] == records[i]->Len;
        if (same) {
            for (TLine* line : records)
                line->Flags |= lfRepaint;
            return;
        }
    }

    const std::int32_t firstNo = FTextStore->IndexOfLine(first);
    const std::int32_t lastNo = firstNo + static_cast<std::int32_t>(records.size()) - 1;
    const bool hadLastLoaded = FLastLoadedLine && FTextStore->IndexOfLine(FLastLoadedLine) >= firstNo &&
                               FTextStore->IndexOfLine(FLastLoadedLine) <= lastNo;
    const std::vector<TCustomSyntaxMemo*> lostParse = ForgetLines(firstNo, lastNo);
    const std::uint16_t marks = first->Marks & ~LineContinuationMark;
    const std::uint16_t glyphs = first->Glyphs;
    const std::int32_t lineColor = first->LineColor;
    const std::int32_t lineTextColor = first->LineTextColor;
    std::unique_ptr<TLineTrack> track = std::move(first->Track);
    TLine* prev = first->Prev;
    for (TLine* line : records)
        FTextStore->DeleteLine(line);

    TLine* firstNew = nullptr;
    std::int32_t pos = 0;
    for (const std::int32_t length : pieces) {
        auto piece = std::make_unique<TLine>();
        piece->SetText(text.data() + pos, length);
        if (styled) {
            piece->Format = std::make_unique<std::uint8_t[]>(static_cast<size_t>(length));
            std::copy_n(styles.begin() + pos, length, piece->Format.get());
        }
        const bool tab = std::find(text.begin() + pos, text.begin() + pos + length, '\t') != text.begin() + pos + length;
        piece->Flags = (flags & ~lfHasTab) | lfRepaint | (tab ? lfHasTab : 0);
        piece->Marks = firstNew ? LineContinuationMark : marks;
        piece->Glyphs = glyphs;
        piece->LineColor = lineColor;
        piece->LineTextColor = lineTextColor;
        if (!firstNew && track) {
            piece->Track = std::move(track);
            piece->Track->OwnerLine = piece.get();
        }
        prev = FTextStore->InsertLineAfter(prev, std::move(piece));
        if (!firstNew)
            firstNew = prev;
        pos += length;
    }
    if (hadLastLoaded)
        FLastLoadedLine = prev;
    LinesReplaced(lostParse, firstNew);
    if (std::find(lostParse.begin(), lostParse.end(), this) != lostParse.end())
        ParseFromAtLeast(firstNew);
}

void TCustomSyntaxMemo::UnwrappedToCurrentView(std::int32_t line, std::int32_t column, std::int32_t& viewColumn,
                                               std::int32_t& viewLine)
{
    std::int32_t rows = 0;
    TLine* record = FTextStore->GetBuffer();
    for (std::int32_t paragraphs = 0; record && paragraphs < line - 1; record = record->Next, ++rows)
        if (record->EndsWithCR())
            ++paragraphs;
    std::int32_t rest = column - 1;
    while (record && !record->EndsWithCR() && record->Next && rest > record->Len) {
        rest -= record->Len;
        record = record->Next;
        ++rows;
    }
    viewColumn = record ? CharOffsetToColumn(std::clamp(rest, 0, std::max(0, record->Len - 1)), record) + 1 : 1;
    viewLine = rows + 1;
}

void TCustomSyntaxMemo::CurrentViewToUnwrapped(std::int32_t viewLine, std::int32_t viewColumn, std::int32_t& column,
                                               std::int32_t& line)
{
    std::int32_t ended = 0;
    std::int32_t sum = 0;
    TLine* record = FTextStore->GetBuffer();
    for (std::int32_t row = 0; record && row < viewLine - 1; ++row, record = record->Next) {
        if (record->EndsWithCR()) {
            ++ended;
            sum = 0;
        } else {
            sum += record->Len;
        }
    }
    column = sum + ColumnToCharOffset(viewColumn - 1, record) + 1;
    line = ended + 1;
}

std::int32_t TCustomSyntaxMemo::UnwrappedCharOffset(std::int32_t line, std::int32_t column)
{
    if (!(FSettings->Options & smoWordWrap)) {
        const auto start = static_cast<std::int32_t>(Perform(EM_LINEINDEX, static_cast<WPARAM>(std::max(0, line - 1)), 0));
        const TLine* record = line - 1 < FTextStore->GetNumLines() ? FTextStore->LineFromIndex(std::max(0, line - 1)) : nullptr;
        return start + ColumnToCharOffset(column - 1, record);
    }
    std::int32_t sum = 0;
    TLine* record = FTextStore->GetBuffer();
    for (std::int32_t paragraphs = 0; record && paragraphs < line - 1; record = record->Next) {
        sum += record->Len;
        if (record->EndsWithCR())
            ++paragraphs;
    }
    return sum + ColumnToCharOffset(column - 1, record);
}
