#pragma once
// What every bench that sets ours beside an anchor shares: runs alternate
// (ours, anchor, ours, anchor, ...), both sides take the same number of
// runs, the medians are compared, and each pair's ratio is kept so its
// spread shows how much the machine moved under the runs. A failed check
// makes the bench exit non-zero; a missed goal is printed, never fatal.
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// How long a bench waits for what must come (a stop, the end of a
// re-highlighting) before it calls it a hang: a loaded machine stays far
// under it, and the figures say how long it took.
constexpr double HangSeconds = 300;

// "--smoke" first: the run CI makes, once at the smallest size, where the
// checks count and the figures mean nothing. It is taken out of the
// arguments, so that the rest reads them as before.
inline bool TakeSmoke(int& argc, char** argv)
{
    if (argc < 2 || std::string(argv[1]) != "--smoke")
        return false;
    for (int i = 1; i < argc; ++i)
        argv[i] = argv[i + 1];
    --argc;
    return true;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TSpread {
    double Min = 0;
    double Median = 0;
    double Max = 0;
};

inline TSpread SpreadOf(const std::vector<double>& values)
{
    if (values.empty())
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {*low, bench::Median(values), *high};
}

// Ours and the anchor's figure of each pair of runs, in the order run.
class TPairs {
public:
    void Add(double ours, double anchor)
    {
        Ours.push_back(ours);
        Anchor.push_back(anchor);
    }
    // Runs ours then the anchor, count times; each call answers its figure
    // (a time, a rate), or a negative one when it failed, which stops the
    // runs and answers false.
    bool Alternate(int count, const std::function<double()>& ours, const std::function<double()>& anchor)
    {
        for (int i = 0; i < count; ++i) {
            const double a = ours();
            if (a < 0)
                return false;
            const double b = anchor();
            if (b < 0)
                return false;
            Add(a, b);
        }
        return true;
    }
    double OursMedian() const { return Median(Ours); }
    double AnchorMedian() const { return Median(Anchor); }
    std::size_t Count() const { return Ours.size(); }
    // Anchor / ours of each pair: how many times faster ours is, for times.
    TSpread Speedup() const { return Ratios(false); }
    // Ours / anchor of each pair: for times, how many times slower ours is;
    // for rates, how many times faster.
    TSpread Ratio() const { return Ratios(true); }

    std::vector<double> Ours;
    std::vector<double> Anchor;

private:
    TSpread Ratios(bool oursOverAnchor) const
    {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < Ours.size(); ++i) {
            const double top = oursOverAnchor ? Ours[i] : Anchor[i];
            const double bottom = oursOverAnchor ? Anchor[i] : Ours[i];
            if (bottom > 0)
                ratios.push_back(top / bottom);
        }
        return SpreadOf(ratios);
    }
};

inline std::string Format(const TSpread& s, const char* unit = "x")
{
    char text[128];
    std::snprintf(text, sizeof text, "min %.2f%s, median %.2f%s, max %.2f%s", s.Min, unit, s.Median, unit, s.Max,
                  unit);
    return text;
}

// Prints a goal and whether the median met it; answers whether it did.
inline bool Goal(const std::string& what, bool met)
{
    std::printf("goal: %s: %s\n", what.c_str(), met ? "met" : "NOT met");
    return met;
}

// Failed checks, each printed when found; the bench's exit status.
class TChecks {
public:
    void Fail(const std::string& why)
    {
        std::printf("FAILED: %s\n", why.c_str());
        std::fflush(stdout);
        Failed = true;
    }
    bool Check(bool ok, const std::string& why)
    {
        if (!ok)
            Fail(why);
        return ok;
    }
    int ExitCode() const { return Failed ? 1 : 0; }
    bool Ok() const { return !Failed; }

private:
    bool Failed = false;
};

// The cores this process may run on, and the machine's: "pinned to core 3"
// or "on 8 of 8 cores", for the bench's heading.
inline std::string CoresText()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const long all = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (::sched_getaffinity(0, sizeof set, &set) != 0)
        return "on " + std::to_string(all) + " cores";
    const int allowed = CPU_COUNT(&set);
    if (allowed == 1)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &set))
                return "pinned to core " + std::to_string(core) + " of " + std::to_string(all);
    return "on " + std::to_string(allowed) + " of " + std::to_string(all) + " cores";
}

inline std::string LoadText()
{
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) < 1)
        return "load average unknown";
    char text[96];
    std::snprintf(text, sizeof text, "load average %.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}

// The heading every bench prints first.
inline void PrintMachine(int runs)
{
    std::printf("runs alternate ours and the anchor, %d each, medians compared; %s; %s\n", runs, CoresText().c_str(),
                LoadText().c_str());
}

inline double ProcessCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double WallSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs a program to its end with its standard output caught; false when it
// did not start or did not exit with 0.
inline bool RunChild(const std::vector<std::string>& arguments, std::string& output)
{
    output.clear();
    int out[2];
    if (::pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), ::environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[512];
    for (ssize_t n; started && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (!started)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This process's own peak resident memory in megabytes (VmHWM of its
// status; 0 when unknown). Unlike a waiting parent's rusage of a spawned
// child, it is not the spawning process's peak carried over.
inline double OwnPeakMegabytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes / 1024;
}

} // namespace bench
