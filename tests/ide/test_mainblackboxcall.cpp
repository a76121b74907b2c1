// A blackbox method call from the installation's default class registry,
// end to end through the main window: a new console application calls the
// Main Console's println through Insert Blackbox Method Call and its
// parameters dialog, builds without a compiler window, and the class it
// made writes the line when run with the installation's machine. The same
// program with a line from an anonymous class of inline Java, distributed
// through the main window, runs from its JAR on a machine with nothing of
// the installation but the "Redist" archives. Then the standard blackboxes
// (text conversion, math, graphics) in programs built the same way and run.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QTabWidget>
#include <QGroupBox>
#include <QRadioButton>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "flowchart/assignfrm.h"
#include "controls/rxspinedit.h"
#include "controls/tooledit.h"
#include "flowchart/chartservices.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/exprgroup.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/insertprocfrm.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/simpleexpression.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/variabledialogs.h"
#include "flowchart/variablesfrm.h"
#include "ide/envopts.h"
#include "ide/frmmethods.h"
#include "ide/frmparameter.h"
#include "model/newapplet.h"
#include "flowchart/vdflownode.h"
#include "javatools/embeddedjavaservices.h"
#include "javatools/vdjavavm.h"
#include "language/applicationbuilder.h"
#include "inlinecodetext.h"
#include "mainformtest.h"
#include "manualtext.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/javadebug.h"
#include "model/inlinecode.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/vdoptions.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/treeutils.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "tests/buildtree.h"
#include "tests/classoutputfolder.h"
#include "tests/flowchart/helloprogram.h"
#include "tests/virtualdisplay.h"
#include "tests/waitfor.h"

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

    // The method dialog: the variable Member, then Method; the parameters
    // dialog: Arguments, one a row. The Save As dialog: the project's path.
    // The compiler window is recorded.
    int Answer(QWidget& form)
    {
        if (auto* dialog = dynamic_cast<TfrmInsertMethod*>(&form)) {
            Variables = Texts(*dialog->MembersView);
            dialog->MembersView->SetSelected(FindTreeNodeByPath(&dialog->MembersView->Items(), Member));
            Methods = Texts(*dialog->MethodView);
            dialog->MethodView->SetSelected(FindTreeNodeByPath(&dialog->MethodView->Items(), Method));
            dialog->OKBtn->click();
            return dialog->result();
        }
        if (auto* params = dynamic_cast<TfrmParams*>(&form)) {
            if (!PickedLocal.empty()) {
                params->GetButton(0)->click();
                params->OKBtn->click();
                return params->result();
            }
            for (int row = 0; row < params->GetRowCount(); ++row) {
                ParamLabels.push_back(params->GetLabel(row)->text().toStdString());
                auto* edit = qobject_cast<QLineEdit*>(params->GetEditor(row));
                if (edit && row < int(Arguments.size()))
                    edit->setText(QString::fromStdString(Arguments[size_t(row)]));
            }
            params->OKBtn->click();
            return params->result();
        }
        if (auto* builder = dynamic_cast<TAssignFrm*>(&form))
            return AnswerBuilder(*builder);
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

    // The expression builder as the user works it: TextBefore typed into its
    // value box and "+" when there is one, then PickedLocal double-clicked
    // among the locals, then Finished. Offered: the locals it listed.
    int AnswerBuilder(TAssignFrm& builder)
    {
        builder.show();
        QApplication::setActiveWindow(&builder);
        QApplication::processEvents();
        Offered = Texts(*builder.LocalView);
        if (!TextBefore.empty()) {
            builder.ConstEdit->setText(QString::fromStdString(TextBefore));
            builder.ConstEdit->setFocus(Qt::TabFocusReason);
            builder.ScrollBar1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(builder.ScrollBar1, '+');
        }
        TTreeNode* node = FindTreeNodeByPath(&builder.LocalView->Items(), PickedLocal);
        if (node)
            builder.ListDblClick(builder.LocalView, node);
        BuilderButton = builder.OKBtn->text().toStdString();
        builder.OKBtn->click();
        builder.hide();
        return builder.result();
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
    std::string Member = "Main Console";
    std::string Method = "println";
    std::vector<std::string> Arguments = {"Hello from Korvex"};
    std::vector<std::string> Variables;
    std::vector<std::string> Methods;
    std::vector<std::string> ParamLabels;
    std::vector<std::string> CompilerOutput;
    std::string PickedLocal;
    std::string TextBefore;
    std::vector<std::string> Offered;
    std::string BuilderButton;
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

// A text in Greek, Chinese and Arabic typed into the println row keeps
// every character: the chart shows it as typed, it survives a save, a
// reopen and a build, and the program prints it as typed.
TEST_F(TMainBlackboxCallTest, ATextInAnyScriptSurvivesSaveReopenBuildAndRunAndPrintsAsTyped)
{
    const QString text = QString::fromUtf8("\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1, "
                                           "\xe4\xbd\xa0\xe5\xa5\xbd, \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
                                           "\xd9\xa1\xd9\xa2 \\u0041");
    Arguments = {text.toStdString()};
    MakeHelloWithPrintln();
    ASSERT_NE(Window->GetProject(), nullptr);
    // The words of Run's call, as the chart shows them.
    const auto shownCall = [this] {
        TMosProcedure* run = nullptr;
        for (TMosProcedure* procedure : Window->GetProject()->GetMainUnit()->GetProcedures())
            run = procedure->GetCaption() == "Run" ? procedure : run;
        if (!run)
            return QString("(no Run)");
        Window->OpenProcedurePage(run);
        for (VDFlowNode* node : Window->GetCurrentChart()->GetFlowNodes())
            if (node->GetKind() == veMethodCall)
                return EscapedToQString(node->GetDescription());
        return QString("(no call)");
    };
    EXPECT_EQ(shownCall(), "Main Console.Println (" + text + ")");

    Window->Item("Build1")->trigger();
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
    ASSERT_TRUE(fs::exists(Folder + "/Hello.mpj")) << Window->MessageLines().GetText();
    Window->SaveProject();
    ASSERT_TRUE(Window->CloseProject());
    fs::remove(Folder + "/Hello.class");
    fs::remove(Folder + "/Hello.java");

    ASSERT_TRUE(Window->OpenProject(Folder + "/Hello.mpj")) << Window->MessageLines().GetText();
    EXPECT_EQ(shownCall(), "Main Console.Println (" + text + ")") << "read back the same";
    Window->Item("Build1")->trigger();
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
    ASSERT_TRUE(fs::exists(Folder + "/Hello.class")) << Window->MessageLines().GetText();

    const std::string classPath = Folder + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
    const auto [output, status] = RunCommand("'" + TestInstallationPath() + "/JRE/bin/java' -Dfile.encoding=UTF-8 -cp '" +
                                             classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(QString::fromUtf8(output), text + "\n") << FileText(Folder + "/Hello.java");
}

// A project in a folder named in any script, chosen by the file dialogs:
// saved there by Build's Save As, opened again through Open, built and run.
TEST_F(TMainBlackboxCallTest, AProjectInAFolderNamedInAnyScriptSavesOpensBuildsAndRuns)
{
    const std::vector<std::string> folders{
        "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac",
        "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb5\xd0\xba\xd1\x82\xd1\x8b/\xd0\xbc\xd0\xbe\xd0\xb9",
        "\xe9\xa1\xb9\xe7\x9b\xae \xd9\x85\xd8\xb4\xd8\xb1\xd9\x88\xd8\xb9",
        "caf\xc3\xa9",
    };
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        // The file system's own bytes, as the dialogs are given them.
        Folder = Path(folder);
        ASSERT_TRUE(Window->CloseProject());
        MakeHelloWithPrintln();
        ASSERT_NE(Window->GetProject(), nullptr);
        Window->Item("Build1")->trigger();
        EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
        ASSERT_TRUE(fs::exists(Folder + "/Hello.mpj")) << Window->MessageLines().GetText();
        ASSERT_TRUE(fs::exists(Folder + "/Hello.class")) << Window->MessageLines().GetText();
        const QString messages = Window->memoInformation->toPlainText();
        EXPECT_TRUE(messages.contains("Building Complete: " + QString::fromStdString(Folder) + "/Hello"))
            << messages.toStdString();
        ASSERT_TRUE(Window->CloseProject());
        fs::remove(Folder + "/Hello.class");

        Window->Item("LoadApplication1")->trigger();
        ASSERT_NE(Window->GetProject(), nullptr) << Window->MessageLines().GetText();
        EXPECT_EQ(Window->GetProject()->GetProjectPath(), Folder + "/Hello.mpj");
        Window->Item("Build1")->trigger();
        EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
        ASSERT_TRUE(fs::exists(Folder + "/Hello.class")) << Window->MessageLines().GetText();

        const std::string classPath = Folder + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
        const auto [output, status] =
            RunCommand("'" + TestInstallationPath() + "/JRE/bin/java' -cp '" + classPath + "' Hello </dev/null");
        EXPECT_EQ(status, 0) << output;
        EXPECT_EQ(output, "Hello from Korvex\n");
    }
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

// An applet has no main method: Distribute writes its JAR with no main
// class and, beside it, the page that names the JAR as the applet's
// archive; on a machine with the JAR, the page and the Redist archives, the
// viewer of the Redist archive opens the page and runs the applet's init.
TEST_F(TMainBlackboxCallTest, ADistributedAppletsPageOpensInTheViewerBesideItsJar)
{
    fs::copy(TestInstallationPath() + "/Redist", Path("inst/Redist"), fs::copy_options::recursive);
    fs::create_directories(Folder);
    const std::function<int(QWidget&)> answer = ModalAnswer;
    ModalAnswer = [answer](QWidget& form) {
        auto* applet = dynamic_cast<TfrmNewApplet*>(&form);
        if (!applet)
            return answer(form);
        applet->edAppletName->setText("My Applet");
        applet->edWidth->SetValue(240);
        applet->edHeight->SetValue(120);
        applet->OkBtn->click();
        return applet->result();
    };
    Window->Item("NewJavaApplet1")->trigger();
    ASSERT_NE(Window->GetProject(), nullptr);
    TMosUnit* unit = Window->GetProject()->GetMainUnit();
    TMosProcedure* init = nullptr;
    for (TMosProcedure* procedure : unit->GetProcedures())
        init = procedure->GetName() == "init" ? procedure : init;
    ASSERT_NE(init, nullptr);
    Window->OpenProcedurePage(init);
    VDFlowChart* chart = Window->GetCurrentChart();
    ASSERT_NE(chart, nullptr);
    chart->setSelected(chart->GetChartEndNode());
    Window->Item("InlineJava")->trigger();
    ASSERT_EQ(unit->GetInlineCodes().size(), 1u);
    // What the viewer shows is beyond a test's eyes: init says it ran, and ends the run.
    SetInlineCodeText(*unit->GetInlineCodes().front(),
                      "System.out.println(\"init of \" + getClass().getName() + \" \" + getWidth() + \"x\" + "
                      "getHeight()); System.exit(0);");

    Window->Item("Build1")->trigger();
    EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
    ASSERT_TRUE(Window->Item("Distribute1")->isEnabled()) << Window->MessageLines().GetText();
    JarFolder = Path("dist folder");
    fs::create_directories(JarFolder);
    Boxes.clear();
    Window->Item("Distribute1")->trigger();
    EXPECT_EQ(JarProposal, Folder + "/My_Applet.jar");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "My Applet is now ready to distribute: its page Hello.html opens it in the applet "
                             "viewer.  Please consult your manual for notes on deploying applets.");

    const std::string jar = "'" + TestInstallationPath() + "/JRE/bin/jar'";
    const auto [manifest, unpacked] =
        RunCommand("cd '" + JarFolder + "' && " + jar + " xf Hello.jar META-INF/MANIFEST.MF && cat META-INF/MANIFEST.MF");
    EXPECT_EQ(manifest.find("Main-Class"), std::string::npos) << "an applet has no main method: " << manifest;
    EXPECT_NE(manifest.find("Class-Path: VardaneBlackboxes.jar\r\n"), std::string::npos) << manifest;
    const std::string page = FileText(JarFolder + "/Hello.html");
    EXPECT_NE(page.find("<APPLET CODE=My_Applet.class ARCHIVE=\"Hello.jar\" CODEBASE=. WIDTH=240 HEIGHT=120>"),
              std::string::npos)
        << page;

    // A fresh machine: the JAR, its page and the Redist archives, the
    // viewer run as the manual says, with no environment but the display.
    const std::string fresh = Path("fresh");
    fs::create_directories(fresh);
    for (const char* name : {"Hello.jar", "Hello.html"})
        fs::copy_file(JarFolder + "/" + name, fresh + "/" + name);
    fs::copy(Path("inst/Redist"), fresh, fs::copy_options::recursive);
    const TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb is needed";
    const auto [output, status] =
        RunCommand("cd '" + fresh + "' && env -i DISPLAY=\"$DISPLAY\" '" + TestInstallationPath() +
                   "/JRE/bin/java' -cp VardaneBlackboxes.jar sun.applet.AppletViewer Hello.html </dev/null 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "init of My_Applet 240x120\n") << FileText(Folder + "/My_Applet.java");
}

const char* const ConsoleClassName = "vardaneBlackboxes.programControl.Console";
const char* const TextClassName = "vardaneBlackboxes.workingWithInformation.text.convertingToAndFromText";
const char* const MathClassName = "vardaneBlackboxes.math.VDMath";
const char* const GraphicsClassName = "vardaneBlackboxes.graphics.Graphics";

// The standard blackboxes in a new console application: variables of the
// classes, calls made through the method and parameters dialogs and, for
// what the dialogs cannot build alone (a call inside a Put Value Into, a
// condition), elements from token texts, as the builders write them.
class TStandardBlackboxTest : public TMainBlackboxCallTest, public TChartTestHelpers {
protected:
    // The application with its Run chart open; false when it did not come.
    bool NewApplication()
    {
        fs::create_directories(Folder);
        Window->Item("NewConsoleApplication1")->trigger();
        Main = Window->GetProject() ? Window->GetProject()->GetMainUnit() : nullptr;
        Run = Window->GetCurrentProc();
        if (!Main || !Run || !Window->GetCurrentChart())
            return false;
        for (const auto& [id, symbol] : Main->GetSymbols()->GetSymbolList())
            if (symbol->GetName() == "mainconsole")
                References["con"] = symbol->GetReference();
        return References.count("con") == 1;
    }
    // A variable of the unit holding a new object of the class.
    void AddObject(const std::string& name, const std::string& caption, const std::string& className)
    {
        auto symbol = std::make_unique<TSymbol>(name, false, false, false, scPublic, className, tcClass, caption);
        WriteStringToStream("()", symbol->GetValueStream());
        TSymbol* added = symbol.get();
        ASSERT_TRUE(Main->GetSymbols()->AddSymbol(symbol)) << name;
        References[name] = added->GetReference();
    }
    TSymbol* AddLocal(const std::string& name, std::uint8_t code, const std::string& type)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scLocal, type, code, name);
        TSymbol* added = symbol.get();
        EXPECT_TRUE(Run->GetLocals()->AddSymbol(symbol)) << name;
        References[name] = added->GetReference();
        return added;
    }
    // "{name}" of T names the method of the class with that caption from now on.
    void NameMethod(const std::string& name, const std::string& className, const std::string& caption)
    {
        const TMethodInfo* method = GetClassRegistry()->FindMethod(className, caption);
        ASSERT_NE(method, nullptr) << className << " " << caption;
        References[name] = "$" + std::to_string(method->GetId());
    }
    // The method dialog's call of Method on Member with Arguments, before
    // the chart's end; the methods the dialog listed for the member.
    std::vector<std::string> InsertThroughDialogs(const std::string& member, const std::string& method,
                                                  std::vector<std::string> arguments)
    {
        Member = member;
        Method = method;
        Arguments = std::move(arguments);
        Methods.clear();
        VDFlowChart* chart = Window->GetCurrentChart();
        chart->setSelected(chart->GetChartEndNode());
        Window->Item("tbInsertMethod")->trigger();
        return Methods;
    }
    VDProcFlowChartModel* Chart() const { return Window->GetCurrentChart()->GetModel(); }
    VDFlowNodeModel* End() const { return Window->GetCurrentChart()->GetChartEndNode()->GetModel(); }
    VDFlowNodeModel* Put(VDFlowNodeModel* anchor, const std::string& code)
    {
        return Chart()->InsertElement("Put", "put", anchor, 0, veAssignment, T(code));
    }
    VDFlowNodeModel* Call(VDFlowNodeModel* anchor, const std::string& code)
    {
        return Chart()->InsertElement("Call", "call", anchor, 0, veMethodCall, T(code));
    }
    VDFlowNodeModel* Loop(VDFlowNodeModel* anchor, const std::string& code)
    {
        return Chart()->InsertBlock("loop", T(code), anchor, 0, veRepeatForCount);
    }
    // Builds through the main window; the class path that runs the program.
    std::string Build()
    {
        Window->Item("Build1")->trigger();
        EXPECT_TRUE(CompilerOutput.empty()) << CompilerOutput.front();
        EXPECT_EQ(Lines().back(), "Building Complete: " + Folder + "/Hello") << Window->MessageLines().GetText();
        EXPECT_TRUE(fs::exists(Folder + "/Hello.class")) << FileText(Folder + "/Hello.java");
        return Folder + ":" + TestInstallationPath() + "/classes/VardaneBlackboxes.jar";
    }
    static std::string Java() { return "'" + TestInstallationPath() + "/JRE/bin/java'"; }

    TMosUnit* Main = nullptr;
    TMosProcedure* Run = nullptr;
};

bool Lists(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(TStandardBlackboxTest, TextAndMathConvertComputeAndReportBadInput)
{
    ASSERT_TRUE(NewApplication());
    AddObject("text", "Text", TextClassName);
    AddObject("math", "Math", MathClassName);
    AddLocal("n", tcInteger, "Integer");
    AddLocal("root", tcFloat, "Decimal Number");
    AddLocal("die", tcInteger, "Integer");
    AddLocal("i", tcInteger, "Integer");
    TSymbol* hits = AddLocal("hits", tcInteger, "Integer");
    hits->SetArray(true);
    hits->SetArraySize(7);

    // Calls as whole elements through the dialogs; their values go unused.
    const std::vector<std::string> textMethods = InsertThroughDialogs("Text", "textToInteger", {"7"});
    for (const char* method : {"isInteger", "isDecimal", "textToInteger", "textToDecimal", "integerToText",
                               "decimalToText", "decimalToTextWithPlaces"})
        EXPECT_TRUE(Lists(textMethods, method)) << method;
    EXPECT_TRUE(Lists(Variables, "Text") && Lists(Variables, "Math")) << Variables.size();
    const std::vector<std::string> mathMethods = InsertThroughDialogs("Math", "randomInteger", {"1", "6"});
    for (const char* method : {"squareRoot", "power", "absoluteValue", "round", "roundToPlaces", "minimum",
                               "maximum", "sine", "cosine", "tangent", "pi", "randomInteger"})
        EXPECT_TRUE(Lists(mathMethods, method)) << method;
    InsertThroughDialogs("Main Console", "newLine", {});

    NameMethod("toInteger", TextClassName, "Text To Integer");
    NameMethod("isInteger", TextClassName, "Is Integer");
    NameMethod("integerText", TextClassName, "Integer To Text");
    NameMethod("placesText", TextClassName, "Decimal To Text With Places");
    NameMethod("sqrt", MathClassName, "Square Root");
    NameMethod("roundTo", MathClassName, "Round To Places");
    NameMethod("random", MathClassName, "Random Integer");
    NameMethod("println", ConsoleClassName, "Println");
    NameMethod("readInteger", ConsoleClassName, "Read Integer");
    VDFlowNodeModel* end = End();
    Put(end, "({n}={text}{toInteger}(\"12\")*2)");
    Call(end, "{con}{println}({text}{integerText}({n}))");
    // A condition is a comparison: "twelve" is asked beside a number.
    VDFlowNodeModel* choice = Chart()->InsertDecision(
        "if else", T("{text}{isInteger}(\"twelve\")=={text}{isInteger}(\"12\")"), end);
    Call(choice->GetNext(), "{con}{println}(\"twelve is a number\")");
    Call(choice->GetBranch()->GetNext(), "{con}{println}(\"twelve is not a number\")");
    Put(end, "({root}={math}{roundTo}({math}{sqrt}(2),3))");
    Call(end, "{con}{println}({text}{placesText}({root},3))");
    VDFlowNodeModel* draws = Loop(end, "{i}=1;{i}<=1000;{i}={i}+1");
    Put(BlockEnd(draws), "({die}={math}{random}(1,6))");
    Put(BlockEnd(draws), "({hits}[{die}]={hits}[{die}]+1)");
    VDFlowNodeModel* counts = Loop(end, "{i}=0;{i}<=6;{i}={i}+1");
    Call(BlockEnd(counts), "{con}{println}({text}{integerText}({hits}[{i}]))");
    Put(end, "({n}={con}{readInteger}())");
    Call(end, "{con}{println}({text}{integerText}({n}*3))");
    Put(end, "({n}={text}{toInteger}(\"twelve\"))");
    Call(end, "{con}{println}(\"not reached\")");

    const std::string classPath = Build();
    // A whole number beyond an Integer is out of range, not "not a whole number".
    const auto [output, status] =
        RunCommand("printf 'abc\\n99999999999\\n5\\n' | " + Java() + " -cp '" + classPath + "' Hello");
    EXPECT_EQ(status, 0) << output;
    const std::vector<std::string> lines = SplitLines(output);
    ASSERT_GE(lines.size(), 12u) << output << FileText(Folder + "/Hello.java");
    EXPECT_EQ(lines[0], "") << "the dialogs' calls come first";
    EXPECT_EQ(lines[1], "24");
    EXPECT_EQ(lines[2], "twelve is not a number");
    EXPECT_EQ(lines[3], "1.414");
    int drawn = 0;
    for (int value = 0; value <= 6; ++value) {
        const int count = std::stoi(lines[size_t(4 + value)]);
        EXPECT_EQ(count > 0, value > 0) << "value " << value << " drawn " << count << " times";
        drawn += count;
    }
    EXPECT_EQ(drawn, 1000) << "every draw lies between 1 and 6";
    EXPECT_EQ(lines[11], "\"abc\" is not a whole number; type it again: \"99999999999\" is out of range: a whole "
                         "number lies between -2147483648 and 2147483647; type it again: 15");
    EXPECT_NE(output.find("java.lang.NumberFormatException: \"twelve\" is not a whole number"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("not reached"), std::string::npos) << output;
}

// How many pixels of the rectangle (right and bottom excluded) pass the test.
template <class Test>
int Pixels(const QImage& image, const QRect& area, Test test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(QColor(image.pixel(x, y))) ? 1 : 0;
    return count;
}

TEST_F(TStandardBlackboxTest, GraphicsDrawsInItsWindowUntilItIsClosedAndNamesAMissingDisplay)
{
    if (RunCommand("command -v Xvfb").second != 0)
        GTEST_SKIP() << "Xvfb is not installed: the drawing window needs an X server";
    ASSERT_TRUE(NewApplication());
    AddObject("picture", "Picture", GraphicsClassName);
    const std::vector<std::string> methods = InsertThroughDialogs("Picture", "openWindow", {"300", "200"});
    for (const char* method : {"openWindow", "setPenColor", "setPenColorRgb", "drawLine", "drawRectangle",
                               "fillRectangle", "drawOval", "fillOval", "drawText", "clearWindow", "waitForClick",
                               "clickX", "clickY"})
        EXPECT_TRUE(Lists(methods, method)) << method;
    InsertThroughDialogs("Picture", "setPenColor", {"red"});
    InsertThroughDialogs("Picture", "fillRectangle", {"40", "30", "120", "80"});
    InsertThroughDialogs("Picture", "setPenColor", {"black"});
    InsertThroughDialogs("Picture", "drawText", {"Korvex", "40", "170"});
    const std::string classPath = Build();

    {
        const auto [output, status] = RunCommand(Java() + " -cp '" + classPath + "' Hello");
        EXPECT_NE(output.find("Graphics has no display for its drawing window: DISPLAY is not set"),
                  std::string::npos)
            << output;
    }

    TVirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb did not start";
    const std::string shot = Path("shot.png");
    const std::string probe = std::string(KORVEX_SOURCE_DIR) + "/tests/ide/probes/GraphicsWindowShot.java";
    // Two waits of the probe's, for the window and for its pixels, and the machine's start.
    const auto [output, status] = RunCommand("timeout " + std::to_string(3 * EventWaitSeconds()) + " " + Java() +
                                             " -Dkorvex.test.waitMs=" + std::to_string(EventWaitMilliseconds()) +
                                             " -cp '" + classPath + "' '" + probe + "' Hello '" + shot + "'");
    EXPECT_EQ(status, 0) << output << "(status 124: the program went on after its window was closed)";
    EXPECT_NE(output.find("shot"), std::string::npos) << output;
    const QImage image(QString::fromStdString(shot));
    ASSERT_EQ(image.size(), QSize(300, 200)) << output;
    const auto red = [](const QColor& c) { return c.red() == 255 && c.green() == 0 && c.blue() == 0; };
    const auto white = [](const QColor& c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; };
    const auto dark = [](const QColor& c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; };
    EXPECT_EQ(Pixels(image, QRect(40, 30, 120, 80), red), 120 * 80) << "the filled rectangle\n" << output;
    EXPECT_EQ(Pixels(image, QRect(170, 0, 130, 140), white), 130 * 140) << "beside the rectangle";
    EXPECT_GT(Pixels(image, QRect(40, 150, 100, 25), dark), 50) << "the text";
    EXPECT_EQ(Pixels(image, QRect(0, 0, 300, 145), dark), 0) << "no text above its line";
}

// What is typed into a String argument is the text the program prints, its
// quotes too, and the chart shows that text between the call's brackets:
// the chart and the running program agree on every entry.
TEST_F(TStandardBlackboxTest, TypedTextIsPrintedAsTheChartShowsIt)
{
    ASSERT_TRUE(NewApplication());
    const std::vector<std::string> entries = {"\"Clicked\"", "Second", "say \"hi\", it's", "back\\slash \\n",
                                              "\"", ""};
    for (const std::string& entry : entries)
        InsertThroughDialogs("Main Console", "println", {entry});
    std::vector<std::string> shown;
    for (VDFlowNodeModel* node = Chart()->GetFirstNode()->GetNext(); node && node->GetNext(); node = node->GetNext())
        shown.push_back(node->Description);
    ASSERT_EQ(shown.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(shown[i], "Main Console.Println (" + entries[i] + ")");

    const std::string classPath = Build();
    const auto [output, status] = RunCommand(Java() + " -cp '" + classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(SplitLines(output), entries) << FileText(Folder + "/Hello.java");
}

// A first program prints its loop counter: the picker of println's text
// opens the expression builder, which offers the number variables among
// the locals; picking one is all it takes, alone or after typed text and
// "+". The chart names the variable and the program prints its value.
TEST_F(TStandardBlackboxTest, ANumberPickedForTextIsPrintedAsItsValue)
{
    ASSERT_TRUE(NewApplication());
    AddLocal("Count", tcInteger, "Integer");
    AddLocal("Half", tcFloat, "Decimal Number");
    AddLocal("Small", tcByte, "Byte");
    AddLocal("Letter", tcCharacter, "Character");
    VDFlowNodeModel* loop = Loop(End(), "{Count}=1;{Count}<=2;{Count}={Count}+1");
    Put(BlockEnd(loop), "({Half}={Count}*0.5)");
    Put(BlockEnd(loop), "({Small}={Count}*60)");
    VDFlowChart* chart = Window->GetCurrentChart();
    struct TCase {
        std::string Local;
        std::string Before;
        std::string Shown;
    };
    const std::vector<TCase> cases = {
        {"Count", "", "Main Console.Println (Count)"},
        {"Count", "Count ", "Main Console.Println (Count  + Count)"},
        {"Half", "", "Main Console.Println (Half)"},
        {"Small", "", "Main Console.Println (Small)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        PickedLocal = c.Local;
        TextBefore = c.Before;
        Offered.clear();
        BuilderButton.clear();
        VDFlowNode* blockEnd = chart->GetElementByID(BlockEnd(loop)->ID);
        ASSERT_NE(blockEnd, nullptr);
        chart->setSelected(blockEnd);
        Window->Item("tbInsertMethod")->trigger();
        EXPECT_EQ(BuilderButton, "Finished");
        std::sort(Offered.begin(), Offered.end());
        EXPECT_EQ(Offered, (std::vector<std::string>{"Count", "Half", "Letter", "Small"}))
            << "numbers and a Character, which go in as their text";
        const VDFlowNodeModel* inserted = BlockEnd(loop)->GetPrevious();
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->Description, c.Shown);
    }

    const std::string classPath = Build();
    const auto [output, status] = RunCommand(Java() + " -cp '" + classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(SplitLines(output), (std::vector<std::string>{"1", "Count 1", "0.5", "60", "2", "Count 2", "1.0", "120"}))
        << FileText(Folder + "/Hello.java");
}

// A beginner's first loop, as the manual tells it: the counter picked in
// the For loop dialog, 1 typed as its start, "count <= 5" as its condition,
// and the step taken as its builder proposes it (count + 1) with one click.
// The program prints the counter on five passes and ends.
TEST_F(TStandardBlackboxTest, AForLoopWithTheProposedStepRunsItsFivePasses)
{
    ASSERT_TRUE(NewApplication());
    AddLocal("count", tcInteger, "Integer");
    const std::string count = References["count"];
    std::vector<std::string> builders; // what each builder held when it opened
    ModalAnswer = [&](QWidget& form) -> int {
        if (auto* loop = dynamic_cast<TfrmForLoops*>(&form)) {
            const QList<QListWidgetItem*> items = loop->IntList->findItems("count", Qt::MatchExactly);
            if (items.isEmpty())
                return int(mrCancel);
            emit loop->IntList->itemDoubleClicked(items.front()); // opens the start's builder
            loop->EndExpr->DoClick();
            loop->StepExpr->DoClick();
            loop->OKBtn->click();
            return loop->result();
        }
        if (auto* condition = dynamic_cast<TIfExprFrm*>(&form)) {
            condition->SetByteCode(count + "<=5");
            condition->OKBtn->click();
            return condition->result();
        }
        auto* builder = dynamic_cast<TAssignFrm*>(&form);
        if (!builder)
            return Answer(form);
        builders.push_back(builder->ExprView->getByteCode());
        builder->show();
        QApplication::setActiveWindow(builder);
        QApplication::processEvents();
        if (builders.back().empty()) { // the start: 1 typed into the value box
            builder->ScrollBar1->setFocus(Qt::TabFocusReason);
            QTest::keyClick(builder->ScrollBar1, '1');
            builder->ScrollBar1->setFocus(Qt::TabFocusReason);
        }
        builder->OKBtn->click();
        builder->hide();
        return builder->result();
    };
    VDFlowChart* chart = Window->GetCurrentChart();
    chart->setSelected(chart->GetChartEndNode());
    Window->Item("btnInsertLoop")->trigger();
    EXPECT_EQ(builders, (std::vector<std::string>{"", count + " + 1"}));
    VDFlowNodeModel* loop = Chart()->GetFirstNode()->GetNext();
    ASSERT_EQ(loop->Kind, veRepeatForCount) << "the loop was inserted";
    EXPECT_EQ(loop->ByteCode, count + "=1;" + count + "<=5;" + count + "=" + count + " + 1");
    EXPECT_EQ(loop->Description, "count = 1 To count Is Less Than or Equal To 5 By count = count + 1");

    // The counter printed inside the loop, picked for println's text.
    ModalAnswer = [this](QWidget& form) { return Answer(form); };
    PickedLocal = "count";
    chart->setSelected(chart->GetElementByID(BlockEnd(loop)->ID));
    Window->Item("tbInsertMethod")->trigger();
    ASSERT_EQ(BlockEnd(loop)->GetPrevious()->Kind, veMethodCall);

    const std::string classPath = Build();
    const auto [output, status] =
        RunCommand("timeout 60 " + Java() + " -cp '" + classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output << "(status 124: the loop never ended)";
    EXPECT_EQ(SplitLines(output), (std::vector<std::string>{"1", "2", "3", "4", "5"}))
        << FileText(Folder + "/Hello.java");
}

// The console page's way to read a line, step by step through the real
// dialogs with the captions the page names: the program keeps the line
// typed and prints it.
TEST_F(TStandardBlackboxTest, ALineReadAsTheConsolePageTellsIsKept)
{
    ASSERT_TRUE(NewApplication());
    AddLocal("name", tcString, "String");
    std::vector<std::string> shown;
    ModalAnswer = [&](QWidget& form) -> int {
        if (auto* picker = dynamic_cast<TfrmSetValue*>(&form)) {
            picker->show();
            shown.push_back(Shown(picker->windowTitle()));
            TTreeNode* node = FindTreeNodeByPath(&picker->VariablesView->Items(), "name");
            if (!node)
                return int(mrCancel);
            picker->VariablesView->SetSelected(node);
            shown.push_back(node->GetText());
            shown.push_back(Shown(picker->Button1->text()));
            picker->Button1->click();
            picker->hide();
            return picker->result();
        }
        if (auto* builder = dynamic_cast<TAssignFrm*>(&form)) {
            builder->show();
            QApplication::processEvents();
            shown.push_back(Shown(builder->windowTitle()));
            const int functions = builder->PageControl1->indexOf(builder->FuncTree);
            builder->PageControl1->setCurrentIndex(functions);
            shown.push_back(Shown(builder->PageControl1->tabText(functions)));
            TTreeNode* method = FindTreeNodeByPath(&builder->FuncTree->Items(), "Main Console.Read Line");
            if (!method)
                return int(mrCancel);
            shown.push_back(method->GetParent()->GetText());
            shown.push_back(method->GetText());
            builder->FuncTreeDblClick(method);
            shown.push_back(Shown(builder->OKBtn->text()));
            builder->OKBtn->click();
            builder->hide();
            return builder->result();
        }
        if (auto* params = dynamic_cast<TfrmParams*>(&form)) {
            shown.push_back(Shown(params->windowTitle()));
            shown.push_back(Shown(params->OKBtn->text()));
            params->OKBtn->click();
            return params->result();
        }
        return Answer(form);
    };
    VDFlowChart* chart = Window->GetCurrentChart();
    chart->setSelected(chart->GetChartEndNode());
    QAction* insert = Window->Item("btnInsertAssignment");
    shown.push_back(Shown(insert->text()));
    insert->trigger();
    const VDFlowNodeModel* read = End()->GetPrevious();
    ASSERT_EQ(read->Kind, veAssignment) << "the element was inserted";
    shown.push_back(read->Name);
    shown.push_back(read->Description);
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/console.html", "read", shown));

    NameMethod("println", ConsoleClassName, "Println");
    Call(End(), "{con}{println}({name})");
    const std::string classPath = Build();
    const auto [output, status] =
        RunCommand("printf 'Ada Lovelace\\n' | " + Java() + " -cp '" + classPath + "' Hello");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "Ada Lovelace\n") << FileText(Folder + "/Hello.java");
}

// The manual's own procedure, step by step through the real dialogs with
// the captions the page names: made from the project tree with a text
// parameter, drawn, and called from Run with a value for it.
TEST_F(TStandardBlackboxTest, AProcedureMadeAndCalledAsTheDrawingPageTellsRuns)
{
    ASSERT_TRUE(NewApplication());
    std::vector<std::string> shown;
    ModalAnswer = [&](QWidget& form) -> int {
        if (auto* method = dynamic_cast<TfrmMethods*>(&form)) {
            shown.push_back(Shown(method->windowTitle()));
            shown.push_back(Shown(method->NameBox->title()));
            method->MethodName->setText("Greet");
            shown.push_back("Greet");
            shown.push_back(Shown(method->AddParameters->text()));
            method->AddParameters->setChecked(true);
            shown.push_back(Shown(method->OKBtn->text()));
            method->OKBtn->click();
            return method->result();
        }
        if (auto* parameter = dynamic_cast<TfrmParameter*>(&form)) {
            shown.push_back(Shown(parameter->windowTitle()));
            shown.push_back(Shown(parameter->NameBox->title()));
            parameter->ParameterName->setText("who");
            shown.push_back("who");
            shown.push_back(Shown(parameter->TypeBox->title()));
            TTreeNode* type = FindTreeNodeByPath(&parameter->TypesList->Items(), "String");
            if (!type)
                return int(mrCancel);
            parameter->TypesList->SetSelected(type);
            shown.push_back(type->GetText());
            shown.push_back(Shown(parameter->Ok->text()));
            parameter->Ok->click();
            return parameter->result();
        }
        if (auto* insert = dynamic_cast<TfrmInsertProc*>(&form)) {
            shown.push_back(Shown(insert->windowTitle()));
            shown.push_back(Shown(insert->InsertProc->text()));
            TTreeNode* greet = FindTreeNodeByPath(&insert->ExistingProcList->Items(), "Greet");
            if (!greet)
                return int(mrCancel);
            insert->ExistingProcList->SetSelected(greet);
            shown.push_back(greet->GetText());
            shown.push_back(Shown(insert->OKBtn->text()));
            insert->OKBtn->click();
            return insert->result();
        }
        if (auto* params = dynamic_cast<TfrmParams*>(&form)) {
            shown.push_back(Shown(params->windowTitle()));
            shown.push_back(Shown(params->GetLabel(0)->text()));
            auto* edit = qobject_cast<QLineEdit*>(params->GetEditor(0));
            if (!edit)
                return int(mrCancel);
            edit->setText("Ada");
            shown.push_back("Ada");
            shown.push_back(Shown(params->OKBtn->text()));
            params->OKBtn->click();
            return params->result();
        }
        return Answer(form);
    };
    for (TTreeNode* node : Window->AppView->Items().GetNodes())
        if (node->GetData() == Main)
            Window->AppView->SetSelected(node);
    Window->UnitPopup->popup(QPoint(10, 10)); // as a right click opens it
    Window->UnitPopup->hide();
    QAction* add = Window->Item("AddProcedure1");
    shown.insert(shown.begin(), Shown(add->text()));
    add->trigger();
    TMosProcedure* greet = Window->GetCurrentProc();
    ASSERT_NE(greet, Run) << "the new procedure's chart is open";
    ASSERT_NE(greet, nullptr);
    EXPECT_EQ(greet->GetCaption(), "Greet");
    // The status line reads as the page's example, in this project's unit.
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/drawing.html"), std::regex("\\s+"), " ");
    std::smatch stated;
    ASSERT_TRUE(std::regex_search(page, stated, std::regex("status line shows[^<]*<code>([^<]*)</code>")));
    EXPECT_EQ(FromQString(Window->StatusPanels[0]->text()),
              std::regex_replace(DecodedHtml(stated[1].str()), std::regex("Decisions"), Main->GetName()));

    VDFlowChart* chart = Window->GetCurrentChart();
    chart->setSelected(chart->GetChartEndNode());
    Window->Item("InlineJava")->trigger();
    VDInlineCode* code = Main->GetInlineCodes().back().get();
    SetInlineCodeText(*code, "System.out.println(\"Hello \" + who);");

    // Back on the chart: a double-click on the element opens nothing, its
    // button opens its code page.
    Window->OpenProcedurePage(greet);
    chart = Window->GetCurrentChart();
    VDFlowNode* element = chart->GetElementByID(End()->GetPrevious()->ID);
    ASSERT_EQ(element->GetKind(), veInlineCode);
    QWidget* chartPage = Window->ActivePage();
    EXPECT_FALSE(element->OpenEditor()) << "a double-click opens no dialog";
    EXPECT_EQ(Window->ActivePage(), chartPage);
    ASSERT_NE(element->GetBodyButton(), nullptr);
    const std::string button = Shown(element->GetBodyButton()->toolTip());
    element->GetBodyButton()->click();
    EXPECT_EQ(Window->InlineCodeOfPage(Window->ActivePage()), code) << "the button opens the code page";
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/drawing.html", "", {"Inline Java Code", button}));

    Window->OpenProcedurePage(Run);
    chart = Window->GetCurrentChart();
    chart->setSelected(chart->GetChartEndNode());
    QAction* call = Window->Item("InsertProcedureCall");
    shown.push_back(Shown(call->text()));
    call->trigger();
    ASSERT_EQ(End()->GetPrevious()->Kind, veProcedureCall) << "the call was inserted";
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/drawing.html", "procedures", shown));

    const std::string classPath = Build();
    const auto [output, status] = RunCommand(Java() + " -cp '" + classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "Hello Ada\n") << FileText(Folder + "/Hello.java");
}

// The class output folder set as the building page tells, through the real
// dialog with the captions the page names: the build makes the folder the
// page's example names inside the project's folder and puts the classes
// there, and they run from it.
TEST_F(TStandardBlackboxTest, ClassOutputDirectorySetAsTheBuildingPageTellsTakesTheClasses)
{
    ASSERT_TRUE(NewApplication());
    NameMethod("println", ConsoleClassName, "Println");
    Call(End(), "{con}{println}(\"Hello\")");
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/building.html"), std::regex("\\s+"), " ");
    std::smatch example;
    ASSERT_TRUE(std::regex_search(page, example,
                                  std::regex("<code>([^<]*)</code> puts them into the folder <code>([^<]*)</code>")));
    const TClassOutputFolder keep;
    std::vector<std::string> shown = {Shown(Window->Menu("Tools1")->title()) + " > " +
                                      Shown(Window->Item("AdvancedProperties1")->text())};
    ModalAnswer = [&](QWidget& form) -> int {
        auto* options = dynamic_cast<TEnvOpts*>(&form);
        if (!options)
            return Answer(form);
        for (QWidget* w = options->ClassTarget; w; w = w->parentWidget())
            if (const int tab = options->PageControl1->indexOf(w); tab >= 0)
                shown.push_back(Shown(options->PageControl1->tabText(tab)));
        const auto* rows = qobject_cast<QFormLayout*>(options->ClassTarget->parentWidget()->layout());
        if (QWidget* label = rows ? rows->labelForField(options->ClassTarget) : nullptr)
            shown.push_back(Shown(qobject_cast<QLabel*>(label)->text()));
        options->ClassTarget->SetText(example[1].str());
        options->OKBtn->click();
        return options->result();
    };
    Window->Item("AdvancedProperties1")->trigger();
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/building.html", "output", shown));

    Window->Item("Build1")->trigger();
    const std::string out = Folder + "/" + example[2].str();
    ASSERT_TRUE(fs::exists(out + "/Hello.class")) << Window->MessageLines().GetText();
    EXPECT_FALSE(fs::exists(Folder + "/Hello.class"));
    const auto [output, status] = RunCommand(Java() + " -cp '" + out + ":" + TestInstallationPath() +
                                             "/classes/VardaneBlackboxes.jar' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "Hello\n");
}

// Tutorial 2 drawn as its text tells, through the real dialogs: every
// caption the walk meets is named by the text in that order, and the
// program writes what the text says it writes.
class TDecisionsTutorialTest : public TStandardBlackboxTest {
protected:
    // What each expression builder gets, in the order they open: a local
    // picked, a number typed, or nothing (what it proposes).
    struct TBuilt {
        std::string Local;
        char Typed = 0;
    };

    int AnswerWalk(QWidget& form)
    {
        if (auto* loop = dynamic_cast<TfrmForLoops*>(&form))
            return DrawLoop(*loop);
        if (auto* condition = dynamic_cast<TIfExprFrm*>(&form))
            return BuildCondition(*condition);
        if (auto* builder = dynamic_cast<TAssignFrm*>(&form))
            return BuildValue(*builder);
        return Answer(form);
    }
    int DrawLoop(TfrmForLoops& loop)
    {
        Shown.push_back(::Shown(loop.windowTitle()));
        const QList<QListWidgetItem*> items = loop.IntList->findItems("i", Qt::MatchExactly);
        if (items.isEmpty())
            return int(mrCancel);
        Shown.push_back("i");
        Shown.push_back(::Shown(loop.PageControl1->tabText(loop.PageControl1->indexOf(loop.IntList))));
        Builders.push_back({"", '1'});
        emit loop.IntList->itemDoubleClicked(items.front());
        Shown.push_back("Terminator");
        Comparison = "Is Less Than or Equal To";
        Builders.push_back({"i", 0});
        Builders.push_back({"", '5'});
        loop.EndExpr->DoClick();
        Shown.push_back("Step Size");
        Builders.push_back({"", 0});
        loop.StepExpr->DoClick();
        for (const char* label : {"Initializer", "Terminator", "Step Size"})
            Shown.push_back(label);
        Fields = {loop.StartExpr->GetText(), loop.EndExpr->GetText(), loop.StepExpr->GetText()};
        Shown.push_back(::Shown(loop.OKBtn->text()));
        loop.OKBtn->click();
        return loop.result();
    }
    int BuildCondition(TIfExprFrm& condition)
    {
        condition.show();
        Shown.push_back(::Shown(condition.windowTitle()));
        TExprGroup* row = condition.GetRow(0).Group;
        QTest::mouseClick(row->GetLeftField(), Qt::LeftButton);
        TCompareBox* box = row->GetCompareBox();
        box->showPopup();
        box->hidePopup();
        const int chosen = box->findText(QString::fromStdString(Comparison));
        box->setCurrentIndex(chosen);
        emit box->activated(chosen);
        Shown.push_back(::Shown(box->currentText()));
        QTest::mouseClick(row->GetRightField(), Qt::LeftButton);
        Shown.push_back(::Shown(condition.OKBtn->text()));
        condition.OKBtn->click();
        condition.hide();
        return condition.result();
    }
    int BuildValue(TAssignFrm& builder)
    {
        if (Builders.empty())
            return int(mrCancel);
        const TBuilt built = Builders.front();
        Builders.erase(Builders.begin());
        builder.show();
        QApplication::setActiveWindow(&builder);
        QApplication::processEvents();
        if (!built.Local.empty()) {
            const int locals = builder.PageControl1->indexOf(builder.LocalView);
            Shown.push_back(built.Local);
            Shown.push_back(::Shown(builder.PageControl1->tabText(locals)));
            builder.ListDblClick(builder.LocalView, FindTreeNodeByPath(&builder.LocalView->Items(), built.Local));
        }
        if (built.Typed) { // typed, it goes to the value box; Enter adds it
            QTest::keyClick(builder.ScrollBar1, built.Typed);
            QTest::keyClick(builder.ConstNum, Qt::Key_Return);
            Shown.push_back(std::string(1, built.Typed));
            Shown.push_back(::Shown(builder.Label1->text()));
        }
        Shown.push_back(::Shown(builder.OKBtn->text()));
        builder.OKBtn->click();
        builder.hide();
        return builder.result();
    }
    // Presses the insert button with the element selected.
    void Insert(const char* button, VDFlowNodeModel* before)
    {
        VDFlowChart* chart = Window->GetCurrentChart();
        chart->setSelected(chart->GetElementByID(before->ID));
        QAction* action = Window->Item(button);
        Shown.push_back(::Shown(action->text()));
        action->trigger();
    }

    std::vector<std::string> Shown;
    std::vector<TBuilt> Builders;
    std::string Comparison;
    std::vector<std::string> Fields;
};

TEST_F(TDecisionsTutorialTest, DrawnAsTheTutorialTellsItWritesWhatTheTutorialStates)
{
    ASSERT_TRUE(NewApplication());
    // As the Variable Manager makes it: inline Java names it _i.
    auto counter = std::make_unique<TSymbol>(CaptionToIdentifier("i"), true, false, false, scLocal, "Integer",
                                             tcInteger, "i");
    ASSERT_TRUE(Run->GetLocals()->AddSymbol(counter));
    ModalAnswer = [this](QWidget& form) { return AnswerWalk(form); };
    Insert("btnInsertLoop", End());
    VDFlowNodeModel* loop = Chart()->GetFirstNode()->GetNext();
    ASSERT_EQ(loop->Kind, veRepeatForCount) << "the loop was inserted";
    EXPECT_EQ(Fields, (std::vector<std::string>{"i = 1", "i Is Less Than or Equal To 5", "i = i + 1"}));

    Comparison = "Is Less Than";
    Builders = {{"i", 0}, {"", '4'}};
    Insert("btnInsertIfElse", BlockEnd(loop));
    VDFlowNodeModel* decision = BlockEnd(loop)->GetPrevious();
    while (decision && decision->Kind != veDecision)
        decision = decision->GetPrevious();
    ASSERT_NE(decision, nullptr) << "the decision was inserted";
    EXPECT_TRUE(QuotesInOrder("tutorials/Decisions.html", "", Shown));

    const std::pair<VDFlowNodeModel*, const char*> lines[] = {
        {decision->GetNext(), "System.out.println(_i + \" is small\");"},
        {decision->GetBranch()->GetNext(), "System.out.println(_i + \" is large\");"}};
    for (const auto& [before, line] : lines) {
        VDInlineCode* page = Run->NewInlineCodePage();
        Main->GetInlineCodeLines(page->GetId())->Add(line);
        Chart()->InsertInlineCode(std::to_string(page->GetId()), page->GetId(), before);
    }
    const std::string classPath = Build();
    const auto [output, status] = RunCommand("timeout 60 " + Java() + " -cp '" + classPath + "' Hello </dev/null");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, StatedOutput("tutorials/Decisions.html")) << FileText(Folder + "/Hello.java");
}


// The Variable Manager as a user works it, on the page open now: the Add
// button over a type of the Application page or the Common page, the
// dialog's name, scope and first constructor, OK. What each box said.
class TVariableManagerTest : public TStandardBlackboxTest {
protected:
    // A class Calc of the project, with its constructor and a method.
    TMosProcedure* AddCalc()
    {
        auto unit = std::make_unique<TMosUnit>("Calc", "Calc", false, ukFlowchart, "java.lang.Object");
        unit->CreateProcedure("Calc", "Create", false, true, acPublic, nullptr);
        TMosProcedure* compute = unit->CreateProcedure("compute", "Compute", false, false, acPublic, nullptr);
        Calc = unit.get();
        Window->GetProject()->AddUnit(std::move(unit));
        return compute;
    }
    TfrmVariables* Manager()
    {
        Window->Item("VariableManager1")->trigger();
        Settle();
        return VariablesWindow();
    }
    // Add on the type at that path of the page's type tree.
    void AddOn(TfrmVariables& manager, int page, const std::string& type)
    {
        manager.PageView->setCurrentIndex(page);
        TTreeView* tree = page == vpApplication ? manager.AppTypes : manager.tvTypes;
        tree->SetSelected(FindTreeNodeByPath(&tree->Items(), type));
        Settle();
        ASSERT_TRUE(manager.AddBtn->isEnabled()) << type;
        ModalAnswer = [this](QWidget& form) { return AnswerAdd(form); };
        manager.AddBtn->click();
        ModalAnswer = [this](QWidget& form) { return Answer(form); };
    }
    int AnswerAdd(QWidget& form)
    {
        if (auto* add = dynamic_cast<TAddClass*>(&form)) {
            add->VarName->setText(ToQString(Name));
            if (!add->ScopeGroup->isHidden())
                add->ScopeGroup->SetItemIndex(Scope);
            add->MethodList->setCurrentCell(0, 1);
            add->OKBtn->click();
            return add->result() == mrOk ? int(mrOk) : int(mrCancel);
        }
        if (auto* native = dynamic_cast<TfrmAddNative*>(&form)) {
            native->edName->setText(ToQString(Name));
            native->rgScope->SetItemIndex(Scope);
            native->rgScopeClick();
            native->BitBtn1->click();
            return native->result() == mrOk ? int(mrOk) : int(mrCancel);
        }
        return Answer(form);
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const TDialogRequest& box : Boxes)
            texts.push_back(box.Text);
        return texts;
    }

    TMosUnit* Calc = nullptr;
    std::string Name;
    int Scope = 1; // Global
};

// A Global of the class whose method page is open, made with that class's
// constructor, would make a Calc with every Calc: refused where typed,
// saying why, whatever the clean-up list shows; the program built then runs.
TEST_F(TVariableManagerTest, AMemberThatMakesItsOwnClassIsRefusedAndTheProgramRuns)
{
    ASSERT_TRUE(NewApplication());
    TMosProcedure* compute = AddCalc();
    AddObject("calc", "Calc", "Calc");
    Window->OpenProcedurePage(compute);
    TfrmVariables* manager = Manager();
    ASSERT_NE(manager, nullptr);
    manager->CleanupComboBox->setCurrentIndex(manager->CleanupComboBox->findText("Project"));
    Name = "calc1";
    Scope = 1;
    Boxes.clear();
    AddOn(*manager, vpApplication, "Calc");
    EXPECT_EQ(Calc->GetSymbols()->FindByName(CaptionToIdentifier("calc1")), nullptr) << "refused";
    EXPECT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
    const std::string refusal = Boxes.empty() ? std::string() : Boxes[0].Text;
    EXPECT_NE(refusal.find("\"calc1\" cannot be a member of Calc"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("without end"), std::string::npos) << refusal;

    // Nor in Calc's constructor, which each new Calc runs.
    TMosProcedure* constructor = Calc->FindProcedureBySignature("Calc", "");
    ASSERT_NE(constructor, nullptr);
    Window->OpenProcedurePage(constructor);
    Scope = 0;
    Boxes.clear();
    AddOn(*manager, vpApplication, "Calc");
    EXPECT_EQ(constructor->GetLocals()->FindByName(CaptionToIdentifier("calc1")), nullptr) << "refused";
    EXPECT_EQ(Boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
    const std::string local = Boxes.empty() ? std::string() : Boxes[0].Text;
    EXPECT_EQ(local.rfind("\"calc1\" cannot be a local variable of Calc's constructor", 0), 0u) << local;
    Window->OpenProcedurePage(compute);

    // A local of Calc's method is no member: it is made, and the status
    // box says where it went.
    Scope = 0;
    Boxes.clear();
    AddOn(*manager, vpApplication, "Calc");
    EXPECT_TRUE(Boxes.empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_NE(compute->GetLocals()->FindByName(CaptionToIdentifier("calc1")), nullptr);
    EXPECT_EQ(FromQString(manager->Status->toPlainText()), "calc1 is a local variable.");
    // A Global of another class goes into the class whose page is open.
    Name = "total";
    Scope = 1;
    AddOn(*manager, vpCommon, "Integer");
    EXPECT_TRUE(Boxes.empty()) << ::testing::PrintToString(BoxTexts());
    EXPECT_NE(Calc->GetSymbols()->FindByName(CaptionToIdentifier("total")), nullptr);
    EXPECT_EQ(FromQString(manager->Status->toPlainText()), "total is a member of Calc.");

    const std::string classPath = Build();
    const auto [output, status] = RunCommand("timeout 60 " + Java() + " -cp '" + classPath + "' Hello </dev/null 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("StackOverflowError"), std::string::npos) << output;
}

// With no procedure page open there is no table for a Local, and with no
// page at all none for a Global either: each is refused where typed,
// saying why, and nothing is made anywhere.
TEST_F(TVariableManagerTest, AVariableWithNoPageForItsScopeIsRefusedSayingWhy)
{
    ASSERT_TRUE(NewApplication());
    while (Window->tabFlowViewer->count() > 0)
        Window->ClosePage(Window->tabFlowViewer->widget(0));
    Settle();
    TfrmVariables* manager = Manager();
    ASSERT_NE(manager, nullptr);
    const auto count = [this] {
        std::size_t symbols = 0;
        for (const TMosUnit* unit : Window->GetProject()->GetUnits()) {
            symbols += unit->GetSymbols()->GetSymbolList().size();
            for (const TMosProcedure* procedure : unit->GetProcedures())
                symbols += procedure->GetLocals()->GetSymbolList().size();
        }
        return symbols;
    };
    const std::size_t before = count();
    const struct {
        int Scope;
        const char* Reason;
    } cases[] = {{0, "A local variable belongs to a procedure, and no procedure page is open."},
                 {1, "A global variable belongs to a class, and no page of a class is open."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Scope);
        Name = "count";
        Scope = c.Scope;
        Boxes.clear();
        AddOn(*manager, vpCommon, "Integer");
        ASSERT_EQ(Boxes.size(), 1u) << "refused with a word";
        EXPECT_EQ(Boxes[0].Text.rfind(c.Reason, 0), 0u) << Boxes[0].Text;
        EXPECT_EQ(count(), before) << "nothing made";
    }
}


// A class made in the project WizUse and added to another project by
// File > Add Unit to Project brings nothing of WizUse: no member of the
// class WizUse_Constants that only WizUse has, so the program builds and
// runs.
TEST_F(TVariableManagerTest, AClassReusedInAnotherProjectBringsNothingOfTheFirst)
{
    ASSERT_TRUE(NewApplication());
    {
        TMosUnit calc("Calc", "Calc", false, ukFlowchart, "java.lang.Object");
        calc.CreateProcedure("Calc", "Create", false, true, acPublic, nullptr);
        calc.CreateConstantsSymbol("WizUse Constants");
        ASSERT_NE(calc.GetSymbols()->FindByName("WizUse Constants"), nullptr);
        fs::create_directories(Path("wizuse"));
        calc.SaveToFile(Path("wizuse") + "/Calc.kxc");
    }
    SetFileDialogAnswerer([this](TFileDialogRequest& request) {
        request.Files = {Path("wizuse") + "/Calc.kxc"};
        return true;
    });
    Window->Item("AddUnit2")->trigger();
    SetFileDialogAnswerer({});
    Calc = Window->GetProject()->FindUnit("Calc");
    ASSERT_NE(Calc, nullptr) << "the class joined";
    EXPECT_EQ(Calc->GetSymbols()->FindByName("WizUse Constants"), nullptr);
    EXPECT_NE(Calc->GetSymbols()->FindByName("Hello Constants"), nullptr) << "this project's own";
    AddObject("calc", "Calc", "Calc");

    const std::string classPath = Build();
    const auto [output, status] = RunCommand("timeout 60 " + Java() + " -cp '" + classPath + "' Hello </dev/null 2>&1");
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(FileText(Folder + "/Calc.java").find("WizUse"), std::string::npos) << FileText(Folder + "/Calc.java");
}

} // namespace
