// Compiling in the embedded machine, running the result with the
// installation's java, packing and listing archives through the bridges.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "foundation/ststrl.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/jartool.h"
#include "javatools/vdjavac.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"
#include "tests/classoutputfolder.h"

namespace {

// A main unit as the Java generation writes one, with a second unit of the
// project beside it.
const char* const DemoSource = R"(import java.io.*;

public class Demo
{
  public static int total;

  public static void main(String[] args)
  {
    Demo app = new Demo();
    app.Start();
  }

  public void Start()
  {
    int i;
    for (i = 1; i <= 3; i = i + 1)
    {
      total = total + i;
    }
    System.out.println(Helper.Caption() + total);
  }
}
)";

const char* const HelperSource = R"(public class Helper
{
  public static String Caption()
  {
    return "Total f\u00fcr Demo: ";
  }
}
)";

std::vector<std::string> Lines(const TStrings* list)
{
    std::vector<std::string> lines;
    for (int i = 0; list && i < list->GetCount(); ++i)
        lines.push_back(list->Get(i));
    return lines;
}

class CompileAndJarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EmbeddedMachine();
        const VDOptions& options = *GetOptions();
        KeptTarget.emplace();
        Saved = {options.UseDebugger, options.OptimizationOn, options.ShowCompilerWarnings};
        Project = MakeScratchFolder("project");
        WriteWholeFile(Project + "/Demo.java", DemoSource);
        WriteWholeFile(Project + "/Helper.java", HelperSource);
    }
    void TearDown() override
    {
        VDOptions& options = *GetOptions();
        options.UseDebugger = Saved.UseDebugger;
        options.OptimizationOn = Saved.OptimizationOn;
        options.ShowCompilerWarnings = Saved.ShowCompilerWarnings;
        KeptTarget.reset();
        RemoveJavaServices();
    }

    int Compile(const std::string& source, TStringList& messages)
    {
        return CompileJava(source, AddBackSlashL(Project), &messages);
    }
    std::string Java() const { return BuildInstallation() + "/JRE/bin/java"; }

    std::optional<TClassOutputFolder> KeptTarget;
    struct TSwitches {
        bool UseDebugger, OptimizationOn, ShowCompilerWarnings;
    } Saved{};
    std::string Project;
};

TEST_F(CompileAndJarTest, CompilesRunsPacksAndListsAMainUnit)
{
    const std::string classes = Project + "/classes";
    GetOptions()->TargetDir = classes;
    TStringList messages;
    ASSERT_EQ(Compile(Project + "/Demo.java", messages), 0);
    EXPECT_EQ(messages.GetCount(), 0) << messages.GetText();
    ASSERT_TRUE(std::filesystem::exists(classes + "/Demo.class"));
    ASSERT_TRUE(std::filesystem::exists(classes + "/Helper.class")); // found through the project folder

    const std::string expected = "Total f\xc3\xbcr Demo: 6\n";
    const TProcessResult run = RunProgram({Java(), "-Dfile.encoding=UTF-8", "-cp", classes, "Demo"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, expected);

    const std::string jar = Project + "/Demo.jar";
    EXPECT_TRUE(RunJar("cf  " + jar + "  -C " + classes + " Demo.class   -C " + classes + " Helper.class"));
    VDJarTool tool(nullptr, jar);
    ASSERT_TRUE(tool.IsOpen());
    EXPECT_EQ(Lines(tool.GetEntries().get()),
              (std::vector<std::string>{"META-INF/", "META-INF/MANIFEST.MF", "Demo.class", "Helper.class"}));
    const TProcessResult packed = RunProgram({Java(), "-Dfile.encoding=UTF-8", "-cp", jar, "Demo"});
    EXPECT_EQ(packed.Output, expected);
}

TEST_F(CompileAndJarTest, CompileErrorsComeBackAsMessageLines)
{
    GetOptions()->TargetDir = Project + "/classes";
    WriteWholeFile(Project + "/Broken.java", "public class Broken\n{\n  int x = ;\n}\n");
    TStringList messages;
    ASSERT_EQ(Compile(Project + "/Broken.java", messages), 0);
    ASSERT_GE(messages.GetCount(), 2);
    EXPECT_EQ(messages.Get(0).rfind(Project + "/Broken.java:3: error:", 0), 0u) << messages.GetText();
    EXPECT_EQ(messages.Get(messages.GetCount() - 1), "1 error");
    EXPECT_FALSE(std::filesystem::exists(Project + "/classes/Broken.class"));

    TStringList missing;
    EXPECT_EQ(Compile(Project + "/Missing.java", missing), 0);
    EXPECT_GE(missing.GetCount(), 1);
    EXPECT_NE(missing.GetText().find("Missing.java"), std::string::npos) << missing.GetText();
}

TEST_F(CompileAndJarTest, EverySwitchSettingCompiles)
{
    // -g:none, warnings, and -O that today's compiler no longer knows.
    GetOptions()->TargetDir = Project + "/out";
    GetOptions()->UseDebugger = false;
    GetOptions()->ShowCompilerWarnings = true;
    GetOptions()->OptimizationOn = true;
    TStringList messages;
    EXPECT_EQ(Compile(Project + "/Demo.java", messages), 0);
    EXPECT_EQ(messages.GetCount(), 0) << messages.GetText();
    EXPECT_TRUE(std::filesystem::exists(Project + "/out/Demo.class"));
}

TEST_F(CompileAndJarTest, TheModelsServicesReachTheMachine)
{
    GetOptions()->TargetDir = Project + "/seam";
    TStringList messages;
    EXPECT_EQ(GetJavaServices().CompileJava(Project + "/Demo.java", Project + "/", &messages), 1);
    InstallJavaServices();
    EXPECT_EQ(GetJavaServices().CompileJava(Project + "/Demo.java", Project + "/", &messages), 0);
    EXPECT_TRUE(std::filesystem::exists(Project + "/seam/Demo.class"));
    GetJavaServices().SetSystemProperty("Korvex.res.file", "C:\\Work\\Demo.res");
    EXPECT_EQ(JavaProperty("Korvex.res.file"), "C:/Work/Demo.res");
}

TEST_F(CompileAndJarTest, JarToolMakesListsAndRefusesArchives)
{
    // A missing archive is made empty and opens.
    const std::string fresh = Project + "/fresh.jar";
    VDJarTool tool(nullptr);
    tool.SetJarFile(fresh);
    ASSERT_TRUE(tool.IsOpen());
    const auto first = tool.GetEntries();
    const auto second = tool.GetEntries();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCount(), 0);
    EXPECT_NE(first.get(), second.get());

    // Packed by the jar tool with doubled blanks between the words; a
    // folder entry is listed too.
    std::filesystem::create_directories(Project + "/files/pkg");
    WriteWholeFile(Project + "/files/a.class", "a");
    WriteWholeFile(Project + "/files/pkg/b.txt", "b");
    const std::string packed = Project + "/packed.jar";
    RunJar("cf  " + packed + "  -C  " + Project + "/files  a.class  -C " + Project + "/files pkg");
    tool.SetJarFile(packed);
    ASSERT_TRUE(tool.IsOpen());
    const std::vector<std::string> names{"META-INF/", "META-INF/MANIFEST.MF", "a.class", "pkg/", "pkg/b.txt"};
    EXPECT_EQ(Lines(tool.GetEntries().get()), names);
    EXPECT_EQ(Lines(tool.GetEntries().get()), names);

    // Not an archive: not open, no list.
    WriteWholeFile(Project + "/text.jar", "not a zip");
    tool.SetJarFile(Project + "/text.jar");
    EXPECT_FALSE(tool.IsOpen());
    EXPECT_EQ(tool.GetEntries(), nullptr);

    // A folder that does not exist: the path stays, the error names it.
    const std::string impossible = Project + "/no/such/folder/x.jar";
    try {
        tool.SetJarFile(impossible);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.GetMessage(), "Unable to create " + impossible);
    }
    EXPECT_EQ(tool.GetJarFile(), impossible);
    EXPECT_FALSE(tool.IsOpen());
}

TEST_F(CompileAndJarTest, OwnedToolsGoWithTheirOwner)
{
    TComponent owner(nullptr);
    auto* tool = new VDJarTool(&owner, Project + "/owned.jar");
    EXPECT_TRUE(tool->IsOpen());
    EXPECT_EQ(owner.GetComponentCount(), 1);
}

// A unit of the open project compiles with the units the project holds,
// and never with what a unit no longer in it left in the project folder:
// with its ".java" and ".class" still there, javac does not find it.
TEST_F(CompileAndJarTest, AProjectsUnitCompilesOnlyWithTheUnitsTheProjectHolds)
{
    struct TProjectWindow : TMainWindowProvider {
        TMosApplication* Project = nullptr;
        TMosApplication* GetCurrentApp() override { return Project; }
    } window;
    SetMainWindowProvider(&window);
    struct TRemove {
        ~TRemove() { SetMainWindowProvider(nullptr); }
    } remove;
    GetOptions()->TargetDir = "";
    TMosApplication project;
    project.SetProjectPath(Project + "/Demo.mpj");
    window.Project = &project;
    for (const char* name : {"Demo", "Helper"})
        project.AddUnit(std::make_unique<TMosUnit>(name, name, false, ukFlowchart, "java.lang.Object"));

    TStringList held;
    ASSERT_EQ(Compile(Project + "/Demo.java", held), 0);
    EXPECT_EQ(held.GetCount(), 0) << held.GetText();
    ASSERT_TRUE(std::filesystem::exists(Project + "/Helper.class"));
    EXPECT_EQ(RunProgram({Java(), "-Dfile.encoding=UTF-8", "-cp", Project, "Demo"}).Output,
              "Total f\xc3\xbcr Demo: 6\n");

    TMosUnit* helper = project.FindUnit("Helper");
    helper->SetModified(false); // nothing to save: no question
    ASSERT_TRUE(project.RemoveUnit(helper));
    TStringList gone;
    ASSERT_EQ(Compile(Project + "/Demo.java", gone), 0);
    const std::string text = gone.GetText();
    EXPECT_NE(text.find(Project + "/Demo.java:20: error: cannot find symbol"), std::string::npos) << text;
    EXPECT_NE(text.find("Helper"), std::string::npos) << text;

    // The same unit reached through a link to the project's folder is the
    // same unit: the removed one's files are not found that way either.
    const std::string linked = Project + "-linked";
    std::filesystem::create_directory_symlink(Project, linked);
    TStringList throughLink;
    ASSERT_EQ(Compile(linked + "/Demo.java", throughLink), 0);
    EXPECT_NE(throughLink.GetText().find("cannot find symbol"), std::string::npos) << throughLink.GetText();
}

} // namespace
