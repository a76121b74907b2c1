#include "ide/settingswrite.h"

#include <filesystem>
#include <utility>

#include "javatools/debuglog/debuglog.h"
#include "model/vdoptions.h"
#include "platform/rtl/tempfile.h"
#include "platform/ui/dialogs.h"
#include "platform/win/registry.h"

namespace {

// The step of the registry's write that the folder refuses, in the user's words.
std::string WhySettingsFolderRefuses(const std::string& folder)
{
    const THiveWriteProbe probe = ProbeHiveDirectory(folder);
    const std::string why = " (" + probe.Reason + ")";
    switch (probe.Step) {
    case THiveWriteStep::None: return {};
    case THiveWriteStep::MakeDirectory: return "its folder cannot be made" + why;
    case THiveWriteStep::MakeFile: return "no file can be made in its folder" + why;
    case THiveWriteStep::WriteFile: return "nothing can be written in its folder" + why;
    case THiveWriteStep::OpenDirectory: return "its folder cannot be opened" + why;
    case THiveWriteStep::LockDirectory:
        return "its folder takes no file locks" + why + ", which keep two Korvex windows from writing it at once";
    }
    return {};
}

bool& SettingsFailureShown()
{
    static bool shown = false;
    return shown;
}

void SayOnce(const std::string& text)
{
    TheDebugLog().Log(text);
    if (std::exchange(SettingsFailureShown(), true))
        return;
    ShowError(text);
}

} // namespace

std::string SettingsWriteFailureText()
{
    const std::string file = DefaultRegistryStore().HiveFileName(OptionsRootKey());
    // A store that is a link is written where the link leads.
    const std::string why = WhySettingsFolderRefuses(std::filesystem::path(LinkedFileTarget(file)).parent_path().string());
    if (why.empty())
        return {};
    return "Korvex could not keep its settings in \"" + file + "\": " + why + ".";
}

void ReportSettingsWriteFailure(const std::string& storeError)
{
    std::string text = SettingsWriteFailureText();
    if (text.empty()) {
        // The class library's texts hold "\\n" where a line ended.
        const std::string reason = storeError.substr(0, storeError.find("\\n"));
        text = "Korvex could not keep its settings in \"" + DefaultRegistryStore().HiveFileName(OptionsRootKey()) +
               "\": " + reason + ".";
    }
    SayOnce(text);
}

void ReportSettingsReadFailure(const std::string& why)
{
    SayOnce("Korvex could not read its settings: " + why + ". They are left as they are.");
}

void SettingsWritten()
{
    SettingsFailureShown() = false;
}
