#pragma once
// The syntax editor control: a scroll area whose viewport shows one text
// store in the styles of the active settings, with the edit-control message
// interface and the private block 0xC00-0xC40 through which its own methods
// and outside code change its state. Qt's events become the control's
// messages and go through WndProc, so that each rule lives in one place.
#include <QAbstractScrollArea>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/control/caretcontrol.h"
#include "editor/control/codetemplates.h"
#include "editor/control/smfont.h"
#include "editor/engine/commandaction.h"
#include "editor/engine/smsettings.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/control/synmemodrop.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"
#include "platform/wintable/windowtable.h"

class QFontMetrics;
class QMimeData;
class QPainter;
class QPaintDevice;
class QInputMethodEvent;
class QTimer;
class TEdStream;
class TLineTrackManager;
class TREParser;
class TSM_BreakpointData;
class TMemoryStream;
class TStream;
class TSynMemoDropTarget;
class TSyntaxMemoStrings;
class TFindDialog;
class TReplaceDialog;
struct TSkipTable;
struct TMarkObject;
class TObjectList;
class TUndoStack;

enum TFlatScrollBarStyle { fssEncarta, fssFLAT, fssREGULAR };
enum TSaveFormat { sfTEXT, sfRTF, sfHTML, sfUNIX };
enum TClipCopyFormat : unsigned { smTEXT = 1, smRTF = 2 };
using TClipCopyFormats = unsigned;
// A mark as callers see it: the mark's address (0: none).
using TMarkID = std::intptr_t;
// A line track's id: its item's address (-1: none).
using TLineTrackID = std::intptr_t;

// The option word of a search (SMM_FIND's WParam).
enum : unsigned {
    sfoSearchNow = 0x08,
    sfoMatchCase = 0x10,
    sfoRegExpr = 0x20,
    sfoWholeWord = 0x40,
    sfoBackward = 0x80,
    sfoNoSearch = 0x100,
};
// The option set as the settings' option word: one bit per option.
using TSyntaxMemoOptions = std::uint32_t;
// The bits of the option word that belong to an option.
constexpr std::uint32_t SyntaxMemoOptionBits = 0x0FFFFFF1;

// Change reasons gathered for OnChange.
enum : std::uint8_t {
    crSelection = 0x01,
    crText = 0x02,
    crView = 0x04,
    crStyles = 0x08,
    crScrolled = 0x10,
    crInsertMode = 0x20,
    crOptions = 0x40,
    crTyped = 0x80,
};

// The editor's texts in the library's string table.
enum : int {
    SM_NO_BUFFER_MEMORY = 4196,
    SM_PARSER_INDEX = 4198,
    SM_DEFAULT_TAB = 4204,
    SM_NO_ACTIVE_PARSER = 4402,
};
std::string SMMemoStr(int id);

constexpr const char* SyntaxMemoVersion = "3.00.39";

// A list of equal-sized images cut from a bitmap sheet; whoever draws one
// leaves out its bottom-left pixel's colour.
class TSM_ImageList {
public:
    TSM_ImageList(int width, int height) : Width(width), Height(height) {}
    int GetWidth() const { return Width; }
    int GetHeight() const { return Height; }
    int Count() const { return static_cast<int>(Images.size()); }
    // An empty image for an index out of range.
    const QImage& Image(int index) const;
    void Clear() { Images.clear(); }
    // Cuts the sheet into images of the list's size, left to right.
    void AddSheet(const QImage& sheet);
    void Assign(const TSM_ImageList& source);

private:
    int Width;
    int Height;
    std::vector<QImage> Images;
};

// Sets a flag for a scope and puts the old value back after.
class TSM_FlagGuard {
public:
    TSM_FlagGuard(bool& flag, bool value) : Flag(flag), Old(flag) { flag = value; }
    ~TSM_FlagGuard() { Flag = Old; }
    TSM_FlagGuard(const TSM_FlagGuard&) = delete;
    TSM_FlagGuard& operator=(const TSM_FlagGuard&) = delete;

private:
    bool& Flag;
    bool Old;
};

// One line with its TABs expanded to display columns (the work buffers).
struct TSM_ExpandedLine {
    const char* Text = "";
    const std::uint8_t* Styles = nullptr; // one per column, or nil
    std::int32_t Length = 0;
    const std::int32_t* CharToCol = nullptr; // Length + 1 entries
    const std::int32_t* ColToChar = nullptr;
    std::int32_t SelStart = 0;
    std::int32_t SelEnd = 0;
};

// Export format flags of SMM_EXPORT and SMM_EXPORTBUFFER.
enum : unsigned { efCRLF = 0x1, efRTF = 0x2, efHTML = 0x4, efUNIX = 0x8 };

// Undo transaction ids the control opens itself.
enum : std::int32_t {
    utDrop = 13,
    utTyping = 14,
    utDelete = 15,
    utPaste = 16,
    utCut = 17,
    utTemplate = 18,
    utIndent = 19,
    utUndent = 20,
    utDelPrevWord = 21,
    utDelNextWord = 22,
    utReplace = 23,
    utReplaceSel = 24,
    utLineBreak = 25,
};

KORVEX_EXCEPTION_CLASS(EFileSaveError, Exception)

// What one rendering pass draws and where: the screen, a printer job or a
// preview page.
struct TRenderData {
    TRect Rect;
    TCanvas* Canvas = nullptr;
    QPainter* DC = nullptr;
    std::uint8_t PageRender = 0; // 1: only the page numbered FirstLine
    std::uint8_t Printing = 0;
    std::uint8_t Inline = 0;    // 1: go on in the running print job at Position
    std::uint8_t Selection = 0; // 1: only lines FirstLine..LastLine
    std::int32_t PageNo = 0;
    std::int32_t Position = 0; // in: where to start; out: where rendering stopped
    std::int32_t FirstLine = 0;
    std::int32_t LastLine = 0;
};

// Handed to OnDrawLine; a handler that sets Handled draws the text itself.
struct TLineDrawData {
    std::int32_t Version = 1;
    const char* Text = nullptr; // the expanded text
    std::uint8_t Screen = 1;
    QPainter* DC = nullptr;
    TRect Rect;
    std::int32_t LineStart = 0;
    std::int32_t LeftColumn = 0;
    std::int32_t Length = 0; // display length
    std::uint8_t Handled = 0;
};

class TCustomSyntaxMemo : public TControl<QAbstractScrollArea>,
                          public TSyntaxMemoParserSite,
                          public TTextStoreEditor,
                          public TSM_CaretSite,
                          public TMacroEditor,
                          public TSynMemoDragSite,
                          private TUndoReplayer {
public:
    using TBreakpointEvent = std::function<void(TObject* Sender, TSM_BreakpointData* BreakpointData)>;
    using TCustomBookmarkEvent = std::function<void(TObject* Sender, const std::string& bmName)>;
    using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
    using TFilesDroppedEvent = std::function<void(TObject* Sender, TStrings* FileList, const TPoint& AtPoint)>;
    using TCharTest = std::function<bool(char c)>;

    explicit TCustomSyntaxMemo(QWidget* owner);
    ~TCustomSyntaxMemo() override;
    std::string ClassName() const override { return "TCustomSyntaxMemo"; }

    // ---- the message interface ----
    virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam) { return WndProc(msg, wParam, lParam); }
    virtual LRESULT Int_Perform(UINT msg, WPARAM wParam, LPARAM lParam) { return Perform(msg, wParam, lParam); }
    // The control's place in the window table (made on first use, or when
    // the window is created), through which SendMessage and PostMessage
    // reach WndProc.
    HWND Handle();

    // ---- lifecycle ----
    void Loaded() override;
    virtual void DoChange();
    void SetTextBuffer(TTextStore* store);
    TTextStore* GetTextBuffer() const { return FTextStore; }
    std::int32_t GetNumChars() const { return FTextStore ? FTextStore->GetNumChars() : 0; }
    TUndoStack* GetUndoStack() const { return FTextStore ? FTextStore->GetUndoStack() : nullptr; }
    int GetLineHeight() const override { return FLineHeight; }
    std::int32_t GetLHExtra() const { return FLHExtra; }
    void SetLHExtra(std::int32_t value);
    virtual void DoBreakpointFree(TObject* sender, TSM_BreakpointData* data);
    virtual void DoBreakpointStateChange(TObject* sender, TSM_BreakpointData* data);
    void DoBookmarkFree(TObject* sender, const std::string& name);
    TChRange GetSelectionRange() const { return FSelection; }
    std::uint8_t GetChangeReasons() const { return FChangeReasons; }
    bool GetRedrawOn() const { return FRedrawOn; }
    bool GetUpdateLocked() const { return FUpdateLocked; }
    bool GetModified() const;
    void SetModified(bool value);

    // ---- appearance properties and parser slots ----
    std::int32_t GetEdGutter() const { return FSettings->GutterWidth; }
    void SetEdGutter(std::int32_t value);
    TColor GetGutterColor() const { return FSettings->GutterColor; }
    void SetGutterColor(TColor value);
    const TSM_FontSpec& GetGutterFont() const { return FSettings->GetGutterFont(); }
    void SetGutterFont(const TSM_FontSpec& value);
    TColor Getdef_TextColor() const { return FSettings->Formats[0].Foreground; }
    void Setdef_TextColor(TColor value);
    TFontStyles Getdef_FontStyle() const { return FSettings->Formats[0].FontStyle; }
    void Setdef_FontStyle(TFontStyles value);
    TColor Getdef_BackColor() const { return FSettings->Formats[0].Background; }
    void Setdef_BackColor(TColor value);
    TColor GetSelTextColor() const { return FSettings->SelTextColor; }
    void SetSelTextColor(TColor value);
    TColor GetSelTextBack() const { return FSettings->SelBackColor; }
    void SetSelTextBack(TColor value);
    TColor GetMarginColor() const { return FSettings->MarginColor; }
    void SetMarginColor(TColor value);
    std::int32_t GetMargin() const { return FSettings->MarginWidth; }
    void SetMargin(std::int32_t value);
    std::int32_t GetRightMargin() const { return FSettings->RightMargin; }
    void SetRightMargin(std::int32_t value);
    std::int32_t GetIndentStep() const { return FSettings->IndentStep; }
    void SetIndentStep(std::int32_t value);
    std::int32_t GetDefTabStop() const { return FSettings->DefaultTab; }
    void SetDefTabStop(std::int32_t value);
    std::string GetTabColumns() const;
    void SetTabColumns(const std::string& value);
    TSyntaxMemoOptions GetOptions() const override { return FSettings->Options & SyntaxMemoOptionBits; }
    void SetOptions(TSyntaxMemoOptions value);
    bool GetWordWrap() const { return (FSettings->Options & smoWordWrap) != 0; }
    void SetWordWrap(bool value);
    std::int32_t GetWrapAtColumn() const { return FSettings->WrapColumn; }
    void SetWrapAtColumn(std::int32_t value);
    const std::string& GetWrapOverride() const { return FSettings->WrapOverrideMarks; }
    void SetWrapOverride(const std::string& value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    virtual void SetScrollBars(TScrollStyle value);
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    bool GetShowFocusLine() const { return FShowFocusLine; }
    void SetShowFocusLine(bool value);
    TSelLineStyle GetSelLineStyle() const { return FTextStore->GetSelLineStyle(); }
    void SetSelLineStyle(TSelLineStyle value) { FTextStore->SetSelLineStyle(value); }
    std::string GetVersion() const { return FVersion; }
    void SetVersion(const std::string&) {}
    bool GetFlatScrollBars() const { return FFlatScrollBars; }
    void SetFlatScrollBars(bool value);
    TFlatScrollBarStyle GetFlatScrollBarStyle() const { return FFlatScrollBarStyle; }
    void SetFlatScrollStyle(TFlatScrollBarStyle value);
    // The editor font ("Courier New", 10 points by default).
    const TFont& GetFont() const { return FFont; }
    TFont& Font() { return FFont; }

    std::uint8_t GetMapEntry(int tokenValue) const { return FSettings->GetMapEntry(tokenValue); }
    void SetMapEntry(int tokenValue, std::uint8_t style);
    void GetFormatEntry(int index, TFormatEntry& entry) const { entry = FSettings->GetFormatEntry(index); }
    void SetFormatEntry(int index, const TFormatEntry& entry) { FSettings->SetFormatEntry(index, entry); }
    TSM_Base* GetAutoReplace() const { return FSettings->AutoReplace.get(); }
    void SetAutoReplace(const TSM_Base* value);
    TSM_Base* GetTemplates() const { return FSettings->CodeTemplates.get(); }
    void SetTemplates(const TSM_Base* value);
    const TSM_ImageList& GetUserGlyphs() const { return FUserGlyphs; }
    void SetUserGlyphs(const TSM_ImageList& value);
    using TMarkDrawHook = std::function<void(TObject* Sender, QPainter& painter, const TRect& rect, TMarkID mark)>;
    const TMarkDrawHook& GetMarkDrawHook() const { return FMarkDrawHook; }
    void SetMarkDrawHook(TMarkDrawHook hook);

    // Line glyphs and colours by 1-based line number (0 is the first line too).
    std::uint16_t GetLineGlyph(std::int32_t line) const;
    void SetLineGlyph(std::int32_t line, std::uint16_t value);
    void AddLineGlyph(int glyph, std::int32_t line);
    void RemoveLineGlyph(int glyph, std::int32_t line);
    bool LineHasGlyph(int glyph, std::int32_t line) const;
    std::int32_t GetLineColor(std::int32_t line) const;
    void SetLineColor(std::int32_t line, std::int32_t color);
    std::int32_t GetLineTextColor(std::int32_t line) const;
    void SetLineTextColor(std::int32_t line, std::int32_t color);

    void ShowChangesInUI(bool refresh, bool relex);
    void RegisterFormats();
    void ReleaseFormats() {}
    void ModifyProperties();
    void SetUI();

    TCustomSyntaxMemoParser* GetParser(int slot) const;
    TCustomSyntaxMemoParser* GetParser1() const { return GetParser(1); }
    void SetParser1(TCustomSyntaxMemoParser* parser) { InstallNewParser(1, parser); }
    void SetParser2(TCustomSyntaxMemoParser* parser) { InstallNewParser(2, parser); }
    void SetParser3(TCustomSyntaxMemoParser* parser) { InstallNewParser(3, parser); }
    void SetParser4(TCustomSyntaxMemoParser* parser) { InstallNewParser(4, parser); }
    void SetParser5(TCustomSyntaxMemoParser* parser) { InstallNewParser(5, parser); }
    void SetParser6(TCustomSyntaxMemoParser* parser) { InstallNewParser(6, parser); }
    TCustomSyntaxMemoParser* GetCurrentParser() const;
    int GetActiveParser() const { return FActiveParser; }
    void SetActiveParser(int slot);
    void InstallNewParser(int slot, TCustomSyntaxMemoParser* parser);
    TStringList& GetLanguageNames();
    // The settings the control shows: the active parser's, else its own.
    TSM_Settings& GetSettings() const { return *FSettings; }
    TSM_Settings& GetOwnSettings() const { return *FOwnSettings; }

    // Font metrics.
    void FontChanged() override;
    std::int32_t AdjustCells(std::int32_t count);
    bool GetFixedPitch() const { return FFixedPitch; }
    std::int32_t GetCharWidth() const { return FCharWidth; }
    std::int32_t GetCellWidth() const { return FCellWidth; }
    std::int32_t GetFontHeight() const { return FFontHeight; }
    std::int32_t GetVisibleCols() const { return FVisibleCols; }
    std::int32_t GetVisibleRows() const { return FVisibleRows; }
    std::int32_t GetClientWidthPx() const { return FClientWidth; }
    std::int32_t GetClientHeightPx() const { return FClientHeight; }

    // ---- columns, tab stops and pixel positions ----
    std::int32_t NextTabStop(std::int32_t column) const;
    std::int32_t CharOffsetToColumn(std::int32_t offset, const TLine* line) const;
    std::int32_t ColumnToCharOffset(std::int32_t column, const TLine* line) const;
    std::int32_t XCoordToColumn(std::int32_t x, const TLine* line);
    std::int32_t ColumnToXCoord(std::int32_t column, const TLine* line);
    std::int32_t LeftRefPoint() const;
    std::int32_t CurrentViewColumnToCharOffset(std::int32_t column, std::int32_t viewLine);
    std::int32_t CharOffsetToCurrentViewColumn(std::int32_t offset, std::int32_t viewLine);
    // The expanded-line buffers for one line; range is the ordered
    // selection, lineStart the line's first character index.
    const TSM_ExpandedLine& ExpandTabs(const TLine* line, const TChRange& range, std::int32_t lineStart);

    // ---- scrolling, caret visibility and coordinates ----
    void InfoFromIndex(std::int32_t index, TLine*& line, std::int32_t& lineNo, std::int32_t& lineStart);
    TLine* LineFromIndex(std::int32_t index, std::int32_t& lineStart);
    TLine* LineFromLineIndex(std::int32_t lineNo, std::int32_t& lineStart, std::int32_t& reached);
    std::int32_t OffsetIntoLine(std::int32_t index);
    std::int32_t IndexFromPos(TPoint point);
    void PosFromIndex(std::int32_t index, TPoint& point);
    std::int32_t GetLongestLineLength() const;
    void CaretInView(std::int32_t index);
    void NewScrollPos(std::int32_t newLeft, std::int32_t newTop, bool dragScroll, bool updateNow);
    void UpdateScrollBars();
    std::int32_t Get_ClientWidth() const;
    std::int32_t Get_ClientHeight() const;
    TLine* GetLastLocatedLine() const { return FLastLine; }
    std::int32_t GetVerticalScale() const { return FVScale; }
    std::int32_t GetTopLineIndex() const { return FTopLineIndex; }

    // ---- the caret control's site ----
    const TTextStore& GetStore() const override { return *FTextStore; }
    TChRange GetSelection() const override { return FSelection; }
    void SetSelection(const TChRange& range) override;
    std::int32_t GetTopLineNo() const override { return FTopLineNo; }
    void SetTopLineNo(std::int32_t line) override;
    std::int32_t GetLeftColumn() const override { return FLeftColumn; }
    void SetLeftColumn(std::int32_t column) override;
    bool GetCaretBeyondEOL() const override { return FCaretBeyondEOL; }
    void SetCaretBeyondEOL(bool value) override { FCaretBeyondEOL = value; }
    std::int32_t GetCaretVirtualCol() const override { return FCaretVirtualCol; }
    void SetCaretVirtualCol(std::int32_t column) override { FCaretVirtualCol = column; }
    bool CanProcessCaretAfterEOL() const override { return FFixedPitch && (FSettings->Options & smoCaretAfterEOL) != 0; }
    std::int32_t ColumnOfOffset(const TLine* line, std::int32_t offset) const override
    {
        return CharOffsetToColumn(offset, line);
    }
    std::int32_t OffsetOfColumn(const TLine* line, std::int32_t column) const override
    {
        return ColumnToCharOffset(column, line);
    }
    void Invalidate() override;
    TSM_CaretControl& GetCaretControl() const { return *FCaretControl; }

    // ---- the parser's and the store's site ----
    void ReapplyActiveParser() override;
    void ParserDestroyed(TSyntaxMemoParser* parser) override;
    void PaintEditor() override { Invalidate(); }

    // ---- mouse wheel ----
    virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);

    // ---- selection, text replacement and clipboard ----
    virtual std::int32_t GetSelStart();
    virtual void SetSelStart(std::int32_t value);
    virtual std::int32_t GetSelLength();
    virtual void SetSelLength(std::int32_t value);
    void SelectAll();
    void ClearSelection();
    std::string GetSelText();
    void SetSelText(const std::string& value);
    // The selection's text, at most size characters, with the line ends of
    // SelLineStyle and a NUL: size + 1 bytes, plus one per line break under
    // lsCRLF. The bytes exported.
    std::int32_t GetSelTextBuf(char* buffer, std::int32_t size);
    void SetSelTextBuf(const char* buffer);
    std::int32_t GetTextLen();
    std::int32_t GetTextBuf(char* buffer, std::int32_t size);
    void SetTextBuf(const char* buffer);
    virtual void Clear();
    void SetLines(const TStrings& value);
    TSyntaxMemoStrings& Lines() const { return *FLines; }
    // Caret as (column, line), both from 1.
    TPoint GetCPos();
    void SetCPos(TPoint pos);
    void FixRefPoint();
    void MarkLinesChanged(TLine* line);
    void ScreenInvalid();
    void DoReplaceSel(const char* text) { DoReplaceSel(text, -1); }
    // count -1: up to the NUL.
    void DoReplaceSel(const char* text, std::int32_t count);
    std::int32_t InsertSel(const char* text, std::int32_t count);
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void DoCutSelection();
    void DoCopySelection();
    void DoPasteSelection();
    // Dropped or pasted HTML cut as the source types ask.
    static void ProcessTextFormat(std::string& text, TSourceTypes sourceTypes);
    bool GetBulkLoading() const { return FBulkLoading; }
    TLine* GetLastLoadedLine() const { return FLastLoadedLine; }

    // ---- import and export ----
    void DoImport(TStream& stream, unsigned flags);
    void DoExport(TStream& stream, unsigned flags);
    void DoExportUNIX(TStream& stream);
    void DoExportHTML(TStream& stream);
    void DoExportRTF(TStream& stream);
    const std::string& GetPrintTitle() const { return FPrintTitle; }
    void SetPrintTitle(const std::string& title) { FPrintTitle = title; }

    // ---- loading and saving ----
    // Replaces the whole text with the stream's, highlighted once after.
    virtual void LoadFromStream(TStream& stream);
    // Writes the whole text in SaveFormat from the stream's position.
    virtual void SaveToStream(TStream& stream);
    bool GetLoading() const { return FLoading; }
    // EFOpenError "File '%s' cannot be opened for reading" when the file
    // cannot be read; the text is then unchanged.
    void LoadFromFile(const std::string& fileName);
    // Written beside the file and renamed over it only once whole, so a
    // failed save leaves the old file as it was.
    void SaveToFile(const std::string& fileName);

    // ---- find and replace ----
    bool FindText(const std::string& text, std::int32_t& pos, std::uint16_t options);
    bool FindNext(std::int32_t& pos);
    bool FindReplace(const std::string& find, const std::string& replace, unsigned options, std::string& replaceWith,
                     std::int32_t& pos);
    void FormReplaceText(const std::string& templ, std::string& result);
    void DoReplaceAll(std::int32_t from, std::int32_t limit, const std::string& findText,
                      const std::string& replaceText, bool matchCase, bool wholeWord, TEdStream& stream);
    // The match start, or limit + 1 when there is none.
    std::int32_t BMSearchStream(TEdStream& stream, std::int32_t limit, const std::string& pattern, std::int32_t start,
                                bool backward, bool matchCase, bool wholeWord, TSkipTable& table);
    void DoFindNotFound(const std::string& text);
    void DoFindMessage(TFindDialog& dialog);
    void DoReplaceMessage(TReplaceDialog& dialog);
    std::int32_t GetFindRESectionCount() const;
    std::int32_t GetFindRESection(int index);
    void TokenTextAtPos(std::int32_t pos, std::int32_t& tokenStart, std::string& text);
    TFindDialog* GetFindDialog() const;
    TReplaceDialog* GetReplaceDialog() const;
    const std::string& GetLastFind() const { return FLastFind; }
    void SetLastFind(const std::string& text) { FLastFind = text; }
    unsigned GetLastFindOptions() const { return FLastFindOptions; }

    // ---- marks ----
    virtual TMarkID AddMark(std::int32_t start, std::int32_t length, std::int32_t userData);
    void RemoveMark(TMarkID mark);
    bool IsMarkIDValid(TMarkID mark) const;
    virtual bool IsMarkPresent(std::int32_t start, std::int32_t length, TMarkID& mark);
    bool NextMark(TMarkID& mark) const;
    bool PrevMark(TMarkID& mark) const;
    TMarkID GetFirstMark() const;
    TMarkID GetLastMark() const;
    // -1 for a mark not in the list.
    virtual std::int32_t GetMarkStartPos(TMarkID mark) const;
    virtual std::int32_t GetMarkEndPos(TMarkID mark) const;
    virtual void SetMarkStartPos(TMarkID mark, std::int32_t pos);
    virtual void SetMarkEndPos(TMarkID mark, std::int32_t pos);
    void GetMarkExtents(TMarkID mark, std::int32_t& startLine, std::int32_t& startCol, std::int32_t& endLine,
                        std::int32_t& endCol);
    void SetMarkExtents(TMarkID mark, std::int32_t startLine, std::int32_t startCol, std::int32_t endLine,
                        std::int32_t endCol);
    std::int32_t GetMarkUserData(TMarkID mark) const;
    void SetMarkUserData(TMarkID mark, std::int32_t value);
    void ClearCustomMarks();
    void NewMarkChange(TMarkObject* mark);
    void NewMarkFree(TMarkObject* mark);

    // ---- line tracks ----
    TLineTrackID AddLineTrack(std::int32_t lineNo, std::int32_t userData);
    void RemoveLineTrack(TLineTrackID trackID);
    bool IsLineTrackIDValid(TLineTrackID trackID) const;
    std::int32_t GetLineTrackData(TLineTrackID trackID) const;
    void SetLineTrackData(TLineTrackID trackID, std::int32_t value);
    TLineTrackID GetFirstLineTrackID() const;
    TLineTrackID NextLineTrackID(TLineTrackID trackID) const;
    std::int32_t LineTrackIDToLineNo(TLineTrackID trackID) const;
    TLineTrackID GetFirstTrackIDOnLine(std::int32_t lineNo);
    void ClearLineTracks();
    void DoTrackAdd(TObject* sender, TLineTrackID trackID);
    void DoTrackRemove(TObject* sender, TLineTrackID trackID);

    // ---- named bookmarks ----
    // ESyntaxMemo for a name longer than 255 characters (the stream form
    // could not hold it).
    void AddCustomBookmark(const std::string& name, std::int32_t pos);
    void RemoveCustomBookmark(const std::string& name);
    std::int32_t HasCustomBookmark(const std::string& name) const;
    void GotoCustomBookmark(const std::string& name);
    TStrings& GetCustBMList();
    void CustomBookmarksToStream(TStream& stream) const;
    // Every pair is read before any is added: a short stream adds nothing.
    void CustomBookmarksFromStream(TStream& stream);

    // ---- undo and redo ----
    void DoUndo();
    void DoReDo();
    void DoUndoNotify(int kind, std::intptr_t data, const void* source);
    void PushDoUndoOp(std::int32_t kind, std::intptr_t data, std::int32_t data2);
    void UndoTransBegin(std::int32_t id);
    void UndoTransEnd(std::int32_t id);
    std::int32_t GetUndoMemUsed() const;
    static std::unique_ptr<TUndoStack> MakeUnDoStack();
    // The store takes the stack; the one it had stays with the control
    // until it is set again (nil: no recording).
    void SetUndoStack(TUndoStack* stack);
    void SetUndoStack(std::unique_ptr<TUndoStack> stack);
    bool GetUndoRecording() const { return FUndoRecording; }

    // ---- word wrap ----
    void UpdateFormat(TLine* first, TLine* last);
    int DoWordBreakTest(const char* text, int pos, int count, int code);
    void UnwrappedToCurrentView(std::int32_t line, std::int32_t column, std::int32_t& viewColumn, std::int32_t& viewLine);
    void CurrentViewToUnwrapped(std::int32_t viewLine, std::int32_t viewColumn, std::int32_t& column, std::int32_t& line);
    std::int32_t UnwrappedCharOffset(std::int32_t line, std::int32_t column);
    std::int32_t WrapWidth();

    // ---- re-highlighting ----
    void ParseText();
    void ParseRequired(TLine* from);
    // Every record highlighted, nothing left for later.
    void ParseAllRequired();
    // Whether no record waits to be highlighted in idle time.
    bool ParseDone() const;
    // Highlights what waits, all of it, or up to the given record.
    void FinishParse();
    void ParseThrough(const TLine* line);
    void InvalidateFormats();
    // The characters of the last token the lexer reported to OnTokenSeen
    // (the one being reported, inside the handler); empty without a
    // listener, and before the first token of a run.
    std::string GetGatheredTokenText() const { return OnTokenSeen ? FGatheredTokenText : std::string(); }
    virtual void PostProcess() {}
    TLine* GetParseFrom() const { return FParseFrom; }

    // ---- painting ----
    // Draws inside a paint event: the rows marked for repaint.
    virtual void Paint(TCanvas& canvas);
    // Asks for the rows marked for repaint (all under a full repaint) and
    // the caret to be drawn: only their rectangles are updated.
    void PaintChanged();
    void DoPaint(TRenderData& data);
    void DrawFocusLine(QPainter& painter);
    void DoSpellHighlight(QPainter& painter, const TRect& rect);
    // Rows drawn since the control was made (a measure for callers).
    std::int64_t GetRowsDrawn() const { return FRowsDrawn; }
    bool GetCaretShown() const { return FCaretShown; }
    TRect GetCaretRect() const { return FCaretRect; }

    // ---- printing and page preview ----
    void SetPrintRect(const TRect& rect);
    const TRect& GetPrintRect() const { return FPrintRect; }
    void FetchPrintRect();
    void Print();
    void PrintSelection();
    void PrintInline(std::int32_t& y);
    void PrintSelectionInLine(std::int32_t& y);
    bool RenderPage(TCanvas& canvas, const TRect& rect, std::int32_t pageNo);
    bool GetPrinting() const { return FPrinting; }

    // ---- commands ----
    // Actions above the last command do nothing; Extend keeps the anchor.
    virtual void ExecuteCommand(int action, int data, bool extend);
    // The line exists and its end lies at or beyond the display column.
    bool IsCaretWithinLine(std::int32_t column, const TLine* line) const;
    bool GetInsMode() const { return FInsertMode; }
    void SetInsMode(bool value);

    // ---- keyboard, code templates and numbered bookmarks ----
    void KeyRecognised(TObject* sender, int& actionCode);
    void MakeMoveSet();
    const TSet256& GetMoveKeys() const { return FMoveKeys; }
    // The blanks between two display columns; unless buildOnly they are
    // inserted at the selection.
    void FormPadding(std::int32_t fromCol, std::int32_t toCol, std::string& pad, bool buildOnly);
    void TemplateFire(TObject* sender, const std::string& name, std::string& value);
    // Index 0-9, else ESyntaxMemo "Bookmark index range error"; lines and
    // columns from 1 (line -1: the caret's).
    void SetBookmark(int index, std::int32_t lineNo, std::int32_t col);
    void JumpToBookmark(int index);
    bool IsBookmarkSet(int index, std::int32_t& lineNo, std::int32_t& col);
    void ClearBookmark(int index);
    // The code-template engine's view of the control.
    bool IsWordStartChar(char c) const override { return IsWordStart(c); }
    bool GetHideSelection() const override { return HideSelection; }
    void SetHideSelection(bool value) override { HideSelection = value; }
    QWidget* GetWidget() override;
    QPoint PosFromChar(std::int32_t index) const override;
    void SetFocus() override { setFocus(); }

    // ---- mouse, words, drag and drop ----
    void SelectAtPos(int x, int y, std::int32_t index);
    void DoSelectWord();
    bool IsWordStart(char c) const;
    bool IsWordChar(char c) const override;
    // -1 when there is no word before (after) the caret.
    std::int32_t WordBefore();
    std::int32_t WordAfter();
    std::uint8_t GetTokenAtCursorPos();
    std::uint8_t GetTokenAtCharPos(std::int32_t index);
    std::string GetTokenTextAtCursorPos();
    void SetToCursor(TCursor cursor);
    TCursor GetViewCursor() const;
    void OnTextDropped(const std::string& text, int effect, const QMimeData* source, int& result,
                       TSourceTypes sourceTypes);
    void OLE_SHOWPOS(int screenX, int screenY);
    void DoOLEDragOver(TObject* sender, const QMimeData* dataObject, int& dwEffect, QPoint atPoint);
    // What follows a drag of the selection once QDrag ended with effect
    // (none, copy or move).
    void OLEDragFinished(int effect);
    // Drags the selection out; the effect the drop ended with.
    virtual int StartOLEDrag();
    bool GetOLEDragging() const { return FOLEDragging; }
    std::int32_t GetDropIndex() const { return FDropIndex; }
    bool GetOverHyperlink() const { return FOverHyperlink; }
    bool GetDragScrolling() const;
    int GetClickState() const { return FClickState; }

    // ---- the drop target's view of the control ----
    void SetDropPoint(QPoint point) override;
    void SetDragOverState(bool value) override;
    void ShowDropCaret(QPoint point) override;
    void HideDropCaret() override;
    void DataDrop(TSourceTypes& offered) override;
    std::string GetSelText() const override;

    // ---- block indent ----
    void DoIndent(WPARAM wParam, LPARAM lParam);
    void DoUndent(WPARAM wParam);

    // ---- find and replace by message ----
    std::int32_t DoFindText(unsigned options, const char* text);
    void DoReplaceText(unsigned options, const char* text);

    // ---- pieces that later parts of the control build ----
    LRESULT WMLButtonDblClk(WPARAM wParam, LPARAM lParam);
    LRESULT WMDropFiles(WPARAM wParam, LPARAM lParam);
    // WM_DROPFILES: the names in drop order and the point in client
    // coordinates ((-1, -1) outside).
    struct TDropFiles {
        TStringList Names;
        TPoint Point;
    };

    // ---- published scalars ----
    std::string About;
    std::string Settings;
    TClipCopyFormats ClipCopyFormats = smTEXT | smRTF;
    bool HideSelection = true;
    int HyperCursor = 0;
    bool MonoPrint = true;
    bool ReadOnly = false;
    TSaveFormat SaveFormat = sfTEXT;
    TSM_PropPages VisiblePropEdPages = ppALL;
    bool WantReturns = true;
    bool WantTab = true;
    bool KeepFontLocal = false;
    TCharTest fn_CharIsInWord;
    TCharTest fn_CharStartsWord;
    bool DisabledFgApply = false;
    bool DisabledBgApply = true;
    bool DisabledClrChange = true;
    TColor DisabledFgColor = clBlack;
    TColor DisabledBgColor = clSilver;
    bool ReadOnlyFgApply = true;
    bool ReadOnlyBgApply = true;
    bool ReadOnlyClrChange = false;
    TColor ReadOnlyFgColor = clSilver;
    TColor ReadOnlyBgColor = clWhite;

    // ---- events (the later parts of the control fire most of them) ----
    std::function<void(TObject* Sender, TEdStream& IStream, const std::string& ReplaceItem, std::string& ReplaceWith,
                       bool& CanReplace)>
        OnAutoReplace;
    std::function<void(TObject* Sender, int Index)> OnBookmarkClear;
    std::function<void(TObject* Sender, int Index)> OnBookmarkSet;
    TBreakpointEvent OnBreakpointFree;
    TBreakpointEvent OnBreakpointStateChange;
    TNotifyEvent OnChange;
    std::function<void(TObject* Sender, int& ActionCode)> OnCommandRecognised;
    TCustomBookmarkEvent OnCustomBookmarkFree;
    std::function<int(TObject* Sender, TLineDrawData* LineDrawData)> OnDrawLine;
    std::function<void(TObject* Sender, TSourceTypes& SourceTypes)> OnDataDrop;
    std::function<void(TObject* Sender, TMarkID aMark)> OnMarkChange;
    std::function<void(TObject* Sender, TMarkID aMark)> OnMarkFree;
    std::function<void(TObject* Sender, QPainter& Painter, const TRect& Rect, TMarkID aMark)> OnDrawMark;
    TFilesDroppedEvent OnFilesDropped;
    std::function<void(TObject* Sender, std::int32_t LineNo)> OnGutterClick;
    std::function<void(TObject* Sender, const std::string& HyperData, int HyperType)> OnHyperlinkClick;
    TNotifyEvent OnHyperlinkHover;
    std::function<void(TObject* Sender, const QMimeData* DataObject, const TPoint& AtPoint, int& dwEffect)> OnOLEDragOver;
    std::function<void(TObject* Sender, TCanvas& RenderCanvas, TRect& RenderRect, bool& TransparentText)>
        OnPrintHeaderFooter;
    std::function<void(TObject* Sender, const std::string& SearchString)> OnSearchFail;
    std::function<void(TObject* Sender, const std::string& SpellWord, bool& Result)> OnSpellWord;
    std::function<void(TObject* Sender, const std::string& TemplateName, std::string& Replacement)> OnTemplateEvent;
    std::function<void(TObject* Sender, std::int32_t Start, std::int32_t Extent)> OnTextChange;
    std::function<void(TObject* Sender, int& TokenValue, std::int32_t ExtentStart, std::int32_t ExtentEnd)> OnTokenSeen;
    std::function<void(TObject* Sender, std::intptr_t TrackID)> OnTrackAdd;
    std::function<void(TObject* Sender, std::intptr_t TrackID)> OnTrackFree;
    std::function<void(TObject* Sender, const TPoint& ClickPos, std::int32_t CharOffset)> OnTripleClick;
    std::function<int(void* lpch, int ichCurrent, int cch, int code)> OnWordBreakProc;
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)> OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    // Qt's events, turned into the control's messages.
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void DefaultKeyPress(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;

    // Window creation: the once-per-life work, and re-applying the frame
    // and the scroll-bar policies where Windows re-creates the window.
    virtual void CreateWnd();
    void RecreateWnd();
    // The default procedure of the component base: 0, or the base's own
    // handling of painting.
    LRESULT DefaultHandler(UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- state (in the order the control declares it) ----
    TTextStore* FTextStore = nullptr;
    std::unique_ptr<TSM_Settings> FOwnSettings;
    TSM_Settings* FSettings = nullptr;
    TChRange FSelection;
    TPoint FClickPoint;
    TBorderStyle FBorderStyle = bsSingle;
    TLine* FParseFrom = nullptr;
    bool FIdleParseQueued = false;
    std::int32_t FCharWidth = 8;
    std::int32_t FFontHeight = 0;
    std::int32_t FLineHeight = 0;
    std::int32_t FLHExtra = 0;
    std::int32_t FVisibleCols = 1;
    std::int32_t FVisibleRows = 1;
    std::int32_t FClientWidth = 0;
    std::int32_t FClientHeight = 0;
    std::int32_t FCaretColumn = 0;
    std::int32_t FTopLineIndex = 0;
    std::int32_t FLeftColumn = 0;
    std::int32_t FTopLineNo = 0;
    std::uint8_t FChangeReasons = 0;
    bool FRedrawOn = true;
    bool FUpdateLocked = false;
    bool FFullRepaint = true;
    int FActiveParser = 1;
    std::array<TCustomSyntaxMemoParser*, 6> FParsers{};
    std::string FLastFind;
    std::string FLastReplace;
    unsigned FLastFindOptions = 0;
    bool FLastFindRE = false;
    std::int32_t FLastMatchPos = -1;
    std::unique_ptr<TEdStream> FSearchStream;
    std::unique_ptr<TSkipTable> FSkipTable;
    std::unique_ptr<TFindDialog> FFindDialog;
    std::unique_ptr<TReplaceDialog> FReplaceDialog;
    TSet256 FMoveKeys;
    TRect FPrintRect{0, 0, 2550, 3300};
    bool FPrintRectAuto = true;
    TScrollStyle FScrollBars = ssBoth;
    bool FShowFocusLine = false;
    bool FCtl3D = true;
    bool FFlatScrollBars = false;
    TFlatScrollBarStyle FFlatScrollBarStyle = fssFLAT;
    std::string FVersion;
    TFont FFont;
    bool FKeepColumn = false;
    bool FCaretBeyondEOL = false;
    std::int32_t FCaretVirtualCol = 0;
    bool FNoScrollIntoView = false;
    bool FCaretCreated = false;
    bool FPrinting = false;
    bool FInsertMode = true;

    // Keyboard.
    bool FKeyHandled = false;
    bool FShiftDown = false;

    // Mouse and drag and drop.
    int FClickState = 4;
    std::int64_t FLastClickTick = 0;
    int FDoubleClickTime = 500;
    std::int32_t FPrevClickLine = -1;
    bool FSelecting = false;
    bool FDragPending = false;
    bool FOLEDragging = false;
    std::int32_t FDropIndex = -1;
    TPoint FDragPoint;
    const QMimeData* FOwnDataObject = nullptr;
    bool FOwnDropOpened = false;
    bool FMarginHover = false;
    bool FMarginDragging = false;
    bool FDraggingRightMargin = false;
    std::int32_t FDragColumn = 0;
    std::int32_t FDragX = -1;
    bool FOverHyperlink = false;
    TPoint FLastMousePos;

    // Editing, undo and highlighting.
    bool FReplacing = false;
    bool FBulkLoading = false;
    bool FLoading = false;
    TLine* FLastLoadedLine = nullptr;
    bool FUndoRecording = true;
    bool FUndoReplaying = false;
    bool FInUndoGroup = false;
    bool FUndoPending = false;
    struct TPendingUndo {
        std::int32_t Code = 0;
        TChRange Before;
        std::unique_ptr<std::string> Replaced;
        std::unique_ptr<std::string> Inserted;
        std::unique_ptr<TMemoryStream> Stream;
    } FPendingUndo;
    std::int32_t FParseLineCount = 0;
    std::string FGatheredTokenText;
    std::string FPrintTitle;
    std::string FIndentText; // the blanks an indent inserts, for its undo record
    std::unique_ptr<TSyntaxMemoStrings> FLines;

    // Font metrics and style refresh.
    bool FFixedPitch = false;
    std::int32_t FCellWidth = 8;
    std::unique_ptr<std::vector<std::int32_t>> FCellWidths;
    bool FRelexOnRefresh = true;
    bool FRewrapPending = false;
    std::uint32_t FOptionsCopy = 0;
    std::int32_t FWrapColumnCopy = 0;
    TStringList FLanguageNames;
    TMarkDrawHook FMarkDrawHook;
    bool FFontChanging = false;
    bool FFontChangedOnce = false;

    // Scrolling.
    std::int32_t FVScale = 1;
    bool FHBarVisible = false;
    bool FVBarVisible = false;
    bool FPaintedOnce = false;
    TLine* FLastLine = nullptr;
    int FWheelDelta = 0;

    // Owned parts.
    std::unique_ptr<TSM_CaretControl> FCaretControl;
    std::unique_ptr<TEdStream> FEdStream;
    std::unique_ptr<TLineTrackManager> FTrackManager;
    std::unique_ptr<TStringList> FTemplateList;
    std::unique_ptr<TREParser> FREParser;
    std::unique_ptr<TBitmap> FGutterBitmap;
    TSM_ImageList FGutterGlyphs{15, 16};
    TSM_ImageList FUserGlyphs{15, 16};
    std::unique_ptr<TBitmap> FWrapGlyph;
    std::unique_ptr<TBitmap> FWorkBitmap;
    std::unique_ptr<TSynMemoDropTarget> FDropTarget;

    // Work buffers of the expanded line.
    std::int32_t FBufferSize = 2049;
    std::vector<char> FExpText;
    std::vector<std::uint8_t> FExpStyles;
    std::vector<std::int32_t> FCharToCol;
    std::vector<std::int32_t> FColToChar;
    std::vector<std::int32_t> FIdentity;
    TSM_ExpandedLine FExpanded;

private:
    friend class TMemoRenderer;
    void RunPrintJob(TRenderData& data, bool ownJob);
    void SelectionPrintLines(TRenderData& data) const;
    void RestoreScreen();
    void BlinkCaret();
    void UpdateCaret();

    // Find and replace.
    struct TFoundMatch {
        std::int32_t Start = 0;
        std::int32_t Length = 0;
        std::string Replacement;
    };
    void OpenDialog(TFindDialog& dialog, const char* text);
    void FindByExpression(TEdStream& stream, bool down);
    int AskReplace(const TReplaceDialog& dialog, const std::string& with);
    bool ReplaceStep(TReplaceDialog& dialog, bool& prompting);
    void ApplyReplacements(std::vector<TFoundMatch>& found);
    void ReplaceAllByExpression(TReplaceDialog& dialog, TEdStream& stream, bool down);
    std::string SectionText(int n);
    // The store may outlive the control when other editors show it: the
    // mark list and line tracks stop calling back into it.
    void ReleaseDocumentCallbacks();
    TObjectList* FMarkList = nullptr; // the mark list this control made

    // Commands.
    void SelectTo(std::int32_t anchor, std::int32_t caret, bool extend);
    std::int32_t LineEndOffset(const TLine* line) const;
    std::int32_t ColumnAt(std::int32_t index);
    void MoveVertically(bool down, bool extend);
    void MoveByPage(bool down, bool extend);
    void DeleteCommand();
    void BackspaceCommand();
    void DeleteWordCommand(bool previous, bool extend);
    char CharAt(std::int32_t index) const;
    bool IsWordish(char c) const { return IsWordChar(c) || IsWordStart(c); }

    // Keyboard.
    void TypeChar(char c);
    void TypeText(std::string text);
    bool KeepFirstEscapeRead(std::string& text);
    void TypeCharacters(const QString& text);
    void TypeEscapes(const std::string& escapes);
    void TabToColumn();
    void CheckBookmarkIndex(int index) const;
    TLine* FindBookmarkLine(int index, std::int32_t& lineNo) const;

    // Mouse.
    void AutoScroll(int x, int y);
    void DragScrollStep();
    std::int32_t RowOf(int y, TLine*& line, std::int32_t& rowStart);
    std::string CollectToken(std::int32_t index);
    void UpdateHover(int x, int y);
    std::unique_ptr<QTimer> FDragScrollTimer;
    int FScrollDX = 0;
    int FScrollDY = 0;

    std::unique_ptr<QTimer> FCaretTimer;
    bool FCaretPhase = true;
    bool FCaretShown = false;
    TRect FCaretRect;
    std::int64_t FRowsDrawn = 0;
    std::int32_t FPaintedLines = -1; // the record count the screen shows

    // The store the control made, kept for its life (or handed on to the
    // editors that still show it), and the store shown.
    std::shared_ptr<TTextStore> FOwnStore;
    std::shared_ptr<TTextStore> FShownStore;
    void HookStore(TTextStore& store);
    static void UnhookStore(TTextStore& store, TCustomSyntaxMemo* leaving);
    std::shared_ptr<TTextStore> ShareStore(TTextStore* store) const;

    void ApplyFont();
    void ApplyFrame();
    void ApplyScrollBarPolicies();
    void SyncClientSize();
    QSize ViewportSizeFor() const;
    void Notify();
    void MarkAllLinesChanged();
    void MarkLinesChanged(std::int32_t from, std::int32_t to);
    TLine* TopLine();
    TLine* LineForGlyphs(std::int32_t line) const;
    void ScrollAction(bool vertical, int action);
    std::int32_t SpanWidth(const char* text, std::int32_t count, std::uint8_t style, bool styled);
    const QFont& StyleFont(std::uint8_t style, bool styled) const;
    void ReleaseFromParsers();

    // The message rows.
    LRESULT SmmSelection(WPARAM wParam, LPARAM lParam);
    void SetSelectionNow(const TChRange& requested, bool quiet);
    LRESULT SmmOptions(WPARAM wParam, LPARAM lParam);
    LRESULT SmmUpdateLock(WPARAM wParam, LPARAM lParam);
    LRESULT SmmRefreshStyles();
    LRESULT SmmSetStyleBytes(WPARAM wParam, LPARAM lParam);
    LRESULT SmmGetStyleBytes(WPARAM wParam, LPARAM lParam);
    LRESULT SmmExportBuffer(WPARAM wParam, LPARAM lParam);
    LRESULT EditMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
    LRESULT PrivateMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT GetTextMessage(WPARAM wParam, LPARAM lParam);
    LRESULT GetLineMessage(WPARAM wParam, LPARAM lParam);
    LRESULT SizeMessage(LPARAM lParam);
    LRESULT ScrollMessage(bool vertical, WPARAM wParam);
    LRESULT FontChangedMessage(WPARAM wParam, LPARAM lParam);

    // The editing core.
    void DeleteSelection();
    std::int32_t InsertChunk(const char* chunk, std::int32_t n);
    std::vector<TCustomSyntaxMemo*> ForgetLines(std::int32_t firstIndex, std::int32_t lastIndex);
    void LinesReplaced(const std::vector<TCustomSyntaxMemo*>& lostParse, TLine* replacement);
    void ParseFromAtLeast(TLine* line);
    // A run from the first record to re-highlight (the edit's or the
    // waiting one's) up to record stopAfter, -1 for no limit.
    void RunParse(std::int32_t stopAfter);
    std::int32_t ShownParseLimit(bool resumable);
    void ParseShown();
    void ScheduleIdleParse();
    void ReflowParagraph(TLine* first, TLine*& next, const QFontMetrics* metrics, std::int32_t wrapWidth);
    std::int32_t PieceLength(const std::string& text, std::int32_t pos, const QFontMetrics* metrics,
                             std::int32_t wrapWidth);
    void ExportPlain(TStream& stream, bool crlf);
    void ReplayReplace(const TChRange& range, const std::string* text, std::int32_t transId) override;
    void ReplaySelect(const TChRange& range) override;
    void ReplayGroupDone() override;
    void SelectQuietly(const TChRange& range);
    void ReplayFinished();
    void ReplayHistory(bool redo);
    std::vector<std::unique_ptr<TUndoStack>> FDetachedStacks;

    TWindowRegistration FRegistration;
    TCanvas* FPaintCanvas = nullptr;
    bool FWindowCreated = false;
    bool FCreatingWnd = false;
};

// An editor as the undo stack's ExecuteTo drives it: its undo and redo,
// and its Lines' update bracket while it redraws.
class TMemoUndoReplay : public TUndoReplayEditor {
public:
    explicit TMemoUndoReplay(TCustomSyntaxMemo& memo) : Memo(memo) {}
    bool ReplayRedraws() const override { return Memo.GetRedrawOn(); }
    void ReplayBeginUpdate() override;
    void ReplayEndUpdate() override;
    void ReplayUndo() override { Memo.DoUndo(); }
    void ReplayRedo() override { Memo.DoReDo(); }

private:
    TCustomSyntaxMemo& Memo;
};

// The editor's current parser reads its styles from the registry under its
// own key; nothing without a current parser.
void GetCurrentStyles(TCustomSyntaxMemo& editor);

// The control as forms place it: it publishes the parser slots as well.
class TSyntaxMemo : public TCustomSyntaxMemo {
public:
    explicit TSyntaxMemo(QWidget* owner) : TCustomSyntaxMemo(owner) {}
    std::string ClassName() const override { return "TSyntaxMemo"; }
};
