#pragma once
// The socket debugger: starts the built program in the installation's
// java with the agent, talks to the agent over the debug wire protocol and
// maps its stop reports to flowchart elements.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "javatools/wire/debugprotocol.h"
#include "language/codedebug.h"
#include "platform/wintable/windowtable.h"

class TMosApplication;
class TStrings;
class VDCodeDebugMenu;
class TErrorOutputReader;
class TRunChannel;
class VDDebugConnection;
class VDJavaDebug2;

class VDDebugServer : public VDDebugProtocol {
public:
    VDDebugServer(VDDebugConnection* connection, VDJavaDebug2* debugger);

    void OnClassLocated(const char* name) override;
    void OnLineReached(int line) override;
    void OnStopped() override;
    void OnValue(const char* text) override;
    int Send(int length) override;
    char* GetBuffer() override;
    std::unique_lock<std::mutex> LockSend() override;

    // The answer of one DBG_GET_VALUE: "???" when none comes within 1000 ms.
    std::string RequestValue();

private:
    VDDebugConnection* Connection; // not owned
    VDJavaDebug2* Debugger;        // not owned
    std::mutex ReplyMutex;
    std::condition_variable ReplyArrived;
    bool HasReply = false;
    std::string Reply;
    // Answers still owed to requests that gave up: the agent answers each
    // request once and in order, so these are dropped when they come.
    int Abandoned = 0;
};

class VDJavaDebug2 : public VDCodeDebug {
public:
    // kind: 0 window, 1 console, 2 applet.
    VDJavaDebug2(std::string target, int kind, VDCodeDebugMenu* menu);
    ~VDJavaDebug2() override;

    void Run() override;
    void StepOver() override;
    void TraceInto() override;
    void ProgramReset() override;
    void SetBreakpoint(VDFlowElementPeer* element) override;
    void ClearBreakpoint(VDFlowElementPeer* element) override;
    void SetProcedureBreakpoint(VDFlowChartPeer*) override {}
    void ClearProcedureBreakpoint(VDFlowChartPeer*) override {}
    void BreakpointReached(TDebugMessage& message, TStrings* messageLines) override;
    void ProgramStarted() override {}
    void ProgramTerminated() override;
    // Null also when the element was deleted while the program stood there.
    VDFlowElementPeer* GetCurrentElement() override { return CurrentElement.lock().get(); }
    void Evaluate(P_Token* expression, TSymbolTable* locals, TSymbolTable* globals, std::string& value) override;

    bool CanRun() const;
    void EnableRunItems(bool enabled);
    void EnableResetItem(bool enabled);

    // Ends a run completely: process ended and reaped, receive thread
    // joined, connection closed, menu idle. Build calls it before it
    // replaces any unit peer.
    void EndRun();
    bool IsProgramRunning() const { return Server != nullptr; }
    int GetRunNumber() const { return RunNumber; }
    // The started process, or -1.
    pid_t GetProcess() const { return Process; }
    // The line Messages got at the last stop, and at the end of the last run.
    static std::string StopLine(bool atBreakpoint, int stepCommand);
    static std::string EndLine(int waitStatus);
    // The port the agent of the last run announced (0 before the first).
    std::uint16_t GetAgentPort() const { return AgentPort; }

    // The stop report, on the receive thread: collected and, once complete,
    // handed to the main thread, which maps it to an element and posts 6024
    // when it names one.
    void ClassLocated(const char* name);
    void LineReached(int line);
    void Stopped();

    // The project whose units the stop reports name; without one, the main
    // window's current project.
    void SetProject(TMosApplication* project) { Project = project; }
    TMosApplication* GetProject() const;

    // The argument array of the debugged program.
    std::vector<std::string> CommandLine() const;
    // The project folder, where the program runs.
    std::string ProgramFolder() const;

protected:
    // Starts the program; its process id, or -1 with the reason in error.
    // Its environment names the run's channel folder; a program without a
    // terminal writes its error output into the run's pipe.
    virtual pid_t LaunchProgram(const std::vector<std::string>& arguments, std::string& error);
    // The private channel of the run being started (LaunchProgram's), or null.
    const TRunChannel* GetRunChannel() const { return Channel.get(); }

private:
    void ContinueProgram();
    void MarkRunning();
    bool BeginRunning();
    void ShowStop();
    // The main thread's half of a stop report: true when it names an element
    // (which becomes the current one); otherwise the agent is told to go on.
    bool TakeStopReport();
    void ResetState();
    void StartProgram();
    void StopProgram();
    void ReceiveLoop(int run);
    void ReportFailure(const std::string& text);
    // A pipe for the error output of a program without a terminal.
    void OpenErrorOutput();
    // The program's error output that came since the last look, to Messages.
    void ShowErrorOutput();
    // The status of a program that ended by itself (waitpid's form), or -1.
    int CollectExitStatus();
    void SendBreakpoint(VDFlowElementPeer* element, bool set);
    bool EvaluateTree(P_Token* token, TSymbolTable* locals, TSymbolTable* globals);
    bool PushField(const class TSymbol* symbol);

    std::string Target;
    TMosApplication* Project = nullptr;
    int Kind;
    VDCodeDebugMenu* Menu;
    pid_t Process = -1;
    int Socket = -1;
    std::unique_ptr<VDDebugConnection> Connection;
    std::unique_ptr<VDDebugServer> Server;
    std::thread Receiver;
    // Main thread only.
    std::weak_ptr<VDFlowElementPeer> CurrentElement;
    // A stop report: the class and lines as received. The receive thread
    // fills Collecting and moves it to Pending; it never looks at the
    // project, whose units and peers the main thread may change meanwhile.
    struct TStopReport {
        std::string ClassName;
        std::vector<int> Lines;
        int Run = 0;
    };
    std::optional<TStopReport> Collecting; // receive thread only
    std::mutex ReportMutex;
    std::optional<TStopReport> Pending; // guarded by ReportMutex
    // Where the receive thread posts that a report is complete.
    TWindowRegistration Notices;
    int RunNumber = 0;
    std::uint16_t AgentPort = 0;
    std::unique_ptr<TRunChannel> Channel; // while a run starts
    std::atomic<bool> Stopping{false};
    // Set by the receive thread when the agent ended the link of this run.
    std::atomic<bool> LinkEnded{false};
    // What let the program go on last: 0 Run (or a start), 1 Step Over,
    // 2 Trace Into.
    int StepCommand = 0;
    // Where a console program's terminal writes its exit status: a private
    // folder of the run, removed with it.
    std::string StatusFolder;
    int ExitStatus = -1;
    // The error output of a program that has no terminal (not a console
    // program), while it runs and until its last lines are shown.
    std::unique_ptr<TErrorOutputReader> ErrorOutput;
};

// Where the debugger writes what went wrong with a run besides the debug
// log: the main window's Messages lines (null: the log alone).
void SetDebuggerMessages(TStrings* lines);

// The embedded machine's class path without its trailing separators.
std::string MachineClassPath();

// The class path a run of the program in the folder loads its classes by:
// the class output folder first, so that a class an earlier build left
// elsewhere (in the project folder, ".") never shadows the one just built;
// then the machine's class path, ending in "." (where the program runs).
std::string ProgramClassPath(const std::string& programFolder);

// What the watch list and the charts show while the program runs (watches
// as texts, no current element) and once it stopped at the element (or none).
void ShowProgramRunning();
void ShowProgramStopped(VDFlowElementPeer* element);
