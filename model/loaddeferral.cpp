#include "model/loaddeferral.h"

#include <algorithm>

#include "platform/ui/dialogs.h"

namespace {

thread_local TLoadDeferral* CurrentDeferral = nullptr;

} // namespace

TLoadDeferral::TLoadDeferral() : Outer(CurrentDeferral) { CurrentDeferral = this; }

TLoadDeferral::~TLoadDeferral() { Close(); }

TLoadDeferral* TLoadDeferral::Current() { return CurrentDeferral; }

void TLoadDeferral::Close()
{
    if (!Open)
        return;
    Open = false;
    CurrentDeferral = Outer;
}

void TLoadDeferral::Apply()
{
    Close();
    std::vector<TKeptNode> nodes = std::move(Nodes);
    const TNodeScan scans = std::move(Scans);
    std::vector<std::function<void()>> calls = std::move(Calls);
    Nodes.clear();
    Scans.clear();
    Calls.clear();
    for (const TKeptNode& kept : nodes)
        AddScannedNodeReferences(kept.Chart, kept.Node, scans.data() + kept.ScanStart, kept.ScanEnd - kept.ScanStart);
    for (const auto& call : calls)
        call();
}

void TLoadDeferral::KeepNode(VDProcFlowChartModel* chart, VDFlowNodeModel* node)
{
    const std::size_t start = Scans.size();
    ScanNode(node, Scans);
    Nodes.push_back({chart, node, start, Scans.size()});
}

bool TLoadDeferral::DropNode(const VDFlowNodeModel* node)
{
    // Most often the node kept last (a chart cleared after a damaged one).
    const auto found =
        std::find_if(Nodes.rbegin(), Nodes.rend(), [node](const TKeptNode& kept) { return kept.Node == node; });
    if (found == Nodes.rend())
        return false;
    Nodes.erase(std::next(found).base());
    return true;
}

void TLoadDeferral::KeepCall(std::function<void()> call) { Calls.push_back(std::move(call)); }

void DeferWhileLoading(std::function<void()> call)
{
    if (TLoadDeferral* deferral = TLoadDeferral::Current()) {
        deferral->KeepCall(std::move(call));
        return;
    }
    call();
}

void ShowLoadMessage(const std::string& text)
{
    DeferWhileLoading([text] { ShowMessage(text); });
}
