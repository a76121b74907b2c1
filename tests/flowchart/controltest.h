#pragma once
// A chart control on a white scroll-area page, over a real unit, procedure,
// project, class registry and icon list, with a recording stand-in for the
// main window and a recording debugger.
#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "flowchart/chartservices.h"
#include "flowchart/charthooks.h"
#include "flowchart/flowchartclipboard.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "language/codedebug.h"
#include "language/flowchartpeer.h"
#include "model/mosapplication.h"
#include "platform/ui/application.h"
#include "platform/ui/treeview.h"
#include "tests/model/registrytest.h"

// The node reached by the texts of its path from a top node, matched
// exactly; null when a step is missing.
inline TTreeNode* FindNode(TTreeView* view, const std::vector<std::string>& path)
{
    TTreeNode* node = view->Items().GetFirstNode();
    TTreeNode* found = nullptr;
    for (const std::string& step : path) {
        while (node && node->GetText() != step)
            node = node->GetNextSibling();
        if (!node)
            return nullptr;
        found = node;
        node = node->GetFirstChild();
    }
    return found;
}

class TMainStandIn : public TRegistryProvider {
public:
    TMosApplication* GetCurrentApp() override { return App; }
    TMosUnit* GetCurrentUnit() override { return Unit; }
    TMosProcedure* GetCurrentProc() override { return Proc; }
    VDFlowChart* GetCurrentChart() override { return Chart; }
    TSymbolTable* GetCurrentLocals() override { return Locals; }
    TSymbolTable* GetCurrentGlobals() override { return Globals; }
    void AddProcedureToCurrentUnit() override { ++ProceduresAdded; }
    void OpenProcedurePage(TMosProcedure* procedure) override { OpenedProcedures.push_back(procedure); }
    void OpenInlineCodePage(VDInlineCode* code) override { OpenedCode.push_back(code); }
    void UpdateAllInsertionEnabled() override { ++InsertionUpdates; }
    void CloseChart(VDFlowChart* chart) override { Closed.push_back(chart); }

    TMosApplication* App = nullptr;
    TMosUnit* Unit = nullptr;
    TMosProcedure* Proc = nullptr;
    VDFlowChart* Chart = nullptr;
    TSymbolTable* Locals = nullptr;
    TSymbolTable* Globals = nullptr;
    std::vector<TMosProcedure*> OpenedProcedures;
    std::vector<VDInlineCode*> OpenedCode;
    int InsertionUpdates = 0;
    int ProceduresAdded = 0;
    std::vector<VDFlowChart*> Closed;
};

class TRecordingDebug : public VDCodeDebug {
public:
    explicit TRecordingDebug(std::vector<std::string>& calls) : Calls(calls) {}
    void Run() override {}
    void StepOver() override {}
    void TraceInto() override {}
    void ProgramReset() override {}
    void SetBreakpoint(VDFlowElementPeer* e) override { Calls.push_back("set " + std::to_string(e->GetElementID())); }
    void ClearBreakpoint(VDFlowElementPeer* e) override
    {
        Calls.push_back("clear " + std::to_string(e->GetElementID()));
    }
    void SetProcedureBreakpoint(VDFlowChartPeer*) override {}
    void ClearProcedureBreakpoint(VDFlowChartPeer*) override {}
    void BreakpointReached(TDebugMessage&, TStrings*) override {}
    void ProgramStarted() override {}
    void ProgramTerminated() override {}
    VDFlowElementPeer* GetCurrentElement() override { return nullptr; }
    void Evaluate(P_Token*, TSymbolTable*, TSymbolTable*, std::string&) override {}
    std::vector<std::string>& Calls;
};

class ChartControlTest : public RegistryTest {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        RegistryTest::SetUp();
        OpenRegistry();
        Icons = std::make_unique<TIconList>(Registry->GetLargeImages(), Registry->GetSmallImages());
        Main.Registry = Registry.get();
        Main.Icons = Icons.get();
        SetMainWindowProvider(&Main);
        InstallChartServices();
        Project = std::make_unique<TMosApplication>();
        Project->SetCodeDebug(std::make_unique<TRecordingDebug>(DebugCalls));
        Unit = MakeUnit("Shop", "app.Shop");
        Unit->SetProject(Project.get());
        Proc = Unit->CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
        Chart = Proc->GetPeer()->GetChartModel();
        Main.App = Project.get();
        Main.Unit = Unit.get();
        Main.Proc = Proc;
        SetChartTickSource([this] { return Now; });
    }
    void TearDown() override
    {
        Page.reset();
        VDFlowElementPeer::ForgetCurrent();
        ChartHooks() = TChartHooks();
        SetChartTickSource(nullptr);
        GetFlowChartClipBoard().Reset();
        Unit.reset();
        Project.reset();
        RemoveChartServices();
        SetMainWindowProvider(nullptr);
        RegistryTest::TearDown();
        // Window-system events still queued (a moved cursor) must not reach
        // the next test's application.
        QApplication::processEvents();
        App.reset();
    }

    // The page with its control, laid out, drawn and shown.
    VDFlowChart* Open(int width = 700, int height = 500)
    {
        Page = std::make_unique<QScrollArea>();
        Page->setWidgetResizable(false);
        Page->resize(width, height);
        auto* control = new VDFlowChart(nullptr, Chart);
        Page->setWidget(control);
        Control = control;
        Page->show();
        Control->Invalidate();
        QApplication::processEvents();
        return Control;
    }

    VDFlowNodeModel* End() const
    {
        VDFlowNodeModel* node = Chart->GetFirstNode();
        while (node && node->GetNext())
            node = node->GetNext();
        return node;
    }

    VDFlowNode* Drawn(const VDFlowNodeModel* node) const { return Control->GetElementByID(node->ID); }

    static QPoint Centre(const VDFlowNode* node)
    {
        const TRect box = node->GetBoxRect();
        return QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    }

    // The control's pixel as a repaint of it draws it now.
    TColor ScreenPixel(int x, int y) const
    {
        return FromQColor(Control->grab(QRect(x, y, 1, 1)).toImage().pixelColor(0, 0));
    }

    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const VDFlowNodeModel* n = Chart->GetFirstNode(); n && kinds.size() < 100; n = n->GetNext())
            kinds.push_back(n->Kind);
        return kinds;
    }

    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Control, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(Control, (from + to) / 2);
        QTest::mouseMove(Control, to);
        QTest::mouseRelease(Control, Qt::LeftButton, Qt::NoModifier, to);
    }

    void Click(const VDFlowNode* node) { QTest::mouseClick(Control, Qt::LeftButton, Qt::NoModifier, Centre(node)); }

    int Argc = 1;
    char Arg0[8] = "korvex";
    char* Argv[2] = {Arg0, nullptr};
    std::unique_ptr<TApplication> App;
    TMainStandIn Main;
    std::vector<std::string> DebugCalls;
    std::unique_ptr<TMosApplication> Project;
    std::unique_ptr<TMosUnit> Unit;
    TMosProcedure* Proc = nullptr;
    VDProcFlowChartModel* Chart = nullptr;
    std::unique_ptr<QScrollArea> Page;
    VDFlowChart* Control = nullptr;
    std::uint32_t Now = 100000;
};
