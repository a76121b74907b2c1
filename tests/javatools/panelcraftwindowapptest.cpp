// A window application made in code: its form gets a button from the
// designer and a handler for the button's action through the bridge, the
// project is saved and loaded again (the form file read back, the button
// re-bound through the stand-in main window, the handler's use recorded),
// and the generated Java compiles with the JDK's javac.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "designerfixtures.h"
#include "flowchart/chartservices.h"
#include "flowchart/flowchartmodel.h"
#include "javatools/javapanelcraft.h"
#include "javatools/vdformcache.h"
#include "javatools/vdjavavm.h"
#include "javatoolstest.h"
#include "language/applicationbuilder.h"
#include "model/formcachebase.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/peers.h"
#include "model/projectseams.h"
#include "model/symbolutils.h"
#include "tests/model/registrytest.h"

namespace {


class WindowApplicationTest : public RegistryTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(EmbeddedMachine().GetErrorCode(), 0);
        RegistryTest::SetUp();
        OpenRegistry();
        InstallChartServices();
        InstallJavaGeneration();
        InstallFormCacheFactory();
        InstallJavaFormDesignerService();
        Folder = Path("shop project");
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override
    {
        Main.Project = nullptr;
        Main.Designer = nullptr;
        Project.reset();
        RemoveJavaFormDesignerService();
        RemoveFormCacheFactory();
        RemoveJavaGeneration();
        RemoveChartServices();
        RegistryTest::TearDown();
    }

    // The form unit as the New Form command makes it, with its designer in
    // the project's cache; the form has a main menu and a status bar.
    CJavaPanelcraft* NewForm(const std::string& name)
    {
        auto unit = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, FormClass);
        unit->GetFlags().Set(ufFormUnit);
        TMosUnit* form = unit.get();
        Project->AddUnit(std::move(unit));
        form->CreateProcedure("Initialize", "Initialize", false, false, acPublic, nullptr)
            ->GetFlags()
            .Set(pfAlwaysMethod);
        auto designer = NewJavaPanelcraft(name, form, false);
        designer->NewForm(name, true, true);
        CJavaPanelcraft* made = designer.get();
        Project->GetFormCache()->SetDesigner(form, designer.release());
        return made;
    }
    static TMosProcedure* Attach(CJavaPanelcraft& designer, const std::string& eventName, const std::string& handler,
                                 const std::string& caption)
    {
        TEvents events;
        designer.GetEvents(&events.List);
        const TVDEventInfo* info = events.Find(eventName);
        return info ? designer.AttachEventHandler(eventName, handler, info->Parameters->GetSymbolList(), caption)
                    : nullptr;
    }
    static std::string Signature(CJavaPanelcraft& designer, const std::string& eventName)
    {
        TEvents events;
        designer.GetEvents(&events.List);
        const TVDEventInfo* info = events.Find(eventName);
        return info ? ParameterTypesText(info->Parameters->GetSymbolList()) : "<no event>";
    }

    std::string Folder;
    std::unique_ptr<TMosApplication> Project;
    TStandInMain Main{nullptr};
};

TEST_F(WindowApplicationTest, HandledButtonSurvivesSaveAndLoadAndTheJavaCompiles)
{
    Project = std::make_unique<TMosApplication>();
    Main.Project = Project.get();
    Project->SetTitle("Shop");
    Project->SetKind(akWindowApplication);
    TMosProcedure* run = nullptr;
    Project->CreateMainUnit("Shop", run);
    Project->SetProjectPath(Folder + "/Shop.mpj");
    CJavaPanelcraft* designer = NewForm("frmShop");
    Main.Designer = designer;

    const jstring buttonClass = MachineEnv()->NewStringUTF("javax.swing.JButton");
    const TGlobalRef button(
        CallObject(*designer, "placeComponent", "(Ljava/lang/String;II)Ljava/awt/Component;", buttonClass, 20, 30));
    MachineEnv()->DeleteLocalRef(buttonClass);
    ASSERT_NE(button.Get(), nullptr);
    ASSERT_NE(designer->MappedComponent("button1"), nullptr) << "the button arrived as a member";
    designer->SetStringValue("text", "Buy");
    const std::string signature = Signature(*designer, "actionPerformed");
    ASSERT_EQ(signature, "java.awt.event.ActionEvent");
    TMosProcedure* handler = Attach(*designer, "actionPerformed", "buyClicked", "buy clicked");
    ASSERT_NE(handler, nullptr);
    // The user opens the new handler: its chart gets its Start and End.
    VDProcFlowChartModel* chart = handler->GetPeer()->GetChartModel();
    ASSERT_NE(chart, nullptr);
    chart->CreateStartAndEnd("buy clicked");
    GenerateAllTokenStreams(Project.get(), nullptr, nullptr);
    Project->WriteToFile();
    ASSERT_TRUE(std::filesystem::is_regular_file(Folder + "/frmShop.kxm"));

    Main.Designer = nullptr;
    Main.Project = nullptr;
    Project = std::make_unique<TMosApplication>();
    Main.Project = Project.get();
    ASSERT_TRUE(Project->LoadFromFile(Folder + "/Shop.mpj", nullptr));
    TMosUnit* form = Project->FindUnit("frmShop");
    ASSERT_NE(form, nullptr);
    auto* loaded = dynamic_cast<CJavaPanelcraft*>(Project->GetFormCache()->GetDesigner(form));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetFormName(), "frmShop");
    TSymbol* member = form->GetSymbols()->FindByName(CaptionToIdentifier("button1"));
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(loaded->MappedComponent("button1"), member) << "re-bound through 4036";
    EXPECT_EQ(ObjectManager().GetUseCount(member), 1);
    TMosProcedure* reloaded = form->FindProcedureBySignature("buyClicked", signature);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(loaded->GetSelectedEventHandler("button1", "actionPerformed", signature), reloaded);
    EXPECT_EQ(ObjectManager().GetUseCount(reloaded), 1) << "the handler's use was recorded on load";
    EXPECT_EQ(loaded->HandlerUseCount(reloaded), 1);

    const std::string output = Folder + "/out/";
    std::filesystem::create_directories(output);
    GenerateAllTokenStreams(Project.get(), nullptr, nullptr);
    VDApplicationBuilder builder;
    builder.SetOutputFolder(output);
    TStringList log;
    ASSERT_TRUE(Project->GenerateJava(&builder, nullptr, &log)) << log.GetText();
    const std::string formJava = ReadWholeFile(output + "frmShop.java");
    EXPECT_NE(formJava.find("_button1.addActionListener("), std::string::npos) << formJava;
    EXPECT_NE(formJava.find("buyClicked(e);"), std::string::npos) << formJava;
    EXPECT_NE(formJava.find("_button1.setText(\"Buy\");"), std::string::npos) << formJava;

    // No deprecated call: a deprecation warning fails the compile.
    EXPECT_EQ(formJava.find("setLabel"), std::string::npos) << formJava;
    std::vector<std::string> command{JdkTool("javac"), "-Xlint:deprecation", "-Werror", "-encoding", "ISO-8859-1", "-cp",
                                     BuildInstallation() + "/classes/VardaneBlackboxes.jar", "-d", output};
    for (const auto& entry : std::filesystem::directory_iterator(output)) {
        if (entry.path().extension() == ".java")
            command.push_back(entry.path().string());
    }
    const TProcessResult compiled = RunProgram(command);
    EXPECT_EQ(compiled.ExitCode, 0) << compiled.Output << "\n" << formJava;
    EXPECT_TRUE(std::filesystem::is_regular_file(output + "frmShop.class"));
}

} // namespace
