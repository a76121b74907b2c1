#include "model/savebatch.h"

#include "foundation/orderedwork.h"
#include "platform/rtl/stream.h"

namespace {

// Enough writers to keep the disk's queue busy, few enough not to crowd the
// machine.
constexpr std::size_t MaxWriters = 8;

thread_local TSaveBatch* CurrentBatch = nullptr;

} // namespace

TSaveBatch::TSaveBatch() : Outer(CurrentBatch) { CurrentBatch = this; }

TSaveBatch::~TSaveBatch()
{
    CurrentBatch = Outer;
    for (TFileSave& file : Files) {
        try {
            file.OnFailed();
        } catch (...) {
            // Nothing of an unsaved file is left to report.
        }
    }
}

TSaveBatch* TSaveBatch::Current() { return CurrentBatch; }

void TSaveBatch::Add(const std::string& path, std::string contents, std::function<void()> onWritten,
                     std::function<void()> onFailed)
{
    Files.push_back({path, std::move(contents), std::move(onWritten), std::move(onFailed), nullptr});
}

void TSaveBatch::WriteAll()
{
    const auto write = [this](std::size_t i) {
        try {
            SaveFileAtomically(Files[i].Path, Files[i].Contents);
        } catch (...) {
            Files[i].Error = std::current_exception();
        }
    };
    RunInOrder(Files.size(), {.Work = write, .MaxThreads = MaxWriters});
}

void TSaveBatch::Run()
{
    if (!Files.empty())
        WriteAll();
    std::vector<TFileSave> files = std::move(Files);
    Files.clear();
    std::exception_ptr first;
    for (TFileSave& file : files) {
        if (file.Error && !first)
            first = file.Error;
        try {
            if (file.Error)
                file.OnFailed();
            else
                file.OnWritten();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}
