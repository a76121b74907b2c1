// Saving and loading a generated project of about 10 MB (many units with
// symbols, procedures and stored charts) beside a plain read and write of
// the same bytes. Prints both and their ratio. Then loads a symbol table of
// 2,000 symbols of one name, whose clashes are repaired (aim: under 50 ms).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Fill(TMosApplication& project, int units, std::mt19937& random)
{
    TMosProcedure* run = nullptr;
    project.CreateMainUnit("Bench", run);
    for (int u = 0; u < units; ++u) {
        TMosUnit* unit = project.CreateUnit("Unit" + std::to_string(u), true);
        for (int s = 0; s < 40; ++s) {
            auto symbol = std::make_unique<TSymbol>("member" + std::to_string(s), true, false, false, scPublic,
                                                    "Integer", tcInteger, "Member " + std::to_string(s));
            unit->GetSymbols()->AddSymbol(symbol);
        }
        for (int p = 0; p < 10; ++p) {
            TMosProcedure* procedure =
                unit->CreateProcedure("proc" + std::to_string(p), "Procedure " + std::to_string(p), false, false,
                                      acPublic, nullptr);
            for (int l = 0; l < 8; ++l) {
                auto local = std::make_unique<TSymbol>("local" + std::to_string(l), true, false, false, scLocal,
                                                       "String", tcString, "Local " + std::to_string(l));
                procedure->GetLocals()->AddSymbol(local);
            }
            TMemoryStream chart;
            std::string bytes(3000, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random());
            chart.WriteBytes(bytes);
            chart.SetPosition(0);
            procedure->GetPeer()->LoadFlowChart(chart);
        }
    }
}

std::uintmax_t FolderBytes(const std::filesystem::path& folder)
{
    std::uintmax_t total = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        total += e.file_size();
    return total;
}

// Reads every file whole and writes the bytes to a copy, as the baseline.
double PlainReadWrite(const std::filesystem::path& folder, const std::filesystem::path& copies)
{
    std::filesystem::create_directories(copies);
    const auto start = Clock::now();
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::ofstream out(copies / e.path().filename(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // The project's files are made durable (fsync) as they replace the old ones.
        std::FILE* f = std::fopen((copies / e.path().filename()).c_str(), "rb");
        if (f) {
            ::fsync(fileno(f));
            std::fclose(f);
        }
    }
    return Seconds(start);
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
            std::printf("clash repair: symbol %d is not named %s...\n", i, expected.substr(0, 20).c_str());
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
    const int units = argc > 1 ? std::atoi(argv[1]) : 150;
    const auto base = std::filesystem::temp_directory_path() / ("korvex-bench-project-" + std::to_string(::getpid()));
    const auto folder = base / "project";
    std::filesystem::create_directories(folder);
    std::mt19937 random(7);
    double save = 0;
    double load = 0;
    {
        TMosApplication project;
        project.SetTitle("Bench");
        project.SetKind(akConsoleApplication);
        Fill(project, units, random);
        project.SetProjectPath((folder / "Bench.mpj").string());
        const auto start = Clock::now();
        project.WriteToFile();
        save = Seconds(start);
    }
    {
        TMosApplication project;
        const auto start = Clock::now();
        project.LoadFromFile((folder / "Bench.mpj").string(), nullptr);
        load = Seconds(start);
    }
    const std::uintmax_t bytes = FolderBytes(folder);
    const double plain = PlainReadWrite(folder, base / "copies");
    std::printf("project: %d units, %.1f MB in %zu files\n", units + 2, bytes / 1048576.0,
                static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {})));
    std::printf("save %.3f s, load %.3f s, together %.3f s\n", save, load, save + load);
    std::printf("plain read and write of the same bytes %.3f s\n", plain);
    std::printf("ratio %.2fx (aim: at most 3x)\n", (save + load) / plain);
    std::filesystem::remove_all(base);
    return ClashRepair(2000) ? 0 : 1;
}
