#pragma once
// What every step of a save works with: the names of its files, folders
// held open and entered by bare names, fingerprints and the notes' names.
// Used by the lock, the record, the stage and recovery alike.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/rtl/filedescriptor.h"

namespace SaveFiles {

// The bytes of a regular file in the folder, no larger than a project file
// gets, never waiting on a pipe at the name; empty for anything else.
std::string ReadPlain(int dirFd, const std::string& name, bool followLink);

// A regular file's size and checksum, read whole, never waiting on a pipe
// at the name; Size -1 for anything else or a file that cannot be read.
struct TFileFingerprint {
    std::int64_t Size = -1;
    std::string Sum;
    bool Known() const { return Size >= 0; }
    bool operator==(const TFileFingerprint&) const = default;
};
TFileFingerprint FingerprintOf(int dirFd, const std::string& name, bool followLink);
// The fingerprint of bytes about to be written.
TFileFingerprint FingerprintOfBytes(const std::string& bytes);


constexpr std::int64_t MaxJournalSize = std::int64_t{4} << 20;
constexpr std::int64_t MaxProjectFileSize = std::int64_t{16} << 20;
inline const std::string StagePrefix(".korvex-save-");
inline const char* const CommitName = ".commit";
// Holds the token the save's journal names: a folder without it is not
// that save's, whatever its name.
inline const char* const TokenName = ".token";
// A file the save replaces is kept in its folder as ".kept-<n>" until the
// save is done, so that a save that cannot go forward can go back.
inline const std::string KeptPrefix(".kept-");

// The renames made durable, so that a power cut after the journal is gone
// cannot bring the old files back.
void SyncFolder(const std::string& folder);
std::string FolderOf(const std::string& path);
std::filesystem::path FolderPathOf(const std::string& path);
std::string NameOf(const std::string& path);
// A regular file, not a link to one.
bool IsPlainFile(const std::string& path);
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
bool EndsWith(const std::string& text, const std::string& end);
// 16 random hex digits, for names and tokens no other save or process makes.
std::string RandomTag();
bool IsStageName(const std::string& name);
// A name of an entry of one folder, leading nowhere else.
bool IsBareName(const std::string& name);
[[noreturn]] void RaiseCannotCreate(const std::string& shown, int error);
// A name as a message shows it: a record may hold names of any length.
std::string ShortenedForDisplay(const std::string& name);
// Names for a note, so many at most, then how many more there are.
std::string Listed(const std::vector<std::string>& files);
// A size as a record writes it; -1 for anything else.
std::int64_t ParsedSize(const std::string& text);

// A folder held open; its entries are reached by bare names from it, so no
// link and no ".." on the way leads anywhere else.
class TFolder {
public:
    TFolder() = default;
    TFolder(int fd, std::string shown) : Fd(fd), Shown(std::move(shown)) {}
    explicit operator bool() const { return Fd.Valid(); }
    int Get() const { return Fd.Get(); }
    // The entry's path as the user knows it.
    std::string Show(const std::string& name) const;
    std::string Path() const { return ShortenedForDisplay(Shown); }

private:
    TFileDescriptor Fd;
    std::string Shown;
};

TFolder OpenFolder(const std::string& path);
TFolder OpenSubfolder(const TFolder& folder, const std::string& name);

enum class TKind { Missing, Plain, Other };
TKind KindAt(const TFolder& folder, const std::string& name);

// The token is made under a name that holds it, and renamed to TokenName
// once whole: a kill never leaves a token cut short at its name, and the
// folder proves itself the save's by either name.
std::string TokenMakingName(const std::string& token);
// TokenName, or a name TokenMakingName gives.
bool IsTokenName(const std::string& name);
bool HoldsToken(const TFolder& stage, const std::string& token);
// Each entry of a save's folder given to remove, its token last: a folder
// cut short in its clearing still proves itself the save's.
void RemoveTokenLast(const std::vector<std::string>& entries, const std::function<void(const std::string&)>& remove);
// Whether path is folder itself, with every link on the way followed as the
// system follows it.
bool IsSameFolder(const std::string& path, const TFolder& folder);
std::vector<std::string> EntriesOf(const TFolder& folder);
// The plain files directly in a save's folder, removed, its token last,
// then the folder when that leaves it empty; never through a link. The
// names removed.
std::vector<std::string> RemoveStageFolder(const std::string& folder);
// The folder name in dirFd removed, when it is empty or soon is (a file
// removed while open may linger there a moment).
bool RemoveEmptyFolder(int dirFd, const std::string& name);

// "<file> (interrupted save)", and for n past 1 "<file> (interrupted save
// n)": where what an interrupted save leaves that is no longer part of the
// project is kept, under a name no unit, title or project ever claims.
std::string InterruptedSaveName(const std::string& file, int n);
// The entry name in project moved to the first free InterruptedSaveName of
// projectFile, never over anything; that name, or empty (errno telling
// why) when it could not be moved.
std::string MoveAsideAsInterrupted(const TFolder& project, const std::string& name, const std::string& projectFile);

// A copy of fromDir's plain file name made as toDir's new file copyName
// (never over a file there), synced and read back as print; false, with
// nothing left at copyName, otherwise, errno telling why.
bool CopyProven(int fromDir, const std::string& name, int toDir, const std::string& copyName,
                const TFileFingerprint& print);

} // namespace SaveFiles
