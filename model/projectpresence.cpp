#include "model/projectpresence.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::string LockPathFor(const std::string& projectPath) { return projectPath + ".lock"; }

// Byte 0 is the save's; byte 1 says "open in a window".
struct flock PresenceRange(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 1;
    range.l_len = 1;
    return range;
}

TProjectDiskState::TStamp StampOf(const std::string& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return {};
    return {true, static_cast<long long>(st.st_size), static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec,
            static_cast<unsigned long long>(st.st_ino)};
}

// Of the bytes; 0 for a file that cannot be read.
std::size_t DigestOf(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.bad() ? 0 : std::hash<std::string>{}(bytes);
}

} // namespace

TProjectPresence::TProjectPresence(const std::string& projectPath)
    : Fd(::open(LockPathFor(projectPath).c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666))
{
    struct flock range = PresenceRange(F_RDLCK);
    if (Fd.Valid() && ::fcntl(Fd.Get(), F_OFD_SETLK, &range) != 0)
        Fd.Reset();
}

bool TProjectPresence::OpenElsewhere(const std::string& projectPath)
{
    const TFileDescriptor fd(::open(LockPathFor(projectPath).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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
        if (now.Exists != known.Stamp.Exists || DigestOf(file) != known.Digest)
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
    Files[file] = {stamp, stamp.Exists ? DigestOf(file) : 0};
}
