// Saving and loading a generated project of about 10 MB (many units with
// symbols, procedures and charts drawn through the chart model) beside a
// plain read of the same files, and beside a copy of them that writes the
// way the save does (as many writer threads, each file written beside,
// made durable and renamed over the old one). Rounds alternate: save, load,
// read, copy; the medians of wall and processor time are compared, and the
// ratio of each round is kept for its spread. The loaded project must equal
// the saved one (units, procedures, symbols, chart nodes); a difference is
// printed and the bench fails. The first load of a fresh process, which a
// user meets when opening a project, is measured apart: processes of their
// own load the project once, alternating with processes that read its files
// once; they must load every unit and chart node saved and read every byte.
// Then loads a symbol table of 2,000 symbols of one name, whose clashes are
// repaired (goal: under 50 ms).
//   bench_project [--smoke] [units [rounds]]   (default 150 units, 7 rounds; --smoke: 1, 1)
//   bench_project --first-load FILE | --first-read FOLDER   one process
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchfair.h"
#include "benchproject.h"
#include "foundation/orderedwork.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/processheap.h"
#include "platform/rtl/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double LoadGoal = 4.0;
constexpr double LoadCpuGoal = 10.0;
constexpr double SaveLoadGoal = 1.5;
// The save's writer threads (TSaveBatch's).
constexpr std::size_t Writers = 8;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ------------------------------------------------------------ what is compared

std::string Describe(const TSymbolTable* table)
{
    std::string text;
    for (const auto& [id, symbol] : table->GetSymbolList())
        text += " " + std::to_string(id) + ":" + symbol->GetName() + "/" + symbol->GetTypeName() + "/" +
                std::to_string(symbol->GetScope());
    return text;
}

std::string Describe(TMosProcedure* procedure)
{
    std::string text = "  procedure " + std::to_string(procedure->GetId()) + " " + procedure->GetName() + " \"" +
                       procedure->GetCaption() + "\" locals" + Describe(procedure->GetLocals());
    const VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel();
    if (!chart)
        return text + " no chart model";
    text += " nodes " + std::to_string(chart->GetNodeMap().size()) + ":";
    for (const auto& [id, node] : chart->GetNodeMap())
        text += " " + std::to_string(id) + "/" + std::to_string(node->Kind) + "/" + std::to_string(node->NextID) +
                "/" + std::to_string(node->BranchID) + "/" + node->ByteCode;
    return text + " code " + std::to_string(procedure->GetCode().GetSize()) + " bytes";
}

// One line per unit and per procedure.
std::vector<std::string> Describe(const TMosApplication& project)
{
    std::vector<std::string> lines;
    for (TMosUnit* unit : project.GetUnits()) {
        lines.push_back("unit " + unit->GetName() + " class " + unit->GetClassName() + " symbols" +
                        Describe(unit->GetSymbols()));
        for (TMosProcedure* procedure : unit->GetProcedures())
            lines.push_back(Describe(procedure));
    }
    return lines;
}

std::size_t NodeCount(const TMosApplication& project)
{
    std::size_t count = 0;
    for (TMosUnit* unit : project.GetUnits())
        for (TMosProcedure* procedure : unit->GetProcedures())
            if (const VDProcFlowChartModel* chart = procedure->GetPeer()->GetChartModel())
                count += chart->GetNodeMap().size();
    return count;
}

// The first difference, empty when there is none.
std::string Difference(const std::vector<std::string>& saved, const std::vector<std::string>& loaded)
{
    const auto clip = [](const std::string& line) { return line.size() > 300 ? line.substr(0, 300) + "..." : line; };
    for (std::size_t i = 0; i < std::min(saved.size(), loaded.size()); ++i)
        if (saved[i] != loaded[i])
            return "line " + std::to_string(i + 1) + " differs:\n  saved:  " + clip(saved[i]) +
                   "\n  loaded: " + clip(loaded[i]);
    if (saved.size() != loaded.size())
        return std::to_string(saved.size()) + " lines saved, " + std::to_string(loaded.size()) + " loaded";
    return {};
}

// ------------------------------------------------------------ the anchors

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file())
            files.push_back(e.path());
    return files;
}

std::uintmax_t BytesOf(const std::vector<std::filesystem::path>& files)
{
    std::uintmax_t total = 0;
    for (const auto& file : files)
        total += std::filesystem::file_size(file);
    return total;
}

std::string ReadWhole(const std::filesystem::path& file)
{
    std::string bytes;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(file)));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

// Wall and processor seconds of one step.
struct TCost {
    double Wall = 0;
    double Cpu = 0;
};

template <typename Step> TCost Timed(Step&& step)
{
    const double cpu = bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    step();
    return {Seconds(start), bench::ProcessCpuSeconds() - cpu};
}

// Every file read whole, one after another; the bytes read.
std::size_t PlainRead(const std::vector<std::filesystem::path>& files)
{
    std::size_t total = 0;
    for (const auto& file : files)
        total += ReadWhole(file).size();
    return total;
}

// Each file read and its copy replaced the way the project's save replaces
// a file, on as many threads as the save writes with.
void SaveLikeCopy(const std::vector<std::filesystem::path>& files, const std::filesystem::path& copies)
{
    const auto copy = [&](std::size_t i) {
        SaveFileAtomically((copies / files[i].filename()).string(), ReadWhole(files[i]));
    };
    RunInOrder(files.size(), {.Work = copy, .MaxThreads = Writers});
}

// ------------------------------------------------------------ fresh processes

// A child's one step: the project loaded, as the program loads it at its
// start; prints seconds, units and chart nodes.
int FirstLoadChild(const std::string& file)
{
    KeepFreedHeapForReuse();
    InstallChartServices();
    TMosApplication project;
    const auto start = Clock::now();
    project.LoadFromFile(file, nullptr);
    const double seconds = Seconds(start);
    std::printf("%.6f %zu %zu\n", seconds, project.GetUnits().size(), NodeCount(project));
    std::fflush(stdout);
    std::_Exit(0);
}

// A child's one step: the project's files read once; prints seconds and bytes.
int FirstReadChild(const std::string& folder)
{
    const std::vector<std::filesystem::path> files = FilesOf(folder);
    const auto start = Clock::now();
    const std::size_t bytes = PlainRead(files);
    std::printf("%.6f %zu\n", Seconds(start), bytes);
    std::fflush(stdout);
    std::_Exit(0);
}

// Fresh processes, loading and reading in turn; false (with the reason
// printed) when one failed or fell short.
bool FirstLoads(const std::filesystem::path& file, int rounds, std::size_t units, std::size_t nodes,
                bench::TPairs& pairs, bench::TChecks& checks)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::uintmax_t bytes = BytesOf(FilesOf(file.parent_path()));
    for (int r = 0; r < rounds; ++r) {
        std::string loadText, readText;
        double load = -1, read = -1;
        std::size_t loadedUnits = 0, loadedNodes = 0, readBytes = 0;
        const bool loaded = bench::RunChild({self, "--first-load", file.string()}, loadText) &&
                            std::sscanf(loadText.c_str(), "%lf %zu %zu", &load, &loadedUnits, &loadedNodes) == 3;
        const bool wasRead = bench::RunChild({self, "--first-read", file.parent_path().string()}, readText) &&
                             std::sscanf(readText.c_str(), "%lf %zu", &read, &readBytes) == 2;
        if (!checks.Check(loaded && loadedUnits == units && loadedNodes == nodes,
                          "a fresh process loaded " + std::to_string(loadedUnits) + " units and " +
                              std::to_string(loadedNodes) + " chart nodes, not the " + std::to_string(units) +
                              " and " + std::to_string(nodes) + " saved") ||
            !checks.Check(wasRead && readBytes == bytes, "a fresh process's plain read fell short"))
            return false;
        pairs.Add(load, read);
    }
    return true;
}

// ------------------------------------------------------------ the runs

struct TRound {
    TCost Save;
    TCost Load;
    TCost Read;
    TCost Copy;
};

// One round: our save and load, then the read and the copy of the saved
// files; false (with the reason printed) when the loaded project differs.
bool Round(TMosApplication& project, const std::filesystem::path& file, const std::filesystem::path& copies,
           TRound& round, bench::TChecks& checks)
{
    for (TMosUnit* unit : project.GetUnits())
        unit->SetModified(true);
    round.Save = Timed([&] { project.WriteToFile(); });
    // Saving compiles the charts' token streams first.
    const std::vector<std::string> saved = Describe(project);
    std::string difference;
    {
        TMosApplication loaded;
        round.Load = Timed([&] { loaded.LoadFromFile(file.string(), nullptr); });
        difference = Difference(saved, Describe(loaded));
    }
    if (!checks.Check(difference.empty(), "the loaded project is not the saved one: " + difference))
        return false;
    const std::vector<std::filesystem::path> files = FilesOf(file.parent_path());
    std::size_t read = 0;
    round.Read = Timed([&] { read = PlainRead(files); });
    round.Copy = Timed([&] { SaveLikeCopy(files, copies); });
    return checks.Check(read == BytesOf(files), "the plain read fell short");
}

// 2,000 symbols named "x" load as x, x1, x12, x123, ...; false when a name
// differs.
bool ClashRepair(int count, bench::TChecks& checks)
{
    TMemoryStream stored;
    stored.WriteInt32(count);
    for (int i = 1; i <= count; ++i) {
        TSymbol symbol("x", true, false, false, scLocal, "Integer", tcInteger, "X");
        symbol.SetId(i);
        symbol.SaveToStream(&stored, false);
    }
    std::vector<double> times;
    TSymbolTable table;
    for (int round = 0; round < 5; ++round) {
        stored.SetPosition(0);
        table.Clear();
        const auto start = Clock::now();
        table.LoadFromStream(&stored, false, false);
        times.push_back(Seconds(start));
    }
    std::string expected = "x";
    for (int i = 1; i <= count; ++i) {
        const TSymbol* symbol = table.FindById(i);
        if (!symbol || symbol->GetName() != expected)
            return checks.Check(false, "clash repair: symbol " + std::to_string(i) + " is not named " +
                                           expected.substr(0, 20) + "...");
        expected += std::to_string(i);
    }
    const double ms = bench::Median(times) * 1000;
    std::printf("clash repair: %d symbols of one name (%.0f KB stored) loaded in %.1f ms, median of 5\n", count,
                stored.GetSize() / 1024.0, ms);
    bench::Goal("clash repair under 50 ms", ms < 50);
    return true;
}

void PrintRatio(const char* what, const bench::TPairs& pairs, const char* anchor, double goal)
{
    const bench::TSpread ratio = pairs.Ratio();
    std::printf("%-16s %8.1f ms, %-30s %8.1f ms: %s\n", what, pairs.OursMedian() * 1000, anchor,
                pairs.AnchorMedian() * 1000, bench::Format(ratio).c_str());
    char text[160];
    std::snprintf(text, sizeof text, "%s at most %.1fx %s (median %.2fx)", what, goal, anchor,
                  pairs.OursMedian() / pairs.AnchorMedian());
    bench::Goal(text, pairs.OursMedian() <= goal * pairs.AnchorMedian());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--first-load")
        return FirstLoadChild(argv[2]);
    if (argc > 2 && std::string(argv[1]) == "--first-read")
        return FirstReadChild(argv[2]);
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int units = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    const int rounds = smoke ? 1 : argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const auto base = std::filesystem::temp_directory_path() / ("korvex-bench-project-" + std::to_string(::getpid()));
    const auto folder = base / "project";
    const auto copies = base / "copies";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(copies);
    // The heap behaves as in the program, which asks this at its start.
    KeepFreedHeapForReuse();
    InstallChartServices();
    bench::TChecks checks;
    bench::TPairs loadWall, loadCpu, saveLoad, firstLoad;
    std::vector<double> saves;
    std::size_t nodes = 0;
    std::size_t unitCount = 0;
    {
        TMosApplication project;
        project.SetTitle("Bench");
        project.SetKind(akConsoleApplication);
        benchproject::Fill(project, units);
        nodes = NodeCount(project);
        project.SetProjectPath((folder / "Bench.mpj").string());
        // A first round unmeasured: the copies exist afterwards, as the
        // project's files do when it is saved again.
        TRound round;
        bool ok = Round(project, folder / "Bench.mpj", copies, round, checks);
        for (int r = 0; ok && r < rounds; ++r) {
            ok = Round(project, folder / "Bench.mpj", copies, round, checks);
            loadWall.Add(round.Load.Wall, round.Read.Wall);
            loadCpu.Add(round.Load.Cpu, round.Read.Cpu);
            saveLoad.Add(round.Save.Wall + round.Load.Wall, round.Copy.Wall);
            saves.push_back(round.Save.Wall);
        }
        unitCount = project.GetUnits().size();
        ok = ok && FirstLoads(folder / "Bench.mpj", rounds, unitCount, nodes, firstLoad, checks);
    }
    RemoveChartServices();
    const std::vector<std::filesystem::path> files = FilesOf(folder);
    const std::uintmax_t bytes = BytesOf(files);
    std::filesystem::remove_all(base);
    if (!checks.Ok())
        return checks.ExitCode();
    std::printf("project: %d units, %zu chart nodes, %.1f MB in %zu files\n", units + 2, nodes, bytes / 1048576.0,
                files.size());
    bench::PrintMachine(rounds);
    std::printf("the loaded project equals the saved one (units, procedures, symbols, chart nodes)\n");
    std::printf("save alone %.1f ms (median)\n", bench::Median(saves) * 1000);
    PrintRatio("load, wall", loadWall, "plain read, wall", LoadGoal);
    std::printf("first load of a fresh process (as a user opening the project meets it), beside a fresh process's "
                "first plain read:\n");
    const bench::TSpread firstRatio = firstLoad.Ratio();
    std::printf("%-16s %8.1f ms, %-30s %8.1f ms: %s; %.1fx the warm load\n", "first load", firstLoad.OursMedian() * 1000,
                "first plain read", firstLoad.AnchorMedian() * 1000, bench::Format(firstRatio).c_str(),
                firstLoad.OursMedian() / loadWall.OursMedian());
    PrintRatio("load, CPU", loadCpu, "plain read, CPU", LoadCpuGoal);
    PrintRatio("save + load", saveLoad, "copy written as the save writes", SaveLoadGoal);
    ClashRepair(smoke ? 50 : 2000, checks);
    return checks.ExitCode();
}
