#include "agent/agent.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agent/debugclient.h"
#include "javatools/debuglog/debuglog.h"
#include "javatools/wire/socketconnection.h"
#include "platform/rtl/filedescriptor.h"

JavaVM* AgentJavaVM = nullptr;
VDDebugClient* AgentClient = nullptr;

namespace {

constexpr int ListenBacklog = 5;
constexpr int AcceptWaits = 10;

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

// Ends the debugged process with status 0, through the machine so that it
// cleans up after itself; no Java shutdown code runs.
[[noreturn]] void EndProcess(JNIEnv* env)
{
    if (env) {
        jclass runtime = env->FindClass("java/lang/Runtime");
        jmethodID get = runtime ? env->GetStaticMethodID(runtime, "getRuntime", "()Ljava/lang/Runtime;") : nullptr;
        jobject self = get ? env->CallStaticObjectMethod(runtime, get) : nullptr;
        jmethodID halt = self ? env->GetMethodID(runtime, "halt", "(I)V") : nullptr;
        if (halt)
            env->CallVoidMethod(self, halt, 0);
    }
    std::_Exit(0);
}

} // namespace

int ListenOn(uint16_t port)
{
    if (!InitWinsock())
        return -1;
    TFileDescriptor s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (s.Get() < 0)
        return -1;
    // A second debugging run right after the first must not wait for the port.
    const int on = 1;
    ::setsockopt(s.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Only the IDE on this machine may drive the program.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(s.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    if (::listen(s.Get(), ListenBacklog) != 0)
        return -1;
    return s.Release();
}

int AcceptDebugger(uint16_t port)
{
    // The listener goes with the accept: one IDE is served, and a second
    // connection is refused at once instead of waiting in the listen queue.
    const TFileDescriptor listener(ListenOn(port));
    if (listener.Get() < 0)
        return -1;
    for (int attempt = 0; attempt < AcceptWaits; ++attempt) {
        pollfd fd{listener.Get(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready > 0) {
            const int s = ::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC);
            SetNoDelay(s);
            return s;
        }
    }
    return -1;
}

uint16_t AgentPortOf(const char* options)
{
    constexpr std::string_view key = "port=";
    const std::string_view text = options ? options : "";
    if (!text.starts_with(key))
        return AgentPort;
    const char* first = text.data() + key.size();
    const char* last = text.data() + text.size();
    unsigned value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last || value == 0 || value > 65535)
        return AgentPort;
    return static_cast<uint16_t>(value);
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
                              JVMDI_THREAD_NORM_PRIORITY) != JVMDI_ERROR_NONE)
        EndProcess(env); // nobody could ever serve the IDE: end as a lost connection does
}

extern "C" JNIEXPORT jint JNICALL Agent_OnLoad(JavaVM* vm, char* options, void*)
{
    TheDebugLog(); // empties the shared log; the agent writes nothing to it
    if (!JvmdiAttach(vm))
        return JNI_ERR;
    JVMDI_Interface* jvmdi = nullptr;
    JvmdiGetInterface(vm, &jvmdi, JVMDI_VERSION_1);
    const int sock = AcceptDebugger(AgentPortOf(options));
    static Immortal<VDDebugConnection> connection;
    static Immortal<VDDebugClient> client;
    VDDebugConnection* link = connection.Make(sock);
    AgentClient = client.Make(link, vm);
    link->SetProtocol(AgentClient);
    jvmdi->SetEventHook(AgentEventHook);
    return JNI_OK;
}
