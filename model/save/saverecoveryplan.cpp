#include "model/save/saverecoveryplan.h"

#include <algorithm>
#include <fcntl.h>

#include "foundation/ststrl.h"
#include "model/save/projectlock.h"
#include "platform/rtl/tempfile.h"

namespace SaveRecovery {

void TOwnFiles::Add(const TProjectNames& names)
{
    for (const std::string& unit : names.Units)
        for (const char* extension : UnitFileExtensions)
            Units.insert(unit + extension);
    if (!names.Title.empty())
        Titles.insert(ForceExtensionL(names.Title, "res")); // as the save names it
}

TPlaces PlacesOf(const std::string& projectPath)
{
    using namespace SaveFiles;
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
bool BareNameIn(const std::string& path, const SaveFiles::TFolder& folder, std::string* name)
{
    using namespace SaveFiles;
    *name = NameOf(path);
    return IsBareName(*name) && IsSameFolder(FolderOf(path), folder);
}

// A staged path of a journal with paths: a bare name in the save's folder,
// which is in the project folder.
bool BareStagedName(const std::string& path, const std::string& stage, const SaveFiles::TFolder& project,
                    std::string* name)
{
    using namespace SaveFiles;
    *name = NameOf(path);
    const std::string folder = FolderOf(path);
    return IsBareName(*name) && NameOf(folder) == stage && IsSameFolder(FolderOf(folder), project);
}

std::string NotInFolder(const std::string& path, const std::string& where)
{
    return "it names " + SaveFiles::ShortenedForDisplay(path) + ", which is not a file name in " + where;
}

std::string Resolve(const SaveRecord::TRecord& record, const TPlaces& places, TPlan* plan)
{
    using namespace SaveFiles;
    using namespace SaveRecord;
    plan->Version = record.Version;
    plan->Whole = record.Whole;
    plan->Committed = record.Committed;
    plan->Stage = record.Stage;
    plan->Token = record.Token;
    const std::string project = "the project folder " + places.Project.Path();
    if (!record.Stage.empty() && !IsBareName(record.Stage))
        return NotInFolder(record.Stage, project);
    if (record.Version >= 3) {
        plan->LinkTargetTemporary = record.LinkTargetTemporary;
        plan->Files = record.Files;
        plan->Drops = record.Drops;
        plan->Kept = record.Kept;
        plan->LinkTargetPrior = record.LinkTargetPrior;
        for (const TKept& kept : record.Kept)
            if (!IsKeptName(kept.Name) || !IsBareName(kept.Target))
                return NotInFolder(IsBareName(kept.Target) ? kept.Name : kept.Target, "its save's folder");
        for (const std::string& name : record.Files)
            if (!IsBareName(name))
                return NotInFolder(name, "its save's folder");
        for (const std::string& name : record.Drops)
            if (!IsBareName(name))
                return NotInFolder(name, project);
        if (!record.LinkTargetTemporary.empty() && !IsBareName(record.LinkTargetTemporary))
            return NotInFolder(record.LinkTargetTemporary, "the folder of the file the project file links to");
        for (const TEntry& entry : record.Moves) {
            if (!IsBareName(entry.Staged) || !IsBareName(entry.Target))
                return NotInFolder(IsBareName(entry.Staged) ? entry.Target : entry.Staged, project);
            const bool linked = !record.LinkTargetTemporary.empty() && entry.Staged == record.LinkTargetTemporary;
            plan->Moves.push_back(
                {linked ? TRoute::BesideLinkTarget : TRoute::FromStage, entry.Staged, entry.Target, entry.Print});
        }
        return {};
    }
    const std::string linkFolder = "the folder of the file the project file links to";
    if (!record.LinkTargetTemporary.empty() &&
        !BareNameIn(record.LinkTargetTemporary, places.Linked, &plan->LinkTargetTemporary))
        return NotInFolder(record.LinkTargetTemporary, linkFolder);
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
        } else if (!record.LinkTargetTemporary.empty() && entry.Staged == record.LinkTargetTemporary) {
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

TOwnFiles OwnFilesOf(const std::string& projectPath, const TPlan& plan, const TPlaces& places,
                     const TProjectNamesReader& namesOf)
{
    TOwnFiles own;
    own.Add(namesOf(SaveFiles::ReadPlain(AT_FDCWD, projectPath, true)));
    for (const TMove& move : plan.Moves) {
        switch (move.Route) {
        case TRoute::FromStage:
            if (places.Stage && !places.ProjectName.empty() && move.Target == places.ProjectName &&
                move.Staged == places.ProjectName)
                own.Add(namesOf(SaveFiles::ReadPlain(places.Stage.Get(), move.Staged, false)));
            break;
        case TRoute::WithinProject:
            if (!places.ProjectName.empty() && move.Target == places.ProjectName)
                own.Add(namesOf(SaveFiles::ReadPlain(places.Project.Get(), move.Staged, false)));
            break;
        case TRoute::BesideLinkTarget:
            if (places.Linked && move.Target == places.LinkedName && move.Staged == plan.LinkTargetTemporary)
                own.Add(namesOf(SaveFiles::ReadPlain(places.Linked.Get(), move.Staged, false)));
            break;
        }
    }
    return own;
}

bool IsPlainOrMissing(const SaveFiles::TFolder& folder, const std::string& name)
{
    return SaveFiles::KindAt(folder, name) != SaveFiles::TKind::Other;
}

const SaveFiles::TFolder& FromFolder(const TMove& move, const TPlaces& places)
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

const SaveFiles::TFolder& ToFolder(const TMove& move, const TPlaces& places)
{
    return move.Route == TRoute::BesideLinkTarget ? places.Linked : places.Project;
}

// Why a move is none a save of this project makes; empty when it is one.
std::string MoveProblem(const TMove& move, const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    const SaveFiles::TFolder& to = ToFolder(move, places);
    const std::string target = to.Show(move.Target);
    if (move.Route == TRoute::BesideLinkTarget) {
        if (!places.Linked || move.Target != places.LinkedName || move.Staged != plan.LinkTargetTemporary ||
            !TTemporaryFile::IsMadeFor(move.Staged, move.Target))
            return "it moves a file onto " + target + ", which is not the file the project file links to";
    } else if (move.Route == TRoute::WithinProject) {
        const bool ours = move.Target == places.ProjectName ||
                          (SaveFiles::EndsWith(move.Target, ".kxc") && own.Units.count(move.Target) > 0);
        if (!ours)
            return "it moves a file onto " + target + ", which is not a file of this project's units";
        if (!TTemporaryFile::IsMadeFor(move.Staged, move.Target))
            return "it moves " + places.Project.Show(move.Staged) + ", which a save does not make, onto " + target;
    } else {
        // A file a save proven by its token moved into place, as it wrote
        // it, is that save's own, also when no project file names it any
        // more (its new project file removed since).
        const bool provenInPlace = plan.Version >= 6 && plan.StageProven && move.Print.Known() &&
                                   SaveFiles::FingerprintOf(places.Project.Get(), move.Target, false) == move.Print;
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

std::string PlanProblem(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TFolderClaims& others)
{
    using namespace SaveFiles;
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
            return "it names " + ShortenedForDisplay(name) + " among its save's files, which a save never makes";
    for (const TMove& move : plan.Moves) {
        const std::string problem = MoveProblem(move, plan, places, own);
        if (!problem.empty())
            return problem;
    }
    for (const SaveRecord::TKept& kept : plan.Kept) {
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

const SaveRecord::TKept* KeptFor(const TMove& move, const TPlan& plan)
{
    for (const SaveRecord::TKept& kept : plan.Kept)
        if (kept.Target == move.Target)
            return &kept;
    return nullptr;
}

// Whether the file at a move's target is neither the one its save replaces
// nor the one it moves there: the user's, changed after the save was cut
// short. Only a record that keeps what it replaces can tell (6 also beside
// the link's target). A file there that cannot be read is not proven ours.
bool IsUsers(const TMove& move, const TPlan& plan, const TPlaces& places)
{
    using namespace SaveFiles;
    const bool told = move.Route == TRoute::FromStage ? plan.Version >= 5
                                                      : move.Route == TRoute::BesideLinkTarget && plan.Version >= 6;
    const TFolder& to = ToFolder(move, places);
    if (!told || !to || KindAt(to, move.Target) == TKind::Missing)
        return false; // none there: nothing of the user's to lose
    const SaveFiles::TFileFingerprint found = SaveFiles::FingerprintOf(to.Get(), move.Target, false);
    if (!found.Known())
        return true;
    if (found == move.Print)
        return false;
    if (move.Route == TRoute::BesideLinkTarget)
        return found != plan.LinkTargetPrior;
    const SaveRecord::TKept* kept = KeptFor(move, plan);
    return !kept || found != kept->Print;
}

const SaveRecord::TKept* KeptForDrop(const std::string& drop, const TPlan& plan)
{
    if (plan.Version < 6)
        return nullptr;
    for (const SaveRecord::TKept& kept : plan.Kept)
        if (kept.Target == drop)
            return &kept;
    return nullptr;
}

bool IsDropProven(const std::string& drop, const TPlan& plan, const TPlaces& places)
{
    if (plan.Version < 6)
        return true;
    const SaveRecord::TKept* kept = KeptForDrop(drop, plan);
    return kept && SaveFiles::FingerprintOf(places.Project.Get(), drop, false) == kept->Print;
}

// A staged file as the user knows it: a file of the save's folder is a
// working file, named by the project's file it was to become.
std::string NewFileShown(const TMove& move, const TPlaces& places)
{
    if (move.Route == TRoute::FromStage)
        return "its new version of " + ToFolder(move, places).Show(move.Target);
    return "its new file " + FromFolder(move, places).Show(move.Staged);
}

// Whether the file at the move's target is the one the record describes.
bool InPlace(const TMove& move, const TPlaces& places)
{
    const SaveFiles::TFolder& to = ToFolder(move, places);
    return move.Print.Known() && to && SaveFiles::FingerprintOf(to.Get(), move.Target, false) == move.Print;
}

// Why a new file the committed save left cannot be moved into place; empty
// when it is what that save wrote (a record without sizes and checksums:
// a project file that loads), in a folder that proves its own.
std::string PendingProblem(const TMove& move, const TPlan& plan, const TPlaces& places,
                           const TProjectNamesReader& namesOf)
{
    const SaveFiles::TFolder& from = FromFolder(move, places);
    if (plan.Version < 4) {
        if (!MovesProjectFile(move, places))
            return {};
        const TProjectNames names = namesOf(SaveFiles::ReadPlain(from.Get(), move.Staged, false));
        if (names.Units.empty() && names.Title.empty())
            return NewFileShown(move, places) + " is not a project file";
        return {};
    }
    if (move.Route == TRoute::FromStage && !plan.StageProven)
        return "its save's folder " + places.Project.Show(plan.Stage) +
               " does not hold that save's token, so it is not that save's folder";
    const SaveFiles::TFileFingerprint found = SaveFiles::FingerprintOf(from.Get(), move.Staged, false);
    if (found.Size != move.Print.Size)
        return NewFileShown(move, places) + " holds " + std::to_string(found.Size) +
               " bytes where that save wrote " + std::to_string(move.Print.Size);
    if (found.Sum != move.Print.Sum)
        return NewFileShown(move, places) + " does not hold the bytes that save wrote";
    return {};
}

TSurvey Survey(const TPlan& plan, const TPlaces& places, const TProjectNamesReader& namesOf)
{
    using namespace SaveFiles;
    TSurvey survey;
    for (const TMove& move : plan.Moves) {
        std::string problem;
        TState state = TState::Pending;
        if (IsUsers(move, plan, places)) {
            state = TState::Users;
        } else if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain) {
            state = plan.Version < 4 || InPlace(move, places) ? TState::Moved : TState::NewFileMissingOrDamaged;
            if (state == TState::NewFileMissingOrDamaged)
                problem = NewFileShown(move, places) + " is missing, and " +
                          ToFolder(move, places).Show(move.Target) + " is not that file";
        } else {
            problem = PendingProblem(move, plan, places, namesOf);
            if (!problem.empty())
                state = TState::NewFileMissingOrDamaged;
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

bool ChangesItsTarget(const TMove& move, const TPlan& plan)
{
    const SaveRecord::TKept* kept = KeptFor(move, plan);
    return !kept || kept->Print != move.Print;
}

std::vector<std::string> FilesInPlace(const TPlan& plan, const TPlaces& places)
{
    using namespace SaveFiles;
    std::vector<std::string> shown;
    for (const TMove& move : plan.Moves)
        if (KindAt(FromFolder(move, places), move.Staged) != TKind::Plain && InPlace(move, places) &&
            ChangesItsTarget(move, plan))
            shown.push_back(ToFolder(move, places).Show(move.Target));
    return shown;
}

SaveRecord::TStagedNames StagedNamesOf(const TPlan& plan, const TPlaces& places, const TOwnFiles& own)
{
    if (plan.Version >= 3)
        return SaveRecord::TStagedNames({plan.Files.begin(), plan.Files.end()}, plan.Token);
    std::set<std::string> named = own.Units;
    named.insert(own.Titles.begin(), own.Titles.end());
    if (!places.ProjectName.empty())
        named.insert(places.ProjectName);
    return SaveRecord::TStagedNames(std::move(named), plan.Token);
}

std::string BackProblem(const TPlan& plan, const TPlaces& places, const TSurvey& survey)
{
    using namespace SaveFiles;
    if (plan.Version < 5)
        return "its record, of an earlier form, keeps none of the files the save replaced";
    if (!plan.StageProven)
        return "its save's folder " + places.Project.Show(plan.Stage) + " is gone or not that save's";
    for (std::size_t i = 0; i < plan.Moves.size(); ++i) {
        const TMove& move = plan.Moves[i];
        const bool moved = survey.States[i] == TState::Moved;
        if (moved && move.Route != TRoute::FromStage)
            return "it cannot take back " + ToFolder(move, places).Show(move.Target);
        const SaveRecord::TKept* kept = KeptFor(move, plan);
        if (moved && !kept && KindAt(places.Stage, move.Staged) != TKind::Missing)
            return "its folder holds another file where " + NewFileShown(move, places) + " was";
        // Needed for a file moved, or one whose place a going back cut
        // short left empty.
        const bool needed = kept && (moved || KindAt(places.Project, move.Target) == TKind::Missing);
        if (needed && SaveFiles::FingerprintOf(places.Stage.Get(), kept->Name, false) != kept->Print)
            return "the file it replaced at " + places.Project.Show(move.Target) + " is not kept in " +
                   places.Stage.Path() + " as its record describes it";
    }
    for (const std::string& drop : plan.Drops) {
        const SaveRecord::TKept* kept = KeptForDrop(drop, plan);
        if (kept && KindAt(places.Project, drop) == TKind::Missing &&
            SaveFiles::FingerprintOf(places.Stage.Get(), kept->Name, false) != kept->Print)
            return "the file it dropped at " + places.Project.Show(drop) + " is not kept in " +
                   places.Stage.Path() + " as its record describes it";
    }
    return {};
}

std::string WhySaveMayRun(const SaveFiles::TFolder& stage, const std::string& projectPath)
{
    using namespace SaveFiles;
    const TFileDescriptor fd(::openat(stage.Get(), TokenName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct flock lock = LockFileByte(F_WRLCK, 0);
    if (fd.Valid() && ByteLocks::CallByteLock(fd.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
        return "its lock file was replaced while that save held it";
    const std::string lockFolder = TLockFolder::PathIn(FolderOf(projectPath));
    if (TLockFolder::IsHeldElsewhere(lockFolder))
        return "that save may hold the lock folder " + lockFolder;
    return {};
}

} // namespace SaveRecovery
