#pragma once
// The editor's caret in 1-based rows and columns. A row is a record of the
// text store; an offset column counts characters in the record, a visible
// column display columns after tab expansion. The editor control serves it
// through TSM_CaretSite.
#include <cstdint>

#include "editor/engine/smbase.h"
#include "platform/ui/rect.h"

struct TLine;
class TTextStore;

// What the caret control asks of the editor it serves.
class TSM_CaretSite {
public:
    virtual ~TSM_CaretSite() = default;
    virtual const TTextStore& GetStore() const = 0;
    virtual TChRange GetSelection() const = 0;
    // SMM_SELECTION with WParam 1: the range becomes the selection.
    virtual void SetSelection(const TChRange& range) = 0;
    // SMM_TOPLINE and SMM_LEFTCOLUMN: 0-based.
    virtual std::int32_t GetTopLineNo() const = 0;
    virtual void SetTopLineNo(std::int32_t line) = 0;
    virtual std::int32_t GetLeftColumn() const = 0;
    virtual void SetLeftColumn(std::int32_t column) = 0;
    virtual bool GetCaretBeyondEOL() const = 0;
    virtual void SetCaretBeyondEOL(bool value) = 0;
    virtual std::int32_t GetCaretVirtualCol() const = 0;
    virtual void SetCaretVirtualCol(std::int32_t column) = 0;
    virtual bool CanProcessCaretAfterEOL() const = 0;
    // Display column of a character offset in a record, and back.
    virtual std::int32_t ColumnOfOffset(const TLine* line, std::int32_t offset) const = 0;
    virtual std::int32_t OffsetOfColumn(const TLine* line, std::int32_t column) const = 0;
    virtual void Invalidate() = 0;
};

class TSM_CaretControl : public TObject {
public:
    explicit TSM_CaretControl(TSM_CaretSite* memo) : Memo(memo) {}
    std::string ClassName() const override { return "TSM_CaretControl"; }

    std::int32_t GetVisibleRow() const;
    std::int32_t GetOffsetColumn() const;
    std::int32_t GetVisibleColumn() const;
    TPoint GetOffsetLocation() const { return {GetOffsetColumn(), GetVisibleRow()}; }
    TPoint GetVisibleLocation() const { return {GetVisibleColumn(), GetVisibleRow()}; }
    std::int32_t GetTopLine() const { return Memo->GetTopLineNo() + 1; }
    std::int32_t GetLeftIndent() const { return Memo->GetLeftColumn() + 1; }
    bool GetCaretAfterEOL() const { return Memo->GetCaretBeyondEOL(); }

    void SetOffsetColumn(std::int32_t column);
    void SetOffsetLocation(TPoint point);
    void SetVisibleColumn(std::int32_t column);
    void SetVisibleRow(std::int32_t row);
    // Moves the caret to the row and visible column; a column beyond the
    // line's end is kept as the caret-beyond-line-end state where allowed.
    void SetVisibleLocation(TPoint point);
    void SetTopLine(std::int32_t line);
    void SetLeftIndent(std::int32_t column);
    void SetCaretAfterEOL(bool value) { Memo->SetCaretBeyondEOL(value); }
    // Whether the row's record continues the logical line of the one above.
    bool IsLineWrapped(std::int32_t row) const;

    std::int32_t GetByteOffsetFromCharOffset(std::int32_t n) const { return n; }
    std::int32_t GetCharOffsetFromByteOffset(std::int32_t n) const { return n; }
    // Characters covered by that many bytes of text handed out with CR LF
    // line ends, from character index start.
    std::int32_t CharDistanceFromByteDistance(std::int32_t start, std::int32_t bytes) const;

    TSM_CaretSite* GetMemo() const { return Memo; }

private:
    struct TCaretInfo {
        const TLine* Line = nullptr; // nil on the empty line after a final break
        std::int32_t Number = 0;
        std::int32_t Start = 0;
        std::int32_t Offset = 0;
    };
    TCaretInfo Caret() const;
    const TLine* Row(std::int32_t row) const;
    void PlaceCaret(std::int32_t row, std::int32_t column);

    TSM_CaretSite* Memo = nullptr;
};
