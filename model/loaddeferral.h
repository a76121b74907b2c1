#pragma once
// TLoadDeferral: what reading a unit leaves for the thread that adopts the
// unit, so that units can be read side by side. While a deferral is open on
// a thread, the chart nodes added there are scanned but not counted
// (AddNodeReferences), and the messages reading would show are kept
// (ShowLoadMessage). Apply counts the nodes, then shows the messages, each
// in the order kept; it runs once the unit is read whole, so a node resolves
// against every procedure of its unit. A deferral dropped unapplied counts
// and shows nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/objectmanager.h"

class TLoadDeferral {
public:
    // Opens on the calling thread.
    TLoadDeferral();
    ~TLoadDeferral();
    TLoadDeferral(const TLoadDeferral&) = delete;
    TLoadDeferral& operator=(const TLoadDeferral&) = delete;

    // The innermost deferral open on this thread, null when none.
    static TLoadDeferral* Current();
    // The thread that opened it stops deferring; what was kept stays.
    void Close();
    // Closes it first when it is still open.
    void Apply();

    // Scans the node into the deferral.
    void KeepNode(VDProcFlowChartModel* chart, VDFlowNodeModel* node);
    // False when the node is not kept.
    bool DropNode(const VDFlowNodeModel* node);
    void KeepCall(std::function<void()> call);

private:
    struct TKeptNode {
        VDProcFlowChartModel* Chart;
        VDFlowNodeModel* Node;
        std::size_t ScanStart;
        std::size_t ScanEnd;
    };
    std::vector<TKeptNode> Nodes;
    // The scans of all kept nodes, one after another: no block per node.
    TNodeScan Scans;
    std::vector<std::function<void()>> Calls;
    TLoadDeferral* Outer = nullptr;
    bool Open = true;
};

// Runs the call now, or keeps it in the thread's open deferral.
void DeferWhileLoading(std::function<void()> call);
// ShowMessage through DeferWhileLoading.
void ShowLoadMessage(const std::string& text);
