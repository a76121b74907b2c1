#include "platform/rtl/filechanges.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/rtl/tempfile.h"

namespace fs = std::filesystem;

namespace {

std::string Why(const std::string& path, int error)
{
    return path + ": " + std::generic_category().message(error);
}

// A link made under a temporary name and renamed over whatever is there.
bool PlaceLink(const std::string& text, const std::string& path)
{
    const std::string made = TTemporaryFile::NameFor(path);
    if (::symlink(text.c_str(), made.c_str()) != 0)
        return false;
    if (::rename(made.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno;
    ::unlink(made.c_str());
    errno = error;
    return false;
}

} // namespace

TFileChanges::TState TFileChanges::StateOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<mode_t>(st.st_mode & S_IFMT), st.st_dev, st.st_ino};
}

void TFileChanges::Record(const std::string& path, bool keepBytes)
{
    std::error_code error;
    fs::path name = fs::absolute(path, error).lexically_normal();
    if (error || name.empty())
        return;
    if (name.filename().empty())
        name = name.parent_path(); // a trailing separator
    std::vector<std::string> missing;
    for (fs::path up = name.parent_path(); up != up.parent_path() && !StateOf(up.string()).Exists;
         up = up.parent_path())
        missing.push_back(up.string());
    std::for_each(missing.rbegin(), missing.rend(), [this](const std::string& folder) { Add(folder, false); });
    Add(name.string(), keepBytes);
}

void TFileChanges::Add(const std::string& path, bool keepBytes)
{
    if (std::any_of(Names.begin(), Names.end(), [&](const TName& name) { return name.Path == path; }))
        return;
    TName name;
    name.Path = path;
    name.Before = StateOf(path);
    if (keepBytes && name.Before.Type == S_IFREG) {
        name.Bytes.Reset(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (name.Bytes.Valid() && (::fstat(name.Bytes.Get(), &st) != 0 || st.st_dev != name.Before.Device ||
                                   st.st_ino != name.Before.Inode))
            name.Bytes.Reset();
    }
    if (name.Before.Type == S_IFLNK) {
        std::error_code error;
        name.LinkText = fs::read_symlink(path, error).string();
    }
    Names.push_back(std::move(name));
}

void TFileChanges::Claim()
{
    for (TName& name : Names) {
        name.After = StateOf(name.Path);
        name.Claimed = true;
    }
}

std::vector<std::string> TFileChanges::TakeBack()
{
    std::vector<std::string> left;
    for (auto name = Names.rbegin(); name != Names.rend(); ++name) {
        if (!name->Claimed || name->After == name->Before || StateOf(name->Path) != name->After)
            continue;
        if (std::string why = PutBack(*name); !why.empty())
            left.push_back(why);
    }
    Names.clear();
    return left;
}

// The name holds what the step left there, and something else was there
// before.
std::string TFileChanges::PutBack(const TName& name)
{
    const std::string& path = name.Path;
    if (!name.Before.Exists) {
        if (name.After.Type != S_IFDIR)
            return ::unlink(path.c_str()) == 0 ? std::string() : Why(path, errno);
        // A folder that holds anything else by now is no longer ours alone.
        if (::rmdir(path.c_str()) == 0 || errno == ENOTEMPTY || errno == EEXIST)
            return {};
        return Why(path, errno);
    }
    if (name.Before.Type == S_IFLNK)
        return PlaceLink(name.LinkText, path) ? std::string() : Why(path, errno);
    if (name.Before.Type == S_IFREG && name.Bytes.Valid()) {
        // The bytes of the file that was there, which may have no name left.
        const std::string held = "/proc/self/fd/" + std::to_string(name.Bytes.Get());
        return PlaceCopy(held, path) ? std::string() : Why(path, errno);
    }
    return path + ": what was there before was not kept";
}
