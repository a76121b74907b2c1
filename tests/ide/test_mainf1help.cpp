// F1 through the main window with the build's help classes and blackboxes:
// on a method-call element of a chart, in the Variable Manager's type tree
// and variable list, and in the method-call dialog's lists. A page found is
// shown (without a display the help classes only answer that it exists);
// no page is said on the status line, naming what has none and why.
#include <QAction>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "flowchart/chartservices.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/variablesfrm.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "javatools/javahelp.h"
#include "javatools/vdjavavm.h"
#include "mainformtest.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/ui/treeview.h"
#include "tests/buildtree.h"

namespace {

namespace fs = std::filesystem;

const char* const ConsoleClass = "vardaneBlackboxes.programControl.Console";
const std::string JdkMissingTail = ": the Java API documentation is not installed (package openjdk-17-doc).";

class TMainF1HelpTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        // Headless: the help classes answer whether a page exists.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        fs::copy(TestInstallationPath() + "/classes", Path("inst/classes"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        InstallChartServices();
        StartBuildTreeMachine();
        // A JDK documentation folder in the package's layout with one class.
        const std::string api = Path("api");
        fs::create_directories(api + "/java.base/java/lang");
        std::ofstream(api + "/element-list") << "java.base\n";
        std::ofstream(api + "/index.html") << "<html><body>Java SE 17 API</body></html>";
        std::ofstream(api + "/java.base/java/lang/String.html")
            << "<html><body><a id=\"length()\">length</a></body></html>";
        UseJdkDocumentation(true);
        Make();
        Settle();
        for (const std::string& line : Lines())
            ASSERT_NE(line.rfind("Help", 0), 0u) << line;

        auto project = std::make_unique<TMosApplication>();
        project->SetTitle("Shopping");
        Project = project.get();
        Window->SetProject(std::move(project));
        auto unit = std::make_unique<TMosUnit>("Shop", "Shop", false, ukFlowchart, "");
        Shop = unit.get();
        Project->AddUnit(std::move(unit));
        Calc = Shop->CreateProcedure("calc", "Calc", false, false, acPublic, nullptr);
        Console = AddGlobal("console", "Console", ConsoleClass, tcClass);
        Name = AddGlobal("name", "Name", "String", tcString);
        Window->OpenProcedurePage(Calc);
        Settle();
    }
    void TearDown() override
    {
        Window.reset();
        RemoveChartServices();
        TMainFormTest::TearDown();
    }

    void UseJdkDocumentation(bool on)
    {
        GetJavaVM()->SetProperty("Korvex.jdk.doc", on ? Path("api") : Path("no-api"));
    }
    TSymbol* AddGlobal(const std::string& name, const std::string& caption, const std::string& typeName,
                       std::uint8_t typeCode)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scPublic, typeName, typeCode, caption);
        TSymbol* raw = symbol.get();
        EXPECT_TRUE(Shop->GetSymbols()->AddSymbol(symbol));
        return raw;
    }
    const TMethodInfo* MethodOf(const std::string& className, const std::string& name) const
    {
        TClassInfo* info = GetClassRegistry()->FindClass(className);
        if (!info)
            return nullptr;
        for (const auto& method : info->GetMethods())
            if (method->GetName() == name)
                return method.get();
        return nullptr;
    }
    std::string StatusLine() const { return FromQString(Window->StatusBar1->currentMessage()); }
    // F1 on the widget: the status line it leaves.
    std::string F1On(QWidget* widget)
    {
        Window->StatusBar1->clearMessage();
        QTest::keyClick(widget, Qt::Key_F1);
        Settle();
        return StatusLine();
    }
    // A method-call element of the chart, selected.
    VDFlowChart* ChartWithCall(const std::string& byteCode, std::uint8_t kind)
    {
        VDFlowChart* chart = Window->GetCurrentChart();
        chart->setSelected(chart->GetChartEndNode());
        VDFlowNodeModel* node = chart->InsertMethodCall("", "call", byteCode, kind, 0);
        chart->Invalidate();
        chart->setSelected(node ? chart->GetElementByID(node->ID) : nullptr);
        return chart;
    }

    TMosApplication* Project = nullptr;
    TMosUnit* Shop = nullptr;
    TMosProcedure* Calc = nullptr;
    TSymbol* Console = nullptr;
    TSymbol* Name = nullptr;
};

TEST_F(TMainF1HelpTest, F1OnAMethodCallElementFindsTheBlackboxPageOrSaysWhyNot)
{
    const TMethodInfo* println = MethodOf(ConsoleClass, "println");
    ASSERT_NE(println, nullptr);
    VDFlowChart* chart =
        ChartWithCall(Console->GetReference() + "$" + std::to_string(println->GetId()) + "(\"hi\")", veMethodCall);
    ASSERT_NE(chart->getSelected(), nullptr);
    EXPECT_EQ(F1On(chart), "") << "the Console's page has println";

    // A procedure of the project's own unit has no page.
    ChartWithCall(Calc->GetReference() + "()", veProcedureCall);
    EXPECT_EQ(F1On(chart), "No help page for Shop.calc: it has no documentation.");

    // The next page found takes that line back: it no longer says there is none.
    ChartWithCall(Console->GetReference() + "$" + std::to_string(println->GetId()) + "(\"hi\")", veMethodCall);
    QTest::keyClick(chart, Qt::Key_F1);
    Settle();
    EXPECT_EQ(StatusLine(), "");
}

// F1 on a decision (and every other element that calls nothing) finds the
// manual's page of its kind, which takes back what an earlier F1 said.
TEST_F(TMainF1HelpTest, F1OnADecisionElementFindsItsManualPage)
{
    VDFlowChart* chart = Window->GetCurrentChart();
    chart->setSelected(chart->GetChartEndNode());
    VDFlowNodeModel* decision = chart->InsertRepeat("x = 3", "(@1=3)", veDecision, 0);
    ASSERT_NE(decision, nullptr);
    chart->Invalidate();
    ChartWithCall(Calc->GetReference() + "()", veProcedureCall);
    ASSERT_EQ(F1On(chart), "No help page for Shop.calc: it has no documentation.");
    chart->setSelected(chart->GetElementByID(decision->ID));
    QTest::keyClick(chart, Qt::Key_F1);
    Settle();
    EXPECT_EQ(StatusLine(), "") << "the decision's page was found";

    for (std::uint8_t kind : {veStart, veDecision, veRepeatForCount, veRepeatUntil, veFindMatch, veAssignment,
                              veInlineCode})
        EXPECT_TRUE(HelpPageExists("UserManual", ElementHelpPage(kind))) << ElementHelpPage(kind);
    EXPECT_FALSE(HelpPageExists("UserManual", "nowhere#if"));
    EXPECT_FALSE(HelpPageExists("UserManual", "drawing#../x"));
}

TEST_F(TMainF1HelpTest, F1InTheVariableManagersTypeTreeAndVariableList)
{
    ShowVariablesWindow();
    TfrmVariables* manager = VariablesWindow();
    ASSERT_NE(manager, nullptr);
    const std::vector<TTreeNode*> nodes = manager->tvTypes->Items().GetNodes();
    ASSERT_GT(nodes.size(), 6u);
    manager->tvTypes->SetSelected(nodes[6]); // the built-in String
    Settle();
    EXPECT_EQ(F1On(manager->tvTypes), "");
    ASSERT_GT(manager->lvVars->count(), 0) << "the String variable is listed";
    manager->lvVars->setCurrentRow(0);
    EXPECT_EQ(F1On(manager->lvVars), "");

    UseJdkDocumentation(false);
    EXPECT_EQ(F1On(manager->tvTypes), "No help page for java.lang.String" + JdkMissingTail);
    EXPECT_EQ(F1On(manager->lvVars), "No help page for java.lang.String" + JdkMissingTail);
}

TEST_F(TMainF1HelpTest, F1InTheMethodCallDialogsLists)
{
    std::vector<std::string> lines;
    ModalAnswer = [&](QWidget& form) {
        auto* dialog = dynamic_cast<TfrmInsertMethod*>(&form);
        if (!dialog)
            return int(mrCancel);
        for (TTreeNode* node : dialog->MembersView->Items().GetNodes())
            if (node->GetText() == "Console")
                dialog->MembersView->SetSelected(node);
        lines.push_back(F1On(dialog->MembersView));
        for (TTreeNode* node : dialog->MethodView->Items().GetNodes())
            if (node->GetText() == "println")
                dialog->MethodView->SetSelected(node);
        lines.push_back(F1On(dialog->MethodView));
        UseJdkDocumentation(false);
        for (TTreeNode* node : dialog->MembersView->Items().GetNodes())
            if (node->GetText() == "Name")
                dialog->MembersView->SetSelected(node);
        lines.push_back(F1On(dialog->MembersView));
        return int(mrCancel);
    };
    Window->GetCurrentChart()->setSelected(Window->GetCurrentChart()->GetChartEndNode());
    Settle();
    ASSERT_TRUE(Window->Item("tbInsertMethod")->isEnabled());
    Window->Item("tbInsertMethod")->trigger();
    EXPECT_EQ(lines, (std::vector<std::string>{"", "", "No help page for java.lang.String" + JdkMissingTail}));
}

} // namespace
