#include "agent/agent.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agent/debugclient.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/wire/runchannel.h"
#include "javatools/wire/socketconnection.h"
#include "platform/rtl/filedescriptor.h"

JavaVM* AgentJavaVM = nullptr;
VDDebugClient* AgentClient = nullptr;

namespace {

// Strangers that connect at once must not crowd the IDE out of the queue.
constexpr int ListenBacklog = 128;
constexpr int AcceptWait = 10000; // milliseconds
constexpr int SecretWait = 2000;  // milliseconds, for each client

// Objects that live until the process ends: no destructor runs at exit
// while a daemon thread or an event may still use them.
template <class T>
class Immortal {
public:
    template <class... Args>
    T* Make(Args&&... args)
    {
        return ::new (static_cast<void*>(Storage)) T(std::forward<Args>(args)...);
    }

private:
    alignas(T) unsigned char Storage[sizeof(T)];
};

// Ends the debugged process with the status, through the machine so that
// it cleans up after itself; no Java shutdown code runs.
[[noreturn]] void EndProcess(JNIEnv* env, int status = 0)
{
    if (env) {
        jclass runtime = env->FindClass("java/lang/Runtime");
        jmethodID get = runtime ? env->GetStaticMethodID(runtime, "getRuntime", "()Ljava/lang/Runtime;") : nullptr;
        jobject self = get ? env->CallStaticObjectMethod(runtime, get) : nullptr;
        jmethodID halt = self ? env->GetMethodID(runtime, "halt", "(I)V") : nullptr;
        if (halt)
            env->CallVoidMethod(self, halt, status);
    }
    std::_Exit(status);
}

// Appended piece by piece: GCC 12 warns falsely on the chained operator+.
std::string Joined(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const std::string_view piece : pieces)
        text.append(piece);
    return text;
}

// The user sees the program's terminal (or the IDE's Messages): an agent
// that ends the program says why first.
void TellWhy(const std::string& reason)
{
    const std::string line = Joined({"Rookwatch: ", reason, "\n"});
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

int ListenOnFreePort(uint16_t& port)
{
    if (!InitWinsock())
        return -1;
    TFileDescriptor s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.Get() < 0)
        return -1;
    // Only a client on this machine may reach it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.Get(), ListenBacklog) != 0 ||
        ::getsockname(s.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return s.Release();
}

int AcceptDebugger(const std::string& channelFolder, std::string& failure)
{
    if (channelFolder.empty()) {
        failure = Joined({"no channel to the IDE: ", RunChannelVariable, " is not set"});
        return -1;
    }
    const std::string secret = ReadRunSecret(channelFolder);
    if (secret.empty()) {
        failure = Joined({"no secret of the run in ", channelFolder,
                          ": the folder or its file is missing, or not private to this user"});
        return -1;
    }
    uint16_t port = 0;
    // The listener goes with the accept: one IDE is served, and a second
    // connection is refused at once instead of waiting in the listen queue.
    const TFileDescriptor listener(ListenOnFreePort(port));
    if (listener.Get() < 0) {
        failure = Joined({"cannot listen on 127.0.0.1: ", std::strerror(errno)});
        return -1;
    }
    if (!PublishRunPort(channelFolder, port)) {
        failure = Joined({"cannot announce its port in ", channelFolder, ": ", std::strerror(errno)});
        return -1;
    }
    // Strangers are read together with the IDE: none of them holds it up.
    const int client = AcceptRunClient(listener.Get(), secret, AcceptWait, SecretWait);
    if (client < 0) {
        failure = Joined({"the IDE did not connect with the run's secret within ", std::to_string(AcceptWait / 1000), " s"});
        return -1;
    }
    SetNoDelay(client);
    return client;
}

void AgentEventHook(JNIEnv*, JVMDI_Event* event)
{
    if (AgentClient)
        AgentClient->HandleEvent(event);
}

void AgentDebugThread(void* arg)
{
    auto* connection = static_cast<VDDebugConnection*>(arg);
    JNIEnv* env = nullptr;
    AgentJavaVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2);
    AgentClient->SetCommandEnv(env);
    connection->Run();
    // The IDE went away: the debugged program ends with it.
    EndProcess(env);
}

void VDDebugClient::OnVMInit(jthread)
{
    JNIEnv* env = nullptr;
    AgentJavaVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2);
    if (!env)
        return;
    // Brings the window toolkit up before the program runs. Without a display
    // there is none to bring up: that is no reason not to debug. The packed
    // frame is disposed again: a frame with a live window keeps the machine
    // from ending when the program's last thread does.
    if (jclass frameClass = env->FindClass("javax/swing/JFrame")) {
        jmethodID init = env->GetMethodID(frameClass, "<init>", "()V");
        jobject frame = init ? env->NewObject(frameClass, init) : nullptr;
        jmethodID pack = frame ? env->GetMethodID(frameClass, "pack", "()V") : nullptr;
        jmethodID dispose = frame ? env->GetMethodID(frameClass, "dispose", "()V") : nullptr;
        if (pack)
            env->CallVoidMethod(frame, pack);
        if (dispose && !env->ExceptionCheck())
            env->CallVoidMethod(frame, dispose);
    }
    env->ExceptionClear();
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID init = threadClass ? env->GetMethodID(threadClass, "<init>", "()V") : nullptr;
    jobject debugThread = init ? env->NewObject(threadClass, init) : nullptr;
    env->ExceptionClear();
    vmInitialised = true;
    if (!debugThread ||
        jvmdi->RunDebugThread(static_cast<jthread>(debugThread), AgentDebugThread, connection,
                              JVMDI_THREAD_NORM_PRIORITY) != JVMDI_ERROR_NONE) {
        // Nobody could ever serve the IDE.
        TellWhy("cannot start its debug thread; the program does not run");
        EndProcess(env, 1);
    }
}

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char*, void*)
{
    TheDebugLog(); // empties the shared log; the agent writes nothing to it
    if (!JvmdiAttach(vm))
        return JNI_ERR;
    JVMDI_Interface* jvmdi = nullptr;
    JvmdiGetInterface(vm, &jvmdi, JVMDI_VERSION_1);
    const char* channel = std::getenv(RunChannelVariable);
    std::string failure;
    const int sock = AcceptDebugger(channel ? channel : "", failure);
    // Without its IDE the program would run undebugged, or wait for ever.
    if (sock < 0) {
        TellWhy(Joined({failure, "; the program does not run"}));
        std::_Exit(1);
    }
    static Immortal<VDDebugConnection> connection;
    static Immortal<VDDebugClient> client;
    VDDebugConnection* link = connection.Make(sock);
    AgentClient = client.Make(link, vm);
    link->SetProtocol(AgentClient);
    jvmdi->SetEventHook(AgentEventHook);
    return JNI_OK;
}
