// Refilling the project tree as the main window does on every unit event
// (the project fills the tree, which is then sorted by the window's order)
// for a generated project of 200 units with 50 procedures each, beside
// filling a plain tree with the same number of items. Prints both per
// refill and their ratio. Checks that the refilled tree holds the project,
// its units and their procedures, no more and no fewer.
//   bench_projecttree [--smoke]   (--smoke: 5 units of 4 procedures, once)
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

#include "benchfair.h"
#include "ide/mainform.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "platform/ui/treeview.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct TSize {
    int Units = 200;
    int ProceduresPerUnit = 50;
    int Rounds = 5;
};

void Fill(TMosApplication& project, int units, int procedures)
{
    project.SetTitle("Bench");
    for (int u = units - 1; u >= 0; --u) {
        auto unit = std::make_unique<TMosUnit>("Unit" + std::to_string(u), "bench.Unit" + std::to_string(u), false,
                                               ukFlowchart, "java.lang.Object");
        for (int p = procedures - 1; p >= 0; --p)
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

void PlainFill(TTreeView& tree, int units, int procedures)
{
    TTreeNodes& nodes = tree.Items();
    nodes.BeginUpdate();
    nodes.Clear();
    TTreeNode* root = nodes.AddChild(nullptr, "Bench");
    for (int u = 0; u < units; ++u) {
        TTreeNode* unit = nodes.AddChild(root, "Unit" + std::to_string(u));
        for (int p = 0; p < procedures; ++p)
            nodes.AddChild(unit, " Procedure " + std::to_string(p));
    }
    nodes.EndUpdate();
}

} // namespace

int main(int argc, char** argv)
{
    TSize size;
    if (bench::TakeSmoke(argc, argv))
        size = {5, 4, 1};
    const auto [units, procedures, rounds] = size;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMosApplication project;
    Fill(project, units, procedures);
    TTreeView tree;
    TTreeView plain;

    Clock::time_point start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        Refill(tree, project);
    const double refill = Seconds(start) / rounds;
    start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        PlainFill(plain, units, procedures);
    const double fill = Seconds(start) / rounds;

    std::printf("project tree of %d units x %d procedures (%d items)\n", units, procedures,
                tree.Items().GetCount());
    std::printf("refill:     %.4f s per refill\n", refill);
    std::printf("plain fill: %.4f s per fill\n", fill);
    std::printf("ratio:      %.2f\n", fill > 0 ? refill / fill : 0.0);
    const int items = 1 + units + units * procedures;
    if (tree.Items().GetCount() != items) {
        std::printf("FAILED: the refilled tree holds %d items, not the project's %d\n", tree.Items().GetCount(),
                    items);
        return 1;
    }
    return 0;
}
