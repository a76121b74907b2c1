#include "editor/control/syntaxmemo.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <map>

#include "editor/engine/breakpoints.h"
#include "editor/control/codetemplates.h"
#include "editor/engine/custombookmarks.h"
#include "editor/engine/edstream.h"
#include "editor/engine/linetrack.h"
#include "editor/engine/reparser.h"
#include "editor/engine/skiptable.h"
#include "editor/control/synmemodrop.h"
#include "editor/control/syntaxmemostrings.h"
#include "platform/ui/application.h"
#include "platform/ui/finddialog.h"
#include "platform/win/messages.h"
#include "platform/win/virtualkeys.h"
#include "resources/memoglyphs.h"

namespace {

// Stores the editors made, by address, so that an editor given one of them
// shares it instead of borrowing it. Main thread only.
std::map<const TTextStore*, std::weak_ptr<TTextStore>>& MadeStores()
{
    static std::map<const TTextStore*, std::weak_ptr<TTextStore>> stores;
    return stores;
}

std::shared_ptr<TTextStore> MakeStore()
{
    std::shared_ptr<TTextStore> store(new TTextStore, [](TTextStore* s) {
        MadeStores().erase(s);
        delete s;
    });
    MadeStores()[store.get()] = store;
    return store;
}

} // namespace

std::string SMMemoStr(int id)
{
    switch (id) {
    case SM_NO_BUFFER_MEMORY: return "Cannot alloc memory for buffer!!";
    case SM_PARSER_INDEX: return "Parser index out of range";
    case SM_DEFAULT_TAB: return "=Illegal default tab stop value, must be > 0";
    case SM_NO_ACTIVE_PARSER: return "No active parser";
    default: return SMLoadStr(id);
    }
}

// ---- image list ----

const QImage& TSM_ImageList::Image(int index) const
{
    static const QImage none;
    if (index < 0 || index >= Count())
        return none;
    return Images[static_cast<size_t>(index)];
}

void TSM_ImageList::AddSheet(const QImage& sheet)
{
    for (int x = 0; x + Width <= sheet.width(); x += Width)
        Images.push_back(sheet.copy(x, 0, Width, Height));
}

void TSM_ImageList::Assign(const TSM_ImageList& source)
{
    Width = source.Width;
    Height = source.Height;
    Images = source.Images;
}

// ---- construction and destruction ----

TCustomSyntaxMemo::TCustomSyntaxMemo(QWidget* owner) : TControl<QAbstractScrollArea>(owner)
{
    FOwnSettings = std::make_unique<TSM_Settings>();
    FOwnSettings->AddRef(this);
    FOptionsCopy = FOwnSettings->Options;
    FWrapColumnCopy = FOwnSettings->WrapColumn;
    FSettings = FOwnSettings.get();

    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);

    FCaretControl = std::make_unique<TSM_CaretControl>(this);
    FOwnStore = MakeStore();
    FShownStore = FOwnStore;
    FTextStore = FOwnStore.get();
    FTextStore->AttachEditor(this);
    HookStore(*FTextStore);

    FExpText.assign(static_cast<size_t>(FBufferSize), 0);
    FExpStyles.assign(static_cast<size_t>(FBufferSize), 0);
    FCharToCol.assign(static_cast<size_t>(FBufferSize), 0);
    FColToChar.assign(static_cast<size_t>(FBufferSize), 0);
    FIdentity.resize(static_cast<size_t>(FBufferSize));
    for (std::int32_t i = 0; i < FBufferSize; ++i)
        FIdentity[static_cast<size_t>(i)] = i;
    FEdStream = std::make_unique<TEdStream>(FTextStore);
    FSkipTable = std::make_unique<TSkipTable>();
    FTrackManager = std::make_unique<TLineTrackManager>();
    FVersion = SyntaxMemoVersion;
    FTemplateList = std::make_unique<TStringList>();

    RegisterSyntaxMemoGlyphs();
    FGutterBitmap = std::make_unique<TBitmap>(256, 16);
    FGutterBitmap->Canvas().Brush.Color = clBtnFace;
    FGutterBitmap->Canvas().FillRect(Rect(0, 0, 256, 16));
    TBitmap sheet;
    sheet.LoadFromResourceName(HInstance(), "SEM_GUTTER");
    FGutterGlyphs.AddSheet(sheet.Image());
    FUserGlyphs.AddSheet(sheet.Image());
    FWrapGlyph = std::make_unique<TBitmap>();
    FWrapGlyph->LoadFromResourceName(HInstance(), "SEM_WRAPPED");
    FWorkBitmap = std::make_unique<TBitmap>();

    FLines = std::make_unique<TSyntaxMemoStrings>(this);
    FREParser = std::make_unique<TREParser>();

    FUpdateLocked = false;
    FFullRepaint = true;
    DoUndoNotify(6, 0, nullptr);
    DoUndoNotify(8, 0, nullptr);
    MakeMoveSet();

    FDoubleClickTime = QApplication::doubleClickInterval();
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    if (!IsDesigning()) {
        FDropTarget = std::make_unique<TSynMemoDropTarget>();
        FDropTarget->Memo = this;
        FDropTarget->OnDrop = [this](const std::string& value, int method, const QMimeData* source, int& effect,
                                     TSourceTypes action) { OnTextDropped(value, method, source, effect, action); };
        FDropTarget->OnDragOver = [this](TObject* sender, const QMimeData* data, int& effect, QPoint at) {
            DoOLEDragOver(sender, data, effect, at);
        };
    }

    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) { ScrollAction(true, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) { ScrollAction(false, action); });
    ApplyFrame();
    ApplyScrollBarPolicies();

    FFont.OnChange = [this] { ApplyFont(); };
    FFont.SetName("Courier New");
    FFont.SetSize(10);
    SetBounds(0, 0, 185, 89);
    SyncClientSize();
}

TCustomSyntaxMemo::~TCustomSyntaxMemo()
{
    FRegistration.Reset();
    ComponentState |= csDestroying;
    verticalScrollBar()->disconnect(this);
    horizontalScrollBar()->disconnect(this);
    FFont.OnChange = nullptr;
    try {
        if (auto* templates = dynamic_cast<TMacroKeywords*>(FSettings->CodeTemplates.get())) {
            templates->RecreatePopup = 1;
            templates->EditorGoing(this);
        }
    } catch (...) {
        // the popup goes with the control whatever happens here
    }
    ReleaseFormats();
    DoUndoNotify(8, 0, nullptr);
    FCellWidths.reset();
    ReleaseFromParsers();

    FFindDialog.reset();
    FReplaceDialog.reset();
    FSearchStream.reset();
    if (FTextStore->GetEditors().size() > 1)
        ReleaseDocumentCallbacks();
    UnhookStore(*FTextStore, this);
    FTextStore = nullptr;
    FShownStore.reset();
    FOwnStore.reset();
    FTrackManager.reset();
    FOwnSettings->Release(this);
    FSettings = nullptr;
    FOwnSettings.reset();
    FEdStream.reset();
    FLines.reset();
    FREParser.reset();
    FGutterBitmap.reset();
    FGutterGlyphs.Clear();
    FUserGlyphs.Clear();
    FWorkBitmap.reset();
    FWrapGlyph.reset();
    FTemplateList.reset();
    FCaretControl.reset();
    FDropTarget.reset();
}

void TCustomSyntaxMemo::ReleaseFromParsers()
{
    if (FSettings != FOwnSettings.get())
        FSettings->Release(this);
    FSettings = FOwnSettings.get();
    for (TCustomSyntaxMemoParser*& slot : FParsers) {
        if (auto* parser = dynamic_cast<TSyntaxMemoParser*>(slot))
            parser->DetachEditor(this);
        slot = nullptr;
    }
}

HWND TCustomSyntaxMemo::Handle()
{
    if (!FRegistration.Handle())
        FRegistration = TWindowRegistration(ClassName(), GetName(),
                                            [this](UINT msg, WPARAM w, LPARAM l) { return WndProc(msg, w, l); });
    return FRegistration.Handle();
}

// ---- the document ----

std::shared_ptr<TTextStore> TCustomSyntaxMemo::ShareStore(TTextStore* store) const
{
    const auto made = MadeStores().find(store);
    if (made != MadeStores().end())
        if (auto shared = made->second.lock())
            return shared;
    // A store made elsewhere stays its maker's: borrowed, never freed here.
    return std::shared_ptr<TTextStore>(std::shared_ptr<TTextStore>(), store);
}

void TCustomSyntaxMemo::HookStore(TTextStore& store)
{
    store.GetBookmarks().OnFree = [this](TObject* sender, const std::string& name) { DoBookmarkFree(sender, name); };
    store.GetBreakpoints().SetEditControl(this);
    store.GetCodeBreak().SetEditControl(this);
    store.GetBreakpoints().OnFree = [this](TObject* sender, TSM_BreakpointData* data) { DoBreakpointFree(sender, data); };
    store.GetBreakpoints().OnStateChange = [this](TObject* sender, TSM_BreakpointData* data) {
        DoBreakpointStateChange(sender, data);
    };
}

// The store's notifications go to the editor that was attached last of
// those still showing it, or nowhere.
void TCustomSyntaxMemo::UnhookStore(TTextStore& store, TCustomSyntaxMemo* leaving)
{
    store.ReleaseEditor(leaving);
    const auto& editors = store.GetEditors();
    for (auto it = editors.rbegin(); it != editors.rend(); ++it) {
        if (auto* memo = dynamic_cast<TCustomSyntaxMemo*>(*it)) {
            memo->HookStore(store);
            return;
        }
    }
    store.GetBookmarks().OnFree = nullptr;
    store.GetBreakpoints().SetEditControl(nullptr);
    store.GetCodeBreak().SetEditControl(nullptr);
    store.GetBreakpoints().OnFree = nullptr;
    store.GetBreakpoints().OnStateChange = nullptr;
}

void TCustomSyntaxMemo::SetTextBuffer(TTextStore* store)
{
    if (!store)
        return;
    const bool redraw = FRedrawOn;
    FRedrawOn = false;
    try {
        if (store != FTextStore) {
            std::shared_ptr<TTextStore> shared = ShareStore(store);
            if (FTextStore->GetEditors().size() > 1)
                ReleaseDocumentCallbacks();
            UnhookStore(*FTextStore, this);
            FShownStore = std::move(shared);
            FTextStore = store;
            store->AttachEditor(this);
            FEdStream = std::make_unique<TEdStream>(store);
            const std::int32_t chars = store->GetNumChars();
            FSelection.Start = std::clamp(FSelection.Start, 0, chars);
            FSelection.End = std::clamp(FSelection.End, 0, chars);
            FLastLine = nullptr;
        }
        HookStore(*store);
        FParseFrom = nullptr;
    } catch (...) {
        FRedrawOn = redraw;
        FFullRepaint = true;
        Invalidate();
        throw;
    }
    FRedrawOn = redraw;
    FFullRepaint = true;
    Invalidate();
}

void TCustomSyntaxMemo::DoBreakpointFree(TObject* sender, TSM_BreakpointData* data)
{
    if (OnBreakpointFree)
        OnBreakpointFree(sender, data);
}

void TCustomSyntaxMemo::DoBreakpointStateChange(TObject* sender, TSM_BreakpointData* data)
{
    if (OnBreakpointStateChange)
        OnBreakpointStateChange(sender, data);
}

void TCustomSyntaxMemo::DoBookmarkFree(TObject* /*sender*/, const std::string& name)
{
    if (OnCustomBookmarkFree)
        OnCustomBookmarkFree(this, name);
}

bool TCustomSyntaxMemo::GetModified() const { return FTextStore && FTextStore->GetModified(); }

void TCustomSyntaxMemo::SetModified(bool value)
{
    if (!value)
        DoUndoNotify(8, 0, nullptr);
}

// ---- change notification ----

void TCustomSyntaxMemo::DoChange()
{
    if (FUpdateLocked || IsLoading() || IsDestroying() || !FRedrawOn)
        return;
    if (FParseFrom)
        ParseRequired(FParseFrom);
    if (OnChange && FChangeReasons != 0)
        OnChange(this);
    FChangeReasons = 0;
    FParseFrom = nullptr;
}

void TCustomSyntaxMemo::SetLHExtra(std::int32_t value)
{
    if (value == FLHExtra)
        return;
    FLHExtra = value;
    FLineHeight = FFontHeight + value;
    const std::int32_t width = FPrinting ? FPrintRect.Right - FPrintRect.Left : FClientWidth;
    const std::int32_t height = FPrinting ? FPrintRect.Bottom - FPrintRect.Top : FClientHeight;
    if (FCharWidth > 0)
        FVisibleCols = std::max(0, (width - LeftRefPoint()) / FCharWidth);
    if (FLineHeight > 0)
        FVisibleRows = std::max(0, height / FLineHeight);
    Invalidate();
}

void TCustomSyntaxMemo::Loaded()
{
    TControl<QAbstractScrollArea>::Loaded();
    FFullRepaint = true;
    WndProc(WM_PAINT, 0, 0);
    SetModified(false);
    for (TCustomSyntaxMemoParser* slot : FParsers)
        if (auto* parser = dynamic_cast<TSyntaxMemoParser*>(slot))
            parser->AttachEditor(this);
    if (FSettings == FOwnSettings.get())
        FSettings->AddRef(this);
    Invalidate();
}

// The whole view is drawn anew, as when the window is invalidated.
void TCustomSyntaxMemo::Invalidate()
{
    if (IsDestroying())
        return;
    FFullRepaint = true;
    update();
    viewport()->update();
}

void TCustomSyntaxMemo::MarkAllLinesChanged()
{
    for (TLine* line = FTextStore->GetBuffer(); line; line = line->Next)
        line->Flags |= lfRepaint;
}

void TCustomSyntaxMemo::MarkLinesChanged(std::int32_t from, std::int32_t to)
{
    std::int32_t start = 0;
    TLine* line = FTextStore->LineFromPos(std::max(0, from), &start);
    for (; line; line = line->Next) {
        line->Flags |= lfRepaint;
        start += line->Len;
        if (start > to)
            break;
    }
}

// ---- the caret control's site ----

void TCustomSyntaxMemo::SetSelection(const TChRange& range)
{
    TChRange r = range;
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&r));
}

void TCustomSyntaxMemo::SetTopLineNo(std::int32_t line) { Perform(SMM_TOPLINE, SMM_SET, line); }

void TCustomSyntaxMemo::SetLeftColumn(std::int32_t column) { Perform(SMM_LEFTCOLUMN, SMM_SET, column); }

// ---- window creation ----

void TCustomSyntaxMemo::CreateWnd()
{
    TSM_FlagGuard creating(FCreatingWnd, true);
    if (!IsDesigning())
        viewport()->setAcceptDrops(true);
    if (!FWindowCreated) {
        FWindowCreated = true;
        ReleaseFormats();
        RegisterFormats();
        FontChanged();
    }
    Handle();
}

void TCustomSyntaxMemo::RecreateWnd()
{
    ApplyFrame();
    ApplyScrollBarPolicies();
    SyncClientSize();
    Invalidate();
}

void TCustomSyntaxMemo::ApplyFrame()
{
    if (FBorderStyle == bsNone) {
        setFrameStyle(QFrame::NoFrame);
        return;
    }
    if (FCtl3D) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
        return;
    }
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void TCustomSyntaxMemo::ApplyScrollBarPolicies()
{
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool horizontal = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// What the viewport's size will be once Qt lays the widget out: Qt holds
// a hidden widget's resize back until it is shown.
QSize TCustomSyntaxMemo::ViewportSizeFor() const
{
    const QRect r = contentsRect();
    int width = r.width();
    int height = r.height();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width -= verticalScrollBar()->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        height -= horizontalScrollBar()->sizeHint().height();
    return {std::max(0, width), std::max(0, height)};
}

void TCustomSyntaxMemo::SyncClientSize()
{
    const QSize size = isVisible() ? viewport()->size() : ViewportSizeFor();
    if (size.width() == FClientWidth && size.height() == FClientHeight)
        return;
    WndProc(WM_SIZE, 0, MakeSizeLParam(size.width(), size.height()));
}

void TCustomSyntaxMemo::ApplyFont()
{
    const TSM_FontHandle font = MakeFont(FFont.GetName(), FFont.GetSize(), static_cast<std::uint8_t>(FFont.GetStyle()),
                                         DEFAULT_CHARSET, false);
    setFont(*font);
    viewport()->setFont(*font);
}

// ---- Qt's events ----

bool TCustomSyntaxMemo::event(QEvent* e)
{
    try {
        const bool result = TControl<QAbstractScrollArea>::event(e);
        if ((e->type() == QEvent::Polish || e->type() == QEvent::Show) && !FWindowCreated && parentWidget())
            CreateWnd();
        if (e->type() == QEvent::Show)
            SyncClientSize();
        return result;
    } catch (...) {
        HandleException();
        return true;
    }
}

bool TCustomSyntaxMemo::viewportEvent(QEvent* e)
{
    try {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (FDropTarget && FDropTarget->OnDrop)
                return FDropTarget->HandleEvent(e);
            e->ignore();
            return true;
        default:
            return TControl<QAbstractScrollArea>::viewportEvent(e);
        }
    } catch (...) {
        HandleException();
        return true;
    }
}

// Qt draws only inside a paint event and only over its region: every row
// that meets the region is drawn, the others keep what the backing store
// holds.
void TCustomSyntaxMemo::paintEvent(QPaintEvent* e)
{
    // What comes into view is highlighted before it is drawn.
    ParseShown();
    QPainter painter(viewport());
    TCanvas canvas(&painter);
    canvas.Font.SetQFont(font());
    struct TReset {
        TCanvas*& Canvas;
        ~TReset() { Canvas = nullptr; }
    } reset{FPaintCanvas};
    FPaintCanvas = &canvas;
    FPaintedOnce = true;
    const QRegion& region = e->region();
    std::int32_t y = 0;
    for (TLine* line = TopLine(); line && y < Get_ClientHeight(); line = line->Next, y += FLineHeight)
        if (region.intersects(QRect(0, y, Get_ClientWidth(), FLineHeight)))
            line->Flags |= lfRepaint;
    Paint(canvas);
}

void TCustomSyntaxMemo::resizeEvent(QResizeEvent*) { SyncClientSize(); }

void TCustomSyntaxMemo::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    WndProc(WM_SETFOCUS, 0, 0);
    DoEnter();
}

void TCustomSyntaxMemo::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    WndProc(WM_KILLFOCUS, 0, 0);
    DoExit();
}

void TCustomSyntaxMemo::DoEnter()
{
    TControl<QAbstractScrollArea>::DoEnter();
    Invalidate();
}

void TCustomSyntaxMemo::DoExit()
{
    TControl<QAbstractScrollArea>::DoExit();
    Invalidate();
}

void TCustomSyntaxMemo::changeEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::FontChange:
        QAbstractScrollArea::changeEvent(e);
        WndProc(CM_FONTCHANGED, 0, 0);
        return;
    case QEvent::PaletteChange:
        QAbstractScrollArea::changeEvent(e);
        WndProc(CM_COLORCHANGED, 0, 0);
        return;
    default:
        TControl<QAbstractScrollArea>::changeEvent(e);
    }
}

void TCustomSyntaxMemo::wheelEvent(QWheelEvent* e)
{
    e->accept();
    const TShiftState shift = ShiftStateFromQt(e->modifiers(), e->buttons());
    const TPoint at{e->position().toPoint().x(), e->position().toPoint().y()};
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, shift, e->angleDelta().y(), at, handled);
    if (handled)
        return;
    FWheelDelta += e->angleDelta().y();
    constexpr int notch = 120;
    while (FWheelDelta >= notch) {
        FWheelDelta -= notch;
        DoMouseWheelUp(shift, at);
    }
    while (FWheelDelta <= -notch) {
        FWheelDelta += notch;
        DoMouseWheelDown(shift, at);
    }
}

bool TCustomSyntaxMemo::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, shift, mousePos, handled);
    if (!handled)
        Perform(EM_LINESCROLL, 0, TSM_WheelScrollLines());
    return true;
}

bool TCustomSyntaxMemo::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, shift, mousePos, handled);
    if (!handled)
        Perform(EM_LINESCROLL, 0, -TSM_WheelScrollLines());
    return true;
}

// The view scrolls by the control's own rules; the bars only report.
void TCustomSyntaxMemo::scrollContentsBy(int, int) {}

bool TCustomSyntaxMemo::focusNextPrevChild(bool next)
{
    if (WndProc(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Keys the steps leave are not the scroll area's to scroll with.
void TCustomSyntaxMemo::DefaultKeyPress(QKeyEvent* e) { e->ignore(); }

void TCustomSyntaxMemo::ScrollAction(bool vertical, int action)
{
    int code = -1;
    int position = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        position = (vertical ? verticalScrollBar() : horizontalScrollBar())->sliderPosition();
        break;
    default: return;
    }
    try {
        WndProc(vertical ? WM_VSCROLL : WM_HSCROLL, MakeScrollWParam(code, position), 0);
    } catch (...) {
        HandleException();
    }
}
