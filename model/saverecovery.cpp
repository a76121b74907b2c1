#include "model/savejournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/fileutilpaths.h"
#include "foundation/ststrl.h"
#include "model/folderprojects.h"
#include "model/savefiles.h"
#include "model/saverecord.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tempfile.h"

const char* const SSaveCompleted =
    "The last save of this project was interrupted after all its files were written; the save has been completed.";
const char* const SSaveJournalIgnored =
    "A record of an interrupted save was found beside this project, but it was ignored and no file was moved or "
    "removed:";
const char* const SSaveJournalForeign = "A file that is no record of a save has the name of one beside this project:";
const char* const SSaveJournalCutShort =
    "The last save of this project was interrupted after all its files were written, but its record is cut short:";
const char* const SSaveNotCompleted =
    "The last save of this project was interrupted after all its files were written, but it could not be "
    "completed.";
const char* const SSaveUndone =
    "The last save of this project was interrupted before it was complete; the project is loaded as it was before "
    "that save.";

namespace SaveRecovery {

using namespace SaveFiles;
using namespace SaveRecord;
namespace fs = std::filesystem;

// Where a journal acts: the project folder, its save's folder, and the
// folder of the file the project file's link names when that is elsewhere;
// each held open, entered by bare names only.
struct TPlaces {
    TFolder Project;
    TFolder Stage;
    TFolder Linked;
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
    TFileFingerprint Print;
};

// A record in bare names, each to be taken in the folder its route names.
struct TPlan {
    int Version = 0;
    bool Whole = false;
    bool Committed = false;
    std::string Stage;
    std::string Token;
    bool StageProven = false; // its folder holds its token
    std::string Outside;
    std::vector<std::string> Files;
    std::vector<TMove> Moves;
    std::vector<TKept> Kept; // the replaced (5) and dropped (6) files kept in the save's folder
    std::vector<std::string> Drops;
    TFileFingerprint OutsidePrior; // the link's target before the save (6)
};

TPlaces PlacesOf(const std::string& projectPath)
{
    TPlaces places;
    places.Project = OpenFolder(FolderOf(projectPath));
    places.JournalName = NameOf(TSaveJournal::PathFor(projectPath));
    const std::string target = LinkedFileTarget(projectPath);
    if (FolderPathOf(target) == FolderPathOf(projectPath)) {
        places.ProjectName = NameOf(target);
    } else {
        places.Linked = OpenFolder(FolderOf(target));
        places.LinkedName = NameOf(target);
    }
    return places;
}

// A path of an earlier journal as a bare name in folder, when the folder
// it names (its links followed) is that one.
bool BareNameIn(const std::string& path, const TFolder& folder, std::string* name)
{
    *name = NameOf(path);
    return IsBareName(*name) && IsSameFolder(FolderOf(path), folder);
}

// A staged path of a journal with paths: a bare name in the save's folder,
// which is in the project folder.
bool BareStagedName(const std::string& path, const std::string& stage, const TFolder& project, std::string* name)
{
    *name = NameOf(path);
    const std::string folder = FolderOf(path);
    return IsBareName(*name) && NameOf(folder) == stage && IsSameFolder(FolderOf(folder), project);
}

std::string NotInFolder(const std::string& path, const std::string& where)
{
    return "it names " + Cut(path) + ", which is not a file name in " + where;
}

// The record's entries as bare names in their folders, or why it names
// something elsewhere.
std::string Resolve(const TRecord& record, const TPlaces& places, TPlan* plan)
{
    plan->Version = record.Version;
    plan->Whole = record.Whole;
    plan->Committed = record.Committed;
    plan->Stage = record.Stage;
    plan->Token = record.Token;
    const std::string project = "the project folder " + places.Project.Path();
    if (!record.Stage.empty() && !IsBareName(record.Stage))
        return NotInFolder(record.Stage, project);
    if (record.Version >= 3) {
        plan->Outside = record.Outside;
        plan->Files = record.Files;
        plan->Drops = record.Drops;
        plan->Kept = record.Kept;
        plan->OutsidePrior = record.OutsidePrior;
        for (const TKept& kept : record.Kept)
            if (!IsKeptName(kept.Name) || !IsBareName(kept.Target))
                return NotInFolder(IsBareName(kept.Target) ? kept.Name : kept.Target, "its save's folder");
        for (const std::string& name : record.Files)
            if (!IsBareName(name))
                return NotInFolder(name, "its save's folder");
        for (const std::string& name : record.Drops)
            if (!IsBareName(name))
                return NotInFolder(name, project);
        if (!record.Outside.empty() && !IsBareName(record.Outside))
            return NotInFolder(record.Outside, "the folder of the file the project file links to");
        for (const TEntry& entry : record.Moves) {
            if (!IsBareName(entry.Staged) || !IsBareName(entry.Target))
                return NotInFolder(IsBareName(entry.Staged) ? entry.Target : entry.Staged, project);
            const bool linked = !record.Outside.empty() && entry.Staged == record.Outside;
            plan->Moves.push_back(
                {linked ? TRoute::BesideLinkTarget : TRoute::FromStage, entry.Staged, entry.Target, entry.Print});
        }
        return {};
    }
    const std::string linkFolder = "the folder of the file the project file links to";
    if (!record.Outside.empty() && !BareNameIn(record.Outside, places.Linked, &plan->Outside))
        return NotInFolder(record.Outside, linkFolder);
    for (const std::string& drop : record.Drops) {
        std::string name;
        if (!BareNameIn(drop, places.Project, &name))
            return NotInFolder(drop, project);
        plan->Drops.push_back(name);
    }
    for (const TEntry& entry : record.Moves) {
        TMove move;
        bool staged = false, target = false;
        if (record.Version == 1) {
            move.Route = TRoute::WithinProject;
            staged = BareNameIn(entry.Staged, places.Project, &move.Staged);
            target = BareNameIn(entry.Target, places.Project, &move.Target);
        } else if (!record.Outside.empty() && entry.Staged == record.Outside) {
            move.Route = TRoute::BesideLinkTarget;
            staged = BareNameIn(entry.Staged, places.Linked, &move.Staged);
            target = BareNameIn(entry.Target, places.Linked, &move.Target);
        } else {
            staged = BareStagedName(entry.Staged, record.Stage, places.Project, &move.Staged);
            target = BareNameIn(entry.Target, places.Project, &move.Target);
        }
        if (!staged)
            return NotInFolder(entry.Staged, record.Version == 1 ? project : "its save's folder");
        if (!target)
            return NotInFolder(entry.Target, project);
        plan->Moves.push_back(move);
    }
    return {};
}

// The files of the project's own units and title, as its project file and
// the save's new copy of it name them.
struct TOwnFiles {
    std::set<std::string> Units;
    std::set<std::string> Titles;

    void Add(const TProjectNames& names)
    {
        for (const std::string& unit : names.Units)
            for (const char* extension : UnitFileExtensions)
                Units.insert(unit + extension);
        if (!names.Title.empty())
            Titles.insert(ForceExtensionL(names.Title, "res")); // as the save names it
    }
};

// A new copy of the project file names the project's units only when the
// journal moves it onto the project file: a copy merely lying in a folder
// named like a save's is anybody's.
TOwnFiles OwnFilesOf(const std::string& projectPath, const TPlan& plan, const TPlaces& places,
                     const TProjectNamesReader& namesOf)
{
    TOwnFiles own;
    own.Add(namesOf(ReadPlain(AT_FDCWD, projectPath, true)));
    for (const TMove& move : plan.Moves) {
        switch (move.Route) {
        case TRoute::FromStage:
            if (places.Stage && !places.ProjectName.empty() && move.Target == places.ProjectName &&
                move.Staged == places.ProjectName)
                own.Add(namesOf(ReadPlain(places.Stage.Get(), move.Staged, false)));
            break;
        case TRoute::WithinProject:
            if (!places.ProjectName.empty() && move.Target == places.ProjectName)
                own.Add(namesOf(ReadPlain(places.Project.Get(), move.Staged, false)));
            break;
        case TRoute::BesideLinkTarget:
            if (places.Linked && move.Target == places.LinkedName && move.Staged == plan.Outside)
                own.Add(namesOf(ReadPlain(places.Linked.Get(), move.Staged, false)));
            break;
        }
    }
    return own;
}

bool IsPlainOrMissing(const TFolder& folder, const std::string& name)
{
    return KindAt(folder, name) != TKind::Other;
}

const TFolder& FromFolder(const TMove& move, const TPlaces& places)
{
    switch (move.Route) {
    case TRoute::FromStage:
        return places.Stage;
    case TRoute::WithinProject:
        return places.Project;
    case TRoute::BesideLinkTarget:
        break;
    }
    return places.Linked;
}

const TFolder& ToFolder(const TMove& move, const TPlaces& places)
{
    return move.Route == TRoute::BesideLinkTarget ? places.Linked : places.Project;
}

// Why a move is none a save of this project makes; empty when it is one.
std::string MoveProblem(const TMove& move, const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    const TFolder& to = ToFolder(move, places);
    const std::string target = to.Show(move.Target);
    if (move.Route == TRoute::BesideLinkTarget) {
        if (!places.Linked || move.Target != places.LinkedName || move.Staged != plan.Outside ||
            !TTemporaryFile::IsMadeFor(move.Staged, move.Target))
            return "it moves a file onto " + target + ", which is not the file the project file links to";
    } else if (move.Route == TRoute::WithinProject) {
        const bool ours = move.Target == places.ProjectName ||
                          (EndsWith(move.Target, ".kxc") && own.Units.count(move.Target) > 0);
        if (!ours)
            return "it moves a file onto " + target + ", which is not a file of this project's units";
        if (!TTemporaryFile::IsMadeFor(move.Staged, move.Target))
            return "it moves " + places.Project.Show(move.Staged) + ", which a save does not make, onto " + target;
    } else {
        // A file a save proven by its token moved into place, as it wrote
        // it, is that save's own, also when no project file names it any
        // more (its new project file removed since).
        const bool provenInPlace = plan.Version >= 6 && plan.StageProven && move.Print.Known() &&
                                   FingerprintOf(places.Project.Get(), move.Target, false) == move.Print;
        const bool ours = move.Target == places.ProjectName || own.Units.count(move.Target) > 0 ||
                          own.Titles.count(move.Target) > 0 || provenInPlace;
        if (!ours)
            return "it moves a file onto " + target + ", which is not a file of this project's units";
        if (move.Staged != move.Target)
            return "it moves " + places.Stage.Show(move.Staged) + " onto " + target + ", another name";
    }
    if (!IsPlainOrMissing(FromFolder(move, places), move.Staged))
        return "it moves " + FromFolder(move, places).Show(move.Staged) + ", which is a link or no plain file";
    if (!IsPlainOrMissing(to, move.Target))
        return "it moves a file onto " + target + ", which is a link or no plain file";
    return {};
}

// Why the plan is none a save of this project makes; empty when it is one.
std::string PlanProblem(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TFolderClaims& others)
{
    // A new copy of the project file may name any file its own: none that
    // another project file in the folder lists is replaced or dropped.
    const auto claimed = [&](const std::string& name) -> std::string {
        const auto other = others.find(name);
        if (other == others.end())
            return {};
        return places.Project.Show(name) + ", which the project file " + places.Project.Show(other->second) +
               " lists";
    };
    for (const TMove& move : plan.Moves)
        if (move.Route != TRoute::BesideLinkTarget)
            if (const std::string whose = claimed(move.Target); !whose.empty())
                return "it moves a file onto " + whose;
    for (const std::string& drop : plan.Drops)
        if (const std::string whose = claimed(drop); !whose.empty())
            return "it drops " + whose;
    if (plan.Version >= 2 && !plan.Stage.empty()) {
        if (!IsStageName(plan.Stage))
            return "it names " + places.Project.Show(plan.Stage) + " as its save's folder, which a save never makes";
        if (!places.Stage && KindAt(places.Project, plan.Stage) != TKind::Missing)
            return "its save's folder " + places.Project.Show(plan.Stage) + " is a link or no folder";
    }
    // The new units' files are named by no project file yet.
    const auto isUnitsOrTitles = [](const std::string& name) {
        return EndsWith(name, ".res") || std::any_of(std::begin(UnitFileExtensions), std::end(UnitFileExtensions),
                                                     [&](const char* extension) { return EndsWith(name, extension); });
    };
    for (const std::string& name : plan.Files)
        if (name != places.ProjectName && !isUnitsOrTitles(name))
            return "it names " + Cut(name) + " among its save's files, which a save never makes";
    for (const TMove& move : plan.Moves) {
        const std::string problem = MoveProblem(move, plan, places, own);
        if (!problem.empty())
            return problem;
    }
    for (const TKept& kept : plan.Kept) {
        const bool moved = std::any_of(plan.Moves.begin(), plan.Moves.end(), [&](const TMove& move) {
            return move.Route == TRoute::FromStage && move.Target == kept.Target;
        });
        const bool dropped = plan.Version >= 6 && std::count(plan.Drops.begin(), plan.Drops.end(), kept.Target) > 0;
        if (!moved && !dropped)
            return "it keeps " + places.Project.Show(kept.Target) + ", which it moves no file onto nor drops";
    }
    // A save drops a unit's inline code only as it moves that unit's new
    // file into place.
    std::set<std::string> movedHere;
    for (const TMove& move : plan.Moves)
        if (move.Route != TRoute::BesideLinkTarget)
            movedHere.insert(move.Target);
    const auto movesUnitOf = [&](const std::string& inlineCode) {
        return movedHere.count(inlineCode.substr(0, inlineCode.size() - 4) + ".kxc") > 0;
    };
    for (const std::string& drop : plan.Drops) {
        if (!EndsWith(drop, ".ilc") || !own.Units.count(drop) || !movesUnitOf(drop))
            return "it drops " + places.Project.Show(drop) +
                   ", which is not a file a save drops (the inline code of one of this project's units whose "
                   "unit file it moves into place)";
        if (!IsPlainOrMissing(places.Project, drop))
            return "it drops " + places.Project.Show(drop) + ", which is a link or no plain file";
    }
    return {};
}

bool MovesProjectFile(const TMove& move, const TPlaces& places)
{
    if (move.Route == TRoute::BesideLinkTarget)
        return move.Target == places.LinkedName;
    return !places.ProjectName.empty() && move.Target == places.ProjectName;
}

// The kept file of a move's target; null when the save replaced none.
const TKept* KeptFor(const TMove& move, const TPlan& plan)
{
    for (const TKept& kept : plan.Kept)
        if (kept.Target == move.Target)
            return &kept;
    return nullptr;
}

// Where a move stands: its new file still to move, in place (the file at
// its target is the one the record describes), neither, or the file at its
// target is the user's.
enum class TState { Pending, Moved, Wanting, Users };

// Whether the file at a move's target is neither the one its save replaces
// nor the one it moves there: the user's, changed after the save was cut
// short. Only a record that keeps what it replaces can tell (6 also beside
// the link's target). A file there that cannot be read is not proven ours.
bool IsUsers(const TMove& move, const TPlan& plan, const TPlaces& places)
{
    const bool told = move.Route == TRoute::FromStage ? plan.Version >= 5
                                                      : move.Route == TRoute::BesideLinkTarget && plan.Version >= 6;
    const TFolder& to = ToFolder(move, places);
    if (!told || !to || KindAt(to, move.Target) == TKind::Missing)
        return false; // none there: nothing of the user's to lose
    const TFileFingerprint found = FingerprintOf(to.Get(), move.Target, false);
    if (!found.Known())
        return true;
    if (found == move.Print)
        return false;
    if (move.Route == TRoute::BesideLinkTarget)
        return found != plan.OutsidePrior;
    const TKept* kept = KeptFor(move, plan);
    return !kept || found != kept->Print;
}

// The kept file of a drop (records of 6), null when the save found none.
const TKept* KeptForDrop(const std::string& drop, const TPlan& plan)
{
    if (plan.Version < 6)
        return nullptr;
    for (const TKept& kept : plan.Kept)
        if (kept.Target == drop)
            return &kept;
    return nullptr;
}

// Whether the file at a drop's name is the one the save kept: only that is
// removed. Records before 6 keep none and drop as they always did.
bool IsDropProven(const std::string& drop, const TPlan& plan, const TPlaces& places)
{
    if (plan.Version < 6)
        return true;
    const TKept* kept = KeptForDrop(drop, plan);
    return kept && FingerprintOf(places.Project.Get(), drop, false) == kept->Print;
}

struct TSurvey {
    std::vector<TState> States; // one per move
    std::vector<std::string> ChangedDrops; // files to drop that are not the ones the save kept
    std::string Problem; // why the save cannot go forward; empty when it can
};

// A staged file as the user knows it, also when its folder is gone.
std::string StagedShown(const TMove& move, const TPlan& plan, const TPlaces& places)
{
    if (move.Route == TRoute::FromStage && !places.Stage)
        return Cut((fs::path(places.Project.Path()) / plan.Stage / move.Staged).string());
    return FromFolder(move, places).Show(move.Staged);
}

// Whether the file at the move's target is the one the record describes.
bool InPlace(const TMove& move, const TPlaces& places)
{
    const TFolder& to = ToFolder(move, places);
    return move.Print.Known() && to && FingerprintOf(to.Get(), move.Target, false) == move.Print;
}

// Why a new file the committed save left cannot be moved into place; empty
// when it is what that save wrote (a record without sizes and checksums:
// a project file that loads), in a folder that proves its own.
std::string PendingProblem(const TMove& move, const TPlan& plan, const TPlaces& places,
                           const TProjectNamesReader& namesOf)
{
    const TFolder& from = FromFolder(move, places);
    if (plan.Version < 4) {
        if (!MovesProjectFile(move, places))
            return {};
        const TProjectNames names = namesOf(ReadPlain(from.Get(), move.Staged, false));
        if (names.Units.empty() && names.Title.empty())
            return "its new project file " + from.Show(move.Staged) + " is not a project file";
        return {};
    }
    if (move.Route == TRoute::FromStage && !plan.StageProven)
        return "its save's folder " + places.Project.Show(plan.Stage) +
               " does not hold that save's token, so it is not that save's folder";
    const TFileFingerprint found = FingerprintOf(from.Get(), move.Staged, false);
    if (found.Size != move.Print.Size)
        return "its new file " + from.Show(move.Staged) + " holds " + std::to_string(found.Size) +
               " bytes where that save wrote " + std::to_string(move.Print.Size);
    if (found.Sum != move.Print.Sum)
        return "its new file " + from.Show(move.Staged) + " does not hold the bytes that save wrote";
    return {};
}

// Each move of a committed save: a new file gone from its folder counts as
// moved only when the file at its target proves to be it (records of
// earlier forms, without sizes and checksums, cannot prove it and count
// it moved as they always did).
TSurvey Survey(const TPlan& plan, const TPlaces& places, const TProjectNamesReader& namesOf)
{
    TSurvey survey;
    for (const TMove& move : plan.Moves) {
        std::string problem;
        TState state = TState::Pending;
        if (IsUsers(move, plan, places)) {
            state = TState::Users;
        } else if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain) {
            state = plan.Version < 4 || InPlace(move, places) ? TState::Moved : TState::Wanting;
            if (state == TState::Wanting)
                problem = "its new file " + StagedShown(move, plan, places) + " is missing, and " +
                          ToFolder(move, places).Show(move.Target) + " is not that file";
        } else {
            problem = PendingProblem(move, plan, places, namesOf);
            if (!problem.empty())
                state = TState::Wanting;
        }
        survey.States.push_back(state);
        if (survey.Problem.empty())
            survey.Problem = problem;
    }
    for (const std::string& drop : plan.Drops)
        if (KindAt(places.Project, drop) != TKind::Missing && !IsDropProven(drop, plan, places))
            survey.ChangedDrops.push_back(drop);
    return survey;
}

// Whether a move changes its target: a file the save wrote again as it
// was is of both saves.
bool Changes(const TMove& move, const TPlan& plan)
{
    const TKept* kept = KeptFor(move, plan);
    return !kept || kept->Print != move.Print;
}

// The files a committed save has put in place, as the record describes
// them, that differ from the save before: with any of them, the project is
// not the save before it.
std::vector<std::string> FilesInPlace(const TPlan& plan, const TPlaces& places)
{
    std::vector<std::string> shown;
    for (const TMove& move : plan.Moves)
        if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain && InPlace(move, places) &&
            Changes(move, plan))
            shown.push_back(ToFolder(move, places).Show(move.Target));
    return shown;
}

// What a save that moved some of its files and no more leaves: the truth
// about which save the project is.
std::string Mixed(const std::vector<std::string>& inPlace)
{
    return " The project is not whole: it holds files of that save (" + Listed(inPlace) +
           ") beside files of the save before it.";
}

// The names a record has its save make in its folder. Journals with paths
// name none; theirs are the files of the project's own units and title,
// and the project file.
TStagedNames StagedNamesOf(const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    if (plan.Version >= 3)
        return TStagedNames({plan.Files.begin(), plan.Files.end()});
    std::set<std::string> named = own.Units;
    named.insert(own.Titles.begin(), own.Titles.end());
    if (!places.ProjectName.empty())
        named.insert(places.ProjectName);
    return TStagedNames(std::move(named));
}

struct TDone {
    std::vector<std::string> Moved;
    std::vector<std::string> Dropped;
    std::vector<std::string> Removed;
    std::vector<std::string> Left; // what the save's folder still holds
    bool Unproven = false; // the folder did not hold the save's token
};

// The files of the save it names removed from its folder, then the folder
// when that leaves it empty.
void ClearStage(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, TDone* done)
{
    if (!places.Stage)
        return;
    if (!plan.StageProven) {
        if (!RemoveEmptyFolder(places.Project.Get(), plan.Stage)) {
            done->Unproven = true;
            done->Left = EntriesOf(places.Stage);
        }
        return;
    }
    TCleared cleared = ClearStageFolder(places.Project, places.Stage, plan.Stage, StagedNamesOf(plan, places, own));
    done->Removed.insert(done->Removed.end(), cleared.Removed.begin(), cleared.Removed.end());
    done->Left = std::move(cleared.Left);
}

void RemoveJournal(const TPlaces& places)
{
    ::unlinkat(places.Project.Get(), places.JournalName.c_str(), 0);
    ::fsync(places.Project.Get());
}

std::string Described(std::string note, const TDone& done, const TPlan& plan, const TPlaces& places)
{
    if (!done.Moved.empty())
        note += " Moved into place: " + Listed(done.Moved) + ".";
    if (!done.Dropped.empty())
        note += " Removed, as that save no longer had them: " + Listed(done.Dropped) + ".";
    if (!done.Removed.empty())
        note += (plan.Committed ? " That save's own leftover files were removed: "
                                : " That save's own files were not kept: ") +
                Listed(done.Removed) + ".";
    if (places.Stage && done.Unproven)
        note += " Its folder " + places.Stage.Path() +
                " does not hold that save's token, so it may be no save's folder, and was left as it is.";
    else if (places.Stage && !done.Left.empty())
        note += " Its folder " + places.Stage.Path() + " holds other files (" + Listed(done.Left) +
                ") and was left as it is.";
    if (!plan.Committed && !plan.Outside.empty() && places.Linked &&
        KindAt(places.Linked, plan.Outside) != TKind::Missing)
        note += " Its copy of the project file, " + places.Linked.Show(plan.Outside) +
                ", is beside the file the project file links to and was left as it is.";
    return note;
}

// The files the user changed after a save was cut short: as shown, and
// that save's own copy of each beside it where one could be made.
struct TChanges {
    std::vector<std::string> Files;
    std::vector<std::string> Copies;
    std::vector<std::string> NotKept; // changed files whose version of that save could not be kept
};

// Its version of a file belongs with that save's other files: put in
// place alone, it would make a project of both saves.
std::string ChangesText(const TChanges& changes)
{
    std::string text;
    if (!changes.Copies.empty())
        text = " That save's own version of each file changed since is kept beside it: " + Listed(changes.Copies) +
               ". It belongs with that save's other files, which the project does not hold, so replacing a file "
               "with it would mix the two saves: take from it only what you need.";
    if (!changes.NotKept.empty())
        text += " That save's own version of " + Listed(changes.NotKept) + " could not be kept.";
    return text;
}

// The record first, then what was found.
std::string NotCompletedOpening(const std::string& journalShown, std::string problem)
{
    if (!problem.empty() && problem[0] >= 'a' && problem[0] <= 'z')
        problem[0] = static_cast<char>(problem[0] - 'a' + 'A');
    return std::string(SSaveNotCompleted) + " Its record is " + journalShown + ". " + problem + ".";
}

std::string NotCompleted(const std::string& journalShown, const std::string& problem,
                         const std::vector<std::string>& inPlace, const TChanges& changes = {})
{
    const std::string note =
        NotCompletedOpening(journalShown, problem) + " No file was moved or removed";
    if (!inPlace.empty())
        return note + "." + Mixed(inPlace) + ChangesText(changes);
    if (changes.Files.empty())
        return note + "; the project is as it was before that save.";
    return note + "; the project is as it was before that save, but for the files changed since." +
           ChangesText(changes);
}

// Why the moves made cannot be taken back; empty when they can: every
// file moved is the one the save wrote, and the file it replaced is kept
// in its folder as the record describes it (a file that replaced none
// goes back into the folder, which must have room for it).
std::string BackProblem(const TPlan& plan, const TPlaces& places, const TSurvey& survey)
{
    if (plan.Version < 5)
        return "its record, of an earlier form, keeps none of the files the save replaced";
    if (!plan.StageProven)
        return "its save's folder " + places.Project.Show(plan.Stage) + " is gone or not that save's";
    for (std::size_t i = 0; i < plan.Moves.size(); ++i) {
        const TMove& move = plan.Moves[i];
        const bool moved = survey.States[i] == TState::Moved;
        if (moved && move.Route != TRoute::FromStage)
            return "it cannot take back " + ToFolder(move, places).Show(move.Target);
        const TKept* kept = KeptFor(move, plan);
        if (moved && !kept && KindAt(places.Stage, move.Staged) != TKind::Missing)
            return "its folder holds another file at " + places.Stage.Show(move.Staged);
        // Needed for a file moved, or one whose place a going back cut
        // short left empty.
        const bool needed = kept && (moved || KindAt(places.Project, move.Target) == TKind::Missing);
        if (needed && FingerprintOf(places.Stage.Get(), kept->Name, false) != kept->Print)
            return "the file it replaced at " + places.Project.Show(move.Target) + " is not kept in " +
                   places.Stage.Show(kept->Name) + " as its record describes it";
    }
    for (const std::string& drop : plan.Drops) {
        const TKept* kept = KeptForDrop(drop, plan);
        if (kept && KindAt(places.Project, drop) == TKind::Missing &&
            FingerprintOf(places.Stage.Get(), kept->Name, false) != kept->Print)
            return "the file it dropped at " + places.Project.Show(drop) + " is not kept in " +
                   places.Stage.Show(kept->Name) + " as its record describes it";
    }
    return {};
}

// A committed save that cannot or must not go forward goes back: each
// file it moved gives way to the file it replaced, kept in its folder and
// renamed back (no hard link needed), or goes back into the folder where
// it replaced none; so the project is the save before it, whole, but for
// files the user changed since, which stay. Then the folder and the record
// go: what that save wrote is no longer wanted.
std::string GoBack(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                   const std::string& journalShown, const std::string& why, const TChanges& changes)
{
    std::vector<std::string> put;
    for (const std::string& drop : plan.Drops) {
        const TKept* kept = KeptForDrop(drop, plan);
        if (!kept || KindAt(places.Project, drop) != TKind::Missing)
            continue;
        if (::renameat(places.Stage.Get(), kept->Name.c_str(), places.Project.Get(), drop.c_str()) != 0)
            RaiseCannotCreate(places.Project.Show(drop), errno);
        put.push_back(places.Project.Show(drop));
    }
    for (std::size_t i = plan.Moves.size(); i-- > 0;) {
        const TMove& move = plan.Moves[i];
        const TKept* kept = KeptFor(move, plan);
        const bool moved = survey.States[i] == TState::Moved;
        int failed = 0;
        if (kept && (moved || KindAt(places.Project, move.Target) == TKind::Missing))
            failed = ::renameat(places.Stage.Get(), kept->Name.c_str(), places.Project.Get(), move.Target.c_str());
        else if (moved)
            failed = ::renameat(places.Project.Get(), move.Target.c_str(), places.Stage.Get(), move.Staged.c_str());
        if (failed != 0)
            RaiseCannotCreate(places.Project.Show(move.Target), errno);
        if (moved)
            put.push_back(places.Project.Show(move.Target));
        // The new project file beside the link's target is that save's
        // alone, and goes with its other files.
        if (!moved && move.Route == TRoute::BesideLinkTarget && places.Linked &&
            FingerprintOf(places.Linked.Get(), move.Staged, false) == move.Print)
            ::unlinkat(places.Linked.Get(), move.Staged.c_str(), 0);
    }
    ::fsync(places.Project.Get());
    ::fsync(places.Stage.Get());
    TDone done;
    ClearStage(plan, places, own, &done);
    RemoveJournal(places);
    const bool cleared = !done.Removed.empty() && done.Left.empty();
    done.Removed.clear(); // every file of a save gone back is, and is said once
    std::string note = NotCompletedOpening(journalShown, why);
    if (!put.empty())
        note += " The files it had moved into place were put back as they were before it: " + Listed(put) + ".";
    if (changes.Files.empty())
        note += " The project is as it was before that save.";
    else
        note += " The project is as it was before that save, but for the files changed since, which were left as "
                "they are." + ChangesText(changes);
    if (cleared)
        note += " Its folder " + places.Stage.Path() + " was removed with the files that save had made.";
    return Described(note, done, plan, places);
}

// A committed save whose new files do not all prove good.
std::string CannotGoForward(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                            const std::string& journalShown)
{
    bool anyMoved = false;
    for (std::size_t i = 0; i < plan.Moves.size(); ++i)
        anyMoved = anyMoved || (survey.States[i] == TState::Moved && Changes(plan.Moves[i], plan));
    const std::string problem = BackProblem(plan, places, survey);
    if (problem.empty())
        return GoBack(plan, places, survey, own, journalShown, survey.Problem, {});
    if (!anyMoved)
        return NotCompleted(journalShown, survey.Problem, {});
    return NotCompleted(journalShown, survey.Problem + "; the files it moved cannot be put back: " + problem,
                        FilesInPlace(plan, places));
}

std::string Undo(const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    TDone done;
    ClearStage(plan, places, own, &done);
    RemoveJournal(places);
    return Described(SSaveUndone, done, plan, places);
}

std::string Complete(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TChanges& changes = {})
{
    TDone done;
    for (const TMove& move : plan.Moves) {
        const TFolder& from = FromFolder(move, places);
        const TFolder& to = ToFolder(move, places);
        if (KindAt(from, move.Staged) != TKind::Plain)
            continue; // moved already, by the save that was cut short
        if (::renameat(from.Get(), move.Staged.c_str(), to.Get(), move.Target.c_str()) != 0) {
            // A folder this process may only read: the project is read as
            // it is, and the save is completed by one who may write there.
            if (done.Moved.empty())
                return NotCompleted(places.Project.Show(places.JournalName),
                                    "moving " + from.Show(move.Staged) + " onto " + to.Show(move.Target) +
                                        " failed (" + std::strerror(errno) + ")",
                                    FilesInPlace(plan, places));
            RaiseCannotCreate(to.Show(move.Target), errno);
        }
        done.Moved.push_back(to.Show(move.Target));
    }
    for (const std::string& drop : plan.Drops)
        if (KindAt(places.Project, drop) == TKind::Plain && IsDropProven(drop, plan, places) &&
            ::unlinkat(places.Project.Get(), drop.c_str(), 0) == 0)
            done.Dropped.push_back(places.Project.Show(drop));
    if (places.Linked)
        ::fsync(places.Linked.Get());
    ::fsync(places.Project.Get());
    if (plan.Version >= 2)
        ClearStage(plan, places, own, &done);
    RemoveJournal(places);
    std::string note = SSaveCompleted;
    if (done.Moved.empty() && done.Dropped.empty())
        note += " Its files were all in place already; only its own leftovers were still there.";
    if (!changes.Files.empty())
        note += " These files changed after that save was interrupted and were left as they are: " +
                Listed(changes.Files) + ".";
    return Described(note, done, plan, places);
}

// That save's own version of a file the user changed since, copied beside
// it as "<its name> (interrupted save)" (numbered when that is taken by
// another file), a name no unit's file has; empty when none could be made.
// A copy there already is used again: every open finds the same.
std::string KeepBeside(const TMove& move, const TPlan& plan, const TPlaces& places)
{
    const TFolder& from = FromFolder(move, places);
    const TFolder& to = ToFolder(move, places);
    const bool proven = move.Route == TRoute::FromStage ? plan.StageProven : move.Route == TRoute::BesideLinkTarget;
    if (!proven || !from || !to || FingerprintOf(from.Get(), move.Staged, false) != move.Print)
        return {};
    // However often a save of it is cut short, each version gets a name.
    for (int n = 1; n <= 100000; ++n) {
        const std::string copy =
            move.Target + " (interrupted save" + (n == 1 ? std::string() : " " + std::to_string(n)) + ")";
        const TKind there = KindAt(to, copy);
        if (there == TKind::Plain && FingerprintOf(to.Get(), copy, false) == move.Print)
            return to.Show(copy);
        if (there == TKind::Missing)
            return CopyProven(from.Get(), move.Staged, to.Get(), copy, move.Print) ? to.Show(copy) : std::string();
    }
    return {};
}

// A committed save some of whose targets the user changed after it was
// cut short: nothing the user changed is replaced. Changed before their
// move (old files), the save goes back, since completing it would set its
// new files beside the user's changes to old ones; changed after their
// move, it is completed, since going back would set the user's changes to
// its files beside the save before. Either way, a mix it would make leaves
// everything as it is, saying so.
std::string AroundChanges(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                          const std::string& journalShown)
{
    TChanges changes;
    bool changedUnmoved = false, changedMoved = false;
    for (std::size_t i = 0; i < plan.Moves.size(); ++i) {
        if (survey.States[i] != TState::Users)
            continue;
        const TMove& move = plan.Moves[i];
        const std::string file = ToFolder(move, places).Show(move.Target);
        changes.Files.push_back(file);
        if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain) {
            changedMoved = true;
            continue;
        }
        changedUnmoved = true;
        if (const std::string copy = KeepBeside(move, plan, places); !copy.empty())
            changes.Copies.push_back(copy);
        else
            changes.NotKept.push_back(file);
    }
    // A file it was to drop, changed since: the save had not dropped it.
    for (const std::string& drop : survey.ChangedDrops) {
        changes.Files.push_back(places.Project.Show(drop));
        changedUnmoved = true;
    }
    const std::string changed = "these files changed after that save was interrupted: " + Listed(changes.Files);
    if (!changedMoved) {
        const std::string problem = BackProblem(plan, places, survey);
        if (problem.empty())
            return GoBack(plan, places, survey, own, journalShown,
                          changed + ", and completing that save would replace them", changes);
        return NotCompleted(journalShown, changed + "; the files it moved cannot be put back: " + problem,
                            FilesInPlace(plan, places), changes);
    }
    if (!changedUnmoved && survey.Problem.empty())
        return Complete(plan, places, own, changes);
    return NotCompleted(journalShown,
                        changed + (survey.Problem.empty() ? "" : "; " + survey.Problem) +
                            "; neither completing that save nor taking it back would leave them with the files they "
                            "were changed beside",
                        FilesInPlace(plan, places), changes);
}

std::string Ignored(const std::string& journalPath, const std::string& why)
{
    return std::string(SSaveJournalIgnored) + " " + Cut(journalPath) + ": " + why + ".";
}

// A record cut short after its commit names only some moves: nothing is
// moved, and what its save left is named.
std::string CutShort(const std::string& journalPath, const TPlan& plan, const TPlaces& places)
{
    std::string note = std::string(SSaveJournalCutShort) + " " + journalPath +
                       " was left as it is and no file was moved or removed, so the project may hold files of both "
                       "that save and the one before.";
    const std::vector<std::string> left = EntriesOf(places.Stage);
    if (!left.empty())
        note += " That save's files are still in its folder " + places.Stage.Path() + ": " + Listed(left) + ".";
    else if (!plan.Stage.empty())
        note += " Its folder " + places.Project.Show(plan.Stage) + " holds none of them.";
    if (const std::vector<std::string> inPlace = FilesInPlace(plan, places); !inPlace.empty())
        note += " Of the files its record still names, these are of that save: " + Listed(inPlace) + ".";
    return note;
}

// The files of a record set aside that are in place: each target of a move
// that holds the file the record says the move put there, where that is
// not the file it replaced. Said, with them the project is not whole.
std::string SetAsideInPlace(const TRecord& record, const TPlaces& places)
{
    std::vector<std::string> shown;
    for (const TEntry& move : record.Moves) {
        const bool linked = !record.Outside.empty() && move.Staged == record.Outside;
        if (linked || !IsBareName(move.Target) || !move.Print.Known() ||
            FingerprintOf(places.Project.Get(), move.Target, false) != move.Print)
            continue;
        const bool unchanged = std::any_of(record.Kept.begin(), record.Kept.end(), [&](const TKept& kept) {
            return kept.Target == move.Target && kept.Print == move.Print;
        });
        if (!unchanged)
            shown.push_back(places.Project.Show(move.Target));
    }
    return shown.empty() ? std::string() : Mixed(shown);
}

// Folders of saves that hold nothing and that no record names go: a save
// whose own removal of its folder was held up (a file system in user space
// keeps a closed file a moment longer) leaves one.
void RemoveEmptyStages(const TPlaces& places)
{
    if (!places.Project)
        return;
    std::vector<std::string> stages;
    for (const std::string& name : EntriesOf(places.Project))
        if (IsStageName(name))
            stages.push_back(name);
    if (stages.empty())
        return;
    // Read after the folders were listed: a save names its folder in its
    // record before it makes it.
    std::set<std::string> named;
    for (const std::string& name : EntriesOf(places.Project)) {
        if (!EndsWith(name, ".journal"))
            continue;
        try {
            named.insert(Parse(ReadPlain(places.Project.Get(), name, false)).Stage);
        } catch (const TNotARecord&) {
        } catch (const TDamaged&) {
        }
    }
    for (const std::string& stage : stages)
        if (!named.count(stage))
            ::unlinkat(places.Project.Get(), stage.c_str(), AT_REMOVEDIR);
}

// Why the save may still run, by the lock's own proof; empty when it
// cannot: it holds the token in its folder, or (a save whose locks fail
// locks no token) the folder's lock folder, which every save holds, stands
// and is not this process's.
std::string WhySaveMayRun(const TFolder& stage, const std::string& projectPath)
{
    const TFileDescriptor fd(::openat(stage.Get(), TokenName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct flock lock = LockFileByte(F_WRLCK, 0);
    if (fd.Valid() && CallByteLock(fd.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
        return "its lock file was replaced while that save held it";
    const std::string lockFolder = TLockFolder::PathIn(FolderOf(projectPath));
    if (TLockFolder::IsHeldElsewhere(lockFolder))
        return "that save may hold the lock folder " + lockFolder;
    return {};
}

// Folders of saves beside a record that cannot be read: what is in each
// is of a save the project may hold only in part.
std::string StagesBeside(const TPlaces& places)
{
    std::string note;
    for (const std::string& name : EntriesOf(places.Project)) {
        if (!IsStageName(name))
            continue;
        const TFolder stage = OpenSubfolder(places.Project, name);
        std::vector<std::string> files;
        for (const std::string& entry : EntriesOf(stage))
            if (entry != TokenName && entry != CommitName)
                files.push_back(entry);
        if (files.empty())
            continue;
        note += " The folder " + places.Project.Show(name) + " of an interrupted save holds " + Listed(files) +
                ": without its record nothing shows which files of the project are of that save and which of the "
                "save before, so the project may not be whole.";
    }
    return note;
}

// A committed save that had moved its new project file into place, which
// is gone since: the project file of the save before is kept in its
// folder, and is named with how to put it back.
std::string ProjectFileGone(const TPlan& plan, const TPlaces& places)
{
    if (!plan.Committed || !plan.StageProven || places.ProjectName.empty() ||
        KindAt(places.Project, places.ProjectName) != TKind::Missing)
        return {};
    for (const TMove& move : plan.Moves) {
        if (move.Route != TRoute::FromStage || move.Target != places.ProjectName ||
            KindAt(places.Stage, move.Staged) != TKind::Missing)
            continue;
        const std::string shown = places.Project.Show(places.ProjectName);
        std::string note = NotCompletedOpening(places.Project.Show(places.JournalName),
                                               "the project file " + shown +
                                                   ", which that save had moved into place, has been removed since") +
                           " No file was moved or removed.";
        const TKept* kept = KeptFor(move, plan);
        if (kept && FingerprintOf(places.Stage.Get(), kept->Name, false) == kept->Print)
            note += " The project file of the save before it is kept as " + places.Stage.Show(kept->Name) +
                    ": to put it back, copy that file to " + shown +
                    " and open the project again, which then takes that save back.";
        return note;
    }
    return {};
}

std::string KindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a link";
    return "no plain file";
}
} // namespace SaveRecovery

std::string TSaveJournal::Recover(const std::string& projectPath, const TProjectNamesReader& namesOf,
                                  bool* journalFound)
{
    using namespace SaveRecovery;
    const std::string journalPath = PathFor(projectPath);
    TPlaces places = PlacesOf(projectPath);
    struct stat st {};
    const bool found =
        places.Project && ::fstatat(places.Project.Get(), places.JournalName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (journalFound)
        *journalFound = found;
    RemoveEmptyStages(places);
    if (!found)
        return {};
    const std::string leftAlone = "; it was left as it is, and no file was moved or removed.";
    if (!S_ISREG(st.st_mode))
        return std::string(SSaveJournalForeign) + " " + journalPath + ", " + KindOfEntry(st.st_mode) + leftAlone;
    if (st.st_size > MaxJournalSize)
        return Ignored(journalPath, "it is damaged: larger than any record a save writes");
    TRecord record;
    const std::string text = ReadPlain(places.Project.Get(), places.JournalName, false);
    try {
        record = Parse(text);
    } catch (const TNotARecord& e) {
        // Its first bytes damaged: what follows still proves it ours when
        // it names a save's folder holding its token.
        const TRecord salvaged = Salvage(text);
        if (IsStageName(salvaged.Stage) &&
            IsProvenStage(salvaged, OpenSubfolder(places.Project, salvaged.Stage)))
            return Ignored(journalPath, "it is damaged: its first line is not a record's") +
                   SetAsideInPlace(salvaged, places);
        return std::string(SSaveJournalForeign) + " " + journalPath + " (" + e.Why + ")" + leftAlone +
               StagesBeside(places);
    } catch (const TDamaged& e) {
        return Ignored(journalPath, "it is damaged: " + e.Why) + SetAsideInPlace(Salvage(text), places);
    }
    TPlan plan;
    std::string problem = Resolve(record, places, &plan);
    if (!problem.empty())
        return Ignored(journalPath, problem) + SetAsideInPlace(record, places);
    if (IsStageName(plan.Stage)) {
        places.Stage = OpenSubfolder(places.Project, plan.Stage);
        const int error = errno;
        struct stat stage {};
        // A folder of another user's save that this one may not enter.
        if (!places.Stage && ::fstatat(places.Project.Get(), plan.Stage.c_str(), &stage, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(stage.st_mode)) {
            const std::string why = "its save's folder " + places.Project.Show(plan.Stage) + " cannot be opened (" +
                                    std::strerror(error) + ")";
            return plan.Committed ? NotCompleted(Cut(journalPath), why, FilesInPlace(plan, places))
                                  : Ignored(journalPath, why);
        }
    }
    plan.StageProven = plan.Version >= 4 && places.Stage && !plan.Token.empty() &&
                       ReadPlain(places.Stage.Get(), TokenName, false) == plan.Token;
    if (const std::string running = plan.StageProven ? WhySaveMayRun(places.Stage, projectPath) : std::string();
        !running.empty())
        throw Exception("The project " + projectPath + " cannot be used now: " + SProjectBusy + " (" + running +
                        "). Nothing was changed; try again when that save has finished.");
    if (!plan.Whole && plan.Committed)
        return CutShort(journalPath, plan, places);
    if (const std::string gone = ProjectFileGone(plan, places); !gone.empty())
        return gone;
    const TOwnFiles own = OwnFilesOf(projectPath, plan, places, namesOf);
    problem = PlanProblem(plan, places, own, OtherProjectsClaims(FolderOf(projectPath), projectPath, namesOf));
    if (!problem.empty()) {
        const std::vector<std::string> inPlace = plan.Committed ? FilesInPlace(plan, places) : std::vector<std::string>{};
        return Ignored(journalPath, problem) + (inPlace.empty() ? "" : Mixed(inPlace));
    }
    if (plan.Committed) {
        const TSurvey survey = Survey(plan, places, namesOf);
        if (std::find(survey.States.begin(), survey.States.end(), TState::Users) != survey.States.end() ||
            !survey.ChangedDrops.empty())
            return AroundChanges(plan, places, survey, own, Cut(journalPath));
        if (!survey.Problem.empty())
            return CannotGoForward(plan, places, survey, own, Cut(journalPath));
    }
    return plan.Committed ? Complete(plan, places, own) : Undo(plan, places, own);
}
