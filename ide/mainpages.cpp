// The pages of the main window's page control, the project tree, the
// editing commands that act on the active page and the flowchart insert
// buttons. A sheet's "Tag" property tells its kind: 0 a Java-source unit,
// 1 inline code, 2 the generated Java, 3 a procedure's flowchart.
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <string>

#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "ide/mainform.h"
#include "ide/pieces.h"
#include "model/flag.h"
#include "model/inlinecode.h"
#include "model/mosunit.h"
#include "platform/ui/menus.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

namespace {

// Hands the scroll box's resizes to the main window.
class TResizeWatcher : public QObject {
public:
    TResizeWatcher(QObject* parent, std::function<void()> onResize) : QObject(parent), OnResize(std::move(onResize))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && OnResize)
            OnResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnResize;
};

// Buttons whose dialogs this build holds are attached. Inline code needs no
// dialog but a place to keep the block's text: the unit's inline-code store.
bool InsertButtonUsable(const QAction* button, const TMosUnit* unit)
{
    if (button->objectName() == "InlineJava")
        return unit && unit->GetInlineCodeStore();
    return button->property("Attached").toBool();
}

std::string Lowered(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

} // namespace

// Page lookup ---------------------------------------------------------------

int TfrmMain::PageTag(const QWidget* sheet)
{
    if (!sheet)
        return -1;
    const QVariant tag = sheet->property("Tag");
    return tag.isValid() ? tag.toInt() : -1;
}

QWidget* TfrmMain::ActivePage() const
{
    return tabFlowViewer->currentWidget();
}

VDFlowChart* TfrmMain::ChartOfPage(QWidget* sheet) const
{
    if (PageTag(sheet) != tagChart)
        return nullptr;
    auto* box = sheet->findChild<QScrollArea*>("ChartBox");
    return box ? dynamic_cast<VDFlowChart*>(box->widget()) : nullptr;
}

QWidget* TfrmMain::PageOfChart(const VDFlowChart* chart) const
{
    if (!chart)
        return nullptr;
    for (int i = 0; i < tabFlowViewer->count(); ++i) {
        QWidget* sheet = tabFlowViewer->widget(i);
        if (ChartOfPage(sheet) == chart)
            return sheet;
    }
    return nullptr;
}

TSymbolTable* TfrmMain::GetCurrentLocals()
{
    return FCurrentProcedure ? FCurrentProcedure->GetLocals() : nullptr;
}

TSymbolTable* TfrmMain::GetCurrentGlobals()
{
    return FCurrentUnit ? FCurrentUnit->GetSymbols() : nullptr;
}

// Opening -------------------------------------------------------------------

namespace {

VDFlowChart* ChartViewOf(TMosProcedure* procedure)
{
    TMosProcedurePeerBase* peer = procedure->GetPeer();
    return peer ? peer->GetFlowChart() : nullptr;
}

} // namespace

void TfrmMain::OpenProcedurePage(TMosProcedure* procedure)
{
    if (!procedure)
        return;
    if (VDFlowChart* shown = ChartViewOf(procedure)) {
        ShowPage(PageOfChart(shown));
        return;
    }
    TMosProcedurePeerBase* peer = procedure->GetPeer();
    VDProcFlowChartModel* model = peer ? peer->GetChartModel() : nullptr;
    if (!model) {
        AddMessage(PieceAbsentText(TIdePiece::ChartControl));
        return;
    }
    auto* sheet = new QWidget; // owned by the page control once added
    sheet->setProperty("Tag", tagChart);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QScrollArea(sheet);
    box->setObjectName("ChartBox");
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(false);
    box->setBackgroundRole(QPalette::Base);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    box->horizontalScrollBar()->setTracking(true);
    box->verticalScrollBar()->setTracking(true);
    layout->addWidget(box);
    auto* chart = new VDFlowChart(nullptr, model); // owned by the scroll box
    box->setWidget(chart);
    // The chart fills what the viewport shows, so it follows the viewport.
    box->viewport()->installEventFilter(new TResizeWatcher(box, [this, box] { ChartBoxResize(box); }));
    {
        const QSignalBlocker blocker(tabFlowViewer);
        tabFlowViewer->addTab(sheet, QString());
    }
    chart->Invalidate();
    procedure->GetFlags().Set(pfPageOpen);
    procedure->GetFlags().Set(pfAlwaysMethod);
    if (TMosUnit* unit = procedure->GetUnit())
        unit->GetFlags().Set(ufShownOnPage);
    UpdateChartPageCaption(procedure);
    ShowPage(sheet);
    procedure->AddListener(&FProcedureListener);
}

void TfrmMain::UpdateChartPageCaption(TMosProcedure* procedure)
{
    if (!procedure || !procedure->GetPeer())
        return;
    if (VDProcFlowChartModel* model = procedure->GetPeer()->GetChartModel())
        model->UpdateProcedureName();
    VDFlowChart* chart = ChartViewOf(procedure);
    QWidget* sheet = PageOfChart(chart);
    if (!sheet)
        return;
    const TMosUnit* unit = procedure->GetUnit();
    const std::string caption = (unit ? unit->GetName() : std::string()) + "." + procedure->GetCaption();
    tabFlowViewer->setTabText(tabFlowViewer->indexOf(sheet), ToQString(caption));
    tabFlowViewer->setTabToolTip(tabFlowViewer->indexOf(sheet), ToQString(caption));
    chart->Invalidate();
}

void TfrmMain::ChartBoxResize(QScrollArea* box)
{
    if (auto* chart = dynamic_cast<VDFlowChart*>(box->widget()))
        chart->Resize();
}

// Closing -------------------------------------------------------------------

void TfrmMain::ClosePage(QWidget* sheet)
{
    const int index = sheet ? tabFlowViewer->indexOf(sheet) : -1;
    if (index < 0)
        return;
    VDFlowChart* chart = ChartOfPage(sheet);
    QWidget* next = ActivePage();
    if (sheet == next) {
        next = nullptr;
        const int count = tabFlowViewer->count();
        for (int i = (index + count - 1) % count; i != index; i = (i + count - 1) % count) {
            if (tabFlowViewer->isTabVisible(i)) {
                next = tabFlowViewer->widget(i);
                break;
            }
        }
    }
    {
        const QSignalBlocker blocker(tabFlowViewer);
        VDFlowChart::IsPaintAllowed = false;
        tabFlowViewer->removeTab(index);
        VDFlowChart::IsPaintAllowed = true;
    }
    ShowPage(next);
    if (chart) {
        if (TMosProcedure* procedure = chart->getProcedure()) {
            procedure->RemoveListener(&FProcedureListener);
            procedure->GetFlags().Reset(pfPageOpen);
        }
        delete chart;
    }
    ReleaseCodePage(sheet);
    FreePage(sheet);
}

void TfrmMain::FreePage(QWidget* sheet)
{
    DetachInlineCodeEditor(sheet);
    delete sheet;
}

void TfrmMain::CloseChartPage(VDFlowChart* chart)
{
    ClosePage(PageOfChart(chart));
}

void TfrmMain::CloseProcedurePage(TMosProcedure* procedure)
{
    if (!procedure)
        return;
    if (VDFlowChart* chart = ChartViewOf(procedure))
        CloseChartPage(chart);
}

void TfrmMain::CloseUnitPages(TMosUnit* unit)
{
    if (!unit)
        return;
    for (TMosProcedure* procedure : unit->GetProcedures())
        CloseProcedurePage(procedure);
    for (int i = tabFlowViewer->count() - 1; i >= 0; --i) {
        QWidget* sheet = tabFlowViewer->widget(i);
        const VDInlineCode* code = InlineCodeOfPage(sheet);
        if (JavaUnitOfPage(sheet) == unit || (code && code->GetUnit() == unit))
            ClosePage(sheet);
    }
    if (FCurrentUnit == unit)
        FCurrentUnit = nullptr;
}

void TfrmMain::FreePages()
{
    while (tabFlowViewer->count() > 0)
        ClosePage(tabFlowViewer->widget(tabFlowViewer->count() - 1));
}

// Following the active page -------------------------------------------------

void TfrmMain::ShowPage(QWidget* sheet)
{
    if (sheet) {
        const QSignalBlocker blocker(tabFlowViewer);
        tabFlowViewer->setCurrentWidget(sheet);
    }
    UpdateForActivePage();
}

void TfrmMain::UpdateForActivePage()
{
    FCurrentProcedure = nullptr;
    QWidget* page = ActivePage();
    FCurrentChart = ChartOfPage(page);
    VDInlineCode* code = InlineCodeOfPage(page);
    std::string status;
    if (FCurrentChart) {
        FCurrentProcedure = FCurrentChart->getProcedure();
        if (FCurrentProcedure) {
            FCurrentUnit = FCurrentProcedure->GetUnit();
            status = FCurrentProcedure->GetDeclarationText();
        }
    } else if (TMosProcedure* owner = LiveProcedureOf(code)) {
        status = owner->GetDeclarationText();
    }
    RecordPageInHistory(code);
    UpdateVariablesContext(page, code);
    StatusPanels[0]->setText(ToQString(status));
    StatusPanels[0]->setToolTip(ToQString(status));
    UpdateInsertButtons();

    const bool chart = FCurrentChart != nullptr;
    const int tag = PageTag(page);
    const bool codePage = CodeEditorOfPage(page) != nullptr;
    const bool inlineCode = code != nullptr;
    const auto enable = [this](const char* name, bool on) {
        if (QAction* item = Item(name))
            item->setEnabled(on);
    };
    enable("tbPrint", chart && IsPiecePresent(TIdePiece::ChartPrinting));
    // File > Print does nothing on an inline-code page.
    enable("Print1", (codePage && !inlineCode) || (chart && IsPiecePresent(TIdePiece::PrintPreview)));
    enable("PrintSetup1", page != nullptr);
    for (const char* name : {"tbCut", "tbCopy", "tbPaste", "tbDelete", "Cut1", "Copy1", "Paste1", "Delete1"})
        enable(name, chart || inlineCode);
    for (const char* name : {"tbStart", "tbEnd", "tbForward"})
        enable(name, chart);
    enable("tbVariables", IsPiecePresent(TIdePiece::VariableManager));
    enable("GenerateJavaandEditSource1", chart && IsPiecePresent(TIdePiece::BuildCommands));
    enable("Compile1", codePage && tag == tagJavaSource && IsPiecePresent(TIdePiece::BuildCommands));
    enable("ClosePage1", page != nullptr);
    enable("RefreshScreen1", chart);
    enable("Find1", codePage);
    enable("Replace1", codePage);
    enable("GoTo1", codePage && IsPiecePresent(TIdePiece::PrintPreview));
    UpdateFindNext();
    UpdateCaretStatus();
}

// Listeners -----------------------------------------------------------------

void TfrmMain::OnProcedureEvent(TMosProcedure* procedure, int event)
{
    if (event == peDestroyed)
        CloseProcedurePage(procedure);
    else if (event == peCaptionChanged)
        UpdateChartPageCaption(procedure);
}

void TfrmMain::OnProjectUnitEvent(int event, TMosProcedure* procedure)
{
    const bool refills = event == ueNotifyOn || event == ueProcedureAdded || event == ueProcedureRemoved ||
                         event == ueCaptionChanged || event == ueUnitRenamed;
    if (event == ueProcedureRemoved)
        ForgetInlineCodeOf(procedure);
    if (!refills || (procedure && procedure->IsCaseBranch()))
        return;
    RefreshProjectTree();
}

void TfrmMain::OnProjectEvent(int event, TMosUnit* unit)
{
    if (event == aeUnitRemoved)
        CloseUnitPages(unit);
    // A form unit's designer comes and goes with it.
    if (event == aeUnitAdded || event == aeUnitRemoved)
        RebuildEditFormMenu();
    if (event != aeNotifyOff)
        RefreshProjectTree();
}

// The project tree ----------------------------------------------------------

void TfrmMain::AttachTree()
{
    FProcedureListener.UserData = this;
    FProcedureListener.Callback = [](void* self, TMosProcedure* procedure, int event) {
        static_cast<TfrmMain*>(self)->OnProcedureEvent(procedure, event);
    };
    FProjectListener.Owner = this;
    FProjectListener.OnUnitEvent = [](void* self, TMosApplication*, int event, TMosProcedure* procedure) {
        static_cast<TfrmMain*>(self)->OnProjectUnitEvent(event, procedure);
    };
    FProjectListener.OnProjectEvent = [](void* self, TMosApplication*, int event, TMosUnit* unit) {
        static_cast<TfrmMain*>(self)->OnProjectEvent(event, unit);
    };
    QObject::connect(AppView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!FTreeUpdating)
            ReadTreeSelection();
    });
    QObject::connect(AppView, &QAbstractItemView::doubleClicked, this, [this] { AppViewDblClick(); });
    AppView->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(AppView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = AppView->indexAt(pos);
        if (index.isValid())
            AppView->setCurrentIndex(index);
        ReadTreeSelection();
        if (!UnitPopup->actions().isEmpty())
            UnitPopup->popup(AppView->viewport()->mapToGlobal(pos));
    });
    QObject::connect(tabFlowViewer, &QTabWidget::currentChanged, this, [this] { UpdateForActivePage(); });
}

void TfrmMain::RefreshProjectTree()
{
    FTreeUpdating = true;
    TTreeNodes& nodes = AppView->Items();
    nodes.BeginUpdate();
    nodes.Clear();
    nodes.EndUpdate();
    if (FProject) {
        FProject->FillTreeView(&nodes);
        nodes.OnCompare = AppViewCompare;
        nodes.SetSortType(TSortType::stText);
        if (TTreeNode* root = nodes.GetFirstNode())
            AppView->expand(root->index());
    }
    FTreeUpdating = false;
    ReadTreeSelection();
}

void TfrmMain::ReadTreeSelection()
{
    FSelectedUnit = nullptr;
    FSelectedProcedure = nullptr;
    TTreeNode* node = AppView->Items().GetCount() > 0 ? AppView->GetSelected() : nullptr;
    if (!node || !node->GetParent())
        return;
    if (!node->GetParent()->GetParent()) {
        FSelectedUnit = static_cast<TMosUnit*>(node->GetData());
        return;
    }
    FSelectedProcedure = static_cast<TMosProcedure*>(node->GetData());
    FSelectedUnit = FSelectedProcedure ? FSelectedProcedure->GetUnit() : nullptr;
}

int TfrmMain::AppViewCompare(TTreeNode* node1, TTreeNode* node2)
{
    // Procedure captions begin with their "*" or " " marker.
    const auto key = [](TTreeNode* node) {
        const bool procedure = node->GetParent() && node->GetParent()->GetParent();
        const std::string& text = node->GetText();
        return Lowered(procedure && !text.empty() ? text.substr(1) : text);
    };
    return key(node1).compare(key(node2));
}

void TfrmMain::AppViewDblClick()
{
    if (FSelectedProcedure) {
        OpenProcedurePage(FSelectedProcedure);
        RefreshProjectTree();
        return;
    }
    if (FSelectedUnit && FSelectedUnit->GetFlags().Test(ufJavaSource))
        OpenJavaSourcePage(FSelectedUnit);
    else if (FSelectedUnit && FSelectedUnit->GetFlags().Test(ufFormUnit))
        EditForm(FSelectedUnit);
}

// Editing commands ----------------------------------------------------------

void TfrmMain::AttachPageCommands()
{
    const auto onChart = [this](void (VDFlowChart::*operation)()) {
        return [this, operation] {
            if (FCurrentChart)
                (FCurrentChart->*operation)();
        };
    };
    AttachCommand("RefreshScreen1", onChart(&VDFlowChart::Invalidate));
    for (const auto& [button, item] : {std::pair{"tbCut", "Cut1"}, std::pair{"tbCopy", "Copy1"},
                                       std::pair{"tbPaste", "Paste1"}, std::pair{"tbDelete", "Delete1"}}) {
        QAction* menuItem = Item(item);
        AttachCommand(button, [menuItem] { menuItem->trigger(); });
    }
    AttachCommand("ClosePage1", [this] { ClosePage(ActivePage()); });
    AttachCommand("tbStart", [this] { JumpInBlock(false); });
    AttachCommand("tbEnd", [this] { JumpInBlock(true); });
    AttachCommand("tbForward", [this] {
        if (VDFlowNode* node = FCurrentChart ? FCurrentChart->getSelected() : nullptr)
            node->ShowBody();
    });
    AttachCommand("InlineJava", [this] { InlineJavaClick(); });
    AttachInsertCommands();
    AttachCodeViewCommands();
}

void TfrmMain::JumpInBlock(bool toEnd)
{
    VDFlowNode* node = FCurrentChart ? FCurrentChart->getSelected() : nullptr;
    if (!node)
        return;
    VDFlowNode* target = toEnd ? node->GetBlockEnd() : node->GetBlockStart();
    if (target)
        FCurrentChart->setSelected(target);
}

// Flowchart insert buttons --------------------------------------------------

void TfrmMain::UpdateInsertButtons()
{
    VDFlowNode* selected = FCurrentChart ? FCurrentChart->getSelected() : nullptr;
    if (!selected || !selected->GetPrev()) {
        DisableInsertButtons();
        return;
    }
    const std::uint8_t kind = selected->GetKind();
    const bool inMatch = kind == veCase || kind == veEndOfMatch;
    EnableInsertButtons(!inMatch);
    QAction* insertCase = Item("btnInsertCase");
    insertCase->setEnabled(inMatch && InsertButtonUsable(insertCase, FCurrentUnit));
}

void TfrmMain::EnableInsertButtons(bool on)
{
    for (QAction* button : ToolsTB->actions())
        if (button->objectName() != "btnInsertCase")
            button->setEnabled(on && InsertButtonUsable(button, FCurrentUnit));
}

void TfrmMain::DisableInsertButtons()
{
    for (QAction* button : ToolsTB->actions())
        button->setEnabled(false);
}

void TfrmMain::InlineJavaClick()
{
    if (!FCurrentChart || !FCurrentProcedure)
        return;
    VDInlineCode* code = FCurrentProcedure->NewInlineCodePage();
    if (!code)
        return;
    FCurrentChart->InsertNativeCode(std::to_string(code->GetId()), code->GetId());
    OpenInlineCodePage(code);
}
