#pragma once
// The record of a save ("<project file>.journal") as it is written and read:
// the fields, each ended by a NUL byte, after a magic line that names its
// form. Records of every earlier form are still read.
#include <set>
#include <string>
#include <vector>

#include "model/save/savefiles.h"

namespace SaveRecord {

// A move into place: the staged file, its target, what the save wrote.
struct TEntry {
    std::string Staged;
    std::string Target;
    SaveFiles::TFileFingerprint Print;
};

// The file a move replaces, kept in the save's folder under Name.
struct TKept {
    std::string Target;
    std::string Name;
    SaveFiles::TFileFingerprint Print;
};

bool IsKeptName(const std::string& name);

// A journal's entries as written: bare names (3 and later), or paths (1
// and 2).
struct TRecord {
    int Version = 0;
    bool Whole = false; // ends with its end mark
    std::string Stage;
    std::string Token;
    std::string LinkTargetTemporary; // the project file's new copy beside its link's target, when elsewhere
    bool Committed = false;
    std::vector<std::string> Files;
    std::vector<TEntry> Moves;
    std::vector<TKept> Kept; // also of a dropped file (6 and later)
    std::vector<std::string> Drops;
    // What the file the project file links to was before the save (6 and
    // later): the move beside it replaces only that, or its own.
    SaveFiles::TFileFingerprint LinkTargetPrior;
};

// Raised by Parse: not one of our records at all, or one we cannot read.
struct TNotARecord {
    std::string Why;
};
struct TDamaged {
    std::string Why;
};

TRecord Parse(const std::string& text);
// What can still be read of a record Parse finds damaged: its folder, token
// and files, and each whole move and kept entry that holds a size a save
// writes, wherever they stand.
TRecord Salvage(const std::string& text);
// What a committed record adds to the one before its commit.
struct TCommitted {
    std::vector<TEntry> Moves;
    std::vector<TKept> Kept;
    std::vector<std::string> Drops;
    SaveFiles::TFileFingerprint LinkTargetPrior;
};

// The record of the newest form; without a commit, the record before it.
std::string RecordText(const std::string& stage, const std::string& token, const std::string& linkTargetTemporary,
                       const std::set<std::string>& files, const TCommitted* commit);

// The files a record names in its save's folder (or a temporary of one in
// the exact naming a save makes), its kept files, token and commit: only
// these are removed from it. Built once: a folder may hold thousands of
// entries, a record hundreds of thousands.
class TStagedNames {
public:
    // token: the save's own, whose files alone are its token's.
    TStagedNames(std::set<std::string> named, std::string token) : Named(std::move(named)), Token(std::move(token))
    {
    }
    bool Holds(const std::string& name) const;

private:
    bool IsFormWritersTemporary(const std::string& name) const;

    std::set<std::string> Named;
    std::string Token;
};

// What clearing a save's folder did.
struct TCleared {
    std::vector<std::string> Removed; // as shown
    std::vector<std::string> Left; // what the folder still holds when it stays
};

// The files of the save named removed from its folder, the token last,
// then the folder (named stageName in the project folder) when that leaves
// it empty. The folder must hold the save's token.
TCleared ClearStageFolder(const SaveFiles::TFolder& project, const SaveFiles::TFolder& stage,
                          const std::string& stageName, const TStagedNames& names);

// Whether the folder holds the record's token (only records of 4 and
// later have one).
bool IsProvenStage(const TRecord& record, const SaveFiles::TFolder& stage);

} // namespace SaveRecord
