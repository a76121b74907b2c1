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
const char* const Text = "vardaneBlackboxes.workingWithInformation.text.convertingToAndFromText";
const char* const Math = "vardaneBlackboxes.math.VDMath";
const char* const Graphics = "vardaneBlackboxes.graphics.Graphics";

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
                             "vardaneBlackboxes.windowsAndDialogBoxes.VDApplet", Text, Math, Graphics})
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

// A method as Insert Blackbox Method Call offers it: its caption, its
// parameters' names and captions from the source, and what it gives back.
struct TStandardMethod {
    const char* Class;
    const char* Caption;
    const char* Parameters; // "name:Caption " each
    int Result;             // a type code; -1 for none
};

const TStandardMethod StandardMethods[] = {
    {Text, "Is Integer", "text:Text ", tcBoolean},
    {Text, "Is Decimal", "text:Text ", tcBoolean},
    {Text, "Text To Integer", "text:Text ", tcInteger},
    {Text, "Text To Decimal", "text:Text ", tcFloat},
    {Text, "Integer To Text", "number:Number ", tcString},
    {Text, "Decimal To Text", "number:Number ", tcString},
    {Text, "Decimal To Text With Places", "number:Number places:Places ", tcString},
    {Math, "Square Root", "number:Number ", tcFloat},
    {Math, "Power", "number:Number exponent:Exponent ", tcFloat},
    {Math, "Absolute Value", "number:Number ", tcFloat},
    {Math, "Round", "number:Number ", tcInteger},
    {Math, "Round To Places", "number:Number places:Places ", tcFloat},
    {Math, "Minimum", "first:First second:Second ", tcFloat},
    {Math, "Maximum", "first:First second:Second ", tcFloat},
    {Math, "Sine", "degrees:Degrees ", tcFloat},
    {Math, "Cosine", "degrees:Degrees ", tcFloat},
    {Math, "Tangent", "degrees:Degrees ", tcFloat},
    {Math, "Pi", "", tcFloat},
    {Math, "Random Integer", "lowest:Lowest highest:Highest ", tcInteger},
    {Graphics, "Open Window", "width:Width height:Height ", -1},
    {Graphics, "Set Pen Color", "colorName:Color Name ", -1},
    {Graphics, "Set Pen Color Rgb", "red:Red green:Green blue:Blue ", -1},
    {Graphics, "Draw Line", "fromX:From X fromY:From Y toX:To X toY:To Y ", -1},
    {Graphics, "Draw Rectangle", "left:Left top:Top width:Width height:Height ", -1},
    {Graphics, "Fill Rectangle", "left:Left top:Top width:Width height:Height ", -1},
    {Graphics, "Draw Oval", "left:Left top:Top width:Width height:Height ", -1},
    {Graphics, "Fill Oval", "left:Left top:Top width:Width height:Height ", -1},
    {Graphics, "Draw Text", "text:Text x:X y:Y ", -1},
    {Graphics, "Clear Window", "", -1},
    {Graphics, "Wait For Click", "", -1},
    {Graphics, "Click X", "", tcInteger},
    {Graphics, "Click Y", "", tcInteger},
    {Console, "New Line", "", -1},
    {Console, "Read Integer", "", tcInteger},
    {Console, "Read Decimal", "", tcFloat},
};

TEST_F(DefaultRegistry, StandardBlackboxesOfferTheirMethodsWithNamedParameters)
{
    for (const char* name : {Text, Math, Graphics}) {
        ASSERT_NE(Registry->FindClass(name), nullptr) << name;
        EXPECT_EQ(Registry->FindClass(name)->GetAncestorList(), "java.lang.Object") << name;
        EXPECT_EQ(Constructors(name), 1) << name << ": made by Put Value Into with no arguments";
    }
    for (const TStandardMethod& expected : StandardMethods) {
        const TMethodInfo* method = Registry->FindMethod(expected.Class, expected.Caption);
        ASSERT_NE(method, nullptr) << expected.Class << " " << expected.Caption;
        std::string parameters;
        for (const auto& [id, symbol] : method->GetParameters()->GetSymbolList())
            parameters += symbol->GetName() + ":" + symbol->GetCaption() + " ";
        EXPECT_EQ(parameters, expected.Parameters) << expected.Caption;
        const TSymbol* result = method->GetResult();
        EXPECT_EQ(result ? int(result->GetTypeCode()) : -1, expected.Result) << expected.Caption;
    }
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
