#pragma once
// Recovery's checks: a save's record and the files its folders hold judged
// into a plan, and whether that plan may go forward, go back or neither.
// Nothing here changes a file; recovery's actions (saverecoveryactions.h)
// carry the plan out.
#include <set>
#include <string>
#include <vector>

#include "model/save/folderprojects.h"
#include "model/save/savefiles.h"
#include "model/save/savejournal.h"
#include "model/save/saverecord.h"

namespace SaveRecovery {

// Where a journal acts: the project folder, its save's folder, and the
// folder of the file the project file's link names when that is elsewhere;
// each held open, entered by bare names only.
struct TPlaces {
    SaveFiles::TFolder Project;
    SaveFiles::TFolder Stage;
    SaveFiles::TFolder Linked;
    std::string ProjectName; // the project file's in its folder; empty when its link leads elsewhere
    std::string LinkedName; // the file the link names, when elsewhere
    std::string JournalName;
};

// Where a move goes: from the save's folder into the project folder, within
// the project folder (the earliest journals), or beside the link's target.
enum class TRoute { FromStage, WithinProject, BesideLinkTarget };

struct TMove {
    TRoute Route = TRoute::FromStage;
    std::string Staged;
    std::string Target;
    SaveFiles::TFileFingerprint Print;
};

// A record in bare names, each to be taken in the folder its route names.
struct TPlan {
    int Version = 0;
    bool Whole = false;
    bool Committed = false;
    std::string Stage;
    std::string Token;
    bool StageProven = false; // its folder holds its token
    std::string LinkTargetTemporary; // the project file's new copy beside its link's target, when elsewhere
    std::vector<std::string> Files;
    std::vector<TMove> Moves;
    std::vector<SaveRecord::TKept> Kept; // the replaced (5) and dropped (6) files kept in the save's folder
    std::vector<std::string> Drops;
    SaveFiles::TFileFingerprint LinkTargetPrior; // the link's target before the save (6)
};

// The files of the project's own units and title, as its project file and
// the save's new copy of it name them.
struct TOwnFiles {
    std::set<std::string> Units;
    std::set<std::string> Titles;

    void Add(const TProjectNames& names);
};

// Where a move stands: its new file still to move, in place (the file at
// its target is the one the record describes), neither, or the file at its
// target is the user's.
enum class TState { Pending, Moved, NewFileMissingOrDamaged, Users };

struct TSurvey {
    std::vector<TState> States; // one per move
    std::vector<std::string> ChangedDrops; // files to drop that are not the ones the save kept
    std::string Problem; // why the save cannot go forward; empty when it can
};

// The folders a journal of the project file acts in, held open.
TPlaces PlacesOf(const std::string& projectPath);

// The record's entries as bare names in their folders, or why it names
// something elsewhere.
std::string Resolve(const SaveRecord::TRecord& record, const TPlaces& places, TPlan* plan);

// A new copy of the project file names the project's units only when the
// journal moves it onto the project file: a copy merely lying in a folder
// named like a save's is anybody's.
TOwnFiles OwnFilesOf(const std::string& projectPath, const TPlan& plan, const TPlaces& places,
                     const TProjectNamesReader& namesOf);

// Why the plan is none a save of this project makes; empty when it is one.
std::string PlanProblem(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TFolderClaims& others);

// The folder a move takes its new file from.
const SaveFiles::TFolder& FromFolder(const TMove& move, const TPlaces& places);

// The folder a move puts its new file in.
const SaveFiles::TFolder& ToFolder(const TMove& move, const TPlaces& places);

// The kept file of a move's target; null when the save replaced none.
const SaveRecord::TKept* KeptFor(const TMove& move, const TPlan& plan);

// The kept file of a drop (records of 6), null when the save found none.
const SaveRecord::TKept* KeptForDrop(const std::string& drop, const TPlan& plan);

// Whether the file at a drop's name is the one the save kept: only that is
// removed. Records before 6 keep none and drop as they always did.
bool IsDropProven(const std::string& drop, const TPlan& plan, const TPlaces& places);

// Each move of a committed save: a new file gone from its folder counts as
// moved only when the file at its target proves to be it (records of
// earlier forms, without sizes and checksums, cannot prove it and count
// it moved as they always did).
TSurvey Survey(const TPlan& plan, const TPlaces& places, const TProjectNamesReader& namesOf);

// Whether a move changes its target: a file the save wrote again as it
// was is of both saves.
bool ChangesItsTarget(const TMove& move, const TPlan& plan);

// The files a committed save has put in place, as the record describes
// them, that differ from the save before: with any of them, the project is
// not the save before it.
std::vector<std::string> FilesInPlace(const TPlan& plan, const TPlaces& places);

// The names a record has its save make in its folder. Journals with paths
// name none; theirs are the files of the project's own units and title,
// and the project file.
SaveRecord::TStagedNames StagedNamesOf(const TPlan& plan, const TPlaces& places, const TOwnFiles& own);

// Why the moves made cannot be taken back; empty when they can: every
// file moved is the one the save wrote, and the file it replaced is kept
// in its folder as the record describes it (a file that replaced none
// goes back into the folder, which must have room for it).
std::string BackProblem(const TPlan& plan, const TPlaces& places, const TSurvey& survey);

// Why the save may still run, by the lock's own proof; empty when it
// cannot: it holds the token in its folder, or (a save whose locks fail
// locks no token) the folder's lock folder, which every save holds, stands
// and is not this process's.
std::string WhySaveMayRun(const SaveFiles::TFolder& stage, const std::string& projectPath);

} // namespace SaveRecovery
