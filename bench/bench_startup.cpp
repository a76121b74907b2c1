// Start-up of the IDE against a minimal Qt window, each a process of its
// own started by the bench, offscreen: the time from the process's start to
// its main window shown and idle (the event loop about to wait), and with
// the generated project of about 11 MB given on the command line, to that
// project opened and the loop idle; with the peak memory of each process.
// The IDE's processes go the way the program goes (process-wide objects,
// the splash, the main window, the message that opens the project given);
// the splash's fixed wait is timed in the process and shown apart. The
// minimal window is a program of its own that links only Qt Widgets
// (bench_minimal_window). Each process reports its own peak memory (its
// VmHWM): a spawned child's rusage would carry the bench's peak over. The
// three kinds alternate, the same number of runs each, medians compared.
// Checks that every process reached its idle window and reported its peak,
// that the minimal window's peak is below the IDE's, and that the project
// opened is the one saved (its units and chart nodes).
//   bench_startup [--smoke] [runs]      (default 5; --smoke: 1, a project of 3 units)
//   bench_startup --ide [project]   one process; prints its figures
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QStringList>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchfair.h"
#include "benchproject.h"
#include "flowchart/chartservices.h"
#include "ide/mainform.h"
#include "ide/startup.h"
#include "model/splash.h"
#include "model/vdoptions.h"
#include "platform/rtl/params.h"
#include "platform/rtl/processheap.h"
#include "platform/ui/application.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/windowhandle.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* SpawnedAt = "KORVEX_BENCH_SPAWNED";
constexpr int Units = 150;

double SinceSpawn()
{
    const char* at = std::getenv(SpawnedAt);
    return at ? bench::WallSeconds() - std::atof(at) : 0;
}

// Calls done the first time the loop is about to wait with ready() true.
void WhenIdle(const std::function<bool()>& ready, const std::function<void()>& done)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    auto* connection = new QMetaObject::Connection;
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [=] {
        if (!ready())
            return;
        QObject::disconnect(*connection);
        delete connection;
        done();
    });
}

// The child's last words: its figures and its own peak memory on one line,
// then an end without the long tear-down, which no user waits for.
[[noreturn]] void Report(double idle, double splash, std::size_t units, std::size_t nodes)
{
    std::printf("%.6f %.6f %zu %zu %.1f\n", idle, splash, units, nodes, bench::OwnPeakMegabytes());
    std::fflush(stdout);
    std::_Exit(0);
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

// The IDE as the program starts it.
int IdeChild(int argc, char** argv, bool withProject)
{
    KeepFreedHeapForReuse();
    TApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments())
        if (argument != "--ide")
            arguments.push_back(FromQString(argument));
    SetProgramArguments(std::move(arguments));
    TProcessObjects objects;
    SetApplicationTitle("Korvex");
    const double splashStart = bench::WallSeconds();
    ShowSplash(3);
    const double splash = bench::WallSeconds() - splashStart;
    // The start-up dialog would wait for a user.
    GetOptions()->ShowStartupScreen = false;
    auto window = std::make_unique<TfrmMain>();
    FreeSplash();
    SetMainForm(window.get());
    window->showMaximized();
    TfrmMain* shown = window.get();
    WhenIdle([=] { return !withProject || shown->GetProject() != nullptr; },
             [=] {
                 const TMosApplication* project = shown->GetProject();
                 Report(SinceSpawn(), splash, project ? project->GetUnits().size() : 0,
                        project ? NodeCount(*project) : 0);
             });
    QApplication::exec();
    return 1;
}

struct TChild {
    double Idle = -1;
    double Splash = 0;
    std::size_t Units = 0;
    std::size_t Nodes = 0;
    double PeakMegabytes = 0;
};

// One child process; its figures, Idle negative when it failed.
TChild Spawn(const std::vector<std::string>& arguments)
{
    TChild child;
    ::setenv(SpawnedAt, std::to_string(bench::WallSeconds()).c_str(), 1);
    std::string text;
    if (!bench::RunChild(arguments, text) ||
        std::sscanf(text.c_str(), "%lf %lf %zu %zu %lf", &child.Idle, &child.Splash, &child.Units, &child.Nodes,
                    &child.PeakMegabytes) != 5)
        child.Idle = -1;
    return child;
}

void PrintRow(const char* what, const std::vector<TChild>& runs, bool splash)
{
    std::vector<double> idle, without, peak;
    for (const TChild& run : runs) {
        idle.push_back(run.Idle * 1000);
        without.push_back((run.Idle - run.Splash) * 1000);
        peak.push_back(run.PeakMegabytes);
    }
    std::printf("%-34s %9.1f ms", what, bench::Median(idle));
    if (splash)
        std::printf(" (%.1f ms without the splash's wait)", bench::Median(without));
    std::printf(", peak %.1f MB\n", bench::Median(peak));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--ide")
        return IdeChild(argc, argv, argc > 2);
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int runs = smoke ? 1 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path scratch = fs::temp_directory_path() / ("korvex-bench-startup-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    for (const char* dir : {"registry", "hklm", "drive-c", "project"})
        fs::create_directories(scratch / dir);
    ::setenv("KORVEX_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
    ::setenv("KORVEX_REGISTRY_DIR_HKLM", (scratch / "hklm").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (scratch / "drive-c").c_str(), 1);
    ::setenv("KORVEX_INSTALL_DIR", KORVEX_BENCH_INSTALLATION, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::TChecks checks;

    // The project every IDE process opens.
    const std::string projectFile = (scratch / "project" / "Bench.mpj").string();
    std::size_t units = 0;
    std::size_t nodes = 0;
    {
        InstallChartServices();
        TMosApplication project;
        project.SetTitle("Bench");
        project.SetKind(akConsoleApplication);
        benchproject::Fill(project, smoke ? 3 : Units);
        project.SetProjectPath(projectFile);
        project.WriteToFile();
        units = project.GetUnits().size();
        nodes = NodeCount(project);
    }
    RemoveChartServices();
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(scratch / "project"))
        if (entry.is_regular_file())
            bytes += entry.file_size();

    const std::string self = fs::canonical("/proc/self/exe").string();
    std::vector<TChild> minimal, ide, opened;
    bench::TPairs start, open;
    for (int run = 0; run < runs && checks.Ok(); ++run) {
        const TChild a = Spawn({KORVEX_BENCH_MINIMAL_WINDOW});
        const TChild b = Spawn({self, "--ide"});
        const TChild c = Spawn({self, "--ide", projectFile});
        if (!checks.Check(a.Idle > 0, "the minimal window did not come to rest") ||
            !checks.Check(b.Idle > 0, "the IDE did not come to rest") ||
            !checks.Check(c.Idle > 0, "the IDE did not come to rest with the project") ||
            !checks.Check(a.PeakMegabytes > 0 && b.PeakMegabytes > 0 && c.PeakMegabytes > 0,
                          "a process did not report its peak memory") ||
            !checks.Check(a.PeakMegabytes < b.PeakMegabytes,
                          "the minimal window's peak is not below the IDE's: the peaks are not each process's own") ||
            !checks.Check(c.Units == units && c.Nodes == nodes,
                          "the IDE opened " + std::to_string(c.Units) + " units and " + std::to_string(c.Nodes) +
                              " chart nodes, not the " + std::to_string(units) + " and " + std::to_string(nodes) +
                              " saved"))
            break;
        minimal.push_back(a);
        ide.push_back(b);
        opened.push_back(c);
        start.Add(b.Idle - b.Splash, a.Idle);
        open.Add(c.Idle - c.Splash, b.Idle - b.Splash);
    }
    fs::remove_all(scratch);
    if (!checks.Ok())
        return checks.ExitCode();
    bench::PrintMachine(runs);
    std::printf("project: %zu units, %zu chart nodes, %.1f MB\n", units, nodes, bytes / 1048576.0);
    std::printf("from the process's start to an idle main window (medians):\n");
    PrintRow("minimal Qt window (Qt Widgets only)", minimal, false);
    PrintRow("IDE", ide, true);
    PrintRow("IDE with the project opened", opened, true);
    std::vector<double> splash;
    for (const TChild& run : ide)
        splash.push_back(run.Splash * 1000);
    std::printf("the splash's fixed wait, apart: %.1f ms (median)\n", bench::Median(splash));
    std::printf("IDE without the splash's wait / minimal window: %s\n", bench::Format(start.Ratio()).c_str());
    std::printf("opening the project: %.1f ms (median, the IDE with it less the IDE without); with it / without: %s\n",
                (open.OursMedian() - open.AnchorMedian()) * 1000, bench::Format(open.Ratio()).c_str());
    return checks.ExitCode();
}
