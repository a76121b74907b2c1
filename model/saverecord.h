#pragma once
// The record of a save ("<project file>.journal") as it is written and read:
// the fields, each ended by a NUL byte, after a magic line that names its
// form. Records of every earlier form are still read.
#include <set>
#include <string>
#include <vector>

#include "model/savejournal.h"

namespace SaveRecord {

// A move into place: the staged file, its target, what the save wrote.
struct TEntry {
    std::string Staged;
    std::string Target;
    TFileFingerprint Print;
};

// The file a move replaces, kept in the save's folder under Name.
struct TKept {
    std::string Target;
    std::string Name;
    TFileFingerprint Print;
};

bool IsKeptName(const std::string& name);

// A journal's entries as written: bare names (3 and later), or paths (1
// and 2).
struct TRecord {
    int Version = 0;
    bool Whole = false; // ends with its end mark
    std::string Stage;
    std::string Token;
    std::string Outside;
    bool Committed = false;
    std::vector<std::string> Files;
    std::vector<TEntry> Moves;
    std::vector<TKept> Kept;
    std::vector<std::string> Drops;
};

// Raised by Parse: not one of our records at all, or one we cannot read.
struct TNotARecord {
    std::string Why;
};
struct TDamaged {
    std::string Why;
};

TRecord Parse(const std::string& text);
// The record of the newest form; without moves, the record before the
// commit (kept and drops go with moves).
std::string RecordText(const std::string& stage, const std::string& token, const std::string& outside,
                       const std::set<std::string>& files, const std::vector<TEntry>* moves,
                       const std::vector<TKept>* kept, const std::vector<std::string>* drops);

} // namespace SaveRecord
