// Projects saved side by side in one folder: which files each lists.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "model/save/folderprojects.h"
#include "model/iconlist.h"
#include "model/mosapplication.h"
#include "registrytest.h"
#include "tests/testdir.h"

namespace {

class FolderProjectsTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        OpenRegistryWithIcons();
        Folder = Path("shared");
        std::filesystem::create_directories(Folder);
    }

    // A console project saved in the folder, with one more unit.
    void SaveConsoleProject(const std::string& title, const std::string& unitName)
    {
        TMosApplication project;
        project.SetTitle(title);
        project.SetKind(akConsoleApplication);
        TMosProcedure* run = nullptr;
        project.CreateMainUnit(title, run);
        project.CreateUnit(unitName, false);
        project.SetProjectPath(Folder + "/" + title + ".mpj");
        project.WriteToFile();
    }

    std::string Folder;
};

TEST_F(FolderProjectsTest, EachOtherProjectFileClaimsItsUnitsTitleAndItself)
{
    SaveConsoleProject("Konsole", "Helper");
    SaveConsoleProject("Adder", "Sums");
    ASSERT_EQ(::symlink("Konsole.mpj", (Folder + "/Mine.mpj").c_str()), 0);

    const TFolderClaims claims = OtherProjectsClaims(Folder, Folder + "/Konsole.mpj", ProjectNamesOf);
    for (const char* file : {"Adder.mpj", "Adder.kxc", "Adder.res", "Sums.kxc", "Sums.ilc", "Sums.java"}) {
        ASSERT_EQ(claims.count(file), 1u) << file;
        EXPECT_EQ(claims.at(file), "Adder.mpj") << file;
    }
    // Its own files, under its own name or a link's, are nobody else's.
    for (const char* file : {"Konsole.mpj", "Konsole.kxc", "Helper.kxc", "Konsole.res", "Mine.mpj"})
        EXPECT_EQ(claims.count(file), 0u) << file;
}

TEST_F(FolderProjectsTest, AFileAtAProjectNameThatIsNoProjectClaimsOnlyItsNameAndNeverBlocks)
{
    SaveConsoleProject("Konsole", "Helper");
    WriteText(Folder + "/Junk.MPJ", "not a project");
    ASSERT_EQ(::mkfifo((Folder + "/Pipe.mpj").c_str(), 0600), 0);

    const TFolderClaims claims = OtherProjectsClaims(Folder, Folder + "/Konsole.mpj", ProjectNamesOf);
    const TFolderClaims expected = {{"Junk.MPJ", "Junk.MPJ"}, {"Pipe.mpj", "Pipe.mpj"}};
    EXPECT_EQ(claims, expected);
}

TEST_F(FolderProjectsTest, ANewProjectNotYetSavedSeesEveryProjectOfTheFolder)
{
    SaveConsoleProject("Konsole", "Helper");
    const TFolderClaims claims = OtherProjectsClaims(Folder, Folder + "/New.mpj", ProjectNamesOf);
    EXPECT_EQ(claims.at("Helper.kxc"), "Konsole.mpj");
    EXPECT_TRUE(OtherProjectsClaims(Folder + "/missing", Folder + "/missing/New.mpj", ProjectNamesOf).empty());
}

} // namespace

// Another project file is read as far as its unit list: one with an extra
// text of 15 MB still claims its units, and one cut short inside its unit
// list claims only its own name.
TEST_F(FolderProjectsTest, AnotherProjectFileIsReadAsFarAsItsUnitList)
{
    SaveConsoleProject("Big", "Bulk");
    SaveConsoleProject("Cut", "Lost");
    std::string bytes = FileText(Folder + "/Big.mpj");
    const std::size_t title = 509;
    const std::size_t extra = title + 4 + static_cast<unsigned char>(bytes[title]);
    const std::uint32_t length = 15u << 20;
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
    text += std::string(length - 1, 'x') + '\0';
    bytes.replace(extra, 4 + static_cast<unsigned char>(bytes[extra]), text);
    WriteText(Folder + "/Big.mpj", bytes);
    const std::string cut = FileText(Folder + "/Cut.mpj");
    WriteText(Folder + "/Cut.mpj", cut.substr(0, cut.size() - 40));

    const TFolderClaims claims = OtherProjectsClaims(Folder, Folder + "/Mine.mpj", ProjectNamesOf);
    for (const char* file : {"Bulk.kxc", "Big.kxc", "Big.res"}) {
        ASSERT_EQ(claims.count(file), 1u) << file;
        EXPECT_EQ(claims.at(file), "Big.mpj") << file;
    }
    EXPECT_EQ(claims.count("Cut.mpj"), 1u);
    EXPECT_EQ(claims.count("Lost.kxc"), 0u);
}
