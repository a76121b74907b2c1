// The debugger's choice, the applet page, the Run menu group and a real
// debugging session: a console project made in code is generated,
// compiled and run under java with the agent, stopped at a breakpoint,
// watched, stepped and ended.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <optional>

#include "debuggerfixture.h"
#include "model/identifiers.h"
#include "model/vdoptions.h"
#include "platform/rtl/filedescriptor.h"
#include "tests/classoutputfolder.h"

namespace {

TEST(DebuggerChoice, VersionTextsPickTheSocketDebuggerFromOnePointThree)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1.3", true}, {"1.3.1", true}, {"1.4.0", true}, {"10", true}, {"17", true}, {"17.0.2", true},
        {"1.2.2", false}, {"", false}, {"1.2", false},
    };
    for (const auto& [version, socket] : cases)
        EXPECT_EQ(UsesSocketDebugger(version), socket) << '"' << version << '"';
}

TEST_F(DebuggerTest, TheEmbeddedJdkGetsTheSocketDebugger)
{
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    EXPECT_NE(dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug()), nullptr);
    EXPECT_EQ(menu.State(), Idle);
    EXPECT_FALSE(std::filesystem::exists(Folder + "Hello.html")) << "a console project writes no page";
}

TEST_F(DebuggerTest, AnOldMachineGetsTheInProcessDebuggerAndANewOneTheSocketDebugger)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1.2.2", true}, {"", true}, {"1.3", false}, {"10", false}, {"17", false},
    };
    for (const auto& [version, inProcess] : cases) {
        Menu menu;
        menu.Group.DisableAll();
        CreateCodeDebug(Project.get(), "Hello", &menu.Group, version, &Messages);
        VDCodeDebugBase* made = Project->GetCodeDebug();
        EXPECT_EQ(dynamic_cast<VDJavaDebug*>(made) != nullptr, inProcess) << '"' << version << '"';
        EXPECT_EQ(dynamic_cast<VDJavaDebug2*>(made) != nullptr, !inProcess) << '"' << version << '"';
        EXPECT_EQ(menu.State(), Idle) << '"' << version << '"';
        Project->SetCodeDebug(nullptr);
    }
    EXPECT_EQ(Messages.GetCount(), 0) << Messages.GetText();
}

TEST_F(DebuggerTest, AnAppletProjectWritesItsPageAtEveryBuild)
{
    auto applet = std::make_unique<TMosApplication>();
    applet->SetTitle("Demo");
    applet->SetProjectPath(Folder + "Demo.kxp");
    applet->SetKind(akApplet);
    applet->CreateApplet("Demo", 400, 300);
    ASSERT_EQ(applet->GetKind(), akApplet);
    Menu menu;
    CreateCodeDebug(applet.get(), "Demo", &menu.Group, "17", &Messages);
    EXPECT_EQ(FileText(Folder + "Demo.html"), "<APPLET CODE=Demo.class CODEBASE=. WIDTH=400 HEIGHT=300></APPLET>");
    std::ofstream(Folder + "Demo.html") << "stale text that is longer than the page itself, to be truncated.........";
    CreateCodeDebug(applet.get(), "Demo", &menu.Group, "17", &Messages);
    EXPECT_EQ(FileText(Folder + "Demo.html"), "<APPLET CODE=Demo.class CODEBASE=. WIDTH=400 HEIGHT=300></APPLET>");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(applet->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    const std::vector<std::string> line = debugger->CommandLine();
    ASSERT_GE(line.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(line.end() - 3, line.end()),
              (std::vector<std::string>{"sun.applet.AppletViewer", "-Xnosecurity", "Demo.html"}));
}

// The classes are loaded from the class output folder before anywhere
// else: a class an earlier build left in the project folder (".", where
// the program runs) never shadows the one just built.
TEST_F(DebuggerTest, TheCommandLineNamesTheAgentAndStartsTheClassPathWithTheClassOutputFolder)
{
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, "17", &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    const TClassOutputFolder keep;
    const std::pair<std::string, std::string> cases[] = {
        {"", Folder},
        {Path("classes out"), Path("classes out") + "/"},
        {"built", Folder + "built/"},
    };
    for (const auto& [target, classes] : cases) {
        SCOPED_TRACE(target);
        TClassOutputFolder::Set(target);
        const std::vector<std::string> line = debugger->CommandLine();
        ASSERT_EQ(line.size(), 8u);
        EXPECT_EQ(line[0], GetJavaVM()->GetJreFolder() + "/bin/java");
        EXPECT_EQ(line[1], "-Xdebug");
        EXPECT_EQ(line[2], "-XrunRookwatch"); // its port and secret never show in the process list
        EXPECT_EQ(line[3], "-Dsun.stdout.encoding=UTF-8");
        EXPECT_EQ(line[4], "-Dsun.stderr.encoding=UTF-8");
        EXPECT_EQ(line[5], "-cp");
        EXPECT_EQ(line[6].rfind(classes + ":", 0), 0u) << line[6];
        EXPECT_TRUE(line[6].ends_with(":.")) << line[6];
        EXPECT_EQ(line[6].find(".:.:"), std::string::npos) << line[6];
        EXPECT_EQ(line[7], "Hello");
    }
}

// Sets an environment variable for one scope (unset when the value is null).
class TEnvironmentValue {
public:
    TEnvironmentValue(const char* name, const char* value) : Name(name)
    {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~TEnvironmentValue()
    {
        if (Old)
            ::setenv(Name.c_str(), Old->c_str(), 1);
        else
            ::unsetenv(Name.c_str());
    }

private:
    std::string Name;
    std::optional<std::string> Old;
};

TEST_F(DebuggerTest, AConsoleProgramGetsATerminalOnlyWhenThereIsADisplayAndATerminalEmulator)
{
    const std::string bin = Path("bin");
    std::filesystem::create_directories(bin + "/both");
    std::filesystem::create_directories(bin + "/xterm");
    std::filesystem::create_directories(bin + "/none");
    for (const std::string& program : {bin + "/both/x-terminal-emulator", bin + "/both/xterm", bin + "/xterm/xterm"}) {
        std::ofstream(program) << "#!/bin/sh\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    struct TCase {
        const char* Display;
        std::string Path;
        std::string Terminal;
    };
    const std::vector<TCase> cases = {
        {":5", bin + "/both", bin + "/both/x-terminal-emulator"},
        {":5", bin + "/xterm", bin + "/xterm/xterm"},
        {":5", bin + "/none", ""},
        {nullptr, bin + "/both", ""},
        {"", bin + "/both", ""},
    };
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, "17", &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    const TEnvironmentValue noWayland("WAYLAND_DISPLAY", nullptr);
    for (const TCase& c : cases) {
        const TEnvironmentValue display("DISPLAY", c.Display);
        const TEnvironmentValue path("PATH", c.Path.c_str());
        const std::vector<std::string> line = debugger->CommandLine();
        const std::string where = std::string("DISPLAY=") + (c.Display ? c.Display : "(unset)") + " PATH=" + c.Path;
        if (c.Terminal.empty()) {
            ASSERT_EQ(line.size(), 8u) << where;
            EXPECT_EQ(line[0], GetJavaVM()->GetJreFolder() + "/bin/java") << where;
        } else {
            // The terminal, titled with the program's name, runs java
            // through the shell that keeps it open.
            ASSERT_EQ(line.size(), 16u) << where;
            EXPECT_EQ(line[0], c.Terminal) << where;
            EXPECT_EQ(line[1], "-T") << where;
            EXPECT_EQ(line[2], "Hello") << where;
            EXPECT_EQ(line[3], "-e") << where;
            EXPECT_EQ(line[4], "/bin/sh") << where;
            EXPECT_EQ(line[8], GetJavaVM()->GetJreFolder() + "/bin/java") << where;
            EXPECT_EQ(line.back(), "Hello") << where;
        }
    }
}

TEST_F(DebuggerTest, WatchesShowTextsAloneWithoutADebuggerOrWhileRunning)
{
    MakeProgram();
    Watches = std::make_unique<TWatchListFrm>(nullptr, Project.get());
    SetWatchListFrm(Watches.get());
    EXPECT_EQ(Watches->windowTitle(), "Watch List");
    EXPECT_EQ(Watches->ListBox1->objectName(), "ListBox1");
    AddWatch("{i}", Run_->GetLocals());
    ASSERT_EQ(Watches->ListBox1->count(), 1);
    EXPECT_EQ(WatchLine(0), "{i}");

    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, "17", &Messages);
    Watches->UpdateWatches(true);
    EXPECT_EQ(WatchLine(0), "{i}");
    // A debugger without a program answers "???".
    Watches->UpdateWatches(false);
    EXPECT_EQ(WatchLine(0), "{i}: ???");
    // A watch whose procedure went shows its text alone from then on.
    ASSERT_TRUE(Main->RemoveProcedure(Run_));
    Run_ = nullptr;
    Watches->UpdateWatches(false);
    EXPECT_EQ(WatchLine(0), "{i}");
}

TEST_F(DebuggerTest, AConsoleProgramStopsAtABreakpointIsWatchedSteppedAndEnded)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    Watches = std::make_unique<TWatchListFrm>(nullptr, Project.get());
    SetWatchListFrm(Watches.get());
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    ASSERT_EQ(menu.State(), Idle);

    PeerOf(InLoop)->SetBreakpoint();
    ASSERT_GE(PeerOf(InLoop)->GetLine(), 1);
    debugger->Run();
    EXPECT_EQ(menu.State(), Going);
    ASSERT_TRUE(WaitForStop()) << Messages.GetText();
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), PeerOf(InLoop));
    EXPECT_EQ(menu.State(), Halted);
    ASSERT_EQ(Messages.GetCount(), 1);
    EXPECT_EQ(Messages[0], "Breakpoint reached");

    AddWatch("{i}", Run_->GetLocals());
    AddWatch("{total}[{i}]", Run_->GetLocals());
    AddWatch("{total}[3.5]", Run_->GetLocals());
    AddWatch("{i}+1", Run_->GetLocals());
    EXPECT_EQ(WatchLine(0), "{i}: 0");
    EXPECT_EQ(WatchLine(1), "{total}[{i}]: 0");
    EXPECT_EQ(WatchLine(2), "{total}[3.5]") << "the conversion error leaves the text alone";
    EXPECT_EQ(WatchLine(3), "{i}+1: ???");

    // Step Over: the loop's head comes next.
    debugger->StepOver();
    EXPECT_EQ(WatchLine(0), "{i}") << "while running, texts alone";
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Loop));

    // The breakpoint moves to the call, sent at once while stopped.
    PeerOf(InLoop)->ClearBreakpoint();
    PeerOf(Call)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Call));
    EXPECT_EQ(WatchLine(0), "{i}: 3");
    AddWatch("{total}[2]", Run_->GetLocals());
    EXPECT_EQ(WatchLine(4), "{total}[2]: 4");

    // Trace Into: the called procedure's element.
    debugger->TraceInto();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InSquare));

    // To the end: the link closes, 6026 returns to idle.
    debugger->Run();
    ASSERT_TRUE(WaitFor("the program's end", [&] { return Ends > 0 && !debugger->IsProgramRunning(); }));
    EXPECT_EQ(menu.State(), Idle);
    EXPECT_EQ(debugger->GetProcess(), -1);

    // A second run, reset while stopped: java is ended and reaped.
    debugger->Run();
    ASSERT_TRUE(WaitForStop());
    const pid_t java = debugger->GetProcess();
    ASSERT_GT(java, 0);
    debugger->ProgramReset();
    EXPECT_EQ(menu.State(), Idle);
    EXPECT_FALSE(debugger->IsProgramRunning());
    EXPECT_EQ(::kill(java, 0), -1);
    EXPECT_EQ(errno, ESRCH) << "ended and reaped";
    // The stale notice of that run, if one was posted, ends nothing now.
    debugger->ProgramTerminated();
    EXPECT_EQ(menu.State(), Idle);
}

// With a display the agent brings the window toolkit up; the program must
// still end when its last statement has run.
TEST_F(DebuggerTest, AConsoleProgramWithADisplayEndsByItself)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    debugger->Run();
    EXPECT_TRUE(WaitFor("the program's end", [&] { return Ends > 0 && !debugger->IsProgramRunning(); })) << Messages.GetText();
    EXPECT_EQ(menu.State(), Idle);
    debugger->ProgramReset();
    Project.reset();
}

// The running program still has the code of a case deleted while it was
// stopped; stepping into it must not reach the freed element peers.
TEST_F(DebuggerTest, SteppingIntoACaseDeletedWhileStoppedShowsNoElement)
{
    MakeProgram();
    AddCase();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    Menu menu;
    VDJavaDebug2* debugger = CreateDebugger(menu);
    ASSERT_NE(debugger, nullptr);
    PeerOf(Last)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForStop()) << Messages.GetText();
    ASSERT_EQ(debugger->GetCurrentElement(), PeerOf(Last));

    ChartOf(Run_)->DeleteNodes({Case});
    debugger->TraceInto();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Match));
    debugger->TraceInto();
    ASSERT_TRUE(WaitForStop()) << "the deleted body's line still stops";
    EXPECT_EQ(debugger->GetCurrentElement(), nullptr);
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), nullptr);
    EXPECT_EQ(menu.State(), Halted);
    EXPECT_EQ(Messages.GetCount(), 3);

    debugger->Run();
    ASSERT_TRUE(WaitFor("the program's end", [&] { return Ends > 0 && !debugger->IsProgramRunning(); }));
    EXPECT_EQ(menu.State(), Idle);
}

// The real terminal under the test's own X server: xterm logs what it shows
// to a file (its resources come from XENVIRONMENT), written when it closes.
TEST_F(DebuggerTest, AConsoleProgramsTerminalStaysOpenWithItsExitStatusUntilClosed)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    ASSERT_EQ(::access("/usr/bin/xterm", X_OK), 0) << "xterm is needed";
    TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    const std::string bin = Path("bin");
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink("/usr/bin/xterm", bin + "/xterm");
    std::ofstream(Path("xterm.ad")) << "XTerm*logging: true\nXTerm*logFile: " << Path("screen.log") << "\n";
    const TEnvironmentValue path("PATH", bin.c_str());
    const TEnvironmentValue resources("XENVIRONMENT", Path("xterm.ad").c_str());
    Menu menu;
    VDJavaDebug2* debugger = CreateDebugger(menu);
    ASSERT_NE(debugger, nullptr);
    debugger->Run();
    const pid_t terminal = debugger->GetProcess();
    ASSERT_GT(terminal, 0);
    ASSERT_TRUE(WaitFor("the program's end", [&] { return Ends > 0 && !debugger->IsProgramRunning(); })) << Messages.GetText();
    EXPECT_EQ(menu.State(), Idle);
    HandleEventsFor(500);
    EXPECT_EQ(::kill(terminal, 0), 0) << "the window outlives its program";

    // Closing the window ends xterm.
    ::kill(terminal, SIGTERM);
    EXPECT_TRUE(WaitFor("the terminal's end", [&] { return ::kill(terminal, 0) != 0; }));
    std::ifstream log(Path("screen.log"));
    const std::string screen((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(screen.find(ConsoleEndLine(0)), std::string::npos) << screen;
}

TEST_F(DebuggerTest, AConsoleProgramWhoseTerminalCannotStartIsReportedAndLeavesTheMenuIdle)
{
    const std::string bin = Path("bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xterm") << "#!" << bin << "/no-such-shell\n";
    std::filesystem::permissions(bin + "/xterm", std::filesystem::perms::owner_all);
    const TEnvironmentValue display("DISPLAY", ":77");
    const TEnvironmentValue path("PATH", bin.c_str());
    Menu menu;
    VDJavaDebug2* debugger = CreateDebugger(menu);
    ASSERT_NE(debugger, nullptr);
    SetDebuggerMessages(&Messages);
    debugger->Run();
    SetDebuggerMessages(nullptr);
    EXPECT_EQ(menu.State(), Idle);
    EXPECT_FALSE(debugger->IsProgramRunning());
    ASSERT_EQ(Messages.GetCount(), 1) << Messages.GetText();
    EXPECT_EQ(Messages[0], "Unable to start " + bin + "/xterm: No such file or directory");
}

TEST_F(DebuggerTest, ARebuildWhileStoppedEndsTheRunFirst)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    PeerOf(First)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForStop());
    const pid_t java = debugger->GetProcess();

    EndDebugRun(Project.get());
    EXPECT_FALSE(debugger->IsProgramRunning());
    EXPECT_EQ(menu.State(), Idle);
    EXPECT_EQ(::kill(java, 0), -1);
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    // No notice of the ended run reaches the new debugger as an end.
    HandleEventsFor(300);
    EXPECT_EQ(menu.State(), Idle);
}

// Another program listening on 127.0.0.1:3200 is not the run's agent: the
// run talks to its own port, stops at its breakpoint, and the other program
// is never contacted.
TEST_F(DebuggerTest, ARunStopsAtItsBreakpointWhileAnotherProgramListensOn3200)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    const TFileDescriptor foreign(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    ::setsockopt(foreign.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(3200);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(foreign.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << "3200 is taken";
    ASSERT_EQ(::listen(foreign.Get(), 5), 0);

    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    PeerOf(InLoop)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForStop()) << Messages.GetText();
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_NE(debugger->GetAgentPort(), 3200);
    pollfd waiting{foreign.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "a connection reached the other program";
    debugger->ProgramReset();
    EXPECT_EQ(menu.State(), Idle);
}

// Two projects debugged at the same time: each run has its own agent and
// stops at its own breakpoint.
TEST_F(DebuggerTest, TwoRunsAtOnceEachStopAtTheirOwnBreakpoints)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    const std::string otherFolder = Path("other") + "/";
    std::filesystem::create_directories(otherFolder);
    auto other = std::make_unique<TMosApplication>();
    other->SetTitle("Hello");
    other->SetKind(akConsoleApplication);
    other->SetProjectPath(otherFolder + "Hello.kxp");
    TMosProcedure* otherRun = nullptr;
    TMosUnit* otherMain = other->CreateMainUnit("Hello", otherRun);
    THelloProgram otherProgram;
    otherProgram.DrawHello(*otherMain, *otherRun);
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompileProject(*other, otherFolder));

    Menu menu;
    Menu otherMenu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
    CreateCodeDebug(other.get(), "Hello", &otherMenu.Group, &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    auto* otherDebugger = dynamic_cast<VDJavaDebug2*>(other->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    ASSERT_NE(otherDebugger, nullptr);
    PeerOf(InLoop)->SetBreakpoint();
    VDFlowElementPeer* otherStop = otherProgram.PeerOf(otherProgram.Call);
    otherStop->SetBreakpoint();

    debugger->Run();
    otherDebugger->Run();
    EXPECT_TRUE(WaitFor("both programs' stops", [&] {
        return debugger->GetCurrentElement() == PeerOf(InLoop) && otherDebugger->GetCurrentElement() == otherStop;
    })) << Messages.GetText();
    EXPECT_NE(debugger->GetAgentPort(), otherDebugger->GetAgentPort());
    // Each goes on to its end on its own link.
    PeerOf(InLoop)->ClearBreakpoint();
    otherStop->ClearBreakpoint();
    otherDebugger->ProgramReset();
    EXPECT_TRUE(debugger->IsProgramRunning());
    debugger->ProgramReset();
    other.reset();
}

TEST_F(DebuggerTest, AProgramThatCannotStartIsReportedAndLeavesTheMenuIdle)
{
    class Unstartable : public VDJavaDebug2 {
    public:
        using VDJavaDebug2::VDJavaDebug2;
        pid_t LaunchProgram(const std::vector<std::string>&, std::string& error) override
        {
            error = "No such file or directory";
            return -1;
        }
    };
    Menu menu;
    Unstartable debugger("Hello", akConsoleApplication, &menu.Group);
    debugger.SetProject(Project.get());
    SetDebuggerMessages(&Messages);
    debugger.Run();
    SetDebuggerMessages(nullptr);
    EXPECT_EQ(menu.State(), Idle);
    EXPECT_FALSE(debugger.IsProgramRunning());
    EXPECT_NE(Messages.GetText().find("Unable to start "), std::string::npos) << Messages.GetText();
    EXPECT_NE(Messages.GetText().find("No such file or directory"), std::string::npos);
}

} // namespace
