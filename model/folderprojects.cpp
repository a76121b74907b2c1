#include "model/folderprojects.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "foundation/ststrl.h"
#include "platform/rtl/filedescriptor.h"

namespace {

// Larger than any project file a save writes.
constexpr off_t MaxListedProjectFile = off_t{16} << 20;

bool HasProjectExtension(const std::string& name)
{
    return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".mpj") == 0;
}

std::vector<std::string> ProjectFileNamesIn(int folderFd)
{
    std::vector<std::string> names;
    const int fd = ::dup(folderFd);
    DIR* d = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!d) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(d, ::closedir);
    while (const dirent* entry = ::readdir(d))
        if (HasProjectExtension(entry->d_name))
            names.emplace_back(entry->d_name);
    return names;
}

// The bytes of a plain file, never waiting on a pipe at the name; empty
// for anything else. Its identity, to tell another name of the own file.
struct TListedFile {
    std::string Bytes;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Plain = false;
};

TListedFile ReadListed(int folderFd, const std::string& name)
{
    TListedFile file;
    const TFileDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return file;
    file.Device = st.st_dev;
    file.Inode = st.st_ino;
    file.Plain = true;
    if (st.st_size > MaxListedProjectFile)
        return file;
    file.Bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < file.Bytes.size()) {
        const ssize_t n = ::read(fd.Get(), file.Bytes.data() + got, file.Bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    file.Bytes.resize(got);
    return file;
}

void Claim(TFolderClaims& claims, const std::string& file, const std::string& by)
{
    claims.emplace(file, by); // the first lister found keeps it
}

} // namespace

TFolderClaims OtherProjectsClaims(const std::string& folder, const std::string& ownProjectFile,
                                  const TProjectNamesReader& namesOf)
{
    TFolderClaims claims;
    const TFileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid())
        return claims;
    const std::string ownName = ownProjectFile.substr(ownProjectFile.find_last_of('/') + 1);
    struct stat own {};
    const bool ownExists = !ownProjectFile.empty() && ::stat(ownProjectFile.c_str(), &own) == 0;
    for (const std::string& name : ProjectFileNamesIn(dir.Get())) {
        if (name == ownName)
            continue;
        const TListedFile file = ReadListed(dir.Get(), name);
        if (file.Plain && ownExists && file.Device == own.st_dev && file.Inode == own.st_ino)
            continue;
        Claim(claims, name, name);
        const TProjectNames names = namesOf(file.Bytes);
        for (const std::string& unit : names.Units)
            for (const char* extension : {".kxc", ".kxm", ".ilc", ".java"})
                Claim(claims, unit + extension, name);
        if (!names.Title.empty())
            Claim(claims, ForceExtensionL(names.Title, "res"), name); // as the save names it
    }
    return claims;
}
