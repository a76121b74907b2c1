// A window program under the test's own X server, debugged through the real
// agent: its button's handler is a flowchart that calls a method of a class
// of its own. Stepping into that class and stepping out of the handler into
// the toolkit's event dispatch must leave the program running and the
// debugger ready for the next stop.
#include <gtest/gtest.h>

#include "debuggerfixture.h"
#include "flowchart/inlinecodecache.h"
#include "model/inlinecodestore.h"

namespace {

class WindowStepTest : public DebuggerTest {
protected:
    void SetUp() override
    {
        DebuggerTest::SetUp();
        InstallInlineCodeCache();
        // Made again now that units keep inline code.
        Project = std::make_unique<TMosApplication>();
        Project->SetTitle("Hello");
        Project->SetKind(akConsoleApplication);
        Project->SetProjectPath(Folder + "Hello.kxp");
        Main = Project->CreateMainUnit("Hello", Run_);
    }
    void TearDown() override
    {
        Project.reset();
        SetInlineCodeStoreFactory({});
        DebuggerTest::TearDown();
    }

    // Before the chart's End.
    VDFlowNodeModel* AddInlineCode(TMosUnit& unit, TMosProcedure* procedure, const std::vector<std::string>& text)
    {
        TStringList page;
        for (const std::string& line : text)
            page.Add(line);
        const int id = unit.GetInlineCodeStore()->AddPage(page);
        return ChartOf(procedure)->InsertInlineCode(std::to_string(id), id, EndOf(procedure));
    }
    static VDFlowNodeModel* Put(TMosProcedure* procedure, const std::string& text)
    {
        return ChartOf(procedure)->InsertElement("Put", "put", EndOf(procedure), 0, veAssignment, text);
    }
    // The End: the node after Start while the chart is empty, the last one after.
    static VDFlowNodeModel* EndOf(TMosProcedure* procedure)
    {
        VDFlowNodeModel* node = ChartOf(procedure)->GetFirstNode();
        while (node->GetNext())
            node = node->GetNext();
        return node;
    }

    // Run shows a frame with a button and a timer that clicks it every
    // 300 ms through the event queue; Clicked, the button's handler, adds 1 to count, bumps a
    // new Counter and adds 10 to count; Counter's Bump adds 1 to its own
    // total, twice.
    void MakeWindowProgram()
    {
        References["count"] = AddIntegerSymbol(*Main->GetSymbols(), "count", scPublic)->GetReference();
        Clicked = Main->CreateProcedure("clicked", "Clicked", false, false, acPublic, nullptr);
        ChartOf(Clicked)->CreateStartAndEnd("");
        AddOne = Put(Clicked, T("({count}={count}+1)"));
        Bump = AddInlineCode(*Main, Clicked, {"// the class of our own", "new Counter().bump();"});
        AddTen = Put(Clicked, T("({count}={count}+10)"));

        ChartOf(Run_)->CreateStartAndEnd("");
        AddInlineCode(*Main, Run_,
                      {"final javax.swing.JFrame frame = new javax.swing.JFrame(\"Hello\");",
                       "final javax.swing.JButton button = new javax.swing.JButton(\"Click\");",
                       "button.addActionListener(new java.awt.event.ActionListener() {",
                       "public void actionPerformed(java.awt.event.ActionEvent e) { clicked(); }",
                       "});",
                       "frame.getContentPane().add(button);",
                       "frame.pack();",
                       "frame.setVisible(true);",
                       "new javax.swing.Timer(300, new java.awt.event.ActionListener() {",
                       "public void actionPerformed(java.awt.event.ActionEvent e) { button.doClick(); }",
                       "}).start();"});

        TMosUnit* counter = Project->CreateUnit("Counter", false);
        ASSERT_NE(counter, nullptr);
        References["total"] = AddIntegerSymbol(*counter->GetSymbols(), "total", scPublic)->GetReference();
        TMosProcedure* bump = counter->CreateProcedure("bump", "Bump", false, false, acPublic, nullptr);
        ChartOf(bump)->CreateStartAndEnd("");
        InBump = Put(bump, T("({total}={total}+1)"));
        LastInBump = Put(bump, T("({total}={total}+1)"));
    }

    std::string Value(VDJavaDebug2& debugger, const std::string& code)
    {
        std::unique_ptr<P_Token> tree = P_SimpleExpression::Parse(T(code));
        std::string value;
        debugger.Evaluate(tree.get(), nullptr, Main->GetSymbols(), value);
        return value;
    }

    TMosProcedure* Clicked = nullptr;
    VDFlowNodeModel* AddOne = nullptr;
    VDFlowNodeModel* Bump = nullptr;
    VDFlowNodeModel* AddTen = nullptr;
    VDFlowNodeModel* InBump = nullptr;
    VDFlowNodeModel* LastInBump = nullptr;
};

TEST_F(WindowStepTest, TracingIntoAClassOfOurOwnAndSteppingOutOfAHandlerLeaveTheProgramRunning)
{
    TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    ASSERT_NO_FATAL_FAILURE(MakeWindowProgram());
    ASSERT_NO_FATAL_FAILURE(GenerateAndCompile());
    Project->SetKind(akWindowApplication);
    Menu menu;
    VDJavaDebug2* debugger = CreateDebugger(menu);
    ASSERT_NE(debugger, nullptr);
    PeerOf(AddOne)->SetBreakpoint();

    debugger->Run();
    ASSERT_TRUE(WaitForStop()) << Messages.GetText();
    ASSERT_EQ(debugger->GetCurrentElement(), PeerOf(AddOne));
    debugger->StepOver();
    ASSERT_TRUE(WaitForStop());
    ASSERT_EQ(debugger->GetCurrentElement(), PeerOf(Bump)) << "the inline code stops at its line of code";

    // Into the other class: its first element, with the program stopped there.
    debugger->TraceInto();
    ASSERT_TRUE(WaitForStop()) << "the step into the other class never came back";
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(InBump));
    EXPECT_EQ(menu.State(), Halted);
    debugger->StepOver();
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(LastInBump));
    debugger->StepOver();
    ASSERT_TRUE(WaitForStop()) << "the step back out of the other class never came back";
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(AddTen));
    EXPECT_EQ(Value(*debugger, "{count}"), "1");

    // Over, from the handler's last element: out into the toolkit, which
    // runs on and clicks again, so the breakpoint stops the next click.
    debugger->StepOver();
    ASSERT_TRUE(WaitForStop()) << "the program froze after the step out of its handler";
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(AddOne));
    EXPECT_EQ(Value(*debugger, "{count}"), "11");
    EXPECT_EQ(menu.State(), Halted);

    // Without a breakpoint the program runs on, clicking, and the debugger
    // waits for it.
    PeerOf(AddOne)->ClearBreakpoint();
    debugger->Run();
    EXPECT_EQ(menu.State(), Going);
    const int stops = Stops;
    HandleEventsFor(1500);
    EXPECT_EQ(Stops, stops);
    EXPECT_TRUE(debugger->IsProgramRunning());
    EXPECT_EQ(menu.State(), Going);
    // Still responsive: a breakpoint set now stops the next click.
    PeerOf(AddTen)->SetBreakpoint();
    ASSERT_TRUE(WaitForStop()) << "no further click";
    EXPECT_EQ(debugger->GetCurrentElement(), PeerOf(AddTen));
    debugger->ProgramReset();
    EXPECT_FALSE(debugger->IsProgramRunning());
    EXPECT_EQ(menu.State(), Idle);
}

} // namespace
