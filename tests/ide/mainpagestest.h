#pragma once
// A main window over a project made in code ("Shopping" with the unit
// "Shop" and its procedures Calc, Total and Print), with real chart controls.
#include <QAction>
#include <QTabWidget>
#include <memory>
#include <string>
#include <vector>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartclipboard.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "tests/ide/mainformtest.h"

class TMainPagesFixture : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        InstallChartServices();
        Make();
        auto project = std::make_unique<TMosApplication>();
        project->SetTitle("Shopping");
        Project = project.get();
        Window->SetProject(std::move(project));
        Shop = AddUnit("Shop");
        Calc = Shop->CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
        Total = Shop->CreateProcedure("total", "Total", false, false, acPublic, nullptr);
        Print = Shop->CreateProcedure("print", "Print", false, false, acPublic, nullptr);
    }
    void TearDown() override
    {
        Window.reset();
        GetFlowChartClipBoard().Reset();
        RemoveChartServices();
        TMainFormTest::TearDown();
    }

    TMosUnit* AddUnit(const std::string& name)
    {
        auto unit = std::make_unique<TMosUnit>(name, "app." + name, false, ukFlowchart, "java.lang.Object");
        TMosUnit* raw = unit.get();
        Project->AddUnit(std::move(unit));
        return raw;
    }
    QTabWidget& Tabs() const { return *Window->tabFlowViewer; }
    std::string ActiveCaption() const
    {
        const int index = Tabs().currentIndex();
        return index < 0 ? std::string("(none)") : FromQString(Tabs().tabText(index));
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < Tabs().count(); ++i)
            captions.push_back(FromQString(Tabs().tabText(i)));
        return captions;
    }
    bool Enabled(const char* name) const { return Window->Item(name)->isEnabled(); }
    VDFlowChart* Chart() const { return Window->GetCurrentChart(); }
    // Inserts a block of that kind before the chart's End node; returns its start.
    VDFlowNode* InsertBlock(std::uint8_t kind)
    {
        Chart()->setSelected(Chart()->GetChartEndNode());
        VDFlowNodeModel* model = Chart()->InsertRepeat("x", "(@1)", kind, 0);
        Chart()->Invalidate();
        return model ? Chart()->GetElementByID(model->ID) : nullptr;
    }
    TMosApplication* Project = nullptr;
    TMosUnit* Shop = nullptr;
    TMosProcedure* Calc = nullptr;
    TMosProcedure* Total = nullptr;
    TMosProcedure* Print = nullptr;
};

