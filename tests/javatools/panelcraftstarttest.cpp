// The designer's factories against machines and designer classes that fall
// short: no machine, no designer class, stand-in classes of older or broken
// designers. A machine keeps its class path, so each runs in its own
// process with its own installation.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "javatools/javapanelcraft.h"
#include "javatools/jniframe.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/vdoptions.h"
#include "platform/rtl/stringlist.h"

namespace {

const std::string NoMachine = "Unable to load JVM";
const std::string NoDesignerClass = "Unable to load vardaneBlackboxes.panelcraft.Panelcraft";
const std::string NoLibraryQuestion = "Unable to load vardaneBlackboxes.panelcraft.loadLibrarySuccess()";
const std::string NoLibrary = "Unable to load Panelcraft native library";
const std::string NoConstructor = "Unable to load vardaneBlackboxes.panelcraft.Panelcraft.<init>()";
const std::string NotCreated = "Unable to create vardaneBlackboxes.panelcraft.Panelcraft";
const std::string NoErrorString = "Unable to load vardaneBlackboxes.panelcraft.Panelcraft.ErrorString()";
const std::string NoNewForm = "Unable to load vardaneBlackboxes.panelcraft.Panelcraft.NewPanelcraft(String)";

// An older designer: construction and ErrorString steered by system
// properties, no form methods at all, and answers that throw or carry
// damaged records.
const TFiles OldDesigner{{"vardaneBlackboxes/panelcraft/Panelcraft.java", R"(
package vardaneBlackboxes.panelcraft;

public class Panelcraft {
    public static class JVDJavaType {
        public String jtPropertyName, jtClassName, jtCurrentValue;
        public boolean jtDefault;
        public String[] jtEnum;
        JVDJavaType(String n, String c, String v, boolean d, String[] e) {
            jtPropertyName = n; jtClassName = c; jtCurrentValue = v; jtDefault = d; jtEnum = e;
        }
    }
    public static class JVDEventType {
        public String etEventName, etListener, returnType;
        public boolean etDefault;
        public String[] paramTypes, params;
        JVDEventType(String n, String r, String[] t, String[] p, boolean d) {
            etEventName = n; etListener = "L"; returnType = r; paramTypes = t; params = p; etDefault = d;
        }
    }
    public static boolean loadLibrarySuccess() { return !Boolean.getBoolean("designer.nolibrary"); }
    public Panelcraft(String exeFolder, int lookAndFeel) {
        if (Boolean.getBoolean("designer.refuse"))
            throw new IllegalStateException("refused");
        System.setProperty("designer.made", exeFolder + "|" + lookAndFeel);
    }
    public String ErrorString() { return System.getProperty("designer.error", ""); }
    public String getFormName() { throw new IllegalStateException("no form"); }
    public Object getCurrentSelection() { throw new IllegalStateException("no selection"); }
    public static String getActiveForm() { throw new IllegalStateException("none"); }
    public String[] GetCurrentTabs() { return null; }
    public String[] getCurrentTags(String property) { throw new IllegalStateException("no tags"); }
    public boolean SupportsCustomEditor(String property) { throw new IllegalStateException("no editor"); }
    public String[] GetInitCodeForForm(String form) { throw new IllegalStateException("no code"); }
    public void SetPropertyValue(String property, int value) { throw new IllegalStateException("read-only"); }
    public JVDJavaType[] getProperties() {
        if (Boolean.getBoolean("designer.propertiesfail"))
            throw new IllegalStateException("no properties");
        return new JVDJavaType[] {
            new JVDJavaType("zeta", "java.lang.String", "v", true, new String[] {"y", "x"}),
            new JVDJavaType("alpha", "int", null, false, null),
            new JVDJavaType("empty", "", "1", false, null),
            new JVDJavaType("nothing", null, "1", false, null),
            null,
            new JVDJavaType("beta", "[[java.awt.Color", "c", false, null),
        };
    }
    public JVDEventType[] getEvents() {
        return new JVDEventType[] {
            new JVDEventType("shorter", "void", new String[] {"int", "java.lang.String"}, new String[] {"a"}, false),
            new JVDEventType("bare", null, null, null, false),
            new JVDEventType("gaps", "", new String[] {null, "int"}, new String[] {"x", "y"}, true),
        };
    }
}
)"}};

// Older still: neither the library question nor the constructor the IDE
// calls.
const TFiles AncientDesigner{{"vardaneBlackboxes/panelcraft/Panelcraft.java", R"(
package vardaneBlackboxes.panelcraft;
public class Panelcraft {
    public Panelcraft(String exeFolder) {}
}
)"}};

// Made, but without ErrorString.
const TFiles SilentDesigner{{"vardaneBlackboxes/panelcraft/Panelcraft.java", R"(
package vardaneBlackboxes.panelcraft;
public class Panelcraft {
    public static boolean loadLibrarySuccess() { return true; }
    public Panelcraft(String exeFolder, int lookAndFeel) {}
}
)"}};

std::unique_ptr<TMosUnit> FormUnit(const std::string& name)
{
    auto unit = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, "vardaneBlackboxes.windowsAndDialogBoxes.Form");
    unit->GetFlags().Set(ufFormUnit);
    return unit;
}

// What each factory raises ("" when it made a designer).
struct TFactoryTexts {
    std::string Create, New, Load;
};

TFactoryTexts FactoryTexts(TMosUnit* unit)
{
    return {Raised([] { CreateJavaPanelcraft(); }), Raised([&] { NewJavaPanelcraft("frmNew", unit, true); }),
            Raised([&] { LoadJavaPanelcraft(ScratchRoot() + "/absent.kxm", unit); })};
}

void CheckFactories(TChildChecks& check, const TFactoryTexts& wanted, const std::string& what)
{
    const auto unit = FormUnit("frmFactories");
    const TFactoryTexts got = FactoryTexts(unit.get());
    check.Equal(got.Create, wanted.Create, what + ": CreateJavaPanelcraft");
    check.Equal(got.New, wanted.New, what + ": NewJavaPanelcraft");
    check.Equal(got.Load, wanted.Load, what + ": LoadJavaPanelcraft");
}

std::string InstallationWith(const TFiles& designer)
{
    const std::string installation = MakeInstallation();
    MakeClassArchive(installation + "/classes/Designer.jar", designer);
    return installation;
}

[[noreturn]] void RunWithoutMachine()
{
    TChildChecks check;
    StartMachineIn(MakeInstallation(false));
    // The stored-form factory trusts the default designer's checks, but an
    // environment it would call through is still not there.
    CheckFactories(check, {NoMachine, NoMachine, NoMachine + " ENV"}, "no machine");
    check.Exit();
}

[[noreturn]] void RunWithoutDesignerClass()
{
    TChildChecks check;
    StartMachineIn(MakeInstallation());
    CheckFactories(check, {NoDesignerClass, NoDesignerClass, NoDesignerClass}, "no designer jar");
    check.Exit();
}

[[noreturn]] void RunWithAncientDesigner()
{
    TChildChecks check;
    StartMachineIn(InstallationWith(AncientDesigner));
    CheckFactories(check, {NoLibraryQuestion, NoLibraryQuestion, NoConstructor}, "ancient designer");
    check.Exit();
}

[[noreturn]] void RunWithSilentDesigner()
{
    TChildChecks check;
    StartMachineIn(InstallationWith(SilentDesigner));
    CheckFactories(check, {"", NoErrorString, ""}, "designer without ErrorString");
    check.Exit();
}

void CheckConstruction(TChildChecks& check)
{
    GetOptions()->LookAndFeel = 2;
    const auto made = CreateJavaPanelcraft();
    const std::string arguments = JavaProperty("designer.made");
    check.True(arguments.size() > 3 && arguments.substr(arguments.size() - 3) == "/|2",
               "exe folder with its separator and the look and feel: " + arguments);

    const auto unit = FormUnit("frmOld");
    check.Equal(Raised([&] { NewJavaPanelcraft("frmOld", unit.get(), false); }), "", "new form started later");
    const auto waiting = NewJavaPanelcraft("frmOld", unit.get(), false);
    check.Equal(Raised([&] { waiting->NewForm("frmOld", true, true); }), NoNewForm, "NewForm");

    SetJavaProperty("designer.error", "No room for forms");
    CheckFactories(check, {"", "No room for forms", ""}, "ErrorString");
    SetJavaProperty("designer.error", "");
    SetJavaProperty("designer.nolibrary", "true");
    CheckFactories(check, {NoLibrary, NoLibrary, ""}, "library not loaded");
    SetJavaProperty("designer.nolibrary", "false");
    SetJavaProperty("designer.refuse", "true");
    CheckFactories(check, {NotCreated, NotCreated, NotCreated}, "constructor throws");
    SetJavaProperty("designer.refuse", "false");
    CheckFactories(check, {"", NoNewForm, ""}, "designer without form methods");
}

void CheckDefaults(TChildChecks& check, CJavaPanelcraft& designer)
{
    check.Equal(designer.GetFormName(), "0", "GetFormName");
    check.Equal(designer.GetSelectedName(), "", "GetSelectedName");
    check.Equal(designer.RenameSelection("Other"), 0, "RenameSelection");
    check.Equal(designer.GetActiveForm(), "", "GetActiveForm");
    check.Equal(designer.GetCurrentTabs()->GetCount(), 0, "GetCurrentTabs");
    check.Equal(designer.GetCurrentTags("x")->GetCount(), 0, "GetCurrentTags");
    check.Equal(designer.SupportsCustomEditor("x"), false, "SupportsCustomEditor");
    TStringList code;
    code.Add("stale");
    designer.GetInitCode("frmOld", &code);
    check.Equal(code.GetCount(), 0, "GetInitCode");
    check.Equal(Raised([&] {
                    designer.SetIntValue("width", 3);
                    designer.SetStringValue("title", "t");
                    designer.SetFormSize(1, 2);
                    designer.SaveCurrentForm(ScratchRoot() + "/x.kxm", "frmOld");
                    designer.UpdateAllSymbols();
                    designer.ReshowPallete();
                }),
                "", "setters and saves of missing or throwing methods");
    check.True(!GetJavaVM()->GetEnv()->ExceptionCheck(), "no Java exception left pending");
}

template <class Record>
void FreeRecords(TStringList& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        delete static_cast<Record*>(list.GetObject(i));
    list.Clear();
}

void CheckDamagedRecords(TChildChecks& check, CJavaPanelcraft& designer)
{
    TStringList properties;
    designer.GetProperties(&properties);
    check.Equal(properties.GetText(), std::string("alpha\r\nbeta\r\nzeta\r\n"), "properties without a type are skipped");
    check.Equal(designer.GetDefaultPropertyRow(), 2, "default property row after sorting");
    if (properties.GetCount() == 3) {
        const auto* alpha = static_cast<TVDJavaType*>(properties.GetObject(0));
        const auto* beta = static_cast<TVDJavaType*>(properties.GetObject(1));
        const auto* zeta = static_cast<TVDJavaType*>(properties.GetObject(2));
        check.Equal(alpha->CurrentValue, "", "null value");
        check.True(!alpha->EnumValues, "no enumeration");
        check.True(beta->IsArray && beta->TypeName == "java.awt.Color", "array type");
        check.True(zeta->EnumValues && zeta->EnumValues->GetText() == "x\r\ny\r\n", "sorted enumeration");
    }
    FreeRecords<TVDJavaType>(properties);

    SetJavaProperty("designer.propertiesfail", "true");
    properties.Add("stale");
    designer.GetProperties(&properties);
    check.Equal(properties.GetCount(), 0, "throwing getProperties");
    check.Equal(designer.IsBusy(), false, "busy cleared after a failure");

    TStringList events;
    designer.GetEvents(&events);
    check.Equal(events.GetText(), std::string("bare\r\ngaps\r\nshorter\r\n"), "events");
    check.Equal(designer.GetDefaultEventRow(), 1, "default event row after sorting");
    const auto parameters = [&](const std::string& name) {
        std::string text;
        const int index = events.IndexOf(name);
        if (index < 0)
            return std::string("<missing>");
        for (const auto& [id, symbol] : static_cast<TVDEventInfo*>(events.GetObject(index))->Parameters->GetSymbolList())
            text += symbol->GetName() + ":" + symbol->GetTypeName() + " ";
        return text;
    };
    check.Equal(parameters("shorter"), "a:int ", "only as many parameters as both arrays have");
    check.Equal(parameters("bare"), "", "null arrays and result");
    check.Equal(parameters("gaps"), "y:int ", "a null type skips its parameter");
    FreeRecords<TVDEventInfo>(events);
}

[[noreturn]] void RunWithOldDesigner()
{
    TChildChecks check;
    StartMachineIn(InstallationWith(OldDesigner));
    CheckConstruction(check);
    const auto unit = FormUnit("frmOld");
    const auto designer = NewJavaPanelcraft("frmOld", unit.get(), false);
    CheckDefaults(check, *designer);
    CheckDamagedRecords(check, *designer);
    const auto loaded = LoadJavaPanelcraft(ScratchRoot() + "/absent.kxm", unit.get());
    check.Equal(loaded->GetFormName(), "0", "designer without LoadPanelcraft");
    check.Exit();
}

TEST(PanelcraftStartTest, WithoutAMachineNoDesignerIsMade) { RUN_IN_OWN_PROCESS(RunWithoutMachine); }
TEST(PanelcraftStartTest, WithoutTheDesignerClassEachFactoryNamesIt) { RUN_IN_OWN_PROCESS(RunWithoutDesignerClass); }
TEST(PanelcraftStartTest, AnAncientDesignerLacksTheLibraryQuestionAndConstructor)
{
    RUN_IN_OWN_PROCESS(RunWithAncientDesigner);
}
TEST(PanelcraftStartTest, ADesignerWithoutErrorStringMakesNoForm) { RUN_IN_OWN_PROCESS(RunWithSilentDesigner); }
TEST(PanelcraftStartTest, AnOlderDesignerGivesDefaultsAndSkipsDamagedRecords)
{
    RUN_IN_OWN_PROCESS(RunWithOldDesigner);
}

} // namespace
