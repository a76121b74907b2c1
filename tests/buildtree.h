#pragma once
// Where the tests find what the build made, and running a command.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

// The build tree's installation: KORVEX_TEST_BUILD_DIR (set by ctest) +
// "/korvex", else, for a test program run by hand from <build>/tests, the
// installation beside that folder.
inline std::string TestInstallationPath()
{
    if (const char* build = std::getenv("KORVEX_TEST_BUILD_DIR"); build && *build)
        return std::string(build) + "/korvex";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string() + "/korvex";
}

// The command's output (standard output and error) and its pclose status.
inline std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {"cannot start " + command, -1};
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    return {output, ::pclose(pipe)};
}
