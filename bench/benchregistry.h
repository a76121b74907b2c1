#pragma once
// What the benches that time registry-backed windows share.
#include <chrono>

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
