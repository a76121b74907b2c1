// The zip engine: adds files to an archive or deletes entries from it.
// libzip writes the new archive beside the old one and renames it over, so a
// failed or cancelled run leaves the archive as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "zipengines/common/enginecommon.h"

namespace {

struct TSourceFile {
    std::string Path;
    std::string EntryName;
    std::int64_t Size = 0;
    std::int64_t ModTime = 0;
    mode_t Mode = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
};

struct TAddSettings {
    bool StripPaths = true;
    bool Recurse = false;
    bool Hidden = false;
    bool Update = false;
    bool Freshen = false;
    bool Move = false;
    bool ForceDos = false;
    bool LatestTime = false;
    int Level = 9;
    std::string Password; // empty: no encryption
    dev_t ArchiveDevice = 0;
    ino_t ArchiveInode = 0;
};

bool HasWildcard(const std::string& s)
{
    return s.find_first_of("*?") != std::string::npos;
}

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty() || dir == ".")
        return name;
    return dir.back() == '/' ? dir + name : dir + '/' + name;
}

// The name a file is stored under: its own name, or its path without root
// and without "..", so that the archive never holds an unsafe name.
std::string EntryNameFor(const std::string& path, bool stripPaths)
{
    std::vector<std::string> parts = SplitEntryName(path);
    std::erase(parts, std::string(".."));
    if (parts.empty())
        return std::string();
    if (stripPaths)
        return parts.back();
    std::string name;
    for (const std::string& p : parts)
        name += (name.empty() ? "" : "/") + p;
    return name;
}

class TFileCollector {
public:
    TFileCollector(const TAddSettings& settings, TEngineCallback& callback) : Settings(settings), Callback(callback) {}

    void AddPattern(const std::string& rawPattern)
    {
        const std::string pattern = ToSlashes(rawPattern);
        const size_t slash = pattern.rfind('/');
        const std::string last = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
        if (HasWildcard(last)) {
            const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
            const size_t before = Files.size();
            Scan(dir, last, Settings.Recurse);
            if (Files.size() == before)
                Callback.Detail("No files match " + rawPattern);
            return;
        }
        struct stat st {};
        if (::stat(pattern.c_str(), &st) != 0) {
            Callback.Message(zeFileNotFound, "File not found: " + rawPattern);
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            Scan(pattern, "*", Settings.Recurse);
            return;
        }
        Take(pattern, st);
    }

    std::vector<TSourceFile> Files;

private:
    bool IsArchive(const struct stat& st) const
    {
        return st.st_dev == Settings.ArchiveDevice && st.st_ino == Settings.ArchiveInode;
    }

    void Take(const std::string& path, const struct stat& st)
    {
        if (!S_ISREG(st.st_mode) || IsArchive(st))
            return;
        TSourceFile file;
        file.Path = path;
        file.EntryName = EntryNameFor(path, Settings.StripPaths);
        file.Size = st.st_size;
        file.ModTime = st.st_mtime;
        file.Mode = st.st_mode;
        file.Device = st.st_dev;
        file.Inode = st.st_ino;
        if (!file.EntryName.empty())
            Files.push_back(std::move(file));
    }

    void Scan(const std::string& dir, const std::string& pattern, bool recurse)
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d))
                names.emplace_back(e->d_name);
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (name == "." || name == ".." || (name.front() == '.' && !Settings.Hidden))
                continue;
            const std::string path = JoinPath(dir, name);
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                // Symbolic links to directories are not followed: they could loop.
                struct stat lst {};
                if (recurse && ::lstat(path.c_str(), &lst) == 0 && !S_ISLNK(lst.st_mode))
                    Scan(path, pattern, true);
                continue;
            }
            if (MatchPattern(pattern, name))
                Take(path, st);
        }
    }

    const TAddSettings& Settings;
    TEngineCallback& Callback;
};

TAddSettings AddSettingsFrom(const ZipDllParams* p)
{
    TAddSettings s;
    s.StripPaths = IsTrue(p->StripPathsFlag);
    s.Recurse = IsTrue(p->RecurseFlag);
    s.Hidden = IsTrue(p->HiddenFilesFlag);
    s.Update = IsTrue(p->UpdateFlag);
    s.Freshen = IsTrue(p->FreshenFlag) && !s.Update;
    s.Move = IsTrue(p->MoveFlag);
    s.ForceDos = IsTrue(p->ForceDosFlag);
    s.LatestTime = IsTrue(p->LatestTimeFlag);
    s.Level = std::clamp(p->CompressionLevel, 0, 9);
    if (IsTrue(p->EncryptFlag) && p->PasswordText != nullptr)
        s.Password = p->PasswordText;
    struct stat st {};
    if (::stat(p->ArchiveName, &st) == 0) {
        s.ArchiveDevice = st.st_dev;
        s.ArchiveInode = st.st_ino;
    }
    return s;
}

TZipHandle OpenArchive(const char* name, int flags, TEngineCallback& callback)
{
    int error = 0;
    zip_t* z = zip_open(name, flags, &error);
    if (z == nullptr)
        callback.Message(zeOpenArchive, std::string("Cannot open ") + name + ": " + ZipErrorText(error));
    return TZipHandle(z);
}

void WireCallbacks(zip_t* z, TEngineCallback& callback)
{
    zip_register_progress_callback_with_state(
        z, 0.05, [](zip_t*, double, void* ud) { static_cast<TEngineCallback*>(ud)->Progress(); }, nullptr, &callback);
    zip_register_cancel_callback_with_state(
        z, [](zip_t*, void* ud) { return static_cast<TEngineCallback*>(ud)->Cancelled() ? 1 : 0; }, nullptr,
        &callback);
}

// Writes the archive; false (and the archive unchanged) on failure or cancel.
bool CommitArchive(TZipHandle& archive, TEngineCallback& callback)
{
    if (callback.Cancelled()) {
        callback.Message(zeCancelled, "Operation cancelled");
        return false;
    }
    if (zip_close(archive.get()) != 0) {
        if (callback.Cancelled())
            callback.Message(zeCancelled, "Operation cancelled");
        else
            callback.Message(zeWriteArchive, "Cannot write the archive: " + ZipErrorText(archive.get()));
        return false;
    }
    archive.release();
    return true;
}

// Whether the file goes in, given what the archive holds already.
bool WantFile(zip_t* z, const TSourceFile& file, const TAddSettings& s)
{
    if (!s.Update && !s.Freshen)
        return true;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, file.EntryName.c_str(), 0, &st) != 0)
        return s.Update; // not in the archive yet
    // Stored times have two-second steps.
    return (st.valid & ZIP_STAT_MTIME) == 0 || file.ModTime > st.mtime + 1;
}

bool Encrypt(zip_t* z, zip_int64_t index, const std::string& password)
{
    if (zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE, password.c_str()) == 0)
        return true;
    return zip_file_set_encryption(z, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, password.c_str()) == 0;
}

bool QueueFile(zip_t* z, const TSourceFile& file, const TAddSettings& s, TEngineCallback& callback)
{
    zip_source_t* source = zip_source_file(z, file.Path.c_str(), 0, -1);
    if (source == nullptr) {
        callback.Message(zeAddFile, "Cannot read " + file.Path + ": " + ZipErrorText(z));
        return false;
    }
    const zip_int64_t index = zip_file_add(z, file.EntryName.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        callback.Message(zeAddFile, "Cannot add " + file.Path + ": " + ZipErrorText(z));
        return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    zip_set_file_compression(z, i, s.Level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(s.Level));
    zip_file_set_mtime(z, i, static_cast<time_t>(file.ModTime), 0);
    if (s.ForceDos) {
        const zip_uint32_t readOnly = (file.Mode & S_IWUSR) ? 0 : 1;
        zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_DOS, readOnly);
    } else {
        zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, static_cast<zip_uint32_t>(file.Mode) << 16);
    }
    if (!s.Password.empty() && !Encrypt(z, index, s.Password)) {
        // Never store in the clear what was asked to be encrypted.
        zip_delete(z, i);
        callback.Message(zeAddFile, "Cannot encrypt " + file.Path);
        return false;
    }
    return true;
}

void SetArchiveTimeToLatest(const char* archiveName)
{
    int error = 0;
    TZipHandle z(zip_open(archiveName, ZIP_RDONLY, &error));
    if (!z)
        return;
    time_t latest = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
            latest = std::max(latest, st.mtime);
    }
    if (latest == 0)
        return;
    const timeval times[2] = {{latest, 0}, {latest, 0}};
    ::utimes(archiveName, times);
}

// Drops a file that two patterns both named. Two different files under one
// stored name would leave one of them out of the archive (and deleted anyway
// when moving): such a call is refused whole, before anything is written.
bool StoredNamesAreDistinct(std::vector<TSourceFile>& files, TEngineCallback& callback)
{
    std::map<std::string, const TSourceFile*> byName;
    std::vector<TSourceFile> distinct;
    distinct.reserve(files.size());
    for (TSourceFile& file : files) {
        const auto [it, isNew] = byName.emplace(file.EntryName, nullptr);
        if (!isNew) {
            const TSourceFile& first = *it->second;
            if (first.Device == file.Device && first.Inode == file.Inode)
                continue;
            callback.Message(zeAddFile, "Cannot store both " + first.Path + " and " + file.Path + " as " +
                                            file.EntryName);
            return false;
        }
        distinct.push_back(std::move(file));
        it->second = &distinct.back();
    }
    files = std::move(distinct);
    return true;
}

std::int32_t AddFiles(const ZipDllParams* p, TEngineCallback& callback)
{
    const TAddSettings settings = AddSettingsFrom(p);
    TFileCollector collector(settings, callback);
    for (const std::string& pattern : FilePatterns(p))
        collector.AddPattern(pattern);
    if (collector.Files.empty()) {
        callback.Detail("Nothing to add");
        return 0;
    }
    if (!StoredNamesAreDistinct(collector.Files, callback))
        return 0;
    TZipHandle archive = OpenArchive(p->ArchiveName, ZIP_CREATE, callback);
    if (!archive)
        return 0;
    WireCallbacks(archive.get(), callback);
    std::vector<const TSourceFile*> added;
    for (const TSourceFile& file : collector.Files) {
        if (!WantFile(archive.get(), file, settings))
            continue;
        if (!callback.NewFile(file.EntryName, file.Size))
            break;
        if (QueueFile(archive.get(), file, settings, callback))
            added.push_back(&file);
    }
    if (added.empty())
        return 0;
    if (!CommitArchive(archive, callback))
        return 0;
    if (settings.Move)
        for (const TSourceFile* file : added)
            ::unlink(file->Path.c_str());
    if (settings.LatestTime)
        SetArchiveTimeToLatest(p->ArchiveName);
    return static_cast<std::int32_t>(added.size());
}

std::int32_t DeleteEntries(const ZipDllParams* p, TEngineCallback& callback)
{
    const std::vector<std::string> patterns = FilePatterns(p);
    TZipHandle archive = OpenArchive(p->ArchiveName, 0, callback);
    if (!archive)
        return 0;
    WireCallbacks(archive.get(), callback);
    std::int32_t deleted = 0;
    const zip_int64_t n = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < n && !callback.Cancelled(); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &st) != 0 || !MatchesAnyPattern(patterns, st.name))
            continue;
        if (!callback.NewFile(st.name, static_cast<std::int64_t>(st.size)))
            break;
        if (zip_delete(archive.get(), index) == 0)
            ++deleted;
    }
    if (deleted == 0)
        return 0;
    return CommitArchive(archive, callback) ? deleted : 0;
}

} // namespace

ZIPENGINE_EXPORT std::int32_t GetZipDllVersion()
{
    return ZipEngineVersion;
}

ZIPENGINE_EXPORT std::int32_t ZipDllExec(ZipDllParams* p)
{
    if (!RecordUsable(p))
        return 0;
    const bool verbose = IsTrue(p->VerboseFlag) || IsTrue(p->TraceFlag);
    TEngineCallback callback(p->CallbackProc, p->Caller, p->OwnerWindow, true, verbose);
    std::int32_t count = 0;
    try {
        count = IsTrue(p->DeleteFlag) ? DeleteEntries(p, callback) : AddFiles(p, callback);
    } catch (const std::bad_alloc&) {
        callback.Message(zeWriteArchive, "Out of memory");
    }
    callback.EndOfBatch();
    return count;
}
