#include "platform/win/namemap.h"

#include <sys/stat.h>

#include "platform/rtl/sysutils.h"
#include "platform/win/fixedpath.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SplitDirectory(const std::string& path, std::string& dir, std::string& base)
{
    const std::size_t slash = path.rfind('/');
    dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    base = slash == std::string::npos ? path : path.substr(slash + 1);
}

struct TRuntimeName {
    const char* Windows; // lower case, '/' separated
    const char* Linux;
};

const TRuntimeName RuntimeNames[] = {
    {"bin/java.exe", "bin/java"},
    {"bin/classic/jvm.dll", "lib/server/libjvm.so"},
};

} // namespace

std::vector<std::string> ModuleFileNames(const std::string& moduleName)
{
    std::string dir, base;
    SplitDirectory(ForwardSlashes(moduleName), dir, base);
    const std::string lower = LowerCase(base);
    if (EndsWith(lower, ".so") || lower.find(".so.") != std::string::npos)
        return {dir + base};
    std::string stem = base;
    if (EndsWith(lower, ".dll"))
        stem.resize(stem.size() - 4);
    else if (base.find('.') != std::string::npos)
        return {dir + base};
    std::vector<std::string> names{dir + "lib" + stem + ".so"};
    const std::string lowered = dir + "lib" + LowerCase(stem) + ".so";
    if (lowered != names.front())
        names.push_back(lowered);
    return names;
}

std::string ModuleDirectory() { return InstallationDirectory() + "/lib"; }

std::string FindModuleFile(const std::string& moduleName)
{
    for (const auto& name : ModuleFileNames(moduleName)) {
        const std::string path = name.find('/') == std::string::npos ? ModuleDirectory() + "/" + name : name;
        if (IsFile(path))
            return path;
    }
    return {};
}

std::string MapInstallationPath(const std::string& windowsPath)
{
    std::string path = ForwardSlashes(windowsPath);
    const std::string lower = LowerCase(path);
    for (const auto& n : RuntimeNames) {
        const std::string windows = n.Windows;
        if (lower == windows || EndsWith(lower, "/" + windows)) {
            path = path.substr(0, path.size() - windows.size()) + n.Linux;
            break;
        }
    }
    if (path.empty() || path[0] != '/')
        path = InstallationDirectory() + "/" + path;
    return path;
}
