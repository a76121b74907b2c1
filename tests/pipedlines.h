#pragma once
// The side of a test's second program (see containedprogram.h): it tells
// the test what it did a line at a time and waits for its input to close.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

inline void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

inline void WaitForInputToClose()
{
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
    }
}
