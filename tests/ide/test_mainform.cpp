#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <filesystem>

#include "foundation/mrumanager.h"
#include "mainformtest.h"
#include "model/splash.h"
#include "model/startupfrm.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/radiogroup.h"
#include "platform/win/resource.h"

namespace {

// The debug log is made once per process; keep it where every test finds it.
class TDebugLogPlace : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string dir = (std::filesystem::temp_directory_path() / "korvex-ide-log-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        const char* old = std::getenv("KORVEX_DRIVE_C");
        const std::string saved = old ? old : "";
        ::setenv("KORVEX_DRIVE_C", dir.c_str(), 1);
        TheDebugLog();
        if (old)
            ::setenv("KORVEX_DRIVE_C", saved.c_str(), 1);
        else
            ::unsetenv("KORVEX_DRIVE_C");
        FDir = dir;
    }
    // The log stays open to the end; an unlinked folder costs nothing then.
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(FDir, ignored);
    }

private:
    std::string FDir;
};
[[maybe_unused]] ::testing::Environment* const LogPlace = ::testing::AddGlobalTestEnvironment(new TDebugLogPlace);

struct TExpectedItem {
    const char* Parent;
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Hint;
    bool Enabled; // in this build: the items whose commands are attached
};

const TExpectedItem ExpectedMenu[] = {
    {"File1", "New1", "&New", "", "", true},
    {"New1", "NewApplication1", "&Window Application", "Ctrl+W", "", true},
    {"New1", "NewConsoleApplication1", "&Console Application", "Ctrl+J", "", true},
    {"New1", "NewJavaApplet1", "&Java Applet", "Ctrl+A", "", true},
    {"New1", "JavaClass1", "J&ava Class", "", "", false},
    {"New1", "NewUnit1", "&Unit", "", "", false},
    {"New1", "Form1", "&Form", "", "", false},
    {"File1", "LoadApplication1", "&Load Application", "", "", true},
    {"File1", "LoadJavaFile1", "Load Java File", "", "", false},
    {"File1", "SaveApplication1", "&Save Application", "", "", false},
    {"File1", "SaveApplicationAs1", "Save Application &As", "", "", false},
    {"File1", "SaveJavaFile1", "Save &Java File", "", "", false},
    {"File1", "RecentFiles1", "Recent &Files", "", "", false},
    {"File1", "AddUnit2", "Add &Unit to Project", "", "", false},
    {"File1", "RemoveUnit2", "&Remove Unit from Project", "", "", false},
    {"File1", "Print1", "&Print", "", "", false},
    {"File1", "PrintSetup1", "Print Setup", "", "", false},
    {"File1", "ClosePage1", "&Close Current Page", "Ctrl+F4", "", false},
    {"File1", "CloseApplication1", "Close &Application", "Shift+Ctrl+F4", "", false},
    {"File1", "Exit1", "E&xit", "", "", true},
    {"Edit1", "Undo1", "&Undo", "Ctrl+Z", "", false},
    {"Edit1", "Repeatcommand1", "&Repeat", "", "", false},
    {"Edit1", "Cut1", "Cu&t        Ctrl+X", "", "", false},
    {"Edit1", "Copy1", "&Copy     Ctrl+C", "", "", false},
    {"Edit1", "Paste1", "&Paste    Ctrl+V", "", "", false},
    {"Edit1", "Delete1", "&Delete   Del", "", "Delete the current element", false},
    {"Edit1", "Find1", "&Find...", "Ctrl+F", "", false},
    {"Edit1", "FindNext1", "Find &Next", "F3", "", false},
    {"Edit1", "Replace1", "R&eplace...", "", "", false},
    {"Edit1", "GoTo1", "&Go To...", "Ctrl+G", "", false},
    {"View1", "RefreshScreen1", "Refresh &Screen", "F5", "", false},
    {"View1", "ClassWizard1", "Class &Wizard", "", "", true},
    {"View1", "ProjectView1", "Project &View", "", "", true},
    {"View1", "Properties1", "&Properties", "", "", true},
    {"View1", "Events1", "&Events", "", "", true},
    {"View1", "StandardToolbar1", "&Standard Toolbar", "", "", true},
    {"View1", "FlowchartElementsToolbar1", "&Flowchart Elements Toolbar", "", "", true},
    {"View1", "Messages1", "&Messages", "", "", true},
    {"View1", "ComponentPallete2", "&Component Pallete", "", "", true},
    {"Forms1", "NewForm1", "&New Form", "", "", true},
    {"Forms1", "EditForm1", "&Edit Form", "", "", false},
    {"Project1", "Compile1", "&Compile Unit", "", "", false},
    {"Project1", "Build1", "&Build", "Ctrl+B", "", true},
    {"Project1", "Distribute1", "&Distribute", "", "", false},
    {"Project1", "GenerateJavaandEditSource1", "&Generate Java and View Source", "", "", false},
    {"Run2", "Run3", "&Run", "F9", "", false},
    {"Run2", "StepOver1", "&Step Over", "F8", "", false},
    {"Run2", "TraceInto1", "&Trace Into", "F7", "", false},
    {"Run2", "ProgramReset1", "Program R&eset", "Ctrl+F2", "", false},
    {"Classes1", "Create1", "&Class Wizard", "", "", true},
    {"Classes1", "Manager1", "Blackbox &Manager", "", "", true},
    {"Classes1", "VariableManager1", "&Variable Manager", "", "", true},
    {"ComponentPallete1", "AddaComponent1", "&Add Component", "", "", true},
    {"ComponentPallete1", "AddPackage1", "Add &Package", "", "", true},
    {"ComponentPallete1", "ConfigurePallete1", "&Configure Pallete", "", "", false},
    {"Tools1", "MakeaNewVariable1", "&Make a New Variable", "", "", true},
    {"Tools1", "RenameaVariable1", "&Rename a Variable", "", "", false},
    {"Tools1", "BlackboxWizard1", "&Blackbox Header Wizard", "", "", true},
    {"Tools1", "DatabaseDesigner1", "&Database Designer", "", "", true},
    {"Tools1", "AdvancedProperties1", "Advanced &Properties", "", "", true},
    {"Tools1", "ApplicationProperties1", "Application Properties", "Ctrl+A", "", true},
    {"Tools1", "ConfigureTools1", "Customize &Tools", "", "", false},
    {"Tools1", "ConfigureShortcutKeys1", "&Configure Shortcut Keys", "", "", false},
    // No machine here: the help system does not start.
    {"Help1", "Contents1", "&Contents", "", "The help system did not start.", false},
    {"Help1", "Index1", "&Index", "", "The help system did not start.", false},
    {"Help1", "SearchforHelpOn1", "&Search for Help On...", "", "The help system did not start.", false},
    {"Help1", "UserManual1", "User Manual", "", "The help system did not start.", false},
    {"Help1", "JavaAPI1", "Java API", "", "The help system did not start.", false},
    {"Help1", "Tutorial1", "&Tutorials", "", "", true},
    {"Help1", "LiveUpdates1", "&Live Updates", "", "No update page is set for this build.", false},
    {"Help1", "Commands1", "Co&mmands", "", "", false},
    {"Help1", "Procedures1", "&Blackboxes", "", "", false},
    {"Help1", "About1", "&About...", "", "", true},
};

const char* const ExpectedBar[][2] = {
    {"File1", "&File"},         {"Edit1", "&Edit"},     {"View1", "&View"},
    {"Forms1", "F&orms"},       {"Project1", "&Project"}, {"Run2", "&Run"},
    {"Classes1", "&Managers"},  {"ComponentPallete1", "&Component Palette"},
    {"Tools1", "&Tools"},       {"Help1", "&Help"},
};

struct TExpectedButton {
    const char* Name;
    const char* Hint;
    const char* Caption;
};

const TExpectedButton ExpectedStandard[] = {
    {"ToolButton1", "New Flow Chart", ""},
    {"ToolButton2", "Open Flow Chart", ""},
    {"ToolButton3", "Save Flow Chart", ""},
    {"tbPrint", "Print Flow Chart", ""},
    {"tbCut", "Cut", ""},
    {"tbCopy", "Copy", ""},
    {"tbPaste", "Paste", ""},
    {"tbDelete", "Delete", ""},
    {"tbNewForm", "Create New Form", ""},
    {"tbBuild", "Build current application", "B"},
    {"tbRun", "Run current application", "R"},
    {"tbGenerateAndView", "Generate and view java source", "G"},
    {"tbBack", "Return to previous procedure", ""},
    {"tbForward", "Step into procedure call", ""},
    {"tbStart", "Jump to start of block", ""},
    {"tbEnd", "Jump to end of block", ""},
    {"ToolButton5", "Class Wizard\r\nUse this button to create, or edit class or blackbox header files.", ""},
    {"ToolButton6", "Blackbox Manager\r\nUse to add, move or delete a class or blackbox from the blackbox tree.",
     ""},
    {"tbVariables", "Variable Viewer\r\nUse this button to create, edit or remove variables", ""},
};

const char* const ExpectedInsertHints[] = {
    "Insert For Loop",       "Insert Repeat Until",   "Insert Repeat While",         "Insert If",
    "Insert If Else",        "Insert Find Match For", "Insert Case",                 "Insert Put Value Into",
    "Insert Procedure Call", "Insert Blackbox Method Call", "Insert Inline Java Code",
};

std::string Text(const QString& s)
{
    return FromQString(s);
}

} // namespace

TEST_F(TMainFormTest, MenuBarHoldsEveryItemInOrderWithItsCaptionShortcutHintAndState)
{
    const std::string updatePage = TfrmMain::UpdatePageAddress();
    TfrmMain::UpdatePageAddress() = "";
    TfrmMain& w = Make();
    TfrmMain::UpdatePageAddress() = updatePage;
    const QList<QAction*> bar = w.menuBar()->actions();
    ASSERT_EQ(bar.size(), static_cast<int>(std::size(ExpectedBar)));
    for (int i = 0; i < bar.size(); ++i) {
        EXPECT_EQ(Text(bar[i]->objectName()), ExpectedBar[i][0]);
        EXPECT_EQ(Text(bar[i]->text()), ExpectedBar[i][1]);
        EXPECT_TRUE(bar[i]->isEnabled()) << ExpectedBar[i][0];
    }
    std::map<std::string, int> position;
    for (const TExpectedItem& e : ExpectedMenu) {
        SCOPED_TRACE(e.Name);
        QMenu* parent = w.Menu(e.Parent);
        ASSERT_NE(parent, nullptr);
        const QList<QAction*> items = parent->actions();
        const int index = position[e.Parent]++;
        ASSERT_LT(index, items.size());
        QAction* item = items[index];
        EXPECT_EQ(Text(item->objectName()), e.Name);
        EXPECT_EQ(Text(item->text()), e.Caption);
        EXPECT_EQ(item->shortcut(), QKeySequence(e.Shortcut));
        EXPECT_EQ(Text(item->statusTip()), e.Hint);
        EXPECT_EQ(item->isEnabled(), e.Enabled);
    }
    for (const auto& [parent, count] : position)
        EXPECT_EQ(w.Menu(parent)->actions().size(), count) << parent;
}

TEST_F(TMainFormTest, ServletItemIsRemovedFromFileNew)
{
    TfrmMain& w = Make();
    EXPECT_EQ(w.Item("NewJavaServlet1"), nullptr);
    for (QAction* item : w.Menu("New1")->actions())
        EXPECT_NE(Text(item->text()), "Java &Servlet");
}

TEST_F(TMainFormTest, CtrlAOfApplicationPropertiesOnlyShowsInTheMenu)
{
    TfrmMain& w = Make();
    EXPECT_EQ(w.Item("NewJavaApplet1")->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(w.Item("ApplicationProperties1")->shortcutContext(), Qt::WidgetShortcut);
}

TEST_F(TMainFormTest, ToolBarsHoldTheirButtonsWithHintsAndCaptionsAndOnlyBuildEnabled)
{
    TfrmMain& w = Make();
    EXPECT_EQ(Text(w.StandardTB->windowTitle()), "Standard");
    EXPECT_EQ(Text(w.ToolsTB->windowTitle()), "Flowchart Elements");
    EXPECT_EQ(w.toolBarArea(w.StandardTB), Qt::TopToolBarArea);
    EXPECT_EQ(w.toolBarArea(w.ToolsTB), Qt::RightToolBarArea);
    const QList<QAction*> standard = w.StandardTB->actions();
    ASSERT_EQ(standard.size(), static_cast<int>(std::size(ExpectedStandard)));
    for (int i = 0; i < standard.size(); ++i) {
        SCOPED_TRACE(ExpectedStandard[i].Name);
        EXPECT_EQ(Text(standard[i]->objectName()), ExpectedStandard[i].Name);
        EXPECT_EQ(Text(standard[i]->toolTip()), ExpectedStandard[i].Hint);
        EXPECT_EQ(Text(standard[i]->property("Caption").toString()), ExpectedStandard[i].Caption);
        // New, Open and Save work without a project, and so do the variable
        // manager, the class wizard, the Blackbox Manager and Create New Form.
        const std::string name = ExpectedStandard[i].Name;
        EXPECT_EQ(standard[i]->isEnabled(), i < 3 || name == "tbVariables" || name == "ToolButton5" ||
                                                name == "ToolButton6" || name == "tbNewForm");
    }
    const QList<QAction*> insert = w.ToolsTB->actions();
    ASSERT_EQ(insert.size(), static_cast<int>(std::size(ExpectedInsertHints)));
    for (int i = 0; i < insert.size(); ++i) {
        EXPECT_EQ(Text(insert[i]->toolTip()), ExpectedInsertHints[i]);
        EXPECT_FALSE(insert[i]->isEnabled()) << ExpectedInsertHints[i];
    }
}

TEST_F(TMainFormTest, WindowIsLaidOutAsItsAreasSay)
{
    TfrmMain& w = Make();
    EXPECT_EQ(Text(w.windowTitle()), "Vardane's Korvex");
    EXPECT_EQ(w.size(), QSize(800, 601));
    EXPECT_EQ(w.dockWidgetArea(w.Properties), Qt::LeftDockWidgetArea);
    EXPECT_EQ(Text(w.Properties->windowTitle()), "Application Manager");
    ASSERT_EQ(w.PageControl1->count(), 3);
    EXPECT_EQ(Text(w.PageControl1->tabText(0)), "Project");
    EXPECT_EQ(Text(w.PageControl1->tabText(1)), "Properties");
    EXPECT_EQ(Text(w.PageControl1->tabText(2)), "Events");
    EXPECT_EQ(w.centralWidget(), w.Flowchart);
    EXPECT_EQ(w.tabFlowViewer->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.dockWidgetArea(w.Components), Qt::BottomDockWidgetArea);
    ASSERT_EQ(w.StatusTabs->count(), 2);
    EXPECT_EQ(Text(w.StatusTabs->tabText(0)), "Component Palette");
    EXPECT_EQ(Text(w.StatusTabs->tabText(1)), "Messages");
    EXPECT_TRUE(w.memoInformation->isReadOnly());
    EXPECT_EQ(w.memoInformation->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // No designer factory is installed: the palette says so.
    auto* note = w.PalleteTab->findChild<QLabel*>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(Text(note->text()), "The window designer is not installed.");

    w.showMaximized();
    w.resize(1000, 700);
    Settle();
    // Panel 0 fills what panel 1 leaves, less the bar's own spacing.
    EXPECT_LE(w.StatusPanels[0]->width(), w.StatusBar1->width() - 50);
    EXPECT_GE(w.StatusPanels[0]->width(), w.StatusBar1->width() - 50 - 20);
    EXPECT_EQ(w.StatusPanels[1]->width(), 50);
    const int before = w.width();
    Settle();
    EXPECT_EQ(w.width(), before) << "the panels must not push the window wider";
}

TEST_F(TMainFormTest, SplashShowsTheCreationStepsInOrder)
{
    std::vector<std::string> statuses;
    TfrmMain::SetStatusHandler([&](const std::string& s) { statuses.push_back(s); });
    Make();
    const std::vector<std::string> expected = {
        "Initialising debugger engine...", "Loading platform options...", "Building history menu...",
        "Loading Java class info...",      "Intiailising flowchart engine...", "Building component pallete...",
        "Loading help system...",
    };
    EXPECT_EQ(statuses, expected);
}

TEST_F(TMainFormTest, StartupWithoutArgumentsWritesTheFirstLineOnceAndShowsNoDialog)
{
    Make();
    // This test makes no Java machine, so the help system fails at creation.
    const std::vector<std::string> atCreation = {"Help system creation error: Unable to load JVM"};
    EXPECT_EQ(Lines(), atCreation) << "the start-up message must wait for the loop";
    Settle();
    Settle();
    const std::vector<std::string> expected = {atCreation[0], "Initialising System"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_TRUE(Forms.empty());
    EXPECT_EQ(GetCurrentApp(), nullptr);
}

TEST_F(TMainFormTest, StartupWithArgumentsWritesOneDotEachAndLoadsOnlyTheFirst)
{
    SetProgramArguments({"korvex", "/p/first.mpj", "/p/second.mpj"});
    Make();
    Settle();
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Initialising System..");
    EXPECT_EQ(lines[2], "Loading /p/first.mpj");
    // There is no such file: its error is shown and no project is open.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("/p/first.mpj"), std::string::npos);
    EXPECT_EQ(GetCurrentApp(), nullptr);
    EXPECT_TRUE(Forms.empty());
}

TEST_F(TMainFormTest, StartupFormCancelLeavesNoProject)
{
    GetOptions()->ShowStartupScreen = true;
    Make();
    Settle();
    ASSERT_EQ(Forms, std::vector<std::string>{"TStartupFrm"});
    EXPECT_EQ(GetCurrentApp(), nullptr);
    EXPECT_EQ(Lines().back(), "Initialising System");
}

TEST_F(TMainFormTest, StartupFormOkWithoutChoiceShowsItAgainThenRunsTheChoice)
{
    GetOptions()->ShowStartupScreen = true;
    int shown = 0;
    ModalAnswer = [&](QWidget& form) {
        auto* startup = dynamic_cast<TStartupFrm*>(&form);
        if (!startup)
            return static_cast<int>(mrCancel); // Load Application's file dialog
        startup->StartupOptions->SetItemIndex(shown++ == 0 ? -1 : 3);
        return static_cast<int>(mrOk);
    };
    Make();
    Settle();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Forms, (std::vector<std::string>{"TStartupFrm", "TStartupFrm", "QFileDialog"}));
    EXPECT_EQ(GetCurrentApp(), nullptr);
}

// Unticking "Show this form on startup" is kept: after a restart (the
// settings written at the end and read again) the form is not shown; ticked
// again through Advanced Properties, it comes back.
TEST_F(TMainFormTest, AnUntickedStartupFormStaysAwayAfterARestart)
{
    GetOptions()->ShowStartupScreen = true;
    ModalAnswer = [](QWidget& form) {
        if (auto* startup = dynamic_cast<TStartupFrm*>(&form))
            startup->ShowChk->setChecked(false);
        return static_cast<int>(mrCancel);
    };
    Make();
    Settle();
    ASSERT_EQ(Forms, std::vector<std::string>{"TStartupFrm"});
    const auto restart = [this] {
        Window.reset();
        DestroyOptions();
        CreateOptions();
        Forms.clear();
        Make();
        Settle();
    };
    restart();
    EXPECT_TRUE(Forms.empty()) << "shown again";
    EXPECT_FALSE(GetOptions()->ShowStartupScreen);

    GetOptions()->ShowStartupScreen = true;
    ModalAnswer = {};
    restart();
    EXPECT_EQ(Forms, std::vector<std::string>{"TStartupFrm"});
    EXPECT_TRUE(GetOptions()->ShowStartupScreen) << "a ticked box stays ticked";
}

// The installation's folder is not the user's to write in.
TEST_F(TMainFormTest, EmptyDefaultProjectPathProposesTheUsersFolderWithoutMakingIt)
{
    SetEnv("KORVEX_INSTALL_DIR", Path("deep/er/inst"));
    SetEnv("HOME", Path("home"));
    SetEnv("XDG_CONFIG_HOME", Path("home/.config"));
    ::unsetenv("XDG_DOCUMENTS_DIR");
    GetOptions()->DefaultProjectPath.clear();
    TfrmMain& w = Make();
    const std::string folder = Path("home") + "/Korvex Projects/";
    EXPECT_EQ(GetOptions()->DefaultProjectPath, folder);
    EXPECT_EQ(w.OpenAppDialog->GetInitialDir(), folder);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(Path("deep/er/inst") + "/Projects"));
}

TEST_F(TMainFormTest, GivenDefaultProjectPathIsKept)
{
    GetOptions()->DefaultProjectPath = Path("mine");
    Make();
    EXPECT_EQ(GetOptions()->DefaultProjectPath, Path("mine"));
    EXPECT_FALSE(std::filesystem::exists(Path("inst/Projects")));
}

TEST_F(TMainFormTest, RecentFilesSurviveTheWindowAndEnableTheirMenu)
{
    {
        TfrmMain& w = Make();
        EXPECT_FALSE(w.Item("RecentFiles1")->isEnabled());
        // As an opening or a save puts them there.
        w.AddRecentProject("/p/one.mpj");
        w.AddRecentProject("/p/two.mpj");
        Window.reset();
    }
    TfrmMain& w = Make();
    EXPECT_TRUE(w.Item("RecentFiles1")->isEnabled());
    TStrings& recent = w.HistoryList->GetStrings();
    ASSERT_EQ(recent.GetCount(), 2);
    EXPECT_EQ(recent.Get(0), "/p/two.mpj");
    EXPECT_EQ(recent.Get(1), "/p/one.mpj");
    EXPECT_FALSE(w.Menu("RecentFiles1")->actions().isEmpty());
}

TEST_F(TMainFormTest, WindowIsReachableByItsClassOnlyWhileItLives)
{
    EXPECT_EQ(FindWindow("TfrmMain", nullptr), nullptr);
    TfrmMain& w = Make();
    EXPECT_EQ(FindWindow("TfrmMain", nullptr), w.Handle());
    EXPECT_EQ(GetMainForm(), &w);
    EXPECT_NE(GetClassRegistry(), nullptr);
    EXPECT_NE(GetIconList(), nullptr);
    Window.reset();
    EXPECT_EQ(FindWindow("TfrmMain", nullptr), nullptr);
    EXPECT_EQ(GetMainForm(), nullptr);
    EXPECT_EQ(GetClassRegistry(), nullptr);
}

TEST_F(TMainFormTest, ViewCommandsShowTheirTabs)
{
    TfrmMain& w = Make();
    w.show();
    w.Components->hide();
    w.Item("Messages1")->trigger();
    EXPECT_TRUE(w.Components->isVisible());
    EXPECT_EQ(w.StatusTabs->currentIndex(), 1);
    w.Item("Events1")->trigger();
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
    w.ToolsTB->hide();
    w.Item("FlowchartElementsToolbar1")->trigger();
    EXPECT_TRUE(w.ToolsTB->isVisible());
}

TEST_F(TMainFormTest, AdvancedPropertiesShowsTheOptionsDialogModally)
{
    TfrmMain& w = Make();
    w.Item("AdvancedProperties1")->trigger();
    EXPECT_EQ(Forms, std::vector<std::string>{"TEnvOpts"});
}

TEST_F(TMainFormTest, MessageLinesAppendAndClear)
{
    TfrmMain& w = Make();
    TStrings& lines = w.MessageLines();
    lines.Clear();
    EXPECT_EQ(lines.GetCount(), 0);
    lines.Add("");
    EXPECT_EQ(lines.GetCount(), 1);
    lines.Add("second");
    w.AddMessage("third");
    lines.Insert(0, "zero");
    ASSERT_EQ(lines.GetCount(), 4);
    EXPECT_EQ(lines.Get(0), "zero");
    EXPECT_EQ(lines.Get(1), "");
    EXPECT_EQ(lines.Get(3), "third");
    lines.Delete(3);
    lines.Delete(0);
    ASSERT_EQ(lines.GetCount(), 2);
    EXPECT_EQ(lines.Get(1), "second");
    EXPECT_EQ(Text(w.memoInformation->toPlainText()), "\nsecond");
    lines.Clear();
    EXPECT_EQ(lines.GetCount(), 0);
    EXPECT_TRUE(w.memoInformation->toPlainText().isEmpty());
}

TEST_F(TMainFormTest, DamagedJavaTablesEndCreationAndLeaveNoWindowBehind)
{
    RegisterResource(HInstance(), RT_RCDATA, JavaParserResource, std::vector<std::uint8_t>{1, 2, 3, 4, 5});
    EXPECT_ANY_THROW(Make());
    EXPECT_EQ(FindWindow("TfrmMain", nullptr), nullptr);
    EXPECT_EQ(GetMainForm(), nullptr);
    RegisterJavaParserResource();
    EXPECT_NO_THROW(Make());
}

TEST_F(TMainFormTest, StartupMessageWaitsUntilTheSplashIsFreed)
{
    GetOptions()->ShowStartupScreen = true;
    bool splashGone = false;
    ModalAnswer = [&](QWidget&) {
        splashGone = SplashForm() == nullptr;
        return mrCancel;
    };
    ShowSplash(0);
    Make();
    ASSERT_NE(SplashForm(), nullptr);
    EXPECT_TRUE(Forms.empty());
    FreeSplash();
    Settle();
    ASSERT_EQ(Forms.size(), 1u);
    EXPECT_TRUE(splashGone);
}
