// The in-process debugger on the real embedded machine: VDTTY starts the
// generated, compiled console program over the JDK's debugger interface and
// its native library reports the program's events to the test's "TfrmMain"
// window, which hands them back as the main window does.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

#include "debuggerfixture.h"
#include "javatools/jniframe.h"
#include "model/symbol.h"
#include "model/vdoptions.h"
#include "platform/rtl/exception.h"
#include "tests/childchecks.h"
#include "tests/classoutputfolder.h"

namespace {

// The processes whose command line (words joined by blanks) holds both
// texts: what a run left.
std::vector<pid_t> ProcessesWith(const std::string& text, const std::string& other)
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
        std::string line((std::istreambuf_iterator<char>(file)), {});
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line.find(text) != std::string::npos && line.find(other) != std::string::npos)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

// The debugged java processes of the project in the folder.
std::vector<pid_t> ProgramsIn(const std::string& folder) { return ProcessesWith("jdwp", folder); }

class InProcessTest : public DebuggerTest {
protected:
    void SetUp() override
    {
        DebuggerTest::SetUp();
        Items = std::make_unique<Menu>();
    }
    void TearDown() override
    {
        Project->SetCodeDebug(nullptr);
        DebuggerTest::TearDown();
    }
    // The debugger as the factory makes it for an old machine, as the
    // project's: the element and chart peers reach it through the project.
    VDJavaDebug* Make(int kind = akConsoleApplication, const std::string& target = "Hello")
    {
        Project->SetCodeDebug(std::make_unique<VDJavaDebug>(target, kind, &Items->Group, Project.get()));
        return dynamic_cast<VDJavaDebug*>(Project->GetCodeDebug());
    }
    // A unit Counter whose public field "ready" (caption "Is Ready") starts
    // true, and Hello's member "counter" made as a new Counter.
    void AddCounter()
    {
        TMosUnit* counter = Project->CreateUnit("Counter", false);
        ASSERT_NE(counter, nullptr);
        auto ready = std::make_unique<TSymbol>("ready", true, false, false, scPublic, "Boolean", tcBoolean, "Is Ready");
        ready->GetValueStream()->WriteBytes("true");
        ASSERT_TRUE(counter->GetSymbols()->AddSymbol(ready));
        auto member = std::make_unique<TSymbol>("counter", true, false, false, scPublic, "Counter", tcClass,
                                                "Counter Object");
        const std::string made = "()";
        const std::int32_t length = static_cast<std::int32_t>(made.size());
        member->GetValueStream()->WriteBuffer(&length, 4);
        member->GetValueStream()->WriteBytes(made);
        TSymbol* added = member.get();
        ASSERT_TRUE(Main->GetSymbols()->AddSymbol(member));
        References["counter"] = added->GetReference();
        const auto* info = Registry->FindClass("Counter");
        ASSERT_NE(info, nullptr) << "the project registers its classes";
        References["ready"] = "@" + std::to_string(info->GetMembers()->GetIdByName("ready"));
    }
    // Waits for the next stop that shows an element.
    ::testing::AssertionResult WaitForHalt()
    {
        const int before = Halts();
        return WaitFor("the program's next halt", [&] { return Halts() > before; });
    }
    int Halts() const
    {
        int count = 0;
        for (int i = 0; i < Messages.GetCount(); ++i)
            count += Messages[i] == "Breakpoint reached" ? 1 : 0;
        return count;
    }
    ::testing::AssertionResult WaitForEnd()
    {
        const int before = Ends;
        return WaitFor("the program's end", [&] { return Ends > before; });
    }

    std::unique_ptr<Menu> Items; // made once the application exists
};

TEST_F(InProcessTest, TheEmbeddedMachineResolvesTheDebuggerInterface)
{
    JNIEnv* env = GetJavaVM()->GetEnv();
    ASSERT_NE(env, nullptr);
    const TJniLocalFrame frame(env);
    EXPECT_NE(env->FindClass("com/sun/jdi/Bootstrap"), nullptr);
    EXPECT_FALSE(ClearJavaException(env));
}

// The class output folder first, so that no class an earlier build left
// elsewhere shadows the one just built; the project folder, where the
// program runs, last.
TEST_F(InProcessTest, TheClassPathIsTheClassOutputFolderFirstAndTheProjectFolderLast)
{
    VDJavaDebug* debugger = nullptr;
    {
        const TClassOutputFolder classes(Path("classes out"));
        debugger = Make();
    }
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(debugger->GetClassPath(), Path("classes out") + "/:" + MachineClassPath() + ":" + Folder);
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_FALSE(debugger->IsStarted());
}

TEST_F(InProcessTest, AConsoleProgramStopsIsWatchedSteppedTracedResetAndEnds)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(AddCounter());
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    Watches = std::make_unique<TWatchListFrm>(nullptr, Project.get());
    SetWatchListFrm(Watches.get());
    VDJavaDebug* debugger = Make();
    ASSERT_NE(debugger, nullptr);

    // Set before the start: applied when 6025 arrives.
    PeerOf(InLoop)->SetBreakpoint();
    debugger->Run();
    EXPECT_EQ(Items->State(), Going);
    ASSERT_TRUE(WaitForHalt()) << Messages.GetText();
    EXPECT_EQ(Starts, 1);
    EXPECT_TRUE(debugger->IsStarted());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), PeerOf(InLoop));
    EXPECT_EQ(Items->State(), Halted);
    ASSERT_EQ(Messages.GetCount(), 1);
    EXPECT_EQ(Messages[0], "Breakpoint reached");

    AddWatch("{i}", Run_->GetLocals());
    AddWatch("{total}[{i}]", Run_->GetLocals());
    AddWatch("{counter}.{ready}", Run_->GetLocals());
    AddWatch("{total}[7]", Run_->GetLocals());
    EXPECT_EQ(WatchLine(0), "{i}: 0");
    EXPECT_EQ(WatchLine(1), "{total}[{i}]: 0");
    EXPECT_EQ(WatchLine(2), "{counter}.{ready}: true") << "the field carries the symbol's name, not its caption";
    EXPECT_EQ(WatchLine(3), "{total}[7]: ???") << "out of bounds";

    // Step Over: the loop's head comes next.
    debugger->StepOver();
    ASSERT_TRUE(WaitForHalt());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Loop));
    debugger->StepOver();
    ASSERT_TRUE(WaitForHalt());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_EQ(WatchLine(0), "{i}: 1");
    EXPECT_EQ(WatchLine(1), "{total}[{i}]: 0");

    // Set while stopped: sent at once.
    PeerOf(InLoop)->ClearBreakpoint();
    PeerOf(Call)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForHalt());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(Call));
    EXPECT_EQ(WatchLine(0), "{i}: 3");
    AddWatch("{total}[2]", Run_->GetLocals());
    EXPECT_EQ(WatchLine(4), "{total}[2]: 4");

    // Trace Into: method-entry breakpoints on every procedure, and the
    // called procedure's entry stops at its element.
    debugger->TraceInto();
    EXPECT_TRUE(debugger->ProcedureBreakpointsSet());
    ASSERT_TRUE(WaitForHalt());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InSquare));
    // Run clears them: the program goes to its end through 6026.
    debugger->Run();
    EXPECT_FALSE(debugger->ProcedureBreakpointsSet());
    ASSERT_TRUE(WaitForEnd()) << Messages.GetText();
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_FALSE(debugger->IsStarted());
    EXPECT_EQ(debugger->GetCurrentElement(), nullptr);

    // A second run, reset while stopped: the program is ended at once.
    PeerOf(Call)->ClearBreakpoint();
    PeerOf(First)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForHalt());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(First));
    ASSERT_EQ(ProgramsIn(Folder).size(), 1u);
    const int ends = Ends;
    debugger->ProgramReset();
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_TRUE(ProgramsIn(Folder).empty()) << "ended and reaped";
    HandleEventsFor(500);
    EXPECT_EQ(Ends, ends) << "nothing of the closed run reaches the window";
}

// A stop the program makes outside the project: the debugger lets it run on
// with method-entry breakpoints on every procedure.
TEST_F(InProcessTest, AStopOutsideTheProjectWaitsWithMethodBreakpointsAndRunsOn)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    VDJavaDebug* debugger = Make();
    ASSERT_NE(debugger, nullptr);
    PeerOf(First)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForHalt()) << Messages.GetText();
    ASSERT_EQ(debugger->GetCurrentElement(), PeerOf(First));

    TDebugMessage report;
    const std::string library = "java.lang.String";
    report.WParam = reinterpret_cast<unsigned long>(library.c_str());
    report.LParam = 1;
    debugger->BreakpointReached(report, &Messages);
    EXPECT_EQ(Messages.GetText().find("Program waiting"), Messages.GetText().rfind("Program waiting"));
    EXPECT_EQ(Messages[Messages.GetCount() - 1], "Program waiting");
    EXPECT_EQ(debugger->GetCurrentElement(), nullptr);
    EXPECT_TRUE(debugger->ProcedureBreakpointsSet());
    // Running on, the program enters Square: its entry stops (the lines
    // before its first element are stepped over).
    ASSERT_TRUE(WaitFor("a stop at an element", [&] { return debugger->GetCurrentElement() != nullptr; })) << Messages.GetText();
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InSquare));
    debugger->ProgramReset();
}

// A watch needs a stopped program; an unknown variable gives "???".
TEST_F(InProcessTest, WatchesWithoutAStoppedProgramOrOnUnknownNamesShowNoValue)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    VDJavaDebug* debugger = Make();
    ASSERT_NE(debugger, nullptr);
    std::unique_ptr<P_Token> i = P_SimpleExpression::Parse(T("{i}"));
    std::string value;
    debugger->Evaluate(i.get(), Run_->GetLocals(), Main->GetSymbols(), value);
    EXPECT_EQ(value, "???") << "idle";

    PeerOf(InLoop)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForHalt()) << Messages.GetText();
    debugger->Evaluate(i.get(), Run_->GetLocals(), Main->GetSymbols(), value);
    EXPECT_EQ(value, "0");
    // Square's parameter is no variable of Run's frame.
    std::unique_ptr<P_Token> n = P_SimpleExpression::Parse(T("{n}"));
    debugger->Evaluate(n.get(), Square->GetLocals(), Main->GetSymbols(), value);
    EXPECT_EQ(value, "???");
    debugger->GetVarValue("i", value);
    EXPECT_EQ(value, "0");
    int length = -1;
    debugger->GetArrayLength("total", length);
    EXPECT_EQ(length, 0) << "a field, not a variable of the frame";
    debugger->GetVarValue("nothing", value);
    EXPECT_EQ(value, "???");

    // Running: nothing to evaluate on.
    PeerOf(InLoop)->ClearBreakpoint();
    PeerOf(Last)->SetBreakpoint();
    debugger->Run();
    debugger->Evaluate(i.get(), Run_->GetLocals(), Main->GetSymbols(), value);
    EXPECT_TRUE(value == "???" || value == "3") << value; // the program may already stand at Last
    ASSERT_TRUE(WaitForHalt());
    debugger->ProgramReset();
}

TEST_F(InProcessTest, AMainClassThatDoesNotExistEndsTheRun)
{
    Project->SetCodeDebug(std::make_unique<VDJavaDebug>("NoSuchClass", akConsoleApplication, &Items->Group,
                                                        Project.get()));
    auto* debugger = dynamic_cast<VDJavaDebug*>(Project->GetCodeDebug());
    debugger->Run();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_FALSE(debugger->IsStarted());
    EXPECT_TRUE(ProgramsIn(Folder).empty());
}

// The terminal that should run the program never starts it: after the
// connection's wait it is ended, and the run with it.
TEST_F(InProcessTest, AProgramThatNeverConnectsIsEndedAfterTheWait)
{
    const std::string bin = Path("bin");
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xterm") << "#!/bin/sh\nexec sleep 61\n";
    std::filesystem::permissions(bin + "/xterm", std::filesystem::perms::owner_all);
    ::setenv("DISPLAY", ":86", 1);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    VDJavaDebug* debugger = Make();
    ASSERT_NE(debugger, nullptr);
    debugger->Run();
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("DISPLAY");
    EXPECT_EQ(Items->State(), Going);
    ASSERT_TRUE(WaitFor("the program's end", [&] { return Ends > 0; }));
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_EQ(Starts, 0);
    EXPECT_TRUE(ProcessesWith("sleep 61", "").empty()) << "ended and reaped";
}

TEST_F(InProcessTest, ARebuildWhileStoppedEndsTheRunFirst)
{
    MakeProgram();
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    CreateCodeDebug(Project.get(), "Hello", &Items->Group, "1.2.2", &Messages);
    auto* debugger = dynamic_cast<VDJavaDebug*>(Project->GetCodeDebug());
    ASSERT_NE(debugger, nullptr);
    PeerOf(First)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitForHalt()) << Messages.GetText();

    EndDebugRun(Project.get());
    EXPECT_FALSE(debugger->IsStarted());
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_TRUE(ProgramsIn(Folder).empty());
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    CreateCodeDebug(Project.get(), "Hello", &Items->Group, "1.2.2", &Messages);
    const int stops = Stops;
    HandleEventsFor(500);
    EXPECT_EQ(Stops, stops);
    EXPECT_EQ(Ends, 0) << "no event of the ended run reaches the new debugger";
    EXPECT_EQ(Items->State(), Idle);
}

// ---- a VDTTY or a library that is missing, each in a process of its own

// An installation with the build tree's JRE whose classes folder holds the
// one class made from the source (none: the real VardaneTools.jar, and no
// lib/ beside it); the child's machine is made from it.
std::string InstallationWith(const std::string& root, const std::string& className, const std::string& source,
                             bool withJre = true)
{
    const std::string classes = root + "/classes";
    std::filesystem::create_directories(classes);
    if (withJre)
        std::filesystem::create_directory_symlink(TestInstallationPath() + "/JRE", root + "/JRE");
    if (source.empty()) {
        std::filesystem::copy_file(TestInstallationPath() + "/classes/VardaneTools.jar", classes + "/VardaneTools.jar");
        return root;
    }
    const std::string file = root + "/src/vardane/tools/" + className + ".java";
    std::filesystem::create_directories(root + "/src/vardane/tools");
    std::ofstream(file) << source;
    const std::string jdk = TestInstallationPath() + "/JRE/bin/";
    RunCommand(jdk + "javac -d " + root + "/out " + file);
    RunCommand(jdk + "jar --create --file " + classes + "/VardaneTools.jar -C " + root + "/out .");
    return root;
}

void StartMachineOf(const std::string& installation)
{
    ::setenv("KORVEX_INSTALL_DIR", installation.c_str(), 1);
    GetOptions()->InstallationPath = installation;
    GetJavaVM();
}

class MissingPieceTest : public RegistryTest {
protected:
    void SetUp() override
    {
        App();
        RegistryTest::SetUp();
        OpenRegistry();
    }
};

// A VDTTY with its constructor alone: every call names its method.
TEST_F(MissingPieceTest, EachMissingMethodIsNamedAtItsCall)
{
    const std::string root = Path("stub");
    const auto scenario = [&] {
        TChildFailures check;
        StartMachineOf(InstallationWith(root, "VDTTY", "package vardane.tools;\n"
                                              "public class VDTTY {\n"
                                              "    public static boolean loadLibrarySuccess() { return true; }\n"
                                              "    public VDTTY(String c, String p, boolean n) {}\n"
                                              "}\n"));
        Menu menu;
        TMosApplication project;
        project.SetProjectPath(root + "/Hello.kxp");
        auto debugger = std::make_unique<VDJavaDebug>("Hello", akConsoleApplication, &menu.Group, &project);
        const auto raised = [&](const std::function<void()>& call) {
            menu.Group.EnableRun(true);
            try {
                call();
            } catch (const Exception& e) {
                return std::string(e.what());
            }
            return std::string("(nothing)");
        };
        const std::string missing = "Unable to load vardane.tools.VDTTY.";
        check.Equal(raised([&] { debugger->Run(); }), missing + "cont()", "Run");
        check.Equal(raised([&] { debugger->ProgramReset(); }), missing + "close()", "Program Reset");
        std::string value;
        check.Equal(raised([&] { debugger->Evaluate(nullptr, nullptr, nullptr, value); }), missing + "clearStack()",
                    "Evaluate");
        check.Equal(raised([&] { debugger->GetVarValue("i", value); }), missing + "getVarValue(String)", "slot 14");
        int length = 0;
        check.Equal(raised([&] { debugger->GetArrayLength("a", length); }), missing + "getArrayLength(String)",
                    "slot 15");
        check.Equal(raised([&] { debugger->GetArrayValue("a", 1, value); }), missing + "getArrayValue(String, int)",
                    "slot 16");
        // The destructor's close raises nothing.
        debugger.reset();
        check.Exit();
    };
    RUN_IN_OWN_PROCESS(scenario);
}

// A VDTTY whose methods throw: each call gives its default result and the
// exception is cleared, so the next call works.
TEST_F(MissingPieceTest, AJavaExceptionInsideVdttyGivesTheDefaultResult)
{
    const std::string root = Path("throwing");
    const auto scenario = [&] {
        TChildFailures check;
        StartMachineOf(InstallationWith(root, "VDTTY",
                                        "package vardane.tools;\n"
                                        "public class VDTTY {\n"
                                        "    public static boolean loadLibrarySuccess() { return true; }\n"
                                        "    public VDTTY(String c, String p, boolean n) {}\n"
                                        "    public void clearStack() {}\n"
                                        "    public void close() { throw new IllegalStateException(); }\n"
                                        "    public String getVarValue(String n) { throw new IllegalStateException(); }\n"
                                        "    public int getArrayLength(String n) { throw new IllegalStateException(); }\n"
                                        "    public String getArrayValue(String n, int i) { return n + i; }\n"
                                        "}\n"));
        Menu menu;
        TMosApplication project;
        project.SetProjectPath(root + "/Hello.kxp");
        VDJavaDebug debugger("Hello", akConsoleApplication, &menu.Group, &project);
        std::string value = "before";
        debugger.GetVarValue("i", value);
        check.Equal(value, std::string(), "a text");
        int length = 5;
        debugger.GetArrayLength("a", length);
        check.Equal(length, 0, "a number");
        debugger.GetArrayValue("a", 3, value);
        check.Equal(value, std::string("a3"), "the call after them");
        debugger.ProgramReset();
        check.True(menu.State() == Idle, "idle after a reset whose close threw");
        check.Exit();
    };
    RUN_IN_OWN_PROCESS(scenario);
}

TEST_F(MissingPieceTest, EachMissingPieceOfTheConstructionIsNamed)
{
    struct TCase {
        const char* ClassName;
        const char* Source; // empty: the real VardaneTools.jar without lib/
        bool WithJre;
        const char* Text;
    };
    const std::vector<TCase> cases = {
        {"VDTTY", "", false, "Unable to load JVM"},
        {"VDTTY", "", true, "Unable to load VDJavaNativeDebug native library"},
        {"Other", "package vardane.tools;\npublic class Other {}\n", true, "Unable to load vardane.tools.VDTTY"},
        {"VDTTY", "package vardane.tools;\npublic class VDTTY {}\n", true,
         "Unable to load vardane.tools.loadLibrarySuccess()"},
        {"VDTTY",
         "package vardane.tools;\npublic class VDTTY {\n"
         "    public static boolean loadLibrarySuccess() { return true; }\n}\n",
         true, "Unable to load vardane.tools.VDTTY.<init>()"},
        {"VDTTY",
         "package vardane.tools;\npublic class VDTTY {\n"
         "    public static boolean loadLibrarySuccess() { return true; }\n"
         "    public VDTTY(String c, String p, boolean n) { throw new IllegalStateException(); }\n}\n",
         true, "Unable to create vardane.tools.VDTTY"},
    };
    int n = 0;
    for (const TCase& c : cases) {
        const std::string root = Path("case" + std::to_string(n++));
        const auto scenario = [&] {
            TChildFailures check;
            StartMachineOf(InstallationWith(root, c.ClassName, c.Source, c.WithJre));
            Menu menu;
            std::string text = "(nothing)";
            try {
                VDJavaDebug debugger("Hello", akConsoleApplication, &menu.Group, nullptr);
            } catch (const Exception& e) {
                text = e.what();
            }
            check.Equal(text, std::string(c.Text), c.Text);
            check.Exit();
        };
        RUN_IN_OWN_PROCESS(scenario);
    }
}

} // namespace
