#pragma once
// A file system filled for a test but for a given room, as a nearly full
// disk is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// Fills the file system with one file, then gives back room bytes of it.
inline void FillLeavingRoom(const std::string& filler, off_t room)
{
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(65536, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;)
        size += n;
    for (ssize_t n; (n = ::write(fd, block.data(), 1)) > 0;)
        size += n;
    EXPECT_EQ(::ftruncate(fd, size > room ? size - room : 0), 0);
    ::close(fd);
}
