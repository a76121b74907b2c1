#include "platform/wintable/windowtable.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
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
    int Running = 0; // dispatches of this window in progress on the main thread
    std::vector<std::shared_ptr<TPendingSend>> Pending;
};

struct TWindowTable {
    std::mutex Mutex;
    std::condition_variable Changed; // a send finished or a dispatch ended
    std::map<std::uintptr_t, std::shared_ptr<TWindow>> Windows; // by id: registration order
    std::uintptr_t NextId = 1;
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

} // namespace

HWND RegisterWindow(const std::string& className, const std::string& windowName, TWindowProc proc)
{
    auto window = std::make_shared<TWindow>();
    window->ClassName = className;
    window->WindowName = windowName;
    window->Proc = std::move(proc);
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
    auto* app = QCoreApplication::instance();
    if (!app || !IsWindow(hwnd))
        return false;
    const auto id = IdOf(hwnd);
    return QMetaObject::invokeMethod(
        app, [id, msg, wParam, lParam] { Dispatch(id, msg, wParam, lParam); }, Qt::QueuedConnection);
}
