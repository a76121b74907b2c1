#pragma once
// TTemporaryFile: a new file written beside its final name and renamed over
// it when complete. It is created exclusively (a link or file planted at its
// name is never opened), and the rename replaces whatever is at the final
// name, a link included, without writing through it. Until committed or
// released, the guard removes its file when it goes.
//
// Its name is "<final name>.tmp<pid>.<tag>". Nothing removes such a file
// for its name: a user's file may share it; a save that must clean up after
// a kill records its temporaries before it makes them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

class TTemporaryFile {
public:
    // Creates the file beside target with mode (before the umask); on
    // failure Valid() is false and Error() holds errno.
    explicit TTemporaryFile(std::string target, mode_t mode = 0666);
    ~TTemporaryFile();
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    bool Valid() const { return Fd >= 0; }
    int Error() const { return Err; }
    int Handle() const { return Fd; }
    const std::string& Path() const { return TempPath; }
    const std::string& Target() const { return TargetPath; }
    // Bytes written through Write.
    std::int64_t Size() const { return Written; }

    // The whole buffer, or false with errno set.
    bool Write(const void* data, std::size_t size);
    // fsync and close: the contents are durable; false with errno set.
    bool Finish();
    // Finish (when still open), then rename over the target.
    bool Commit();
    // Finish, and leave the file where it is for a later rename: the
    // caller owns it from now on.
    bool Release();
    // The open descriptor and the file, as they are: the caller owns both.
    int TakeHandle();

    // A fresh name of this kind for target, not yet taken.
    static std::string NameFor(const std::string& target);
    // Whether name (a file name without folder) is in exactly the naming
    // NameFor gives for target's file name. It says nothing of who made it.
    static bool IsMadeFor(const std::string& name, const std::string& targetName, long* pid = nullptr);

private:
    std::string TargetPath;
    std::string TempPath;
    int Fd = -1;
    int Err = 0;
    std::int64_t Written = 0;
    bool Kept = false;
};

// The whole buffer written to fd, short writes and interruptions taken
// up; false with errno set.
bool WriteWholeTo(int fd, const void* data, std::size_t size);

// The file a save through a link replaces (SaveFileAtomically with
// TLinkAtName::SaveTarget): the name's link followed to its end; the name
// itself when it is no link.
std::string LinkedFileTarget(const std::string& fileName);

// Makes path a new file (exclusively created under another name, then
// renamed into place) and returns its open read-write descriptor, or -1
// with errno set. An existing file's permission bits are kept; a link at
// path is replaced, never followed.
int CreateReplacingFile(const std::string& path, mode_t mode = 0666);

// Puts source's bytes at target: a hard link to the same file where the
// file system allows it, else a copy, in both cases made under a temporary
// name and renamed into place, so whatever was at target (a link included)
// is replaced and never written through. Source must be a regular file (a
// link to one is followed). False with errno set when nothing was placed.
bool PlaceCopy(const std::string& source, const std::string& target);
