#include "editor/engine/breakpoints.h"

#include <algorithm>

#include "editor/engine/textstore.h"

// --- One breakpoint -------------------------------------------------------

TSM_BreakpointData::TSM_BreakpointData(std::int32_t line, bool enabled, const std::string& userTextData,
                                       std::int32_t userIntData)
    : Enabled(enabled ? 1 : 0), UserIntData(userIntData), Line(line), UserTextData(userTextData)
{
}

TSM_BreakpointData::~TSM_BreakpointData()
{
    Alive = 0;
    if (OnFree)
        OnFree(this, this);
}

std::int32_t TSM_BreakpointData::GetCurrentLine() const
{
    if (!Owner || !Owner->GetEditControl())
        return 0;
    return Owner->LineFromChar(CharOffset);
}

void TSM_BreakpointData::SetEnabled(bool value)
{
    if (GetEnabled() == value)
        return;
    Enabled = value ? 1 : 0;
    if (!Owner)
        return;
    Owner->InvalidateEditor();
    Owner->ChangeReasons = bpci_ENABLE;
    DoStateChange();
}

void TSM_BreakpointData::DoStateChange()
{
    if (OnStateChange)
        OnStateChange(this, this);
}

// --- The list -------------------------------------------------------------

TSM_Breakpoints::TSM_Breakpoints(const TTextStore* document, TTextStoreEditor* editControl)
    : Document(document), EditControl(editControl)
{
}

TSM_Breakpoints::~TSM_Breakpoints()
{
    while (!Items.empty())
        delete Items.back(); // removes itself through BreakpointFree
}

std::int32_t TSM_Breakpoints::LineIndex(std::int32_t line) const
{
    if (!Document || line <= 0)
        return 0;
    if (line >= Document->GetNumLines())
        return Document->GetNumChars();
    return Document->StartOfLine(Document->LineFromIndex(line));
}

std::int32_t TSM_Breakpoints::LineFromChar(std::int32_t index) const
{
    if (!Document || !Document->GetBuffer())
        return 0;
    const TLine* last = Document->GetLastLine();
    if (index >= Document->GetNumChars() && last->EndsWithCR())
        return Document->GetNumLines(); // the empty line after the final break
    std::int32_t number = 0;
    Document->LineFromPos(std::max(0, index), nullptr, &number);
    return number;
}

void TSM_Breakpoints::InvalidateEditor()
{
    if (EditControl)
        EditControl->PaintEditor();
}

TSM_BreakpointData* TSM_Breakpoints::AddBreakpoint(std::unique_ptr<TSM_BreakpointData> owned)
{
    if (!owned)
        return nullptr;
    TSM_BreakpointData* old = nullptr;
    if (EditControl)
        BreakpointExistsAtLine(owned->Line, old);
    else
        for (TSM_BreakpointData* b : Items)
            if (b->Line == owned->Line)
                old = b;
    delete old; // leaves the list through BreakpointFree

    TSM_BreakpointData* bp = owned.release(); // the list owns it from here
    bp->OnFree = [this](TObject* sender, TSM_BreakpointData* b) { BreakpointFree(sender, b); };
    bp->OnStateChange = [this](TObject* sender, TSM_BreakpointData* b) { BreakpointChanged(sender, b); };
    bp->Owner = this;
    bp->CharOffset = EditControl ? LineIndex(bp->Line) : 0;
    Items.push_back(bp);
    Unsorted = 1;
    ChangeReasons = bpci_CREATE;
    DoBreakpointChange(bp);
    InvalidateEditor();
    return bp;
}

TSM_BreakpointData* TSM_Breakpoints::LocateBPAtCharOffset(std::int32_t index)
{
    if (Unsorted) {
        std::stable_sort(Items.begin(), Items.end(),
                         [](const TSM_BreakpointData* a, const TSM_BreakpointData* b) { return a->CharOffset < b->CharOffset; });
        Unsorted = 0;
    }
    const auto it = std::lower_bound(Items.begin(), Items.end(), index,
                                     [](const TSM_BreakpointData* b, std::int32_t i) { return b->CharOffset < i; });
    return (it != Items.end() && (*it)->CharOffset == index) ? *it : nullptr;
}

bool TSM_Breakpoints::BreakpointExistsAtLine(std::int32_t line, TSM_BreakpointData*& breakpoint)
{
    breakpoint = nullptr;
    if (!EditControl)
        return false;
    breakpoint = LocateBPAtCharOffset(LineIndex(line));
    return breakpoint != nullptr;
}

TSM_BreakpointData* TSM_Breakpoints::EnableBreakpointAtLine(std::int32_t line)
{
    TSM_BreakpointData* bp = nullptr;
    if (BreakpointExistsAtLine(line, bp)) {
        bp->SetEnabled(true);
        return bp;
    }
    return AddBreakpoint(std::make_unique<TSM_BreakpointData>(line, true, std::string(), 0));
}

void TSM_Breakpoints::DisableBreakpointAtLine(std::int32_t line)
{
    TSM_BreakpointData* bp = nullptr;
    if (BreakpointExistsAtLine(line, bp)) {
        bp->SetEnabled(false);
        InvalidateEditor();
    }
}

void TSM_Breakpoints::RemoveBreakpointAtLine(std::int32_t line)
{
    TSM_BreakpointData* bp = nullptr;
    if (BreakpointExistsAtLine(line, bp))
        delete bp;
}

bool TSM_Breakpoints::FollowText(std::int32_t& offset, std::int32_t position, std::int32_t delta) const
{
    if (offset < position || delta == 0)
        return true;
    if (delta > 0) {
        if (offset > position || !Document) {
            offset += delta;
            return true;
        }
        // Text typed at the very start of the line: the marker stays on the
        // line that now holds the line's old first character.
        const std::int32_t moved = offset + delta;
        std::int32_t start = moved;
        const TLine* last = Document->GetLastLine();
        if (moved < Document->GetNumChars() || (last && !last->EndsWithCR()))
            Document->LineFromPos(moved, &start);
        offset = std::min(start, moved);
        return true;
    }
    std::int32_t len = 0;
    if (Document && offset < Document->GetNumChars()) {
        const TLine* line = Document->LineFromPos(offset);
        len = line ? line->Len - 1 : 0;
    }
    if (offset + len < position - delta)
        return false;
    if (offset == position)
        return true;
    if (offset < position - delta && Document) {
        // Its line start was deleted: it goes to the line that took in the
        // rest of its text, never before the text or onto no line start.
        std::int32_t start = 0;
        Document->LineFromPos(position, &start);
        offset = start;
        return true;
    }
    offset += delta;
    return true;
}

void TSM_Breakpoints::TextChanged(std::int32_t position, std::int32_t delta)
{
    std::vector<TSM_BreakpointData*> doomed;
    for (TSM_BreakpointData* b : Items)
        if (!FollowText(b->CharOffset, position, delta))
            doomed.push_back(b);
    if (delta != 0)
        Unsorted = 1;
    for (TSM_BreakpointData* b : doomed)
        delete b;
}

void TSM_Breakpoints::BreakpointFree(TObject*, TSM_BreakpointData* breakpoint)
{
    if (OnFree)
        OnFree(this, breakpoint);
    Items.erase(std::remove(Items.begin(), Items.end(), breakpoint), Items.end());
    InvalidateEditor();
}

void TSM_Breakpoints::BreakpointChanged(TObject*, TSM_BreakpointData* breakpoint) { DoBreakpointChange(breakpoint); }

void TSM_Breakpoints::DoBreakpointChange(TSM_BreakpointData* breakpoint)
{
    if (OnStateChange)
        OnStateChange(this, breakpoint);
    ChangeReasons = 0;
}

bool TSM_Breakpoints::PrepareLineDraw(std::int32_t lineStart, std::int32_t& glyph, std::int32_t& lineColor,
                                      std::int32_t& textColor)
{
    const TSM_BreakpointData* bp = LocateBPAtCharOffset(lineStart);
    if (!bp)
        return false;
    glyph = bp->GetEnabled() ? EnabledGlyphIndex : DisabledGlyphIndex;
    lineColor = bp->GetEnabled() ? EnabledLineColor : DisabledLineColor;
    textColor = bp->GetEnabled() ? EnabledTextColor : DisabledTextColor;
    return true;
}

void TSM_Breakpoints::SetAndRepaint(std::int32_t& field, std::int32_t value)
{
    if (field == value)
        return;
    field = value;
    InvalidateEditor();
}

void TSM_Breakpoints::SetEnabledBreakpointGlyphIndex(std::int32_t value) { SetAndRepaint(EnabledGlyphIndex, value); }
void TSM_Breakpoints::SetDisabledBreakpointGlyphIndex(std::int32_t value) { SetAndRepaint(DisabledGlyphIndex, value); }
void TSM_Breakpoints::SetBreakpointEnabledTextColor(std::int32_t value) { SetAndRepaint(EnabledTextColor, value); }
void TSM_Breakpoints::SetBreakpointEnabledLineColor(std::int32_t value) { SetAndRepaint(EnabledLineColor, value); }
void TSM_Breakpoints::SetBreakpointDisabledTextColor(std::int32_t value) { SetAndRepaint(DisabledTextColor, value); }
void TSM_Breakpoints::SetBreakpointDisabledLineColor(std::int32_t value) { SetAndRepaint(DisabledLineColor, value); }

// --- The execution point --------------------------------------------------

TSM_CodeBreak::TSM_CodeBreak(const TTextStore* document, TTextStoreEditor* editControl)
    : TSM_Breakpoints(document, editControl), Marker(std::make_unique<TSM_BreakpointData>(0, false, std::string(), 0))
{
}

TSM_CodeBreak::~TSM_CodeBreak() = default;

void TSM_CodeBreak::MoveCodeBreakLineTo(std::int32_t line)
{
    Marker->CharOffset = LineIndex(line);
    Marker->SetEnabled(true);
    InvalidateEditor();
}

void TSM_CodeBreak::ClearLastCodeBreakLine()
{
    Marker->SetEnabled(false);
    InvalidateEditor();
}

void TSM_CodeBreak::SetEnabled(bool value)
{
    if (Marker->GetEnabled() == value)
        return;
    Marker->SetEnabled(value);
    InvalidateEditor();
}

std::int32_t TSM_CodeBreak::GetLineNumber() const { return LineFromChar(Marker->CharOffset); }

bool TSM_CodeBreak::PrepareLineDraw(std::int32_t lineStart, std::int32_t& glyph, std::int32_t& lineColor,
                                    std::int32_t& textColor)
{
    if (!Marker->GetEnabled() || Marker->CharOffset != lineStart)
        return false;
    glyph = CodeBreakGlyphIndex;
    lineColor = CodeBreakLineColor;
    textColor = CodeBreakTextColor;
    return true;
}

void TSM_CodeBreak::TextChanged(std::int32_t position, std::int32_t delta)
{
    if (Marker->GetEnabled() && !FollowText(Marker->CharOffset, position, delta))
        Marker->SetEnabled(false);
}

void TSM_CodeBreak::SetCodeBreakGlyphIndex(std::int32_t value) { SetAndRepaint(CodeBreakGlyphIndex, value); }
void TSM_CodeBreak::SetCodeBreakTextColor(std::int32_t value) { SetAndRepaint(CodeBreakTextColor, value); }
void TSM_CodeBreak::SetCodeBreakLineColor(std::int32_t value) { SetAndRepaint(CodeBreakLineColor, value); }
