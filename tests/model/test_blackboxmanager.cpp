// Adding class files and importing component packages built with the real
// zip component and engines.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include "foundation/zipmstr.h"
#include "model/blackboxmanager.h"
#include "modeltest.h"
#include "platform/rtl/stringlist.h"
#include "registrytest.h"
#include "tests/testdir.h"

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

// A package written member by member, names as given: our own zip engine
// never stores a name that leads outside the folder it extracts to.
std::string RawPackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr) << error;
    if (!archive)
        return path;
    for (const auto& [name, bytes] : members) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

TEST_F(PackageTest, AMemberTheEngineRefusesIsNamedAndNothingOutsideTheClassesIsRegistered)
{
    StageDescriptor("evil.pkg");
    StageClass("acme/Good.cls", "Good", "acme.Good");
    StageClass("Evil.cls", "Evil", "acme.Evil");
    const std::string descriptor = ReadWhole(Staging + "/evil.pkg");
    const std::string good = ReadWhole(Staging + "/acme/Good.cls");
    const std::string evil = ReadWhole(Staging + "/Evil.cls");
    // Class files that happen to lie where the refused names lead.
    std::filesystem::create_directories(Classes + "/../outside");
    WriteWhole(Classes + "/../outside/Evil.cls", evil);
    WriteWhole(Classes + "/Sneaky.cls", evil);
    const struct {
        const char* Member;
    } rows[] = {{"../outside/Evil.cls"}, {"acme/../Sneaky.cls"}, {"..\\outside\\Evil.cls"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Member);
        const std::string pkg = RawPackage(
            Out + "/evil.pkg", {{"evil.pkg", descriptor}, {"acme/Good.cls", good}, {row.Member, evil}});
        Boxes.clear();
        EXPECT_FALSE(Registry->ImportPackage(pkg));
        ASSERT_FALSE(Boxes.empty());
        EXPECT_NE(Boxes.back().Text.find(std::string("\"") + row.Member + "\" was refused"), std::string::npos)
            << Boxes.back().Text;
        EXPECT_EQ(Registry->FindClass("acme.Evil"), nullptr);
        // A package that cannot be imported whole registers nothing.
        EXPECT_EQ(Registry->FindClass("acme.Good"), nullptr);
        EXPECT_TRUE(std::filesystem::exists(pkg));
    }
}

// A link the classes folder already holds is replaced by the member's own
// bytes: the class registered is the package's, never the file the link
// pointed at, which stays as it was.
TEST_F(PackageTest, ALinkInTheClassesFolderIsReplacedByTheMember)
{
    StageDescriptor("demo.pkg");
    StageClass("acme/Saw.cls", "Saw", "acme.Saw");
    const std::string pkg = Package("demo.pkg", {"demo.pkg", "acme/Saw.cls"});
    std::filesystem::create_directories(Path("outside"));
    MakeUnit("Evil", "acme.Evil")->SaveToFile(Path("outside/Evil.cls"));
    const std::string outside = ReadWhole(Path("outside/Evil.cls"));
    std::filesystem::create_directories(Classes + "/acme");
    std::filesystem::create_symlink(Path("outside/Evil.cls"), Classes + "/acme/Saw.cls");
    ASSERT_TRUE(Registry->ImportPackage(pkg)) << (Boxes.empty() ? "" : Boxes.back().Text);
    EXPECT_NE(Registry->FindClass("acme.Saw"), nullptr);
    EXPECT_EQ(Registry->FindClass("acme.Evil"), nullptr);
    EXPECT_FALSE(std::filesystem::is_symlink(Classes + "/acme/Saw.cls"));
    EXPECT_EQ(ReadWhole(Classes + "/acme/Saw.cls"), ReadWhole(Staging + "/acme/Saw.cls"));
    EXPECT_EQ(ReadWhole(Path("outside/Evil.cls")), outside);
}

// Package words name the record and index files and are read back from the
// index: a class whose package words are too long for that is refused with
// the import's error naming its member, and nothing of the package is
// registered; added on its own it is refused without an error escaping.
TEST_F(PackageTest, AClassWithAPackageNameTooLongForAFileIsRefusedAndNothingRegistered)
{
    const std::string rows[] = {std::string(252, 'r') + ".Long", std::string(300, 'r') + ".Long",
                                "acme." + std::string(260, 'm') + ".Long", "acme." + std::string(252, 'L')};
    for (const std::string& className : rows) {
        SCOPED_TRACE(className.size());
        std::filesystem::remove_all(Staging);
        std::filesystem::create_directories(Staging);
        StageDescriptor("long.pkg");
        StageClass("acme/Good.cls", "Good", "acme.Good");
        StageClass("Long.cls", className.substr(className.rfind('.') + 1), className);
        const std::string pkg = Package("long.pkg", {"long.pkg", "acme/Good.cls", "Long.cls"});
        Boxes.clear();
        EXPECT_FALSE(Registry->ImportPackage(pkg));
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes.back().Text.rfind("The package " + pkg + " cannot be imported: ", 0), 0u) << Boxes.back().Text;
        EXPECT_NE(Boxes.back().Text.find("\"Long.cls\""), std::string::npos) << Boxes.back().Text;
        EXPECT_EQ(Registry->FindClass("acme.Good"), nullptr);
        EXPECT_EQ(Registry->FindClass(className), nullptr);
        EXPECT_EQ(AddClassFiles(Registry.get(), {Staging + "/Long.cls"}, nullptr), 0);
        EXPECT_EQ(Registry->FindClass(className), nullptr);
    }
    // The registry still writes and reads back its packages.
    StageClass("acme/Good.cls", "Good", "acme.Good");
    EXPECT_EQ(AddClassFiles(Registry.get(), {Staging + "/acme/Good.cls"}, nullptr), 1);
    CloseRegistry();
    OpenRegistry();
    EXPECT_NE(Registry->FindClass("acme.Good"), nullptr);
}

// A refused import leaves the classes folder as it was: the files and
// folders it extracted go, a file the folder had stays, and a link it
// replaced comes back.
TEST_F(PackageTest, ARefusedImportLeavesTheClassesFolderAsItWas)
{
    StageDescriptor("demo.pkg");
    StageClass("Saw.cls", "Saw", "acme.Saw");
    StageClass("Plain.cls", "Plain", "Plain");
    const std::string descriptor = ReadWhole(Staging + "/demo.pkg");
    const std::string saw = ReadWhole(Staging + "/Saw.cls");
    const std::string plain = ReadWhole(Staging + "/Plain.cls");
    const std::string damaged = "MosUnit damaged";
    std::filesystem::create_directories(Path("outside"));
    WriteWhole(Path("outside/Saw.cls"), "the user's file outside");
    using TMembers = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* Name;
        TMembers Members;
        std::function<void()> Prepare;
    } rows[] = {
        {"a damaged member after a good one", {{"acme/tools/Saw.cls", saw}, {"leak.cls", damaged}}, [] {}},
        {"a member the engine refuses", {{"acme/Saw.cls", saw}, {"../outside/Saw.cls", saw}}, [] {}},
        {"a class without a package", {{"acme/Saw.cls", saw}, {"Plain.cls", plain}}, [] {}},
        {"names one extraction writes together", {{"acme/Saw.cls", saw}, {"ACME/SAW.CLS", saw}, {"leak.cls", damaged}},
         [] {}},
        {"a file the folder had",
         {{"acme/Saw.cls", saw}, {"leak.cls", damaged}},
         [&] {
             std::filesystem::create_directories(Classes + "/acme");
             WriteWhole(Classes + "/acme/Saw.cls", "the user's own file");
         }},
        {"a link the folder had",
         {{"acme/Saw.cls", saw}, {"leak.cls", damaged}},
         [&] {
             std::filesystem::create_directories(Classes + "/acme");
             std::filesystem::create_symlink(Path("outside/Saw.cls"), Classes + "/acme/Saw.cls");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        for (const char* made : {"acme", "ACME", "leak.cls", "Plain.cls"})
            std::filesystem::remove_all(Classes + "/" + made);
        row.Prepare();
        TMembers members{{"demo.pkg", descriptor}};
        members.insert(members.end(), row.Members.begin(), row.Members.end());
        const std::string pkg = RawPackage(Out + "/demo.pkg", members);
        const std::vector<std::string> before = FolderSnapshot(Classes);
        Boxes.clear();
        EXPECT_FALSE(Registry->ImportPackage(pkg));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text.rfind("The package " + pkg + " cannot be imported: ", 0), 0u) << Boxes[0].Text;
        EXPECT_EQ(FolderSnapshot(Classes), before);
        EXPECT_EQ(ReadWhole(Path("outside/Saw.cls")), "the user's file outside");
        EXPECT_EQ(Registry->FindClass("acme.Saw"), nullptr);
        EXPECT_EQ(Registry->FindClass("acme.tools.Saw"), nullptr);
    }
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
