#pragma once
// Recovery's actions: a plan its checks (saverecoveryplan.h) allow carried
// out, forward or back, and the note that says what was done, or why
// nothing was and what is on disk.
#include <string>
#include <vector>

#include "model/save/saverecoveryplan.h"

namespace RecoveryActions {

// What recovery's checks (saverecoveryplan.h) give its actions.
using SaveRecovery::TOwnFiles;
using SaveRecovery::TPlaces;
using SaveRecovery::TPlan;
using SaveRecovery::TSurvey;

// The files the user changed after a save was cut short: as shown, and
// that save's own copy of each beside it where one could be made.
struct TChanges {
    std::vector<std::string> Files;
    std::vector<std::string> Copies;
    std::vector<std::string> NotKept; // changed files whose version of that save could not be kept
};

// What a save that moved some of its files and no more leaves: the truth
// about which save the project is.
std::string Mixed(const std::vector<std::string>& inPlace);

// A committed save left as it is: its record and why first, then which
// save the project is.
std::string NotCompleted(const std::string& journalShown, const std::string& problem,
                         const std::vector<std::string>& inPlace, const TChanges& changes = {});

// A committed save whose new files do not all prove good.
std::string CannotGoForward(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                            const std::string& journalShown);

// A save cut short before its commit: its own files removed from its
// folder, then its record.
std::string Undo(const TPlan& plan, const TPlaces& places, const TOwnFiles& own);

// A committed save whose new files prove good: its remaining moves and
// drops made, then its folder cleared and its record removed.
std::string Complete(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TChanges& changes = {});

// A committed save some of whose targets the user changed after it was
// cut short: nothing the user changed is replaced. Changed before their
// move (old files), the save goes back, since completing it would set its
// new files beside the user's changes to old ones; changed after their
// move, it is completed, since going back would set the user's changes to
// its files beside the save before. Either way, a mix it would make leaves
// everything as it is, saying so.
std::string AroundChanges(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                          const std::string& journalShown);

// A save found where this user cannot write (why says so): nothing is
// moved or removed, and the note says which save the files on disk are.
std::string ReadAsOnDisk(const TPlan& plan, const TPlaces& places, const std::string& journalShown,
                         const std::string& why);

// A record set aside, saying why.
std::string Ignored(const std::string& journalPath, const std::string& why);

// A record cut short after its commit names only some moves: nothing is
// moved, and what its save left is named.
std::string CutShort(const std::string& journalPath, const TPlan& plan, const TPlaces& places);

// The files of a record set aside that are in place: each target of a move
// that holds the file the record says the move put there, where that is
// not the file it replaced. Said, with them the project is not whole.
std::string SetAsideInPlace(const SaveRecord::TRecord& record, const TPlaces& places);

// Folders of saves that hold nothing and that no record names go: a save
// whose own removal of its folder was held up (a file system in user space
// keeps a closed file a moment longer) leaves one.
void RemoveEmptyStages(const TPlaces& places);

// Folders of saves beside a record that cannot be read: what is in each
// is of a save the project may hold only in part.
std::string StagesBeside(const TPlaces& places);

// A committed save that had moved its new project file into place, which
// is gone since: the project file of the save before is kept in its
// folder, and is named with how to put it back.
std::string ProjectFileGone(const TPlan& plan, const TPlaces& places);

} // namespace RecoveryActions
