#pragma once
// An X server (Xvfb) of the test's own for its life.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/testdir.h"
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

// A client's connection to the X server of a display number, spoken at the
// protocol's level (no X library in a header shared by the tests).
class TXConnection {
public:
    TXConnection() = default;
    ~TXConnection() { Close(); }
    TXConnection(const TXConnection&) = delete;
    TXConnection& operator=(const TXConnection&) = delete;

    // The server's socket (Linux's abstract name, then the file, which a
    // server ending on the same number may have removed) connected.
    bool Connect(const std::string& number)
    {
        Close();
        const std::string path = "/tmp/.X11-unix/X" + number;
        for (const bool abstract : {true, false}) {
            Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (Fd < 0)
                return false;
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::size_t skip = abstract ? 1 : 0;
            std::memcpy(address.sun_path + skip, path.data(), path.size());
            const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + skip + path.size());
            if (::connect(Fd, reinterpret_cast<const sockaddr*>(&address), size) == 0)
                return true;
            Close();
        }
        return false;
    }
    // The connection's set-up asked for and the server's answer read whole:
    // true when it accepted this client.
    bool SetUp()
    {
        // Little-endian, protocol 11.0, no authorisation.
        const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // A server that dropped the connection is an answer, not a SIGPIPE.
        if (Fd < 0 || ::send(Fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request))
            return false;
        unsigned char head[8] = {};
        if (!ReadWhole(head, sizeof head) || head[0] != 1)
            return false;
        std::vector<unsigned char> rest((head[6] | head[7] << 8) * 4u);
        return ReadWhole(rest.data(), rest.size());
    }
    void Close()
    {
        if (Fd >= 0)
            ::close(Fd);
        Fd = -1;
    }

private:
    bool ReadWhole(unsigned char* bytes, std::size_t count)
    {
        for (std::size_t done = 0; done < count;) {
            pollfd wait{Fd, POLLIN, 0};
            if (::poll(&wait, 1, EventWaitMilliseconds()) <= 0)
                return false;
            const ssize_t n = ::read(Fd, bytes + done, count - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int Fd = -1;
};

// An X server of its own, on the display number it chose; DISPLAY names it.
// It counts as running once a connection of its own is accepted, and that
// connection stays for the display's life: a server resets when its last
// client goes (a test's look at the screen), and a reset drops a client
// midway through connecting (openbox then fails to open the display).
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
        if (number.empty() || !Held.Connect(number) || !Held.SetUp())
            return;
        Name = ":" + number;
        ::setenv("DISPLAY", Name.c_str(), 1);
    }
    ~TVirtualDisplay()
    {
        ::unsetenv("DISPLAY");
        // Stopped while the held connection keeps it from resetting: a stop
        // that comes while it resets for its last client gone is lost, and
        // the server serves on with nobody to end it.
        if (!Outliving || !Running())
            StopSpawned(Server);
        Held.Close();
    }
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

    bool Running() const { return !Name.empty(); }
    // The display's number, as DISPLAY names it after the colon.
    std::string Number() const { return Name.empty() ? std::string() : Name.substr(1); }

private:
    bool Outliving;
    pid_t Server = -1;
    TXConnection Held;
    std::string Name;
};

// A window manager (openbox) on the display DISPLAY names, for its life:
// it frames top-level windows and takes back those reparented away from it.
// openbox names itself on the display before it has looked at the windows
// already there, and a window mapped in between has its request read then
// and left until some later event wakes openbox: a test's main window that
// waits for its frame stays unmapped. openbox runs its start-up command
// once it has gone through them, just before it handles events; that
// command's mark says it is running.
class TWindowManager {
public:
    TWindowManager()
        : Manager(SpawnForTest({"openbox", "--sm-disable", "--startup", "touch " + ShellQuoted(Marks / "running")}))
    {
    }
    ~TWindowManager() { StopSpawned(Manager); }
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    bool Started() const { return Manager > 0; }
    // Past its start-up, handling the display's events as they come.
    bool Running() const { return ::access((Marks / "running").c_str(), F_OK) == 0; }
    // Gave up and ended (openbox ends when it finds no display to take).
    bool Ended()
    {
        if (Manager <= 0 || ::waitpid(Manager, nullptr, WNOHANG) != Manager)
            return false;
        Manager = -1;
        return true;
    }

private:
    // A word for the command line openbox parses as a shell does.
    static std::string ShellQuoted(const std::string& word)
    {
        std::string quoted = "'";
        for (const char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    TTestDir Marks{"korvex-wm"};
    pid_t Manager = -1;
};
