#pragma once
// The one renderer of the editor control: the rows of the screen, and the
// rows of printed and previewed pages.
#include <QFont>
#include <QFontMetrics>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/control/syntaxmemo.h"

class TMemoRenderer {
public:
    TMemoRenderer(TCustomSyntaxMemo& memo, TRenderData& data);
    void RenderScreen();
    void RenderPrinted();

private:
    struct TColors {
        TColor Fg;
        TColor Bg;
    };
    struct TLineState {
        const TLine* Line = nullptr;
        std::int32_t Index = 0;
        bool Breakpoint = false;
        TColor BpText = 0;
        TColor BpBack = 0;
        std::int32_t BpGlyph = -1;
    };

    // Colours and fonts.
    std::uint8_t EntryOf(std::uint8_t styleByte, bool styled) const;
    TColor StyleFg(std::uint8_t entry) const;
    TColor StyleBg(std::uint8_t entry) const;
    TColors RunColors(const TLineState& state, std::uint8_t entry, bool selected) const;
    const QFont& FontOf(std::uint8_t entry) const;
    const QFont& RunFont(std::uint8_t entry);
    void UseFont(const QFont& font);
    void UsePen(TColor color);

    // Drawing one row.
    std::int32_t DrawRun(const TLineState& state, std::int32_t x, std::int32_t y, const char* text, std::int32_t n,
                         std::uint8_t entry, bool selected);
    std::int32_t DrawColumns(const TLineState& state, const TSM_ExpandedLine& e, std::int32_t from, std::int32_t to,
                             std::int32_t x, std::int32_t y, bool selected);
    void Fill(std::int32_t left, std::int32_t y, std::int32_t right, TColor color);
    std::int32_t ColumnX(std::int32_t column) const;
    void DrawLineText(const TLineState& state, std::int32_t y);
    void DrawShownChars(const TLineState& state, const TSM_ExpandedLine& e, std::int32_t y, std::int32_t last);
    void DrawMarks(const TLineState& state, const TSM_ExpandedLine& e, std::int32_t y);
    void DrawMarginLines(std::int32_t y, bool overText);
    void DrawGutter(const TLineState& state, std::int32_t y, std::int32_t logicalNo);
    void DrawXorGlyph(const QImage& glyph, std::int32_t x, std::int32_t y, std::int32_t width, TColor background,
                      const QString& printed);
    void PrepareBreakpoint(TLineState& state) const;

    // Printing.
    void MakePrintMetrics();
    std::int32_t HeaderFooter(bool draw, std::int32_t& bottom, std::int32_t& left, std::int32_t& right);
    std::vector<std::int32_t> PrintRows(const TLine* line) const;
    void PrintLineNumber(std::int32_t number, std::int32_t y);

    TCustomSyntaxMemo& M;
    TSM_Settings& S;
    TRenderData& D;
    QPainter& P;
    bool Printing;
    bool Highlight;
    bool RasterDevice;
    bool ShowSelection = false;
    TChRange Range;
    std::int32_t CharWidth;
    std::int32_t LineHeight;
    std::int32_t Ascent;
    bool Fixed;
    std::int32_t TextStart;
    std::int32_t Right;
    std::int32_t Bottom;
    std::int32_t LeftColumn;
    QFont BaseFont;
    const QFont* CurrentFont = nullptr;
    // The style fonts spaced to whole columns, by the font they space.
    std::map<const QFont*, QFont> ColumnFonts;
    TColor CurrentPen = -1;
    bool Transparent = false;
};
