// Java generation of a generated 200-unit project (every chart's token
// stream rebuilt, then every unit's source written, units side by side on a
// few threads) beside the JDK's javac, cold, compiling the sources it wrote,
// as a ratio of wall times: several runs, each with a fresh project and a
// fresh javac, and their median; the processor time is printed beside. Checks that every
// unit gets its source, that every run writes the same bytes and that javac
// accepts them; with a reference folder, that the sources equal the ones
// kept there (an empty folder receives them).
//   bench_generate [units [runs [reference-folder]]]   (default 200 units, 7 runs)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "flowchart/chartservices.h"
#include "foundation/orderedwork.h"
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

// The process's processor time: on a shared machine it shows the work
// without the waits for a core.
double ProcessorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

using TSources = std::map<std::string, std::string>;

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TSources ReadSources(const std::filesystem::path& folder)
{
    TSources sources;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".java")
            sources[entry.path().filename().string()] = ReadWhole(entry.path());
    return sources;
}

// Empty when both hold the same files with the same bytes, else the first
// difference.
std::string Difference(const TSources& expected, const TSources& found)
{
    if (expected.size() != found.size())
        return std::to_string(found.size()) + " Java files instead of " + std::to_string(expected.size());
    for (const auto& [name, text] : expected) {
        const auto other = found.find(name);
        if (other == found.end())
            return name + " is missing";
        if (other->second != text)
            return name + " differs";
    }
    return {};
}

struct TRun {
    double Generation = 0;
    double Tokens = 0;
    double Compile = 0;
    long Faults = 0;
    double Processor = 0;
    std::size_t Units = 0; // the constants unit included
    double Ratio() const { return 100.0 * Generation / Compile; }
};

// One fresh project generated, timed; false with the reason printed when
// the generation fails.
bool Generate(int units, const std::string& output, TRun& run)
{
    TMosApplication project;
    MakeProject(project, units);
    MarkAllModified(project);
    run.Units = project.GetUnits().size();
    VDApplicationBuilder builder;
    builder.SetOutputFolder(output);
    TStringList log;
    const long faults = MinorFaults();
    const double processor = ProcessorMilliseconds();
    const TClock::time_point start = TClock::now();
    GenerateAllTokenStreams(&project, nullptr, &log);
    run.Tokens = MillisecondsSince(start);
    const bool whole = project.GenerateJava(&builder, nullptr, &log);
    run.Generation = MillisecondsSince(start);
    run.Processor = ProcessorMilliseconds() - processor;
    run.Faults = MinorFaults() - faults;
    if (!whole)
        std::fprintf(stderr, "generation failed:\n%s\n", log.GetText().c_str());
    return whole;
}

// javac, a fresh JVM each time, on every source of the folder.
bool Compile(const std::string& output, TRun& run)
{
    std::vector<std::string> javac = {std::string(KORVEX_BENCH_JDK) + "/bin/javac", "-nowarn", "-d", output};
    for (const auto& entry : std::filesystem::directory_iterator(output))
        if (entry.path().extension() == ".java")
            javac.push_back(entry.path().string());
    const TClock::time_point start = TClock::now();
    const int status = RunProcess(javac);
    run.Compile = MillisecondsSince(start);
    if (status != 0)
        std::fprintf(stderr, "javac failed with status %d\n", status);
    return status == 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// With a reference folder that holds sources, the sources must equal them
// byte for byte; an empty or missing one receives them.
bool MatchReference(const std::filesystem::path& reference, const TSources& sources)
{
    if (std::filesystem::exists(reference) && !std::filesystem::is_empty(reference)) {
        const std::string difference = Difference(ReadSources(reference), sources);
        if (!difference.empty())
            std::fprintf(stderr, "the sources differ from %s: %s\n", reference.c_str(), difference.c_str());
        return difference.empty();
    }
    std::filesystem::create_directories(reference);
    for (const auto& [name, text] : sources)
        std::ofstream(reference / name, std::ios::binary) << text;
    std::printf("sources kept in %s\n", reference.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int units = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvex-bench-generate";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "registry");
    std::filesystem::create_directories(scratch / "drive-c");
    ::setenv("KORVEX_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (scratch / "drive-c").c_str(), 1);

    InstallChartServices();
    InstallJavaGeneration();
    std::vector<TRun> done;
    TSources first;
    for (int r = 0; r < runs; ++r) {
        // Each run writes into an empty folder, as a first build does.
        const std::filesystem::path folder = scratch / ("out-" + std::to_string(r + 1));
        std::filesystem::create_directories(folder);
        const std::string output = folder.string() + "/";
        TRun run;
        if (!Generate(units, output, run))
            return 1;
        // Every unit once, and every run the same bytes.
        const TSources sources = ReadSources(output);
        if (sources.size() != run.Units) {
            std::fprintf(stderr, "%zu Java files for %zu units\n", sources.size(), run.Units);
            return 1;
        }
        if (r == 0)
            first = sources;
        else if (const std::string difference = Difference(first, sources); !difference.empty()) {
            std::fprintf(stderr, "run %d wrote other sources than run 1: %s\n", r + 1, difference.c_str());
            return 1;
        }
        if (!Compile(output, run))
            return 1;
        std::printf("run %d: generation %.1f ms (token streams %.1f ms; processor %.1f ms, %ld page faults), javac "
                    "%.1f ms: %.2f %%\n",
                    r + 1, run.Generation, run.Tokens, run.Processor, run.Faults, run.Compile, run.Ratio());
        done.push_back(run);
        std::filesystem::remove_all(folder);
    }
    RemoveJavaGeneration();
    RemoveChartServices();
    if (argc > 3 && !MatchReference(argv[3], first))
        return 1;

    std::vector<double> generation, compile, ratio, processor;
    for (const TRun& run : done) {
        generation.push_back(run.Generation);
        processor.push_back(run.Processor);
        compile.push_back(run.Compile);
        ratio.push_back(run.Ratio());
    }
    const auto over = std::count_if(ratio.begin(), ratio.end(), [](double r) { return r > 2.0; });
    std::printf("units: %d, Java files: %zu, runs: %d, cores: %u\n", units, first.size(), runs,
                std::thread::hardware_concurrency());
    std::printf("generation (token streams and sources), median: %.1f ms (processor %.1f ms, threads: %u)\n",
                Median(generation), Median(processor), OrderedWorkThreads());
    std::printf("javac on the generated sources, median:       %.1f ms\n", Median(compile));
    std::printf("generation / javac, median: %.2f %% (aim: at most 2 %%); runs over 2 %%: %ld of %d\n",
                Median(ratio), static_cast<long>(over), runs);
    std::filesystem::remove_all(scratch);
    return 0;
}
