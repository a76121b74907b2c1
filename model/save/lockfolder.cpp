#include "model/save/lockfolder.h"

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
#include "model/save/bytelocks.h"
#include "model/save/savefiles.h"
#include "model/save/savesteps.h"
#include "platform/rtl/exception.h"

namespace {

const char* const LockOwnerName = "owner";
// Beside a folder being made or removed, its owner file: the proof of it
// while the folder holds none.
const std::string OwnerBesideSuffix(".owner");
const std::string LockClaimPrefix("claim-");
constexpr std::size_t MaxOwnerSize = 4096;
constexpr int MaxLockClaims = 64;
// The longest an open waits and reads, for which a save gives way to its
// mark.
constexpr std::time_t OpenMarkBound = 60;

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

void PassLockFolderStep(const char* step) { SaveSteps::Pass(SaveSteps::TKind::LockFolder, step); }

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
const std::string& SystemMachineId()
{
    static const std::string machine = [] {
        const std::string id = FirstWordOf("/etc/machine-id");
        return id.empty() ? FirstWordOf("/var/lib/dbus/machine-id") : id;
    }();
    return machine;
}

std::optional<std::string>& MachineIdGiven()
{
    static std::optional<std::string> given;
    return given;
}

const std::string& LockMachineId() { return MachineIdGiven() ? *MachineIdGiven() : SystemMachineId(); }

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
        else if (key == "project")
            fields >> owner.Project;
        else if (key == "locked")
            owner.Locked = true;
    }
}

// What the owner file of the folder held open as dirFd (or its file name
// there) says of its holder; fd, when given, keeps that file open.
TLockFolder::TOwner ReadOwnerAt(int dirFd, TFileDescriptor* fd = nullptr, const std::string& name = LockOwnerName)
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
    TFileDescriptor file(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (file.Valid() && (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        file.Close();
        errno = EISDIR; // nobody's record
    }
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

// Only by proof: the machine ids where both are known, else the running
// boot (a boot id is this kernel's alone); a host name is anyone's.
bool IsThisComputer(const TLockFolder::TOwner& owner)
{
    if (!owner.Machine.empty() && !LockMachineId().empty())
        return owner.Machine == LockMachineId();
    return !owner.Boot.empty() && owner.Boot == LockBootId();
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
    if (ByteLocks::IsByteLockedElsewhere(ownerFd.Get(), 0, &asked))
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

// The owner file of the folder folderFd moved out to outer in dirFd, never
// over anything there.
bool MoveOwnerOut(int folderFd, int dirFd, const std::string& outer)
{
    if (::renameat2(folderFd, LockOwnerName, dirFd, outer.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st {}; // a file system without that flag: only onto nothing
    if (::fstatat(dirFd, outer.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;
    return ::renameat(folderFd, LockOwnerName, dirFd, outer.c_str()) == 0;
}

// Only what a lock folder holds: its claims (each a folder with its owner
// file, or that file moved out beside it), then its owner file, moved out
// beside it so that a kill before the folder is gone leaves the proof of
// it, then the folder once that leaves it empty, then that file; the file
// there already (ownerBeside) goes with it too. Every descriptor of it is
// closed first: a file system in user space keeps an open file that is
// removed under a hidden name.
void RemoveLockFolderAt(int dirFd, const std::string& name, bool ownerBeside = false)
{
    const std::string outer = name + OwnerBesideSuffix;
    bool moved = false;
    {
        const SaveFiles::TFolder folder(OpenFolderAt(dirFd, name).Release(), name);
        if (!folder)
            return;
        for (const std::string& entry : SaveFiles::EntriesOf(folder)) {
            if (entry.compare(0, LockClaimPrefix.size(), LockClaimPrefix) != 0)
                continue;
            struct stat st {};
            if (::fstatat(folder.Get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                RemoveLockFolderAt(folder.Get(), entry);
            else if (S_ISREG(st.st_mode) && SaveFiles::EndsWith(entry, OwnerBesideSuffix))
                ::unlinkat(folder.Get(), entry.c_str(), 0);
        }
        moved = MoveOwnerOut(folder.Get(), dirFd, outer);
        if (moved || ::unlinkat(folder.Get(), LockOwnerName, 0) == 0)
            PassLockFolderStep("owner removed");
    }
    if (SaveFiles::RemoveEmptyFolder(dirFd, name) && (moved || ownerBeside))
        ::unlinkat(dirFd, outer.c_str(), 0);
}

// A lock folder or a claim, made and held.
struct TLockRecordFolder {
    std::string Name;
    TFileDescriptor Folder;
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
    std::string Text; // what its owner file says
};

// Who holds a folder made at its name: this process (it made it), or
// another that made it first.
enum class TLockMade { HeldHere, HeldElsewhere, InTheWay, Refused };

// The owner file of a folder about to be made as aside in dirFd: beside
// it, "<aside>.owner", with record (locked where locks work), of mode;
// invalid, errno telling why, where it cannot be written whole.
TFileDescriptor WriteOwnerBeside(int dirFd, const std::string& aside, const std::string& record, mode_t mode,
                                 std::string& text)
{
    const std::string outer = aside + OwnerBesideSuffix;
    TFileDescriptor ownerFd(::openat(dirFd, outer.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!ownerFd.Valid())
        return ownerFd;
    ::fchmod(ownerFd.Get(), (mode & 0644) | 0600);
    // Where this process's locks fail, its start time tells instead.
    const bool locked = ByteLocks::LockFirstByte(ownerFd.Get(), F_WRLCK, F_OFD_SETLK) == 0;
    text = record + (locked ? "locked\n" : "");
    if (::write(ownerFd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()))
        return ownerFd;
    const int error = errno == 0 ? ENOSPC : errno;
    ownerFd.Close();
    ::unlinkat(dirFd, outer.c_str(), 0);
    errno = error;
    return ownerFd;
}

// Makes name in the folder dirFd: aside as "<name>.new-<token>", its owner
// file (record) written beside it first and moved in, both of mode, then
// renamed to name, which succeeds for one alone.
TLockMade MakeRecordFolder(int dirFd, const std::string& name, const std::string& record, mode_t mode,
                           TLockRecordFolder& made, int& error)
{
    const std::string aside = name + ".new-" + NewLockToken();
    const std::string outer = aside + OwnerBesideSuffix;
    std::string text;
    errno = 0;
    TFileDescriptor ownerFd = WriteOwnerBeside(dirFd, aside, record, mode, text);
    if (!ownerFd.Valid()) {
        error = errno;
        return TLockMade::Refused;
    }
    TFileDescriptor folder;
    if (::mkdirat(dirFd, aside.c_str(), 0700) == 0)
        folder = OpenFolderAt(dirFd, aside);
    // Its maker's umask aside: whoever may write the project folder may
    // judge and remove it.
    if (folder.Valid())
        ::fchmod(folder.Get(), mode);
    if (!folder.Valid() || ::renameat(dirFd, outer.c_str(), folder.Get(), LockOwnerName) != 0) {
        error = errno;
        ownerFd.Close();
        folder.Close();
        SaveFiles::RemoveEmptyFolder(dirFd, aside);
        ::unlinkat(dirFd, outer.c_str(), 0);
        return TLockMade::Refused;
    }
    PassLockFolderStep("made aside");
    if (::renameat(dirFd, aside.c_str(), dirFd, name.c_str()) == 0) {
        made = TLockRecordFolder{name, std::move(folder), std::move(ownerFd), text};
        return TLockMade::HeldHere;
    }
    error = errno;
    ownerFd.Close();
    folder.Close();
    // Renamed as a release's is before it is emptied: one emptied by a
    // process killed midway is then no folder still being made.
    const std::string dropped = name + ".gone-" + NewLockToken();
    RemoveLockFolderAt(dirFd, ::renameat(dirFd, aside.c_str(), dirFd, dropped.c_str()) == 0 ? dropped : aside);
    if (error == EEXIST || error == ENOTEMPTY)
        return TLockMade::HeldElsewhere;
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
        case TLockMade::HeldHere:
            return true;
        case TLockMade::HeldElsewhere:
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

// Whether the file name in dirFd is an owner file this protocol wrote, of
// a process proven gone.
bool IsRecordOfTheGone(int dirFd, const std::string& name)
{
    TFileDescriptor fd;
    const TLockFolder::TOwner owner = ReadOwnerAt(dirFd, &fd, name);
    return owner.Named() && LifeOf(owner, fd) == TLockLife::Gone;
}

// Folders made aside beside path by a process that is gone, proven the
// lock's own by an owner file this protocol wrote: ".new-" (made, never
// renamed into place), an open's mark (".open-", judged the same way),
// ".stale-" and ".gone-" (moved aside, never removed); one killed while it
// was made or removed by the owner file beside it. Anything else at such a
// name is someone else's and stays.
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
        if (SaveFiles::EndsWith(name, OwnerBesideSuffix)) {
            // Its folder removed, or never made, before it was.
            const std::string folderName = name.substr(0, name.size() - OwnerBesideSuffix.size());
            struct stat st {};
            if (::fstatat(parent.Get(), folderName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
                IsRecordOfTheGone(parent.Get(), name))
                ::unlinkat(parent.Get(), name.c_str(), 0);
            continue;
        }
        TFileDescriptor folder = OpenFolderAt(parent.Get(), name);
        if (!folder.Valid())
            continue;
        const TLockFolder::TOwner own = ReadOwnerAt(folder.Get());
        TLockFolder::TOwner mover;
        const bool gone = own.Named() && LifeOfMover(folder.Get(), made, mover) == TLockLife::Gone;
        const bool goneBeside =
            !own.Named() && own.Error == ENOENT && IsRecordOfTheGone(parent.Get(), name + OwnerBesideSuffix);
        folder.Close();
        if (gone || goneBeside)
            RemoveLockFolderAt(parent.Get(), name, goneBeside);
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

// The key of a lock folder this process holds: its folder by device and
// inode, so that every spelling of the folder's path names one.
std::string HeldKeyOf(const std::string& path)
{
    const std::string folder = SaveFiles::FolderOf(path);
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return path;
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + SaveFiles::NameOf(path);
}

// "process 123 of this computer, saving /p/Demo.mpj"
std::string OwnerShown(const TLockFolder::TOwner& owner)
{
    if (!owner.Named()) {
        if (owner.Error == ENOENT)
            return "an owner it does not name (it holds no owner file)";
        if (owner.Error != 0)
            return std::string("an owner that cannot be read (its owner file: ") + std::strerror(owner.Error) + ")";
        return "an owner it does not name (its owner file holds no record Korvex wrote)";
    }
    std::string computer = "this computer";
    if (!IsThisComputer(owner)) {
        if (owner.Host != LockHostName())
            computer = "the computer " + owner.Host;
        else if (owner.Machine.empty() || LockMachineId().empty())
            computer = "a computer named " + owner.Host + " that Korvex cannot tell from this one (" +
                       (owner.Machine.empty() ? "its owner file records no machine id" : "this one has no machine id") +
                       ", and not this boot)";
        else
            computer = "another computer named " + owner.Host + " (machine id " + owner.Machine + ")";
    } else if (!owner.PidSpace.empty() && owner.PidSpace != OwnPidSpace()) {
        computer += " (in another process-number space, such as a container's)";
    }
    return "process " + std::to_string(owner.Pid) + " of " + computer + (owner.Work.empty() ? "" : ", " + owner.Work);
}

// When a folder of owner is safe to remove; what is what it does there.
std::string WhenSafeToRemove(const TLockFolder::TOwner& owner, const std::string& what)
{
    if (!owner.Named())
        return "once no Korvex on any computer is " + what;
    if (!IsThisComputer(owner))
        return "once no Korvex on the computer " + owner.Host + " is " + what + " (Korvex closed there, or that "
               "computer started again since)";
    return "once process " + std::to_string(owner.Pid) + " of this computer is no Korvex " + what + " (that Korvex "
           "closed)";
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
// "project <device>:<inode>/<name>" (where the work is a project's: its
// folder's, and its file's name), and "locked" where the owner holds the byte-range lock on its
// file.
std::string TLockFolder::RecordOf(const TOwner& owner)
{
    return owner.Host + " " + std::to_string(owner.Pid) + " " + owner.Token + "\nstarted " +
           std::to_string(owner.Started) + " " + owner.Boot + "\n" +
           (owner.Machine.empty() ? "" : "machine " + owner.Machine + " " + owner.PidSpace + "\n") + "since " +
           std::to_string(owner.Since) + "\nwork " + OneLine(owner.Work) + "\n" +
           (owner.Project.empty() ? "" : "project " + owner.Project + "\n") + (owner.Locked ? "locked\n" : "");
}

// Its folder's device and inode with its name: neither a save, which
// replaces the project file, nor a tool that replaces the lock file
// changes it.
std::string TLockFolder::ProjectIdOf(const std::string& projectPath)
{
    const std::string folder = SaveFiles::FolderOf(projectPath);
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + SaveFiles::NameOf(projectPath);
}

bool TLockFolder::TOwner::Does(const std::string& verb, const std::string& projectPath) const
{
    const std::string start = verb + " ";
    if (Work.compare(0, start.size(), start) != 0)
        return false;
    const std::string project = Project.empty() ? std::string() : ProjectIdOf(projectPath);
    return project.empty() ? Work == start + projectPath : Project == project;
}

// A lock folder (held open as folderFd) whose holder is proven gone, taken
// over and removed.
static void RemoveLockFolderOfTheGone(const std::string& path, int folderFd)
{
    TLockFolder::TOwner me = TLockFolder::OwnerOf(::getpid());
    me.Work = "removing " + path;
    TLockRecordFolder claim;
    TLockBlock block;
    TFileDescriptor none;
    if (ClaimLockFolder(folderFd, TLockFolder::RecordOf(me), LockFolderMode(SaveFiles::FolderOf(path)), claim, block))
        MoveAsideClaimed(path, folderFd, ".stale-", claim, none);
}

TLockFolder::TResult TLockFolder::Take(const std::string& path, const std::string& work,
                                       std::chrono::steady_clock::time_point deadline, const std::string& projectPath)
{
    HeldKey = HeldKeyOf(path);
    {
        const std::lock_guard guard(LockFoldersHeldHereLock());
        const auto held = LockFoldersHeldHere().find(HeldKey);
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
    me.Project = projectPath.empty() ? std::string() : ProjectIdOf(projectPath);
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
        case TLockMade::HeldHere: {
            const std::lock_guard guard(LockFoldersHeldHereLock());
            LockFoldersHeldHere()[HeldKey] = TLockFolderHold{std::this_thread::get_id(), ::getpid(), 1,
                                                          std::move(made.Folder), std::move(made.OwnerFd)};
            return Result = lfTaken;
        }
        case TLockMade::Refused:
            errno = error;
            return Result = lfRefused;
        case TLockMade::InTheWay:
        case TLockMade::HeldElsewhere:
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
    if (life == TLockLife::Gone)
        RemoveLockFolderOfTheGone(path, folder.Get());
    if (life == TLockLife::Gone || empty)
        return Result = lfRefused;
    Holder = seen;
    return Result = life == TLockLife::Alive ? lfBusy : lfStranded;
}

void SetLockFolderStepHook(std::function<void(const char* step)> hook)
{
    SaveSteps::SetHook(SaveSteps::TKind::LockFolder, std::move(hook));
}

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
    const auto held = LockFoldersHeldHere().find(HeldKey);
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
    const auto held = LockFoldersHeldHere().find(HeldKeyOf(path));
    struct stat ours {};
    const bool mine = held != LockFoldersHeldHere().end() && held->second.Pid == ::getpid() &&
                      ::fstat(held->second.Folder.Get(), &ours) == 0 && ours.st_dev == seen.Dev &&
                      ours.st_ino == seen.Ino;
    return !mine && life != TLockLife::Gone;
}

std::string TLockFolder::HeldText() const
{
    return "the lock folder " + Path + ", held since " + TimeText(Holder.Since) + " by " + OwnerShown(Holder);
}

std::string TLockFolder::InTheWayText() const
{
    return Path + " is " + InTheWay + ", not a lock folder Korvex made: no Korvex is saving there because of it, "
           "and it can be removed.";
}

std::string TLockFolder::SaveRefusal(const std::string& projectPath) const
{
    const std::string project = projectPath.empty() ? "The project" : "The project " + projectPath;
    if (Result == lfBusy && Holder.Does("saving", projectPath))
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
           Path + " " + WhenSafeToRemove(Holder, "saving a project of that folder") + "; then save again, or save the project with Save As into another folder.";
}

std::string TLockFolder::OpenNote(const std::string& projectPath) const
{
    if (RemoveError != 0)
        return "The project " + projectPath + " was opened to read: " + HeldText() + ", has ended, and this user "
               "cannot remove that folder (" + std::strerror(RemoveError) + "), so the project cannot be saved there "
               "now. Remove " + Path + " (its owner may), then save.";
    return "The project " + projectPath + " was opened to read: Korvex cannot tell whether the owner of " +
           HeldText() + ", still saves in that folder, so the project cannot be saved there now. It is safe to "
           "remove " + Path + " " + WhenSafeToRemove(Holder, "saving a project of that folder") + ".";
}

TOpenMark::TOpenMark(const std::string& lockFolder, const std::string& projectPath)
    : Folder(SaveFiles::FolderOf(lockFolder))
{
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(Folder);
    if (!parent)
        return;
    TLockFolder::TOwner me = TLockFolder::OwnerOf(::getpid());
    me.Work = "opening " + projectPath;
    me.Project = TLockFolder::ProjectIdOf(projectPath);
    const std::string name = SaveFiles::NameOf(lockFolder) + OpenMarkInfix + NewLockToken();
    TLockRecordFolder made;
    int error = 0;
    if (MakeRecordFolder(parent.Get(), name, TLockFolder::RecordOf(me), LockFolderMode(Folder), made, error) !=
        TLockMade::HeldHere)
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

std::optional<TOpenMark::TSeen> TOpenMark::MarkOf(const std::string& lockFolder, const std::string& projectPath)
{
    const std::string folder = SaveFiles::FolderOf(lockFolder);
    const SaveFiles::TFolder parent = SaveFiles::OpenFolder(folder);
    const std::string start = SaveFiles::NameOf(lockFolder) + OpenMarkInfix;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : SaveFiles::EntriesOf(parent)) {
        if (name.compare(0, start.size(), start) != 0)
            continue;
        const TFileDescriptor mark = OpenFolderAt(parent.Get(), name);
        TLockFolder::TOwner maker;
        if (!mark.Valid() || LifeOfFolder(mark.Get(), maker) != TLockLife::Alive || !maker.Does("opening", projectPath))
            continue;
        // Its time by this computer's clock: a "since" ahead of it proves
        // nothing, and no open takes longer than the bound.
        if (maker.Since <= now && now - maker.Since < OpenMarkBound)
            return TSeen{AddBackSlashL(folder.empty() ? "." : folder) + name, maker};
    }
    return std::nullopt;
}

std::string TOpenMark::GaveWayText(const std::string& projectPath, const TSeen& seen)
{
    return "The project " + projectPath + " cannot be saved now: another Korvex is opening it to read (its mark " +
           seen.Path + ", made " + TimeText(seen.Maker.Since) + " by " + OwnerShown(seen.Maker) +
           "). Nothing was written; try again when it has read the project. Saves no longer wait for that mark from " +
           TimeText(seen.Maker.Since + OpenMarkBound) + " on. It is safe to remove " + seen.Path + " " +
           WhenSafeToRemove(seen.Maker, "opening that project") + ".";
}

std::optional<std::string> SetLockMachineId(std::optional<std::string> id)
{
    std::optional<std::string> before = std::move(MachineIdGiven());
    MachineIdGiven() = std::move(id);
    return before;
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
