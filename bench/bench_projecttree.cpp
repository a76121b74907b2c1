// Refilling the project tree as the main window does on every unit event
// (the project fills the tree, which is then sorted by the window's order)
// for a generated project of 200 units with 50 procedures each, beside
// filling a plain tree with the same number of items. Prints both per
// refill and their ratio.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "ide/mainform.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "platform/ui/treeview.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int Units = 200;
constexpr int ProceduresPerUnit = 50;
constexpr int Rounds = 5;

void Fill(TMosApplication& project)
{
    project.SetTitle("Bench");
    for (int u = Units - 1; u >= 0; --u) {
        auto unit = std::make_unique<TMosUnit>("Unit" + std::to_string(u), "bench.Unit" + std::to_string(u), false,
                                               ukFlowchart, "java.lang.Object");
        for (int p = ProceduresPerUnit - 1; p >= 0; --p)
            unit->CreateProcedure("proc" + std::to_string(p), "Procedure " + std::to_string(p), false, false,
                                  acPublic, nullptr);
        project.AddUnit(std::move(unit));
    }
}

void Refill(TTreeView& tree, const TMosApplication& project)
{
    TTreeNodes& nodes = tree.Items();
    nodes.BeginUpdate();
    nodes.Clear();
    nodes.EndUpdate();
    project.FillTreeView(&nodes);
    nodes.OnCompare = TfrmMain::AppViewCompare;
    nodes.SetSortType(TSortType::stText);
}

void PlainFill(TTreeView& tree)
{
    TTreeNodes& nodes = tree.Items();
    nodes.BeginUpdate();
    nodes.Clear();
    TTreeNode* root = nodes.AddChild(nullptr, "Bench");
    for (int u = 0; u < Units; ++u) {
        TTreeNode* unit = nodes.AddChild(root, "Unit" + std::to_string(u));
        for (int p = 0; p < ProceduresPerUnit; ++p)
            nodes.AddChild(unit, " Procedure " + std::to_string(p));
    }
    nodes.EndUpdate();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMosApplication project;
    Fill(project);
    TTreeView tree;
    TTreeView plain;

    Clock::time_point start = Clock::now();
    for (int i = 0; i < Rounds; ++i)
        Refill(tree, project);
    const double refill = Seconds(start) / Rounds;
    start = Clock::now();
    for (int i = 0; i < Rounds; ++i)
        PlainFill(plain);
    const double fill = Seconds(start) / Rounds;

    std::printf("project tree of %d units x %d procedures (%d items)\n", Units, ProceduresPerUnit,
                tree.Items().GetCount());
    std::printf("refill:     %.4f s per refill\n", refill);
    std::printf("plain fill: %.4f s per fill\n", fill);
    std::printf("ratio:      %.2f\n", fill > 0 ? refill / fill : 0.0);
    return 0;
}
