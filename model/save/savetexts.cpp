#include "model/save/savetexts.h"

#include <cerrno>
#include <cstring>
#include <regex>
#include <fcntl.h>
#include <unistd.h>

#include "model/save/savefiles.h"
#include "model/save/savejournal.h"

const char* const SSaveNotMade = "The project was not saved: every file of it on disk is as it was before this save.";
const char* const SSaveElsewhere = "Save As can write the project into another folder.";
const char* const SSaveCompleted =
    "The last save of this project was interrupted after all its files were written; the save has been completed.";
const char* const SSaveJournalIgnored =
    "A record of an interrupted save was found beside this project, but it was ignored and no file was moved or "
    "removed:";
const char* const SSaveJournalForeign = "A file that is no record of a save has the name of one beside this project:";
const char* const SSaveJournalCutShort =
    "The last save of this project was interrupted after all its files were written, but its record is cut short:";
const char* const SSaveNotCompleted =
    "The last save of this project was interrupted after all its files were written, but it could not be "
    "completed.";
const char* const SSaveUndone =
    "The last save of this project was interrupted before it was complete; the project is loaded as it was before "
    "that save.";

namespace SaveTexts {

bool IsNoRoom(const std::string& cause)
{
    return cause.find(std::strerror(ENOSPC)) != std::string::npos ||
           cause.find(std::strerror(EDQUOT)) != std::string::npos;
}

// The name of the first file of folder a text quotes; empty for none.
std::string FirstQuotedIn(const std::string& text, const std::string& folder)
{
    const std::string from = "\"" + folder + "/";
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = at + from.size();
    const std::size_t end = text.find('"', begin);
    const std::string name = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return SaveFiles::IsBareName(name) ? name : std::string();
}

std::string NoRoom(const std::string& projectPath, const std::string& cause)
{
    const int error = cause.find(std::strerror(EDQUOT)) != std::string::npos ? EDQUOT : ENOSPC;
    const std::string said = "There is no room on the disk to save \"" + projectPath + "\". " + std::strerror(error);
    const std::string file = FirstQuotedIn(cause, SaveFiles::FolderOf(projectPath));
    if (file.empty() || cause.rfind("There is no room", 0) == 0)
        return said + ".";
    return said + " while writing its new " + SaveFiles::ShortenedForDisplay(file) + ".";
}

std::string TakenOver(const std::string& projectPath, bool completed)
{
    const std::string taken = "Another Korvex took this save of \"" + projectPath + "\" over";
    if (completed)
        return taken + " and completed it: every file of it is in place. Nothing else was changed.";
    return taken + ", so this one stopped. Open the project again to see what its files hold.";
}

std::string WithoutJavaClasses(const std::string& cause)
{
    static const std::regex javaClass(R"((java|javax|sun|jdk)(\.[A-Za-z_$][\w$]*)+(Exception|Error): )");
    return std::regex_replace(cause, javaClass, "");
}

std::string WithSaveAs(const std::string& said)
{
    if (said.find("Save As") != std::string::npos)
        return said;
    return said + (said.empty() ? "" : " ") + SSaveElsewhere;
}

bool IsWorkingFile(const std::string& name)
{
    using namespace SaveFiles;
    return IsTokenName(name) || name.rfind(KeptPrefix, 0) == 0 || name == CommitName;
}

std::string FilesOfASave(const std::vector<std::string>& files,
                         const std::function<bool(const std::string&)>& isTheSaves)
{
    std::vector<std::string> known;
    std::size_t working = 0;
    for (const std::string& file : files) {
        const std::string name = SaveFiles::NameOf(file);
        if (IsWorkingFile(name) || isTheSaves(name))
            ++working;
        else
            known.push_back(file);
    }
    std::string text = SaveFiles::Listed(known);
    if (working == 0)
        return text;
    const std::string counted = working == 1 ? "its working file" : "its " + std::to_string(working) + " working files";
    return text.empty() ? counted : text + " and " + counted;
}

std::string WhyUnwritable(int folderFd, const std::string& shown)
{
    if (folderFd < 0 || ::faccessat(folderFd, ".", W_OK, AT_EACCESS) == 0)
        return {};
    if (errno == EROFS)
        return "the folder " + shown + " is on a file system mounted read-only";
    if (errno == EACCES || errno == EPERM)
        return "the folder " + shown + " cannot be written by this user";
    return {};
}

std::string NotWhole(const std::vector<std::string>& inPlace)
{
    return "The project is not whole: it holds files of that save (" + SaveFiles::Listed(inPlace) +
           ") beside files of the save before it.";
}

std::string ReadAsOnDisk(const std::string& journalShown, const std::string& why, bool committed,
                         const std::vector<std::string>& inPlace, bool whole)
{
    const std::string remedy = " To set it right, open the project where its folder can be written; or save what "
                               "was read with Save As into another folder.";
    if (!committed)
        return std::string(SSaveUndone) + " Its record is " + journalShown + ", and " + why +
               ", so that save's own files were left as they are: nothing was changed." + remedy;
    std::string note = std::string(SSaveNotCompleted) + " Its record is " + journalShown + ", and " + why +
                       ", so that save could be neither completed nor taken back here: nothing was changed, and the "
                       "project is opened as it is on disk, to be read.";
    if (inPlace.empty())
        note += " The project is as it was before that save.";
    else if (whole)
        note += " Every file of that save is in place.";
    else
        note += " " + NotWhole(inPlace);
    return note + remedy;
}

namespace {

std::string TimeText(std::time_t when)
{
    struct tm local {};
    char text[64] = {};
    ::localtime_r(&when, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

// "process 123 of this computer, saving /p/Demo.mpj"
std::string OwnerShown(const TLockOwner& owner)
{
    if (!owner.Named()) {
        if (owner.Error == ENOENT)
            return "an owner it does not name (it holds no owner file)";
        if (owner.Error != 0)
            return std::string("an owner that cannot be read (its owner file: ") + std::strerror(owner.Error) + ")";
        return "an owner it does not name (its owner file holds no record Korvex wrote)";
    }
    std::string computer = "this computer";
    if (!ProcessMarks::IsThisComputer(owner)) {
        if (owner.Host != LockOwners::LockHostName())
            computer = "the computer " + owner.Host;
        else if (owner.Machine.empty() || ProcessMarks::MachineId().empty())
            computer = "a computer named " + owner.Host + " that Korvex cannot tell from this one (" +
                       (owner.Machine.empty() ? "its owner file records no machine id" : "this one has no machine id") +
                       ", and not this boot)";
        else
            computer = "another computer named " + owner.Host + " (machine id " + owner.Machine + ")";
    } else if (ProcessMarks::PidSpaceOf(owner) == ProcessMarks::TPidSpaceMatch::Other) {
        computer += " (in another process-number space, such as a container's)";
    } else if (ProcessMarks::PidSpaceOf(owner) == ProcessMarks::TPidSpaceMatch::Unknown) {
        computer += " (in a process-number space Korvex cannot tell from this one's, such as a container's)";
    }
    return "process " + std::to_string(owner.Pid) + " of " + computer + (owner.Work.empty() ? "" : ", " + owner.Work);
}

// When a folder of owner is safe to remove; what is what it does there.
std::string WhenSafeToRemove(const TLockOwner& owner, const std::string& what)
{
    if (!owner.Named())
        return "once no Korvex on any computer is " + what;
    if (!ProcessMarks::IsThisComputer(owner))
        return "once no Korvex on the computer " + owner.Host + " is " + what + " (Korvex closed there, or that "
               "computer started again since)";
    // A number of another space names another process here.
    const bool ownSpace = ProcessMarks::PidSpaceOf(owner) == ProcessMarks::TPidSpaceMatch::Same;
    return "once process " + std::to_string(owner.Pid) + " of this computer" +
           (ownSpace ? "" : " (as its own process-number space numbers it)") + " is no Korvex " + what +
           " (that Korvex closed)";
}

std::string SaveBusyText(const std::string& who, const std::string& what)
{
    return "The project cannot be saved now: " + who + " is saving " + what +
           ". Nothing was written; try again when that save has finished.";
}

std::string NoLockFolderText(const std::string& folder, const std::string& lockFolder, int error)
{
    return "The project cannot be saved: " + folder + " takes no byte-range locks, and Korvex cannot make its lock "
           "folder " + lockFolder + " there (" + std::strerror(error) +
           "), so it cannot keep two saves from running at once. Nothing was written; save the project with Save "
           "As into a folder on this computer.";
}


std::string InTheWayWithoutByteLocks(const std::string& folder, const std::string& inTheWay)
{
    return "The project cannot be saved: the folder " + folder + " takes no byte-range locks, and " + inTheWay +
           " Nothing was written; remove it, then save again.";
}

std::string LockFolderHeld(const std::string& path, const TLockOwner& holder)
{
    return "the lock folder " + path + ", held since " + TimeText(holder.Since) + " by " + OwnerShown(holder);
}

std::string LockFolderInTheWay(const std::string& path, const std::string& what)
{
    return path + " is " + what + ", not a lock folder Korvex made: no Korvex is saving there because of it, "
           "and it can be removed.";
}

std::string LockFolderSaveRefusal(const std::string& projectPath, const std::string& path, const TLockOwner& holder,
                                  bool alive, int removeError)
{
    const std::string project = projectPath.empty() ? "The project" : "The project " + projectPath;
    const std::string held = LockFolderHeld(path, holder);
    if (alive && holder.Does("saving", projectPath))
        return SaveBusyText("another Korvex", "this project (" + projectPath + "; " + held + ")");
    if (alive)
        return project + " cannot be saved now: another Korvex holds " + held +
               ". Nothing was written; try again when it has finished.";
    if (removeError != 0)
        return project + " cannot be saved now: " + held + ", has ended, and this user cannot remove that folder (" +
               std::strerror(removeError) + "). Nothing was written; remove " + path +
               " (its owner may), then save again, or save the project with Save As into another folder.";
    return project + " cannot be saved now: Korvex cannot tell whether the owner of " + held +
           ", still saves in the folder " + SaveFiles::FolderOf(path) + ". Nothing was written. It is safe to remove " +
           path + " " + WhenSafeToRemove(holder, "saving a project of that folder") +
           "; then save again, or save the project with Save As into another folder.";
}

std::string LockFolderOpenNote(const std::string& projectPath, const std::string& path, const TLockOwner& holder,
                               int removeError)
{
    const std::string held = LockFolderHeld(path, holder);
    if (removeError != 0)
        return "The project " + projectPath + " was opened to read: " + held +
               ", has ended, and this user cannot remove that folder (" + std::strerror(removeError) +
               "), so the project cannot be saved there now. Remove " + path + " (its owner may), then save.";
    return "The project " + projectPath + " was opened to read: Korvex cannot tell whether the owner of " + held +
           ", still saves in that folder, so the project cannot be saved there now. It is safe to remove " + path +
           " " + WhenSafeToRemove(holder, "saving a project of that folder") + ".";
}


std::string OpenMarkGaveWay(const std::string& projectPath, const std::string& markPath, const TLockOwner& maker,
                            std::time_t waitsUntil)
{
    return "The project " + projectPath + " cannot be saved now: another Korvex is opening it to read (its mark " +
           markPath + ", made " + TimeText(maker.Since) + " by " + OwnerShown(maker) +
           "). Nothing was written; try again when it has read the project. Saves no longer wait for that mark from " +
           TimeText(waitsUntil) + " on. It is safe to remove " + markPath + " " +
           WhenSafeToRemove(maker, "opening that project") + ".";
}

} // namespace SaveTexts
