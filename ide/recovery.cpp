#include "ide/recovery.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "foundation/inifiles.h"
#include "foundation/ststrl.h"
#include "model/mosapplication.h"
#include "platform/win/fixedpath.h"

namespace {

constexpr const char* RecordName = "recovered.ini";
constexpr const char* RecordSection = "Recovered";

std::string LocalTimeText(std::time_t at)
{
    std::tm local {};
    ::localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A new folder of this write's own: made here, never one that was there.
std::string MakeEntryFolder(std::time_t at)
{
    std::tm local {};
    ::localtime_r(&at, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = RecoveryFolder() + "/" + stamp + "-" + std::to_string(::getpid());
    std::error_code error;
    std::filesystem::create_directories(RecoveryFolder(), error);
    for (int n = 0; n < 1000; ++n) {
        const std::string folder = n == 0 ? base : base + "-" + std::to_string(n);
        if (::mkdir(folder.c_str(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
            break;
    }
    throw Exception("Cannot make a folder for the unsaved project in " + RecoveryFolder() + ".");
}

// A plain file of that name in the folder itself, never through a link: a
// record is input, and what it names is taken only inside its folder.
bool IsPlainFileIn(const std::string& folder, const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    struct stat info {};
    return ::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder of this user's, not through a link: another user's record (a
// recovery folder in a shared place) is never offered.
bool IsOwnFolder(const std::string& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

std::string RecoveryFolder()
{
    return UserDataFolder() + "/recovery";
}

TRecoveredProject KeepUnsavedProject(TMosApplication& project)
{
    const std::time_t now = std::time(nullptr);
    TRecoveredProject kept;
    kept.Folder = MakeEntryFolder(now);
    kept.ProjectPath = project.GetProjectPath();
    kept.Title = project.GetTitle();
    kept.When = LocalTimeText(now);
    const std::string fileName =
        kept.ProjectPath.empty() ? ForceExtensionL(kept.Title.empty() ? "Untitled" : kept.Title, "mpj")
                              : JustFilenameL(kept.ProjectPath);
    kept.CopyFile = kept.Folder + "/" + fileName;
    project.WriteCopy(kept.CopyFile);
    TIniFile record(kept.Folder + "/" + RecordName);
    // Its name only: a record is read back inside its own folder.
    record.WriteString(RecordSection, "Copy", fileName);
    record.WriteString(RecordSection, "ProjectPath", kept.ProjectPath);
    record.WriteString(RecordSection, "Title", kept.Title);
    record.WriteString(RecordSection, "When", kept.When);
    return kept;
}

std::vector<TRecoveredProject> UnofferedRecoveries()
{
    std::vector<TRecoveredProject> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(RecoveryFolder(), error)) {
        const std::string folder = entry.path().string();
        if (!IsOwnFolder(folder) || !IsPlainFileIn(folder, RecordName))
            continue;
        const std::string recordFile = folder + "/" + RecordName;
        const TIniFile record(recordFile);
        if (record.ReadBool(RecordSection, "Offered", false))
            continue;
        TRecoveredProject kept;
        kept.Folder = folder;
        const std::string copyName = record.ReadString(RecordSection, "Copy", "");
        if (!IsPlainFileIn(folder, copyName))
            continue;
        kept.CopyFile = folder + "/" + copyName;
        kept.ProjectPath = record.ReadString(RecordSection, "ProjectPath", "");
        kept.Title = record.ReadString(RecordSection, "Title", "");
        kept.When = record.ReadString(RecordSection, "When", "");
        found.push_back(std::move(kept));
    }
    std::sort(found.begin(), found.end(),
              [](const TRecoveredProject& a, const TRecoveredProject& b) { return a.When < b.When; });
    return found;
}

void MarkOffered(const TRecoveredProject& recovered)
{
    TIniFile(recovered.Folder + "/" + RecordName).WriteBool(RecordSection, "Offered", true);
}

std::string RecoveryQuestion(const TRecoveredProject& recovered)
{
    const std::string what = recovered.ProjectPath.empty()
                                 ? "The new project " + recovered.Title + " (never saved)"
                                 : "The project " + recovered.ProjectPath;
    return what + " had unsaved changes when Korvex was ended on " + recovered.When +
           ". They were kept in " + recovered.Folder + "; the project itself was not changed.\n\n"
           "Open the kept copy now?";
}
