// The editor's appearance properties, which mostly live in the shared
// settings, its six parser slots and the font metrics every pixel
// computation needs.
#include <QFontMetrics>
#include <cmath>

#include "editor/control/syntaxmemo.h"
#include "editor/engine/tabcolumns.h"
#include "platform/ui/dialogs.h"
#include "platform/win/messages.h"

void TCustomSyntaxMemo::ShowChangesInUI(bool refresh, bool relex)
{
    if (refresh)
        FSettings->RefreshResources();
    TSM_FlagGuard relexing(FRelexOnRefresh, relex);
    if (auto* parser = dynamic_cast<TSyntaxMemoParser*>(GetCurrentParser()))
        parser->UpdateEditors();
    else
        Perform(SMM_REFRESHSTYLES, 0, 0);
}

void TCustomSyntaxMemo::Notify() { ShowChangesInUI(false, false); }

void TCustomSyntaxMemo::RegisterFormats() { FSettings->RefreshResources(); }

// ---- setters of the settings' fields ----

void TCustomSyntaxMemo::SetEdGutter(std::int32_t value)
{
    SyncClientSize();
    if (FClientWidth == 0 || value < 0 || (value >= 1 && value <= 33))
        return;
    // The class library rounds halves to even.
    if (std::nearbyint(value * 100.0 / FClientWidth) > 20 || value == FSettings->GutterWidth)
        return;
    FSettings->GutterWidth = value;
    FFullRepaint = true;
    ShowChangesInUI(false, false);
}

void TCustomSyntaxMemo::SetGutterColor(TColor value)
{
    if (value == FSettings->GutterColor)
        return;
    FSettings->GutterColor = value;
    FFullRepaint = true;
    ShowChangesInUI(false, false);
}

void TCustomSyntaxMemo::SetGutterFont(const TSM_FontSpec& value)
{
    FSettings->SetGutterFont(value);
    Invalidate();
}

// A default text colour set by the program is the one shown: the flag that
// would take the system's window-text colour instead is cleared.
void TCustomSyntaxMemo::Setdef_TextColor(TColor value)
{
    TFormatEntry entry = FSettings->GetFormatEntry(0);
    if (value == entry.Foreground)
        return;
    entry.Foreground = value;
    entry.DefaultFg = 0;
    FSettings->SetFormatEntry(0, entry);
    FChangeReasons |= crStyles;
    ShowChangesInUI(false, false);
}

void TCustomSyntaxMemo::Setdef_FontStyle(TFontStyles value)
{
    TFormatEntry entry = FSettings->GetFormatEntry(0);
    if (value == entry.FontStyle)
        return;
    entry.FontStyle = static_cast<std::uint8_t>(value);
    FSettings->SetFormatEntry(0, entry);
    ShowChangesInUI(false, false);
}

void TCustomSyntaxMemo::Setdef_BackColor(TColor value)
{
    TFormatEntry entry = FSettings->GetFormatEntry(0);
    if (value == entry.Background)
        return;
    entry.Background = value;
    entry.DefaultBg = 0;
    FSettings->SetFormatEntry(0, entry);
    ShowChangesInUI(false, false);
}

void TCustomSyntaxMemo::SetSelTextColor(TColor value)
{
    if (value == FSettings->SelTextColor)
        return;
    FSettings->SelTextColor = value;
    Notify();
}

void TCustomSyntaxMemo::SetSelTextBack(TColor value)
{
    if (value == FSettings->SelBackColor)
        return;
    FSettings->SelBackColor = value;
    Notify();
}

void TCustomSyntaxMemo::SetMarginColor(TColor value)
{
    if (value == FSettings->MarginColor)
        return;
    FSettings->MarginColor = value;
    Notify();
}

void TCustomSyntaxMemo::SetMargin(std::int32_t value)
{
    if (value == FSettings->MarginWidth || value > FCharWidth)
        return;
    FSettings->MarginWidth = value;
    Notify();
}

void TCustomSyntaxMemo::SetRightMargin(std::int32_t value)
{
    if (value == FSettings->RightMargin)
        return;
    FSettings->RightMargin = value;
    FFullRepaint = true;
    ShowChangesInUI(false, false);
}

void TCustomSyntaxMemo::SetIndentStep(std::int32_t value)
{
    if (value < 1 || value > 19)
        return;
    FSettings->IndentStep = value;
}

void TCustomSyntaxMemo::SetDefTabStop(std::int32_t value)
{
    if (value <= 0)
        throw ESyntaxMemo(SMMemoStr(SM_DEFAULT_TAB));
    FSettings->DefaultTab = value;
    Notify();
}

std::string TCustomSyntaxMemo::GetTabColumns() const { return TabColumnsAsText(FSettings->GetTabStops()); }

void TCustomSyntaxMemo::SetTabColumns(const std::string& value)
{
    TTabStops stops = FSettings->GetTabStops();
    TextToTabColumns(value, stops);
    FSettings->SetTabStops(stops);
    Notify();
}

void TCustomSyntaxMemo::SetOptions(TSyntaxMemoOptions value)
{
    Perform(SMM_OPTIONS, SMM_SET, static_cast<LPARAM>(value & SyntaxMemoOptionBits));
    UpdateScrollBars();
}

void TCustomSyntaxMemo::SetWordWrap(bool value)
{
    if (value == GetWordWrap())
        return;
    const std::uint32_t word = value ? (FSettings->Options | smoWordWrap) : (FSettings->Options & ~std::uint32_t{smoWordWrap});
    Perform(SMM_OPTIONS, SMM_SET, static_cast<LPARAM>(word));
}

void TCustomSyntaxMemo::SetWrapAtColumn(std::int32_t value)
{
    if (!GetWordWrap()) {
        FSettings->WrapColumn = value;
        return;
    }
    if (value == FSettings->WrapColumn)
        return;
    FSettings->WrapColumn = value;
    UpdateFormat(nullptr, nullptr);
    CaretInView(FSelection.End);
    FChangeReasons |= crOptions;
    DoChange();
    Invalidate();
}

void TCustomSyntaxMemo::SetWrapOverride(const std::string& value)
{
    if (value == FSettings->WrapOverrideMarks)
        return;
    FSettings->WrapOverrideMarks = value;
    if (!GetWordWrap())
        return;
    UpdateFormat(nullptr, nullptr);
    FChangeReasons |= crOptions;
    DoChange();
    Invalidate();
}

// ---- the control's own fields ----

void TCustomSyntaxMemo::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    RecreateWnd();
}

void TCustomSyntaxMemo::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    RecreateWnd();
}

void TCustomSyntaxMemo::SetCtl3D(bool value)
{
    if (value == FCtl3D)
        return;
    FCtl3D = value;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TCustomSyntaxMemo::SetShowFocusLine(bool value)
{
    if (value == FShowFocusLine)
        return;
    FShowFocusLine = value;
    Invalidate();
}

void TCustomSyntaxMemo::SetFlatScrollBars(bool value)
{
    if (!TSM_FlatSBAvailable() || value == FFlatScrollBars)
        return;
    FFlatScrollBars = value;
    RecreateWnd();
}

void TCustomSyntaxMemo::SetFlatScrollStyle(TFlatScrollBarStyle value)
{
    if (!TSM_FlatSBAvailable() || value == FFlatScrollBarStyle)
        return;
    FFlatScrollBarStyle = value;
    if (FFlatScrollBars)
        RecreateWnd();
}

void TCustomSyntaxMemo::SetMapEntry(int tokenValue, std::uint8_t style)
{
    if (FSettings->GetMapEntry(tokenValue) != style)
        FSettings->SetMapEntry(tokenValue, style);
}

void TCustomSyntaxMemo::SetAutoReplace(const TSM_Base* value)
{
    if (FSettings->AutoReplace && value)
        FSettings->AutoReplace->Assign(value);
}

void TCustomSyntaxMemo::SetTemplates(const TSM_Base* value)
{
    if (FSettings->CodeTemplates && value)
        FSettings->CodeTemplates->Assign(value);
}

void TCustomSyntaxMemo::SetUserGlyphs(const TSM_ImageList& value)
{
    FUserGlyphs.Assign(value);
    Invalidate();
}

void TCustomSyntaxMemo::SetMarkDrawHook(TMarkDrawHook hook)
{
    FMarkDrawHook = std::move(hook);
    Invalidate();
}

// ---- line glyphs and colours ----

// Line 0 is the first line as well; lines past the text are the last one.
TLine* TCustomSyntaxMemo::LineForGlyphs(std::int32_t line) const
{
    const std::int32_t count = FTextStore->GetNumLines();
    if (count == 0)
        return nullptr;
    return FTextStore->LineFromIndex(std::clamp(line - 1, 0, count - 1));
}

std::uint16_t TCustomSyntaxMemo::GetLineGlyph(std::int32_t line) const
{
    const TLine* record = LineForGlyphs(line);
    return record ? record->Glyphs : 0;
}

void TCustomSyntaxMemo::SetLineGlyph(std::int32_t line, std::uint16_t value)
{
    TLine* record = LineForGlyphs(line);
    if (!record)
        return;
    record->Glyphs = value;
    record->Flags |= lfRepaint;
    Invalidate();
}

void TCustomSyntaxMemo::AddLineGlyph(int glyph, std::int32_t line)
{
    if (glyph < 1 || glyph > 16)
        return;
    SetLineGlyph(line, static_cast<std::uint16_t>(GetLineGlyph(line) | (1u << (glyph - 1))));
}

void TCustomSyntaxMemo::RemoveLineGlyph(int glyph, std::int32_t line)
{
    if (glyph < 1 || glyph > 16)
        return;
    SetLineGlyph(line, static_cast<std::uint16_t>(GetLineGlyph(line) & ~(1u << (glyph - 1))));
}

bool TCustomSyntaxMemo::LineHasGlyph(int glyph, std::int32_t line) const
{
    if (glyph < 1 || glyph > 16)
        return false;
    return (GetLineGlyph(line) >> (glyph - 1)) & 1u;
}

std::int32_t TCustomSyntaxMemo::GetLineColor(std::int32_t line) const
{
    const TLine* record = LineForGlyphs(line);
    return record ? record->LineColor : -1;
}

void TCustomSyntaxMemo::SetLineColor(std::int32_t line, std::int32_t color)
{
    TLine* record = LineForGlyphs(line);
    if (!record)
        return;
    record->LineColor = color;
    record->Flags |= lfRepaint;
    Invalidate();
}

std::int32_t TCustomSyntaxMemo::GetLineTextColor(std::int32_t line) const
{
    const TLine* record = LineForGlyphs(line);
    return record ? record->LineTextColor : -1;
}

void TCustomSyntaxMemo::SetLineTextColor(std::int32_t line, std::int32_t color)
{
    TLine* record = LineForGlyphs(line);
    if (!record)
        return;
    record->LineTextColor = color;
    record->Flags |= lfRepaint;
    Invalidate();
}

void TCustomSyntaxMemo::ModifyProperties()
{
    auto* parser = dynamic_cast<TSyntaxMemoParser*>(GetCurrentParser());
    if (!parser) {
        MessageDlg(SMMemoStr(SM_NO_ACTIVE_PARSER), mtInformation, mbOK);
        return;
    }
    TSM_Settings& settings = *FSettings;
    settings.AddRef(this);
    parser->DetachEditor(this);
    bool accepted = false;
    try {
        accepted = parser->ModifySelectedProperties(VisiblePropEdPages);
    } catch (...) {
        parser->AttachEditor(this);
        settings.Release(this);
        throw;
    }
    parser->AttachEditor(this);
    settings.Release(this);
    if (accepted) {
        FRewrapPending = ((FSettings->Options ^ FOptionsCopy) & smoWordWrap) != 0 || FSettings->WrapColumn != FWrapColumnCopy;
        ShowChangesInUI(true, false);
    }
    FOptionsCopy = FSettings->Options;
    FWrapColumnCopy = FSettings->WrapColumn;
}

// ---- parser slots ----

TCustomSyntaxMemoParser* TCustomSyntaxMemo::GetParser(int slot) const
{
    if (slot < 1 || slot > 6)
        return nullptr;
    return FParsers[static_cast<size_t>(slot - 1)];
}

TCustomSyntaxMemoParser* TCustomSyntaxMemo::GetCurrentParser() const { return GetParser(FActiveParser); }

void GetCurrentStyles(TCustomSyntaxMemo& editor)
{
    if (auto* parser = dynamic_cast<TSyntaxMemoParser*>(editor.GetCurrentParser()))
        parser->StylesFromRegistry(true, std::string());
}

void TCustomSyntaxMemo::SetActiveParser(int slot)
{
    if (slot < 1 || slot > 6)
        throw ESyntaxMemo(SMMemoStr(SM_PARSER_INDEX));
    FActiveParser = slot;
    InstallNewParser(slot, GetParser(slot));
}

void TCustomSyntaxMemo::InstallNewParser(int slot, TCustomSyntaxMemoParser* parser)
{
    if (slot >= 1 && slot <= 6) {
        TCustomSyntaxMemoParser*& held = FParsers[static_cast<size_t>(slot - 1)];
        if (parser != held) {
            if (auto* old = dynamic_cast<TSyntaxMemoParser*>(held))
                old->DetachEditor(this);
            held = parser;
        }
    }
    auto* full = dynamic_cast<TSyntaxMemoParser*>(parser);
    if (parser) {
        if (parser->GetComponentState() & (csLoading | csReading))
            return;
        if (full)
            full->AttachEditor(this);
    }
    if (slot != FActiveParser)
        return;
    FSettings->Release(this);
    FSettings = full && full->Settings ? full->Settings.get() : FOwnSettings.get();
    if (GetComponentState() & (csLoading | csReading | csDestroying))
        return;
    FSettings->AddRef(this);
    if (hasFocus())
        SetUI();
    FRewrapPending = ((FSettings->Options ^ FOptionsCopy) & smoWordWrap) != 0 || FSettings->WrapColumn != FWrapColumnCopy;
    FOptionsCopy = FSettings->Options;
    FWrapColumnCopy = FSettings->WrapColumn;
    Perform(SMM_REFRESHSTYLES, 0, 0);
}

void TCustomSyntaxMemo::ReapplyActiveParser() { InstallNewParser(FActiveParser, GetCurrentParser()); }

void TCustomSyntaxMemo::ParserDestroyed(TSyntaxMemoParser* parser)
{
    for (size_t i = 0; i < FParsers.size(); ++i) {
        if (FParsers[i] != parser)
            continue;
        FParsers[i] = nullptr;
        InstallNewParser(static_cast<int>(i) + 1, nullptr);
        return;
    }
}

TStringList& TCustomSyntaxMemo::GetLanguageNames()
{
    FLanguageNames.Clear();
    for (TCustomSyntaxMemoParser* slot : FParsers)
        if (auto* parser = dynamic_cast<TSyntaxMemoParser*>(slot); parser && parser->Settings)
            FLanguageNames.Add(parser->Settings->LanguageName);
    return FLanguageNames;
}

// ---- font metrics ----

void TCustomSyntaxMemo::FontChanged()
{
    const QFont plain = font();
    if (parentWidget()) {
        QFont boldItalic = plain;
        boldItalic.setBold(true);
        boldItalic.setItalic(true);
        const QFontMetrics metrics(boldItalic, viewport());
        FLHExtra = std::max(0, metrics.leading()) + 1;
        FFontHeight = metrics.height();
        FCharWidth = metrics.averageCharWidth();
        if (FCharWidth <= 0)
            FCharWidth = 7;
        if (FFontHeight <= 0)
            FFontHeight = 17;
        FFixedPitch = metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
        if (FFixedPitch) {
            const QFontMetrics normal(plain, viewport());
            FCellWidth = normal.horizontalAdvance(QLatin1Char('W'));
            FCharWidth = normal.averageCharWidth() > 0 ? normal.averageCharWidth() : FCharWidth;
        } else {
            FCellWidth = 8;
        }
    } else {
        FCharWidth = 7;
        FFontHeight = 17;
        FFixedPitch = false;
        FLHExtra = 0;
    }
    FLineHeight = FFontHeight + FLHExtra;
    FVisibleCols = std::max(0, (FClientWidth - LeftRefPoint()) / FCharWidth);
    FVisibleRows = std::max(0, FClientHeight / FLineHeight);
    FCellWidths.reset();
    if (FFixedPitch)
        FCellWidths = std::make_unique<std::vector<std::int32_t>>(301, FCellWidth);

    const bool firstCall = !FFontChangedOnce;
    FFontChangedOnce = true;
    auto* parser = dynamic_cast<TSyntaxMemoParser*>(GetCurrentParser());
    if (!parser || KeepFontLocal || !(IsDesigning() || !parser->EditorsUpdated))
        return;
    if (firstCall && !IsDesigning()) {
        parser->AttachEditor(this);
        return;
    }
    FSettings->FontName = FFont.GetName();
    FSettings->FontSize = FFont.GetSize();
    FSettings->Charset = DEFAULT_CHARSET;
    parser->UpdateEditors();
}

std::int32_t TCustomSyntaxMemo::AdjustCells(std::int32_t count)
{
    const std::int32_t cells = std::clamp(count, 0, 300);
    if (FCellWidths)
        std::fill(FCellWidths->begin(), FCellWidths->begin() + cells, FCharWidth);
    return cells * FCharWidth + std::max(0, count - 300) * FCellWidth;
}
