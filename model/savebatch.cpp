#include "model/savebatch.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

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
    std::atomic<std::size_t> next{0};
    const auto write = [this, &next] {
        for (std::size_t i = next++; i < Files.size(); i = next++) {
            try {
                SaveFileAtomically(Files[i].Path, Files[i].Contents);
            } catch (...) {
                Files[i].Error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> writers;
    const std::size_t helpers = std::min(MaxWriters, Files.size()) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            writers.emplace_back(write);
        } catch (const std::system_error&) {
            break; // the writers there are do the rest
        }
    }
    write();
    for (std::thread& writer : writers)
        writer.join();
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
