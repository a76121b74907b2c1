// The main window's project commands on a real window: new projects made
// through their dialogs, saved, loaded and backed up in a temporary folder,
// closed with and without the save question, and the application's
// properties.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#include "controls/rxchecklistbox.h"
#include "controls/rxspinedit.h"
#include "platform/rtl/stringlist.h"
#include "flowchart/chartservices.h"
#include "flowchart/charthooks.h"
#include "flowchart/flowchartclipboard.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/forloopsfrm.h"
#include "flowchart/ifexprfrm.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/variabledialogs.h"
#include "flowchart/variablesfrm.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "foundation/mrumanager.h"
#include "foundation/ststrl.h"
#include "ide/classwizard.h"
#include "ide/newunit.h"
#include "ide/pieces.h"
#include "ide/recovery/keptcopieslist.h"
#include "ide/startup.h"
#include "platform/win/registry.h"
#include "ide/vdunitselect.h"
#include "javatools/vdjavavm.h"
#include "javatools/watchlist.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/inlinecodestore.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/newapplet.h"
#include "model/newapplication.h"
#include "model/peers.h"
#include "model/projectpresence.h"
#include "model/save/projectlock.h"
#include "model/save/savejournal.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/treeutils.h"
#include "platform/rtl/stream.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/treeview.h"
#include "tests/childprocess.h"
#include "tests/fulldisk.h"
#include "tests/waitfor.h"
#include "foundation/inifiles.h"
#include "manualtext.h"
#include "tests/projectlocktest.h"
#include "tests/ide/mainformtest.h"
#include "tests/testdir.h"

namespace fs = std::filesystem;

namespace {

const char* const FormClass = "vardaneBlackboxes.windowsAndDialogBoxes.Form";
const char* const SaveQuestion = "Save the current project before closing?";

struct TWindowAnswer {
    std::string Name = "Demo";
    std::string Title = "Demo";
    int Position = 0;
    int Top = 0;
    int Left = 0;
    int Width = 380;
    int Height = 240;
};

class TMainProjectTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        InstallChartServices();
        GetOptions()->DefaultProjectPath = Path("projects/");
        fs::create_directories(Path("projects"));
        fs::create_directories(Path("work"));
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            if (request.IsInput)
                request.Value = InputAnswer;
            return BoxAnswer;
        });
        BeforeMake();
        Make();
        Settle();
        QObject::connect(Window->AppView->Items().GetModel(), &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex& parent) {
                             if (!parent.isValid())
                                 ++TreeFills;
                         });
    }
    void TearDown() override
    {
        if (FormUnit)
            GetClassRegistry()->UnregisterTemporary(FormClass);
        Window.reset();
        FormUnit.reset();
        SetFileDialogAnswerer({});
        GetFlowChartClipBoard().Reset();
        RemoveChartServices();
        TMainFormTest::TearDown();
    }

    virtual void BeforeMake() {}
    // The blackbox form class, with the method "Show" that forms inherit.
    void RegisterFormClass()
    {
        FormUnit = std::make_unique<TMosUnit>("Form", FormClass, false, ukFlowchart, "java.lang.Object");
        FormUnit->CreateProcedure("show", "Show", false, false, acPublic, nullptr);
        ASSERT_TRUE(GetClassRegistry()->RegisterUnit(FormUnit.get(), true));
    }
    void AnswerWindowDialog(const TWindowAnswer& answer)
    {
        ModalAnswer = [this, answer](QWidget& form) {
            auto* dialog = dynamic_cast<TfrmNewApplication*>(&form);
            if (!dialog)
                return FileAnswer(form);
            Shown = {FromQString(dialog->edApplicationName->text()), FromQString(dialog->edTitle->text()),
                     dialog->cbPos->currentIndex(), static_cast<int>(dialog->edTop->GetValue()),
                     static_cast<int>(dialog->edLeft->GetValue()), static_cast<int>(dialog->edWidth->GetValue()),
                     static_cast<int>(dialog->edHeight->GetValue())};
            ShownMenuChecks = dialog->cbMainMenu->isChecked() || dialog->cbStatusBar->isChecked();
            dialog->edApplicationName->setText(ToQString(answer.Name));
            dialog->edTitle->setText(ToQString(answer.Title));
            dialog->cbPos->setCurrentIndex(answer.Position);
            dialog->edTop->SetValue(answer.Top);
            dialog->edLeft->SetValue(answer.Left);
            dialog->edWidth->SetValue(answer.Width);
            dialog->edHeight->SetValue(answer.Height);
            return static_cast<int>(WindowDialogResult);
        };
    }
    // The Save As dialog gets SaveAsPath, or Cancel when it is empty.
    int FileAnswer(QWidget& form)
    {
        auto* dialog = dynamic_cast<QFileDialog*>(&form);
        if (!dialog || SaveAsPath.empty())
            return static_cast<int>(mrCancel);
        SaveAsTitles.push_back(FromQString(dialog->windowTitle()));
        Proposed.push_back(FromQString(dialog->selectedFiles().value(0)));
        dialog->selectFile(ToQString(SaveAsPath));
        return static_cast<int>(mrOk);
    }
    // The unit name dialog gets the name (and package), checked by its own
    // OK; the Save As dialog SaveAsPath.
    void AnswerUnitName(const std::string& name, const std::string& package = "")
    {
        ModalAnswer = [this, name, package](QWidget& form) {
            auto* dialog = dynamic_cast<TNewUnit*>(&form);
            if (!dialog)
                return FileAnswer(form);
            dialog->UnitName->setText(ToQString(name));
            dialog->PackageName->setText(ToQString(package));
            dialog->OKBtn->click();
            return dialog->result();
        };
    }
    void AnswerFilesOnly()
    {
        ModalAnswer = [this](QWidget& form) { return FileAnswer(form); };
    }
    void AnswerOpenDialog(const std::string& path)
    {
        SetFileDialogAnswerer([this, path](TFileDialogRequest& request) {
            OpenRequests.push_back(request);
            request.Files = {path};
            return true;
        });
    }
    TMosApplication* Project() const { return Window->GetProject(); }
    TMosApplication& NewConsole(const std::string& name)
    {
        InputAnswer = name;
        Window->Item("NewConsoleApplication1")->trigger();
        EXPECT_NE(Project(), nullptr);
        return *Project();
    }
    // A console project written to work/<name>.mpj.
    std::string SavedConsole(const std::string& name)
    {
        NewConsole(name);
        SaveAsPath = Path("work/" + name + ".mpj");
        AnswerFilesOnly();
        Window->Item("SaveApplication1")->trigger();
        EXPECT_FALSE(Project()->IsModified());
        return SaveAsPath;
    }
    // A console project with one more unit, saved to work/<name>.mpj.
    std::string SavedWithUnit(const std::string& name, const std::string& unit)
    {
        const std::string path = SavedConsole(name);
        AnswerUnitName(unit);
        Window->Item("NewUnit1")->trigger();
        Window->Item("SaveApplication1")->trigger();
        EXPECT_FALSE(Project()->IsModified());
        return path;
    }
    // A console project "Hello" saved alone in work/Hello; its path.
    std::string SavedInFolderOfItsOwn()
    {
        fs::remove_all(Path("work/Hello"));
        fs::create_directories(Path("work/Hello"));
        SaveAsPath = Path("work/Hello/Hello.mpj");
        NewConsole("Hello");
        AnswerFilesOnly();
        Window->Item("SaveApplication1")->trigger();
        return SaveAsPath;
    }
    // Another window's save of the project, in a process of its own.
    static bool SavedByAnotherProcess(const std::string& path)
    {
        return InNewProcess([path] {
            TMosApplication b;
            if (!b.LoadFromFile(path, nullptr))
                return false;
            b.GetMainUnit()->SetDescription("window B");
            b.GetFlags().Set(apModified);
            return b.Save(JustPathnameL(path));
        });
    }
    std::vector<std::string> UnitNames() const
    {
        std::vector<std::string> names;
        for (const TMosUnit* unit : Project()->GetUnits())
            names.push_back(unit->GetName());
        return names;
    }
    std::vector<std::string> ChartTexts(TMosProcedure* procedure) const
    {
        std::vector<std::string> texts;
        VDProcFlowChartModel* model = procedure->GetPeer()->GetChartModel();
        for (VDFlowNodeModel* node = model->GetFirstNode(); node && texts.size() < 20; node = node->GetNext())
            texts.push_back(node == model->GetFirstNode() ? "Start" : !node->GetNext() ? "End" : node->Description);
        return texts;
    }
    std::string ActiveCaption() const
    {
        const QTabWidget& tabs = *Window->tabFlowViewer;
        return tabs.currentIndex() < 0 ? "(none)" : FromQString(tabs.tabText(tabs.currentIndex()));
    }
    static std::string ValueText(const TSymbol* symbol)
    {
        TMemoryStream* stream = symbol->GetValueStream();
        stream->SetPosition(0);
        const std::string text = ReadStringFromStream(stream);
        stream->SetPosition(0);
        return text;
    }
    std::vector<std::string> Recent() const
    {
        std::vector<std::string> items;
        TStrings& strings = Window->HistoryList->GetStrings();
        for (int i = 0; i < strings.GetCount(); ++i)
            items.push_back(strings.Get(i));
        return items;
    }
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> texts;
        for (const TDialogRequest& box : Boxes)
            if (box.Text == SaveQuestion)
                texts.push_back(box.Text);
        return texts;
    }
    bool Enabled(const char* name) const { return Window->Item(name)->isEnabled(); }
    std::vector<bool> ProjectItems() const
    {
        std::vector<bool> state;
        for (const char* name : {"SaveApplication1", "SaveApplicationAs1", "CloseApplication1", "Run3", "StepOver1",
                                 "TraceInto1", "ProgramReset1", "tbBuild", "tbRun"})
            state.push_back(Enabled(name));
        return state;
    }
    bool HasLine(const std::string& text) const
    {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    std::unique_ptr<TMosUnit> FormUnit;
    std::string InputAnswer;
    int BoxAnswer = mrOk;
    int WindowDialogResult = mrOk;
    std::string SaveAsPath;
    std::vector<std::string> SaveAsTitles;
    std::vector<std::string> Proposed; // the file each Save As dialog proposed
    std::vector<TFileDialogRequest> OpenRequests;
    TWindowAnswer Shown;
    bool ShownMenuChecks = false;
    int TreeFills = 0;
};

} // namespace

// New console application ---------------------------------------------------

TEST_F(TMainProjectTest, NewConsoleApplicationMakesItsUnitsSymbolAndRunPageAndFillsTheTreeOnce)
{
    EXPECT_EQ(ProjectItems(), (std::vector<bool>{false, false, false, false, false, false, false, false, false}));
    TMosApplication& project = NewConsole("Hello");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].IsInput);
    EXPECT_EQ(Boxes[0].Caption, "New Console Application");
    EXPECT_EQ(Boxes[0].Text, "Application Name");
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Hello Constants", "Hello"}));
    EXPECT_EQ(project.GetKind(), akConsoleApplication);
    const TSymbol* console = project.GetMainUnit()->GetSymbols()->FindByName("mainconsole");
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetCaption(), "Main Console");
    EXPECT_EQ(console->GetTypeName(), "vardaneBlackboxes.programControl.Console");
    EXPECT_EQ(console->GetTypeCode(), tcClass);
    EXPECT_EQ(console->GetScope(), scPublic);
    EXPECT_EQ(ValueText(console), "()");
    EXPECT_EQ(ActiveCaption(), "Hello.Run");
    EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Hello");
    // "R" follows Run.
    EXPECT_EQ(ProjectItems(), (std::vector<bool>{true, true, true, true, true, true, false, true, true}));
    for (const char* name : {"NewUnit1", "JavaClass1", "AddUnit2", "RemoveUnit2"})
        EXPECT_TRUE(Enabled(name)) << name;
    // A form can be added to any project.
    EXPECT_TRUE(Enabled("Form1"));
    EXPECT_EQ(TreeFills, 1);
    EXPECT_TRUE(project.GetNotify());
}

// A New command closes the open project only once the new one is certain:
// a Cancel or an empty name in its dialog leaves the project open, unasked.
TEST_F(TMainProjectTest, ANewProjectCancelledInItsDialogKeepsTheOpenProjectUnasked)
{
    const struct {
        const char* Command;
        int Answer;
        const char* Name;
    } cases[] = {
        {"NewConsoleApplication1", mrCancel, "Other"},
        {"NewConsoleApplication1", mrOk, ""},
        {"NewJavaApplet1", mrCancel, "Other"},
        {"NewJavaApplet1", mrOk, ""},
        {"NewApplication1", mrCancel, "Other"},
        {"NewApplication1", mrOk, ""},
    };
    for (const bool modified : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Command) + " " + std::to_string(c.Answer) + " '" + c.Name + "' " +
                         (modified ? "modified" : "unmodified"));
            TMosApplication& old = NewConsole("Old");
            old.GetFlags().Assign(apModified, modified);
            ModalAnswer = [&c](QWidget& form) {
                if (auto* window = dynamic_cast<TfrmNewApplication*>(&form))
                    window->edApplicationName->setText(c.Name);
                if (auto* applet = dynamic_cast<TfrmNewApplet*>(&form))
                    applet->edAppletName->setText(c.Name);
                return c.Answer;
            };
            Boxes.clear();
            BoxAnswer = c.Answer;
            InputAnswer = c.Name;
            Window->Item(c.Command)->trigger();
            ModalAnswer = {};
            BoxAnswer = mrOk;
            EXPECT_EQ(Project(), &old);
            EXPECT_EQ(Project()->GetTitle(), "Old");
            EXPECT_EQ(Project()->IsModified(), modified);
            EXPECT_TRUE(Questions().empty());
            EXPECT_EQ(Window->windowTitle(), "Korvex: Old");
            old.GetFlags().Reset(apModified);
        }
    }
}

// A new project confirmed in its dialog asks about the modified one; Cancel
// there keeps it.
TEST_F(TMainProjectTest, CancelOnTheSaveQuestionAfterANewProjectsDialogKeepsTheOpenProject)
{
    TMosApplication& old = NewConsole("Old");
    old.GetFlags().Set(apModified);
    ModalAnswer = [](QWidget& form) {
        auto& applet = dynamic_cast<TfrmNewApplet&>(form);
        applet.edAppletName->setText("Other");
        return int(mrOk);
    };
    BoxAnswer = mrCancel;
    Window->Item("NewJavaApplet1")->trigger();
    ModalAnswer = {};
    BoxAnswer = mrOk;
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Project(), &old);
    EXPECT_TRUE(Project()->IsModified());
    old.GetFlags().Reset(apModified);
}

// New window application ----------------------------------------------------

TEST_F(TMainProjectTest, NewWindowApplicationBuildsItsFormUnitMainFormAndRunChart)
{
    ASSERT_TRUE(IsPiecePresent(TIdePiece::ChartControl));
    ASSERT_TRUE(Enabled("NewApplication1"));
    RegisterFormClass();
    AnswerWindowDialog({});
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Demo Constants", "Demo", "FrmDemo"}));
    TMosUnit* main = Project()->GetMainUnit();
    const TSymbol* mainForm = main->GetSymbols()->FindByName("MainForm");
    ASSERT_NE(mainForm, nullptr);
    EXPECT_EQ(mainForm->GetCaption(), "Main Form");
    EXPECT_EQ(mainForm->GetTypeName(), "FrmDemo");
    EXPECT_EQ(mainForm->GetScope(), scPublic);
    EXPECT_FALSE(mainForm->IsWritable());
    EXPECT_EQ(ValueText(mainForm), "(\"Demo\",380,240,0)");
    TMosProcedure* run = main->GetProcedures().front();
    EXPECT_EQ(ChartTexts(run),
              (std::vector<std::string>{"Start", "Main Form.Initialize()", "Main Form.Show()", "End"}));
    VDFlowNodeModel* initialize = run->GetPeer()->GetChartModel()->GetFirstNode()->GetNext();
    TMosUnit* form = Project()->FindUnit("FrmDemo");
    EXPECT_EQ(initialize->ByteCode, "#" + std::to_string(mainForm->GetId()) + "$" +
                                        std::to_string(form->GetProcedures().back()->GetId()) + "()");
    EXPECT_EQ(initialize->Kind, veMethodCall);
    EXPECT_EQ(ActiveCaption(), "FrmDemo.Initialize");
    EXPECT_TRUE(HasLine("Form creation error: The window designer is not installed."));
    EXPECT_EQ(TreeFills, 1);
    EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Demo");
}

TEST_F(TMainProjectTest, UserDefinedPositionWritesTopAndLeftFirst)
{
    RegisterFormClass();
    AnswerWindowDialog({"Demo", "Demo", 5, 30, 40, 500, 300});
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(ValueText(Project()->GetMainUnit()->GetSymbols()->FindByName("MainForm")),
              "(\"Demo\",30,40,500,300)");
}

TEST_F(TMainProjectTest, WithoutTheFormClassNoFormIsMadeAndTheRunChartStaysEmpty)
{
    AnswerWindowDialog({});
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Demo Constants", "Demo"}));
    EXPECT_EQ(ChartTexts(Project()->GetMainUnit()->GetProcedures().front()),
              (std::vector<std::string>{"Start", "End"}));
    EXPECT_TRUE(HasLine("The form unit FrmDemo was not created: the class " + std::string(FormClass) +
                        " is not in the class registry."));
    EXPECT_EQ(ActiveCaption(), "Demo.Run");
}

TEST_F(TMainProjectTest, CancelledWindowDialogCreatesNothing)
{
    WindowDialogResult = mrCancel;
    AnswerWindowDialog({});
    Window->Item("NewApplication1")->trigger();
    EXPECT_EQ(Project(), nullptr);
}

// Names no project can be saved under ---------------------------------------

namespace {

// A name whose files could not be written in the project folder, or only
// hidden, cut or elsewhere, and what its refusal says.
struct TUnsavableName {
    std::string Name;
    std::string Said;
};

// A text as a project file stores it: its length with the NUL, the bytes,
// the NUL.
std::string Stored(const std::string& text)
{
    const auto n = static_cast<std::uint32_t>(text.size() + 1);
    return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                       static_cast<char>(n >> 24)} +
           text + '\0';
}

std::vector<TUnsavableName> UnsavableNames()
{
    return {
        {"Bad/Name", "it holds \"/\""},
        {"../Up", "it holds \"/\""},
        {"/tmp/Absolute", "it holds \"/\""},
        {"Up..", "it holds \"..\""},
        {"C:Demo", "it holds \":\""},
        {".", "\".\" would hide its files"},
        {std::string(250, 'n'), "it is too long (250 characters); the longest is 200 characters"},
        {std::string(201, 'n'), "it is too long (201 characters); the longest is 200 characters"},
        {std::string("De\0mo", 5), "it holds a control character"},
        {"De\x07mo", "it holds a control character"},
        {"Demo\x7Fx", "it holds a control character"},
    };
}

// Every entry of a folder and its sub-folders.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> entries;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        entries.push_back(entry.path().string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

class TProjectNameTest : public TMainProjectTest {
protected:
    // What the dialog of a new project of that kind did with the name typed
    // and OK: whether it stayed open, then Cancel.
    bool TypeIntoTheDialog(const char* command, const std::string& name, const std::string& then = {})
    {
        bool stayedOpen = false;
        ModalAnswer = [&](QWidget& form) {
            if (auto* dialog = dynamic_cast<TfrmNewApplication*>(&form)) {
                dialog->edApplicationName->setText(ToQString(name));
                dialog->BitBtn1->click();
                stayedOpen = dialog->result() == 0;
                dialog->edApplicationName->setText(ToQString(then));
                (then.empty() ? dialog->BitBtn2 : dialog->BitBtn1)->click();
                return dialog->result();
            }
            auto& applet = dynamic_cast<TfrmNewApplet&>(form);
            applet.edAppletName->setText(ToQString(name));
            applet.OkBtn->click();
            stayedOpen = applet.result() == 0;
            applet.edAppletName->setText(ToQString(then));
            (then.empty() ? applet.CancelBtn : applet.OkBtn)->click();
            return applet.result();
        };
        std::vector<std::string> asked; // the console's name box, each time
        SetDialogAnswerer([&](TDialogRequest& request) {
            Boxes.push_back(request);
            if (!request.IsInput)
                return int(mrOk);
            asked.push_back(request.Value);
            request.Value = asked.size() == 1 ? name : then;
            return int(asked.size() == 1 || !then.empty() ? mrOk : mrCancel);
        });
        Window->Item(command)->trigger();
        ModalAnswer = {};
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return int(mrOk);
        });
        if (std::string(command) == "NewConsoleApplication1") {
            // Asked again with the refused name to mend.
            stayedOpen = asked.size() == 2 && asked[1] == name;
        }
        return stayedOpen;
    }
};

TEST_F(TProjectNameTest, ANameNoProjectCanBeSavedUnderIsRefusedInItsDialogAndNothingIsMade)
{
    RegisterFormClass();
    const std::vector<std::string> before = FolderEntries(Path(""));
    const std::string cwd = fs::current_path().string();
    const std::vector<std::string> cwdBefore = FolderEntries(cwd);
    const struct {
        const char* Command;
        const char* Kind;
    } dialogs[] = {
        {"NewApplication1", "application"},
        {"NewConsoleApplication1", "application"},
        {"NewJavaApplet1", "applet"},
    };
    for (const auto& dialog : dialogs) {
        for (const TUnsavableName& bad : UnsavableNames()) {
            SCOPED_TRACE(std::string(dialog.Command) + " '" + bad.Name.substr(0, 20) + "'");
            Boxes.clear();
            EXPECT_TRUE(TypeIntoTheDialog(dialog.Command, bad.Name)) << "the dialog stays open for another name";
            std::vector<TDialogRequest> errors;
            std::copy_if(Boxes.begin(), Boxes.end(), std::back_inserter(errors),
                         [](const TDialogRequest& box) { return !box.IsInput; });
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].Type, mtError);
            EXPECT_EQ(errors[0].Text.rfind("The " + std::string(dialog.Kind) + " name \"", 0), 0u) << errors[0].Text;
            EXPECT_NE(errors[0].Text.find(" cannot be used: " + bad.Said + "."), std::string::npos) << errors[0].Text;
            EXPECT_EQ(Project(), nullptr);
        }
    }
    EXPECT_EQ(FolderEntries(Path("")), before);
    EXPECT_EQ(FolderEntries(cwd), cwdBefore);
}

// A program's class and files are named after it: a name Java cannot take
// as a class's, or one with a letter beyond ASCII, is refused where it is
// typed, saying why; an applet with no name too.
TEST_F(TProjectNameTest, ANameJavaCannotTakeIsRefusedInItsDialogSayingWhy)
{
    RegisterFormClass();
    const struct {
        const char* Command;
        const char* Kind;
        std::string Name; // Latin-1, as typed
        std::string Said;
    } cases[] = {
        {"NewJavaApplet1", "applet", "class", "it is a Java word"},
        {"NewJavaApplet1", "applet", "null", "it is a Java word"},
        {"NewJavaApplet1", "applet", "1abc", "a Java name cannot begin with a digit"},
        {"NewJavaApplet1", "applet", "", "a name is needed"},
        {"NewJavaApplet1", "applet", "My.Applet", "it holds \".\", which a Java name cannot hold"},
        {"NewJavaApplet1", "applet", "Gr\xF6\xDF" "e",
         "it holds \"\xF6\", a letter beyond ASCII, which the names of the program's class files cannot hold"},
        {"NewApplication1", "application", "class", "it is a Java word"},
        {"NewApplication1", "application", "9Lives", "a Java name cannot begin with a digit"},
        {"NewConsoleApplication1", "application", "null", "it is a Java word"},
        {"NewConsoleApplication1", "application", "Gr\xF6\xDF" "e",
         "it holds \"\xF6\", a letter beyond ASCII, which the names of the program's class files cannot hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + " '" + c.Name + "'");
        Boxes.clear();
        EXPECT_TRUE(TypeIntoTheDialog(c.Command, c.Name)) << "the dialog stays open for another name";
        std::vector<TDialogRequest> errors;
        std::copy_if(Boxes.begin(), Boxes.end(), std::back_inserter(errors),
                     [](const TDialogRequest& box) { return !box.IsInput; });
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].Type, mtError);
        EXPECT_EQ(errors[0].Text, "The " + std::string(c.Kind) + " name \"" + c.Name + "\" cannot be used: " + c.Said +
                                      (c.Name.empty() ? ". Its files are named after it in the project folder."
                                                      : ". Its Java class is named after it."));
        EXPECT_EQ(Project(), nullptr);
    }
    // A blank becomes '_' in the class's name: taken.
    EXPECT_TRUE(TypeIntoTheDialog("NewJavaApplet1", "class", "My Applet"));
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetTitle(), "My Applet");
}

TEST_F(TProjectNameTest, AGoodNameTypedAfterARefusedOneMakesTheProject)
{
    RegisterFormClass();
    for (const char* command : {"NewApplication1", "NewConsoleApplication1", "NewJavaApplet1"}) {
        SCOPED_TRACE(command);
        Boxes.clear();
        EXPECT_TRUE(TypeIntoTheDialog(command, "Bad/Name", "Good"));
        ASSERT_NE(Project(), nullptr);
        EXPECT_EQ(Project()->GetTitle(), "Good");
        EXPECT_EQ(Project()->GetMainUnit()->GetName(), "Good");
        // The longest name is taken, and its project is saved.
        const std::string longest(MaxUnitNameLength, 'L');
        Project()->GetFlags().Reset(apModified);
        EXPECT_TRUE(TypeIntoTheDialog(command, "..", longest));
        ASSERT_NE(Project(), nullptr);
        EXPECT_EQ(Project()->GetTitle(), longest);
        fs::remove_all(Path("work"));
        fs::create_directories(Path("work"));
        SaveAsPath = Path("work/" + longest + ".mpj");
        AnswerFilesOnly();
        Window->Item("SaveApplication1")->trigger();
        EXPECT_FALSE(Project()->IsModified());
        EXPECT_TRUE(fs::exists(Path("work/" + longest + " Constants.kxc")));
        Project()->GetFlags().Reset(apModified);
    }
}

// Application Properties shows the project's own name, which it does not
// change: a loaded project's name is not refused there.
TEST_F(TProjectNameTest, PropertiesDoNotRefuseTheProjectsOwnName)
{
    ModalAnswer = [](QWidget& form) {
        auto& applet = dynamic_cast<TfrmNewApplet&>(form);
        applet.edAppletName->setText("Bouncer");
        return static_cast<int>(mrOk);
    };
    Window->Item("NewJavaApplet1")->trigger();
    ASSERT_NE(Project(), nullptr);
    Project()->SetTitle(std::string(230, 'p')); // as a stored project may hold
    Boxes.clear();
    ModalAnswer = [](QWidget& form) {
        auto& applet = dynamic_cast<TfrmNewApplet&>(form);
        applet.edWidth->SetValue(123);
        applet.OkBtn->click();
        return applet.result();
    };
    Window->Item("ApplicationProperties1")->trigger();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Project()->GetAppletWidth(), 123);
}

// New applet ----------------------------------------------------------------

TEST_F(TMainProjectTest, NewAppletStoresItsSizeAndMakesItsMainUnitCurrentWithoutAPage)
{
    ModalAnswer = [](QWidget&) { return static_cast<int>(mrOk); }; // no name
    Window->Item("NewJavaApplet1")->trigger();
    EXPECT_EQ(Project(), nullptr);
    ModalAnswer = [](QWidget& form) {
        auto& dialog = dynamic_cast<TfrmNewApplet&>(form);
        dialog.edAppletName->setText("Bouncer");
        dialog.edWidth->SetValue(300);
        dialog.edHeight->SetValue(200);
        return static_cast<int>(mrOk);
    };
    Window->Item("NewJavaApplet1")->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetKind(), akApplet);
    EXPECT_EQ(Project()->GetAppletWidth(), 300);
    EXPECT_EQ(Project()->GetAppletHeight(), 200);
    ASSERT_NE(Project()->GetMainUnit(), nullptr);
    EXPECT_EQ(GetCurrentUnit(), Project()->GetMainUnit());
    EXPECT_EQ(Window->tabFlowViewer->count(), 0);
}

// Saving, loading, recent files and the backup ------------------------------

TEST_F(TMainProjectTest, SaveAsksForAPathOnceAndPutsItFirstInTheRecentList)
{
    const std::string path = SavedConsole("Hello");
    EXPECT_EQ(SaveAsTitles, std::vector<std::string>{"Save Current Application As"});
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(Path("work/Hello.kxc")));
    EXPECT_EQ(Project()->GetProjectPath(), path);
    EXPECT_EQ(Recent().front(), path);
    EXPECT_TRUE(Enabled("RecentFiles1"));

    // With a path, no dialog; the path moves back to the top.
    Window->AddRecentProject(Path("other.mpj"));
    Project()->GetFlags().Set(apModified);
    Window->Item("ToolButton3")->trigger();
    EXPECT_EQ(SaveAsTitles.size(), 1u);
    EXPECT_FALSE(Project()->IsModified());
    EXPECT_EQ(Recent(), (std::vector<std::string>{path, Path("other.mpj")}));

    // A copy goes to a folder of its own: beside the project it would
    // share its unit files.
    fs::create_directories(Path("copy"));
    SaveAsPath = Path("copy/Copy.mpj");
    Window->Item("SaveApplicationAs1")->trigger();
    EXPECT_TRUE(fs::exists(SaveAsPath));
    EXPECT_EQ(Recent().front(), SaveAsPath);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A new project saved where the user types a path through a folder that is
// not there yet: the Save As dialog offers to create it and the project is
// saved there; refused, the dialog stays open and nothing is made.
TEST_F(TMainProjectTest, SaveAsIntoATypedNewFolderCreatesItWhenTheUserAgrees)
{
    struct TCase {
        const char* Name;
        int Answer;
        bool Saved;
    };
    const TCase cases[] = {{"Yes", mrYes, true}, {"No", mrNo, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string folder = Path(std::string("work/MyJava") + c.Name + "/Loops");
        const std::string typed = folder + "/Loops.mpj";
        NewConsole("Loops");
        bool stayedOpen = false;
        ModalAnswer = [&](QWidget& form) {
            auto* dialog = dynamic_cast<QFileDialog*>(&form);
            auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>("buttonBox") : nullptr;
            if (!name || !buttons)
                return static_cast<int>(mrCancel);
            name->setText(ToQString(typed));
            buttons->button(QDialogButtonBox::Save)->click();
            stayedOpen = dialog->result() != QDialog::Accepted;
            return stayedOpen ? static_cast<int>(mrCancel) : dialog->result();
        };
        Boxes.clear();
        BoxAnswer = c.Answer;
        Window->Item("SaveApplication1")->trigger();
        Settle();
        BoxAnswer = mrOk;
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes[0].Type, mtConfirmation);
        EXPECT_EQ(Boxes[0].Text, "The folder " + folder + " does not exist. Create it?");
        EXPECT_EQ(Boxes.size(), 1u) << Boxes.back().Text;
        EXPECT_EQ(stayedOpen, !c.Saved);
        EXPECT_EQ(fs::exists(typed), c.Saved);
        EXPECT_EQ(fs::exists(folder + "/Loops.kxc"), c.Saved);
        EXPECT_EQ(Project()->GetProjectPath(), c.Saved ? typed : "");
        EXPECT_EQ(fs::exists(folder), c.Saved);
        BoxAnswer = mrNo;
        ASSERT_TRUE(Window->CloseProject());
        BoxAnswer = mrOk;
    }
}

// A first save into a place that cannot hold the project says why and
// leaves the project unsaved, so that the next Save asks for a place again.
TEST_F(TMainProjectTest, AFailedFirstSaveNamesTheCauseAndTheNextSaveAsksAgain)
{
    struct TCase {
        const char* Name;
        std::string Chosen;
        std::string Error;
    };
    std::ofstream(Path("work/plain")) << "a file, not a folder";
    const std::vector<TCase> cases = {
        {"missing folder", Path("work/missing/Hello.mpj"),
         "The project cannot be saved: the folder " + Path("work/missing") + " does not exist."},
        {"file for a folder", Path("work/plain/Hello.mpj"),
         "The project cannot be saved: " + Path("work/plain") + " is not a folder."},
    };
    // The dialog takes a name only in a folder that is there: the folder is
    // there while the user types it.
    const auto answerTyped = [this](QWidget& form) {
        const fs::path folder = fs::path(SaveAsPath).parent_path();
        const fs::path aside = folder.string() + ".aside";
        const bool file = fs::is_regular_file(folder);
        if (file)
            fs::rename(folder, aside);
        const bool made = !fs::exists(folder) && fs::create_directories(folder);
        const int answer = FileAnswer(form);
        if (made)
            fs::remove_all(folder);
        if (file)
            fs::rename(aside, folder);
        return answer;
    };
    for (const TCase& c : cases) {
        NewConsole("Hello");
        Project()->GetFlags().Set(apModified);
        ModalAnswer = answerTyped;
        SaveAsTitles.clear();
        Boxes.clear();
        SaveAsPath = c.Chosen;
        Window->Item("SaveApplication1")->trigger();
        Settle();
        ASSERT_EQ(Boxes.size(), 1u) << c.Name;
        EXPECT_EQ(Boxes[0].Type, mtError) << c.Name;
        EXPECT_EQ(Boxes[0].Text, c.Error) << c.Name;
        EXPECT_EQ(Project()->GetProjectPath(), "") << c.Name;
        EXPECT_TRUE(Project()->IsModified()) << c.Name;

        SaveAsPath = Path("work/Hello.mpj");
        Window->Item("SaveApplication1")->trigger();
        EXPECT_EQ(SaveAsTitles.size(), 2u) << c.Name << ": the second Save asks again";
        EXPECT_EQ(Project()->GetProjectPath(), SaveAsPath) << c.Name;
        EXPECT_TRUE(fs::exists(SaveAsPath)) << c.Name;
        EXPECT_EQ(Boxes.size(), 1u) << c.Name;
        // The next case's new Hello is another project.
        RemoveProjectFiles(Path("work"));
        BoxAnswer = mrNo;
        ASSERT_TRUE(Window->CloseProject());
        BoxAnswer = mrOk;
    }
}

// A title with letters beyond ASCII (a project made before such names were
// refused carries one) is proposed whole in the file system's own encoding:
// the folder Save As makes and proposes is named as the user reads it, and
// none of other bytes is made.
TEST_F(TMainProjectTest, SaveAsProposesTheTitlesFolderInTheFileSystemsEncoding)
{
    NewConsole("Hello");
    Project()->SetTitle("Gr\xF6\xDF" "e");
    std::string proposed;
    bool folderThere = false;
    ModalAnswer = [&](QWidget& form) {
        if (auto* dialog = dynamic_cast<QFileDialog*>(&form)) {
            proposed = PathFromQString(dialog->selectedFiles().value(0));
            folderThere = fs::is_directory(fs::path(proposed).parent_path());
        }
        return int(mrCancel);
    };
    Window->Item("SaveApplicationAs1")->trigger();
    const std::string inPath = "Gr\xC3\xB6\xC3\x9F" "e";
    EXPECT_EQ(fs::path(proposed).filename().string(), inPath + ".mpj");
    EXPECT_EQ(fs::path(proposed).parent_path().filename().string(), inPath);
    EXPECT_TRUE(folderThere) << proposed;
    EXPECT_FALSE(fs::exists(fs::path(proposed).parent_path())) << "gone with the cancelled dialog";
    EXPECT_EQ(Project()->GetProjectPath(), "");
}

// Save As to a folder that is not there keeps the project where it was.
TEST_F(TMainProjectTest, AFailedSaveAsKeepsTheProjectsPlace)
{
    const std::string path = SavedConsole("Hello");
    SaveAsPath = Path("work/gone/Copy.mpj");
    Boxes.clear();
    Window->Item("SaveApplicationAs1")->trigger();
    Settle();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("does not exist"), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(Project()->GetProjectPath(), path);
    Project()->GetFlags().Set(apModified);
    Window->Item("SaveApplication1")->trigger();
    EXPECT_EQ(Boxes.size(), 1u) << "Save writes to the old place without a dialog";
    EXPECT_FALSE(Project()->IsModified());
}

namespace {

// The files directly in folder and their bytes ("?" for anything else).
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        state[entry.path().filename().string()] =
            entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "?";
    }
    return state;
}

} // namespace

// A unit whose name is too long for a file: Save says so and refuses before
// it writes anything; every file of the project stays as it was.
TEST_F(TMainProjectTest, SaveRefusesANameTooLongForAFileBeforeAnyFileIsReplaced)
{
    const std::string path = SavedConsole("Hello");
    const auto files = [folder = fs::path(path).parent_path().string()] { return FilesIn(folder); };
    const std::map<std::string, std::string> before = files();
    const std::string name(252, 'U');
    Project()->CreateUnit(name, true);
    for (TMosUnit* unit : Project()->GetUnits())
        unit->SetDescription("the next generation");
    Boxes.clear();
    Window->Item("SaveApplication1")->trigger();
    Settle();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtError);
    EXPECT_NE(Boxes[0].Text.find("\"" + name + ".kxc\" is too long for a file name"), std::string::npos)
        << Boxes[0].Text;
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(Project()->IsModified());
}

// Save on a small disk filled but for a few levels of room: each save is
// written, or refused in one box that says there is no room to save the
// project, naming the project file (never a file it could not make or
// write, nor a Java exception), with every file as it was.
TEST_F(TMainProjectTest, SaveOnANearlyFullDiskSaysThereIsNoRoomForTheProject)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    const std::string disk = Path("small");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::unique_ptr<const char, void (*)(const char*)> unmount(disk.c_str(), [](const char* at) {
        if (::umount2(at, 0) != 0)
            ::umount2(at, MNT_DETACH);
    });
    fs::create_directories(disk + "/project");
    SaveAsPath = disk + "/project/Greeter.mpj";
    NewConsole("Greeter");
    for (int i = 0; i < 6; ++i)
        Project()->CreateUnit("Unit" + std::to_string(i), true);
    AnswerFilesOnly();
    Window->Item("SaveApplication1")->trigger();
    Settle();
    ASSERT_FALSE(Project()->IsModified());
    int saved = 0, refused = 0;
    for (const off_t room : {0, 4096, 12288, 24576, 40960, 65536, 98304, 163840, 262144, 524288}) {
        SCOPED_TRACE("room " + std::to_string(room));
        ASSERT_NO_FATAL_FAILURE(FillLeavingRoom(disk + "/filler", room));
        const std::map<std::string, std::string> before = FilesIn(disk + "/project");
        for (TMosUnit* unit : Project()->GetUnits())
            unit->SetDescription(std::string(6000, static_cast<char>('a' + saved + refused)));
        Project()->GetFlags().Set(apModified);
        Boxes.clear();
        Window->Item("SaveApplication1")->trigger();
        Settle();
        fs::remove(disk + "/filler");
        if (Boxes.empty()) {
            ++saved;
            EXPECT_FALSE(Project()->IsModified());
            continue;
        }
        ++refused;
        ASSERT_EQ(Boxes.size(), 1u);
        const std::string& said = Boxes[0].Text;
        EXPECT_EQ(said.rfind("There is no room on the disk to save \"" + SaveAsPath + "\".", 0), 0u) << said;
        for (const char* unsaid : {"Cannot create", "Stream write error", "java.", ".korvex-save-"})
            EXPECT_EQ(said.find(unsaid), std::string::npos) << unsaid << ": " << said;
        EXPECT_EQ(FilesIn(disk + "/project"), before);
        EXPECT_TRUE(Project()->IsModified());
    }
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}

// A save cut short leaves its folder and journal as a kill leaves them: the
// next open through the window removes what that save made and says so in
// Messages, counting the save's own files (never naming a path in its
// folder); the user's files named like temporaries stay, byte for byte,
// through the open and the next save.
TEST_F(TMainProjectTest, AnOpenRemovesWhatASaveCutShortMadeNamingItAndKeepsTheUsersFiles)
{
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    const std::string work = Path("work/");
    const std::vector<std::string> users = {"Hello.mpj.tmp99999", "Hello.kxc.tmp4000000",
                                            "Hello.mpj.tmp99999.0123456789abcdef",
                                            "Hello Constants.kxc.tmp99999.0123456789ABCDEF",
                                            "Hello.mpj.journal.tmp99999", "Hello.res.tmp1.0000000000000000"};
    for (const std::string& name : users)
        WriteText(work + name, "the user's " + name);
    const auto expectUsersFiles = [&](const char* when) {
        for (const std::string& name : users)
            EXPECT_EQ(FileText(work + name), "the user's " + name) << name << " " << when;
    };
    std::string staged;
    {
        TSaveStage stage(path, {work + "Hello.kxc"});
        staged = stage.PathFor(work + "Hello.kxc");
        TSaveStage::WriteNewFile(staged, "half a save", staged);
        fs::copy_file(path + ".journal", Path("kept.journal"));
        fs::copy(fs::path(staged).parent_path(), Path("kept.stage"), fs::copy_options::recursive);
    } // the stage cleans up after itself; a kill would not have
    fs::copy_file(Path("kept.journal"), path + ".journal");
    fs::copy(Path("kept.stage"), fs::path(staged).parent_path(), fs::copy_options::recursive);

    Window->StatusTabs->setCurrentWidget(Window->PalleteTab);
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    const std::vector<std::string> lines = Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("That save's own files were not kept: its ") != std::string::npos;
    })) << "Messages do not say what was removed";
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(staged) != std::string::npos; }))
        << "Messages name " << staged;
    EXPECT_EQ(Window->StatusTabs->currentWidget(), Window->DebugInfo) << "the note is not in front";
    EXPECT_FALSE(fs::exists(fs::path(staged).parent_path()));
    EXPECT_FALSE(fs::exists(path + ".journal"));
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Hello Constants", "Hello"}));
    expectUsersFiles("after the open");

    Project()->GetMainUnit()->SetDescription("changed");
    Project()->GetFlags().Set(apModified);
    Window->Item("ToolButton3")->trigger();
    EXPECT_FALSE(Project()->IsModified());
    expectUsersFiles("after the save");
    for (const auto& entry : fs::directory_iterator(work))
        EXPECT_EQ(entry.path().filename().string().rfind(".korvex-save-", 0), std::string::npos) << entry.path();
}

// Another process holds the project's lock, as a save does: a save through
// the window is refused saying that another Korvex is saving the project and
// writes nothing; an open is refused alike and the open project stays. Once
// that process is gone, the save goes through.
TEST_F(TMainProjectTest, ASaveOrAnOpenWhileAnotherKorvexSavesTheProjectIsRefusedSayingSo)
{
    const TLockPatience patience(std::chrono::milliseconds(300));
    const std::string path = SavedConsole("Hello");
    const auto files = [folder = fs::path(path).parent_path().string()] { return FilesIn(folder); };
    const std::string lock = TProjectLock::PathFor(path);
    ASSERT_TRUE(fs::is_regular_file(lock));
    const pid_t holder = HoldLockInAChild(lock, F_WRLCK, 0); // as a save takes it
    ASSERT_GT(holder, 0);
    TChildProcess holding(holder);

    TMosApplication* open = Project();
    Project()->GetMainUnit()->SetDescription("changed");
    Project()->GetFlags().Set(apModified);
    const std::map<std::string, std::string> before = files();
    Boxes.clear();
    Window->Item("SaveApplication1")->trigger();
    Settle();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find(SProjectBusy), std::string::npos) << Boxes[0].Text;
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_EQ(files(), before);
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    Settle();
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_NE(Boxes[1].Text.find(SProjectBusy), std::string::npos) << Boxes[1].Text;
    EXPECT_EQ(Project(), open);
    EXPECT_EQ(files(), before);

    holding.End();
    Window->Item("SaveApplication1")->trigger();
    Settle();
    EXPECT_EQ(Boxes.size(), 2u);
    EXPECT_FALSE(Project()->IsModified());
}

// Another Korvex, a process of its own, saved the project this window holds
// changed; this window's save then wrote nothing (Cancel on the question
// about the other's files, or a refusal): its changes are on no disk, and
// closing the project, opening another or exiting asks first, each time.
TEST_F(TMainProjectTest, ChangesThatNoSaveWroteAreAskedAboutBeforeTheyGo)
{
    enum class TFailure { CancelOnTheOthersFiles, Refused };
    enum class TLeave { Close, Open, Exit };
    struct TCase {
        const char* Name;
        TFailure Failure;
        TLeave Leave;
    };
    const TCase cases[] = {
        {"cancel, close", TFailure::CancelOnTheOthersFiles, TLeave::Close},
        {"cancel, open", TFailure::CancelOnTheOthersFiles, TLeave::Open},
        {"cancel, exit", TFailure::CancelOnTheOthersFiles, TLeave::Exit},
        {"refused, close", TFailure::Refused, TLeave::Close},
    };
    Window->show();
    const std::string other = SavedConsole("Other");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = SavedInFolderOfItsOwn();
        ASSERT_EQ(Project()->GetProjectPath(), path);
        // This window's edit.
        Project()->GetMainUnit()->SetDescription("window A");
        Project()->GetFlags().Set(apModified);
        // The other window's save, in its own process.
        if (c.Failure == TFailure::CancelOnTheOthersFiles) {
            ASSERT_TRUE(SavedByAnotherProcess(path));
        }
        // The refusal: another Korvex is saving the project.
        const TLockPatience patience(std::chrono::milliseconds(300));
        TChildProcess holding(c.Failure == TFailure::Refused ? HoldLockInAChild(TProjectLock::PathFor(path), F_WRLCK, 0)
                                                              : -1);
        Boxes.clear();
        BoxAnswer = mrCancel;
        Window->Item("SaveApplication1")->trigger();
        Settle();
        holding.End();
        ASSERT_EQ(Boxes.size(), 1u) << "the question about the other's files, or the refusal";
        Boxes.clear();
        switch (c.Leave) {
        case TLeave::Close:
            EXPECT_FALSE(Window->CloseProject());
            break;
        case TLeave::Open:
            AnswerOpenDialog(other);
            Window->Item("LoadApplication1")->trigger();
            Settle();
            break;
        case TLeave::Exit:
            Window->Item("Exit1")->trigger();
            Settle();
            EXPECT_TRUE(Window->isVisible());
            break;
        }
        EXPECT_EQ(Questions().size(), 1u) << "asked before the changes go";
        ASSERT_NE(Project(), nullptr);
        EXPECT_EQ(Project()->GetProjectPath(), path) << "the changed project stays";
        EXPECT_EQ(Project()->GetMainUnit()->GetDescription(), "window A");
        // Asked again while nothing is written.
        Boxes.clear();
        EXPECT_FALSE(Window->CloseProject());
        EXPECT_EQ(Questions().size(), 1u);
        BoxAnswer = mrNo;
        EXPECT_TRUE(Window->CloseProject());
        BoxAnswer = mrOk;
    }
}

// The message boxes shown while it lives are the real ones, each answered
// in turn as a user answers it: a click on its button, or Escape
// (QMessageBox::NoButton); one more than expected is closed unanswered,
// so that the test fails instead of waiting. The texts shown are kept.
class TRealBoxAnswers {
public:
    explicit TRealBoxAnswers(std::vector<QMessageBox::StandardButton> answers) : Answers(std::move(answers))
    {
        SetDialogAnswerer({});
        QObject::connect(&Looks, &QTimer::timeout, [this] { Look(); });
        Looks.start(10);
    }
    TRealBoxAnswers(const TRealBoxAnswers&) = delete;
    TRealBoxAnswers& operator=(const TRealBoxAnswers&) = delete;

    std::vector<std::string> Texts;

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Texts.push_back(FromQString(box->text()));
        if (Texts.size() > Answers.size()) {
            box->reject();
            return;
        }
        const QMessageBox::StandardButton answer = Answers[Texts.size() - 1];
        if (answer == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    std::vector<QMessageBox::StandardButton> Answers;
    QTimer Looks;
};

// The reported case, through the real window: this window's edits (a chart
// element, a variable, a unit), another Korvex process saved the project
// meanwhile, and this window's Save wrote nothing: Cancel or Escape on the
// real question about the other's files, or the file refused (read-only,
// after Yes to the question or without one). Closing the project, File >
// Exit, closing the window and opening another project each ask first,
// and the edit is still there.
TEST_F(TMainProjectTest, RealEditsThatNoSaveWroteAreAskedAboutBeforeTheyGo)
{
    enum class TEdit { ChartElement, Variable, Unit };
    enum class TOutcome { Cancel, Escape, YesThenReadOnly, ReadOnly };
    enum class TLeave { CloseProject, Exit, CloseWindow, Open };
    const std::pair<TEdit, const char*> edits[] = {
        {TEdit::ChartElement, "chart element"}, {TEdit::Variable, "variable"}, {TEdit::Unit, "unit"}};
    const std::pair<TOutcome, const char*> outcomes[] = {{TOutcome::Cancel, "Cancel"},
                                                         {TOutcome::Escape, "Escape"},
                                                         {TOutcome::YesThenReadOnly, "Yes, then read-only"},
                                                         {TOutcome::ReadOnly, "read-only"}};
    const std::pair<TLeave, const char*> leaves[] = {{TLeave::CloseProject, "Close Project"},
                                                     {TLeave::Exit, "File > Exit"},
                                                     {TLeave::CloseWindow, "window closed"},
                                                     {TLeave::Open, "another project opened"}};
    Window->show();
    const std::string other = SavedConsole("Other");
    ASSERT_TRUE(Window->CloseProject());
    const auto edit = [this](TEdit kind) {
        TMosProcedure* run = Project()->GetMainUnit()->GetProcedures().front();
        switch (kind) {
        case TEdit::ChartElement: {
            Window->OpenProcedurePage(run);
            VDFlowChart* chart = Window->GetCurrentChart();
            ASSERT_NE(chart, nullptr);
            chart->setSelected(chart->GetChartEndNode());
            ASSERT_NE(chart->InsertRepeat("added here", "1<5", veDecision, 0), nullptr);
            break;
        }
        case TEdit::Variable: {
            Window->OpenProcedurePage(run);
            Window->Item("VariableManager1")->trigger();
            TfrmVariables* manager = VariablesWindow();
            ASSERT_NE(manager, nullptr);
            manager->PageView->setCurrentIndex(vpCommon);
            manager->tvTypes->SetSelected(FindTreeNodeByPath(&manager->tvTypes->Items(), "Integer"));
            ModalAnswer = [](QWidget& shown) {
                auto& dialog = dynamic_cast<TfrmAddNative&>(shown);
                dialog.edName->setText("Added Here");
                dialog.BitBtn1Click();
                return dialog.result();
            };
            manager->AddBtn->click();
            ModalAnswer = {};
            manager->hide();
            break;
        }
        case TEdit::Unit:
            AnswerUnitName("AddedHere");
            Window->Item("NewUnit1")->trigger();
            ModalAnswer = {};
            break;
        }
    };
    const auto editKept = [this](TEdit kind) {
        if (!Project())
            return false;
        TMosProcedure* run = Project()->GetMainUnit()->GetProcedures().front();
        switch (kind) {
        case TEdit::ChartElement: {
            const std::vector<std::string> texts = ChartTexts(run);
            return std::find(texts.begin(), texts.end(), "added here") != texts.end();
        }
        case TEdit::Variable:
            return run->GetLocals()->FindByName(CaptionToIdentifier("Added Here")) ||
                   Project()->GetMainUnit()->GetSymbols()->FindByName(CaptionToIdentifier("Added Here"));
        case TEdit::Unit:
            return Project()->FindUnit("AddedHere") != nullptr;
        }
        return false;
    };
    for (const auto& [kind, editName] : edits)
        for (const auto& [outcome, outcomeName] : outcomes)
            for (const auto& [leave, leaveName] : leaves) {
                SCOPED_TRACE(std::string(editName) + ", " + outcomeName + ", " + leaveName);
                const std::string path = SavedInFolderOfItsOwn();
                ASSERT_EQ(Project()->GetProjectPath(), path);
                ASSERT_FALSE(Project()->IsModified());
                ASSERT_NO_FATAL_FAILURE(edit(kind));
                ASSERT_TRUE(editKept(kind));
                if (outcome != TOutcome::ReadOnly) {
                    ASSERT_TRUE(SavedByAnotherProcess(path));
                }
                const std::string unitFile = Path("work/Hello/Hello.kxc");
                if (outcome == TOutcome::YesThenReadOnly || outcome == TOutcome::ReadOnly)
                    fs::permissions(unitFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                std::vector<QMessageBox::StandardButton> answers;
                switch (outcome) {
                case TOutcome::Cancel:
                    answers = {QMessageBox::Cancel};
                    break;
                case TOutcome::Escape:
                    answers = {QMessageBox::NoButton};
                    break;
                case TOutcome::YesThenReadOnly:
                    answers = {QMessageBox::Yes, QMessageBox::Ok};
                    break;
                case TOutcome::ReadOnly:
                    answers = {QMessageBox::Ok};
                    break;
                }
                std::vector<std::string> shown;
                {
                    TRealBoxAnswers real(answers);
                    Window->Item("SaveApplication1")->trigger();
                    Settle();
                    shown = real.Texts;
                }
                SetDialogAnswerer([this](TDialogRequest& request) {
                    Boxes.push_back(request);
                    if (request.IsInput)
                        request.Value = InputAnswer;
                    return BoxAnswer;
                });
                ASSERT_EQ(shown.size(), answers.size());
                if (outcome != TOutcome::ReadOnly) {
                    EXPECT_NE(shown.front().find("changed on disk"), std::string::npos) << shown.front();
                }
                if (outcome == TOutcome::YesThenReadOnly || outcome == TOutcome::ReadOnly) {
                    EXPECT_NE(shown.back().find(unitFile), std::string::npos) << shown.back();
                    fs::permissions(unitFile, fs::perms::owner_read | fs::perms::owner_write);
                }
                EXPECT_TRUE(editKept(kind)) << "Save took the edit back";
                // Cancel on the question that closing asks: nothing goes.
                Boxes.clear();
                BoxAnswer = mrCancel;
                switch (leave) {
                case TLeave::CloseProject:
                    Window->Item("CloseApplication1")->trigger();
                    break;
                case TLeave::Exit:
                    Window->Item("Exit1")->trigger();
                    break;
                case TLeave::CloseWindow:
                    Window->close();
                    break;
                case TLeave::Open:
                    AnswerOpenDialog(other);
                    Window->Item("LoadApplication1")->trigger();
                    break;
                }
                Settle();
                EXPECT_EQ(Questions().size(), 1u) << "asked before the edit goes";
                EXPECT_TRUE(Window->isVisible());
                ASSERT_NE(Project(), nullptr);
                EXPECT_EQ(Project()->GetProjectPath(), path) << "the changed project stays";
                EXPECT_TRUE(editKept(kind));
                BoxAnswer = mrNo;
                EXPECT_TRUE(Window->CloseProject());
                BoxAnswer = mrOk;
                Window->show();
            }
}

// A new user's settings: the project dialogs propose a folder in the home
// folder, made when a dialog first needs it.
class TMainProjectHomeTest : public TMainProjectTest {
protected:
    void BeforeMake() override
    {
        SetEnv("HOME", Path("home"));
        SetEnv("XDG_CONFIG_HOME", Path("home/.config"));
        ::unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(Path("home"));
        GetOptions()->DefaultProjectPath.clear();
    }
};

TEST_F(TMainProjectHomeTest, SaveAndOpenProposeTheUsersProjectsFolderMadeOnFirstUse)
{
    const std::string folder = Path("home/Korvex Projects");
    EXPECT_FALSE(fs::exists(folder)) << "not made before it is needed";
    EXPECT_EQ(GetOptions()->DefaultProjectPath, folder + "/");
    NewConsole("Hello");
    AnswerFilesOnly();
    SaveAsPath = folder + "/Hello/Hello.mpj";
    Window->Item("SaveApplication1")->trigger();
    ASSERT_EQ(Proposed.size(), 1u);
    EXPECT_EQ(Proposed[0], folder + "/Hello/Hello.mpj") << "a folder of its own";
    EXPECT_TRUE(fs::exists(SaveAsPath));
    // Chosen elsewhere or cancelled, the proposed folder goes again.
    for (const std::string& chosen : {folder + "/Other.mpj", std::string()}) {
        NewConsole("Other");
        SaveAsPath = chosen;
        Window->Item("SaveApplication1")->trigger();
        EXPECT_EQ(Proposed.back(), folder + "/Other/Other.mpj");
        EXPECT_FALSE(fs::exists(folder + "/Other")) << chosen;
        EXPECT_EQ(fs::exists(folder + "/Other.mpj"), !chosen.empty());
        RemoveProjectFiles(folder);
    }

    fs::remove_all(folder);
    SetFileDialogAnswerer([this](TFileDialogRequest& request) {
        OpenRequests.push_back(request);
        return false;
    });
    Window->Item("LoadApplication1")->trigger();
    ASSERT_EQ(OpenRequests.size(), 1u);
    EXPECT_EQ(OpenRequests[0].InitialDir, folder + "/");
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(TMainProjectTest, LoadApplicationReadsTheProjectBacksUpTheFilesReadAndRecordsThePath)
{
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    // A copy of an older backup, made before each project had its own.
    fs::create_directories(Path("work/backup"));
    WriteText(Path("work/backup/Hello.kxc"), "old");
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_EQ(OpenRequests.size(), 1u);
    EXPECT_EQ(OpenRequests[0].Title, "Open A Korvex Project");
    EXPECT_EQ(OpenRequests[0].Filter, "Korvex Project Files|*.mpj|All Files|*.*");
    EXPECT_EQ(OpenRequests[0].InitialDir, Path("projects/"));
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Hello Constants", "Hello"}));
    EXPECT_NE(Project()->GetMainUnit()->GetSymbols()->FindByName("mainconsole"), nullptr);
    EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Hello");
    for (const char* name : {"Hello.mpj", "Hello.kxc", "Hello Constants.kxc"})
        EXPECT_EQ(FileText(Path("work/backup/Hello/") + name), FileText(Path("work/") + name)) << name;
    EXPECT_EQ(FileText(Path("work/backup/Hello.kxc")), "old");
    EXPECT_EQ(Recent().front(), path);
}

// The backup made as a project opens holds every file its units are read
// from, a Java-source unit's text too, in a folder of the project's own for
// every project file name: one whose name without its extension is empty
// or dots (".mpj", "..mpj", "...mpj") has the folder of its whole name,
// never backup/ itself or the project's folder.
TEST_F(TMainProjectTest, OpeningAProjectBacksUpEveryFileItsUnitsAreReadFromInAFolderOfItsOwn)
{
    const std::string path = SavedConsole("Hello");
    TMosUnit* source = Project()->CreateUnit("Source", true);
    source->GetFlags().Set(ufJavaSource);
    TStringList lines;
    lines.Add("public class Source { int kept; }");
    source->KeepJavaSource(lines);
    Project()->GetFlags().Set(apModified);
    Window->Item("ToolButton3")->trigger();
    ASSERT_TRUE(fs::is_regular_file(Path("work/Source.java")));
    ASSERT_TRUE(Window->CloseProject());
    const std::string projectFile = FileText(path);
    for (const std::string name : {"Hello.mpj", ".mpj", "..mpj", "...mpj"}) {
        SCOPED_TRACE(name);
        WriteText(Path("work/") + name, projectFile);
        const std::map<std::string, std::string> folderBefore = [&] {
            std::map<std::string, std::string> files;
            for (const auto& entry : fs::directory_iterator(Path("work")))
                if (entry.is_regular_file())
                    files[entry.path().filename().string()] = FileText(entry.path().string());
            return files;
        }();
        AnswerOpenDialog(Path("work/") + name);
        Window->Item("LoadApplication1")->trigger();
        ASSERT_NE(Project(), nullptr);
        const std::string own = Path("work/backup/") + (name == "Hello.mpj" ? "Hello" : name) + "/";
        for (const std::string& file : {name, std::string("Hello.kxc"), std::string("Source.kxc"), std::string("Source.java")})
            EXPECT_EQ(FileText(own + file), FileText(Path("work/") + file)) << file;
        EXPECT_FALSE(fs::exists(Path("work/backup/Source.java")));
        for (const auto& [file, bytes] : folderBefore)
            EXPECT_EQ(FileText(Path("work/") + file), bytes) << file;
        ASSERT_TRUE(Window->CloseProject());
    }
    // The saving page tells where the copies are.
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/saving.html"), std::regex("\\s+"), " ");
    EXPECT_NE(page.find("<b>backup/Hello</b> for <b>Hello.mpj</b>"), std::string::npos) << page;
}

// Save As onto the project file of another project asks first, naming that
// project and the files the save would replace, as the saving page says;
// Cancel writes nothing.
TEST_F(TMainProjectTest, SaveAsOntoAnotherProjectsFileAsksFirstAsTheSavingPageSays)
{
    const std::string other = SavedConsole("Konsole");
    const std::string before = FileText(other);
    ASSERT_TRUE(Window->CloseProject());
    fs::create_directories(Path("mine"));
    NewConsole("Mine");
    SaveAsPath = Path("mine/Mine.mpj");
    AnswerFilesOnly();
    Window->Item("SaveApplication1")->trigger();
    ASSERT_EQ(Project()->GetProjectPath(), SaveAsPath);

    Boxes.clear();
    BoxAnswer = mrCancel;
    SaveAsPath = other;
    Window->Item("SaveApplicationAs1")->trigger();
    BoxAnswer = mrOk;
    ASSERT_FALSE(Boxes.empty());
    EXPECT_TRUE(Boxes[0].Text.starts_with(other + " is the project file of the project \"Konsole\". Saving this "
                                                   "project there replaces:"))
        << Boxes[0].Text;
    EXPECT_EQ(FileText(other), before);
    EXPECT_EQ(Project()->GetProjectPath(), Path("mine/Mine.mpj"));
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/saving.html"), std::regex("\\s+"), " ");
    EXPECT_NE(page.find("Saving as a project file that is already there asks first, naming that project and every "
                        "file of it the save replaces; only <b>Yes</b> replaces them."),
              std::string::npos)
        << page;
}

// Opening a project writes nothing outside it: a link in backup/ is
// replaced, never written through, and a backup/ that is a link is refused.
// The backup shares the files' bytes, and a save leaves it as it was.
TEST_F(TMainProjectTest, OpeningAProjectNeverWritesThroughALinkInItsBackupFolder)
{
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    fs::create_directories(Path("outside"));
    const std::string victim = Path("outside/victim");
    WriteText(victim, "precious");
    fs::create_directories(Path("work/backup/Hello"));
    fs::create_symlink(victim, Path("work/backup/Hello/Hello.mpj"));
    fs::create_hard_link(victim, Path("work/backup/Hello/Hello.kxc"));
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(FileText(victim), "precious");
    for (const char* name : {"Hello.mpj", "Hello.kxc", "Hello Constants.kxc"}) {
        EXPECT_FALSE(fs::is_symlink(Path("work/backup/Hello/") + name)) << name;
        EXPECT_EQ(FileText(Path("work/backup/Hello/") + name), FileText(Path("work/") + name)) << name;
    }
    const std::string backedUp = FileText(Path("work/backup/Hello/Hello.kxc"));
    Project()->GetMainUnit()->SetDescription("changed");
    Project()->GetFlags().Set(apModified);
    Window->Item("ToolButton3")->trigger();
    EXPECT_NE(FileText(Path("work/Hello.kxc")), backedUp);
    EXPECT_EQ(FileText(Path("work/backup/Hello/Hello.kxc")), backedUp);

    ASSERT_TRUE(Window->CloseProject());
    // The backup folder or the project's own in it as a link.
    for (const std::string& link : {Path("work/backup"), Path("work/backup/Hello")}) {
        fs::remove_all(Path("work/backup"));
        fs::create_directories(Path("work/backup"));
        fs::remove(link);
        fs::create_directory_symlink(Path("outside"), link);
        Boxes.clear();
        AnswerOpenDialog(path);
        Window->Item("LoadApplication1")->trigger();
        ASSERT_NE(Project(), nullptr);
        ASSERT_EQ(Boxes.size(), 1u) << link;
        EXPECT_EQ(Boxes[0].Text, "Cannot create " + Path("work/") + "backup/Hello/ directory.");
        EXPECT_EQ(std::distance(fs::directory_iterator(Path("outside")), {}), 1) << link;
        EXPECT_EQ(FileText(victim), "precious");
        ASSERT_TRUE(Window->CloseProject());
    }
}

// A project saved goes on the recent list at once: a second window made
// while the first runs offers it, and takes up a project the first opens
// later when its File menu opens.
TEST_F(TMainProjectTest, ASecondWindowOffersTheProjectsTheFirstOpenedWhileItRuns)
{
    const std::string first = SavedConsole("First");
    TfrmMain second;
    EXPECT_TRUE(second.Item("RecentFiles1")->isEnabled());
    ASSERT_GT(second.HistoryList->GetStrings().GetCount(), 0);
    EXPECT_EQ(second.HistoryList->GetStrings().Get(0), first);

    const std::string other = SavedConsole("Other");
    emit second.Menu("File1")->aboutToShow();
    ASSERT_EQ(second.HistoryList->GetStrings().GetCount(), 2);
    EXPECT_EQ(second.HistoryList->GetStrings().Get(0), other);
    EXPECT_EQ(second.HistoryList->GetStrings().Get(1), first);
    EXPECT_FALSE(second.Menu("RecentFiles1")->actions().isEmpty());
}

// Two windows, the second made before the first saves a new project: the
// project stays on the stored list whichever window closes first, the
// other still open or not.
TEST_F(TMainProjectTest, AWindowClosingKeepsWhatAnotherWindowPutOnRecentFiles)
{
    const auto storedItem = [](int index) {
        return TRegIniFile("Software\\Vardane\\Korvex", OptionsRootKey())
            .ReadString("HistoryList", "Item_" + std::to_string(index), "");
    };
    for (const bool secondClosesFirst : {true, false}) {
        SCOPED_TRACE(secondClosesFirst ? "the second window closes first" : "the first window closes first");
        TRegIniFile("Software\\Vardane\\Korvex", OptionsRootKey()).EraseSection("HistoryList");
        auto second = std::make_unique<TfrmMain>();
        const std::string saved = SavedConsole(secondClosesFirst ? "SavedA" : "SavedB");
        if (secondClosesFirst) {
            second.reset();
            EXPECT_EQ(storedItem(0), saved) << "the first window still open";
            Window.reset();
        } else {
            Window.reset();
            second.reset();
        }
        EXPECT_EQ(storedItem(0), saved);
        EXPECT_EQ(storedItem(1), "");
        Make();
    }
    // Both windows add: most recent first.
    const std::string first = storedItem(0);
    auto second = std::make_unique<TfrmMain>();
    const std::string saved = SavedConsole("SavedC");
    AnswerOpenDialog(first);
    second->Item("LoadApplication1")->trigger();
    ASSERT_NE(second->GetProject(), nullptr);
    Window.reset();
    second.reset();
    EXPECT_EQ(storedItem(0), first);
    EXPECT_EQ(storedItem(1), saved);
    Make();
}

namespace {

// The kept copies: unsaved work kept where nobody could be asked, listed at
// the next start, restored into the project itself or discarded.
class TKeptCopiesTest : public TMainProjectTest {
protected:
    // The next start's list answered row by row (newest first); what it
    // listed is in Listed.
    void AnswerList(std::vector<TKeptCopyAnswer> answers, int result = mrOk)
    {
        ModalAnswer = [this, answers, result](QWidget& form) {
            auto* list = dynamic_cast<TfrmKeptCopies*>(&form);
            if (!list)
                return FileAnswer(form);
            Listed = list->GetCopies();
            ++ListsShown;
            for (std::size_t row = 0; row < answers.size() && row < Listed.size(); ++row)
                list->SetAnswer(row, answers[row]);
            return result;
        };
    }
    void Restart()
    {
        Window.reset();
        Boxes.clear();
        Forms.clear();
        Listed.clear();
        ListsShown = 0;
        Make();
        Settle();
    }
    bool ListShown() const { return ListsShown > 0; }
    static std::string SavedDescription(const std::string& path)
    {
        TMosApplication saved;
        if (!saved.LoadFromFile(path, nullptr))
            return "(not loaded)";
        return saved.GetMainUnit()->GetDescription();
    }
    void Edit(const std::string& description)
    {
        Project()->GetMainUnit()->SetDescription(description);
        Project()->MarkModified();
    }
    // A project kept by a window of its own that then ended.
    static TKeptCopyRecord KeptElsewhere(const std::string& title, const std::string& ended)
    {
        TMosApplication project;
        TMosProcedure* run = nullptr;
        project.SetTitle(title);
        project.SetKind(akConsoleApplication);
        project.CreateMainUnit(title, run);
        project.MarkModified();
        TCurrentCopy copy;
        return copy.Keep(project, ended);
    }
    std::map<std::string, std::string> FolderFiles(const std::string& folder) const
    {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            files[entry.path().string()] = entry.is_regular_file() ? FileText(entry.path().string()) : "";
        return files;
    }
    std::vector<std::string> RecoveryEntries() const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const std::string& place : {RecoveryFolder(), SecondRecoveryFolder()})
            for (const auto& entry : fs::directory_iterator(place, error))
                names.push_back(entry.path().string());
        return names;
    }

    std::vector<TKeptCopyRecord> Listed;
    int ListsShown = 0;
};

} // namespace

// The desktop's session ends where nobody may be asked: the project as the
// window holds it is kept in the program's own folder, while its files,
// name, unsaved mark and recent list stay as they were. Restored at the
// next start it is the project itself: its file, title and recent entry,
// and Save writes the project, never the copy's folder, which then goes.
TEST_F(TKeptCopiesTest, ARestoredCopyIsTheProjectAndSaveWritesTheProjectsOwnFile)
{
    const std::string path = SavedConsole("Kept");
    const std::map<std::string, std::string> before = FolderFiles(Path("work"));
    Edit("edited after the save");
    Boxes.clear();
    EXPECT_TRUE(Window->CommitSessionData(false));
    EXPECT_TRUE(Boxes.empty()) << "nobody asked";
    EXPECT_EQ(Project()->GetProjectPath(), path);
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_EQ(FolderFiles(Path("work")), before);
    EXPECT_TRUE(KeptCopies().empty()) << "held by the running window";

    // The next start lists it; Restore.
    AnswerList({TKeptCopyAnswer::Restore});
    Restart();
    ASSERT_TRUE(ListShown());
    ASSERT_EQ(Listed.size(), 1u);
    EXPECT_EQ(Listed[0].ProjectPath, path);
    EXPECT_EQ(Listed[0].CopyFile.rfind(Path("data/korvex/recovery/"), 0), 0u) << Listed[0].CopyFile;
    EXPECT_EQ(Listed[0].Ended, "the desktop session ended");
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetProjectPath(), path);
    EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Kept");
    EXPECT_EQ(Window->HistoryList->GetStrings().Get(0), path);
    EXPECT_EQ(Project()->GetMainUnit()->GetDescription(), "edited after the save");
    EXPECT_TRUE(Project()->IsModified());
    EXPECT_EQ(FolderFiles(Path("work")), before) << "nothing written before the user saves";

    // Save writes the project, unasked: nobody changed it since.
    Boxes.clear();
    Window->Item("SaveApplication1")->trigger();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(Project()->IsModified());
    EXPECT_EQ(SavedDescription(path), "edited after the save");
    EXPECT_FALSE(fs::exists(Listed[0].Folder)) << "the saved copy goes";
    EXPECT_TRUE(RecoveryEntries().empty());
    Restart();
    EXPECT_FALSE(ListShown());
}

// A project saved by someone else since the copy was kept: Save asks the
// changed-on-disk question before it writes over it.
TEST_F(TKeptCopiesTest, SavingARestoredCopyAsksAboutAProjectChangedSince)
{
    const std::string path = SavedConsole("Changed");
    Edit("kept edit");
    ASSERT_TRUE(Window->KeepUnsavedWork("SIGTERM: the program was told to end"));
    Window.reset();
    ASSERT_TRUE(SavedByAnotherProcess(path));
    AnswerList({TKeptCopyAnswer::Restore});
    Restart();
    ASSERT_NE(Project(), nullptr);
    ASSERT_EQ(Project()->GetProjectPath(), path);
    BoxAnswer = mrCancel;
    Boxes.clear();
    Window->Item("SaveApplication1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("changed on disk since"), std::string::npos) << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find(Path("work/Changed")), std::string::npos) << Boxes[0].Text;
    EXPECT_EQ(SavedDescription(path), "window B");
    EXPECT_TRUE(Project()->IsModified());
    BoxAnswer = mrYes;
    Window->Item("SaveApplication1")->trigger();
    EXPECT_EQ(SavedDescription(path), "kept edit");
}

// A project never saved: restored, its Save asks where, proposing the
// projects folder, never the copy's.
TEST_F(TKeptCopiesTest, ARestoredNewProjectIsSavedWhereTheUserChooses)
{
    NewConsole("Fresh");
    ASSERT_TRUE(Window->KeepUnsavedWork("SIGHUP: its terminal or session closed"));
    AnswerList({TKeptCopyAnswer::Restore});
    Restart();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetProjectPath(), "");
    SaveAsPath = Path("work/Fresh.mpj");
    Window->Item("SaveApplication1")->trigger();
    ASSERT_FALSE(Proposed.empty());
    EXPECT_EQ(Proposed.back().rfind(Path("projects/"), 0), 0u) << Proposed.back();
    EXPECT_EQ(Project()->GetProjectPath(), SaveAsPath);
    EXPECT_TRUE(fs::exists(SaveAsPath));
    EXPECT_TRUE(RecoveryEntries().empty());
}

// Every copy is listed at once, newest first, each with its project, end
// and place; each answer is done, and a copy not answered, or a list
// closed unanswered, is listed again at the next start.
TEST_F(TKeptCopiesTest, TheNextStartListsEveryCopyAndDoesEachAnswer)
{
    const TKeptCopyRecord oldest = KeptElsewhere("Alpha", "SIGTERM: the program was told to end");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a later second
    const TKeptCopyRecord middle = KeptElsewhere("Beta", "SIGHUP: its terminal or session closed");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const TKeptCopyRecord newest = KeptElsewhere("Gamma", "the desktop session ended");

    // Closed unanswered: nothing happens to any.
    AnswerList({TKeptCopyAnswer::Discard, TKeptCopyAnswer::Discard, TKeptCopyAnswer::Discard}, mrCancel);
    Restart();
    ASSERT_EQ(Listed.size(), 3u);
    EXPECT_EQ(Project(), nullptr);
    for (const TKeptCopyRecord& kept : {oldest, middle, newest})
        EXPECT_TRUE(fs::exists(kept.CopyFile)) << kept.Folder;

    // Later, Restore, Discard.
    AnswerList({TKeptCopyAnswer::Later, TKeptCopyAnswer::Restore, TKeptCopyAnswer::Discard});
    Restart();
    ASSERT_EQ(Listed.size(), 3u);
    EXPECT_EQ(Listed[0].Folder, newest.Folder);
    EXPECT_EQ(Listed[1].Folder, middle.Folder);
    EXPECT_EQ(Listed[2].Folder, oldest.Folder);
    EXPECT_EQ(Listed[1].Ended, "SIGHUP: its terminal or session closed");
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetTitle(), "Beta");
    EXPECT_FALSE(fs::exists(oldest.Folder)) << "discarded";
    EXPECT_TRUE(fs::exists(newest.CopyFile)) << "later";

    // Restored but not saved when the program ended: listed again, with
    // the one left for later.
    AnswerList({TKeptCopyAnswer::Discard, TKeptCopyAnswer::Discard});
    Restart();
    ASSERT_EQ(Listed.size(), 2u);
    EXPECT_EQ(Listed[0].Folder, newest.Folder);
    EXPECT_EQ(Listed[1].Folder, middle.Folder);
    EXPECT_TRUE(RecoveryEntries().empty()) << "nothing piles up";
    Restart();
    EXPECT_FALSE(ListShown());
}

// The list restores one copy: a second Restore turns the first to Later.
TEST_F(TKeptCopiesTest, TheListRestoresOneCopyAtATime)
{
    TKeptCopyRecord a, b;
    a.Folder = "/a";
    b.Folder = "/b";
    TfrmKeptCopies list(nullptr, {a, b});
    EXPECT_EQ(list.GetAnswer(0), TKeptCopyAnswer::Restore);
    EXPECT_EQ(list.GetAnswer(1), TKeptCopyAnswer::Later);
    list.SetAnswer(1, TKeptCopyAnswer::Restore);
    EXPECT_EQ(list.GetAnswer(0), TKeptCopyAnswer::Later);
    EXPECT_EQ(list.GetAnswer(1), TKeptCopyAnswer::Restore);
}

// One current copy per window: a checkpoint, more edits, then a signal
// keep the latest edits in one copy; a save removes it, and so does a
// close the user answered; a close unasked leaves it for the next start.
TEST_F(TKeptCopiesTest, EachKeepReplacesTheWindowsCopyAndASaveRemovesIt)
{
    const std::string path = SavedConsole("Current");
    Edit("before the checkpoint");
    ASSERT_TRUE(Window->CommitSessionData(false));
    Edit("after the checkpoint");
    ASSERT_TRUE(Window->KeepUnsavedWork("SIGTERM: the program was told to end"));
    const std::vector<std::string> entries = RecoveryEntries();
    EXPECT_EQ(entries.size(), 2u) << "one copy and its hold";
    Window->CloseWithoutAsking();
    Window.reset();
    std::vector<TKeptCopyRecord> kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Ended, "SIGTERM: the program was told to end");
    {
        TMosApplication copy;
        ASSERT_TRUE(copy.LoadFromFile(kept[0].CopyFile, nullptr));
        EXPECT_EQ(copy.GetMainUnit()->GetDescription(), "after the checkpoint");
    }

    // A checkpoint, then a save: never offered.
    AnswerList({TKeptCopyAnswer::Restore});
    Restart();
    ASSERT_NE(Project(), nullptr);
    Edit("after the restore");
    ASSERT_TRUE(Window->CommitSessionData(false));
    Window->Item("SaveApplication1")->trigger();
    EXPECT_EQ(SavedDescription(path), "after the restore");
    EXPECT_TRUE(RecoveryEntries().empty());
    Restart();
    EXPECT_FALSE(ListShown());

    // A close answered No: the user dropped the changes.
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    Edit("dropped");
    ASSERT_TRUE(Window->CommitSessionData(false));
    BoxAnswer = mrNo;
    ASSERT_TRUE(Window->CloseProject());
    EXPECT_TRUE(RecoveryEntries().empty());
}

// Kept while Save As asks whether to replace its target: the copy names
// the project the window holds, never the target.
TEST_F(TKeptCopiesTest, ACopyKeptDuringSaveAsNamesTheProjectTheWindowHolds)
{
    const std::string target = SavedConsole("Target");
    const std::string source = SavedConsole("Source");
    Edit("source's edit");
    SaveAsPath = target;
    AnswerFilesOnly();
    std::string asked;
    SetDialogAnswerer([&](TDialogRequest& request) {
        asked = request.Text;
        EXPECT_TRUE(Window->KeepUnsavedWork("SIGTERM: the program was told to end"));
        return mrCancel;
    });
    Window->Item("SaveApplicationAs1")->trigger();
    ASSERT_FALSE(asked.empty()) << "Save As asked";
    EXPECT_EQ(Project()->GetProjectPath(), source);
    Window->CloseWithoutAsking();
    Window.reset();
    const std::vector<TKeptCopyRecord> kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].ProjectPath, source);
    EXPECT_EQ(JustFilenameL(kept[0].CopyFile), "Source.mpj");
}

// A keeper cut short at each step leaves no copy listed with blanks: the
// earlier whole copy is listed, what the keeper left is removed.
TEST_F(TKeptCopiesTest, AKeeperCutShortAtEachStepLeavesOnlyWholeCopies)
{
    const TKeptCopyRecord whole = KeptElsewhere("Whole", "SIGTERM: the program was told to end");
    const TKeptCopyRecord model = KeptElsewhere("Cut", "SIGTERM: the program was told to end");
    const std::map<std::string, std::string> files = FolderFiles(model.Folder);
    DiscardKeptCopy(model);
    const std::string copyName = JustFilenameL(model.CopyFile);
    std::vector<std::string> units;
    for (const auto& [file, text] : files)
        if (const std::string name = JustFilenameL(file);
            name != copyName && name != "recovered.ini" && name != "disk.state")
            units.push_back(name);
    ASSERT_FALSE(units.empty());
    // What a keeper killed after each step leaves: its hold, its folder,
    // the copy's files, the disk state, the record being written.
    std::vector<std::vector<std::string>> steps = {{}, {copyName}};
    steps.push_back(steps.back());
    steps.back().insert(steps.back().end(), units.begin(), units.end());
    steps.push_back(steps.back());
    steps.back().push_back("disk.state");
    steps.push_back(steps.back());
    steps.back().push_back("recovered.ini.tmp");
    for (std::size_t step = 0; step < steps.size(); ++step) {
        SCOPED_TRACE("cut after step " + std::to_string(step));
        const std::string folder = RecoveryFolder() + "/cut-" + std::to_string(step);
        WriteText(folder + ".lock", "");
        fs::create_directories(folder);
        for (const std::string& name : steps[step]) {
            const std::string from = model.Folder + "/" + (name == "recovered.ini.tmp" ? "recovered.ini" : name);
            const auto found = files.find(from);
            WriteText(folder + "/" + name, found == files.end() ? "" : found->second);
        }
    }
    // Its hold alone, the folder not made yet.
    WriteText(RecoveryFolder() + "/cut-hold.lock", "");
    const std::vector<TKeptCopyRecord> kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Folder, whole.Folder);
    EXPECT_EQ(kept[0].Title, "Whole");
    std::vector<std::string> left = RecoveryEntries();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{whole.Folder, whole.Folder + ".lock"}));
    EXPECT_FALSE(kept[0].When.empty());
    for (std::size_t step = 0; step < steps.size(); ++step)
        EXPECT_FALSE(fs::exists(RecoveryFolder() + "/cut-" + std::to_string(step))) << step;
}

// A kept copy's record is input: what it names is listed only as a plain
// file inside the record's own folder, and a copy whose folder holds a link
// is not opened.
TEST_F(TKeptCopiesTest, AKeptCopyIsReadOnlyInsideItsOwnFolder)
{
    const std::string elsewhere = SavedConsole("Elsewhere");
    ASSERT_TRUE(Window->CloseProject());
    const auto plant = [&](const std::string& name, const std::string& copy) {
        const std::string folder = RecoveryFolder() + "/" + name;
        fs::create_directories(folder);
        WriteText(folder + "/recovered.ini", "[Recovered]\nCopy=" + copy + "\nTitle=T\nWhen=2026-12-17 03:00:00\n");
        return folder;
    };
    plant("path", elsewhere);
    plant("parent", "../path/Elsewhere.mpj");
    plant("missing", "Kept.mpj");
    fs::create_symlink(elsewhere, plant("link", "Kept.mpj") + "/Kept.mpj");
    const std::string plain = plant("plain", "Elsewhere.mpj");
    fs::copy_file(elsewhere, plain + "/Elsewhere.mpj");
    const std::vector<TKeptCopyRecord> kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].CopyFile, plain + "/Elsewhere.mpj");
    // Its units as links to the project's own files.
    for (const char* unit : {"Elsewhere.kxc", "Elsewhere Constants.kxc"})
        fs::create_symlink(Path("work/") + unit, plain + "/" + unit);
    Boxes.clear();
    EXPECT_FALSE(Window->RestoreKeptCopy(kept[0]));
    EXPECT_EQ(Project(), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("not a plain file"), std::string::npos) << Boxes[0].Text;
}

// A copy the first place cannot take goes to the second; where neither
// takes it, the terminal and the debug log say so at once and the next
// start says which project's changes were lost, when and why.
TEST_F(TKeptCopiesTest, ACopyThatCannotBeKeptIsNeverLostInSilence)
{
    const std::string path = SavedConsole("Lost");
    Edit("unsaved");
    fs::create_directories(Path("data/korvex"));
    WriteText(RecoveryFolder(), "a file where the folder would be");
    ASSERT_TRUE(Window->KeepUnsavedWork("SIGTERM: the program was told to end"));
    Window->CloseWithoutAsking();
    Window.reset();
    std::vector<TKeptCopyRecord> kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Folder.rfind(SecondRecoveryFolder() + "/", 0), 0u) << kept[0].Folder;
    DiscardKeptCopy(kept[0]);

    // Neither place.
    Make();
    Settle();
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    Edit("unsaved");
    fs::remove_all(SecondRecoveryFolder());
    WriteText(SecondRecoveryFolder(), "a file where the folder would be");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Window->KeepUnsavedWork("SIGTERM: the program was told to end"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find(RecoveryFolder()), std::string::npos) << said;
    EXPECT_NE(LogText().find("could not be kept"), std::string::npos);
    Window->CloseWithoutAsking();
    Restart();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("The unsaved changes of " + path + " were lost"), std::string::npos)
        << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find("SIGTERM"), std::string::npos) << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find("not a folder"), std::string::npos) << Boxes[0].Text;
    // Said once.
    Restart();
    EXPECT_TRUE(Boxes.empty());
}

// The class open in the class wizard with unsaved changes is kept with the
// project, and shown again, unsaved, when the copy is restored.
TEST_F(TKeptCopiesTest, TheClassWizardsUnsavedClassIsKeptWithTheProject)
{
    SavedConsole("WithClass");
    Window->show();
    ShowClassWizard();
    TClassWizard* wizard = ClassWizard();
    ASSERT_NE(wizard, nullptr);
    wizard->ShowUnit(std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, ""));
    ASSERT_NE(wizard->GetUnit(), nullptr);
    wizard->GetUnit()->SetDescription("the wizard's edit");
    wizard->GetUnit()->SetModified(true);
    ASSERT_TRUE(Window->KeepUnsavedWork("SIGTERM: the program was told to end"));
    EXPECT_TRUE(wizard->GetUnit()->IsModified()) << "still unsaved in the wizard";
    // The window ends unasked; the wizard, made once a run, outlives its
    // close here, and is shown the kept class again.
    Window->CloseWithoutAsking();
    wizard->ShowUnit(std::make_unique<TMosUnit>("Other", "acme.Other", false, ukFlowchart, ""));
    const std::vector<TKeptCopyRecord> kept = KeptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].ClassCopy.empty());
    ASSERT_TRUE(Window->RestoreKeptCopy(kept[0]));
    ASSERT_EQ(ClassWizard(), wizard);
    ASSERT_NE(wizard->GetUnit(), nullptr);
    EXPECT_EQ(wizard->GetUnit()->GetName(), "Saw");
    EXPECT_EQ(wizard->GetUnit()->GetDescription(), "the wizard's edit");
    EXPECT_TRUE(wizard->GetUnit()->IsModified());
    EXPECT_EQ(wizard->GetUnitFile(), "") << "never saved: its Save asks where";
}

// Where the session allows a question it is the one File > Exit asks;
// Cancel keeps the program (the session stops), nothing is kept aside.
TEST_F(TKeptCopiesTest, AnEndingSessionThatAllowsAQuestionAsksAsExitAsks)
{
    NewConsole("Asked").MarkModified();
    BoxAnswer = mrCancel;
    Boxes.clear();
    EXPECT_FALSE(Window->CommitSessionData(true));
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Save the current project before closing?");
    EXPECT_NE(Project(), nullptr);
    BoxAnswer = mrNo;
    EXPECT_TRUE(Window->CommitSessionData(true));
    EXPECT_EQ(Project(), nullptr);
    EXPECT_TRUE(KeptCopies().empty());
}

// A project opened is on the stored list at once, before the window ends
// (which a crash never lets it do): what a program started again reads.
TEST_F(TMainProjectTest, AProjectOpenedIsOnTheStoredRecentListBeforeTheWindowEnds)
{
    const std::string path = SavedConsole("Opened");
    ASSERT_TRUE(Window->CloseProject());
    Window.reset();
    TRegIniFile("Software\\Vardane\\Korvex", OptionsRootKey()).EraseSection("HistoryList");
    Make();
    ASSERT_FALSE(Window->Item("RecentFiles1")->isEnabled());
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    // Read as another process reads the registry, the window still open.
    const TRegIniFile stored("Software\\Vardane\\Korvex", OptionsRootKey());
    EXPECT_EQ(stored.ReadString("HistoryList", "Item_0", ""), path);
}

// A settings folder that cannot be written: the user reads once which file
// and why, in plain words, however many writes fail; the list stays in the
// window.
TEST_F(TMainProjectTest, ASettingThatCannotBeWrittenIsSaidOnceNamingTheFileAndWhy)
{
    WriteText(Path("blocked"), "a file where the settings' folder would be");
    SetEnv("KORVEX_REGISTRY_DIR", Path("blocked/reg"));
    SetEnv("KORVEX_REGISTRY_DIR_HKLM", Path("blocked/hklm"));
    Boxes.clear();
    const std::string first = SavedConsole("First");
    const std::string second = SavedConsole("Second");
    Window.reset();
    WriteBackOptions(); // as the program's end does
    CreateOptions();
    std::vector<std::string> errors;
    for (const TDialogRequest& box : Boxes)
        if (box.Type == mtError)
            errors.push_back(box.Text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("Korvex could not keep its settings in \"" + Path("blocked/reg/"), 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("its folder cannot be made"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("\\n"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("Error Code"), std::string::npos) << errors[0];
}

// The settings kept in a folder of dotfiles: the store is a link there, and
// the recent files and options written at the window's and the program's
// end go to the link's target, the link staying a link.
TEST_F(TMainProjectTest, ASettingsStoreThatIsALinkStaysOneAndItsTargetKeepsTheSettings)
{
    const std::string hive = DefaultRegistryStore().HiveFileName(OptionsRootKey());
    ASSERT_EQ(hive, Path("hklm/HKEY_LOCAL_MACHINE.hive"));
    Window.reset();
    fs::create_directories(Path("dotfiles"));
    fs::rename(hive, Path("dotfiles/HKEY_LOCAL_MACHINE.hive"));
    fs::create_symlink("../dotfiles/HKEY_LOCAL_MACHINE.hive", hive);
    Make();
    Settle();
    const std::string path = SavedConsole("Linked");
    GetOptions()->TargetDir = "linked-target";
    Window.reset();
    WriteBackOptions(); // as the program's end does
    CreateOptions();
    ASSERT_TRUE(fs::is_symlink(hive));
    EXPECT_EQ(fs::read_symlink(hive).string(), "../dotfiles/HKEY_LOCAL_MACHINE.hive");
    SetEnv("KORVEX_REGISTRY_DIR_HKLM", Path("dotfiles"));
    const TRegIniFile target("Software\\Vardane\\Korvex", HKEY_LOCAL_MACHINE);
    EXPECT_EQ(target.ReadString("HistoryList", "Item_0", ""), path);
    EXPECT_EQ(target.ReadString("Compiler", "TargetDir", ""), "linked-target");
    std::vector<std::string> errors;
    for (const TDialogRequest& box : Boxes)
        if (box.Type == mtError)
            errors.push_back(box.Text);
    EXPECT_TRUE(errors.empty()) << errors[0];
}

// A store that cannot be read is unknown, not empty: the user reads once
// which file and why, its recent files are not written over, nor kept in
// another store instead, and once it reads again nothing of it is lost.
TEST_F(TMainProjectTest, ASettingsStoreThatCannotBeReadIsSaidOnceAndNeverWrittenOver)
{
    const std::string first = SavedConsole("First");
    Window.reset();
    const std::string hive = DefaultRegistryStore().HiveFileName(OptionsRootKey());
    ASSERT_EQ(hive, Path("hklm/HKEY_LOCAL_MACHINE.hive"));
    // Root reads any file: a folder in the file's place nobody reads.
    fs::rename(hive, Path("hklm/kept"));
    fs::create_directories(hive + "/inside");
    Boxes.clear();
    Make();
    Settle();
    const std::string second = SavedConsole("Second");
    Q_EMIT Window->Menu("File1")->aboutToShow(); // read again each time the menu opens
    Window.reset();
    WriteBackOptions();
    CreateOptions();
    std::vector<std::string> errors;
    for (const TDialogRequest& box : Boxes)
        if (box.Type == mtError)
            errors.push_back(box.Text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "Korvex could not read its settings: Cannot open file \"" + hive +
                             "\". Is a directory. They are left as they are.");
    EXPECT_TRUE(fs::is_directory(hive + "/inside"));
    EXPECT_EQ(TRegIniFile("Software\\Vardane\\Korvex", HKEY_CURRENT_USER).ReadString("HistoryList", "Item_0", ""), "")
        << "kept in the user's root instead";

    fs::remove_all(hive);
    fs::rename(Path("hklm/kept"), hive);
    Make();
    Settle();
    ASSERT_GT(Window->HistoryList->GetStrings().GetCount(), 0);
    EXPECT_EQ(Window->HistoryList->GetStrings().Get(0), first);
}

TEST_F(TMainProjectTest, RecentFilesItemOpensItsProjectAfterAskingAboutTheModifiedOne)
{
    const std::string first = SavedConsole("First");
    SavedConsole("Second");
    Project()->GetFlags().Set(apModified);
    QMenu* recent = Window->Menu("RecentFiles1");
    const auto itemFor = [recent](const std::string& path) -> QAction* {
        for (QAction* item : recent->actions())
            if (FromQString(item->text()).find(path) != std::string::npos)
                return item;
        return nullptr;
    };
    ASSERT_NE(itemFor(first), nullptr);
    BoxAnswer = mrCancel;
    itemFor(first)->trigger();
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Project()->GetTitle(), "Second");

    BoxAnswer = mrNo;
    itemFor(first)->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetTitle(), "First");
    EXPECT_EQ(Recent().front(), first);
}

TEST_F(TMainProjectTest, BackupFolderThatCannotBeMadeIsReportedAndTheProjectStays)
{
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    WriteText(Path("work/backup"), "a plain file");
    Boxes.clear();
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Cannot create " + Path("work/") + "backup/Hello/ directory.");
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetUnits().size(), 2u);
}

TEST_F(TMainProjectTest, ALoadThatFailsLeavesNoProjectAndBacksUpAndRecordsNothing)
{
    const std::string path = SavedConsole("Hello");
    const std::string whole = FileText(path);
    ASSERT_TRUE(Window->CloseProject());
    const std::vector<std::string> recentBefore = Recent();
    // A unit where a project file that names it by a path would find it.
    fs::create_directories(Path("elsewhere"));
    fs::copy_file(Path("work/Hello.kxc"), Path("elsewhere/Hello.kxc"));
    const std::string unitByPath = whole.substr(0, 509) + Stored("Hello") + Stored("") + Stored("Hello") +
                                   std::string("\x01\0\0\0", 4) + Stored("../elsewhere/Hello") + std::string(32, '\0');
    const std::pair<const char*, std::function<void()>> damages[] = {
        // The second unit: the first is read already, so the project is half filled.
        {"unit file missing", [&] { fs::remove(Path("work/Hello.kxc")); }},
        {"project file cut short", [&] { WriteText(path, whole.substr(0, 520)); }},
        {"a unit named by a path", [&] { WriteText(path, unitByPath); }},
        {"no project file", [&] { WriteText(path, "package app;\nclass Hello {}\n"); }},
        {"an empty file", [&] { WriteText(path, ""); }},
        {"format mark 2", [&] { WriteText(path, std::string("MOSAPP\0\0\x02", 9) + std::string(600, '\0')); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        damage();
        Boxes.clear();
        AnswerOpenDialog(path);
        Window->Item("LoadApplication1")->trigger();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_NE(Boxes[0].Text.find(Path("work/Hello")), std::string::npos) << Boxes[0].Text;
        EXPECT_EQ(Project(), nullptr);
        EXPECT_EQ(Window->AppView->Items().GetCount(), 0);
        EXPECT_EQ(Window->tabFlowViewer->count(), 0);
        EXPECT_FALSE(fs::exists(Path("work/backup")));
        EXPECT_EQ(Recent(), recentBefore);
        EXPECT_EQ(ProjectItems(), (std::vector<bool>{false, false, false, false, false, false, false, false, false}));
    }
}

// A project that could never be saved as it is (two units of one name, each
// saved over the other, or a name a save cannot write) is refused at the
// open, naming the files, and nothing of it is opened.
TEST_F(TMainProjectTest, OpenRefusesAProjectThatNoSaveCouldWriteNamingItsFiles)
{
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    const std::string whole = FileText(path);
    const std::string constantsFile = Path("work/Hello Constants.kxc");
    const std::string constants = FileText(constantsFile);
    const auto listing = [&](const std::string& title, const std::vector<std::string>& units) {
        std::string file = whole.substr(0, 509) + Stored(title) + Stored("") + Stored("Hello");
        const auto n = static_cast<std::uint32_t>(units.size());
        file += std::string{static_cast<char>(n), '\0', '\0', '\0'};
        for (const std::string& unit : units)
            file += Stored(unit);
        return file + std::string(32, '\0');
    };
    const struct {
        const char* What;
        std::function<void()> Damage;
        std::vector<std::string> Named;
    } cases[] = {
        {"a unit listed twice",
         [&] { WriteText(path, listing("Hello", {"Hello Constants", "Hello", "Hello"})); },
         {path, "\"Hello\" (Hello.kxc) twice"}},
        {"a unit file holding the name of another unit",
         [&] {
             TMosUnit("Hello", "Stray", false, ukFlowchart, "java.lang.Object").SaveToFile(constantsFile);
         },
         {constantsFile, Path("work/Hello.kxc")}},
        {"a title of blanks", [&] { WriteText(path, listing("   ", {"Hello Constants", "Hello"})); },
         {path, "it is only blanks"}},
        {"a unit named \".\"", [&] { WriteText(path, listing("Hello", {"Hello Constants", "."})); },
         {path, "\".\" would hide its files"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteText(path, whole);
        WriteText(constantsFile, constants);
        c.Damage();
        Boxes.clear();
        AnswerOpenDialog(path);
        Window->Item("LoadApplication1")->trigger();
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, mtError);
        for (const std::string& named : c.Named)
            EXPECT_NE(Boxes[0].Text.find(named), std::string::npos) << named << " in " << Boxes[0].Text;
        EXPECT_EQ(Project(), nullptr);
        EXPECT_EQ(Window->AppView->Items().GetCount(), 0);
    }
}

// Opening a file that is no project (or whose project record is damaged)
// from the dialog or the recent files says so and leaves the open project
// open, without a question about it; the title names the open project.
TEST_F(TMainProjectTest, AFileThatIsNotAProjectLeavesTheOpenProjectOpen)
{
    const std::string hello = SavedConsole("Hello");
    const std::string other = Path("work/Other.mpj");
    const std::string whole = FileText(hello);
    const std::pair<const char*, std::string> files[] = {
        {"Java source", "package app;\nclass Hello {}\n"},
        {"an empty file", ""},
        {"format mark 2", std::string("MOSAPP\0\0\x02", 9) + std::string(600, '\0')},
        {"project record cut short", whole.substr(0, 520)},
    };
    // A file listed once, since removed or replaced.
    Window->HistoryList->Add(other, 1);
    Window->HistoryList->UpdateRecentMenu();
    const std::vector<std::string> recent = Recent();
    QAction* recentItem = nullptr;
    for (QAction* item : Window->Menu("RecentFiles1")->actions())
        if (FromQString(item->text()).find(other) != std::string::npos)
            recentItem = item;
    ASSERT_NE(recentItem, nullptr);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        WriteText(other, bytes);
        Project()->GetFlags().Set(apModified);
        for (const bool fromRecent : {false, true}) {
            Boxes.clear();
            if (fromRecent) {
                recentItem->trigger();
            } else {
                AnswerOpenDialog(other);
                Window->Item("LoadApplication1")->trigger();
            }
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Type, mtError);
            EXPECT_NE(Boxes[0].Text.find(other), std::string::npos) << Boxes[0].Text;
            ASSERT_NE(Project(), nullptr);
            EXPECT_EQ(Project()->GetTitle(), "Hello");
            EXPECT_TRUE(Project()->IsModified());
            EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Hello");
            EXPECT_EQ(Recent(), recent);
        }
    }
}

// Closed by Close Application, or by a load that fails part way, no
// project is open and the title names none.
TEST_F(TMainProjectTest, TheTitleNamesNoProjectOnceItIsClosed)
{
    const std::string hello = SavedConsole("Hello");
    EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Hello");
    Window->Item("CloseApplication1")->trigger();
    EXPECT_EQ(Project(), nullptr);
    EXPECT_EQ(FromQString(Window->windowTitle()), "Vardane's Korvex");

    AnswerOpenDialog(hello);
    Window->Item("LoadApplication1")->trigger();
    EXPECT_EQ(FromQString(Window->windowTitle()), "Korvex: Hello");
    fs::remove(Path("work/Hello.kxc"));
    Boxes.clear();
    Window->Item("LoadApplication1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Project(), nullptr);
    EXPECT_EQ(FromQString(Window->windowTitle()), "Vardane's Korvex");
}

// Closing -------------------------------------------------------------------

TEST_F(TMainProjectTest, CloseAsksOnlyAboutAModifiedProjectAndKeepsItUnlessClosingIsSafe)
{
    struct TCase {
        const char* Name;
        bool Modified;
        int Answer;
        std::string SaveAs; // empty: the Save As dialog is cancelled
        bool Closed;
        bool Written;
    };
    const TCase cases[] = {
        {"unmodified", false, mrCancel, "", true, false},
        {"cancel", true, mrCancel, "", false, false},
        {"no", true, mrNo, "", true, false},
        {"yes", true, mrYes, "work/Kept.mpj", true, true},
        {"yes, save as cancelled", true, mrYes, "", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(Path("work/Kept.mpj"));
        NewConsole("Kept").GetFlags().Assign(apModified, c.Modified);
        Boxes.clear();
        BoxAnswer = c.Answer;
        SaveAsPath = c.SaveAs.empty() ? "" : Path(c.SaveAs);
        AnswerFilesOnly();
        EXPECT_EQ(Window->CloseProject(), c.Closed);
        BoxAnswer = mrOk;
        EXPECT_EQ(Questions().size(), c.Modified ? 1u : 0u);
        EXPECT_EQ(Project() == nullptr, c.Closed);
        EXPECT_EQ(fs::exists(Path("work/Kept.mpj")), c.Written);
        Window->SetProject(nullptr);
    }
}

TEST_F(TMainProjectTest, YesWithASaveThatFailsShowsTheErrorAndKeepsTheProject)
{
    NewConsole("Lost");
    Project()->SetProjectPath(Path("missing/folder/Lost.mpj"));
    Boxes.clear();
    BoxAnswer = mrYes;
    EXPECT_FALSE(Window->CloseProject());
    ASSERT_EQ(Boxes.size(), 2u);
    EXPECT_EQ(Boxes[1].Type, mtError);
    EXPECT_NE(Project(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TMainProjectTest, ExitWithAModifiedProjectAndCancelKeepsTheWindowAndTheProject)
{
    Window->show();
    NewConsole("Busy");
    BoxAnswer = mrCancel;
    Window->Item("Exit1")->trigger();
    Settle();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_NE(Project(), nullptr);
    EXPECT_EQ(Questions().size(), 1u);
}

TEST_F(TMainProjectTest, CloseClearsWhatPointedIntoTheProject)
{
    RegisterFormClass();
    AnswerWindowDialog({});
    Window->Item("NewApplication1")->trigger();
    ASSERT_NE(GetCurrentUnit(), nullptr);
    ASSERT_NE(GetCurrentProc(), nullptr);
    BoxAnswer = mrNo;
    Window->Item("CloseApplication1")->trigger();
    EXPECT_EQ(Project(), nullptr);
    EXPECT_EQ(GetCurrentUnit(), nullptr);
    EXPECT_EQ(GetCurrentProc(), nullptr);
    EXPECT_EQ(GetCurrentChart(), nullptr);
    EXPECT_EQ(Window->GetSelectedUnit(), nullptr);
    EXPECT_EQ(Window->tabFlowViewer->count(), 0);
    // A later window application reads its own main form, not the freed one.
    AnswerWindowDialog({"Next", "Next", 0, 0, 0, 200, 100});
    Window->Item("NewApplication1")->trigger();
    AnswerWindowDialog({"Next", "Next", 0, 0, 0, 200, 100});
    Window->Item("ApplicationProperties1")->trigger();
    EXPECT_EQ(Shown.Width, 200);
    EXPECT_EQ(Shown.Height, 100);
}

// The save question after edits ---------------------------------------------

namespace {

// A saved console program "Loops" whose run chart holds a For loop over a
// counter, a decision on it and a call of the unit's procedure "Show" (n),
// each edited through its dialog as a double click does.
class TProjectEditsTest : public TMainProjectTest {
protected:
    void SetUp() override
    {
        TMainProjectTest::SetUp();
        Saved = SavedConsole("Loops");
        TMosUnit* main = Project()->GetMainUnit();
        Run = main->GetProcedures().front();
        ASSERT_EQ(Run->GetName(), "run");
        Show = main->CreateProcedure("show", "Show", false, false, acPublic, nullptr);
        auto n = std::make_unique<TSymbol>("n", true, false, false, scParameter, "Integer", tcInteger, "n");
        ASSERT_TRUE(Show->GetLocals()->AddSymbol(n));
        auto count = std::make_unique<TSymbol>("count", true, false, false, scLocal, "Integer", tcInteger, "count");
        Count = count.get();
        ASSERT_TRUE(Run->GetLocals()->AddSymbol(count));
        auto spare = std::make_unique<TSymbol>("spare", true, false, false, scLocal, "Integer", tcInteger, "spare");
        ASSERT_TRUE(Run->GetLocals()->AddSymbol(spare));
        Window->OpenProcedurePage(Run);
        const std::string c = "@" + std::to_string(Count->GetId());
        Chart()->setSelected(Chart()->GetChartEndNode());
        Loop = Chart()->InsertRepeat("loop", c + "=0;" + c + "<10;" + c + "=" + c + " + 1", veRepeatForCount, 0);
        Chart()->setSelected(Chart()->GetChartEndNode());
        Decision = Chart()->InsertRepeat("decision", c + "<5", veDecision, 0);
        Chart()->setSelected(Chart()->GetChartEndNode());
        Call = Chart()->InsertMethodCall("Show", "Show (1)", "$" + std::to_string(Show->GetId()) + "(1)",
                                         veProcedureCall, 0);
        ASSERT_TRUE(Loop && Decision && Call);
        SaveAgain();
    }
    VDFlowChart* Chart() const { return Window->GetCurrentChart(); }
    std::string Counter() const { return "@" + std::to_string(Count->GetId()); }
    void SaveAgain()
    {
        Window->Item("SaveApplication1")->trigger();
        ASSERT_FALSE(Project()->IsModified());
    }
    // The element's dialog opened as a double click opens it, answered with
    // that text and OK.
    void EditThroughDialog(const VDFlowNodeModel* node, const std::string& answer)
    {
        ModalAnswer = [answer](QWidget& shown) {
            if (auto* loop = dynamic_cast<TfrmForLoops*>(&shown)) {
                loop->SetByteCode(answer);
                loop->OKBtn->click();
                return loop->result();
            }
            if (auto* condition = dynamic_cast<TIfExprFrm*>(&shown)) {
                condition->SetByteCode(answer);
                condition->OKBtn->click();
                return condition->result();
            }
            auto& params = dynamic_cast<TfrmParams&>(shown);
            params.SetByteCode(answer);
            params.OKBtn->click();
            return params.result();
        };
        Chart()->GetElementByID(node->ID)->OpenEditor();
        ModalAnswer = {};
    }
    // Closing asked (and was cancelled), or closed without a question.
    bool CloseAsks()
    {
        Boxes.clear();
        BoxAnswer = mrCancel;
        const bool closed = Window->CloseProject();
        BoxAnswer = mrOk;
        EXPECT_EQ(closed, Questions().empty());
        return !Questions().empty();
    }

    std::string Saved;
    TMosProcedure* Run = nullptr;
    TMosProcedure* Show = nullptr;
    TSymbol* Count = nullptr;
    VDFlowNodeModel* Loop = nullptr;
    VDFlowNodeModel* Decision = nullptr;
    VDFlowNodeModel* Call = nullptr;
};

} // namespace

TEST_F(TProjectEditsTest, EveryEditAfterASaveMakesClosingAskAndTheSaveThatFollowsKeepsIt)
{
    const std::string c = Counter();
    struct TCase {
        const char* Name;
        std::function<void()> Edit;
        std::function<bool()> Kept; // what the unit file holds when loaded again
    };
    const auto fileHolds = [this](const std::string& text) {
        return FileText(Path("work/Loops.kxc")).find(text) != std::string::npos;
    };
    const TCase cases[] = {
        {"For loop step",
         [&] { EditThroughDialog(Loop, c + "=0;" + c + "<10;" + c + "=" + c + " + 2"); },
         [&] { return fileHolds(c + "=" + c + " + 2"); }},
        {"decision comparison", [&] { EditThroughDialog(Decision, c + ">7"); },
         [&] { return fileHolds(c + ">7"); }},
        {"call argument", [&] { EditThroughDialog(Call, "$" + std::to_string(Show->GetId()) + "(42)"); },
         [&] { return fileHolds("(42)"); }},
        {"Variable Manager delete",
         [&] {
             Window->Item("VariableManager1")->trigger();
             TfrmVariables* manager = VariablesWindow();
             ASSERT_NE(manager, nullptr);
             manager->PageView->setCurrentIndex(vpAll);
             QList<QListWidgetItem*> items = manager->AllVarsListView->findItems("spare", Qt::MatchExactly);
             ASSERT_EQ(items.size(), 1);
             manager->AllVarsListView->setCurrentItem(items.front());
             ASSERT_TRUE(manager->DeleteBtn->isEnabled());
             manager->DeleteBtn->click(); // confirmed with OK
             manager->hide();
         },
         [&] { return !fileHolds("spare"); }},
        {"unit added",
         [&] {
             AnswerUnitName("Extra");
             Window->Item("NewUnit1")->trigger();
             ModalAnswer = {};
         },
         [&] { return FileText(Saved).find("Extra") != std::string::npos; }},
        {"unit removed",
         [&] {
             ModalAnswer = [](QWidget& form) {
                 TRxCustomListBox& list = *dynamic_cast<TVDUnitSelect&>(form).UnitList;
                 for (int i = 0; i < list.Items().GetCount(); ++i)
                     if (list.Items().Get(i) == "Extra")
                         list.SetItemIndex(i);
                 return int(mrOk);
             };
             Window->Item("RemoveUnit2")->trigger();
             ModalAnswer = {};
         },
         [&] { return FileText(Saved).find("Extra") == std::string::npos; }},
    };
    for (const TCase& each : cases) {
        SCOPED_TRACE(each.Name);
        each.Edit();
        EXPECT_TRUE(CloseAsks());
        ASSERT_NE(Project(), nullptr);
        SaveAgain();
        EXPECT_TRUE(each.Kept());
    }
    EXPECT_FALSE(CloseAsks());
    EXPECT_EQ(Project(), nullptr);
}

TEST_F(TProjectEditsTest, OpeningSelectingAndLookingAreNoChanges)
{
    ASSERT_TRUE(Window->CloseProject());
    AnswerOpenDialog(Saved);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    EXPECT_FALSE(CloseAsks()) << "right after opening";

    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    TMosUnit* main = Project()->GetMainUnit();
    for (TMosProcedure* procedure : main->GetProcedures())
        Window->OpenProcedurePage(procedure);
    Window->OpenProcedurePage(main->GetProcedures().front());
    for (VDFlowNode* node : Chart()->GetFlowNodes())
        Chart()->setSelected(node);
    Window->Item("VariableManager1")->trigger();
    Settle();
    EXPECT_FALSE(CloseAsks()) << "after opening pages, selecting and the Variable Manager";
}

// The watch list ------------------------------------------------------------

TEST_F(TMainProjectTest, TheWatchListHooksReachTheCurrentProjectsWatchListOnly)
{
    EXPECT_FALSE(ChartHooks().ShowWatchList);
    EXPECT_FALSE(ChartHooks().AddWatch);
    NewConsole("Watched");
    ASSERT_TRUE(ChartHooks().ShowWatchList);
    TWatchListFrm* watches = GetWatchListFrm();
    ASSERT_NE(watches, nullptr);
    ChartHooks().ShowWatchList();
    EXPECT_TRUE(watches->isVisible());
    ChartHooks().AddWatch("7");
    EXPECT_EQ(watches->ListBox1->count(), 1);
    // A new project gets its own, empty list.
    Project()->GetFlags().Reset(apModified);
    NewConsole("Again");
    ASSERT_NE(GetWatchListFrm(), nullptr);
    ChartHooks().AddWatch("8");
    EXPECT_EQ(GetWatchListFrm()->ListBox1->count(), 1);
    ASSERT_TRUE(Window->CloseProject());
    EXPECT_EQ(GetWatchListFrm(), nullptr);
    EXPECT_FALSE(ChartHooks().ShowWatchList);
    EXPECT_FALSE(ChartHooks().AddWatch);
}

// Application properties ----------------------------------------------------

TEST_F(TMainProjectTest, AppletPropertiesRoundTripTheSize)
{
    ModalAnswer = [](QWidget& form) {
        auto& dialog = dynamic_cast<TfrmNewApplet&>(form);
        dialog.edAppletName->setText("Bouncer");
        dialog.edWidth->SetValue(300);
        dialog.edHeight->SetValue(200);
        return static_cast<int>(mrOk);
    };
    Window->Item("NewJavaApplet1")->trigger();
    Project()->GetFlags().Reset(apModified);
    int shownWidth = 0;
    int shownHeight = 0;
    ModalAnswer = [&](QWidget& form) {
        auto& dialog = dynamic_cast<TfrmNewApplet&>(form);
        shownWidth = static_cast<int>(dialog.edWidth->GetValue());
        shownHeight = static_cast<int>(dialog.edHeight->GetValue());
        dialog.edWidth->SetValue(640);
        dialog.edHeight->SetValue(480);
        return static_cast<int>(mrOk);
    };
    Window->Item("ApplicationProperties1")->trigger();
    EXPECT_EQ(shownWidth, 300);
    EXPECT_EQ(shownHeight, 200);
    EXPECT_EQ(Project()->GetAppletWidth(), 640);
    EXPECT_EQ(Project()->GetAppletHeight(), 480);
    EXPECT_TRUE(Project()->IsModified());
}

TEST_F(TMainProjectTest, MainFormTextIsReadIntoTheDialogWhateverItHolds)
{
    RegisterFormClass();
    AnswerWindowDialog({});
    Window->Item("NewApplication1")->trigger();
    TSymbol* mainForm = Project()->GetMainUnit()->GetSymbols()->FindByName("MainForm");
    ASSERT_NE(mainForm, nullptr);
    struct TCase {
        std::string Text;
        TWindowAnswer Expected; // name, title, position, top, left, width, height
    };
    const TCase cases[] = {
        {"(\"Demo\",380,240,2)", {"Demo", "Demo", 2, 0, 0, 380, 240}},
        {"(\"Demo\",10,20,500,300)", {"Demo", "Demo", 5, 10, 20, 500, 300}},
        {"(\"Big, Small\",380,240,0)", {"Demo", "Big", 5, 0, 380, 240, 0}},
        {"", {"Demo", "", 0, 0, 0, 0, 0}},
        {"(\"T\"", {"Demo", "T", 0, 0, 0, 0, 0}},
        {"\"T\",7,eight,9", {"Demo", "T", 0, 0, 0, 7, 0}},
        {"(\"T\",1,2,77)", {"Demo", "T", 0, 0, 0, 1, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TMemoryStream* stream = mainForm->GetValueStream();
        stream->Clear();
        WriteStringToStream(c.Text, stream);
        WindowDialogResult = mrCancel;
        AnswerWindowDialog({});
        Window->Item("ApplicationProperties1")->trigger();
        EXPECT_EQ(Shown.Name, c.Expected.Name);
        EXPECT_EQ(Shown.Title, c.Expected.Title);
        EXPECT_EQ(Shown.Position, c.Expected.Position);
        EXPECT_EQ(Shown.Top, c.Expected.Top);
        EXPECT_EQ(Shown.Left, c.Expected.Left);
        EXPECT_EQ(Shown.Width, c.Expected.Width);
        EXPECT_EQ(Shown.Height, c.Expected.Height);
        EXPECT_FALSE(ShownMenuChecks);
        EXPECT_EQ(ValueText(mainForm), c.Text) << "Cancel changes nothing";
    }
    // Streams that hold no readable text read as empty.
    for (const std::string& bytes : {std::string("\x02"), std::string("\xff\xff\x00\x00", 4)}) {
        TMemoryStream* stream = mainForm->GetValueStream();
        stream->Clear();
        stream->WriteBytes(bytes);
        Window->Item("ApplicationProperties1")->trigger();
        EXPECT_EQ(Shown.Title, "");
        EXPECT_EQ(Shown.Width, 0);
    }
}

TEST_F(TMainProjectTest, MainFormTextIsRebuiltOnOkAlsoForALoadedProject)
{
    RegisterFormClass();
    AnswerWindowDialog({});
    Window->Item("NewApplication1")->trigger();
    SaveAsPath = Path("work/Demo.mpj");
    Window->SaveProject();
    ASSERT_TRUE(fs::exists(SaveAsPath));
    AnswerOpenDialog(SaveAsPath);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    ASSERT_EQ(Project()->GetKind(), akWindowApplication);

    AnswerWindowDialog({"Ignored", "Shown Title", 5, 7, 8, 640, 480});
    Window->Item("ApplicationProperties1")->trigger();
    EXPECT_EQ(Shown.Title, "Demo");
    EXPECT_EQ(Shown.Width, 380);
    const TSymbol* mainForm = Project()->GetMainUnit()->GetSymbols()->FindByName("MainForm");
    EXPECT_EQ(ValueText(mainForm), "(\"Shown Title\",7,8,640,480)");
    EXPECT_EQ(Project()->GetTitle(), "Demo");

    AnswerWindowDialog({"Ignored", "Again", 3, 0, 0, 100, 50});
    Window->Item("ApplicationProperties1")->trigger();
    EXPECT_EQ(Shown.Position, 5);
    EXPECT_EQ(Shown.Top, 7);
    EXPECT_EQ(ValueText(mainForm), "(\"Again\",100,50,3)");
}

TEST_F(TMainProjectTest, ApplicationPropertiesOfAConsoleApplicationOrNoProjectDoNothing)
{
    EXPECT_TRUE(Enabled("ApplicationProperties1"));
    Window->Item("ApplicationProperties1")->trigger();
    NewConsole("Plain");
    Forms.clear();
    Window->Item("ApplicationProperties1")->trigger();
    EXPECT_TRUE(Forms.empty());
}

// Start-up ------------------------------------------------------------------

TEST_F(TMainProjectTest, TheStartupDialogsChoiceRunsTheCommand)
{
    Window.reset();
    GetOptions()->ShowStartupScreen = true;
    InputAnswer = "Started";
    ModalAnswer = [](QWidget& form) {
        dynamic_cast<TStartupFrm&>(form).StartupOptions->SetItemIndex(1);
        return static_cast<int>(mrOk);
    };
    Make();
    Settle();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetTitle(), "Started");
    EXPECT_EQ(Project()->GetKind(), akConsoleApplication);
}

TEST_F(TMainProjectTest, TheCommandLineOpensItsProject)
{
    const std::string path = SavedConsole("Argued");
    Window.reset();
    SetProgramArguments({"korvex", path});
    Make();
    Settle();
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->GetTitle(), "Argued");
}

// The embedded machine ------------------------------------------------------

namespace {

// The machine is made once per process, with the first window: the
// installation's JDK must be named before.
class TProjectPathTest : public TMainProjectTest {
protected:
    void BeforeMake() override
    {
        const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
        const std::string installation = std::string(build ? build : KORVEX_BUILD_DIR_FALLBACK) + "/korvex";
        SetEnv("KORVEX_INSTALL_DIR", installation);
        GetOptions()->InstallationPath = installation;
    }
};

} // namespace

TEST_F(TProjectPathTest, LoadingTellsTheEmbeddedMachineTheProjectsFolder)
{
    ASSERT_NE(GetJavaVM()->GetEnv(), nullptr) << "no JDK at " << GetOptions()->InstallationPath;
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    AnswerOpenDialog(path);
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    JNIEnv* env = GetJavaVM()->GetEnv();
    jclass system = env->FindClass("java/lang/System");
    jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, env->NewStringUTF("project.path")));
    ASSERT_NE(value, nullptr);
    const char* chars = env->GetStringUTFChars(value, nullptr);
    EXPECT_EQ(std::string(chars), Path("work"));
    env->ReleaseStringUTFChars(value, chars);
}

// Projects sharing a folder -------------------------------------------------

// Two projects saved side by side: every road by which a unit of a name
// the other project has could join refuses, naming the file, and the
// other project's files stay as they were.
TEST_F(TMainProjectTest, AProjectNeverTakesTheUnitFilesOfAnotherProjectInItsFolder)
{
    NewConsole("Konsole");
    AnswerUnitName("Helper");
    Window->Item("NewUnit1")->trigger();
    ASSERT_NE(Project()->FindUnit("Helper"), nullptr);
    Project()->FindUnit("Helper")->SetDescription("FromKonsole");
    AnswerUnitName("Tool", "app");
    Window->Item("JavaClass1")->trigger();
    ASSERT_NE(Project()->FindUnit("Tool"), nullptr);
    SaveAsPath = Path("work/Konsole.mpj");
    Window->Item("SaveApplication1")->trigger();
    ASSERT_FALSE(Project()->IsModified());
    const std::vector<std::string> konsoleFiles = {"Konsole.mpj", "Helper.kxc", "Tool.kxc", "Tool.java"};
    std::map<std::string, std::string> konsole;
    for (const std::string& name : konsoleFiles)
        konsole[name] = FileText(Path("work/" + name));
    fs::create_directories(Path("elsewhere"));
    TMosUnit("Helper", "Helper", false, ukFlowchart, "java.lang.Object").SaveToFile(Path("elsewhere/Helper.kxc"));

    NewConsole("Adder");
    SaveAsPath = Path("work/Adder.mpj");
    AnswerFilesOnly();
    Window->Item("SaveApplication1")->trigger();
    ASSERT_FALSE(Project()->IsModified());
    // A unit file no project lists, left by another program.
    WriteText(Path("work/Stray.kxc"), "someone's");
    const std::string notOurs = "is there already, and it is not this project's";
    const struct {
        const char* Road;
        std::function<void()> Try;
        const char* File;
        std::string Why;
    } roads[] = {
        {"New Unit", [&] { AnswerUnitName("Helper"); Window->Item("NewUnit1")->trigger(); }, "Helper.kxc",
         "belongs to the project " + Path("work/Konsole.mpj")},
        {"Java class", [&] { AnswerUnitName("Tool", "app"); Window->Item("JavaClass1")->trigger(); }, "Tool.kxc",
         "belongs to the project " + Path("work/Konsole.mpj")},
        {"Add Unit", [&] { AnswerOpenDialog(Path("elsewhere/Helper.kxc")); Window->Item("AddUnit2")->trigger(); },
         "Helper.kxc", "belongs to the project " + Path("work/Konsole.mpj")},
        {"New Unit, a stray file", [&] { AnswerUnitName("Stray"); Window->Item("NewUnit1")->trigger(); },
         "Stray.kxc", notOurs},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.Road);
        Boxes.clear();
        road.Try();
        EXPECT_EQ(UnitNames(), (std::vector<std::string>{"Adder Constants", "Adder"}));
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Type, mtError);
        EXPECT_NE(Boxes[0].Text.find(Path("work/") + road.File + " " + road.Why), std::string::npos)
            << Boxes[0].Text;
    }
    EXPECT_EQ(FileText(Path("work/Stray.kxc")), "someone's");

    // A unit that joined before the project had a folder is refused by the
    // save into this one, and nothing of the new project is written.
    NewConsole("Later");
    AnswerUnitName("Helper");
    Window->Item("NewUnit1")->trigger();
    ASSERT_NE(Project()->FindUnit("Helper"), nullptr);
    Boxes.clear();
    SaveAsPath = Path("work/Later.mpj");
    AnswerFilesOnly();
    Window->Item("SaveApplication1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "The project cannot be saved: " + Path("work/Helper.kxc") + " belongs to the project " +
                                 Path("work/Konsole.mpj") + ". If " + Path("work/Konsole.mpj") +
                                 " is a copy of this project, move it out of this folder; otherwise save this "
                                 "project with Save As into a folder of its own. Nothing was written.");
    EXPECT_TRUE(Project()->GetProjectPath().empty());
    EXPECT_FALSE(fs::exists(Path("work/Later.mpj")));
    EXPECT_FALSE(fs::exists(Path("work/Later.kxc")));

    for (const std::string& name : konsoleFiles)
        EXPECT_EQ(FileText(Path("work/" + name)), konsole[name]) << name;
    BoxAnswer = mrNo;
    AnswerOpenDialog(Path("work/Konsole.mpj"));
    Window->Item("LoadApplication1")->trigger();
    ASSERT_NE(Project(), nullptr);
    ASSERT_NE(Project()->FindUnit("Helper"), nullptr);
    EXPECT_EQ(Project()->FindUnit("Helper")->GetDescription(), "FromKonsole");
}

// The saving page's Save As: the project file takes the new name, the
// files named after the title and the units keep theirs, so in the
// project's own folder Save As refuses, naming those files; in another
// folder it saves.
TEST_F(TMainProjectTest, SaveAsKeepsTheUnitsNamesSoItNeedsAnotherFolderAsTheSavingPageSays)
{
    // The unit keeps inline code, of which it has none: no ".ilc" file.
    InstallInlineCodeCache();
    const std::string first = SavedConsole("Konsole");
    SetInlineCodeStoreFactory({});
    ASSERT_NE(Project()->GetUnits().front()->GetInlineCodeStore(), nullptr);
    ASSERT_FALSE(fs::exists(Path("work/Konsole.ilc")));
    const std::vector<std::string> shown = {::Shown(Window->Menu("File1")->title()) + " > " +
                                                ::Shown(Window->Item("SaveApplication1")->text()),
                                            ::Shown(Window->Item("SaveApplicationAs1")->text())};
    EXPECT_TRUE(QuotesInOrder("pages/UserManual/saving.html", "", shown));
    const std::string page = std::regex_replace(HelpSource("pages/UserManual/saving.html"), std::regex("\\s+"), " ");
    EXPECT_NE(page.find("choose another folder"), std::string::npos) << page;

    Boxes.clear();
    SaveAsPath = Path("work/Copy.mpj");
    Window->Item("SaveApplicationAs1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.starts_with("The project cannot be saved as " + Path("work/Copy.mpj")))
        << Boxes[0].Text;
    EXPECT_NE(Boxes[0].Text.find(Path("work/Konsole.kxc") + " are files of " + first), std::string::npos)
        << Boxes[0].Text;
    EXPECT_EQ(Boxes[0].Text.find(".ilc"), std::string::npos) << Boxes[0].Text << "\nonly the files there are named";
    EXPECT_NE(Boxes[0].Text.find("Choose another folder"), std::string::npos) << Boxes[0].Text;
    EXPECT_FALSE(fs::exists(Path("work/Copy.mpj")));
    EXPECT_EQ(Project()->GetProjectPath(), first);

    Boxes.clear();
    fs::create_directories(Path("copy"));
    SaveAsPath = Path("copy/Copy.mpj");
    Window->Item("SaveApplicationAs1")->trigger();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(fs::exists(Path("copy/Copy.mpj")));
    EXPECT_TRUE(fs::exists(Path("copy/Konsole.kxc"))) << "the unit keeps its name";
}

// A project another window holds open says so when it is opened; one no
// window holds opens without a word.
TEST_F(TMainProjectTest, OpeningAProjectAnotherWindowHasOpenSaysSo)
{
    const std::string path = SavedConsole("Hello");
    ASSERT_TRUE(Window->CloseProject());
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        const auto other = held ? std::make_unique<TProjectPresence>(path) : nullptr;
        Boxes.clear();
        AnswerOpenDialog(path);
        Window->Item("LoadApplication1")->trigger();
        ASSERT_NE(Project(), nullptr);
        ASSERT_EQ(Boxes.size(), held ? 1u : 0u);
        if (held) {
            EXPECT_EQ(Boxes[0].Text, "The project " + path + " is open in another Korvex window too. A save here "
                                     "replaces what is saved there; before a save, each window asks when the "
                                     "other has changed the project's files.");
        }
        ASSERT_TRUE(Window->CloseProject());
    }
}

// Saving a project over files that are its own ----------------------------


// Save As elsewhere, then back onto the project file it came from (the
// older copy brought up to date): one question names that project and the
// files the save replaces; Cancel writes nothing, Yes saves there.
TEST_F(TMainProjectTest, SaveAsBackOntoTheOriginalProjectFileAsksOnceNamingItsFiles)
{
    const std::string original = SavedWithUnit("Demo", "Part");
    fs::create_directories(Path("copy"));
    SaveAsPath = Path("copy/Demo.mpj");
    Boxes.clear();
    Window->Item("SaveApplicationAs1")->trigger();
    ASSERT_EQ(Project()->GetProjectPath(), SaveAsPath);
    EXPECT_TRUE(Boxes.empty());

    Project()->FindUnit("Part")->SetDescription("brought up to date");
    Project()->GetFlags().Set(apModified);
    const std::map<std::string, std::string> before = FilesIn(Path("work"));
    SaveAsPath = original;
    BoxAnswer = mrCancel;
    Window->Item("SaveApplicationAs1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Type, mtConfirmation);
    for (const std::string& file : {original, Path("work/Part.kxc"), Path("work/Demo.kxc")})
        EXPECT_NE(Boxes[0].Text.find(file), std::string::npos) << file << "\n" << Boxes[0].Text;
    EXPECT_EQ(FilesIn(Path("work")), before);
    EXPECT_EQ(Project()->GetProjectPath(), Path("copy/Demo.mpj"));

    Boxes.clear();
    BoxAnswer = mrYes;
    Window->Item("SaveApplicationAs1")->trigger();
    EXPECT_EQ(Boxes.size(), 1u) << "asked once, and not refused";
    EXPECT_EQ(Project()->GetProjectPath(), original);
    EXPECT_FALSE(Project()->IsModified());
    EXPECT_NE(FileText(Path("work/Part.kxc")).find("brought up to date"), std::string::npos);
}

// Save As under a new name beside the project: refused, naming the unit
// files that keep their names and saying to choose another folder; Save As
// into another folder then saves it.
TEST_F(TMainProjectTest, SaveAsUnderANewNameBesideTheProjectNamesTheUnitFilesAndAnotherFolderWorks)
{
    const std::string path = SavedWithUnit("Decisions", "Rules");
    const std::map<std::string, std::string> before = FilesIn(Path("work"));
    SaveAsPath = Path("work/Decisions 2.mpj");
    Boxes.clear();
    Window->Item("SaveApplicationAs1")->trigger();
    ASSERT_EQ(Boxes.size(), 1u);
    const std::string& said = Boxes[0].Text;
    EXPECT_NE(said.find(Path("work/Rules.kxc")), std::string::npos) << said;
    EXPECT_NE(said.find(Path("work/Decisions.kxc")), std::string::npos) << said;
    EXPECT_EQ(said.find(".res"), std::string::npos) << said;
    EXPECT_NE(said.find("Choose another folder"), std::string::npos) << said;
    EXPECT_EQ(FilesIn(Path("work")), before);
    EXPECT_EQ(Project()->GetProjectPath(), path);

    fs::create_directories(Path("other"));
    SaveAsPath = Path("other/Decisions 2.mpj");
    Boxes.clear();
    Window->Item("SaveApplicationAs1")->trigger();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Project()->GetProjectPath(), SaveAsPath);
    EXPECT_TRUE(fs::exists(Path("other/Rules.kxc")));
    EXPECT_EQ(FilesIn(Path("work")), before);
}

// A unit removed from the project and saved, then added again from its
// file: its form file beside it comes back with it, and the save replaces
// nothing but the project's own.
TEST_F(TMainProjectTest, AUnitAddedAgainFromItsFileComesBackWithItsFormFile)
{
    SavedWithUnit("Demo", "Panel");
    WriteText(Path("work/Panel.kxm"), "its form");
    BoxAnswer = mrNo;
    Project()->RemoveUnit(Project()->FindUnit("Panel")); // as Remove Unit from Project does
    ASSERT_EQ(Project()->FindUnit("Panel"), nullptr);
    Window->Item("SaveApplication1")->trigger();
    ASSERT_FALSE(Project()->IsModified());

    Boxes.clear();
    AnswerOpenDialog(Path("work/Panel.kxc"));
    Window->Item("AddUnit2")->trigger();
    EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
    ASSERT_NE(Project()->FindUnit("Panel"), nullptr);
    Window->Item("SaveApplication1")->trigger();
    EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
    EXPECT_FALSE(Project()->IsModified());
    EXPECT_EQ(FileText(Path("work/Panel.kxm")), "its form");
}

// A Java file of the project's folder is read into the unit of its class's
// name, whose own ".java" it is: removed and loaded again, the unit joins
// with its files beside it and the save writes them without a word.
TEST_F(TMainProjectTest, AJavaFileLoadedFromTheProjectFolderIsItsUnitsOwnFile)
{
    SavedConsole("Demo");
    WriteText(Path("work/Greeter.java"), "class Greeter {\n}\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Boxes.clear();
        AnswerOpenDialog(Path("work/Greeter.java"));
        Window->LoadJavaFile1Click();
        EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
        TMosUnit* unit = Project()->FindUnit("Greeter");
        ASSERT_NE(unit, nullptr) << ::testing::PrintToString(UnitNames());
        unit->GetJavaLines()->Add("// round " + std::to_string(round));
        unit->SetModified(true);
        Window->Item("SaveApplication1")->trigger();
        EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
        EXPECT_FALSE(Project()->IsModified());
        EXPECT_TRUE(fs::exists(Path("work/Greeter.kxc")));
        EXPECT_NE(FileText(Path("work/Greeter.java")).find("// round " + std::to_string(round)), std::string::npos);
        BoxAnswer = mrNo;
        Window->ClosePage(Window->ActivePage());
        Project()->RemoveUnit(unit); // as Remove Unit from Project does
        Window->Item("SaveApplication1")->trigger();
        BoxAnswer = mrOk;
    }
}

// The question a save asks about changed files shows over the window that
// asks it, with the arrow, not under the save's wait cursor, which comes
// back afterwards.
TEST_F(TMainProjectTest, TheChangedFilesQuestionIsNotAskedUnderTheWaitCursor)
{
    SavedConsole("Hello");
    WriteText(Path("work/Hello.kxc"), "changed by someone else");
    std::vector<int> shapes;
    Boxes.clear();
    SetDialogAnswerer([&](TDialogRequest& request) {
        Boxes.push_back(request);
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes.push_back(cursor ? cursor->shape() : -1);
        return static_cast<int>(mrCancel);
    });
    Project()->GetFlags().Set(apModified);
    Window->Item("SaveApplication1")->trigger();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(Boxes[0].Over, static_cast<QWidget*>(Window.get()));
    EXPECT_NE(shapes[0], Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(FileText(Path("work/Hello.kxc")), "changed by someone else");
}

// Another window's save (a process of its own) is midway through its moves
// when Save is pressed in this window: one question names every file that
// save wrote, Yes saves, and no second question follows.
TEST_F(TMainProjectTest, SaveWhileAnotherWindowsSaveIsMidwayAsksOnce)
{
    // The lock folder alone: this window waits there while the other is stopped.
    SetByteLockCall([](int, int, struct flock*) {
        errno = ENOLCK;
        return -1;
    });
    const std::string path = SavedConsole("Hello");
    for (const char* unit : {"PartA", "PartB", "PartC"}) {
        AnswerUnitName(unit);
        Window->Item("NewUnit1")->trigger();
    }
    Window->Item("SaveApplication1")->trigger();
    ASSERT_FALSE(Project()->IsModified());
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(told[0]);
        int moved = 0;
        SetSaveStepHook([&](const char* step) {
            if (std::strcmp(step, "moved") != 0 || ++moved != 3)
                return;
            if (::write(told[1], "m", 1) != 1)
                ::_exit(3);
            ::raise(SIGSTOP);
        });
        TMosApplication b;
        bool saved = b.LoadFromFile(path, nullptr);
        for (TMosUnit* unit : b.GetUnits())
            unit->SetDescription("window B");
        b.GetFlags().Set(apModified);
        try {
            b.WriteToFile();
        } catch (...) {
            saved = false;
        }
        ::_exit(saved ? 0 : 1);
    }
    ::close(told[1]);
    char c = 0;
    const bool midway = ::read(told[0], &c, 1) == 1;
    ::close(told[0]);
    int status = 0;
    bool reaped = false;
    const auto letItFinish = [&] {
        if (reaped)
            return;
        reaped = true;
        ::kill(other, SIGCONT);
        EXPECT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other window's save failed";
    };
    if (midway) {
        EXPECT_EQ(::waitpid(other, &status, WUNTRACED), other);
    }
    SetLockFolderStepHook([&](const char*) { letItFinish(); });
    SetDialogAnswerer([&](TDialogRequest& request) {
        Boxes.push_back(request);
        letItFinish();
        return mrYes;
    });
    Boxes.clear();
    Project()->GetMainUnit()->SetDescription("window A");
    Project()->GetFlags().Set(apModified);
    if (midway) {
        Window->Item("SaveApplication1")->trigger();
        Settle();
    }
    letItFinish();
    SetLockFolderStepHook({});
    SetByteLockCall({});
    SetDialogAnswerer([this](TDialogRequest& request) {
        Boxes.push_back(request);
        if (request.IsInput)
            request.Value = InputAnswer;
        return BoxAnswer;
    });
    ASSERT_TRUE(midway) << "the other window's save never got midway";
    ASSERT_EQ(Boxes.size(), 1u) << Boxes.back().Text;
    for (const char* unit : {"PartA", "PartB", "PartC"})
        EXPECT_NE(Boxes[0].Text.find(Path(std::string("work/") + unit + ".kxc")), std::string::npos) << Boxes[0].Text;
    EXPECT_FALSE(Project()->IsModified());
}
