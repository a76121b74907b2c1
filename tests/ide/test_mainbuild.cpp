// The main window's Build, Compile Unit, Generate Java and View Source,
// Distribute and Run menu commands on a console project made in code: the
// Messages lines, the files in the project folder, the compiler output
// window, the failures, and a real debugging run through the window.
#include <QAction>
#include <QTimer>
#include <QDockWidget>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "editor/control/syntaxmemostrings.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/vdflownode.h"
#include "flowchart/vdsyntaxmemo.h"
#include "flowchart/variablesfrm.h"
#include "ide/classwizard.h"
#include "ide/newunit.h"
#include "ide/pieces.h"
#include "ide/shutdownsignals.h"
#include "javatools/codedebugfactory.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/javadebug.h"
#include "javatools/javadebug2.h"
#include "javatools/vdjavavm.h"
#include "language/applicationbuilder.h"
#include "language/flowchartpeer.h"
#include "language/procedurepeer.h"
#include "language/unitpeer.h"
#include "javaunits.h"
#include "mainformtest.h"
#include "model/buildapp.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "model/mainaccessors.h"
#include "model/javadebug.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/identifiers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "tests/buildtree.h"
#include "tests/flowchart/helloprogram.h"
#include "tests/flowchart/pdfpages.h"
#include "tests/eventwait.h"
#include "tests/testdir.h"
#include "tests/virtualdisplay.h"
#include "xtopwindows.h"

#include <X11/keysym.h>

namespace {

// Stands in a project's debugger to see whether the next Build drops it: a
// freed debugger's address may well be the new one's.
class TDroppedDebugger : public VDCodeDebugBase {
public:
    explicit TDroppedDebugger(bool& gone) : Gone(gone) {}
    ~TDroppedDebugger() override { Gone = true; }

private:
    bool& Gone;
};

// The highest value and maximum each bar of a build's progress form showed.
class TProgressWatch : public QObject {
public:
    struct TBar {
        int Value = -1;
        int Maximum = -1;
    };
    TProgressWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TProgressWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::map<std::string, TBar> Bars;
    int Shows = 0;
    std::function<void()> OnShow;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* form = dynamic_cast<TfrmBuildApp*>(object);
        if (!form || event->type() != QEvent::Show)
            return false;
        ++Shows;
        const auto watch = [this](const char* name, QProgressBar* bar) {
            QObject::connect(bar, &QProgressBar::valueChanged, this, [this, name, bar](int value) {
                TBar& seen = Bars[name];
                if (value >= seen.Value) {
                    seen.Value = value;
                    seen.Maximum = bar->maximum();
                }
            });
        };
        watch("Tokenise", form->Tokenise);
        watch("Source", form->Source);
        watch("Exec", form->Exec);
        if (OnShow)
            OnShow();
        return false;
    }
};

class TMainBuildTest : public TMainFormTest, protected THelloProgram {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        SetEnv("TMPDIR", Path("tmp"));
        std::filesystem::create_directories(Path("tmp"));
        StartDirectory = std::filesystem::current_path().string();
        InstallChartServices();
        InstallJavaGeneration();
        Folder = Path("project") + "/";
        std::filesystem::create_directories(Folder);
        ModalAnswer = [this](QWidget& form) {
            if (auto* output = dynamic_cast<TfrmJavaDebug*>(&form))
                CompilerOutput.push_back(output->memoOutput->toPlainText().toStdString());
            return mrCancel;
        };
        // The window's help system would make the machine first.
        if (WithMachine())
            StartMachine();
        Make();
        Settle();
    }
    virtual bool WithMachine() const { return false; }
    void TearDown() override
    {
        std::filesystem::current_path(StartDirectory);
        Window.reset();
        RemoveJavaServices();
        RemoveJavaGeneration();
        RemoveChartServices();
        TMainFormTest::TearDown();
    }

    // The embedded machine of the build tree's installation, with its
    // compiler as the model's Java services.
    static void StartMachine()
    {
        StartBuildTreeMachine();
        InstallJavaServices();
    }

    // "Hello", saved into the project folder unless told otherwise.
    void MakeProject(bool saved = true, const std::string& lastElement = "({i}={i}+1)")
    {
        auto project = std::make_unique<TMosApplication>();
        project->SetTitle("Hello");
        project->SetKind(akConsoleApplication);
        Main = project->CreateMainUnit("Hello", Run);
        // Saved before the charts are drawn, which the build then compiles.
        if (saved) {
            // A project made again is a new project.
            RemoveProjectFiles(Folder);
            project->SetProjectPath(Folder + "Hello.mpj");
            project->Save(Folder);
        }
        DrawHello(*Main, *Run, lastElement);
        Window->SetProject(std::move(project));
    }
    TMosApplication* Project() const { return Window->GetProject(); }
    void Trigger(const char* name) { Window->Item(name)->trigger(); }
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }
    bool HasLine(const std::string& text) const
    {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    QWidget* OpenChart(TMosProcedure* procedure)
    {
        Window->OpenProcedurePage(procedure);
        return Window->ActivePage();
    }
    std::vector<QWidget*> GeneratedViews() const
    {
        std::vector<QWidget*> views;
        for (int i = 0; i < Window->tabFlowViewer->count(); ++i)
            if (TfrmMain::PageTag(Window->tabFlowViewer->widget(i)) == 2)
                views.push_back(Window->tabFlowViewer->widget(i));
        return views;
    }
    static ::testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& condition)
    {
        return WaitForEvent(what, condition);
    }
    std::vector<bool> RunItems() const
    {
        std::vector<bool> state;
        for (const char* name : {"Run3", "StepOver1", "TraceInto1", "ProgramReset1"})
            state.push_back(Window->Item(name)->isEnabled());
        return state;
    }
    // The stops the window has handled (message 6024), as Messages tells them.
    long StopCount() const
    {
        const std::vector<std::string> lines = Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line == "Breakpoint reached" || line == "Stopped after Step Over" ||
                   line == "Stopped after Trace Into";
        });
    }
    // Waits until the window has handled the next stop.
    ::testing::AssertionResult WaitForStop()
    {
        const long before = StopCount();
        return WaitFor("the window's handling of the next stop", [&] { return StopCount() > before; });
    }
    static std::string Cwd() { return std::filesystem::current_path().string(); }

    std::string StartDirectory;
    std::string Folder;
    std::vector<std::string> CompilerOutput;
    TMosUnit* Main = nullptr;
    TMosProcedure* Run = nullptr;
};

// With the embedded machine and its compiler.
class TMainCompileTest : public TMainBuildTest {
protected:
    bool WithMachine() const override { return true; }
};

// The same, running the program under the debugger agent.
class TMainDebugRunTest : public TMainCompileTest {};

} // namespace

TEST_F(TMainCompileTest, BuildWritesEveryStageMakesTheFilesAndTheDebugger)
{
    MakeProject();
    EXPECT_TRUE(IsPiecePresent(TIdePiece::BuildCommands));
    TProgressWatch progress;
    Trigger("tbBuild");
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();

    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Building: Hello");
    std::vector<std::string> stages;
    for (const std::string& line : lines) {
        const std::string stage = line.substr(0, line.find(": ") + 2);
        if (stages.empty() || stages.back() != stage)
            stages.push_back(stage);
    }
    const std::vector<std::string> expected = {"Building: ",        "Generating Token Stream: ", "Creating Java Code: ",
                                               "Executing JavaC: ", "JavaC Completed: ",         "Building Complete: "};
    EXPECT_EQ(stages, expected) << Window->MessageLines().GetText();
    EXPECT_EQ(lines.back(), "Building Complete: " + Folder + "Hello");
    EXPECT_EQ(LinesStartingWith("Generating Token Stream: "),
              (std::vector<std::string>{"Generating Token Stream: Hello.Run", "Generating Token Stream: Hello.Square"}))
        << "the chart models in the project's order";

    EXPECT_TRUE(std::filesystem::is_regular_file(Folder + "Hello.res"));
    EXPECT_EQ(std::filesystem::file_size(Folder + "Hello.res"), 0u);
    EXPECT_TRUE(std::filesystem::exists(Folder + "Hello.java"));
    EXPECT_TRUE(std::filesystem::exists(Folder + "Hello.class"));
    EXPECT_NE(dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug()), nullptr);
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(Cwd(), std::filesystem::path(Folder).parent_path().string()) << "the project folder stays current";

    EXPECT_EQ(progress.Shows, 1);
    for (const char* bar : {"Tokenise", "Source", "Exec"}) {
        EXPECT_GT(progress.Bars[bar].Maximum, 0) << bar;
        EXPECT_EQ(progress.Bars[bar].Value, progress.Bars[bar].Maximum) << bar;
    }
    EXPECT_EQ(progress.Bars["Exec"].Maximum, 2);
    EXPECT_TRUE(Window->Item("Distribute1")->isEnabled()) << "a successful Build enables Distribute";

    // A second Build replaces the debugger and truncates the resource file.
    std::ofstream(Folder + "Hello.res") << "old";
    bool firstGone = false;
    Project()->SetCodeDebug(std::make_unique<TDroppedDebugger>(firstGone));
    Trigger("Build1");
    EXPECT_EQ(std::filesystem::file_size(Folder + "Hello.res"), 0u);
    EXPECT_TRUE(firstGone);
    EXPECT_NE(dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug()), nullptr);
    EXPECT_EQ(LinesStartingWith("Building: ").size(), 1u) << "the page is cleared first";
}

// A termination signal that comes while a build runs ends the program once
// the build is over (the build holds the project till then).
TEST_F(TMainCompileTest, ATerminationSignalDuringABuildEndsTheProgramAfterIt)
{
    MakeProject();
    Window->show();
    const TShutdownSignals endingSignals([this] { Window->CloseWithoutAsking(); });
    TProgressWatch progress;
    progress.OnShow = [] { ::raise(SIGTERM); };
    EXPECT_TRUE(ApplicationLoopEndsAfter([this] { Trigger("Build1"); })) << "the loop still ran";
    EXPECT_EQ(progress.Shows, 1);
    EXPECT_FALSE(LinesStartingWith("Building Complete: ").empty()) << Window->MessageLines().GetText();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Window->GetProject(), nullptr);
}

TEST_F(TMainCompileTest, CompileUnitCompilesTheUnitOfTheActiveJavaSourcePageOnly)
{
    MakeProject();
    Trigger("Build1");
    ASSERT_NE(Project()->GetCodeDebug(), nullptr) << Window->MessageLines().GetText();
    const VDCodeDebugBase* debugger = Project()->GetCodeDebug();
    std::filesystem::remove(Folder + "Hello.class");

    OpenChart(Run);
    const std::size_t before = Lines().size();
    Window->Compile1Click();
    EXPECT_EQ(Lines().size(), before) << "a chart page is no Java-source page";

    Window->OpenJavaSourcePage(Main);
    Window->Compile1Click();
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              (std::vector<std::string>{"Executing JavaC: Hello", "JavaC Completed: Hello"}))
        << "the page is not cleared and no other unit is compiled";
    EXPECT_TRUE(std::filesystem::exists(Folder + "Hello.class"));
    EXPECT_EQ(Project()->GetCodeDebug(), debugger) << "the debugger stays";
    EXPECT_TRUE(CompilerOutput.empty());

    // The compiler's notes (warnings are off by default) go to Messages and
    // are no failure; an error is.
    std::ofstream(Folder + "Hello.java", std::ios::trunc)
        << "public class Hello {\n  public static void main(String[] a) { Integer x = new Integer(5); }\n}\n";
    EXPECT_TRUE(Window->CompileUnit(Main)) << Window->MessageLines().GetText();
    EXPECT_TRUE(CompilerOutput.empty());
    EXPECT_NE(Window->MessageLines().GetText().find("deprecat"), std::string::npos) << Window->MessageLines().GetText();
    std::ofstream(Folder + "Hello.java", std::ios::trunc) << "public class Hello {\n  int x = ;\n}\n";
    EXPECT_FALSE(Window->CompileUnit(Main));
    EXPECT_EQ(CompilerOutput.size(), 1u);
}

TEST_F(TMainBuildTest, ACompilerThatDidNotRunIsAFailedBuild)
{
    // No machine: the model's Java services have no compiler.
    MakeProject();
    Trigger("Build1");
    EXPECT_TRUE(HasLine("Executing JavaC: Hello"));
    EXPECT_TRUE(HasLine(SCompilerNotAvailable));
    EXPECT_EQ(CompilerOutput.size(), 1u);
    EXPECT_TRUE(LinesStartingWith("Building Complete: ").empty());
    EXPECT_EQ(Project()->GetCodeDebug(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Folder + "Hello.java")) << "generation ran";
}

// What Build writes is seen: the Messages tab comes forward, the bottom
// panel shows, whatever was shown before.
TEST_F(TMainBuildTest, BuildBringsTheMessagesTabForward)
{
    MakeProject();
    Window->StatusTabs->setCurrentIndex(0);
    Window->Components->hide();
    Trigger("Build1");
    EXPECT_TRUE(HasLine("Executing JavaC: Hello"));
    EXPECT_EQ(Window->StatusTabs->currentWidget(), Window->DebugInfo);
    EXPECT_FALSE(Window->Components->isHidden());
}

TEST_F(TMainBuildTest, ANeverSavedProjectWhoseSaveIsCancelledIsNotBuilt)
{
    MakeProject(false);
    Window->AddMessage("kept");
    Forms.clear();
    Trigger("Build1");
    EXPECT_EQ(Forms, (std::vector<std::string>{"QFileDialog"})) << "Save As was asked";
    EXPECT_EQ(Lines().back(), "kept");
    EXPECT_EQ(Project()->GetCodeDebug(), nullptr);
    EXPECT_TRUE(Project()->GetProjectFolder().empty());

    Forms.clear();
    Window->Compile1Click();
    EXPECT_EQ(Forms, (std::vector<std::string>{"QFileDialog"}));
    Window->Run1Click();
    EXPECT_EQ(Lines().back(), "kept") << "Run stops when the build found no folder";
    EXPECT_EQ(Cwd(), StartDirectory);
}

TEST_F(TMainBuildTest, ResetWithoutADebuggerAndCommandsWithoutAProjectSayLittle)
{
    EXPECT_FALSE(Window->Item("ProgramReset1")->isEnabled());
    const std::size_t before = Lines().size();
    for (auto command : {&TfrmMain::Build1Click, &TfrmMain::Compile1Click, &TfrmMain::GenerateJavaandEditSource1Click,
                         &TfrmMain::Distribute1Click, &TfrmMain::Run1Click, &TfrmMain::StepOver,
                         &TfrmMain::TraceInto, &TfrmMain::ProgramReset})
        (Window.get()->*command)();
    EXPECT_EQ(Lines().size(), before);
    EXPECT_TRUE(Forms.empty());

    MakeProject();
    Window->ProgramReset();
    EXPECT_EQ(Lines().back(), "Error: Debugger does not exist");
    EXPECT_EQ(Project()->GetCodeDebug(), nullptr) << "Program Reset never builds";
}

TEST_F(TMainBuildTest, AResourceFileThatCannotBeMadeStopsBuildAndGenerate)
{
    MakeProject();
    std::filesystem::remove(Folder + "Hello.res");
    std::filesystem::create_directory(Folder + "Hello.res");
    Window->AddMessage("kept");
    Trigger("Build1");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_EQ(Lines().back(), "kept") << "nothing else was done";
    EXPECT_FALSE(std::filesystem::exists(Folder + "Hello.java"));
    EXPECT_EQ(Cwd(), StartDirectory);

    OpenChart(Run);
    Trigger("GenerateJavaandEditSource1");
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Text.find(SResourceFileError), 0u) << Boxes[1].Text;
    EXPECT_EQ(Cwd(), StartDirectory) << "the directory comes back on the failing path too";
    EXPECT_TRUE(GeneratedViews().empty());
}

TEST_F(TMainBuildTest, ARemovedProjectFolderIsReportedWithoutACrash)
{
    MakeProject();
    std::filesystem::remove_all(Folder);
    Trigger("Run3");
    EXPECT_FALSE(Boxes.empty());
    EXPECT_EQ(Project()->GetCodeDebug(), nullptr);
    EXPECT_EQ(Lines().back(), "Error: Debugger does not exist");
}

TEST_F(TMainBuildTest, GenerateJavaShowsTheUnitFromAPrivateFolderAndReloadsTheSamePage)
{
    MakeProject();
    OpenChart(Run);
    const std::string before = Cwd();
    Trigger("tbGenerateAndView");
    EXPECT_EQ(Cwd(), before);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Generating Token Stream: Hello.Run", "Creating Java Code: Hello",
                                                 "Building Complete: Hello"}));
    ASSERT_EQ(GeneratedViews().size(), 1u);
    QWidget* view = GeneratedViews()[0];
    EXPECT_EQ(Window->ActivePage(), view);
    EXPECT_EQ(Window->tabFlowViewer->tabText(Window->tabFlowViewer->indexOf(view)), "Hello");
    auto* memo = view->findChild<VDSyntaxMemo*>();
    ASSERT_NE(memo, nullptr);
    EXPECT_NE(memo->Lines().GetText().find("public class Hello"), std::string::npos) << memo->Lines().GetText();

    const std::string folder = Window->GeneratedJavaFolder();
    EXPECT_EQ(folder.rfind(Path("tmp") + "/", 0), 0u) << folder;
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(folder + "Hello.java"));
    EXPECT_FALSE(std::filesystem::exists(Folder + "Hello.java")) << "the project folder gets no Java file";
    EXPECT_EQ(Project()->GetCodeDebug(), nullptr);

    // From the chart again: the same view, reloaded.
    OpenChart(Square);
    Trigger("GenerateJavaandEditSource1");
    EXPECT_EQ(GeneratedViews(), (std::vector<QWidget*>{view}));
    EXPECT_EQ(Window->ActivePage(), view);

    // On the view itself: the page is cleared and nothing else happens.
    Window->AddMessage("gone");
    Window->GenerateJavaandEditSource1Click();
    EXPECT_TRUE(Lines().empty());

    Window.reset();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "removed with the window";
}

// Printed, the generated Java names in its header the unit's own file,
// where Build writes it, not the window's private copy.
TEST_F(TMainBuildTest, PrintedGeneratedJavaNamesTheUnitsOwnFile)
{
    MakeProject();
    OpenChart(Run);
    Trigger("tbGenerateAndView");
    ASSERT_EQ(GeneratedViews().size(), 1u);
    const std::string pdf = Path("code.pdf");
    ModalAnswer = [&](QWidget& form) {
        auto* dialog = dynamic_cast<QPrintDialog*>(&form);
        if (!dialog)
            return int(mrCancel);
        dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
        dialog->printer()->setPrintRange(QPrinter::AllPages);
        dialog->printer()->setCopyCount(1);
        return int(mrOk);
    };
    Trigger("Print1");
    Printer().SetOutputFileName(std::string());
    const std::string text = RunTool("pdftotext", {"-l", "1", QString::fromStdString(pdf), "-"}).toStdString();
    EXPECT_NE(text.find("public class Hello"), std::string::npos) << text;
    EXPECT_NE(text.find(Folder + "Hello.java"), std::string::npos) << text;
    EXPECT_EQ(text.find(Window->GeneratedJavaFolder()), std::string::npos) << text;
}

TEST_F(TMainBuildTest, NothingReplacesTheProjectOrBuildsAgainWhileABuildRuns)
{
    MakeProject();
    TProgressWatch progress;
    bool closed = true;
    progress.OnShow = [&] {
        Window->Build1Click();
        Window->Run1Click();
        closed = Window->CloseProject();
        Window->SetProject(nullptr);
    };
    Window->Build1Click();
    EXPECT_EQ(progress.Shows, 1);
    EXPECT_FALSE(closed);
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(LinesStartingWith("Building: ").size(), 1u);
    EXPECT_FALSE(Window->IsBuilding());
    EXPECT_TRUE(Window->CloseProject()) << "once the build has ended";
}

TEST_F(TMainBuildTest, GenerateJavaOnAPageThatLeadsToNoChartEnds)
{
    MakeProject();
    // An inline-code page whose history holds no chart: the walk back ends.
    auto* sheet = new QWidget;
    sheet->setProperty("Tag", 1);
    Window->tabFlowViewer->addTab(sheet, "Inline");
    Window->ShowPage(sheet);
    Window->AddMessage("gone");
    Window->GenerateJavaandEditSource1Click();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(GeneratedViews().empty());
    EXPECT_EQ(Window->ActivePage(), sheet);
}

TEST_F(TMainBuildTest, DistributeOutlivesNeitherItsProjectNorTheProject)
{
    Window->Item("Distribute1")->setEnabled(true);
    MakeProject();
    EXPECT_FALSE(Window->Item("Distribute1")->isEnabled()) << "a new project starts without it";
    Window->CloseProject();
    const std::size_t before = Lines().size();
    Window->Distribute1Click();
    EXPECT_EQ(Lines().size(), before);
}

// A real debugging run through the window: java with the agent on a free
// port of 127.0.0.1.

TEST_F(TMainDebugRunTest, RunOnANeverBuiltProjectBuildsAndRunsToTheEnd)
{
    MakeProject();
    Trigger("Run3");
    EXPECT_TRUE(HasLine("Building Complete: " + Folder + "Hello")) << Window->MessageLines().GetText();
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(Cwd(), std::filesystem::path(Folder).parent_path().string());
    ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); })) << Window->MessageLines().GetText();
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(Window->Item("tbRun")->isEnabled());
}

TEST_F(TMainDebugRunTest, ABreakpointStopsTheProgramThenStepTraceAndResetAct)
{
    MakeProject();
    Trigger("Build1");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    PeerOf(InLoop)->SetBreakpoint();
    PeerOf(Call)->SetBreakpoint();

    Trigger("Run3");
    EXPECT_EQ(RunItems(), (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(Window->Item("tbRun")->isEnabled());
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_EQ(Lines().back(), "Breakpoint reached");
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Window->GetCurrentProc(), Run) << "the stopped procedure's chart is shown";

    Trigger("StepOver1");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Loop));
    PeerOf(InLoop)->ClearBreakpoint();
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Call));
    Trigger("TraceInto1");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InSquare));

    const pid_t java = debugger->GetProcess();
    ASSERT_GT(java, 0);
    Trigger("ProgramReset1");
    EXPECT_FALSE(debugger->IsProgramRunning());
    EXPECT_EQ(::kill(java, 0), -1);
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));
}

TEST_F(TMainDebugRunTest, BuildWhileStoppedAtABreakpointEndsTheRunFirst)
{
    MakeProject();
    Trigger("Build1");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    PeerOf(First)->SetBreakpoint();
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(First));
    const pid_t java = debugger->GetProcess();

    Trigger("Build1");
    EXPECT_EQ(::kill(java, 0), -1) << "the stopped program was ended and reaped";
    EXPECT_TRUE(HasLine("Building Complete: " + Folder + "Hello"));
    ASSERT_NE(Project()->GetCodeDebug(), nullptr);
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));

    // The new build's debugger stops at the same element.
    auto* next = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(next->GetCurrentElement(), PeerOf(First));
    Trigger("ProgramReset1");
    EXPECT_FALSE(next->IsProgramRunning());
}

// With a class output folder set, Build writes the classes there, and Run
// and the debugger load them from there; a relative folder lies in the
// project folder, where Build and Run stand.
TEST_F(TMainDebugRunTest, RunAndDebugFindTheClassesInTheClassOutputFolder)
{
    const std::pair<std::string, std::string> cases[] = {
        {Path("classes out"), Path("classes out")},
        {"built", Folder + "built"},
    };
    for (const auto& [target, classes] : cases) {
        SCOPED_TRACE(target);
        GetOptions()->TargetDir = target;
        MakeProject();
        Trigger("Build1");
        EXPECT_TRUE(std::filesystem::exists(classes + "/Hello.class")) << Window->MessageLines().GetText();
        EXPECT_FALSE(std::filesystem::exists(Folder + "Hello.class"));
        auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
        ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
        PeerOf(InLoop)->SetBreakpoint();
        Trigger("Run3");
        const long stops = StopCount();
        ASSERT_TRUE(WaitFor("a stop or the program's end",
                            [&] { return StopCount() > stops || !debugger->IsProgramRunning(); }));
        EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop)) << Window->MessageLines().GetText();
        PeerOf(InLoop)->ClearBreakpoint();
        Trigger("Run3");
        ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
        EXPECT_EQ(Lines().back(), "Program ended with exit status 0");
    }
}

// The in-process debugger (the one an old machine gets) as the project's,
// driven through the window's Run items; its events reach the debugger
// through the window's handlers of 6024-6026.
TEST_F(TMainDebugRunTest, TheInProcessDebuggerStopsStepsTracesAndEndsThroughTheRunItems)
{
    MakeProject();
    Trigger("Build1");
    ASSERT_NE(Project()->GetCodeDebug(), nullptr) << Window->MessageLines().GetText();
    CreateCodeDebug(Project(), "Hello", Window->GetDebugMenu(), "1.2.2");
    auto* debugger = dynamic_cast<VDJavaDebug*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    PeerOf(InLoop)->SetBreakpoint();

    Trigger("Run3");
    EXPECT_EQ(RunItems(), (std::vector<bool>{false, false, false, true}));
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, true}));
    Trigger("StepOver1");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Loop));
    PeerOf(InLoop)->ClearBreakpoint();
    PeerOf(Call)->SetBreakpoint();
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Call));
    Trigger("TraceInto1");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InSquare));
    Trigger("ProgramReset1");
    EXPECT_FALSE(debugger->IsStarted());
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));

    // Without breakpoints the program runs to its end: 6026 returns to idle.
    // Run may build again first (the breakpoints changed the project), which
    // makes the project's own debugger: the items tell the run's state.
    PeerOf(Call)->ClearBreakpoint();
    Trigger("Run3");
    EXPECT_EQ(RunItems(), (std::vector<bool>{false, false, false, true})) << Window->MessageLines().GetText();
    // The items follow the end message, which the window takes in its own time.
    EXPECT_TRUE(WaitFor("the run items back to idle", [&] { return RunItems() == std::vector<bool>{true, true, true, false}; }));
}

namespace {

const char* const ConsoleClass = "vardaneBlackboxes.programControl.Console";

// A program with an element of every kind that runs a statement, in a loop,
// a nested loop, a second procedure and another unit.
class TMainBreakpointTest : public TMainDebugRunTest {
protected:
    void SetUp() override
    {
        InstallInlineCodeCache();
        TMainDebugRunTest::SetUp();
    }
    // Run: for i in 0..1 { if i>=0 { count+=1 }; for j in 0..1 { count+=j;
    // square(j) }; inline count+=1; ctr.bump(); con.println(count) }.
    // Square: if n>=0 { Result=n*n }. Counter.bump: total+=1.
    void MakeLoopProgram()
    {
        auto project = std::make_unique<TMosApplication>();
        project->SetTitle("Hello");
        project->SetKind(akConsoleApplication);
        Main = project->CreateMainUnit("Hello", Run);
        project->SetProjectPath(Folder + "Hello.mpj");
        project->Save(Folder);
        TMosUnit* counter = project->CreateUnit("Counter", false);
        ASSERT_NE(counter, nullptr);
        TMosProcedure* bump = counter->CreateProcedure("bump", "Bump", false, false, acPublic, nullptr);
        References["total"] = AddIntegerSymbol(*counter->GetSymbols(), "total", scPublic)->GetReference();
        ChartOf(bump)->CreateStartAndEnd("");
        InBump = ChartOf(bump)->InsertElement("Put", "put", EndOf(bump), 0, veAssignment, T("({total}={total}+1)"));

        TClassRegistry* registry = GetClassRegistry();
        ASSERT_NE(registry, nullptr);
        if (!registry->FindMethod(ConsoleClass, "Write Line")) {
            Console = std::make_unique<TMosUnit>(ConsoleClass, ConsoleClass, false, ukExternal, "");
            TMosProcedure* println = Console->CreateProcedure("println", "Write Line", false, false, acPublic, nullptr);
            auto text = std::make_unique<TSymbol>("text", true, false, false, scParameter, "String", tcString, "text");
            println->GetLocals()->AddSymbol(text);
            ASSERT_TRUE(registry->RegisterUnit(Console.get(), true));
        }
        TMethodInfo* println = registry->FindMethod(ConsoleClass, "Write Line");
        TMethodInfo* bumpInfo = registry->FindMethod("Counter", "Bump");
        ASSERT_NE(println, nullptr);
        ASSERT_NE(bumpInfo, nullptr);
        const auto member = [&](const std::string& name, const std::string& type) {
            auto symbol = std::make_unique<TSymbol>(name, true, false, false, scPublic, type, tcClass, name);
            symbol->GetValueStream()->WriteBytes(std::string("\x02\0\0\0()", 6));
            TSymbol* added = symbol.get();
            ASSERT_TRUE(Main->GetSymbols()->AddSymbol(symbol)) << name;
            // The table numbers the symbol; its reference names that number.
            References[name] = added->GetReference();
        };
        member("con", ConsoleClass);
        member("ctr", "Counter");
        References["count"] = AddIntegerSymbol(*Main->GetSymbols(), "count", scPublic)->GetReference();

        auto result = std::make_unique<TSymbol>("Result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        Square = Main->CreateProcedure("square", "Square", false, false, acPrivate, std::move(result));
        References["n"] = AddIntegerSymbol(*Square->GetLocals(), "n", scParameter)->GetReference();
        References["Result"] = Square->GetResult()->GetReference();
        ChartOf(Square)->CreateStartAndEnd("");
        SquareTest = ChartOf(Square)->InsertBlock("if", T("{n}>=0"), EndOf(Square), 0, veDecision);
        SquarePut = ChartOf(Square)->InsertElement("Put", "put", BlockEnd(SquareTest), 0, veAssignment,
                                                   T("({Result}={n}*{n})"));

        References["i"] = AddIntegerSymbol(*Run->GetLocals(), "i", scLocal)->GetReference();
        References["j"] = AddIntegerSymbol(*Run->GetLocals(), "j", scLocal)->GetReference();
        References["square"] = "$" + std::to_string(Square->GetId());
        VDProcFlowChartModel* chart = ChartOf(Run);
        chart->CreateStartAndEnd("");
        Outer = chart->InsertBlock("for", T("{i}=0;{i}<2;{i}={i}+1"), EndOf(Run), 0, veRepeatForCount);
        VDFlowNodeModel* body = BlockEnd(Outer);
        Test = chart->InsertBlock("if", T("{i}>=0"), body, 0, veDecision);
        Add = chart->InsertElement("Put", "put", BlockEnd(Test), 0, veAssignment, T("({count}={count}+1)"));
        Inner = chart->InsertBlock("for", T("{j}=0;{j}<2;{j}={j}+1"), body, 0, veRepeatForCount);
        AddJ = chart->InsertElement("Put", "put", BlockEnd(Inner), 0, veAssignment, T("({count}={count}+{j})"));
        Call = chart->InsertElement("Call", "square", BlockEnd(Inner), Square->GetId(), veProcedureCall,
                                    T("{square}({j})"));
        TStringList page;
        page.Add("count = count + 1;");
        const int id = Main->GetInlineCodeStore()->AddPage(page);
        Code = chart->InsertInlineCode(std::to_string(id), id, body);
        Bump = chart->InsertElement("Call", "bump", body, 0, veMethodCall,
                                    T("{ctr}$" + std::to_string(bumpInfo->GetId()) + "()"));
        Say = chart->InsertElement("Call", "say", body, 0, veMethodCall,
                                   T("{con}$" + std::to_string(println->GetId()) + "(\"c\"+{count})"));
        Window->SetProject(std::move(project));
    }
    void TearDown() override
    {
        TMainDebugRunTest::TearDown();
        Console.reset();
        SetInlineCodeStoreFactory({});
    }

    // As the chart's menu does: the element's peer is made when it has none yet.
    static void MarkBreakpoint(VDFlowNodeModel* node)
    {
        auto* chart = static_cast<VDProcFlowChartModel*>(node->GetOwner());
        chart->GetChartPeer()->GetElementPeer(node->ID)->SetBreakpoint();
    }

    // The element the program stands at, by its node.
    VDFlowNodeModel* StoppedAt(VDJavaDebug2& debugger) const
    {
        for (VDFlowNodeModel* node : {Outer, Test, Add, Inner, AddJ, Call, Code, Bump, Say, SquareTest, SquarePut, InBump})
            if (debugger.GetCurrentElement() == PeerOf(node))
                return node;
        return nullptr;
    }

    std::unique_ptr<TMosUnit> Console;
    VDFlowNodeModel* Outer = nullptr;
    VDFlowNodeModel* Test = nullptr;
    VDFlowNodeModel* Add = nullptr;
    VDFlowNodeModel* Inner = nullptr;
    VDFlowNodeModel* AddJ = nullptr;
    VDFlowNodeModel* Call = nullptr;
    VDFlowNodeModel* Code = nullptr;
    VDFlowNodeModel* Bump = nullptr;
    VDFlowNodeModel* Say = nullptr;
    VDFlowNodeModel* SquareTest = nullptr;
    VDFlowNodeModel* SquarePut = nullptr;
    VDFlowNodeModel* InBump = nullptr;
};

// With a breakpoint on every element, Run stops at each of them on every
// pass, in the order the program runs them; a loop head stops as the loop
// is entered and after each pass.
TEST_F(TMainBreakpointTest, EveryKindOfElementStopsOnEveryPass)
{
    ASSERT_NO_FATAL_FAILURE(MakeLoopProgram());
    for (VDFlowNodeModel* node : {Outer, Test, Add, Inner, AddJ, Call, Code, Bump, Say, SquareTest, SquarePut, InBump})
        MarkBreakpoint(node);
    std::vector<VDFlowNodeModel*> expected = {Outer};
    for (int i = 0; i < 2; ++i) {
        for (VDFlowNodeModel* node : {Test, Add, Inner})
            expected.push_back(node);
        for (int j = 0; j < 2; ++j)
            for (VDFlowNodeModel* node : {AddJ, Call, SquareTest, SquarePut, Inner})
                expected.push_back(node);
        for (VDFlowNodeModel* node : {Code, Bump, InBump, Say, Outer})
            expected.push_back(node);
    }
    const struct {
        const char* Kind;
        VDFlowNodeModel* Node;
    } kinds[] = {{"loop head", Outer},      {"decision", Test},
                 {"assignment", Add},       {"nested loop head", Inner},
                 {"in a nested loop", AddJ}, {"procedure call", Call},
                 {"inline code", Code},     {"method call", Bump},
                 {"output", Say},           {"decision of a second procedure", SquareTest},
                 {"in a second procedure", SquarePut}, {"in another unit", InBump}};

    long before = StopCount();
    Trigger("Run3");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    std::vector<VDFlowNodeModel*> stops;
    while (stops.size() <= expected.size() &&
           WaitFor("a stop or the program's end", [&] { return StopCount() > before || !debugger->IsProgramRunning(); }) && StopCount() > before) {
        stops.push_back(StoppedAt(*debugger));
        before = StopCount();
        Trigger("Run3");
    }
    const auto count = [](const std::vector<VDFlowNodeModel*>& seen, const VDFlowNodeModel* node) {
        return std::count(seen.begin(), seen.end(), node);
    };
    for (const auto& kind : kinds)
        EXPECT_EQ(count(stops, kind.Node), count(expected, kind.Node)) << kind.Kind;
    EXPECT_EQ(stops, expected);
    ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); })) << Window->MessageLines().GetText();
    EXPECT_EQ(Lines().back(), "Program ended with exit status 0");
}

// Step Over and Trace Into stop on decisions as on every other element, and
// Messages says what each stop was.
TEST_F(TMainBreakpointTest, StepsStopOnDecisionsAndMessagesSayWhatStopped)
{
    ASSERT_NO_FATAL_FAILURE(MakeLoopProgram());
    MarkBreakpoint(Outer);
    Trigger("Run3");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    ASSERT_EQ(StoppedAt(*debugger), Outer);
    EXPECT_EQ(Lines().back(), "Breakpoint reached");

    const struct {
        const char* Command;
        VDFlowNodeModel* Next;
        const char* Line;
    } steps[] = {
        {"StepOver1", Test, "Stopped after Step Over"},   {"StepOver1", Add, "Stopped after Step Over"},
        {"StepOver1", Inner, "Stopped after Step Over"},  {"StepOver1", AddJ, "Stopped after Step Over"},
        {"StepOver1", Call, "Stopped after Step Over"},   {"TraceInto1", SquareTest, "Stopped after Trace Into"},
        {"TraceInto1", SquarePut, "Stopped after Trace Into"}, {"StepOver1", Inner, "Stopped after Step Over"},
        {"StepOver1", AddJ, "Stopped after Step Over"},   {"StepOver1", Call, "Stopped after Step Over"},
        {"StepOver1", Inner, "Stopped after Step Over"},  {"StepOver1", Code, "Stopped after Step Over"},
        {"StepOver1", Bump, "Stopped after Step Over"},   {"StepOver1", Say, "Stopped after Step Over"},
        {"StepOver1", Outer, "Breakpoint reached"},       {"StepOver1", Test, "Stopped after Step Over"},
    };
    for (const auto& step : steps) {
        Trigger(step.Command);
        ASSERT_TRUE(WaitForStop()) << step.Command << " after " << Window->MessageLines().GetText();
        EXPECT_EQ(StoppedAt(*debugger), step.Next) << step.Line << " " << (step.Next ? step.Next->Name : "");
        EXPECT_EQ(Lines().back(), step.Line);
    }
    PeerOf(Outer)->ClearBreakpoint();
    Trigger("Run3");
    ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); })) << Window->MessageLines().GetText();
    EXPECT_EQ(Lines().back(), "Program ended with exit status 0");
}

} // namespace

namespace {

// Runs the program to its end through the window's Run.
void RunToTheEnd(TMosApplication* project, const std::function<void(const char*)>& trigger,
                 const std::function<::testing::AssertionResult(const std::function<bool()>&)>& waitForEnd)
{
    trigger("Run3");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    ASSERT_TRUE(waitForEnd([&] { return !debugger->IsProgramRunning(); }));
}

TEST_F(TMainDebugRunTest, RunBuildsFirstWhenTheProjectChangedSinceTheLastBuild)
{
    MakeProject();
    TProgressWatch progress;
    Trigger("Build1");
    ASSERT_EQ(progress.Shows, 1);
    const auto trigger = [this](const char* name) { Trigger(name); };
    const auto waitFor = [](const std::function<bool()>& condition) { return WaitFor("the program's end", condition); };
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(Project(), trigger, waitFor));
    EXPECT_EQ(progress.Shows, 1) << "nothing changed";

    ChartOf(Run)->InsertElement("Put", "put", EndOf(Run), 0, veAssignment, T("({i}={i}+2)"));
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(Project(), trigger, waitFor));
    EXPECT_EQ(progress.Shows, 2) << "a chart was edited";
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(Project(), trigger, waitFor));
    EXPECT_EQ(progress.Shows, 2);

    // A program that stands at an element goes on as it was built; the edit
    // is built by the next run.
    PeerOf(First)->SetBreakpoint();
    Trigger("Run3");
    EXPECT_EQ(progress.Shows, 2) << "a breakpoint is no edit";
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    ChartOf(Run)->InsertElement("Put", "put", EndOf(Run), 0, veAssignment, T("({i}={i}+3)"));
    PeerOf(First)->ClearBreakpoint();
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    Trigger("Run3");
    EXPECT_EQ(progress.Shows, 2);
    ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
    ASSERT_NO_FATAL_FAILURE(RunToTheEnd(Project(), trigger, waitFor));
    EXPECT_EQ(progress.Shows, 3);
}

// With inline code in the units, whose page the compiler's messages name.
class TMainInlineBuildTest : public TMainCompileTest {
protected:
    void SetUp() override
    {
        InstallInlineCodeCache();
        TMainCompileTest::SetUp();
        ModalAnswer = [this](QWidget& form) {
            if (auto* output = dynamic_cast<TfrmJavaDebug*>(&form)) {
                CompilerOutput.push_back(output->memoOutput->toPlainText().toStdString());
                SourceShown.clear();
                for (int i = 0; i < output->Source->count(); ++i)
                    SourceShown += output->Source->item(i)->text().toStdString() + "\n";
            }
            return mrCancel;
        };
    }
    void TearDown() override
    {
        TMainCompileTest::TearDown();
        SetInlineCodeStoreFactory({});
    }
    int AddInlineCode(TMosProcedure* procedure, const std::vector<std::string>& text)
    {
        TStringList page;
        for (const std::string& line : text)
            page.Add(line);
        const int id = procedure->GetUnit()->GetInlineCodeStore()->AddPage(page);
        ChartOf(procedure)->InsertInlineCode(std::to_string(id), id, EndOf(procedure));
        return id;
    }
    std::string SourceShown;
};

// The inline Java here is what javac refuses: the chart's own expressions
// are judged before javac sees them.

// A termination signal with the compiler's error window up, in its own
// loop, ends the program: the window goes unanswered, then the main window.
TEST_F(TMainInlineBuildTest, ATerminationSignalWithTheCompilerWindowUpEndsTheProgram)
{
    MakeProject();
    AddInlineCode(Run, {"int broken = \"text\";"});
    Window->show();
    const TShutdownSignals endingSignals([this] { Window->CloseWithoutAsking(); });
    SetModalAnswerer({});
    bool signalled = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!signalled && dynamic_cast<TfrmJavaDebug*>(QApplication::activeModalWidget())) {
            signalled = true;
            ::raise(SIGTERM);
        }
    });
    look.start(20);
    EXPECT_TRUE(ApplicationLoopEndsAfter([this] { Trigger("Build1"); })) << "the loop still ran";
    EXPECT_TRUE(signalled) << "the compiler's window never showed";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Window->GetProject(), nullptr);
}

TEST_F(TMainInlineBuildTest, ACompileErrorShowsTheCompilerWindowAndLeavesNoDebugger)
{
    MakeProject();
    AddInlineCode(Run, {"int broken = \"text\";"});
    Trigger("Build1");
    ASSERT_EQ(CompilerOutput.size(), 1u);
    EXPECT_NE(CompilerOutput[0].find("Hello.java"), std::string::npos) << CompilerOutput[0];
    EXPECT_NE(CompilerOutput[0].find("error"), std::string::npos) << CompilerOutput[0];
    std::vector<std::string> errors;
    for (const std::string& line : Lines())
        if (line.find(": error: ") != std::string::npos)
            errors.push_back(line);
    EXPECT_FALSE(errors.empty()) << Window->MessageLines().GetText();
    EXPECT_TRUE(LinesStartingWith("Building Complete: ").empty());
    EXPECT_TRUE(LinesStartingWith("JavaC Completed: ").empty());
    EXPECT_EQ(Project()->GetCodeDebug(), nullptr);
    EXPECT_FALSE(Window->Item("Distribute1")->isEnabled());
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false})) << "Run builds again";

    // Run builds again, shows the errors again and finds no debugger.
    CompilerOutput.clear();
    Trigger("Run3");
    EXPECT_EQ(CompilerOutput.size(), 1u);
    EXPECT_EQ(Lines().back(), "Error: Debugger does not exist");
}

// A closed project's build errors name files and lines no longer shown:
// closing it takes them from Messages.
TEST_F(TMainInlineBuildTest, ClosingTheProjectTakesItsBuildErrorsFromMessages)
{
    MakeProject();
    AddInlineCode(Run, {"int broken = \"text\";"});
    Trigger("Build1");
    const auto errors = [this] {
        int count = 0;
        for (const std::string& line : Lines())
            count += line.find(": error: ") != std::string::npos ? 1 : 0;
        return count;
    };
    ASSERT_GT(errors(), 0) << Window->MessageLines().GetText();
    Trigger("CloseApplication1");
    ASSERT_EQ(Window->GetProject(), nullptr);
    EXPECT_EQ(errors(), 0) << Window->MessageLines().GetText();
    EXPECT_TRUE(Lines().empty()) << Window->MessageLines().GetText();
}

TEST_F(TMainInlineBuildTest, ACompilerNoteGoesToMessagesWithoutTheCompilerWindow)
{
    MakeProject();
    AddInlineCode(Run, {"java.util.Date when = new java.util.Date(99, 0, 1);"});
    Trigger("Build1");
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
    std::vector<std::string> notes;
    for (const std::string& line : Lines())
        if (line.find("deprecat") != std::string::npos)
            notes.push_back(line);
    EXPECT_FALSE(notes.empty()) << Window->MessageLines().GetText();
    EXPECT_TRUE(HasLine("Building Complete: " + Folder + "Hello")) << Window->MessageLines().GetText();
    EXPECT_NE(Project()->GetCodeDebug(), nullptr);
}

// A window program has no terminal: what it writes to its error output
// reaches Messages, before the line that tells how it ended. A console
// program's stays in its terminal (here, without one, the IDE's streams).
TEST_F(TMainInlineBuildTest, AWindowProgramsErrorOutputReachesMessages)
{
    const std::string thrown = "java.lang.IllegalStateException: No greeter here";
    for (const std::uint8_t kind : {akWindowApplication, akConsoleApplication}) {
        SCOPED_TRACE(kind == akWindowApplication ? "window program" : "console program");
        MakeProject();
        Project()->SetKind(kind);
        AddInlineCode(Run, {"if (System.nanoTime() != 0) throw new IllegalStateException(\"No greeter here\");"});
        Trigger("Run3");
        auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
        ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
        ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
        // The program prints what its run threw and ends.
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("Program ended", 0), 0u) << lines.back();
        const bool shown = std::any_of(lines.begin(), lines.end(),
                                       [&](const std::string& line) { return line.find(thrown) != std::string::npos; });
        EXPECT_EQ(shown, kind == akWindowApplication) << Window->MessageLines().GetText();
    }
}

// A text in any script the program writes reaches the user as typed, even
// when the IDE was started in a locale that cannot hold it: a console
// program's output in its terminal (a stand-in that keeps what it shows),
// a window program's error output in Messages.
TEST_F(TMainInlineBuildTest, AProgramsTextInAnyScriptPrintsAsTypedWhateverTheLocale)
{
    const QString text = QString::fromUtf8("\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1, "
                                           "\xe4\xbd\xa0\xe5\xa5\xbd, \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    // The program's Java holds the text as escapes, as the generated Java does.
    const std::string javaText = EscapedFromQString(text);
    SetEnv("LC_ALL", "C");
    SetEnv("LANG", "C");
    const std::string bin = Path("bin");
    const std::string shown = Path("terminal.txt");
    std::filesystem::create_directories(bin);
    // A terminal that runs what it is given and keeps what it would show.
    WriteText(bin + "/x-terminal-emulator",
              "#!/bin/sh\nwhile [ \"$1\" != -e ]; do shift; done\nshift\nexec \"$@\" </dev/null >'" + shown + "' 2>&1\n");
    std::filesystem::permissions(bin + "/x-terminal-emulator", std::filesystem::perms::owner_all);
    SetEnv("PATH", bin + ":" + std::getenv("PATH"));
    // The terminal is looked for where there is a display. The console case
    // names a Wayland one, which nothing serves here: DISPLAY stays unset, so
    // the program's window toolkit reaches no X server. An X display named
    // here may be another test's Xvfb, and its end would end the program
    // before it printed.
    struct TCase {
        std::uint8_t Kind;
        const char* Stream;
        const char* WaylandDisplay;
    };
    for (const TCase& c : {TCase{akConsoleApplication, "out", "korvex-test-0"}, TCase{akWindowApplication, "err", ""}}) {
        SCOPED_TRACE(c.Stream);
        SetEnv("WAYLAND_DISPLAY", c.WaylandDisplay);
        std::filesystem::remove(shown);
        MakeProject();
        Project()->SetKind(c.Kind);
        AddInlineCode(Run, {std::string("System.") + c.Stream + ".println(\"" + javaText + "\");"});
        Trigger("Run3");
        auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
        ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
        ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
        if (c.Kind == akConsoleApplication) {
            const QString terminal = QString::fromUtf8(FileText(shown));
            EXPECT_TRUE(terminal.startsWith(text + "\n")) << terminal.toStdString();
            continue;
        }
        const QString messages = Window->memoInformation->toPlainText();
        EXPECT_TRUE(messages.contains("\n" + text + "\n")) << messages.toStdString();
    }
}

// Run runs what the chart shows. A new class output folder (with a blank in
// its name) makes the next Run build into it, and the run loads its classes
// from there first: the classes the first build left in the project folder,
// the main class with its nested one or the nested one alone, never stand
// in for the ones just built. A window program's error output reaches
// Messages.
TEST_F(TMainInlineBuildTest, RunBuildsIntoANewClassOutputFolderAndNoClassLeftElsewhereStandsInForIt)
{
    const auto says = [](const std::string& word) {
        return "new Runnable() { public void run() { System.err.println(\"Hello says " + word + "\"); } }.run();";
    };
    const auto runAndHear = [this] {
        Trigger("Run3");
        auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
        EXPECT_NE(debugger, nullptr) << Window->MessageLines().GetText();
        EXPECT_TRUE(debugger && WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
        const std::vector<std::string> said = LinesStartingWith("Hello says ");
        return said.empty() ? std::string() : said.back();
    };
    const struct {
        const char* What;
        std::vector<std::string> Left;
    } rows[] = {
        {"the main class and its nested class left", {"Hello.class", "Hello$1.class"}},
        {"the nested class alone left", {"Hello$1.class"}},
    };
    int round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        GetOptions()->TargetDir.clear();
        MakeProject();
        Project()->SetKind(akWindowApplication);
        const int page = AddInlineCode(Run, {says("first")});
        Trigger("Build1");
        ASSERT_TRUE(std::filesystem::exists(Folder + "Hello$1.class")) << Window->MessageLines().GetText();

        const std::string classes = Path("class output " + std::to_string(++round));
        GetOptions()->TargetDir = classes;
        EXPECT_EQ(runAndHear(), "Hello says first");
        EXPECT_TRUE(std::filesystem::exists(classes + "/Hello.class")) << "Run built into the new folder";
        EXPECT_TRUE(std::filesystem::exists(classes + "/Hello$1.class"));

        for (const char* name : {"Hello.class", "Hello$1.class"})
            if (std::find(row.Left.begin(), row.Left.end(), name) == row.Left.end())
                std::filesystem::remove(Folder + name);
        TStrings* code = Main->GetInlineCodeStore()->GetLines(page);
        ASSERT_NE(code, nullptr);
        code->Clear();
        code->Add(says("second"));
        EXPECT_EQ(runAndHear(), "Hello says second");
    }
}

TEST_F(TMainInlineBuildTest, TheCompilerWindowShowsTheFileOfTheFirstError)
{
    MakeProject();
    TMosUnit* other = Project()->CreateUnit("Other", false);
    ASSERT_NE(other, nullptr);
    TMosProcedure* work = other->CreateProcedure("work", "Work", false, false, acPublic, nullptr);
    ChartOf(work)->CreateStartAndEnd("");
    AddInlineCode(work, {"int broken = \"text\"; // in Other"});
    AddInlineCode(Run, {"new Other().work();"});
    Trigger("Build1");
    ASSERT_EQ(CompilerOutput.size(), 1u) << Window->MessageLines().GetText();
    EXPECT_NE(CompilerOutput[0].find("Other.java"), std::string::npos) << CompilerOutput[0];
    EXPECT_NE(SourceShown.find("class Other "), std::string::npos) << SourceShown;
    EXPECT_NE(SourceShown.find("// in Other"), std::string::npos) << SourceShown;
    EXPECT_EQ(SourceShown.find("new Other().work();"), std::string::npos) << "not the main unit's file";
}

// A breakpoint set before the first build stops the first run; on inline
// code it stops at the element's first line of code.
TEST_F(TMainInlineBuildTest, BreakpointsSetBeforeTheFirstBuildStopTheFirstRun)
{
    MakeProject();
    TStringList page;
    page.Add("/* counts");
    page.Add("   twice */");
    page.Add("");
    page.Add("i = i + 1;");
    page.Add("i = i + 1;");
    const int id = Main->GetInlineCodeStore()->AddPage(page);
    VDFlowNodeModel* code = ChartOf(Run)->InsertInlineCode(std::to_string(id), id, Last);
    ASSERT_NE(code, nullptr);
    VDFlowElementPeer* codePeer = ChartOf(Run)->GetChartPeer()->GetElementPeer(code->ID);
    codePeer->SetBreakpoint();
    // As the chart's menu does: the peer is made when the element has none yet.
    ChartOf(Run)->GetChartPeer()->GetElementPeer(Last->ID)->SetBreakpoint();
    EXPECT_TRUE(codePeer->HasBreakpoint());
    ASSERT_EQ(Project()->GetCodeDebug(), nullptr) << "never built";

    Trigger("Run3");
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(debugger->GetCurrentElement(), codePeer);
    std::vector<std::string> java;
    std::ifstream file(Folder + "Hello.java");
    for (std::string line; std::getline(file, line);)
        java.push_back(line.substr(line.find_first_not_of('\t') == std::string::npos ? line.size()
                                                                                      : line.find_first_not_of('\t')));
    ASSERT_GT(codePeer->GetLine(), 0);
    ASSERT_LE(static_cast<std::size_t>(codePeer->GetLine()), java.size());
    EXPECT_EQ(java[static_cast<std::size_t>(codePeer->GetLine()) - 1].find("i = i + 1;"), 0u)
        << "the first line of code, not the comment";
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Last));
    Trigger("ProgramReset1");
}

// Whether the widget has been painted where it now stands on the screen.
class TPaintedInPlace : public QObject {
public:
    explicit TPaintedInPlace(QWidget& widget) : Widget(widget) { Widget.installEventFilter(this); }
    ~TPaintedInPlace() override { Widget.removeEventFilter(this); }
    TPaintedInPlace(const TPaintedInPlace&) = delete;
    TPaintedInPlace& operator=(const TPaintedInPlace&) = delete;

    // Asks for a paint while there was none at the present place.
    bool Seen()
    {
        if (Painted == Place())
            return true;
        Widget.update();
        return false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted = Place();
        return false;
    }

private:
    QRect Place() const { return {Widget.mapToGlobal(QPoint(0, 0)), Widget.size()}; }

    QWidget& Widget;
    QRect Painted;
};

// The debugging road on an X server of the test's own, as a user sees it:
// the console program runs in its terminal (xterm), the chart is a shown
// window's page, shorter than the chart.
class TMainDebugOnXTest : public TMainDebugRunTest {
protected:
    void SetUp() override
    {
        Display = std::make_unique<TVirtualDisplay>();
        ASSERT_TRUE(Display->Running()) << "Xvfb is needed";
        const std::string name = std::getenv("DISPLAY");
        OnDisplay();
        if (HasFatalFailure())
            return;
        InstallInlineCodeCache();
        TMainDebugRunTest::SetUp();
        // The program's terminal needs the display the window is on.
        ::setenv("DISPLAY", name.c_str(), 1);
    }
    void TearDown() override
    {
        TMainDebugRunTest::TearDown();
        SetInlineCodeStoreFactory({});
        Display.reset();
    }
    const char* QtPlatform() const override { return "xcb"; }
    // The display is up and the IDE's window not made yet.
    virtual void OnDisplay() {}

    VDFlowElementPeer* Peer(VDFlowNodeModel* node) const
    {
        return ChartOf(Run)->GetChartPeer()->GetElementPeer(node->ID);
    }
    // The element wholly inside the chart box's visible part, once the
    // scroll that a stop asks for has been done.
    static bool Shown(const VDFlowChart& chart, const QScrollArea& box, const VDFlowNodeModel& node)
    {
        const VDFlowNode* element = chart.GetElementByID(node.ID);
        if (!element)
            return false;
        const TRect drawn = element->GetBoxRect();
        const QRect rect(chart.mapTo(box.viewport(), QPoint(drawn.Left, drawn.Top)), QSize(drawn.Width(), drawn.Height()));
        return box.viewport()->rect().contains(rect);
    }
    // The window stacked highest belongs to the process.
    static ::testing::AssertionResult OnTop(long process)
    {
        return WaitFor("the process's window on top", [process] { return WindowProcess(TopShownWindow()) == process; });
    }
    // The IDE's window stacked highest and holding the keyboard.
    ::testing::AssertionResult IdeInFront() const
    {
        const unsigned long ide = Window->winId();
        ::testing::AssertionResult inFront = WaitFor(
            "the IDE on top with the keyboard", [ide] { return TopShownWindow() == ide && FocusedTopWindow() == ide; });
        if (!inFront)
            inFront << " (the IDE's window " << ide << ", on top " << TopShownWindow() << ", with the keyboard "
                    << FocusedTopWindow() << ")";
        return inFront;
    }
    // The IDE stands where the window manager put it for good (maximized:
    // filling the desktop's work area), Qt has it there too, the chart has
    // been painted there, and no other window covers the chart's point
    // (a closed window's frame stays a moment after it): what the user
    // sees is where a click lands.
    ::testing::AssertionResult InSightToClick(QWidget& chart, QPoint at) const
    {
        const bool maximized = Window->isMaximized();
        TPaintedInPlace painted(chart);
        return WaitFor(maximized ? "the IDE maximized, its chart painted and in sight at the click"
                                 : "the IDE placed, its chart painted and in sight at the click",
                       [&] {
                           TTopLevelPlace place;
                           if (!TopLevelPlace(Window->winId(), place) || place.Maximized != maximized)
                               return false;
                           const auto rect = [](const TJavaWindowRect& r) {
                               return QRect(r.Left, r.Top, r.Width, r.Height);
                           };
                           if (maximized && rect(place.Frame) != rect(place.WorkArea))
                               return false;
                           if (Window->geometry() != rect(place.Client) || !painted.Seen())
                               return false;
                           const QPoint onScreen = chart.mapToGlobal(at);
                           return ShowsAt(Window->winId(), onScreen.x(), onScreen.y());
                       });
    }
    // A user's double click, with the mouse through the X server, on the
    // element; whether its dialog was asked for.
    ::testing::AssertionResult DoubleClickOpens(VDFlowNodeModel* node, const std::function<bool(QWidget&)>& isItsDialog)
    {
        VDFlowChart* chart = Window->GetCurrentChart();
        const VDFlowNode* element = chart ? chart->GetElementByID(node->ID) : nullptr;
        if (!element)
            return ::testing::AssertionFailure() << "no element " << node->ID << " in the chart shown";
        const TRect box = element->GetBoxRect();
        const QPoint middle(box.Left + box.Width() / 2, box.Top + box.Height() / 2);
        if (::testing::AssertionResult ready = InSightToClick(*chart, middle); !ready)
            return ready;
        const QPoint centre = chart->mapToGlobal(middle);
        // The dialog runs as the user sees it, modal on the screen, and is
        // closed with its Escape.
        bool opened = false;
        SetModalAnswerer({});
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            opened = opened || isItsDialog(*modal);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        look.start(100);
        ::testing::AssertionResult seen = ClickOnScreen(centre.x(), centre.y(), 2)
                                              ? WaitFor("the element's dialog", [&] { return opened; })
                                              : ::testing::AssertionFailure() << "no XTEST to click with";
        look.stop();
        if (seen)
            seen = WaitFor("the dialog closed", [] { return QApplication::activeModalWidget() == nullptr; });
        SetModalAnswerer([this](QWidget& form) {
            Forms.push_back(FormName(form));
            return ModalAnswer ? ModalAnswer(form) : mrCancel;
        });
        return seen;
    }
    // A double click on a decision and a call before a build, after it,
    // and after a run to the program's end with its terminal closed by
    // Enter. Maximized, the IDE leaves the terminal no room beside it and
    // holds it above itself.
    void DoubleClickAfterABuildAndARun(bool maximized)
    {
        ASSERT_FALSE(TerminalEmulator().empty()) << "xterm is needed";
        MakeProject();
        VDFlowNodeModel* decision =
            ChartOf(Run)->InsertDecision("i < 4", T("{i}<4"), ChartOf(Run)->GetFirstNode()->GetNext());
        ASSERT_NE(decision, nullptr);
        // A procedure of the unit as Add Procedure makes it, and its call.
        TMosProcedure* twice = Main->CreateProcedure("twice", "Twice", false, false, acPublic, nullptr);
        References["n"] = AddIntegerSymbol(*twice->GetLocals(), "n", scParameter)->GetReference();
        ChartOf(twice)->CreateStartAndEnd("");
        References["twice"] = "$" + std::to_string(twice->GetId());
        VDFlowNodeModel* call =
            ChartOf(Run)->InsertElement("Call", "twice", decision, twice->GetId(), veProcedureCall, T("{twice}(4)"));
        ASSERT_NE(call, nullptr);
        if (maximized) {
            Window->showMaximized();
        } else {
            Window->setGeometry(0, 0, 900, 700);
            Window->show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
        OpenChart(Run);
        const auto decisionDialog = [](QWidget& form) { return dynamic_cast<TIfExprFrm*>(&form) != nullptr; };
        const auto callDialog = [](QWidget& form) { return dynamic_cast<TfrmParams*>(&form) != nullptr; };
        ASSERT_TRUE(DoubleClickOpens(decision, decisionDialog)) << "before any build";
        ASSERT_TRUE(DoubleClickOpens(call, callDialog)) << "before any build";

        Trigger("Build1");
        auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
        ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
        EXPECT_TRUE(DoubleClickOpens(decision, decisionDialog)) << "after the build";
        EXPECT_TRUE(DoubleClickOpens(call, callDialog)) << "after the build";
        Trigger("Run3");
        const pid_t terminal = debugger->GetProcess();
        ASSERT_GT(terminal, 0);
        ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }))
            << Window->MessageLines().GetText();
        TJavaWindowRect placed;
        ASSERT_TRUE(WaitFor("the terminal's window", [&] { return ProcessWindowRect(terminal, placed); }));
        // The user clicks into the terminal and presses Enter.
        ClickOnScreen(placed.Left + placed.Width / 2, placed.Top + placed.Height / 2, 1);
        FocusAsWindowManager(ShownWindowOf(terminal));
        ASSERT_TRUE(WaitFor("the terminal with the keyboard", [&] { return ProcessHoldsKeyboard(terminal); }));
        ASSERT_TRUE(PressKeyOnScreen(XK_Return));
        ASSERT_TRUE(WaitFor("the terminal gone", [&] { return ShownWindowOf(terminal) == 0; }));
        EXPECT_TRUE(DoubleClickOpens(decision, decisionDialog)) << "after the run and its terminal closed";
        EXPECT_TRUE(DoubleClickOpens(call, callDialog)) << "after the run and its terminal closed";
    }
    // As a click on the IDE does without a window manager.
    void RaiseTheIde()
    {
        Window->raise();
        Window->activateWindow();
        ASSERT_TRUE(WaitFor("the IDE on top", [this] { return TopShownWindow() == Window->winId(); }));
    }

    std::unique_ptr<TVirtualDisplay> Display;
};

TEST_F(TMainDebugOnXTest, EachStopShowsItsElementAndTheProgramsTerminalComesForward)
{
    ASSERT_FALSE(TerminalEmulator().empty()) << "xterm is needed";
    MakeProject();
    // Run's last elements lie well below the window's fold.
    VDFlowNodeModel* middle = nullptr;
    for (int i = 0; i < 40; ++i) {
        VDFlowNodeModel* put = ChartOf(Run)->InsertElement("Put", "put", Last, 0, veAssignment, T("({i}={i}+1)"));
        if (i == 24)
            middle = put;
    }
    // In the screen's top-left corner: centred on this screen, the IDE
    // would leave the terminal room on no side.
    Window->setGeometry(0, 0, 900, 600);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    Trigger("Build1");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    Peer(middle)->SetBreakpoint();
    Peer(Last)->SetBreakpoint();

    Trigger("Run3");
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    ASSERT_EQ(debugger->GetCurrentElement(), Peer(middle));
    const pid_t terminal = debugger->GetProcess();
    ASSERT_GT(terminal, 0);
    // At the stop the IDE is in front with the keyboard; the terminal of the
    // new run stands where it covers none of the IDE.
    EXPECT_TRUE(IdeInFront());
    TJavaWindowRect placed;
    ASSERT_TRUE(WaitFor("the terminal's window", [&] { return ProcessWindowRect(terminal, placed); }));
    EXPECT_TRUE(WaitFor("the terminal beside the IDE", [&] {
        ProcessWindowRect(terminal, placed);
        return !QRect(placed.Left, placed.Top, placed.Width, placed.Height).intersects(Window->frameGeometry());
    }))
        << placed.Left << "," << placed.Top << " " << placed.Width << "x" << placed.Height << " beside the IDE's "
        << Window->frameGeometry().x() << "," << Window->frameGeometry().y() << " " << Window->frameGeometry().width()
        << "x" << Window->frameGeometry().height();
    EXPECT_TRUE(IdeInFront()) << "the terminal took the keyboard back";
    VDFlowChart* chart = Window->GetCurrentChart();
    ASSERT_NE(chart, nullptr);
    auto* box = Window->ActivePage()->findChild<QScrollArea*>("ChartBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(WaitFor("the stop's element in view", [&] { return Shown(*chart, *box, *middle); }));
    EXPECT_GT(box->verticalScrollBar()->value(), 0);

    // The user looks at the top of the chart; the next stop is far below.
    box->verticalScrollBar()->setValue(0);
    ASSERT_FALSE(Shown(*chart, *box, *Last));
    Peer(middle)->ClearBreakpoint();
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    ASSERT_EQ(debugger->GetCurrentElement(), Peer(Last));
    EXPECT_TRUE(WaitFor("the stop's element in view", [&] { return Shown(*chart, *box, *Last); }));

    // The program ends while the IDE is in front: its terminal, which waits
    // for Enter with the program's last lines, comes forward.
    ASSERT_NO_FATAL_FAILURE(RaiseTheIde());
    Peer(Last)->ClearBreakpoint();
    Trigger("Run3");
    ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); })) << Window->MessageLines().GetText();
    EXPECT_TRUE(OnTop(terminal));
}


// A double click on a chart element opens its dialog before a build, and
// again after a build, a run to the program's end and its terminal closed
// with Enter, with the mouse and keyboard going through the X server as a
// user's do.
TEST_F(TMainDebugOnXTest, ADoubleClickOpensTheElementsDialogAfterABuildAndARun)
{
    DoubleClickAfterABuildAndARun(false);
}

// An IDE that fills the screen leaves the terminal no room beside it: the
// terminal is held above the IDE (a window manager keeps a transient over
// its owner), while the IDE takes the keyboard at the stop. With room
// beside, it is left a window of its own.
TEST_F(TMainDebugOnXTest, TheTerminalOfAnIdeThatFillsTheScreenIsHeldAboveIt)
{
    ASSERT_FALSE(TerminalEmulator().empty()) << "xterm is needed";
    MakeProject();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    Trigger("Build1");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    Peer(Last)->SetBreakpoint();
    const QRect screen = Window->screen()->availableGeometry();
    const struct {
        const char* Name;
        QRect Ide;
        bool HeldAbove;
    } cases[] = {
        {"the whole screen", screen, true},
        {"room beside", QRect(0, 0, 700, 500), false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Name);
        Window->setGeometry(each.Ide);
        Settle();
        Trigger("Run3");
        ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
        const pid_t terminal = debugger->GetProcess();
        unsigned long shown = 0;
        ASSERT_TRUE(WaitFor("the terminal's window", [&] { return (shown = ShownWindowOf(terminal)) != 0; }));
        const unsigned long ide = Window->winId();
        if (each.HeldAbove) {
            EXPECT_TRUE(WaitFor("the terminal held above the IDE", [&] { return JavaWindowOwner(shown) == ide; }));
        } else {
            HandleEventsFor(2000);
            EXPECT_NE(JavaWindowOwner(shown), ide);
        }
        EXPECT_TRUE(IdeInFront());
        Trigger("ProgramReset1");
        ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); })) << Window->MessageLines().GetText();
    }
}

// On a desktop, where a window manager frames every window.
class TMainDebugOnADesktopTest : public TMainDebugOnXTest {
protected:
    // The window manager is there before the IDE's window, as on a desktop.
    void OnDisplay() override
    {
        Manager = ManagingWindowManager();
        ASSERT_NE(Manager, nullptr) << "openbox is needed and never took the display";
    }
    void TearDown() override
    {
        TMainDebugOnXTest::TearDown();
        Manager.reset();
    }

    std::unique_ptr<TWindowManager> Manager;
};

// The console program's terminal is titled with the program's name, and
// beside the IDE, wherever it stands (filling the screen, near the
// screen's bottom or right edge), it stands whole on the screen's free
// area, its frame and the line that asks for Enter in sight.
TEST_F(TMainDebugOnADesktopTest, TheProgramsTerminalIsNamedAfterItAndStandsWholeOnTheScreen)
{
    ASSERT_FALSE(TerminalEmulator().empty()) << "xterm is needed";
    struct TCase {
        const char* Name;
        QRect Ide; // empty: maximized
    };
    const TCase cases[] = {
        {"maximized", {}},
        {"near the bottom edge", {10, 720, 600, 260}},
        {"near the right edge", {800, 10, 470, 500}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeProject();
        if (c.Ide.isEmpty()) {
            Window->showMaximized();
        } else {
            Window->showNormal();
            Window->setGeometry(c.Ide);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
        HandleEventsFor(500);
        Trigger("Build1");
        auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
        ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
        Peer(Last)->SetBreakpoint();
        Trigger("Run3");
        ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
        const pid_t terminal = debugger->GetProcess();
        const QRect area = Window->screen()->availableGeometry();
        std::string title;
        TJavaWindowRect seen;
        const auto onTheScreen = [&] {
            return ProcessWindowSeen(terminal, title, seen) &&
                   area.contains(QRect(seen.Left, seen.Top, seen.Width, seen.Height));
        };
        ASSERT_TRUE(WaitFor("the terminal's window", [&] { return ProcessWindowSeen(terminal, title, seen); }));
        EXPECT_EQ(title, "Hello");
        // The IDE places it a moment after it came; then it stays.
        EXPECT_TRUE(WaitFor("the terminal whole on the screen", onTheScreen));
        HandleEventsFor(2000);
        EXPECT_TRUE(onTheScreen()) << seen.Left << "," << seen.Top << " " << seen.Width << "x" << seen.Height
                                   << " in the free area " << area.x() << "," << area.y() << " " << area.width()
                                   << "x" << area.height() << " beside the IDE at " << Window->frameGeometry().x()
                                   << "," << Window->frameGeometry().y();
        Trigger("ProgramReset1");
        EXPECT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
        Window->SetProject(nullptr);
    }
}

// The same on a desktop, where a window manager frames, stacks and focuses
// the windows.
TEST_F(TMainDebugOnADesktopTest, ADoubleClickOpensTheElementsDialogAfterABuildAndARun)
{
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "beside the terminal");
        DoubleClickAfterABuildAndARun(maximized);
        Window->SetProject(nullptr);
    }
}

// A window program: its button's handler is a chart, and a timer clicks the
// button. Each stop in the handler, also the one after a Step Over out of
// it, brings the IDE forward with the keyboard and the element in view,
// also when the program takes the keyboard back at once; closing the
// program's window ends the run.
TEST_F(TMainDebugOnXTest, AWindowProgramStopsInItsHandlerWithTheIdeInFrontAndEndsWhenItsWindowCloses)
{
    auto project = std::make_unique<TMosApplication>();
    project->SetTitle("Hello");
    project->SetKind(akWindowApplication);
    Main = project->CreateMainUnit("Hello", Run);
    project->SetProjectPath(Folder + "Hello.mpj");
    project->Save(Folder);
    References["count"] = AddIntegerSymbol(*Main->GetSymbols(), "count", scPublic)->GetReference();
    TMosProcedure* clicked = Main->CreateProcedure("clicked", "Clicked", false, false, acPublic, nullptr);
    ChartOf(clicked)->CreateStartAndEnd("");
    // Both go before the End, in the handler's order.
    VDFlowNodeModel* end = EndOf(clicked);
    VDFlowNodeModel* addOne =
        ChartOf(clicked)->InsertElement("Put", "put", end, 0, veAssignment, T("({count}={count}+1)"));
    VDFlowNodeModel* addTen =
        ChartOf(clicked)->InsertElement("Put", "put", end, 0, veAssignment, T("({count}={count}+10)"));
    ChartOf(Run)->CreateStartAndEnd("");
    TStringList page;
    for (const char* line :
         {"final vardaneBlackboxes.windowsAndDialogBoxes.Form frame = new vardaneBlackboxes.windowsAndDialogBoxes.Form(\"Clicks\");",
          "final javax.swing.JButton button = new javax.swing.JButton(\"Click\");",
          "button.addActionListener(new java.awt.event.ActionListener() {",
          "public void actionPerformed(java.awt.event.ActionEvent e) { clicked(); }", "});",
          "frame.getContentPane().add(button);", "frame.setBounds(1000, 100, 200, 100);", "frame.setVisible(true);",
          "new javax.swing.Timer(300, new java.awt.event.ActionListener() {",
          "public void actionPerformed(java.awt.event.ActionEvent e) { button.doClick(); }", "}).start();"})
        page.Add(line);
    const int id = Main->GetInlineCodeStore()->AddPage(page);
    ChartOf(Run)->InsertInlineCode(std::to_string(id), id, EndOf(Run));
    Window->SetProject(std::move(project));
    Window->resize(900, 600);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get(), EventWaitMilliseconds()));
    Trigger("Build1");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    ChartOf(clicked)->GetChartPeer()->GetElementPeer(addOne->ID)->SetBreakpoint();

    const auto shownInItsChart = [&](VDFlowNodeModel* node) {
        VDFlowChart* chart = Window->GetCurrentChart();
        auto* box = Window->ActivePage() ? Window->ActivePage()->findChild<QScrollArea*>("ChartBox") : nullptr;
        return chart && box && Window->GetCurrentProc() == clicked && Shown(*chart, *box, *node);
    };
    Trigger("Run3");
    ASSERT_TRUE(WaitForStop()) << Window->MessageLines().GetText();
    ASSERT_EQ(debugger->GetCurrentElement(), PeerOf(addOne));
    const pid_t java = debugger->GetProcess();
    EXPECT_TRUE(IdeInFront());
    EXPECT_TRUE(WaitFor("the stop's element in view", [&] { return shownInItsChart(addOne); }));

    // The user looks at the program, then steps on and out of the handler:
    // the next click stops in it again.
    ASSERT_TRUE(WaitFor("the program's window raised on top", [&] { return RaiseProcessWindow(java) && WindowProcess(TopShownWindow()) == java; }));
    Trigger("StepOver1");
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(addTen));
    EXPECT_EQ(Lines().back(), "Stopped after Step Over");
    ASSERT_TRUE(WaitFor("the program's window raised on top", [&] { return RaiseProcessWindow(java) && WindowProcess(TopShownWindow()) == java; }));
    Trigger("StepOver1");
    ASSERT_TRUE(WaitForStop()) << "the next click did not stop";
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(addOne));
    EXPECT_EQ(Lines().back(), "Breakpoint reached");
    // The program's toolkit takes the keyboard back at once, as it may
    // when a focus request of its own was under way at the stop.
    ASSERT_TRUE(ActivateJavaWindow(ShownWindowOf(java)));
    EXPECT_TRUE(IdeInFront());
    EXPECT_TRUE(WaitFor("the stop's element in view", [&] { return shownInItsChart(addOne); }));

    // The user closes the program's window with its title bar's X.
    ChartOf(clicked)->GetChartPeer()->GetElementPeer(addOne->ID)->ClearBreakpoint();
    Trigger("Run3");
    unsigned long programWindow = 0;
    ASSERT_TRUE(WaitFor("the program's window raised on top", [&] {
        RaiseProcessWindow(java);
        programWindow = TopShownWindow();
        return WindowProcess(programWindow) == java;
    }));
    CloseAsWindowManager(programWindow);
    ASSERT_TRUE(WaitFor("the program's end after its window closed", [&] { return !debugger->IsProgramRunning(); }));
    EXPECT_EQ(RunItems(), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(Lines().back(), "Program ended with exit status 0");
}

} // namespace

// ------------------------------------------------------------ what uses what

namespace {

// Hello and a unit Helper with the procedures Greet and Work; each use of a
// thing stands in one place of the project's charts or Java.
class TMainUsesTest : public TMainInlineBuildTest {
protected:
    void TearDown() override
    {
        SetFileDialogAnswerer({});
        TMainInlineBuildTest::TearDown();
    }
    void MakeHelper()
    {
        MakeProject();
        Helper = Project()->CreateUnit("Helper", true);
        Greet = Helper->CreateProcedure("greet", "Greet", false, false, acPublic, nullptr);
        Work = Helper->CreateProcedure("work", "Work", false, false, acPublic, nullptr);
        References["count"] = AddIntegerSymbol(*Helper->GetSymbols(), "count", scPublic)->GetReference();
        Window->RefreshProjectTree();
    }
    // Hello's member helper, an object of Helper's class.
    void HelperObject()
    {
        auto symbol = std::make_unique<TSymbol>("helper", true, false, false, scPrivate, "Helper", tcClass, "helper");
        ASSERT_TRUE(Main->GetSymbols()->AddSymbol(symbol));
        References["helper"] = Main->GetSymbols()->FindByName("helper")->GetReference();
    }
    // An element at the end of the procedure's chart, its text with
    // "{name}" references.
    void ChartElement(TMosProcedure* procedure, std::uint8_t kind, const std::string& text)
    {
        if (!ChartOf(procedure)->GetFirstNode())
            Window->OpenProcedurePage(procedure);
        ChartOf(procedure)->InsertElement(kind == veMethodCall ? "Call" : "Put", "element", EndOf(procedure), 0,
                                          kind, T(text));
    }
    // Helper.Greet's id as a call names it.
    std::string GreetCall() const
    {
        const TMethodInfo* greet = GetClassRegistry() ? GetClassRegistry()->FindMethod("Helper", "Greet") : nullptr;
        EXPECT_NE(greet, nullptr);
        return "$" + std::to_string(greet ? greet->GetId() : 0);
    }
    // The Variable Manager on Helper.Work's page, Helper's count selected in
    // its All list and the Delete key pressed, the question answered so.
    std::vector<std::string> DeleteCount(int answer)
    {
        Window->OpenProcedurePage(Work);
        Window->Item("VariableManager1")->trigger();
        TfrmVariables* form = VariablesWindow();
        std::vector<std::string> asked;
        if (!form) {
            ADD_FAILURE() << "no Variable Manager";
            return asked;
        }
        form->PageView->setCurrentIndex(vpAll);
        const auto found = form->AllVarsListView->findItems("count", Qt::MatchExactly);
        if (found.isEmpty()) {
            ADD_FAILURE() << "count is not listed";
            return asked;
        }
        form->AllVarsListView->setCurrentItem(found.front());
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        QTest::keyClick(form->AllVarsListView, Qt::Key_Delete);
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        return asked;
    }
    // An Inline Java element at the end of the procedure's chart, made as
    // the Inline Java button makes it, its page then typed.
    int InlineJava(TMosProcedure* procedure, const std::vector<std::string>& lines)
    {
        // A new procedure's chart gets its Start and End on its page.
        if (!ChartOf(procedure)->GetFirstNode())
            Window->OpenProcedurePage(procedure);
        VDInlineCode* code = procedure->NewInlineCodePage();
        EXPECT_NE(code, nullptr);
        if (!code)
            return 0;
        ChartOf(procedure)->InsertInlineCode(std::to_string(code->GetId()), code->GetId(), EndOf(procedure));
        TStrings* page = procedure->GetUnit()->GetInlineCodeLines(code->GetId());
        page->Clear();
        for (const std::string& line : lines)
            page->Add(line);
        return code->GetId();
    }
    void JavaClass(const std::string& name, const std::vector<std::string>& lines)
    {
        MakeJavaClassUnit(*Window, ModalAnswer, name, lines);
    }
    // A Java file loaded by Load Java File (whose menu item nothing enables).
    void LoadJava(const std::string& name, const std::vector<std::string>& lines)
    {
        LoadJavaFileUnit(*Window, Path(name + ".java"), lines);
    }
    // The tree's popup on the node of the unit or procedure, its item
    // triggered with the question answered so; the questions asked.
    std::vector<std::string> FromPopup(const void* data, const char* item, int answer)
    {
        for (TTreeNode* node : Window->AppView->Items().GetNodes())
            if (node->GetData() == data)
                Window->AppView->SetSelected(node);
        Window->ReadTreeSelection();
        Window->UnitPopup->popup(QPoint(10, 10));
        Window->UnitPopup->hide();
        EXPECT_TRUE(Window->Item(item)->isEnabled()) << item;
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return request.Text.starts_with("Save changes") ? int(mrNo) : answer;
        });
        Window->Item(item)->trigger();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        return asked;
    }
    bool HasProcedure(const TMosUnit* unit, const TMosProcedure* procedure) const
    {
        const auto& all = unit->GetProcedures();
        return std::find(all.begin(), all.end(), procedure) != all.end();
    }

    TMosUnit* Helper = nullptr;
    TMosProcedure* Greet = nullptr;
    TMosProcedure* Work = nullptr;
};

} // namespace

// Each kind of thing used from each place a use can stand: the command asks
// naming the use as the tree and the pages name it, No changes nothing, and
// after Yes the build refuses in the same words before javac is asked. A
// variable that a chart uses is kept, and the Delete says where it is used.
// Forms and controls, which stand in the designer, have their table in the
// designer's tests.
TEST_F(TMainUsesTest, EveryUseIsNamedWhereverItStandsAndTheBuildRefusesWhatIsGone)
{
    enum TKind { Unit, Procedure, ProcedureOfHello, Variable };
    struct TRow {
        TKind Kind;
        const char* Place;
        std::function<void()> Use;
        std::string Where;
        // Why no such use can stand; the row is not run.
        const char* Impossible = nullptr;
        // A chart keeps the variable: the Delete refuses, naming the use.
        bool Kept = false;
    };
    const auto helperChart = [this](std::uint8_t kind, std::function<std::string()> text) {
        return [this, kind, text] {
            ASSERT_NO_FATAL_FAILURE(HelperObject());
            ChartElement(Run, kind, text());
        };
    };
    const std::vector<TRow> rows = {
        {Unit, "a variable of another unit", [this] { HelperObject(); }, "the variable helper of Hello"},
        {Unit, "a chart element", {}, {}, "a chart names a class only through a variable of it, the row above"},
        {Unit, "inline Java of its own unit", {}, {}, "its own Java goes with the unit"},
        {Unit, "inline Java of another unit",
         [this] { InlineJava(Run, {"int a = 0;", "Helper made = new Helper();"}); },
         "the inline Java of Hello.Run, line 2"},
        {Unit, "a Java class unit",
         [this] { JavaClass("Client", {"public class Client {", "  Helper h = new Helper();", "}"}); },
         "the Java of Client, line 2"},
        {Unit, "a loaded Java file",
         [this] { LoadJava("Loaded", {"class Loaded {", "  Object o = new Helper();", "}"}); },
         "the Java of Loaded, line 2"},
        {ProcedureOfHello, "a chart element of its own unit", [] {}, "the chart of Hello.Run"},
        {Procedure, "a chart element of another unit through an object",
         helperChart(veMethodCall, [this] { return "{helper}" + GreetCall() + "()"; }), "the chart of Hello.Run"},
        {Procedure, "inline Java of its own unit",
         [this] { InlineJava(Work, {"greet();"}); }, "the inline Java of Helper.Work, line 1"},
        {Procedure, "inline Java of another unit through an object",
         [this] { InlineJava(Run, {"Helper h = new Helper();", "h.greet();"}); },
         "the inline Java of Hello.Run, line 2"},
        {Procedure, "a Java class unit",
         [this] {
             JavaClass("Client", {"public class Client {", "  void f(Helper h) {", "    h.greet();", "  }", "}"});
         },
         "the Java of Client, line 3"},
        {Procedure, "a loaded Java file",
         [this] {
             LoadJava("Loaded", {"class Loaded {", "  static void f() { new Helper(); }",
                                   "  static void g() { Helper.greet(); }", "}"});
         },
         "the Java of Loaded, line 3"},
        {Variable, "a chart element of its own unit", [this] { ChartElement(Work, veAssignment, "({count}=1)"); },
         "the chart of Helper.Work", nullptr, true},
        {Variable, "a chart element of another unit through an object",
         helperChart(veAssignment, [] { return "({i}={helper}.{count})"; }), "the chart of Hello.Run", nullptr, true},
        {Variable, "inline Java of its own unit", [this] { InlineJava(Work, {"count = 1;"}); },
         "the inline Java of Helper.Work, line 1"},
        {Variable, "inline Java of another unit through an object",
         [this] { InlineJava(Run, {"Helper h = new Helper();", "h.count = 2;"}); },
         "the inline Java of Hello.Run, line 2"},
        {Variable, "a Java class unit",
         [this] {
             JavaClass("Client", {"public class Client {", "  void f(Helper h) {", "    h.count = 3;", "  }", "}"});
         },
         "the Java of Client, line 3"},
        {Variable, "a loaded Java file",
         [this] { LoadJava("Loaded", {"class Loaded {", "  static int g(Helper h) { return h.count; }", "}"}); },
         "the Java of Loaded, line 2"},
    };
    for (const TRow& row : rows) {
        if (row.Impossible)
            continue;
        SCOPED_TRACE(row.Place);
        SCOPED_TRACE(row.Kind);
        MakeHelper();
        ASSERT_NO_FATAL_FAILURE(row.Use());
        if (row.Kind == Variable) {
            const std::string gone = "count is used by " + row.Where +
                                     ". Removed, the program no longer builds where it is used. Are you sure you "
                                     "wish to remove this symbol?";
            const std::string kept =
                "count is used by " + row.Where + ". A variable in use is not removed: take it out of where it is used first.";
            const std::string question = row.Kept ? kept : gone;
            EXPECT_EQ(DeleteCount(mrCancel), std::vector<std::string>{question});
            EXPECT_NE(Helper->GetSymbols()->FindByName("count"), nullptr) << "Cancel changes nothing";
            EXPECT_EQ(DeleteCount(mrOk), std::vector<std::string>{question});
            EXPECT_EQ(Helper->GetSymbols()->FindByName("count") != nullptr, row.Kept);
            if (row.Kept)
                continue;
        } else {
            TMosUnit* owner = row.Kind == Unit || row.Kind == Procedure ? Helper : Main;
            TMosProcedure* procedure =
                row.Kind == Procedure ? Greet : row.Kind == ProcedureOfHello ? Square : nullptr;
            const std::string name = procedure ? procedure->GetCaption() : owner->GetName();
            const std::string question =
                name + " is used by " + row.Where + ". Removed, the program no longer builds where it is used. " +
                (procedure ? "Remove Procedure: " : "Remove Unit: ") + name + "?";
            const void* node = procedure ? static_cast<const void*>(procedure) : owner;
            const char* item = procedure ? "RemoveProcedure1" : "RemoveUnit1";

            EXPECT_EQ(FromPopup(node, item, mrNo), std::vector<std::string>{question});
            EXPECT_TRUE(procedure ? HasProcedure(owner, procedure) : Project()->FindUnit(owner->GetName()) != nullptr)
                << "No changes nothing";
            const std::vector<std::string> asked = FromPopup(node, item, mrYes);
            EXPECT_EQ(asked.empty() ? std::string() : asked[0], question);
        }

        const std::string what = row.Kind == Unit              ? "Helper"
                                 : row.Kind == Procedure        ? "Helper.Greet"
                                 : row.Kind == ProcedureOfHello ? "Hello.Square"
                                                                : "Helper.count";
        Boxes.clear();
        CompilerOutput.clear();
        Window->Build1Click();
        const std::string refusal = "The program uses " + what + ", which is not in the project: " + row.Where + ".";
        EXPECT_TRUE(HasLine(refusal)) << Window->MessageLines().GetText();
        EXPECT_FALSE(HasLine("Building Complete: " + Folder + "Hello"));
        EXPECT_TRUE(CompilerOutput.empty()) << "javac is not asked: " << ::testing::PrintToString(CompilerOutput);
        EXPECT_EQ(Boxes.size(), 1u);
        if (!Boxes.empty()) {
            EXPECT_EQ(Boxes[0].Text, refusal);
        }
    }
}

// Distribute packs the project as it is now: a change since the last good
// build is built first, so the JAR says what Run says; a project that no
// longer builds is refused and no JAR is written.
TEST_F(TMainUsesTest, DistributeBuildsAChangeFirstAndTheJarRunsAsRunDoes)
{
    const auto says = [](const std::string& word) { return "System.err.println(\"Hello says " + word + "\");"; };
    MakeHelper();
    // Its error output reaches Messages.
    Project()->SetKind(akWindowApplication);
    const int page = InlineJava(Run, {says("first")});
    TProgressWatch progress;
    Window->Build1Click();
    ASSERT_TRUE(HasLine("Building Complete: " + Folder + "Hello")) << Window->MessageLines().GetText();

    TStrings* code = Main->GetInlineCodeStore()->GetLines(page);
    ASSERT_NE(code, nullptr);
    code->Clear();
    code->Add(says("second"));
    code->Add("Helper h = new Helper();");
    ASSERT_TRUE(Window->Item("Distribute1")->isEnabled()) << "a good build made it so";

    const std::string dist = Path("dist");
    std::filesystem::create_directories(dist);
    const std::string jar = dist + "/Hello.jar";
    SetFileDialogAnswerer([&jar](TFileDialogRequest& request) {
        request.Files = {jar};
        return true;
    });
    Boxes.clear();
    Window->Item("Distribute1")->trigger();
    ASSERT_TRUE(std::filesystem::exists(jar)) << Window->MessageLines().GetText();
    EXPECT_EQ(progress.Shows, 2) << "built again first";
    std::filesystem::copy(TestInstallationPath() + "/Redist", dist,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    const auto javaJar = [&jar] {
        const auto [output, status] =
            RunCommand("env -i '" + TestInstallationPath() + "/JRE/bin/java' -jar '" + jar + "' </dev/null 2>&1");
        return output;
    };
    EXPECT_NE(javaJar().find("Hello says second"), std::string::npos) << javaJar();

    Trigger("Run3");
    auto* debugger = dynamic_cast<VDJavaDebug2*>(Project()->GetCodeDebug());
    ASSERT_NE(debugger, nullptr) << Window->MessageLines().GetText();
    ASSERT_TRUE(WaitFor("the program's end", [&] { return !debugger->IsProgramRunning(); }));
    EXPECT_EQ(LinesStartingWith("Hello says "), std::vector<std::string>{"Hello says second"});

    // The program's Helper removed (asked, Yes): Distribute builds, which
    // refuses, and writes no JAR.
    std::filesystem::remove(jar);
    ASSERT_FALSE(FromPopup(Helper, "RemoveUnit1", mrYes).empty());
    ASSERT_EQ(Project()->FindUnit("Helper"), nullptr);
    Boxes.clear();
    Window->Item("Distribute1")->trigger();
    SetFileDialogAnswerer({});
    EXPECT_FALSE(std::filesystem::exists(jar));
    EXPECT_TRUE(HasLine("The program uses Helper, which is not in the project: the inline Java of Hello.Run, line 2."))
        << Window->MessageLines().GetText();
    EXPECT_TRUE(HasLine("Nothing was distributed: the program as the project now holds it does not build."))
        << Window->MessageLines().GetText();
}

// A file of a Java class's name beside the project is not the program's:
// javac, with the folder off the class path, compiles the name against
// Java's own class, and so does the build.
TEST_F(TMainUsesTest, AFileBesideTheProjectNamedAsJavasOwnClassIsNoUnitTheProgramLacks)
{
    MakeProject();
    std::ofstream(Folder + "Math.java") << "public class Math {\n}\n";
    InlineJava(Run, {"int m = Math.max(1, 2);", "java.util.List<String> l = null;"});
    Boxes.clear();
    Window->Build1Click();
    EXPECT_TRUE(HasLine("Building Complete: " + Folder + "Hello")) << Window->MessageLines().GetText();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_TRUE(CompilerOutput.empty()) << ::testing::PrintToString(CompilerOutput);
}

namespace {

// The class wizard over the project's Helper, whose Greet takes "times" and
// which has the member "count".
class TWizardUsesTest : public TMainUsesTest {
protected:
    void MakeHelperClass()
    {
        MakeHelper();
        auto times = std::make_unique<TSymbol>("times", true, false, false, scParameter, "Integer", tcInteger, "times");
        ASSERT_TRUE(Greet->GetLocals()->AddSymbol(times));
        ASSERT_NE(Helper->GetSymbols()->FindByName("count"), nullptr);
    }
    // The class shown as the user shows it: its file loaded in the wizard,
    // the Public tab of Class Structure.
    std::unique_ptr<TClassWizard> ShowHelper()
    {
        const std::string file = Path("shown.kxc");
        Helper->SaveToFile(file);
        auto wizard = std::make_unique<TClassWizard>();
        wizard->LoadUnitFile(file);
        EXPECT_EQ(wizard->GetUnit(), Helper);
        wizard->PageControl->setCurrentWidget(wizard->CStructure);
        wizard->StructurePage->setCurrentIndex(0);
        return wizard;
    }
    // The node of that text (under the method named, for a parameter).
    static bool Select(TTreeView* tree, const std::string& text, const std::string& parent = "")
    {
        for (TTreeNode* node : tree->Items().GetNodes())
            if (node->GetText() == text &&
                (parent.empty() || (node->GetParent() && node->GetParent()->GetText() == parent)))
                tree->SetSelected(node);
        return tree->GetSelected() && tree->GetSelected()->GetText() == text;
    }
    // The questions the command asked, each answered so.
    std::vector<std::string> Answering(int answer, const std::function<void()>& command)
    {
        std::vector<std::string> asked;
        SetDialogAnswerer([&asked, answer](TDialogRequest& request) {
            asked.push_back(request.Text);
            return answer;
        });
        command();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        return asked;
    }
};

} // namespace

// The class wizard's removals of a class the project holds, each use in
// each place: "Remove Method", "Remove Parameter" and Delete on a member
// ask naming the use as the tree and the pages name it, No changes
// nothing, and after Yes the build refuses in the same words before javac
// is asked. A parameter its method's chart uses, and one of a method a
// chart calls, stay out of the wizard's reach (the button is greyed).
TEST_F(TWizardUsesTest, TheClassWizardsRemovalsAskWhatUsesThemAndTheBuildNamesIt)
{
    enum TKind { Method, Parameter, Member };
    struct TRow {
        TKind Kind;
        const char* Place;
        std::function<void()> Use;
        std::string Where; // empty: the command is greyed
        bool Called = false; // a parameter's use is a call of its method
    };
    // Each row's procedures are made again: named here, taken when it runs.
    const auto named = [this](const std::string& name) {
        return name == "Run" ? Run : name == "Greet" ? Greet : Work;
    };
    const auto callIn = [this, named](const std::string& procedure, const std::string& object) {
        return [this, named, procedure, object] {
            if (!object.empty())
                InlineJava(named(procedure), {"Helper h = new Helper();", object + ".greet(1);"});
            else
                InlineJava(named(procedure), {"greet(1);"});
        };
    };
    // An element drawn on the procedure's page as the user draws it.
    const auto drawIn = [this, named](const std::string& name, VDElement type, std::function<std::string()> byteCode) {
        return [this, named, name, type, byteCode] {
            TMosProcedure* procedure = named(name);
            Window->OpenProcedurePage(procedure);
            const std::int32_t called = type == veProcedureCall ? Greet->GetId() : 0;
            ChartOf(procedure)->InsertElement("Drawn", "drawn", EndOf(procedure), called, type, byteCode());
        };
    };
    const auto callOfGreet = [this] { return "$" + std::to_string(Greet->GetId()) + "(1)"; };
    const auto javaClass = [this](const std::string& line) {
        return [this, line] { JavaClass("Client", {"public class Client {", "  void f(Helper h) {", line, "  }", "}"}); };
    };
    const auto loadedJava = [this](const std::string& line) {
        return [this, line] { LoadJava("Loaded", {"class Loaded {", "  static void f(Helper h) {", line, "  }", "}"}); };
    };
    const std::vector<TRow> rows = {
        {Method, "a chart element", drawIn("Work", veProcedureCall, callOfGreet), "the chart of Helper.Work"},
        {Method, "inline Java of its own unit", callIn("Work", ""), "the inline Java of Helper.Work, line 1"},
        {Method, "inline Java of another unit", callIn("Run", "h"),
         "the inline Java of Hello.Run, line 2"},
        {Method, "a Java class unit", javaClass("    h.greet(1);"), "the Java of Client, line 3"},
        {Method, "a loaded Java file", loadedJava("    h.greet(1);"), "the Java of Loaded, line 3"},
        {Parameter, "a chart element of its method",
         drawIn("Greet", veAssignment,
                [this] {
                    return "(" + Helper->GetSymbols()->FindByName("count")->GetReference() + "=" +
                           Greet->GetLocals()->FindByName("times")->GetReference() + ")";
                }),
         ""},
        {Parameter, "a chart element calling its method", drawIn("Work", veProcedureCall, callOfGreet), ""},
        {Parameter, "inline Java of its method", [this] { InlineJava(Greet, {"int twice = times * 2;"}); },
         "the inline Java of Helper.Greet, line 1"},
        {Parameter, "inline Java of its own unit", callIn("Work", ""),
         "the inline Java of Helper.Work, line 1", true},
        {Parameter, "inline Java of another unit", callIn("Run", "h"),
         "the inline Java of Hello.Run, line 2", true},
        {Parameter, "a Java class unit", javaClass("    h.greet(1);"), "the Java of Client, line 3", true},
        {Parameter, "a loaded Java file", loadedJava("    h.greet(1);"), "the Java of Loaded, line 3", true},
        {Member, "a chart element",
         drawIn("Work", veAssignment,
                [this] { return "(" + Helper->GetSymbols()->FindByName("count")->GetReference() + "=1)"; }),
         "the chart of Helper.Work"},
        {Member, "inline Java of its own unit", [this] { InlineJava(Work, {"count = 2;"}); },
         "the inline Java of Helper.Work, line 1"},
        {Member, "inline Java of another unit",
         [this] { InlineJava(Run, {"Helper h = new Helper();", "h.count = 3;"}); },
         "the inline Java of Hello.Run, line 2"},
        {Member, "a Java class unit", javaClass("    h.count = 1;"), "the Java of Client, line 3"},
        {Member, "a loaded Java file", loadedJava("    h.count = 1;"), "the Java of Loaded, line 3"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Place);
        SCOPED_TRACE(row.Kind == Method ? "Remove Method" : row.Kind == Parameter ? "Remove Parameter" : "Delete");
        ASSERT_NO_FATAL_FAILURE(MakeHelperClass());
        ASSERT_NO_FATAL_FAILURE(row.Use());
        TMosUnit* owner = Helper;
        const std::unique_ptr<TClassWizard> wizard = ShowHelper();
        TTreeView* tree = row.Kind == Member ? wizard->PublMembView : wizard->PublMethView;
        const std::string method = "Greet";
        const std::string name = row.Kind == Method ? method : row.Kind == Parameter ? "times" : "count";
        ASSERT_TRUE(Select(tree, name, row.Kind == Parameter ? method : ""));
        wizard->RefreshButtons();
        TMosProcedure* procedure = Greet;
        const auto present = [&] {
            switch (row.Kind) {
            case Method: return HasProcedure(owner, procedure);
            case Parameter: return procedure->GetLocals()->FindByName(name) != nullptr;
            default: return owner->GetSymbols()->FindByName(name) != nullptr;
            }
        };
        // The tool button, or the method menu's item: the same command.
        QAction* button = row.Kind == Method ? wizard->RemoveMethodBtn : wizard->RemoveParameterBtn;
        QAction* item = row.Kind == Method ? wizard->RemoveMethod1 : wizard->RemoveParameter1;
        const auto remove = [&](int answer, bool fromMenu = false) {
            return Answering(answer, [&] {
                if (row.Kind == Member) {
                    QTest::keyClick(tree, Qt::Key_Delete);
                    return;
                }
                wizard->MethodMenuPopup();
                (fromMenu ? item : button)->trigger();
            });
        };
        if (row.Where.empty()) {
            wizard->MethodMenuPopup();
            EXPECT_FALSE(item->isEnabled());
            EXPECT_FALSE(button->isEnabled());
            EXPECT_TRUE(remove(mrYes).empty());
            EXPECT_TRUE(present());
            continue;
        }
        EXPECT_TRUE(row.Kind == Member || button->isEnabled());
        const std::string command = row.Kind == Method      ? "Remove Method: "
                                    : row.Kind == Parameter ? "Remove Parameter: "
                                                            : "Remove ";
        const std::string uses = row.Called ? method + " is called by " + row.Where + ", with a value for " + name
                                            : name + " is used by " + row.Where;
        const std::string question =
            uses + ". Removed, the program no longer builds where it is used. " + command + name + "?";

        owner->SetModified(false);
        EXPECT_EQ(remove(mrNo), std::vector<std::string>{question});
        EXPECT_TRUE(present()) << "No changes nothing";
        EXPECT_FALSE(owner->IsModified()) << "No changes nothing";
        EXPECT_EQ(tree->GetSelected() ? tree->GetSelected()->GetText() : std::string(), name);
        EXPECT_EQ(remove(mrYes, true), std::vector<std::string>{question});
        EXPECT_FALSE(present());

        Boxes.clear();
        CompilerOutput.clear();
        Window->Build1Click();
        const std::string thing = owner->GetName() + "." + (row.Kind == Parameter ? method + "." : "") + name;
        const std::string refusal = "The program uses " + thing + ", which is not in the project: " + row.Where + ".";
        EXPECT_TRUE(HasLine(refusal)) << Window->MessageLines().GetText();
        EXPECT_FALSE(HasLine("Building Complete: " + Folder + "Hello"));
        EXPECT_TRUE(CompilerOutput.empty()) << "javac is not asked: " << ::testing::PrintToString(CompilerOutput);
        EXPECT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes.empty() ? std::string() : Boxes[0].Text, refusal);
    }
}

// A parameter removed leaves the calls that pass a value for it refused
// only as long as they do: a call mended to the method as it is now is
// built, and so is the old call once the method takes as many again.
TEST_F(TWizardUsesTest, ACallMendedAfterAParameterWentIsBuilt)
{
    ASSERT_NO_FATAL_FAILURE(MakeHelperClass());
    // Drawn on, so that the program has it.
    Window->OpenProcedurePage(Greet);
    const int page = InlineJava(Run, {"Helper h = new Helper();", "h.greet(1);"});
    const std::unique_ptr<TClassWizard> wizard = ShowHelper();
    ASSERT_TRUE(Select(wizard->PublMethView, "times", "Greet"));
    wizard->RefreshButtons();
    ASSERT_EQ(Answering(mrYes, [&] { wizard->RemoveParameterBtn->trigger(); }).size(), 1u);
    ASSERT_EQ(Greet->GetLocals()->FindByName("times"), nullptr);
    const auto build = [this] {
        Boxes.clear();
        CompilerOutput.clear();
        Window->Build1Click();
        return HasLine("Building Complete: " + Folder + "Hello");
    };
    EXPECT_FALSE(build());
    EXPECT_TRUE(HasLine("The program uses Helper.Greet.times, which is not in the project: the inline Java of "
                        "Hello.Run, line 2."))
        << Window->MessageLines().GetText();

    TStrings* code = Main->GetInlineCodeStore()->GetLines(page);
    ASSERT_NE(code, nullptr);
    code->Put(1, "h.greet();");
    EXPECT_TRUE(build()) << Window->MessageLines().GetText();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_TRUE(CompilerOutput.empty()) << ::testing::PrintToString(CompilerOutput);

    // The old call again, and the method given a parameter again.
    code->Put(1, "h.greet(2);");
    EXPECT_FALSE(build());
    auto again = std::make_unique<TSymbol>("level", true, false, false, scParameter, "Integer", tcInteger, "level");
    ASSERT_TRUE(Greet->GetLocals()->AddSymbol(again));
    EXPECT_TRUE(build()) << Window->MessageLines().GetText();
    EXPECT_TRUE(CompilerOutput.empty()) << ::testing::PrintToString(CompilerOutput);
}
