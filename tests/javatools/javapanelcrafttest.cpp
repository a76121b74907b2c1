// The Java designer's bridge against the designer class in the embedded
// machine: the factories, form texts and sizes going through the setters
// and coming back through the property list, the form's Java lines, and a
// form saved and loaded again from a folder with a blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "javatools/javapanelcraft.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbol.h"
#include "model/projectseams.h"
#include "platform/rtl/stringlist.h"

namespace {

const char* const ButtonClass = "javax.swing.JButton";

// A named Swing button as the designer would place it (a global reference).
jobject NamedButton(const std::string& name)
{
    JNIEnv* env = MachineEnv();
    const jclass buttonClass = env->FindClass("javax/swing/JButton");
    const jobject button = env->NewObject(buttonClass, env->GetMethodID(buttonClass, "<init>", "()V"));
    env->CallVoidMethod(button, env->GetMethodID(buttonClass, "setName", "(Ljava/lang/String;)V"),
                        env->NewStringUTF(name.c_str()));
    const jobject global = env->NewGlobalRef(button);
    env->DeleteLocalRef(button);
    env->DeleteLocalRef(buttonClass);
    return global;
}

std::vector<std::string> Lines(const TStringList& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
        lines.push_back(list.Get(i));
    return lines;
}

// The property list with its records, freed with the fixture.
class TPropertyList {
public:
    ~TPropertyList()
    {
        for (int i = 0; i < List.GetCount(); ++i)
            delete static_cast<TVDJavaType*>(List.GetObject(i));
    }
    const TVDJavaType* Record(const std::string& name) const
    {
        const int index = List.IndexOf(name);
        return index < 0 ? nullptr : static_cast<const TVDJavaType*>(List.GetObject(index));
    }
    TStringList List;
};

class JavaPanelcraftTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EmbeddedMachine().GetErrorCode(), 0); }

    TMosUnit* AddForm(const std::string& name)
    {
        auto unit = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, FormClass);
        unit->GetFlags().Set(ufFormUnit);
        TMosUnit* form = unit.get();
        Project.AddUnit(std::move(unit));
        return form;
    }

    TMosApplication Project;
};

TEST_F(JavaPanelcraftTest, DefaultDesignerHasNoForm)
{
    const auto designer = CreateJavaPanelcraft();
    ASSERT_NE(designer->GetDesignerObject(), nullptr);
    EXPECT_EQ(designer->GetUnit(), nullptr);
    EXPECT_EQ(designer->GetFormName(), "0");
    EXPECT_EQ(designer->GetSelectedName(), "");
    EXPECT_FALSE(Lines(*designer->GetCurrentTabs()).empty());
}

TEST_F(JavaPanelcraftTest, NewFormStartsAtOnceOrWaitsForNewForm)
{
    const auto started = NewJavaPanelcraft("frmStarted", AddForm("frmStarted"), true);
    EXPECT_EQ(started->GetFormName(), "frmStarted");
    EXPECT_EQ(started->GetSelectedName(), "frmStarted");

    TMosUnit* unit = AddForm("frmWaiting");
    const auto waiting = NewJavaPanelcraft("frmWaiting", unit, false);
    EXPECT_EQ(waiting->GetFormName(), "0");
    unit->GetSymbols()->SetNotify(true);
    waiting->NewForm("frmWaiting", true, false);
    EXPECT_EQ(waiting->GetFormName(), "frmWaiting");
    EXPECT_EQ(waiting->GetActiveForm(), "frmWaiting");
    EXPECT_TRUE(unit->GetSymbols()->GetNotify()) << "notifications come back on after the form is made";
    TStringList code;
    waiting->GetInitCode("frmWaiting", &code);
    EXPECT_NE(code.IndexOf("setJMenuBar(new javax.swing.JMenuBar());"), -1);
}

TEST_F(JavaPanelcraftTest, SettersReachTheFormAndComeBackAsPropertyTexts)
{
    const auto designer = NewJavaPanelcraft("frmMain", AddForm("frmMain"), true);
    designer->SetStringValue("title", "Caf\xe9");
    designer->SetIntValue("width", 321);
    designer->SetShortValue("height", -7);
    designer->SetBoolValue("statusBar", true);
    designer->SetFormPosition(12, 34);

    TPropertyList properties;
    designer->GetProperties(&properties.List);
    EXPECT_FALSE(designer->IsBusy());
    const std::vector<std::string> names = Lines(properties.List);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "the list is sorted by name";
    const struct {
        const char* Name;
        const char* Value;
    } cases[] = {{"title", "Caf\xe9"}, {"width", "321"}, {"height", "-7"},
                 {"statusBar", "true"}, {"left", "12"},  {"top", "34"}};
    for (const auto& c : cases) {
        const TVDJavaType* record = properties.Record(c.Name);
        ASSERT_NE(record, nullptr) << c.Name;
        EXPECT_EQ(record->CurrentValue, c.Value) << c.Name;
    }
    EXPECT_EQ(properties.Record("width")->TypeName, "int");
    EXPECT_EQ(properties.Record("title")->TypeCode, tcString);
}

// The form's int properties show the value the Java parameter received.
TEST_F(JavaPanelcraftTest, NarrowValuesArriveWithTheirJavaMeaning)
{
    const auto designer = NewJavaPanelcraft("frmNarrow", AddForm("frmNarrow"), true);
    designer->SetCharValue("width", '\xe9');  // the letter's code point, not 0xFFE9
    designer->SetByteValue("height", 200);   // the same eight bits as a Java byte
    designer->SetLongValue("left", -1);
    designer->SetCharValue("top", 'A');
    TPropertyList properties;
    designer->GetProperties(&properties.List);
    const struct {
        const char* Name;
        const char* Value;
    } cases[] = {{"width", "233"}, {"height", "-56"}, {"left", "-1"}, {"top", "65"}};
    for (const auto& c : cases) {
        const TVDJavaType* record = properties.Record(c.Name);
        ASSERT_NE(record, nullptr) << c.Name;
        EXPECT_EQ(record->CurrentValue, c.Value) << c.Name;
    }
}

TEST_F(JavaPanelcraftTest, InitCodeKeepsTheDesignersOrderInAListThatWasSorted)
{
    const auto designer = NewJavaPanelcraft("frmCode", AddForm("frmCode"), true);
    designer->SetFormSize(200, 100);
    TStringList code;
    code.SetSorted(true);
    code.Add("zzz");
    designer->GetInitCode("frmCode", &code);
    EXPECT_FALSE(code.GetSorted());
    const std::vector<std::string> lines = Lines(code);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "getContentPane().setLayout(null);");
    EXPECT_EQ(lines[2].rfind("setBounds(", 0), 0u);
    EXPECT_NE(lines[2].find("200, 100"), std::string::npos);
}

TEST_F(JavaPanelcraftTest, FormSavedInAFolderWithABlankLoadsAgain)
{
    const std::string folder = MakeScratchFolder("my forms");
    const std::string file = folder + "/frmSaved.kxm";
    std::vector<std::string> before;
    {
        const auto designer = NewJavaPanelcraft("frmSaved", AddForm("frmSaved"), true);
        designer->SetStringValue("title", "Saved \xe0 part");
        designer->SetFormSize(640, 480);
        designer->SaveCurrentForm(file, "frmSaved");
        TStringList code;
        designer->GetInitCode("frmSaved", &code);
        before = Lines(code);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(file));

    TMosUnit* unit = AddForm("frmLoaded");
    unit->GetSymbols()->SetNotify(true);
    const auto loaded = LoadJavaPanelcraft(file, unit);
    EXPECT_TRUE(unit->GetSymbols()->GetNotify());
    EXPECT_EQ(loaded->GetFormName(), "frmSaved");
    TStringList code;
    loaded->GetInitCode("frmSaved", &code);
    EXPECT_EQ(Lines(code), before);
}

TEST_F(JavaPanelcraftTest, UnreadableFormFileStillMakesADesigner)
{
    const std::string folder = MakeScratchFolder("bad form");
    const std::string file = folder + "/broken.kxm";
    WriteWholeFile(file, "not a form");
    const auto loaded = LoadJavaPanelcraft(file, AddForm("frmBroken"));
    EXPECT_EQ(loaded->GetFormName(), "0");
    const auto missing = LoadJavaPanelcraft(folder + "/absent.kxm", AddForm("frmAbsent"));
    EXPECT_EQ(missing->GetFormName(), "0");
}

TEST_F(JavaPanelcraftTest, ProjectReachesTheDesignerThroughTheInstalledService)
{
    InstallJavaFormDesignerService();
    TFormDesignerService* service = GetFormDesignerService();
    ASSERT_NE(service, nullptr);
    const std::string file = MakeScratchFolder("service forms") + "/frmService.kxm";
    const auto designer = NewJavaPanelcraft("frmService", AddForm("frmService"), true);
    service->SaveCurrentForm(designer.get(), file, "frmService");
    const std::unique_ptr<CPanelcraft> loaded(service->LoadJavaPanelcraft(file, AddForm("frmAgain")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFormName(), "frmService");
    TStringList code;
    EXPECT_TRUE(service->GetInitCode(loaded.get(), "frmService", &code));
    EXPECT_FALSE(Lines(code).empty());
    EXPECT_FALSE(service->GetInitCode(nullptr, "frmService", &code));
    RemoveJavaFormDesignerService();
    EXPECT_EQ(GetFormDesignerService(), nullptr);
}

TEST_F(JavaPanelcraftTest, RemovedComponentTakesItsMemberAndUsesAlong)
{
    TMosUnit* unit = AddForm("frmRemove");
    const auto designer = NewJavaPanelcraft("frmRemove", unit, true);
    const jobject button = NamedButton("OK button");
    TSymbol* symbol = designer->AddComponent(button, "OK button", ButtonClass);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(designer->MappedComponent("OK button"), symbol);
    EXPECT_EQ(ObjectManager().GetUseCount(symbol), 1);

    designer->RemoveComponent(button);
    EXPECT_EQ(designer->MappedComponent("OK button"), nullptr);
    EXPECT_EQ(designer->FindComponentSymbol("OK button", ButtonClass), nullptr);
    EXPECT_FALSE(ObjectManager().HasEntry(symbol)) << "no count is kept for the freed symbol";
    MachineEnv()->DeleteGlobalRef(button);
}

TEST_F(JavaPanelcraftTest, DeletedComponentLeavesItsMemberWithoutTheDesignersUse)
{
    TMosUnit* unit = AddForm("frmDelete");
    const auto designer = NewJavaPanelcraft("frmDelete", unit, true);
    const jobject button = NamedButton("Cancel");
    TSymbol* symbol = designer->AddComponent(button, "Cancel", ButtonClass);
    ASSERT_NE(symbol, nullptr);
    designer->DeleteComponent("Cancel");
    EXPECT_EQ(designer->MappedComponent("Cancel"), nullptr);
    EXPECT_EQ(designer->FindComponentSymbol("Cancel", ButtonClass), symbol);
    EXPECT_EQ(ObjectManager().GetUseCount(symbol), 0);
    designer->DeleteComponent("Cancel"); // no longer mapped: nothing happens
    EXPECT_EQ(ObjectManager().GetUseCount(symbol), 0);
    MachineEnv()->DeleteGlobalRef(button);
}

TEST_F(JavaPanelcraftTest, ComponentWithoutObjectGetsAMemberButNoEntry)
{
    const auto designer = NewJavaPanelcraft("frmNoObject", AddForm("frmNoObject"), true);
    TSymbol* symbol = designer->AddComponent(nullptr, "Label", "javax.swing.JLabel");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(designer->MappedComponent("Label"), nullptr);
    EXPECT_EQ(ObjectManager().GetUseCount(symbol), 0);
}

TEST_F(JavaPanelcraftTest, LoadedComponentsAreBoundToTheirMembersByCaptionAndClass)
{
    TMosUnit* unit = AddForm("frmBound");
    auto member = std::make_unique<TSymbol>("btnGo", true, false, false, scPublic, ButtonClass, tcClass, "Go");
    TSymbol* symbol = member.get();
    ASSERT_TRUE(unit->GetSymbols()->AddSymbol(member));
    const auto designer = NewJavaPanelcraft("frmBound", unit, true);
    designer->RenameComponent(nullptr, "Go", ButtonClass);
    EXPECT_EQ(designer->MappedComponent("Go"), symbol);
    EXPECT_EQ(ObjectManager().GetUseCount(symbol), 1);
    designer->RenameComponent(nullptr, "Go", "javax.swing.JLabel"); // another class: not this member
    designer->RenameComponent(nullptr, "Stop", ButtonClass);       // no member at all
    EXPECT_EQ(designer->MappedComponent("Stop"), nullptr);
    EXPECT_EQ(ObjectManager().GetUseCount(symbol), 1);
    designer->DeleteComponent("Go");
}

// Two members may carry the same caption; the entry's last member holds
// the designer's use, the one it replaced gives it up.
TEST_F(JavaPanelcraftTest, ReboundComponentMovesTheUseToItsNewMember)
{
    TMosUnit* unit = AddForm("frmRebound");
    auto button = std::make_unique<TSymbol>("btnGo", true, false, false, scPublic, ButtonClass, tcClass, "Go");
    auto label = std::make_unique<TSymbol>("lblGo", true, false, false, scPublic, "javax.swing.JLabel", tcClass, "Go");
    TSymbol* first = button.get();
    TSymbol* second = label.get();
    ASSERT_TRUE(unit->GetSymbols()->AddSymbol(button));
    ASSERT_TRUE(unit->GetSymbols()->AddSymbol(label));
    const auto designer = NewJavaPanelcraft("frmRebound", unit, true);
    designer->RenameComponent(nullptr, "Go", ButtonClass);
    designer->RenameComponent(nullptr, "Go", "javax.swing.JLabel");
    EXPECT_EQ(designer->MappedComponent("Go"), second);
    EXPECT_EQ(ObjectManager().GetUseCount(first), 0);
    EXPECT_EQ(ObjectManager().GetUseCount(second), 1);
    designer->DeleteComponent("Go");
    EXPECT_EQ(ObjectManager().GetUseCount(second), 0);
}

TEST_F(JavaPanelcraftTest, RenamingTheSelectedFormRenamesItsUnit)
{
    TMosUnit* unit = AddForm("frmBefore");
    const auto designer = NewJavaPanelcraft("frmBefore", unit, true);
    EXPECT_EQ(designer->RenameSelection(""), 0);
    EXPECT_EQ(designer->GetFormName(), "frmBefore");
    EXPECT_EQ(designer->RenameSelection("frmAfter"), 0);
    EXPECT_EQ(designer->GetFormName(), "frmAfter");
    EXPECT_EQ(designer->GetSelectedName(), "frmAfter");
    EXPECT_EQ(unit->GetName(), "frmAfter");
}

// The designer keeps handler names; the unit's procedure of that name and
// parameter types is the handler.
TEST_F(JavaPanelcraftTest, SelectedEventHandlerIsTheUnitsProcedureOfThatSignature)
{
    TMosUnit* unit = AddForm("frmHandled");
    const auto designer = NewJavaPanelcraft("frmHandled", unit, true);
    TMosProcedure* handler = unit->CreateProcedure("frmHandledClosing", "frmHandled closing", false, false, 3, nullptr);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(designer->GetSelectedEventHandler("windowClosing", ""), nullptr) << "no handler yet";

    JNIEnv* env = MachineEnv();
    const jclass designerClass = env->GetObjectClass(designer->GetDesignerObject());
    env->CallVoidMethod(designer->GetDesignerObject(),
                        env->GetMethodID(designerClass, "attachEventHandler", "(Ljava/lang/String;Ljava/lang/String;)V"),
                        env->NewStringUTF("windowClosing"), env->NewStringUTF("frmHandledClosing"));
    env->DeleteLocalRef(designerClass);

    EXPECT_EQ(designer->GetSelectedEventHandler("windowClosing", ""), handler);
    EXPECT_EQ(designer->GetSelectedEventHandler("frmHandled", "windowClosing", ""), handler);
    EXPECT_EQ(designer->GetSelectedEventHandler("windowClosing", "int"), nullptr) << "other parameter types";
    EXPECT_EQ(designer->GetSelectedEventHandler("windowOpened", ""), nullptr);
}

} // namespace
