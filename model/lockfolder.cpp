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
#include "model/savefiles.h"
#include "model/savejournal.h"
#include "platform/rtl/exception.h"

namespace {

const char* const OwnerName = "owner";
constexpr std::size_t MaxOwnerSize = 4096;

// A lock folder this process holds: by one thread, as often as it asked.
struct THold {
    std::thread::id Thread;
    pid_t Pid = 0; // a forked child holds nothing of its parent's
    int Count = 0;
    std::string Owner;
    TFileDescriptor OwnerFd; // its byte-range lock, where locks work
};

std::map<std::string, THold>& HeldHere()
{
    static std::map<std::string, THold> held;
    return held;
}

std::mutex& HeldHereLock()
{
    static std::mutex lock;
    return lock;
}

std::string HostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string FirstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string BootId()
{
    static const std::string boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
    return boot;
}

// When the process started, in clock ticks since boot (the 22nd field of
// its stat); 0 when that cannot be read or the process has ended (a zombie,
// its parent yet to learn it).
unsigned long long StartOf(pid_t pid)
{
    const std::string stat = FirstLineOf("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 3 && field == "Z")
            return 0;
        if (i == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    }
    return 0;
}

std::string NewToken() { return SaveFiles::RandomTag() + SaveFiles::RandomTag(); }

// One line of a name: the owner file is read line by line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// "<host> <pid> <token>" (all an owner file held once), then a line each:
// "started <ticks> <boot id>", "since <seconds since 1970>", "work <what>",
// and "locked" where the owner holds the byte-range lock on its file.
std::string OwnerText(const std::string& work)
{
    const pid_t pid = ::getpid();
    return HostName() + " " + std::to_string(pid) + " " + NewToken() + "\nstarted " + std::to_string(StartOf(pid)) +
           " " + BootId() + "\nsince " + std::to_string(std::time(nullptr)) + "\nwork " + OneLine(work) + "\n";
}

void Parse(TLockFolder::TOwner& owner)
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
        else if (key == "since")
            fields >> owner.Since;
        else if (key == "work")
            std::getline(fields >> std::ws, owner.Work);
        else if (key == "locked")
            owner.Locked = true;
    }
}

// What the lock folder at path says of its holder; fd, when given, keeps
// its owner file open.
TLockFolder::TOwner ReadOwner(const std::string& path, TFileDescriptor* fd = nullptr)
{
    TLockFolder::TOwner owner;
    struct stat folder {};
    if (::lstat(path.c_str(), &folder) != 0) {
        owner.Error = errno;
        return owner;
    }
    owner.Dev = folder.st_dev;
    owner.Ino = folder.st_ino;
    owner.Since = folder.st_mtime;
    TFileDescriptor file(::open((path + "/" + OwnerName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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
    Parse(owner);
    if (fd)
        *fd = std::move(file);
    return owner;
}

enum class TLife { Alive, Gone, Unknown };

// Whether the holder lives, by what this process can tell of it.
TLife LifeOf(const TLockFolder::TOwner& owner, const TFileDescriptor& ownerFd)
{
    if (!owner.Named())
        return TLife::Unknown;
    struct flock lock = LockFileByte(F_WRLCK, 0);
    const bool asked = ownerFd.Valid() && SaveFiles::CallByteLock(ownerFd.Get(), F_OFD_GETLK, &lock) == 0;
    if (asked && lock.l_type != F_UNLCK)
        return TLife::Alive;
    if (owner.Host != HostName())
        return TLife::Unknown; // its lock may be one this host does not see
    // The system dropped the lock it held: the process ended.
    if (asked && owner.Locked)
        return TLife::Gone;
    if (!owner.Boot.empty() && owner.Boot != BootId())
        return TLife::Gone;
    const pid_t pid = static_cast<pid_t>(owner.Pid);
    if (pid == ::getpid())
        return TLife::Alive; // another thread of this process
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return TLife::Gone;
    if (owner.Started == 0)
        return TLife::Unknown; // a number that may have been used again
    const unsigned long long started = StartOf(pid);
    if (started == 0)
        return ::kill(pid, 0) != 0 && errno == ESRCH ? TLife::Gone : TLife::Unknown;
    return started == owner.Started ? TLife::Alive : TLife::Gone;
}

// Its owner file closed first: a file system in user space keeps an open
// file that is removed under a hidden name, which keeps the folder.
void RemoveLockFolder(const std::string& folder)
{
    ::unlink((folder + "/" + OwnerName).c_str());
    SaveFiles::RemoveEmptyFolder(AT_FDCWD, folder);
}

bool IsSameFolder(const TLockFolder::TOwner& a, const TLockFolder::TOwner& b)
{
    return a.Dev == b.Dev && a.Ino == b.Ino && a.Text == b.Text;
}

// Moves the lock folder at path aside and removes it when it is the one
// judged; anything else (taken meanwhile by someone else) is put back
// whole.
void RemoveIfStill(const std::string& path, const TLockFolder::TOwner& judged, const char* why)
{
    if (!IsSameFolder(ReadOwner(path), judged))
        return;
    const std::string aside = path + why + NewToken();
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return;
    if (IsSameFolder(ReadOwner(aside), judged))
        RemoveLockFolder(aside);
    else
        ::rename(aside.c_str(), path.c_str());
}

// Folders made aside (below) by a process of this host that died before it
// renamed or removed them.
void RemoveOrphansAside(const std::string& path)
{
    const std::string folder = SaveFiles::FolderOf(path);
    const std::string prefix = SaveFiles::NameOf(path) + ".new-";
    for (const std::string& name : SaveFiles::EntriesOf(SaveFiles::OpenFolder(folder))) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string aside = (std::filesystem::path(folder) / name).string();
        TFileDescriptor fd;
        const TLockFolder::TOwner owner = ReadOwner(aside, &fd);
        const TLife life = LifeOf(owner, fd);
        fd.Close();
        if (life == TLife::Gone)
            RemoveLockFolder(aside);
    }
}

// Made aside with its owner inside, locked where locks work, then renamed
// into place.
// text: what its owner file says.
TLockFolder::TResult MakeLockFolder(const std::string& path, const std::string& owner, TFileDescriptor& ownerFd,
                                    std::string& text, int& error)
{
    const std::string aside = path + ".new-" + NewToken();
    if (::mkdir(aside.c_str(), 0777) != 0) {
        error = errno;
        return TLockFolder::lfRefused;
    }
    ownerFd.Reset(
        ::open((aside + "/" + OwnerName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    // Where this process's locks fail, its start time tells instead.
    const bool locked = ownerFd.Valid() && SaveFiles::LockFirstByte(ownerFd.Get(), F_WRLCK, F_OFD_SETLK) == 0;
    text = owner + (locked ? "locked\n" : "");
    const bool written =
        ownerFd.Valid() && ::write(ownerFd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    error = errno;
    if (written) {
        if (::rename(aside.c_str(), path.c_str()) == 0)
            return TLockFolder::lfTaken;
        error = errno;
    }
    ownerFd.Close();
    RemoveLockFolder(aside);
    return written && (error == EEXIST || error == ENOTEMPTY) ? TLockFolder::lfBusy : TLockFolder::lfRefused;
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

TLockFolder::TResult TLockFolder::Take(const std::string& path, const std::string& work,
                                       std::chrono::steady_clock::time_point deadline)
{
    {
        const std::lock_guard guard(HeldHereLock());
        const auto held = HeldHere().find(path);
        if (held != HeldHere().end() && held->second.Pid != ::getpid())
            HeldHere().erase(held); // a forked child's copy of its parent's
        else if (held != HeldHere().end() && held->second.Thread == std::this_thread::get_id()) {
            ++held->second.Count;
            Path = path;
            Result = lfTaken;
            return lfTaken;
        }
    }
    const std::string owner = OwnerText(work);
    RemoveOrphansAside(path);
    for (;;) {
        int error = 0;
        TFileDescriptor ownerFd;
        std::string text;
        const TResult made = MakeLockFolder(path, owner, ownerFd, text, error);
        if (made == lfTaken) {
            const std::lock_guard guard(HeldHereLock());
            HeldHere()[path] = THold{std::this_thread::get_id(), ::getpid(), 1, text, std::move(ownerFd)};
            Path = path;
            Result = lfTaken;
            return lfTaken;
        }
        if (made == lfRefused) {
            errno = error;
            return lfRefused;
        }
        TFileDescriptor seenFd;
        const TOwner seen = ReadOwner(path, &seenFd);
        if (seen.Error == ENOENT && !SaveFiles::Exists(path))
            continue; // released meanwhile
        const TLife life = LifeOf(seen, seenFd);
        seenFd.Close();
        if (life == TLife::Gone) {
            RemoveIfStill(path, seen, ".stale-");
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Holder = seen;
            Path = path;
            Result = life == TLife::Alive ? lfBusy : lfStranded;
            return Result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TLockFolder::~TLockFolder()
{
    if (Result != lfTaken)
        return;
    const std::lock_guard guard(HeldHereLock());
    const auto held = HeldHere().find(Path);
    if (held == HeldHere().end() || held->second.Pid != ::getpid() || --held->second.Count > 0)
        return;
    // Its lock goes first (see RemoveLockFolder): a Korvex that judges this
    // one gone meanwhile takes the folder over, which leaves it alone here.
    held->second.OwnerFd.Close();
    TOwner ours = ReadOwner(Path);
    if (ours.Text == held->second.Owner)
        RemoveIfStill(Path, ours, ".gone-");
    HeldHere().erase(held);
}

bool TLockFolder::IsHeldElsewhere(const std::string& path)
{
    const TOwner seen = ReadOwner(path);
    if (seen.Error == ENOENT && !SaveFiles::Exists(path))
        return false;
    const std::lock_guard guard(HeldHereLock());
    const auto held = HeldHere().find(path);
    return held == HeldHere().end() || held->second.Pid != ::getpid() || held->second.Owner != seen.Text;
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
    const std::string host = Holder.Host == HostName() ? "this computer" : "the computer " + Holder.Host;
    return "process " + std::to_string(Holder.Pid) + " of " + host + (Holder.Work.empty() ? "" : ", " + Holder.Work);
}

std::string TLockFolder::WhenSafe() const
{
    if (!Holder.Named())
        return "once no Korvex on any computer is saving a project of that folder";
    if (Holder.Host != HostName())
        return "once no Korvex on the computer " + Holder.Host + " is saving a project of that folder (Korvex closed "
               "there, or that computer started again since)";
    return "once process " + std::to_string(Holder.Pid) + " of this computer is no Korvex saving there (that Korvex "
           "closed)";
}

std::string TLockFolder::HeldText() const
{
    return "the lock folder " + Path + ", held since " + TimeText(Holder.Since) + " by " + HolderShown();
}

std::string TLockFolder::SaveRefusal(const std::string& projectPath) const
{
    const std::string project = projectPath.empty() ? "The project" : "The project " + projectPath;
    if (Result == lfBusy && Holder.Work == "saving " + projectPath)
        return SaveBusyText("another Korvex", "this project (" + projectPath + "; " + HeldText() + ")");
    if (Result == lfBusy)
        return project + " cannot be saved now: another Korvex holds " + HeldText() + ". Nothing was written; try "
               "again when it has finished.";
    return project + " cannot be saved now: Korvex cannot tell whether the owner of " + HeldText() +
           ", still saves in the folder " + SaveFiles::FolderOf(Path) + ". Nothing was written. It is safe to remove " +
           Path + " " + WhenSafe() + "; then save again, or save the project with Save As into another folder.";
}

std::string TLockFolder::OpenNote(const std::string& projectPath) const
{
    return "The project " + projectPath + " was opened to read: Korvex cannot tell whether the owner of " +
           HeldText() + ", still saves in that folder, so the project cannot be saved there now. It is safe to "
           "remove " + Path + " " + WhenSafe() + ".";
}

TFolderSaveLock::TFolderSaveLock(const std::string& folder, std::chrono::steady_clock::time_point deadline)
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
    switch (Fallback.Take(lockFolder, "saving a project of the folder " + folder, deadline)) {
    case TLockFolder::lfTaken:
        return;
    case TLockFolder::lfBusy:
    case TLockFolder::lfStranded:
        throw Exception(Fallback.SaveRefusal({}));
    case TLockFolder::lfRefused:
        break;
    }
    if (!Fd.Valid())
        throw Exception(NoLockFolderText("the folder " + folder, lockFolder, errno));
}
