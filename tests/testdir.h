#pragma once
// A fresh directory per test (tests run in parallel processes) under the
// temporary directory, removed after.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TTestDir {
public:
    explicit TTestDir(const std::string& prefix = "korvex-win")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            Path = pattern;
    }
    ~TTestDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    TTestDir(const TTestDir&) = delete;
    TTestDir& operator=(const TTestDir&) = delete;

    std::string operator/(const std::string& name) const { return Path + "/" + name; }
    const std::string& Name() const { return Path; }

private:
    std::string Path;
};

inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
