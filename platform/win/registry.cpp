#include "platform/win/registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/rtl/stream.h"
#include "platform/rtl/tempfile.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/filedescriptor.h"
#include "platform/win/fixedpath.h"
#include "platform/win/dirlock.h"
#include "platform/win/hivewriters.h"

// --- one hive file ---

class THive {
public:
    THive(std::string fileName, bool machine, std::string mountName = {})
        : FileName(std::move(fileName)), Machine(machine), MountName(std::move(mountName)), Mounted(!MountName.empty())
    {
    }

    const std::string FileName;
    const bool Machine;          // a hive of HKEY_LOCAL_MACHINE: writing needs a writable directory
    const std::string MountName; // the key name of a file loaded below a root by RegLoadKey
    const bool Mounted;

    std::mutex Lock;
    // Hives loaded below this root, by folded name (guarded by Lock).
    std::map<std::string, std::shared_ptr<THive>> Mounts;
    bool Unloaded = false; // guarded by Lock

    std::string Directory() const { return std::filesystem::path(FileName).parent_path().string(); }
    // The file a write replaces: a hive file that is a link (into a folder
    // of dotfiles) stays one, and its target is replaced.
    std::string Target() const { return LinkedFileTarget(FileName); }
    std::string TargetDirectory() const { return std::filesystem::path(Target()).parent_path().string(); }

    // fn(root) sees the current tree under the hive's lock.
    template <class F> LONG Read(F&& fn)
    {
        std::lock_guard guard(Lock);
        if (Unloaded)
            return ERROR_KEY_DELETED;
        SweepOnce();
        bool reloaded = false;
        if (const LONG r = Refresh(reloaded); r != ERROR_SUCCESS)
            return r;
        return fn(*Root);
    }

    // fn(root) changes a copy of the tree; the copy is written and then kept.
    // fn may run twice when another writer got in first.
    template <class F> LONG Modify(F&& fn);

private:
    struct TStamp {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        std::int64_t ModifiedNs = 0;
        bool operator==(const TStamp&) const = default;
    };

    static TStamp StampOf(const struct stat& st)
    {
        return {st.st_dev, st.st_ino, st.st_size,
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }

    LONG Refresh(bool& reloaded);
    LONG Save(const TRegKey& root);
    // The temporary files of writers that died midway, once per hive
    // object: the first look at the hive in a process clears them.
    void SweepOnce();

    bool Swept = false;

    std::unique_ptr<TRegKey> Root = std::make_unique<TRegKey>();
    bool Loaded = false;
    bool Present = false;
    TStamp Stamp;
    std::uint64_t Generation = 0;
};

namespace {

// The folder made when missing; false with errno set when it is not there.
bool EnsureDirectory(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::error_code statError;
    if (std::filesystem::is_directory(dir, statError))
        return true;
    errno = ec ? ec.value() : ENOTDIR;
    return false;
}

// A new file of the directory's own, open for writing; its name goes to
// probe. -1 with errno set when none can be made.
int MakeProbeFile(const std::string& dir, std::string& probe)
{
    probe = dir + "/.korvex-probe-XXXXXX";
    return ::mkstemp(probe.data());
}

// Root may write into a 0555 directory, so ask by creating a file.
bool DirectoryWritable(const std::string& dir)
{
    if (!EnsureDirectory(dir))
        return false;
    std::string probe;
    const int fd = MakeProbeFile(dir, probe);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string PlainErrorText(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return "the disk is full";
    if (error == EROFS)
        return "the disk is read-only";
    if (error == EACCES || error == EPERM)
        return "this user may not write there";
    return std::strerror(error);
}

THiveWriteProbe Refused(THiveWriteStep step, int error)
{
    return {step, PlainErrorText(error)};
}

LONG WriteFailure(const std::string& dir)
{
    return ::access(dir.c_str(), W_OK) == 0 ? ERROR_WRITE_FAULT : ERROR_ACCESS_DENIED;
}

std::string& FailureText()
{
    thread_local std::string text;
    return text;
}

// What the caller's next RegistryFailureText() says.
void Fail(const std::string& text)
{
    FailureText() = text;
}

void Fail(const std::string& what, const std::string& path, int error)
{
    Fail(what + " \"" + path + "\". " + std::strerror(error));
}

// False with errno set on a read error, 0 where the file ended first.
bool ReadAt(int fd, std::string& bytes, std::size_t count)
{
    bytes.assign(count, '\0');
    errno = 0;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return done == count;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string NativeFileName(const char* name)
{
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

constexpr std::uintptr_t FirstRoot = 0x80000000;
constexpr std::uintptr_t LastRoot = 0x80000003;

bool IsPredefined(HKEY key)
{
    const auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= FirstRoot && v <= LastRoot;
}

const char* RootName(HKEY root)
{
    static const char* const names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    return names[reinterpret_cast<std::uintptr_t>(root) - FirstRoot];
}

// Windows limits a key name to 255 characters; empty parts ("a\\b", a
// trailing '\') are passed over.
constexpr std::size_t MaxKeyNameLength = 255;

bool SplitKeyPath(const char* subKey, std::vector<std::string>& parts)
{
    parts.clear();
    if (!subKey)
        return true;
    std::string part;
    for (const char* p = subKey;; ++p) {
        if (*p != '\\' && *p != '\0') {
            part.push_back(*p);
            continue;
        }
        if (part.size() > MaxKeyNameLength)
            return false;
        if (!part.empty())
            parts.push_back(std::move(part));
        part.clear();
        if (*p == '\0')
            return true;
    }
}

std::string ValueNameOf(const char* name) { return name ? std::string(name) : std::string(); }

FILETIME ToFileTime(std::uint64_t t)
{
    return {static_cast<DWORD>(t & 0xFFFFFFFF), static_cast<DWORD>(t >> 32)};
}

// Copies text and its NUL into a buffer of *size characters; *size becomes
// the length without the NUL.
LONG CopyName(const std::string& text, char* buffer, DWORD* size)
{
    if (*size <= text.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    *size = static_cast<DWORD>(text.size());
    return ERROR_SUCCESS;
}

std::function<void(const char*)>& WriteStepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void WriteStep(const char* step)
{
    if (WriteStepHook())
        WriteStepHook()(step);
}

// The rename made durable: without it a power cut may bring the old hive back.
bool SyncDirectory(const std::string& dir)
{
    TFileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.Get() >= 0 && ::fsync(folder.Get()) == 0;
}

// The whole image under a temporary name beside the file it replaces,
// synced, renamed over it and that folder synced: a reader or a kill sees
// the old file or the new one.
LONG SaveImage(const std::string& fileName, const std::string& bytes, TLinkAtName links)
{
    std::string target;
    std::string staged;
    HiveWriters::THiveWriterRecord record;
    try {
        staged = StageFileAtomically(fileName, bytes, links, &target,
                                     [&record](const std::string& temporary) { record.Make(temporary); });
    } catch (const Exception& e) {
        Fail(e.GetMessage());
        const std::string written = links == TLinkAtName::SaveTarget ? LinkedFileTarget(fileName) : fileName;
        return WriteFailure(std::filesystem::path(written).parent_path().string());
    }
    const std::string dir = std::filesystem::path(target).parent_path().string();
    WriteStep("staged");
    if (::rename(staged.c_str(), target.c_str()) != 0) {
        Fail("Cannot create file", target, errno);
        ::unlink(staged.c_str());
        return WriteFailure(dir);
    }
    WriteStep("renamed");
    if (!SyncDirectory(dir)) {
        Fail("Cannot sync folder", dir, errno);
        return ERROR_WRITE_FAULT;
    }
    WriteStep("synced");
    return ERROR_SUCCESS;
}

} // namespace

LONG THive::Refresh(bool& reloaded)
{
    reloaded = false;
    // Unreadable is unknown, never empty: the call fails, saying why, and
    // nothing is written over the file.
    TFileDescriptor file(::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            Fail("Cannot open file", FileName, errno);
            return ERROR_ACCESS_DENIED;
        }
        if (!Loaded || Present) {
            Root = std::make_unique<TRegKey>();
            Generation = 0;
            Present = false;
            Loaded = true;
            reloaded = true;
        }
        return ERROR_SUCCESS;
    }
    struct stat st;
    if (::fstat(file.Get(), &st) != 0) {
        Fail("Cannot open file", FileName, errno);
        return ERROR_ACCESS_DENIED;
    }
    if (!S_ISREG(st.st_mode)) {
        Fail("Cannot open file", FileName, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return ERROR_ACCESS_DENIED;
    }
    // The generation catches a rewrite that reused the inode within one clock tick.
    std::string bytes;
    if (!ReadAt(file.Get(), bytes, HiveHeaderSize) && errno != 0) {
        Fail("Cannot read file", FileName, errno);
        return ERROR_ACCESS_DENIED;
    }
    if (Loaded && Present && Stamp == StampOf(st) && HiveHeaderGeneration(bytes) == Generation)
        return ERROR_SUCCESS;
    Loaded = false;
    if (!ReadAt(file.Get(), bytes, static_cast<std::size_t>(st.st_size)) && errno != 0) {
        Fail("Cannot read file", FileName, errno);
        return ERROR_ACCESS_DENIED;
    }
    THiveImage image = ReadHive(bytes, FileName);
    Root = std::move(image.Root);
    Generation = image.Generation;
    Stamp = StampOf(st);
    Present = true;
    Loaded = true;
    reloaded = true;
    return ERROR_SUCCESS;
}

void THive::SweepOnce()
{
    if (Swept)
        return;
    Swept = true;
    const std::string target = Target();
    const std::string dir = std::filesystem::path(target).parent_path().string();
    const std::string hiveName = std::filesystem::path(target).filename().string();
    HiveWriters::RemoveAbandonedWrites(dir, hiveName);
}

LONG THive::Save(const TRegKey& root)
{
    const std::uint64_t generation = Generation + 1;
    if (const LONG r = SaveImage(FileName, WriteHive(root, generation), TLinkAtName::SaveTarget); r != ERROR_SUCCESS)
        return r;
    struct stat st;
    if (::stat(FileName.c_str(), &st) == 0)
        Stamp = StampOf(st);
    Generation = generation;
    Present = true;
    Loaded = true;
    return ERROR_SUCCESS;
}

template <class F> LONG THive::Modify(F&& fn)
{
    std::lock_guard guard(Lock);
    if (Unloaded)
        return ERROR_KEY_DELETED;
    SweepOnce();
    bool reloaded = false;
    if (const LONG r = Refresh(reloaded); r != ERROR_SUCCESS)
        return r;
    // A refused change is reported before the disk is touched.
    auto copy = Root->Clone();
    if (const LONG r = fn(*copy); r != ERROR_SUCCESS)
        return r;
    if (!EnsureDirectory(Directory())) {
        Fail("Cannot create folder", Directory(), errno);
        return ERROR_ACCESS_DENIED;
    }
    // Writers of the file take turns in the folder where it is replaced.
    const std::string dir = TargetDirectory();
    TDirectoryLock dirLock(dir);
    if (!dirLock.Held()) {
        Fail("Cannot lock folder", dir, errno);
        return ERROR_ACCESS_DENIED;
    }
    WriteStep("locked");
    if (const LONG r = Refresh(reloaded); r != ERROR_SUCCESS)
        return r;
    if (reloaded) {
        copy = Root->Clone();
        if (const LONG r = fn(*copy); r != ERROR_SUCCESS)
            return r;
    }
    if (const LONG r = Save(*copy); r != ERROR_SUCCESS)
        return r;
    Root = std::move(copy);
    return ERROR_SUCCESS;
}

// --- key handles ---

struct TRegKeyRef {
    std::shared_ptr<THive> Hive;
    std::vector<std::string> Path; // below the hive's root
    REGSAM Access = 0;
    HKEY Root = nullptr; // the predefined root this key lies below
};

namespace {

// Handles are numbers into this table, so a stale or foreign handle is
// answered with ERROR_INVALID_HANDLE instead of being followed.
class THandleTable {
public:
    HKEY Add(TRegKeyRef ref)
    {
        std::lock_guard guard(Lock);
        const std::uintptr_t id = Next++;
        Entries.emplace(id, std::move(ref));
        return reinterpret_cast<HKEY>(id);
    }
    bool Find(HKEY key, TRegKeyRef& ref)
    {
        std::lock_guard guard(Lock);
        const auto it = Entries.find(reinterpret_cast<std::uintptr_t>(key));
        if (it == Entries.end())
            return false;
        ref = it->second;
        return true;
    }
    bool Remove(HKEY key)
    {
        std::lock_guard guard(Lock);
        return Entries.erase(reinterpret_cast<std::uintptr_t>(key)) > 0;
    }

private:
    std::mutex Lock;
    std::map<std::uintptr_t, TRegKeyRef> Entries;
    std::uintptr_t Next = std::uintptr_t{1} << 32; // clear of the predefined roots
};

THandleTable& Handles()
{
    static THandleTable table;
    return table;
}

// The key sub names below base, following a hive loaded below a root.
TRegKeyRef Locate(const TRegKeyRef& base, const std::vector<std::string>& sub)
{
    TRegKeyRef ref = base;
    ref.Path.insert(ref.Path.end(), sub.begin(), sub.end());
    if (ref.Path.empty() || ref.Hive->Mounted)
        return ref;
    std::lock_guard guard(ref.Hive->Lock);
    const auto it = ref.Hive->Mounts.find(RegNameKey(ref.Path.front()));
    if (it == ref.Hive->Mounts.end())
        return ref;
    ref.Hive = it->second;
    ref.Path.erase(ref.Path.begin());
    return ref;
}

constexpr REGSAM WriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

LONG CheckMachineWrite(const TRegKeyRef& ref, REGSAM access)
{
    if (!ref.Hive->Machine || (access & WriteAccess) == 0)
        return ERROR_SUCCESS;
    return DirectoryWritable(ref.Hive->Directory()) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

bool IsLoadRoot(const TRegKeyRef& ref)
{
    return ref.Path.empty() && !ref.Hive->Mounted && (ref.Root == HKEY_LOCAL_MACHINE || ref.Root == HKEY_USERS);
}

struct TSubKeyEntry {
    std::string Name;
    std::string ClassName;
    std::uint64_t LastWriteTime = 0;
};

// Sub keys of a key in name order; at a root, the hives loaded below it too.
std::vector<TSubKeyEntry> SubKeyEntries(const THive& hive, const TRegKey& key, bool atRoot)
{
    std::map<std::string, TSubKeyEntry> byName;
    for (const TRegKey* sub : key.SubKeys())
        byName[RegNameKey(sub->Name)] = {sub->Name, sub->ClassName, sub->LastWriteTime};
    if (atRoot)
        for (const auto& [folded, mounted] : hive.Mounts)
            byName[folded] = {mounted->MountName, {}, 0};
    std::vector<TSubKeyEntry> list;
    for (auto& [folded, entry] : byName)
        list.push_back(std::move(entry));
    return list;
}


// The part of a located path that the handle stands for; what lies past
// it is the sub key asked for. A loaded hive's name is not part of the path
// below it, so the path may be shorter than handle and sub key together.
std::size_t FixedPartOf(const TRegKeyRef& ref, const std::vector<std::string>& sub)
{
    return ref.Path.size() > sub.size() ? ref.Path.size() - sub.size() : 0;
}

// The key at path below root, walking from its fixed part, which must still
// exist; a missing sub key is made where made is given (and told of it),
// else the walk ends with ERROR_FILE_NOT_FOUND.
TRegKey* WalkToKey(TRegKey& root, const std::vector<std::string>& path, std::size_t fixed,
                   const std::function<void(TRegKey&)>* made, LONG& status)
{
    const std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<long>(fixed));
    TRegKey* k = root.Find(prefix);
    status = k ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    for (std::size_t i = fixed; k && i < path.size(); ++i) {
        TRegKey* next = k->FindSubKey(path[i]);
        if (!next && !made) {
            status = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        if (!next) {
            k->Touch();
            next = &k->AddSubKey(path[i]);
            (*made)(*next);
        }
        k = next;
    }
    return k;
}

} // namespace

// --- the store ---

std::string RegistryDirectory()
{
    std::string dir = EnvironmentValue("KORVEX_REGISTRY_DIR");
    if (!dir.empty())
        return dir;
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::string home = EnvironmentValue("HOME");
        config = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return config + "/korvex/registry";
}

std::string MachineRegistryDirectory()
{
    const std::string dir = EnvironmentValue("KORVEX_REGISTRY_DIR_HKLM");
    return dir.empty() ? RegistryDirectory() : dir;
}

TRegistryStore::TRegistryStore() = default;

TRegistryStore::TRegistryStore(std::string directory, std::string machineDirectory)
    : Directory(std::move(directory)), MachineDirectory(std::move(machineDirectory)), FollowEnvironment(false)
{
    if (MachineDirectory.empty())
        MachineDirectory = Directory;
}

TRegistryStore::~TRegistryStore() = default;

std::string TRegistryStore::RootDirectory(HKEY root) const
{
    const bool machine = root == HKEY_LOCAL_MACHINE;
    if (FollowEnvironment)
        return machine ? MachineRegistryDirectory() : RegistryDirectory();
    return machine ? MachineDirectory : Directory;
}

std::string TRegistryStore::HiveFileName(HKEY root) const
{
    if (!IsPredefined(root))
        return {};
    return RootDirectory(root) + "/" + RootName(root) + ".hive";
}

std::shared_ptr<THive> TRegistryStore::RootHive(HKEY root)
{
    const std::string fileName = HiveFileName(root);
    std::lock_guard guard(Lock);
    auto& slot = Hives[fileName];
    if (!slot)
        slot = std::make_shared<THive>(fileName, root == HKEY_LOCAL_MACHINE);
    return slot;
}

bool TRegistryStore::ResolveHandle(HKEY key, TRegKeyRef& ref)
{
    // Every call starts here: a failure text is this call's own.
    FailureText().clear();
    if (IsPredefined(key)) {
        ref = {RootHive(key), {}, KEY_ALL_ACCESS, key};
        return true;
    }
    return Handles().Find(key, ref);
}

LONG TRegistryStore::ResolveWithAccess(HKEY key, REGSAM access, TRegKeyRef& ref)
{
    if (!ResolveHandle(key, ref))
        return ERROR_INVALID_HANDLE;
    return (ref.Access & access) == 0 ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LONG TRegistryStore::RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    TRegKeyRef base;
    if (!ResolveHandle(key, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> sub;
    if (!SplitKeyPath(subKey, sub))
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef ref = Locate(base, sub);
    ref.Access = access;
    const LONG r = ref.Hive->Read(
        [&](TRegKey& root) { return root.Find(ref.Path) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
    if (r != ERROR_SUCCESS)
        return r;
    if (const LONG denied = CheckMachineWrite(ref, access); denied != ERROR_SUCCESS)
        return denied;
    *result = Handles().Add(std::move(ref));
    return ERROR_SUCCESS;
}

LONG TRegistryStore::RegCreateKeyEx(HKEY key, const char* subKey, DWORD, const char* className, DWORD options,
                                    REGSAM access, const SECURITY_ATTRIBUTES*, HKEY* result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (options != REG_OPTION_NON_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef base;
    if (!ResolveHandle(key, base))
        return ERROR_INVALID_HANDLE;
    if ((base.Access & KEY_CREATE_SUB_KEY) == 0)
        return ERROR_ACCESS_DENIED;
    std::vector<std::string> sub;
    if (!SplitKeyPath(subKey, sub))
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef ref = Locate(base, sub);
    ref.Access = access;
    if (const LONG denied = CheckMachineWrite(ref, access | KEY_CREATE_SUB_KEY); denied != ERROR_SUCCESS)
        return denied;
    bool exists = false;
    LONG r = ref.Hive->Read([&](TRegKey& root) {
        exists = root.Find(ref.Path) != nullptr;
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS)
        return r;
    if (!exists) {
        const std::function<void(TRegKey&)> made = [&](TRegKey& key) {
            key.ClassName = ValueNameOf(className);
            key.Touch();
        };
        r = ref.Hive->Modify([&](TRegKey& root) {
            LONG status = ERROR_SUCCESS;
            WalkToKey(root, ref.Path, FixedPartOf(ref, sub), &made, status);
            return status;
        });
        if (r != ERROR_SUCCESS)
            return r;
    }
    if (disposition)
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = Handles().Add(std::move(ref));
    return ERROR_SUCCESS;
}

LONG TRegistryStore::RegCloseKey(HKEY key)
{
    if (IsPredefined(key))
        return ERROR_SUCCESS;
    return Handles().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG TRegistryStore::RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data,
                                     DWORD* dataSize)
{
    TRegKeyRef ref;
    if (const LONG r = ResolveWithAccess(key, KEY_QUERY_VALUE, ref); r != ERROR_SUCCESS)
        return r;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    return ref.Hive->Read([&](TRegKey& root) {
        TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        const TRegValue* v = k->FindValue(ValueNameOf(valueName));
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = v->Type;
        if (!dataSize)
            return ERROR_SUCCESS;
        const auto needed = static_cast<DWORD>(v->Data.size());
        if (data && *dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        if (data && needed > 0)
            std::memcpy(data, v->Data.data(), needed);
        *dataSize = needed;
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data,
                                   DWORD dataSize)
{
    TRegKeyRef ref;
    if (const LONG r = ResolveWithAccess(key, KEY_SET_VALUE, ref); r != ERROR_SUCCESS)
        return r;
    if (!data && dataSize > 0)
        return ERROR_INVALID_PARAMETER;
    const std::vector<BYTE> bytes(data, data + (data ? dataSize : 0));
    return ref.Hive->Modify([&](TRegKey& root) {
        TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        k->SetValue(ValueNameOf(valueName), type, bytes);
        k->Touch();
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegDeleteValue(HKEY key, const char* valueName)
{
    TRegKeyRef ref;
    if (const LONG r = ResolveWithAccess(key, KEY_SET_VALUE, ref); r != ERROR_SUCCESS)
        return r;
    return ref.Hive->Modify([&](TRegKey& root) {
        TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        if (!k->DeleteValue(ValueNameOf(valueName)))
            return ERROR_FILE_NOT_FOUND;
        k->Touch();
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegUpdateValues(HKEY key, const char* subKey, const TRegValuesChange& change)
{
    constexpr LONG NothingToWrite = -1;
    TRegKeyRef base;
    if (const LONG r = ResolveWithAccess(key, KEY_SET_VALUE, base); r != ERROR_SUCCESS)
        return r;
    std::vector<std::string> sub;
    if (!SplitKeyPath(subKey, sub) || !change)
        return ERROR_INVALID_PARAMETER;
    const TRegKeyRef ref = Locate(base, sub);
    const bool mayCreate = (base.Access & KEY_CREATE_SUB_KEY) != 0;
    if (const LONG denied = CheckMachineWrite(ref, KEY_SET_VALUE); denied != ERROR_SUCCESS)
        return denied;
    const std::function<void(TRegKey&)> made = [](TRegKey&) {};
    const LONG r = ref.Hive->Modify([&](TRegKey& root) {
        LONG status = ERROR_SUCCESS;
        TRegKey* k = WalkToKey(root, ref.Path, FixedPartOf(ref, sub), mayCreate ? &made : nullptr, status);
        if (!k)
            return status;
        std::vector<TRegValue> values = k->Values();
        if (!change(values))
            return NothingToWrite;
        while (!k->Values().empty()) {
            const std::string name = k->Values().front().Name;
            k->DeleteValue(name);
        }
        for (TRegValue& value : values)
            k->SetValue(value.Name, value.Type, std::move(value.Data));
        k->Touch();
        return ERROR_SUCCESS;
    });
    return r == NothingToWrite ? ERROR_SUCCESS : r;
}

LONG TRegistryStore::RegDeleteKey(HKEY key, const char* subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef base;
    if (!ResolveHandle(key, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> sub;
    if (!SplitKeyPath(subKey, sub))
        return ERROR_INVALID_PARAMETER;
    const TRegKeyRef ref = Locate(base, sub);
    if (ref.Path.empty()) // a root, or a hive loaded below one
        return ERROR_ACCESS_DENIED;
    return ref.Hive->Modify([&](TRegKey& root) {
        const std::vector<std::string> parentPath(ref.Path.begin(), ref.Path.end() - 1);
        TRegKey* parent = root.Find(parentPath);
        TRegKey* victim = parent ? parent->FindSubKey(ref.Path.back()) : nullptr;
        if (!victim)
            return ERROR_FILE_NOT_FOUND;
        if (victim->SubKeyCount() > 0)
            return ERROR_ACCESS_DENIED;
        parent->DeleteSubKey(ref.Path.back());
        parent->Touch();
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* className,
                                  DWORD* classSize, FILETIME* lastWriteTime)
{
    TRegKeyRef ref;
    if (const LONG r = ResolveWithAccess(key, KEY_ENUMERATE_SUB_KEYS, ref); r != ERROR_SUCCESS)
        return r;
    if (!name || !nameSize || (className && !classSize))
        return ERROR_INVALID_PARAMETER;
    const THive& hive = *ref.Hive;
    return ref.Hive->Read([&](TRegKey& root) {
        const TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        const auto entries = SubKeyEntries(hive, *k, ref.Path.empty());
        if (index >= entries.size())
            return ERROR_NO_MORE_ITEMS;
        const TSubKeyEntry& entry = entries[index];
        if (const LONG r = CopyName(entry.Name, name, nameSize); r != ERROR_SUCCESS)
            return r;
        if (className)
            if (const LONG r = CopyName(entry.ClassName, className, classSize); r != ERROR_SUCCESS)
                return r;
        if (lastWriteTime)
            *lastWriteTime = ToFileTime(entry.LastWriteTime);
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type,
                                  BYTE* data, DWORD* dataSize)
{
    TRegKeyRef ref;
    if (const LONG r = ResolveWithAccess(key, KEY_QUERY_VALUE, ref); r != ERROR_SUCCESS)
        return r;
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return ref.Hive->Read([&](TRegKey& root) {
        const TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        if (index >= k->Values().size())
            return ERROR_NO_MORE_ITEMS;
        const TRegValue& v = k->Values()[index];
        if (const LONG r = CopyName(v.Name, name, nameSize); r != ERROR_SUCCESS)
            return r;
        if (type)
            *type = v.Type;
        if (!dataSize)
            return ERROR_SUCCESS;
        const auto needed = static_cast<DWORD>(v.Data.size());
        if (data && *dataSize < needed) {
            *dataSize = needed;
            return ERROR_MORE_DATA;
        }
        if (data && needed > 0)
            std::memcpy(data, v.Data.data(), needed);
        *dataSize = needed;
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegQueryInfoKey(HKEY key, char* className, DWORD* classSize, DWORD*, DWORD* subKeys,
                                     DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values,
                                     DWORD* maxValueNameLen, DWORD* maxValueLen, DWORD* securityDescriptorSize,
                                     FILETIME* lastWriteTime)
{
    TRegKeyRef ref;
    if (const LONG r = ResolveWithAccess(key, KEY_QUERY_VALUE, ref); r != ERROR_SUCCESS)
        return r;
    if (className && !classSize)
        return ERROR_INVALID_PARAMETER;
    const THive& hive = *ref.Hive;
    return ref.Hive->Read([&](TRegKey& root) {
        const TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        const auto entries = SubKeyEntries(hive, *k, ref.Path.empty());
        std::size_t longestName = 0, longestClass = 0, longestValueName = 0, longestData = 0;
        for (const auto& e : entries) {
            longestName = std::max(longestName, e.Name.size());
            longestClass = std::max(longestClass, e.ClassName.size());
        }
        for (const auto& v : k->Values()) {
            longestValueName = std::max(longestValueName, v.Name.size());
            longestData = std::max(longestData, v.Data.size());
        }
        if (className) {
            if (*classSize <= k->ClassName.size()) {
                *classSize = static_cast<DWORD>(k->ClassName.size());
                return ERROR_MORE_DATA;
            }
            CopyName(k->ClassName, className, classSize);
        } else if (classSize) {
            *classSize = static_cast<DWORD>(k->ClassName.size());
        }
        if (subKeys)
            *subKeys = static_cast<DWORD>(entries.size());
        if (maxSubKeyLen)
            *maxSubKeyLen = static_cast<DWORD>(longestName);
        if (maxClassLen)
            *maxClassLen = static_cast<DWORD>(longestClass);
        if (values)
            *values = static_cast<DWORD>(k->Values().size());
        if (maxValueNameLen)
            *maxValueNameLen = static_cast<DWORD>(longestValueName);
        if (maxValueLen)
            *maxValueLen = static_cast<DWORD>(longestData);
        if (securityDescriptorSize)
            *securityDescriptorSize = 0;
        if (lastWriteTime)
            *lastWriteTime = ToFileTime(k->LastWriteTime);
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegFlushKey(HKEY key)
{
    // Every change is on disk when its call returns.
    TRegKeyRef ref;
    return ResolveHandle(key, ref) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG TRegistryStore::RegSaveKey(HKEY key, const char* fileName, const SECURITY_ATTRIBUTES*)
{
    if (!fileName || !*fileName)
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef ref;
    if (!ResolveHandle(key, ref))
        return ERROR_INVALID_HANDLE;
    const std::string path = NativeFileName(fileName);
    if (FileExists(path))
        return ERROR_ALREADY_EXISTS;
    std::string image;
    const LONG r = ref.Hive->Read([&](TRegKey& root) {
        const TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        image = WriteHive(*k, 1);
        return ERROR_SUCCESS;
    });
    return r != ERROR_SUCCESS ? r : SaveImage(path, image, TLinkAtName::Replace);
}

LONG TRegistryStore::RegRestoreKey(HKEY key, const char* fileName, DWORD flags)
{
    if (!fileName || !*fileName)
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef ref;
    if (!ResolveHandle(key, ref))
        return ERROR_INVALID_HANDLE;
    // A memory-only hive has no place in a store of files.
    if (flags & REG_WHOLE_HIVE_VOLATILE)
        return IsLoadRoot(ref) ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_PARAMETER;
    THiveImage image;
    if (const LONG r = ReadHiveFile(NativeFileName(fileName), image); r != ERROR_SUCCESS)
        return r;
    return ref.Hive->Modify([&](TRegKey& root) {
        TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_KEY_DELETED;
        k->ReplaceContents(*image.Root);
        k->Touch();
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegLoadKey(HKEY key, const char* subKey, const char* fileName)
{
    if (!fileName || !*fileName)
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef base;
    if (!ResolveHandle(key, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> sub;
    if (!IsLoadRoot(base) || !SplitKeyPath(subKey, sub) || sub.size() != 1)
        return ERROR_INVALID_PARAMETER;
    std::error_code ec;
    const std::string path = std::filesystem::absolute(NativeFileName(fileName), ec).string();
    THiveImage image; // checks the file before it is used
    if (const LONG r = ReadHiveFile(path, image); r != ERROR_SUCCESS)
        return r;
    auto mounted = std::make_shared<THive>(path, base.Root == HKEY_LOCAL_MACHINE, sub.front());
    THive& hive = *base.Hive;
    return base.Hive->Read([&](TRegKey& root) {
        const std::string folded = RegNameKey(sub.front());
        if (root.FindSubKey(sub.front()) || hive.Mounts.count(folded))
            return ERROR_ALREADY_EXISTS;
        hive.Mounts.emplace(folded, std::move(mounted));
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegUnLoadKey(HKEY key, const char* subKey)
{
    TRegKeyRef base;
    if (!ResolveHandle(key, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> sub;
    if (!IsLoadRoot(base) || !SplitKeyPath(subKey, sub) || sub.size() != 1)
        return ERROR_INVALID_PARAMETER;
    THive& hive = *base.Hive;
    return base.Hive->Read([&](TRegKey& root) {
        const auto it = hive.Mounts.find(RegNameKey(sub.front()));
        if (it == hive.Mounts.end())
            return root.FindSubKey(sub.front()) ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
        {
            std::lock_guard guard(it->second->Lock);
            it->second->Unloaded = true;
        }
        hive.Mounts.erase(it);
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegReplaceKey(HKEY key, const char* subKey, const char* newFile, const char* oldFile)
{
    if (!newFile || !*newFile || !oldFile || !*oldFile)
        return ERROR_INVALID_PARAMETER;
    TRegKeyRef base;
    if (!ResolveHandle(key, base))
        return ERROR_INVALID_HANDLE;
    std::vector<std::string> sub;
    if (!SplitKeyPath(subKey, sub))
        return ERROR_INVALID_PARAMETER;
    const TRegKeyRef ref = Locate(base, sub);
    const std::string oldPath = NativeFileName(oldFile);
    if (FileExists(oldPath))
        return ERROR_ALREADY_EXISTS;
    THiveImage image;
    if (const LONG r = ReadHiveFile(NativeFileName(newFile), image); r != ERROR_SUCCESS)
        return r;
    std::string previous;
    LONG r = ref.Hive->Read([&](TRegKey& root) {
        const TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        previous = WriteHive(*k, 1);
        return ERROR_SUCCESS;
    });
    if (r == ERROR_SUCCESS)
        r = SaveImage(oldPath, previous, TLinkAtName::Replace);
    if (r != ERROR_SUCCESS)
        return r;
    return ref.Hive->Modify([&](TRegKey& root) {
        TRegKey* k = root.Find(ref.Path);
        if (!k)
            return ERROR_FILE_NOT_FOUND;
        k->ReplaceContents(*image.Root);
        k->Touch();
        return ERROR_SUCCESS;
    });
}

LONG TRegistryStore::RegConnectRegistry(const char* machineName, HKEY key, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (machineName && *machineName)
        return ERROR_CALL_NOT_IMPLEMENTED;
    if (!IsPredefined(key))
        return ERROR_INVALID_HANDLE;
    *result = Handles().Add({RootHive(key), {}, KEY_ALL_ACCESS, key});
    return ERROR_SUCCESS;
}

LONG TRegistryStore::RegGetKeySecurity(HKEY key, SECURITY_INFORMATION, void*, DWORD*)
{
    TRegKeyRef ref;
    return ResolveHandle(key, ref) ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_HANDLE;
}

LONG TRegistryStore::RegSetKeySecurity(HKEY key, SECURITY_INFORMATION, void*)
{
    TRegKeyRef ref;
    return ResolveHandle(key, ref) ? ERROR_CALL_NOT_IMPLEMENTED : ERROR_INVALID_HANDLE;
}

// --- the process's store ---

TRegistryStore& DefaultRegistryStore()
{
    static TRegistryStore store;
    return store;
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result)
{
    return DefaultRegistryStore().RegOpenKeyEx(key, subKey, options, access, result);
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, const char* className, DWORD options,
                    REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result, DWORD* disposition)
{
    return DefaultRegistryStore().RegCreateKeyEx(key, subKey, reserved, className, options, access, security, result,
                                                 disposition);
}

LONG RegCloseKey(HKEY key) { return DefaultRegistryStore().RegCloseKey(key); }

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize)
{
    return DefaultRegistryStore().RegQueryValueEx(key, valueName, reserved, type, data, dataSize);
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    return DefaultRegistryStore().RegSetValueEx(key, valueName, reserved, type, data, dataSize);
}

LONG RegDeleteValue(HKEY key, const char* valueName) { return DefaultRegistryStore().RegDeleteValue(key, valueName); }

LONG RegDeleteKey(HKEY key, const char* subKey) { return DefaultRegistryStore().RegDeleteKey(key, subKey); }

LONG RegUpdateValues(HKEY key, const char* subKey, const TRegValuesChange& change)
{
    return DefaultRegistryStore().RegUpdateValues(key, subKey, change);
}

void SetHiveWriteStepHook(std::function<void(const char* step)> hook)
{
    WriteStepHook() = std::move(hook);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, char* className,
                  DWORD* classSize, FILETIME* lastWriteTime)
{
    return DefaultRegistryStore().RegEnumKeyEx(key, index, name, nameSize, reserved, className, classSize,
                                               lastWriteTime);
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* dataSize)
{
    return DefaultRegistryStore().RegEnumValue(key, index, name, nameSize, reserved, type, data, dataSize);
}

LONG RegQueryInfoKey(HKEY key, char* className, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                     DWORD* maxSubKeyLen, DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                     DWORD* maxValueLen, DWORD* securityDescriptorSize, FILETIME* lastWriteTime)
{
    return DefaultRegistryStore().RegQueryInfoKey(key, className, classSize, reserved, subKeys, maxSubKeyLen,
                                                  maxClassLen, values, maxValueNameLen, maxValueLen,
                                                  securityDescriptorSize, lastWriteTime);
}

LONG RegFlushKey(HKEY key) { return DefaultRegistryStore().RegFlushKey(key); }

LONG RegSaveKey(HKEY key, const char* fileName, const SECURITY_ATTRIBUTES* security)
{
    return DefaultRegistryStore().RegSaveKey(key, fileName, security);
}

LONG RegRestoreKey(HKEY key, const char* fileName, DWORD flags)
{
    return DefaultRegistryStore().RegRestoreKey(key, fileName, flags);
}

LONG RegLoadKey(HKEY key, const char* subKey, const char* fileName)
{
    return DefaultRegistryStore().RegLoadKey(key, subKey, fileName);
}

LONG RegUnLoadKey(HKEY key, const char* subKey) { return DefaultRegistryStore().RegUnLoadKey(key, subKey); }

LONG RegReplaceKey(HKEY key, const char* subKey, const char* newFile, const char* oldFile)
{
    return DefaultRegistryStore().RegReplaceKey(key, subKey, newFile, oldFile);
}

LONG RegConnectRegistry(const char* machineName, HKEY key, HKEY* result)
{
    return DefaultRegistryStore().RegConnectRegistry(machineName, key, result);
}

LONG RegGetKeySecurity(HKEY key, SECURITY_INFORMATION information, void* descriptor, DWORD* size)
{
    return DefaultRegistryStore().RegGetKeySecurity(key, information, descriptor, size);
}

LONG RegSetKeySecurity(HKEY key, SECURITY_INFORMATION information, void* descriptor)
{
    return DefaultRegistryStore().RegSetKeySecurity(key, information, descriptor);
}

std::string RegistryFailureText()
{
    return FailureText();
}

THiveWriteProbe ProbeHiveDirectory(const std::string& directory)
{
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (!std::filesystem::is_directory(directory, ec))
        return {THiveWriteStep::MakeDirectory, ec ? ec.message() : std::string("a file of that name is in the way")};
    std::string probe;
    const int fd = MakeProbeFile(directory, probe);
    if (fd < 0)
        return Refused(THiveWriteStep::MakeFile, errno);
    const char byte = 0;
    const bool written = ::write(fd, &byte, 1) == 1 && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written)
        return Refused(THiveWriteStep::WriteFile, writeError);
    const TFileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0)
        return Refused(THiveWriteStep::OpenDirectory, errno);
    // Held by another writer is a lock that works.
    if (::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0 && errno != EWOULDBLOCK)
        return {THiveWriteStep::LockDirectory, std::strerror(errno)};
    return {};
}
