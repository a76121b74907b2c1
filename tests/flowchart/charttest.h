#pragma once
// Shared pieces of the flowchart tests: a unit with one procedure whose
// peer holds a real chart model, and readers of chains and streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartclipboard.h"
#include "flowchart/flowchartmodel.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/rtl/stream.h"
#include "tests/model/modeltest.h"

inline VDProcFlowChartModel* ChartOf(TMosProcedure* procedure)
{
    return procedure->GetPeer()->GetChartModel();
}

inline TMosProcedurePeer* PeerOf(TMosProcedure* procedure)
{
    return static_cast<TMosProcedurePeer*>(procedure->GetPeer());
}

// Kinds met walking NextID from a node (bounded, so a circle shows as a long chain).
inline std::vector<int> KindsFrom(const VDFlowNodeModel* node)
{
    std::vector<int> kinds;
    for (int i = 0; node && i < 100; ++i, node = node->GetNext())
        kinds.push_back(node->Kind);
    return kinds;
}

inline std::vector<std::int32_t> IdsFrom(const VDFlowNodeModel* node)
{
    std::vector<std::int32_t> ids;
    for (int i = 0; node && i < 100; ++i, node = node->GetNext())
        ids.push_back(node->ID);
    return ids;
}

inline std::string CodeOf(TMosProcedure* procedure)
{
    const auto& bytes = procedure->GetCode().Bytes();
    return std::string(bytes.begin(), bytes.end());
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

inline void LoadStream(TMemoryStream& stream, const std::string& bytes)
{
    stream.Clear();
    stream.WriteBytes(bytes);
    stream.SetPosition(0);
}

// A token-stream text operand written by hand: int32 length, the bytes.
inline Bytes& Text(Bytes& b, const std::string& text)
{
    return b.I32(static_cast<std::int32_t>(text.size())).Raw(text);
}

class ChartTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        InstallChartServices();
        Unit = std::make_unique<TMosUnit>("Shop", "app.Shop", false, ukFlowchart, "java.lang.Object");
        Proc = Unit->CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
        Chart = ChartOf(Proc);
    }
    void TearDown() override
    {
        GetFlowChartClipBoard().Reset();
        Other.reset();
        Unit.reset();
        RemoveChartServices();
        ModelTest::TearDown();
    }

    // Start and End of the procedure; returns the End node.
    VDFlowNodeModel* NewChart(VDProcFlowChartModel* chart = nullptr)
    {
        chart = chart ? chart : Chart;
        return chart->CreateStartAndEnd("")->GetNext();
    }

    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const TDialogRequest& r : Dialogs.Requests)
            texts.push_back(r.Text);
        return texts;
    }

    std::unique_ptr<TMosUnit> Unit;
    std::unique_ptr<TMosUnit> Other;
    TMosProcedure* Proc = nullptr;
    VDProcFlowChartModel* Chart = nullptr;
};
