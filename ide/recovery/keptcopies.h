#pragma once
// Unsaved work kept where nobody can be asked (a termination signal, a
// desktop session that ends or saves its state without questions): the
// project as the window holds it is written into a folder of the program's
// own, never over the project or beside it. A window has one current copy,
// held while the window lives so that no other start lists it; each keep
// replaces it, a save removes it. The next start lists every copy nobody
// holds; each is restored into its own project or discarded, or listed
// again. A copy that could not be kept anywhere leaves a note saying so.
#include <string>
#include <vector>

#include "platform/rtl/filedescriptor.h"

class TMosApplication;
class TMosUnit;

// One kept project: where its copy is, what it was, when and why it was kept.
struct TKeptCopyRecord {
    std::string Folder;      // the copy's own folder
    std::string CopyFile;    // the copy's project file, in Folder
    std::string ProjectPath; // the project's own file; empty for one never saved
    std::string Title;
    std::string When;        // local time, "2026-12-17 03:30:00"
    std::string Ended;       // how the program ended ("SIGTERM ...")
    std::string DiskState;   // what the window knew of the project's files
    std::string ClassCopy;   // the class wizard's class, in Folder; empty for none
    std::string ClassFile;   // that class's own file; empty for one never saved
};

// The class open in the class wizard with unsaved changes, kept with the
// project.
struct TKeptClass {
    TMosUnit* Unit = nullptr;
    std::string OwnFile;
};

// Unsaved work that could not be kept.
struct TLostWorkNote {
    std::string File; // the note's own file
    std::string Project;
    std::string When;
    std::string Ended;
    std::string Why;
};

// $XDG_DATA_HOME/korvex/recovery (by default ~/.local/share/korvex/recovery).
std::string RecoveryFolder();
// Where a copy goes when the first place takes none:
// $XDG_STATE_HOME/korvex/recovery (by default ~/.local/state/korvex/recovery).
std::string SecondRecoveryFolder();

// The window's current copy.
class TCurrentCopy {
public:
    TCurrentCopy() = default;
    TCurrentCopy(const TCurrentCopy&) = delete;
    TCurrentCopy& operator=(const TCurrentCopy&) = delete;

    // Writes the project as the window holds it into a new folder, in the
    // first place that takes it whole, and makes it current; the earlier
    // copy goes only then. Raises, naming each place and why, when none
    // takes it: the earlier copy then stays.
    const TKeptCopyRecord& Keep(TMosApplication& project, const std::string& ended,
                                const TKeptClass& wizardClass = {});
    // A restored copy becomes the window's current one; false when
    // another window holds it.
    bool Adopt(const TKeptCopyRecord& record);
    // The copy goes (a save, a close that drops nothing).
    void Remove();
    // Let go as it is: the next start lists it.
    void Release();
    bool Holds() const { return Hold.Valid(); }
    const TKeptCopyRecord& Record() const { return Current; }

private:
    TKeptCopyRecord Current;
    TFileDescriptor Hold;
};

// Every kept copy that no running window holds, in both places, newest
// first. A folder that a keeper cut short left without its record is
// removed.
std::vector<TKeptCopyRecord> KeptCopies();
// The copy's folder goes.
void DiscardKeptCopy(const TKeptCopyRecord& record);
// Why the copy's folder holds what is not a plain file (a link, a
// folder): what it names is read only inside its folder. Empty when sound.
std::string KeptCopyRefusal(const TKeptCopyRecord& record);

// The project as the list names it.
std::string KeptProjectName(const TKeptCopyRecord& record);

// Says where it can that the project's unsaved work was lost, and leaves a
// note for the next start in the first of the program's folders that
// takes one.
void NoteLostWork(const TMosApplication& project, const std::string& ended, const std::string& why);
std::vector<TLostWorkNote> LostWorkNotes();
std::string LostWorkText(const TLostWorkNote& note);
// Said: the note goes.
void ForgetLostWork(const TLostWorkNote& note);
