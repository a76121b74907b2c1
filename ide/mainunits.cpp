// The commands that add, create, load and remove units and add, remove and
// edit procedures: the File menu's and those of the project tree's popup.
#include <QAction>
#include <QLabel>
#include <QLineEdit>

#include "controls/rxchecklistbox.h"
#include "editor/control/syntaxmemostrings.h"
#include "flowchart/vdsyntaxmemo.h"
#include "foundation/ststrl.h"
#include "ide/frmmethods.h"
#include "ide/mainform.h"
#include "ide/newunit.h"
#include "ide/procedureremoval.h"
#include "ide/vdunitselect.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/flag.h"
#include "model/iconlist.h"
#include "model/identifiers.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/symbolutils.h"
#include "model/unithandover.h"
#include "model/unitusers.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/qtstring.h"

namespace {

constexpr const char* UnitFileFilter = "Korvex Unit Files|*.kxc;*.cls|All Files|*.*";
constexpr const char* JavaFileFilter = "Java Source Files|*.java|All Files|*.*";
constexpr const char* CorruptedFile = "File is Corrupted.";

struct TPopupRow {
    const char* Name;
    const char* Caption;
};

constexpr TPopupRow PopupRows[] = {
    {"AddUnit1", "Add Unit"},
    {"RemoveUnit1", "Remove Unit"},
    {"AddProcedure1", "Add Procedure"},
    {"RemoveProcedure1", "Remove Procedure"},
    {"EditProcedure1", "Edit Procedure"},
};

// The unit a Java file is read into: the file's name without ".java".
std::string JavaUnitName(const std::string& path)
{
    return UpperCase(JustExtensionL(path)) == "JAVA" ? JustNameL(path) : JustFilenameL(path);
}

// A Java-source unit as a code page holds it.
std::unique_ptr<TMosUnit> NewJavaUnit(const std::string& name, const std::string& className)
{
    auto unit = std::make_unique<TMosUnit>(name, className, false, ukExternal, "");
    for (int bit : {ufInProject, ufJavaSource, ufShownOnPage, ufJavaOnCodePage})
        unit->GetFlags().Set(bit);
    return unit;
}

// Gives the dialog its filter back however the run ends.
class TFilterRestorer {
public:
    TFilterRestorer(TOpenDialog& dialog, const std::string& filter) : Dialog(dialog), Saved(dialog.GetFilter())
    {
        Dialog.SetFilter(filter);
    }
    ~TFilterRestorer() { Dialog.SetFilter(Saved); }
    TFilterRestorer(const TFilterRestorer&) = delete;
    TFilterRestorer& operator=(const TFilterRestorer&) = delete;

private:
    TOpenDialog& Dialog;
    std::string Saved;
};

} // namespace

void TfrmMain::AttachUnitCommands()
{
    OpenUnitDialog = std::make_unique<TOpenDialog>();
    OpenUnitDialog->SetTitle("Open A Korvex Project");
    OpenUnitDialog->SetFilter(UnitFileFilter);
    LoadUnitDialog = std::make_unique<TOpenDialog>();
    LoadUnitDialog->SetTitle("Add Unit To Projrct");
    LoadUnitDialog->SetFilter("Korvex Unit Files|*.kxc|All Files|*.*");
    LoadUnitDialog->SetDefaultExt("kxc");

    AttachCommand("NewUnit1", [this] { NewUnit1Click(); });
    AttachCommand("JavaClass1", [this] { JavaClass1Click(); });
    AttachCommand("AddUnit2", [this] { AddUnit2Click(); });
    AttachCommand("RemoveUnit2", [this] { RemoveUnit2Click(); });
    for (const TPopupRow& row : PopupRows) {
        auto* item = new QAction(ToQString(row.Caption), UnitPopup); // owned by the popup
        item->setObjectName(row.Name);
        UnitPopup->addAction(item);
        FItems[row.Name] = item;
    }
    AttachCommand("AddUnit1", [this] { AddUnit1Click(); });
    AttachCommand("RemoveUnit1", [this] { RemoveUnit1Click(); });
    AttachCommand("AddProcedure1", [this] { AddProcedureToUnit(FSelectedUnit); });
    AttachCommand("RemoveProcedure1", [this] { RemoveProcedure1Click(); });
    AttachCommand("EditProcedure1", [this] { OpenProcedurePage(FSelectedProcedure); });
    QObject::connect(UnitPopup, &QMenu::aboutToShow, this, [this] { UnitPopupPopup(); });
}

void TfrmMain::UnitPopupPopup()
{
    Item("AddUnit1")->setEnabled(true);
    // A unit in use is removed only after the question that names its uses.
    Item("RemoveUnit1")->setEnabled(FSelectedUnit && !IsUnitProtected(FSelectedUnit));
    Item("AddProcedure1")->setEnabled(FSelectedUnit != nullptr);
    Item("RemoveProcedure1")->setEnabled(FSelectedProcedure && IsProcedureRemovable(*FSelectedProcedure));
    Item("EditProcedure1")->setEnabled(FSelectedProcedure != nullptr);
}

// ------------------------------------------------------------ new units

namespace {

// The dialog refuses such a name already; what reaches the project is
// checked once more, as a unit's files are named after it.
bool UnitNameUsable(const std::string& name)
{
    const std::string refusal = UnitNameRefusal("unit", name);
    if (refusal.empty())
        return true;
    ShowError(refusal);
    return false;
}

} // namespace

void TfrmMain::NewUnit1Click()
{
    if (!FProject)
        return;
    TNewUnit dialog(this, false);
    if (ShowModal(dialog) != mrOk)
        return;
    const std::string name = FromQString(dialog.UnitName->text());
    if (!UnitMayJoinProject(name, {}))
        return;
    auto unit = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, "java.lang.Object");
    unit->GetFlags().Set(ufInProject);
    if (FClassRegistry)
        unit->InheritFromClass(FClassRegistry->FindClass("java.lang.Object"));
    FProject->AddUnit(std::move(unit));
}

void TfrmMain::JavaClass1Click()
{
    TNewUnit dialog(this, true);
    dialog.UnitNameLbl->setText("Java Class Name:");
    if (ShowModal(dialog) != mrOk)
        return;
    const std::string name = FromQString(dialog.UnitName->text());
    const std::string package = FromQString(dialog.PackageName->text());
    if (!UnitMayJoinProject(name, {}))
        return;
    TStringList lines;
    if (!package.empty()) {
        lines.Add("package " + package + ";");
        lines.Add("");
    }
    lines.Add("public class " + name + " {");
    lines.Add("");
    lines.Add("}");
    std::unique_ptr<TMosUnit> unit = NewJavaUnit(name, package.empty() ? name : package + "." + name);
    unit->KeepJavaSource(lines);
    Item("Print1")->setEnabled(true);
    ShowNewJavaUnit(std::move(unit), name);
}

void TfrmMain::LoadJavaFile1Click()
{
    std::string path;
    {
        const TFilterRestorer restorer(*OpenUnitDialog, JavaFileFilter);
        if (!OpenUnitDialog->Execute(this))
            return;
        path = OpenUnitDialog->GetFileName();
    }
    // Named after the file (its name without ".java"), so that the file is
    // the unit's own ".java" and its other files beside it are found.
    const std::string name = JavaUnitName(path);
    if (!UnitMayJoinProject(name, path))
        return;
    // Read before anything is made, so that a file error leaves no page.
    TStringList lines;
    try {
        lines.LoadFromFile(path);
    } catch (const std::exception& e) {
        ShowException(e);
        return;
    }
    std::unique_ptr<TMosUnit> unit = NewJavaUnit(name, "");
    unit->KeepJavaSource(lines);
    if (FProject)
        FProject->AdoptUnitFile(unit->GetName(), path);
    ShowNewJavaUnit(std::move(unit), path);
}

void TfrmMain::ShowNewJavaUnit(std::unique_ptr<TMosUnit> unit, const std::string& caption)
{
    TMosUnit* shown = unit.get();
    if (FProject)
        FProject->AddUnit(std::move(unit));
    else
        FLooseUnits.push_back(std::move(unit));
    OpenJavaSourcePage(shown, caption);
    if (VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage()))
        editor->SetCPos(TPoint{1, editor->Lines().GetCount()});
}

// ------------------------------------------------------------ unit files

std::unique_ptr<TMosUnit> TfrmMain::LoadUnitFile(const std::string& path)
{
    // The reader's answer is looked at: a file it refuses must not join the
    // project as an empty nameless unit that a save would then write out.
    auto unit = std::make_unique<TMosUnit>("", nullptr, 0.0f);
    try {
        if (unit->LoadFromFile(path, nullptr, 0.0f) == ulNotUnitFile) {
            ShowError(CorruptedFile);
            return nullptr;
        }
    } catch (const std::exception& e) {
        ShowException(e);
        return nullptr;
    }
    unit->SetNotify(true);
    unit->SetModified(true);
    return unit;
}

// A unit's files are named after its name, as a new unit's after the name
// typed: a unit joins only under a name New Unit would take, and one whose
// files are no other unit's of this project or of another project.
std::string TfrmMain::UnitJoinRefusal(const std::string& name, const std::string& path) const
{
    if (const std::string refusal = UnitNameRefusal("unit", name); !refusal.empty())
        return refusal;
    if (!FProject)
        return {};
    // Two units of one name would be saved into one file, the second over the first.
    if (FProject->FindUnit(name)) {
        const std::string saved =
            FProject->GetProjectPath().empty() ? "" : ", saved as " + FProject->GetProjectFolder() + name + ".kxc";
        return "the project already has a unit of that name" + saved;
    }
    return FProject->UnitFilesRefusal(name, path);
}

bool TfrmMain::UnitMayJoinProject(const std::string& name, const std::string& path) const
{
    if (!UnitNameUsable(name))
        return false;
    const std::string refusal = UnitJoinRefusal(name, path);
    if (refusal.empty())
        return true;
    const std::string from = path.empty() ? "" : " of " + path;
    ShowError("The unit \"" + name + "\"" + from + " cannot be added: " + refusal + ".");
    return false;
}

void TfrmMain::AddUnitFromDialog(TOpenDialog& dialog, bool withPicture)
{
    if (!FProject || !dialog.Execute(this))
        return;
    const std::string path = dialog.GetFileName();
    std::unique_ptr<TMosUnit> unit = LoadUnitFile(path);
    if (!unit)
        return;
    if (!UnitMayJoinProject(unit->GetName(), path))
        return;
    if (const TBitmap* picture = withPicture && FIconList ? FIconList->GetImage(ClassImageIndex) : nullptr)
        unit->AddBitmap(BitmapFileImage(picture->Image()));
    FProject->AdoptUnitFile(unit->GetName(), path);
    TMosUnit* added = unit.get();
    FProject->AddUnit(std::move(unit));
    if (added->GetFlags().Test(ufFormUnit))
        OpenAddedForm(*added, AddBackSlashL(JustPathnameL(path)) + added->GetName() + ".kxm");
}

void TfrmMain::AddUnit2Click() { AddUnitFromDialog(*OpenUnitDialog, true); }

void TfrmMain::AddUnit1Click() { AddUnitFromDialog(*LoadUnitDialog, false); }

// ------------------------------------------------------------ removing

bool TfrmMain::MayRemoveUnit(const TMosUnit& unit, bool askAlways)
{
    const std::string name = unit.GetName();
    const std::vector<std::string> users = AllUsersOfUnit(*FProject, unit);
    const TMosUnit* creator = MainFormCreator(*FProject, unit);
    if (users.empty() && !creator)
        return !askAlways || ConfirmDialog("Remove Unit: " + name) == mrYes;
    std::string text = UsedByText(name, users) + ". Removed, the program no longer builds where it is used. ";
    if (creator) {
        text = name + " is the program's main form, which " + creator->GetName() +
               "'s Run creates: removed, the program has no main form and does not build. ";
        if (!users.empty())
            text += "It is also used by " + UsersText(users) + ". ";
    }
    return AskYesNo(text + "Remove Unit: " + name + "?") == mrYes;
}

void TfrmMain::RemoveUnit2Click()
{
    if (!FProject)
        return;
    TVDUnitSelect dialog(this);
    if (ShowModal(dialog) != mrOk)
        return;
    const int index = dialog.UnitList->GetItemIndex();
    if (index < 0)
        return;
    if (TMosUnit* unit = FProject->FindUnit(dialog.UnitList->Items().Get(index)))
        RemoveUnitAsked(unit, false);
}

void TfrmMain::RemoveUnit1Click()
{
    if (FProject && FSelectedUnit)
        RemoveUnitAsked(FSelectedUnit, true);
}

void TfrmMain::RemoveUnitAsked(TMosUnit* unit, bool askAlways)
{
    if (!MayRemoveUnit(*unit, askAlways))
        return;
    const bool mainForm = MainFormCreator(*FProject, *unit) != nullptr;
    // The Run chart shows no call of a form the project no longer holds.
    if (FProject->RemoveUnit(unit) && mainForm)
        RemoveMainFormCalls();
}

void TfrmMain::RemoveProcedure1Click()
{
    TMosProcedure* procedure = FSelectedProcedure;
    if (procedure && FProject && IsProcedureRemovable(*procedure))
        RemoveProcedureAsked(*FProject, *procedure, "Remove Procedure");
}

// ------------------------------------------------------------ procedures

void TfrmMain::AddProcedureToUnit(TMosUnit* unit)
{
    if (!unit)
        return;
    TMosProcedure* created = nullptr;
    {
        TfrmMethods dialog(this, unit, acPublic, "");
        ShowModal(dialog);
        created = dialog.CreatedProcedure();
    }
    activateWindow();
    if (created)
        OpenProcedurePage(created);
}

// ------------------------------------------------------------ units handed over

bool TfrmMain::TakeUnitIntoProject(TMosUnit* unit)
{
    const std::string prefix = "The unit " + unit->GetName() + " is not opened: ";
    if (!FProject) {
        AddMessage(prefix + "no project is open.");
        return false;
    }
    // The wizard's class joins as any unit does, or a save would fail on
    // it; with the file the wizard saved it to, when that is the project's.
    const std::string file = HeldUnitFile(unit);
    if (const std::string refusal = UnitJoinRefusal(unit->GetName(), file); !refusal.empty()) {
        AddMessage(prefix + refusal + ".");
        return false;
    }
    std::unique_ptr<TMosUnit> owned = TakeOverUnit(unit);
    if (!owned) {
        AddMessage(prefix + "it is not in the project and its owner does not give it up.");
        return false;
    }
    FProject->AdoptUnitFile(owned->GetName(), file);
    FProject->AddUnit(std::move(owned));
    return true;
}
