#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "wirefixture.h"

namespace {

using Calls = std::vector<std::string>;

// A receiving side: connection, recording protocol and loop thread.
struct Receiver {
    explicit Receiver(int socket) : Connection(socket)
    {
        Connection.SetProtocol(&Protocol);
        Loop = std::make_unique<LoopThread>(Connection);
    }
    RecordingProtocol Protocol;
    VDDebugConnection Connection;
    std::unique_ptr<LoopThread> Loop;
};

TEST(DebugWire, SetBreakpointFrameIsLaidOutByteForByte)
{
    LoopbackLink link;
    VDSocketConnection connection(link.Writer);
    SendingProtocol sender(connection);
    ASSERT_TRUE(sender.SendSetBreakpoint("MyApp", "run", "()V", 42));
    const std::string expected("\x12\x00\x06MyApp\nrun\n()V\n42\n", 20);
    EXPECT_EQ(link.ReadRaw(expected.size()), expected);
}

TEST(DebugWire, EverySenderReachesItsHandler)
{
    LoopbackLink link;
    VDSocketConnection out(link.Writer);
    SendingProtocol sender(out);
    Receiver in(link.Reader);
    const std::vector<std::pair<std::function<bool()>, std::string>> cases = {
        {[&] { return sender.SendContinue(); }, "Continue"},
        {[&] { return sender.SendStepInto(); }, "StepInto"},
        {[&] { return sender.SendStepOver(); }, "StepOver"},
        {[&] { return sender.SendSetBreakpoint("pkg/Main", "<init>", "(I)V", 7); },
         "SetBreakpoint pkg/Main|<init>|(I)V|7"},
        {[&] { return sender.SendClearBreakpoint("Main", "run", "()V", -3); }, "ClearBreakpoint Main|run|()V|-3"},
        {[&] { return sender.SendResume(); }, "Resume"},
        {[&] { return sender.SendStep(); }, "Step"},
        {[&] { return sender.SendGetValue(); }, "GetValue"},
        {[&] { return sender.SendPushField("numbers", "[I"); }, "PushField numbers|[I"},
        {[&] { return sender.SendPushLocal("this"); }, "PushLocal this"},
        {[&] { return sender.SendBeginEval(); }, "BeginEval"},
        {[&] { return sender.SendPushInt(-2147483647 - 1); }, "PushInt -2147483648"},
        {[&] { return sender.SendIndexArray(); }, "IndexArray"},
        {[&] { return sender.SendClassLocated("pkg.Main"); }, "ClassLocated pkg.Main"},
        {[&] { return sender.SendLineReached(2147483647); }, "LineReached 2147483647"},
        {[&] { return sender.SendStopped(); }, "Stopped"},
        {[&] { return sender.SendValue("Hello World"); }, "Value Hello World"},
        {[&] { return sender.SendValue(""); }, "Value "},
    };
    Calls expected;
    for (const auto& [send, call] : cases) {
        EXPECT_TRUE(send()) << call;
        expected.push_back(call);
    }
    EXPECT_EQ(in.Protocol.WaitFor(expected.size()), expected);
}

TEST(DebugWire, FrameArrivingOneBytePerReceiveIsDispatchedOnce)
{
    LoopbackLink link;
    Receiver in(link.Reader);
    const std::string frame = Frame(std::string("\x0d", 1) + "total\n");
    for (char byte : frame) {
        link.WriteRaw(std::string(1, byte));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    link.WriteRaw(Frame("\x13"));
    EXPECT_EQ(in.Protocol.WaitFor(2), (Calls{"PushLocal total", "Stopped"}));
}

TEST(DebugWire, SeveralFramesInOneWriteAreDispatchedInOrder)
{
    LoopbackLink link;
    Receiver in(link.Reader);
    link.WriteRaw(Frame("\x11Main\n") + Frame("\x12" "12\n") + Frame("\x12" "13\n") + Frame("\x13"));
    EXPECT_EQ(in.Protocol.WaitFor(4), (Calls{"ClassLocated Main", "LineReached 12", "LineReached 13", "Stopped"}));
}

// Each bad frame is dropped and the good frame after it is still handled.
TEST(DebugWire, BadFramesAreIgnoredAndTheStreamStaysInStep)
{
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"code 0", Frame(std::string("\x00", 1))},
        {"code 4", Frame("\x04")},
        {"code 5", Frame("\x05")},
        {"code 8", Frame("\x08" "x\n")},
        {"code 21", Frame("\x15")},
        {"code 200", Frame("\xc8" "abc\n")},
        {"empty frame", Frame("")},
        {"field longer than its buffer", Frame("\x0d" + std::string(1024, 'n') + "\n")},
        {"cut integer that is no number", Frame("\x0f" "4x")},
        {"integer that is no number", Frame("\x0f" "abc\n")},
        {"integer with trailing text", Frame("\x12" "12x\n")},
        {"integer out of range", Frame("\x0f" "99999999999\n")},
        {"oversized frame", Frame(std::string(1023, '\x01'))},
        {"largest length", Frame(std::string(65535, '\x13'))},
        {"oversized frame holding frames", Frame(std::string(400, '\x00') + [] {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += Frame("\x01");
             return s;
         }() + std::string(400, '\x00'))},
    };
    for (const auto& [name, frame] : bad) {
        LoopbackLink link;
        Receiver in(link.Reader);
        link.WriteRaw(frame + Frame("\x12" "5\n"));
        EXPECT_EQ(in.Protocol.WaitFor(1), Calls{"LineReached 5"}) << name;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(in.Protocol.Calls().size(), 1u) << name;
    }
}

TEST(DebugWire, LargestPayloadIsAcceptedAndHandedOnWhole)
{
    LoopbackLink link;
    VDSocketConnection out(link.Writer);
    SendingProtocol sender(out);
    Receiver in(link.Reader);
    const std::string longest(DBG_MAX_PAYLOAD - 2, 'v');
    EXPECT_TRUE(sender.SendValue(longest.c_str()));
    EXPECT_EQ(in.Protocol.WaitFor(1), Calls{"Value " + longest});
}

TEST(DebugWire, SendersRefuseWhatWouldBreakTheFrame)
{
    LoopbackLink link;
    VDSocketConnection out(link.Writer);
    SendingProtocol sender(out);
    const std::string tooLong(DBG_MAX_PAYLOAD - 1, 'v');
    EXPECT_FALSE(sender.SendValue(tooLong.c_str()));
    EXPECT_FALSE(sender.SendPushLocal("two\nlines"));
    EXPECT_FALSE(sender.SendSetBreakpoint("Main", nullptr, "()V", 1));
    VDDebugProtocol silent; // a protocol object without a buffer sends nothing
    EXPECT_FALSE(silent.SendContinue());
    EXPECT_TRUE(sender.SendStopped());
    EXPECT_EQ(link.ReadRaw(3), std::string("\x01\x00\x13", 3)); // nothing refused reached the wire
}

// A field ends at its line feed or at the payload's end; a missing one is
// empty, or 0 for an integer.
TEST(DebugWire, FieldsCutByThePayloadsEndEndThere)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x0dtotal", "PushLocal total"},
        {"\x06Main\nrun\n()V\n42", "SetBreakpoint Main|run|()V|42"},
        {"\x06Main\nrun\n()V\n", "SetBreakpoint Main|run|()V|0"},
        {"\x07Main\nrun", "ClearBreakpoint Main|run||0"},
        {"\x0c" "count", "PushField count|"},
        {"\x0f", "PushInt 0"},
        {"\x0f" "-12", "PushInt -12"},
        {"\x14" "Hello World", "Value Hello World"},
    };
    LoopbackLink link;
    Receiver in(link.Reader);
    Calls expected;
    for (const auto& [payload, call] : cases) {
        // A longer frame first leaves its bytes behind in the receiving buffers.
        link.WriteRaw(Frame("\x0d" + std::string(200, 'z') + "\n") + Frame(payload));
        expected.push_back("PushLocal " + std::string(200, 'z'));
        expected.push_back(call);
    }
    EXPECT_EQ(in.Protocol.WaitFor(expected.size()), expected);
}

// A command that is its code alone is that one byte: a frame carrying more
// after it (a run of a continue's byte) is no command at all.
TEST(DebugWire, ACommandWithoutFieldsCarryingMoreIsNoCommand)
{
    RecordingProtocol protocol;
    for (const char code : {'\x01', '\x02', '\x03', '\x09', '\x0a', '\x0b', '\x0e', '\x10', '\x13'}) {
        const std::string frame = std::string(1, code) + std::string(999, code);
        protocol.Dispatch(frame.data(), static_cast<int>(frame.size()));
        protocol.Dispatch(frame.data(), 2);
    }
    EXPECT_TRUE(protocol.Calls().empty());
    const char continueFrame = '\x01';
    protocol.Dispatch(&continueFrame, 1);
    EXPECT_EQ(protocol.Calls(), (Calls{"Continue"}));
}

TEST(DebugWire, DispatchNeverReadsPastTheGivenLength)
{
    RecordingProtocol protocol;
    char payload[] = "\x0d" "counter\n";
    protocol.Dispatch(payload, 0);
    protocol.Dispatch(nullptr, 5);
    EXPECT_TRUE(protocol.Calls().empty());
    protocol.Dispatch(payload, 3); // "co": the rest lies beyond the length
    payload[1] = 'n';
    protocol.Dispatch(payload, 2);
    EXPECT_EQ(protocol.Calls(), (Calls{"PushLocal co", "PushLocal n"}));
    const std::string huge = "\x14" + std::string(2000, 'x') + "\n";
    protocol.Dispatch(huge.data(), static_cast<int>(huge.size()));
    EXPECT_EQ(protocol.Calls().size(), 2u);
}

TEST(DebugWire, ConcurrentSendersNeverInterleave)
{
    LoopbackLink link;
    VDSocketConnection out(link.Writer);
    SendingProtocol sender(out);
    Receiver in(link.Reader);
    constexpr int PerThread = 2000;
    auto sendMany = [&](const std::string& name) {
        for (int i = 0; i < PerThread; ++i)
            sender.SendPushField(name.c_str(), std::to_string(i).c_str());
    };
    std::thread a(sendMany, std::string(300, 'a'));
    std::thread b(sendMany, std::string(300, 'b'));
    a.join();
    b.join();
    EXPECT_TRUE(WaitUntil("every frame of both threads", [&] { return in.Protocol.Calls().size() >= 2 * PerThread; }));
    const Calls calls = in.Protocol.Calls();
    ASSERT_EQ(calls.size(), 2u * PerThread);
    int nextA = 0;
    int nextB = 0;
    for (const std::string& call : calls) {
        const char who = call[std::string("PushField ").size()];
        ASSERT_TRUE(who == 'a' || who == 'b') << call;
        int& next = who == 'a' ? nextA : nextB;
        ASSERT_EQ(call, "PushField " + std::string(300, who) + "|" + std::to_string(next));
        ++next;
    }
}

TEST(DebugWire, PeerClosingInsideAPayloadEndsTheLoopWithoutDispatch)
{
    LoopbackLink link;
    Receiver in(link.Reader);
    const std::string frame = Frame("\x11Main\n");
    link.WriteRaw(frame.substr(0, 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    link.CloseWriter();
    EXPECT_TRUE(in.Loop->WaitEnded()) << "the loop's end";
    EXPECT_TRUE(in.Protocol.Calls().empty());
    EXPECT_FALSE(in.Connection.IsRunning());
}

TEST(DebugWire, StopEndsAnIdleLoop)
{
    LoopbackLink link;
    Receiver in(link.Reader);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    in.Connection.Stop();
    EXPECT_TRUE(in.Loop->WaitEnded()) << "the loop's end";
}

TEST(DebugWire, ConnectionOverNoSocketEndsAtOnce)
{
    VDDebugConnection connection(-1);
    LoopThread loop(connection);
    EXPECT_TRUE(loop.WaitEnded()) << "the loop's end";
    EXPECT_EQ(connection.Send(0), -1);
}

// An EINTR left in errno by something earlier on the thread is no
// interrupted wait: with no socket the loop still ends at once.
TEST(DebugWire, AStaleInterruptedErrnoDoesNotKeepALoopWithoutSocketGoing)
{
    VDDebugConnection connection(-1);
    std::atomic<bool> ended{false};
    std::thread loop([&] {
        errno = EINTR;
        connection.Run();
        ended = true;
    });
    const ::testing::AssertionResult endedByItself = WaitUntil("the loop's end", [&] { return ended.load(); });
    connection.Stop();
    loop.join();
    EXPECT_TRUE(endedByItself);
}

TEST(DebugWire, SendToAPeerThatWentAwayFailsWithoutKillingTheProcess)
{
    LoopbackLink link;
    VDSocketConnection out(link.Writer);
    SendingProtocol sender(out);
    ::close(link.Reader);
    link.Reader = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int result = 0;
    for (int i = 0; i < 50 && result >= 0; ++i) {
        auto lock = out.LockSend();
        out.GetBuffer()[0] = DBG_STOPPED;
        result = out.Send(1);
    }
    EXPECT_EQ(result, -1);
}

class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drive = std::filesystem::temp_directory_path() /
                ("korvex_wire_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Drive);
        ::setenv("KORVEX_DRIVE_C", Drive.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(Drive); }
    std::string Log() const
    {
        std::ifstream in(Drive / "DebugLog.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path Drive;
};

TEST_F(ConnectTest, NobodyListeningGivesMinusOneAfterTenPausedAttemptsAndIsLogged)
{
    const uint16_t port = FreeLocalPort();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectLocal(port), -1);
    // Nine pauses between the attempts give a late agent time to listen.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_NE(Log().find("cannot connect to 127.0.0.1 port " + std::to_string(port)), std::string::npos) << Log();
}

TEST_F(ConnectTest, AListenerThatAppearsLateIsReached)
{
    const uint16_t port = FreeLocalPort();
    int listener = -1;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
    });
    const int s = ConnectLocal(port);
    late.join();
    EXPECT_GE(s, 0);
    if (s >= 0)
        ::close(s);
    ::close(listener);
}

TEST_F(ConnectTest, BadHostsGiveMinusOne)
{
    EXPECT_EQ(ConnectTo(nullptr, 1), -1);
    EXPECT_EQ(ConnectTo("", 1), -1);
    EXPECT_EQ(ConnectTo("1.2.3.4.5", 1), -1);
    EXPECT_EQ(ConnectTo("no-such-host.invalid", 1), -1);
}

} // namespace
