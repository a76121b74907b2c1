#pragma once
// What a record of a process holds so that another process can tell later
// whether that process still lives, and the judgement itself, for every
// record that is kept while its maker works (the save's lock and open's
// marks, the settings store's writers).
//
// A process is of this computer only by proof: its machine id this
// computer's, or (where either has none) its boot this computer's running
// one; a host name proves nothing. One of this computer is gone when it ran
// in an earlier boot, or (in this process-number space) when its number is
// free, a zombie's, or a process's that started at another time. A
// process-number space is one only where both record it and /proc shows
// this one's numbers: containers on one kernel share its boot, and a number
// of another space, or of one that cannot be told, may name a live process
// here or none. Every other process cannot be proven gone.
#include <istream>
#include <optional>
#include <string>
#include <sys/types.h>

struct TProcessMark {
    long Pid = 0;
    unsigned long long Started = 0; // the process's start, in clock ticks since boot
    std::string Boot;
    std::string Machine; // its computer's machine id; empty where it had none
    std::string PidSpace; // its process-number space as "pid:[<inode>]"; beside a machine id only
    std::string Space; // its process-number space as "<device>:<inode>"; empty where unproven
};

enum class TProcessLife { Alive, Gone, Unknown };

namespace ProcessMarks {

// This computer's machine id as marks are made and judged (SetMarkMachineId).
const std::string& MachineId();
const std::string& BootId();
// This process's process-number space ("<device>:<inode>"); empty where
// /proc cannot prove that the numbers it shows are of this space.
const std::string& OwnPidSpace();

// What a record would hold of process pid of this computer, as far as it
// can be seen from here.
TProcessMark MarkOf(pid_t pid);

enum class TPidSpaceMatch { Same, Other, Unknown };
// Whether mark's process number is one of this process's space.
TPidSpaceMatch PidSpaceOf(const TProcessMark& mark);
// Only by proof: the machine ids where both are known, else the running
// boot (a boot id is this kernel's alone).
bool IsThisComputer(const TProcessMark& mark);
// Gone or alive by what this process can tell of it (not by any lock):
// of this computer, an earlier boot, then (in this process-number space)
// its number free, a zombie's, or a process's that started at another time.
TProcessLife LifeOf(const TProcessMark& mark);

// The lines that record mark (but its number): "started <ticks> <boot id>",
// "machine <machine id> <pid space>" where the machine id is known, and
// "space <device>:<inode>" where the space is.
std::string RecordLines(const TProcessMark& mark);
// Takes a line of RecordLines whose first word is key (the rest in fields);
// false when key is none of them.
bool ReadRecordLine(const std::string& key, std::istream& fields, TProcessMark& mark);

// A record of its own: "<word> <pid>", then RecordLines.
std::string RecordOf(const TProcessMark& mark, const std::string& word);
// The mark such a record of word holds; none where text is no such record.
std::optional<TProcessMark> ReadRecord(const std::string& text, const std::string& word);

} // namespace ProcessMarks

// The machine id marks are made and judged with (this computer's, from
// /etc/machine-id, by default); a test stands for a computer that has none
// with an empty one, and gives back the default with none. Gives the one
// given before.
std::optional<std::string> SetMarkMachineId(std::optional<std::string> id);
