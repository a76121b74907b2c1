#pragma once
// TSaveBatch: the files of one project save, each replaced atomically and
// made durable (SaveFileAtomically), written side by side on a few threads,
// since a save waits mostly for the disk to confirm each file. While a batch
// is open on a thread, a unit saved on that thread hands its file to the
// batch instead of writing it at once. Run writes them all; then, on the
// calling thread and in the order added, each file's OnWritten or OnFailed
// runs, and the first error is raised again. A batch closed without Run
// calls every OnFailed.
//
// With a stage (TSaveStage, savejournal.h), the batch is all or nothing as
// the next load sees it: every file is written into the save's own folder;
// only when all are on disk is the stage committed, which moves them, and
// whatever else the save put there, into place. A failure before the
// commit leaves every old file; a kill after it is completed by
// TSaveJournal::Recover at the next load, a kill before it undone.
#include "platform/rtl/stream.h"
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class TSaveStage;

class TSaveBatch {
public:
    TSaveBatch();
    ~TSaveBatch();
    TSaveBatch(const TSaveBatch&) = delete;
    TSaveBatch& operator=(const TSaveBatch&) = delete;

    // The innermost open batch of this thread, null when none.
    static TSaveBatch* Current();

    void Add(const std::string& path, std::string contents, std::function<void()> onWritten,
             std::function<void()> onFailed, TLinkAtName links = TLinkAtName::Replace);
    // Set before the first Add.
    void SetStage(TSaveStage* stage) { Stage = stage; }
    void Run();

private:
    struct TFileSave {
        std::string Path;
        std::string Contents;
        std::function<void()> OnWritten;
        std::function<void()> OnFailed;
        TLinkAtName Links = TLinkAtName::Replace;
        std::exception_ptr Error;
        std::string Staged; // its name in the stage
        bool Made = false;
    };
    void WriteAll();
    void StageAll();
    void CommitStaged();

    std::vector<TFileSave> Files;
    TSaveStage* Stage = nullptr;
    TSaveBatch* Outer;
};
