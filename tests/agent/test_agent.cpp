#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "agentfixture.h"
#include "javatools/wire/runchannel.h"
#include "platform/rtl/filedescriptor.h"

namespace {

const char* const MainSource = R"(public class Main {
    int count = 7;
    static String greeting = "Hello World";
    int[] numbers = {10, 20, 30};
    char letter = 'A';
    String[] words = {"one", "two"};

    String accented = "caf\u00e9 \u20ac" + "x".repeat(100);

    int twice(int v) {
        int r = v * 2; // TWICE
        return r;
    }

    static int triple(int v) {
        int r = v * 3; // TRIPLE
        return r;
    }

    void run() {
        String text = "Hello World";
        boolean flag = true;
        long big = 1L << 40;
        int total = 0;
        total = total + twice(3); // CALL
        total = total + 1; // AFTER
        int thrice = triple(2);
        System.out.println("total " + total + " " + text + " " + flag + " " + big);
    }

    void loop(int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            sum += i; // LOOP
        }
        System.out.println("sum " + sum);
    }

    void handle() {
        int h = 1;
        h = Helper.work(h); // INTO
        count = h; // HANDLED
    }

    public static void main(String[] args) {
        Main m = new Main();
        if (args.length > 0 && args[0].equals("helper"))
            Helper.dispatch(m);
        else if (args.length > 0)
            m.loop(Integer.parseInt(args[0]));
        else
            m.run();
    }
}

class Helper {
    static int work(int v) {
        int w = v + 1; // WORK
        return w;
    }

    static void dispatch(Main m) {
        m.handle(); // DISPATCH
        System.out.println("dispatched " + m.count); // DISPATCHED
    }
}
)";

int LineOf(const std::string& marker)
{
    std::istringstream in(MainSource);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (line.find("// " + marker) != std::string::npos)
            return number;
    return -1;
}

// A frame of the wire: the payload's length, low byte first, then the payload.
std::string Frame(const std::string& payload)
{
    const auto size = payload.size();
    return std::string{static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)} + payload;
}

std::string ReadFile(const fs::path& name)
{
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AgentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Classes = fs::temp_directory_path() / ("korvex_agent_classes_" + std::to_string(::getpid()));
        fs::create_directories(Classes);
        std::ofstream(Classes / "Main.java") << MainSource;
        ChildProcess javac({JdkBin("javac").string(), "-g", "-d", Classes.string(), (Classes / "Main.java").string()},
                           {"PATH=/usr/bin:/bin"}, Classes / "javac.txt");
        CompiledStatus = javac.WaitExit();
    }
    static void TearDownTestSuite() { fs::remove_all(Classes); }

    void SetUp() override
    {
        ASSERT_EQ(CompiledStatus, std::optional<int>(0)) << "javac (nothing: not ended within " << EventWaitSeconds() << " s)\n" << ReadFile(Classes / "javac.txt");
        Drive = fs::temp_directory_path() / ("korvex_agent_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Drive);
        fs::create_directories(Drive);
    }
    void TearDown() override
    {
        Client.reset();
        Java.reset();
        fs::remove_all(Drive);
    }

    // Starts the program as the IDE does, with a private channel of its own,
    // and connects the test client with the run's secret.
    void Start(const std::vector<std::string>& programArguments = {}, const std::string& agentOption = "-XrunRookwatch")
    {
        Launch(programArguments, agentOption);
        Port = Channel->WaitForPort(Java->Pid(), EventWaitMilliseconds());
        ASSERT_NE(Port, 0) << Output();
        Client = std::make_unique<IdeClient>(Port, Channel->Secret());
        ASSERT_TRUE(Client->Connected()) << Output();
    }

    // spoil, when given, changes the channel folder (named in the program's
    // environment unless unnamed) before the program starts.
    void Launch(const std::vector<std::string>& programArguments, const std::string& agentOption,
                bool withChannel = true, const std::function<void(const std::string&)>& spoil = {})
    {
        std::vector<std::string> arguments = {JdkBin("java").string(), "-Xdebug", agentOption, "-cp",
                                              Classes.string(), "Main"};
        arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
        std::vector<std::string> environment = {
            "LD_LIBRARY_PATH=" + (BuildDirectory() / "korvex" / "lib").string(),
            "KORVEX_DRIVE_C=" + Drive.string(), "PATH=/usr/bin:/bin", "HOME=" + Drive.string()};
        Channel = std::make_unique<TRunChannel>();
        ASSERT_TRUE(Channel->Open());
        if (withChannel)
            environment.push_back(std::string(RunChannelVariable) + "=" + Channel->Folder());
        if (spoil)
            spoil(Channel->Folder());
        // A sanitizer build's runtime must come first in the java that loads the agent.
        for (const char* name : {"LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        Java = std::make_unique<ChildProcess>(arguments, environment, Drive / "output.txt");
    }

    std::string Output() const { return ReadFile(Drive / "output.txt"); }

    void ExpectStopAt(int line, const std::string& className = "Main")
    {
        const auto stop = Client->NextStop();
        ASSERT_TRUE(stop.has_value()) << "no stop report within " << EventWaitSeconds() << " s\n" << Output();
        EXPECT_EQ(stop->ClassName, className);
        EXPECT_EQ(stop->Lines, std::vector<int>{line});
    }

    // Steps with the given command until a report names a line; returns it.
    int StepToNextLine(bool into)
    {
        for (int i = 0; i < 200; ++i) {
            into ? Client->SendStepInto() : Client->SendStepOver();
            const auto stop = Client->NextStop();
            if (!stop)
                return -1;
            if (stop->ClassName != "Main")
                return -2;
            if (!stop->Lines.empty())
                return stop->Lines.front();
        }
        return -3;
    }

    std::string Evaluate(const std::function<void()>& pushes)
    {
        Client->SendBeginEval();
        pushes();
        Client->SendGetValue();
        return Client->NextValue().value_or("<no answer>");
    }

    void ExpectEndsWithStatusZero()
    {
        const auto status = Java->WaitExit();
        ASSERT_TRUE(status.has_value()) << "the program did not end within " << EventWaitSeconds() << " s\n" << Output();
        EXPECT_EQ(*status, 0) << Output();
    }

    static inline fs::path Classes;
    static inline std::optional<int> CompiledStatus;
    std::uint16_t Port = 0;
    fs::path Drive;
    std::unique_ptr<ChildProcess> Java;
    std::unique_ptr<IdeClient> Client;
    std::unique_ptr<TRunChannel> Channel;
};

TEST_F(AgentTest, BreakpointStopsWithClassLineAndStopThenTheProgramRunsToItsEnd)
{
    Start();
    // Set before "main" runs, and in force when it does.
    ASSERT_TRUE(Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL")));
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    Client->SendContinue();
    ExpectEndsWithStatusZero();
    EXPECT_NE(Output().find("total 7 Hello World true 1099511627776"), std::string::npos) << Output();
    EXPECT_TRUE(Client->WaitClosed());
    // The log was emptied as the agent loaded, and the agent wrote nothing of its own.
    const std::string log = ReadFile(Drive / "DebugLog.log");
    EXPECT_TRUE(log.empty() || log == "DebugLog: Deleting File Handle!\n") << log;
}

TEST_F(AgentTest, WatchesReadLocalsFieldsAndArrayElements)
{
    Start();
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("AFTER"));
    Client->SendContinue();
    ExpectStopAt(LineOf("AFTER"));
    struct Case {
        const char* Name;
        std::function<void()> Pushes;
        std::string Expected;
    };
    IdeClient& c = *Client;
    const std::vector<Case> cases = {
        {"int local", [&] { c.SendPushLocal("total"); }, "6"},
        {"text with a blank arrives whole", [&] { c.SendPushLocal("text"); }, "Hello World"},
        {"boolean local", [&] { c.SendPushLocal("flag"); }, "true"},
        {"long local", [&] { c.SendPushLocal("big"); }, "1099511627776"},
        {"integer", [&] { c.SendPushInt(42); }, "42"},
        {"int field", [&] { c.SendPushLocal("this"); c.SendPushField("count", "I"); }, "7"},
        {"char field", [&] { c.SendPushLocal("this"); c.SendPushField("letter", "C"); }, "A"},
        {"static field", [&] { c.SendPushLocal("this"); c.SendPushField("greeting", "Ljava/lang/String;"); },
         "Hello World"},
        {"int array element",
         [&] { c.SendPushLocal("this"); c.SendPushField("numbers", "[I"); c.SendPushInt(1); c.SendIndexArray(); },
         "20"},
        {"object array element",
         [&] { c.SendPushLocal("this"); c.SendPushField("words", "[Ljava/lang/String;"); c.SendPushInt(1);
               c.SendIndexArray(); },
         "two"},
        {"index past the end", 
         [&] { c.SendPushLocal("this"); c.SendPushField("numbers", "[I"); c.SendPushInt(3); c.SendIndexArray(); },
         "???"},
        {"negative index",
         [&] { c.SendPushLocal("this"); c.SendPushField("numbers", "[I"); c.SendPushInt(-1); c.SendIndexArray(); },
         "???"},
        {"index that is no integer",
         [&] { c.SendPushLocal("this"); c.SendPushField("numbers", "[I"); c.SendPushLocal("text");
               c.SendIndexArray(); },
         "???"},
        {"indexing what is no array", [&] { c.SendPushLocal("text"); c.SendPushInt(0); c.SendIndexArray(); }, "???"},
        {"unknown local", [&] { c.SendPushLocal("nothing"); }, "???"},
        {"field with the wrong signature", [&] { c.SendPushLocal("this"); c.SendPushField("count", "J"); }, "???"},
        {"failed push leaves what is below", [&] { c.SendPushInt(5); c.SendPushLocal("nothing"); }, "5"},
        {"empty stack", [] {}, "???"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Evaluate(test.Pushes), test.Expected) << test.Name;
    Client->SendContinue();
    ExpectEndsWithStatusZero();
}

TEST_F(AgentTest, StepOverRunsTheCallAndStepIntoEntersIt)
{
    Start();
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL"));
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    // Into: the next line reported is the callee's first.
    EXPECT_EQ(StepToNextLine(true), LineOf("TWICE"));
    EXPECT_EQ(Evaluate([&] { Client->SendPushLocal("v"); }), "3");
    // Run from inside the callee runs to the end, without a stop on its return.
    Client->SendContinue();
    ExpectEndsWithStatusZero();
    EXPECT_FALSE(Client->NextStop(std::chrono::seconds(1)).has_value());

    Start();
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL"));
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    // Over: the call runs at full speed and the step ends on the next line,
    // reported once although a breakpoint stands there too.
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("AFTER"));
    EXPECT_EQ(StepToNextLine(false), LineOf("AFTER"));
    EXPECT_EQ(Evaluate([&] { Client->SendPushLocal("total"); }), "6");
    Client->SendContinue();
    ExpectEndsWithStatusZero();
    EXPECT_FALSE(Client->NextStop(std::chrono::seconds(1)).has_value());
}

// A stop in a class the thread was not stopped in before names that class;
// naming it runs no Java on the stopped thread, whose stepping events are
// still on: a call there would come back to the agent as an event of its own.
TEST_F(AgentTest, StepsIntoAndOutToAnotherClassAreReportedAndTheProgramGoesOn)
{
    Start({"helper"});
    Client->SendSetBreakpoint("Main", "handle", "()V", LineOf("INTO"));
    Client->SendContinue();
    ExpectStopAt(LineOf("INTO"));
    Client->SendStepInto();
    ExpectStopAt(LineOf("WORK"), "Helper");
    Client->SendResume();
    // The resume from inside the callee stops again once it has returned.
    std::optional<IdeClient::Stop> stop = Client->NextStop();
    for (int i = 0; stop && stop->Lines != std::vector<int>{LineOf("HANDLED")} && i < 50; ++i) {
        Client->SendStep();
        stop = Client->NextStop();
    }
    ASSERT_TRUE(stop.has_value()) << Output();
    ASSERT_EQ(stop->Lines, std::vector<int>{LineOf("HANDLED")});

    // Over, from the method's last line: the step leaves it for its caller
    // in the other class, where the next line is reported.
    for (int i = 0; i < 50 && stop && stop->ClassName == "Main"; ++i) {
        Client->SendStepOver();
        stop = Client->NextStop();
    }
    ASSERT_TRUE(stop.has_value()) << "the step out of the method never came back\n" << Output();
    EXPECT_EQ(stop->ClassName, "Helper");
    EXPECT_EQ(stop->Lines, std::vector<int>{LineOf("DISPATCHED")});
    Client->SendResume();
    ExpectEndsWithStatusZero();
    EXPECT_NE(Output().find("dispatched 2"), std::string::npos) << Output();
}

TEST_F(AgentTest, BadFramesAreIgnoredAndTheAgentServesOn)
{
    Start();
    const std::string continueRun = std::string("\xe8\x03", 2) + std::string(1000, '\x01'); // a continue carrying more: no command
    Client->SendRaw(std::string("\x01\x00\x04", 3) + std::string("\x01\x00\xc8", 3) + std::string("\x00\x00", 2) +
                    std::string("\x05\x00\x06Main", 7) + std::string("\x06\x00\x0fnine\n", 8) +
                    std::string("\x04\x00\x0d" "abc", 6) + std::string("\xff\x03", 2) + std::string(1023, '\x01') +
                    continueRun);
    // Nothing of that may have let "main" run: the breakpoint is still in time.
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL"));
    Client->SendSetBreakpoint("NoSuchClass", "run", "()V", 1);
    Client->SendSetBreakpoint("Main", "noSuchMethod", "()V", 1);
    Client->SendSetBreakpoint("Main", "run", "()V", 1); // no code on that line
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    Client->SendContinue();
    ExpectEndsWithStatusZero();
}

TEST_F(AgentTest, ClosingTheConnectionEndsTheProgramWithStatusZero)
{
    Start();
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL"));
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    Client->Close();
    ExpectEndsWithStatusZero();
    EXPECT_EQ(Output().find("total"), std::string::npos) << Output();
}

// An agent that cannot serve its IDE ends the program unrun, with an error,
// and says why on the program's error output: the user sees only that.
TEST_F(AgentTest, WithoutItsIdeOrItsChannelTheProgramNeverRunsAndEndsWithAnError)
{
    const auto openToOthers = [](const std::string& folder) {
        fs::permissions(folder, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    };
    const auto withoutSecret = [](const std::string& folder) { fs::remove(folder + "/secret"); };
    const auto secretOpenToOthers = [](const std::string& folder) {
        fs::permissions(folder + "/secret", fs::perms::others_read, fs::perm_options::add);
    };
    const struct {
        const char* What;
        bool WithChannel;
        std::function<void(const std::string&)> Spoil;
        std::string Why;
    } cases[] = {
        {"no IDE", true, {}, "the IDE did not connect"},
        {"no channel", false, {}, std::string(RunChannelVariable) + " is not set"},
        {"a channel folder others may enter", true, openToOthers, "not private to this user"},
        {"a channel without its secret", true, withoutSecret, "not private to this user"},
        {"a secret others may read", true, secretOpenToOthers, "not private to this user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Launch({}, "-XrunRookwatch", c.WithChannel, c.Spoil);
        // About ten seconds of waiting for the IDE, then the end.
        const auto status = Java->WaitExit();
        ASSERT_TRUE(status.has_value()) << "the program did not end within " << EventWaitSeconds() << " s";
        EXPECT_NE(*status, 0) << Output();
        const std::string output = Output();
        EXPECT_EQ(output.find("total"), std::string::npos) << output;
        EXPECT_EQ(output.rfind("Rookwatch: ", 0), 0u) << output;
        EXPECT_NE(output.find(c.Why), std::string::npos) << output;
        EXPECT_NE(output.find("the program does not run\n"), std::string::npos) << output;
        Java.reset();
    }
}

// A frame's fields end with its payload: what an earlier, longer frame left
// in the buffers is never read, and a field cut by the end is the field.
TEST_F(AgentTest, FieldsCutByThePayloadAfterALongerFrameAreAnsweredFromTheCutField)
{
    Start();
    // A breakpoint whose line is cut by the payload's end, after a longer frame.
    Client->SendRaw(Frame("\x0d" + std::string(300, 'q') + "\n") +
                    Frame("\x06Main\nrun\n()V\n" + std::to_string(LineOf("AFTER"))));
    Client->SendContinue();
    ExpectStopAt(LineOf("AFTER"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Frame("\x0d" "text\n") + Frame("\x0d" "big"), "1099511627776"},
        {Frame("\x0f" "123456\n") + Frame("\x0f" "42"), "42"},
        {Frame("\x0d" "this\n") + Frame("\x0c" "count\nI\n") + Frame("\x0d" "this") + Frame("\x0c" "letter\nC"),
         "A"},
        // A missing field is empty: no local has that name.
        {Frame("\x0f" "5\n") + Frame("\x0d"), "5"},
    };
    for (const auto& [frames, expected] : cases) {
        Client->SendBeginEval();
        Client->SendRaw(frames);
        Client->SendGetValue();
        EXPECT_EQ(Client->NextValue().value_or("<no answer>"), expected) << frames;
    }
    Client->SendContinue();
    ExpectEndsWithStatusZero();
}

TEST_F(AgentTest, ABreakpointInAStaticMethodStopsThere)
{
    Start();
    Client->SendSetBreakpoint("Main", "triple", "(I)I", LineOf("TRIPLE"));
    Client->SendContinue();
    ExpectStopAt(LineOf("TRIPLE"));
    EXPECT_EQ(Evaluate([&] { Client->SendPushLocal("v"); }), "2");
    // Cleared by the same static lookup: the program runs to its end.
    Client->SendClearBreakpoint("Main", "triple", "(I)I", LineOf("TRIPLE"));
    Client->SendContinue();
    ExpectEndsWithStatusZero();
}

// Values are the program's 8-bit text: 80 characters, one byte each, '?'
// for what Latin-1 lacks, so no cut falls inside a character.
TEST_F(AgentTest, AValueIsLatin1TextOfAtMostEightyCharacters)
{
    Start();
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("AFTER"));
    Client->SendContinue();
    ExpectStopAt(LineOf("AFTER"));
    EXPECT_EQ(Evaluate([&] { Client->SendPushLocal("this"); Client->SendPushField("accented", "Ljava/lang/String;"); }),
              "caf\xe9 ?" + std::string(74, 'x'));
    Client->SendContinue();
    ExpectEndsWithStatusZero();
}

TEST_F(AgentTest, ASecondConnectionIsClosedAtOnceAndTheFirstIsServedOn)
{
    Start();
    const int second = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(second, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        pollfd fd{second, POLLIN, 0};
        ASSERT_EQ(::poll(&fd, 1, EventWaitMilliseconds()), 1) << "the second connection hangs";
        char byte = 0;
        EXPECT_LE(::recv(second, &byte, 1, 0), 0);
    }
    ::close(second);
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL"));
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    Client->SendContinue();
    ExpectEndsWithStatusZero();
}

// The agent listens where the system lets it, whatever its option says: a
// program that took the port an option names is never the agent, and a
// client that does not open with the run's secret is closed unserved.
TEST_F(AgentTest, OnlyTheClientWithTheRunsSecretDrivesTheProgramAndASquatterIsNeverTheAgent)
{
    const TFileDescriptor squatter(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(squatter.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(squatter.Get(), 5), 0);
    ASSERT_EQ(::getsockname(squatter.Get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::uint16_t squatted = ntohs(address.sin_port);

    Launch({}, "-XrunRookwatch:port=" + std::to_string(squatted));
    Port = Channel->WaitForPort(Java->Pid(), EventWaitMilliseconds());
    ASSERT_NE(Port, 0) << Output();
    EXPECT_NE(Port, squatted);
    const std::vector<std::pair<const char*, std::string>> strangers = {
        {"a command at once", Frame("\x01")},
        {"a wrong secret", Frame(std::string(64, '0'))},
        {"nothing", ""},
    };
    for (const auto& [what, bytes] : strangers) {
        SCOPED_TRACE(what);
        IdeClient stranger(Port);
        ASSERT_TRUE(stranger.Connected());
        if (!bytes.empty())
            stranger.SendRaw(bytes);
        EXPECT_TRUE(stranger.WaitClosed());
    }
    EXPECT_EQ(Output().find("total"), std::string::npos) << "a stranger let the program run";
    Client = std::make_unique<IdeClient>(Port, Channel->Secret());
    ASSERT_TRUE(Client->Connected());
    Client->SendContinue();
    ExpectEndsWithStatusZero();
    EXPECT_NE(Output().find("total 7"), std::string::npos) << Output();
    pollfd waiting{squatter.Get(), POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "a connection reached the squatter";
}

// Strangers that connect before the IDE, silent or sending a frame byte by
// byte, are read together with it: none of them holds up the IDE, which is
// served and runs the program, and each of them is closed unserved.
TEST_F(AgentTest, TenSilentAndTenSlowStrangersConnectedFirstNeverHoldUpTheIde)
{
    Launch({}, "-XrunRookwatch");
    Port = Channel->WaitForPort(Java->Pid(), EventWaitMilliseconds());
    ASSERT_NE(Port, 0) << Output();
    std::vector<std::unique_ptr<IdeClient>> silent;
    std::vector<std::unique_ptr<IdeClient>> slow;
    for (auto* strangers : {&silent, &slow}) {
        for (int i = 0; i < 10; ++i) {
            strangers->push_back(std::make_unique<IdeClient>(Port));
            ASSERT_TRUE(strangers->back()->Connected());
        }
    }
    // A byte of a well-formed opening every 200 ms: a full one would take
    // longer than the agent's whole wait.
    const std::jthread trickle([&](std::stop_token stop) {
        const std::string opening = Frame(std::string(64, 'a'));
        for (std::size_t at = 0; at < opening.size() && !stop.stop_requested(); ++at) {
            for (const auto& stranger : slow)
                stranger->SendRaw(opening.substr(at, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto connected = std::chrono::steady_clock::now();
    Client = std::make_unique<IdeClient>(Port, Channel->Secret());
    ASSERT_TRUE(Client->Connected());
    Client->SendSetBreakpoint("Main", "run", "()V", LineOf("CALL"));
    Client->SendContinue();
    ExpectStopAt(LineOf("CALL"));
    const auto served = std::chrono::steady_clock::now() - connected;
    RecordProperty("MillisecondsFromConnectToFirstStop",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(served).count()));
    Client->SendContinue();
    ExpectEndsWithStatusZero();
    EXPECT_NE(Output().find("total 7"), std::string::npos) << Output();
    for (const auto* strangers : {&silent, &slow})
        for (const auto& stranger : *strangers)
            EXPECT_TRUE(stranger->WaitClosed());
}

TEST_F(AgentTest, ThousandContinueStopCyclesOnALoopBreakpoint)
{
    constexpr int Cycles = 1000;
    Start({std::to_string(Cycles)});
    // Set twice, one breakpoint: a single clear removes it.
    Client->SendSetBreakpoint("Main", "loop", "(I)V", LineOf("LOOP"));
    Client->SendSetBreakpoint("Main", "loop", "(I)V", LineOf("LOOP"));
    Client->SendContinue();
    long earlyKb = 0;
    for (int i = 0; i < Cycles; ++i) {
        const auto stop = Client->NextStop();
        ASSERT_TRUE(stop.has_value()) << "cycle " << i << "\n" << Output();
        ASSERT_EQ(stop->Lines, std::vector<int>{LineOf("LOOP")}) << "cycle " << i;
        if (i == 100)
            earlyKb = Java->ResidentKilobytes();
        if (i == Cycles / 2) {
            EXPECT_EQ(Evaluate([&] { Client->SendPushLocal("i"); }), std::to_string(i));
        }
        if (i == Cycles - 1)
            Client->SendClearBreakpoint("Main", "loop", "(I)V", LineOf("LOOP"));
        Client->SendContinue();
    }
    const long lateKb = Java->ResidentKilobytes();
    RecordProperty("ResidentKbAtCycle100", std::to_string(earlyKb));
    RecordProperty("ResidentKbAtEnd", std::to_string(lateKb));
    // A sound agent grows by tens of kilobytes over tens of thousands of
    // stops; a leak of some kilobytes per stop crosses this bound.
    EXPECT_LT(lateKb - earlyKb, 5 * 1024) << "the debugged process grows with every stop";
    ExpectEndsWithStatusZero();
    EXPECT_NE(Output().find("sum 499500"), std::string::npos) << Output();
}

} // namespace
