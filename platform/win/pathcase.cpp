#include "platform/win/pathcase.h"

#include <filesystem>
#include <system_error>

#include "platform/rtl/sysutils.h"

namespace {

std::string EntryIgnoringCase(const std::filesystem::path& dir, const std::string& name)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (AnsiSameText(entry, name))
            return entry;
    }
    return name;
}

} // namespace

std::string FindPathIgnoringCase(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec))
        return path;
    std::filesystem::path done;
    for (const auto& part : std::filesystem::path(path)) {
        const std::string name = part.string();
        if (name == "/" || name.empty() || name == "." || name == ".." || std::filesystem::exists(done / name, ec))
            done /= name;
        else
            done /= EntryIgnoringCase(done, name);
    }
    return done.string();
}
