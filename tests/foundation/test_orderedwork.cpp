// Items worked on a few threads and taken in order on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/orderedwork.h"
#include "tests/waitfor.h"

namespace {

struct TRecord {
    std::mutex Lock;
    std::vector<int> Worked;                 // times each item was worked
    std::vector<std::thread::id> WorkedOn;   // the thread of each item
    std::vector<std::size_t> Done;           // in the order Done ran
    std::vector<std::thread::id> DoneOn;

    explicit TRecord(std::size_t count) : Worked(count, 0), WorkedOn(count) {}

    TOrderedWork Work(std::function<void(std::size_t)> inner = {})
    {
        TOrderedWork work;
        work.Work = [this, inner](std::size_t i) {
            if (inner)
                inner(i);
            const std::lock_guard guard(Lock);
            ++Worked[i];
            WorkedOn[i] = std::this_thread::get_id();
        };
        work.Done = [this](std::size_t i) {
            // Done of an item comes after its work.
            const std::lock_guard guard(Lock);
            EXPECT_EQ(Worked[i], 1) << i;
            Done.push_back(i);
            DoneOn.push_back(std::this_thread::get_id());
        };
        return work;
    }
};

std::vector<std::size_t> Upto(std::size_t count)
{
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < count; ++i)
        items.push_back(i);
    return items;
}

} // namespace

TEST(OrderedWorkTest, EveryItemIsWorkedOnceAndDoneInOrderOnTheCaller)
{
    for (const std::size_t count : {0, 1, 2, 7, 300}) {
        TRecord record(count);
        RunInOrder(count, record.Work());
        EXPECT_EQ(record.Worked, std::vector<int>(count, 1)) << count;
        EXPECT_EQ(record.Done, Upto(count)) << count;
        EXPECT_EQ(record.DoneOn, std::vector<std::thread::id>(count, std::this_thread::get_id())) << count;
    }
}

TEST(OrderedWorkTest, ItemsRunSideBySide)
{
    if (OrderedWorkThreads() < 2)
        GTEST_SKIP() << "one core";
    // Each of the first two items waits for the other to start.
    std::atomic<int> started{0};
    std::atomic<bool> together{true};
    TRecord record(8);
    RunInOrder(8, record.Work([&](std::size_t i) {
        if (i > 1)
            return;
        ++started;
        if (!WaitUntil("the other item's start", [&] { return started >= 2; }, [] { std::this_thread::yield(); }))
            together = false;
    }));
    EXPECT_TRUE(together) << "the first two items did not run at once";
    EXPECT_NE(record.WorkedOn[0], record.WorkedOn[1]);
    EXPECT_EQ(record.Done, Upto(8));
}

// The thread's cores for the life of a scope.
class TCoresHeld {
public:
    explicit TCoresHeld(int core)
    {
        Ok = ::sched_getaffinity(0, sizeof Before, &Before) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        Ok = Ok && ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~TCoresHeld() { ::sched_setaffinity(0, sizeof Before, &Before); }
    TCoresHeld(const TCoresHeld&) = delete;
    TCoresHeld& operator=(const TCoresHeld&) = delete;
    bool Ok = false;

private:
    cpu_set_t Before;
};

TEST(OrderedWorkTest, AProcessHeldToOneCoreWorksOnTheCallingThreadAlone)
{
    const TCoresHeld held(::sched_getcpu());
    ASSERT_TRUE(held.Ok);
    EXPECT_EQ(UsableCores(), 1u);
    EXPECT_EQ(OrderedWorkThreads(), 1u);
    TRecord record(12);
    RunInOrder(12, record.Work([](std::size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    EXPECT_EQ(record.WorkedOn, std::vector<std::thread::id>(12, std::this_thread::get_id()));
    EXPECT_EQ(record.Done, Upto(12));
}

TEST(OrderedWorkTest, CallerItemsRunOnTheCallingThread)
{
    TRecord record(40);
    TOrderedWork work = record.Work();
    work.OnCaller = [](std::size_t i) { return i % 5 == 3; };
    RunInOrder(40, work);
    for (std::size_t i = 3; i < 40; i += 5)
        EXPECT_EQ(record.WorkedOn[i], std::this_thread::get_id()) << i;
    EXPECT_EQ(record.Done, Upto(40));
}

// A failing item: everything before it is worked and done, nothing from it
// on is done, and the failure comes out once.
TEST(OrderedWorkTest, AFailureComesOutAtItsTurn)
{
    for (const std::size_t failing : {0, 1, 17, 59}) {
        TRecord record(60);
        TOrderedWork work = record.Work([failing](std::size_t i) {
            if (i == failing || i == failing + 3)
                throw std::runtime_error("item " + std::to_string(i));
        });
        try {
            RunInOrder(60, work);
            ADD_FAILURE() << "no exception for " << failing;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "item " + std::to_string(failing));
        }
        EXPECT_EQ(record.Done, Upto(failing));
        for (std::size_t i = 0; i < failing; ++i)
            EXPECT_EQ(record.Worked[i], 1) << i;
    }
}
