#include "model/lockfolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "foundation/ststrl.h"
#include "model/savefiles.h"
#include "platform/rtl/exception.h"

namespace {

const char* const OwnerName = "owner";

// How often this process holds each lock folder.
std::map<std::string, int>& HeldHere()
{
    static std::map<std::string, int> held;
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

std::string NewToken() { return SaveFiles::RandomTag() + SaveFiles::RandomTag(); }

// "<host> <pid> <token>"
std::string ReadOwner(const std::string& folder)
{
    const TFileDescriptor fd(::open((folder + "/" + OwnerName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    char text[512] = {};
    const ssize_t n = fd.Valid() ? ::read(fd.Get(), text, sizeof text - 1) : -1;
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

struct TOwner {
    std::string Host;
    long Pid = 0;
};

TOwner ParseOwner(const std::string& text)
{
    TOwner owner;
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return owner;
    owner.Host = text.substr(0, blank);
    owner.Pid = std::atol(text.c_str() + blank + 1);
    return owner;
}

// A holder of this host whose process is gone.
bool IsStale(const std::string& ownerText)
{
    const TOwner owner = ParseOwner(ownerText);
    return owner.Pid > 0 && owner.Host == HostName() && ::kill(static_cast<pid_t>(owner.Pid), 0) != 0 &&
           errno == ESRCH;
}

void RemoveLockFolder(const std::string& folder)
{
    ::unlink((folder + "/" + OwnerName).c_str());
    ::rmdir(folder.c_str());
}

// Moves a stale lock folder out of the way, and puts back one that proved
// not to be that one (taken meanwhile by someone else).
void TakeOverStale(const std::string& path, const std::string& staleOwner)
{
    const std::string aside = path + ".stale-" + NewToken();
    if (::rename(path.c_str(), aside.c_str()) != 0)
        return;
    if (ReadOwner(aside) == staleOwner)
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
        const std::string aside = (std::filesystem::path(folder) / name).string();
        if (name.compare(0, prefix.size(), prefix) == 0 && IsStale(ReadOwner(aside)))
            RemoveLockFolder(aside);
    }
}

// Made aside with its owner inside, then renamed into place.
TLockFolder::TResult MakeLockFolder(const std::string& path, const std::string& owner, int& error)
{
    const std::string aside = path + ".new-" + NewToken();
    if (::mkdir(aside.c_str(), 0777) != 0) {
        error = errno;
        return TLockFolder::lfRefused;
    }
    const TFileDescriptor fd(
        ::open((aside + "/" + OwnerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    const bool written = fd.Valid() && ::write(fd.Get(), owner.data(), owner.size()) ==
                                           static_cast<ssize_t>(owner.size());
    error = errno;
    if (written && ::rename(aside.c_str(), path.c_str()) == 0)
        return TLockFolder::lfTaken;
    if (written)
        error = errno;
    RemoveLockFolder(aside);
    return written && (error == EEXIST || error == ENOTEMPTY) ? TLockFolder::lfBusy : TLockFolder::lfRefused;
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

TLockFolder::TResult TLockFolder::Take(const std::string& path, std::chrono::steady_clock::time_point deadline)
{
    {
        const std::lock_guard guard(HeldHereLock());
        if (auto held = HeldHere().find(path); held != HeldHere().end()) {
            ++held->second;
            Path = path;
            return lfTaken;
        }
    }
    const std::string owner = HostName() + " " + std::to_string(::getpid()) + " " + NewToken() + "\n";
    RemoveOrphansAside(path);
    for (;;) {
        int error = 0;
        const TResult made = MakeLockFolder(path, owner, error);
        if (made == lfTaken) {
            const std::lock_guard guard(HeldHereLock());
            HeldHere()[path] = 1;
            Path = path;
            return lfTaken;
        }
        if (made == lfRefused) {
            errno = error;
            return lfRefused;
        }
        const std::string holder = ReadOwner(path);
        if (!holder.empty() && IsStale(holder)) {
            TakeOverStale(path, holder);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            const TOwner shown = ParseOwner(holder);
            Holder = shown.Pid > 0 ? shown.Host + ", process " + std::to_string(shown.Pid) : "someone";
            return lfBusy;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TLockFolder::~TLockFolder()
{
    if (Path.empty())
        return;
    const std::lock_guard guard(HeldHereLock());
    const auto held = HeldHere().find(Path);
    if (held == HeldHere().end() || --held->second > 0)
        return;
    HeldHere().erase(held);
    RemoveLockFolder(Path);
}

TFolderSaveLock::TFolderSaveLock(const std::string& folder, std::chrono::steady_clock::time_point deadline)
    : Fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    const auto busy = [&folder](const std::string& who) {
        return Exception(SaveBusyText(who, "a project of the folder " + folder));
    };
    if (!Fd.Valid())
        return; // a folder that cannot be read fails the save for its own reason
    while (::flock(Fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            Fd.Close(); // a folder that takes no such lock: the lock folder
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw busy("another Korvex");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (Fd.Valid())
        return;
    switch (Fallback.Take(TLockFolder::PathIn(folder), deadline)) {
    case TLockFolder::lfTaken:
        return;
    case TLockFolder::lfBusy:
        throw busy("another Korvex (" + Fallback.GetHolder() + ")");
    case TLockFolder::lfRefused:
        break;
    }
    throw Exception(NoLockFolderText("the folder " + folder, TLockFolder::PathIn(folder), errno));
}
