#include "platform/rtl/findfile.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/datetime.h"

namespace {

std::string Slashes(std::string s)
{
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

int AttrOf(const std::string& name, const struct stat& st, bool isLink)
{
    int attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    if ((st.st_mode & S_IWUSR) == 0)
        attr |= faReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attr |= faHidden;
    if (isLink)
        attr |= faSymLink;
    return attr;
}

std::int32_t PackedTime(time_t t)
{
    tm local{};
    localtime_r(&t, &local);
    TDateTime dt = 0;
    TDateTime tod = 0;
    if (!TryEncodeDate(static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint16_t>(local.tm_mon + 1),
                       static_cast<std::uint16_t>(local.tm_mday), dt) ||
        !TryEncodeTime(static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
                       static_cast<std::uint16_t>(std::min(local.tm_sec, 59)), 0, tod))
        return 0;
    return DateTimeToFileDate(dt + tod);
}

} // namespace

int FindNext(TSearchRec& f)
{
    DIR* dir = static_cast<DIR*>(f.FindHandle.get());
    if (!dir)
        return EBADF;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (fnmatch(f.Pattern.c_str(), name.c_str(), 0) != 0)
            continue;
        const std::string full = f.Directory + "/" + name;
        struct stat st {};
        struct stat lst {};
        if (lstat(full.c_str(), &lst) != 0)
            continue;
        const bool isLink = S_ISLNK(lst.st_mode);
        if (!isLink)
            st = lst;
        else if (stat(full.c_str(), &st) != 0)
            st = lst; // a dangling link is listed as itself
        const int attr = AttrOf(name, st, isLink);
        if ((attr & f.ExcludeAttr) != 0)
            continue;
        f.Name = name;
        f.Attr = attr;
        f.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
        f.Time = PackedTime(st.st_mtime);
        return 0;
    }
    return ENOENT;
}

int FindFirst(const std::string& path, int attr, TSearchRec& f)
{
    FindClose(f);
    const std::string p = Slashes(path);
    const size_t slash = p.rfind('/');
    f.Directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    if (f.Directory == "/")
        f.Directory.clear(); // entries become "/name"
    f.Pattern = slash == std::string::npos ? p : p.substr(slash + 1);
    if (f.Pattern == "*.*")
        f.Pattern = "*";
    f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    DIR* dir = opendir(f.Directory.empty() ? "/" : f.Directory.c_str());
    if (!dir)
        return errno ? errno : ENOENT;
    f.FindHandle = std::shared_ptr<void>(dir, [](void* d) { closedir(static_cast<DIR*>(d)); });
    const int result = FindNext(f);
    if (result != 0)
        FindClose(f);
    return result;
}

void FindClose(TSearchRec& f) { f.FindHandle.reset(); }

int FileGetAttr(const std::string& fileName)
{
    const std::string p = Slashes(fileName);
    struct stat lst {};
    if (lstat(p.c_str(), &lst) != 0)
        return -1;
    struct stat st = lst;
    const bool isLink = S_ISLNK(lst.st_mode);
    if (isLink && stat(p.c_str(), &st) != 0)
        st = lst;
    const size_t slash = p.find_last_of('/');
    return AttrOf(slash == std::string::npos ? p : p.substr(slash + 1), st, isLink);
}
