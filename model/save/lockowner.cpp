#include "model/save/lockowner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "model/save/bytelocks.h"
#include "model/save/savefiles.h"

namespace LockOwners {

namespace {

constexpr std::size_t MaxOwnerSize = 4096;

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

// Whether /proc shows this process's own process-number space: one
// mounted for another space (a container's, or its host's) names other
// processes by these numbers. Its NSpid line lists a number per space from
// the mount's down to the process's own.
bool ProcIsOfOwnPidSpace()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key != "NSpid:")
            continue;
        std::vector<long> pids;
        for (long pid = 0; fields >> pid;)
            pids.push_back(pid);
        return pids.size() == 1 && pids.front() == ::getpid();
    }
    return false;
}

// This process's process-number space as "pid:[4026531836]" (the older
// owner files' form) and as "<device>:<inode>" of its namespace file;
// both empty where /proc cannot prove that its numbers are this space's.
struct TPidSpace {
    std::string Link;
    std::string Id;
};

TPidSpace OwnPidSpaceFound()
{
    if (!ProcIsOfOwnPidSpace())
        return {};
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    struct stat st {};
    if (n <= 0 || ::stat("/proc/self/ns/pid", &st) != 0)
        return {};
    return {std::string(link, static_cast<std::size_t>(n)),
            std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)};
}

const TPidSpace& OwnSpace()
{
    static const TPidSpace space = OwnPidSpaceFound();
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
        if (key == "started")
            fields >> owner.Started >> owner.Boot;
        else if (key == "machine")
            fields >> owner.Machine >> owner.PidSpace;
        else if (key == "space")
            fields >> owner.Space;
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

} // namespace

const std::string& LockMachineId() { return MachineIdGiven() ? *MachineIdGiven() : SystemMachineId(); }

const std::string& OwnPidSpace() { return OwnSpace().Id; }

// Proven one only where this process's numbers can be looked up here and
// the owner recorded the same space; an owner file of the earlier form
// records its space only beside a machine id, and proves it only beside
// this computer's.
TPidSpaceMatch PidSpaceOf(const TLockOwner& owner)
{
    const TPidSpace& own = OwnSpace();
    const bool otherLink = !owner.PidSpace.empty() && !own.Link.empty() && owner.PidSpace != own.Link;
    if (otherLink || (!owner.Space.empty() && !own.Id.empty() && owner.Space != own.Id))
        return TPidSpaceMatch::Other;
    if (own.Id.empty())
        return TPidSpaceMatch::Unknown;
    if (!owner.Space.empty())
        return TPidSpaceMatch::Same;
    const bool sameMachine = !owner.Machine.empty() && owner.Machine == LockMachineId();
    return sameMachine && owner.PidSpace == own.Link ? TPidSpaceMatch::Same : TPidSpaceMatch::Unknown;
}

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

// Only by proof: the machine ids where both are known, else the running
// boot (a boot id is this kernel's alone); a host name is anyone's.
bool IsThisComputer(const TLockOwner& owner)
{
    if (!owner.Machine.empty() && !LockMachineId().empty())
        return owner.Machine == LockMachineId();
    return !owner.Boot.empty() && owner.Boot == LockBootId();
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
    if (!IsThisComputer(owner))
        return TLockLife::Unknown; // its lock may be one this computer does not see
    if (asked && owner.Locked)
        return TLockLife::Gone; // the system dropped it: the process ended
    if (!owner.Boot.empty() && owner.Boot != LockBootId())
        return TLockLife::Gone;
    if (PidSpaceOf(owner) != TPidSpaceMatch::Same)
        return TLockLife::Unknown; // its number may name another process here
    const TLockProcess process = LockProcessNamed(static_cast<pid_t>(owner.Pid));
    if (process.Ended)
        return TLockLife::Gone;
    if (owner.Started == 0 || process.Started == 0)
        return TLockLife::Unknown; // a number that may have been used again
    return process.Started == owner.Started ? TLockLife::Alive : TLockLife::Gone;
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
    owner.Host = LockHostName();
    owner.Pid = pid;
    owner.Token = NewLockToken();
    owner.Started = LockProcessNamed(pid).Started;
    owner.Boot = LockBootId();
    owner.Machine = LockMachineId();
    // The number is given in this process's space.
    owner.PidSpace = OwnSpace().Link;
    owner.Space = OwnSpace().Id;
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
    return owner.Host + " " + std::to_string(owner.Pid) + " " + owner.Token + "\nstarted " +
           std::to_string(owner.Started) + " " + owner.Boot + "\n" +
           (owner.Machine.empty() ? "" : "machine " + owner.Machine + " " + owner.PidSpace + "\n") +
           (owner.Space.empty() ? "" : "space " + owner.Space + "\n") + "since " +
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

std::optional<std::string> SetLockMachineId(std::optional<std::string> id)
{
    std::optional<std::string> before = std::move(LockOwners::MachineIdGiven());
    LockOwners::MachineIdGiven() = std::move(id);
    return before;
}

