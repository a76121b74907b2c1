#pragma once
// TSaveJournal: the commit point of a project save. Beside the project file
// "<project file>.journal" names each file of the save under its temporary
// name and its final name; it is written once every file is on disk and
// removed after the last rename. A load that finds it completes the renames;
// a load that finds the temporary files of a save cut short before its
// journal removes them: either way the project read is one save's whole.
#include <string>
#include <vector>

class TSaveJournal {
public:
    struct TEntry {
        std::string Staged;
        std::string Target;
    };

    static std::string PathFor(const std::string& projectPath) { return projectPath + ".journal"; }
    // Written durably; raises the save's error when it cannot be.
    static void Write(const std::string& journalPath, const std::vector<TEntry>& entries);
    // Renames every file into place and removes the journal. A rename that
    // fails raises EFCreateError naming the file, and the journal stays.
    static void Complete(const std::string& journalPath, const std::vector<TEntry>& entries);
    // Before a project is read: completes a save cut short after its journal
    // and says so in a line for the Messages page; empty when there was no
    // journal. A journal that moves anything but temporaries of the
    // project's files within its folder, or reaches a link, moves nothing,
    // stays, and is reported. journalFound tells whether one was there.
    static std::string Recover(const std::string& projectPath, bool* journalFound = nullptr);
    // Once the project file is read, when there was no journal: removes the
    // temporary files of the named files in the project's folder that a
    // save of a process now gone left; true when there were any.
    static bool RemoveUndone(const std::string& projectPath, const std::vector<std::string>& ownNames);
};

extern const char* const SSaveCompleted;
extern const char* const SSaveUndone;
extern const char* const SSaveJournalIgnored;
