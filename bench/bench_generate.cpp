// Java generation of a generated 200-unit project (every chart's token
// stream rebuilt, then every unit's source written) beside the JDK's javac
// compiling the sources it wrote, in the same run, as a ratio.
//   bench_generate [units]   (default 200)
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "language/applicationbuilder.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "platform/rtl/stringlist.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

std::string Reference(TSymbolTable* table, const std::string& name)
{
    return table->FindByName(name)->GetReference();
}

TSymbol* Add(TSymbolTable* table, const std::string& name, std::uint8_t scope, std::uint8_t code,
             const std::string& type)
{
    auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, type, code, name);
    TSymbol* added = symbol.get();
    return table->AddSymbol(symbol) ? added : nullptr;
}

// A procedure with a parameter, locals and about twenty elements of the
// common kinds, calling the procedure before it.
void FillProcedure(TMosUnit* unit, TMosProcedure* procedure, TMosProcedure* callee)
{
    TSymbolTable* locals = procedure->GetLocals();
    Add(locals, "limit", scParameter, tcInteger, "Integer");
    Add(locals, "i", scLocal, tcInteger, "Integer");
    Add(locals, "text", scLocal, tcString, "String");
    const std::string i = Reference(locals, "i");
    const std::string limit = Reference(locals, "limit");
    const std::string text = Reference(locals, "text");
    const std::string total = Reference(unit->GetSymbols(), "total");
    VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
    VDFlowNodeModel* end = chart->CreateStartAndEnd("")->GetNext();
    chart->InsertElement("Put", "put", end, 0, veAssignment, "(" + i + "=0)");
    VDFlowNodeModel* loop = chart->InsertBlock("for", i + "=0;" + i + "<" + limit + ";" + i + "=" + i + "+1", end, 0,
                                               veRepeatForCount);
    VDFlowNodeModel* loopEnd = loop->GetNext();
    VDFlowNodeModel* choice = chart->InsertDecision("if", "(" + i + "%2==0)", loopEnd);
    VDFlowNodeModel* yesEnd = choice->GetNext();
    VDFlowNodeModel* noEnd = choice->GetBranch()->GetNext();
    chart->InsertElement("Put", "put", yesEnd, 0, veAssignment, "(" + total + "=" + total + "+" + i + ")");
    chart->InsertElement("Put", "put", noEnd, 0, veAssignment, "(" + total + "=" + total + "-1)");
    VDFlowNodeModel* during = chart->InsertBlock("while", i + ">0", end, 0, veRepeatWhile);
    chart->InsertElement("Put", "put", during->GetNext(), 0, veAssignment, "(" + i + "=" + i + "-3)");
    for (int k = 0; k < 8; ++k)
        chart->InsertElement("Put", "put", end, 0, veAssignment,
                             "(" + text + "=" + text + "+\"" + std::to_string(k) + "\"+" + i + ")");
    if (callee)
        chart->InsertElement("Call", "call", end, callee->GetId(), veProcedureCall,
                             "$" + std::to_string(callee->GetId()) + "(" + limit + "-1)");
}

void MakeProject(TMosApplication& project, int units)
{
    project.SetTitle("Bench");
    project.SetKind(akConsoleApplication);
    TMosProcedure* run = nullptr;
    project.CreateMainUnit("Bench", run);
    run->GetPeer()->GetChartModel()->CreateStartAndEnd("");
    for (int u = 1; u < units; ++u) {
        TMosUnit* unit = project.CreateUnit("Part " + std::to_string(u), true);
        Add(unit->GetSymbols(), "total", scPublic, tcInteger, "Integer");
        Add(unit->GetSymbols(), "label", scPrivate, tcString, "String");
        Add(unit->GetSymbols(), "cells", scPublic, tcFloat, "Float")->SetArray(true);
        TMosProcedure* previous = nullptr;
        for (int p = 0; p < 6; ++p) {
            TMosProcedure* procedure = unit->CreateProcedure("step" + std::to_string(p), "Step " + std::to_string(p),
                                                             false, false, p % 2 ? acPrivate : acPublic, nullptr);
            FillProcedure(unit, procedure, previous);
            previous = procedure;
        }
        // The constructor has a chart of its own.
        unit->GetProcedures().front()->GetPeer()->GetChartModel()->CreateStartAndEnd("");
    }
}

void MarkAllModified(TMosApplication& project)
{
    for (TMosUnit* unit : project.GetUnits())
        for (TMosProcedure* procedure : unit->GetProcedures())
            if (VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel())
                chart->SetModified(true);
}

int RunProcess(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int units = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvex-bench-generate";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "registry");
    std::filesystem::create_directories(scratch / "drive-c");
    std::filesystem::create_directories(scratch / "out");
    ::setenv("KORVEX_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (scratch / "drive-c").c_str(), 1);
    const std::string output = (scratch / "out").string() + "/";

    InstallChartServices();
    InstallJavaGeneration();
    double generation = 0;
    double tokens = 0;
    int javaFiles = 0;
    {
        TMosApplication project;
        MakeProject(project, units);
        MarkAllModified(project);
        VDApplicationBuilder builder;
        builder.SetOutputFolder(output);
        TStringList log;
        const TClock::time_point start = TClock::now();
        GenerateAllTokenStreams(&project, nullptr, &log);
        tokens = MillisecondsSince(start);
        const bool whole = project.GenerateJava(&builder, nullptr, &log);
        generation = MillisecondsSince(start);
        if (!whole) {
            std::fprintf(stderr, "generation failed:\n%s\n", log.GetText().c_str());
            return 1;
        }
    }
    RemoveJavaGeneration();
    RemoveChartServices();

    std::vector<std::string> javac = {std::string(KORVEX_BENCH_JDK) + "/bin/javac", "-nowarn", "-d", output};
    for (const auto& entry : std::filesystem::directory_iterator(output)) {
        if (entry.path().extension() == ".java") {
            javac.push_back(entry.path().string());
            ++javaFiles;
        }
    }
    const TClock::time_point start = TClock::now();
    const int status = RunProcess(javac);
    const double compile = MillisecondsSince(start);
    if (status != 0) {
        std::fprintf(stderr, "javac failed with status %d\n", status);
        return 1;
    }
    std::printf("units: %d, Java files: %d\n", units, javaFiles);
    std::printf("generation (token streams and sources): %.1f ms (token streams %.1f ms)\n", generation, tokens);
    std::printf("javac on the generated sources:          %.1f ms\n", compile);
    std::printf("generation / javac: %.2f %% (aim: at most 5 %%)\n", 100.0 * generation / compile);
    std::filesystem::remove_all(scratch);
    return 0;
}
