#pragma once
// A fresh registry (HKEY_LOCAL_MACHINE in a directory of its own), Windows
// drive and scratch directory per test; the environment is put back after.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

class TSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvex-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        SetEnv("KORVEX_REGISTRY_DIR", Dir + "/reg");
        SetEnv("KORVEX_REGISTRY_DIR_HKLM", Dir + "/hklm");
        SetEnv("KORVEX_DRIVE_C", Dir + "/c");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : SavedEnv) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }

    void SetEnv(const std::string& name, const std::string& value)
    {
        if (!SavedEnv.count(name)) {
            const char* old = std::getenv(name.c_str());
            SavedEnv[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void UnsetEnv(const std::string& name)
    {
        SetEnv(name, "");
        ::unsetenv(name.c_str());
    }

    std::string Path(const std::string& name) const { return Dir + "/" + name; }

    static std::string FileText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteText(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Runs check in a child process (a fresh start of everything the
    // process keeps); its result is the child's exit status.
    static bool InNewProcess(const std::function<bool()>& check)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            bool ok = false;
            try {
                ok = check();
            } catch (...) {
            }
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Puts a plain file where the directory was (no one, root included, can
    // write below it) and back again when the scope ends.
    class TBlockedDirectory {
    public:
        explicit TBlockedDirectory(std::string dir) : Dir(std::move(dir))
        {
            std::filesystem::rename(Dir, Dir + ".away");
            std::ofstream(Dir) << "blocked";
        }
        ~TBlockedDirectory()
        {
            std::filesystem::remove(Dir);
            std::filesystem::rename(Dir + ".away", Dir);
        }
        TBlockedDirectory(const TBlockedDirectory&) = delete;
        TBlockedDirectory& operator=(const TBlockedDirectory&) = delete;

    private:
        std::string Dir;
    };

    std::string Dir;

private:
    std::map<std::string, std::optional<std::string>> SavedEnv;
};
