// Recovery of a large record of a save cut short: a journal naming N files
// of its save (up to the largest record read, about 4 MB) and a save's
// folder of 3,000 temporary files, undone by the next open. Prints the time
// for N and for N/2: recovery's cost grows with the entries, so the two
// differ about as N does (goal: the larger under a second).
//   bench_savejournal [--smoke] [entries]   (default 200,000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "benchfair.h"
#include "model/save/folderprojects.h"
#include "model/save/savejournal.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Plants the record and the folder; gives the project file's path.
std::string Plant(const fs::path& folder, int entries, int folderFiles)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string stage = ".korvex-save-00000000000000ab";
    const std::string token = "0123456789abcdef0123456789abcdef";
    std::string record = std::string("KorvexSaveJournal4\n") + "stage" + '\0' + stage + '\0' + "token" + '\0' +
                         token + '\0';
    for (int i = 0; i < entries; ++i)
        record += std::string("file") + '\0' + "U" + std::to_string(i) + ".kxc" + '\0';
    record += std::string("end") + '\0';
    const fs::path project = folder / "Demo.mpj";
    Write(project, "");
    Write(TSaveJournal::PathFor(project.string()), record);
    fs::create_directories(folder / stage);
    Write(folder / stage / ".token", token);
    for (int i = 0; i < folderFiles; ++i)
        Write(folder / stage / ("U" + std::to_string(i * 7) + ".kxc.tmp4242.0123456789abcdef"), "x");
    return project.string();
}

double Recovered(const fs::path& folder, int entries, int folderFiles)
{
    const std::string project = Plant(folder, entries, folderFiles);
    const auto start = std::chrono::steady_clock::now();
    const std::string note = TSaveJournal::Recover(project, ProjectNamesOf);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (note.rfind(SSaveUndone, 0) != 0 || fs::exists(folder / ".korvex-save-00000000000000ab")) {
        std::fprintf(stderr, "the record was not undone: %.300s\n", note.c_str());
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int entries = smoke ? 1000 : argc > 1 ? std::max(2, std::atoi(argv[1])) : 200000;
    const int folderFiles = smoke ? 30 : 3000;
    const fs::path folder = fs::temp_directory_path() / ("korvex-bench-journal-" + std::to_string(::getpid()));
    const double half = Recovered(folder, entries / 2, folderFiles);
    const double whole = Recovered(folder, entries, folderFiles);
    fs::remove_all(folder);
    std::printf("recovery of %d entries, %d files in its folder: %.3f s\n", entries / 2, folderFiles, half);
    std::printf("recovery of %d entries, %d files in its folder: %.3f s (%.2f times)\n", entries, folderFiles, whole,
                half > 0 ? whole / half : 0.0);
    return 0;
}
