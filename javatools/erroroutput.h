#pragma once
// A started program's error output, read through a pipe on a thread of its
// own and handed over in whole lines: a program without a terminal would
// otherwise write its failures where no user looks.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/filedescriptor.h"

class TErrorOutputReader {
public:
    TErrorOutputReader() = default;
    // Finishes; lines not taken are lost.
    ~TErrorOutputReader();
    TErrorOutputReader(const TErrorOutputReader&) = delete;
    TErrorOutputReader& operator=(const TErrorOutputReader&) = delete;

    // Makes the pipe; false (errno set) when it cannot be made.
    bool Open();
    // The end the program gets as its descriptor 2 (close-on-exec in the
    // IDE); -1 before Open and after Start.
    int WriteEnd() const { return Write.Get(); }
    // Once the program was started: the IDE's copy of the write end is
    // closed and reading begins. arrived runs on the reading thread each
    // time whole lines have come.
    void Start(std::function<void()> arrived);
    // The lines that came since the last call, without their line ends.
    std::vector<std::string> Take();
    // Once the program has ended: what it wrote last is read (an unended
    // last line too) and the thread ends. A program's child that still
    // holds the pipe is not waited for.
    void Finish();

private:
    void ReadLoop();
    // Reads what is there; false at the end of the output or on an error.
    bool ReadAvailable();
    void Append(const char* bytes, std::size_t size);

    TFileDescriptor Read;
    TFileDescriptor Write;
    // Finish wakes the reading thread through this pipe.
    TFileDescriptor WakeRead;
    TFileDescriptor WakeWrite;
    std::thread Reader;
    std::function<void()> Arrived;
    std::string Partial; // reading thread only
    std::mutex Mutex;
    std::vector<std::string> Lines; // guarded by Mutex
};
