#pragma once
// File and folder routines of the file utilities: copying with progress,
// moves, deletions by mask, directory clearing and creation, name
// conversions, byte-range locks and desktop shortcuts.
//
// They live in namespace FileUtil because stutils.h has routines of the same
// names with other results (CopyFile there answers error codes).
//
// Paths accept '\' as well as '/' and every separator produced is '/'. A
// Windows drive text ("C:", "C:\") keeps its drive meaning in NormalDir and
// RemoveBackSlash; a single letter is a plain name. Masks: '*' and '?' with
// letters compared exactly, "*.*" is every name. Symbolic links are never
// followed into a directory by a deleting routine.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/rtl/datetime.h"

class QObject;

namespace FileUtil {

// Folder numbers of CreateFileLink (the shell's CSIDL values).
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

// Directories and names.
std::string NormalDir(const std::string& dirName);
std::string RemoveBackSlash(const std::string& dirName);
bool DirExists(const std::string& name);
// Creates every missing level; a level that cannot be made is not reported.
void ForceDirectories(const std::string& dir);
std::string GetTempDir(); // with a trailing '/'
std::string GetWindowsDir();
std::string GetSystemDir();
bool ValidFileName(const std::string& fileName);
// Short names do not exist: both answer the last component when the file is
// there, else empty.
std::string ShortToLongFileName(const std::string& shortName);
std::string LongToShortFileName(const std::string& longName);
std::string ShortToLongPath(const std::string& shortName);
std::string LongToShortPath(const std::string& longName);

// Files. The copies raise EFOpenError "Cannot open file %s", EFCreateError
// "Cannot create file %s", EReadError "Stream read error" and EWriteError
// "Stream write error", those two naming the file and the reason. The data goes to a temporary file beside the target
// that replaces it only when complete, so a failed copy leaves an existing
// target whole. progressControl: any control of the progress registry.
void CopyFile(const std::string& fileName, const std::string& destName, QObject* progressControl = nullptr);
void CopyFileEx(const std::string& fileName, const std::string& destName, bool overwriteReadOnly, bool shellDialog,
                QObject* progressControl = nullptr);
// Renames without replacing; when that fails the file is copied (a read-only
// target is not replaced) and the source deleted.
void MoveFile(const std::string& fileName, const std::string& destName);
void MoveFileEx(const std::string& fileName, const std::string& destName, bool shellDialog);
std::int64_t GetFileSize(const std::string& fileName); // -1 when missing or a directory
TDateTime FileDateTime(const std::string& fileName);   // NullDate when there is none
bool HasAttr(const std::string& fileName, int attr);   // every bit of attr (findfile.h)
bool DeleteFiles(const std::string& fileMask);
bool DeleteFilesEx(const std::vector<std::string>& fileMasks);
bool ClearDir(const std::string& path, bool deleteDir);

// Byte-range locks on a file descriptor (open-file-description locks, so two
// descriptors of one process conflict); 0 or an errno value.
int FileLock(int handle, std::int64_t offset, std::int64_t lockSize);
int FileUnlock(int handle, std::int64_t offset, std::int64_t lockSize);

// Desktop entries named displayName + ".desktop" in the folder the number
// stands for; a number without a folder and write failures raise EWin32Error.
void CreateFileLink(const std::string& fileName, const std::string& displayName, int folder);
void DeleteFileLink(const std::string& displayName, int folder);
std::string FileLinkFolder(int folder);

// The copy underneath CopyFileEx and the file operator.
struct TCopyOptions {
    bool OverwriteReadOnly = false;
    // A new target takes the source's permission bits (moves); else the
    // default ones, and a replaced target keeps its own.
    bool KeepMode = false;
    // Told the bytes copied so far after each block; false stops the copy
    // with the silent EAbort (the target stays as it was).
    std::function<bool(std::int64_t copied, std::int64_t size)> OnBlock;
};
// The target must already be a file name (not a directory); its directories
// are made first.
void CopyFileTo(const std::string& source, const std::string& target, const TCopyOptions& options);

// Test seam of the file layer: replaces the write call of the copies.
using TWriteCall = std::function<ssize_t(int fd, const void* data, std::size_t count)>;
void SetWriteCall(TWriteCall call); // an empty one restores ::write

} // namespace FileUtil
