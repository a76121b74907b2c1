#pragma once
// The Blackbox Manager's work on the class registry: registering chosen
// class files (Add) and importing component packages (ImportPackage is the
// registry's). The dialog itself comes with the IDE's dialogs.
#include <functional>
#include <string>
#include <vector>

class TClassRegistry;

// The caption of a package import's error box and the reason shown.
std::string PackageImportError(const std::string& path, const std::string& reason);
// What the user is shown for a class of a file (a class file or a package)
// that the registry refuses.
std::string ClassRefusedError(const std::string& className, const std::string& file, const std::string& reason);

// Registers the class of every chosen file that exists; progress is told
// the number of files done after each (existing or not). A file that cannot
// be read as a class, or whose class the registry refuses, is shown as an
// error and skipped. Returns how many classes were registered.
int AddClassFiles(TClassRegistry* registry, const std::vector<std::string>& files,
                  const std::function<void(int done)>& progress = {});
