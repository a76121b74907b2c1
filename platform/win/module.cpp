#include "platform/win/module.h"

#include <cstddef>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include "platform/win/namemap.h"

namespace {

thread_local std::string LastModuleError;

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string LoaderText()
{
    const char* text = ::dlerror();
    return text ? std::string(text) : std::string("unknown loader error");
}

// The folders the loader searches for the program's own libraries (its run
// path included). A bare name given to dlopen is searched for the caller,
// which a preloaded runtime that wraps dlopen changes: the program's folders
// are tried by full path first.
const std::vector<std::string>& ProgramSearchPath()
{
    static const std::vector<std::string> folders = [] {
        std::vector<std::string> found;
        void* self = ::dlopen(nullptr, RTLD_NOW);
        Dl_serinfo size{};
        if (!self || ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0)
            return found;
        std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
        auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
        *info = size;
        if (::dlinfo(self, RTLD_DI_SERINFO, info) != 0)
            return found;
        for (unsigned i = 0; i < info->dls_cnt; ++i)
            if (info->dls_serpath[i].dls_name && *info->dls_serpath[i].dls_name)
                found.emplace_back(info->dls_serpath[i].dls_name);
        return found;
    }();
    return folders;
}

// The paths to try: those with a directory as they are; bare names first in
// the installation's lib directory, then in the folders of the loader's
// search path, then through the loader itself.
std::vector<std::string> Attempts(const std::string& moduleName)
{
    const auto names = ModuleFileNames(moduleName);
    std::vector<std::string> attempts;
    for (const auto& name : names)
        attempts.push_back(name.find('/') == std::string::npos ? ModuleDirectory() + "/" + name : name);
    for (const auto& folder : ProgramSearchPath())
        for (const auto& name : names)
            if (name.find('/') == std::string::npos)
                attempts.push_back(folder + "/" + name);
    for (const auto& name : names)
        if (name.find('/') == std::string::npos)
            attempts.push_back(name);
    return attempts;
}

HMODULE Fail(DWORD code, std::string text)
{
    SetLastError(code);
    LastModuleError = std::move(text);
    return nullptr;
}

} // namespace

HMODULE LoadLibrary(const std::string& moduleName)
{
    // A file that is there but refuses to load says more than a search miss.
    std::string fileReason, searchReason;
    for (const auto& attempt : Attempts(moduleName)) {
        const bool isPath = attempt.find('/') != std::string::npos;
        if (isPath && !Exists(attempt))
            continue;
        if (HMODULE module = ::dlopen(attempt.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
        if (!isPath)
            searchReason = LoaderText();
        else if (fileReason.empty())
            fileReason = LoaderText();
    }
    const std::string reason = !fileReason.empty() ? fileReason : !searchReason.empty() ? searchReason : "no such file";
    return Fail(ERROR_MOD_NOT_FOUND, moduleName + ": " + reason);
}

HMODULE GetModuleHandle(const std::string& moduleName)
{
    for (const auto& attempt : Attempts(moduleName)) {
        HMODULE module = ::dlopen(attempt.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            continue;
        ::dlclose(module); // dlopen took a reference; the module stays loaded
        return module;
    }
    ::dlerror();
    return Fail(ERROR_MOD_NOT_FOUND, moduleName + ": not loaded");
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
    if (!module)
        return Fail(ERROR_INVALID_HANDLE, "no module");
    ::dlerror();
    if (void* entry = ::dlsym(module, procName))
        return entry;
    return Fail(ERROR_PROC_NOT_FOUND, std::string(procName ? procName : "") + ": " + LoaderText());
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module || ::dlclose(module) != 0) {
        Fail(ERROR_INVALID_HANDLE, module ? LoaderText() : "no module");
        return 0;
    }
    return 1;
}

std::string ModuleErrorText() { return LastModuleError; }
