#pragma once
// Line breakpoints of a document and its execution-point marker. Each is
// remembered as the character index where its line starts, so it follows
// the line as text is inserted and deleted above it; the editor paints them
// from the glyph and colours they give for a line.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/engine/smbase.h"

class TTextStore;
class TTextStoreEditor;
class TSM_Breakpoints;
class TSM_BreakpointData;

using TSM_BreakpointEvent = std::function<void(TObject* Sender, TSM_BreakpointData* BreakpointData)>;

enum TSM_BreakpointChangeReason : std::uint8_t { bpci_ENABLE = 1, bpci_CREATE = 2 };
using TSM_BreakpointChangeReasons = std::uint8_t;

class TSM_BreakpointData : public TObject {
public:
    TSM_BreakpointData(std::int32_t line, bool enabled, const std::string& userTextData, std::int32_t userIntData);
    // Tells OnFree, which takes the breakpoint out of its owner's list.
    ~TSM_BreakpointData() override;
    TSM_BreakpointData(const TSM_BreakpointData&) = delete;
    TSM_BreakpointData& operator=(const TSM_BreakpointData&) = delete;
    std::string ClassName() const override { return "TSM_BreakpointData"; }

    std::int32_t GetCurrentLine() const;
    bool GetEnabled() const { return Enabled != 0; }
    void SetEnabled(bool value);
    void SetOwner(TSM_Breakpoints* owner) { Owner = owner; }
    void SetUserIntData(std::int32_t value) { UserIntData = value; }
    void SetUserTextData(const std::string& value) { UserTextData = value; }
    void DoStateChange();

    std::int32_t CharOffset = 0;
    std::uint8_t Alive = 1;
    std::uint8_t Enabled = 0;
    std::int32_t UserIntData = 0;
    std::int32_t Line = 0;
    std::string UserTextData;
    TSM_Breakpoints* Owner = nullptr;
    TSM_BreakpointEvent OnFree;
    TSM_BreakpointEvent OnStateChange;
};

class TSM_Breakpoints : public TSM_Base {
public:
    // The document answers the line lookups of the editor that shows it.
    TSM_Breakpoints(const TTextStore* document, TTextStoreEditor* editControl);
    ~TSM_Breakpoints() override;
    TSM_Breakpoints(const TSM_Breakpoints&) = delete;
    TSM_Breakpoints& operator=(const TSM_Breakpoints&) = delete;
    std::string ClassName() const override { return "TSM_Breakpoints"; }

    TSM_BreakpointData* AddBreakpoint(std::unique_ptr<TSM_BreakpointData> breakpoint);
    TSM_BreakpointData* LocateBPAtCharOffset(std::int32_t index);
    bool BreakpointExistsAtLine(std::int32_t line, TSM_BreakpointData*& breakpoint);
    TSM_BreakpointData* EnableBreakpointAtLine(std::int32_t line);
    void DisableBreakpointAtLine(std::int32_t line);
    void RemoveBreakpointAtLine(std::int32_t line);
    virtual void TextChanged(std::int32_t position, std::int32_t delta);
    void BreakpointFree(TObject* sender, TSM_BreakpointData* breakpoint);
    void BreakpointChanged(TObject* sender, TSM_BreakpointData* breakpoint);
    virtual void DoBreakpointChange(TSM_BreakpointData* breakpoint);
    virtual bool PrepareLineDraw(std::int32_t lineStart, std::int32_t& glyph, std::int32_t& lineColor,
                                 std::int32_t& textColor);
    void InvalidateEditor();
    void SetEditControl(TTextStoreEditor* editControl) { EditControl = editControl; }
    TTextStoreEditor* GetEditControl() const { return EditControl; }

    void SetEnabledBreakpointGlyphIndex(std::int32_t value);
    void SetDisabledBreakpointGlyphIndex(std::int32_t value);
    void SetBreakpointEnabledTextColor(std::int32_t value);
    void SetBreakpointEnabledLineColor(std::int32_t value);
    void SetBreakpointDisabledTextColor(std::int32_t value);
    void SetBreakpointDisabledLineColor(std::int32_t value);

    // The editor's EM_LINEINDEX and EM_LINEFROMCHAR over the document.
    std::int32_t LineIndex(std::int32_t line) const;
    std::int32_t LineFromChar(std::int32_t index) const;
    const std::vector<TSM_BreakpointData*>& GetItems() const { return Items; }

    std::uint8_t Unsorted = 0;
    std::int32_t DisabledGlyphIndex = 12;
    std::int32_t EnabledGlyphIndex = 11;
    std::int32_t DisabledTextColor = 65535;
    std::int32_t DisabledLineColor = 32768;
    std::int32_t EnabledTextColor = 16777215;
    std::int32_t EnabledLineColor = 255;
    TSM_BreakpointEvent OnStateChange;
    TSM_BreakpointEvent OnFree;
    TSM_BreakpointChangeReasons ChangeReasons = 0;

protected:
    // The new start index of a line marker at offset after delta characters
    // changed at position; false when its line went.
    bool FollowText(std::int32_t& offset, std::int32_t position, std::int32_t delta) const;

    const TTextStore* Document = nullptr;
    TTextStoreEditor* EditControl = nullptr;
    std::vector<TSM_BreakpointData*> Items; // owned: each removes itself when freed

    void SetAndRepaint(std::int32_t& field, std::int32_t value);
};

class TSM_CodeBreak : public TSM_Breakpoints {
public:
    TSM_CodeBreak(const TTextStore* document, TTextStoreEditor* editControl);
    ~TSM_CodeBreak() override;
    std::string ClassName() const override { return "TSM_CodeBreak"; }

    void MoveCodeBreakLineTo(std::int32_t line);
    void ClearLastCodeBreakLine();
    bool GetEnabled() const { return Marker->GetEnabled(); }
    void SetEnabled(bool value);
    std::int32_t GetLineNumber() const;
    bool PrepareLineDraw(std::int32_t lineStart, std::int32_t& glyph, std::int32_t& lineColor,
                         std::int32_t& textColor) override;
    void TextChanged(std::int32_t position, std::int32_t delta) override;
    void SetCodeBreakGlyphIndex(std::int32_t value);
    void SetCodeBreakTextColor(std::int32_t value);
    void SetCodeBreakLineColor(std::int32_t value);
    const TSM_BreakpointData& GetMarker() const { return *Marker; }

    std::int32_t CodeBreakGlyphIndex = 12;
    std::int32_t CodeBreakTextColor = 16777215;
    std::int32_t CodeBreakLineColor = 8388608;

private:
    std::unique_ptr<TSM_BreakpointData> Marker;
};
