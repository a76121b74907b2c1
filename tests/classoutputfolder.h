#pragma once
// The options' class output folder (TargetDir) as a test sets it, put back
// when the guard goes: also when a failed assertion leaves the test early.
#include <string>

#include "model/vdoptions.h"

class TClassOutputFolder {
public:
    // Keeps the folder as it is now.
    TClassOutputFolder() : Saved(GetOptions()->TargetDir) {}
    explicit TClassOutputFolder(const std::string& folder) : TClassOutputFolder() { Set(folder); }
    ~TClassOutputFolder() { GetOptions()->TargetDir = Saved; }
    TClassOutputFolder(const TClassOutputFolder&) = delete;
    TClassOutputFolder& operator=(const TClassOutputFolder&) = delete;

    static void Set(const std::string& folder) { GetOptions()->TargetDir = folder; }

private:
    std::string Saved;
};
