// Java generation of a generated 200-unit project (every chart's token
// stream rebuilt, then every unit's source written, units side by side on a
// few threads) beside the JDK's javac, cold, compiling the sources it wrote,
// as a ratio of wall times. Each run generates a fresh project and then runs
// a fresh javac on it, so ours and the anchor alternate; the medians and the
// spread of the runs' ratios are printed, the processor time beside. The
// first build of a process, what a user meets first, is measured apart: the
// bench starts itself once per run to make one. Checks that every unit gets
// its source, that every run writes the same bytes and that javac accepts
// them; with a reference folder, that the sources equal the ones kept there
// (an empty folder receives them).
//   bench_generate [--smoke] [units [runs [reference-folder]]]   (default 200 units, 7 runs; --smoke: 2, 1)
//   bench_generate --first units                      one first build; prints its figures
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

#include "benchfair.h"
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

// One run in a fresh folder: generation, its checks, javac. Empty when it
// went well, else what failed.
std::string OneRun(int units, const std::filesystem::path& folder, TRun& run, TSources& sources)
{
    std::filesystem::create_directories(folder);
    const std::string output = folder.string() + "/";
    if (!Generate(units, output, run))
        return "the generation failed";
    sources = ReadSources(output);
    if (sources.size() != run.Units)
        return std::to_string(sources.size()) + " Java files for " + std::to_string(run.Units) + " units";
    if (!Compile(output, run))
        return "javac refused the sources";
    std::filesystem::remove_all(folder);
    return {};
}

void SetUpScratch(const std::filesystem::path& scratch)
{
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "registry");
    std::filesystem::create_directories(scratch / "drive-c");
    ::setenv("KORVEX_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (scratch / "drive-c").c_str(), 1);
}

// The child's part: the process's first build, its figures on one line.
int FirstBuild(int units)
{
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("korvex-bench-generate-first-" + std::to_string(::getpid()));
    SetUpScratch(scratch);
    InstallChartServices();
    InstallJavaGeneration();
    TRun run;
    TSources sources;
    const std::string fault = OneRun(units, scratch / "out", run, sources);
    RemoveJavaGeneration();
    RemoveChartServices();
    std::filesystem::remove_all(scratch);
    if (!fault.empty()) {
        std::printf("FAILED: %s\n", fault.c_str());
        return 1;
    }
    std::printf("%.3f %.3f %.3f\n", run.Generation, run.Compile, run.Processor);
    return 0;
}

// A first build in a process of its own; false when it failed.
bool SpawnFirstBuild(int units, TRun& run)
{
    const std::string command = std::filesystem::canonical("/proc/self/exe").string() + " --first " +
                                std::to_string(units);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = ::pclose(pipe);
    return read && status == 0 &&
           std::sscanf(line, "%lf %lf %lf", &run.Generation, &run.Compile, &run.Processor) == 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--first")
        return FirstBuild(std::max(2, std::atoi(argv[2])));
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int units = smoke ? 2 : argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int runs = smoke ? 1 : argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvex-bench-generate";
    SetUpScratch(scratch);
    bench::TChecks checks;

    // First builds, each in a fresh process.
    bench::TPairs first;
    for (int r = 0; r < runs; ++r) {
        TRun run;
        if (!checks.Check(SpawnFirstBuild(units, run), "a first build failed"))
            return checks.ExitCode();
        first.Add(run.Generation, run.Compile);
    }

    InstallChartServices();
    InstallJavaGeneration();
    bench::TPairs later;
    std::vector<double> processor;
    TSources firstSources;
    std::size_t files = 0;
    for (int r = 0; r < runs; ++r) {
        TRun run;
        TSources sources;
        const std::string fault = OneRun(units, scratch / ("out-" + std::to_string(r + 1)), run, sources);
        if (!checks.Check(fault.empty(), "run " + std::to_string(r + 1) + ": " + fault))
            return checks.ExitCode();
        // Every run the same bytes.
        if (r == 0)
            firstSources = sources;
        else if (const std::string difference = Difference(firstSources, sources);
                 !checks.Check(difference.empty(), "run " + std::to_string(r + 1) +
                                                       " wrote other sources than run 1: " + difference))
            return checks.ExitCode();
        files = sources.size();
        std::printf("run %d: generation %.1f ms (token streams %.1f ms; processor %.1f ms, %ld page faults), javac "
                    "%.1f ms: %.2f %%\n",
                    r + 1, run.Generation, run.Tokens, run.Processor, run.Faults, run.Compile, run.Ratio());
        later.Add(run.Generation, run.Compile);
        processor.push_back(run.Processor);
    }
    RemoveJavaGeneration();
    RemoveChartServices();
    if (argc > 3 && !checks.Check(MatchReference(argv[3], firstSources), "the sources differ from the reference"))
        return checks.ExitCode();
    std::filesystem::remove_all(scratch);

    const auto percent = [](const bench::TSpread& s) {
        return bench::Format({s.Min * 100, s.Median * 100, s.Max * 100}, " %");
    };
    std::printf("units: %d, Java files: %zu, threads: %u\n", units, files, OrderedWorkThreads());
    bench::PrintMachine(runs);
    std::printf("first build of a process: generation %.1f ms, cold javac %.1f ms (medians of %d processes)\n",
                first.OursMedian(), first.AnchorMedian(), runs);
    std::printf("first build / javac: %s\n", percent(first.Ratio()).c_str());
    std::printf("later builds: generation %.1f ms (processor %.1f ms), cold javac %.1f ms (medians)\n",
                later.OursMedian(), bench::Median(processor), later.AnchorMedian());
    std::printf("later builds / javac: %s\n", percent(later.Ratio()).c_str());
    bench::Goal("first build at most 2 % of a cold javac (median)",
                first.OursMedian() <= 0.02 * first.AnchorMedian());
    bench::Goal("later builds at most 2 % of a cold javac (median)",
                later.OursMedian() <= 0.02 * later.AnchorMedian());
    return checks.ExitCode();
}
