#include "javatools/erroroutput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <utility>

namespace {
// A line longer than this goes on in the next one: a program that writes
// without line ends does not grow the IDE without bound.
constexpr std::size_t LongestLine = 4096;
// Reads in one go before the thread looks for a wake-up again: a child of
// the program that keeps writing does not hold Finish.
constexpr int ReadsAtOnce = 256;
} // namespace

TErrorOutputReader::~TErrorOutputReader() { Finish(); }

bool TErrorOutputReader::Open()
{
    int output[2];
    int wake[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return false;
    TFileDescriptor read(output[0]);
    TFileDescriptor write(output[1]);
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        read.Close();
        write.Close();
        errno = error;
        return false;
    }
    Read = std::move(read);
    Write = std::move(write);
    WakeRead.Reset(wake[0]);
    WakeWrite.Reset(wake[1]);
    ::fcntl(Read.Get(), F_SETFL, ::fcntl(Read.Get(), F_GETFL) | O_NONBLOCK);
    return true;
}

void TErrorOutputReader::Start(std::function<void()> arrived)
{
    if (!Read.Valid() || Reader.joinable())
        return;
    // The program holds its own copy; the pipe ends when the program does.
    Write.Close();
    Arrived = std::move(arrived);
    Reader = std::thread(&TErrorOutputReader::ReadLoop, this);
}

std::vector<std::string> TErrorOutputReader::Take()
{
    const std::lock_guard<std::mutex> lock(Mutex);
    std::vector<std::string> taken;
    taken.swap(Lines);
    return taken;
}

void TErrorOutputReader::Finish()
{
    if (Reader.joinable()) {
        const char wake = 1;
        while (::write(WakeWrite.Get(), &wake, 1) < 0 && errno == EINTR) {
        }
        Reader.join();
    }
    for (TFileDescriptor* descriptor : {&Read, &Write, &WakeRead, &WakeWrite})
        descriptor->Close();
}

void TErrorOutputReader::ReadLoop()
{
    pollfd watched[2] = {{Read.Get(), POLLIN, 0}, {WakeRead.Get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[1].revents != 0) {
            // The program has ended: all it wrote is in the pipe already.
            ReadAvailable();
            break;
        }
        if (watched[0].revents != 0 && !ReadAvailable())
            break;
    }
    if (Partial.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        Lines.push_back(std::move(Partial));
    }
    Partial.clear();
    if (Arrived)
        Arrived();
}

bool TErrorOutputReader::ReadAvailable()
{
    char buffer[4096];
    for (int reads = 0; reads < ReadsAtOnce; ++reads) {
        const ssize_t got = ::read(Read.Get(), buffer, sizeof buffer);
        if (got > 0) {
            Append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0)
            return false;
        return errno == EAGAIN || errno == EINTR;
    }
    return true;
}

void TErrorOutputReader::Append(const char* bytes, std::size_t size)
{
    std::vector<std::string> whole;
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != '\n') {
            Partial += bytes[i];
            if (Partial.size() < LongestLine)
                continue;
        } else if (!Partial.empty() && Partial.back() == '\r') {
            Partial.pop_back();
        }
        whole.push_back(std::move(Partial));
        Partial.clear();
    }
    if (whole.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        Lines.insert(Lines.end(), std::make_move_iterator(whole.begin()), std::make_move_iterator(whole.end()));
    }
    if (Arrived)
        Arrived();
}
