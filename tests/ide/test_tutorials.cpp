// The shipped tutorials: each finished project loads in the main window,
// builds, and its program writes what the tutorial says it writes; its For
// loop dialog reads what the tutorial says it reads.
//
// The projects in help/tutorials/<name>/ are drawn by DrawTutorial below:
// with KORVEX_WRITE_TUTORIALS set to that folder, the test writes them
// there afresh instead of checking them.
#include <QAction>
#include <QFileDialog>

#include <filesystem>
#include <map>
#include <regex>

#include "controls/tooledit.h"
#include "flowchart/chartservices.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/vdjavavm.h"
#include "language/applicationbuilder.h"
#include "mainformtest.h"
#include "manualtext.h"
#include "model/identifiers.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "platform/rtl/stringlist.h"
#include "tests/buildtree.h"
#include "tests/flowchart/helloprogram.h"

namespace {

const char* const Tutorials[] = {"Counter", "Decisions", "Debugging"};

class TTutorialTest : public TMainFormTest, protected TChartTestHelpers {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        ::unsetenv("DISPLAY");
        InstallChartServices();
        InstallJavaGeneration();
        InstallInlineCodeCache();
        StartDirectory = std::filesystem::current_path();
        const std::string scratch = std::getenv("KORVEX_INSTALL_DIR");
        ::setenv("KORVEX_INSTALL_DIR", TestInstallationPath().c_str(), 1);
        GetOptions()->InstallationPath = TestInstallationPath();
        GetJavaVM();
        ::setenv("KORVEX_INSTALL_DIR", scratch.c_str(), 1);
        InstallJavaServices();
        ModalAnswer = [](QWidget&) { return mrCancel; };
        Make();
    }
    void TearDown() override
    {
        std::filesystem::current_path(StartDirectory);
        Window.reset();
        RemoveJavaServices();
        SetInlineCodeStoreFactory({});
        RemoveJavaGeneration();
        RemoveChartServices();
        TMainFormTest::TearDown();
    }

    // As the Variable Manager makes it: the Java name is made from the caption.
    TSymbol* Integer(TMosProcedure& run, const std::string& caption)
    {
        auto made = std::make_unique<TSymbol>(CaptionToIdentifier(caption), true, false, false, scLocal, "Integer",
                                              tcInteger, caption);
        TSymbol* symbol = made.get();
        EXPECT_TRUE(run.GetLocals()->AddSymbol(made));
        References[caption] = symbol->GetReference();
        return symbol;
    }
    // An inline Java element with the line, before the anchor.
    void InlineJava(TMosUnit& unit, TMosProcedure& run, VDFlowNodeModel* anchor, const std::string& line)
    {
        VDInlineCode* page = run.NewInlineCodePage();
        unit.GetInlineCodeLines(page->GetId())->Add(line);
        ChartOf(&run)->InsertInlineCode(std::to_string(page->GetId()), page->GetId(), anchor);
    }
    VDFlowNodeModel* CountToFive(TMosProcedure& run)
    {
        Integer(run, "i");
        VDProcFlowChartModel* chart = ChartOf(&run);
        chart->CreateStartAndEnd("");
        return chart->InsertBlock("i = 1 to 5", T("{i}=1;{i}<=5;{i}={i}+1"), EndOf(&run), 0, veRepeatForCount);
    }
    void DrawTutorial(const std::string& name, TMosUnit& unit, TMosProcedure& run)
    {
        VDFlowNodeModel* loop = CountToFive(run);
        if (name != "Decisions") {
            InlineJava(unit, run, BlockEnd(loop), "System.out.println(\"Count: \" + _i);");
            return;
        }
        VDFlowNodeModel* decision = ChartOf(&run)->InsertDecision("i < 4", T("{i}<4"), BlockEnd(loop));
        VDFlowNodeModel* no = decision->GetBranch();
        InlineJava(unit, run, decision->GetNext(), "System.out.println(_i + \" is small\");");
        InlineJava(unit, run, no->GetNext(), "System.out.println(_i + \" is large\");");
    }
    void WriteTutorial(const std::string& name, const std::string& folder)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        auto project = std::make_unique<TMosApplication>();
        project->SetTitle(name);
        project->SetKind(akConsoleApplication);
        TMosProcedure* run = nullptr;
        TMosUnit* main = project->CreateMainUnit(name, run);
        project->SetProjectPath(folder + "/" + name + ".mpj");
        Window->SetProject(std::move(project));
        DrawTutorial(name, *main, *run);
        ASSERT_TRUE(Window->GetProject()->Save(folder + "/"));
        Window->CloseProject();
    }

    std::filesystem::path StartDirectory;
};

class TutorialTest : public TTutorialTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TutorialTest, ProjectLoadsBuildsAndWritesWhatTheTutorialStates)
{
    const std::string name = GetParam();
    if (const char* target = std::getenv("KORVEX_WRITE_TUTORIALS")) {
        WriteTutorial(name, std::string(target) + "/" + name);
        return;
    }
    // A copy: the build writes into the project's folder.
    const std::string folder = Path(name);
    std::filesystem::copy(TestInstallationPath() + "/Tutorials/" + name, folder,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(Window->OpenProject(folder + "/" + name + ".mpj")) << Window->MessageLines().GetText();
    ASSERT_NE(Window->GetProject(), nullptr);
    Window->Item("Build1")->trigger();
    EXPECT_EQ(Lines().back(), "Building Complete: " + folder + "/" + name) << Window->MessageLines().GetText();
    ASSERT_TRUE(std::filesystem::exists(folder + "/" + name + ".class")) << FileText(folder + "/" + name + ".java");

    std::string classPath = folder;
    for (const auto& entry : std::filesystem::directory_iterator(TestInstallationPath() + "/classes"))
        if (entry.path().extension() == ".jar")
            classPath += ":" + entry.path().string();
    const auto [output, status] =
        RunCommand("'" + TestInstallationPath() + "/JRE/bin/java' -cp '" + classPath + "' " + name + " </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, StatedOutput("tutorials/" + name + ".html"));
}

// The tutorial's Save and Build steps as the screen shows them, for a user
// whose projects folder is "Korvex Projects" in the home folder: the first
// Save proposes <name>.mpj in a folder of the project's own there, and the
// build's last line is "Building Complete: " followed by the project's
// folder and its title, as the tutorial's example line reads for a home
// folder "/home/you".
class TutorialSaveTest : public TTutorialTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TutorialSaveTest, TheFirstSaveAndTheBuildShowWhatTheTutorialSays)
{
    const std::string name = GetParam();
    const std::string home = Path("home");
    std::filesystem::create_directories(home);
    SetEnv("HOME", home);
    SetEnv("XDG_CONFIG_HOME", home + "/.config");
    SetEnv("XDG_DOCUMENTS_DIR", "");
    GetOptions()->DefaultProjectPath.clear();
    Window.reset();
    Make();
    auto project = std::make_unique<TMosApplication>();
    project->SetTitle(name);
    project->SetKind(akConsoleApplication);
    TMosProcedure* run = nullptr;
    TMosUnit* main = project->CreateMainUnit(name, run);
    Window->SetProject(std::move(project));
    DrawTutorial(name, *main, *run);

    std::vector<std::string> shown;
    std::string proposed;
    ModalAnswer = [&](QWidget& form) {
        auto* dialog = dynamic_cast<QFileDialog*>(&form);
        if (!dialog)
            return static_cast<int>(mrCancel);
        proposed = FromQString(dialog->selectedFiles().value(0));
        shown.push_back(name + ".mpj");
        shown.push_back("Korvex Projects/" + name);
        shown.push_back("Save");
        return static_cast<int>(mrOk);
    };
    shown.push_back("File > Save Application");
    Window->Item("SaveApplication1")->trigger();
    const std::string folder = home + "/Korvex Projects/" + name;
    EXPECT_EQ(proposed, folder + "/" + name + ".mpj");
    ASSERT_TRUE(std::filesystem::exists(folder + "/" + name + ".mpj"));
    shown.push_back("Project > Build");
    Window->Item("Build1")->trigger();
    EXPECT_TRUE(QuotesInOrder("tutorials/" + name + ".html", "", shown));

    const std::string text = std::regex_replace(HelpSource("tutorials/" + name + ".html"), std::regex("\\s+"), " ");
    std::smatch example;
    ASSERT_TRUE(std::regex_search(text, example, std::regex("<code>(Building Complete: [^<]*)</code>")))
        << name << " shows no example of the build's last line";
    std::string line = Lines().back();
    if (line.rfind("Building Complete: " + home, 0) == 0)
        line.replace(19, home.size(), "/home/you");
    EXPECT_EQ(line, DecodedHtml(example[1].str())) << Window->MessageLines().GetText();
}

INSTANTIATE_TEST_SUITE_P(Shipped, TutorialSaveTest, ::testing::Values("Counter", "Decisions"),
                         [](const auto& info) { return std::string(info.param); });

// What the tutorial says the For loop dialog reads once the loop is drawn,
// against what the dialog reads when the shipped project's loop is opened:
// the step that makes the loop end after its passes, not one that never
// ends it.
class TutorialLoopTest : public TTutorialTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TutorialLoopTest, TheLoopDialogReadsWhatTheTutorialSays)
{
    const std::string name = GetParam();
    const std::string folder = Path(name);
    std::filesystem::copy(TestInstallationPath() + "/Tutorials/" + name, folder,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(Window->OpenProject(folder + "/" + name + ".mpj")) << Window->MessageLines().GetText();
    TMosProcedure* run = nullptr;
    for (TMosProcedure* procedure : Window->GetProject()->GetMainUnit()->GetProcedures())
        run = procedure->GetCaption() == "Run" ? procedure : run;
    ASSERT_NE(run, nullptr);
    Window->OpenProcedurePage(run);
    VDFlowNodeModel* loop = ChartOf(run)->GetFirstNode()->GetNext();
    ASSERT_EQ(loop->Kind, veRepeatForCount);

    std::map<std::string, std::string> fields;
    ModalAnswer = [&](QWidget& form) {
        if (auto* dialog = dynamic_cast<TfrmForLoops*>(&form))
            for (TComboEdit* field : {dialog->StartExpr, dialog->EndExpr, dialog->StepExpr})
                fields[field->objectName().toStdString()] = field->GetText();
        return mrCancel;
    };
    Window->GetCurrentChart()->GetElementByID(loop->ID)->OpenEditor();
    ASSERT_EQ(fields.size(), 3u) << "the For loop dialog opened";

    // Read as the reader reads it: the source's line breaks are blanks.
    const std::string text = std::regex_replace(HelpSource("tutorials/" + name + ".html"), std::regex("\\s+"), " ");
    const std::pair<const char*, const char*> stated[] = {
        {"Initializer", "StartExpr"}, {"Terminator", "EndExpr"}, {"Step Size", "StepExpr"}};
    for (const auto& [label, field] : stated) {
        std::smatch found;
        ASSERT_TRUE(std::regex_search(text, found, std::regex(std::string("<b>") + label + "</b> <code>([^<]*)</code>")))
            << name << " does not say what " << label << " reads";
        EXPECT_EQ(DecodedHtml(found[1].str()), fields[field]) << label;
    }
    EXPECT_EQ(fields["StepExpr"], "i = i + 1");
}

INSTANTIATE_TEST_SUITE_P(Shipped, TutorialLoopTest, ::testing::Values("Counter", "Decisions"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(Shipped, TutorialTest, ::testing::ValuesIn(Tutorials),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
