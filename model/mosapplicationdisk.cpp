// What a save of the project may replace on disk: not another project's
// files, not files this project never wrote, and not, without asking, files
// someone else changed since this window read or wrote them.
#include <filesystem>

#include "foundation/ststrl.h"
#include "model/folderprojects.h"
#include "model/mosapplication.h"
#include "platform/ui/dialogs.h"

namespace {

// The file's owner among the other project files of its folder (its
// path); empty when none lists it.
std::string OtherOwner(const TFolderClaims& claims, const std::string& file)
{
    const auto found = claims.find(JustFilenameL(file));
    return found == claims.end() ? std::string() : AddBackSlashL(JustPathnameL(file)) + found->second;
}

bool IsThere(const std::string& file)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

// One file by either name, there or not.
bool SameFile(const std::string& one, const std::string& other)
{
    namespace fs = std::filesystem;
    if (one.empty() || other.empty())
        return false;
    std::error_code error;
    return fs::path(one).lexically_normal() == fs::path(other).lexically_normal() || fs::equivalent(one, other, error);
}

} // namespace

std::vector<std::string> TMosApplication::UnitFiles(bool withForms) const
{
    const std::string folder = GetProjectFolder();
    std::vector<std::string> files;
    for (const TMosUnit* unit : Units) {
        const std::string unitFile = folder + unit->GetName();
        files.push_back(unitFile + ".kxc");
        if (withForms && unit->GetFlags().Test(ufFormUnit))
            files.push_back(unitFile + ".kxm");
        if (unit->GetInlineCodeStore())
            files.push_back(unitFile + ".ilc");
        if (unit->IsJavaSource())
            files.push_back(unitFile + ".java");
    }
    return files;
}

std::vector<std::string> TMosApplication::SavedFiles() const
{
    std::vector<std::string> files = UnitFiles(true);
    files.insert(files.begin(), {ProjectPath, GetProjectFolder() + GetResourceFileName()});
    return files;
}

std::string TMosApplication::UnitFilesRefusal(const std::string& unitName, const std::string& from) const
{
    if (ProjectPath.empty())
        return {};
    const std::string folder = GetProjectFolder();
    const TFolderClaims claims = OtherProjectsClaims(folder, ProjectPath, ProjectNamesOf);
    for (const char* extension : UnitFileExtensions) {
        const std::string file = folder + unitName + extension;
        if (const std::string owner = OtherOwner(claims, file); !owner.empty())
            return file + " belongs to the project " + owner;
        if (IsThere(file) && !Disk.WasOwn(file) && !SameFile(file, from))
            return file + " is there already, and this project did not write it";
    }
    return {};
}

void TMosApplication::AdoptUnitFile(const std::string& unitName, const std::string& from)
{
    const std::string file = GetProjectFolder() + unitName + ".kxc";
    if (!ProjectPath.empty() && SameFile(file, from))
        Disk.Adopt(file);
}

std::string TMosApplication::SaveRefusal() const
{
    const TFolderClaims claims = OtherProjectsClaims(GetProjectFolder(), ProjectPath, ProjectNamesOf);
    const auto refused = [](const std::string& reason) {
        return "The project cannot be saved: " + reason + ". Nothing was written.";
    };
    for (const std::string& file : SavedFiles())
        if (const std::string owner = OtherOwner(claims, file); !owner.empty())
            return refused(file + " belongs to the project " + owner);
    // The project file and its title's file are the save dialog's to ask
    // about; the units' files are named by the units alone.
    for (const std::string& file : UnitFiles(true))
        if (IsThere(file) && !Disk.WasOwn(file))
            return refused(file + " is there already, and this project did not write it");
    return {};
}

bool TMosApplication::MayReplaceChangedFiles() const
{
    const std::vector<std::string> changed = Disk.Changed();
    if (changed.empty())
        return true;
    std::string list;
    for (const std::string& file : changed)
        list += "\n" + file;
    return MessageDlg("These files of the project were changed on disk since this window loaded or last saved "
                      "them:" + list + "\n\nReplace them with this window's project?",
                      mtConfirmation, mbYes | mbCancel) == mrYes;
}

void TMosApplication::RememberDisk()
{
    Disk.Remember(SavedFiles());
    if (Presence && PresencePath == ProjectPath)
        return;
    Presence = std::make_unique<TProjectPresence>(ProjectPath);
    PresencePath = ProjectPath;
}

std::string TMosApplication::SavedFileOwner(const std::string& path) const
{
    const std::string folder = AddBackSlashL(JustPathnameL(path));
    if (const std::string owner = OtherOwner(OtherProjectsClaims(folder, ProjectPath, ProjectNamesOf), path);
        !owner.empty())
        return "a file of the project " + owner;
    if (ProjectPath.empty())
        return {};
    const auto same = [&path](const std::string& file) { return SameFile(file, path); };
    const std::string project = " of the open project " + ProjectPath;
    if (same(ProjectPath))
        return "the project file" + project;
    if (same(GetProjectFolder() + GetResourceFileName()))
        return "the resource file" + project;
    for (const TMosUnit* unit : Units)
        for (const char* extension : UnitFileExtensions)
            if (same(GetProjectFolder() + unit->GetName() + extension))
                return "a file of the unit " + unit->GetName() + project;
    return {};
}
