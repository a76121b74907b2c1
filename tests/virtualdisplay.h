#pragma once
// An X server of the test's own (Xvfb, 800 x 600) for the test's life;
// DISPLAY names it while it runs.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const std::string display = ":" + std::to_string(90 + ::getpid() % 500);
        std::vector<std::string> words = {"Xvfb", display, "-nolisten", "tcp", "-screen", "0", "800x600x24"};
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&Server, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) {
            Server = -1;
            return;
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    ~VirtualDisplay()
    {
        ::unsetenv("DISPLAY");
        if (Server > 0) {
            ::kill(Server, SIGTERM);
            ::waitpid(Server, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    bool Running() const { return Server > 0; }

private:
    pid_t Server = -1;
};
