// Linked into every test program, and into the other programs ctest runs
// (korvex_test_run_folder): under ctest (KORVEX_TEST_BUILD_DIR set)
// the program's temporary files go to a folder of its own below
// <build>/testtmp, so that two runs in one build tree, or a run beside a
// program started by hand, never touch each other's files. The folder
// ("run-<pid>-<tag>") has a record beside it ("<folder>.owner": the
// program's process mark) and goes when the program ends, with whatever a
// child that ended without its tear-down (a death test, a process that
// ends with the Java machine) left there; a child that is a test program
// too works in its parent's folder. What a killed program left goes at a
// later program's start, once its record proves that program gone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "platform/win/processmark.h"

namespace {

constexpr std::string_view RecordSuffix = ".owner";
constexpr const char* RecordWord = "run";
constexpr const char* InheritedFolder = "KORVEX_TEST_RUN_DIR";

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each folder whose record proves its program gone, then the record.
void RemoveFoldersOfTheGone(const std::string& runs)
{
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(runs, error)) {
        const std::string record = entry.path().string();
        if (record.size() <= RecordSuffix.size() ||
            std::string_view(record).substr(record.size() - RecordSuffix.size()) != RecordSuffix ||
            entry.symlink_status(error).type() != std::filesystem::file_type::regular)
            continue;
        const auto owner = ProcessMarks::ReadRecord(FileText(record), RecordWord);
        if (!owner || ProcessMarks::LifeOf(*owner) != TProcessLife::Gone)
            continue;
        fs::remove_all(record.substr(0, record.size() - RecordSuffix.size()), error);
        if (!error)
            fs::remove(record, error);
    }
}

// A new folder of this process below runs, recorded before it is made;
// empty where none can be made.
std::string MakeOwnFolder(const std::string& runs)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string folder = runs + "/run-" + std::to_string(::getpid()) + "-" + std::to_string(random());
        const std::string record = folder + std::string(RecordSuffix);
        const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        const std::string text = ProcessMarks::RecordOf(ProcessMarks::MarkOf(::getpid()), RecordWord);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        // Made as the run's set-up made the shared one, so that the tests
        // run as another user enter it (closed, they skip).
        if (written && ::mkdir(folder.c_str(), 0755) == 0 && ::chmod(folder.c_str(), 0755) == 0)
            return folder;
        ::unlink(record.c_str());
    }
    return {};
}

pid_t& FolderOwner()
{
    static pid_t owner = 0;
    return owner;
}

std::string& OwnFolder()
{
    static std::string folder;
    return folder;
}

// At the program's end; a forked child that ends through exit() leaves
// its parent's folder alone.
void RemoveOwnFolder()
{
    if (FolderOwner() != ::getpid())
        return;
    std::error_code error;
    std::filesystem::remove_all(OwnFolder(), error);
    if (!error)
        std::filesystem::remove(OwnFolder() + std::string(RecordSuffix), error);
}

std::string RunFolder(const std::string& build)
{
    std::error_code error;
    if (const char* inherited = std::getenv(InheritedFolder);
        inherited && *inherited && std::filesystem::is_directory(inherited, error))
        return inherited;
    const std::string runs = build + "/testtmp";
    ::mkdir(runs.c_str(), 0755);
    RemoveFoldersOfTheGone(runs);
    std::string folder = MakeOwnFolder(runs);
    if (folder.empty())
        return runs; // the shared folder, as before
    OwnFolder() = folder;
    FolderOwner() = ::getpid();
    std::atexit(RemoveOwnFolder);
    ::setenv(InheritedFolder, folder.c_str(), 1);
    return folder;
}

const bool RunDirectoryInPlace = [] {
    const char* build = std::getenv("KORVEX_TEST_BUILD_DIR");
    if (!build || !*build)
        return false;
    const std::string dir = RunFolder(build);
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
