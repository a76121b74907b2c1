// Saving and loading a generated project of about 10 MB (many units with
// symbols, procedures and charts drawn through the chart model) beside a
// plain read, and a plain read and write doing the save's file work (each
// file written beside, made durable and renamed over the old one), of the
// same files, one after another. The save writes its files side by side
// and the load reads them side by side. The loaded project must equal the
// saved one (units, procedures, symbols, chart nodes); a difference is
// printed and the bench fails, as it does when an aim is missed. Then loads a symbol table of
// 2,000 symbols of one name, whose clashes are repaired (aim: under 50 ms).
//   bench_project [units]   (default 150)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rounds = 5;
constexpr double LoadAim = 10.0;
constexpr double SaveLoadAim = 1.5;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TSymbol* AddSymbol(TSymbolTable* table, const std::string& name, std::uint8_t scope, std::uint8_t code,
                   const std::string& type)
{
    auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, type, code, "The " + name);
    TSymbol* added = symbol.get();
    return table->AddSymbol(symbol) ? added : nullptr;
}

// About thirty elements: assignments, a counted loop holding a decision
// with both parts, a while loop, a repeat-until and a call of the
// procedure before, drawn the way the editor inserts them.
void DrawChart(TMosProcedure* procedure, TMosProcedure* callee, const std::string& member)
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

void Fill(TMosApplication& project, int units)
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

// ------------------------------------------------------------ the baselines

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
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

double PlainRead(const std::vector<std::filesystem::path>& files)
{
    const auto start = Clock::now();
    std::size_t total = 0;
    for (const auto& file : files)
        total += ReadWhole(file).size();
    const double seconds = Seconds(start);
    return total > 0 ? seconds : 0;
}

// Each file read whole and its copy replaced the way the project's save
// replaces a file: written to a temporary file beside it, made durable,
// then renamed over it. One file after another, as a plain copy goes.
double PlainReadWrite(const std::vector<std::filesystem::path>& files, const std::filesystem::path& copies)
{
    std::filesystem::create_directories(copies);
    const auto start = Clock::now();
    for (const auto& file : files) {
        const std::string bytes = ReadWhole(file);
        const std::filesystem::path copy = copies / file.filename();
        const std::string temporary = copy.string() + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::fprintf(stderr, "short write to %s\n", temporary.c_str());
        ::fsync(fd);
        ::close(fd);
        if (::rename(temporary.c_str(), copy.c_str()) != 0)
            std::fprintf(stderr, "cannot rename %s\n", temporary.c_str());
    }
    return Seconds(start);
}

// ------------------------------------------------------------ the runs

struct TFigures {
    double Save = 1e9;
    double Load = 1e9;
    double SaveLoad = 1e9;
};

// False (with the reason printed) when a loaded project differs.
bool SaveAndLoad(TMosApplication& project, const std::filesystem::path& file, TFigures& best)
{
    for (int round = 0; round < Rounds; ++round) {
        for (TMosUnit* unit : project.GetUnits())
            unit->SetModified(true);
        auto start = Clock::now();
        project.WriteToFile();
        const double save = Seconds(start);
        // Saving compiles the charts' token streams first.
        const std::vector<std::string> saved = Describe(project);
        TMosApplication loaded;
        start = Clock::now();
        loaded.LoadFromFile(file.string(), nullptr);
        const double load = Seconds(start);
        best.Save = std::min(best.Save, save);
        best.Load = std::min(best.Load, load);
        best.SaveLoad = std::min(best.SaveLoad, save + load);
        const std::string difference = Difference(saved, Describe(loaded));
        if (!difference.empty()) {
            std::printf("FAILED: the loaded project is not the saved one: %s\n", difference.c_str());
            return false;
        }
    }
    return true;
}

// 2,000 symbols named "x" load as x, x1, x12, x123, ...; false when a name
// differs.
bool ClashRepair(int count)
{
    TMemoryStream stored;
    stored.WriteInt32(count);
    for (int i = 1; i <= count; ++i) {
        TSymbol symbol("x", true, false, false, scLocal, "Integer", tcInteger, "X");
        symbol.SetId(i);
        symbol.SaveToStream(&stored, false);
    }
    // The best of three loads: the machine may be shared.
    double seconds = 1e9;
    TSymbolTable table;
    for (int round = 0; round < 3; ++round) {
        stored.SetPosition(0);
        table.Clear();
        const auto start = Clock::now();
        table.LoadFromStream(&stored, false, false);
        seconds = std::min(seconds, Seconds(start));
    }
    std::string expected = "x";
    for (int i = 1; i <= count; ++i) {
        const TSymbol* symbol = table.FindById(i);
        if (!symbol || symbol->GetName() != expected) {
            std::printf("FAILED: clash repair: symbol %d is not named %s...\n", i, expected.substr(0, 20).c_str());
            return false;
        }
        expected += std::to_string(i);
    }
    std::printf("clash repair: %d symbols of one name (%.0f KB stored) loaded in %.1f ms (aim: under 50 ms)\n", count,
                stored.GetSize() / 1024.0, seconds * 1000);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int units = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    const auto base = std::filesystem::temp_directory_path() / ("korvex-bench-project-" + std::to_string(::getpid()));
    const auto folder = base / "project";
    std::filesystem::create_directories(folder);
    InstallChartServices();
    TFigures best;
    bool same = false;
    std::size_t nodes = 0;
    {
        TMosApplication project;
        project.SetTitle("Bench");
        project.SetKind(akConsoleApplication);
        Fill(project, units);
        nodes = NodeCount(project);
        project.SetProjectPath((folder / "Bench.mpj").string());
        same = SaveAndLoad(project, folder / "Bench.mpj", best);
    }
    RemoveChartServices();
    const std::vector<std::filesystem::path> files = FilesOf(folder);
    double read = 1e9;
    double readWrite = 1e9;
    PlainReadWrite(files, base / "copies"); // the copies exist, as the project's files do
    for (int round = 0; round < Rounds; ++round) {
        read = std::min(read, PlainRead(files));
        readWrite = std::min(readWrite, PlainReadWrite(files, base / "copies"));
    }
    const std::uintmax_t bytes = BytesOf(files);
    std::filesystem::remove_all(base);
    if (!same)
        return 1;
    std::printf("project: %d units, %zu chart nodes, %.1f MB in %zu files (best of %d rounds, %ld cores)\n", units + 2,
                nodes, bytes / 1048576.0, files.size(), Rounds, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("the loaded project equals the saved one (units, procedures, symbols, chart nodes)\n");
    std::printf("load %.1f ms, plain read %.1f ms: %.1fx (aim: at most %.0fx)\n", best.Load * 1000, read * 1000,
                best.Load / read, LoadAim);
    std::printf("save %.1f ms + load: %.1f ms, plain read and write (fsync, rename) %.1f ms: %.2fx (aim: at most %.1fx)\n",
                best.Save * 1000, best.SaveLoad * 1000, readWrite * 1000, best.SaveLoad / readWrite, SaveLoadAim);
    bool met = true;
    if (best.Load / read > LoadAim) {
        std::printf("FAILED: load is %.1fx a plain read\n", best.Load / read);
        met = false;
    }
    if (best.SaveLoad / readWrite > SaveLoadAim) {
        std::printf("FAILED: save and load are %.2fx a plain read and write\n", best.SaveLoad / readWrite);
        met = false;
    }
    return ClashRepair(2000) && met ? 0 : 1;
}
