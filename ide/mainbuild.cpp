// The commands that turn the open project into a compiled Java program and
// run or debug it: Build, Compile Unit, Generate Java and View Source,
// Distribute, and the Run menu's Run, Step Over, Trace Into and Program
// Reset.
#include <QAction>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "flowchart/displaypages.h"
#include "flowchart/vdsyntaxmemo.h"
#include "foundation/flagguard.h"
#include "foundation/ststrl.h"
#include "ide/mainform.h"
#include "ide/pieces.h"
#include "javatools/codedebugfactory.h"
#include "javatools/vdjavac.h"
#include "javatools/vdredist.h"
#include "language/applicationbuilder.h"
#include "language/codedebug.h"
#include "language/unitpeer.h"
#include "model/buildapp.h"
#include "model/identifiers.h"
#include "model/javadebug.h"
#include "model/javaservices.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/unitusers.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"

namespace {

// Puts the current directory back when left, unless the command keeps the
// one it made current (the project folder after Build and Run).
class TCurrentDirectory {
public:
    TCurrentDirectory() { Saved = std::filesystem::current_path(Error); }
    ~TCurrentDirectory()
    {
        if (!Kept && !Saved.empty())
            std::filesystem::current_path(Saved, Error);
    }
    TCurrentDirectory(const TCurrentDirectory&) = delete;
    TCurrentDirectory& operator=(const TCurrentDirectory&) = delete;

    bool Change(const std::string& folder)
    {
        std::filesystem::current_path(folder, Error);
        return !Error;
    }
    void Keep() { Kept = true; }

private:
    std::filesystem::path Saved;
    std::error_code Error;
    bool Kept = false;
};

// Creates the project's resource file empty and names it to the machine.
void CreateResourceFile(const std::string& path)
{
    { TFileStream created(path, fmCreate); }
    GetJavaServices().SetSystemProperty("Korvex.res.file", path);
}

// The Java names of the classes no unit of the project is: those of units
// removed from it, and those whose files ("X.java" in the project folder,
// "X.class" in the class folder) lie there, left by a unit since removed or
// put there by hand.
std::vector<std::string> AbsentUnitNames(const TMosApplication& project)
{
    std::set<std::string> held;
    for (const TMosUnit* unit : project.GetUnits()) {
        held.insert(SanitizeIdentifier(unit->GetName()));
        const std::string& className = unit->GetClassName();
        held.insert(className.substr(className.rfind('.') + 1));
    }
    std::set<std::string> absent;
    const auto look = [&](const std::string& folder, const char* extension) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::filesystem::path& path = entry.path();
            const std::string stem = path.stem().string();
            if (path.extension() == extension && stem.find('$') == std::string::npos && !held.contains(stem) &&
                entry.is_regular_file(error))
                absent.insert(stem);
        }
    };
    for (const std::string& removed : project.RemovedUnitJavaNames())
        if (!held.contains(removed))
            absent.insert(removed);
    look(project.GetProjectFolder(), ".java");
    look(ClassOutputFolder(project.GetProjectFolder()), ".class");
    return {absent.begin(), absent.end()};
}

// The compiler failed when it did not run or reported an error; warnings
// and notes are no failure.
bool CompilerFailed(const TStrings& lines)
{
    static const std::regex error(R"((^|:\d+: )error: |^\d+ errors?$)");
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::string line = lines.Get(i);
        if (line == SCompilerNotAvailable || std::regex_search(line, error))
            return true;
    }
    return false;
}

// The file named by the compiler's first error, found beside the compiled
// file when named relative; the compiled file when no error names one.
std::string FileOfFirstError(const TStrings& lines, const std::string& compiled)
{
    static const std::regex error(R"(^(.+\.java):\d+: error: )");
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::string line = lines.Get(i);
        std::smatch found;
        if (!std::regex_search(line, found, error))
            continue;
        std::filesystem::path named(found[1].str());
        if (named.is_relative())
            named = std::filesystem::path(compiled).parent_path() / named;
        std::error_code missing;
        if (std::filesystem::is_regular_file(named, missing))
            return named.string();
    }
    return compiled;
}

TMosUnitPeer* UnitPeerOf(TMosUnit* unit)
{
    if (auto* peer = dynamic_cast<TMosUnitPeer*>(unit->GetPeer()))
        return peer;
    auto peer = std::make_unique<TMosUnitPeer>(unit);
    TMosUnitPeer* made = peer.get();
    unit->SetPeer(std::move(peer));
    return made;
}

} // namespace

TfrmMain::TPrivateFolder::~TPrivateFolder()
{
    if (Path.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(Path, error);
}

std::string TfrmMain::GeneratedJavaFolder()
{
    if (!FGeneratedJavaFolder.Path.empty())
        return FGeneratedJavaFolder.Path;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvex-java-XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(pattern.data()))
        throw Exception("The folder for generated Java could not be created: " + pattern);
    FGeneratedJavaFolder.Path = AddBackSlashL(pattern);
    return FGeneratedJavaFolder.Path;
}

void TfrmMain::AttachBuildCommands()
{
    const auto guarded = [](auto command) { return [command] { Guarded(command); }; };
    AttachCommand("Build1", guarded([this] { Build1Click(); }));
    AttachCommand("tbBuild", guarded([this] { Build1Click(); }));
    AttachCommand("Compile1", guarded([this] { Compile1Click(); }));
    AttachCommand("GenerateJavaandEditSource1", guarded([this] { GenerateJavaandEditSource1Click(); }));
    AttachCommand("Distribute1", guarded([this] { Distribute1Click(); }));
    Item("GenerateJavaandEditSource1")->setEnabled(false);
    // The Run menu group sets the four items' states; "R" follows Run and
    // "G" its menu item.
    const auto attach = [this](const char* name, auto command) {
        QObject::connect(Item(name), &QAction::triggered, this, [command] { Guarded(command); });
    };
    attach("Run3", [this] { Run1Click(); });
    attach("tbRun", [this] { Run1Click(); });
    attach("tbGenerateAndView", [this] { GenerateJavaandEditSource1Click(); });
    attach("StepOver1", [this] { StepOver(); });
    attach("TraceInto1", [this] { TraceInto(); });
    attach("ProgramReset1", [this] { ProgramReset(); });
    const auto follow = [this](const char* item, const char* button) {
        Item(button)->setEnabled(Item(item)->isEnabled());
        QObject::connect(Item(item), &QAction::enabledChanged, Item(button), &QAction::setEnabled);
    };
    follow("Run3", "tbRun");
    follow("GenerateJavaandEditSource1", "tbGenerateAndView");
}

// Build ----------------------------------------------------------------------

bool TfrmMain::EnsureProjectFolder()
{
    if (FProject->GetProjectFolder().empty())
        SaveProject();
    return FProject && !FProject->GetProjectFolder().empty();
}

void TfrmMain::Build1Click() { BuildCommand(); }

bool TfrmMain::BuildCommand()
{
    if (!FProject || FBuilding)
        return false;
    TFlagGuard building(FBuilding);
    if (!EnsureProjectFolder())
        return false;
    return BuildProject();
}

bool TfrmMain::BuildProject()
{
    TMosApplication* project = FProject.get();
    const std::string folder = project->GetProjectFolder();
    CreateResourceFile(folder + project->GetResourceFileName());
    project->ResolveClassAliases();

    TfrmBuildApp progress(this, "Application");
    FMessageLines->Clear();
    // The build's lines and the compiler's errors are read there.
    ShowPanelTab(Components, StatusTabs, 1);
    AddMessage("Building: " + project->GetTitle());
    // What an earlier build made is not what the project now holds: a
    // build that fails leaves nothing to distribute.
    Item("Distribute1")->setEnabled(false);
    if (!BuildMayStart())
        return false;
    progress.show();
    // Generation replaces the unit peers that a running program's receive
    // thread reads: the run ends first.
    EndDebugRun(project);
    GenerateAllTokenStreams(project, &progress, FMessageLines.get());

    TCurrentDirectory directory;
    directory.Change(folder);
    bool built = false;
    {
        VDApplicationBuilder builder;
        builder.SetOutputFolder(folder);
        built = project->GenerateJava(&builder, &progress, FMessageLines.get());
    }
    progress.Source->setValue(progress.Source->maximum());
    progress.Exec->setMaximum(2);
    progress.Exec->setValue(1);

    TMosUnit* main = project->GetMainUnit();
    project->SetCodeDebug(nullptr);
    built = built && main && CompileUnit(main);
    MakeDebugger(built ? main : nullptr);
    project->MarkBuilt();
    FBuiltClassFolder = ClassOutputFolder(folder);
    progress.Exec->setValue(2);
    directory.Keep();
    if (!built)
        return false;
    AddMessage("Building Complete: " + PathForMessage(folder) + project->GetTitle());
    Item("Distribute1")->setEnabled(IsPiecePresent(TIdePiece::Redistributable));
    return true;
}

bool TfrmMain::BuildMayStart()
{
    std::vector<std::string> refusals = UsesOfAbsentUnits(*FProject, AbsentUnitNames(*FProject));
    const std::vector<std::string> members = UsesOfRemovedMembers(*FProject);
    refusals.insert(refusals.end(), members.begin(), members.end());
    if (const std::string noMainForm = MissingMainFormText(*FProject); !noMainForm.empty())
        refusals.insert(refusals.begin(), noMainForm);
    if (refusals.empty())
        return true;
    std::string text;
    for (const std::string& refusal : refusals) {
        AddMessage(refusal);
        text += (text.empty() ? "" : "\n") + refusal;
    }
    AddMessage("The program was not built.");
    MakeDebugger(nullptr);
    ShowError(text);
    return false;
}

void TfrmMain::MakeDebugger(TMosUnit* main)
{
    if (main) {
        CreateCodeDebug(FProject.get(), SanitizeIdentifier(main->GetName()), FDebugMenu.get(), FMessageLines.get());
        return;
    }
    // A failed build leaves no debugger, so the next Run builds again.
    if (FDebugMenu) {
        FDebugMenu->EnableRun(true);
        FDebugMenu->EnableReset(false);
    }
}

bool TfrmMain::CompileUnit(TMosUnit* unit)
{
    if (!unit || !FProject)
        return false;
    TMosUnitPeer* peer = UnitPeerOf(unit);
    peer->SetOutputFolder(FProject->GetProjectFolder());
    TStringList messages;
    peer->Compile(FMessageLines.get(), &messages);
    // Warnings and notes stay on the Messages page; errors are shown beside
    // the file that holds the first of them.
    if (!CompilerFailed(messages))
        return true;
    std::vector<std::string> lines;
    for (int i = 0; i < messages.GetCount(); ++i)
        lines.push_back(messages.Get(i));
    TfrmJavaDebug window(this, FileOfFirstError(messages, peer->GetJavaFileName()), lines);
    return false;
}

void TfrmMain::Compile1Click()
{
    if (!FProject || FBuilding)
        return;
    TFlagGuard building(FBuilding);
    if (!EnsureProjectFolder())
        return;
    if (TMosUnit* unit = JavaUnitOfPage(ActivePage()))
        CompileUnit(unit);
}

// Generate Java and View Source ---------------------------------------------

void TfrmMain::GenerateJavaandEditSource1Click()
{
    if (!FProject || FBuilding || !ActivePage())
        return;
    FProject->ResolveClassAliases();
    FMessageLines->Clear();
    // An inline-code page goes back to the chart it belongs to; the walk is
    // bounded by the history, which need not lead to a chart.
    for (std::size_t left = FPageStack ? FPageStack->GetHistory().size() : 0;
         left > 0 && PageTag(ActivePage()) == tagInlineCode; --left)
        FPageStack->GoBack();
    if (PageTag(ActivePage()) != tagChart || !FCurrentProcedure)
        return;
    TFlagGuard building(FBuilding);
    TMosProcedure* procedure = FCurrentProcedure;
    TMosUnit* unit = procedure->GetUnit();
    AddMessage("Generating Token Stream: " + unit->GetName() + "." + procedure->GetCaption());
    unit->GenerateTokenStreams();

    const std::string folder = GeneratedJavaFolder();
    TCurrentDirectory directory;
    if (!directory.Change(folder))
        throw Exception("The folder for generated Java could not be entered: " + folder);
    try {
        CreateResourceFile(FProject->GetProjectFolder() + FProject->GetResourceFileName());
    } catch (const Exception&) {
        throw Exception(SResourceFileError);
    }
    AddMessage("Creating Java Code: " + unit->GetName());
    // The unit's new peer replaces the one a running program is read through.
    EndDebugRun(FProject.get());
    {
        VDApplicationBuilder builder;
        builder.SetMessages(FMessageLines.get());
        builder.SetOutputFolder(folder);
        builder.BuildUnit(unit, FProject->GetCodeTemplateKind());
    }
    AddMessage("Building Complete: " + FProject->GetTitle());
    ShowGeneratedJava(unit, folder + ForceExtensionL(SanitizeIdentifier(unit->GetName()), "java"));
}

void TfrmMain::ShowGeneratedJava(TMosUnit* unit, const std::string& javaFile)
{
    QWidget* sheet = nullptr;
    for (int i = 0; i < tabFlowViewer->count() && !sheet; ++i)
        if (PageTag(tabFlowViewer->widget(i)) == tagGeneratedJava)
            sheet = tabFlowViewer->widget(i);
    if (!sheet) {
        sheet = new QWidget; // owned by the tab widget
        sheet->setProperty("Tag", tagGeneratedJava);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* editor = new VDSyntaxMemo(sheet);
        SetUpCodeEditor(editor);
        layout->addWidget(editor);
        tabFlowViewer->addTab(sheet, ToQString(unit->GetName()));
    }
    tabFlowViewer->setTabText(tabFlowViewer->indexOf(sheet), ToQString(unit->GetName()));
    ShowPage(sheet);
    VDSyntaxMemo* memo = sheet->findChild<VDSyntaxMemo*>();
    memo->LoadFromFile(javaFile);
    // A print's header names the unit's Java file where Build writes it,
    // not this window's private copy.
    memo->SetPrintTitle(FProject->GetProjectFolder() + JustFilenameL(javaFile));
}

// Distribute -----------------------------------------------------------------

void TfrmMain::Distribute1Click()
{
    if (!FProject || !FProject->GetMainUnit() || FBuilding)
        return;
    // The JAR holds the project as it is now, as Run would run it: a change
    // since the last good build is built first.
    if (!GetCodeDebug(FProject.get()) || BuildIsStale()) {
        if (!BuildCommand()) {
            if (FProject)
                AddMessage("Nothing was distributed: the program as the project now holds it does not build.");
            return;
        }
    }
    const std::string mainName = FProject->GetMainUnit()->GetName();
    TSaveDialog TargetJar;
    TargetJar.SetTitle("Select Executable File");
    TargetJar.SetFilter("Executable JAR Files (*.jar)|*.jar");
    TargetJar.SetDefaultExt("jar");
    TargetJar.SetOptions(OpenOption(ofHideReadOnly) | OpenOption(ofOverwritePrompt));
    TargetJar.SetInitialDir(FProject->GetProjectFolder());
    TargetJar.SetFileName(SanitizeIdentifier(mainName));
    if (!TargetJar.Execute(this))
        return;
    std::string page;
    {
        VDRedist redist(nullptr, TargetJar.GetFileName());
        redist.Build();
        page = redist.GetPagePath();
    }
    if (!page.empty()) {
        ShowMessage(mainName + " is now ready to distribute: its page " + PathForMessage(JustFilenameL(page)) +
                    " opens it in the applet viewer.  Please consult your manual for notes on deploying applets.");
        return;
    }
    ShowMessage(mainName + " is now ready to distribute.  Please consult your manual for notes on deploying "
                           "applications.");
}

// Run menu -------------------------------------------------------------------

void TfrmMain::DebugCommand(void (VDCodeDebug::*command)())
{
    if (!FProject || FBuilding)
        return;
    // As a click on the Build button: what it raises is shown there. A
    // program that runs or stands at an element goes on as it was built.
    const bool stale = !Item("ProgramReset1")->isEnabled() && BuildIsStale();
    if (FProject->GetProjectFolder().empty() || !GetCodeDebug(FProject.get()) || stale)
        Guarded([this] { Build1Click(); });
    if (!FProject || FProject->GetProjectFolder().empty())
        return;
    TCurrentDirectory directory;
    if (directory.Change(FProject->GetProjectFolder()))
        directory.Keep();
    if (VDCodeDebug* debug = GetCodeDebug(FProject.get())) {
        const long before = ProgramProcess();
        (debug->*command)();
        // A new run: its terminal (or window) comes up behind this window.
        if (const long started = ProgramProcess(); started > 0 && started != before)
            BringProgramForward(started, true);
    } else {
        AddMessage(NoDebugger);
    }
}

bool TfrmMain::BuildIsStale() const
{
    return FProject->ChangedSinceBuild() || ClassOutputFolder(FProject->GetProjectFolder()) != FBuiltClassFolder;
}

void TfrmMain::Run1Click() { DebugCommand(&VDCodeDebug::Run); }

void TfrmMain::StepOver() { DebugCommand(&VDCodeDebug::StepOver); }

void TfrmMain::TraceInto() { DebugCommand(&VDCodeDebug::TraceInto); }

void TfrmMain::ProgramReset()
{
    if (!FProject)
        return;
    if (VDCodeDebug* debug = GetCodeDebug(FProject.get()))
        debug->ProgramReset();
    else
        AddMessage(NoDebugger);
}
