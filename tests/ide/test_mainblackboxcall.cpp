// A blackbox method call from the installation's default class registry,
// end to end through the main window: a new console application calls the
// Main Console's println through Insert Blackbox Method Call and its
// parameters dialog, builds without a compiler window, and the class it
// made writes the line when run with the installation's machine. The same
// program with a line from an anonymous class of inline Java, distributed
// through the main window, runs from its JAR on a machine with nothing of
// the installation but the "Redist" archives.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "flowchart/chartservices.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/vdjavavm.h"
#include "language/applicationbuilder.h"
#include "inlinecodetext.h"
#include "mainformtest.h"
#include "model/javadebug.h"
#include "model/inlinecode.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/treeutils.h"
#include "platform/ui/treeview.h"
#include "tests/buildtree.h"

namespace {

namespace fs = std::filesystem;

class TMainBlackboxCallTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        SetEnv("TMPDIR", Path("tmp"));
        fs::create_directories(Path("tmp"));
        StartDirectory = fs::current_path();
        Folder = Path("work");
        // This installation's classes are the build's: its default registry and jars.
        fs::copy(TestInstallationPath() + "/classes", Path("inst/classes"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        InstallChartServices();
        InstallJavaGeneration();
        InstallInlineCodeCache();
        StartMachine();
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            if (request.IsInput)
                request.Value = "Hello";
            return mrOk;
        });
        ModalAnswer = [this](QWidget& form) { return Answer(form); };
        Make();
        Settle();
    }
    void TearDown() override
    {
        fs::current_path(StartDirectory);
        Window.reset();
        RemoveJavaServices();
        RemoveJavaGeneration();
        RemoveChartServices();
        SetInlineCodeStoreFactory({});
        TMainFormTest::TearDown();
    }

    // The embedded machine of the build tree's installation, with its
    // compiler as the model's Java services.
    static void StartMachine()
    {
        StartBuildTreeMachine();
        InstallJavaServices();
    }

    static std::vector<std::string> Texts(TTreeView& view)
    {
        std::vector<std::string> texts;
        for (TTreeNode* node : view.Items().GetNodes())
            texts.push_back(node->GetText());
        return texts;
    }

    // The method dialog: "Main Console", then println; the parameters
    // dialog: the line. The Save As dialog: the project's path. The
    // compiler window is recorded.
    int Answer(QWidget& form)
    {
        if (auto* dialog = dynamic_cast<TfrmInsertMethod*>(&form)) {
            Variables = Texts(*dialog->MembersView);
            dialog->MembersView->SetSelected(FindTreeNodeByPath(&dialog->MembersView->Items(), "Main Console"));
            Methods = Texts(*dialog->MethodView);
            dialog->MethodView->SetSelected(FindTreeNodeByPath(&dialog->MethodView->Items(), "println"));
            dialog->OKBtn->click();
            return dialog->result();
        }
        if (auto* params = dynamic_cast<TfrmParams*>(&form)) {
            for (int row = 0; row < params->GetRowCount(); ++row)
                ParamLabels.push_back(params->GetLabel(row)->text().toStdString());
            if (auto* edit = qobject_cast<QLineEdit*>(params->GetEditor(0)))
                edit->setText("Hello from Korvex");
            params->OKBtn->click();
            return params->result();
        }
        if (auto* save = dynamic_cast<QFileDialog*>(&form); save && save->windowTitle() == "Select Executable File") {
            JarProposal = save->selectedFiles().value(0).toStdString();
            save->selectFile(QString::fromStdString(JarFolder + "/Hello.jar"));
            return int(mrOk);
        }
        if (auto* save = dynamic_cast<QFileDialog*>(&form)) {
            save->selectFile(QString::fromStdString(Folder + "/Hello.mpj"));
            return int(mrOk);
        }
        if (auto* output = dynamic_cast<TfrmJavaDebug*>(&form))
            CompilerOutput.push_back(output->memoOutput->toPlainText().toStdString());
        return int(mrCancel);
    }

    // A new console application whose Run calls the Main Console's println.
    void MakeHelloWithPrintln()
    {
        fs::create_directories(Folder);
        Window->Item("NewConsoleApplication1")->trigger();
        VDFlowChart* chart = Window->GetCurrentChart();
        ASSERT_NE(chart, nullptr) << "the Run page is open";
        chart->setSelected(chart->GetChartEndNode());
        Window->Item("tbInsertMethod")->trigger();
    }

    fs::path StartDirectory;
    std::string Folder;
    std::string JarFolder;
    std::string JarProposal;
    std::vector<std::string> Variables;
    std::vector<std::string> Methods;
    std::vector<std::string> ParamLabels;
    std::vector<std::string> CompilerOutput;
};

TEST_F(TMainBlackboxCallTest, ConsolePrintlnFromTheDefaultRegistryBuildsAndRuns)
{
    MakeHelloWithPrintln();
    ASSERT_NE(Window->GetProject(), nullptr);
    VDFlowChart* chart = Window->GetCurrentChart();
    EXPECT_NE(std::find(Variables.begin(), Variables.end(), "Main Console"), Variables.end());
    for (const char* method : {"print", "println", "readLine"})
        EXPECT_NE(std::find(Methods.begin(), Methods.end(), method), Methods.end()) << method;
    EXPECT_EQ(ParamLabels, std::vector<std::string>{"String"}) << "one row, labelled with its type";
    std::vector<const VDFlowNodeModel*> calls;
    for (VDFlowNode* node : chart->GetFlowNodes())
        if (node->GetKind() == veMethodCall)
            calls.push_back(node->GetModel());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->Description, "Main Console.Println (Hello from Korvex)");

    Window->Item("Build1")->trigger();
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
    EXPECT_EQ(Lines().back(), "Building Complete: " + Folder + "/Hello") << Window->MessageLines().GetText();
    ASSERT_TRUE(fs::exists(Folder + "/Hello.class")) << FileText(Folder + "/Hello.java");

    const std::string classPath = Folder + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
    const auto [output, status] =
        RunCommand("'" + TestInstallationPath() + "/JRE/bin/java' -cp '" + classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "Hello from Korvex\n") << FileText(Folder + "/Hello.java");
}

TEST_F(TMainBlackboxCallTest, ADistributedProgramRunsFromItsJarWithTheRedistArchivesOnly)
{
    fs::copy(TestInstallationPath() + "/Redist", Path("inst/Redist"), fs::copy_options::recursive);
    MakeHelloWithPrintln();
    VDFlowChart* chart = Window->GetCurrentChart();
    ASSERT_NE(chart, nullptr);
    chart->setSelected(chart->GetChartEndNode());
    Window->Item("InlineJava")->trigger();
    TMosUnit* unit = Window->GetProject()->GetMainUnit();
    ASSERT_EQ(unit->GetInlineCodes().size(), 1u);
    SetInlineCodeText(*unit->GetInlineCodes().front(),
                      "new Runnable() { public void run() { System.out.println(\"Hello from inside\"); } }.run();");

    EXPECT_FALSE(Window->Item("Distribute1")->isEnabled());
    Window->Item("Build1")->trigger();
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
    ASSERT_TRUE(Window->Item("Distribute1")->isEnabled()) << Window->MessageLines().GetText();
    ASSERT_TRUE(fs::exists(Folder + "/Hello$1.class")) << FileText(Folder + "/Hello.java");

    JarFolder = Path("dist folder");
    fs::create_directories(JarFolder);
    Boxes.clear();
    Window->Item("Distribute1")->trigger();
    EXPECT_EQ(JarProposal, Folder + "/Hello.jar");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text,
              "Hello is now ready to distribute.  Please consult your manual for notes on deploying applications.");

    const std::string jar = "'" + TestInstallationPath() + "/JRE/bin/jar'";
    const auto [listing, listed] = RunCommand(jar + " tf '" + JarFolder + "/Hello.jar'");
    ASSERT_EQ(listed, 0) << listing;
    std::vector<std::string> entries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        entries.push_back(line);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Hello$1.class", "Hello.class", "Hello.res",
                                                 "Hello_Constants.class", "META-INF/", "META-INF/MANIFEST.MF"}));
    const auto [manifest, unpacked] =
        RunCommand("cd '" + JarFolder + "' && " + jar + " xf Hello.jar META-INF/MANIFEST.MF && cat META-INF/MANIFEST.MF");
    EXPECT_NE(manifest.find("Main-Class: Hello\r\n"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("Class-Path: VardaneBlackboxes.jar\r\n"), std::string::npos) << manifest;

    // A fresh machine: the JAR and the Redist archives in an empty folder,
    // run from another folder with no environment.
    const std::string fresh = Path("fresh");
    fs::create_directories(fresh);
    fs::create_directories(Path("elsewhere"));
    fs::copy_file(JarFolder + "/Hello.jar", fresh + "/Hello.jar");
    const std::string run = "cd '" + Path("elsewhere") + "' && env -i '" + TestInstallationPath() +
                            "/JRE/bin/java' -jar '" + fresh + "/Hello.jar' </dev/null 2>&1";
    const auto [alone, failed] = RunCommand(run);
    EXPECT_NE(failed, 0) << "without the Redist archive: " << alone;
    fs::copy(Path("inst/Redist"), fresh, fs::copy_options::recursive);
    const auto [output, status] = RunCommand(run);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "Hello from Korvex\nHello from inside\n") << FileText(Folder + "/Hello.java");
}

} // namespace
