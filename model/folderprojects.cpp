#include "model/folderprojects.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "foundation/fileutilpaths.h"
#include "foundation/ststrl.h"
#include "platform/rtl/filedescriptor.h"

namespace {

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
        if (ownExists && IsSameFile(dir.Get(), name, own))
            continue;
        Claim(claims, name, name);
        const TProjectNames names = namesOf(ReadPlain(dir.Get(), name, true));
        for (const std::string& unit : names.Units)
            for (const char* extension : UnitFileExtensions)
                Claim(claims, unit + extension, name);
        if (!names.Title.empty())
            Claim(claims, ForceExtensionL(names.Title, "res"), name); // as the save names it
    }
    return claims;
}
