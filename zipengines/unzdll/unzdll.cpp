// The unzip engine: extracts or tests entries into the current directory.
// Every file is written through directory handles opened without following
// symbolic links and lands by rename, so an entry can neither escape the
// extraction directory nor leave a half-written file behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/filedescriptor.h"
#include "zipengines/common/enginecommon.h"

namespace {

constexpr size_t ChunkSize = 65536;

struct TZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using TZipFile = std::unique_ptr<zip_file_t, TZipFileCloser>;

struct TExtractSettings {
    bool Test = false;
    bool Update = false;
    bool Freshen = false;
    bool DirNames = false;
    bool Overwrite = false;
};

struct TEntry {
    zip_uint64_t Index = 0;
    std::string Name;
    std::int64_t Size = 0;
    time_t ModTime = 0;
    mode_t Mode = 0644;
};

std::string SystemError()
{
    return std::strerror(errno);
}

// Opens (creating when asked) each directory of the path below base without
// following symbolic links; an invalid handle when that is not possible.
TFileDescriptor OpenDirectories(int base, const std::vector<std::string>& dirs, bool create)
{
    TFileDescriptor current(::dup(base));
    for (const std::string& dir : dirs) {
        if (!current.Valid())
            break;
        if (create)
            ::mkdirat(current.Get(), dir.c_str(), 0777);
        current = TFileDescriptor(::openat(current.Get(), dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

std::string TempName()
{
    static std::atomic<unsigned> counter{0};
    return ".unz" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

mode_t FileModeOf(zip_t* z, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return 0666;
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    return (mode & S_IXUSR) ? 0777 : 0666;
}

class TExtractor {
public:
    TExtractor(zip_t* archive, const TExtractSettings& settings, TEngineCallback& callback)
        : Archive(archive), Settings(settings), Callback(callback), Base(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }

    // True when the entry was extracted (or tested) successfully.
    bool Handle(const TEntry& entry)
    {
        if (!IsSafeEntryName(entry.Name)) {
            Callback.Message(zeUnsafeName, "Refused unsafe name: " + entry.Name);
            return false;
        }
        std::vector<std::string> parts = SplitEntryName(entry.Name);
        const bool isDirectory = entry.Name.back() == '/' || entry.Name.back() == '\\';
        if (isDirectory) {
            if (Settings.DirNames && !Settings.Test && Base.Valid())
                OpenDirectories(Base.Get(), parts, true);
            return false;
        }
        if (!Callback.NewFile(entry.Name, entry.Size))
            return false;
        if (Settings.Test)
            return Copy(entry, -1);
        return Extract(entry, parts);
    }

private:
    bool Extract(const TEntry& entry, std::vector<std::string>& parts)
    {
        const std::string fileName = parts.back();
        parts.pop_back();
        if (!Settings.DirNames)
            parts.clear();
        TFileDescriptor dir = Base.Valid() ? OpenDirectories(Base.Get(), parts, true) : TFileDescriptor();
        if (!dir.Valid())
            return Fail(zeWriteFile, "Cannot create the directory of " + entry.Name + ": " + SystemError());
        if (!ShouldWrite(dir.Get(), fileName, entry))
            return false;
        const std::string temp = TempName();
        TFileDescriptor out(::openat(dir.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entry.Mode));
        if (!out.Valid())
            return Fail(zeWriteFile, "Cannot create " + entry.Name + ": " + SystemError());
        bool ok = Copy(entry, out.Get());
        if (ok) {
            const timespec times[2] = {{entry.ModTime, 0}, {entry.ModTime, 0}};
            ::futimens(out.Get(), times);
            out.Reset();
            ok = ::renameat(dir.Get(), temp.c_str(), dir.Get(), fileName.c_str()) == 0;
            if (!ok)
                Fail(zeWriteFile, "Cannot write " + entry.Name + ": " + SystemError());
        }
        if (!ok)
            ::unlinkat(dir.Get(), temp.c_str(), 0);
        return ok;
    }

    // The overwrite, update and freshen rules against what is on disk.
    bool ShouldWrite(int dir, const std::string& fileName, const TEntry& entry)
    {
        struct stat st {};
        if (::fstatat(dir, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return !Settings.Freshen;
        if (S_ISDIR(st.st_mode))
            return Fail(zeWriteFile, "A directory is in the way of " + entry.Name);
        // A link is no file of the folder's to keep: the rename replaces it
        // with the entry's own bytes.
        if (S_ISLNK(st.st_mode))
            return true;
        // Stored times have two-second steps.
        const bool newer = entry.ModTime > st.st_mtime + 1;
        if (Settings.Overwrite || ((Settings.Update || Settings.Freshen) && newer))
            return true;
        Callback.Message(zeSkipped, "Kept existing file " + entry.Name);
        return false;
    }

    // Reads the entry (checking its CRC) into out, or only reads it for -1.
    bool Copy(const TEntry& entry, int out)
    {
        TZipFile in(zip_fopen_index(Archive, entry.Index, 0));
        if (!in)
            return Fail(zeReadEntry, "Cannot read " + entry.Name + ": " + ZipErrorText(Archive));
        std::vector<char> buffer(ChunkSize);
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0)
                return Fail(zeReadEntry, "Cannot read " + entry.Name + ": " + zip_file_strerror(in.get()));
            if (n == 0)
                return true;
            if (out >= 0 && !WriteAll(out, buffer.data(), static_cast<size_t>(n)))
                return Fail(zeWriteFile, "Cannot write " + entry.Name + ": " + SystemError());
            if (!Callback.Progress())
                return false;
        }
    }

    static bool WriteAll(int fd, const char* data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    bool Fail(ZEngineError error, const std::string& text)
    {
        Callback.Message(error, text);
        return false;
    }

    zip_t* Archive;
    const TExtractSettings& Settings;
    TEngineCallback& Callback;
    TFileDescriptor Base;
};

TExtractSettings ExtractSettingsFrom(const UnzDllParams* p)
{
    TExtractSettings s;
    s.Test = IsTrue(p->TestFlag);
    s.Update = IsTrue(p->UpdateFlag);
    s.Freshen = IsTrue(p->FreshenFlag) && !s.Update;
    s.DirNames = IsTrue(p->DirNamesFlag);
    s.Overwrite = IsTrue(p->OverwriteFlag);
    return s;
}

std::int32_t ExtractEntries(const UnzDllParams* p, TEngineCallback& callback)
{
    int error = 0;
    TZipHandle archive(zip_open(p->ArchiveName, ZIP_RDONLY, &error));
    if (!archive) {
        callback.Message(zeOpenArchive, std::string("Cannot open ") + p->ArchiveName + ": " + ZipErrorText(error));
        return 0;
    }
    if (p->PasswordText != nullptr && p->PasswordText[0] != '\0')
        zip_set_default_password(archive.get(), p->PasswordText);
    const std::vector<std::string> patterns = FilePatterns(p);
    const TExtractSettings settings = ExtractSettingsFrom(p);
    TExtractor extractor(archive.get(), settings, callback);
    std::int32_t count = 0;
    const zip_int64_t n = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < n && !callback.Cancelled(); ++i) {
        zip_stat_t st;
        TEntry entry;
        entry.Index = static_cast<zip_uint64_t>(i);
        if (zip_stat_index(archive.get(), entry.Index, ZIP_FL_ENC_RAW, &st) != 0 || st.name == nullptr)
            continue;
        entry.Name = st.name;
        if (entry.Name.empty() || (!patterns.empty() && !MatchesAnyPattern(patterns, entry.Name)))
            continue;
        entry.Size = (st.valid & ZIP_STAT_SIZE) ? static_cast<std::int64_t>(st.size) : 0;
        entry.ModTime = (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0;
        entry.Mode = FileModeOf(archive.get(), entry.Index);
        if (extractor.Handle(entry))
            ++count;
    }
    if (callback.Cancelled())
        callback.Message(zeCancelled, "Operation cancelled");
    return count;
}

} // namespace

ZIPENGINE_EXPORT std::int32_t GetUnzDllVersion()
{
    return ZipEngineVersion;
}

ZIPENGINE_EXPORT std::int32_t UnzDllExec(UnzDllParams* p)
{
    if (!RecordUsable(p))
        return 0;
    const bool verbose = IsTrue(p->VerboseFlag) || IsTrue(p->TraceFlag);
    TEngineCallback callback(p->CallbackProc, p->Caller, p->OwnerWindow, false, verbose);
    std::int32_t count = 0;
    try {
        count = ExtractEntries(p, callback);
    } catch (const std::bad_alloc&) {
        callback.Message(zeReadEntry, "Out of memory");
    }
    callback.EndOfBatch();
    return count;
}
