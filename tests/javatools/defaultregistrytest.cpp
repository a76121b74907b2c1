// The default class registry the build made in the build tree's classes
// folder, read over a copy of it; and the build step's failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/buildtree.h"
#include "javatoolstest.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/vdoptions.h"

namespace fs = std::filesystem;

namespace {

const char* const Console = "vardaneBlackboxes.programControl.Console";
const char* const Form = "vardaneBlackboxes.windowsAndDialogBoxes.Form";

class TOwner : public TMainWindowProvider {
public:
    TClassRegistry* GetClassRegistry() override { return Registry; }
    TClassLookup* GetClassLookup() override { return Registry; }
    TClassRegistry* Registry = nullptr;
};

class DefaultRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string copy = MakeScratchFolder("classes");
        for (const auto& entry : fs::directory_iterator(BuildInstallation() + "/classes"))
            if (entry.path().extension() == ".idx" || entry.path().extension() == ".reg")
                fs::copy_file(entry.path(), copy + "/" + entry.path().filename().string());
        if (!GetOptions())
            CreateOptions();
        OldClassPath = GetOptions()->ClassPath;
        GetOptions()->ClassPath = copy;
        Registry = std::make_unique<TClassRegistry>(nullptr);
        Owner.Registry = Registry.get();
        SetMainWindowProvider(&Owner);
    }
    void TearDown() override
    {
        SetMainWindowProvider(nullptr);
        Registry.reset();
        GetOptions()->ClassPath = OldClassPath;
    }

    int Constructors(const std::string& className)
    {
        int count = 0;
        for (const auto& method : Registry->FindClass(className)->GetMethods())
            count += method->GetFlags().Test(2) ? 1 : 0;
        return count;
    }

    std::unique_ptr<TClassRegistry> Registry;
    TOwner Owner;
    std::string OldClassPath;
};

TEST_F(DefaultRegistry, HoldsEveryListedClass)
{
    for (const char* name : {"java.lang.Object", "java.lang.String", "java.util.Random", Console, Form,
                             "vardaneBlackboxes.windowsAndDialogBoxes.VDApplet"})
        EXPECT_NE(Registry->FindClass(name), nullptr) << name;
    EXPECT_EQ(Registry->FindClass("java.lang.Math"), nullptr);
    TClassInfo* object = Registry->FindClass("java.lang.Object");
    EXPECT_EQ(object->GetParentClassName(), "");
    EXPECT_EQ(object->GetAncestorList(), "");
}

TEST_F(DefaultRegistry, ConsoleReadsAndWritesText)
{
    TClassInfo* console = Registry->FindClass(Console);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetAncestorList(), "java.lang.Object");
    for (const char* caption : {"Print", "Println", "Read Line"})
        EXPECT_NE(Registry->FindMethod(Console, caption), nullptr) << caption;
    const TMethodInfo* println = Registry->FindMethod(Console, "Println");
    ASSERT_NE(println, nullptr);
    ASSERT_EQ(println->GetParameters()->GetCount(), 1);
    const TSymbol* text = println->GetParameters()->GetSymbolList().begin()->second;
    EXPECT_EQ(text->GetName(), "text");
    EXPECT_EQ(text->GetCaption(), "Text");
    EXPECT_EQ(text->GetTypeCode(), tcString);
    EXPECT_EQ(Registry->FindMethod(Console, "Read Line")->GetResult()->GetTypeCode(), tcString);
}

TEST_F(DefaultRegistry, FormHasItsConstructorsAndShow)
{
    ASSERT_NE(Registry->FindClass(Form), nullptr);
    EXPECT_EQ(Constructors(Form), 4);
    EXPECT_NE(Registry->FindMethod(Form, "Show"), nullptr);
    bool positioned = false;
    for (const auto& method : Registry->FindClass(Form)->GetMethods()) {
        if (!method->GetFlags().Test(2) || method->GetParameters()->GetCount() != 4)
            continue;
        std::string names;
        for (const auto& [id, symbol] : method->GetParameters()->GetSymbolList())
            names += symbol->GetName() + " ";
        EXPECT_EQ(names, "title width height position ");
        positioned = true;
    }
    EXPECT_TRUE(positioned);
}

TEST_F(DefaultRegistry, StringAndRandom)
{
    const TMethodInfo* length = Registry->FindMethod("java.lang.String", "Length");
    ASSERT_NE(length, nullptr);
    ASSERT_NE(length->GetResult(), nullptr);
    EXPECT_EQ(length->GetResult()->GetTypeCode(), tcInteger);
    EXPECT_EQ(Constructors("java.util.Random"), 2);
    EXPECT_EQ(Registry->FindClass("java.util.Random")->GetAncestorList(), "java.lang.Object");
}

TEST(DefaultRegistryStep, AClassItCannotDescribeFailsNamingIt)
{
    const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
    const std::string buildDir = build && *build ? build : fs::path(BuildInstallation()).parent_path().string();
    const std::string folder = MakeScratchFolder("step");
    const std::string installation = MakeScratchFolder("installation");
    fs::create_directory_symlink(fs::canonical(BuildInstallation() + "/JRE"), installation + "/JRE");
    fs::create_directories(installation + "/classes");
    fs::copy_file(BuildInstallation() + "/classes/VardaneTools.jar", installation + "/classes/VardaneTools.jar");
    WriteWholeFile(folder + "/list.txt", "java.lang.Object\nno.such.Widget\n");
    const auto [output, status] =
        RunCommand(buildDir + "/buildtools/korvex_defaultregistry " + installation + " " + folder + "/list.txt " +
                   folder + " " + folder + "/work");
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("no.such.Widget"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(installation + "/classes/java.idx"));
}

} // namespace
