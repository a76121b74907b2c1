// The project file and the units of new projects.
#include <QApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "foundation/orderedwork.h"
#include "foundation/ststrl.h"
#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/filedialogsettings.h"
#include "model/save/folderprojects.h"
#include "model/save/foldersaveturn.h"
#include "model/formcachebase.h"
#include "model/identifiers.h"
#include "model/inlinecodestore.h"
#include "model/loading.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/projectpresence.h"
#include "model/projectseams.h"
#include "model/save/savebatch.h"
#include "model/save/savefiles.h"
#include "model/save/savejournal.h"
#include "model/save/savetexts.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/tempfile.h"
#include "platform/ui/application.h"

const char* const SResourceFileError =
    "A resource file could not be created in project directory.  Please check the access permissions and try "
    "again.";

namespace {

const char ProjectMagic[7] = {'M', 'O', 'S', 'A', 'P', 'P', '\0'};
constexpr int ReservedHeaderBytes = 487;
const char* const AppletParent = "vardaneBlackboxes.windowsAndDialogBoxes.VDApplet";
const char* const FormParent = "vardaneBlackboxes.windowsAndDialogBoxes.Form";

// The saving progress, shown only where there are windows.
class TSaveProgress {
public:
    explicit TSaveProgress(int total)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        Form = std::make_unique<TfrmLoading>(GetMainFormWidget(), total);
        Form->setWindowTitle("Saving......");
        Form->show();
    }
    void Advance(int n)
    {
        if (Form)
            Form->Advance(n);
    }

private:
    std::unique_ptr<TfrmLoading> Form;
};

// Why nothing can be made in the folder; empty when something else is in
// the way.
std::string FolderProblem(const std::string& folder)
{
    std::string shown = folder;
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    std::error_code error;
    if (!std::filesystem::exists(shown, error))
        return "the folder " + shown + " does not exist.";
    if (!std::filesystem::is_directory(shown, error))
        return shown + " is not a folder.";
    if (::access(shown.c_str(), W_OK | X_OK) != 0)
        return "the folder " + shown + " cannot be written (" + std::strerror(errno) + ").";
    return {};
}

// Why a stored name cannot name the project's files, as a dialog says it of
// a typed one; empty when it can. The constants unit and a window
// application's form are named after the main class ("<main class>
// Constants", "Frm<main class>"), so the main class name is held to the
// rule in their place: their few more characters still fit every file.
std::string StoredNameProblem(const std::string& what, const std::string& name, const std::string& mainClassName)
{
    if (!mainClassName.empty() && (name == mainClassName + " Constants" || name == "Frm" + mainClassName))
        return StoredNameProblem("main class name", mainClassName, {});
    const std::string problem = UnitNameProblem(name);
    if (problem.empty())
        return {};
    return "the " + what + " \"" + ShownUnitName(name) + "\" cannot be used: " + problem;
}

bool IsProjectFile(const TMemoryStream& data)
{
    const auto& bytes = data.Bytes();
    return bytes.size() >= 9 && std::memcmp(bytes.data(), ProjectMagic, 7) == 0 && bytes[7] == 0 && bytes[8] == 1;
}

// A project file names its units; far less than this.
TFileBounds ProjectFileBounds()
{
    return {std::int64_t{16} << 20, std::string(ProjectMagic, 7) + std::string("\0\1", 2)};
}

// What the project file holds, read whole before anything is applied.
struct TProjectFileData {
    std::uint8_t Kind = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t CodeTemplateKind = 1;
    std::string Title;
    std::string ExtraText;
    std::string MainClassName;
    std::vector<std::string> UnitNames;
    std::array<TFlag, UsedFormWords> Words{};
};

TProjectFileData ParseProjectFile(TMemoryStream& data)
{
    TProjectFileData read;
    if (data.GetSize() < ProjectHeaderSize)
        throw Exception("the file ends early");
    data.SetPosition(9);
    read.Kind = data.ReadUInt8();
    if (read.Kind > akApplet)
        throw Exception("unknown application kind " + std::to_string(read.Kind));
    read.Width = data.ReadInt32();
    read.Height = data.ReadInt32();
    read.CodeTemplateKind = data.ReadInt32();
    data.Seek(ReservedHeaderBytes, soFromCurrent);
    read.Title = ReadStringFromStream(&data);
    // The resource file is named after the title, and a project without one
    // could never be saved.
    if (read.Title.empty())
        throw Exception("the project has no title");
    if (const std::string problem = StoredNameProblem("title", read.Title, {}); !problem.empty())
        throw Exception(problem);
    read.ExtraText = ReadStringFromStream(&data);
    read.MainClassName = ReadStringFromStream(&data);
    const std::int32_t count = data.ReadInt32();
    if (count < 0)
        throw Exception("the file is damaged (a unit count of " + std::to_string(count) + ")");
    std::set<std::string> listed;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string& name = read.UnitNames.emplace_back(ReadStringFromStream(&data));
        if (const std::string problem = StoredNameProblem("unit name", name, read.MainClassName); !problem.empty())
            throw Exception(problem);
        // Both would be read from one file, and a save would write it twice.
        if (!listed.insert(name).second)
            throw Exception("it lists the unit \"" + name + "\" (" + name + ".kxc) twice");
    }
    for (TFlag& word : read.Words)
        word.LoadFromStream(&data);
    return read;
}

} // namespace

// The files of the units and title of the project file's bytes, for a
// save's recovery and the projects that share its folder.
TProjectNames ProjectNamesOf(const std::string& bytes)
{
    TMemoryStream data;
    data.WriteBytes(bytes);
    if (!IsProjectFile(data))
        return {};
    try {
        TProjectFileData read = ParseProjectFile(data);
        return {std::move(read.UnitNames), read.Title};
    } catch (const Exception&) {
        return {};
    }
}

namespace {

// Notifications go back to what they were however loading ends.
class TNotifyRestore {
public:
    TNotifyRestore(TMosApplication& project, bool wasOn) : Project(project), WasOn(wasOn) {}
    ~TNotifyRestore() { Project.SetNotify(WasOn); }

private:
    TMosApplication& Project;
    bool WasOn;
};

// One unit file read aside: the unit, or why it could not be read, and the
// files its reading reached before that.
struct TUnitRead {
    std::unique_ptr<TMosUnit> Unit;
    TStringList Files;
    std::exception_ptr Error;
};

// The project's own record, with a load's errors.
TProjectFileData ReadProjectRecord(TMemoryStream& data, const std::string& path)
{
    try {
        return ParseProjectFile(data);
    } catch (const EReadError&) {
        throw EProjectFileError(path, "the file ends early or is damaged");
    } catch (const Exception& e) {
        throw EProjectFileError(path, e.GetMessage());
    }
}

// Reading is mostly decoding and parsing: a reader per core, at most 9 with
// the thread that takes the units.
std::size_t UnitReaders() { return std::clamp(UsableCores(), 1u, 9u); }

std::unique_ptr<TSymbol> BuiltIn(const char* name, const char* caption, const std::string& typeName)
{
    auto symbol = std::make_unique<TSymbol>(name, false, true, false, scPrivate, typeName, tcClass, caption);
    symbol->GetValueStream()->WriteUInt8(0);
    symbol->GetValueStream()->SetPosition(0);
    return symbol;
}

} // namespace

// ------------------------------------------------------------ saving

bool TMosApplication::Save(const std::string& defaultFolder)
{
    if (ProjectPath.empty())
        return SaveAs(defaultFolder);
    return SaveChecked({});
}

// Asked and checked as the user sees the files, then again once the lock
// is held, since another window's save may come between: a change not
// asked about is asked about with the lock let go. What the question names
// is looked at under the lock, between other windows' saves, never in the
// middle of one, and a Yes covers the files as they were looked at: only a
// change made since is asked about again.
bool TMosApplication::SaveChecked(const std::string& movedFrom)
{
    SaveNote.clear();
    for (;;) {
        std::vector<std::string> changed = FilesToAskAbout();
        TProjectDiskState seen;
        if (!changed.empty())
            LookLocked([&] {
                changed = FilesToAskAbout();
                seen = TProjectDiskState::Seen(changed);
            });
        if (!MayReplaceChangedFiles(changed, seen))
            return false;
        if (const std::string refusal = SaveRefusal(movedFrom); !refusal.empty())
            throw Exception(refusal);
        const bool written = WriteLocked([&] {
            if (!FilesToAskAbout().empty())
                return false;
            if (const std::string refusal = SaveRefusal(movedFrom); !refusal.empty())
                throw Exception(refusal);
            return true;
        });
        if (written)
            return true;
    }
}

bool TMosApplication::SaveAs(const std::string& defaultFolder)
{
    TFileDialogSettings settings;
    settings.Title = "Save Current Application As";
    settings.Filter = "Korvex Project Files (*.mpj)|*.mpj|All Files (*.*)|*.*";
    settings.DefaultExt = "mpj";
    settings.OverwritePrompt = false; // asked below, naming what is replaced
    // A new project gets a folder of its own: projects of one folder could
    // not have units of one name. Made for the dialog to show, and gone
    // again when the project goes elsewhere.
    // The title is the program's Latin-1 text; a path is the file system's
    // own bytes (UTF-8), which the dialog reads.
    const std::string titleInPath = Latin1ToUtf8(Title);
    const std::string ownFolder = AddBackSlashL(defaultFolder) + titleInPath;
    std::error_code error;
    const bool folderMade = ProjectPath.empty() && std::filesystem::create_directory(ownFolder, error);
    settings.FileName =
        ProjectPath.empty() ? AddBackSlashL(ownFolder) + ForceExtensionL(titleInPath, "mpj") : ProjectPath;
    const std::string chosen = RunSaveDialog(GetMainFormWidget(), settings);
    if (folderMade && AddBackSlashL(JustPathnameL(chosen)) != AddBackSlashL(ownFolder))
        std::filesystem::remove(ownFolder, error); // only while empty
    if (chosen.empty())
        return false;
    if (chosen == ProjectPath)
        return SaveChecked({});
    // A save that fails leaves the project where it was (unsaved when it
    // never was), so that the next Save asks again; what this window knows
    // of the files there stays.
    const std::string previous = ProjectPath;
    TProjectDiskState known = std::exchange(Disk, {});
    HeldPath = &previous;
    HeldDisk = &known;
    const auto putBack = [&] {
        HeldPath = nullptr;
        HeldDisk = nullptr;
        ProjectPath = previous;
        Disk = std::move(known);
    };
    ProjectPath = chosen;
    try {
        if (MayTakeOverProjectFile() && SaveChecked(previous)) {
            HeldPath = nullptr;
            HeldDisk = nullptr;
            return true;
        }
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
    return false;
}

void TMosApplication::TakeOverAs(const std::string& projectPath, const std::string& diskStateText)
{
    ProjectPath = projectPath;
    Disk = TProjectDiskState::FromText(diskStateText);
    Presence = projectPath.empty() ? nullptr : std::make_unique<TProjectPresence>(projectPath);
    PresencePath = projectPath.empty() ? std::string() : projectPath;
    MarkModified();
}

std::string TMosApplication::BuildFile()
{
    TMemoryStream data;
    data.WriteBuffer(ProjectMagic, 7);
    data.WriteUInt8(0);
    data.WriteUInt8(1);
    data.WriteUInt8(Kind);
    data.WriteInt32(AppletWidth);
    data.WriteInt32(AppletHeight);
    data.WriteInt32(CodeTemplateKind);
    data.WriteBytes(std::string(ReservedHeaderBytes, '\0'));
    WriteStringToStream(Title, &data);
    WriteStringToStream(ExtraText, &data);
    WriteStringToStream(MainClassName, &data);
    data.WriteInt32(static_cast<std::int32_t>(Units.size()));
    for (const TMosUnit* unit : Units)
        WriteStringToStream(unit->GetName(), &data);
    for (const TFlag& word : UsedForms)
        word.SaveToStream(&data);
    const auto& bytes = data.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

std::string TMosApplication::UnitFilePath(const std::string& unitName, const char* extension) const
{
    if (const std::string problem = StoredNameProblem("unit name", unitName, MainClassName); !problem.empty())
        throw Exception("Cannot write the unit: " + problem);
    return GetProjectFolder() + unitName + extension;
}

namespace {

// The longest file name the folder takes.
std::size_t NameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// The save's own folder is named ".korvex-save-" and 16 hex digits.
constexpr std::size_t StageFolderNameLength = 29;

// hint: what a shorter name would do, when the name is made from another.
void CheckFileName(const std::string& path, std::size_t limit, const std::string& hint = {})
{
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() > limit)
        throw Exception("Cannot write the project: \"" + name + "\" is too long for a file name (" +
                        std::to_string(name.size()) + " bytes; the folder takes at most " + std::to_string(limit) +
                        ")." + hint);
    // Written first in the save's folder inside the project folder.
    const std::size_t staged = path.size() + StageFolderNameLength + 1;
    if (staged >= PATH_MAX)
        throw Exception("Cannot write the project: the path " + path + " is too long for a file name.");
}

// A file the save replaces must let itself be replaced.
void CheckReplaceable(const std::string& path, bool resourceFile)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (resourceFile)
            throw Exception(SResourceFileError);
        throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(EISDIR));
    }
    // Root may write anything; a file without any write bit is still the
    // user's "leave this alone".
    if (S_ISREG(st.st_mode) &&
        (::access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(EACCES));
}

// Every file a save of the project writes, each checked before the first
// is written: its name, and whatever is in its way. The files.
std::vector<std::string> CheckFilesToSave(const TMosApplication& project)
{
    const std::string& projectPath = project.GetProjectPath();
    const std::string folder = project.GetProjectFolder();
    const std::string resourceFile = folder + project.GetResourceFileName();
    const std::string projectTarget = LinkedFileTarget(projectPath);
    std::vector<std::string> files = {resourceFile, TSaveJournal::PathFor(projectPath), projectPath};
    if (projectTarget != projectPath)
        files.push_back(projectTarget);
    const std::vector<std::string> unitFiles = project.UnitFiles(GetFormDesignerService() && project.GetFormCache());
    files.insert(files.end(), unitFiles.begin(), unitFiles.end());
    // Too long is said as such, before whatever else is wrong with a name.
    const std::size_t limit = NameLimit(folder);
    const std::string journal = TSaveJournal::PathFor(projectPath);
    const std::size_t journalSuffix = journal.size() - projectPath.size();
    const std::string journalHint =
        limit > journalSuffix ? " The name of a project file here may have at most " +
                                    std::to_string(limit - journalSuffix) + " characters, so that the record its "
                                    "save keeps, \"<project file>" + journal.substr(projectPath.size()) +
                                    "\", fits beside it."
                              : std::string();
    for (const std::string& file : files)
        CheckFileName(file, file == projectTarget ? NameLimit(std::filesystem::path(file).parent_path()) : limit,
                      file == journal ? journalHint : std::string());
    if (const std::string problem = StoredNameProblem("title", project.GetTitle(), {}); !problem.empty())
        throw Exception("Cannot write the project: " + problem);
    for (const TMosUnit* unit : project.GetUnits())
        if (const std::string problem = StoredNameProblem("unit name", unit->GetName(), project.GetMainClassName());
            !problem.empty())
            throw Exception("Cannot write the unit: " + problem);
    for (const std::string& file : files)
        if (file != projectPath || projectTarget == projectPath)
            CheckReplaceable(file, file == resourceFile);
    return files;
}

std::unique_ptr<TSaveStage> OpenStage(const std::string& projectPath, const std::string& folder,
                                      const std::vector<std::string>& files)
{
    try {
        return std::make_unique<TSaveStage>(projectPath, files);
    } catch (const Exception&) {
        const std::string problem = FolderProblem(folder);
        if (problem.empty())
            throw;
        throw Exception("The project cannot be saved: " + problem);
    }
}

std::string JoinedNotes(const std::string& first, const std::string& second)
{
    return first.empty() || second.empty() ? first + second : first + " " + second;
}

// What a save holds while it looks and writes: no other Korvex saves or
// reads the project meanwhile, nor saves a project of its folder (which
// could list a unit file of this one's); a save of one that died is
// completed or undone first, and said in note.
class TSaveHold {
public:
    TSaveHold(const std::string& projectPath, const std::string& folder, std::string& note)
    {
        Lock.emplace(projectPath, TProjectLock::luSave);
        Turn.emplace(folder, Lock->GetDeadline());
        note = JoinedNotes(note, JoinedNotes(Lock->GetNote(), TSaveJournal::Recover(projectPath, ProjectNamesOf)));
    }

private:
    std::optional<TProjectLock> Lock;
    std::optional<TFolderSaveTurn> Turn; // let go before the lock
};

// Whether a save was refused for want of write permission or on a file
// system mounted read-only.
bool IsRefusedWriting(const std::string& cause, const std::string& folder)
{
    for (const int error : {EACCES, EPERM, EROFS})
        if (cause.find(std::strerror(error)) != std::string::npos)
            return true;
    const std::string shown = folder.empty() ? "." : folder;
    return ::access(shown.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

// A file of the save's own folder as the user knows it: the project's
// file of its name.
std::string WithoutStageFolders(std::string text)
{
    const std::string marker = "/" + SaveFiles::StagePrefix;
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const std::size_t end = at + marker.size() + 16;
        if (end < text.size() && text[end] == '/' && SaveFiles::IsStageName(text.substr(at + 1, end - at - 1)))
            text.erase(at, end - at);
    }
    return text;
}

// Said of a save that replaced no file, lest a write error read as a
// damaged file of the project; a refusal that says the project cannot be
// saved says it already. A disk without room is said of the project,
// whichever file it ran out on. One refused writing says where it can be
// saved, once.
void SayNotSaved(Exception& e, const std::string& projectPath, bool begun)
{
    std::string said = WithoutStageFolders(e.GetMessage());
    if (SaveTexts::IsNoRoom(said)) {
        e.SetMessage(SaveTexts::NoRoom(projectPath, said) + " " + SSaveNotMade);
        return;
    }
    const bool refused = IsRefusedWriting(said, SaveFiles::FolderOf(projectPath));
    const bool toSay = (begun || refused) && said.find(SSaveNotMade) == std::string::npos &&
                       (refused || said.rfind("The project cannot be saved", 0) != 0);
    if (toSay)
        said += std::string(!said.empty() && said.back() == '.' ? " " : ". ") + SSaveNotMade;
    e.SetMessage(refused ? SaveTexts::WithSaveAs(said) : said);
}

// A read without the whole lock (the lock folder, which only an open that
// recovers a save takes; or any lock the user may not take): only while no
// save is under way, and when none began or ended meanwhile. In a folder
// this user may not write, a save's record may wait there: nobody who reads
// there can complete it, so the project is read as it is; so too where a
// lock folder whose owner cannot be proven gone keeps every save out.
class TUnlockedRead {
public:
    TUnlockedRead(const std::string& path, bool asIs)
        : Path(path), Journal(TSaveJournal::PathFor(path)),
          CannotOpen("The project " + path + " cannot be opened now: ")
    {
        struct stat st {};
        Pending = ::lstat(Journal.c_str(), &st) == 0;
        if (Pending && !asIs && !IsReadOnlyFolder())
            throw Exception(CannotOpen + "its lock " + TProjectLock::PathFor(path) +
                            " cannot be taken, and a save of it is under way or was interrupted (" + Journal +
                            "). Try again when that save has finished.");
        Known = ::stat(Path.c_str(), &Before) == 0;
    }
    // A save's record waits in a folder this user may not write.
    bool IsPending() const { return Pending; }
    std::string ReadOnlyNote() const
    {
        const std::string folder = std::filesystem::path(Path).parent_path().string();
        const bool readOnly = ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 && errno == EROFS;
        return "An interrupted save of it was found (" + Journal + "), and the folder of " + Path +
               (readOnly ? " is on a file system mounted read-only" : " cannot be written by this user") +
               ", so that save cannot be completed here: the project is opened as it is on disk, to be read. To "
               "complete that save, open the project where its folder can be written; or save it with Save As into "
               "another folder.";
    }
    // Raises when a save began or ended since.
    void Check() const
    {
        struct stat st {}, after {};
        const bool same = Known && (::lstat(Journal.c_str(), &st) == 0) == Pending && ::stat(Path.c_str(), &after) == 0 &&
                          after.st_dev == Before.st_dev && after.st_ino == Before.st_ino &&
                          after.st_size == Before.st_size && after.st_mtim.tv_sec == Before.st_mtim.tv_sec &&
                          after.st_mtim.tv_nsec == Before.st_mtim.tv_nsec;
        if (!same)
            throw Exception(CannotOpen + "another Korvex saved it while it was read. Nothing was changed; try again.");
    }

private:
    bool IsReadOnlyFolder() const
    {
        const std::string folder = std::filesystem::path(Path).parent_path().string();
        return ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
    }

    std::string Path;
    std::string Journal;
    std::string CannotOpen;
    struct stat Before {};
    bool Known = false;
    bool Pending = false;
};

} // namespace

void TMosApplication::WriteToFile()
{
    SaveNote.clear();
    WriteLocked({});
}

void TMosApplication::WriteCopy(const std::string& projectFile)
{
    // Everything a save changes in memory, put back once the copy is written.
    std::vector<std::pair<TFlag*, TFlag>> marks{{&Flags, Flags}};
    for (TMosUnit* unit : Units) {
        marks.emplace_back(&unit->GetFlags(), unit->GetFlags());
        for (TMosProcedure* procedure : unit->GetProcedures())
            marks.emplace_back(&procedure->GetFlags(), procedure->GetFlags());
    }
    const std::string previous = std::exchange(ProjectPath, projectFile);
    TProjectDiskState known = std::exchange(Disk, {});
    std::unique_ptr<TProjectPresence> presence = std::move(Presence);
    std::string presencePath = std::exchange(PresencePath, {});
    const std::size_t storedTexts = StoredTexts;
    const auto putBack = [&] {
        ProjectPath = previous;
        Disk = std::move(known);
        Presence = std::move(presence);
        PresencePath = std::move(presencePath);
        StoredTexts = storedTexts;
        for (auto& [flags, before] : marks)
            *flags = before;
    };
    try {
        WriteToFile();
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

void TMosApplication::LookLocked(const std::function<void()>& look)
{
    try {
        const TSaveHold hold(ProjectPath, GetProjectFolder(), SaveNote);
        look();
    } catch (Exception& e) {
        SayNotSaved(e, ProjectPath, false);
        throw;
    }
}

bool TMosApplication::WriteLocked(const std::function<bool()>& underLock)
{
    std::optional<TSaveHold> hold;
    std::unique_ptr<TSaveStage> stage;
    bool staging = false;
    try {
        // Every name and every file in the way is checked before anything
        // is written.
        const std::vector<std::string> files = CheckFilesToSave(*this);
        hold.emplace(ProjectPath, GetProjectFolder(), SaveNote);
        if (underLock && !underLock())
            return false;
        // Every file is written into the save's own folder and moved into
        // place only when all are there; the first error ends the save with
        // every old file in place and every unit keeping its marks.
        staging = true;
        stage = OpenStage(ProjectPath, GetProjectFolder(), files);
        SaveNote = JoinedNotes(SaveNote, stage->GetNote());
        WriteStaged(*stage);
    } catch (Exception& e) {
        if (!stage || !stage->IsCommitted())
            SayNotSaved(e, ProjectPath, staging);
        throw;
    }
    Flags.Reset(apModified);
    StoredTexts = EditorTextsDigest();
    RememberDisk();
    return true;
}

void TMosApplication::WriteStaged(TSaveStage& stage)
{
    TSaveProgress progress(static_cast<int>(Units.size()) + 10);
    const std::string folder = GetProjectFolder();
    const std::string resourceFile = folder + GetResourceFileName();
    const std::string stagedResource = stage.PathFor(resourceFile);
    try {
        TSaveStage::WriteNewFile(stagedResource, "", resourceFile);
    } catch (const Exception&) {
        throw Exception(SResourceFileError);
    }
    stage.MarkWritten(stagedResource);
    SetJavaSystemProperty("Korvex.res.file", resourceFile);
    progress.Advance(1);
    TSaveBatch batch;
    batch.SetStage(&stage);
    std::vector<TMosUnit*> imaged;
    for (TMosUnit* unit : Units) {
        if (!unit->IsJavaSource()) {
            unit->GenerateTokenStreams();
            imaged.push_back(unit);
            continue;
        }
        const std::string unitFile = UnitFilePath(unit->GetName(), ".kxc");
        TMosUnit::TFileImage image = unit->MakeFileImage(unitFile);
        batch.Add(unitFile, std::move(image.Bytes), std::move(image.OnWritten), std::move(image.OnFailed));
        const std::string stagedJava = stage.PathFor(UnitFilePath(unit->GetName(), ".java"));
        if (unit->WriteJavaSource(stage.PathFor(unitFile)))
            stage.MarkWritten(stagedJava);
    }
    // Each unit's bytes are made on a thread of their own.
    std::vector<TMosUnit::TFileImage> images(imaged.size());
    std::vector<std::exception_ptr> errors(imaged.size());
    const auto makeImage = [&](std::size_t i) {
        try {
            images[i] = imaged[i]->MakeFileImage(UnitFilePath(imaged[i]->GetName(), ".kxc"));
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    RunInOrder(imaged.size(), {.Work = makeImage, .MaxThreads = UsableCores()});
    // As if made one after another: the first error ends the save, and
    // the units after it keep their marks.
    for (std::size_t i = 0; i < imaged.size(); ++i) {
        if (errors[i]) {
            for (std::size_t later = i + 1; later < imaged.size(); ++later)
                if (!errors[later])
                    images[later].OnFailed();
            std::rethrow_exception(errors[i]);
        }
        // The inline code goes into the stage with the unit file, below,
        // not beside the unit file once it is written.
        batch.Add(UnitFilePath(imaged[i]->GetName(), ".kxc"), std::move(images[i].Bytes), [] {},
                  std::move(images[i].OnFailed));
    }
    for (TMosUnit* unit : imaged) {
        // Without a store the ".ilc" file stays as it is; a store with no
        // pages writes none, and the old one goes.
        TInlineCodeStore* store = unit->GetInlineCodeStore();
        if (!store)
            continue;
        const std::string inlineCode = UnitFilePath(unit->GetName(), ".ilc");
        const std::string staged = stage.PathFor(inlineCode);
        if (store->SaveToFile(stage.PathFor(UnitFilePath(unit->GetName(), ".kxc"))) != 1)
            throw EFCreateError("Cannot write the project: the inline code " + inlineCode + " could not be written.");
        if (!std::filesystem::exists(std::filesystem::symlink_status(staged)))
            stage.Drop(inlineCode);
        else
            stage.MarkWritten(staged);
    }
    progress.Advance(2);
    int k = 0;
    for (TMosUnit* unit : Units) {
        if (unit->GetFlags().Test(ufFormUnit))
            SaveForm(unit, stage);
        progress.Advance(++k + 2);
    }
    for (int i = 0; i < UsedFormWords; ++i)
        progress.Advance(1);
    // The project file that names the units goes last into the same save.
    batch.Add(ProjectPath, BuildFile(), [] {}, [] {}, TLinkAtName::SaveTarget);
    batch.Run();
}

// The unit's form into the save's folder, as its designer writes it. A
// designer that tells the bytes it wrote is held to them: its file must be
// there, whole, at the commit. One that cannot give them (none of ours)
// and wrote nothing keeps the old form file.
void TMosApplication::SaveForm(TMosUnit* unit, TSaveStage& stage)
{
    TFormDesignerService* designers = GetFormDesignerService();
    CPanelcraft* designer = designers && FormCache ? FormCache->GetDesigner(unit) : nullptr;
    if (!designer)
        return;
    const std::string formFile = UnitFilePath(unit->GetName(), ".kxm");
    const std::string staged = stage.PathFor(formFile);
    try {
        designers->SaveCurrentForm(designer, staged, unit->GetName());
    } catch (const Exception& e) {
        throw EFCreateError("Cannot write the form file " + formFile + ": " +
                            SaveTexts::WithoutJavaClasses(e.GetMessage()));
    }
    std::string bytes;
    if (designers->GetFormFileBytes(designer, unit->GetName(), &bytes))
        stage.MarkWritten(staged, SaveFiles::FingerprintOfBytes(bytes));
    else if (std::filesystem::exists(std::filesystem::symlink_status(staged)))
        stage.MarkWritten(staged);
}

// ------------------------------------------------------------ loading

void TMosApplication::CheckProjectFile(const std::string& path)
{
    const TProjectLock lock(path, TProjectLock::luOpen);
    struct stat journal {};
    if (::lstat(TSaveJournal::PathFor(path).c_str(), &journal) == 0)
        return;
    TMemoryStream data;
    data.LoadFromFile(path, ProjectFileBounds());
    if (!IsProjectFile(data))
        throw EProjectFileError(path, "it is not a project file");
    ReadProjectRecord(data, path);
}

bool TMosApplication::LoadFromFile(const std::string& path, TStringList* filesRead)
{
    const TNotifyRestore restore(*this, NotifyOn);
    SetNotify(false);
    ProjectPath = path;
    // Read whole while no save changes it; a save that began while the
    // lock was taken (of a process whose locks fail) is waited for.
    const auto journalThere = [&path] {
        struct stat st {};
        return ::lstat(TSaveJournal::PathFor(path).c_str(), &st) == 0;
    };
    std::optional<TProjectLock> held(std::in_place, path, TProjectLock::luOpen);
    for (int again = 0; again < 3 && held->IsReadChecked() && journalThere(); ++again) {
        held.reset();
        held.emplace(path, TProjectLock::luOpen);
    }
    const TProjectLock& lock = *held;
    std::optional<TUnlockedRead> unlocked;
    LoadNote.clear();
    if (lock.IsHeld()) {
        LoadNote = JoinedNotes(lock.GetNote(), TSaveJournal::Recover(path, ProjectNamesOf));
    } else {
        unlocked.emplace(path, lock.IsStranded());
        LoadNote = lock.GetNote();
        // Nothing there can be written: the recovery only says what it found.
        if (unlocked->IsPending() && !lock.IsStranded()) {
            const std::string found = TSaveJournal::Recover(path, ProjectNamesOf);
            // Said once: a note that advises already says it all.
            const bool advised = found.find("Save As") != std::string::npos;
            LoadNote = advised ? found : JoinedNotes(found, unlocked->ReadOnlyNote());
        } else if (unlocked->IsPending()) {
            LoadNote = JoinedNotes(LoadNote, "A save of it left its record " + TSaveJournal::PathFor(path) +
                                                 " or is under way: the project is opened as it is on disk.");
        }
    }
    TMemoryStream data;
    try {
        data.LoadFromFile(path, ProjectFileBounds());
    } catch (Exception& e) {
        // A project file gone since an interrupted save: the note says
        // where the one before it is kept.
        if (!LoadNote.empty())
            e.SetMessage(e.GetMessage() + " " + LoadNote);
        throw;
    }
    if (filesRead)
        filesRead->Add(path);
    if (!IsProjectFile(data))
        throw EProjectFileError(path, "it is not a project file");
    ReadFile(&data, filesRead);
    if (unlocked)
        unlocked->Check();
    if (filesRead)
        filesRead->Add(GetProjectFolder() + GetResourceFileName());
    // What was just read is what the files hold.
    Flags.Reset(apModified);
    StoredTexts = EditorTextsDigest();
    RememberDisk();
    return true;
}

void TMosApplication::ReadFile(TStream* stream, TStringList* filesRead)
{
    const TProjectFileData read = ReadProjectRecord(static_cast<TMemoryStream&>(*stream), ProjectPath);
    Kind = read.Kind;
    CodeTemplateKind = read.CodeTemplateKind;
    if (Kind == akApplet) {
        AppletWidth = read.Width;
        AppletHeight = read.Height;
    }
    Title = read.Title;
    ExtraText = read.ExtraText;
    MainClassName = read.MainClassName;
    UsedForms = read.Words;
    const std::string constantsName = MainClassName + " Constants";
    std::vector<std::string> unitFiles;
    for (const std::string& name : read.UnitNames)
        unitFiles.push_back(UnitFilePath(name, ".kxc"));
    // Read side by side and taken in the project's order as if each were
    // read just then: the first unit that failed raises its error, and units
    // read past it are dropped.
    std::vector<TUnitRead> reads(unitFiles.size());
    std::map<std::string, std::string> readFrom; // a unit's name, the file it was read from
    const auto readAside = [&](std::size_t i) {
        try {
            reads[i].Unit = TMosUnit::ReadAside(unitFiles[i], &reads[i].Files, 0.0f);
        } catch (...) {
            reads[i].Error = std::current_exception();
        }
    };
    const auto take = [&](std::size_t i) {
        const std::string& unitFile = unitFiles[i];
        TUnitRead& read = reads[i];
        if (filesRead)
            filesRead->AddStrings(read.Files);
        if (read.Error)
            std::rethrow_exception(read.Error);
        std::unique_ptr<TMosUnit> loaded = std::move(read.Unit);
        loaded->FinishReading();
        if (loaded->GetClassName().empty())
            throw EUnitFileError(unitFile, "it is not a unit file");
        // The unit's own name places its files when the project is saved.
        const std::string& name = loaded->GetName();
        if (const std::string problem = StoredNameProblem("unit name", name, MainClassName); !problem.empty())
            throw EUnitFileError(unitFile, problem);
        // Two units of one name would be saved into one file.
        if (const auto [first, isNew] = readFrom.try_emplace(name, unitFile); !isNew)
            throw EUnitFileError(unitFile, "its unit is named \"" + name + "\", as is the unit read from \"" +
                                               first->second + "\"");
        TMosUnit* unit = Adopt(std::move(loaded));
        unit->SetProject(this);
        DropStaleClass(unit->GetClassName(), unit);
        RegisterTemporary(unit);
        if (unit->GetName() == MainClassName) {
            MainUnit = unit;
            unit->SetMainUnit(true);
        }
        if (unit->GetName() == constantsName)
            ConstantsUnit = unit;
        else
            unit->SetConstantsSymbol(constantsName);
        unit->ReopenProcedurePages();
        unit->AddListener(&UnitListener);
    };
    RunInOrder(unitFiles.size(), {.Work = readAside, .Done = take, .MaxThreads = UnitReaders()});
    LoadForms(filesRead);
}

void TMosApplication::LoadForms(TStringList* filesRead)
{
    if (!GetFormDesignerService() || !FormCache)
        return; // the form files stay as they are
    for (TMosUnit* unit : Units) {
        if (!unit->GetFlags().Test(ufFormUnit))
            continue;
        const std::string formFile = UnitFilePath(unit->GetName(), ".kxm");
        LoadForm(unit, formFile);
        if (filesRead)
            filesRead->Add(formFile);
    }
}

CPanelcraft* TMosApplication::LoadForm(TMosUnit* unit, const std::string& formFile)
{
    TFormDesignerService* designers = GetFormDesignerService();
    if (!designers || !FormCache || !unit->GetFlags().Test(ufFormUnit))
        return nullptr;
    CPanelcraft* designer = designers->LoadJavaPanelcraft(formFile, unit);
    FormCache->SetDesigner(unit, designer);
    CurrentDesigner = designer;
    designers->UpdateAllSymbols(designer);
    return designer;
}

// ------------------------------------------------------------ new projects

TMosUnit* TMosApplication::CreateConstantsUnit(const std::string& mainClassName)
{
    if (ConstantsUnit)
        FreeUnit(ConstantsUnit);
    ConstantsUnit = CreateUnit(mainClassName + " Constants", false);
    ConstantsUnit->GetFlags().Set(ufNewProjectUnit);
    ConstantsUnit->CreateProcedure("Initialise Constants", "Initialise Constants", false, false, acPublic, nullptr);
    const struct {
        const char* Name;
        const char* Value;
    } constants[] = {{"True", "true"}, {"False", "false"}};
    for (const auto& c : constants) {
        auto symbol = std::make_unique<TSymbol>(c.Name, false, false, false, scConstant, "Boolean", tcBoolean, c.Name);
        symbol->GetValueStream()->WriteBytes(c.Value);
        symbol->GetValueStream()->SetPosition(0);
        ConstantsUnit->GetSymbols()->AddSymbol(symbol);
    }
    return ConstantsUnit;
}

TMosUnit* TMosApplication::CreateUnit(const std::string& name, bool withConstructor)
{
    auto created = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, "");
    AddUnitPicture(created.get());
    if (withConstructor)
        created->CreateProcedure(name, "Create", false, true, acPublic, nullptr);
    auto self = BuiltIn("this", "Myself", created->GetClassName());
    created->GetSymbols()->AddSymbol(self);
    TMosUnit* unit = Adopt(std::move(created));
    if (name != MainClassName + " Constants")
        unit->CreateConstantsSymbol(MainClassName + " Constants");
    Flags.Set(apModified);
    unit->SetProject(this);
    auto null = BuiltIn("null", "Undefined", "java.lang.Object");
    unit->GetSymbols()->AddSymbol(null);
    DropStaleClass(unit->GetClassName(), unit);
    RegisterTemporary(unit);
    unit->AddListener(&UnitListener);
    Notify(aeUnitAdded, unit);
    return unit;
}

TMosUnit* TMosApplication::CreateMainUnit(const std::string& name, TMosProcedure*& runProcedure)
{
    if (MainUnit)
        FreeUnit(MainUnit);
    MainClassName = name;
    CreateConstantsUnit(name);
    MainUnit = CreateUnit(name, false);
    MainUnit->GetFlags().Set(ufNewProjectUnit);
    runProcedure = MainUnit->CreateProcedure("run", "Run", false, false, acPublic, nullptr);
    runProcedure->GetFlags().Set(pfAlwaysMethod);
    Flags.Set(apModified);
    MainUnit->SetMainUnit(true);
    return MainUnit;
}

TMosUnit* TMosApplication::CreateApplet(const std::string& name, std::int32_t width, std::int32_t height)
{
    CodeTemplateKind = 2;
    AppletWidth = width;
    AppletHeight = height;
    MainClassName = name;
    CreateConstantsUnit(name);
    auto created = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, AppletParent);
    AddUnitPicture(created.get());
    created->GetFlags().Set(ufAppletClass);
    TClassRegistry* registry = GetClassRegistry();
    if (TClassInfo* parent = registry ? registry->FindClass(AppletParent) : nullptr) {
        for (const auto& method : parent->GetMethods()) {
            ProcessMessagesWithoutInput();
            if (method->GetFlags().Test(pfFinal))
                continue;
            const bool constructor = method->GetFlags().Test(pfConstructor);
            auto result = method->GetResult() ? std::make_unique<TSymbol>(*method->GetResult()) : nullptr;
            TMosProcedure* procedure = created->CreateProcedure(constructor ? name : method->GetName(),
                                                                method->GetCaption(), false, constructor, acPublic,
                                                                std::move(result));
            if (!method->GetFlags().Test(pfAbstract))
                procedure->GetFlags().Set(pfInherited);
            for (const auto& [id, parameter] : method->GetParameters()->GetSymbolList()) {
                auto copy = std::make_unique<TSymbol>(*parameter);
                procedure->GetLocals()->AddSymbol(copy);
            }
        }
    }
    MainUnit = created.get();
    MainUnit->GetFlags().Set(ufNewProjectUnit);
    if (name != MainClassName + " Constants")
        MainUnit->CreateConstantsSymbol(MainClassName + " Constants");
    auto self = BuiltIn("this", "Myself", MainUnit->GetClassName());
    MainUnit->GetSymbols()->AddSymbol(self);
    auto null = BuiltIn("null", "Undefined", "java.lang.Object");
    MainUnit->GetSymbols()->AddSymbol(null);
    MainUnit->SetProject(this);
    Flags.Set(apModified);
    Adopt(std::move(created));
    DropStaleClass(MainUnit->GetClassName(), MainUnit);
    RegisterTemporary(MainUnit);
    MainUnit->AddListener(&UnitListener);
    Notify(aeUnitAdded, MainUnit);
    return MainUnit;
}

TMosUnit* TMosApplication::CreateFormUnit(const std::string& name)
{
    if (name.empty())
        return nullptr;
    TClassRegistry* registry = GetClassRegistry();
    TClassInfo* form = registry ? registry->FindClass(FormParent) : nullptr;
    if (!form)
        return nullptr; // nothing to inherit from
    auto created = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, FormParent);
    AddUnitPicture(created.get());
    created->InheritFromClass(form);
    TMosProcedure* initialize = created->CreateProcedure("Initialize", "Initialize", false, false, acPublic, nullptr);
    initialize->GetFlags().Set(pfAlwaysMethod);
    TMosUnit* unit = created.get();
    AddUnit(std::move(created));
    return unit;
}

TMosUnit* TMosApplication::AddNewForm()
{
    const std::string name = NextFormName();
    return name.empty() ? nullptr : CreateFormUnit(name);
}
