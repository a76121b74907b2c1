// The redistributable JAR: the manifest's class path from the "Redist"
// folder, the jar tool's words, the archive the JDK's tool makes from a
// compiled program (one manifest, everything at its root, runnable with
// "java -jar"), and the failures that leave no archive behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "javatools/vdredist.h"
#include "javatoolstest.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/win/fixedpath.h"
#include "tests/classoutputfolder.h"

namespace fs = std::filesystem;

namespace {

class TProjectProvider : public TMainWindowProvider {
public:
    TMosApplication* Project = nullptr;
    TMosApplication* GetCurrentApp() override { return Project; }
};

// "Hello": its main unit and the constants unit every project has, a
// second unit "Circle" when asked; saved in a folder with a blank.
std::unique_ptr<TMosApplication> MakeProject(const std::string& folder, bool withCircle)
{
    auto project = std::make_unique<TMosApplication>();
    project->SetTitle("Hello");
    project->SetKind(akConsoleApplication);
    TMosProcedure* run = nullptr;
    project->CreateMainUnit("Hello", run);
    if (withCircle)
        project->CreateUnit("Circle", true);
    project->SetProjectPath(folder + "/Hello.mpj");
    return project;
}

// Hello prints a line itself and one from an anonymous class; the
// constants interface and Circle are classes of their own.
void CompileProgram(const std::string& folder)
{
    WriteFiles(folder, {{"Hello.java", "public class Hello implements Hello_Constants {\n"
                                       "  public static void main(String[] args) {\n"
                                       "    System.out.println(\"main\");\n"
                                       "    new Runnable() { public void run() { System.out.println(\"inner\"); } }.run();\n"
                                       "  }\n}\n"},
                        {"Hello_Constants.java", "public interface Hello_Constants {}\n"},
                        {"Circle.java", "public class Circle {}\n"},
                        {"Hello.res", ""}});
    const TProcessResult compiled = RunProgram({JdkTool("javac"), "-d", folder, folder + "/Hello.java",
                                                folder + "/Hello_Constants.java", folder + "/Circle.java"});
    ASSERT_EQ(compiled.ExitCode, 0) << compiled.Output;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

class Redist : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(MachineEnv(), nullptr);
        Installation = MakeInstallation(false);
        fs::create_directories(Installation + "/Redist");
        InstallationEnv = std::make_unique<TScopedEnv>("KORVEX_INSTALL_DIR", Installation);
        Folder = MakeScratchFolder("my project");
        SetMainWindowProvider(&Provider);
    }
    void TearDown() override
    {
        SetMainWindowProvider(nullptr);
        InstallationEnv.reset();
    }
    void Open(bool withCircle)
    {
        Project = MakeProject(Folder, withCircle);
        Provider.Project = Project.get();
    }

    std::string Installation;
    std::unique_ptr<TScopedEnv> InstallationEnv;
    std::string Folder;
    TProjectProvider Provider;
    std::unique_ptr<TMosApplication> Project;
};

} // namespace

TEST_F(Redist, TheClassPathListsTheRedistArchivesAsRelativeUrls)
{
    EXPECT_EQ(RedistClassPath(), "") << "an empty folder";
    WriteFiles(Installation + "/Redist", {{"a.jar", ""}, {"b.JAR", ""}, {"c d.jar", ""}, {"notes.txt", ""}});
    fs::create_directories(Installation + "/Redist/folder.jar");
    std::istringstream words(RedistClassPath());
    std::vector<std::string> names;
    for (std::string word; words >> word;)
        names.push_back(word);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jar", "b.JAR", "c%20d.jar"}));
    EXPECT_EQ(RedistClassPath().front(), ' ');

    fs::remove_all(Installation + "/Redist");
    EXPECT_EQ(RedistClassPath(), "") << "no folder";
}

TEST_F(Redist, TheToolGetsTheManifestAndEveryFileAfterTheProjectFolder)
{
    CompileProgram(Folder);
    const std::string target = Folder + "/out/Hello.jar";
    const std::string manifest = MapFixedLocation("C:\\meta-inf") + "/Manifest.mf";
    const std::string f = Folder + "/";
    Open(false);
    {
        VDRedist redist(nullptr, target);
        EXPECT_EQ(redist.GetCommandWords(),
                  (std::vector<std::string>{"-cfm", target, manifest, "-C", f, "Hello.res", "-C", f,
                                            "Hello_Constants.class", "-C", f, "Hello.class", "-C", f,
                                            "Hello$1.class"}));
        EXPECT_EQ(redist.GetManifestLines().GetText(), "Main-Class: Hello\r\n") << "completed by Build";
    }
    Open(true);
    VDRedist redist(nullptr, target);
    EXPECT_EQ(redist.GetCommandWords(),
              (std::vector<std::string>{"-cfm", target, manifest, "-C", f, "Hello.res", "-C", f,
                                        "Hello_Constants.class", "-C", f, "Hello.class", "-C", f, "Hello$1.class",
                                        "-C", f, "Circle.class"}));
}

TEST_F(Redist, BuildMakesOneRunnableArchiveAndDropsTheManifestFile)
{
    CompileProgram(Folder);
    WriteFiles(Installation + "/Redist", {{"support.jar", ""}});
    Open(true);
    const std::string target = MakeScratchFolder("out put") + "/Hello.jar";
    const std::string manifest = MapFixedLocation("C:\\meta-inf") + "/Manifest.mf";
    {
        VDRedist redist(nullptr, target);
        redist.Build();
        EXPECT_EQ(Lines(ReadWholeFile(manifest)),
                  (std::vector<std::string>{"Main-Class: Hello", "Class-Path: support.jar"}));
        EXPECT_NE(ReadWholeFile(manifest).find("\r\n"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(manifest));
    EXPECT_TRUE(fs::is_directory(MapFixedLocation("C:\\meta-inf")));

    EXPECT_EQ(JarListing(target), (std::vector<std::string>{"Circle.class", "Hello$1.class", "Hello.class", "Hello.res",
                                                 "Hello_Constants.class", "META-INF/", "META-INF/MANIFEST.MF"}));
    const std::string unpacked = MakeScratchFolder("unpacked");
    RunProgram({"/bin/sh", "-c", "cd \"$0\" && \"$1\" xf \"$2\" META-INF/MANIFEST.MF", unpacked, JdkTool("jar"), target});
    const std::string written = ReadWholeFile(unpacked + "/META-INF/MANIFEST.MF");
    EXPECT_NE(written.find("Main-Class: Hello"), std::string::npos) << written;
    EXPECT_NE(written.find("Class-Path: support.jar"), std::string::npos) << written;

    const TProcessResult run = RunProgram({JdkTool("java"), "-jar", target});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output, "main\ninner\n");
}

TEST_F(Redist, AMissingClassOrAnUnwritableTargetRaisesAndLeavesNoArchive)
{
    CompileProgram(Folder);
    fs::remove(Folder + "/Circle.class");
    Open(true);
    const std::string target = MakeScratchFolder("out") + "/Hello.jar";
    WriteWholeFile(target, "an earlier archive");
    std::string said = Raised([&] {
        VDRedist redist(nullptr, target);
        redist.Build();
    });
    EXPECT_NE(said.find("lacks Circle.class."), std::string::npos) << said;
    EXPECT_EQ(ReadWholeFile(target), "an earlier archive") << "refused before the tool ran";

    fs::remove(Folder + "/Hello.class");
    fs::remove(Folder + "/Hello.res");
    said = Raised([&] {
        VDRedist redist(nullptr, target);
        redist.Build();
    });
    EXPECT_NE(said.find("lacks Hello.res, Hello.class, Circle.class."), std::string::npos) << said;

    CompileProgram(Folder);
    const std::string nowhere = Folder + "/no such folder/Hello.jar";
    said = Raised([&] {
        VDRedist redist(nullptr, nowhere);
        redist.Build();
    });
    EXPECT_NE(said.find(nowhere), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(nowhere));

    // The same program with nothing in "Redist" is packed and runs.
    VDRedist redist(nullptr, target);
    redist.Build();
    EXPECT_EQ(redist.GetManifestLines().Get(1), "Class-Path: ") << "the manifest reader needs the blank";
    const TProcessResult run = RunProgram({JdkTool("java"), "-jar", target});
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
}

// With a class output folder set, the classes come from there and the
// resource file from the project folder; what is missing is named with the
// folder it was looked for in.
TEST_F(Redist, TheClassesComeFromTheClassOutputFolder)
{
    const std::string classes = MakeScratchFolder("class output");
    CompileProgram(classes);
    fs::rename(classes + "/Hello.res", Folder + "/Hello.res");
    const TClassOutputFolder keep(classes);
    Open(true);
    const std::string target = MakeScratchFolder("out") + "/Hello.jar";
    std::string said = Raised([&] {
        VDRedist redist(nullptr, target);
        redist.Build();
    });
    const TProcessResult run = RunProgram({JdkTool("java"), "-jar", target});

    fs::remove(classes + "/Circle.class");
    fs::remove(Folder + "/Hello.res");
    const std::string missing = Raised([&] {
        VDRedist redist(nullptr, target);
        redist.Build();
    });
    EXPECT_EQ(said, "") << said;
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(run.Output, "main\ninner\n");
    EXPECT_NE(missing.find(Folder + "/ lacks Hello.res; " + classes + "/ lacks Circle.class."), std::string::npos)
        << missing;
}
