// The class path and the help archives, read from a made-up installation;
// no machine is made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "javatools/vdjavavm.h"
#include "javatoolstest.h"

namespace {

class ClassPathTest : public ::testing::Test {
protected:
    std::string Installation = MakeScratchFolder("installation");

    void AddFile(const std::string& relative, const std::string& text = "x")
    {
        const std::filesystem::path path = Installation + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        WriteWholeFile(path.string(), text);
    }
    std::string HelpFile() const { return Installation + "/help/version-doc.txt"; }
};

TEST_F(ClassPathTest, WithoutArchivesOrHelpItIsTheCurrentFolderOnly)
{
    EXPECT_EQ(BuildJavaClassPath(Installation, JavaHelpLocation(HelpFile())), ".:");
}

TEST_F(ClassPathTest, JarsBeforeZipsByNameOnlyLowerCaseExtensions)
{
    for (const char* name : {"b.zip", "a.jar", "C.JAR", "d.Jar", "c.jar", "e.jarx", "f.zip.bak", "noext"})
        AddFile(std::string("classes/") + name);
    std::filesystem::create_directories(Installation + "/classes/folder.jar");
    const std::string classes = Installation + "/classes/";
    EXPECT_EQ(BuildJavaClassPath(Installation, JavaHelpLocation(HelpFile())),
              classes + "a.jar:" + classes + "c.jar:" + classes + "b.zip:.:");
}

TEST_F(ClassPathTest, FoldersAreFoundWhateverTheirCase)
{
    AddFile("Classes/a.jar");
    AddFile("HELP/version-doc.txt", "Korvex: product.jar\n");
    EXPECT_EQ(BuildJavaClassPath(Installation, JavaHelpLocation(Installation + "/HELP/version-doc.txt")),
              Installation + "/Classes/a.jar:" + Installation + "/HELP/product.jar:.:");
}

TEST_F(ClassPathTest, ProductHelpArchivesFollowTheArchives)
{
    AddFile("classes/z.zip");
    AddFile("help/version-doc.txt", "jdk.Korvex: jdkproduct.jar\nKorvex: product.jar\njdk: docs.jar\n");
    const JavaHelpLocation help(HelpFile());
    EXPECT_EQ(BuildJavaClassPath(Installation, help), Installation + "/classes/z.zip:" + Installation +
                                                          "/help/product.jar:" + Installation +
                                                          "/help/jdkproduct.jar:.:");
}

struct THelpCase {
    const char* Name;
    const char* Text;
    const char* JdkDoc;
    const char* Product;
    const char* JdkProduct;
};

void PrintTo(const THelpCase& help, std::ostream* out) { *out << help.Name; }

class HelpFileTest : public ClassPathTest, public ::testing::WithParamInterface<THelpCase> {};

TEST_P(HelpFileTest, ReadsTheThreeKeys)
{
    AddFile("help/version-doc.txt", GetParam().Text);
    const JavaHelpLocation help(HelpFile());
    EXPECT_EQ(help.JdkDocArchive, GetParam().JdkDoc);
    EXPECT_EQ(help.ProductHelpArchive, GetParam().Product);
    EXPECT_EQ(help.JdkProductHelpArchive, GetParam().JdkProduct);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HelpFileTest,
    ::testing::Values(THelpCase{"JdkOnly", "jdk: docs.jar\n", "docs.jar", "", ""},
                      THelpCase{"LaterLineWins", "jdk: first.jar\njdk: second.jar\n", "second.jar", "", ""},
                      // Windows line ends and runs of blanks.
                      THelpCase{"CrLfAndBlanks", "jdk:   docs.jar   \r\nKorvex:  k.jar\r\n", "docs.jar", "k.jar", ""},
                      // Keys are compared exactly: case and colon count.
                      THelpCase{"KeysExact", "JDK: a.jar\njdk b.jar\nkorvex: c.jar\njdk.korvex: d.jar\n", "", "", ""},
                      THelpCase{"ExtraWordsIgnored", "jdk.Korvex: j.jar extra words\nother: x\n\n", "", "", "j.jar"},
                      THelpCase{"NoValue", "jdk:\n", "", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ClassPathTest, AMissingHelpFileNamesNothing)
{
    const JavaHelpLocation help(Installation + "/help/none.txt");
    EXPECT_EQ(help.JdkDocArchive, "");
    EXPECT_EQ(help.ProductHelpArchive, "");
    EXPECT_EQ(help.JdkProductHelpArchive, "");
}

} // namespace
