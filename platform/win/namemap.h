#pragma once
// The one place where Windows module and program names become Linux files.
#include <string>
#include <vector>

// The files a module name stands for, in the order they are tried: "X.DLL"
// (or "X" without an extension) is "libX.so" as spelled, then lower-cased;
// a name ending in ".so" is itself. A directory part ('\' or '/') is kept.
std::vector<std::string> ModuleFileNames(const std::string& moduleName);

// The installation's lib directory, searched before the loader's path.
std::string ModuleDirectory();

// The file LoadLibrary would take from its directory (the name's own, else
// ModuleDirectory()), or empty when none of the names exists there; the
// loader's search path is not looked at.
std::string FindModuleFile(const std::string& moduleName);

// A Windows path below the installation (relative paths are taken below
// InstallationDirectory()) as the Linux file: '\' becomes '/', and the Java
// runtime's "bin\java.exe" is "bin/java", its "bin\classic\jvm.dll" is
// "lib/server/libjvm.so".
std::string MapInstallationPath(const std::string& windowsPath);
