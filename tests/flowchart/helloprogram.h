#pragma once
// Charts drawn in code for the tests, and the small console program the
// debugging tests build and run.
#include <map>
#include <memory>
#include <string>

#include "flowchart/flowchartmodel.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"

// What tests that draw charts in code share: symbol references written
// as "{name}" in element texts, and the walk to a chart's nodes.
class TChartTestHelpers {
public:
    // The text with each "{name}" replaced by that symbol's reference.
    std::string T(std::string text) const
    {
        for (const auto& [name, reference] : References) {
            const std::string key = "{" + name + "}";
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), reference);
        }
        return text;
    }

    static TSymbol* AddIntegerSymbol(TSymbolTable& table, const std::string& name, std::uint8_t scope)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, "Integer", tcInteger, name);
        TSymbol* added = symbol.get();
        return table.AddSymbol(symbol) ? added : nullptr;
    }
    static VDProcFlowChartModel* ChartOf(TMosProcedure* procedure) { return procedure->GetPeer()->GetChartModel(); }
    static VDFlowNodeModel* EndOf(TMosProcedure* procedure) { return ChartOf(procedure)->GetFirstNode()->GetNext(); }
    static VDFlowNodeModel* BlockEnd(VDFlowNodeModel* start)
    {
        const std::uint8_t kind = BlockEndKind(start->Kind);
        VDFlowNodeModel* node = start->GetNext();
        while (node && node->Kind != kind)
            node = node->GetNext();
        return node;
    }
    static VDFlowElementPeer* PeerOf(VDFlowNodeModel* node)
    {
        auto* chart = static_cast<VDProcFlowChartModel*>(node->GetOwner());
        return chart->GetChartPeer()->FindElementPeer(node->ID);
    }


    std::map<std::string, std::string> References;
};

// Run puts 0 into i, counts i from 0 to 2 putting i*2 into total[i], calls
// Square with 4 and adds 1 to i; Square puts n*n into its result.
class THelloProgram : public TChartTestHelpers {
public:
    // Draws both charts; lastElement is Run's last element, with the names
    // below in braces.
    void DrawHello(TMosUnit& main, TMosProcedure& run, const std::string& lastElement = "({i}={i}+1)")
    {
        TSymbol* total = AddIntegerSymbol(*main.GetSymbols(), "total", scPublic);
        total->SetArray(true);
        total->SetArraySize(3);
        References["total"] = total->GetReference();
        auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        Square = main.CreateProcedure("square", "Square", false, false, acPrivate, std::move(result));
        References["n"] = AddIntegerSymbol(*Square->GetLocals(), "n", scParameter)->GetReference();
        References["Result"] = Square->GetResult()->GetReference();
        ChartOf(Square)->CreateStartAndEnd("");
        InSquare =
            ChartOf(Square)->InsertElement("Put", "put", EndOf(Square), 0, veAssignment, T("({Result}={n}*{n})"));

        References["i"] = AddIntegerSymbol(*run.GetLocals(), "i", scLocal)->GetReference();
        References["square"] = "$" + std::to_string(Square->GetId());
        VDProcFlowChartModel* chart = ChartOf(&run);
        chart->CreateStartAndEnd("");
        VDFlowNodeModel* end = EndOf(&run);
        First = chart->InsertElement("Put", "put", end, 0, veAssignment, T("({i}=0)"));
        Loop = chart->InsertBlock("block", T("{i}=0;{i}<3;{i}={i}+1"), end, 0, veRepeatForCount);
        InLoop = chart->InsertElement("Put", "put", BlockEnd(Loop), 0, veAssignment, T("({total}[{i}]={i}*2)"));
        Call = chart->InsertElement("Call", "square", end, Square->GetId(), veProcedureCall, T("{square}(4)"));
        Last = chart->InsertElement("Put", "put", end, 0, veAssignment, T(lastElement));
    }

    TMosProcedure* Square = nullptr;
    VDFlowNodeModel* First = nullptr;
    VDFlowNodeModel* Loop = nullptr;
    VDFlowNodeModel* InLoop = nullptr;
    VDFlowNodeModel* Call = nullptr;
    VDFlowNodeModel* Last = nullptr;
    VDFlowNodeModel* InSquare = nullptr;
};
