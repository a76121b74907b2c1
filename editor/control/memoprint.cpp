// The editor's paper form: print jobs of the whole text or of the selected
// lines, printing into a job the caller runs, and single preview pages.
// The screen renderer draws the rows; this adds pages, header, footer,
// printed line numbers and print wrapping.
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "editor/control/memopaint.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/printer.h"

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace

// ---- the renderer's printed form ----

void TMemoRenderer::MakePrintMetrics()
{
    const TSM_FontHandle font = MakeFont(M.FFont.GetName(), M.FFont.GetSize(), 0, S.Charset, true);
    BaseFont = *font;
    QFont boldItalic = BaseFont;
    boldItalic.setBold(true);
    boldItalic.setItalic(true);
    const QFontMetrics strong(boldItalic, P.device());
    const QFontMetrics plain(BaseFont, P.device());
    Fixed = strong.horizontalAdvance(QLatin1Char('i')) == strong.horizontalAdvance(QLatin1Char('W'));
    CharWidth = std::max(1, Fixed ? plain.horizontalAdvance(QLatin1Char('W')) : plain.averageCharWidth());
    LineHeight = std::max(1, strong.height() + std::max(0, strong.leading()) + 1);
    Ascent = plain.ascent();
    CurrentFont = nullptr;
    ColumnFonts.clear();
    CurrentPen = -1;
}

// Lays out (and with draw, draws) the header and footer of a page; answers
// where the rows start and sets where they end.
std::int32_t TMemoRenderer::HeaderFooter(bool draw, std::int32_t& bottom, std::int32_t& left, std::int32_t& right)
{
    TRect r = D.Rect;
    bottom = r.Bottom;
    left = r.Left;
    right = r.Right;
    Transparent = false;
    if (M.OnPrintHeaderFooter) {
        // Pages that are only laid out ask the handler too, for the same
        // bounds, with drawing clipped away.
        bool transparent = false;
        if (D.Canvas) {
            P.save();
            if (!draw)
                P.setClipRect(QRect(), Qt::ReplaceClip);
            M.OnPrintHeaderFooter(&M, *D.Canvas, r, transparent);
            P.restore();
        }
        Transparent = transparent;
        bottom = r.Bottom;
        left = r.Left;
        right = r.Right;
        return r.Top;
    }
    const std::uint32_t options = S.Options;
    std::int32_t top = r.Top;
    const auto rule = [&](std::int32_t y) {
        if (draw)
            P.fillRect(QRect(r.Left, y, r.Right - r.Left, std::max(1, LineHeight / 16)), Qt::black);
    };
    UseFont(BaseFont);
    UsePen(clBlack);
    if (options & (smoPrintFilename | smoPrintDate)) {
        if (draw && (options & smoPrintFilename))
            P.drawText(QRect(r.Left, r.Top, r.Right - r.Left, LineHeight), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromLatin1(M.FPrintTitle.c_str()));
        if (draw && (options & smoPrintDate)) {
            const std::string stamp = FormatDateTime("ddddd", Now()) + " - " + FormatDateTime("t", Now());
            P.drawText(QRect(r.Left, r.Top, r.Right - r.Left, LineHeight), Qt::AlignRight | Qt::AlignTop,
                       QString::fromLatin1(stamp.c_str()));
        }
        rule(r.Top + 2 * LineHeight);
        top = r.Top + 3 * LineHeight;
    }
    if (options & smoPrintPageNos) {
        if (draw) {
            char text[32];
            std::snprintf(text, sizeof text, "- %d -", D.PageRender ? D.PageNo : Printer().GetPageNumber());
            P.drawText(QRect(r.Left, r.Bottom - LineHeight * 5 / 2, r.Right - r.Left, LineHeight),
                       Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(text));
        }
        rule(r.Bottom - 3 * LineHeight);
        bottom = r.Bottom - 4 * LineHeight;
    }
    return top;
}

// The rows a source line prints on, as the display column where each ends.
std::vector<std::int32_t> TMemoRenderer::PrintRows(const TLine* line) const
{
    const TSM_ExpandedLine& e = M.FExpanded;
    std::int32_t end = e.Length;
    if (line->EndsWithCR())
        --end;
    std::vector<std::int32_t> rows;
    if (!(S.Options & smoPrintWrap)) {
        rows.push_back(std::max(0, end));
        return rows;
    }
    std::int32_t limit = (Right - TextStart) / CharWidth - 1;
    if (line->Flags & lfHasTab)
        limit -= S.DefaultTab;
    limit = std::max<std::int32_t>(1, limit);
    std::int32_t start = 0;
    while (end - start > limit) {
        std::int32_t cut = start + limit;
        std::int32_t blank = cut;
        while (blank > start && !IsBlankOrControl(e.Text[blank - 1]))
            --blank;
        if (blank > start) {
            cut = blank;
            while (cut < end && IsBlankOrControl(e.Text[cut]))
                ++cut;
        }
        rows.push_back(cut);
        start = cut;
    }
    rows.push_back(std::max(start, end));
    return rows;
}

void TMemoRenderer::PrintLineNumber(std::int32_t number, std::int32_t y)
{
    char text[32];
    std::snprintf(text, sizeof text, "%6d:", number);
    UseFont(BaseFont);
    UsePen(clBlack);
    P.save();
    P.setClipRect(QRect(D.Rect.Left, y, std::max(0, TextStart - D.Rect.Left), LineHeight));
    P.drawText(QPoint(D.Rect.Left, y + Ascent), QString::fromLatin1(text));
    P.restore();
}

void TMemoRenderer::RenderPrinted()
{
    MakePrintMetrics();
    LeftColumn = 0;
    ShowSelection = false;
    Range = TChRange{};
    const bool lineNos = (S.Options & smoPrintLineNos) != 0;
    const bool preview = D.PageRender != 0;
    const std::int32_t wanted = D.FirstLine;
    D.PageNo = 1;
    TTextStore& store = *M.FTextStore;

    TLine* line = store.GetBuffer();
    std::int32_t logicalNo = 1;
    std::int32_t sourceLines = -1;
    if (D.Selection) {
        line = store.LineFromIndex(std::max(0, D.FirstLine - 1));
        for (const TLine* l = store.GetBuffer(); l && l != line; l = l->Next)
            if (l->EndsWithCR())
                ++logicalNo;
        sourceLines = D.LastLine - D.FirstLine + 1;
    }
    std::int32_t index = line ? store.StartOfLine(line) : 0;

    std::int32_t bottom = Bottom;
    std::int32_t left = D.Rect.Left;
    std::int32_t y = std::max(0, D.Position);
    const auto beginPage = [&](bool atTop) {
        const bool draw = !preview || D.PageNo == wanted;
        const std::int32_t top = HeaderFooter(atTop && draw, bottom, left, Right);
        TextStart = left + (lineNos ? 10 * CharWidth : 0);
        if (atTop)
            y = top;
    };
    beginPage(y == 0);

    bool stopped = false;
    std::int32_t rowsOnPage = 0;
    for (; line && sourceLines != 0 && !stopped; line = line->Next) {
        TLineState state{line, index};
        const TSM_ExpandedLine& e = M.ExpandTabs(line, TChRange{}, index);
        const std::vector<std::int32_t> rows = PrintRows(line);
        const bool startsLogical = !line->Prev || line->Prev->EndsWithCR();
        std::int32_t from = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            if (y + LineHeight > bottom && (rowsOnPage > 0 || D.Position > 0)) {
                // The page is full: the next one begins.
                UseFont(BaseFont);
                if (preview) {
                    if (++D.PageNo > wanted) {
                        stopped = true;
                        break;
                    }
                } else {
                    Printer().NewPage();
                    ++D.PageNo;
                }
                y = 0;
                rowsOnPage = 0;
                D.Position = 0;
                beginPage(true);
            }
            const bool draw = !preview || D.PageNo == wanted;
            if (draw) {
                if (lineNos && r == 0 && startsLogical)
                    PrintLineNumber(logicalNo, y);
                DrawColumns(state, e, from, rows[r], TextStart, y, false);
                if (S.Options & smoShowAllChars) {
                    LeftColumn = from; // the row's first column stands at the text start
                    DrawShownChars(state, e, y, rows[r]);
                    LeftColumn = 0;
                }
                ++M.FRowsDrawn;
            }
            from = rows[r];
            y += LineHeight;
            ++rowsOnPage;
        }
        if (stopped)
            break;
        index += line->Len;
        if (line->EndsWithCR())
            ++logicalNo;
        if (sourceLines > 0)
            --sourceLines;
    }
    D.Position = y + LineHeight;
    if (!stopped && preview)
        D.PageNo = -1;
}

// ---- the control's side ----

void TCustomSyntaxMemo::SetPrintRect(const TRect& rect)
{
    FPrintRect = rect;
    FPrintRectAuto = false;
}

void TCustomSyntaxMemo::FetchPrintRect()
{
    if (FPrintRectAuto)
        FPrintRect = TRect{0, 0, Printer().GetPageWidth(), Printer().GetPageHeight()};
}

void TCustomSyntaxMemo::Print()
{
    TRenderData data;
    data.Printing = 1;
    RunPrintJob(data, true);
}

// The selection's lines, 1-based; a selection ending at a line start
// leaves that line out.
void TCustomSyntaxMemo::SelectionPrintLines(TRenderData& data) const
{
    TChRange range;
    Normalise(FSelection, range);
    std::int32_t firstNo = 0;
    std::int32_t lastStart = 0;
    std::int32_t lastNo = 0;
    FTextStore->LineFromPos(range.Start, nullptr, &firstNo);
    FTextStore->LineFromPos(range.End, &lastStart, &lastNo);
    data.Selection = 1;
    data.FirstLine = firstNo + 1;
    data.LastLine = lastNo + (range.End == lastStart ? 0 : 1);
}

void TCustomSyntaxMemo::PrintSelection()
{
    TRenderData data;
    data.Printing = 1;
    SelectionPrintLines(data);
    RunPrintJob(data, true);
}

void TCustomSyntaxMemo::PrintInline(std::int32_t& y)
{
    TRenderData data;
    data.Printing = 1;
    data.Inline = 1;
    data.Position = y;
    RunPrintJob(data, false);
    y = data.Position;
}

void TCustomSyntaxMemo::PrintSelectionInLine(std::int32_t& y)
{
    TChRange range;
    Normalise(FSelection, range);
    if (range.Start == range.End)
        return;
    TRenderData data;
    data.Printing = 1;
    data.Inline = 1;
    data.Position = y;
    SelectionPrintLines(data);
    RunPrintJob(data, false);
    y = data.Position;
}

void TCustomSyntaxMemo::RunPrintJob(TRenderData& data, bool ownJob)
{
    FinishParse();
    TPrinter& printer = Printer();
    bool begun = false;
    const auto cleanUp = [&]() {
        FSettings->Printing = 0;
        TSM_SetPrinterDevice(nullptr);
        FPrinting = false;
        RestoreScreen();
    };
    FPrinting = true;
    FSettings->Printing = 1;
    try {
        if (ownJob) {
            printer.Title = FPrintTitle;
            printer.BeginDoc();
            begun = true;
        } else if (!printer.GetPrinting()) {
            throw EPrinter("Printer is not currently printing");
        }
        TSM_SetPrinterDevice(printer.Device());
        FSettings->RefreshResources();
        FetchPrintRect();
        QPainter* painter = printer.Canvas().Painter();
        painter->save();
        struct TRestore {
            QPainter* Painter;
            ~TRestore() { Painter->restore(); }
        } restore{painter};
        if (data.Inline && data.Position < 0) {
            printer.NewPage();
            data.Position = 0;
        }
        data.Rect = FPrintRect;
        data.Canvas = &printer.Canvas();
        data.DC = painter;
        DoPaint(data);
    } catch (...) {
        if (begun) {
            try {
                printer.EndDoc();
            } catch (...) {
                printer.Abort();
            }
        }
        cleanUp();
        throw;
    }
    FSettings->Printing = 0;
    try {
        if (begun)
            printer.EndDoc();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

bool TCustomSyntaxMemo::RenderPage(TCanvas& canvas, const TRect& rect, std::int32_t pageNo)
{
    FinishParse();
    QPainter* painter = canvas.Painter();
    if (!painter)
        return false;
    struct TPreview {
        TCustomSyntaxMemo& Memo;
        ~TPreview()
        {
            TSM_SetPrintDevice(nullptr);
            Memo.RestoreScreen();
        }
    } preview{*this};
    TSM_SetPrintDevice(painter->device());
    FSettings->RefreshResources();
    painter->fillRect(QRect(0, 0, rect.Right - rect.Left, rect.Bottom - rect.Top), Qt::white);
    if (pageNo <= 0)
        return false;
    TRenderData data;
    data.Rect = rect;
    data.Canvas = &canvas;
    data.DC = painter;
    data.PageRender = 1;
    data.Printing = 1;
    data.FirstLine = pageNo;
    data.LastLine = pageNo;
    painter->save();
    struct TRestore {
        QPainter* Painter;
        ~TRestore() { Painter->restore(); }
    } restore{painter};
    DoPaint(data);
    return GetNumChars() > 0 && data.PageNo != -1;
}

// After printing or a preview: fonts, metrics and style resources are the
// screen's again and the whole view is drawn anew.
void TCustomSyntaxMemo::RestoreScreen()
{
    FSettings->RefreshResources();
    MarkAllLinesChanged();
    FFullRepaint = true;
    DoChange();
    PaintChanged();
}
