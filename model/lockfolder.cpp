#include "model/lockfolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "foundation/ststrl.h"
#include "model/projectlock.h"
#include "model/savefiles.h"
#include "platform/rtl/exception.h"

namespace {

const char* const LockOwnerName = "owner";
const std::string LockClaimPrefix("claim-");
constexpr std::size_t MaxOwnerSize = 4096;
constexpr int MaxLockClaims = 64;
// A folder made aside that never got its owner's record: its maker ended
// before it wrote one, or it would have long since.
constexpr std::time_t UnnamedAsideAge = 60;

// A lock folder this process holds: by one thread, as often as it asked.
struct TLockFolderHold {
    std::thread::id Thread;
    pid_t Pid = 0; // a forked child holds nothing of its parent's
    int Count = 0;
    TFileDescriptor Folder; // the folder itself, wherever it is moved
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
};

std::map<std::string, TLockFolderHold>& LockFoldersHeldHere()
{
    static std::map<std::string, TLockFolderHold> held;
    return held;
}

std::mutex& LockFoldersHeldHereLock()
{
    static std::mutex lock;
    return lock;
}

std::string LockHostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::function<void(const char*)>& LockFolderStepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void PassLockFolderStep(const char* step)
{
    if (LockFolderStepHook())
        LockFolderStepHook()(step);
}

std::string FirstWordOf(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
}

const std::string& LockBootId()
{
    static const std::string boot = FirstWordOf("/proc/sys/kernel/random/boot_id");
    return boot;
}

// This computer's identity, which a copied system image or a container
// may share with another only where its maker failed to make it anew.
const std::string& LockMachineId()
{
    static const std::string machine = [] {
        const std::string id = FirstWordOf("/etc/machine-id");
        return id.empty() ? FirstWordOf("/var/lib/dbus/machine-id") : id;
    }();
    return machine;
}

// "pid:[4026531836]": process numbers mean one process only within it.
std::string PidSpaceOf(pid_t pid)
{
    char link[64] = {};
    const std::string path = "/proc/" + std::to_string(pid) + "/ns/pid";
    const ssize_t n = ::readlink(path.c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
}

const std::string& OwnPidSpace()
{
    static const std::string space = PidSpaceOf(::getpid());
    return space;
}

// What /proc tells of a process number.
struct TLockProcess {
    bool Ended = false; // no process has the number, or it is a zombie
    unsigned long long Started = 0; // in clock ticks since boot; 0 when unknown
};

TLockProcess LockProcessNamed(pid_t pid)
{
    TLockProcess process;
    const auto ended = [pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; };
    if (ended()) {
        process.Ended = true;
        return process;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) {
        process.Ended = ended(); // it may have ended meanwhile
        return process;
    }
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 3 && (field == "Z" || field == "X")) {
            process.Ended = true;
            return process;
        }
        if (i == 22)
            process.Started = std::strtoull(field.c_str(), nullptr, 10);
    }
    return process;
}

std::string NewLockToken() { return SaveFiles::RandomTag() + SaveFiles::RandomTag(); }

// One line of a name: the owner file is read line by line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void ParseOwner(TLockFolder::TOwner& owner)
{
    std::istringstream lines(owner.Text);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    std::string pid;
    if (!(first >> owner.Host >> pid >> owner.Token) || pid.find_first_not_of("0123456789") != std::string::npos ||
        pid.size() > 9) {
        owner.Host.clear();
        return;
    }
    owner.Pid = std::atol(pid.c_str());
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "started")
            fields >> owner.Started >> owner.Boot;
        else if (key == "machine")
            fields >> owner.Machine >> owner.PidSpace;
        else if (key == "since")
            fields >> owner.Since;
        else if (key == "work")
            std::getline(fields >> std::ws, owner.Work);
        else if (key == "locked")
            owner.Locked = true;
    }
}

// What the owner file of the folder held open as dirFd says of its holder;
// fd, when given, keeps that file open.
TLockFolder::TOwner ReadOwnerAt(int dirFd, TFileDescriptor* fd = nullptr)
{
    TLockFolder::TOwner owner;
    struct stat folder {};
    if (::fstat(dirFd, &folder) != 0) {
        owner.Error = errno;
        return owner;
    }
    owner.Dev = folder.st_dev;
    owner.Ino = folder.st_ino;
    owner.Since = folder.st_mtime;
    TFileDescriptor file(::openat(dirFd, LockOwnerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) {
        owner.Error = errno;
        return owner;
    }
    char text[MaxOwnerSize];
    const ssize_t n = ::read(file.Get(), text, sizeof text);
    if (n < 0) {
        owner.Error = errno;
        return owner;
    }
    owner.Text.assign(text, static_cast<std::size_t>(n));
    ParseOwner(owner);
    if (fd)
        *fd = std::move(file);
    return owner;
}

TFileDescriptor OpenFolderAt(int dirFd, const std::string& name)
{
    return TFileDescriptor(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// What stands at path when it is no folder ("a plain file", "a link", ...);
// empty for a folder or nothing.
std::string NoFolderAt(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return {};
    if (S_ISREG(st.st_mode))
        return "a plain file";
    if (S_ISLNK(st.st_mode))
        return "a link";
    if (S_ISFIFO(st.st_mode))
        return "a named pipe";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    return "a device";
}

bool IsThisComputer(const TLockFolder::TOwner& owner)
{
    if (!owner.Machine.empty())
        return !LockMachineId().empty() && owner.Machine == LockMachineId();
    return owner.Host == LockHostName(); // an owner file of the earlier form
}

enum class TLockLife { Alive, Gone, Unknown };

// Whether the holder lives, by what this process can tell of it: its lock
// seen; of this computer, its recorded lock free, an earlier boot, then (in
// this process-number space) its number free, a zombie's or a process's
// that started at another time.
TLockLife LifeOf(const TLockFolder::TOwner& owner, const TFileDescriptor& ownerFd)
{
    if (!owner.Named())
        return TLockLife::Unknown;
    bool asked = false;
    if (SaveFiles::IsByteLockedElsewhere(ownerFd.Get(), 0, &asked))
        return TLockLife::Alive;
    if (!IsThisComputer(owner))
        return TLockLife::Unknown; // its lock may be one this computer does not see
    if (asked && owner.Locked)
        return TLockLife::Gone; // the system dropped it: the process ended
    if (!owner.Boot.empty() && owner.Boot != LockBootId())
        return TLockLife::Gone;
    if (!owner.PidSpace.empty() && owner.PidSpace != OwnPidSpace())
        return TLockLife::Unknown; // its number names another process here
    const TLockProcess process = LockProcessNamed(static_cast<pid_t>(owner.Pid));
    if (process.Ended)
        return TLockLife::Gone;
    if (owner.Started == 0 || process.Started == 0)
        return TLockLife::Unknown; // a number that may have been used again
    return process.Started == owner.Started ? TLockLife::Alive : TLockLife::Gone;
}

// Judges the folder held open as dirFd by its owner file.
TLockLife LifeOfFolder(int dirFd, TLockFolder::TOwner& owner)
{
    TFileDescriptor ownerFd;
    owner = ReadOwnerAt(dirFd, &ownerFd);
    return LifeOf(owner, ownerFd);
}

// Only what a lock folder holds: its owner file and its claims (each a
// folder with its owner file), then the folder once that leaves it empty.
// Every descriptor of it is closed first: a file system in user space
// keeps an open file that is removed under a hidden name.
void RemoveLockFolderAt(int dirFd, const std::string& name)
{
    {
        const SaveFiles::TFolder folder(OpenFolderAt(dirFd, name).Release(), name);
        for (const std::string& entry : SaveFiles::EntriesOf(folder)) {
            if (entry == LockOwnerName && ::unlinkat(folder.Get(), entry.c_str(), 0) == 0)
                PassLockFolderStep("owner removed");
            else if (entry.compare(0, LockClaimPrefix.size(), LockClaimPrefix) == 0)
                RemoveLockFolderAt(folder.Get(), entry);
        }
    }
    SaveFiles::RemoveEmptyFolder(dirFd, name);
}

// A lock folder or a claim, made and held.
struct TLockRecordFolder {
    std::string Name;
    TFileDescriptor Folder;
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
    std::string Text; // what its owner file says
};

enum class TLockMade { Made, Taken, InTheWay, Refused };

// Makes name in the folder dirFd: aside as "<name>.new-<token>" with its
// owner file (record, locked where locks work), both of mode, then renamed
// to name, which succeeds for one alone.
TLockMade MakeRecordFolder(int dirFd, const std::string& name, const std::string& record, mode_t mode,
                           TLockRecordFolder& made, int& error)
{
    const std::string aside = name + ".new-" + NewLockToken();
    if (::mkdirat(dirFd, aside.c_str(), 0700) != 0) {
        error = errno;
        return TLockMade::Refused;
    }
    TFileDescriptor folder = OpenFolderAt(dirFd, aside);
    // Its maker's umask aside: whoever may write the project folder may
    // judge and remove it.
    if (folder.Valid())
        ::fchmod(folder.Get(), mode);
    TFileDescriptor ownerFd(folder.Valid() ? ::openat(folder.Get(), LockOwnerName,
                                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                                           : -1);
    if (ownerFd.Valid())
        ::fchmod(ownerFd.Get(), (mode & 0644) | 0600);
    // Where this process's locks fail, its start time tells instead.
    const bool locked = ownerFd.Valid() && SaveFiles::LockFirstByte(ownerFd.Get(), F_WRLCK, F_OFD_SETLK) == 0;
    const std::string text = record + (locked ? "locked\n" : "");
    const bool written =
        ownerFd.Valid() && ::write(ownerFd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    error = errno;
    if (written) {
        PassLockFolderStep("made aside");
        if (::renameat(dirFd, aside.c_str(), dirFd, name.c_str()) == 0) {
            made = TLockRecordFolder{name, std::move(folder), std::move(ownerFd), text};
            return TLockMade::Made;
        }
        error = errno;
    }
    ownerFd.Close();
    folder.Close();
    // Renamed as a release's is before it is emptied: one emptied by a
    // process killed midway is then no folder still being made.
    const std::string dropped = name + ".gone-" + NewLockToken();
    RemoveLockFolderAt(dirFd, ::renameat(dirFd, aside.c_str(), dirFd, dropped.c_str()) == 0 ? dropped : aside);
    if (!written)
        return TLockMade::Refused;
    if (error == EEXIST || error == ENOTEMPTY)
        return TLockMade::Taken;
    return error == ENOTDIR ? TLockMade::InTheWay : TLockMade::Refused;
}

// The mode of a lock folder in folder: the project folder's own, so that
// whoever may write there may enter it and remove what is in it.
mode_t LockFolderMode(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return 0755;
    return (st.st_mode & 0777) | 0700;
}

// Why a claim could not be made: its claimer, judged, or the error.
struct TLockBlock {
    TLockFolder::TOwner Claimer;
    TLockLife Life = TLockLife::Gone;
    int Error = 0;
};

// Claims the folder held open as folderFd, so that this process alone may
// move it: "claim-<n>" made in it, n+1 only once claim n's claimer is
// proven gone.
bool ClaimLockFolder(int folderFd, const std::string& record, mode_t mode, TLockRecordFolder& claim,
                     TLockBlock& block)
{
    for (int n = 1; n <= MaxLockClaims; ++n) {
        const std::string name = LockClaimPrefix + std::to_string(n);
        switch (MakeRecordFolder(folderFd, name, record, mode, claim, block.Error)) {
        case TLockMade::Made:
            return true;
        case TLockMade::Taken:
            break;
        default:
            return false;
        }
        const TFileDescriptor claimed = OpenFolderAt(folderFd, name);
        if (!claimed.Valid()) {
            block.Error = errno;
            return false;
        }
        block.Life = LifeOfFolder(claimed.Get(), block.Claimer);
        if (block.Life != TLockLife::Gone)
            return false;
    }
    block.Error = EMLINK;
    return false;
}

// Moves the claimed folder (folderFd) aside from path, once it is proven
// there, then removes it, every lock of it let go once it is aside.
// Anything else is left where it is, without the claim.
bool MoveAsideClaimed(const std::string& path, int folderFd, const char* why, TLockRecordFolder& claim,
                      TFileDescriptor& ownerFd)
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(path));
    const std::string name = SaveFiles::NameOf(path);
    struct stat held {}, named {};
    const bool there = parent && ::fstat(folderFd, &held) == 0 &&
                       ::fstatat(parent.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    PassLockFolderStep("claimed");
    const std::string aside = name + why + NewLockToken();
    if (!there || ::renameat(parent.Get(), name.c_str(), parent.Get(), aside.c_str()) != 0) {
        claim.OwnerFd.Close();
        claim.Folder.Close();
        if (!claim.Name.empty())
            RemoveLockFolderAt(folderFd, claim.Name);
        return false;
    }
    PassLockFolderStep("aside");
    ownerFd.Close();
    claim.OwnerFd.Close();
    claim.Folder.Close();
    RemoveLockFolderAt(parent.Get(), aside);
    return true;
}

// Who moves the folder aside in dirFd: the maker of one made aside, else
// its last claimer (its holder where none claimed it: an earlier form's).
TLockLife LifeOfMover(int dirFd, bool made, TLockFolder::TOwner& mover)
{
    if (!made) {
        for (int n = MaxLockClaims; n >= 1; --n) {
            const TFileDescriptor claim = OpenFolderAt(dirFd, LockClaimPrefix + std::to_string(n));
            if (!claim.Valid())
                continue;
            const TLockLife life = LifeOfFolder(claim.Get(), mover);
            // A claim's owner file goes only as its folder aside is removed:
            // what is left of it is anyone's to remove.
            return mover.Error == ENOENT ? TLockLife::Gone : life;
        }
    }
    return LifeOfFolder(dirFd, mover);
}

// Beside a lock folder: an open's mark, judged by its own owner file.
const char* const OpenMarkInfix = ".open-";

// Folders made aside beside path by a process that is gone: ".new-" (made,
// never renamed into place; also one whose maker never wrote its record,
// after a while), an open's mark (".open-", judged the same way),
// ".stale-" and ".gone-" (moved aside, never removed).
void RemoveAsidesOfTheGone(const std::string& path)
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(path));
    const std::string base = SaveFiles::NameOf(path);
    const auto startsWith = [](const std::string& name, const std::string& start) {
        return name.compare(0, start.size(), start) == 0;
    };
    for (const std::string& name : SaveFiles::EntriesOf(parent)) {
        const bool made = startsWith(name, base + ".new-") || startsWith(name, base + OpenMarkInfix);
        if (!made && !startsWith(name, base + ".stale-") && !startsWith(name, base + ".gone-"))
            continue;
        TFileDescriptor folder = OpenFolderAt(parent.Get(), name);
        if (!folder.Valid())
            continue;
        TLockFolder::TOwner mover;
        const TLockLife life = LifeOfMover(folder.Get(), made, mover);
        const bool unnamed = made && !mover.Named() && std::time(nullptr) - mover.Since > UnnamedAsideAge;
        // Emptied by a process killed while it removed it: nothing is ever
        // made in a folder at such a name, only in one made aside (".new-").
        const bool emptied = name.find(".new-") == std::string::npos &&
                             SaveFiles::EntriesOf(SaveFiles::TFolder(::dup(folder.Get()), name)).empty();
        folder.Close();
        if (life == TLockLife::Gone || unnamed || emptied)
            RemoveLockFolderAt(parent.Get(), name);
    }
}

std::string TimeText(std::time_t when)
{
    struct tm local {};
    char text[64] = {};
    ::localtime_r(&when, &local);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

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

std::string TLockFolder::PathIn(const std::string& folder)
{
    return AddBackSlashL(folder.empty() ? "." : folder) + ".korvex-lock";
}

TLockFolder::TOwner TLockFolder::OwnerOf(pid_t pid)
{
    TOwner owner;
    owner.Host = LockHostName();
    owner.Pid = pid;
    owner.Token = NewLockToken();
    owner.Started = LockProcessNamed(pid).Started;
    owner.Boot = LockBootId();
    owner.Machine = LockMachineId();
    owner.PidSpace = PidSpaceOf(pid);
    owner.Since = std::time(nullptr);
    return owner;
}

// "<host> <pid> <token>" (all an owner file held once), then a line each:
// "started <ticks> <boot id>", "machine <machine id> <pid space>" (where
// the machine id is known), "since <seconds since 1970>", "work <what>",
// and "locked" where the owner holds the byte-range lock on its file.
std::string TLockFolder::RecordOf(const TOwner& owner)
{
    return owner.Host + " " + std::to_string(owner.Pid) + " " + owner.Token + "\nstarted " +
           std::to_string(owner.Started) + " " + owner.Boot + "\n" +
           (owner.Machine.empty() ? "" : "machine " + owner.Machine + " " + owner.PidSpace + "\n") + "since " +
           std::to_string(owner.Since) + "\nwork " + OneLine(owner.Work) + "\n" + (owner.Locked ? "locked\n" : "");
}

TLockFolder::TResult TLockFolder::Take(const std::string& path, const std::string& work,
                                       std::chrono::steady_clock::time_point deadline)
{
    {
        const std::lock_guard guard(LockFoldersHeldHereLock());
        const auto held = LockFoldersHeldHere().find(path);
        if (held != LockFoldersHeldHere().end() && held->second.Pid != ::getpid())
            LockFoldersHeldHere().erase(held); // a forked child's copy of its parent's
        else if (held != LockFoldersHeldHere().end() && held->second.Thread == std::this_thread::get_id()) {
            ++held->second.Count;
            Path = path;
            Result = lfTaken;
            return lfTaken;
        }
    }
    Path = path;
    TOwner me = OwnerOf(::getpid());
    me.Work = work;
    const std::string record = RecordOf(me);
    const mode_t mode = LockFolderMode(SaveFiles::FolderOf(path));
    RemoveAsidesOfTheGone(path);
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(path));
    if (!parent)
        return Result = lfRefused;
    const std::string name = SaveFiles::NameOf(path);
    for (;;) {
        int error = 0;
        TLockRecordFolder made;
        switch (MakeRecordFolder(parent.Get(), name, record, mode, made, error)) {
        case TLockMade::Made: {
            const std::lock_guard guard(LockFoldersHeldHereLock());
            LockFoldersHeldHere()[path] = TLockFolderHold{std::this_thread::get_id(), ::getpid(), 1,
                                                          std::move(made.Folder), std::move(made.OwnerFd)};
            return Result = lfTaken;
        }
        case TLockMade::Refused:
            errno = error;
            return Result = lfRefused;
        case TLockMade::InTheWay:
        case TLockMade::Taken:
            break;
        }
        InTheWay = NoFolderAt(path);
        if (!InTheWay.empty())
            return Result = lfInTheWay;
        TFileDescriptor folder = OpenFolderAt(parent.Get(), name);
        if (!folder.Valid() && errno == ENOENT)
            continue; // released meanwhile
        TOwner seen;
        seen.Error = errno;
        const TLockLife life = folder.Valid() ? LifeOfFolder(folder.Get(), seen) : TLockLife::Unknown;
        RemoveError = 0;
        if (life == TLockLife::Gone) {
            TLockRecordFolder claim;
            TLockBlock block;
            TFileDescriptor none;
            if (ClaimLockFolder(folder.Get(), record, mode, claim, block)) {
                MoveAsideClaimed(path, folder.Get(), ".stale-", claim, none);
                continue;
            }
            RemoveError = block.Claimer.Named() ? 0 : block.Error;
            if (block.Claimer.Named())
                seen = block.Claimer; // another process takes it over
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Holder = seen;
            return Result = life == TLockLife::Alive ? lfBusy : lfStranded;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TLockFolder::TResult TLockFolder::Look(const std::string& path)
{
    Path = path;
    RemoveAsidesOfTheGone(path);
    InTheWay = NoFolderAt(path);
    if (!InTheWay.empty())
        return Result = lfInTheWay;
    const TFileDescriptor folder = OpenFolderAt(AT_FDCWD, path);
    if (!folder.Valid() && errno == ENOENT)
        return Result = lfRefused;
    TOwner seen;
    seen.Error = errno;
    const TLockLife life = folder.Valid() ? LifeOfFolder(folder.Get(), seen) : TLockLife::Unknown;
    // An empty folder is no lock folder: the next save replaces it.
    const bool empty =
        seen.Error == ENOENT && SaveFiles::EntriesOf(SaveFiles::TFolder(::dup(folder.Get()), path)).empty();
    if (life == TLockLife::Gone || empty)
        return Result = lfRefused;
    Holder = seen;
    return Result = life == TLockLife::Alive ? lfBusy : lfStranded;
}

void SetLockFolderStepHook(std::function<void(const char* step)> hook) { LockFolderStepHook() = std::move(hook); }

// The holder claims its own folder, moves it aside proven, and only then
// lets go of its byte-range lock; one not at its name any more (removed
// by hand) is left where it is.
TLockFolder::~TLockFolder() { Release(); }

void TLockFolder::Release()
{
    if (Result != lfTaken)
        return;
    Result = lfRefused;
    const std::lock_guard guard(LockFoldersHeldHereLock());
    const auto held = LockFoldersHeldHere().find(Path);
    if (held == LockFoldersHeldHere().end() || held->second.Pid != ::getpid() || --held->second.Count > 0)
        return;
    TLockFolderHold hold = std::move(held->second);
    LockFoldersHeldHere().erase(held);
    TOwner me = OwnerOf(::getpid());
    me.Work = "releasing " + Path;
    TLockRecordFolder claim;
    TLockBlock block;
    const bool claimed =
        ClaimLockFolder(hold.Folder.Get(), RecordOf(me), LockFolderMode(SaveFiles::FolderOf(Path)), claim, block);
    // A full disk has no room for a claim. While its holder lives and holds
    // it, nobody else may claim or move the folder: the holder moves it
    // unclaimed, still proven at its name.
    if (claimed || block.Error == ENOSPC || block.Error == EDQUOT)
        MoveAsideClaimed(Path, hold.Folder.Get(), ".gone-", claim, hold.OwnerFd);
}

bool TLockFolder::IsHeldElsewhere(const std::string& path)
{
    if (!NoFolderAt(path).empty())
        return false;
    const TFileDescriptor folder = OpenFolderAt(AT_FDCWD, path);
    if (!folder.Valid() && errno == ENOENT)
        return false;
    TOwner seen;
    const TLockLife life = folder.Valid() ? LifeOfFolder(folder.Get(), seen) : TLockLife::Unknown;
    const std::lock_guard guard(LockFoldersHeldHereLock());
    const auto held = LockFoldersHeldHere().find(path);
    struct stat ours {};
    const bool mine = held != LockFoldersHeldHere().end() && held->second.Pid == ::getpid() &&
                      ::fstat(held->second.Folder.Get(), &ours) == 0 && ours.st_dev == seen.Dev &&
                      ours.st_ino == seen.Ino;
    return !mine && life != TLockLife::Gone;
}

// "process 123 of this computer, saving /p/Demo.mpj"
std::string TLockFolder::HolderShown() const
{
    if (!Holder.Named()) {
        if (Holder.Error == ENOENT)
            return "an owner it does not name (it holds no owner file)";
        if (Holder.Error != 0)
            return std::string("an owner that cannot be read (its owner file: ") + std::strerror(Holder.Error) + ")";
        return "an owner it does not name (its owner file holds no record Korvex wrote)";
    }
    std::string computer = "this computer";
    if (!IsThisComputer(Holder))
        computer = Holder.Host == LockHostName()
                       ? "another computer named " + Holder.Host + " (machine id " + Holder.Machine + ")"
                       : "the computer " + Holder.Host;
    else if (!Holder.PidSpace.empty() && Holder.PidSpace != OwnPidSpace())
        computer += " (in another process-number space, such as a container's)";
    return "process " + std::to_string(Holder.Pid) + " of " + computer +
           (Holder.Work.empty() ? "" : ", " + Holder.Work);
}

std::string TLockFolder::WhenSafe() const
{
    if (!Holder.Named())
        return "once no Korvex on any computer is saving a project of that folder";
    if (!IsThisComputer(Holder))
        return "once no Korvex on the computer " + Holder.Host + " is saving a project of that folder (Korvex closed "
               "there, or that computer started again since)";
    return "once process " + std::to_string(Holder.Pid) + " of this computer is no Korvex saving there (that Korvex "
           "closed)";
}

std::string TLockFolder::HeldText() const
{
    return "the lock folder " + Path + ", held since " + TimeText(Holder.Since) + " by " + HolderShown();
}

std::string TLockFolder::InTheWayText() const
{
    return Path + " is " + InTheWay + ", not a lock folder Korvex made: no Korvex is saving there because of it, "
           "and it can be removed.";
}

std::string TLockFolder::SaveRefusal(const std::string& projectPath) const
{
    const std::string project = projectPath.empty() ? "The project" : "The project " + projectPath;
    if (Result == lfBusy && Holder.Work == "saving " + projectPath)
        return SaveBusyText("another Korvex", "this project (" + projectPath + "; " + HeldText() + ")");
    if (Result == lfBusy)
        return project + " cannot be saved now: another Korvex holds " + HeldText() + ". Nothing was written; try "
               "again when it has finished.";
    if (RemoveError != 0)
        return project + " cannot be saved now: " + HeldText() + ", has ended, and this user cannot remove that "
               "folder (" + std::strerror(RemoveError) + "). Nothing was written; remove " + Path + " (its owner "
               "may), then save again, or save the project with Save As into another folder.";
    return project + " cannot be saved now: Korvex cannot tell whether the owner of " + HeldText() +
           ", still saves in the folder " + SaveFiles::FolderOf(Path) + ". Nothing was written. It is safe to remove " +
           Path + " " + WhenSafe() + "; then save again, or save the project with Save As into another folder.";
}

std::string TLockFolder::OpenNote(const std::string& projectPath) const
{
    if (RemoveError != 0)
        return "The project " + projectPath + " was opened to read: " + HeldText() + ", has ended, and this user "
               "cannot remove that folder (" + std::strerror(RemoveError) + "), so the project cannot be saved there "
               "now. Remove " + Path + " (its owner may), then save.";
    return "The project " + projectPath + " was opened to read: Korvex cannot tell whether the owner of " +
           HeldText() + ", still saves in that folder, so the project cannot be saved there now. It is safe to "
           "remove " + Path + " " + WhenSafe() + ".";
}

TOpenMark::TOpenMark(const std::string& lockFolder, const std::string& projectPath)
    : Folder(SaveFiles::FolderOf(lockFolder))
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(Folder);
    if (!parent)
        return;
    TLockFolder::TOwner me = TLockFolder::OwnerOf(::getpid());
    me.Work = "opening " + projectPath;
    const std::string name = SaveFiles::NameOf(lockFolder) + OpenMarkInfix + NewLockToken();
    TLockRecordFolder made;
    int error = 0;
    if (MakeRecordFolder(parent.Get(), name, TLockFolder::RecordOf(me), LockFolderMode(Folder), made, error) !=
        TLockMade::Made)
        return;
    Name = name;
    FolderFd = std::move(made.Folder);
    OwnerFd = std::move(made.OwnerFd);
}

TOpenMark::~TOpenMark()
{
    if (Name.empty())
        return;
    FolderFd.Close();
    OwnerFd.Close();
    if (const SaveFiles::TFolder parent = SaveFiles::OpenFolder(Folder))
        RemoveLockFolderAt(parent.Get(), Name);
}

bool TOpenMark::IsMarked(const std::string& lockFolder, const std::string& projectPath)
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(SaveFiles::FolderOf(lockFolder));
    const std::string start = SaveFiles::NameOf(lockFolder) + OpenMarkInfix;
    for (const std::string& name : SaveFiles::EntriesOf(parent)) {
        if (name.compare(0, start.size(), start) != 0)
            continue;
        const TFileDescriptor mark = OpenFolderAt(parent.Get(), name);
        TLockFolder::TOwner maker;
        const TLockLife life = mark.Valid() ? LifeOfFolder(mark.Get(), maker) : TLockLife::Gone;
        if (maker.Work != "opening " + projectPath)
            continue;
        // One that cannot be proven gone is waited for no longer than an
        // open waits and reads: its read is checked all the same.
        if (life == TLockLife::Alive ||
            (life == TLockLife::Unknown && std::time(nullptr) - maker.Since < UnnamedAsideAge))
            return true;
    }
    return false;
}

TFolderSaveTurn::TFolderSaveTurn(const std::string& folder, std::chrono::steady_clock::time_point deadline)
    : Fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (!Fd.Valid())
        return; // a folder that cannot be read fails the save for its own reason
    while (::flock(Fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            Fd.Close(); // a folder that takes no such lock: the lock folder alone
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw Exception(SaveBusyText("another Korvex", "a project of the folder " + folder));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string lockFolder = TLockFolder::PathIn(folder);
    switch (LockFolder.Take(lockFolder, "saving a project of the folder " + folder, deadline)) {
    case TLockFolder::lfTaken:
        return;
    case TLockFolder::lfBusy:
    case TLockFolder::lfStranded:
        throw Exception(LockFolder.SaveRefusal({}));
    case TLockFolder::lfInTheWay:
        if (!Fd.Valid())
            throw Exception("The project cannot be saved: the folder " + folder + " takes no byte-range locks, and " +
                            LockFolder.InTheWayText() + " Nothing was written; remove it, then save again.");
        return;
    case TLockFolder::lfRefused:
        break;
    }
    if (!Fd.Valid())
        throw Exception(NoLockFolderText("the folder " + folder, lockFolder, errno));
}
