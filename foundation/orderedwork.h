#pragma once
// RunInOrder: independent items worked on a few threads, their results
// taken in item order on the calling thread (progress, messages, the main
// thread's own work).
#include <cstddef>
#include <functional>

struct TOrderedWork {
    // Work on item i; may run on any of the threads unless OnCaller says no.
    std::function<void(std::size_t)> Work{};
    // Item i finished: runs on the calling thread for 0, 1, ... in order.
    std::function<void(std::size_t)> Done{};
    // Items that must be worked on the calling thread (they reach the
    // windows); asked once per item, on the calling thread, before any work.
    std::function<bool(std::size_t)> OnCaller{};
    // Threads at most, the calling one included; 0: OrderedWorkThreads().
    std::size_t MaxThreads = 0;
};

// Every item below count worked and done. The calling thread works too
// while it waits for the next item in order. An exception of Work(i) comes
// out of RunInOrder at i's turn, once the helper threads have stopped: every
// item before i is worked and done; Done(i) does not run, nor Done of any
// later item, though later items may have been worked.
void RunInOrder(std::size_t count, const TOrderedWork& work);

// How many threads RunInOrder uses at most, the calling one included, when
// the work names no number.
unsigned OrderedWorkThreads();

// The cores this process may run on (its affinity), at least 1: threads
// beyond them only take turns and cost each its own heap.
unsigned UsableCores();
