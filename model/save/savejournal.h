#pragma once
// The lock, the record and the own folder of a project save.
//
// TProjectLock: a save holds "<project file>.lock" for its whole length, an
// open while it reads: a lock of the open file description on its first
// byte, taken on a descriptor open for writing where it can be (a file
// system that locks on its server wants that), which the system drops when
// the process dies. Whoever finds it held waits a short while, then gives up
// saying that another Korvex is saving the project, having changed nothing.
// A lock file replaced while it was taken is taken again at its name. Then,
// whatever byte-range locks the process can take, the folder's lock folder
// (TLockFolder): a Korvex whose locks fail (ENOLCK) holds only that, so
// every save holds it too, and no two saves of the folder run at once
// whichever lock each can take. A save never runs unlocked: without the
// byte-range lock it is refused when the lock folder cannot be made. An
// open takes the lock folder only to recover a save; otherwise, or where it
// cannot take it, it reads with care (with a note where its owner cannot
// be proven gone).
//
// TSaveStage: a save writes every file under a folder it makes itself beside
// the project file, "<project folder>/.korvex-save-<16 hex digits>", so none
// of its files can share a name with one of the user's. Before the folder is
// made, "<project file>.journal" names it, every file the save will make in
// it (and, for a project file that is a link into another folder, the
// temporary file made beside the link's target), and a token the save
// writes into its folder and keeps locked while it runs. Once every file is
// written, each file a move will replace is kept in the folder (".kept-<n>",
// a hard link, or a copy proven equal where there are none), and the
// journal is replaced whole by one that also names
// each file's move into place, with the file's size and checksum, each kept
// file with its own, and each file the save drops: the commit point. Then
// the files are moved, the folder and the journal removed. Every entry is a
// bare file name.
//
// TSaveJournal::Recover, under the lock, before a project is read or saved:
// a committed journal has its moves completed, only with files that match
// their size and checksum, from a folder that holds its token; a file gone
// from the folder counts as moved only when the file at its target is the
// one recorded. One that cannot go forward goes back: the kept files are
// renamed back over the files it moved (a file that replaced none returns
// to its folder), then its folder and journal go; where it cannot, nothing
// moves and the note names the files of that save in place; so too where
// the project's folder cannot be written, whichever way it would go. A target that
// holds neither the file the save replaces nor its own is the user's,
// changed since: it is never replaced, the save goes the way that leaves
// it beside the files it was changed with (back for an old file, forward
// for one of that save's) or nowhere, and that save's own version is
// copied beside it as "<name> (interrupted save)". One that was not
// committed has the files it names removed from its save's folder when
// that holds its token, the token last. What such a folder holds that is
// not its save's is kept: the folder leaves the project with it, renamed
// "<project file> (interrupted save)". A record set aside (damaged, or
// naming what is not the project's) says which files of its save are in
// place. An empty save's folder that no record names goes. A live save's folder (its token locked)
// is left alone: Recover raises that another Korvex is saving the project.
// A save is live by the lock's own proof: its token locked, or (for a save
// whose locks fail) a lock folder standing that this process does not hold.
// The note says which save the project now is and names the files moved,
// dropped, put back or removed. Nothing is removed for its name alone: recovery acts only by
// bare names in the project folder (and the link target's), never through a
// link, and only on files of this project's own units as its old or new
// project file names them; a journal that names anything else moves and
// removes nothing and is reported, saying what it names; so does one that
// would replace or drop a file another project file in the folder lists.
//
// Where each part lives (docs/save.md tells the same for a newcomer): the
// lock in projectlock.h (the project's byte-range lock, over bytelocks.h)
// and lockfolder.h (the folder's lock folder), whose owners are judged in
// lockowner.h, whose folders are made, claimed and moved in lockrecords.h
// and cleared after the killed in lockasides.h; the open's mark in
// openmark.h; one save at a time per folder in foldersaveturn.h; the
// record's format in saverecord.h, the stage in savestage.cpp; recovery's
// checks (a record and the folders' files judged into a plan) in
// saverecoveryplan.h, its actions (a plan carried out, and its note) in
// saverecoveryactions.h, Recover itself in saverecovery.cpp; what they
// share (names, folders held open, fingerprints) in savefiles.h; what they
// tell the user in savetexts.h; the steps tests stop at in savesteps.h.
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/save/projectlock.h"
#include "model/save/savefiles.h"
#include "model/save/saverecord.h"
#include "platform/rtl/filedescriptor.h"

// The names a project file gives its units and its title; both empty for
// bytes that are no project file.
struct TProjectNames {
    std::vector<std::string> Units;
    std::string Title;
};
using TProjectNamesReader = std::function<TProjectNames(const std::string& projectFileBytes)>;

// The files a unit may have in the project folder: "<unit name><extension>".
inline constexpr const char* UnitFileExtensions[] = {".kxc", ".kxm", ".ilc", ".java"};

class TSaveStage {
public:
    // Records the save's folder and the files it will make there (targets:
    // every file the save may write), then makes the folder. A record of
    // ours that a recovery left is replaced, and the files it names in its
    // folder go with the folder when that holds its token. Raises the save's
    // error, naming what is in the way, when either cannot be made.
    TSaveStage(const std::string& projectPath, const std::vector<std::string>& targets);
    ~TSaveStage();
    TSaveStage(const TSaveStage&) = delete;
    TSaveStage& operator=(const TSaveStage&) = delete;

    // Where the save writes the file that becomes target (one of the
    // targets: a file in the project folder, or the project file, whose
    // link is kept and whose link target is replaced).
    std::string PathFor(const std::string& target);
    // At the commit, target is removed: the project no longer has it.
    void Drop(const std::string& target);
    // The file at staged (as PathFor gave it) was written, given its bytes'
    // fingerprint when known; any other one PathFor gave and that is not
    // there had nothing to write.
    void MarkWritten(const std::string& staged, const SaveFiles::TFileFingerprint& given = {});
    // Every file written: each file it replaces is kept in the folder, the
    // journal names the moves and the kept files, the files are moved, the
    // folder and the journal go. A file marked written that is gone before
    // the commit, or is not the bytes its writer gave, raises EFCreateError
    // naming it, and nothing is replaced. A move that fails, also one whose file is gone from the
    // folder, raises EFCreateError naming the file; the journal then stays
    // for the next load. Without a commit, the stage removes what was made
    // in its folder, and the journal.
    void Commit();
    // Past the commit point: the journal names every move.
    bool IsCommitted() const { return Committed; }
    // Where the files of an interrupted save that recovery could not act
    // on were kept when this save began; empty when there were none.
    const std::string& GetNote() const { return Note; }

    // Made exclusively, written and made durable; raises the save's error
    // naming shown.
    static void WriteNewFile(const std::string& path, const std::string& contents, const std::string& shown);

private:
    struct TMove {
        std::string Target;
        std::string Staged;
    };
    void ReplaceLeftJournal();
    bool HandOver(const SaveFiles::TFolder& project, const SaveFiles::TFolder& stage, const std::string& stageName);
    void KeepWhatIsNotItsOwn(const SaveFiles::TFolder& project, const std::string& stageName,
                             const SaveRecord::TCleared& cleared);
    void RemoveFolder();
    bool Keep(const std::string& target, const std::string& name);
    // The file at target kept, named in kept, when there is one.
    void KeepAs(const std::string& target, std::vector<SaveRecord::TKept>* kept);
    [[noreturn]] void RaiseMoveFailed(const SaveRecord::TEntry& failed, const std::vector<SaveRecord::TEntry>& moves,
                                      int error) const;

    std::string ProjectPath;
    std::string ProjectTarget; // the file the project file's link names, or the project file
    std::string JournalPath;
    std::string Folder; // the save's own
    std::string Token; // in the journal and in the folder, proving the folder the save's
    TFileDescriptor TokenFd; // its file, locked while the save runs
    std::string LinkTargetTemporary; // the project file's temporary beside its link target, when elsewhere
    std::set<std::string> Files; // the names the save may make in its folder
    std::vector<TMove> Moves;
    std::vector<std::string> Drops;
    std::map<std::string, SaveFiles::TFileFingerprint> Written; // staged paths, with the fingerprint their writer gave
    bool Committed = false;
    std::string Note;
};

class TSaveJournal {
public:
    static std::string PathFor(const std::string& projectPath) { return projectPath + ".journal"; }
    // Completes or undoes a save cut short and says so, naming every file
    // moved, dropped or removed, in a line for the Messages page; says what
    // was found when it acts on nothing; empty when there was no journal.
    // namesOf reads a project file (the project's, and the save's new copy)
    // for the files its units and title own. journalFound tells whether one
    // was there.
    static std::string Recover(const std::string& projectPath, const TProjectNamesReader& namesOf,
                               bool* journalFound = nullptr);
};

// Called with each step's name as a save passes it ("begun", "journal",
// "folder", "written", "committed", "moved", "dropped", "cleared", "done"),
// on the saving thread; none by default. Tests stop a save there.
void SetSaveStepHook(std::function<void(const char* step)> hook);

extern const char* const SSaveCompleted;
extern const char* const SSaveUndone;
extern const char* const SSaveNotCompleted;
extern const char* const SSaveJournalIgnored;
extern const char* const SSaveJournalForeign;
extern const char* const SSaveJournalCutShort;
// Beside the cause of a save that failed before any file was replaced.
extern const char* const SSaveNotMade;
// Beside it, where the save was refused writing (permission, a read-only
// file system).
extern const char* const SSaveElsewhere;
