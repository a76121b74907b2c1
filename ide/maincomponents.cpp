// Component Palette > Add Component and Add Package: Java components into
// the window designer's palette through the component and package wizards.
#include <QComboBox>
#include <QLineEdit>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "controls/tooledit.h"
#include "ide/mainform.h"
#include "javatools/bbxheaderwizard.h"
#include "javatools/componentwizards.h"
#include "javatools/panelcraft.h"
#include "javatools/vdjavavm.h"
#include "model/userfolders.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/tempfile.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/fixedpath.h"
#include "platform/win/pathcase.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SamePackageFolderWarning =
    "Warning: The Java class file MUST reside in a directory of the same name as the components package name. "
    "Relative paths are not supported.";
constexpr const char* ClassesPackageExists =
    "Error! A Package of components with the selected name already exists.  Please rename the package and copy "
    "into the Korvex\\Classes directory.";
constexpr const char* RedistPackageExists =
    "Error! A Package of components with the selected name already exists.  Please rename the package and copy "
    "into the Korvex\\Redist directory.";

// "shapes/Circle.class" -> "shapes.Circle", the name the designer loads.
std::string EntryClassName(std::string entry)
{
    if (const std::size_t at = entry.rfind(".class"); at != std::string::npos && at + 6 == entry.size())
        entry.erase(at);
    for (char& c : entry)
        if (c == '/')
            c = '.';
    return entry;
}

bool SameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Copies the package into the folder unless it is there already; an
// existing file of that name is never overwritten.
void CopyPackageInto(const std::string& package, const std::string& folder, const char* existsText)
{
    const fs::path source = fs::absolute(package);
    if (SameFolder(source.parent_path(), folder))
        return;
    std::error_code unmade;
    fs::create_directories(folder, unmade);
    const fs::path target = fs::path(folder) / source.filename();
    std::error_code missing;
    if (fs::exists(target, missing)) {
        ShowErrorAbort(existsText);
        return;
    }
    // Made under another name and renamed into place: a dangling link at
    // the name is replaced, never followed.
    if (!PlaceCopy(source.string(), target.string()))
        ShowError("The package " + source.string() + " could not be copied to " + folder + ": " +
                  std::generic_category().message(errno));
}

void UpdateMachineClassPath()
{
    if (VDJavaVM* machine = GetJavaVM())
        machine->UpdateClassPath();
}

} // namespace

void TfrmMain::AddaComponent1Click()
{
    ShowInformation(SamePackageFolderWarning);
    TfrmAddCompWizard wizard(this);
    SyncDesignerForm();
    CPanelcraft* designer = LiveDesigner();
    if (designer) {
        const std::unique_ptr<TStringList> tabs = designer->GetCurrentTabs();
        wizard.SetPaletteTabs(tabs.get());
    }
    if (ShowModal(wizard) != mrOk)
        return;
    const std::string component = PathFromQString(wizard.CompName->text());
    UpdateMachineClassPath();
    if (designer)
        designer->AddComponentToPallete(FromQString(wizard.PalleteTabs->currentText()),
                                        ComponentClassName(component), FromQString(wizard.CompDesc->text()));

    TVDBBXHeaderWizard header(this, false);
    header.JavaPackage->setText(wizard.ePackageName->text());
    header.JavaPackage->setEnabled(false);
    header.ClassFilename->setText(PathToQString(component));
    header.ClassFilename->setEnabled(false);
    if (ShowModal(header) == mrOk)
        InstallBlackboxHeader(header.SavedPath);
}

// The package goes into the user's own classes and "Redist" folders (the
// installation's are only read) before its beans reach the palette, whose
// loader finds classes on the class path only.
void TfrmMain::AddPackage1Click()
{
    const std::string classes = UserClassesFolder();
    TOpenDialog open;
    open.SetTitle("Select a component package for inclusion");
    open.SetFilter("Component Package|*.jar");
    open.SetInitialDir(classes);
    if (!open.Execute(this))
        return;
    const std::string package = open.GetFileName();
    TfrmAddPackage dialog(this, package);
    if (ShowModal(dialog) != mrOk)
        return;
    CopyPackageInto(package, classes, ClassesPackageExists);
    CopyPackageInto(package, UserRedistFolder(), RedistPackageExists);
    UpdateMachineClassPath();
    SyncDesignerForm();
    CPanelcraft* designer = LiveDesigner();
    if (!designer)
        return;
    for (int n = 0; n < dialog.GetCheckedCount(); ++n)
        if (const TBeanInfo* bean = dialog.GetCheckedBean(n))
            designer->AddComponentToPallete(bean->PaletteTab, EntryClassName(bean->ClassEntry), "");
}
