#pragma once
// A second program of a test, run with its standard input and output on
// pipes, as in a container on this kernel where the test asks: process-number
// and mount namespaces of its own (unshare), no machine id. Its lines are
// read one by one; closing its input tells it to go on or let go.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class TPipedProgram {
public:
    explicit TPipedProgram(const std::vector<std::string>& args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        Pid = ::fork();
        if (Pid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(out[1], STDERR_FILENO);
            ::close(in[1]);
            ::close(out[0]);
            std::vector<char*> argv;
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        Input = in[1];
        Output = out[0];
    }
    ~TPipedProgram()
    {
        CloseInput();
        Wait();
        if (Output >= 0)
            ::close(Output);
    }
    TPipedProgram(const TPipedProgram&) = delete;
    TPipedProgram& operator=(const TPipedProgram&) = delete;

    // Its next line; empty once it ended.
    std::string Line()
    {
        std::string line;
        char c = 0;
        while (Output >= 0 && ::read(Output, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void CloseInput()
    {
        if (Input >= 0)
            ::close(Input);
        Input = -1;
    }
    void Wait()
    {
        if (Pid > 0)
            ::waitpid(Pid, nullptr, 0);
        Pid = -1;
    }

private:
    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
};

// The arguments that run program (with its arguments) without a machine
// id: in a mount namespace of its own, empty (an empty file) bound over
// each machine id file. Contained, also in a process-number space of its
// own, with /proc mounted for it (ownProc) or the host's kept; then, given
// a number, the program is numbered so there.
inline std::vector<std::string> WithoutMachineId(const std::vector<std::string>& program, const std::string& empty,
                                                 bool contained, bool ownProc = false, pid_t number = 0)
{
    std::string script = "for f in /etc/machine-id /var/lib/dbus/machine-id; do "
                         "[ ! -e \"$f\" ] || mount --bind \"$0\" \"$f\" || exit 3; done; ";
    // The next number of its space given: the program is the shell's one
    // child there.
    script += number > 0 ? "echo " + std::to_string(number - 1) +
                               " > /proc/sys/kernel/ns_last_pid || exit 4; \"$@\""
                         : std::string("exec \"$@\"");
    std::vector<std::string> args = {"unshare"};
    if (contained)
        args.insert(args.end(), {"--pid", "--fork", ownProc ? "--mount-proc" : "--mount"});
    else
        args.push_back("--mount");
    args.insert(args.end(), {"sh", "-c", script, empty});
    args.insert(args.end(), program.begin(), program.end());
    return args;
}

// Why containers cannot be made here; empty when they can.
inline std::string WhyNoContainers()
{
    if (::geteuid() != 0)
        return "making namespaces and mounts needs root";
    if (std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
        return "unshare cannot make a process-number space here";
    return {};
}
