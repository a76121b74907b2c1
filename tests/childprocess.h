#pragma once
// A process the test started: ended (SIGKILL) and reaped however the test
// leaves, so that a failed assertion leaks no process that waits forever.
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

class TChildProcess {
public:
    explicit TChildProcess(pid_t pid) : Pid(pid) {}
    ~TChildProcess() { End(); }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Get() const { return Pid; }
    // Waits for its own end.
    void Reap()
    {
        if (Pid <= 0)
            return;
        while (::waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        Pid = -1;
    }
    void End()
    {
        if (Pid > 0)
            ::kill(Pid, SIGKILL);
        Reap();
    }

private:
    pid_t Pid;
};
