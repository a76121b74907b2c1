// Help through the real help classes in the embedded machine, headless.
// Each installation (its help archives, its classes) needs a machine of its
// own, so every scenario runs in a fresh process with its own installation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "javatools/javahelp.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/vdoptions.h"

namespace {

void AddHelpClasses(const std::string& installation)
{
    std::filesystem::create_symlink(BuildInstallation() + "/classes/VardaneTools.jar",
                                    installation + "/classes/VardaneTools.jar");
}

const std::string HelpFactoryMissing = "Unable to load vardane.tools.javadoc.HelpFactory";
const std::string DisplayHelpMissing = "Unable to load vardane.tools.javadoc.HelpFactory.displayHelp(String)";
const std::string DisplayHelpPageMissing =
    "Unable to load vardane.tools.javadoc.HelpFactory.displayHelp(String, String)";
const std::string OnClassMissing = "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnClass(String)";
const std::string OnConstructorMissing =
    "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnConstructor(String, String)";
const std::string OnMemberMissing = "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnMember(String, String)";
const std::string OnMethodMissing =
    "Unable to load vardane.tools.javadoc.HelpUtil.displayHelpOnMethod(String, String, String)";

// The registry of a main window, holding the classes the test registers.
class TRegistryWindow : public TMainWindowProvider {
public:
    TRegistryWindow()
    {
        CreateOptions();
        GetOptions()->ClassPath = MakeScratchFolder("registry-classes");
        Registry = std::make_unique<TClassRegistry>(nullptr);
        SetMainWindowProvider(this);
    }
    ~TRegistryWindow() override
    {
        SetMainWindowProvider(nullptr);
        Registry.reset();
        Units.clear();
    }
    TRegistryWindow(const TRegistryWindow&) = delete;
    TRegistryWindow& operator=(const TRegistryWindow&) = delete;

    TClassRegistry* GetClassRegistry() override { return Registry.get(); }
    TClassLookup* GetClassLookup() override { return Registry.get(); }

    // A project class as the project registers it.
    TMosUnit* AddUnit(const std::string& name, const std::string& parent)
    {
        Units.push_back(std::make_unique<TMosUnit>(name, name, false, ukFlowchart, parent));
        Registry->RegisterUnit(Units.back().get(), true);
        return Units.back().get();
    }

private:
    std::vector<std::unique_ptr<TMosUnit>> Units;
    std::unique_ptr<TClassRegistry> Registry;
};

TSymbol* AddSymbol(TSymbolTable& table, const std::string& name, std::uint8_t scope, std::uint8_t code,
                   const std::string& typeName, bool isArray = false)
{
    auto symbol = std::make_unique<TSymbol>(name, true, false, isArray, scope, typeName, code, name);
    TSymbol* added = symbol.get();
    return table.AddSymbol(symbol) ? added : nullptr;
}

// A procedure taking an int and a String (and a local that is no parameter).
TMosProcedure* AddSellProcedure(TMosUnit* unit, const std::string& name)
{
    TMosProcedure* procedure = unit->CreateProcedure(name, "Sell", false, false, acPublic, nullptr);
    AddSymbol(*procedure->GetLocals(), "count", scParameter, tcInteger, "Integer");
    AddSymbol(*procedure->GetLocals(), "scratch", scLocal, tcFloat, "Float");
    AddSymbol(*procedure->GetLocals(), "label", scParameter, tcString, "String");
    return procedure;
}

// ------------------------------------------------------------ texts

struct TParameterCase {
    const char* Name;
    std::vector<std::tuple<std::uint8_t, const char*, bool>> Parameters; // type code, type name, array
    const char* Text;
};

void PrintTo(const TParameterCase& c, std::ostream* out) { *out << c.Name; }

class ParameterListTextTest : public ::testing::TestWithParam<TParameterCase> {};

TEST_P(ParameterListTextTest, GivesTheJavaTypesInTableOrder)
{
    TSymbolTable table;
    int n = 0;
    for (const auto& [code, typeName, isArray] : GetParam().Parameters)
        AddSymbol(table, "p" + std::to_string(++n), scParameter, code, typeName, isArray);
    EXPECT_EQ(ParameterListText(&table), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ParameterListTextTest,
    ::testing::Values(TParameterCase{"None", {}, "()"}, TParameterCase{"OneInt", {{tcInteger, "Integer", false}}, "(int)"},
                      TParameterCase{"IntAndString",
                                     {{tcInteger, "Integer", false}, {tcString, "String", false}},
                                     "(int,_java.lang.String)"},
                      TParameterCase{"ArrayAndClass",
                                     {{tcCharacter, "Character", true}, {tcClass, "javax.swing.JFrame", false}},
                                     "(char[],_javax.swing.JFrame)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ParameterListTextTest, OfNoTableIsEmpty) { EXPECT_EQ(ParameterListText(nullptr), "()"); }

struct TTypeCase {
    const char* Name;
    std::uint8_t TypeCode;
    const char* ClassName;
    const char* Text;
};

void PrintTo(const TTypeCase& c, std::ostream* out) { *out << c.Name; }

class HelpTypeClassNameTest : public ::testing::TestWithParam<TTypeCase> {};

TEST_P(HelpTypeClassNameTest, NamesTheClassToAskFor)
{
    TRegistryWindow window;
    window.AddUnit("Shop", "javax.swing.JFrame");
    window.AddUnit("Ledger", "");
    EXPECT_EQ(HelpTypeClassName(GetParam().TypeCode, GetParam().ClassName), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Types, HelpTypeClassNameTest,
    ::testing::Values(TTypeCase{"Integer", tcInteger, "", "int"}, TTypeCase{"Boolean", tcBoolean, "", "boolean"},
                      TTypeCase{"String", tcString, "", "java.lang.String"},
                      TTypeCase{"UnitClassGivesItsSuperClass", tcClass, "Shop", "javax.swing.JFrame"},
                      TTypeCase{"UnitClassWithoutParentGivesObject", tcClass, "Ledger", "java.lang.Object"},
                      TTypeCase{"UnregisteredClassAsItIs", tcClass, "java.util.Vector", "java.util.Vector"},
                      TTypeCase{"ClassNameSanitised", tcClass, "My Shop", "My_Shop"},
                      TTypeCase{"ArrayHasNoName", tcArray, "", "???"}, TTypeCase{"None", tcNone, "", "???"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(HelpClassNameTest, WithoutAMainWindowTheNameStays)
{
    SetMainWindowProvider(nullptr);
    EXPECT_EQ(HelpClassName("Shop"), "Shop");
    EXPECT_EQ(HelpTypeClassName(tcString, ""), "java.lang.String");
}

// ------------------------------------------------------------ the real help classes

const char* const StringBuilderPage = R"html(<!DOCTYPE HTML>
<html lang="en"><head><title>StringBuilder (Java SE 17 &amp; JDK 17)</title></head><body>
<h1 title="Class StringBuilder" class="title">Class StringBuilder</h1>
<section class="detail" id="&lt;init&gt;()"><h3>StringBuilder</h3></section>
<section class="detail" id="&lt;init&gt;(java.lang.String)"><h3>StringBuilder</h3></section>
<section class="detail" id="insert(int,java.lang.String)"><h3>insert</h3></section>
<section class="detail" id="insert(int,char[])"><h3>insert</h3></section>
<section class="detail" id='append(java.lang.String)'><h3>append</h3></section>
</body></html>
)html";

const char* const FramePage = R"html(<html><body>
<section class="detail" id="EXIT_ON_CLOSE"><h3>EXIT_ON_CLOSE</h3></section>
<section class="detail" id="&lt;init&gt;(java.lang.String)"><h3>JFrame</h3></section>
<section class="detail" id="setTitle(java.lang.String)"><h3>setTitle</h3></section>
<section class="detail" id="sell(int,java.lang.String)"><h3>sell</h3></section>
</body></html>
)html";

// Pages of an older javadoc, with dashed anchors.
const char* const OldStringBuilderPage = R"html(<HTML><BODY>
<A NAME="StringBuilder-java.lang.String-"><!-- --></A>
<a name="insert-int-java.lang.String-"><!-- --></a>
<a name="insert-int-char:A-"><!-- --></a>
</BODY></HTML>
)html";

struct THelpInstallation {
    std::string Folder;
    std::string Help; // its help folder
};

THelpInstallation MakeDocumentedInstallation()
{
    const std::string installation = MakeInstallation();
    AddHelpClasses(installation);
    const std::string help = installation + "/help";
    WriteWholeFile(help + "/version-doc.txt",
                   "Korvex: KorvexHelp.jar\r\njdk.Korvex: ManualHelp.jar\r\njdk: jdk-docs.zip\r\n");
    MakeArchive(help + "/KorvexHelp.jar", {{"help/Korvex_API/TOC.html", "<html>Contents</html>"},
                                           {"help/Korvex_API/Index.html", "<html>Index</html>"},
                                           {"help/Main/Search.html", "<html>Search</html>"}});
    MakeArchive(help + "/ManualHelp.jar", {{"help/UserManual/Search.html", "<html>Manual</html>"}});
    MakeArchive(help + "/jdk-docs.zip", {{"docs/api/element-list", "java.base\njava.desktop\n"},
                                         {"docs/api/index.html", "<html>Overview</html>"},
                                         {"docs/api/java.base/java/lang/StringBuilder.html", StringBuilderPage},
                                         {"docs/api/java.base/java/util/Map.Entry.html", "<html></html>"},
                                         {"docs/api/java.desktop/javax/swing/JFrame.html", FramePage}});
    MakeArchive(help + "/old-docs.zip", {{"api/package-list", "java.lang\n"},
                                         {"api/java/lang/StringBuilder.html", OldStringBuilderPage}});
    MakeArchive(help + "/no-pages.zip", {{"docs/api/element-list", "java.base\n"}});
    // The layout of the JDK's documentation package: a folder, module folders.
    WriteFiles(help + "/api-folder", {{"element-list", "java.base\njava.desktop\n"},
                                      {"index.html", "<html>Overview</html>"},
                                      {"java.base/java/lang/StringBuilder.html", StringBuilderPage}});
    WriteWholeFile(help + "/not-a-zip.zip", "PK but not really an archive");
    return {installation, help};
}

struct TWrapperCase {
    const char* What;
    std::function<bool()> Call;
    bool Found;
};

std::vector<TWrapperCase> WrapperCases()
{
    return {
        {"Contents", [] { return HelpPageExists("Korvex_API", "TOC"); }, true},
        {"Index", [] { return HelpPageExists("Korvex_API", "Index"); }, true},
        {"Search", [] { return HelpPageExists("Main", "Search"); }, true},
        {"Manual from the second archive", [] { return HelpPageExists("UserManual", "Search"); }, true},
        {"JDK overview", [] { return HelpPageExists("jdk_API", ""); }, true},
        {"page of another document", [] { return HelpPageExists("Korvex_API", "Search"); }, false},
        {"page name in another case", [] { return HelpPageExists("Korvex_API", "toc"); }, false},
        {"unknown document", [] { return HelpPageExists("Nothing", ""); }, false},
        {"page outside its document", [] { return HelpPageExists("Korvex_API", "../Main/Search"); }, false},
        {"front page the document lacks", [] { return HelpPageExists("Korvex_API", ""); }, false},
        {"class", [] { return DisplayHelpOnClass("java.lang.StringBuilder"); }, true},
        {"nested class", [] { return DisplayHelpOnClass("java.util.Map.Entry"); }, true},
        {"class in another case", [] { return DisplayHelpOnClass("java.lang.Stringbuilder"); }, false},
        {"primitive", [] { return DisplayHelpOnClass("int"); }, false},
        {"unknown type", [] { return DisplayHelpOnClass("???"); }, false},
        {"array class", [] { return DisplayHelpOnClass("java.lang.StringBuilder[]"); }, false},
        {"package nobody documents", [] { return DisplayHelpOnClass("com.acme.StringBuilder"); }, false},
        {"class without package", [] { return DisplayHelpOnClass("index"); }, false},
        {"non-ASCII class", [] { return DisplayHelpOnClass("java.lang.Str\xefng"); }, false},
        {"member", [] { return DisplayHelpOnMember("javax.swing.JFrame", "EXIT_ON_CLOSE"); }, true},
        {"member the page lacks", [] { return DisplayHelpOnMember("javax.swing.JFrame", "EXIT"); }, false},
        {"member of a class without page", [] { return DisplayHelpOnMember("javax.swing.JDialog", "EXIT_ON_CLOSE"); }, false},
        {"constructor", [] { return DisplayHelpOnConstructor("javax.swing.JFrame", "(java.lang.String)"); }, true},
        {"constructor without parameters", [] { return DisplayHelpOnConstructor("java.lang.StringBuilder", "()"); }, true},
        {"constructor the page lacks", [] { return DisplayHelpOnConstructor("javax.swing.JFrame", "(int)"); }, false},
        {"method with the IDE's list", [] { return DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "(int,_java.lang.String)"); }, true},
        {"method with an array", [] { return DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "(int,_char[])"); }, true},
        {"method in the wrong order", [] { return DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "(java.lang.String,_int)"); }, false},
        {"method without its parameters", [] { return DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "()"); }, false},
        {"method with no list", [] { return DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "int"); }, false},
        {"method of an unknown type", [] { return DisplayHelpOnMethod("???", "insert", "(int,_java.lang.String)"); }, false},
    };
}

[[noreturn]] void RunDocumentedInstallation()
{
    TChildChecks check;
    const THelpInstallation installation = MakeDocumentedInstallation();
    StartMachineIn(installation.Folder);
    check.Equal(GetJavaVM()->GetErrorCode(), 0, "machine");
    check.Equal(Raised(InitHelp), "", "InitHelp");

    for (const auto& c : WrapperCases())
        check.Equal(c.Call(), c.Found, c.What);
    // Without a display the help window shows nothing, and says so.
    check.True(!DisplayHelp("Korvex_API", "TOC"), "a page shown headless");
    check.True(!ShowUserManual(), "the manual shown headless");

    // The texts the element functions build, against the archive.
    TRegistryWindow window;
    TMosUnit* shop = window.AddUnit("Shop", "javax.swing.JFrame");
    TSymbolTable intAndString;
    AddSymbol(intAndString, "count", scParameter, tcInteger, "Integer");
    AddSymbol(intAndString, "label", scParameter, tcString, "String");
    TSymbolTable stringOnly;
    AddSymbol(stringOnly, "title", scParameter, tcString, "String");
    check.True(DisplayHelpOnClass(HelpTypeClassName(tcClass, "Shop")), "a unit's class through its super class");
    check.True(!DisplayHelpOnClass("Shop"), "a unit's class itself");
    check.True(DisplayHelpOnMember(HelpTypeClassName(tcClass, "Shop"), "EXIT_ON_CLOSE"), "member of a unit's class");
    check.True(DisplayHelpOnConstructor(HelpClassName("Shop"), ParameterListText(&stringOnly)), "constructor text");
    check.True(DisplayHelpOnMethod(HelpTypeClassName(tcClass, "java.lang.StringBuilder"), "insert",
                                   ParameterListText(&intAndString)),
               "method text");

    // None of them lets anything escape.
    TMosProcedure* sell = AddSellProcedure(shop, "sell");
    TMethodInfo sellInfo(sell);
    const std::vector<std::pair<const char*, std::function<void()>>> elementCalls{
        {"ShowApiContents", ShowApiContents},
        {"ShowApiIndex", ShowApiIndex},
        {"ShowHelpSearch", ShowHelpSearch},
        {"ShowUserManual", ShowUserManual},
        {"ShowJdkApiHelp", ShowJdkApiHelp},
        {"ShowHelpOnType", [] { ShowHelpOnType(tcInteger, "", true); }},
        {"ShowHelpOnMember", [] { ShowHelpOnMember("EXIT ON CLOSE", tcClass, "Shop", false); }},
        {"ShowHelpOnConstructor", [&] { ShowHelpOnConstructor("Shop", &sellInfo); }},
        {"ShowHelpOnMethod", [&] { ShowHelpOnMethod(&sellInfo, tcClass, "Shop", false); }},
        {"ShowHelpOnProcedure", [&] { ShowHelpOnProcedure(sell); }},
    };
    for (const auto& [name, call] : elementCalls)
        check.Equal(Raised(call), "", name);

    // The archive is read from the property at each request.
    const auto classHelp = [] { return DisplayHelpOnClass("java.lang.StringBuilder"); };
    const auto methodHelp = [] {
        return DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "(int,_java.lang.String)");
    };
    check.Equal(JavaProperty("Korvex.jdk.doc"), "jar:file:" + installation.Help + "/jdk-docs.zip", "property");
    const std::vector<std::pair<std::string, bool>> properties{
        {"jar:file:/" + installation.Help + "/jdk-docs.zip", true}, // "jar:file://..." names no host here
        {"jar:file:" + installation.Help + "/old-docs.zip", true},
        {"jar:file:" + installation.Help + "/api-folder", true},
        {installation.Help + "/api-folder/", true},
        {"jar:file:" + installation.Help + "/no-pages.zip", false},
        {"jar:file:" + installation.Help + "/not-a-zip.zip", false},
        {"jar:file:" + installation.Help + "/missing.zip", false},
        {"jar:file:" + installation.Help, false},
        {"", false},
    };
    for (const auto& [value, found] : properties) {
        GetJavaVM()->SetProperty("Korvex.jdk.doc", value);
        check.Equal(classHelp(), found, "class page with " + value);
        check.Equal(methodHelp(), found, "method anchor with " + value);
    }
    GetJavaVM()->SetProperty("Korvex.jdk.doc", "jar:file:" + installation.Help + "/old-docs.zip");
    check.True(DisplayHelpOnConstructor("java.lang.StringBuilder", "(java.lang.String)"), "older constructor anchor");
    check.True(DisplayHelpOnMethod("java.lang.StringBuilder", "insert", "(int,_char[])"), "older array anchor");
    check.True(!DisplayHelpOnMethod("java.lang.StringBuilder", "append", "(java.lang.String)"), "older page lacks it");
    GetJavaVM()->SetProperty("Korvex.jdk.doc", "jar:file:" + installation.Help + "/api-folder");
    check.True(HelpPageExists("jdk_API", ""), "overview of the folder");
    check.True(!HelpPageExists("jdk_API", "missing"), "page the folder lacks");
    check.True(!DisplayHelpOnMember("java.lang.StringBuilder", "length"), "anchor the folder's page lacks");
    check.Exit();
}

TEST(HelpTest, PagesAndAnchorsAreFoundInTheInstallationsArchives) { RUN_IN_OWN_PROCESS(RunDocumentedInstallation); }

struct TUselessHelpFile {
    const char* Name;
    const char* Text; // null: no help file
};

void PrintTo(const TUselessHelpFile& c, std::ostream* out) { *out << c.Name; }

const TUselessHelpFile* CurrentHelpFile = nullptr;

[[noreturn]] void RunInstallationWithUselessHelpFile()
{
    TChildChecks check;
    const std::string installation = MakeInstallation();
    AddHelpClasses(installation);
    if (CurrentHelpFile->Text)
        WriteWholeFile(installation + "/help/version-doc.txt", CurrentHelpFile->Text);
    // Archives nobody names are not read.
    MakeArchive(installation + "/help/KorvexHelp.jar", {{"help/Korvex_API/TOC.html", "<html></html>"}});
    MakeArchive(installation + "/help/jdk-docs.zip",
                {{"docs/api/element-list", "java.base\n"},
                 {"docs/api/index.html", "<html></html>"},
                 {"docs/api/java.base/java/lang/StringBuilder.html", StringBuilderPage}});
    StartMachineIn(installation);
    check.Equal(Raised(InitHelp), "", "InitHelp");
    for (const auto& c : WrapperCases())
        check.Equal(c.Call(), false, c.What);
    check.Equal(Raised(ShowApiContents), "", "ShowApiContents");
    check.Equal(Raised([] { ShowHelpOnType(tcString, "", false); }), "", "ShowHelpOnType");
    check.Exit();
}

class UselessHelpFileTest : public ::testing::TestWithParam<TUselessHelpFile> {};

TEST_P(UselessHelpFileTest, NothingIsFound)
{
    CurrentHelpFile = &GetParam();
    RUN_IN_OWN_PROCESS(RunInstallationWithUselessHelpFile);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UselessHelpFileTest,
    ::testing::Values(TUselessHelpFile{"NoHelpFile", nullptr},
                      TUselessHelpFile{"UnknownKeysAndLoneWords",
                                       "korvex: KorvexHelp.jar\nKorvex:\njdk:\nHelp KorvexHelp.jar\n\n"},
                      TUselessHelpFile{"LaterLineNamesNothing", "jdk: jdk-docs.zip\njdk:\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every wrapper raises its own text while its class is not there.
void CheckWrappersRaise(TChildChecks& check, bool factoryThere)
{
    if (!factoryThere) {
        check.Equal(Raised([] { DisplayHelp("Korvex_API"); }), DisplayHelpMissing, "DisplayHelp");
        check.Equal(Raised([] { DisplayHelp("Korvex_API", "TOC"); }), DisplayHelpPageMissing, "DisplayHelp page");
    }
    check.Equal(Raised([] { DisplayHelpOnClass("java.lang.String"); }), OnClassMissing, "DisplayHelpOnClass");
    check.Equal(Raised([] { DisplayHelpOnConstructor("java.lang.String", "()"); }), OnConstructorMissing,
                "DisplayHelpOnConstructor");
    check.Equal(Raised([] { DisplayHelpOnMember("java.lang.String", "x"); }), OnMemberMissing, "DisplayHelpOnMember");
    check.Equal(Raised([] { DisplayHelpOnMethod("java.lang.String", "x", "()"); }), OnMethodMissing,
                "DisplayHelpOnMethod");
}

// Type, member and constructor help drop the failure; method and procedure
// help pass it on.
void CheckElementHelpAfterFailure(TChildChecks& check)
{
    TRegistryWindow window;
    TMosUnit* shop = window.AddUnit("Shop", "javax.swing.JFrame");
    TMosProcedure* sell = AddSellProcedure(shop, "sell");
    TMethodInfo sellInfo(sell);
    for (const auto& call : {ShowApiContents, ShowApiIndex, ShowHelpSearch, ShowUserManual, ShowJdkApiHelp})
        check.Equal(Raised(call), "", "document help");
    check.Equal(Raised([] { ShowHelpOnType(tcClass, "Shop", false); }), "", "ShowHelpOnType");
    check.Equal(Raised([] { ShowHelpOnMember("x", tcClass, "Shop", false); }), "", "ShowHelpOnMember");
    check.Equal(Raised([&] { ShowHelpOnConstructor("Shop", &sellInfo); }), "", "ShowHelpOnConstructor");
    check.Equal(Raised([&] { ShowHelpOnMethod(&sellInfo, tcClass, "Shop", false); }), OnMethodMissing,
                "ShowHelpOnMethod");
    check.Equal(Raised([&] { ShowHelpOnProcedure(sell); }), OnMethodMissing, "ShowHelpOnProcedure");
}

[[noreturn]] void RunWithoutHelpClasses()
{
    TChildChecks check;
    StartMachineIn(MakeInstallation());
    check.Equal(Raised(InitHelp), HelpFactoryMissing, "InitHelp");
    check.Equal(Raised(InitHelpFactory), HelpFactoryMissing, "InitHelpFactory");
    CheckWrappersRaise(check, false);
    CheckElementHelpAfterFailure(check);
    check.Exit();
}

TEST(HelpTest, WithoutTheHelpClassesEveryWrapperRaisesItsOwnText) { RUN_IN_OWN_PROCESS(RunWithoutHelpClasses); }

[[noreturn]] void RunWithoutMachine()
{
    TChildChecks check;
    StartMachineIn(MakeInstallation(false));
    check.Equal(GetJavaVM()->GetErrorCode(), VM_ERROR_NO_LIBRARY, "machine");
    check.Equal(Raised(InitHelp), "Unable to load JVM", "InitHelp");
    check.Equal(Raised(InitHelpFactory), "Unable to load JVM", "InitHelpFactory");
    CheckWrappersRaise(check, false);
    CheckElementHelpAfterFailure(check);
    check.Exit();
}

TEST(HelpTest, WithoutAMachineInitHelpFailsAndNothingCallsJava) { RUN_IN_OWN_PROCESS(RunWithoutMachine); }

// ------------------------------------------------------------ stand-in classes

// Stand-ins that write what they were asked into the property "help.asked".
const TFiles RecordingClasses{
    {"HelpFactory.java", R"(package vardane.tools.javadoc;
public class HelpFactory {
    public static boolean displayHelp(String d) { System.setProperty("help.asked", d); return true; }
    public static boolean displayHelp(String d, String p) { System.setProperty("help.asked", d + "|" + p); return !p.isEmpty(); }
})"},
    {"HelpUtil.java", R"(package vardane.tools.javadoc;
public class HelpUtil {
    public static void init(String f) { System.setProperty("help.init", f); }
    public static boolean displayHelpOnClass(String c) {
        if (c.equals("throw")) throw new IllegalStateException("thrown");
        System.setProperty("help.asked", "class|" + c); return true;
    }
    public static boolean displayHelpOnConstructor(String c, String p) { System.setProperty("help.asked", "constructor|" + c + "|" + p); return true; }
    public static boolean displayHelpOnMember(String c, String m) { System.setProperty("help.asked", "member|" + c + "|" + m); return true; }
    public static boolean displayHelpOnMethod(String c, String m, String p) { System.setProperty("help.asked", "method|" + c + "|" + m + "|" + p); return true; }
})"},
};

std::string AskedFor(const std::function<void()>& call)
{
    GetJavaVM()->SetProperty("help.asked", "-");
    const std::string raised = Raised(call);
    return raised.empty() ? JavaProperty("help.asked") : "raised " + raised;
}

[[noreturn]] void RunWithRecordingClasses()
{
    TChildChecks check;
    const std::string installation = MakeInstallation();
    MakeClassArchive(installation + "/classes/Stand-ins.jar", RecordingClasses);
    StartMachineIn(installation + "/");
    check.Equal(Raised(InitHelp), "", "InitHelp");
    check.Equal(JavaProperty("help.init"), installation, "the installation folder without a separator");

    TRegistryWindow window;
    TMosUnit* shop = window.AddUnit("Shop", "javax.swing.JFrame");
    TMosProcedure* sell = AddSellProcedure(shop, "sell item");
    TMethodInfo sellInfo(sell);
    TMosUnit ledger("Ledger", "Ledger", false, ukFlowchart, "");
    TMosProcedure* opening = ledger.CreateProcedure("open", "Open", false, true, acPublic, nullptr);
    AddSymbol(*opening->GetLocals(), "name", scParameter, tcString, "String");
    TMethodInfo openingInfo(opening);

    const std::vector<std::pair<std::function<void()>, std::string>> requests{
        {ShowApiContents, "Korvex_API|TOC"},
        {ShowApiIndex, "Korvex_API|Index"},
        {ShowHelpSearch, "Main|Search"},
        {ShowUserManual, "UserManual|Search"},
        {ShowJdkApiHelp, "jdk_API"},
        {[] { ShowHelpOnType(tcInteger, "", false); }, "class|int"},
        {[] { ShowHelpOnType(tcString, "", true); }, "class|java.lang.String"},
        {[] { ShowHelpOnType(tcClass, "Shop", false); }, "class|javax.swing.JFrame"},
        {[] { ShowHelpOnType(tcClass, "Caf\xe9", false); }, "class|Caf\xe9"},
        {[] { ShowHelpOnMember("EXIT ON CLOSE", tcClass, "Shop", false); }, "member|javax.swing.JFrame|EXIT_ON_CLOSE"},
        {[&] { ShowHelpOnConstructor("java.io.File", &openingInfo); }, "constructor|java.io.File|(java.lang.String)"},
        {[&] { ShowHelpOnMethod(&sellInfo, tcClass, "java.lang.StringBuilder", false); },
         "method|java.lang.StringBuilder|sell_item|(int,_java.lang.String)"},
        {[&] { ShowHelpOnProcedure(sell); }, "method|javax.swing.JFrame|sell_item|(int,_java.lang.String)"},
    };
    for (const auto& [call, asked] : requests)
        check.Equal(AskedFor(call), asked, "asked for");

    // Java's answers come back as they were; a Java exception gives false
    // and is cleared before the next call.
    check.True(DisplayHelp("Korvex_API", "TOC"), "true answer");
    check.True(!DisplayHelp("Korvex_API", ""), "false answer");
    check.Equal(Raised([&] { check.True(!DisplayHelpOnClass("throw"), "thrown answer"); }), "", "thrown");
    check.True(DisplayHelpOnClass("java.lang.String"), "after a Java exception");
    check.Exit();
}

TEST(HelpTest, ElementAndDocumentHelpAskForTheirTexts) { RUN_IN_OWN_PROCESS(RunWithRecordingClasses); }

[[noreturn]] void RunWithIncompleteClasses()
{
    TChildChecks check;
    const std::string installation = MakeInstallation();
    MakeClassArchive(installation + "/classes/Stand-ins.jar",
                     {{"HelpFactory.java", "package vardane.tools.javadoc; public class HelpFactory {"
                                           " public static boolean displayHelp(String d) { return true; } }"},
                      {"HelpUtil.java", "package vardane.tools.javadoc; public class HelpUtil {"
                                        " public static void init(String f) {} }"}});
    StartMachineIn(installation);
    check.Equal(Raised(InitHelp), "", "InitHelp");
    check.True(DisplayHelp("jdk_API"), "the method that is there");
    check.Equal(Raised([] { DisplayHelp("Korvex_API", "TOC"); }), DisplayHelpPageMissing, "DisplayHelp page");
    CheckWrappersRaise(check, true);
    CheckElementHelpAfterFailure(check);
    check.Exit();
}

TEST(HelpTest, AMissingMethodIsRaisedByMethodHelpAndDroppedByTypeHelp) { RUN_IN_OWN_PROCESS(RunWithIncompleteClasses); }

struct TPartialClasses {
    const char* Name;
    TFiles Sources;
    const char* InitText;
};

void PrintTo(const TPartialClasses& c, std::ostream* out) { *out << c.Name; }

const TPartialClasses* CurrentPartial = nullptr;

[[noreturn]] void RunWithPartialClasses()
{
    TChildChecks check;
    const std::string installation = MakeInstallation();
    MakeClassArchive(installation + "/classes/Stand-ins.jar", CurrentPartial->Sources);
    StartMachineIn(installation);
    check.Equal(Raised(InitHelp), CurrentPartial->InitText, "InitHelp");
    // The factory InitHelp found stays usable; HelpUtil was not kept.
    check.True(DisplayHelp("jdk_API"), "factory");
    CheckWrappersRaise(check, true);
    check.Exit();
}

class PartialHelpClassesTest : public ::testing::TestWithParam<TPartialClasses> {};

TEST_P(PartialHelpClassesTest, InitHelpNamesWhatIsMissing)
{
    CurrentPartial = &GetParam();
    RUN_IN_OWN_PROCESS(RunWithPartialClasses);
}

const char* const AnsweringFactory =
    "package vardane.tools.javadoc; public class HelpFactory {"
    " public static boolean displayHelp(String d) { return true; } }";

INSTANTIATE_TEST_SUITE_P(
    Classes, PartialHelpClassesTest,
    ::testing::Values(
        TPartialClasses{"NoHelpUtil", {{"HelpFactory.java", AnsweringFactory}},
                        "Unable to load vardane.tools.javadoc.HelpUtil"},
        TPartialClasses{"NoInit",
                        {{"HelpFactory.java", AnsweringFactory},
                         {"HelpUtil.java", "package vardane.tools.javadoc; public class HelpUtil {"
                                           " public static void init(int f) {}"
                                           " public static boolean displayHelpOnClass(String c) { return true; } }"}},
                        "Unable to load vardane.tools.javadoc.HelpUtil.init(String)"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// ------------------------------------------------------------ the shipped help

// The archive's pages by their name inside it.
std::map<std::string, std::string> ShippedPages(const std::string& folder)
{
    std::map<std::string, std::string> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".html")
            pages[std::filesystem::relative(entry.path(), folder).generic_string()] = ReadWholeFile(entry.path());
    return pages;
}

std::vector<std::string> Links(const std::string& page)
{
    std::vector<std::string> links;
    for (std::size_t at = page.find("href=\""); at != std::string::npos; at = page.find("href=\"", at + 1)) {
        const std::size_t start = at + 6;
        links.push_back(page.substr(start, page.find('"', start) - start));
    }
    return links;
}

TEST(ShippedHelpTest, TheBuildWritesTheHelpFileAndEveryLinkOfTheArchiveResolves)
{
    const std::string help = BuildInstallation() + "/help";
    EXPECT_EQ(ReadWholeFile(help + "/version-doc.txt"), "Korvex: KorvexHelp.jar\njdk: jdk-api\n");
    EXPECT_TRUE(std::filesystem::is_symlink(help + "/jdk-api"));
    const std::string folder = MakeScratchFolder("shipped-help");
    const TProcessResult unpacked =
        RunProgram({"/bin/sh", "-c", "cd '" + folder + "' && '" + JdkTool("jar") + "' --extract --file '" + help +
                                         "/KorvexHelp.jar'"});
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Output;
    const std::map<std::string, std::string> pages = ShippedPages(folder);
    for (const char* page : {"help/Korvex_API/TOC.html", "help/Korvex_API/Index.html", "help/Main/Search.html",
                             "help/UserManual/Search.html"})
        EXPECT_EQ(pages.count(page), 1u) << page;
    // The standard blackboxes' reference, with a method's description each.
    const std::pair<const char*, const char*> standard[] = {
        {"programControl.Console", "The whole number typed on the next line"},
        {"workingWithInformation.text.convertingToAndFromText", "Whether the text, spaces around it aside"},
        {"math.VDMath", "A random whole number from lowest to highest"},
        {"graphics.Graphics", "Waits until the user clicks in the drawing area"}};
    for (const auto& [name, description] : standard) {
        const std::string page = std::string("help/Korvex_API/vardaneBlackboxes.") + name + ".html";
        ASSERT_EQ(pages.count(page), 1u) << page;
        EXPECT_NE(pages.at(page).find(description), std::string::npos) << page;
        EXPECT_NE(pages.at("help/Korvex_API/TOC.html").find(page.substr(16)), std::string::npos) << page;
    }
    int checked = 0;
    for (const auto& [name, text] : pages) {
        const std::filesystem::path base = std::filesystem::path(name).parent_path();
        for (const std::string& link : Links(text)) {
            SCOPED_TRACE(name + " -> " + link);
            const std::size_t hash = link.find('#');
            const std::string file = link.substr(0, hash);
            const std::string target =
                file.empty() ? name : (base / file).lexically_normal().generic_string();
            ASSERT_EQ(pages.count(target), 1u) << "no page " << target;
            if (hash != std::string::npos) {
                EXPECT_NE(pages.at(target).find("name=\"" + link.substr(hash + 1) + "\""), std::string::npos)
                    << "no anchor";
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// Every topic of the manual, the new user's road beyond console programs
// included, is reached by following links from the manual's front page.
TEST(ShippedHelpTest, TheManualsFrontPageReachesEveryTopic)
{
    const std::string folder = MakeScratchFolder("shipped-help-topics");
    const TProcessResult unpacked =
        RunProgram({"/bin/sh", "-c", "cd '" + folder + "' && '" + JdkTool("jar") + "' --extract --file '" +
                                         BuildInstallation() + "/help/KorvexHelp.jar'"});
    ASSERT_EQ(unpacked.ExitCode, 0) << unpacked.Output;
    const std::map<std::string, std::string> pages = ShippedPages(folder);
    std::set<std::string> reached = {"help/UserManual/Search.html"};
    std::vector<std::string> todo(reached.begin(), reached.end());
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (!pages.count(name))
            continue;
        const std::filesystem::path base = std::filesystem::path(name).parent_path();
        for (const std::string& link : Links(pages.at(name))) {
            const std::string file = link.substr(0, link.find('#'));
            if (file.empty())
                continue;
            const std::string target = (base / file).lexically_normal().generic_string();
            if (reached.insert(target).second)
                todo.push_back(target);
        }
    }
    for (const char* topic : {"console", "drawing", "variables", "building", "running", "debugging", "saving",
                              "windows", "applets", "classwizard", "printing", "docking", "distributing"}) {
        const std::string page = std::string("help/UserManual/") + topic + ".html";
        EXPECT_EQ(pages.count(page), 1u) << page;
        EXPECT_EQ(reached.count(page), 1u) << page;
    }
    for (const char* anchor : {"designer", "properties", "events"})
        EXPECT_NE(pages.at("help/UserManual/windows.html").find(std::string("name=\"") + anchor + "\""),
                  std::string::npos)
            << anchor;
    EXPECT_EQ(reached.count("help/Main/Search.html"), 1u);
    // Distribute's message sends the user here: every archive to copy
    // beside the program's JAR is named, and how to run it.
    const std::string& deploying = pages.at("help/UserManual/distributing.html");
    std::size_t archives = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BuildInstallation() + "/Redist")) {
        if (entry.path().extension() != ".jar")
            continue;
        ++archives;
        EXPECT_NE(deploying.find(entry.path().filename().string()), std::string::npos) << entry.path();
    }
    EXPECT_GT(archives, 0u);
    EXPECT_NE(deploying.find("java -jar"), std::string::npos);
}

} // namespace
