#pragma once
// What the debugger's tests share: the build tree's installation and its
// machine, a console project made in code, a window of class "TfrmMain"
// that hands 6024, 6025 and 6026 to the debugger as the main window does, and the
// Run menu group over four actions.
#include <QAction>
#include <QApplication>
#include <QListWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "javatools/codedebugfactory.h"
#include "javatools/codedebugmenu.h"
#include "javatools/javadebug.h"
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
#include "tests/buildtree.h"
#include "tests/virtualdisplay.h"
#include "tests/flowchart/helloprogram.h"
#include "tests/model/registrytest.h"
#include "tests/eventwait.h"

inline constexpr UINT MsgDebugBreakpoint = WM_USER + 5000;
constexpr UINT MsgDebugStarted = WM_USER + 5001;
constexpr UINT MsgDebugTerminated = WM_USER + 5002;

inline QApplication& App()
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

class DebuggerTest : public RegistryTest, protected THelloProgram {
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
            ::setenv("KORVEX_INSTALL_DIR", TestInstallationPath().c_str(), 1);
            const std::string saved = GetOptions()->InstallationPath;
            GetOptions()->InstallationPath = TestInstallationPath();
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
        Window = RegisterWindow("TfrmMain", "", [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            VDCodeDebug* debug = Override ? Override : GetCodeDebug(Project.get());
            if (!debug) {
                Messages.Add("Error: Debugger does not exist");
                return 0;
            }
            if (msg == MsgDebugBreakpoint) {
                TDebugMessage record;
                record.Msg = msg;
                record.WParam = static_cast<unsigned long>(wParam);
                record.LParam = static_cast<long>(lParam);
                ++Stops;
                debug->BreakpointReached(record, &Messages);
            } else if (msg == MsgDebugStarted) {
                ++Starts;
                debug->ProgramStarted();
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

    void MakeProgram() { DrawHello(*Main, *Run_); }
    // After Last (i is 4 there): a match on i whose case 4 adds 10 to i in
    // a body of its own.
    void AddCase()
    {
        VDProcFlowChartModel* chart = ChartOf(Run_);
        VDFlowNodeModel* end = chart->GetFirstNode();
        while (end->Kind != veEnd)
            end = end->GetNext();
        Match = chart->InsertBlock("block", T("({i})"), end, 0, veFindMatch);
        TMosProcedure* body = Run_->CreateCaseBranch("4");
        Case = chart->InsertElement("Case ", "4", BlockEnd(Match), body->GetId(), veCase, "(4)");
        ChartOf(body)->CreateStartAndEnd("");
        InCase = ChartOf(body)->InsertElement("Put", "put", EndOf(body), 0, veAssignment, T("({i}={i}+10)"));
    }

    // Generates the project's Java into its folder and compiles the main
    // class's file with debugging information.
    void GenerateAndCompile(const std::string& mainClass = "Hello")
    {
        GenerateAndCompileProject(*Project, Folder, mainClass);
    }
    static void GenerateAndCompileProject(TMosApplication& project, const std::string& folder,
                                          const std::string& mainClass = "Hello")
    {
        ASSERT_NO_FATAL_FAILURE(GenerateProject(project, folder));
        const std::string jdk = TestInstallationPath() + "/JRE/bin/";
        const std::string jar = TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
        const auto [compiled, status] = RunCommand(jdk + "javac -g -nowarn -cp " + folder + ":" + jar + " -d " + folder +
                                                   " " + folder + mainClass + ".java");
        ASSERT_EQ(status, 0) << compiled;
    }

    // The project's Java in its folder, and the line maps.
    void Generate() { GenerateProject(*Project, Folder); }
    static void GenerateProject(TMosApplication& project, const std::string& folder)
    {
        TStringList log;
        GenerateAllTokenStreams(&project, nullptr, &log);
        VDApplicationBuilder builder;
        builder.SetOutputFolder(folder);
        ASSERT_TRUE(project.GenerateJava(&builder, nullptr, &log)) << log.GetText();
    }

    // The project's socket debugger, over the menu's actions; null when the
    // factory made none.
    VDJavaDebug2* CreateDebugger(Menu& menu)
    {
        CreateCodeDebug(Project.get(), "Hello", &menu.Group, &Messages);
        return dynamic_cast<VDJavaDebug2*>(Project->GetCodeDebug());
    }

    // Handles the window table's messages until the condition holds.
    static ::testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& condition)
    {
        return WaitForEvent(what, condition);
    }
    ::testing::AssertionResult WaitForStop()
    {
        const int before = Stops;
        return WaitFor("the program's next stop", [&] { return Stops > before; });
    }

    std::string WatchLine(int row) const { return Watches->ListBox1->item(row)->text().toStdString(); }
    void AddWatch(const std::string& code, TSymbolTable* locals)
    {
        std::unique_ptr<P_Token> tree = P_SimpleExpression::Parse(T(code));
        ASSERT_NE(tree, nullptr) << code;
        Watches->AddWatch(code, std::move(tree), locals, Main->GetSymbols());
    }

    VDFlowNodeModel* Match = nullptr;
    VDFlowNodeModel* Case = nullptr;
    VDFlowNodeModel* InCase = nullptr;
    std::string Folder;
    std::unique_ptr<TMosApplication> Project;
    TMosUnit* Main = nullptr;
    TMosProcedure* Run_ = nullptr;
    std::unique_ptr<TWatchListFrm> Watches;
    HWND Window = nullptr;
    // The debugger the window's messages go to when not the project's.
    VDCodeDebug* Override = nullptr;
    TStringList Messages;
    int Stops = 0;
    int Starts = 0;
    int Ends = 0;
};

