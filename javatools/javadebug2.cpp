#include "javatools/javadebug2.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ide/messages/korvexmessages.h"
#include "javatools/codedebugmenu.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/erroroutput.h"
#include "javatools/vdjavac.h"
#include "javatools/vdjavavm.h"
#include "javatools/watchlist.h"
#include "javatools/wire/runchannel.h"
#include "javatools/wire/socketconnection.h"
#include "language/displaytext.h"
#include "language/flowchartpeer.h"
#include "language/ptoken.h"
#include "language/unitbuilder.h"
#include "language/unitpeer.h"
#include "model/identifiers.h"
#include "model/terminalstatus.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/qtstring.h"

extern char** environ;

namespace {
// To the debugger's own window: a stop report is complete.
constexpr UINT StopReportNotice = WM_USER + 1;
// To the debugger's own window: the program wrote lines of error output.
constexpr UINT ErrorOutputNotice = WM_USER + 2;
constexpr auto ValueDeadline = std::chrono::milliseconds(1000);
// The agent waits 10 s for its IDE; it announces its port well before.
constexpr int AgentAnnounceWait = 10000;
TStrings* DebuggerMessages = nullptr;
// How long a program whose link ended may take to end and tell its status.
constexpr auto ExitWait = std::chrono::milliseconds(3000);

// A private folder (mode 0700) under $TMPDIR, with its trailing slash; empty
// when none could be made.
std::string MakeStatusFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvex-run-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

void PostToMainWindow(UINT msg, WPARAM wParam)
{
    if (HWND main = FindWindow("TfrmMain", nullptr))
        PostMessage(main, msg, wParam, 0);
}

std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

void SetDebuggerMessages(TStrings* lines) { DebuggerMessages = lines; }

std::string MachineClassPath()
{
    std::string path = GetJavaVM()->GetClassPathOption();
    while (!path.empty() && path.back() == ':')
        path.pop_back();
    return path;
}

std::string ProgramClassPath(const std::string& programFolder)
{
    std::string machine = MachineClassPath();
    if (machine != "." && !machine.ends_with(":."))
        machine += machine.empty() ? "." : ":.";
    return WithTrailingSlash(ClassOutputFolder(programFolder)) + ":" + machine;
}

// ---- VDDebugServer

VDDebugServer::VDDebugServer(VDDebugConnection* connection, VDJavaDebug2* debugger)
    : Connection(connection), Debugger(debugger)
{
}

void VDDebugServer::OnClassLocated(const char* name) { Debugger->ClassLocated(name); }
void VDDebugServer::OnLineReached(int line) { Debugger->LineReached(line); }
void VDDebugServer::OnStopped() { Debugger->Stopped(); }

void VDDebugServer::OnValue(const char* text)
{
    const std::lock_guard<std::mutex> lock(ReplyMutex);
    if (Abandoned > 0) {
        --Abandoned;
        return;
    }
    Reply = text;
    HasReply = true;
    ReplyArrived.notify_all();
}

int VDDebugServer::Send(int length) { return Connection->Send(length); }
char* VDDebugServer::GetBuffer() { return Connection->GetBuffer(); }
std::unique_lock<std::mutex> VDDebugServer::LockSend() { return Connection->LockSend(); }

std::string VDDebugServer::RequestValue()
{
    {
        const std::lock_guard<std::mutex> lock(ReplyMutex);
        HasReply = false;
        Reply.clear();
    }
    if (!SendGetValue())
        return "???";
    std::unique_lock<std::mutex> lock(ReplyMutex);
    if (!ReplyArrived.wait_for(lock, ValueDeadline, [this] { return HasReply; })) {
        ++Abandoned;
        return "???";
    }
    HasReply = false;
    return Reply;
}

// ---- VDJavaDebug2

VDJavaDebug2::VDJavaDebug2(std::string target, int kind, VDCodeDebugMenu* menu)
    : Target(std::move(target)), Kind(kind), Menu(menu)
{
    ResetState();
    Notices = TWindowRegistration("VDJavaDebug2", "", [this](UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg == StopReportNotice && TakeStopReport())
            PostToMainWindow(MsgDebugBreakpoint, 0);
        if (msg == ErrorOutputNotice)
            ShowErrorOutput();
        return 0;
    });
}

VDJavaDebug2::~VDJavaDebug2() { StopProgram(); }

bool VDJavaDebug2::CanRun() const { return Menu && Menu->IsRunEnabled(); }

void VDJavaDebug2::EnableRunItems(bool enabled)
{
    if (Menu)
        Menu->EnableRun(enabled);
}

void VDJavaDebug2::EnableResetItem(bool enabled)
{
    if (Menu)
        Menu->EnableReset(enabled);
}

// The three run commands share their start: refused unless Run is enabled,
// then the menu group shows a running program.
bool VDJavaDebug2::BeginRunning()
{
    if (!CanRun())
        return false;
    EnableRunItems(false);
    EnableResetItem(true);
    MarkRunning();
    return true;
}

void VDJavaDebug2::Run()
{
    if (!BeginRunning())
        return;
    StepCommand = 0;
    ContinueProgram();
}

void VDJavaDebug2::StepOver()
{
    if (!BeginRunning())
        return;
    const bool step = GetCurrentElement() && Server;
    StepCommand = step ? 1 : 0;
    if (!step)
        ContinueProgram();
    else
        Server->SendStepOver();
}

void VDJavaDebug2::TraceInto()
{
    if (!BeginRunning())
        return;
    const bool step = GetCurrentElement() && Server;
    StepCommand = step ? 2 : 0;
    if (!step)
        ContinueProgram();
    else
        Server->SendStepInto();
}

TMosApplication* VDJavaDebug2::GetProject() const { return Project ? Project : GetCurrentApp(); }

void VDJavaDebug2::ProgramReset()
{
    StopProgram();
    ShowErrorOutput();
    ResetState();
}

// A rebuild's Messages page is the build's: what the ended program still
// had to say is dropped.
void VDJavaDebug2::EndRun()
{
    StopProgram();
    ErrorOutput.reset();
    ResetState();
}

void VDJavaDebug2::SendBreakpoint(VDFlowElementPeer* element, bool set)
{
    if (!Server || !element)
        return;
    const TMosProcedure* procedure = element->GetProcedure();
    if (!procedure)
        return;
    const std::string className = JvmClassName(procedure);
    const std::string method = JvmMethodName(procedure);
    const std::string signature = JvmMethodDescriptor(procedure);
    if (set)
        Server->SendSetBreakpoint(className.c_str(), method.c_str(), signature.c_str(), element->GetLine());
    else
        Server->SendClearBreakpoint(className.c_str(), method.c_str(), signature.c_str(), element->GetLine());
}

void VDJavaDebug2::SetBreakpoint(VDFlowElementPeer* element) { SendBreakpoint(element, true); }
void VDJavaDebug2::ClearBreakpoint(VDFlowElementPeer* element) { SendBreakpoint(element, false); }

void VDJavaDebug2::BreakpointReached(TDebugMessage&, TStrings* messageLines)
{
    // A stop that arrives after its run ended shows nothing.
    if (!Server)
        return;
    EnableRunItems(true);
    const VDFlowElementPeer* element = GetCurrentElement();
    if (messageLines)
        messageLines->Add(StopLine(!element || element->HasBreakpoint(), StepCommand));
    ShowStop();
}

std::string VDJavaDebug2::StopLine(bool atBreakpoint, int stepCommand)
{
    if (atBreakpoint || stepCommand == 0)
        return "Breakpoint reached";
    return stepCommand == 1 ? "Stopped after Step Over" : "Stopped after Trace Into";
}

std::string VDJavaDebug2::EndLine(int waitStatus)
{
    if (waitStatus >= 0 && WIFEXITED(waitStatus))
        return "Program ended with exit status " + std::to_string(WEXITSTATUS(waitStatus));
    if (waitStatus >= 0 && WIFSIGNALED(waitStatus))
        return "Program ended by signal " + std::to_string(WTERMSIG(waitStatus));
    return "Program ended";
}

void VDJavaDebug2::ProgramTerminated()
{
    // Only the notice of the run that is going now ends it; one posted by an
    // earlier run (or an earlier debugger) finds no ended link here.
    if (!Server || !LinkEnded)
        return;
    StopProgram();
    ShowErrorOutput();
    ResetState();
    if (DebuggerMessages)
        DebuggerMessages->Add(EndLine(ExitStatus));
}

void VDJavaDebug2::ContinueProgram()
{
    if (!Server)
        StartProgram();
    if (Server)
        Server->SendContinue();
}

void VDJavaDebug2::MarkRunning() { ShowProgramRunning(); }

void VDJavaDebug2::ShowStop() { ShowProgramStopped(GetCurrentElement()); }

void ShowProgramRunning()
{
    if (TWatchListFrm* watches = GetWatchListFrm())
        watches->UpdateWatches(true);
    VDFlowElementPeer::ClearCurrent();
}

void ShowProgramStopped(VDFlowElementPeer* element)
{
    if (TWatchListFrm* watches = GetWatchListFrm())
        watches->UpdateWatches(false);
    if (element)
        element->SetCurrent();
}

void VDJavaDebug2::ResetState()
{
    CurrentElement.reset();
    EnableRunItems(true);
    EnableResetItem(false);
    MarkRunning();
}

std::string VDJavaDebug2::ProgramFolder() const
{
    std::string folder;
    if (const TMosApplication* project = GetProject())
        folder = project->GetProjectFolder();
    std::error_code gone;
    if (folder.empty() || folder == "/")
        folder = std::filesystem::current_path(gone).string();
    return folder;
}

std::vector<std::string> VDJavaDebug2::CommandLine() const
{
    const std::string classPath = ProgramClassPath(ProgramFolder());
    // The agent's port and secret travel by the run's private channel,
    // never on the command line every user can read.
    // The program writes its text as UTF-8 whatever the locale, so a text in
    // any script prints as typed in its terminal and in Messages.
    std::vector<std::string> arguments = {GetJavaVM()->GetJreFolder() + "/bin/java",
                                          "-Xdebug",
                                          "-XrunRookwatch",
                                          "-Dsun.stdout.encoding=UTF-8",
                                          "-Dsun.stderr.encoding=UTF-8",
                                          "-cp",
                                          classPath};
    if (Kind == akApplet) {
        arguments.insert(arguments.end(), {"sun.applet.AppletViewer", "-Xnosecurity", Target});
    } else {
        arguments.push_back(Target);
    }
    // Without a terminal emulator the program still runs, with the IDE's streams.
    if (Kind != akConsoleApplication)
        return arguments;
    const TMosApplication* project = GetProject();
    return InConsoleWindow(std::move(arguments), project && !project->GetTitle().empty() ? project->GetTitle() : Target);
}

pid_t VDJavaDebug2::LaunchProgram(const std::vector<std::string>& arguments, std::string& error)
{
    // The agent is found through LD_LIBRARY_PATH: the installation's lib/ first.
    const std::string lib = std::filesystem::path(GetJavaVM()->GetJreFolder()).parent_path().string() + "/lib";
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, "LD_LIBRARY_PATH=", 16) != 0 &&
            std::strncmp(*entry, RunChannelVariable, std::strlen(RunChannelVariable)) != 0 &&
            std::strncmp(*entry, ExitStatusFileVariable, std::strlen(ExitStatusFileVariable)) != 0)
            environment.emplace_back(*entry);
    const char* old = std::getenv("LD_LIBRARY_PATH");
    environment.push_back("LD_LIBRARY_PATH=" + lib + (old && *old ? std::string(":") + old : std::string()));
    // Appended piece by piece: GCC 12 warns falsely on the chained operator+.
    const auto setting = [](const char* name, const std::string& value) {
        std::string entry(name);
        entry.append(1, '=').append(value);
        return entry;
    };
    if (Channel)
        environment.push_back(setting(RunChannelVariable, Channel->Folder()));
    if (!StatusFolder.empty())
        environment.push_back(setting(ExitStatusFileVariable, StatusFolder + "status"));

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The program runs in the project folder, where an applet's page is.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, ProgramFolder().c_str());
    if (ErrorOutput && ErrorOutput->WriteEnd() >= 0)
        posix_spawn_file_actions_adddup2(&actions, ErrorOutput->WriteEnd(), STDERR_FILENO);
    pid_t pid = -1;
    const int status = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
        error = std::strerror(status);
        return -1;
    }
    return pid;
}

void VDJavaDebug2::ReportFailure(const std::string& text)
{
    TheDebugLog().Log(text);
    if (DebuggerMessages)
        DebuggerMessages->Add(text);
}

void VDJavaDebug2::ShowErrorOutput()
{
    if (!ErrorOutput)
        return;
    // The program writes UTF-8 (its command line says so); Messages holds the
    // program's 8-bit text, with what lies beyond Latin-1 escaped.
    for (const std::string& line : ErrorOutput->Take())
        if (DebuggerMessages)
            DebuggerMessages->Add(EscapedFromQString(QString::fromUtf8(line)));
}

void VDJavaDebug2::OpenErrorOutput()
{
    ErrorOutput.reset();
    // A console program's error output stays in its terminal (or with the
    // IDE's streams when there is none).
    if (Kind == akConsoleApplication)
        return;
    ErrorOutput = std::make_unique<TErrorOutputReader>();
    if (ErrorOutput->Open())
        return;
    TheDebugLog().Log(std::string("The program's error output stays with the IDE's: no pipe: ") + std::strerror(errno));
    ErrorOutput.reset();
}

void VDJavaDebug2::StartProgram()
{
    // The agent chooses its port and announces it through the run's private
    // channel; it serves only who opens with the run's secret.
    Channel = std::make_unique<TRunChannel>();
    if (!Channel->Open()) {
        ReportFailure(std::string("Unable to make the private channel for the debugger agent: ") + std::strerror(errno));
        Channel.reset();
        ResetState();
        return;
    }
    const std::vector<std::string> arguments = CommandLine();
    ExitStatus = -1;
    if (Kind == akConsoleApplication && !TerminalEmulator().empty())
        StatusFolder = MakeStatusFolder();
    OpenErrorOutput();
    std::string error;
    Process = LaunchProgram(arguments, error);
    if (Process < 0 && !arguments.empty()) {
        ReportFailure("Unable to start " + arguments[0] + ": " + error);
        Channel.reset();
        ErrorOutput.reset();
        ResetState();
        return;
    }
    if (ErrorOutput) {
        const HWND notices = Notices.Handle();
        ErrorOutput->Start([notices] { PostMessage(notices, ErrorOutputNotice, 0, 0); });
    }
    AgentPort = Channel->WaitForPort(Process, AgentAnnounceWait);
    Socket = AgentPort == 0 ? -1 : ConnectLocal(AgentPort);
    const std::string opening = RunSecretFrame(Channel->Secret());
    Channel.reset();
    if (Socket >= 0 && ::send(Socket, opening.data(), opening.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(opening.size())) {
        ::close(Socket);
        Socket = -1;
    }
    if (Socket < 0) {
        ReportFailure(AgentPort == 0 ? std::string("The debugger agent did not announce its port: the program was ended")
                                     : "Unable to reach the debugger agent on port " + std::to_string(AgentPort) +
                                           " of 127.0.0.1: the program was ended");
        StopProgram();
        // Why the program did not come up (an agent it could not load, a
        // main class it did not find) is in its error output.
        ShowErrorOutput();
        ResetState();
        return;
    }
    Connection = std::make_unique<VDDebugConnection>(Socket);
    Server = std::make_unique<VDDebugServer>(Connection.get(), this);
    Connection->SetProtocol(Server.get());
    ++RunNumber;
    Stopping = false;
    LinkEnded = false;
    Collecting.reset();
    Receiver = std::thread(&VDJavaDebug2::ReceiveLoop, this, RunNumber);
    VDFlowChartPeer::ForEachElementPeer([](VDFlowElementPeer* element) { element->ApplyBreakpoint(); });
}

void VDJavaDebug2::ReceiveLoop(int run)
{
    Connection->Run();
    if (Stopping)
        return;
    LinkEnded = true;
    PostToMainWindow(MsgDebugTerminated, static_cast<WPARAM>(run));
}

void VDJavaDebug2::StopProgram()
{
    Stopping = true;
    if (Connection)
        Connection->Stop();
    if (Socket >= 0) {
        ::shutdown(Socket, SHUT_RDWR);
    }
    if (Receiver.joinable())
        Receiver.join();
    if (Socket >= 0) {
        ::close(Socket);
        Socket = -1;
    }
    Server.reset();
    Connection.reset();
    if (Process > 0 && LinkEnded)
        ExitStatus = CollectExitStatus();
    if (!StatusFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(StatusFolder, ignored);
        StatusFolder.clear();
    }
    if (Process > 0) {
        ::kill(Process, SIGKILL);
        while (::waitpid(Process, nullptr, 0) < 0 && errno == EINTR) {
        }
        Process = -1;
    }
    // The program is gone: its last lines are read, to be shown or dropped.
    if (ErrorOutput)
        ErrorOutput->Finish();
    Collecting.reset();
    const std::lock_guard<std::mutex> lock(ReportMutex);
    Pending.reset();
}

int VDJavaDebug2::CollectExitStatus()
{
    const auto deadline = std::chrono::steady_clock::now() + ExitWait;
    const bool inTerminal = Kind == akConsoleApplication && !TerminalEmulator().empty();
    int status = -1;
    for (;;) {
        // A terminal writes its program's status before it waits for the
        // user, who may close it at once.
        if (inTerminal && !StatusFolder.empty()) {
            std::ifstream file(StatusFolder + "status");
            if (int written = -1; file >> written && written >= 0 && written < 256)
                status = written << 8;
        }
        int waited = 0;
        const pid_t ended = ::waitpid(Process, &waited, WNOHANG);
        if (ended == Process) {
            Process = -1;
            return inTerminal ? status : waited;
        }
        if (inTerminal && (status >= 0 || StatusFolder.empty()))
            break;
        if ((ended < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A terminal whose program ended by itself stays for the user to read.
    if (inTerminal && Process > 0) {
        ReapWhenEnded(Process);
        Process = -1;
    }
    return status;
}

// ---- the stop report: collected on the receive thread, mapped on the main one

void VDJavaDebug2::ClassLocated(const char* name) { Collecting = TStopReport{name, {}, RunNumber}; }

void VDJavaDebug2::LineReached(int line)
{
    if (Collecting)
        Collecting->Lines.push_back(line);
}

void VDJavaDebug2::Stopped()
{
    if (!Collecting)
        return;
    {
        const std::lock_guard<std::mutex> lock(ReportMutex);
        Pending = std::move(Collecting);
    }
    Collecting.reset();
    PostMessage(Notices.Handle(), StopReportNotice, 0, 0);
}

bool VDJavaDebug2::TakeStopReport()
{
    std::optional<TStopReport> report;
    {
        const std::lock_guard<std::mutex> lock(ReportMutex);
        report.swap(Pending);
    }
    if (!report || report->Run != RunNumber || !Server)
        return false;
    CurrentElement.reset();
    const TMosApplication* project = GetProject();
    const TMosUnit* unit = project ? project->FindUnitByJavaName(report->ClassName) : nullptr;
    auto* peer = unit ? dynamic_cast<TMosUnitPeer*>(unit->GetPeer()) : nullptr;
    if (!peer) {
        Server->SendResume();
        return false;
    }
    // The first line built from an element is the stop, also when that
    // element was deleted since: the program stands there, nothing is shown.
    if (const auto* builder = dynamic_cast<const VDUnitBuilder*>(peer)) {
        const VDLineMap& lines = builder->GetLineMap();
        for (const int line : report->Lines) {
            if (const auto found = lines.find(line); found != lines.end()) {
                CurrentElement = found->second;
                return true;
            }
        }
    }
    Server->SendStep();
    return false;
}

// ---- watches

void VDJavaDebug2::Evaluate(P_Token* expression, TSymbolTable* locals, TSymbolTable* globals, std::string& value)
{
    if (!Server) {
        value = "???";
        return;
    }
    Server->SendBeginEval();
    if (!EvaluateTree(expression, locals, globals)) {
        value = "???";
        return;
    }
    value = Server->RequestValue();
}

bool VDJavaDebug2::PushField(const TSymbol* symbol)
{
    const std::string name = SanitizeIdentifier(symbol->GetName());
    const std::string descriptor = JvmTypeDescriptor(symbol);
    return Server->SendPushField(name.c_str(), descriptor.c_str());
}

bool VDJavaDebug2::EvaluateTree(P_Token* token, TSymbolTable* locals, TSymbolTable* globals)
{
    if (!token)
        return false;
    token = token->Unwrap();
    if (!token)
        return false;
    switch (token->Kind()) {
    case tkCastTerm:
        return EvaluateTree(static_cast<P_CastTerm*>(token)->GetOperand(), locals, globals);
    case tkArrayTerm: {
        auto* array = static_cast<P_ArrayTerm*>(token);
        if (!array->GetIndex())
            return false;
        if (!EvaluateTree(array->GetArray(), locals, globals) ||
            !EvaluateTree(array->GetIndex(), locals, globals))
            return false;
        Server->SendIndexArray();
        return true;
    }
    case tkCompoundVariable: {
        auto* compound = static_cast<P_CompoundVariable*>(token);
        if (!compound->GetQualifier())
            return EvaluateTree(compound->GetVariable(), locals, globals);
        if (!EvaluateTree(compound->GetQualifier(), locals, globals))
            return false;
        const TSymbol* member = ResolveSymbol(compound->GetVariable(), locals, globals);
        if (!member)
            return false;
        PushField(member);
        return true;
    }
    case tkConstant: {
        auto* constant = static_cast<P_Constant*>(token);
        if (constant->GetConstantKind() != ckNumber)
            return false;
        Server->SendPushInt(StrToInt(constant->GetText()));
        return true;
    }
    case tkVariable: {
        const TSymbol* symbol = ResolveSymbol(token, locals, globals);
        if (!symbol)
            return false;
        const std::string name = SanitizeIdentifier(symbol->GetName());
        switch (symbol->GetScope()) {
        case 0:
        case 1:
            Server->SendPushLocal(name.c_str());
            return true;
        case 2:
        case 3:
            Server->SendPushLocal("this");
            if (name != "this")
                PushField(symbol);
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}
