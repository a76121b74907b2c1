#pragma once
// TSaveBatch: the files of one project save, each replaced atomically and
// made durable (SaveFileAtomically), written side by side on a few threads,
// since a save waits mostly for the disk to confirm each file. While a batch
// is open on a thread, a unit saved on that thread hands its file to the
// batch instead of writing it at once. Run writes them all; then, on the
// calling thread and in the order added, each file's OnWritten or OnFailed
// runs, and the first error is raised again. A batch closed without Run
// calls every OnFailed.
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class TSaveBatch {
public:
    TSaveBatch();
    ~TSaveBatch();
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;

    // The innermost open batch of this thread, null when none.
    static TSaveBatch* Current();

    void Add(const std::string& path, std::string contents, std::function<void()> onWritten,
             std::function<void()> onFailed);
    void Run();

private:
    struct TFileSave {
        std::string Path;
        std::string Contents;
        std::function<void()> OnWritten;
        std::function<void()> OnFailed;
        std::exception_ptr Error;
    };
    void WriteAll();

    std::vector<TFileSave> Files;
    TSaveBatch* Outer;
};
