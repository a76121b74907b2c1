#pragma once
// A fresh directory per test (tests run in parallel processes) under the
// temporary directory, removed after.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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

// Removes the project files (project, unit, inline-code, resource and Java
// files) of the folder, as a user removes a project before making another
// of its name: a save never replaces unit files its project did not write.
inline void RemoveProjectFiles(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string extension = entry.path().extension().string();
        for (const char* own : {".mpj", ".kxc", ".kxm", ".ilc", ".res", ".java"})
            if (extension == own && !entry.is_directory(error))
                std::filesystem::remove(entry.path(), error);
    }
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry below folder, sorted: a folder's name with "/", a link's with
// "-> " and its target, a file's with ": " and its bytes (a short text as
// it is, other bytes by their size and hash). Two states are equal only
// when nothing below was made, removed or changed.
inline std::vector<std::string> FolderSnapshot(const std::string& folder)
{
    const auto shown = [](const std::string& bytes) {
        const bool text = bytes.size() <= 80 && std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) {
                              return c == '\n' || (c >= 0x20 && c < 0x7F);
                          });
        return text ? bytes
                    : std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
    };
    std::vector<std::string> state;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).string();
        if (it->is_symlink())
            state.push_back(name + " -> " + std::filesystem::read_symlink(it->path()).string());
        else if (it->is_directory())
            state.push_back(name + "/");
        else
            state.push_back(name + ": " + shown(FileText(it->path().string())));
    }
    std::sort(state.begin(), state.end());
    return state;
}
