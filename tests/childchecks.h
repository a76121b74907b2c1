#pragma once
// Checks in a child process (a threadsafe death test, so that the child
// may make a machine of its own): each failure is written to the error
// stream, which the parent shows, and makes the exit code 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

class TChildFailures {
public:
    template <typename A, typename B>
    void Equal(const A& actual, const B& expected, const std::string& what)
    {
        if (actual == expected)
            return;
        std::cerr << std::boolalpha << what << ": got \"" << actual << "\", wanted \"" << expected << "\"\n";
        Failed = true;
    }
    void True(bool condition, const std::string& what) { Equal(condition, true, what); }
    // A wait's result says what it waited for.
    void True(const ::testing::AssertionResult& result, const std::string& what)
    {
        if (result)
            return;
        std::cerr << what << ": " << result.message() << "\n";
        Failed = true;
    }
    [[noreturn]] void Exit()
    {
        std::cerr.flush();
        std::_Exit(Failed ? 1 : 0);
    }

private:
    bool Failed = false;
};

#define RUN_IN_OWN_PROCESS(scenario)                                                                              \
    do {                                                                                                          \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                                           \
        EXPECT_EXIT(scenario(), ::testing::ExitedWithCode(0), "");                                                \
    } while (false)
