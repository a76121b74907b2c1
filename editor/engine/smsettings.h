#pragma once
// How one language is shown and edited: the style entries that the lexer's
// style bytes index, the token-to-style map, named styles, options, margins,
// gutter, colours, font, tab stops, keyword tables, key map and the macro
// tables. One object per parser, shared and reference-counted by the
// editors attached to it; stored as one stream.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/engine/keymap.h"
#include "editor/engine/keywords.h"
#include "editor/engine/smbase.h"
#include "editor/engine/windowsystem.h"
#include "platform/ui/color.h"
#include "platform/rtl/stringlist.h"

enum TSyntaxMemoOption : std::uint32_t {
    smoLineNumbers = 1,
    smoSyntaxHighlight = 16,
    smoPrintWrap = 32,
    smoPrintLineNos = 64,
    smoPrintFilename = 128,
    smoPrintDate = 256,
    smoPrintPageNos = 512,
    smoWordWrap = 1024,
    smoAutoIndent = 2048,
    smoTabToColumn = 4096,
    smoWrapOverride = 8192,
    smoWordSelect = 16384,
    smoShowRMargin = 32768,
    smoShowGutter = 65536,
    smoShowWrapColumn = 131072,
    smoTitleAsFilename = 262144,
    smoProcessDroppedFiles = 524288,
    smoBlockOverwriteCursor = 1048576,
    smoShowWrapGlyph = 2097152,
    smoColumnTrack = 4194304,
    smoUseTAB = 8388608,
    smoSmartFill = 16777216,
    smoOLEDragSource = 33554432,
    smoShowAllChars = 67108864,
    smoCaretAfterEOL = 134217728,
};
constexpr std::uint32_t DefaultSyntaxMemoOptions = 67099632;

constexpr std::uint8_t DEFAULT_CHARSET = 1;

struct TFormatEntry {
    std::uint8_t FontStyle = 0;
    std::int32_t Foreground = 0;
    std::int32_t Background = clWhite;
    std::uint8_t DefaultFg = 0;
    std::uint8_t DefaultBg = 0;
    std::uint8_t ActiveSite = 0;
    std::int32_t InUse = 0;
    TSM_FontHandle FontHandle;
};

struct TEditableEntry {
    std::string Name; // at most 25 characters
    std::uint8_t Style = 0;
};

struct TKeywordDefinitions {
    TSet256 States;
    std::string CharSetText;
    std::uint8_t CaseSensitive = 0;
    TStringList Words; // objects: the token values
};

// The gutter's font, as the settings keep and store it.
struct TSM_FontSpec {
    std::string Name = "MS Sans Serif";
    std::int32_t Size = 8;
    std::uint8_t Charset = DEFAULT_CHARSET;
    std::int32_t Color = clWindowText;
    std::uint8_t Style = 0;
    bool operator==(const TSM_FontSpec&) const = default;
};

// An editor that uses the settings: asked to repaint when the gutter font
// changes.
class TSM_SettingsSite {
public:
    virtual ~TSM_SettingsSite() = default;
    virtual void Invalidate() = 0;
};

// The code templates and the auto-replace table are the template engine's
// classes, which it installs here; without them the settings keep each
// table's stream form unchanged.
enum class TSM_MacroTableKind { AutoReplace, CodeTemplates };
using TSM_MacroTableFactory = std::function<std::unique_ptr<TSM_Base>(TSM_MacroTableKind)>;

constexpr int MaxKeywordTables = 21;
constexpr std::int32_t NoStreamInProgress = 2147483647;

class TSM_Settings : public TSM_Base {
public:
    TSM_Settings();
    ~TSM_Settings() override;
    TSM_Settings(const TSM_Settings&) = delete;
    TSM_Settings& operator=(const TSM_Settings&) = delete;
    std::string ClassName() const override { return "TSM_Settings"; }

    static void SetMacroTableFactory(TSM_MacroTableFactory factory);

    void Reset();
    int AddRef(TSM_SettingsSite* site);
    int Release(TSM_SettingsSite* site);
    void RefreshResources();
    void FreeResources();
    void MakeResources();

    void SetFormatEntry(int index, const TFormatEntry& entry);
    TFormatEntry GetFormatEntry(int index) const;
    void SetMapEntry(int token, std::uint8_t style) { StyleMap[static_cast<std::uint8_t>(token)] = style; }
    std::uint8_t GetMapEntry(int token) const { return StyleMap[static_cast<std::uint8_t>(token)]; }
    // Index 1-50; others are ignored (an empty entry is read).
    void SetEditableEntry(int index, const TEditableEntry& entry);
    TEditableEntry GetEditableEntry(int index) const;
    void SetTabStop(int index, std::int32_t column);
    std::int32_t GetTabStop(int index) const;
    void SetTabStops(const TTabStops& value) { TabStops = value; }
    TTabStops GetTabStops() const { return TabStops; }
    bool GetHasActiveSites();

    // EKeywords "Ambigious key table state definition" or "Too many keyword
    // tables declared"; the earlier tables stay.
    void DefineKeywordTable(const TSet256& states, const std::string& charSetText, const TStrings& words,
                            bool caseSensitive);
    void InvalidateKeywordTrie();
    void SetGutterFont(const TSM_FontSpec& font);
    const TSM_FontSpec& GetGutterFont() const { return GutterFont; }
    void GutterFontChange();

    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

    std::string SampleText;
    std::string LanguageName;
    std::string WrapOverrideMarks;
    std::uint8_t Charset = DEFAULT_CHARSET;
    std::array<TEditableEntry, 50> EditStyles; // numbered 1-50
    std::uint32_t Options = DefaultSyntaxMemoOptions;
    std::int32_t DefaultTab = 4;
    std::int32_t MarginWidth = 2;
    std::int32_t RightMargin = 80;
    std::int32_t WrapColumn = 0;
    std::int32_t GutterWidth = 34;
    std::int32_t IndentStep = 1;
    std::int32_t MarginColor = clWhite;
    std::int32_t GutterColor = clBtnFace;
    std::int32_t SelTextColor = 0;
    std::int32_t SelBackColor = 0;
    TTabStops TabStops{};
    std::unique_ptr<TSM_Base> AutoReplace;
    std::unique_ptr<TSM_Base> CodeTemplates;
    std::unique_ptr<TKeyboardActionContoller> KeyMap;
    std::array<std::uint8_t, 256> StyleMap{};
    std::array<TFormatEntry, 256> Formats;
    std::string FontName;
    std::int32_t FontSize = 10;
    std::int32_t RefCount = 0;
    std::uint8_t MarginDefault = 0;
    std::uint8_t SelTextDefault = 0;
    std::uint8_t SelBackDefault = 0;
    std::uint8_t GutterDefault = 0;
    std::uint8_t SitesStale = 1;
    std::uint8_t HasSites = 0;
    std::uint8_t Printing = 0;
    // Empty until the first table is defined, then 21 slots.
    std::vector<std::unique_ptr<TKeywordDefinitions>> KeywordDefs;
    std::unique_ptr<TKeywords> Keywords;
    TSM_Glyphs Glyphs;
    struct TDrawData {
        std::int32_t First = 36;
        std::vector<char> Buffer1;
        std::vector<char> Buffer2;
        std::int32_t Capacity = 2048;
    } DrawData;
    std::vector<TSM_SettingsSite*> Sites;
    mutable std::int32_t StreamVersion = NoStreamInProgress;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TSM_Settings>(); }

private:
    void DeleteFontHandles();
    void FreeGlyphs();
    void WriteKeywordTables(TStream& stream) const;
    void ReadKeywordTables(TStream& stream);

    TSM_FontSpec GutterFont;
};
