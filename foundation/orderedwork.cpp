#include "foundation/orderedwork.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A few threads: the items are small and a build shares the machine with
// the editor and the JVM.
constexpr unsigned MaxThreads = 4;

enum class TItemState : std::uint8_t { Waiting, Running, Finished };

class TOrderedRun {
public:
    TOrderedRun(std::size_t count, const TOrderedWork& work)
        : Work(work), State(count, TItemState::Waiting), Errors(count), CallerOnly(count, false)
    {
        if (Work.OnCaller)
            for (std::size_t i = 0; i < count; ++i)
                CallerOnly[i] = Work.OnCaller(i);
    }

    ~TOrderedRun()
    {
        {
            std::lock_guard guard(Lock);
            Stopping = true;
        }
        for (std::thread& helper : Helpers)
            helper.join();
    }

    void StartHelpers(unsigned helpers)
    {
        for (unsigned i = 0; i < helpers; ++i) {
            try {
                Helpers.emplace_back([this] { Help(); });
            } catch (const std::system_error&) {
                break; // the threads there are do the rest
            }
        }
    }

    void Run()
    {
        for (std::size_t turn = 0; turn < State.size(); ++turn) {
            WaitFor(turn);
            if (Errors[turn]) {
                std::exception_ptr error = Errors[turn];
                Stop();
                std::rethrow_exception(error);
            }
            if (Work.Done)
                Work.Done(turn);
        }
    }

private:
    // The first waiting item from `from` on that this thread may take, now
    // running; the count when there is none.
    std::size_t Claim(std::size_t from, bool caller)
    {
        for (std::size_t i = std::max(from, FirstWaiting); i < State.size(); ++i) {
            if (State[i] != TItemState::Waiting || (!caller && CallerOnly[i]))
                continue;
            State[i] = TItemState::Running;
            while (FirstWaiting < State.size() && State[FirstWaiting] != TItemState::Waiting)
                ++FirstWaiting;
            return i;
        }
        return State.size();
    }

    // Works on the item with the lock released; the lock is held again after.
    void WorkOn(std::size_t item, std::unique_lock<std::mutex>& held)
    {
        held.unlock();
        std::exception_ptr error;
        try {
            Work.Work(item);
        } catch (...) {
            error = std::current_exception();
        }
        held.lock();
        State[item] = TItemState::Finished;
        Errors[item] = error;
        // Helpers take nothing more after a failure; the caller still works
        // every item before it.
        if (error)
            Stopping = true;
        Changed.notify_all();
    }

    void Help()
    {
        std::unique_lock held(Lock);
        while (!Stopping) {
            const std::size_t item = Claim(0, false);
            if (item == State.size())
                return;
            WorkOn(item, held);
        }
    }

    void WaitFor(std::size_t turn)
    {
        std::unique_lock held(Lock);
        while (State[turn] != TItemState::Finished) {
            // The turn itself first, else anything later, else wait.
            const std::size_t item = Claim(turn, true);
            if (item < State.size())
                WorkOn(item, held);
            else
                Changed.wait(held);
        }
    }

    void Stop()
    {
        {
            std::lock_guard guard(Lock);
            Stopping = true;
        }
        for (std::thread& helper : Helpers)
            helper.join();
        Helpers.clear();
    }

    const TOrderedWork& Work;
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<TItemState> State;
    std::vector<std::exception_ptr> Errors;
    std::vector<bool> CallerOnly;
    std::size_t FirstWaiting = 0;
    bool Stopping = false;
    std::vector<std::thread> Helpers;
};

} // namespace

unsigned OrderedWorkThreads() { return std::clamp(UsableCores(), 1U, MaxThreads); }

unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return std::max(std::thread::hardware_concurrency(), 1U);
}

void RunInOrder(std::size_t count, const TOrderedWork& work)
{
    if (count == 0)
        return;
    TOrderedRun run(count, work);
    const std::size_t threads = work.MaxThreads > 0 ? work.MaxThreads : OrderedWorkThreads();
    run.StartHelpers(static_cast<unsigned>(std::min(threads, count) - 1));
    run.Run();
}
