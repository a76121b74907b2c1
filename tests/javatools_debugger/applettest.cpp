// An applet project made in code runs in the applet viewer under a
// virtual X server and stops at a breakpoint in its init procedure.
#include <gtest/gtest.h>

#include "debuggerfixture.h"

namespace {

const char* const AppletClass = "vardaneBlackboxes.windowsAndDialogBoxes.VDApplet";

class AppletTest : public DebuggerTest, public ::testing::WithParamInterface<const char*> {};

// The socket debugger ("17") and the in-process one ("1.2.2").
TEST_P(AppletTest, AnAppletRunsInTheViewerAndStopsInItsInitProcedure)
{
    // The applet base class as the registry knows it.
    auto base = std::make_unique<TMosUnit>(AppletClass, AppletClass, false, ukExternal, "");
    base->CreateProcedure("init", "Initialise", false, false, acPublic, nullptr);
    base->CreateProcedure("start", "Start", false, false, acPublic, nullptr);
    ASSERT_TRUE(Registry->RegisterUnit(base.get(), true));

    Project = std::make_unique<TMosApplication>();
    Project->SetTitle("Demo");
    Project->SetKind(akApplet);
    Project->SetProjectPath(Folder + "Demo.kxp");
    Main = Project->CreateApplet("Demo", 200, 100);
    ASSERT_NE(Main, nullptr);
    TMosProcedure* init = nullptr;
    for (TMosProcedure* procedure : Main->GetProcedures())
        if (procedure->GetName() == "init")
            init = procedure;
    ASSERT_NE(init, nullptr);
    References["k"] = AddSymbol(*init->GetLocals(), "k", scLocal, tcInteger, "Integer")->GetReference();
    VDProcFlowChartModel* chart = ChartOf(init);
    if (!chart->GetFirstNode())
        chart->CreateStartAndEnd("");
    VDFlowNodeModel* put = chart->InsertElement("Put", "put", EndOf(init), 0, veAssignment, T("({k}=5)"));

    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile("Demo"));

    TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    Menu menu;
    CreateCodeDebug(Project.get(), "Demo", &menu.Group, GetParam(), &Messages);
    VDCodeDebug* debugger = GetCodeDebug(Project.get());
    ASSERT_NE(debugger, nullptr);
    PeerOf(put)->SetBreakpoint();
    debugger->Run();
    ASSERT_TRUE(WaitFor("a stop at an element", [&] { return debugger->GetCurrentElement() != nullptr; })) << Messages.GetText();
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(put));
    debugger->ProgramReset();
    EXPECT_EQ(menu.State(), Idle);
    Project.reset();
}

INSTANTIATE_TEST_SUITE_P(Debuggers, AppletTest, ::testing::Values("17", "1.2.2"), [](const auto& info) {
    return std::string(std::string(info.param) == "17" ? "Socket" : "InProcess");
});

TEST(AppletViewer, TheViewerLoadsUnderTheSystemsClassName)
{
    const auto [output, status] = RunCommand(TestInstallationPath() + "/JRE/bin/java -cp " + TestInstallationPath() +
                                             "/Redist/VardaneBlackboxes.jar sun.applet.AppletViewer -Xnosecurity");
    EXPECT_EQ(WEXITSTATUS(status), 2) << output;
    EXPECT_NE(output.find("usage: AppletViewer"), std::string::npos) << output;
}

} // namespace
