// Termination signals: the IDE ends from its main thread as File > Exit ends
// it, without the save question, and the embedded machine leaves the
// signals to it.
#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ide/classwizard.h"
#include "ide/shutdownsignals.h"
#include "foundation/inifiles.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "tests/ide/mainformtest.h"
#include "tests/eventwait.h"
#include "tests/virtualdisplay.h"
#include "xtopwindows.h"

extern char** environ;

namespace {

class TShutdownTest : public TMainFormTest {
protected:
    // The window shown with a modified project and the class wizard shown
    // over it, holding a modified class of its own.
    void ShowWithWizard()
    {
        Make().show();
        auto project = std::make_unique<TMosApplication>();
        project->GetFlags().Set(apModified);
        Window->SetProject(std::move(project));
        ShowClassWizard();
        Wizard = ClassWizard();
        ASSERT_NE(Wizard, nullptr);
        Wizard->ShowUnit(std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, ""));
        ASSERT_NE(Wizard->GetUnit(), nullptr);
        Wizard->GetUnit()->SetModified(true);
        ASSERT_TRUE(Wizard->isVisible());
    }

    // Whether a registry hive file holds the value's name.
    bool WrittenSetting(const std::string& name) const
    {
        for (const char* hive : {"reg", "hklm"}) {
            std::error_code error;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(Path(hive), error))
                if (entry.is_regular_file() && FileText(entry.path().string()).find(name) != std::string::npos)
                    return true;
        }
        return false;
    }

    TClassWizard* Wizard = nullptr;
};

TEST_F(TShutdownTest, ASignalReachesTheMainThreadOnlyWhileInstalled)
{
    std::vector<std::thread::id> seen;
    {
        const TShutdownSignals endingSignals([&] { seen.push_back(std::this_thread::get_id()); });
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            // Sent to another thread of the process: the handler runs there.
            std::thread([number] { ::raise(number); }).join();
            const std::size_t before = seen.size();
            EXPECT_TRUE(WaitForEvent("the handler on the main thread", [&] { return seen.size() > before; })) << number;
        }
    }
    ASSERT_EQ(seen.size(), 3u);
    for (const std::thread::id id : seen)
        EXPECT_EQ(id, std::this_thread::get_id());
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "the default comes back";
}

TEST_F(TShutdownTest, ClosingWithoutAskingSkipsTheSaveQuestionAndClosesTheProject)
{
    Make().show();
    auto project = std::make_unique<TMosApplication>();
    project->GetFlags().Set(apModified);
    Window->SetProject(std::move(project));
    Window->CloseWithoutAsking();
    EXPECT_TRUE(Boxes.empty()) << "no question";
    EXPECT_EQ(Window->GetProject(), nullptr);
    EXPECT_FALSE(Window->isVisible());

    // File > Exit still asks.
    Window->show();
    project = std::make_unique<TMosApplication>();
    project->GetFlags().Set(apModified);
    Window->SetProject(std::move(project));
    Window->Item("Exit1")->trigger();
    EXPECT_EQ(Boxes.size(), 1u);
    Window->SetProject(nullptr);
}

// File > Exit with the class wizard shown: both questions are asked, the
// wizard's window goes and the loop ends, so shut-down runs.
TEST_F(TShutdownTest, ExitWithTheClassWizardShownEndsTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithWizard());
    SetDialogAnswerer([this](TDialogRequest& request) {
        Boxes.push_back(request);
        return mrNo;
    });
    EXPECT_TRUE(ApplicationLoopEndsAfter([this] { Window->Item("Exit1")->trigger(); })) << "the loop still ran";
    EXPECT_FALSE(Window->isVisible());
    EXPECT_FALSE(Wizard->isVisible());
    std::vector<std::string> asked;
    for (const TDialogRequest& box : Boxes)
        asked.push_back(box.Text);
    EXPECT_EQ(asked, (std::vector<std::string>{"Class Saw has changed. Do you want to save it?",
                                                "Save the current project before closing?"}));
    EXPECT_EQ(Window->GetProject(), nullptr);
    // What the program does once its loop is over: the settings are written.
    Window.reset();
    DestroyOptions();
    EXPECT_TRUE(WrittenSetting("ShowStartupScreen"));
}

// Cancel on the wizard's question keeps everything as it was.
TEST_F(TShutdownTest, CancelOnTheWizardsQuestionKeepsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithWizard());
    SetDialogAnswerer([this](TDialogRequest& request) {
        Boxes.push_back(request);
        return mrCancel;
    });
    Window->Item("Exit1")->trigger();
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Wizard->isVisible());
    EXPECT_NE(Wizard->GetUnit(), nullptr);
    EXPECT_NE(Window->GetProject(), nullptr);
    Window->SetProject(nullptr);
}

// No on the wizard's question and Cancel on the project's: the program
// stays, and so does the wizard's class, still unsaved, asked about again.
TEST_F(TShutdownTest, CancelOnTheProjectsQuestionKeepsTheWizardsClass)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithWizard());
    const TMosUnit* saw = Wizard->GetUnit();
    SetDialogAnswerer([this](TDialogRequest& request) {
        Boxes.push_back(request);
        return Boxes.size() == 1 ? mrNo : mrCancel;
    });
    Window->Item("Exit1")->trigger();
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_NE(Window->GetProject(), nullptr);
    EXPECT_EQ(Wizard->GetUnit(), saw);
    ASSERT_NE(Wizard->GetUnit(), nullptr);
    EXPECT_TRUE(Wizard->GetUnit()->IsModified());

    Boxes.clear();
    Window->Item("Exit1")->trigger();
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes[0].Text, "Class Saw has changed. Do you want to save it?");
    Window->SetProject(nullptr);
}

// A termination signal with the wizard shown ends the loop unasked.
TEST_F(TShutdownTest, ATerminationSignalWithTheClassWizardShownEndsTheLoop)
{
    ASSERT_NO_FATAL_FAILURE(ShowWithWizard());
    const TShutdownSignals endingSignals([this] { Window->CloseWithoutAsking(); });
    EXPECT_TRUE(ApplicationLoopEndsAfter([] { ::raise(SIGTERM); })) << "the loop still ran";
    EXPECT_TRUE(Boxes.empty()) << "no question";
    EXPECT_FALSE(Wizard->isVisible());
}

// The real program as a user starts it, with its options made first as a
// run of it leaves them; idle in its loop once its window is made.
class TRealProgramTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
        Build = build ? build : KORVEX_BUILD_DIR_FALLBACK;
        SetEnv("KORVEX_INSTALL_DIR", Build + "/korvex");
    }
    // No start-up screen: nothing modal stands in the way.
    static ::testing::AssertionResult WriteOptions(const std::string& projectsFolder = {})
    {
        const bool written = InNewProcess([&projectsFolder] {
            int argc = 1;
            char name[] = "test";
            char* argv[] = {name, nullptr};
            QCoreApplication application(argc, argv);
            CreateOptions();
            GetOptions()->ShowStartupScreen = false;
            if (!projectsFolder.empty())
                GetOptions()->DefaultProjectPath = projectsFolder;
            DestroyOptions();
            return true;
        });
        return written ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no options written";
    }
    pid_t Start(const std::string& errors)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::string program = Build + "/korvex/bin/korvex";
        char* argv[] = {program.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The main thread's CPU time (the machine's threads keep working).
    static long CpuTicks(pid_t pid)
    {
        std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stol(field);
            if (i == 15)
                stime = std::stol(field);
        }
        return utime + stime;
    }
    // Its main thread still for a while.
    static ::testing::AssertionResult WaitUntilStill(pid_t pid)
    {
        long last = -1;
        int still = 0;
        ::testing::AssertionResult idle = WaitUntil(
            "the program's main thread still for three looks",
            [&] {
                const long now = CpuTicks(pid);
                still = now >= 0 && now == last ? still + 1 : 0;
                last = now;
                return now < 0 || still >= 3;
            },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
        if (idle && last < 0)
            return ::testing::AssertionFailure() << "the program ended before it was idle";
        return idle;
    }
    // Idle: its window made (the class registry's interface list is read
    // for it, after the splash, as the debug log says) and its main thread
    // still.
    static ::testing::AssertionResult WaitUntilIdle(pid_t pid, const std::string& debugLog)
    {
        ::testing::AssertionResult made = WaitUntil(
            "the program's window (its interface list read)",
            [&] { return FileText(debugLog).find("VDInterfaceList: Cronstructor!") != std::string::npos; },
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
        return made ? WaitUntilStill(pid) : made;
    }
    // Nothing of it stays behind the test.
    static void Kill(pid_t pid)
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    std::string Build;
};

// Under the offscreen platform.
class TProgramShutdownTest : public TRealProgramTest {
protected:
    void SetUp() override
    {
        TRealProgramTest::SetUp();
        SetEnv("QT_QPA_PLATFORM", "offscreen");
        SetEnv("XDG_CONFIG_HOME", Path("config"));
        SetEnv("XDG_DATA_HOME", Path("data"));
        ASSERT_TRUE(WriteOptions());
    }
    ::testing::AssertionResult WaitUntilIdle(pid_t pid) { return TRealProgramTest::WaitUntilIdle(pid, Path("c/DebugLog.log")); }
};

// The end is awaited as an event: a loaded machine may take its time, only
// a program that stays on fails.
TEST_F(TProgramShutdownTest, TermIntAndHupEndAnIdleProgramWithoutErrors)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string output = Path("output-" + std::to_string(number) + ".txt");
        std::filesystem::remove(Path("c/DebugLog.log"));
        const pid_t pid = Start(output);
        ASSERT_GT(pid, 0);
        if (const ::testing::AssertionResult idle = WaitUntilIdle(pid); !idle) {
            Kill(pid);
            FAIL() << idle.message() << "\n" << FileText(output);
        }
        const std::size_t before = FileText(output).size();
        ASSERT_EQ(::kill(pid, number), 0);
        int status = 0;
        const ::testing::AssertionResult ended =
            WaitUntil("the program's end", [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "signal " << number << ": " << ended.message() << "\n" << FileText(output);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << number << ", status " << status;
        EXPECT_EQ(FileText(output).substr(before), "") << "signal " << number;
    }
}

} // namespace

namespace {

// The real program on an X server of its own, in a home folder of its own
// that holds everything it keeps (settings, its drive C), driven by the
// keyboard as a user drives it.
class TProgramOnXTest : public TRealProgramTest {
protected:
    void SetUp() override
    {
        TRealProgramTest::SetUp();
        for (const char* elsewhere : {"KORVEX_REGISTRY_DIR", "KORVEX_REGISTRY_DIR_HKLM", "KORVEX_DRIVE_C",
                                      "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            UnsetEnv(elsewhere);
        SetEnv("HOME", Path("home"));
        SetEnv("QT_QPA_PLATFORM", "xcb");
        Display = std::make_unique<TVirtualDisplay>();
        ASSERT_TRUE(Display->Running()) << "Xvfb is needed";
        Projects = Path("home/projects");
        std::filesystem::create_directories(Projects);
        ASSERT_TRUE(WriteOptions(Projects + "/"));
    }
    void TearDown() override
    {
        while (!Started.empty())
            Crash(Started.back());
        Display.reset();
        TRealProgramTest::TearDown();
    }
    // Started and idle, its main window (or the first window it shows,
    // titled so) holding the keyboard.
    pid_t StartShown(const std::string& title = NoProjectTitle)
    {
        const std::string log = Path("home/.local/share/korvex/c/DebugLog.log");
        std::filesystem::remove(log);
        const pid_t pid = Start(Path("output-" + std::to_string(Starts++) + ".txt"));
        if (pid <= 0)
            return -1;
        Started.push_back(pid);
        return WaitUntilIdle(pid, log) && FocusWindow(pid, title) ? pid : -1;
    }
    void Crash(pid_t pid)
    {
        Kill(pid);
        std::erase(Started, pid);
    }
    // File > New > Console Application, named in its box, then File > Save
    // Application with the dialog's proposal: a folder of the project's own.
    ::testing::AssertionResult SaveNewProject(pid_t pid, const std::string& name)
    {
        if (!PressKeysOnScreen({XK_Control_L, XK_j}) || !FocusWindow(pid, "New Console Application"))
            return ::testing::AssertionFailure() << "no New Console Application box";
        TypeOnScreen(name);
        PressKeyOnScreen(XK_Return);
        if (!WaitUntil("the input box gone", [&] { return !ShownWindowTitled(pid, "New Console Application"); }) ||
            !FocusWindow(pid, "Korvex: " + name))
            return ::testing::AssertionFailure() << "no project " << name;
        PressKeysOnScreen({XK_Alt_L, XK_f});
        PressKeyOnScreen(XK_s);
        if (!FocusWindow(pid, "Save Current Application As"))
            return ::testing::AssertionFailure() << "no save dialog";
        PressKeyOnScreen(XK_Return);
        const std::string path = Projects + "/" + name + "/" + name + ".mpj";
        if (!WaitUntil("the project saved", [&] { return std::filesystem::exists(path); }))
            return ::testing::AssertionFailure() << "not saved";
        // The save's handler is over once the program is idle.
        return WaitUntilStill(pid);
    }
    // Ended as a desktop ends it, and gone.
    ::testing::AssertionResult Terminate(pid_t pid)
    {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::testing::AssertionResult ended =
            WaitUntil("the program's end", [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
        if (ended)
            std::erase(Started, pid);
        return ended;
    }
    // The recent-files list as the settings hold it, newest first.
    static std::vector<std::string> StoredRecentFiles()
    {
        std::vector<std::string> items;
        const TRegIniFile stored("Software\\Vardane\\Korvex", OptionsRootKey());
        for (int i = 0;; ++i) {
            const std::string item = stored.ReadString("HistoryList", "Item_" + std::to_string(i), "");
            if (item.empty())
                return items;
            items.push_back(item);
        }
    }
    static ::testing::AssertionResult WaitForWindow(pid_t pid, const std::string& title)
    {
        return WaitUntil("a window titled " + title, [&] { return ShownWindowTitled(pid, title) != 0; });
    }
    // The window given the keyboard, as a click on it gives it: without a
    // window manager the keyboard stays with a closed dialog's place.
    static ::testing::AssertionResult FocusWindow(pid_t pid, const std::string& title)
    {
        ::testing::AssertionResult shown = WaitForWindow(pid, title);
        if (shown)
            FocusAsWindowManager(ShownWindowTitled(pid, title));
        return shown;
    }

    std::unique_ptr<TVirtualDisplay> Display;
    std::string Projects;
    std::vector<pid_t> Started; // running
    int Starts = 0;
};

} // namespace

// The recent-files list is written when it changes: a program killed after
// a save still offers the project when it starts again, and the entry opens
// it.
TEST_F(TProgramOnXTest, RecentFilesOffersAProjectSavedBeforeACrash)
{
    const pid_t first = StartShown();
    ASSERT_GT(first, 0) << FileText(Path("output-0.txt"));
    // File > New > Console Application, named in its box.
    ASSERT_TRUE(PressKeysOnScreen({XK_Control_L, XK_j}));
    ASSERT_TRUE(FocusWindow(first, "New Console Application"));
    TypeOnScreen("hello");
    PressKeyOnScreen(XK_Return);
    ASSERT_TRUE(WaitUntil("the input box gone", [&] { return !ShownWindowTitled(first, "New Console Application"); }));
    ASSERT_TRUE(FocusWindow(first, "Korvex: hello"));
    // File > Save Application: the save dialog's proposal taken, a folder
    // of the project's own.
    PressKeysOnScreen({XK_Alt_L, XK_f});
    PressKeyOnScreen(XK_s);
    ASSERT_TRUE(FocusWindow(first, "Save Current Application As"));
    PressKeyOnScreen(XK_Return);
    ASSERT_TRUE(WaitUntil("the project saved", [&] { return std::filesystem::exists(Projects + "/hello/hello.mpj"); }));
    // The save's handler is over once the program is idle.
    ASSERT_TRUE(WaitUntilStill(first));
    Crash(first);

    const pid_t second = StartShown();
    ASSERT_GT(second, 0) << FileText(Path("output-1.txt"));
    // File > Recent Files > its first entry.
    PressKeysOnScreen({XK_Alt_L, XK_f});
    PressKeyOnScreen(XK_f);
    PressKeyOnScreen(XK_Return);
    EXPECT_TRUE(WaitForWindow(second, "Korvex: hello")) << "the project was not offered, or not opened";
}

// SIGTERM and SIGHUP with unsaved work, under a modal window or none, and
// each answer of the next start's list: the work is kept in the program's
// own folder before it ends and the projects folder stays as it was; the
// next start lists it; Restore opens it as the project, and its Save writes
// the projects folder, never the copy's; Discard removes the copy; Later
// (the list closed) keeps it for the start after.
TEST_F(TProgramOnXTest, ASignalKeepsUnsavedWorkAndTheNextStartListsIt)
{
    const std::string recovery = Path("home/.local/share/korvex/recovery");
    const auto keptCopies = [&](const std::string& fileName) {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(recovery, error))
            if (entry.path().filename() == fileName)
                found.push_back(entry.path().string());
        return found;
    };
    enum class TAnswer { Restore, Discard, Later };
    struct TRound {
        int Signal;
        bool Modal;
        TAnswer Answer;
    };
    const std::vector<TRound> rounds = {
        {SIGTERM, false, TAnswer::Restore}, {SIGTERM, true, TAnswer::Discard}, {SIGTERM, false, TAnswer::Later},
        {SIGHUP, true, TAnswer::Restore},   {SIGHUP, false, TAnswer::Discard}, {SIGHUP, true, TAnswer::Later},
    };
    int round = 0;
    for (const TRound& r : rounds) {
        const std::string name = "kept" + std::to_string(round++);
        SCOPED_TRACE(name + ": signal " + std::to_string(r.Signal) + (r.Modal ? " under a modal window" : "") +
                     ", answer " + std::to_string(static_cast<int>(r.Answer)));
        const pid_t pid = StartShown();
        ASSERT_GT(pid, 0);
        // File > New > Console Application, named in its box: unsaved.
        ASSERT_TRUE(PressKeysOnScreen({XK_Control_L, XK_j}));
        ASSERT_TRUE(FocusWindow(pid, "New Console Application"));
        TypeOnScreen(name);
        PressKeyOnScreen(XK_Return);
        ASSERT_TRUE(WaitUntil("the input box gone", [&] { return !ShownWindowTitled(pid, "New Console Application"); }));
        ASSERT_TRUE(FocusWindow(pid, "Korvex: " + name));
        if (r.Modal) {
            PressKeysOnScreen({XK_Alt_L, XK_f});
            PressKeyOnScreen(XK_s);
            ASSERT_TRUE(WaitForWindow(pid, "Save Current Application As"));
        }
        ASSERT_EQ(::kill(pid, r.Signal), 0);
        int status = 0;
        EXPECT_TRUE(WaitUntil("the program's end", [&] { return ::waitpid(pid, &status, WNOHANG) == pid; }));
        std::erase(Started, pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(keptCopies(name + ".mpj").size(), 1u) << "the unsaved project kept";
        EXPECT_TRUE(std::filesystem::is_empty(Projects)) << "nothing written into the projects folder";

        const pid_t next = StartShown("Unsaved Work Kept");
        ASSERT_GT(next, 0) << "the kept work was not listed";
        const std::string saved = Projects + "/" + name + "/" + name + ".mpj";
        switch (r.Answer) {
        case TAnswer::Restore:
            PressKeyOnScreen(XK_Return);
            ASSERT_TRUE(FocusWindow(next, "Korvex: " + name)) << "the kept copy was not opened";
            EXPECT_TRUE(std::filesystem::is_empty(Projects));
            // File > Save Application: the dialog proposes the projects folder.
            PressKeysOnScreen({XK_Alt_L, XK_f});
            PressKeyOnScreen(XK_s);
            ASSERT_TRUE(FocusWindow(next, "Save Current Application As"));
            PressKeyOnScreen(XK_Return);
            EXPECT_TRUE(WaitUntil("the project saved", [&] { return std::filesystem::exists(saved); }));
            EXPECT_TRUE(WaitUntil("the copy gone", [&] { return keptCopies(name + ".mpj").empty(); }));
            break;
        case TAnswer::Discard:
            PressKeyOnScreen(XK_d);
            PressKeyOnScreen(XK_Return);
            EXPECT_TRUE(WaitUntil("the copy gone", [&] { return keptCopies(name + ".mpj").empty(); }));
            EXPECT_TRUE(FocusWindow(next, NoProjectTitle));
            EXPECT_TRUE(std::filesystem::is_empty(Projects));
            break;
        case TAnswer::Later:
            PressKeyOnScreen(XK_Escape);
            EXPECT_TRUE(FocusWindow(next, NoProjectTitle));
            ASSERT_TRUE(Terminate(next));
            EXPECT_EQ(keptCopies(name + ".mpj").size(), 1u) << "kept for later";
            {
                const pid_t again = StartShown("Unsaved Work Kept");
                EXPECT_GT(again, 0) << "not listed again";
                if (again > 0)
                    Crash(again);
            }
            EXPECT_TRUE(std::filesystem::is_empty(Projects));
            break;
        }
        if (std::find(Started.begin(), Started.end(), next) != Started.end())
            Crash(next);
        std::error_code error;
        std::filesystem::remove_all(recovery, error);
        for (const auto& entry : std::filesystem::directory_iterator(Projects, error))
            std::filesystem::remove_all(entry.path(), error);
    }
}

// Neither recovery folder can be written (a file stands at each name): the
// signal's end says on the terminal which project's work could not be kept,
// and the next start says it once, when and why.
TEST_F(TProgramOnXTest, UnsavedWorkThatCannotBeKeptIsSaidAtOnceAndAtTheNextStart)
{
    for (const char* place : {"home/.local/share/korvex/recovery", "home/.local/state/korvex/recovery"}) {
        std::filesystem::create_directories(std::filesystem::path(Path(place)).parent_path());
        WriteText(Path(place), "a file where the folder would be");
    }
    const pid_t pid = StartShown();
    ASSERT_GT(pid, 0) << FileText(Path("output-0.txt"));
    ASSERT_TRUE(PressKeysOnScreen({XK_Control_L, XK_j}));
    ASSERT_TRUE(FocusWindow(pid, "New Console Application"));
    TypeOnScreen("lost");
    PressKeyOnScreen(XK_Return);
    ASSERT_TRUE(FocusWindow(pid, "Korvex: lost"));
    ASSERT_TRUE(Terminate(pid));
    const std::string said = FileText(Path("output-0.txt"));
    EXPECT_NE(said.find("the unsaved changes of the new project lost could not be kept"), std::string::npos) << said;

    const pid_t next = StartShown("Korvex");
    ASSERT_GT(next, 0) << "the lost work was not said";
    PressKeyOnScreen(XK_Return);
    EXPECT_TRUE(FocusWindow(next, NoProjectTitle));
    ASSERT_TRUE(Terminate(next));
    // Said once.
    const pid_t last = StartShown();
    ASSERT_GT(last, 0);
    EXPECT_EQ(ShownWindowTitled(last, "Korvex"), 0u);
}

// Two programs, the second started before the first saves a new project:
// whichever ends first, the other still running or not, the stored list
// keeps the project; a later save's project goes on top of it.
TEST_F(TProgramOnXTest, ClosingOneProgramKeepsWhatAnotherPutOnRecentFiles)
{
    for (const bool secondClosesFirst : {true, false}) {
        SCOPED_TRACE(secondClosesFirst ? "the second program ends first" : "the first program ends first");
        const std::string name = secondClosesFirst ? "alpha" : "beta";
        const pid_t second = StartShown();
        ASSERT_GT(second, 0);
        const pid_t first = StartShown();
        ASSERT_GT(first, 0);
        ASSERT_TRUE(SaveNewProject(first, name));
        const std::string saved = Projects + "/" + name + "/" + name + ".mpj";
        ASSERT_FALSE(StoredRecentFiles().empty());
        EXPECT_EQ(StoredRecentFiles()[0], saved);
        ASSERT_TRUE(Terminate(secondClosesFirst ? second : first));
        ASSERT_FALSE(StoredRecentFiles().empty());
        EXPECT_EQ(StoredRecentFiles()[0], saved) << "the other program still running";
        ASSERT_TRUE(Terminate(secondClosesFirst ? first : second));
        ASSERT_FALSE(StoredRecentFiles().empty());
        EXPECT_EQ(StoredRecentFiles()[0], saved);
    }
    const std::vector<std::string> both = {Projects + "/beta/beta.mpj", Projects + "/alpha/alpha.mpj"};
    EXPECT_EQ(StoredRecentFiles(), both);
}
