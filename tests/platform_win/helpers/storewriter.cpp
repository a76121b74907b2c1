// A second program for the settings store's tests across process-number
// spaces, run by them inside a namespace of its own (a container):
//   korvex_store_writer stage|look <registry folder>
// Its folder locks keep nobody out, as in a folder shared with writers its
// locks do not reach. "stage" sets a value in HKEY_CURRENT_USER and stops
// once the write's temporary file is written, printing "staged"; when its
// standard input closes it goes on and prints "written", or "failed <why>".
// "look" reads that hive (its first look) and prints "looked".
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win/dirlock.h"
#include "platform/win/registry.h"
#include "tests/pipedlines.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string role = argv[1];
    SetDirectoryLockCall([](int, int) { return 0; });
    TRegistryStore store(argv[2]);
    HKEY key = nullptr;
    if (role == "look") {
        store.RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key);
        Say("looked");
    } else if (role == "stage") {
        SetHiveWriteStepHook([](const char* step) {
            if (std::strcmp(step, "staged") != 0)
                return;
            Say("staged");
            WaitForInputToClose();
        });
        const LONG r = store.RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Contained", 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, &key, nullptr);
        Say(r == ERROR_SUCCESS ? "written" : "failed " + RegistryFailureText());
    } else {
        return 2;
    }
    if (key)
        store.RegCloseKey(key);
    return 0;
}
