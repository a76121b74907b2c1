// The frames the debugger sends, pinned against a stand-in agent that
// listens on the port the run hands its agent and speaks the same protocol:
// breakpoints before the first continue, the frames of a watch, the answers
// to stop reports, and answers that come too late.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "debuggerfixture.h"
#include "javatools/wire/runchannel.h"
#include "javatools/wire/socketconnection.h"

namespace {

class StandInAgent : public VDDebugProtocol {
public:
    // On the port; with a run's channel folder, on a port of its own that
    // it announces there, serving only a client that opens with the secret.
    explicit StandInAgent(std::uint16_t port, const std::string& channel = {})
    {
        Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        Bound = ::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(Listener, 1) == 0 &&
                ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        if (!channel.empty()) {
            Secret = ReadRunSecret(channel);
            Bound = Bound && !Secret.empty() && PublishRunPort(channel, ntohs(address.sin_port));
        }
        Thread = std::thread([this] { Serve(); });
    }
    ~StandInAgent() override
    {
        ::shutdown(Listener, SHUT_RDWR);
        if (Connection)
            Connection->Stop();
        if (Peer >= 0)
            ::shutdown(Peer, SHUT_RDWR);
        Thread.join();
        ::close(Listener);
        if (Peer >= 0)
            ::close(Peer);
    }

    // Waits until n frames have come; all of them so far. The main thread
    // answers stop reports, so its events go on meanwhile.
    std::vector<std::string> Frames(std::size_t n)
    {
        EXPECT_TRUE(WaitForEvent(std::to_string(n) + " frames from the IDE", [&] {
            const std::lock_guard<std::mutex> lock(Mutex);
            return Received.size() >= n;
        }));
        const std::lock_guard<std::mutex> lock(Mutex);
        return Received;
    }
    std::vector<std::string> TakeFrames(std::size_t n)
    {
        std::vector<std::string> frames = Frames(n);
        const std::lock_guard<std::mutex> lock(Mutex);
        Received.clear();
        return frames;
    }
    // Whatever came within a short while, taken.
    std::vector<std::string> Quiet()
    {
        HandleEventsFor(300);
        const std::lock_guard<std::mutex> lock(Mutex);
        std::vector<std::string> frames = std::move(Received);
        Received.clear();
        return frames;
    }

    void OnContinue() override { Note("continue"); }
    void OnStepInto() override { Note("step into"); }
    void OnStepOver() override { Note("step over"); }
    void OnSetBreakpoint(const char* c, const char* m, const char* s, int line) override
    {
        Note(std::string("set ") + c + " " + m + " " + s + " " + std::to_string(line));
    }
    void OnClearBreakpoint(const char* c, const char* m, const char* s, int line) override
    {
        Note(std::string("clear ") + c + " " + m + " " + s + " " + std::to_string(line));
    }
    void OnResume() override { Note("resume"); }
    void OnStep() override { Note("step"); }
    void OnBeginEval() override { Note("begin"); }
    void OnPushLocal(const char* name) override { Note(std::string("local ") + name); }
    void OnPushField(const char* name, const char* signature) override
    {
        Note(std::string("field ") + name + " " + signature);
    }
    void OnPushInt(int value) override { Note("int " + std::to_string(value)); }
    void OnIndexArray() override { Note("index"); }
    void OnGetValue() override
    {
        Note("get");
        const int request = ++Requests;
        if (AnswerLate && request == 1)
            return; // answered with the next one
        if (AnswerLate && request == 2)
            SendValue("first");
        SendValue(request == 2 && AnswerLate ? "second" : Answer.c_str());
    }

    int Send(int length) override { return Connection->Send(length); }
    char* GetBuffer() override { return Connection->GetBuffer(); }
    std::unique_lock<std::mutex> LockSend() override { return Connection->LockSend(); }

    bool Connected() const { return Peer >= 0; }
    bool Bound = false;
    std::atomic<bool> AnswerLate{false};
    std::string Answer = "7";
    // From now on the first request is answered only with the second.
    void AnswerLateFromNow()
    {
        Requests = 0;
        AnswerLate = true;
    }

private:
    void Serve()
    {
        const int peer = ::accept(Listener, nullptr, nullptr);
        if (peer < 0)
            return;
        if (!Secret.empty() && !ReceiveRunSecret(peer, Secret, 5000)) {
            ::close(peer);
            return;
        }
        Peer = peer;
        Connection = std::make_unique<VDDebugConnection>(Peer);
        Connection->SetProtocol(this);
        Connection->Run();
    }
    void Note(const std::string& frame)
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        Received.push_back(frame);
    }

    int Listener = -1;
    std::string Secret;
    std::atomic<int> Peer{-1};
    std::unique_ptr<VDDebugConnection> Connection;
    std::thread Thread;
    std::mutex Mutex;
    std::vector<std::string> Received;
    std::atomic<int> Requests{0};
};

// A debugger whose program is the stand-in agent, made on the run's channel;
// nothing is started.
class AgentOnlyDebugger : public VDJavaDebug2 {
public:
    using VDJavaDebug2::VDJavaDebug2;
    std::function<void(const std::string&)> Started;
    pid_t LaunchProgram(const std::vector<std::string>&, std::string&) override
    {
        if (Started)
            Started(GetRunChannel() ? GetRunChannel()->Folder() : std::string());
        return 0;
    }
};

class FrameTest : public DebuggerTest {
protected:
    void SetUp() override
    {
        DebuggerTest::SetUp();
        MakeProgram();
        ASSERT_NO_FATAL_FAILURE(Generate());
        Items = std::make_unique<Menu>();
        MakeDebugger();
    }
    // The project's own debugger: the element peers send through it.
    void MakeDebugger()
    {
        auto debugger = std::make_unique<AgentOnlyDebugger>("Hello", akConsoleApplication, &Items->Group);
        debugger->SetProject(Project.get());
        debugger->Started = [this](const std::string& channel) {
            Agent = std::make_unique<StandInAgent>(0, channel);
            EXPECT_TRUE(Agent->Bound) << "no port announced in " << channel;
        };
        Debugger = debugger.get();
        Project->SetCodeDebug(std::move(debugger));
    }
    void TearDown() override
    {
        Project->SetCodeDebug(nullptr);
        Agent.reset();
        DebuggerTest::TearDown();
    }
    // The frames a breakpoint on the element sends.
    std::string SetFrame(VDFlowNodeModel* node, const std::string& method)
    {
        return "set Hello " + method + " " + std::to_string(PeerOf(node)->GetLine());
    }
    // The agent's side: its connection's protocol object sends the report.
    void Report(const std::string& className, const std::vector<int>& lines, bool stopped = true)
    {
        if (!className.empty())
            Agent->SendClassLocated(className.c_str());
        for (int line : lines)
            Agent->SendLineReached(line);
        if (stopped)
            Agent->SendStopped();
    }

    std::unique_ptr<Menu> Items; // made once the application exists
    std::unique_ptr<StandInAgent> Agent;
    AgentOnlyDebugger* Debugger = nullptr; // the project's
};

TEST_F(FrameTest, EveryBreakpointReachesTheAgentBeforeTheFirstContinue)
{
    PeerOf(InLoop)->SetBreakpoint();
    PeerOf(InSquare)->SetBreakpoint();
    Debugger->StepOver(); // from idle, like Run
    const std::vector<std::string> frames = Agent->TakeFrames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2], "continue");
    std::vector<std::string> sets(frames.begin(), frames.begin() + 2);
    std::sort(sets.begin(), sets.end());
    for (const std::string& set : sets)
        EXPECT_EQ(set.rfind("set Hello ", 0), 0u) << set;
    EXPECT_NE(sets[0].find(" " + std::to_string(PeerOf(InLoop)->GetLine())), std::string::npos);
    EXPECT_EQ(Items->State(), Going);
    // Set while running: sent at once.
    PeerOf(Last)->SetBreakpoint();
    const std::vector<std::string> more = Agent->TakeFrames(1);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(more[0].ends_with(" " + std::to_string(PeerOf(Last)->GetLine()))) << more[0];
}

TEST_F(FrameTest, StopReportsResumeStepOrStopAtTheFirstMappedLine)
{
    Debugger->Run();
    ASSERT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"continue"});
    const int inLoop = PeerOf(InLoop)->GetLine();
    const int call = PeerOf(Call)->GetLine();

    // A library class, a unit-less class: resumed, nothing shown.
    Report("java.lang.String", {inLoop});
    EXPECT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"resume"});
    // Lines of the unit that belong to no element: one more step.
    Report("Hello", {1, 100000});
    EXPECT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"step"});
    // Out of order: lines before any class, a stop without a class.
    Report("", {inLoop}, false);
    Report("", {}, true);
    EXPECT_TRUE(Agent->Quiet().empty());
    EXPECT_EQ(Stops, 0);

    // Two mapped lines: the first is the stop.
    Report("Hello", {inLoop, call});
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(Debugger->GetCurrentElement(), PeerOf(InLoop));
    EXPECT_EQ(Items->State(), Halted);
    EXPECT_TRUE(Agent->Quiet().empty());

    Debugger->TraceInto();
    EXPECT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"step into"});
    Report("Hello", {call});
    ASSERT_TRUE(WaitForStop());
    Debugger->StepOver();
    EXPECT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"step over"});
}

// Deleting a case frees its body's element peers; neither the line map nor
// the current element may hand them out afterwards.
TEST_F(FrameTest, ElementsDeletedWhileStoppedAreNeverShownAndStopsOnTheirLinesShowNone)
{
    // The project drawn again with a case, and built.
    Project->SetCodeDebug(nullptr);
    AddCase();
    ASSERT_NO_FATAL_FAILURE(Generate());
    MakeDebugger();
    const int inCase = PeerOf(InCase)->GetLine();
    const int last = PeerOf(Last)->GetLine();
    ASSERT_GT(inCase, 0);

    Debugger->Run();
    ASSERT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"continue"});
    // Stopped in the case body, which is then deleted under the stop.
    Report("Hello", {inCase});
    ASSERT_TRUE(WaitForStop());
    ASSERT_EQ(Debugger->GetCurrentElement(), PeerOf(InCase));
    ChartOf(Run_)->DeleteNodes({Case});
    EXPECT_EQ(Debugger->GetCurrentElement(), nullptr);
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), nullptr);
    // With no current element a step continues.
    Debugger->TraceInto();
    EXPECT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"continue"});

    // The old code still runs: a stop on the deleted body's line stops
    // there with nothing shown; one on a live element shows it again.
    Report("Hello", {inCase, last});
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(Debugger->GetCurrentElement(), nullptr);
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), nullptr);
    EXPECT_EQ(Items->State(), Halted);
    EXPECT_TRUE(Agent->Quiet().empty());
    Debugger->Run();
    Agent->TakeFrames(1);
    Report("Hello", {last});
    ASSERT_TRUE(WaitForStop());
    EXPECT_EQ(Debugger->GetCurrentElement(), PeerOf(Last));
    EXPECT_EQ(VDFlowElementPeer::GetCurrent(), PeerOf(Last));
}

// The receive thread leaves the project alone: a report names its class by
// text, and the unit it means is looked up when the main thread takes it.
TEST_F(FrameTest, AStopReportIsMappedWhenTheMainThreadTakesIt)
{
    Debugger->Run();
    Agent->TakeFrames(1);
    Report("Hello", {PeerOf(InLoop)->GetLine()});
    // The whole report is in while the main thread is busy; then the main
    // thread renames the unit before it takes the report.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Main->SetName("Renamed");
    EXPECT_EQ(Agent->TakeFrames(1), std::vector<std::string>{"resume"});
    EXPECT_EQ(Stops, 0);
    EXPECT_EQ(Debugger->GetCurrentElement(), nullptr);
    Main->SetName("Hello");
}

TEST_F(FrameTest, AWatchOnAnArrayElementSendsItsPathAndLateAnswersAreDropped)
{
    Debugger->Run();
    Agent->TakeFrames(1);
    Report("Hello", {PeerOf(InLoop)->GetLine()});
    ASSERT_TRUE(WaitForStop());

    std::string value;
    std::unique_ptr<P_Token> tree = P_SimpleExpression::Parse(T("{total}[{i}]"));
    ASSERT_NE(tree, nullptr);
    Debugger->Evaluate(tree.get(), Run_->GetLocals(), Main->GetSymbols(), value);
    EXPECT_EQ(value, "7");
    EXPECT_EQ(Agent->TakeFrames(6), (std::vector<std::string>{"begin", "local this", "field total [I", "local i",
                                                               "index", "get"}));

    // The first answer comes after its request gave up: it is not taken
    // for the answer of the next one.
    Agent->AnswerLateFromNow();
    std::unique_ptr<P_Token> i = P_SimpleExpression::Parse(T("{i}"));
    const auto started = std::chrono::steady_clock::now();
    Debugger->Evaluate(i.get(), Run_->GetLocals(), Main->GetSymbols(), value);
    EXPECT_EQ(value, "???");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    Debugger->Evaluate(i.get(), Run_->GetLocals(), Main->GetSymbols(), value);
    EXPECT_EQ(value, "second");
}

// The agent answers with the program's 8-bit text; the list shows it as such.
TEST_F(FrameTest, AWatchValueIsShownAsTheProgramsLatin1Text)
{
    Debugger->Run();
    Agent->TakeFrames(1);
    Report("Hello", {PeerOf(InLoop)->GetLine()});
    ASSERT_TRUE(WaitForStop());
    Agent->Answer = "caf\xe9 \xbd \xff";
    Watches = std::make_unique<TWatchListFrm>(nullptr, Project.get());
    SetWatchListFrm(Watches.get());
    AddWatch("{i}", Run_->GetLocals());
    EXPECT_EQ(Watches->ListBox1->item(0)->text(), QString::fromUtf8("{i}: caf\u00e9 \u00bd \u00ff"));
}

// The run talks only to the port its agent announced: a program listening
// on 3200 is never reached, and an agent that announced a port it does not
// listen on ends the run with the reason.
TEST_F(FrameTest, AnAgentThatNeverAnswersEndsTheRunAndAListenerOn3200IsNeverReached)
{
    StandInAgent foreign(3200);
    Debugger->Started = [](const std::string& channel) { PublishRunPort(channel, FreeLocalPort()); };
    SetDebuggerMessages(&Messages);
    Debugger->Run();
    SetDebuggerMessages(nullptr);
    const std::uint16_t port = Debugger->GetAgentPort();
    EXPECT_NE(port, 3200);
    EXPECT_EQ(Items->State(), Idle);
    EXPECT_FALSE(Debugger->IsProgramRunning());
    EXPECT_NE(Messages.GetText().find("Unable to reach the debugger agent on port " + std::to_string(port) +
                                      " of 127.0.0.1"),
              std::string::npos)
        << Messages.GetText();
    EXPECT_TRUE(foreign.Quiet().empty());
    EXPECT_FALSE(foreign.Connected());
}

TEST_F(FrameTest, TheAgentClosingTheLinkReturnsToIdleAndAStaleNoticeEndsNoNewerRun)
{
    Debugger->Run();
    Agent->TakeFrames(1);
    EXPECT_EQ(Items->State(), Going);
    Agent.reset(); // the link closes
    ASSERT_TRUE(WaitFor("the program's end", [&] { return Ends > 0; }));
    EXPECT_FALSE(Debugger->IsProgramRunning());
    EXPECT_EQ(Items->State(), Idle);

    // A new run; a notice of the old one must not end it.
    Debugger->Run();
    Agent->TakeFrames(1);
    Debugger->ProgramTerminated();
    EXPECT_TRUE(Debugger->IsProgramRunning());
    EXPECT_EQ(Items->State(), Going);
}

} // namespace
