// Painting the editor: the gutter, the margin, each row as runs of its
// styles with the selection and line colours, the marks, the margin lines,
// the focus line and the caret. Only rows flagged for repaint are drawn.
#include "editor/control/memopaint.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "editor/engine/breakpoints.h"
#include "editor/engine/custombookmarks.h"
#include "platform/ui/color.h"

namespace {

constexpr std::uint32_t RowFlags = lfRepaint | lfReformat;

QColor Q(TColor color) { return ToQColor(color); }

int HighestBit(std::uint32_t bits)
{
    int index = -1;
    for (int i = 0; i < 16; ++i)
        if (bits & (1u << i))
            index = i;
    return index;
}

} // namespace

TMemoRenderer::TMemoRenderer(TCustomSyntaxMemo& memo, TRenderData& data)
    : M(memo), S(*memo.FSettings), D(data), P(*data.DC), Printing(data.Printing != 0),
      Highlight((S.Options & smoSyntaxHighlight) != 0), CharWidth(std::max(1, memo.FCharWidth)),
      LineHeight(std::max(1, memo.FLineHeight)), Ascent(0), Fixed(memo.FFixedPitch), TextStart(memo.LeftRefPoint()),
      Right(data.Rect.Right), Bottom(data.Rect.Bottom), LeftColumn(memo.FLeftColumn), BaseFont(memo.font())
{
    const QPaintEngine* engine = P.paintEngine();
    RasterDevice = engine && engine->type() == QPaintEngine::Raster;
    Ascent = QFontMetrics(BaseFont, P.device()).ascent();
}

// ---- colours and fonts ----

std::uint8_t TMemoRenderer::EntryOf(std::uint8_t styleByte, bool styled) const
{
    if (!Highlight || !styled)
        return 0;
    const std::uint8_t entry = S.StyleMap[styleByte];
    return S.Formats[entry].InUse ? entry : 0;
}

TColor TMemoRenderer::StyleFg(std::uint8_t entry) const
{
    const TFormatEntry& base = S.Formats[0];
    const TColor def = base.DefaultFg ? clWindowText : base.Foreground;
    const TFormatEntry& e = S.Formats[entry];
    return entry == 0 || e.DefaultFg ? def : e.Foreground;
}

TColor TMemoRenderer::StyleBg(std::uint8_t entry) const
{
    const TFormatEntry& base = S.Formats[0];
    const TColor def = base.DefaultBg ? clWindow : base.Background;
    const TFormatEntry& e = S.Formats[entry];
    return entry == 0 || e.DefaultBg ? def : e.Background;
}

TMemoRenderer::TColors TMemoRenderer::RunColors(const TLineState& state, std::uint8_t entry, bool selected) const
{
    if (Printing && M.MonoPrint)
        return {clBlack, clWhite};
    TColors c{StyleFg(entry), StyleBg(entry)};
    if (state.Breakpoint && !Printing) {
        c = selected ? TColors{state.BpBack, state.BpText} : TColors{state.BpText, state.BpBack};
    } else if (selected) {
        c = {S.SelTextDefault ? clHighlightText : S.SelTextColor, S.SelBackDefault ? clHighlight : S.SelBackColor};
    } else if (!Highlight) {
        c = {StyleFg(0), StyleBg(0)};
    } else if (state.Line && state.Line->LineColor != -1 && !Printing) {
        c = {state.Line->LineTextColor != -1 ? state.Line->LineTextColor : c.Fg, state.Line->LineColor};
    }
    if (Printing || M.IsDesigning())
        return c;
    if (!M.isEnabled() && M.DisabledClrChange) {
        if (M.DisabledBgApply)
            c.Bg = M.DisabledBgColor;
        if (M.DisabledFgApply)
            c.Fg = M.DisabledFgColor;
    }
    if (!selected && M.ReadOnly && M.ReadOnlyClrChange) {
        if (M.ReadOnlyBgApply)
            c.Bg = M.ReadOnlyBgColor;
        if (M.ReadOnlyFgApply)
            c.Fg = M.ReadOnlyFgColor;
    }
    return c;
}

const QFont& TMemoRenderer::FontOf(std::uint8_t entry) const
{
    const TSM_FontHandle& handle = S.Formats[entry].FontHandle;
    return Highlight && handle ? *handle : BaseFont;
}

// With a fixed pitch every character takes exactly one column: the glyphs'
// own advance is fractional (and differs between a face's styles), so the
// style's font is drawn with the spacing that makes up the difference. A
// run is then drawn as wide as it is measured.
const QFont& TMemoRenderer::RunFont(std::uint8_t entry)
{
    const QFont& font = FontOf(entry);
    if (!Fixed)
        return font;
    const auto found = ColumnFonts.find(&font);
    if (found != ColumnFonts.end())
        return found->second;
    QFont spaced = font;
    spaced.setKerning(false);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    const qreal advance = QFontMetricsF(spaced, P.device()).horizontalAdvance(QLatin1Char('W'));
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, CharWidth - advance);
    return ColumnFonts.emplace(&font, spaced).first->second;
}

void TMemoRenderer::UseFont(const QFont& font)
{
    if (CurrentFont == &font)
        return;
    CurrentFont = &font;
    P.setFont(font);
}

void TMemoRenderer::UsePen(TColor color)
{
    if (CurrentPen == color)
        return;
    CurrentPen = color;
    P.setPen(Q(color));
}

void TMemoRenderer::Fill(std::int32_t left, std::int32_t y, std::int32_t right, TColor color)
{
    if (right > left)
        P.fillRect(QRect(left, y, right - left, LineHeight), Q(color));
}

// ---- one row ----

// A run longer than the row is cut by count, so a very long line costs no
// more than a screenful.
std::int32_t TMemoRenderer::DrawRun(const TLineState& state, std::int32_t x, std::int32_t y, const char* text,
                                    std::int32_t n, std::uint8_t entry, bool selected)
{
    if (n > 0 && static_cast<unsigned char>(text[n - 1]) < 32 && text[n - 1] != '\t')
        --n;
    const QFont& font = RunFont(entry);
    const QFontMetrics metrics(font, P.device());
    const auto widthOf = [&](std::int32_t count) {
        return Fixed ? count * CharWidth : metrics.horizontalAdvance(QString::fromLatin1(text, count));
    };
    if (n > 0 && x + n * CharWidth > Right) {
        const std::int32_t fit = std::max(1, (Right - x) / CharWidth);
        n = std::min(n, std::max<std::int32_t>(1, fit * 3 / 2));
    }
    const std::int32_t width = n > 0 ? widthOf(n) : 0;
    const TColors c = RunColors(state, entry, selected);
    if (!Transparent)
        Fill(x, y, x + width, c.Bg);
    if (n <= 0)
        return width;
    UseFont(font);
    UsePen(c.Fg);
    P.drawText(QPoint(x, y + Ascent), QString::fromLatin1(text, n));
    return width;
}

std::int32_t TMemoRenderer::DrawColumns(const TLineState& state, const TSM_ExpandedLine& e, std::int32_t from,
                                        std::int32_t to, std::int32_t x, std::int32_t y, bool selected)
{
    std::int32_t column = from;
    while (column < to && x < Right) {
        std::int32_t end = column + 1;
        const std::uint8_t style = e.Styles ? e.Styles[column] : 0;
        if (e.Styles)
            while (end < to && e.Styles[end] == style)
                ++end;
        else
            end = to;
        x += DrawRun(state, x, y, e.Text + column, end - column, EntryOf(style, e.Styles != nullptr), selected);
        column = end;
    }
    return x;
}

std::int32_t TMemoRenderer::ColumnX(std::int32_t column) const { return TextStart + (column - LeftColumn) * CharWidth; }

void TMemoRenderer::PrepareBreakpoint(TLineState& state) const
{
    if (!state.Line || Printing)
        return;
    std::int32_t glyph = -1;
    std::int32_t lineColor = 0;
    std::int32_t textColor = 0;
    TTextStore& store = *M.FTextStore;
    if (store.GetCodeBreak().PrepareLineDraw(state.Index, glyph, lineColor, textColor) ||
        store.GetBreakpoints().PrepareLineDraw(state.Index, glyph, lineColor, textColor)) {
        state.Breakpoint = true;
        state.BpBack = lineColor;
        state.BpText = textColor;
        state.BpGlyph = glyph;
    }
}

void TMemoRenderer::DrawLineText(const TLineState& state, std::int32_t y)
{
    const TLine* line = state.Line;
    const TSM_ExpandedLine& e = M.ExpandTabs(line, Range, state.Index);
    const std::int32_t length = e.Length;
    const bool openEnd = length > 0 && (e.Text[length - 1] == '\r' || e.Text[length - 1] == ' ');
    const std::int32_t display = openEnd ? length : length + 1;
    const std::int32_t last = std::max(LeftColumn, display - 1);
    ++M.FRowsDrawn;
    if (M.OnDrawLine && !Printing) {
        TLineDrawData data;
        data.Text = e.Text;
        data.DC = &P;
        data.Rect = TRect{TextStart, y, Right, y + LineHeight};
        data.LineStart = state.Index;
        data.LeftColumn = LeftColumn;
        data.Length = display;
        M.OnDrawLine(&M, &data);
        if (data.Handled) {
            DrawMarks(state, e, y);
            DrawMarginLines(y, true);
            return;
        }
    }
    std::int32_t x = TextStart;
    const bool selectionHere = ShowSelection && Range.Start < state.Index + line->Len && Range.End > state.Index;
    if (!selectionHere) {
        x = DrawColumns(state, e, LeftColumn, last, x, y, false);
        Fill(x, y, Right, RunColors(state, 0, false).Bg);
    } else {
        const std::int32_t s = std::clamp(e.SelStart, LeftColumn, last);
        const std::int32_t t = std::clamp(e.SelEnd, s, last);
        x = DrawColumns(state, e, LeftColumn, s, x, y, false);
        x = DrawColumns(state, e, s, t, x, y, true);
        const bool pastEnd = Range.End >= state.Index + line->Len && line->EndsWithCR();
        if (pastEnd) {
            Fill(x, y, Right, RunColors(state, 0, true).Bg);
        } else {
            x = DrawColumns(state, e, t, last, x, y, false);
            Fill(x, y, Right, RunColors(state, 0, false).Bg);
        }
    }
    if (S.Options & smoShowAllChars)
        DrawShownChars(state, e, y, last);
    if (!Printing)
        DrawMarks(state, e, y);
    if (!Printing)
        DrawMarginLines(y, true);
}

// Glyphs for TAB, line end and wrap are inverted over the text on the
// screen; printer engines have no raster operations, so there the mark is
// drawn in the inverse of the background.
void TMemoRenderer::DrawXorGlyph(const QImage& glyph, std::int32_t x, std::int32_t y, std::int32_t width,
                                 TColor background, const QString& printed)
{
    if (RasterDevice && !glyph.isNull()) {
        const int gx = x + (width - glyph.width()) / 2;
        const int gy = y + (LineHeight - glyph.height()) / 2;
        P.save();
        P.setClipRect(QRect(x, y, std::max(width, glyph.width()), LineHeight));
        P.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        P.drawImage(gx, gy, glyph);
        P.restore();
        return;
    }
    UsePen(ColorToRGB(background) ^ 0xFFFFFF);
    P.drawText(QRect(x, y, std::max(width, CharWidth), LineHeight), Qt::AlignCenter, printed);
}

void TMemoRenderer::DrawShownChars(const TLineState& state, const TSM_ExpandedLine& e, std::int32_t y,
                                   std::int32_t last)
{
    const TLine* line = state.Line;
    const std::int32_t end = std::min(last, LeftColumn + (Right - TextStart) / CharWidth + 1);
    for (std::int32_t column = LeftColumn; column < end;) {
        const std::int32_t ch = e.ColToChar[column];
        const bool selected = ShowSelection && state.Index + ch >= Range.Start && state.Index + ch < Range.End;
        const std::uint8_t entry = EntryOf(e.Styles ? e.Styles[column] : 0, e.Styles != nullptr);
        const TColor background = RunColors(state, entry, selected).Bg;
        if (ch < line->Len && line->Text[ch] == '\t') {
            std::int32_t stop = column + 1;
            while (stop < end && e.ColToChar[stop] == ch)
                ++stop;
            const QImage glyph = S.Glyphs.TabGlyph ? *S.Glyphs.TabGlyph : QImage();
            DrawXorGlyph(glyph, ColumnX(column), y, (stop - column) * CharWidth, background, QString(QChar(0x2192)));
            column = stop;
            continue;
        }
        if (e.Text[column] == ' ') {
            UseFont(BaseFont);
            UsePen(ColorToRGB(background) ^ 0xFFFFFF);
            P.drawText(QPoint(ColumnX(column), y + Ascent - LineHeight / 4), QStringLiteral("."));
        }
        ++column;
    }
    if (LeftColumn != 0 || e.Length == 0)
        return;
    const std::int32_t x = ColumnX(line->EndsWithCR() ? e.Length - 1 : e.Length);
    if (x >= Right)
        return;
    const TColor background = RunColors(state, 0, false).Bg;
    if (line->EndsWithCR() && S.Glyphs.EolGlyph)
        DrawXorGlyph(*S.Glyphs.EolGlyph, x, y, CharWidth, background, QString(QChar(0x00B6)));
    else if ((S.Options & smoWordWrap) && line->Next && S.Glyphs.WrapGlyph)
        DrawXorGlyph(*S.Glyphs.WrapGlyph, x, y, CharWidth, background, QString(QChar(0x21B5)));
}

void TMemoRenderer::DrawMarks(const TLineState& state, const TSM_ExpandedLine& e, std::int32_t y)
{
    TObjectList* marks = M.FTextStore->GetObjectList();
    const TLine* line = state.Line;
    if (!marks || !line)
        return;
    const std::int32_t textEnd = line->Len - (line->EndsWithCR() ? 1 : 0);
    const TChRange range{state.Index, state.Index + line->Len};
    for (TMarkObject* mark = marks->NextInRange(range, nullptr); mark; mark = marks->NextInRange(range, mark)) {
        const std::int32_t from = std::clamp(mark->StartPos - state.Index, 0, textEnd);
        const std::int32_t to = std::clamp(mark->EndPos - state.Index, from, textEnd);
        const std::int32_t left = std::max(TextStart, ColumnX(e.CharToCol[from]));
        const std::int32_t right = std::min(Right, ColumnX(e.CharToCol[to]));
        if (right <= left)
            continue;
        const TRect rect{left, y, right, y + LineHeight - 1};
        const auto id = reinterpret_cast<TMarkID>(mark);
        if (M.OnDrawMark)
            M.OnDrawMark(&M, P, rect, id);
        else if (M.FMarkDrawHook)
            M.FMarkDrawHook(&M, P, rect, id);
        else
            M.DoSpellHighlight(P, rect);
    }
}

void TMemoRenderer::DrawMarginLines(std::int32_t y, bool /*overText*/)
{
    const auto vertical = [&](std::int32_t column, Qt::PenStyle style) {
        if (LeftColumn >= column || column - LeftColumn > M.FVisibleCols)
            return;
        const std::int32_t x = ColumnX(column);
        P.save();
        P.setPen(QPen(Q(clSilver), 1, style));
        P.drawLine(x, y, x, y + LineHeight - 1);
        P.restore();
    };
    if (S.Options & smoShowRMargin)
        vertical(S.RightMargin, Qt::SolidLine);
    if ((S.Options & smoWordWrap) && (S.Options & smoShowWrapColumn) && S.WrapColumn >= 1)
        vertical(S.WrapColumn, Qt::DotLine);
}

void TMemoRenderer::DrawGutter(const TLineState& state, std::int32_t y, std::int32_t logicalNo)
{
    const std::int32_t width = S.GutterWidth;
    QPixmap bitmap(width, LineHeight);
    bitmap.fill(Q(S.GutterDefault ? clScrollBar : S.GutterColor));
    QPainter g(&bitmap);
    if (width > 9) {
        g.setPen(Qt::white);
        g.drawLine(width - 2, 0, width - 2, LineHeight - 1);
    }
    const TLine* line = state.Line;
    const auto centred = [&](const QImage& image) { return LineHeight > image.height() ? (LineHeight - image.height()) / 2 : 0; };
    const auto drawImage = [&](const QImage& image, int x) {
        if (image.isNull())
            return;
        const QRgb corner = image.pixel(0, image.height() - 1);
        TSM_DrawTransparentBitmap(g, x, centred(image), image, RGB(qRed(corner), qGreen(corner), qBlue(corner)));
    };
    bool lineGlyph = false;
    if (line) {
        std::uint32_t marks = line->Marks;
        if (!(S.Options & smoShowWrapGlyph))
            marks &= ~static_cast<std::uint32_t>(LineContinuationMark);
        const int index = HighestBit(marks);
        if (index == 12 && M.FWrapGlyph)
            drawImage(M.FWrapGlyph->Image(), 1);
        else if (index >= 0)
            drawImage(M.FGutterGlyphs.Image(index), 1);
        lineGlyph = index >= 0;
        if (state.Breakpoint && state.BpGlyph > 0)
            drawImage(M.FGutterGlyphs.Image(state.BpGlyph - 1), lineGlyph ? 5 : 1);
        const int user = HighestBit(line->Glyphs);
        if (user >= 0)
            drawImage(M.FUserGlyphs.Image(user), 17);
        const bool startsLine = !line->Prev || line->Prev->EndsWithCR();
        if ((S.Options & smoLineNumbers) && line->Marks == 0 && line->Glyphs == 0 && startsLine) {
            const TSM_FontSpec& gutterFont = S.GetGutterFont();
            const TSM_FontHandle font = MakeFont(gutterFont.Name, gutterFont.Size, gutterFont.Style, gutterFont.Charset, false);
            g.setFont(*font);
            g.setPen(Q(gutterFont.Color));
            const std::string number = std::to_string(logicalNo % 10000000);
            const int top = LineHeight >= 9 ? (LineHeight - 8) / 2 : 0;
            const QFontMetrics metrics(*font, &bitmap);
            g.drawText(QPoint(2, top + metrics.ascent()), QString::fromLatin1(number.c_str()));
        }
    }
    g.end();
    P.drawPixmap(0, y, bitmap);
}

void TMemoRenderer::RenderScreen()
{
    if (M.FFullRepaint) {
        M.ScreenInvalid();
        M.FFullRepaint = false;
    }
    Normalise(M.FSelection, Range);
    ShowSelection = Range.Start != Range.End && (M.hasFocus() || !M.HideSelection);
    TTextStore& store = *M.FTextStore;
    TLineState state;
    TLine* line = M.TopLine();
    state.Index = M.FTopLineIndex;
    std::int32_t logicalNo = M.FTopLineNo + 1;
    if ((S.Options & smoWordWrap) && line) {
        logicalNo = 1;
        for (const TLine* l = store.GetBuffer(); l && l != line; l = l->Next)
            if (l->EndsWithCR())
                ++logicalNo;
    }
    const bool gutter = S.GutterWidth > 0 && (S.Options & smoShowGutter);
    const std::int32_t margin = S.MarginWidth;
    const TColor marginColor =
        S.MarginDefault ? (S.Formats[0].DefaultBg ? clWindow : S.Formats[0].Background) : S.MarginColor;
    const bool single = store.GetNumLines() == 1;
    for (std::int32_t y = 0; y < Bottom; y += LineHeight) {
        state = TLineState{line, state.Index};
        PrepareBreakpoint(state);
        const bool draw = !line || (line->Flags & RowFlags) || single;
        if (gutter && draw)
            DrawGutter(state, y, logicalNo);
        if (margin > 0 && draw)
            Fill(TextStart - margin, y, TextStart, marginColor);
        if (!line) {
            Fill(TextStart, y, Right, RunColors(state, 0, false).Bg);
            DrawMarginLines(y, false);
            continue;
        }
        if (draw)
            DrawLineText(state, y);
        line->Flags &= ~(lfRepaint | lfReformat | lfParseFrom);
        state.Index += line->Len;
        if (line->EndsWithCR())
            ++logicalNo;
        line = line->Next;
    }
    M.FPaintedLines = store.GetNumLines();
}

// ---- the control's side ----

void TCustomSyntaxMemo::DoPaint(TRenderData& data)
{
    if (!data.DC)
        return;
    TMemoRenderer renderer(*this, data);
    if (data.Printing)
        renderer.RenderPrinted();
    else
        renderer.RenderScreen();
}

void TCustomSyntaxMemo::Paint(TCanvas& canvas)
{
    if (FUpdateLocked || !FRedrawOn || !parentWidget() || FPrinting || FLoading || IsDestroying() ||
        (!IsDesigning() && !isVisible()))
        return;
    QPainter* painter = canvas.Painter();
    if (!painter)
        return;
    TRenderData data;
    data.Rect = TRect{0, 0, Get_ClientWidth(), Get_ClientHeight()};
    data.Canvas = &canvas;
    data.DC = painter;
    DoPaint(data);
    if (FShowFocusLine)
        DrawFocusLine(*painter);
    if (FMarginDragging && FDragX >= LeftRefPoint()) {
        // The margin line being dragged; a repaint erases it.
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter->setPen(Qt::black);
        painter->drawLine(FDragX, 0, FDragX, Get_ClientHeight());
        painter->restore();
    }
    UpdateCaret();
    if (FCaretShown && FCaretPhase) {
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter->fillRect(QRect(FCaretRect.Left, FCaretRect.Top, FCaretRect.Right - FCaretRect.Left,
                                FCaretRect.Bottom - FCaretRect.Top),
                          Qt::white);
        painter->restore();
    }
    UpdateScrollBars();
}

// Where the caret stands now, and whether it is shown at all: only with the
// focus (or a drag over the control) and inside the text area.
void TCustomSyntaxMemo::UpdateCaret()
{
    FCaretShown = false;
    if (IsDesigning() || !(hasFocus() || FOLEDragging))
        return;
    TPoint point;
    if (FOLEDragging && FDropIndex >= 0) {
        PosFromIndex(FDropIndex, point);
    } else {
        PosFromIndex(FSelection.End, point);
        if (CanProcessCaretAfterEOL() && FCaretBeyondEOL)
            point.X = LeftRefPoint() + (FCaretVirtualCol - FLeftColumn) * FCharWidth;
    }
    if (point.Y < 0 || point.Y >= Get_ClientHeight() || point.X < LeftRefPoint() || point.X > Get_ClientWidth())
        return;
    std::int32_t width = 2;
    if (!FInsertMode && (FSettings->Options & smoBlockOverwriteCursor)) {
        // As wide as the character under the caret.
        const char under = CharAt(FSelection.End);
        width = under && under != '\r' && !FFixedPitch
                    ? SpanWidth(&under, 1, 0, false)
                    : FCharWidth;
    }
    FCaretRect = TRect{point.X, point.Y, point.X + width, point.Y + FLineHeight};
    FCaretShown = true;
    if (!FCaretTimer) {
        FCaretTimer = std::make_unique<QTimer>();
        QObject::connect(FCaretTimer.get(), &QTimer::timeout, viewport(), [this]() { BlinkCaret(); });
    }
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && !FCaretTimer->isActive())
        FCaretTimer->start(flash / 2);
}

void TCustomSyntaxMemo::BlinkCaret()
{
    if (!hasFocus() || !FCaretShown) {
        FCaretTimer->stop();
        FCaretPhase = true;
        return;
    }
    FCaretPhase = !FCaretPhase;
    viewport()->update(QRect(FCaretRect.Left, FCaretRect.Top, FCaretRect.Right - FCaretRect.Left,
                             FCaretRect.Bottom - FCaretRect.Top));
}

void TCustomSyntaxMemo::PaintChanged()
{
    if (IsDestroying() || !FRedrawOn || FUpdateLocked || FPrinting)
        return;
    if (FFullRepaint) {
        viewport()->update();
        return;
    }
    const std::int32_t width = Get_ClientWidth();
    const std::int32_t height = Get_ClientHeight();
    // Records added or removed move every row below the first changed one.
    const bool shifted = FTextStore->GetNumLines() != FPaintedLines;
    std::int32_t y = 0;
    std::int32_t firstChanged = -1;
    for (TLine* line = TopLine(); line && y < height; line = line->Next, y += FLineHeight) {
        if (!(line->Flags & RowFlags))
            continue;
        if (firstChanged < 0)
            firstChanged = y;
        viewport()->update(QRect(0, y, width, FLineHeight));
    }
    if (shifted)
        viewport()->update(QRect(0, std::max(0, firstChanged), width, height));
    // The caret where it was, and where it goes; it shows at once there.
    const auto caretArea = [this]() {
        return QRect(FCaretRect.Left, FCaretRect.Top, FCaretRect.Right - FCaretRect.Left, FCaretRect.Bottom - FCaretRect.Top);
    };
    if (FCaretShown)
        viewport()->update(caretArea());
    UpdateCaret();
    FCaretPhase = true;
    if (FCaretShown)
        viewport()->update(caretArea());
}

void TCustomSyntaxMemo::DrawFocusLine(QPainter& painter)
{
    TPoint point;
    PosFromIndex(FSelection.End, point);
    if (point.Y < 0 || point.Y >= Get_ClientHeight())
        return;
    const TColor color = ColorToRGB(FSettings->Formats[0].DefaultBg ? clWindow : FSettings->Formats[0].Background) ^ 0xFFFFFF;
    painter.save();
    painter.setPen(ToQColor(color));
    const int left = LeftRefPoint();
    const int right = Get_ClientWidth() - 1;
    painter.drawLine(left, point.Y, right, point.Y);
    painter.drawLine(left, point.Y + FLineHeight - 1, right, point.Y + FLineHeight - 1);
    painter.restore();
}

void TCustomSyntaxMemo::DoSpellHighlight(QPainter& painter, const TRect& rect)
{
    const int clientWidth = Get_ClientWidth();
    if (rect.Left < 0 || rect.Left > clientWidth)
        return;
    const int right = std::min(rect.Right, clientWidth);
    painter.save();
    painter.setPen(QColor(255, 0, 0));
    int x = rect.Left;
    int y = rect.Bottom;
    bool down = false;
    while (x < right) {
        const int nx = x + 3;
        const int ny = down ? rect.Bottom : rect.Bottom - 2;
        painter.drawLine(x, y, nx, ny);
        x = nx;
        y = ny;
        down = !down;
    }
    painter.restore();
}
