#pragma once
// What a window knows of its project's files on disk.
//
// TProjectPresence: while a window has a project open it holds a shared
// open-file-description read lock on byte 1 of "<project file>.lock" (the
// save lock keeps to byte 0), which the system drops when the process dies;
// another window asks whether anyone holds it before taking its own.
//
// TProjectDiskState: the project's own files as this window last loaded or
// saved them (there or not, size, change time, inode, and a digest of the
// bytes, since another save rewrites every file whether it changed it or
// not). A save compares: a file whose bytes differ, or that came or went,
// was changed by someone else meanwhile. A file the user answered Yes to,
// or that a unit added from its own file brought along, is adopted as it
// was then.
#include <map>
#include <string>
#include <vector>

#include "model/save/savejournal.h"
#include "platform/rtl/filedescriptor.h"

class TProjectPresence {
public:
    // Holds nothing when the lock file cannot be made (a folder that takes
    // no file): the project still opens.
    explicit TProjectPresence(const std::string& projectPath);
    TProjectPresence(const TProjectPresence&) = delete;
    TProjectPresence& operator=(const TProjectPresence&) = delete;

    // Whether another window (of this or another process) holds the project open.
    static bool OpenElsewhere(const std::string& projectPath);

private:
    TFileDescriptor Fd;
};

class TProjectDiskState {
public:
    void Remember(const std::vector<std::string>& files);
    // The remembered files that are not as they were, each once.
    std::vector<std::string> Changed() const;
    // Whether the file was there, as the project's, when last remembered.
    bool WasOwn(const std::string& file) const;
    // The file, as it is now, counts as the project's.
    void Adopt(const std::string& file);
    // The files as another state saw them count as the project's.
    void AdoptAll(const TProjectDiskState& seen);
    // The files as they are now.
    static TProjectDiskState Seen(const std::vector<std::string>& files);
    // The state as a line per file, and back: kept with a copy of the
    // project, so that a save of the copy asks about what changed since.
    // Text that is not such a state gives what it holds up to the fault.
    std::string ToText() const;
    static TProjectDiskState FromText(const std::string& text);

    struct TStamp {
        bool Exists = false;
        long long Size = 0;
        long long ChangeSeconds = 0;
        long ChangeNanoseconds = 0;
        unsigned long long Inode = 0;
        bool operator==(const TStamp&) const = default;
    };

private:
    struct TKnown {
        TStamp Stamp;
        SaveFiles::TFileFingerprint Print;
    };
    std::map<std::string, TKnown> Files;
};
