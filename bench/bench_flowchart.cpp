// The chart control on a generated chart (nested loops, if-else, matches)
// of about 100 and 2,000 elements, shown offscreen: layout and full drawing,
// then 200 rubber-band moves, each with the boxes it redrew.
//   bench_flowchart
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// One round: a while holding a for-loop with an assignment, an if-else with
// one node on the yes side and two on the no side, a match with two cases.
void AddRound(VDProcFlowChartModel* chart, VDFlowNodeModel* end)
{
    VDFlowNodeModel* loop = chart->InsertBlock("w", "(@1<3)", end, 0, veRepeatWhile);
    VDFlowNodeModel* inner = chart->InsertBlock("f", "@1=0;(@1<3);@1=@1+1", loop->GetNext(), 0, veRepeatForCount);
    chart->InsertElement("Put A Value Into x", "x = 1", inner->GetNext(), 0, veAssignment, "(@1=1)");
    VDFlowNodeModel* decision = chart->InsertDecision("d", "(@1>0)", end);
    chart->InsertElement("Put A Value Into x", "x = 2", decision->GetNext(), 0, veAssignment, "(@1=2)");
    VDFlowNodeModel* noEnd = decision->GetBranch()->GetNext();
    chart->InsertElement("Put A Value Into x", "x = 3", noEnd, 0, veAssignment, "(@1=3)");
    chart->InsertElement("Put A Value Into x", "x = 4", noEnd, 0, veAssignment, "(@1=4)");
    VDFlowNodeModel* match = chart->InsertBlock("m", "(@1)", end, 0, veFindMatch);
    chart->InsertElement("Case ", "1", match->GetNext(), 0, veCase, "(1)");
    chart->InsertElement("Case ", "2", match->GetNext(), 0, veCase, "(2)");
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Run(int elements)
{
    TMosUnit unit("Bench", "bench.Bench", false, ukFlowchart, "java.lang.Object");
    TMosProcedure* procedure = unit.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    while (static_cast<int>(chart->GetNodes().size()) < elements)
        AddRound(chart, end);

    QScrollArea page;
    page.resize(900, 700);
    auto* control = new VDFlowChart(nullptr, chart);
    page.setWidget(control);
    page.show();

    const TClock::time_point layoutStart = TClock::now();
    control->DoLayout();
    const double layoutMs = MsSince(layoutStart);
    const TClock::time_point drawStart = TClock::now();
    control->Draw();
    const double drawMs = MsSince(drawStart);
    control->Invalidate();
    QApplication::processEvents();

    constexpr int Moves = 200;
    const int height = control->height();
    SendMouse(control, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    const std::int64_t redrawnBefore = control->BoxesRedrawn;
    const TClock::time_point movesStart = TClock::now();
    for (int i = 1; i <= Moves; ++i) {
        const int y = 20 + static_cast<int>(static_cast<std::int64_t>(height - 40) * i / Moves);
        SendMouse(control, QEvent::MouseMove, QPoint(200 + (i % 2), y), Qt::LeftButton);
    }
    QApplication::processEvents();
    const double movesMs = MsSince(movesStart);
    const std::int64_t redrawn = control->BoxesRedrawn - redrawnBefore;
    SendMouse(control, QEvent::MouseButtonRelease, QPoint(200, height - 20), Qt::NoButton);

    std::printf("%5zu nodes (%dx%d px): layout %.2f ms, full drawing %.2f ms; %d band moves: %.3f ms per move, "
                "%.1f boxes redrawn per move (of %zu)\n",
                chart->GetNodes().size(), control->width(), control->height(), layoutMs, drawMs, Moves,
                movesMs / Moves, static_cast<double>(redrawn) / Moves, chart->GetNodes().size());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallChartServices();
    Run(100);
    Run(2000);
    RemoveChartServices();
    return 0;
}
