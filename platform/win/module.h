#pragma once
// Modules loaded by name at run time (dlopen), with the Windows spelling of
// the name (see namemap.h). Failures leave GetLastError (ERROR_MOD_NOT_FOUND,
// ERROR_PROC_NOT_FOUND, ERROR_INVALID_HANDLE) and the loader's text in
// ModuleErrorText().
#include <string>
#include <utility>

#include "platform/win/win32.h"

using HMODULE = void*;
using FARPROC = void*;

// "ZIPDLL.DLL": libZIPDLL.so, then libzipdll.so, from the installation's lib
// directory, then from the loader's search path; a name with a directory is
// looked for in that directory only. Null on failure.
HMODULE LoadLibrary(const std::string& moduleName);
// The module when it is loaded already (no reference is taken), else null.
HMODULE GetModuleHandle(const std::string& moduleName);
FARPROC GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);
// The calling thread's last loader failure, naming the module.
std::string ModuleErrorText();

// A loaded module that is freed with its owner.
class TModule {
public:
    TModule() = default;
    explicit TModule(const std::string& moduleName) : Handle(LoadLibrary(moduleName)) {}
    ~TModule() { Reset(); }
    TModule(TModule&& other) noexcept : Handle(std::exchange(other.Handle, nullptr)) {}
    TModule& operator=(TModule&& other) noexcept
    {
        if (this != &other) {
            Reset();
            Handle = std::exchange(other.Handle, nullptr);
        }
        return *this;
    }
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    bool Loaded() const { return Handle != nullptr; }
    HMODULE GetHandle() const { return Handle; }
    // The entry as a function pointer of type F, or null.
    template <class F> F Proc(const char* procName) const
    {
        return reinterpret_cast<F>(GetProcAddress(Handle, procName));
    }
    HMODULE Release() { return std::exchange(Handle, nullptr); }
    void Reset()
    {
        if (Handle)
            FreeLibrary(std::exchange(Handle, nullptr));
    }

private:
    HMODULE Handle = nullptr;
};
