#include "model/save/saverecoveryactions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include "model/save/savetexts.h"

namespace RecoveryActions {

using SaveRecovery::TMove;
using SaveRecovery::TRoute;
using SaveRecovery::TState;

std::string Mixed(const std::vector<std::string>& inPlace) { return " " + SaveTexts::NotWhole(inPlace); }

struct TDone {
    std::vector<std::string> Moved;
    std::vector<std::string> Dropped;
    std::vector<std::string> Removed;
    std::vector<std::string> Left; // what the save's folder still holds
    std::string Aside; // where the folder was set aside with what it still holds, as shown
    bool Unproven = false; // the folder did not hold the save's token
    std::optional<SaveRecord::TStagedNames> Own; // the save's files by its record, where proven
};

// Whether a file of the save's folder is the save's own, by its record.
bool IsTheSaves(const TDone& done, const std::string& name) { return done.Own && done.Own->Holds(name); }

// The files of the save it names removed from its folder, then the folder
// when that leaves it empty.
void ClearStage(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, TDone* done)
{
    if (!places.Stage)
        return;
    if (!plan.StageProven) {
        if (!SaveFiles::RemoveEmptyFolder(places.Project.Get(), plan.Stage)) {
            done->Unproven = true;
            done->Left = SaveFiles::EntriesOf(places.Stage);
        }
        return;
    }
    done->Own = StagedNamesOf(plan, places, own);
    SaveRecord::TCleared cleared = SaveRecord::ClearStageFolder(places.Project, places.Stage, plan.Stage, *done->Own);
    done->Removed.insert(done->Removed.end(), cleared.Removed.begin(), cleared.Removed.end());
    done->Left = std::move(cleared.Left);
    if (done->Left.empty())
        return;
    // What is left is not that save's: it is kept, and the folder, no
    // longer the save's, leaves the project with it.
    const std::string projectFile =
        places.JournalName.substr(0, places.JournalName.size() - std::string(".journal").size());
    const std::string aside = SaveFiles::MoveAsideAsInterrupted(places.Project, plan.Stage, projectFile);
    if (aside.empty())
        return;
    ::fsync(places.Project.Get());
    done->Aside = places.Project.Show(aside);
}

void RemoveJournal(const TPlaces& places)
{
    ::unlinkat(places.Project.Get(), places.JournalName.c_str(), 0);
    ::fsync(places.Project.Get());
}

std::string Described(std::string note, const TDone& done, const TPlan& plan, const TPlaces& places)
{
    using namespace SaveFiles;
    if (!done.Moved.empty())
        note += " Moved into place: " + Listed(done.Moved) + ".";
    if (!done.Dropped.empty())
        note += " Removed, as that save no longer had them: " + Listed(done.Dropped) + ".";
    if (!done.Removed.empty())
        note += (plan.Committed ? " That save's own leftover files were removed: "
                                : " That save's own files were not kept: ") +
                SaveTexts::FilesOfASave(done.Removed, [](const std::string&) { return true; }) + ".";
    if (places.Stage && done.Unproven)
        note += " Its folder " + places.Stage.Path() +
                " does not hold that save's token, so it may be no save's folder, and was left as it is.";
    else if (places.Stage && !done.Aside.empty())
        note += " Its folder held what is not that save's (" + Listed(done.Left) + "), which was kept: the folder " +
                "was set aside as " + done.Aside + ", no longer part of the project.";
    else if (places.Stage && !done.Left.empty())
        note += " Its folder " + places.Stage.Path() + " holds other files (" +
                SaveTexts::FilesOfASave(done.Left,
                                        [&done](const std::string& name) { return IsTheSaves(done, name); }) +
                ") and was left as it is.";
    if (!plan.Committed && !plan.LinkTargetTemporary.empty() && places.Linked &&
        KindAt(places.Linked, plan.LinkTargetTemporary) != TKind::Missing)
        note += " Its copy of the project file, " + places.Linked.Show(plan.LinkTargetTemporary) +
                ", is beside the file the project file links to and was left as it is.";
    return note;
}

// Its version of a file belongs with that save's other files: put in
// place alone, it would make a project of both saves.
std::string ChangesText(const TChanges& changes)
{
    using namespace SaveFiles;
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
                         const std::vector<std::string>& inPlace, const TChanges& changes)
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

// A committed save that cannot or must not go forward goes back: each
// file it moved gives way to the file it replaced, kept in its folder and
// renamed back (no hard link needed), or goes back into the folder where
// it replaced none; so the project is the save before it, whole, but for
// files the user changed since, which stay. Then the folder and the record
// go: what that save wrote is no longer wanted.
std::string GoBack(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                   const std::string& journalShown, const std::string& why, const TChanges& changes)
{
    using namespace SaveFiles;
    std::vector<std::string> put;
    for (const std::string& drop : plan.Drops) {
        const SaveRecord::TKept* kept = KeptForDrop(drop, plan);
        if (!kept || KindAt(places.Project, drop) != TKind::Missing)
            continue;
        if (::renameat(places.Stage.Get(), kept->Name.c_str(), places.Project.Get(), drop.c_str()) != 0)
            RaiseCannotCreate(places.Project.Show(drop), errno);
        put.push_back(places.Project.Show(drop));
    }
    for (std::size_t i = plan.Moves.size(); i-- > 0;) {
        const TMove& move = plan.Moves[i];
        const SaveRecord::TKept* kept = KeptFor(move, plan);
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
            SaveFiles::FingerprintOf(places.Linked.Get(), move.Staged, false) == move.Print)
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

std::string CannotGoForward(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                            const std::string& journalShown)
{
    bool anyMoved = false;
    for (std::size_t i = 0; i < plan.Moves.size(); ++i)
        anyMoved = anyMoved || (survey.States[i] == TState::Moved && ChangesItsTarget(plan.Moves[i], plan));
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

std::string Complete(const TPlan& plan, const TPlaces& places, const TOwnFiles& own, const TChanges& changes)
{
    using namespace SaveFiles;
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
    using namespace SaveFiles;
    const TFolder& from = FromFolder(move, places);
    const TFolder& to = ToFolder(move, places);
    const bool proven = move.Route == TRoute::FromStage ? plan.StageProven : move.Route == TRoute::BesideLinkTarget;
    if (!proven || !from || !to || SaveFiles::FingerprintOf(from.Get(), move.Staged, false) != move.Print)
        return {};
    // However often a save of it is cut short, each version gets a name.
    for (int n = 1; n <= 100000; ++n) {
        const std::string copy = InterruptedSaveName(move.Target, n);
        const TKind there = KindAt(to, copy);
        if (there == TKind::Plain && SaveFiles::FingerprintOf(to.Get(), copy, false) == move.Print)
            return to.Show(copy);
        if (there == TKind::Missing)
            return CopyProven(from.Get(), move.Staged, to.Get(), copy, move.Print) ? to.Show(copy) : std::string();
    }
    return {};
}

std::string AroundChanges(const TPlan& plan, const TPlaces& places, const TSurvey& survey, const TOwnFiles& own,
                          const std::string& journalShown)
{
    using namespace SaveFiles;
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

std::string ReadAsOnDisk(const TPlan& plan, const TPlaces& places, const std::string& journalShown,
                         const std::string& why)
{
    if (!plan.Committed)
        return SaveTexts::ReadAsOnDisk(journalShown, why, false, {}, false);
    const std::vector<std::string> inPlace = FilesInPlace(plan, places);
    const auto changing = std::count_if(plan.Moves.begin(), plan.Moves.end(),
                                        [&](const TMove& move) { return ChangesItsTarget(move, plan); });
    return SaveTexts::ReadAsOnDisk(journalShown, why, true, inPlace,
                                   static_cast<std::size_t>(changing) == inPlace.size());
}

std::string Ignored(const std::string& journalPath, const std::string& why)
{
    return std::string(SSaveJournalIgnored) + " " + SaveFiles::ShortenedForDisplay(journalPath) + ": " + why + ".";
}

std::string CutShort(const std::string& journalPath, const TPlan& plan, const TPlaces& places)
{
    using namespace SaveFiles;
    std::string note = std::string(SSaveJournalCutShort) + " " + journalPath +
                       " was left as it is and no file was moved or removed, so the project may hold files of both "
                       "that save and the one before.";
    const std::vector<std::string> left = EntriesOf(places.Stage);
    const SaveRecord::TStagedNames named({plan.Files.begin(), plan.Files.end()}, plan.Token);
    if (!left.empty())
        note += " That save's files are still in its folder " + places.Stage.Path() + ": " +
                SaveTexts::FilesOfASave(left, [&](const std::string& name) { return named.Holds(name); }) + ".";
    else if (!plan.Stage.empty())
        note += " Its folder " + places.Project.Show(plan.Stage) + " holds none of them.";
    if (const std::vector<std::string> inPlace = FilesInPlace(plan, places); !inPlace.empty())
        note += " Of the files its record still names, these are of that save: " + Listed(inPlace) + ".";
    return note;
}

std::string SetAsideInPlace(const SaveRecord::TRecord& record, const TPlaces& places)
{
    std::vector<std::string> shown;
    for (const SaveRecord::TEntry& move : record.Moves) {
        const bool linked = !record.LinkTargetTemporary.empty() && move.Staged == record.LinkTargetTemporary;
        if (linked || !SaveFiles::IsBareName(move.Target) || !move.Print.Known() ||
            SaveFiles::FingerprintOf(places.Project.Get(), move.Target, false) != move.Print)
            continue;
        const bool unchanged = std::any_of(record.Kept.begin(), record.Kept.end(), [&](const SaveRecord::TKept& kept) {
            return kept.Target == move.Target && kept.Print == move.Print;
        });
        if (!unchanged)
            shown.push_back(places.Project.Show(move.Target));
    }
    return shown.empty() ? std::string() : Mixed(shown);
}

void RemoveEmptyStages(const TPlaces& places)
{
    using namespace SaveFiles;
    using namespace SaveRecord;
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
            named.insert(Parse(SaveFiles::ReadPlain(places.Project.Get(), name, false)).Stage);
        } catch (const TNotARecord&) {
        } catch (const TDamaged&) {
        }
    }
    for (const std::string& stage : stages)
        if (!named.count(stage))
            ::unlinkat(places.Project.Get(), stage.c_str(), AT_REMOVEDIR);
}

std::string StagesBeside(const TPlaces& places)
{
    using namespace SaveFiles;
    std::string note;
    for (const std::string& name : EntriesOf(places.Project)) {
        if (!IsStageName(name))
            continue;
        const TFolder stage = OpenSubfolder(places.Project, name);
        std::vector<std::string> files;
        for (const std::string& entry : EntriesOf(stage))
            if (!IsTokenName(entry) && entry != CommitName)
                files.push_back(entry);
        if (files.empty())
            continue;
        note += " The folder " + places.Project.Show(name) + " of an interrupted save holds " + Listed(files) +
                ": without its record nothing shows which files of the project are of that save and which of the "
                "save before, so the project may not be whole.";
    }
    return note;
}

std::string ProjectFileGone(const TPlan& plan, const TPlaces& places)
{
    using namespace SaveFiles;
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
        const SaveRecord::TKept* kept = KeptFor(move, plan);
        if (kept && SaveFiles::FingerprintOf(places.Stage.Get(), kept->Name, false) == kept->Print)
            note += " The project file of the save before it is kept as " + places.Stage.Show(kept->Name) +
                    ": to put it back, copy that file to " + shown +
                    " and open the project again, which then takes that save back.";
        return note;
    }
    return {};
}

} // namespace RecoveryActions
