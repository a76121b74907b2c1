// korvex_test_folder COMMAND [ARGUMENTS...]: runs a test that is no test
// program of ours (a Java check, a script) as ctest runs a test program:
// in a folder of its own below <build>/testtmp (tests/testrun.cpp, linked
// in, makes it and names it in TMPDIR), removed once the command has ended.
// Its exit status is the command's; a command ended by a signal gives
// 128 + the signal, as a shell does.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

pid_t Command = -1;

// A stop (ctest's time-out, Ctrl+C) goes to the command, and this program
// ends after it, through its normal end, which removes the folder.
void PassOn(int signal)
{
    if (Command > 0)
        ::kill(Command, signal);
}

int StatusOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvex_test_folder COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    struct sigaction pass {};
    pass.sa_handler = PassOn;
    sigemptyset(&pass.sa_mask);
    // Before the fork, so that no stop is lost; exec gives the command the
    // default handling back.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &pass, nullptr);
    Command = ::fork();
    if (Command == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    if (Command < 0) {
        std::perror("fork");
        return 1;
    }
    int status = 0;
    while (::waitpid(Command, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return StatusOf(status);
}
