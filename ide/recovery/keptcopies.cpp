#include "ide/recovery/keptcopies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "foundation/inifiles.h"
#include "foundation/ststrl.h"
#include "javatools/debuglog/debuglog.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/win/fixedpath.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* RecordName = "recovered.ini";
constexpr const char* RecordSection = "Recovered";
constexpr const char* DiskStateName = "disk.state";
// No unit is named so: a unit's name is a Java identifier.
constexpr const char* ClassCopyName = "class-wizard.kxc";
constexpr const char* LostSection = "Lost";
constexpr const char* LostPrefix = "lost-";

std::string LocalTimeText(std::time_t at, const char* format)
{
    std::tm local {};
    ::localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string ErrorText(int error) { return std::strerror(error); }

// A record's values stay on their line.
std::string Escaped(const std::string& value)
{
    std::string text;
    for (const char c : value) {
        if (c == '%')
            text += "%25";
        else if (c == '\n')
            text += "%0A";
        else if (c == '\r')
            text += "%0D";
        else
            text += c;
    }
    return text;
}

std::string Unescaped(const std::string& text)
{
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string code = text.substr(i, 3);
        if (code == "%25" || code == "%0A" || code == "%0D") {
            value += code == "%25" ? '%' : code == "%0A" ? '\n' : '\r';
            i += 2;
        } else {
            value += text[i];
        }
    }
    return value;
}

std::string RecordText(const char* section, const std::vector<std::pair<const char*, std::string>>& values)
{
    std::string text = std::string("[") + section + "]\n";
    for (const auto& [key, value] : values)
        text += std::string(key) + "=" + Escaped(value) + "\n";
    return text;
}

// The file is there whole under its name, or not at all: written beside it
// first, then renamed over it.
void WriteWhole(const std::string& path, const std::string& text)
{
    const std::string staged = path + ".tmp";
    ::unlink(staged.c_str());
    TFileDescriptor fd(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    const auto fail = [&](int error) {
        ::unlink(staged.c_str());
        throw Exception("Cannot write " + path + ": " + ErrorText(error) + ".");
    };
    if (!fd.Valid())
        fail(errno);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.Get()) != 0 || fd.Close() != 0 || ::rename(staged.c_str(), path.c_str()) != 0)
        fail(errno);
}

// A plain file of that name in the folder itself, never through a link: a
// record is input, and what it names is taken only inside its folder.
bool IsPlainFileIn(const std::string& folder, const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    struct stat info {};
    return ::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder of this user's, not through a link: another user's record (a
// recovery folder in a shared place) is never offered.
bool IsOwnFolder(const std::string& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// A copy's hold sits beside its folder: it is taken before the folder is
// made, so a folder without its record whose hold nobody has is a keeper's
// that was cut short.
std::string HoldFileOf(const std::string& folder) { return folder + ".lock"; }

struct flock WholeFile(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return range;
}

// The copy's hold, taken; invalid when another window has it.
TFileDescriptor TakeHold(const std::string& folder)
{
    TFileDescriptor fd(
        ::open(HoldFileOf(folder).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct flock range = WholeFile(F_WRLCK);
    if (fd.Valid() && ::fcntl(fd.Get(), F_OFD_SETLK, &range) != 0)
        fd.Reset();
    return fd;
}

bool HeldElsewhere(const std::string& folder)
{
    const TFileDescriptor fd(::open(HoldFileOf(folder).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    struct flock range = WholeFile(F_WRLCK);
    return ::fcntl(fd.Get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void RemoveCopyFolder(const std::string& folder)
{
    std::error_code error;
    // remove_all takes links away, never what they point to.
    fs::remove_all(folder, error);
    if (error)
        TheDebugLog().Log("Kept copy " + folder + " not removed: " + error.message());
    fs::remove(HoldFileOf(folder), error);
}

// Removed only under its hold: a window that took it since the look keeps it.
void RemoveUnheldCopyFolder(const std::string& folder)
{
    const TFileDescriptor hold = TakeHold(folder);
    if (hold.Valid())
        RemoveCopyFolder(folder);
}

// A new folder of this keep's own in place, its hold taken first.
std::string MakeEntryFolder(const std::string& place, std::time_t at, TFileDescriptor& hold)
{
    std::error_code error;
    fs::create_directories(place, error);
    if (!IsOwnFolder(place))
        throw Exception(place + " is not a folder of this user's" + (error ? ": " + error.message() : "") + ".");
    const std::string base = place + "/" + LocalTimeText(at, "%Y%m%d-%H%M%S") + "-" + std::to_string(::getpid());
    for (int n = 0; n < 1000; ++n) {
        const std::string folder = n == 0 ? base : base + "-" + std::to_string(n);
        struct stat there {};
        if (::lstat(folder.c_str(), &there) == 0 || ::lstat(HoldFileOf(folder).c_str(), &there) == 0)
            continue;
        hold = TakeHold(folder);
        if (!hold.Valid())
            throw Exception("Cannot write " + HoldFileOf(folder) + ": " + ErrorText(errno) + ".");
        if (::mkdir(folder.c_str(), 0700) == 0)
            return folder;
        const int failed = errno;
        hold.Reset();
        ::unlink(HoldFileOf(folder).c_str());
        if (failed != EEXIST)
            throw Exception("Cannot make the folder " + folder + ": " + ErrorText(failed) + ".");
    }
    throw Exception("Cannot make a folder for the unsaved project in " + place + ".");
}

// The copy's file name: the project's own, or the title's for one never saved.
std::string CopyFileName(const TMosApplication& project)
{
    const std::string& path = project.GetHeldPath();
    if (!path.empty())
        return JustFilenameL(path);
    return ForceExtensionL(project.GetTitle().empty() ? "Untitled" : project.GetTitle(), "mpj");
}

// The class as the wizard holds it, which keeps its unsaved marks.
void WriteClassCopy(TMosUnit& unit, const std::string& path)
{
    std::vector<std::pair<TFlag*, TFlag>> marks{{&unit.GetFlags(), unit.GetFlags()}};
    for (TMosProcedure* procedure : unit.GetProcedures())
        marks.emplace_back(&procedure->GetFlags(), procedure->GetFlags());
    const auto putBack = [&marks] {
        for (auto& [flags, before] : marks)
            *flags = before;
    };
    try {
        unit.SaveToFile(path);
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

TKeptCopyRecord KeepIn(const std::string& place, TMosApplication& project, const std::string& ended,
                       const TKeptClass& wizardClass, TFileDescriptor& hold)
{
    const std::time_t now = std::time(nullptr);
    TKeptCopyRecord kept;
    kept.Folder = MakeEntryFolder(place, now, hold);
    try {
        kept.ProjectPath = project.GetHeldPath();
        kept.Title = project.GetTitle();
        kept.When = LocalTimeText(now, "%Y-%m-%d %H:%M:%S");
        kept.Ended = ended;
        kept.DiskState = project.GetDiskStateText();
        const std::string fileName = CopyFileName(project);
        kept.CopyFile = kept.Folder + "/" + fileName;
        project.WriteCopy(kept.CopyFile);
        if (wizardClass.Unit) {
            WriteClassCopy(*wizardClass.Unit, kept.Folder + "/" + ClassCopyName);
            kept.ClassCopy = kept.Folder + "/" + ClassCopyName;
            kept.ClassFile = wizardClass.OwnFile;
        }
        WriteWhole(kept.Folder + "/" + DiskStateName, kept.DiskState);
        // Its name only: a record is read back inside its own folder. The
        // record comes last: a copy without one is never listed.
        WriteWhole(kept.Folder + "/" + RecordName,
                   RecordText(RecordSection, {{"Copy", fileName},
                                              {"ProjectPath", kept.ProjectPath},
                                              {"Title", kept.Title},
                                              {"When", kept.When},
                                              {"Ended", kept.Ended},
                                              {"ClassCopy", kept.ClassCopy.empty() ? "" : ClassCopyName},
                                              {"ClassFile", kept.ClassFile}}));
    } catch (...) {
        RemoveCopyFolder(kept.Folder);
        hold.Reset();
        throw;
    }
    return kept;
}

// The record of a copy in folder; false when there is none whole.
bool ReadRecord(const std::string& folder, TKeptCopyRecord& kept)
{
    if (!IsPlainFileIn(folder, RecordName))
        return false;
    const TIniFile record(folder + "/" + RecordName);
    const auto value = [&record](const char* key) { return Unescaped(record.ReadString(RecordSection, key, "")); };
    const std::string copyName = value("Copy");
    if (!IsPlainFileIn(folder, copyName))
        return false;
    kept.Folder = folder;
    kept.CopyFile = folder + "/" + copyName;
    kept.ProjectPath = value("ProjectPath");
    kept.Title = value("Title");
    kept.When = value("When");
    kept.Ended = value("Ended");
    if (const std::string classCopy = value("ClassCopy"); IsPlainFileIn(folder, classCopy)) {
        kept.ClassCopy = folder + "/" + classCopy;
        kept.ClassFile = value("ClassFile");
    }
    if (IsPlainFileIn(folder, DiskStateName)) {
        const TFileDescriptor fd(::open((folder + "/" + DiskStateName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        char buffer[65536];
        for (ssize_t n; fd.Valid() && (n = ::read(fd.Get(), buffer, sizeof buffer)) > 0;)
            kept.DiskState.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// A hold nobody has whose folder is not there: a keeper died before it
// made the folder.
bool IsStrayHold(const std::string& place, const std::string& name)
{
    constexpr std::string_view suffix = ".lock";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        !IsPlainFileIn(place, name))
        return false;
    const std::string folder = place + "/" + name.substr(0, name.size() - suffix.size());
    struct stat there {};
    return ::lstat(folder.c_str(), &there) != 0 && errno == ENOENT && !HeldElsewhere(folder);
}

// The program's folders a note of lost work may go into, in order.
std::vector<std::string> NotePlaces()
{
    return {RecoveryFolder(), SecondRecoveryFolder(), UserDataFolder(), UserStateFolder()};
}

} // namespace

std::string RecoveryFolder() { return UserDataFolder() + "/recovery"; }

std::string SecondRecoveryFolder() { return UserStateFolder() + "/recovery"; }

const TKeptCopyRecord& TCurrentCopy::Keep(TMosApplication& project, const std::string& ended,
                                          const TKeptClass& wizardClass)
{
    std::string why;
    for (const std::string& place : {RecoveryFolder(), SecondRecoveryFolder()}) {
        try {
            TFileDescriptor hold;
            TKeptCopyRecord kept = KeepIn(place, project, ended, wizardClass, hold);
            Remove();
            Current = std::move(kept);
            Hold = std::move(hold);
            return Current;
        } catch (const std::exception& e) {
            why += (why.empty() ? "" : " ") + std::string(e.what());
        }
    }
    throw Exception(why);
}

bool TCurrentCopy::Adopt(const TKeptCopyRecord& record)
{
    if (record.Folder == Current.Folder && Holds())
        return true;
    TFileDescriptor hold = TakeHold(record.Folder);
    if (!hold.Valid())
        return false;
    Remove();
    Current = record;
    Hold = std::move(hold);
    return true;
}

void TCurrentCopy::Remove()
{
    if (!Holds())
        return;
    RemoveCopyFolder(Current.Folder);
    Release();
}

void TCurrentCopy::Release()
{
    Hold.Reset();
    Current = {};
}

std::vector<TKeptCopyRecord> KeptCopies()
{
    std::vector<TKeptCopyRecord> found;
    for (const std::string& place : {RecoveryFolder(), SecondRecoveryFolder()}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(place, error)) {
            const std::string folder = entry.path().string();
            if (IsStrayHold(place, entry.path().filename().string()))
                ::unlink(folder.c_str());
            if (!IsOwnFolder(folder) || HeldElsewhere(folder))
                continue;
            TKeptCopyRecord kept;
            if (ReadRecord(folder, kept)) {
                found.push_back(std::move(kept));
                continue;
            }
            // Our own name, not being written: a keeper died before its
            // record, so the copy it left is not whole.
            if (IsPlainFileIn(place, JustFilenameL(HoldFileOf(folder))))
                RemoveUnheldCopyFolder(folder);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const TKeptCopyRecord& a, const TKeptCopyRecord& b) { return a.When > b.When; });
    return found;
}

void DiscardKeptCopy(const TKeptCopyRecord& record)
{
    if (IsOwnFolder(record.Folder))
        RemoveUnheldCopyFolder(record.Folder);
}

std::string KeptCopyRefusal(const TKeptCopyRecord& record)
{
    if (!IsOwnFolder(record.Folder))
        return "The kept copy " + record.Folder + " is not a folder of this user's: it is not opened.";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(record.Folder, error))
        if (!IsPlainFileIn(record.Folder, entry.path().filename().string()))
            return "The kept copy in " + record.Folder + " holds " + entry.path().filename().string() +
                   ", which is not a plain file (a link or a folder): it is not opened, so that nothing is read "
                   "from outside it.";
    if (error)
        return "The kept copy in " + record.Folder + " cannot be read: " + error.message() + ".";
    return {};
}

std::string KeptProjectName(const TKeptCopyRecord& record)
{
    if (record.ProjectPath.empty())
        return "The new project " + (record.Title.empty() ? std::string("(untitled)") : record.Title) +
               " (never saved)";
    return "The project " + record.ProjectPath;
}

void NoteLostWork(const TMosApplication& project, const std::string& ended, const std::string& why)
{
    const std::time_t now = std::time(nullptr);
    const std::string name =
        project.GetHeldPath().empty() ? "the new project " + project.GetTitle() : project.GetHeldPath();
    const std::string said = "Korvex: the unsaved changes of " + name + " could not be kept: " + why;
    std::fprintf(stderr, "%s\n", said.c_str());
    std::fflush(stderr);
    TheDebugLog().Log(said);
    const std::string text = RecordText(LostSection, {{"Project", name},
                                                      {"When", LocalTimeText(now, "%Y-%m-%d %H:%M:%S")},
                                                      {"Ended", ended},
                                                      {"Why", why}});
    const std::string file =
        LostPrefix + LocalTimeText(now, "%Y%m%d-%H%M%S") + "-" + std::to_string(::getpid()) + ".ini";
    for (const std::string& place : NotePlaces()) {
        std::error_code error;
        fs::create_directories(place, error);
        if (!IsOwnFolder(place))
            continue;
        try {
            WriteWhole(place + "/" + file, text);
            return;
        } catch (const std::exception& e) {
            TheDebugLog().Log(e.what());
        }
    }
    std::fprintf(stderr, "Korvex: no note of it could be written either.\n");
}

std::vector<TLostWorkNote> LostWorkNotes()
{
    std::vector<TLostWorkNote> notes;
    for (const std::string& place : NotePlaces()) {
        if (!IsOwnFolder(place))
            continue;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(place, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(LostPrefix, 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".ini" ||
                !IsPlainFileIn(place, name))
                continue;
            const TIniFile record(entry.path().string());
            const auto value = [&record](const char* key) { return Unescaped(record.ReadString(LostSection, key, "")); };
            notes.push_back({entry.path().string(), value("Project"), value("When"), value("Ended"), value("Why")});
        }
    }
    std::sort(notes.begin(), notes.end(), [](const TLostWorkNote& a, const TLostWorkNote& b) { return a.When < b.When; });
    return notes;
}

std::string LostWorkText(const TLostWorkNote& note)
{
    return "The unsaved changes of " + note.Project + " were lost when Korvex was ended on " + note.When + " (" +
           note.Ended + "): they could not be kept. " + note.Why;
}

void ForgetLostWork(const TLostWorkNote& note)
{
    std::error_code error;
    fs::remove(note.File, error);
}
