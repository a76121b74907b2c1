#include "model/save/projectlock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "model/save/savefiles.h"
#include "model/save/savejournal.h"
#include "model/save/savetexts.h"
#include "platform/rtl/exception.h"

const char* const SProjectBusy = "another Korvex is saving this project";

namespace {

std::atomic<long long> PatienceMs{3000};

std::function<void(const std::string&)>& LockWaitNotice()
{
    static std::function<void(const std::string&)> notice;
    return notice;
}

} // namespace

namespace {

// The projects whose folder was said to take no byte-range locks.
std::set<std::string>& NoLocksSaid()
{
    static std::set<std::string> said;
    return said;
}

// Whether fd is still the file at path: a lock file removed and made again
// meanwhile is no lock of anyone else's.
bool IsFileAt(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The lock file opened for writing, as a file system that enforces locks
// on the server wants it for an exclusive one; for reading where only that
// is allowed (a shared lock needs no more). As readable and writable as the
// project file, so that whoever may read or save the project may lock it.
int OpenLockFile(const std::string& path, const std::string& projectPath, int create)
{
    const int flags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | create;
    int fd = ::open(path.c_str(), O_RDWR | flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | (flags & ~O_CREAT), 0666);
    struct stat lock {}, project {};
    if (fd >= 0 && ::fstat(fd, &lock) == 0 && lock.st_uid == ::geteuid() && ::stat(projectPath.c_str(), &project) == 0 &&
        (lock.st_mode & project.st_mode & 0666) != (project.st_mode & 0666))
        ::fchmod(fd, (lock.st_mode | project.st_mode) & 0666);
    return fd;
}

std::string UserName(uid_t uid)
{
    const struct passwd* user = ::getpwuid(uid);
    return user ? std::string(user->pw_name) : "the user " + std::to_string(uid);
}

// "rw-r--r--"
std::string ModeText(mode_t mode)
{
    std::string text;
    for (const int shift : {6, 3, 0}) {
        text += (mode >> shift) & 4 ? 'r' : '-';
        text += (mode >> shift) & 2 ? 'w' : '-';
        text += (mode >> shift) & 1 ? 'x' : '-';
    }
    return text;
}

// Why this user cannot lock the lock file, in words; empty when nothing
// about it is known.
std::string LockFileAccess(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    const bool readable = ::access(path.c_str(), R_OK) == 0;
    const std::string whose = st.st_uid == ::geteuid() ? "this user" : UserName(st.st_uid);
    return "its lock file " + path + " belongs to " + whose + " and has the mode " + mode + " (" +
           ModeText(st.st_mode) + "), so this user " + (readable ? "may only read it" : "may neither read nor write it");
}

// The refusal of an open while a save of its project runs; held tells
// what is known of that save.
std::string OpenBusyText(const std::string& projectPath, const std::string& held)
{
    return "The project " + projectPath + " cannot be opened now: " + SProjectBusy +
           (held.empty() ? "" : " (" + held + ")") + ". Try again when that save has finished.";
}

const char* const LockFileRemedy = " Nothing was written; ask the lock file's owner to let this user write it, or "
                                   "save the project with Save As into another folder.";

} // namespace

TProjectLock::TProjectLock(const std::string& projectPath, TUse use)
{
    const std::string path = PathFor(projectPath);
    // An open makes the lock too, or a save begun while it reads would not
    // wait for it; but none beside a project file that is not there.
    const int create = use == luSave || SaveFiles::Exists(projectPath) ? O_CREAT : 0;
    const auto journalWaits = [&] { return SaveFiles::Exists(TSaveJournal::PathFor(projectPath)); };
    Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs.load());
    ForSave = use == luSave;
    if (use == luOpen)
        WaitingFor = "Waiting for another Korvex to finish saving " + projectPath + " ...";
    TTake taken = tkBusy;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) {
            taken = tkBusy; // its lock file replaced again and again
            break;
        }
        Fd.Reset(OpenLockFile(path, projectPath, create));
        struct stat st {};
        if (Fd.Valid() && (::fstat(Fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)))
            Fd.Close();
        if (!Fd.Valid()) {
            // A folder that takes no file: an open reads unlocked, a save
            // fails for the folder's reason.
            if (use == luOpen || !SaveFiles::Exists(path))
                return;
            if (const std::string access = LockFileAccess(path); !access.empty())
                throw Exception("The project " + projectPath + " cannot be saved: " + access + "." + LockFileRemedy);
            throw Exception("Cannot write the project: the file " + path +
                            " is in the way of the lock a save holds; move or rename it.");
        }
        const bool exclusive = use == luSave || journalWaits();
        taken = Take(exclusive, Deadline);
        // An open whose descriptor may only read holds the lock shared;
        // a recovery then fails for the folder's own reason, if at all.
        if (taken == tkRefused && use == luOpen && exclusive)
            taken = Take(false, Deadline);
        // A save that died after the lock was taken shared leaves a journal.
        if (taken == tkTaken && use == luOpen && !exclusive && journalWaits()) {
            const TTake again = Take(true, Deadline);
            if (again != tkRefused)
                taken = again;
        }
        if (taken != tkTaken || IsFileAt(Fd.Get(), path))
            break;
    }
    if (taken == tkTaken || taken == tkNoLocks) {
        TakeFolder(projectPath, use, taken == tkTaken);
        return;
    }
    const int error = errno;
    Fd.Close();
    if (taken == tkRefused && use == luOpen)
        return; // read with care, see Held
    if (taken == tkRefused) {
        const std::string access = error == EBADF ? LockFileAccess(path) : std::string();
        throw Exception("The project " + projectPath + " cannot be saved: " +
                        (access.empty() ? "its lock " + path + " cannot be taken (" + std::strerror(error) + ")"
                                        : access) +
                        "." + LockFileRemedy);
    }
    if (use == luSave)
        throw Exception(SaveTexts::SaveBusyText("another Korvex", "this project (" + projectPath + ")"));
    throw Exception(OpenBusyText(projectPath, ""));
}

// The folder's lock folder as well, whatever byte-range locks this process
// takes: a Korvex whose locks fail holds only that one. Where the folder
// takes no byte-range locks, never nothing for a save.
void TProjectLock::TakeFolder(const std::string& projectPath, TUse use, bool byteLockHeld)
{
    if (!byteLockHeld)
        Fd.Close();
    // An open that recovers nothing reads without it, its read checked (see
    // Held): it never waits for a save of another project of the folder,
    // nor keeps one out.
    const std::string folder = std::filesystem::path(projectPath).parent_path().string();
    const std::string lockFolder = TLockFolder::PathIn(folder);
    if (use == luOpen && !SaveFiles::Exists(TSaveJournal::PathFor(projectPath))) {
        // Marked, so that no save of the project begins while it reads,
        // whatever locks the saver takes (model/save/lockfolder.h).
        ReadChecked = true;
        Mark.emplace(lockFolder, projectPath);
        WaitForSaveOf(lockFolder, projectPath);
        // Said, though: no save can run there until it is removed.
        const TLockFolder::TResult seen = Folder.Look(lockFolder);
        Stranded = seen == TLockFolder::lfStranded;
        Note = Stranded ? Folder.OpenNote(projectPath) : seen == TLockFolder::lfInTheWay ? Folder.InTheWayText() : "";
        return;
    }
    if (use == luOpen)
        WaitForSaveOf(lockFolder, projectPath); // said while the user waits
    const TLockFolder::TResult taken = use == luSave ? TakeFolderForSave(lockFolder, projectPath)
                                                     : Folder.Take(lockFolder, "opening " + projectPath, Deadline, projectPath);
    if (taken == TLockFolder::lfInTheWay) {
        // Nobody's lock: the byte-range lock alone, where there is one.
        Held = byteLockHeld;
        if (!Held && use == luSave)
            throw Exception("The project " + projectPath + " cannot be saved: its folder takes no byte-range locks, "
                            "and " + Folder.InTheWayText() + " Nothing was written; remove it, then save again.");
        Note = Folder.InTheWayText();
        return;
    }
    if (taken == TLockFolder::lfTaken) {
        Held = true;
        if (!byteLockHeld && NoLocksSaid().insert(projectPath).second)
            Note = "The folder of " + projectPath + " takes no byte-range locks, so Korvex keeps saves there apart "
                   "with the lock folder " + lockFolder + " alone.";
        return;
    }
    if (taken != TLockFolder::lfRefused && use == luSave)
        throw Exception(Folder.SaveRefusal(projectPath));
    // A save of this project that lives: what it has written so far is no
    // project to read.
    if (taken == TLockFolder::lfBusy && Folder.GetHolder().Does("saving", projectPath))
        throw Exception(OpenBusyText(projectPath, Folder.HeldText()));
    Stranded = taken == TLockFolder::lfStranded;
    if (Stranded)
        Note = Folder.OpenNote(projectPath);
    if (taken != TLockFolder::lfRefused)
        return; // read with care, see Held
    // A folder that takes no new folder: the byte-range lock alone, where
    // there is one. An open where nothing can be written reads as it is.
    const int error = errno;
    Held = byteLockHeld && !(use == luOpen && (error == EACCES || error == EPERM || error == EROFS));
    errno = error;
    if (Held || use == luOpen)
        return;
    throw Exception(SaveTexts::NoLockFolderText("the folder of " + projectPath, lockFolder, errno));
}

// The lock folder for a save, once no open of the project is marked, as
// seen before it is taken and again once it is held; given way to until
// the deadline, then refused saying that an open reads the project.
TLockFolder::TResult TProjectLock::TakeFolderForSave(const std::string& lockFolder, const std::string& projectPath)
{
    for (;;) {
        std::optional<TOpenMark::TSeen> mark = TOpenMark::MarkOf(lockFolder, projectPath);
        if (!mark) {
            const TLockFolder::TResult taken =
                Folder.Take(lockFolder, "saving " + projectPath, Deadline, projectPath);
            if (taken != TLockFolder::lfTaken || !(mark = TOpenMark::MarkOf(lockFolder, projectPath)))
                return taken;
            Folder.Release();
        }
        if (std::chrono::steady_clock::now() >= Deadline)
            throw Exception(TOpenMark::GaveWayText(projectPath, *mark));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// An open marked: waits while the lock folder's holder (a process of this
// computer that lives) saves the project or recovers a save of it; never
// for a save of another project of the folder, which keeps every save of
// this one out while it runs.
void TProjectLock::WaitForSaveOf(const std::string& lockFolder, const std::string& projectPath)
{
    for (;;) {
        TLockFolder seen;
        if (seen.Look(lockFolder) != TLockFolder::lfBusy)
            return;
        const TLockFolder::TOwner& holder = seen.GetHolder();
        if (!holder.Does("saving", projectPath) && !holder.Does("opening", projectPath))
            return;
        if (std::chrono::steady_clock::now() >= Deadline)
            throw Exception(OpenBusyText(projectPath, seen.HeldText()));
        SayWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Told once, when an open first waits.
void TProjectLock::SayWaiting()
{
    if (!WaitingFor.empty() && LockWaitNotice())
        LockWaitNotice()(WaitingFor);
    WaitingFor.clear();
}

TProjectLock::~TProjectLock() = default;

// Waits for the lock until the deadline. A file system that takes no
// locks says so; any other failure (a descriptor that may not take it) is
// no lock taken, errno telling why.
TProjectLock::TTake TProjectLock::Take(bool exclusive, std::chrono::steady_clock::time_point deadline)
{
    // An open that waits marks it, and a save lets such an open in first:
    // a save again and again never keeps an open out.
    constexpr off_t OpenWaitsByte = 2;
    bool marked = false;
    const auto unmark = [&] {
        struct flock mark = LockFileByte(F_UNLCK, OpenWaitsByte);
        if (marked)
            ByteLocks::CallByteLock(Fd.Get(), F_OFD_SETLK, &mark);
    };
    for (;;) {
        const bool openWaits = ForSave && ByteLocks::IsByteLockedElsewhere(Fd.Get(), OpenWaitsByte);
        if (!openWaits && ByteLocks::LockFirstByte(Fd.Get(), exclusive ? F_WRLCK : F_RDLCK, F_OFD_SETLK) == 0)
            break;
        if (!openWaits && errno == EINTR)
            continue;
        if (!openWaits && (errno == ENOLCK || errno == ENOSYS || errno == EOPNOTSUPP))
            return tkNoLocks;
        if (!openWaits && errno != EAGAIN && errno != EACCES)
            return tkRefused;
        if (std::chrono::steady_clock::now() >= deadline) {
            unmark();
            return tkBusy;
        }
        if (!ForSave && !marked) {
            struct flock mark = LockFileByte(F_RDLCK, OpenWaitsByte);
            marked = ByteLocks::CallByteLock(Fd.Get(), F_OFD_SETLK, &mark) == 0;
        }
        SayWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unmark();
    return tkTaken;
}

void TProjectLock::SetWaitNotice(std::function<void(const std::string& text)> notice)
{
    LockWaitNotice() = std::move(notice);
}

std::chrono::milliseconds TProjectLock::SetPatience(std::chrono::milliseconds patience)
{
    return std::chrono::milliseconds(PatienceMs.exchange(patience.count()));
}
