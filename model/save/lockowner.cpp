#include "model/save/lockowner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "model/save/bytelocks.h"
#include "model/save/savefiles.h"

namespace LockOwners {

namespace {

constexpr std::size_t MaxOwnerSize = 4096;

// One line of a name: the owner file is read line by line.
std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void ParseOwner(TLockOwner& owner)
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
        if (ProcessMarks::ReadRecordLine(key, fields, owner))
            continue;
        if (key == "since")
            fields >> owner.Since;
        else if (key == "work")
            std::getline(fields >> std::ws, owner.Work);
        else if (key == "project")
            fields >> owner.Project;
        else if (key == "locked")
            owner.Locked = true;
    }
}

} // namespace

std::string LockHostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

std::string NewLockToken() { return SaveFiles::RandomTag() + SaveFiles::RandomTag(); }

// What the owner file of the folder held open as dirFd (or its file name
// there) says of its holder; fd, when given, keeps that file open.
TLockOwner ReadOwnerAt(int dirFd, TFileDescriptor* fd, const std::string& name)
{
    TLockOwner owner;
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

// Whether the holder lives, by what this process can tell of it: its lock
// seen; of this computer, its recorded lock free, an earlier boot, then (in
// this process-number space) its number free, a zombie's or a process's
// that started at another time.
TLockLife LifeOf(const TLockOwner& owner, const TFileDescriptor& ownerFd)
{
    if (!owner.Named())
        return TLockLife::Unknown;
    bool asked = false;
    if (ByteLocks::IsByteLockedElsewhere(ownerFd.Get(), 0, &asked))
        return TLockLife::Alive;
    if (!ProcessMarks::IsThisComputer(owner))
        return TLockLife::Unknown; // its lock may be one this computer does not see
    if (asked && owner.Locked)
        return TLockLife::Gone; // the system dropped it: the process ended
    switch (ProcessMarks::LifeOf(owner)) {
    case TProcessLife::Alive:
        return TLockLife::Alive;
    case TProcessLife::Gone:
        return TLockLife::Gone;
    case TProcessLife::Unknown:
        break;
    }
    return TLockLife::Unknown;
}

// Judges the folder held open as dirFd by its owner file.
TLockLife LifeOfFolder(int dirFd, TLockOwner& owner)
{
    TFileDescriptor ownerFd;
    owner = ReadOwnerAt(dirFd, &ownerFd);
    return LifeOf(owner, ownerFd);
}

// Whether the file name in dirFd is an owner file this protocol wrote, of
// a process proven gone.
bool IsRecordOfTheGone(int dirFd, const std::string& name)
{
    TFileDescriptor fd;
    const TLockOwner owner = ReadOwnerAt(dirFd, &fd, name);
    return owner.Named() && LifeOf(owner, fd) == TLockLife::Gone;
}

TLockOwner OwnerOf(pid_t pid)
{
    TLockOwner owner;
    static_cast<TProcessMark&>(owner) = ProcessMarks::MarkOf(pid);
    owner.Host = LockHostName();
    owner.Token = NewLockToken();
    owner.Since = std::time(nullptr);
    return owner;
}

// "<host> <pid> <token>" (all an owner file held once), then a line each:
// "started <ticks> <boot id>", "machine <machine id> <pid space>" (where
// the machine id is known), "space <device>:<inode>" (its process-number
// space's, where known), "since <seconds since 1970>", "work <what>",
// "project <device>:<inode>/<name>" (where the work is a project's: its
// folder's, and its file's name), and "locked" where the owner holds the byte-range lock on its
// file.
std::string RecordOf(const TLockOwner& owner)
{
    return owner.Host + " " + std::to_string(owner.Pid) + " " + owner.Token + "\n" +
           ProcessMarks::RecordLines(owner) + "since " +
           std::to_string(owner.Since) + "\nwork " + OneLine(owner.Work) + "\n" +
           (owner.Project.empty() ? "" : "project " + owner.Project + "\n") + (owner.Locked ? "locked\n" : "");
}

// Its folder's device and inode with its name: neither a save, which
// replaces the project file, nor a tool that replaces the lock file
// changes it.
std::string ProjectIdOf(const std::string& projectPath)
{
    const std::string folder = SaveFiles::FolderOf(projectPath);
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + SaveFiles::NameOf(projectPath);
}

} // namespace LockOwners

bool TLockOwner::Does(const std::string& verb, const std::string& projectPath) const
{
    const std::string start = verb + " ";
    if (Work.compare(0, start.size(), start) != 0)
        return false;
    const std::string project = Project.empty() ? std::string() : LockOwners::ProjectIdOf(projectPath);
    return project.empty() ? Work == start + projectPath : Project == project;
}
