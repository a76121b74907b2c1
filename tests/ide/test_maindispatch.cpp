#include <QDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "flowchart/chartservices.h"
#include "ide/messages/korvexmessages.h"
#include "javatools/vdjavavm.h"
#include "language/codedebug.h"
#include "mainformtest.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "tests/waitfor.h"
#include <algorithm>

namespace {

class TRecordingDebugger : public VDCodeDebug {
public:
    void Run() override {}
    void StepOver() override {}
    void TraceInto() override {}
    void ProgramReset() override {}
    void SetBreakpoint(VDFlowElementPeer*) override {}
    void ClearBreakpoint(VDFlowElementPeer*) override {}
    void SetProcedureBreakpoint(VDFlowChartPeer*) override {}
    void ClearProcedureBreakpoint(VDFlowChartPeer*) override {}
    void BreakpointReached(TDebugMessage& message, TStrings* lines) override
    {
        Calls.push_back("breakpoint " + std::to_string(message.WParam) + " " + std::to_string(message.LParam));
        Lines = lines;
    }
    void ProgramStarted() override { Calls.push_back("started"); }
    void ProgramTerminated() override { Calls.push_back("terminated"); }
    VDFlowElementPeer* GetCurrentElement() override { return nullptr; }
    void Evaluate(P_Token*, TSymbolTable*, TSymbolTable*, std::string&) override {}

    std::vector<std::string> Calls;
    TStrings* Lines = nullptr;
};

class TDispatchTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        Make();
        Settle(); // the start-up message
        Before = Lines();
    }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessage(FindWindow("TfrmMain", nullptr), msg, wParam, lParam);
    }
    std::vector<std::string> NewLines() const
    {
        std::vector<std::string> lines = Lines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min(lines.size(), Before.size())));
        return lines;
    }
    static int Occurrences(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::vector<std::string> Before;
};

} // namespace

TEST_F(TDispatchTest, NumbersWithoutWorkAnswerZeroAndChangeNothing)
{
    const UINT numbers[] = {2028, 2029, 2030, 2031, 4028, 4031, 4033, 4037, 1024, 5000, 10025};
    const std::string log = LogText();
    for (UINT n : numbers) {
        EXPECT_EQ(Send(n, 7, 9), 0) << n;
    }
    Settle();
    EXPECT_TRUE(NewLines().empty());
    EXPECT_EQ(LogText(), log);
    EXPECT_EQ(GetCurrentApp(), nullptr);
}

TEST_F(TDispatchTest, DesignerMessagesWithoutDesignerOrTextsAnswerZeroAndChangeNothing)
{
    const UINT numbers[] = {4025, 4026, 4027, 4029, 4030, 4032, 4034, 4035, 4036, 4038};
    for (UINT n : numbers) {
        EXPECT_EQ(Send(n, 0, 0), 0) << n;
        EXPECT_EQ(Occurrences(LogText(), "Message " + std::to_string(n) + " "), 0) << n;
    }
    Settle();
    EXPECT_TRUE(NewLines().empty());
    EXPECT_EQ(GetCurrentApp(), nullptr);
}

TEST_F(TDispatchTest, StartupMessageRanOnceOnly)
{
    Settle();
    Settle();
    int count = 0;
    for (const std::string& line : Lines())
        count += line.rfind("Initialising System", 0) == 0;
    EXPECT_EQ(count, 1);
}

TEST_F(TDispatchTest, DebuggerMessagesWithoutProjectOrDebuggerWriteTheError)
{
    for (bool withProject : {false, true}) {
        SCOPED_TRACE(withProject);
        if (withProject)
            Window->SetProject(std::make_unique<TMosApplication>());
        Before = Lines();
        EXPECT_EQ(Send(MsgDebugBreakpoint), 0);
        EXPECT_EQ(Send(MsgDebugStarted), 0);
        EXPECT_EQ(Send(MsgDebugTerminated), 0);
        const std::vector<std::string> expected(3, "Error: Debugger does not exist");
        EXPECT_EQ(NewLines(), expected);
    }
}

TEST_F(TDispatchTest, DebuggerMessagesReachTheProjectsDebuggerOnce)
{
    auto project = std::make_unique<TMosApplication>();
    auto debugger = std::make_unique<TRecordingDebugger>();
    TRecordingDebugger* seen = debugger.get();
    project->SetCodeDebug(std::move(debugger));
    Window->SetProject(std::move(project));
    Send(MsgDebugBreakpoint, 12, 34);
    Send(MsgDebugStarted);
    Send(MsgDebugTerminated);
    const std::vector<std::string> expected = {"breakpoint 12 34", "started", "terminated"};
    EXPECT_EQ(seen->Calls, expected);
    EXPECT_EQ(seen->Lines, &Window->MessageLines());
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(TDispatchTest, TableEditorClosingIsForgotten)
{
    QWidget editor;
    Window->SetTableEditor(&editor);
    EXPECT_EQ(Send(MsgDatabaseDesignerClosed), 0);
    EXPECT_EQ(Window->GetTableEditor(), nullptr);
}

TEST_F(TDispatchTest, OpenProcedureWithoutProcedureAndCallWithoutPageDoNothing)
{
    const std::string log = LogText();
    EXPECT_EQ(Send(MsgOpenProcedure, 0, 0), 0);
    EXPECT_EQ(Send(MsgOpenCalledProcedure, 0, 0x1234), 0); // no chart page: no unit to look in
    EXPECT_EQ(LogText(), log);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(TDispatchTest, SendFromAnotherThreadIsServedInsideAModalDialog)
{
    std::atomic<bool> done{false};
    LRESULT result = -1;
    std::thread sender;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        sender = std::thread([&] {
            result = Send(MsgDebugStarted);
            done = true;
        });
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (done)
            dialog.done(0);
    });
    poll.start(5);
    QTimer::singleShot(10000, &dialog, [&] { dialog.done(1); });
    const int ended = dialog.exec();
    sender.join();
    EXPECT_EQ(ended, 0) << "the send was not served while the dialog ran";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Error: Debugger does not exist"});
}

TEST_F(TDispatchTest, NamePairFromAnotherThreadIsReadBeforeTheSendReturns)
{
    Window->SetProject(std::make_unique<TMosApplication>());
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 0; i < 50; ++i) {
            auto name = std::make_unique<char[]>(16);
            auto type = std::make_unique<char[]>(32);
            std::strcpy(name.get(), "button1");
            std::strcpy(type.get(), "javax.swing.JButton");
            TNamePair pair{name.get(), type.get()};
            EXPECT_EQ(Send(MsgUpdateSymbolNameTable, 1, reinterpret_cast<LPARAM>(&pair)), 0);
            std::memset(name.get(), 'x', 15); // the sender reuses its buffers at once
        }
        TNamePair broken{nullptr, nullptr};
        EXPECT_EQ(Send(MsgUpdateSymbolNameTable, 1, reinterpret_cast<LPARAM>(&broken)), 0);
        EXPECT_EQ(Send(MsgUpdateSymbolNameTable, 1, 0), 0);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    sender.join();
}

namespace {

// A runtime folder whose launcher records its arguments and runs the real
// JDK's java with them, its input empty and its output in a file.
class TRemoteConsoleTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
        BuildDir = build ? build : KORVEX_BUILD_DIR_FALLBACK;
    }
    void MakeRuntime()
    {
        std::filesystem::create_directories(Path("inst/JRE/bin"));
        std::filesystem::copy_file(BuildDir + "/korvex/classes/VardaneTools.jar",
                                   Path("inst/classes/VardaneTools.jar"));
        const std::string script = "#!/bin/sh\n"
                                   "printf '%s\\n' \"$@\" > '" + Path("args.txt") + "'\n"
                                   "'" + BuildDir + "/korvex/JRE/bin/java' \"$@\" < /dev/null > '" +
                                   Path("out.tmp") + "' 2>&1\n"
                                   "mv '" + Path("out.tmp") + "' '" + Path("out.txt") + "'\n";
        WriteText(Path("inst/JRE/bin/java"), script);
        std::filesystem::permissions(Path("inst/JRE/bin/java"), std::filesystem::perms::owner_all);
    }
    static ::testing::AssertionResult WaitFor(const std::string& path)
    {
        return WaitUntil(path + " written", [&] { return std::filesystem::exists(path); });
    }
    std::string BuildDir;
};

} // namespace

TEST_F(TRemoteConsoleTest, StartsTheJavaLauncherWithTheClassPathAndTheConsoleClass)
{
    MakeRuntime();
    Make();
    Settle();
    const std::size_t before = Lines().size();
    EXPECT_EQ(SendMessage(FindWindow("TfrmMain", nullptr), MsgStartRemoteConsole, 0, 0), 0);
    ASSERT_TRUE(WaitFor(Path("out.txt"))) << "the launcher's output";
    const std::string args = FileText(Path("args.txt"));
    const std::string classPath = GetJavaVM()->GetClassPathOption();
    EXPECT_EQ(args, "-Djava.class.path=" + classPath + "\nvardane.tools.VDRemoteConsole\n");
    EXPECT_NE(classPath.find(Path("inst/classes/VardaneTools.jar")), std::string::npos);
    EXPECT_EQ(FileText(Path("out.txt")), "vardane.tools.VDRemoteConsole\n");
    EXPECT_EQ(Lines().size(), before);
}

TEST_F(TRemoteConsoleTest, StartThatFailsWritesTheSystemsError)
{
    Make();
    Settle();
    SendMessage(FindWindow("TfrmMain", nullptr), MsgStartRemoteConsole, 0, 0);
    EXPECT_EQ(Lines().back(), "Unable to start " + Path("inst") + "/JRE/bin/java: No such file or directory");
}

TEST_F(TDispatchTest, OpenProcedureMarksItTellsItsUnitAndOpensItsPage)
{
    InstallChartServices();
    auto project = std::make_unique<TMosApplication>();
    auto unit = std::make_unique<TMosUnit>("Unit1", "Unit1", false, 0, "java.lang.Object");
    TMosUnit* unitSeen = unit.get();
    TMosProcedure* procedure = unit->CreateProcedure("run", "Run", false, false, 0, nullptr);
    ASSERT_NE(procedure, nullptr);
    project->AddUnit(std::move(unit));
    Window->SetProject(std::move(project));
    std::vector<std::pair<int, TMosProcedure*>> events;
    TMosUnitListener listener;
    listener.Callback = [&](void*, TMosUnit*, int event, TMosProcedure* p) { events.emplace_back(event, p); };
    unitSeen->AddListener(&listener);
    EXPECT_EQ(Send(MsgOpenProcedure, reinterpret_cast<WPARAM>(procedure)), 0);

    unitSeen->RemoveListener(&listener);
    EXPECT_TRUE(procedure->GetFlags().Test(8));
    EXPECT_NE(std::find(events.begin(), events.end(), std::make_pair(2, procedure)), events.end());
    ASSERT_EQ(Window->tabFlowViewer->count(), 1);
    EXPECT_EQ(FromQString(Window->tabFlowViewer->tabText(0)), "Unit1.Run");
    EXPECT_EQ(GetCurrentProc(), procedure);
    EXPECT_EQ(GetCurrentApp()->GetUnits().size(), 1u);
    Window->CloseProject();
    RemoveChartServices();
}
