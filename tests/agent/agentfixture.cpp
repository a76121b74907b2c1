#include "agentfixture.h"

#include "javatools/wire/runchannel.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

fs::path BuildDirectory()
{
    if (const char* dir = std::getenv("KORVEX_TEST_BUILD_DIR"); dir && *dir)
        return dir;
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

fs::path JdkBin(const std::string& tool)
{
    const fs::path jre = BuildDirectory() / "korvex" / "JRE" / "bin" / tool;
    if (fs::exists(jre))
        return jre;
    return fs::path("/usr/lib/jvm/java-17-openjdk-amd64/bin") / tool;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const fs::path& output)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&Id, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        Id = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (Id <= 0 || Reaped)
        return;
    ::kill(Id, SIGKILL);
    ::waitpid(Id, nullptr, 0);
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds wait)
{
    if (Id <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    do {
        int status = 0;
        const pid_t done = ::waitpid(Id, &status, WNOHANG);
        if (done == Id) {
            Reaped = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

long ChildProcess::ResidentKilobytes() const
{
    std::ifstream status("/proc/" + std::to_string(Id) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

IdeClient::IdeClient(std::uint16_t port, const std::string& secret) : Socket(ConnectLocal(port))
{
    if (Socket >= 0 && !secret.empty()) {
        const std::string opening = RunSecretFrame(secret);
        if (::send(Socket, opening.data(), opening.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(opening.size())) {
            ::close(Socket);
            Socket = -1;
        }
    }
    Connection = std::make_unique<VDDebugConnection>(Socket);
    Connection->SetProtocol(this);
    Receiver = std::thread([this] {
        Connection->Run();
        std::lock_guard<std::mutex> guard(Lock);
        Closed = true;
        Changed.notify_all();
    });
}

IdeClient::~IdeClient()
{
    Connection->Stop();
    if (Socket >= 0)
        ::shutdown(Socket, SHUT_RDWR);
    Receiver.join();
    if (Socket >= 0)
        ::close(Socket);
}

void IdeClient::Close()
{
    if (Socket >= 0)
        ::shutdown(Socket, SHUT_RDWR);
}

void IdeClient::SendRaw(const std::string& bytes)
{
    ::send(Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void IdeClient::Add(std::string message)
{
    std::lock_guard<std::mutex> guard(Lock);
    Messages.push_back(std::move(message));
    Changed.notify_all();
}

std::optional<std::string> IdeClient::Next(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> guard(Lock);
    if (!Changed.wait_for(guard, wait, [&] { return Read < Messages.size() || Closed; }) || Read >= Messages.size())
        return std::nullopt;
    return Messages[Read++];
}

std::optional<IdeClient::Stop> IdeClient::NextStop(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<std::string> first =
        Next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    if (!first || first->rfind("class ", 0) != 0)
        return std::nullopt;
    Stop stop{first->substr(6), {}};
    for (;;) {
        auto message =
            Next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        if (!message)
            return std::nullopt;
        if (*message == "stopped")
            return stop;
        if (message->rfind("line ", 0) != 0)
            return std::nullopt;
        stop.Lines.push_back(std::stoi(message->substr(5)));
    }
}

std::optional<std::string> IdeClient::NextValue(std::chrono::milliseconds wait)
{
    auto message = Next(wait);
    if (!message || message->rfind("value ", 0) != 0)
        return std::nullopt;
    return message->substr(6);
}

bool IdeClient::WaitClosed(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> guard(Lock);
    return Changed.wait_for(guard, wait, [&] { return Closed; });
}
