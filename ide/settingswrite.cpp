#include "ide/settingswrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "javatools/debuglog/debuglog.h"
#include "model/vdoptions.h"
#include "platform/ui/dialogs.h"
#include "platform/win/registry.h"

namespace {

std::string ErrnoWords(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return "the disk is full";
    if (error == EROFS)
        return "the disk is read-only";
    if (error == EACCES || error == EPERM)
        return "this user may not write there";
    return std::strerror(error);
}

// Each step the registry's write takes, tried in a folder of its own.
std::string WhySettingsFolderRefuses(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        return "its folder cannot be made (" + (ec ? ec.message() : std::string("a file of that name is in the way")) +
               ")";
    std::string probe = folder + "/.korvex-settings-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return "no file can be made in its folder (" + ErrnoWords(errno) + ")";
    const char byte = 0;
    const bool written = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written)
        return "nothing can be written in its folder (" + ErrnoWords(writeError) + ")";
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return "its folder cannot be opened (" + ErrnoWords(errno) + ")";
    const bool locked = ::flock(folderFd, LOCK_EX | LOCK_NB) == 0 || errno == EWOULDBLOCK;
    const int lockError = errno;
    ::close(folderFd);
    if (!locked)
        return "its folder takes no file locks (" + std::string(std::strerror(lockError)) +
               "), which keep two Korvex windows from writing it at once";
    return {};
}

bool& SettingsFailureShown()
{
    static bool shown = false;
    return shown;
}

} // namespace

std::string SettingsWriteFailureText()
{
    const std::string file = DefaultRegistryStore().HiveFileName(OptionsRootKey());
    const std::string why = WhySettingsFolderRefuses(std::filesystem::path(file).parent_path().string());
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
    TheDebugLog().Log(text);
    if (std::exchange(SettingsFailureShown(), true))
        return;
    ShowError(text);
}

void SettingsWritten()
{
    SettingsFailureShown() = false;
}
