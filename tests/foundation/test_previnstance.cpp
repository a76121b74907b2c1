// FindPrevInstance and ActivatePrevInstance against a second process with a
// main form (korvex_instance_helper), over real local sockets.
#include <QApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/vclutils.h"
#include "platform/ui/instance.h"
#include "platform/ui/windowhandle.h"
#include "tests/waitfor.h"

extern char** environ;

namespace {

// The helper program, with its standard input and output on pipes.
class THelper {
public:
    THelper(const std::string& className, const std::string& title, bool minimized)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{KORVEX_INSTANCE_HELPER, className, title};
        if (minimized)
            args.emplace_back("minimized");
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, KORVEX_INSTANCE_HELPER, &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        Input = in[1];
        Output = out[0];
    }
    ~THelper()
    {
        if (Input >= 0)
            close(Input); // the helper ends when its input closes
        if (Pid > 0 && !WaitForExit()) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        if (Output >= 0)
            close(Output);
    }
    THelper(const THelper&) = delete;
    THelper& operator=(const THelper&) = delete;

    // The next line it printed, or none within the time.
    std::optional<std::string> ReadLine(int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (const auto end = Buffer.find('\n'); end != std::string::npos) {
                std::string line = Buffer.substr(0, end);
                Buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{Output, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[256];
            const ssize_t n = read(Output, chunk, sizeof chunk);
            if (n <= 0)
                return std::nullopt;
            Buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    ::testing::AssertionResult WaitFor(const std::string& line)
    {
        const auto deadline = std::chrono::steady_clock::now() + EventWaitLimit();
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const auto got = ReadLine(static_cast<int>(std::max<long>(left.count(), 1)));
            if (!got)
                break;
            if (*got == line)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no line \"" << line << "\" from the helper within "
                                             << EventWaitSeconds() << " s";
    }

private:
    bool WaitForExit()
    {
        return WaitUntil("the helper's end", [this] { return waitpid(Pid, nullptr, WNOHANG) == Pid; });
    }

    pid_t Pid = -1;
    int Input = -1;
    int Output = -1;
    std::string Buffer;
};

class TPrevInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override { App.reset(); }

    // Names no other test process uses.
    const std::string ClassName = "TfrmInstanceTest" + std::to_string(getpid());
    const std::string Title = "Korvex instance " + std::to_string(getpid());
    std::unique_ptr<QApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

} // namespace

TEST_F(TPrevInstanceTest, FindsTheOtherProcessByClassNameAndByTitle)
{
    EXPECT_EQ(FindPrevInstance(ClassName, ""), nullptr); // nobody yet
    THelper helper(ClassName, Title, false);
    ASSERT_TRUE(helper.WaitFor("ready"));

    const HWND byClass = FindPrevInstance(ClassName, "");
    EXPECT_NE(byClass, nullptr);
    EXPECT_EQ(FindPrevInstance("tfrminstancetest" + std::to_string(getpid()), ""), byClass); // case ignored
    EXPECT_EQ(FindPrevInstance(ClassName, Title), byClass);
    EXPECT_EQ(FindPrevInstance("", Title), byClass);
    EXPECT_EQ(FindPrevInstance(ClassName, "Another title"), nullptr);
    EXPECT_EQ(FindPrevInstance("", ""), nullptr);
    EXPECT_FALSE(IsWindow(byClass)); // a remote handle is no window of this process
}

TEST_F(TPrevInstanceTest, ActivatePrevInstanceRestoresAMinimisedInstance)
{
    EXPECT_FALSE(ActivatePrevInstance(ClassName, ""));
    THelper helper(ClassName, Title, true);
    ASSERT_TRUE(helper.WaitFor("ready"));
    EXPECT_TRUE(ActivatePrevInstance(ClassName, Title));
    EXPECT_TRUE(helper.WaitFor("state normal"));
}

TEST_F(TPrevInstanceTest, OtherTalkOnTheSocketIsIgnored)
{
    THelper helper(ClassName, Title, false);
    ASSERT_TRUE(helper.WaitFor("ready"));
    const QString path = QString::fromStdString(InstanceSocketPath(ClassName));
    for (const QByteArray& noise : {QByteArray("hello\n"), QByteArray(5000, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(EventWaitMilliseconds()));
        socket.write(noise);
        socket.flush();
        // The other process hangs up without an answer.
        EXPECT_TRUE(socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(EventWaitMilliseconds()));
        EXPECT_EQ(socket.readAll(), QByteArray());
    }
    // A peer that connects and stays silent holds nobody up.
    QLocalSocket silent;
    silent.connectToServer(path);
    ASSERT_TRUE(silent.waitForConnected(EventWaitMilliseconds()));
    EXPECT_NE(FindPrevInstance(ClassName, Title), nullptr);
}

TEST_F(TPrevInstanceTest, ThisProcessFindsItsOwnMainForm)
{
    QWidget form;
    form.setWindowTitle(QString::fromStdString(Title));
    const TWindowRegistration registration(ClassName, Title, [](UINT, WPARAM, LPARAM) { return 0; }, &form);
    form.showMinimized();
    SetMainForm(&form);
    EXPECT_EQ(FindPrevInstance(ClassName, ""), registration.Handle());
    EXPECT_TRUE(ActivatePrevInstance("", Title));
    EXPECT_FALSE(form.isMinimized());
    SetMainForm(nullptr);
}

namespace {

// A socket file at path, listening (an instance too busy to answer: it
// never accepts) or not (one a process that ended left).
class TSocketAt {
public:
    TSocketAt(const std::string& path, bool listening)
        : Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::unlink(path.c_str());
        Bound = ::bind(Fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                (!listening || ::listen(Fd, 8) == 0);
        if (!listening) {
            ::close(Fd);
            Fd = -1;
        }
    }
    ~TSocketAt()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TSocketAt(const TSocketAt&) = delete;
    TSocketAt& operator=(const TSocketAt&) = delete;
    // Whether a connection waits for it.
    bool Accepts() const
    {
        const int peer = Fd >= 0 ? ::accept4(Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC) : -1;
        if (peer >= 0)
            ::close(peer);
        return peer >= 0;
    }
    bool Bound = false;

private:
    int Fd;
};

} // namespace

// A main form takes over the socket of its class only where nobody listens
// there (left by a process that ended); an instance that is alive but too
// busy to answer keeps its socket.
TEST_F(TPrevInstanceTest, ASocketIsTakenOverOnlyWhereNobodyListens)
{
    const std::string path = InstanceSocketPath(ClassName);
    ASSERT_FALSE(path.empty());
    for (const bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "a live instance that does not answer" : "a socket left by an instance that ended");
        const TSocketAt other(path, listening);
        ASSERT_TRUE(other.Bound);
        QWidget form;
        form.setWindowTitle(QString::fromStdString(Title));
        const TWindowRegistration registration(ClassName, Title, [](UINT, WPARAM, LPARAM) { return 0; }, &form);
        SetMainForm(&form);
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path));
        // Left by an instance that ended, it is this one's now.
        EXPECT_TRUE(socket.waitForConnected(EventWaitMilliseconds())) << "nobody listens at the socket";
        if (listening) {
            EXPECT_TRUE(other.Accepts()) << "the live instance's socket was taken over";
        }
        SetMainForm(nullptr);
        ::unlink(path.c_str());
    }
}
