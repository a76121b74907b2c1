// The editor's window procedure: the edit-control messages, the window
// messages Qt's events become, and the private block 0xC00-0xC40.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <climits>
#include <cstring>

#include "editor/control/syntaxmemo.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

// What 0xC40 answers: one text for the program's life.
constexpr char IdentifyText[] = "<TSyntaxMemo>:3.00.39";

std::int32_t Int32Of(std::uintptr_t value) { return static_cast<std::int32_t>(value); }
std::int32_t Int32Of(std::intptr_t value) { return static_cast<std::int32_t>(value); }

std::int32_t ClampedSum(std::int32_t a, std::int64_t b)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT_MIN, INT_MAX));
}

} // namespace

LRESULT TCustomSyntaxMemo::DefaultHandler(UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_PAINT)
        return 0;
    if (FPaintCanvas)
        Paint(*FPaintCanvas);
    else if (!IsDestroying())
        viewport()->update();
    return 0;
}

LRESULT TCustomSyntaxMemo::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= SMM_FIRST && msg <= SMM_LAST)
        return PrivateMessage(msg, wParam, lParam);
    bool handled = false;
    const LRESULT edit = EditMessage(msg, wParam, lParam, handled);
    if (handled)
        return edit;
    const LRESULT window = WindowMessage(msg, wParam, lParam, handled);
    if (handled)
        return window;
    return DefaultHandler(msg, wParam, lParam);
}

// ---- the private block ----

LRESULT TCustomSyntaxMemo::PrivateMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool set = (wParam & SMM_SET) != 0;
    const bool quiet = (wParam & SMM_QUIET) != 0;
    switch (msg) {
    case SMM_SELECTION: return SmmSelection(wParam, lParam);
    case SMM_OPTIONS: return SmmOptions(wParam, lParam);
    case SMM_REPLACESEL:
        DoReplaceSel(reinterpret_cast<const char*>(lParam));
        if (!quiet && FRedrawOn) {
            FChangeReasons |= crText;
            DoChange();
            CaretInView(FSelection.End);
            PaintChanged();
            UpdateScrollBars();
        }
        return DefaultHandler(msg, wParam, lParam);
    case SMM_UPDATELOCK: return SmmUpdateLock(wParam, lParam);
    case SMM_IMPORT: {
        if (!lParam)
            return 0;
        DoImport(*reinterpret_cast<TStream*>(lParam), static_cast<unsigned>(wParam & 0x4));
        if (!quiet) {
            FChangeReasons |= crText;
            DoChange();
            TChRange again = FSelection;
            Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&again));
            CaretInView(FSelection.End);
            PaintChanged();
        }
        return DefaultHandler(msg, wParam, lParam);
    }
    case SMM_EXPORT:
        if (lParam)
            DoExport(*reinterpret_cast<TStream*>(lParam), static_cast<unsigned>(wParam));
        return DefaultHandler(msg, wParam, lParam);
    case SMM_MODIFIED:
        if (!set)
            return GetModified() ? 1 : 0;
        SetModified(lParam != 0);
        return 0;
    case SMM_TOPLINE:
        if (!set)
            return FTopLineNo;
        NewScrollPos(FLeftColumn, Int32Of(lParam), false, !quiet);
        return 0;
    case SMM_LEFTCOLUMN:
        if (!set)
            return FLeftColumn;
        NewScrollPos(Int32Of(lParam), FTopLineNo, false, !quiet);
        return 0;
    case SMM_FIND: return DoFindText(static_cast<unsigned>(wParam), reinterpret_cast<const char*>(lParam));
    case SMM_REPLACE:
        DoReplaceText(static_cast<unsigned>(wParam), reinterpret_cast<const char*>(lParam));
        return 0;
    case SMM_EXPORTBUFFER: return SmmExportBuffer(wParam, lParam);
    case SMM_CANREDO: return FTextStore->CanRedo() ? 1 : 0;
    case SMM_REDO:
        DoReDo();
        PaintChanged();
        return DefaultHandler(msg, wParam, lParam);
    case SMM_INDENT:
        DoIndent(wParam, lParam);
        return DefaultHandler(msg, wParam, lParam);
    case SMM_UNDENT:
        DoUndent(wParam);
        return DefaultHandler(msg, wParam, lParam);
    case SMM_REFRESHSTYLES: return SmmRefreshStyles();
    case SMM_SETSTYLEBYTES: return SmmSetStyleBytes(wParam, lParam);
    case SMM_GETSTYLEBYTES: return SmmGetStyleBytes(wParam, lParam);
    case SMM_UNDOSTACK:
        if (!set)
            return reinterpret_cast<LRESULT>(GetUndoStack());
        SetUndoStack(reinterpret_cast<TUndoStack*>(lParam));
        DoChange();
        return 0;
    case SMM_TEXTSTORE:
        if (set) {
            SetTextBuffer(reinterpret_cast<TTextStore*>(lParam));
            return 0;
        }
        if (lParam)
            *reinterpret_cast<TTextStore**>(lParam) = FTextStore;
        return 0;
    case SMM_PARSEFROM: {
        if (!set)
            return reinterpret_cast<LRESULT>(FParseFrom);
        // Only a record of the text shown is taken.
        auto* line = reinterpret_cast<TLine*>(lParam);
        if (!line || FTextStore->LineFromIndex(FTextStore->IndexOfLine(line)) == line)
            FParseFrom = line;
        return 0;
    }
    case SMM_IDENTIFY: return reinterpret_cast<LRESULT>(IdentifyText);
    default: return DefaultHandler(msg, wParam, lParam);
    }
}

LRESULT TCustomSyntaxMemo::SmmSelection(WPARAM wParam, LPARAM lParam)
{
    if (!lParam)
        return 0;
    auto* range = reinterpret_cast<TChRange*>(lParam);
    if (!(wParam & SMM_SET)) {
        *range = FSelection;
        return 0;
    }
    SetSelectionNow(*range, (wParam & SMM_QUIET) != 0);
    return 0;
}

void TCustomSyntaxMemo::SetSelectionNow(const TChRange& requested, bool quiet)
{
    TChRange oldOrdered;
    Normalise(FSelection, oldOrdered);
    const std::int32_t chars = FTextStore->GetNumChars();
    TChRange range = requested;
    if (range.Start == -1)
        range = {0, chars};
    range.Start = std::clamp(range.Start, 0, chars);
    range.End = std::clamp(range.End, 0, chars);
    TopLine();

    const bool track = !(FSettings->Options & smoCaretAfterEOL) && FKeepColumn && (FSettings->Options & smoColumnTrack);
    TLine* line = nullptr;
    std::int32_t lineNo = 0;
    std::int32_t lineStart = 0;
    InfoFromIndex(range.End, line, lineNo, lineStart);
    const TLine* caretLine = line && lineNo == FTextStore->IndexOfLine(line) ? line : nullptr;
    if (track) {
        if (caretLine)
            range.End = lineStart + ColumnToCharOffset(FCaretColumn, caretLine);
        range.Start = range.End;
    } else {
        FCaretColumn = caretLine ? CharOffsetToColumn(range.End - lineStart, caretLine) : 0;
    }
    FKeepColumn = false;
    FSelection = range;

    TChRange newOrdered;
    Normalise(range, newOrdered);
    if (FShowFocusLine || oldOrdered.Start != oldOrdered.End)
        MarkLinesChanged(oldOrdered.Start, oldOrdered.End);
    if (FShowFocusLine || newOrdered.Start != newOrdered.End)
        MarkLinesChanged(newOrdered.Start, newOrdered.End);
    if (quiet || !FRedrawOn)
        return;
    if (newOrdered == oldOrdered)
        ParseRequired(FParseFrom);
    else
        FChangeReasons |= crSelection;
    if (!FNoScrollIntoView)
        CaretInView(FSelection.End);
    DoChange();
    PaintChanged();
}

LRESULT TCustomSyntaxMemo::SmmOptions(WPARAM wParam, LPARAM lParam)
{
    if (!(wParam & SMM_SET))
        return static_cast<LRESULT>(FSettings->Options);
    const bool wrapped = (FSettings->Options & smoWordWrap) != 0;
    FSettings->Options = static_cast<std::uint32_t>(lParam);
    if (!IsDesigning() && wrapped != ((FSettings->Options & smoWordWrap) != 0)) {
        FLeftColumn = 0;
        UpdateFormat(nullptr, nullptr);
    }
    FOptionsCopy = FSettings->Options;
    FWrapColumnCopy = FSettings->WrapColumn;
    if (wParam & SMM_QUIET)
        return 0;
    CaretInView(FSelection.End);
    FChangeReasons |= crOptions;
    FFullRepaint = true;
    ShowChangesInUI(false, false);
    DoChange();
    return 0;
}

LRESULT TCustomSyntaxMemo::SmmUpdateLock(WPARAM wParam, LPARAM lParam)
{
    if (!(wParam & SMM_SET))
        return FUpdateLocked ? 1 : 0;
    const bool was = FUpdateLocked;
    FUpdateLocked = lParam != 0;
    if (was && !FUpdateLocked && !(wParam & SMM_QUIET)) {
        MarkAllLinesChanged();
        CaretInView(FSelection.End);
        FChangeReasons |= crView;
        DoChange();
        Invalidate();
    }
    return DefaultHandler(SMM_UPDATELOCK, wParam, lParam);
}

LRESULT TCustomSyntaxMemo::SmmRefreshStyles()
{
    MakeMoveSet();
    const bool differs = FFont.GetName() != FSettings->FontName || FFont.GetSize() != FSettings->FontSize;
    if (differs && !FFontChanging && !FSettings->FontName.empty() && FSettings->FontSize > 0) {
        auto onChange = std::move(FFont.OnChange);
        FFont.OnChange = nullptr;
        FFont.SetName(FSettings->FontName);
        FFont.SetSize(FSettings->FontSize);
        FFont.OnChange = std::move(onChange);
        ApplyFont();
    }
    FFullRepaint = true;
    FSettings->RefreshResources();
    if (FSettings->RefCount > 0) {
        if (FRelexOnRefresh && (FSettings->Options & smoSyntaxHighlight))
            ParseRequired(FTextStore->GetBuffer());
        if (FRewrapPending) {
            FRewrapPending = false;
            UpdateFormat(nullptr, nullptr);
        }
    }
    FChangeReasons |= crStyles;
    DoChange();
    UpdateScrollBars();
    Invalidate();
    return DefaultHandler(SMM_REFRESHSTYLES, 0, 0);
}

// WParam nil: every line; else two 32-bit line numbers, first and last.
LRESULT TCustomSyntaxMemo::SmmSetStyleBytes(WPARAM wParam, LPARAM lParam)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
    const auto* lines = reinterpret_cast<const std::int32_t*>(wParam);
    const std::int32_t count = FTextStore->GetNumLines();
    if (!bytes || count == 0)
        return 0;
    std::int32_t number = lines ? std::clamp(lines[0], 0, count - 1) : 0;
    const std::int32_t last = lines ? lines[1] : INT_MAX;
    for (TLine* line = FTextStore->LineFromIndex(number); line; line = line->Next, ++number) {
        if (!line->Format)
            line->Format = std::make_unique<std::uint8_t[]>(std::max<size_t>(1, line->Len));
        std::memcpy(line->Format.get(), bytes, line->Len);
        bytes += line->Len;
        line->Flags |= lfRepaint;
        if (number >= last)
            return 0;
    }
    FParseFrom = nullptr;
    Invalidate();
    return DefaultHandler(SMM_SETSTYLEBYTES, wParam, lParam);
}

LRESULT TCustomSyntaxMemo::SmmGetStyleBytes(WPARAM wParam, LPARAM lParam)
{
    FinishParse();
    auto* bytes = reinterpret_cast<std::uint8_t*>(lParam);
    const auto* lines = reinterpret_cast<const std::int32_t*>(wParam);
    const std::int32_t count = FTextStore->GetNumLines();
    if (!bytes || count == 0)
        return 0;
    std::int32_t number = lines ? std::clamp(lines[0], 0, count - 1) : 0;
    const std::int32_t last = lines ? lines[1] : INT_MAX;
    for (const TLine* line = FTextStore->LineFromIndex(number); line; line = line->Next, ++number) {
        if (line->Format)
            std::memcpy(bytes, line->Format.get(), line->Len);
        else
            std::memset(bytes, 0, line->Len);
        bytes += line->Len;
        if (number >= last)
            return 0;
    }
    return DefaultHandler(SMM_GETSTYLEBYTES, wParam, lParam);
}

LRESULT TCustomSyntaxMemo::SmmExportBuffer(WPARAM wParam, LPARAM lParam)
{
    TMemoryStream stream;
    DoExport(stream, static_cast<unsigned>(wParam));
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    if (lParam) {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!bytes.empty())
            std::memcpy(buffer, bytes.data(), bytes.size());
        buffer[bytes.size()] = 0;
    }
    return static_cast<LRESULT>(bytes.size());
}

// ---- edit-control messages ----

LRESULT TCustomSyntaxMemo::EditMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    switch (msg) {
    case WM_SETTEXT: {
        TMemoryStream stream;
        if (const auto* text = reinterpret_cast<const char*>(lParam))
            stream.Write(text, static_cast<std::int64_t>(std::strlen(text)));
        stream.Seek(0, soFromBeginning);
        LoadFromStream(stream);
        return DefaultHandler(0, wParam, lParam); // the caption is not set
    }
    case WM_GETTEXT: return GetTextMessage(wParam, lParam);
    case WM_GETTEXTLENGTH: return GetTextLen();
    case EM_GETSEL:
        if (auto* anchor = reinterpret_cast<std::int32_t*>(wParam))
            *anchor = FSelection.Start;
        if (auto* caret = reinterpret_cast<std::int32_t*>(lParam))
            *caret = FSelection.End;
        return 0;
    case EM_SETSEL: {
        const std::int32_t from = Int32Of(wParam);
        const std::int32_t to = Int32Of(lParam);
        TChRange range = (from == -1 || (from == 0 && to == -1)) ? TChRange{-1, 0} : TChRange{from, to};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
        return 0;
    }
    case EM_LINESCROLL:
        NewScrollPos(ClampedSum(FLeftColumn, Int32Of(wParam)), ClampedSum(FTopLineNo, Int32Of(lParam)), false, true);
        return 0;
    case EM_SCROLLCARET: {
        TChRange range = FSelection;
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
        return 0;
    }
    case EM_GETMODIFY: return GetModified() ? 1 : 0;
    case EM_GETLINECOUNT: return std::max(1, FTextStore->GetNumLines());
    case EM_LINEINDEX: {
        const std::int32_t line = Int32Of(wParam);
        if (line == -1) {
            TLine* caretLine = nullptr;
            std::int32_t lineNo = 0;
            std::int32_t lineStart = 0;
            InfoFromIndex(FSelection.End, caretLine, lineNo, lineStart);
            const bool afterLastBreak = caretLine && lineNo != FTextStore->IndexOfLine(caretLine);
            return afterLastBreak ? FTextStore->GetNumChars() : lineStart;
        }
        if (line <= 0)
            return 0;
        if (line >= FTextStore->GetNumLines())
            return FTextStore->GetNumChars();
        return FTextStore->StartOfLine(FTextStore->LineFromIndex(line));
    }
    case EM_LINELENGTH: {
        const std::int32_t index = Int32Of(wParam);
        if (index < 0 || index > FTextStore->GetNumChars())
            return 0;
        TLine* line = nullptr;
        std::int32_t lineNo = 0;
        std::int32_t lineStart = 0;
        InfoFromIndex(index, line, lineNo, lineStart);
        if (!line || lineNo != FTextStore->IndexOfLine(line))
            return 0;
        return line->Len - (line->EndsWithCR() ? 1 : 0);
    }
    case EM_REPLACESEL: return Perform(SMM_REPLACESEL, 0, lParam);
    case EM_GETLINE: return GetLineMessage(wParam, lParam);
    case EM_CANUNDO: return FTextStore->CanUndo() ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO:
        DoUndo();
        PaintChanged();
        return DefaultHandler(msg, wParam, lParam);
    case EM_LINEFROMCHAR: {
        const std::int32_t index = Int32Of(wParam) == -1 ? FSelection.End : Int32Of(wParam);
        TLine* line = nullptr;
        std::int32_t lineNo = 0;
        std::int32_t lineStart = 0;
        InfoFromIndex(index, line, lineNo, lineStart);
        return lineNo;
    }
    case EM_EMPTYUNDOBUFFER:
        DoUndoNotify(8, 0, nullptr);
        return DefaultHandler(msg, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE: return FTopLineNo;
    case EM_POSFROMCHAR: {
        auto* point = reinterpret_cast<std::int32_t*>(wParam);
        if (!point)
            return 0;
        TPoint at;
        PosFromIndex(Int32Of(lParam), at);
        point[0] = at.X;
        point[1] = at.Y;
        return 0;
    }
    case EM_CHARFROMPOS: {
        const auto* point = reinterpret_cast<const std::int32_t*>(lParam);
        if (!point)
            return 0;
        if (point[0] < LeftRefPoint() || point[0] >= FClientWidth || point[1] >= FClientHeight)
            return -1;
        return IndexFromPos(TPoint{point[0], point[1]});
    }
    case EM_CANPASTE: {
        if (wParam != 0 && wParam != CF_TEXT)
            return 0;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 0;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasText() ? 1 : 0;
    }
    default: handled = false; return 0;
    }
}

LRESULT TCustomSyntaxMemo::GetTextMessage(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || wParam == 0)
        return 0;
    TChRange saved = FSelection;
    TSM_FlagGuard redrawOff(FRedrawOn, false);
    struct TRestore {
        TCustomSyntaxMemo& Memo;
        TChRange& Saved;
        ~TRestore() { Memo.Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&Saved)); }
    } restore{*this, saved};
    TChRange all{0, static_cast<std::int32_t>(std::min<WPARAM>(wParam, INT_MAX))};
    Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&all));
    TMemoryStream stream;
    DoExport(stream, FTextStore->GetSelLineStyle() == lsCRLF ? 0x1 : 0);
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    const size_t copied = std::min<size_t>(bytes.size(), wParam - 1);
    if (copied)
        std::memcpy(buffer, bytes.data(), copied);
    buffer[copied] = 0;
    return static_cast<LRESULT>(copied);
}

LRESULT TCustomSyntaxMemo::GetLineMessage(WPARAM wParam, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<char*>(lParam);
    const std::int32_t number = Int32Of(wParam);
    if (!buffer || number < 0 || number >= FTextStore->GetNumLines())
        return 0;
    std::uint16_t size = 0;
    std::memcpy(&size, buffer, sizeof size);
    const TLine* line = FTextStore->LineFromIndex(number);
    const std::int32_t length = line->Len - (line->EndsWithCR() ? 1 : 0);
    const std::int32_t copied = std::min<std::int32_t>(length, size);
    if (copied == 0) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, line->Text.get(), static_cast<size_t>(copied));
    return copied;
}

// ---- window messages ----

LRESULT TCustomSyntaxMemo::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    switch (msg) {
    case WM_SIZE: return SizeMessage(lParam);
    case WM_SETFOCUS:
        if (isVisible()) {
            SetUI();
            FFullRepaint = true;
            Invalidate();
        }
        return DefaultHandler(msg, wParam, lParam);
    case WM_KILLFOCUS:
        FCaretCreated = false;
        FCaretShown = false;
        if (FCaretTimer)
            FCaretTimer->stop();
        FFullRepaint = true;
        Invalidate();
        return DefaultHandler(msg, wParam, lParam);
    case WM_SETREDRAW:
        FRedrawOn = wParam != 0;
        if (FRedrawOn) {
            FFullRepaint = true;
            FChangeReasons |= crView;
            DoChange();
            DefaultHandler(msg, wParam, lParam);
            Invalidate();
            UpdateScrollBars();
        }
        return DefaultHandler(msg, wParam, lParam);
    case WM_PAINT:
        FFullRepaint = true;
        FChangeReasons |= crView;
        return DefaultHandler(msg, wParam, lParam);
    case WM_ERASEBKGND:
        if (!isVisible())
            return DefaultHandler(msg, wParam, lParam);
        MarkAllLinesChanged();
        return 1;
    case WM_GETDLGCODE: {
        LRESULT code = DefaultHandler(msg, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
        if (WantTab)
            code |= DLGC_WANTTAB;
        if (!WantReturns)
            code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
        return code;
    }
    case WM_HSCROLL: return ScrollMessage(false, wParam);
    case WM_VSCROLL: return ScrollMessage(true, wParam);
    case WM_LBUTTONDBLCLK: return WMLButtonDblClk(wParam, lParam);
    case WM_DROPFILES: return WMDropFiles(wParam, lParam);
    case WM_CUT:
        DefaultHandler(msg, wParam, lParam);
        DoCutSelection();
        CaretInView(FSelection.End);
        FChangeReasons |= crText | crTyped;
        DoChange();
        UpdateScrollBars();
        PaintChanged();
        return 0;
    case WM_COPY:
        DoCopySelection();
        DoChange();
        return DefaultHandler(msg, wParam, lParam);
    case WM_PASTE:
        DefaultHandler(msg, wParam, lParam);
        DoPasteSelection();
        CaretInView(FSelection.End);
        FChangeReasons |= crText | crTyped;
        DoChange();
        PaintChanged();
        return 0;
    case CM_COLORCHANGED:
        FFullRepaint = true;
        FChangeReasons |= crView;
        Invalidate();
        return DefaultHandler(msg, wParam, lParam);
    case CM_FONTCHANGED: return FontChangedMessage(wParam, lParam);
    case CM_CTL3DCHANGED:
        if (FBorderStyle == bsSingle)
            RecreateWnd();
        return DefaultHandler(msg, wParam, lParam);
    default: handled = false; return 0;
    }
}

LRESULT TCustomSyntaxMemo::SizeMessage(LPARAM lParam)
{
    const std::int32_t width = static_cast<std::int32_t>(lParam & 0xFFFF);
    const std::int32_t height = static_cast<std::int32_t>((lParam >> 16) & 0xFFFF);
    const bool widthChanged = width != FClientWidth;
    FClientWidth = width;
    FClientHeight = height;
    if (IsLoading() || IsDestroying())
        return 0;
    DefaultHandler(WM_SIZE, 0, lParam);
    if (FCharWidth > 0 && FLineHeight > 0) {
        FVisibleCols = std::max(0, (width - LeftRefPoint()) / FCharWidth);
        FVisibleRows = height / FLineHeight;
        if ((FSettings->Options & smoWordWrap) && FSettings->WrapColumn == 0 && widthChanged)
            UpdateFormat(nullptr, nullptr);
    } else {
        FVisibleCols = 80;
        FVisibleRows = 40;
    }
    MarkAllLinesChanged();
    FChangeReasons |= crView;
    return 0;
}

LRESULT TCustomSyntaxMemo::FontChangedMessage(WPARAM wParam, LPARAM lParam)
{
    if (FFontChanging)
        return DefaultHandler(CM_FONTCHANGED, wParam, lParam);
    TSM_FlagGuard changing(FFontChanging, true);
    DefaultHandler(CM_FONTCHANGED, wParam, lParam);
    FSettings->FontName = FFont.GetName();
    FSettings->FontSize = FFont.GetSize();
    FSettings->Charset = DEFAULT_CHARSET;
    ReleaseFormats();
    FontChanged();
    MarkAllLinesChanged();
    RegisterFormats();
    ShowChangesInUI(true, false);
    if (FSettings->Options & smoWordWrap)
        UpdateFormat(nullptr, nullptr);
    CaretInView(FSelection.End);
    FChangeReasons |= crView;
    DoChange();
    return 0;
}
