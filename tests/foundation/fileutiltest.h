#pragma once
// A fresh directory per test, with HOME and the XDG homes inside it (the
// trash and the desktop entries land there); removed afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/fileutil.h"

class TFileUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fileutilXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        for (const auto& [name, sub] : {std::pair{"HOME", "/home"}, std::pair{"XDG_DATA_HOME", "/home/.local/share"},
                                        std::pair{"XDG_CONFIG_HOME", "/home/.config"}}) {
            const char* old = std::getenv(name);
            Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            std::filesystem::create_directories(Dir + sub);
            ::setenv(name, (Dir + sub).c_str(), 1);
        }
    }
    void TearDown() override
    {
        FileUtil::SetWriteCall({});
        App.reset();
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(Dir, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink())
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Dir, ec);
        for (const auto& [name, value] : Saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    void MakeApp()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }

    std::string Path(const std::string& rel) const { return Dir + "/" + rel; }
    std::string Write(const std::string& rel, const std::string& contents) const
    {
        const std::string path = Path(rel);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Exists(const std::string& path)
    {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }
    static void ReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }
    // The names in a directory, sorted.
    static std::vector<std::string> Names(const std::string& dir)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Dir;
    std::unique_ptr<QApplication> App;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};
