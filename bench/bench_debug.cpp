// The socket debugger's breakpoint round trip (continue, stop at a loop
// breakpoint, the stop report mapped to its element, 6024 handled) and its
// Step Over and Trace Into rates, beside the JDK's jdb (cont, next, step) on
// the same program, both alive at once: blocks of ours and of jdb's
// alternate, the same number of stops each, and the medians of the blocks'
// rates are compared. The bench waits for a stop the way the IDE's event
// loop does, blocked until a message comes. Then the debugged process's
// resident size over the cycles, and the IDE side's processor time while
// the program runs free, which must stay near nothing. jdb runs the program
// with the command line the debugger builds for it, its agent's switches
// left out. Checks every stop: a
// round trip stops at the loop body with the loop counter one higher than
// before, a step at the loop's head or body with the counter at most one
// higher; the checks are not timed.
//   bench_debug [cycles [blocks]]   (default 1000 cycles in 10 blocks)
//   bench_debug --smoke              10 cycles in one block; the processor
//                                    time of the free run is shown, not checked
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchfair.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "javatools/codedebugfactory.h"
#include "javatools/codedebugmenu.h"
#include "javatools/javadebug2.h"
#include "javatools/vdjavavm.h"
#include "language/applicationbuilder.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "language/pstatement.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/wintable/windowtable.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;
constexpr UINT MsgDebugBreakpoint = WM_USER + 5000;
const std::string Installation = KORVEX_BENCH_INSTALLATION;

double SecondsSince(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

TSymbol* Add(TSymbolTable* table, const std::string& name, std::uint8_t scope, std::uint8_t code,
             const std::string& type)
{
    auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, type, code, name);
    TSymbol* added = symbol.get();
    return table->AddSymbol(symbol) ? added : nullptr;
}

long ResidentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// jdb's command line for the program the debugger starts with ours: the
// same machine, switches, class path and class, without what loads our agent
// (jdb brings its own) and without a terminal around it. Empty when ours
// names no java.
std::vector<std::string> JdbCommandLine(const std::vector<std::string>& ours)
{
    const auto java = std::find_if(ours.begin(), ours.end(), [](const std::string& word) {
        return word.ends_with("/bin/java");
    });
    if (java == ours.end())
        return {};
    std::vector<std::string> words = {java->substr(0, java->size() - 4) + "jdb"};
    for (auto word = java + 1; word != ours.end(); ++word) {
        if (*word == "-Xdebug" || word->starts_with("-Xrun") || word->starts_with("-agent"))
            continue;
        // jdb hands -classpath to the program's machine; it knows no -cp.
        words.push_back(*word == "-cp" ? "-classpath" : *word);
    }
    return words;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

// jdb on the compiled program, driven through its standard input, in the
// folder where the debugger runs the program.
class Jdb {
public:
    Jdb(std::vector<std::string> words, const std::string& folder)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // A process group of its own: the program jdb starts is in it too,
        // and goes with it, whatever jdb does at its end.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        if (posix_spawn(&Pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        Input = in[1];
        Output = out[0];
    }
    ~Jdb()
    {
        Say("exit");
        ::close(Input);
        ::close(Output);
        if (Pid > 0) {
            ::kill(-Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
    }
    void Say(const std::string& line)
    {
        const std::string text = line + "\n";
        // A jdb that went away shows as a timeout in Await.
        [[maybe_unused]] const ssize_t written = ::write(Input, text.data(), text.size());
    }
    // Reads until the text has appeared once more; false when jdb ended or
    // stayed silent past the hang limit.
    bool Await(const std::string& text)
    {
        const TClock::time_point start = TClock::now();
        for (;;) {
            const std::size_t at = Seen.find(text, Scan);
            if (at != std::string::npos) {
                Scan = at + text.size();
                return true;
            }
            if (SecondsSince(start) > bench::HangSeconds)
                return false;
            pollfd ready{Output, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(Output, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            Seen.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // The event, then the prompt of the suspended thread: a command typed
    // before it finds nothing suspended.
    bool AwaitStop(const std::string& event) { return Await(event) && Await("main[1] "); }
    const std::string& Text() const { return Seen; }

private:
    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
    std::string Seen;
    std::size_t Scan = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int cycles = smoke ? 10 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int blocks = smoke ? 1 : argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "korvex-bench-debug";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "registry");
    std::filesystem::create_directories(scratch / "drive-c");
    std::filesystem::create_directories(scratch / "project");
    ::setenv("KORVEX_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (scratch / "drive-c").c_str(), 1);
    ::setenv("KORVEX_INSTALL_DIR", Installation.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("DISPLAY");
    const std::string folder = (scratch / "project").string() + "/";
    QApplication application(argc, argv);
    CreateOptions();
    GetOptions()->InstallationPath = Installation;
    CreateJavaVM();
    InstallChartServices();
    InstallJavaGeneration();

    // Run: for i = 0 while i == i, that is until reset: total = total + i. A
    // bounded loop could end within the second the program runs free.
    TMosApplication project;
    project.SetTitle("Hello");
    project.SetKind(akConsoleApplication);
    project.SetProjectPath(folder + "Hello.kxp");
    TMosProcedure* run = nullptr;
    TMosUnit* main = project.CreateMainUnit("Hello", run);
    const std::string total = Add(main->GetSymbols(), "total", scPublic, tcInteger, "Integer")->GetReference();
    const std::string i = Add(run->GetLocals(), "i", scLocal, tcInteger, "Integer")->GetReference();
    VDProcFlowChartModel* chart = run->GetPeer()->GetChartModel();
    chart->CreateStartAndEnd("");
    VDFlowNodeModel* end = chart->GetFirstNode()->GetNext();
    VDFlowNodeModel* loop = chart->InsertBlock("block", i + "=0;" + i + "==" + i + ";" + i + "=" + i + "+1", end, 0,
                                               veRepeatForCount);
    VDFlowNodeModel* body = loop->GetNext();
    while (body && body->Kind != BlockEndKind(loop->Kind))
        body = body->GetNext();
    VDFlowNodeModel* put = chart->InsertElement("Put", "put", body, 0, veAssignment,
                                                "(" + total + "=" + total + "+" + i + ")");
    TStringList log;
    GenerateAllTokenStreams(&project, nullptr, &log);
    VDApplicationBuilder builder;
    builder.SetOutputFolder(folder);
    if (!project.GenerateJava(&builder, nullptr, &log)) {
        std::fprintf(stderr, "generation failed:\n%s\n", log.GetText().c_str());
        return 1;
    }
    const std::string javac = Installation + "/JRE/bin/javac -g -nowarn -cp " + folder + " -d " + folder + " " +
                              folder + "Hello.java";
    if (std::system(javac.c_str()) != 0)
        return 1;
    VDFlowElementPeer* element = chart->GetChartPeer()->FindElementPeer(put->ID);
    const int line = element->GetLine();

    QAction runItem, stepItem, traceItem, resetItem;
    VDCodeDebugMenu menu(&runItem, &stepItem, &traceItem, &resetItem);
    CreateCodeDebug(&project, "Hello", &menu);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(project.GetCodeDebug());
    if (!debugger) {
        std::fprintf(stderr, "no socket debugger\n");
        return 1;
    }
    int stops = 0;
    int wanted = 0;
    QEventLoop* waiting = nullptr;
    HWND hwnd = RegisterWindow("TfrmMain", "", [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == MsgDebugBreakpoint) {
            TDebugMessage record;
            debugger->BreakpointReached(record, nullptr);
            ++stops;
            if (waiting && stops >= wanted)
                waiting->quit();
        }
        return 0;
    });
    // Blocked in an event loop until the stop's message has been handled,
    // as the IDE waits; false when none came before the hang limit.
    const auto awaitStop = [&](int count) {
        if (stops >= count)
            return true;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(static_cast<int>(bench::HangSeconds * 1000));
        wanted = count;
        waiting = &loop;
        loop.exec();
        waiting = nullptr;
        return stops >= count;
    };

    // Where the program stands and at which pass of the loop, asked of the
    // stopped program between the timed stops.
    const std::unique_ptr<P_SimpleExpression> counter = P_SimpleExpression::Parse(i);
    const auto iteration = [&]() {
        std::string value;
        debugger->Evaluate(counter.get(), run->GetLocals(), main->GetSymbols(), value);
        return value;
    };
    bench::TChecks checks;
    int counted = 0;
    const auto wrongStop = [&](const std::string& what) {
        if (debugger->GetCurrentElement() != element) {
            checks.Fail(what + " stopped at element " +
                        std::to_string(debugger->GetCurrentElement() ? debugger->GetCurrentElement()->GetElementID()
                                                                     : -1) +
                        ", not at the loop body's " + std::to_string(element->GetElementID()));
            return true;
        }
        const std::string value = iteration();
        if (!checks.Check(value == std::to_string(counted), what + " stopped with i = " + value + ", not " +
                                                                std::to_string(counted)))
            return true;
        ++counted;
        return false;
    };
    // A step stops at the loop's head or at its body, and the loop counter
    // goes up by at most one from one stop to the next.
    VDFlowElementPeer* head = chart->GetChartPeer()->FindElementPeer(loop->ID);
    const auto wrongStep = [&](const std::string& what) {
        VDFlowElementPeer* at = debugger->GetCurrentElement();
        if (at != element && at != head) {
            checks.Fail(what + " stopped at element " + std::to_string(at ? at->GetElementID() : -1) +
                        ", neither the loop " + std::to_string(head ? head->GetElementID() : -1) +
                        " nor its body " + std::to_string(element->GetElementID()));
            return true;
        }
        const std::string value = iteration();
        const int now = std::atoi(value.c_str());
        if (!checks.Check(value == std::to_string(now) && now >= counted - 1 && now <= counted,
                          what + " stopped with i = " + value + " after " + std::to_string(counted - 1)))
            return true;
        counted = now + 1;
        return false;
    };

    element->SetBreakpoint();
    debugger->Run();
    if (!checks.Check(awaitStop(1), "the first stop did not come") || wrongStop("the first stop"))
        return checks.ExitCode();
    const long rssBefore = ResidentKilobytes(debugger->GetProcess());

    // Ours: a block of round trips, or of steps; stops per second, or -1.
    const auto roundTrips = [&](int count) -> double {
        double taken = 0;
        for (int c = 0; c < count; ++c) {
            const TClock::time_point cycle = TClock::now();
            debugger->Run();
            if (!checks.Check(awaitStop(stops + 1), "hang at a round trip"))
                return -1;
            taken += SecondsSince(cycle);
            if (wrongStop("round trip " + std::to_string(counted)))
                return -1;
        }
        return count / taken;
    };
    const auto stepRate = [&](bool into, int count) -> double {
        const int before = counted;
        double taken = 0;
        for (int s = 0; s < count; ++s) {
            const TClock::time_point step = TClock::now();
            into ? debugger->TraceInto() : debugger->StepOver();
            if (!checks.Check(awaitStop(stops + 1), "step hang at " + std::to_string(s)))
                return -1;
            taken += SecondsSince(step);
            if (wrongStep(std::string(into ? "Trace Into " : "Step Over ") + std::to_string(s)))
                return -1;
        }
        if (!checks.Check(counted > before, std::to_string(count) + " steps left the loop counter at " +
                                                std::to_string(counted - 1)))
            return -1;
        return count / taken;
    };

    // jdb on the same program, stopped at the same breakpoint.
    const std::vector<std::string> jdbLine = JdbCommandLine(debugger->CommandLine());
    if (!checks.Check(!jdbLine.empty(), "the debugger's command line names no java: " +
                                            Joined(debugger->CommandLine())))
        return checks.ExitCode();
    std::printf("jdb: %s\n", Joined(jdbLine).c_str());
    Jdb jdb(jdbLine, debugger->ProgramFolder());
    jdb.Say("stop at Hello:" + std::to_string(line));
    jdb.Say("run");
    if (!checks.Check(jdb.AwaitStop("Breakpoint hit"), "jdb did not stop at the breakpoint; it said:\n" + jdb.Text()))
        return checks.ExitCode();
    const auto jdbRate = [&](const std::string& command, const std::string& event, int count) -> double {
        const TClock::time_point begin = TClock::now();
        for (int s = 0; s < count; ++s) {
            jdb.Say(command);
            if (!jdb.AwaitStop(event)) {
                checks.Fail("jdb stopped answering; it said:\n" +
                            jdb.Text().substr(jdb.Text().size() > 2000 ? jdb.Text().size() - 2000 : 0));
                return -1;
            }
        }
        return count / SecondsSince(begin);
    };

    const int perBlock = std::max(1, cycles / blocks);
    const int stepsPerBlock = std::max(5, perBlock / 2);
    bench::TPairs trips, overs, intos;
    bool ran = trips.Alternate(blocks, [&] { return roundTrips(perBlock); },
                               [&] { return jdbRate("cont", "Breakpoint hit", perBlock); });
    const long rssAfter = ResidentKilobytes(debugger->GetProcess());
    if (ran) {
        jdb.Say("clear Hello:" + std::to_string(line));
        ran = checks.Check(jdb.Await("Removed"), "jdb did not remove its breakpoint");
    }
    ran = ran && overs.Alternate(blocks, [&] { return stepRate(false, stepsPerBlock); },
                                 [&] { return jdbRate("next", "Step completed", stepsPerBlock); });
    ran = ran && intos.Alternate(blocks, [&] { return stepRate(true, stepsPerBlock); },
                                 [&] { return jdbRate("step", "Step completed", stepsPerBlock); });

    // The program runs free for a second while the bench waits as the IDE
    // does: the IDE side must not spin meanwhile.
    double idleCpu = -1;
    if (ran) {
        element->ClearBreakpoint();
        const int before = stops;
        const double cpu = bench::ProcessCpuSeconds();
        debugger->Run();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        idleCpu = bench::ProcessCpuSeconds() - cpu;
        ran = checks.Check(stops == before, "the program stopped at a cleared breakpoint") &&
              checks.Check(::kill(debugger->GetProcess(), 0) == 0, "the program ended before its second was up") &&
              (smoke || checks.Check(idleCpu < 0.05, "the IDE side took " + std::to_string(idleCpu * 1000) +
                                                         " ms of processor time in a second of the program running free"));
    }
    debugger->ProgramReset();
    UnregisterWindow(hwnd);
    if (!ran || !checks.Ok())
        return checks.ExitCode();

    bench::PrintMachine(blocks);
    const auto print = [](const char* what, const char* theirs, int count, const bench::TPairs& pairs) {
        std::printf("%-23s blocks of %4d: ours %7.0f/s, jdb %-5s %7.0f/s; ours / jdb: %s\n", what, count,
                    pairs.OursMedian(), theirs, pairs.AnchorMedian(), bench::Format(pairs.Ratio()).c_str());
    };
    print("breakpoint round trips:", "cont", perBlock, trips);
    print("Step Over:", "next", stepsPerBlock, overs);
    print("Trace Into:", "step", stepsPerBlock, intos);
    std::printf("debugged java resident: %ld kB after the first stop, %ld kB after %d round trips\n", rssBefore,
                rssAfter, perBlock * blocks);
    std::printf("IDE side while the program ran free for 1 s: %.1f ms of processor time\n", idleCpu * 1000);
    bench::Goal("stops at least 10x jdb (median)", trips.OursMedian() >= 10 * trips.AnchorMedian());
    bench::Goal("Step Over at least 5x jdb (median)", overs.OursMedian() >= 5 * overs.AnchorMedian());
    project.SetCodeDebug(nullptr);
    RemoveJavaGeneration();
    RemoveChartServices();
    std::filesystem::remove_all(scratch);
    return checks.ExitCode();
}
