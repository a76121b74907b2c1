#pragma once
// A test that waits for an event (a window shown, a frame mapped, a child's
// output or end, a file written) looks for the event itself and goes on the
// moment it is seen. The limit only ends a wait for an event that never
// comes, so every such wait shares one generous limit that a sanitizer
// build on a machine busy with other builds does not reach; giving up says
// what was awaited and for how long.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

// How long a test waits for an event before it calls it missing.
inline std::chrono::milliseconds EventWaitLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    // The instrumented build runs several times slower, a JVM with it too;
    // two waits that give up still end within the test's time.
    return std::chrono::seconds(150);
#else
    return std::chrono::seconds(60);
#endif
}

inline int EventWaitMilliseconds()
{
    return static_cast<int>(EventWaitLimit().count());
}

inline int EventWaitSeconds()
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(EventWaitLimit()).count());
}

// Looks at condition until it holds, calling pause between looks; the
// failure names what and the time waited.
template <class Condition, class Pause>
::testing::AssertionResult WaitUntil(std::string_view what, Condition&& condition, Pause&& pause)
{
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + EventWaitLimit();
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            return ::testing::AssertionFailure()
                   << "gave up after " << waited.count() / 1000.0 << " s waiting for " << what;
        }
        pause();
    }
    return ::testing::AssertionSuccess();
}

// For an event another thread or process brings about.
template <class Condition>
::testing::AssertionResult WaitUntil(std::string_view what, Condition&& condition)
{
    return WaitUntil(what, condition, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
}
