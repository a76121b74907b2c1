// Adding class files and importing component packages built with the real
// zip component and engines.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/zipmstr.h"
#include "model/blackboxmanager.h"
#include "modeltest.h"
#include "platform/rtl/stringlist.h"
#include "registrytest.h"

namespace {

class PackageTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
        ASSERT_NE(build, nullptr) << "KORVEX_TEST_BUILD_DIR must name the build tree";
        OpenRegistry();
        SetEnv("KORVEX_INSTALL_DIR", std::string(build) + "/korvex"); // the zip engines
        Staging = Path("staging");
        Out = Path("out");
        std::filesystem::create_directories(Staging);
        std::filesystem::create_directories(Out);
    }

    // A ZIP archive of the staged files (names relative to the staging
    // folder), placed as out/<name>.
    std::string Package(const std::string& name, const std::vector<std::string>& members)
    {
        const auto cwd = std::filesystem::current_path();
        std::filesystem::current_path(Staging);
        TZipMaster zip(nullptr);
        zip.SetZipFilename(Out + "/build.zip");
        TStringList fileSpecs;
        for (const std::string& m : members)
            fileSpecs.Add(m);
        zip.SetFSpecArgs(fileSpecs);
        zip.SetAddOptions(AddOpts{AddDirNames});
        zip.Add();
        std::filesystem::current_path(cwd);
        std::filesystem::rename(Out + "/build.zip", Out + "/" + name);
        return Out + "/" + name;
    }
    void StageClass(const std::string& file, const std::string& name, const std::string& className)
    {
        std::filesystem::create_directories(std::filesystem::path(Staging + "/" + file).parent_path());
        MakeUnit(name, className)->SaveToFile(Staging + "/" + file);
    }
    void StageDescriptor(const std::string& name)
    {
        WriteWhole(Staging + "/" + name, Bytes().Str("Demo components").Str("1.0").Data);
    }

    std::string Staging;
    std::string Out;
};

TEST_F(PackageTest, ImportRegistersTheClassesOfThePackage)
{
    StageDescriptor("demo.pkg");
    StageClass("acme/tools/Saw.cls", "Saw", "acme.tools.Saw");
    StageClass("acme/Drill.cls", "Drill", "acme.Drill");
    StageClass("acme/Upper.CLS", "Upper", "acme.Upper");
    WriteWhole(Staging + "/readme.txt", "not a class");
    const std::string pkg =
        Package("demo.pkg", {"demo.pkg", "acme/tools/Saw.cls", "acme/Drill.cls", "acme/Upper.CLS", "readme.txt"});
    const auto cwd = std::filesystem::current_path();
    ASSERT_TRUE(Registry->ImportPackage(pkg));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    ASSERT_NE(Registry->FindClass("acme.tools.Saw"), nullptr);
    EXPECT_EQ(Registry->FindClass("acme.tools.Saw")->GetMethods().size(), 1u);
    EXPECT_NE(Registry->FindClass("acme.Drill"), nullptr);
    EXPECT_EQ(Registry->FindClass("acme.Upper"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Classes + "/acme/tools/Saw.cls"));
    EXPECT_TRUE(std::filesystem::exists(pkg));
    EXPECT_FALSE(std::filesystem::exists(Out + "/demo.zip"));
    // The import marked the package changed: its index is written and read back.
    CloseRegistry();
    OpenRegistry();
    EXPECT_NE(Registry->FindClass("acme.Drill"), nullptr);
}

TEST_F(PackageTest, PackagesThatCannotBeImportedRegisterNothing)
{
    WriteWhole(Out + "/junk.pkg", "this is no archive at all");
    StageClass("acme/Saw.cls", "Saw", "acme.Saw");
    const std::string noDescriptor = Package("nodesc.pkg", {"acme/Saw.cls"});
    StageDescriptor("broken.pkg");
    WriteWhole(Staging + "/acme/Bad.cls", "MosUnit damaged");
    const std::string broken = Package("broken.pkg", {"broken.pkg", "acme/Saw.cls", "acme/Bad.cls"});
    for (const std::string& pkg : {Out + "/junk.pkg", noDescriptor, broken, Out + "/missing.pkg"}) {
        Boxes.clear();
        EXPECT_FALSE(Registry->ImportPackage(pkg)) << pkg;
        ASSERT_FALSE(Boxes.empty()) << pkg;
        EXPECT_EQ(Boxes.back().Buttons, static_cast<TMsgDlgButtons>(mbAbort));
        EXPECT_EQ(Boxes.back().Text.rfind("The package " + pkg + " cannot be imported: ", 0), 0u) << Boxes.back().Text;
    }
    EXPECT_EQ(Registry->FindClass("acme.Saw"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(broken));
}

TEST_F(PackageTest, AddRegistersExistingFilesAndCountsEveryFile)
{
    const std::vector<std::string> files = {Path("a.cls"), Path("gone.cls"), Path("b.cls")};
    MakeUnit("A", "acme.A")->SaveToFile(files[0]);
    MakeUnit("B", "acme.B")->SaveToFile(files[2]);
    std::vector<int> progress;
    EXPECT_EQ(AddClassFiles(Registry.get(), files, [&](int done) { progress.push_back(done); }), 2);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(Registry->FindClass("acme.A"), nullptr);
    EXPECT_NE(Registry->FindClass("acme.B"), nullptr);
}

} // namespace
