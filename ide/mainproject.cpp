// The main window's project commands: new window and console applications
// and applets, loading (with a backup of the files read), the recent-files
// list, saving, closing and the application's properties.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "controls/rxspinedit.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/flowchartmodel.h"
#include "flowchart/vdflowchart.h"
#include "flowchart/vdflownode.h"
#include "foundation/mrumanager.h"
#include "foundation/ststrl.h"
#include "ide/formwindowpick.h"
#include "ide/javarename.h"
#include "ide/mainform.h"
#include "ide/parametergrid.h"
#include "ide/pieces.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/panelcraft.h"
#include "javatools/vdjavavm.h"
#include "language/javaliteral.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/formcachebase.h"
#include "model/identifiers.h"
#include "model/loading.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/newapplet.h"
#include "model/newapplication.h"
#include "model/peers.h"
#include "model/projectpresence.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/unitusers.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/tempfile.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"

namespace {

const char* const SaveBeforeClosing = "Save the current project before closing?";
const char* const FormParentClass = "vardaneBlackboxes.windowsAndDialogBoxes.Form";
const char* const ConsoleClass = "vardaneBlackboxes.programControl.Console";
const char* const MainFormName = "MainForm";
constexpr int CustomPosition = 5;
const char* const ApplicationPropertiesTitle = "Application Properties";
// How often a termination that a build held up looks whether it is over.
constexpr int BuildEndLookMs = 100;

// The hourglass while a save runs, taken back however the save ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// A new project is built with notifications off; they come back on however
// the building ends, which fills the project tree once.
class TNotifyOnAtEnd {
public:
    explicit TNotifyOnAtEnd(TMosApplication& project) : Project(project) {}
    ~TNotifyOnAtEnd() { Project.SetNotify(true); }
    TNotifyOnAtEnd(const TNotifyOnAtEnd&) = delete;
    TNotifyOnAtEnd& operator=(const TNotifyOnAtEnd&) = delete;

private:
    TMosApplication& Project;
};

// What the main form's constructor text holds.
struct TMainFormShape {
    std::string Title;
    int Position = 0; // the position combo's index; 5 is custom
    int Top = 0;
    int Left = 0;
    int Width = 0;
    int Height = 0;
};

int NumberOr0(const std::string& word)
{
    int value = 0;
    return TryStrToInt(Trim(word), value) ? value : 0;
}

// The title as a Java string: the text is the constructor call's, and a
// quote or a backslash typed into the title broke the program's build
// (read back, the dialog shows the title the form's rows hold).
std::string BuildMainFormText(const TMainFormShape& shape)
{
    const std::string head = "(" + QuoteJavaString(shape.Title);
    if (shape.Position == CustomPosition)
        return head + "," + std::to_string(shape.Top) + "," + std::to_string(shape.Left) + "," +
               std::to_string(shape.Width) + "," + std::to_string(shape.Height) + ")";
    return head + "," + std::to_string(shape.Width) + "," + std::to_string(shape.Height) + "," +
           std::to_string(shape.Position) + ")";
}

// The words between the brackets, split at every comma: a title holding a
// comma ends there. Words that are no numbers read as 0.
TMainFormShape ParseMainFormText(std::string text)
{
    if (!text.empty() && text.front() == '(')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ')')
        text.pop_back();
    std::vector<std::string> words;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type comma = text.find(',', start);
        words.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const auto word = [&words](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
    TMainFormShape shape;
    for (const char c : word(0))
        if (c != '"')
            shape.Title += c;
    if (words.size() == 5) {
        shape.Position = CustomPosition;
        shape.Top = NumberOr0(word(1));
        shape.Left = NumberOr0(word(2));
        shape.Width = NumberOr0(word(3));
        shape.Height = NumberOr0(word(4));
        return shape;
    }
    shape.Width = NumberOr0(word(1));
    shape.Height = NumberOr0(word(2));
    shape.Position = NumberOr0(word(3));
    if (shape.Position < 0 || shape.Position > CustomPosition)
        shape.Position = 0;
    return shape;
}

TMainFormShape ShapeOfDialog(const TfrmNewApplication& dialog)
{
    TMainFormShape shape;
    shape.Title = FromQString(dialog.edTitle->text());
    shape.Position = dialog.cbPos->currentIndex();
    shape.Top = static_cast<int>(dialog.edTop->GetValue());
    shape.Left = static_cast<int>(dialog.edLeft->GetValue());
    shape.Width = static_cast<int>(dialog.edWidth->GetValue());
    shape.Height = static_cast<int>(dialog.edHeight->GetValue());
    return shape;
}

void ShowShapeInDialog(TfrmNewApplication& dialog, const TMainFormShape& shape)
{
    dialog.edTitle->setText(ToQString(shape.Title));
    dialog.cbPos->setCurrentIndex(shape.Position);
    dialog.edTop->SetValue(shape.Top);
    dialog.edLeft->SetValue(shape.Left);
    dialog.edWidth->SetValue(shape.Width);
    dialog.edHeight->SetValue(shape.Height);
}

// The main form's title and bounds as its rows, shown for it, say.
void ReadShapeFromRows(const TfrmMain& main, TMainFormShape& shape)
{
    shape.Title = main.PropertyGridValue("title");
    const auto number = [&main](const char* row, int otherwise) {
        int value = 0;
        return TryStrToInt(Trim(main.PropertyGridValue(row)), value) ? value : otherwise;
    };
    shape.Width = number("width", shape.Width);
    shape.Height = number("height", shape.Height);
    if (shape.Position != CustomPosition)
        return;
    shape.Left = number("left", shape.Left);
    shape.Top = number("top", shape.Top);
}

bool IsTrueText(const std::string& text)
{
    return LowerCase(Trim(text)) == "true";
}

void WriteValueText(TSymbol& symbol, const std::string& text)
{
    TMemoryStream* stream = symbol.GetValueStream();
    stream->Clear();
    WriteStringToStream(text, stream);
    stream->SetPosition(0);
}

// The stored text, or empty when the stream holds none that can be read.
std::string ReadValueText(const TSymbol& symbol)
{
    TMemoryStream* stream = symbol.GetValueStream();
    const std::int64_t kept = stream->GetPosition();
    std::string text;
    try {
        stream->SetPosition(0);
        text = ReadStringFromStream(stream);
    } catch (const std::exception&) {
        text.clear();
    }
    stream->SetPosition(kept);
    return text;
}

// A symbol of the class, with its constructor text, in a table that the
// new project has just made: a refusal there is a fault of the program.
TSymbol* AddClassSymbol(TMosUnit& unit, const std::string& name, const std::string& caption,
                        const std::string& className, const std::string& constructorText)
{
    auto symbol = std::make_unique<TSymbol>(name, false, false, false, scPublic, className, tcClass, caption);
    WriteValueText(*symbol, constructorText);
    TSymbol* added = symbol.get();
    if (!unit.GetSymbols()->AddSymbol(symbol))
        throw Exception("The symbol " + name + " could not be added to " + unit.GetName() + ".");
    return added;
}

VDFlowChart* ChartOf(TMosProcedure* procedure)
{
    TMosProcedurePeerBase* peer = procedure ? procedure->GetPeer() : nullptr;
    return peer ? peer->GetFlowChart() : nullptr;
}

// As its Cancel or close box would end it.
void EndModalWindow(QWidget& modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(&modal))
        dialog->done(QDialog::Rejected);
    else
        modal.close();
}

std::string OpenElsewhereText(const std::string& path)
{
    return "The project " + path + " is open in another Korvex window too. A save here replaces what is saved "
           "there; before a save, each window asks when the other has changed the project's files.";
}

// Folder of the project file with its separator.
std::string FolderOf(const std::string& path)
{
    return AddBackSlashL(JustPathnameL(path));
}

} // namespace

// Making a project current -------------------------------------------------

void TfrmMain::SetProject(std::unique_ptr<TMosApplication> project)
{
    // A running build uses the project and its debugger.
    if (FBuilding)
        return;
    if (FProject) {
        // Its pages show its objects, and the listener and the watch list
        // point at it: all go while the project still exists.
        FProject->RemoveListener(&FProjectListener);
        FreePages();
        std::unique_ptr<TMosApplication> old = std::move(FProject);
        // Closed unasked (a signal, the session's end), the kept copy stays
        // for the next start; else the user answered.
        if (FSkipSaveQuestion)
            FKeptCopy.Release();
        else
            FKeptCopy.Remove();
        ProjectChangedForDebugger();
        old.reset();
        // The tree's nodes point at the freed units.
        RefreshProjectTree();
    }
    FCurrentUnit = nullptr;
    FCurrentProcedure = nullptr;
    FCurrentChart = nullptr;
    FMainFormSymbol = nullptr;
    // The old project's designers went with its form cache, and the grids
    // showed one of its controls.
    FDesigner = FDefaultDesigner.get();
    PropertyGrid->SetRowCount(0);
    EventGrid->SetRowCount(0);
    ShowGridsForm();
    FPropertyList.reset();
    FEventList.reset();
    FSelectedUnit = nullptr;
    FSelectedProcedure = nullptr;
    FProject = std::move(project);
    // Its Java is read for uses by this window's lexer, whatever other
    // windows come and go.
    if (FProject)
        FProject->SetJavaNameFinder(JavaNameFinderOf(JavaParser));
    ProjectChangedForDebugger();
    UpdateTitle();
    if (!FProject) {
        EnableProjectCommands(false);
        RebuildEditFormMenu();
        RefreshProjectTree();
        if (FClassRegistry)
            FClassRegistry->UnloadClassInfos(true);
        return;
    }
    EnableProjectCommands(true);
    FProject->AddListener(&FProjectListener);
}

void TfrmMain::EnableProjectCommands(bool on)
{
    // Only the commands this build holds: the others stay disabled.
    for (const char* name : {"JavaClass1", "NewUnit1", "Form1", "AddUnit2", "RemoveUnit2", "SaveApplication1",
                             "SaveApplicationAs1", "CloseApplication1", "tbBuild"}) {
        QAction* item = Item(name);
        if (item)
            item->setEnabled(on && item->property("Attached").toBool());
    }
    // "R" otherwise follows Run, whose state the Run menu group keeps.
    QAction* run = Item("Run3");
    if (QAction* button = Item("tbRun"))
        button->setEnabled(on && run && run->isEnabled());
}

bool TfrmMain::CloseProject(bool keepMessages)
{
    if (FBuilding)
        return false;
    if (!FProject)
        return true;
    // The project's messages (its build's errors) name files and lines of a
    // project no longer shown; what closing it says stays.
    const int projectsLines = FMessageLines->GetCount();
    if (FProject->IsModified() && !FSkipSaveQuestion) {
        const int answer = ConfirmDialog(SaveBeforeClosing);
        if (answer == mrCancel || answer == mrNone)
            return false;
        if (answer == mrYes && !SaveBeforeClose())
            return false;
    }
    SetProject(nullptr);
    if (keepMessages)
        return true;
    if (FMessageLines->GetCount() == projectsLines)
        FMessageLines->Clear();
    for (int i = 0; i < projectsLines; ++i)
        FMessageLines->Delete(0);
    return true;
}

void TfrmMain::CloseWithoutAsking()
{
    // A modal window's loop keeps the program running after this window
    // has gone: it goes first, unanswered (a question shown after it goes
    // too), and this window closes once the code that showed it has gone on.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        EndModalWindow(*modal);
        QTimer::singleShot(BuildEndLookMs, this, [this] { CloseWithoutAsking(); });
        return;
    }
    FSkipSaveQuestion = true;
    const bool closed = close();
    FSkipSaveQuestion = false;
    // A build keeps the project while it runs (and lets timers run): the
    // window closes once it is over.
    if (!closed && FBuilding)
        QTimer::singleShot(BuildEndLookMs, this, [this] { CloseWithoutAsking(); });
}

bool TfrmMain::SaveBeforeClose()
{
    try {
        const bool saved = WriteProject();
        AddSaveNote();
        return saved;
    } catch (const std::exception& e) {
        // Not written: the project stays so that nothing is lost.
        AddSaveNote();
        ShowException(e);
        return false;
    }
}

// What a save did to the save of another Korvex that died.
void TfrmMain::AddSaveNote()
{
    const std::string note = FProject ? FProject->TakeSaveNote() : std::string();
    if (!note.empty())
        AddNote(note);
}

// A note the user must read: the Messages page comes to the front with it.
void TfrmMain::AddNote(const std::string& note)
{
    AddMessage(note);
    StatusTabs->setCurrentWidget(DebugInfo);
}

// Saving --------------------------------------------------------------------

std::string TfrmMain::ProjectsFolder()
{
    // Made when a dialog first proposes it; one that cannot be made is
    // still proposed, and the dialog says what is wrong with it.
    std::error_code error;
    std::filesystem::create_directories(FProjectsFolder, error);
    return FProjectsFolder;
}

bool TfrmMain::WriteProject()
{
    if (!FProject)
        return false;
    const TWaitCursor wait;
    if (!FProject->Save(FProject->GetProjectPath().empty() ? ProjectsFolder() : FProjectsFolder))
        return false;
    FKeptCopy.Remove();
    AddRecentProject(FProject->GetProjectPath());
    return true;
}

// A save that fails is shown; the project keeps its place and marks.
void TfrmMain::SaveProject()
{
    SaveBeforeClose();
}

void TfrmMain::SaveApplicationAs1Click()
{
    try {
        const TWaitCursor wait;
        if (FProject && FProject->SaveAs(ProjectsFolder())) {
            FKeptCopy.Remove();
            AddRecentProject(FProject->GetProjectPath());
        }
        AddSaveNote();
    } catch (const std::exception& e) {
        AddSaveNote();
        ShowException(e);
    }
}

// Written at once into what other windows listed meanwhile: a crash keeps
// it, and a second window offers it.
void TfrmMain::AddRecentProject(const std::string& path)
{
    std::erase(FHistoryUnwritten, path);
    FHistoryUnwritten.push_back(path);
    SaveHistory();
    if (!FHistoryUnwritten.empty())
        LoadHistory(); // not written: shown all the same
    HistoryList->UpdateRecentMenu();
    Item("RecentFiles1")->setEnabled(HistoryList->GetStrings().GetCount() > 0);
}

// Opening -------------------------------------------------------------------

void TfrmMain::UpdateTitle()
{
    setWindowTitle(FProject ? ToQString("Korvex: " + FProject->GetTitle()) : QString(NoProjectTitle));
}

bool TfrmMain::OpenProject(const std::string& path, bool backUp)
{
    // A file that is no project leaves the open one as it is.
    try {
        TMosApplication::CheckProjectFile(path);
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
    if (!CloseProject())
        return false;
    // The designer's Java side finds the project's files through it.
    GetJavaVM()->SetProperty("project.path", JustPathnameL(path));
    // Asked before this window holds it open itself.
    const bool openElsewhere = TProjectPresence::OpenElsewhere(path);
    SetProject(std::make_unique<TMosApplication>());
    TStringList filesRead;
    bool loaded = false;
    try {
        loaded = FProject->LoadFromFile(path, &filesRead);
    } catch (const std::exception& e) {
        if (!FProject->GetLoadNote().empty())
            AddNote(FProject->GetLoadNote());
        // A half-filled project must not be saved over the file later.
        ShowException(e);
        SetProject(nullptr);
        return false;
    }
    if (!FProject->GetLoadNote().empty())
        AddNote(FProject->GetLoadNote());
    // The title is known only now.
    UpdateTitle();
    if (!loaded)
        return false;
    if (openElsewhere)
        ShowMessage(OpenElsewhereText(path));
    if (backUp)
        BackupProjectFiles(path, filesRead);
    if (FProject->GetKind() == akWindowApplication)
        TakeLoadedDesigner();
    return true;
}

namespace {

// The folder, made when it is not there; a link in its place would take
// what is written into it elsewhere.
bool IsOwnFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    return status.type() == fs::file_type::directory || fs::create_directory(folder, error);
}

// The project's own folder in backup/: its file's name without the
// extension, or whole where that leaves no name of a folder of its own
// (".mpj", "..mpj", "...mpj").
std::string BackupFolderName(const std::string& projectPath)
{
    const std::string name = JustNameL(projectPath);
    if (name.empty() || name.find_first_not_of('.') == std::string::npos)
        return JustFilenameL(projectPath);
    return name;
}

} // namespace

void TfrmMain::BackupProjectFiles(const std::string& projectPath, const TStrings& filesRead)
{
    // Each project of a folder keeps its own: projects that share the folder
    // may have files of one name. Copies right in backup/ stay as they are.
    const std::string backup = FolderOf(projectPath) + "backup";
    const std::string own = backup + "/" + BackupFolderName(projectPath);
    const std::string folder = own + "/";
    // Asked without the closing '/', which would follow a link at the name.
    if (!IsOwnFolder(backup) || !IsOwnFolder(own)) {
        ShowMessage("Cannot create " + folder + " directory.");
        return;
    }
    std::error_code error;
    for (int i = filesRead.GetCount() - 1; i >= 0; --i) {
        const std::string file = filesRead.Get(i);
        if (!std::filesystem::is_regular_file(file, error))
            continue; // listed without being there, as the resource file may be
        const std::string target = folder + JustFilenameL(file);
        if (!PlaceCopy(file, target))
            TheDebugLog().Log("Backup of " + file + " failed: " + std::strerror(errno));
    }
}

// The open project is closed only once the chosen file proves to be one.
void TfrmMain::LoadProjectWithDialog()
{
    OpenAppDialog->SetInitialDir(ProjectsFolder());
    if (!OpenAppDialog->Execute(this))
        return;
    const std::string path = OpenAppDialog->GetFileName();
    if (!OpenProject(path))
        return;
    AddRecentProject(path);
}

void TfrmMain::TakeLoadedDesigner()
{
    VDFormCacheBase* cache = FProject->GetFormCache();
    CPanelcraft* designer = cache ? cache->GetDesigner(FCurrentUnit) : nullptr;
    if (!designer && cache && cache->GetCount() > 0)
        designer = cache->GetDesigner(cache->GetUnitAt(0));
    // Without a form's designer the default one stays.
    if (designer)
        FDesigner = designer;
    RebuildEditFormMenu();
    ApplyLookAndFeel();
    if (FDesigner && FDesigner != FDefaultDesigner.get()) {
        FillGridsFromDesigner();
        KeepFormsAbove("");
    }
}

void TfrmMain::HistoryListClick(const std::string& path)
{
    if (OpenProject(path))
        AddRecentProject(path);
}

// New projects --------------------------------------------------------------

TMosApplication* TfrmMain::StartNewProject(const std::string& title, std::uint8_t kind)
{
    auto project = std::make_unique<TMosApplication>();
    // Built with notifications off, so the tree is filled once at the end.
    project->SetNotify(false);
    project->SetTitle(title);
    project->SetKind(kind);
    TMosApplication* made = project.get();
    SetProject(std::move(project));
    return made;
}

void TfrmMain::NewConsoleApplication1Click()
{
    // A name no project can be saved under is refused and asked for again.
    std::string name;
    for (;;) {
        if (!InputQuery("New Console Application", "Application Name", name) || name.empty())
            return;
        const std::string refusal = ProgramNameRefusal("application", name);
        if (refusal.empty())
            break;
        ShowError(refusal);
    }
    // The open project goes only once the new one is certain.
    if (!CloseProject())
        return;
    TMosApplication* project = StartNewProject(name, akConsoleApplication);
    const TNotifyOnAtEnd notifyOn(*project);
    TMosProcedure* run = nullptr;
    TMosUnit* main = project->CreateMainUnit(name, run);
    OpenProcedurePage(run);
    AddClassSymbol(*main, "mainconsole", "Main Console", ConsoleClass, "()");
}

void TfrmMain::NewJavaApplet1Click()
{
    TfrmNewApplet dialog(this);
    if (ShowModal(dialog) != mrOk)
        return;
    const std::string name = FromQString(dialog.edAppletName->text());
    if (name.empty())
        return; // no class without a name, as for a console application
    if (!CloseProject())
        return;
    TMosApplication* project = StartNewProject(name, akApplet);
    const TNotifyOnAtEnd notifyOn(*project);
    FCurrentUnit = project->CreateApplet(name, static_cast<std::int32_t>(dialog.edWidth->GetValue()),
                                         static_cast<std::int32_t>(dialog.edHeight->GetValue()));
}

void TfrmMain::NewApplication1Click()
{
    TfrmNewApplication dialog(this);
    if (ShowModal(dialog) != mrOk)
        return;
    const std::string title = Trim(FromQString(dialog.edApplicationName->text()));
    if (title.empty())
        return;
    if (!CloseProject())
        return;
    TMosApplication* project = StartNewProject(title, akWindowApplication);
    const TNotifyOnAtEnd notifyOn(*project);
    TMosProcedure* run = nullptr;
    TMosUnit* main = project->CreateMainUnit(title, run);
    OpenProcedurePage(run);
    const std::string formName = "Frm" + title;
    TMosUnit* form = project->CreateFormUnit(formName);
    if (!form)
        AddMessage("The form unit " + formName + " was not created: the class " + FormParentClass +
                   " is not in the class registry.");
    FMainFormSymbol =
        AddClassSymbol(*main, MainFormName, "Main Form", formName, BuildMainFormText(ShapeOfDialog(dialog)));
    if (form)
        AddMainFormCalls(run, formName);
    TMethodInfo* initialize = form ? FClassRegistry->FindMethod(formName, "Initialize") : nullptr;
    if (initialize)
        OpenProcedurePage(form->FindProcedure(initialize->GetId()));
    QCoreApplication::processEvents();
    {
        TfrmLoading progress(this, 4);
        progress.show();
        progress.Advance(1);
        CreateMainFormDesigner(form, dialog, progress);
    }
}

void TfrmMain::AddMainFormCalls(TMosProcedure* run, const std::string& formName)
{
    TMethodInfo* initialize = FClassRegistry->FindMethod(formName, "Initialize");
    TMethodInfo* show = FClassRegistry->FindMethod(formName, "Show");
    VDFlowChart* chart = ChartOf(run);
    if (!initialize || !show || !chart) {
        AddMessage("The run procedure does not call the main form: " +
                   std::string(chart ? "the class " + formName + " has no method Initialize or Show."
                                     : PieceAbsentText(TIdePiece::ChartControl)));
        return;
    }
    const std::string& symbol = FMainFormSymbol->GetReference();
    chart->setSelected(chart->GetChartEndNode());
    chart->InsertMethodCall("", "Main Form.Initialize()", symbol + initialize->GetReference() + "()", veMethodCall, 0);
    chart->InsertMethodCall("", "Main Form.Show()", symbol + show->GetReference() + "()", veMethodCall, 0);
}

void TfrmMain::RemoveMainFormCalls()
{
    TMosUnit* main = FProject ? FProject->GetMainUnit() : nullptr;
    const TSymbol* symbol = main ? main->GetSymbols()->FindByName(MainFormName) : nullptr;
    if (!symbol)
        return;
    for (TMosProcedure* run : main->GetProcedures()) {
        if (!run->GetPeer() || !run->GetPeer()->GetChartModel())
            continue;
        const auto calls = [&] {
            std::vector<VDFlowNodeModel*> found;
            for (VDFlowNodeModel* node : run->GetPeer()->GetChartModel()->GetNodes())
                if (ByteCodeUsesSymbol(node->ByteCode, symbol->GetId()))
                    found.push_back(node);
            return found;
        };
        if (calls().empty())
            continue;
        if (!ChartOf(run))
            OpenProcedurePage(run);
        VDFlowChart* chart = ChartOf(run);
        if (!chart)
            continue;
        // Each call is one element: deleted alone, nothing asks.
        for (VDFlowNodeModel* call : calls())
            for (VDFlowNode* node : chart->GetFlowNodes())
                if (node->GetModel() == call) {
                    chart->setSelected(node);
                    chart->DeleteElement();
                    break;
                }
    }
}

void TfrmMain::CreateMainFormDesigner(TMosUnit* form, const TfrmNewApplication& dialog, TfrmLoading& progress)
{
    // Without its unit the form was reported already.
    if (!form)
        return;
    try {
        CPanelcraft* designer = MakeFormDesigner(form, false);
        designer->NewForm(form->GetName(), dialog.cbMainMenu->isChecked(), dialog.cbStatusBar->isChecked());
        ApplyLookAndFeel();
        progress.Advance(1);
        RebuildEditFormMenu();
        const TMainFormShape shape = ShapeOfDialog(dialog);
        if (shape.Position == CustomPosition)
            designer->SetFormPosition(shape.Left, shape.Top);
        designer->SetFormSize(shape.Width, shape.Height);
        designer->SetStringValue("name", form->GetName());
        designer->SetStringValue("title", shape.Title);
        progress.Advance(1);
        FillPropertyGridFromDesigner();
        progress.Advance(1);
        FillEventGridFromDesigner();
        KeepFormsAbove(ShownFormTitle(shape.Title));
    } catch (const std::exception& e) {
        AddMessage("Form creation error: " + std::string(e.what()));
    }
}

// Application properties ----------------------------------------------------

void TfrmMain::ApplicationProperties1Click()
{
    if (!FProject)
        return;
    if (FProject->GetKind() == akApplet)
        EditAppletProperties();
    else if (FProject->GetKind() == akWindowApplication)
        EditMainFormProperties();
}

void TfrmMain::EditAppletProperties()
{
    TfrmNewApplet dialog(this);
    dialog.NameIsNew = false;
    dialog.edAppletName->setText(ToQString(FProject->GetTitle()));
    dialog.edWidth->SetValue(FProject->GetAppletWidth());
    dialog.edHeight->SetValue(FProject->GetAppletHeight());
    if (ShowModal(dialog) != mrOk)
        return;
    FProject->SetAppletSize(static_cast<std::int32_t>(dialog.edWidth->GetValue()),
                            static_cast<std::int32_t>(dialog.edHeight->GetValue()));
    FProject->MarkModified();
}

void TfrmMain::EditMainFormProperties()
{
    // Found each time: a loaded project has no symbol remembered.
    TMosUnit* main = FProject->GetMainUnit();
    TSymbol* symbol = main ? main->GetSymbols()->FindByName(MainFormName) : nullptr;
    if (!symbol) {
        AddMessage("The main unit has no symbol " + std::string(MainFormName) + ".");
        return;
    }
    TfrmNewApplication dialog(this);
    dialog.setWindowTitle(ApplicationPropertiesTitle);
    dialog.NameIsNew = false;
    dialog.edApplicationName->setText(ToQString(FProject->GetTitle()));
    TMainFormShape shape = ParseMainFormText(ReadValueText(*symbol));
    // The main form's rows are what the user sees of it: the dialog shows
    // them, and what it changes goes there, into the designer's window and
    // into the form's generated Java, whose title and bounds the running
    // program shows.
    TMosUnit* form = FProject->FindUnit(symbol->GetTypeName());
    const bool designed = form && EditForm(form);
    if (designed)
        ReadShapeFromRows(*this, shape);
    dialog.cbMainMenu->setChecked(designed && IsTrueText(PropertyGridValue("mainMenu")));
    dialog.cbStatusBar->setChecked(designed && IsTrueText(PropertyGridValue("statusBar")));
    ShowShapeInDialog(dialog, shape);
    if (ShowModal(dialog) != mrOk)
        return;
    const TMainFormShape edited = ShapeOfDialog(dialog);
    WriteValueText(*symbol, BuildMainFormText(edited));
    // The user may have clicked into another form's window meanwhile.
    if (designed && EditForm(form)) {
        FDesigner->SetStringValue("title", edited.Title);
        FDesigner->SetFormSize(edited.Width, edited.Height);
        if (edited.Position == CustomPosition)
            FDesigner->SetFormPosition(edited.Left, edited.Top);
        FDesigner->SetBoolValue("mainMenu", dialog.cbMainMenu->isChecked());
        FDesigner->SetBoolValue("statusBar", dialog.cbStatusBar->isChecked());
        FillGridsFromDesigner();
    }
    FProject->MarkModified();
}

// Commands ------------------------------------------------------------------

void TfrmMain::StartProjectCommand(QAction* item)
{
    if (!item)
        return;
    if (item->isEnabled()) {
        item->trigger();
        return;
    }
    if (item == Item("NewApplication1"))
        AddMessage("Creating window applications is not available in this build.");
}

void TfrmMain::AttachProjectCommands()
{
    AttachCommand("NewApplication1", [this] { NewApplication1Click(); });
    AttachCommand("NewConsoleApplication1", [this] { NewConsoleApplication1Click(); });
    AttachCommand("NewJavaApplet1", [this] { NewJavaApplet1Click(); });
    AttachCommand("LoadApplication1", [this] { LoadProjectWithDialog(); });
    AttachCommand("SaveApplication1", [this] { SaveProject(); });
    AttachCommand("SaveApplicationAs1", [this] { SaveApplicationAs1Click(); });
    AttachCommand("CloseApplication1", [this] { CloseProject(); });
    AttachCommand("ApplicationProperties1", [this] { ApplicationProperties1Click(); });
    QAction* newApplication = Item("NewApplication1");
    AttachCommand("ToolButton1", [newApplication] { newApplication->trigger(); });
    AttachCommand("ToolButton2", [this] { LoadProjectWithDialog(); });
    QAction* save = Item("SaveApplication1");
    AttachCommand("ToolButton3", [save] { save->trigger(); });
    // The window application's run chart needs the chart control.
    const bool charts = IsPiecePresent(TIdePiece::ChartControl);
    newApplication->setEnabled(charts);
    Item("ToolButton1")->setEnabled(charts);
    HistoryList->OnClick = [this](TObject*, const std::string& path, const std::string&, std::int32_t) {
        HistoryListClick(path);
    };
    // Another Korvex window may have opened projects since.
    if (QMenu* file = Menu("File1"))
        QObject::connect(file, &QMenu::aboutToShow, this, [this] { LoadHistory(); });
}
