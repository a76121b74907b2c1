#pragma once
// An X server (Xvfb) of the test's own for its life.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/waitfor.h"

extern char** environ;

// The program started from the path with the words, -1 when it could not be.
inline pid_t SpawnForTest(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : -1;
}

inline void StopSpawned(pid_t child)
{
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
}

// An X server of its own, on the display number it chose; DISPLAY names it.
class TVirtualDisplay {
public:
    // outlivingTheTest: the server ends with its last client instead of
    // being stopped here (a Java machine keeps its connection to the end).
    explicit TVirtualDisplay(bool outlivingTheTest = false) : Outliving(outlivingTheTest)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                          "-screen", "0", "1280x1024x24"};
        if (Outliving)
            words.push_back("-terminate");
        Server = SpawnForTest(std::move(words));
        ::close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (Server > 0 && ::poll(&wait, 1, EventWaitMilliseconds()) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        Name = ":" + number;
        ::setenv("DISPLAY", Name.c_str(), 1);
    }
    ~TVirtualDisplay()
    {
        ::unsetenv("DISPLAY");
        if (!Outliving)
            StopSpawned(Server);
    }
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    bool Running() const { return !Name.empty(); }

private:
    bool Outliving;
    pid_t Server = -1;
    std::string Name;
};

// A window manager (openbox) on the display DISPLAY names, for its life:
// it frames top-level windows and takes back those reparented away from it.
class TWindowManager {
public:
    TWindowManager() : Manager(SpawnForTest({"openbox", "--sm-disable"})) {}
    ~TWindowManager() { StopSpawned(Manager); }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    bool Started() const { return Manager > 0; }
    // Gave up and ended (openbox ends when it finds no display to take).
    bool Ended()
    {
        if (Manager <= 0 || ::waitpid(Manager, nullptr, WNOHANG) != Manager)
            return false;
        Manager = -1;
        return true;
    }

private:
    pid_t Manager = -1;
};
