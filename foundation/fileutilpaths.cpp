#include "foundation/fileutilpaths.h"

#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"

namespace FileUtil {

bool IsSep(char c) { return c == '/' || c == '\\'; }

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

bool IsDriveText(const std::string& s) { return s.size() == 2 && IsLetter(s[0]) && s[1] == ':'; }

bool IsDriveRoot(const std::string& s) { return s.size() == 3 && IsDriveText(s.substr(0, 2)) && IsSep(s[2]); }

std::string Slashes(std::string s)
{
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

std::string LastComponent(const std::string& path)
{
    const std::size_t sep = path.rfind('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string DirPart(const std::string& path)
{
    const std::size_t sep = path.rfind('/');
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string ParentDir(const std::string& path)
{
    const std::string dir = DirPart(path);
    return dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
}

std::string ExpandPath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(Slashes(path), ec);
    if (ec)
        return Slashes(path);
    std::string result = full.lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool MatchesMask(const std::string& name, const std::string& mask)
{
    if (mask == "*.*")
        return true;
    // Greedy match with one backtrack point: the last '*' seen.
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

namespace {

bool ReadEntries(DIR* listing, std::vector<std::string>& names)
{
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry)
            return errno == 0;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
}

} // namespace

bool ListDirectory(const std::string& dir, std::vector<std::string>& names)
{
    names.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    return listing && ReadEntries(listing.get(), names);
}

bool ListDirectoryAt(int dirFd, std::vector<std::string>& names)
{
    names.clear();
    // The listing closes a copy of the descriptor, never the caller's.
    const int copy = ::dup(dirFd);
    DIR* opened = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!opened) {
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opened, ::closedir);
    // The copy shares the caller's place in the folder: read from its start.
    ::rewinddir(opened);
    return ReadEntries(opened, names);
}

int RenameNoReplace(const std::string& source, const std::string& target)
{
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without the flag: a new name for a file cannot replace
    // anything; a directory has no second name, so check first.
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(source.c_str(), target.c_str()) != 0)
            return errno;
        return ::unlink(source.c_str()) == 0 ? 0 : errno;
    }
    if (::lstat(target.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
}

namespace {

// A string value of a desktop entry (UTF-8, with its escapes).
std::string EntryString(const std::string& latin1)
{
    std::string out;
    for (const char c : Latin1ToUtf8(latin1)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// One quoted argument of the Exec key, before the string escapes.
std::string ExecArgument(const std::string& latin1)
{
    std::string out = "\"";
    for (const char c : latin1) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

bool IsProgram(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string DesktopEntryText(const std::string& target, const std::string& displayName)
{
    std::string text = "[Desktop Entry]\n";
    if (IsProgram(target)) {
        text += "Type=Application\n";
        text += "Name=" + EntryString(displayName) + "\n";
        text += "Exec=" + EntryString(ExecArgument(target)) + "\n";
        text += "Terminal=false\n";
    } else {
        const QString url = QUrl::fromLocalFile(ToQString(target)).toString(QUrl::FullyEncoded);
        text += "Type=Link\n";
        text += "Name=" + EntryString(displayName) + "\n";
        text += "URL=" + url.toStdString() + "\n";
    }
    text += "Icon=" + EntryString(target) + "\n";
    return text;
}

} // namespace FileUtil
