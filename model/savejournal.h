#pragma once
// The record and the own folder of a project save.
//
// TSaveStage: a save writes every file under a folder it makes itself beside
// the project file, "<project folder>/.korvex-save-<16 hex digits>", so none
// of its files can share a name with one of the user's. Before the folder is
// made, "<project file>.journal" names it (and, for a project file that is a
// link into another folder, the temporary file made beside the link's
// target). Once every file is written, the journal is replaced whole by one
// that also names each file's move into place and each file the save drops:
// the commit point. Then the files are moved, the folder and the journal
// removed.
//
// TSaveJournal::Recover, before a project is read: a committed journal has its
// moves completed; one that was not committed has its save's folder removed
// with the files in it. Either way the project read is one save's whole, and
// the note names every file removed. Nothing is removed for its name alone:
// only what a journal names, plain files in the project folder, never
// through a link; a journal that names anything else moves and removes
// nothing and is reported.
#include <string>
#include <vector>

class TSaveStage {
public:
    // Records the save's folder in the journal, then makes it. Raises the
    // save's error, naming what is in the way, when either cannot be made.
    explicit TSaveStage(const std::string& projectPath);
    ~TSaveStage();
    TSaveStage(const TSaveStage&) = delete;
    TSaveStage& operator=(const TSaveStage&) = delete;

    // Where the save writes the file that becomes target (a file in the
    // project folder, or the project file, whose link is kept and whose
    // link target is replaced).
    std::string PathFor(const std::string& target);
    // At the commit, target is removed: the project no longer has it.
    void Drop(const std::string& target);
    // Every file written: the journal names the moves, the files are moved,
    // the folder and the journal go. A move that fails raises EFCreateError
    // naming the file; the journal then stays for the next load. Without a
    // commit, the stage removes what was made in its folder, and the journal.
    void Commit();
    // Past the commit point: the journal names every move.
    bool IsCommitted() const { return Committed; }

    // Made exclusively, written and made durable; raises the save's error
    // naming shown.
    static void WriteNewFile(const std::string& path, const std::string& contents, const std::string& shown);

private:
    struct TMove {
        std::string Target;
        std::string Staged;
    };
    void RemoveFolder();

    std::string ProjectPath;
    std::string ProjectTarget; // the file the project file's link names, or the project file
    std::string JournalPath;
    std::string Folder; // the save's own
    std::string Outside; // the project file's temporary beside its link target, when elsewhere
    std::vector<TMove> Moves;
    std::vector<std::string> Drops;
    bool Committed = false;
};

class TSaveJournal {
public:
    static std::string PathFor(const std::string& projectPath) { return projectPath + ".journal"; }
    // Before a project is read: completes or undoes a save cut short and
    // says so, naming the files removed, in a line for the Messages page;
    // empty when there was no journal. journalFound tells whether one was.
    static std::string Recover(const std::string& projectPath, bool* journalFound = nullptr);
};

extern const char* const SSaveCompleted;
extern const char* const SSaveUndone;
extern const char* const SSaveJournalIgnored;
