// The chart control on generated charts (nested loops, if-else, matches) of
// about 100, 2,000 and 10,000 elements, shown offscreen on a 900 x 700 page:
// the full layout, the first drawing of one viewport, an insert in the
// middle, a delete, an element edit and a move of a rubber band that starts
// in the chart body (each with its repaint; medians of the repeats); each
// with its ratio to the 100-element chart, then the control's memory and
// the process's peak. Checks where each layout leaves the last element,
// End: below every other element, in Start's column, inside the control,
// lower after the inserts and back in its place after the deletes and the
// edits.
//   bench_flowchart [--smoke]   (--smoke: the 100-element chart alone)
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchfair.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"

namespace {

using TClock = std::chrono::steady_clock;

double MsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The machine is shared: the median of the repeats, not their mean.
class TTimes {
public:
    void Start() { Begun = TClock::now(); }
    void Stop() { Times.push_back(MsSince(Begun)); }
    double Median()
    {
        std::sort(Times.begin(), Times.end());
        return Times.empty() ? 0 : Times[Times.size() / 2];
    }

private:
    TClock::time_point Begun;
    std::vector<double> Times;
};

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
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

// Start's step is the whole chart: the walk begins after it.
const VDFlowNode* EndOf(VDFlowChart* control)
{
    const VDFlowNode* node = control->getFirstNode()->GetNext();
    while (node && node->GetKind() != veEnd)
        node = node->GetAfterStep();
    return node;
}

// The End element after a layout: below every other element, in the
// column of Start, inside the control; empty when so, else what is wrong.
std::string LastElementProblem(VDFlowChart* control, VDProcFlowChartModel* chart)
{
    const VDFlowNode* start = control->getFirstNode();
    const VDFlowNode* end = EndOf(control);
    if (!end)
        return "no End element after Start";
    for (const VDFlowNodeModel* model : chart->GetNodes()) {
        const VDFlowNode* node = control->GetElementByID(model->ID);
        if (node && node != end && node->Y >= end->Y)
            return "element " + std::to_string(model->ID) + " lies at or below End (y " + std::to_string(node->Y) +
                   " against " + std::to_string(end->Y) + ")";
    }
    if (end->X != start->X)
        return "End stands at x " + std::to_string(end->X) + ", Start at x " + std::to_string(start->X);
    if (end->GetBoxRect().Bottom > control->height())
        return "End's box ends at y " + std::to_string(end->GetBoxRect().Bottom) + ", below the control's " +
               std::to_string(control->height()) + " px";
    return {};
}

struct TFigures {
    size_t Nodes = 0;
    int Width = 0, Height = 0;
    double Layout = 0, FirstDraw = 0, Insert = 0, Delete = 0, Edit = 0, Band = 0;
    double ControlMb = 0;
    std::string Problem; // empty when every layout checked placed End right
};

// The top-level step halfway down the chart.
VDFlowNode* MiddleStep(VDFlowChart* control)
{
    std::vector<VDFlowNode*> steps;
    for (VDFlowNode* node = control->getFirstNode()->GetNext(); node && node->GetKind() != veEnd;
         node = node->GetAfterStep())
        steps.push_back(node);
    return steps[steps.size() / 2];
}

void ScrollTo(QScrollArea& page, const VDFlowNode* node)
{
    page.verticalScrollBar()->setValue(static_cast<int>(node->Y) - 200);
    QApplication::processEvents();
}

TFigures Run(int elements)
{
    TFigures f;
    TMosUnit unit("Bench", "bench.Bench", false, ukFlowchart, "java.lang.Object");
    TMosProcedure* procedure = unit.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    while (static_cast<int>(chart->GetNodes().size()) < elements)
        AddRound(chart, end);

    const double before = ResidentMb();
    QScrollArea page;
    page.resize(900, 700);
    auto* control = new VDFlowChart(nullptr, chart);
    page.setWidget(control);
    page.show();

    control->Invalidate();
    QApplication::processEvents();
    constexpr int Repeats = 7;
    TTimes layout;
    TTimes draw;
    for (int i = 0; i < Repeats; ++i) {
        layout.Start();
        control->DoLayout();
        layout.Stop();
        draw.Start();
        const QPixmap shown = page.viewport()->grab();
        draw.Stop();
    }
    f.Layout = layout.Median();
    f.FirstDraw = draw.Median();
    // Each edit below is checked by where it leaves End.
    const auto check = [&](const std::string& after) {
        if (const std::string problem = LastElementProblem(control, chart); !problem.empty() && f.Problem.empty())
            f.Problem = "after " + after + ": " + problem;
    };
    const auto endMoved = [&](const std::string& after, float expected, bool below) {
        const VDFlowNode* end = EndOf(control);
        const float y = end ? end->Y : -1;
        if ((below ? y <= expected : y != expected) && f.Problem.empty())
            f.Problem = "after " + after + " End stands at y " + std::to_string(y) +
                        (below ? ", not below " : ", not at ") + std::to_string(expected);
    };
    check("the layout");
    const float endY = EndOf(control) ? EndOf(control)->Y : -1;
    QApplication::processEvents();
    f.ControlMb = ResidentMb() - before;
    f.Nodes = chart->GetNodes().size();
    f.Width = control->width();
    f.Height = control->height();

    // Edits in the middle, each shown before the next.
    constexpr int Edits = 20;
    VDFlowNode* anchor = MiddleStep(control);
    ScrollTo(page, anchor);
    control->setSelected(anchor);
    TTimes insert;
    std::vector<VDFlowNodeModel*> made;
    for (int i = 0; i < Edits; ++i) {
        insert.Start();
        made.push_back(control->InsertMethodCall("x", "x = 5", "(@1=5)", veAssignment, 0));
        QApplication::processEvents();
        insert.Stop();
    }
    f.Insert = insert.Median();
    check("the inserts");
    endMoved("the inserts", endY, true);
    TTimes remove;
    for (VDFlowNodeModel* node : made) {
        control->setSelected(control->GetElementByID(node->ID));
        remove.Start();
        control->DeleteElement();
        QApplication::processEvents();
        remove.Stop();
    }
    f.Delete = remove.Median();
    check("the deletes");
    endMoved("the deletes", endY, false);
    anchor = MiddleStep(control);
    TTimes edit;
    for (int i = 0; i < Edits; ++i) {
        edit.Start();
        anchor->SetByteCode(i % 2 ? "(@1<4)" : "(@1<3)");
        anchor->SetDescription(i % 2 ? "w4" : "w3");
        anchor->BlockEnd->SetDescription(i % 2 ? "w4" : "w3");
        control->ShowEdited();
        QApplication::processEvents();
        edit.Stop();
    }
    f.Edit = edit.Median();
    check("the edits");
    endMoved("the edits", endY, false);

    // A band from beside a body node down through the viewport.
    constexpr int Moves = 200;
    ScrollTo(page, anchor);
    const int top = static_cast<int>(anchor->Y) + 20;
    SendMouse(control, QEvent::MouseButtonPress, QPoint(20, top), Qt::LeftButton);
    TTimes band;
    for (int i = 1; i <= Moves; ++i) {
        band.Start();
        SendMouse(control, QEvent::MouseMove, QPoint(200 + (i % 2), top + 440 * i / Moves), Qt::LeftButton);
        QApplication::processEvents();
        band.Stop();
    }
    f.Band = band.Median();
    SendMouse(control, QEvent::MouseButtonRelease, QPoint(200, top + 440), Qt::NoButton);
    if (control->getStartSelectedInterval() < 0)
        std::printf("the band selected nothing\n");
    return f;
}

double Ratio(double value, double base) { return base > 0 ? value / base : 0; }

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallChartServices();
    Run(20); // warms the fonts and pictures up
    std::vector<TFigures> runs;
    for (int elements : {100, 2000, 10000})
        if (!smoke || elements == 100)
            runs.push_back(Run(elements));
    const TFigures& base = runs.front();
    for (const TFigures& f : runs) {
        std::printf("%6zu nodes (%dx%d px), control %.1f MB:\n", f.Nodes, f.Width, f.Height, f.ControlMb);
        std::printf("  layout %8.3f ms (x%.1f)  first viewport %7.2f ms (x%.1f)\n", f.Layout,
                    Ratio(f.Layout, base.Layout), f.FirstDraw, Ratio(f.FirstDraw, base.FirstDraw));
        std::printf("  insert %8.3f ms (x%.2f)  delete %7.3f ms (x%.2f)  edit %7.3f ms (x%.2f)  band move %.3f ms "
                    "(x%.2f)\n",
                    f.Insert, Ratio(f.Insert, base.Insert), f.Delete, Ratio(f.Delete, base.Delete), f.Edit,
                    Ratio(f.Edit, base.Edit), f.Band, Ratio(f.Band, base.Band));
    }
    std::printf("peak memory %.1f MB\n", PeakMb());
    RemoveChartServices();
    for (const TFigures& f : runs) {
        if (!f.Problem.empty()) {
            std::fprintf(stderr, "%zu nodes: %s\n", f.Nodes, f.Problem.c_str());
            return 1;
        }
    }
    std::printf("End placed below every element, in Start's column, inside the control, after every edit\n");
    return 0;
}
