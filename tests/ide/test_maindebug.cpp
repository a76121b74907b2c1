// The main window's Run menu group, its routing of the Run commands to the
// project's debugger, and the watch list it keeps for the current project.
#include <QAction>
#include <QListWidget>
#include <filesystem>
#include <utility>

#include "flowchart/charthooks.h"
#include "ide/pieces.h"
#include "javatools/watchlist.h"
#include "language/codedebug.h"
#include "mainformtest.h"
#include "model/mosapplication.h"

namespace {

class TCountingDebugger : public VDCodeDebug {
public:
    void Run() override { Calls.push_back("run"); }
    void StepOver() override { Calls.push_back("step over"); }
    void TraceInto() override { Calls.push_back("trace into"); }
    void ProgramReset() override { Calls.push_back("reset"); }
    void SetBreakpoint(VDFlowElementPeer*) override {}
    void ClearBreakpoint(VDFlowElementPeer*) override {}
    void SetProcedureBreakpoint(VDFlowChartPeer*) override {}
    void ClearProcedureBreakpoint(VDFlowChartPeer*) override {}
    void BreakpointReached(TDebugMessage&, TStrings*) override {}
    void ProgramStarted() override {}
    void ProgramTerminated() override {}
    VDFlowElementPeer* GetCurrentElement() override { return nullptr; }
    void Evaluate(P_Token*, TSymbolTable*, TSymbolTable*, std::string& value) override { value = "42"; }
    std::vector<std::string> Calls;
};

class TMainDebugTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        Make();
        Settle();
    }
    std::vector<bool> RunItems() const
    {
        std::vector<bool> state;
        for (const char* name : {"Run3", "StepOver1", "TraceInto1", "ProgramReset1"})
            state.push_back(Window->Item(name)->isEnabled());
        return state;
    }
};

} // namespace

TEST_F(TMainDebugTest, TheRunItemsFollowTheCurrentProject)
{
    EXPECT_TRUE(IsPiecePresent(TIdePiece::Debugger));
    EXPECT_EQ(RunItems(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(GetWatchListFrm(), nullptr);
    Window->SetProject(std::make_unique<TMosApplication>());
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));
    ASSERT_NE(GetWatchListFrm(), nullptr);
    EXPECT_EQ(GetWatchListFrm()->windowTitle(), "Watch List");
    Window->CloseProject();
    EXPECT_EQ(RunItems(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(GetWatchListFrm(), nullptr);
}

TEST_F(TMainDebugTest, RunCommandsReachTheProjectsDebuggerOrStopWhenTheBuildIsCancelled)
{
    Window->SetProject(std::make_unique<TMosApplication>());
    const int before = Window->MessageLines().GetCount();
    Window->Item("Run3")->trigger();
    EXPECT_EQ(Forms, (std::vector<std::string>{"QFileDialog"})) << "the build first asks where to save";
    EXPECT_EQ(Window->MessageLines().GetCount(), before);

    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::create_directories(Path("saved"));
    auto project = std::make_unique<TMosApplication>();
    project->SetProjectPath(Path("saved/Demo.mpj"));
    auto debugger = std::make_unique<TCountingDebugger>();
    TCountingDebugger* seen = debugger.get();
    project->SetCodeDebug(std::move(debugger));
    Window->SetProject(std::move(project));
    for (const char* name : {"Run3", "StepOver1", "TraceInto1"})
        Window->Item(name)->trigger();
    Window->Item("ProgramReset1")->setEnabled(true);
    Window->Item("ProgramReset1")->trigger();
    EXPECT_EQ(seen->Calls, (std::vector<std::string>{"run", "step over", "trace into", "reset"}));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(Path("saved"))) << "the project folder is current";
    std::filesystem::current_path(start);
}

TEST_F(TMainDebugTest, TheFlowchartEditorsHookAddsAWatchThatTheDebuggerEvaluates)
{
    auto project = std::make_unique<TMosApplication>();
    project->SetCodeDebug(std::make_unique<TCountingDebugger>());
    Window->SetProject(std::move(project));
    ASSERT_TRUE(ChartHooks().AddWatch);
    ChartHooks().AddWatch("7");
    TWatchListFrm* watches = GetWatchListFrm();
    ASSERT_NE(watches, nullptr);
    ASSERT_EQ(watches->ListBox1->count(), 1);
    EXPECT_EQ(watches->ListBox1->item(0)->text().toStdString(), "7: 42");
}

// The program's terminal (484x316) on a 1280x1024 screen (and on a second
// screen right of it) beside IDE windows anywhere on it: clear of the
// frame where the screen has room, and whole on the screen always, also
// beside a window near its bottom or right edge.
TEST(PlaceBesideFrameTest, TheTerminalStandsClearOfTheFrameWhereTheScreenHasRoom)
{
    const QRect first(0, 0, 1280, 1024);
    const QRect second(1280, 0, 1920, 1080);
    const QSize terminal(484, 316);
    struct TCase {
        QRect Screen;
        QRect Frame;
        QPoint At;
        bool Clear;
    };
    const TCase cases[] = {
        {first, {0, 0, 700, 900}, {700, 0}, true},      // right of it
        {first, {0, 0, 900, 600}, {0, 600}, true},      // below it
        {first, {600, 100, 680, 900}, {116, 100}, true}, // left of it
        // Centred, no room on any side: the corner far from the tree and
        // the chart's top-left.
        {first, {240, 211, 900, 600}, {796, 708}, false},
        // Near the bottom edge, right of it and left of it.
        {first, {0, 800, 700, 224}, {700, 708}, true},
        {first, {600, 850, 680, 174}, {116, 708}, true},
        // Near the right edge, below it.
        {first, {900, 0, 380, 600}, {796, 600}, true},
        // Hanging over the screen's top-left.
        {first, {-200, -50, 700, 900}, {500, 0}, true},
        // Near the bottom-right corner of the second screen.
        {second, {2880, 900, 320, 180}, {2396, 764}, true},
        // A screen smaller than the terminal: its top-left, title in sight.
        {{0, 0, 400, 300}, {0, 0, 200, 100}, {0, 0}, false},
    };
    for (const TCase& c : cases) {
        const QPoint at = PlaceBesideFrame(c.Frame, c.Screen, terminal);
        EXPECT_EQ(std::make_pair(at.x(), at.y()), std::make_pair(c.At.x(), c.At.y()))
            << c.Frame.x() << "," << c.Frame.y();
        EXPECT_EQ(QRect(at, terminal).intersects(c.Frame), !c.Clear) << c.Frame.x() << "," << c.Frame.y();
        if (c.Screen.width() >= terminal.width() && c.Screen.height() >= terminal.height()) {
            EXPECT_TRUE(c.Screen.contains(QRect(at, terminal))) << c.Frame.x() << "," << c.Frame.y();
        }
    }
}
