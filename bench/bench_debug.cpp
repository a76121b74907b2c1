// The socket debugger's breakpoint round trip (continue, stop at a loop
// breakpoint, the stop report mapped to its element, 6024 handled) and its
// Step Over and Trace Into rates, beside the JDK's jdb (cont, next, step) on
// the same program in the same run, as ratios; then the debugged process's
// resident size over the cycles. Checks every stop: a round trip stops at
// the loop body with the loop counter one higher than before, a step at the
// loop's head or body with the counter at most one higher; the checks are
// not timed.
//   bench_debug [cycles]   (default 1000)
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// jdb on the compiled program, driven through its standard input.
class Jdb {
public:
    explicit Jdb(const std::string& classPath)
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
        std::vector<std::string> words = {Installation + "/JRE/bin/jdb", "-classpath", classPath, "Hello"};
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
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
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
    }
    void Say(const std::string& line)
    {
        const std::string text = line + "\n";
        // A jdb that went away shows as a timeout in Await.
        [[maybe_unused]] const ssize_t written = ::write(Input, text.data(), text.size());
    }
    // Reads until the text has appeared once more; false after 10 s.
    bool Await(const std::string& text)
    {
        const TClock::time_point start = TClock::now();
        for (;;) {
            const std::size_t at = Seen.find(text, Scan);
            if (at != std::string::npos) {
                Scan = at + text.size();
                return true;
            }
            if (SecondsSince(start) > 10)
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
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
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

    // Run: for i = 0 .. forever-ish: total = total + i.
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
    VDFlowNodeModel* loop = chart->InsertBlock("block", i + "=0;" + i + "<100000000;" + i + "=" + i + "+1", end, 0,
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
    HWND hwnd = RegisterWindow("TfrmMain", "", [&](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == MsgDebugBreakpoint) {
            TDebugMessage record;
            debugger->BreakpointReached(record, nullptr);
            ++stops;
        }
        return 0;
    });
    const auto awaitStop = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        while (stops < count) {
            if (timer.elapsed() > 10000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    };

    // Where the program stands and at which pass of the loop, asked of the
    // stopped program between the timed stops.
    const std::unique_ptr<P_SimpleExpression> counter = P_SimpleExpression::Parse(i);
    const auto iteration = [&]() {
        std::string value;
        debugger->Evaluate(counter.get(), run->GetLocals(), main->GetSymbols(), value);
        return value;
    };
    const auto wrongStop = [&](const std::string& what, int expected) {
        if (debugger->GetCurrentElement() != element) {
            std::fprintf(stderr, "%s stopped at element %d, not at the loop body's %d\n", what.c_str(),
                         debugger->GetCurrentElement() ? debugger->GetCurrentElement()->GetElementID() : -1,
                         element->GetElementID());
            return true;
        }
        const std::string value = iteration();
        if (value != std::to_string(expected)) {
            std::fprintf(stderr, "%s stopped with i = %s, not %d\n", what.c_str(), value.c_str(), expected);
            return true;
        }
        return false;
    };

    element->SetBreakpoint();
    debugger->Run();
    if (!awaitStop(1)) {
        std::fprintf(stderr, "the first stop did not come\n");
        return 1;
    }
    if (wrongStop("the first stop", 0))
        return 1;
    const long rssBefore = ResidentKilobytes(debugger->GetProcess());
    double roundTrips = 0;
    for (int c = 0; c < cycles; ++c) {
        const TClock::time_point cycle = TClock::now();
        debugger->Run();
        if (!awaitStop(stops + 1)) {
            std::fprintf(stderr, "hang at cycle %d\n", c);
            return 1;
        }
        roundTrips += SecondsSince(cycle);
        if (wrongStop("cycle " + std::to_string(c), c + 1))
            return 1;
    }
    const double ours = cycles / roundTrips;
    TClock::time_point start;
    const long rssAfter = ResidentKilobytes(debugger->GetProcess());
    const int steps = std::max(10, cycles / 2);
    // A step stops at the loop's head or at its body, and the loop counter
    // goes up by at most one from one stop to the next.
    VDFlowElementPeer* head = chart->GetChartPeer()->FindElementPeer(loop->ID);
    int counted = cycles;
    const auto wrongStep = [&](const std::string& what) {
        VDFlowElementPeer* at = debugger->GetCurrentElement();
        if (at != element && at != head) {
            std::fprintf(stderr, "%s stopped at element %d, neither the loop %d nor its body %d\n", what.c_str(),
                         at ? at->GetElementID() : -1, head ? head->GetElementID() : -1, element->GetElementID());
            return true;
        }
        const std::string value = iteration();
        const int now = std::atoi(value.c_str());
        if (value != std::to_string(now) || now < counted || now > counted + 1) {
            std::fprintf(stderr, "%s stopped with i = %s after %d\n", what.c_str(), value.c_str(), counted);
            return true;
        }
        counted = now;
        return false;
    };
    const auto stepRate = [&](bool into) {
        const int before = counted;
        double taken = 0;
        for (int s = 0; s < steps; ++s) {
            const TClock::time_point step = TClock::now();
            into ? debugger->TraceInto() : debugger->StepOver();
            if (!awaitStop(stops + 1)) {
                std::fprintf(stderr, "step hang at %d\n", s);
                return 0.0;
            }
            taken += SecondsSince(step);
            if (wrongStep(std::string(into ? "Trace Into " : "Step Over ") + std::to_string(s)))
                return 0.0;
        }
        if (counted <= before) {
            std::fprintf(stderr, "%d steps left the loop counter at %d\n", steps, counted);
            return 0.0;
        }
        return steps / taken;
    };
    const double ourSteps = stepRate(false);
    const double ourTraces = stepRate(true);
    if (ourSteps == 0 || ourTraces == 0)
        return 1;
    const std::string classPath = debugger->CommandLine()[4];
    debugger->ProgramReset();
    UnregisterWindow(hwnd);

    // jdb on the same program.
    double theirs = 0, theirSteps = 0, theirTraces = 0;
    {
        Jdb jdb(classPath);
        jdb.Say("stop at Hello:" + std::to_string(line));
        jdb.Say("run");
        if (jdb.AwaitStop("Breakpoint hit")) {
            start = TClock::now();
            int c = 0;
            for (; c < cycles; ++c) {
                jdb.Say("cont");
                if (!jdb.AwaitStop("Breakpoint hit"))
                    break;
            }
            theirs = c / SecondsSince(start);
            jdb.Say("clear Hello:" + std::to_string(line));
            jdb.Await("Removed");
            const auto jdbStepRate = [&](const std::string& command) {
                const TClock::time_point begin = TClock::now();
                int s = 0;
                for (; s < steps; ++s) {
                    jdb.Say(command);
                    if (!jdb.AwaitStop("Step completed"))
                        break;
                }
                return s / SecondsSince(begin);
            };
            theirSteps = jdbStepRate("next");
            theirTraces = jdbStepRate("step");
        }
        if (theirs == 0 || theirSteps == 0 || theirTraces == 0 || getenv("KORVEX_BENCH_VERBOSE"))
            std::fprintf(stderr, "jdb stopped answering; it said:\n%s\n",
                         jdb.Text().substr(jdb.Text().size() > 2000 ? jdb.Text().size() - 2000 : 0).c_str());
    }
    const auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
    std::printf("breakpoint round trips: %d, %.0f/s; jdb %.0f/s; ratio %.2f\n", cycles, ours, theirs,
                ratio(ours, theirs));
    std::printf("Step Over: %d steps, %.0f/s; jdb next %.0f/s; ratio %.2f\n", steps, ourSteps, theirSteps,
                ratio(ourSteps, theirSteps));
    std::printf("Trace Into: %d steps, %.0f/s; jdb step %.0f/s; ratio %.2f\n", steps, ourTraces, theirTraces,
                ratio(ourTraces, theirTraces));
    std::printf("debugged java resident: %ld kB after the first stop, %ld kB after %d cycles\n", rssBefore, rssAfter,
                cycles);
    project.SetCodeDebug(nullptr);
    RemoveJavaGeneration();
    RemoveChartServices();
    std::filesystem::remove_all(scratch);
    return 0;
}
