#include "model/save/savebatch.h"

#include <cstdio>
#include <unistd.h>

#include "foundation/orderedwork.h"
#include "model/save/savejournal.h"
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
                     std::function<void()> onFailed, TLinkAtName links)
{
    const std::string staged = Stage ? Stage->PathFor(path) : std::string();
    Files.push_back({path, std::move(contents), std::move(onWritten), std::move(onFailed), links, nullptr, staged});
}

void TSaveBatch::WriteAll()
{
    if (Stage) {
        StageAll();
        CommitStaged();
        return;
    }
    const auto write = [this](std::size_t i) {
        try {
            SaveFileAtomically(Files[i].Path, Files[i].Contents, Files[i].Links);
        } catch (...) {
            Files[i].Error = std::current_exception();
        }
    };
    RunInOrder(Files.size(), {.Work = write, .MaxThreads = MaxWriters});
}

void TSaveBatch::StageAll()
{
    const auto stage = [this](std::size_t i) {
        try {
            TSaveStage::WriteNewFile(Files[i].Staged, Files[i].Contents, Files[i].Path);
            Files[i].Made = true;
        } catch (...) {
            Files[i].Error = std::current_exception();
        }
    };
    RunInOrder(Files.size(), {.Work = stage, .MaxThreads = MaxWriters});
}

// All or nothing: one file that could not be written fails them all.
void TSaveBatch::CommitStaged()
{
    std::exception_ptr failed;
    for (const TFileSave& file : Files)
        if (file.Error && !failed)
            failed = file.Error;
    if (!failed) {
        try {
            for (const TFileSave& file : Files)
                Stage->MarkWritten(file.Staged, SaveFiles::FingerprintOfBytes(file.Contents));
            Stage->Commit();
            return;
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // Once committed, what was not moved is named in the journal for the
    // next load; before, what was made goes (the stage removes its folder).
    const bool committed = Stage->IsCommitted();
    for (TFileSave& file : Files) {
        if (file.Made && !committed)
            ::unlink(file.Staged.c_str());
        if (!file.Error)
            file.Error = failed;
    }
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
