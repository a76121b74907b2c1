// What a save of the project may replace on disk: not another project's
// files, not files this project never wrote, and not, without asking, files
// someone else changed since this window read or wrote them.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "foundation/ststrl.h"
#include "model/save/folderprojects.h"
#include "model/mainaccessors.h"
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

std::set<std::string> TMosApplication::UnitsListedOnDisk() const
{
    if (ProjectPath.empty())
        return {};
    const TProjectNames names = ProjectNamesAt(ProjectPath, ProjectNamesOf);
    return {names.Units.begin(), names.Units.end()};
}

bool TMosApplication::IsOwnFile(const std::string& file, const std::set<std::string>& listed) const
{
    if (Disk.WasOwn(file))
        return true;
    const std::string name = JustFilenameL(file);
    for (const char* extension : UnitFileExtensions) {
        const std::size_t length = std::strlen(extension);
        if (name.size() > length && name.compare(name.size() - length, length, extension) == 0 &&
            listed.count(name.substr(0, name.size() - length)))
            return true;
    }
    return false;
}

std::string TMosApplication::UnitFilesRefusal(const std::string& unitName, const std::string& from) const
{
    if (ProjectPath.empty())
        return {};
    const std::string folder = GetProjectFolder();
    const TFolderClaims claims = OtherProjectsClaims(folder, ProjectPath, ProjectNamesOf);
    const std::set<std::string> listed = UnitsListedOnDisk();
    const bool chosenHere = IsUnitFileHere(unitName, from);
    for (const char* extension : UnitFileExtensions) {
        const std::string file = folder + unitName + extension;
        if (const std::string owner = OtherOwner(claims, file); !owner.empty())
            return file + " belongs to the project " + owner + OtherProjectRemedy(owner);
        // The files beside the unit's own chosen file are its files.
        if (IsThere(file) && !chosenHere && !IsOwnFile(file, listed))
            return file + " is there already, and it is not this project's: move or rename it, or add the "
                          "unit from that very file";
    }
    return {};
}

bool TMosApplication::IsUnitFileHere(const std::string& unitName, const std::string& from) const
{
    if (ProjectPath.empty() || from.empty())
        return false;
    for (const char* extension : UnitFileExtensions)
        if (SameFile(GetProjectFolder() + unitName + extension, from))
            return true;
    return false;
}

void TMosApplication::AdoptUnitFile(const std::string& unitName, const std::string& from)
{
    if (!IsUnitFileHere(unitName, from))
        return;
    const std::string folder = GetProjectFolder();
    const TFolderClaims claims = OtherProjectsClaims(folder, ProjectPath, ProjectNamesOf);
    for (const char* extension : UnitFileExtensions)
        if (const std::string file = folder + unitName + extension; OtherOwner(claims, file).empty())
            Disk.Adopt(file);
}

std::string TMosApplication::OtherProjectRemedy(const std::string& owner)
{
    return ". If " + owner + " is a copy of this project, move it out of this folder; otherwise save this project "
           "with Save As into a folder of its own";
}

std::string TMosApplication::SaveRefusal(const std::string& movedFrom) const
{
    const TFolderClaims claims = OtherProjectsClaims(GetProjectFolder(), ProjectPath, ProjectNamesOf);
    const auto refused = [](const std::string& reason) {
        return "The project cannot be saved: " + reason + ". Nothing was written.";
    };
    // Saved under another name beside itself: its units' files keep their
    // names, and are the first project's.
    if (!movedFrom.empty() && SameFile(GetProjectFolder(), AddBackSlashL(JustPathnameL(movedFrom)))) {
        std::string clashing;
        for (const std::string& file : UnitFiles(true))
            if (IsThere(file) && SameFile(OtherOwner(claims, file), movedFrom))
                clashing += (clashing.empty() ? "" : ", ") + file;
        if (!clashing.empty())
            return "The project cannot be saved as " + ProjectPath + ": its units' files keep their names, and " +
                   clashing + " are files of " + movedFrom +
                   " in the same folder. Choose another folder for it with Save As. Nothing was written.";
    }
    for (const std::string& file : SavedFiles())
        if (const std::string owner = OtherOwner(claims, file); !owner.empty())
            return refused(file + " belongs to the project " + owner + OtherProjectRemedy(owner));
    // The project file and its title's file are the save dialog's to ask
    // about; the units' files are named by the units alone.
    const std::set<std::string> listed = UnitsListedOnDisk();
    for (const std::string& file : UnitFiles(true))
        if (IsThere(file) && !IsOwnFile(file, listed))
            return refused(file + " is there already, and it is not this project's: move or rename it, or save "
                                  "the project with Save As into another folder");
    return {};
}

std::vector<std::string> TMosApplication::FilesToAskAbout() const
{
    // Only what this save writes: a removed unit's files are no longer the
    // save's to ask about.
    const std::vector<std::string> written = SavedFiles();
    std::vector<std::string> asked = Disk.Changed();
    std::erase_if(asked, [&written](const std::string& file) {
        return std::find(written.begin(), written.end(), file) == written.end();
    });
    // Made by another window of the project since this one looked: its
    // project file lists their units.
    const std::set<std::string> listed = UnitsListedOnDisk();
    for (const std::string& file : UnitFiles(true))
        if (IsThere(file) && !Disk.WasOwn(file) && IsOwnFile(file, listed) &&
            std::find(asked.begin(), asked.end(), file) == asked.end())
            asked.push_back(file);
    return asked;
}

bool TMosApplication::MayReplaceChangedFiles(const std::vector<std::string>& changed, const TProjectDiskState& seen)
{
    if (changed.empty())
        return true;
    return MayReplace("These files of the project were changed on disk since this window loaded or last saved them:",
                      changed, seen);
}

bool TMosApplication::MayReplace(const std::string& what, const std::vector<std::string>& files)
{
    return MayReplace(what, files, TProjectDiskState::Seen(files));
}

bool TMosApplication::MayReplace(const std::string& what, const std::vector<std::string>& files,
                                 const TProjectDiskState& seen)
{
    std::string list;
    for (const std::string& file : files)
        list += "\n" + file;
    if (MessageDlgOver(GetMainFormWidget(), what + list + "\n\nReplace them with this window's project?",
                       mtConfirmation, mbYes | mbCancel) != mrYes)
        return false;
    // The answer covers the files as they were looked at, not a change
    // made since.
    Disk.AdoptAll(seen);
    return true;
}

bool TMosApplication::MayTakeOverProjectFile()
{
    if (!IsThere(ProjectPath))
        return true;
    const TProjectNames names = ProjectNamesAt(ProjectPath, ProjectNamesOf);
    const std::set<std::string> listed(names.Units.begin(), names.Units.end());
    std::vector<std::string> replaced = {ProjectPath};
    const std::string resourceFile = GetProjectFolder() + GetResourceFileName();
    if (IsThere(resourceFile) && !names.Title.empty() &&
        ForceExtensionL(names.Title, "res") == GetResourceFileName())
        replaced.push_back(resourceFile);
    for (const std::string& file : UnitFiles(true))
        if (IsThere(file) && IsOwnFile(file, listed))
            replaced.push_back(file);
    const std::string what = names.Title.empty() ? ProjectPath + " is there already and is no project file"
                                                 : ProjectPath + " is the project file of the project \"" +
                                                       names.Title + "\"";
    return MayReplace(what + ". Saving this project there replaces:", replaced);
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
