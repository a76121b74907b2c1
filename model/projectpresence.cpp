#include "model/projectpresence.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <sstream>

#include "model/save/savejournal.h"

namespace {

// The save's lock file, read alone: a shared lock needs no more.
int OpenLockFile(const std::string& projectPath, int create)
{
    return ::open(TProjectLock::PathFor(projectPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | create,
                  0666);
}

// Byte 0 is the save's; byte 1 says "open in a window".
struct flock PresenceRange(short type) { return LockFileByte(type, 1); }

TProjectDiskState::TStamp StampOf(const std::string& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return {};
    return {true, static_cast<long long>(st.st_size), static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec,
            static_cast<unsigned long long>(st.st_ino)};
}

// Of the bytes; unknown for anything but a regular file (a pipe planted
// at the name is never waited on).
SaveFiles::TFileFingerprint ContentOf(const std::string& file) { return SaveFiles::FingerprintOf(AT_FDCWD, file, true); }

} // namespace

TProjectPresence::TProjectPresence(const std::string& projectPath)
    : Fd(OpenLockFile(projectPath, O_CREAT))
{
    struct flock range = PresenceRange(F_RDLCK);
    if (Fd.Valid() && ::fcntl(Fd.Get(), F_OFD_SETLK, &range) != 0)
        Fd.Reset();
}

bool TProjectPresence::OpenElsewhere(const std::string& projectPath)
{
    const TFileDescriptor fd(OpenLockFile(projectPath, 0));
    if (!fd.Valid())
        return false; // no lock file: nobody has made one, so nobody holds it
    struct flock range = PresenceRange(F_WRLCK);
    return ::fcntl(fd.Get(), F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void TProjectDiskState::Remember(const std::vector<std::string>& files)
{
    Files.clear();
    for (const std::string& file : files)
        Adopt(file);
}

std::vector<std::string> TProjectDiskState::Changed() const
{
    std::vector<std::string> changed;
    for (const auto& [file, known] : Files) {
        const TStamp now = StampOf(file);
        if (now == known.Stamp)
            continue;
        if (now.Exists != known.Stamp.Exists || ContentOf(file) != known.Print)
            changed.push_back(file);
    }
    return changed;
}

bool TProjectDiskState::WasOwn(const std::string& file) const
{
    const auto found = Files.find(file);
    return found != Files.end() && found->second.Stamp.Exists;
}

void TProjectDiskState::Adopt(const std::string& file)
{
    const TStamp stamp = StampOf(file);
    Files[file] = {stamp, stamp.Exists ? ContentOf(file) : SaveFiles::TFileFingerprint{}};
}

void TProjectDiskState::AdoptAll(const TProjectDiskState& seen)
{
    for (const auto& [file, known] : seen.Files)
        Files[file] = known;
}

TProjectDiskState TProjectDiskState::Seen(const std::vector<std::string>& files)
{
    TProjectDiskState seen;
    for (const std::string& file : files)
        seen.Adopt(file);
    return seen;
}

std::string TProjectDiskState::ToText() const
{
    std::ostringstream text;
    for (const auto& [file, known] : Files)
        text << known.Stamp.Exists << ' ' << known.Stamp.Size << ' ' << known.Stamp.ChangeSeconds << ' '
             << known.Stamp.ChangeNanoseconds << ' ' << known.Stamp.Inode << ' ' << known.Print.Size << ' '
             << (known.Print.Sum.empty() ? "-" : known.Print.Sum) << ' ' << file.size() << ':' << file << '\n';
    return text.str();
}

TProjectDiskState TProjectDiskState::FromText(const std::string& text)
{
    TProjectDiskState state;
    std::istringstream in(text);
    for (;;) {
        TKnown known;
        std::size_t length = 0;
        char colon = 0;
        if (!(in >> known.Stamp.Exists >> known.Stamp.Size >> known.Stamp.ChangeSeconds >>
              known.Stamp.ChangeNanoseconds >> known.Stamp.Inode >> known.Print.Size >> known.Print.Sum >> length) ||
            !in.get(colon) || colon != ':' || length > text.size())
            return state;
        std::string file(length, '\0');
        if (!in.read(file.data(), static_cast<std::streamsize>(length)) || in.get() != '\n')
            return state;
        if (known.Print.Sum == "-")
            known.Print.Sum.clear();
        state.Files[file] = known;
    }
}
