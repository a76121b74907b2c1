#pragma once
// What the benches that time registry-backed windows share.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/classregistry.h"
#include "model/mainaccessors.h"

using TClock = std::chrono::steady_clock;

inline double MsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

// The main window's registry, for code that asks the main window for it.
class TBenchProvider : public TMainWindowProvider {
public:
    TClassRegistry* GetClassRegistry() override { return Registry; }
    TClassLookup* GetClassLookup() override { return Registry; }
    TClassRegistry* Registry = nullptr;
};

// A fresh scratch folder that stands for the registry stores, drive C and the
// installation, so a bench never touches the user's own; call before the
// QApplication is made.
inline std::filesystem::path MakeBenchScratch(const std::string& name)
{
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(scratch);
    for (const char* dir : {"registry", "hklm", "drive-c", "install/bin", "classes"})
        std::filesystem::create_directories(scratch / dir);
    ::setenv("KORVEX_REGISTRY_DIR", (scratch / "registry").c_str(), 1);
    ::setenv("KORVEX_REGISTRY_DIR_HKLM", (scratch / "hklm").c_str(), 1);
    ::setenv("KORVEX_DRIVE_C", (scratch / "drive-c").c_str(), 1);
    ::setenv("KORVEX_INSTALL_DIR", (scratch / "install").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return scratch;
}
