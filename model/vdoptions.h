#pragma once
// The program's one settings object. Made once by the program's main routine
// (after the debug log, before the embedded virtual machine), read from the
// registry then; the other parts read and change its fields in memory; the
// main routine lets it go (after the virtual machine, before the debug log's
// closing line), which writes every value back. Nothing else writes these
// values: a run that does not end normally keeps none of its changes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/win32.h"

class TStRegIni;

class VDOptions {
public:
    // Reads every value under OptionsRootKey(); a value that is missing or
    // unreadable takes its default.
    VDOptions();
    ~VDOptions();
    VDOptions(const VDOptions&) = delete;
    VDOptions& operator=(const VDOptions&) = delete;

    // Writes all eleven values, changed or not. A store that cannot be
    // written raises its error (EStRegIniError, or ERegistryError for a
    // damaged hive) and keeps what it held. A store that could not be read
    // when this object was made is not written (ERegistryError): its values
    // are unknown, not the defaults read in their place.
    void Save();
    void LoadCompilerOptions();
    void SaveCompilerOptions();
    // The installation's Java runtime folder.
    std::string GetJREPath() const;

    bool ShowLayoutManagerProperty = false;
    std::int32_t LookAndFeel = 0; // 0 default, 1 MS Windows, 2 Motif
    std::string ClassPath;
    bool UseDebugger = true;
    std::string DefaultProjectPath;
    std::string IconPath;
    std::string InstallationPath;
    bool ShowStartupScreen = true;
    bool OptimizationOn = false;
    std::string TargetDir;
    bool ShowCompilerWarnings = false;

private:
    std::unique_ptr<TStRegIni> RegIni;
    std::string Unread; // why the store could not be read, if it could not
};

// The one object; null before CreateOptions and after DestroyOptions.
VDOptions* GetOptions();
// Makes the object once; later calls do nothing.
void CreateOptions();
// Writes every value and frees the object. The object is gone also when the
// writing fails; the store's error then reaches the caller.
void DestroyOptions();

// HKEY_LOCAL_MACHINE when "SOFTWARE\Vardane\Korvex" can be opened there with
// create access (it is created then), or when that hive's folder takes a
// write but its file cannot be read; else HKEY_CURRENT_USER.
HKEY OptionsRootKey();
// The Java version the compiler targets: "1.3".
std::string GetVMTargetVersion();
