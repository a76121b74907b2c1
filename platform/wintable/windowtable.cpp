#include "platform/wintable/windowtable.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// A SendMessage from another thread, waiting for the main thread.
struct TPendingSend {
    bool Done = false;
    LRESULT Result = 0;
};

struct TWindow {
    std::string ClassName;
    std::string WindowName;
    TWindowProc Proc;
    QPointer<QObject> Object;
    bool HasObject = false;
    int Running = 0; // dispatches of this window in progress on the main thread
    std::vector<std::shared_ptr<TPendingSend>> Pending;
};

// A posted message waiting for its turn; the queued call that runs it
// carries only its sequence number, so taking it out here cancels the call.
struct TPosted {
    std::uint64_t Seq = 0;
    const QCoreApplication* App = nullptr; // the event loop it was queued on
    std::uintptr_t Id = 0;                 // 0: the thread
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

struct TWindowTable {
    std::mutex Mutex;
    std::condition_variable Changed; // a send finished or a dispatch ended
    std::map<std::uintptr_t, std::shared_ptr<TWindow>> Windows; // by id: registration order
    std::uintptr_t NextId = 1;
    std::deque<TPosted> Posted; // in posting order
    std::uint64_t NextSeq = 1;
};

TWindowTable& Table()
{
    static TWindowTable table;
    return table;
}

std::uintptr_t IdOf(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }
HWND HandleOf(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }

bool IsMainThread()
{
    if (const auto* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return gettid() == getpid();
}

bool SameName(const std::string& a, const char* b)
{
    if (!b)
        return true;
    const std::string other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(other[i]))
            return false;
    }
    return true;
}

std::shared_ptr<TWindow> FindLocked(TWindowTable& table, std::uintptr_t id)
{
    const auto it = table.Windows.find(id);
    return it == table.Windows.end() ? nullptr : it->second;
}

// Runs on the main thread only.
LRESULT Dispatch(std::uintptr_t id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& table = Table();
    std::shared_ptr<TWindow> window;
    {
        const std::lock_guard lock(table.Mutex);
        window = FindLocked(table, id);
        if (!window)
            return 0;
        ++window->Running;
    }
    struct TRunning {
        TWindowTable& Table;
        TWindow& Window;
        ~TRunning()
        {
            const std::lock_guard lock(Table.Mutex);
            --Window.Running;
            Table.Changed.notify_all();
        }
    } running{table, *window};
    return window->Proc(msg, wParam, lParam);
}

// Owned by the queued call: when Qt drops the call unrun (its application
// goes), destroying it still releases the waiting sender.
class TSendCall {
public:
    TSendCall(std::shared_ptr<TPendingSend> pending, std::uintptr_t id) : Pending(std::move(pending)), Id(id) {}
    ~TSendCall() { Finish(0); }
    TSendCall(const TSendCall&) = delete;
    TSendCall& operator=(const TSendCall&) = delete;

    void Run(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        LRESULT result = 0;
        try {
            result = Dispatch(Id, msg, wParam, lParam);
        } catch (...) {
            Finish(0);
            throw;
        }
        Finish(result);
    }

private:
    void Finish(LRESULT result)
    {
        auto& table = Table();
        const std::lock_guard lock(table.Mutex);
        if (Pending->Done)
            return;
        Pending->Done = true;
        Pending->Result = result;
        if (const auto window = FindLocked(table, Id))
            std::erase(window->Pending, Pending);
        table.Changed.notify_all();
    }

    std::shared_ptr<TPendingSend> Pending;
    std::uintptr_t Id;
};

LRESULT SendFromOtherThread(QCoreApplication& app, std::uintptr_t id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& table = Table();
    auto pending = std::make_shared<TPendingSend>();
    {
        const std::lock_guard lock(table.Mutex);
        const auto window = FindLocked(table, id);
        if (!window)
            return 0;
        window->Pending.push_back(pending);
    }
    auto call = std::make_shared<TSendCall>(pending, id);
    QMetaObject::invokeMethod(
        &app, [call = std::move(call), msg, wParam, lParam] { call->Run(msg, wParam, lParam); },
        Qt::QueuedConnection);
    std::unique_lock lock(table.Mutex);
    table.Changed.wait(lock, [&] { return pending->Done; });
    return pending->Result;
}

// Calls queued on an application that has gone never run: forget them.
void DropStalePosted(TWindowTable& table, const QCoreApplication* app)
{
    std::erase_if(table.Posted, [app](const TPosted& p) { return p.App != app; });
}

void RunPosted(std::uint64_t seq)
{
    auto& table = Table();
    TPosted posted;
    {
        const std::lock_guard lock(table.Mutex);
        const auto it = std::find_if(table.Posted.begin(), table.Posted.end(),
                                     [seq](const TPosted& p) { return p.Seq == seq; });
        if (it == table.Posted.end())
            return;
        posted = *it;
        table.Posted.erase(it);
    }
    if (posted.Id == 0) {
        if (posted.Msg == WM_QUIT)
            QCoreApplication::exit(static_cast<int>(posted.WParam));
        return;
    }
    Dispatch(posted.Id, posted.Msg, posted.WParam, posted.LParam);
}

bool Post(std::uintptr_t id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto& table = Table();
    std::uint64_t seq = 0;
    {
        const std::lock_guard lock(table.Mutex);
        if (id != 0 && !FindLocked(table, id))
            return false;
        DropStalePosted(table, app);
        seq = table.NextSeq++;
        table.Posted.push_back({seq, app, id, msg, wParam, lParam});
    }
    if (QMetaObject::invokeMethod(app, [seq] { RunPosted(seq); }, Qt::QueuedConnection))
        return true;
    const std::lock_guard lock(table.Mutex);
    std::erase_if(table.Posted, [seq](const TPosted& p) { return p.Seq == seq; });
    return false;
}

} // namespace

HWND RegisterWindow(const std::string& className, const std::string& windowName, TWindowProc proc)
{
    return RegisterWindow(className, windowName, std::move(proc), nullptr);
}

HWND RegisterWindow(const std::string& className, const std::string& windowName, TWindowProc proc,
                    QObject* object)
{
    auto window = std::make_shared<TWindow>();
    window->ClassName = className;
    window->WindowName = windowName;
    window->Proc = std::move(proc);
    window->Object = object;
    window->HasObject = object != nullptr;
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    const auto id = table.NextId++;
    table.Windows.emplace(id, std::move(window));
    return HandleOf(id);
}

void UnregisterWindow(HWND hwnd)
{
    // A sender waiting on this window must not hold up whoever removes it
    // (the main thread may be joining the sender's thread right after).
    const bool waitForDispatch = !IsMainThread();
    auto& table = Table();
    std::unique_lock lock(table.Mutex);
    const auto window = FindLocked(table, IdOf(hwnd));
    if (!window)
        return;
    table.Windows.erase(IdOf(hwnd));
    std::erase_if(table.Posted, [id = IdOf(hwnd)](const TPosted& p) { return p.Id == id; });
    for (const auto& pending : window->Pending) {
        pending->Done = true;
        pending->Result = 0;
    }
    window->Pending.clear();
    table.Changed.notify_all();
    if (waitForDispatch)
        table.Changed.wait(lock, [&] { return window->Running == 0; });
}

void SetWindowName(HWND hwnd, const std::string& windowName)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    if (const auto window = FindLocked(table, IdOf(hwnd)))
        window->WindowName = windowName;
}

bool IsWindow(HWND hwnd)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    return FindLocked(table, IdOf(hwnd)) != nullptr;
}

std::string GetWindowClassName(HWND hwnd)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    const auto window = FindLocked(table, IdOf(hwnd));
    return window ? window->ClassName : std::string();
}

std::string GetWindowName(HWND hwnd)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    const auto window = FindLocked(table, IdOf(hwnd));
    return window ? window->WindowName : std::string();
}

QObject* WindowObject(HWND hwnd)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    const auto window = FindLocked(table, IdOf(hwnd));
    return window ? window->Object.data() : nullptr;
}

HWND FindWindowOfObject(const QObject* object)
{
    if (!object)
        return nullptr;
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    for (auto it = table.Windows.rbegin(); it != table.Windows.rend(); ++it) {
        if (it->second->HasObject && it->second->Object.data() == object)
            return HandleOf(it->first);
    }
    return nullptr;
}

HWND FindWindow(const char* className, const char* windowName)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    for (auto it = table.Windows.rbegin(); it != table.Windows.rend(); ++it) {
        const TWindow& window = *it->second;
        if (SameName(window.ClassName, className) && SameName(window.WindowName, windowName))
            return HandleOf(it->first);
    }
    return nullptr;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (IsMainThread())
        return Dispatch(IdOf(hwnd), msg, wParam, lParam);
    auto* app = QCoreApplication::instance();
    if (!app)
        return 0;
    return SendFromOtherThread(*app, IdOf(hwnd), msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return false;
    return Post(IdOf(hwnd), msg, wParam, lParam);
}

bool PostQuitMessage(int exitCode)
{
    return Post(0, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

bool RemovePostedMessage(HWND hwnd, UINT msg, TPostedMessage& removed)
{
    auto& table = Table();
    const std::lock_guard lock(table.Mutex);
    DropStalePosted(table, QCoreApplication::instance());
    const auto id = IdOf(hwnd);
    const auto it = std::find_if(table.Posted.begin(), table.Posted.end(), [&](const TPosted& p) {
        return p.Msg == msg && (id == 0 || p.Id == id);
    });
    if (it == table.Posted.end())
        return false;
    removed = {HandleOf(it->Id), it->Msg, it->WParam, it->LParam};
    table.Posted.erase(it);
    return true;
}
