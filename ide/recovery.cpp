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

} // namespace

std::string RecoveryFolder()
{
    std::string data = EnvironmentValue("XDG_DATA_HOME");
    // The standard ignores a relative value.
    if (data.empty() || data[0] != '/') {
        const std::string home = EnvironmentValue("HOME");
        data = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    return data + "/korvex/recovery";
}

TRecoveredProject KeepUnsavedProject(TMosApplication& project)
{
    const std::time_t now = std::time(nullptr);
    TRecoveredProject kept;
    kept.Folder = MakeEntryFolder(now);
    kept.Original = project.GetProjectPath();
    kept.Title = project.GetTitle();
    kept.When = LocalTimeText(now);
    const std::string fileName =
        kept.Original.empty() ? ForceExtensionL(kept.Title.empty() ? "Untitled" : kept.Title, "mpj")
                              : JustFilenameL(kept.Original);
    kept.ProjectFile = kept.Folder + "/" + fileName;
    project.WriteCopy(kept.ProjectFile);
    TIniFile record(kept.Folder + "/" + RecordName);
    record.WriteString(RecordSection, "Project", kept.ProjectFile);
    record.WriteString(RecordSection, "Original", kept.Original);
    record.WriteString(RecordSection, "Title", kept.Title);
    record.WriteString(RecordSection, "When", kept.When);
    return kept;
}

std::vector<TRecoveredProject> UnofferedRecoveries()
{
    std::vector<TRecoveredProject> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(RecoveryFolder(), error)) {
        const std::string recordFile = entry.path().string() + "/" + RecordName;
        if (!entry.is_directory(error) || !std::filesystem::is_regular_file(recordFile, error))
            continue;
        const TIniFile record(recordFile);
        if (record.ReadBool(RecordSection, "Offered", false))
            continue;
        TRecoveredProject kept;
        kept.Folder = entry.path().string();
        kept.ProjectFile = record.ReadString(RecordSection, "Project", "");
        kept.Original = record.ReadString(RecordSection, "Original", "");
        kept.Title = record.ReadString(RecordSection, "Title", "");
        kept.When = record.ReadString(RecordSection, "When", "");
        if (!kept.ProjectFile.empty())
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
    const std::string what = recovered.Original.empty()
                                 ? "The new project " + recovered.Title + " (never saved)"
                                 : "The project " + recovered.Original;
    return what + " had unsaved changes when Korvex was ended on " + recovered.When +
           ". They were kept in " + recovered.Folder + "; the project itself was not changed.\n\n"
           "Open the kept copy now?";
}
