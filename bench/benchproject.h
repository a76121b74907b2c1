#pragma once
// The generated project of about 10 MB that bench_project saves and loads
// and bench_startup opens: many units with symbols, and procedures whose
// charts are drawn through the chart model.
#include <memory>
#include <string>

#include "flowchart/flowchartmodel.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"

namespace benchproject {

inline TSymbol* AddSymbol(TSymbolTable* table, const std::string& name, std::uint8_t scope, std::uint8_t code,
                   const std::string& type)
{
    auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, type, code, "The " + name);
    TSymbol* added = symbol.get();
    return table->AddSymbol(symbol) ? added : nullptr;
}

// About thirty elements: assignments, a counted loop holding a decision
// with both parts, a while loop, a repeat-until and a call of the
// procedure before, drawn the way the editor inserts them.
inline void DrawChart(TMosProcedure* procedure, TMosProcedure* callee, const std::string& member)
{
    TSymbolTable* locals = procedure->GetLocals();
    const std::string n = AddSymbol(locals, "n", scParameter, tcInteger, "Integer")->GetReference();
    const std::string k = AddSymbol(locals, "k", scLocal, tcInteger, "Integer")->GetReference();
    const std::string s = AddSymbol(locals, "s", scLocal, tcString, "String")->GetReference();
    for (int l = 0; l < 5; ++l)
        AddSymbol(locals, "extra" + std::to_string(l), scLocal, tcFloat, "Decimal Number");
    VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    chart->InsertElement("Set", "k to zero", end, 0, veAssignment, "(" + k + "=0)");
    VDFlowNodeModel* count = chart->InsertBlock("count", k + "=0;" + k + "<" + n + ";" + k + "=" + k + "+1", end, 0,
                                                veRepeatForCount);
    VDFlowNodeModel* decision = chart->InsertDecision("even", "(" + k + "%2==0)", count->GetNext());
    for (int i = 0; i < 3; ++i) {
        chart->InsertElement("Set", "add", decision->GetNext(), 0, veAssignment,
                             "(" + member + "=" + member + "+" + k + "*" + std::to_string(i + 1) + ")");
        chart->InsertElement("Set", "take", decision->GetBranch()->GetNext(), 0, veAssignment,
                             "(" + member + "=" + member + "-" + std::to_string(i) + ")");
    }
    VDFlowNodeModel* during = chart->InsertBlock("while", k + ">0", end, 0, veRepeatWhile);
    chart->InsertElement("Set", "down", during->GetNext(), 0, veAssignment, "(" + k + "=" + k + "-2)");
    VDFlowNodeModel* until = chart->InsertBlock("until", k + ">100", end, 0, veRepeatUntil);
    chart->InsertElement("Set", "up", until->GetNext(), 0, veAssignment, "(" + k + "=" + k + "+5)");
    for (int i = 0; i < 6; ++i)
        chart->InsertElement("Set", "text", end, 0, veAssignment,
                             "(" + s + "=" + s + "+\"part " + std::to_string(i) + "\"+" + k + ")");
    if (callee)
        chart->InsertElement("Call", "call", end, callee->GetId(), veProcedureCall,
                             "$" + std::to_string(callee->GetId()) + "(" + n + "-1)");
}

inline void Fill(TMosApplication& project, int units)
{
    TMosProcedure* run = nullptr;
    project.CreateMainUnit("Bench", run);
    run->GetPeer()->GetChartModel()->CreateStartAndEnd("");
    for (int u = 0; u < units; ++u) {
        TMosUnit* unit = project.CreateUnit("Unit" + std::to_string(u), true);
        for (int s = 0; s < 40; ++s)
            AddSymbol(unit->GetSymbols(), "member" + std::to_string(s), scPublic, tcInteger, "Integer");
        unit->GetProcedures().front()->GetPeer()->GetChartModel()->CreateStartAndEnd("");
        const std::string member = unit->GetSymbols()->FindByName("member0")->GetReference();
        TMosProcedure* previous = nullptr;
        for (int p = 0; p < 10; ++p) {
            TMosProcedure* procedure = unit->CreateProcedure("proc" + std::to_string(p), "Procedure " + std::to_string(p),
                                                             false, false, acPublic, nullptr);
            DrawChart(procedure, previous, member);
            previous = procedure;
        }
    }
}

} // namespace benchproject
