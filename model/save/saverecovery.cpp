#include "model/save/savejournal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/fileutilpaths.h"
#include "foundation/ststrl.h"
#include "model/save/folderprojects.h"
#include "model/save/savefiles.h"
#include "model/save/saverecord.h"
#include "model/save/saverecoveryactions.h"
#include "model/save/saverecoveryplan.h"
#include "model/save/savetexts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/tempfile.h"

namespace SaveRecovery {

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
    using namespace SaveFiles;
    using namespace SaveRecord;
    using namespace SaveRecovery;
    using namespace RecoveryActions;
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
    const std::string text = SaveFiles::ReadPlain(places.Project.Get(), places.JournalName, false);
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
    // Nobody reading where it cannot write can complete or undo a save:
    // it is said as it is on disk.
    const std::string unwritable = SaveTexts::WhyUnwritable(places.Project.Get(), places.Project.Path());
    if (IsStageName(plan.Stage)) {
        places.Stage = OpenSubfolder(places.Project, plan.Stage);
        const int error = errno;
        struct stat stage {};
        // A folder of another user's save that this one may not enter.
        if (!places.Stage && ::fstatat(places.Project.Get(), plan.Stage.c_str(), &stage, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(stage.st_mode)) {
            if (!unwritable.empty())
                return ReadAsOnDisk(plan, places, ShortenedForDisplay(journalPath), unwritable);
            const std::string why = "its save's folder " + places.Project.Show(plan.Stage) + " cannot be opened (" +
                                    std::strerror(error) + ")";
            return plan.Committed ? NotCompleted(ShortenedForDisplay(journalPath), why, FilesInPlace(plan, places))
                                  : Ignored(journalPath, why);
        }
    }
    plan.StageProven = plan.Version >= 4 && HoldsToken(places.Stage, plan.Token);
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
        const std::vector<std::string> inPlace =
            plan.Committed ? FilesInPlace(plan, places) : std::vector<std::string>{};
        return Ignored(journalPath, problem) + (inPlace.empty() ? "" : Mixed(inPlace));
    }
    if (!unwritable.empty())
        return ReadAsOnDisk(plan, places, ShortenedForDisplay(journalPath), unwritable);
    if (plan.Committed) {
        const TSurvey survey = Survey(plan, places, namesOf);
        if (std::find(survey.States.begin(), survey.States.end(), TState::Users) != survey.States.end() ||
            !survey.ChangedDrops.empty())
            return AroundChanges(plan, places, survey, own, ShortenedForDisplay(journalPath));
        if (!survey.Problem.empty())
            return CannotGoForward(plan, places, survey, own, ShortenedForDisplay(journalPath));
    }
    return plan.Committed ? Complete(plan, places, own) : Undo(plan, places, own);
}
