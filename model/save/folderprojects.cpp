#include "model/save/folderprojects.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <unistd.h>
#include <vector>

#include "foundation/fileutilpaths.h"
#include "foundation/ststrl.h"
#include "platform/rtl/filedescriptor.h"

namespace {

// The project file's fixed header, and the used-form words after its unit list.
constexpr std::size_t ProjectHeaderBytes = 509;
constexpr std::size_t UnitListWordsBytes = 32;
// No string of a project file is longer than a project file gets.
constexpr std::int32_t MaxStringBytes = 16 << 20;

std::int32_t LittleInt32(const std::string& word)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(word[static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

bool HasProjectExtension(const std::string& name)
{
    return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".mpj") == 0;
}

std::vector<std::string> ProjectFileNamesIn(int folderFd)
{
    std::vector<std::string> names;
    FileUtil::ListDirectoryAt(folderFd, names);
    std::erase_if(names, [](const std::string& name) { return !HasProjectExtension(name); });
    return names;
}

// Another name of the same file, as a link in the folder gives it.
bool IsSameFile(int folderFd, const std::string& name, const struct stat& own)
{
    struct stat st {};
    return ::fstatat(folderFd, name.c_str(), &st, 0) == 0 && st.st_dev == own.st_dev && st.st_ino == own.st_ino;
}

void Claim(TFolderClaims& claims, const std::string& file, const std::string& by)
{
    claims.emplace(file, by); // the first lister found keeps it
}

// Reads at a position, all or nothing.
bool ReadAt(int fd, off_t at, std::size_t size, std::string& into)
{
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    into += bytes;
    return true;
}

// A stream string at the position: its length word, then (kept) its bytes;
// the position passes it. A length no name can have is no project file.
bool ReadStringAt(int fd, off_t& at, std::string& into, bool keep)
{
    std::string word;
    if (!ReadAt(fd, at, 4, word))
        return false;
    const std::int32_t length = LittleInt32(word);
    at += 4;
    if (length < 0 || length > MaxStringBytes)
        return false;
    if (!keep) {
        into += std::string("\1\0\0\0\0", 5); // an empty string in its place
        at += length;
        return true;
    }
    into += word;
    const bool read = ReadAt(fd, at, static_cast<std::size_t>(length), into);
    at += length;
    return read;
}

// The project file's bytes as far as its unit list, its extra text left
// empty and its last words zero: what its names read from, without reading
// a large file whole. Empty for anything but a regular file.
std::string UnitListImage(int folderFd, const std::string& name)
{
    const TFileDescriptor fd(::openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::string image;
    off_t at = ProjectHeaderBytes;
    if (!ReadAt(fd.Get(), 0, ProjectHeaderBytes, image))
        return image;
    std::string count;
    if (!ReadStringAt(fd.Get(), at, image, true) || !ReadStringAt(fd.Get(), at, image, false) ||
        !ReadStringAt(fd.Get(), at, image, true) || !ReadAt(fd.Get(), at, 4, count))
        return image;
    image += count;
    at += 4;
    const std::int32_t units = LittleInt32(count);
    for (std::int32_t i = 0; i < units; ++i)
        if (!ReadStringAt(fd.Get(), at, image, true))
            return image;
    return image + std::string(UnitListWordsBytes, '\0');
}

} // namespace

TProjectNames ProjectNamesAt(const std::string& projectFile, const TProjectNamesReader& namesOf)
{
    return namesOf(UnitListImage(AT_FDCWD, projectFile));
}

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
        if (ownExists && IsSameFile(dir.Get(), name, own))
            continue;
        Claim(claims, name, name);
        const TProjectNames names = namesOf(UnitListImage(dir.Get(), name));
        for (const std::string& unit : names.Units)
            for (const char* extension : UnitFileExtensions)
                Claim(claims, unit + extension, name);
        if (!names.Title.empty())
            Claim(claims, ForceExtensionL(names.Title, "res"), name); // as the save names it
    }
    return claims;
}
