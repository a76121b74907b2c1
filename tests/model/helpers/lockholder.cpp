// A second program for the tests of the lock across process-number spaces,
// run by them inside a namespace of its own (a container):
//   korvex_lock_holder save|mark|take <project file>
// Its byte-range locks fail, as in a folder that takes none. "save" holds
// the project's lock as a save does, "mark" holds an open's mark of the
// project; each prints "held" once it holds it and lets go when its
// standard input closes. "take" takes the lock for a save with little
// patience and prints "taken", or "refused <why>", and ends.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "model/save/lockfolder.h"
#include "model/save/openmark.h"
#include "model/save/projectlock.h"
#include "platform/rtl/exception.h"
#include "tests/pipedlines.h"

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string role = argv[1];
    const std::string path = argv[2];
    SetByteLockCall([](int, int, struct flock*) {
        errno = ENOLCK;
        return -1;
    });
    try {
        if (role == "save") {
            const TProjectLock lock(path, TProjectLock::luSave);
            Say("held");
            WaitForInputToClose();
        } else if (role == "mark") {
            const TOpenMark mark(TLockFolder::PathIn(FolderOf(path)), path);
            Say("held");
            WaitForInputToClose();
        } else if (role == "take") {
            TProjectLock::SetPatience(std::chrono::milliseconds(300));
            const TProjectLock lock(path, TProjectLock::luSave);
            Say("taken");
        } else {
            return 2;
        }
    } catch (const Exception& e) {
        Say("refused " + std::string(e.what()));
    }
    return 0;
}
