#include "platform/win/processmark.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace ProcessMarks {

namespace {

std::string FirstWordOf(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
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
// records' form) and as "<device>:<inode>" of its namespace file; both
// empty where /proc cannot prove that its numbers are this space's.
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
struct TProcessSeen {
    bool Ended = false; // no process has the number, or it is a zombie
    unsigned long long Started = 0; // in clock ticks since boot; 0 when unknown
};

TProcessSeen ProcessNamed(pid_t pid)
{
    TProcessSeen process;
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

} // namespace

const std::string& MachineId() { return MachineIdGiven() ? *MachineIdGiven() : SystemMachineId(); }

const std::string& BootId()
{
    static const std::string boot = FirstWordOf("/proc/sys/kernel/random/boot_id");
    return boot;
}

const std::string& OwnPidSpace() { return OwnSpace().Id; }

TProcessMark MarkOf(pid_t pid)
{
    TProcessMark mark;
    mark.Pid = pid;
    mark.Started = ProcessNamed(pid).Started;
    mark.Boot = BootId();
    mark.Machine = MachineId();
    // The number is given in this process's space.
    mark.PidSpace = OwnSpace().Link;
    mark.Space = OwnSpace().Id;
    return mark;
}

// Proven one only where this process's numbers can be looked up here and
// the mark recorded the same space; a record of the earlier form records
// its space only beside a machine id, and proves it only beside this
// computer's.
TPidSpaceMatch PidSpaceOf(const TProcessMark& mark)
{
    const TPidSpace& own = OwnSpace();
    const bool otherLink = !mark.PidSpace.empty() && !own.Link.empty() && mark.PidSpace != own.Link;
    if (otherLink || (!mark.Space.empty() && !own.Id.empty() && mark.Space != own.Id))
        return TPidSpaceMatch::Other;
    if (own.Id.empty())
        return TPidSpaceMatch::Unknown;
    if (!mark.Space.empty())
        return TPidSpaceMatch::Same;
    const bool sameMachine = !mark.Machine.empty() && mark.Machine == MachineId();
    return sameMachine && mark.PidSpace == own.Link ? TPidSpaceMatch::Same : TPidSpaceMatch::Unknown;
}

bool IsThisComputer(const TProcessMark& mark)
{
    if (!mark.Machine.empty() && !MachineId().empty())
        return mark.Machine == MachineId();
    return !mark.Boot.empty() && mark.Boot == BootId();
}

TProcessLife LifeOf(const TProcessMark& mark)
{
    if (mark.Pid <= 0 || !IsThisComputer(mark))
        return TProcessLife::Unknown;
    if (!mark.Boot.empty() && mark.Boot != BootId())
        return TProcessLife::Gone;
    if (PidSpaceOf(mark) != TPidSpaceMatch::Same)
        return TProcessLife::Unknown; // its number may name another process here, or none
    const TProcessSeen process = ProcessNamed(static_cast<pid_t>(mark.Pid));
    if (process.Ended)
        return TProcessLife::Gone;
    if (mark.Started == 0 || process.Started == 0)
        return TProcessLife::Unknown; // a number that may have been used again
    return process.Started == mark.Started ? TProcessLife::Alive : TProcessLife::Gone;
}

std::string RecordLines(const TProcessMark& mark)
{
    return "started " + std::to_string(mark.Started) + " " + mark.Boot + "\n" +
           (mark.Machine.empty() ? "" : "machine " + mark.Machine + " " + mark.PidSpace + "\n") +
           (mark.Space.empty() ? "" : "space " + mark.Space + "\n");
}

bool ReadRecordLine(const std::string& key, std::istream& fields, TProcessMark& mark)
{
    if (key == "started")
        fields >> mark.Started >> mark.Boot;
    else if (key == "machine")
        fields >> mark.Machine >> mark.PidSpace;
    else if (key == "space")
        fields >> mark.Space;
    else
        return false;
    return true;
}

std::string RecordOf(const TProcessMark& mark, const std::string& word)
{
    return word + " " + std::to_string(mark.Pid) + "\n" + RecordLines(mark);
}

std::optional<TProcessMark> ReadRecord(const std::string& text, const std::string& word)
{
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    std::string key;
    TProcessMark mark;
    if (!(first >> key >> mark.Pid) || key != word)
        return std::nullopt;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        fields >> key;
        ReadRecordLine(key, fields, mark);
    }
    return mark;
}

} // namespace ProcessMarks

std::optional<std::string> SetMarkMachineId(std::optional<std::string> id)
{
    std::optional<std::string> before = std::move(ProcessMarks::MachineIdGiven());
    ProcessMarks::MachineIdGiven() = std::move(id);
    return before;
}
