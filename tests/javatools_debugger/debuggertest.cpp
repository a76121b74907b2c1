// The debugger's choice, the applet page, the Run menu group and a real
// debugging session: a console project made in code is generated,
// compiled and run under java with the agent, stopped at a breakpoint,
// watched, stepped and ended.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "javatools/codedebugfactory.h"
#include "javatools/codedebugmenu.h"
#include "javatools/javadebug2.h"
#include "javatools/vdjavavm.h"
#include "javatools/watchlist.h"
#include "language/applicationbuilder.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "language/ptoken.h"
#include "model/mosapplication.h"
#include "platform/rtl/stringlist.h"
#include "platform/wintable/windowtable.h"
#include "tests/model/registrytest.h"

namespace {

constexpr UINT MsgDebugBreakpoint = WM_USER + 5000;
constexpr UINT MsgDebugTerminated = WM_USER + 5002;

std::string BuildInstallation()
{
    if (const char* build = std::getenv("KORVEX_TEST_BUILD_DIR"); build && *build)
        return std::string(build) + "/korvex";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/korvex";
}

std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {"cannot start " + command, -1};
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    return {output, ::pclose(pipe)};
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

class Menu {
public:
    Menu() : Group(&Run, &Step, &Trace, &Reset) {}
    // Run, Step Over, Trace Into, Program Reset.
    std::array<bool, 4> State() const
    {
        return {Run.isEnabled(), Step.isEnabled(), Trace.isEnabled(), Reset.isEnabled()};
    }
    QAction Run, Step, Trace, Reset;
    VDCodeDebugMenu Group;
};

constexpr std::array<bool, 4> Idle{true, true, true, false};
constexpr std::array<bool, 4> Going{false, false, false, true};
constexpr std::array<bool, 4> Halted{true, true, true, true};

class DebuggerTest : public RegistryTest {
protected:
    void SetUp() override
    {
        App();
        RegistryTest::SetUp();
        OpenRegistry();
        {
            // The machine lives for the process; it is made from the build
            // tree's installation whatever this test's installation is.
            const std::string scratch = Install;
            ::setenv("KORVEX_INSTALL_DIR", BuildInstallation().c_str(), 1);
            const std::string saved = GetOptions()->InstallationPath;
            GetOptions()->InstallationPath = BuildInstallation();
            GetJavaVM();
            GetOptions()->InstallationPath = saved;
            ::setenv("KORVEX_INSTALL_DIR", scratch.c_str(), 1);
        }
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        InstallChartServices();
        InstallJavaGeneration();
        Folder = Path("project") + "/";
        std::filesystem::create_directories(Folder);
        Project = std::make_unique<TMosApplication>();
        Project->SetTitle("Hello");
        Project->SetKind(akConsoleApplication);
        Project->SetProjectPath(Folder + "Hello.kxp");
        Main = Project->CreateMainUnit("Hello", Run_);
        Window = RegisterWindow("TfrmMain", "", [this](UINT msg, WPARAM, LPARAM) -> LRESULT {
            VDCodeDebug* debug = GetCodeDebug(Project.get());
            if (!debug) {
                Messages.Add("Error: Debugger does not exist");
                return 0;
            }
            if (msg == MsgDebugBreakpoint) {
                TDebugMessage record;
                record.Msg = msg;
                ++Stops;
                debug->BreakpointReached(record, &Messages);
            } else if (msg == MsgDebugTerminated) {
                ++Ends;
                debug->ProgramTerminated();
            }
            return 0;
        });
    }
    void TearDown() override
    {
        SetWatchListFrm(nullptr);
        Watches.reset();
        Project.reset();
        UnregisterWindow(Window);
        RemoveJavaGeneration();
        RemoveChartServices();
        RegistryTest::TearDown();
    }

    static VDProcFlowChartModel* ChartOf(TMosProcedure* procedure) { return procedure->GetPeer()->GetChartModel(); }
    static VDFlowNodeModel* EndOf(TMosProcedure* procedure) { return ChartOf(procedure)->GetFirstNode()->GetNext(); }
    static VDFlowNodeModel* BlockEnd(VDFlowNodeModel* start)
    {
        const std::uint8_t kind = BlockEndKind(start->Kind);
        VDFlowNodeModel* node = start->GetNext();
        while (node && node->Kind != kind)
            node = node->GetNext();
        return node;
    }
    std::string T(std::string text) const
    {
        for (const auto& [name, reference] : References) {
            const std::string key = "{" + name + "}";
            for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key))
                text.replace(at, key.size(), reference);
        }
        return text;
    }
    VDFlowElementPeer* PeerOf(VDFlowNodeModel* node) const
    {
        auto* chart = static_cast<VDProcFlowChartModel*>(node->GetOwner());
        return chart->GetChartPeer()->FindElementPeer(node->ID);
    }

    // Run: i=0; for i=0..2: total[i]=i*2; square(4); i=i+1.
    // Square: Result=n*n.
    void MakeProgram()
    {
        TSymbol* total = AddSymbol(*Main->GetSymbols(), "total", scPublic, tcInteger, "Integer");
        total->SetArray(true);
        total->SetArraySize(3);
        References["total"] = total->GetReference();
        auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        Square = Main->CreateProcedure("square", "Square", false, false, acPrivate, std::move(result));
        References["n"] = AddSymbol(*Square->GetLocals(), "n", scParameter, tcInteger, "Integer")->GetReference();
        References["Result"] = Square->GetResult()->GetReference();
        ChartOf(Square)->CreateStartAndEnd("");
        InSquare = ChartOf(Square)->InsertElement("Put", "put", EndOf(Square), 0, veAssignment, T("({Result}={n}*{n})"));

        References["i"] = AddSymbol(*Run_->GetLocals(), "i", scLocal, tcInteger, "Integer")->GetReference();
        References["square"] = "$" + std::to_string(Square->GetId());
        VDProcFlowChartModel* chart = ChartOf(Run_);
        chart->CreateStartAndEnd("");
        VDFlowNodeModel* end = EndOf(Run_);
        First = chart->InsertElement("Put", "put", end, 0, veAssignment, T("({i}=0)"));
        Loop = chart->InsertBlock("block", T("{i}=0;{i}<3;{i}={i}+1"), end, 0, veRepeatForCount);
        InLoop = chart->InsertElement("Put", "put", BlockEnd(Loop), 0, veAssignment, T("({total}[{i}]={i}*2)"));
        Call = chart->InsertElement("Call", "square", end, Square->GetId(), veProcedureCall, T("{square}(4)"));
        Last = chart->InsertElement("Put", "put", end, 0, veAssignment, T("({i}={i}+1)"));
    }

    void GenerateAndCompile()
    {
        TStringList log;
        GenerateAllTokenStreams(Project.get(), nullptr, &log);
        VDApplicationBuilder builder;
        builder.SetOutputFolder(Folder);
        ASSERT_TRUE(Project->GenerateJava(&builder, nullptr, &log)) << log.GetText();
        const std::string jdk = BuildInstallation() + "/JRE/bin/";
        const std::string jar = BuildInstallation() + "/classes/VardaneBlackboxes.jar";
        const auto [compiled, status] =
            RunCommand(jdk + "javac -g -nowarn -cp " + Folder + ":" + jar + " -d " + Folder + " " + Folder + "Hello.java");
        ASSERT_EQ(status, 0) << compiled;
    }

    // Handles the window table's messages until the condition holds.
    static bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > milliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool WaitForStop()
    {
        const int before = Stops;
        return WaitFor([&] { return Stops > before; });
    }

    std::string WatchLine(int row) const { return Watches->ListBox1->item(row)->text().toStdString(); }
    void AddWatch(const std::string& code, TSymbolTable* locals)
    {
        std::unique_ptr<P_Token> tree = P_SimpleExpression::Parse(T(code));
        ASSERT_NE(tree, nullptr) << code;
        Watches->AddWatch(code, std::move(tree), locals, Main->GetSymbols());
    }

    std::string Folder;
    std::unique_ptr<TMosApplication> Project;
    TMosUnit* Main = nullptr;
    TMosProcedure* Run_ = nullptr;
    TMosProcedure* Square = nullptr;
    VDFlowNodeModel* First = nullptr;
    VDFlowNodeModel* Loop = nullptr;
    VDFlowNodeModel* InLoop = nullptr;
    VDFlowNodeModel* Call = nullptr;
    VDFlowNodeModel* Last = nullptr;
    VDFlowNodeModel* InSquare = nullptr;
    std::map<std::string, std::string> References;
    std::unique_ptr<TWatchListFrm> Watches;
    HWND Window = nullptr;
    TStringList Messages;
    int Stops = 0;
    int Ends = 0;
};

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

TEST_F(DebuggerTest, AnOldMachineGetsNoDebuggerAndRunStaysDisabled)
{
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, "1.2.2", &Messages);
    EXPECT_EQ(Project->GetCodeDebug(), nullptr);
    ASSERT_EQ(Messages.GetCount(), 1);
    EXPECT_EQ(Messages[0], "The in-process debugger is not available in this build.");
    EXPECT_EQ(menu.State(), (std::array<bool, 4>{false, false, false, false}));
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

TEST_F(DebuggerTest, TheCommandLineNamesTheAgentAndEndsTheClassPathWithTheProjectFolder)
{
    Menu menu;
    CreateCodeDebug(Project.get(), "Hello", &menu.Group, "17", &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    const std::vector<std::string> line = debugger->CommandLine();
    ASSERT_EQ(line.size(), 6u);
    EXPECT_EQ(line[0], GetJavaVM()->GetJreFolder() + "/bin/java");
    EXPECT_EQ(line[1], "-Xdebug");
    EXPECT_EQ(line[2], "-XrunRookwatch");
    EXPECT_EQ(line[3], "-cp");
    EXPECT_TRUE(line[4].ends_with(":.:" + Folder)) << line[4];
    EXPECT_EQ(line[4].find(".:.:"), std::string::npos) << line[4];
    EXPECT_EQ(line[5], "Hello");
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
    ASSERT_TRUE(WaitFor([&] { return Ends > 0 && !debugger->IsProgramRunning(); }));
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
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(menu.State(), Idle);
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
