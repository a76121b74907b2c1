// Linked into every test program: under ctest (KORVEX_TEST_BUILD_DIR set)
// the program's temporary files go to the run's own directory, which the
// run's last test removes, with whatever a child that ended without its
// tear-down (a death test, a process that ends with the Java machine) left.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

const bool RunDirectoryInPlace = [] {
    const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
    if (!build || !*build)
        return false;
    const std::string dir = std::string(build) + "/testtmp";
    // The run's other programs may have made it. Made as the run's set-up
    // makes it, so that the tests run as another user enter it whichever
    // program came first (closed, they skip).
    ::mkdir(dir.c_str(), 0755);
    ::setenv("TMPDIR", dir.c_str(), 1);
    ::setenv("TEST_TMPDIR", dir.c_str(), 1);
    // Without a session's runtime folder the product and Qt fall back to /tmp.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime) {
        const std::string runtimeDir = dir + "/runtime";
        ::mkdir(runtimeDir.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    }
    return true;
}();

} // namespace
