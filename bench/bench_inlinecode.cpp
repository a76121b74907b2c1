// Loading an inline-code file of 1 MB of empty pages (131,072 of them) and
// one of 1 MB of one-line pages; prints the time and the memory each load
// kept (aim: well under a second and under 50 MB), and checks the pages.
//   bench_inlinecode [--smoke]   (--smoke: 8 KB files)
#include <QApplication>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

#include "benchfair.h"
#include "flowchart/inlinecodecache.h"
#include "platform/rtl/stringlist.h"

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void PutInt32(std::string& out, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// Pages of id and line count, each line "x;" in the stored string form.
std::string Pages(std::int32_t count, std::int32_t linesEach)
{
    std::string out;
    PutInt32(out, 0);
    PutInt32(out, count);
    for (std::int32_t id = 1; id <= count; ++id) {
        PutInt32(out, id);
        PutInt32(out, linesEach);
        for (std::int32_t l = 0; l < linesEach; ++l)
            out.append(std::string("\x03\0\0\0x;\0", 7));
    }
    return out;
}

bool Run(const char* what, const std::filesystem::path& folder, std::int32_t count, std::int32_t linesEach)
{
    const std::string bytes = Pages(count, linesEach);
    std::ofstream((folder / "U.ilc").string(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::malloc_trim(0); // what the round before freed is not counted
    const long before = ResidentKB();
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    VDInlineCodeCache cache;
    cache.LoadFromFile((folder / "U.kxc").string(), nullptr);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const long kept = ResidentKB() - before;
    TStrings* last = cache.GetLines(count);
    const bool right = cache.GetCount() == static_cast<std::size_t>(count) && last &&
                       last->GetCount() == linesEach && (linesEach == 0 || last->Get(0) == "x;");
    std::printf("inline code, %s: %d pages (%.2f MB) loaded in %.1f ms (%.1f ms of processor), %.1f MB kept "
                "(aim: well under a second and 50 MB)%s\n",
                what, count, bytes.size() / 1048576.0, ms, cpuMs, kept / 1024.0, right ? "" : " -- WRONG PAGES");
    return right;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const std::int32_t bytes = smoke ? 1 << 13 : 1 << 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto folder = std::filesystem::temp_directory_path() / ("korvex-bench-ilc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    bool right = Run("empty pages", folder, bytes / 8, 0);
    right = Run("one-line pages", folder, bytes / 15, 1) && right;
    std::filesystem::remove_all(folder);
    return right ? 0 : 1;
}
