#include "platform/win/fixedpath.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace {

std::string DataHome()
{
    std::string data = EnvironmentValue("XDG_DATA_HOME");
    if (!data.empty())
        return data;
    std::string home = EnvironmentValue("HOME");
    return (home.empty() ? std::string("/tmp") : home) + "/.local/share";
}

std::string HomeFolder()
{
    const std::string home = EnvironmentValue("HOME");
    return home.empty() ? std::string("/tmp") : home;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" as the desktop writes it.
std::string DocumentsFolderOfUserDirs()
{
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty())
        config = HomeFolder() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = HomeFolder() + value.substr(5);
        return value;
    }
    return {};
}

} // namespace

std::string UserProjectsFolder()
{
    std::string documents = EnvironmentValue("XDG_DOCUMENTS_DIR");
    if (documents.empty())
        documents = DocumentsFolderOfUserDirs();
    std::error_code ec;
    const bool useDocuments = !documents.empty() && documents[0] == '/' &&
                              std::filesystem::is_directory(documents, ec) &&
                              !std::filesystem::equivalent(documents, HomeFolder(), ec);
    return (useDocuments ? documents : HomeFolder()) + "/Korvex Projects";
}

namespace {

// $<variable>/korvex, else ~/<fallback>/korvex; the standard ignores a
// relative value.
std::string XdgFolder(const char* variable, const char* fallback)
{
    std::string folder = EnvironmentValue(variable);
    if (folder.empty() || folder[0] != '/')
        folder = HomeFolder() + fallback;
    return folder + "/korvex";
}

} // namespace

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string UserCacheFolder() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }

std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", "/.local/state"); }

std::string DriveDirectory(char driveLetter)
{
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(driveLetter)));
    std::string dir = letter == 'c' ? EnvironmentValue("KORVEX_DRIVE_C") : std::string();
    if (dir.empty())
        dir = DataHome() + "/korvex/" + std::string(1, letter);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string MapFixedLocation(const std::string& windowsPath)
{
    const bool hasDrive = windowsPath.size() >= 2 && std::isalpha(static_cast<unsigned char>(windowsPath[0])) &&
                          windowsPath[1] == ':';
    if (!hasDrive)
        return ForwardSlashes(windowsPath);
    std::string rest = ForwardSlashes(windowsPath.substr(2));
    if (!rest.empty() && rest[0] != '/')
        rest.insert(0, "/");
    return DriveDirectory(windowsPath[0]) + rest;
}

std::string ProgramDirectory()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    return std::filesystem::path(buf).parent_path().string();
}

std::string InstallationDirectory()
{
    const char* overridden = std::getenv("KORVEX_INSTALL_DIR");
    if (overridden && *overridden)
        return overridden;
    return std::filesystem::path(ProgramDirectory()).parent_path().string();
}

std::string ForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}
