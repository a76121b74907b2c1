#include "foundation/stutils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/filedescriptor.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/tempfile.h"
#include "platform/win/fixedpath.h"

namespace {

std::string CurrentDirectory()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The directory a drive letter stands for; empty for no drive.
std::string DriveRoot(char drive)
{
    if (drive == ' ')
        return CurrentDirectory();
    if (drive == 'c' || drive == 'C')
        return DriveDirectory('c');
    return {};
}

bool StatVfs(char drive, struct statvfs& vfs)
{
    const std::string root = DriveRoot(drive);
    return !root.empty() && ::statvfs(root.c_str(), &vfs) == 0;
}

struct TMountEntry {
    std::string Device;
    std::string Dir;
    std::string Type;
};

// The mount that holds path: the longest mount directory that prefixes it.
bool FindMount(const std::string& path, TMountEntry& found)
{
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    size_t best = 0;
    bool any = false;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        TMountEntry e;
        if (!(fields >> e.Device >> e.Dir >> e.Type))
            continue;
        const bool prefix = path == e.Dir || e.Dir == "/" ||
                            (path.compare(0, e.Dir.size(), e.Dir) == 0 && path.size() > e.Dir.size() &&
                             path[e.Dir.size()] == '/');
        if (prefix && (!any || e.Dir.size() >= best)) {
            best = e.Dir.size();
            found = e;
            any = true;
        }
    }
    return any;
}

bool IsRemovableDevice(const std::string& device)
{
    if (device.rfind("/dev/", 0) != 0)
        return false;
    std::string name = device.substr(5);
    // A partition's disk: sdb1 -> sdb.
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())) && name.rfind("sd", 0) == 0)
        name.pop_back();
    std::ifstream flag("/sys/block/" + name + "/removable");
    int removable = 0;
    return (flag >> removable) && removable == 1;
}

DiskClass RemovableClass(char drive)
{
    std::uint64_t freeClusters = 0, totalClusters = 0;
    std::uint32_t bytesPerSector = 0, sectorsPerCluster = 0;
    if (!GetDiskInfo(drive, freeClusters, totalClusters, bytesPerSector, sectorsPerCluster))
        return InvalidDrive;
    switch (totalClusters) {
    case 354: return Floppy360;
    case 713:
    case 1422: return Floppy720;
    case 2371: return Floppy12;
    case 2847: return Floppy144;
    default: return OtherFloppy;
    }
}

// -1 when there is no such file (a directory counts as none), else the bit.
int FileAttributeBit(const std::string& name, int bit)
{
    const int attr = FileGetAttr(name);
    if (attr < 0 || (attr & faDirectory) != 0)
        return -1;
    return (attr & bit) != 0 ? 1 : 0;
}

std::string AddSlash(const std::string& dir) { return !dir.empty() && dir.back() == '/' ? dir : dir + "/"; }

void AddToList(TStrings* list, const std::string& line)
{
    try {
        list->Add(line);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("String list is full");
    }
}

void Walk(const std::string& dir, TStrings* list, bool subDirs, const TIncludeItemFunc& include, bool dirsOnly)
{
    TSearchRec sr;
    const int attr = dirsOnly ? faDirectory : faAnyFile;
    for (int found = FindFirst(dir + "/*.*", attr, sr); found == 0; found = FindNext(sr)) {
        const bool isDots = sr.Name == "." || sr.Name == "..";
        if (dirsOnly && (isDots || (sr.Attr & faDirectory) == 0))
            continue;
        if (!include || include(sr, true))
            AddToList(list, AddSlash(dir) + sr.Name);
    }
    FindClose(sr);
    if (!subDirs)
        return;
    for (int found = FindFirst(dir + "/*.*", faDirectory, sr); found == 0; found = FindNext(sr)) {
        // Linked directories are not entered: a link may lead back up the tree.
        const bool descend = (sr.Attr & faDirectory) != 0 && (sr.Attr & faSymLink) == 0 && sr.Name != "." &&
                             sr.Name != "..";
        if (descend && (!include || include(sr, false)))
            Walk(AddSlash(dir) + sr.Name, list, subDirs, include, dirsOnly);
    }
    FindClose(sr);
}

void Enumerate(const std::string& startDir, TStrings* fl, bool subDirs, const TIncludeItemFunc& includeItem,
               bool dirsOnly)
{
    if (!IsDirectory(startDir))
        throw Exception("Invalid starting directory");
    char resolved[PATH_MAX];
    const std::string start =
        ::realpath(ForwardSlashes(startDir).c_str(), resolved) ? resolved : ForwardSlashes(startDir);
    Walk(start == "/" ? std::string() : start, fl, subDirs, includeItem, dirsOnly);
}

} // namespace

// ---------------------------------------------------------------- bits

std::int16_t MakeInteger16(std::uint8_t h, std::uint8_t l) { return static_cast<std::int16_t>((h << 8) | l); }
std::uint16_t MakeWord(std::uint8_t h, std::uint8_t l) { return static_cast<std::uint16_t>((h << 8) | l); }
std::uint8_t SwapNibble(std::uint8_t b) { return static_cast<std::uint8_t>((b << 4) | (b >> 4)); }
std::uint32_t SwapWord(std::uint32_t l) { return (l << 16) | (l >> 16); }
void SetFlag(std::uint16_t& flags, std::uint16_t flagMask) { flags |= flagMask; }
void ClearFlag(std::uint16_t& flags, std::uint16_t flagMask) { flags &= static_cast<std::uint16_t>(~flagMask); }
bool FlagIsSet(std::uint16_t flags, std::uint16_t flagMask) { return (flags & flagMask) != 0; }
void SetByteFlag(std::uint8_t& flags, std::uint8_t flagMask) { flags |= flagMask; }
void ClearByteFlag(std::uint8_t& flags, std::uint8_t flagMask) { flags &= static_cast<std::uint8_t>(~flagMask); }
bool ByteFlagIsSet(std::uint8_t flags, std::uint8_t flagMask) { return (flags & flagMask) != 0; }
void SetLongFlag(std::int32_t& flags, std::int32_t flagMask) { flags |= flagMask; }
void ClearLongFlag(std::int32_t& flags, std::int32_t flagMask) { flags &= ~flagMask; }
bool LongFlagIsSet(std::int32_t flags, std::int32_t flagMask) { return (flags & flagMask) == flagMask; }
void ExchangeBytes(std::uint8_t& i, std::uint8_t& j) { std::swap(i, j); }
void ExchangeWords(std::uint16_t& i, std::uint16_t& j) { std::swap(i, j); }
void ExchangeLongInts(std::int32_t& i, std::int32_t& j) { std::swap(i, j); }

void ExchangeStructs(void* i, void* j, std::uint32_t size)
{
    auto* a = static_cast<unsigned char*>(i);
    auto* b = static_cast<unsigned char*>(j);
    std::swap_ranges(a, a + size, b);
}

void FillWord(void* dest, std::uint32_t count, std::uint16_t filler)
{
    for (std::uint32_t k = 0; k < count; ++k)
        std::memcpy(static_cast<unsigned char*>(dest) + 2 * static_cast<size_t>(k), &filler, 2);
}

void FillStruct(void* dest, std::uint32_t count, const void* filler, std::uint32_t fillerSize)
{
    for (std::uint32_t k = 0; k < count; ++k)
        std::memcpy(static_cast<unsigned char*>(dest) + static_cast<size_t>(k) * fillerSize, filler, fillerSize);
}

void* AddWordToPtr(void* p, std::uint16_t w) { return static_cast<unsigned char*>(p) + w; }
std::uint16_t MinWord(std::uint16_t a, std::uint16_t b) { return a < b ? a : b; }
std::uint16_t Maxword(std::uint16_t a, std::uint16_t b) { return a > b ? a : b; }
std::int32_t MinLong(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
std::int32_t MaxLong(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
long double MinFloat(long double f1, long double f2) { return f1 < f2 ? f1 : f2; }
long double MaxFloat(long double f1, long double f2) { return f1 >= f2 ? f1 : f2; }

template <typename T>
static T Median(T a, T b, T c)
{
    return std::min(std::min(std::max(a, b), std::max(b, c)), std::max(a, c));
}

std::uint16_t MidWord(std::uint16_t w1, std::uint16_t w2, std::uint16_t w3) { return Median(w1, w2, w3); }
std::int32_t MidLong(std::int32_t l1, std::int32_t l2, std::int32_t l3) { return Median(l1, l2, l3); }
long double MidFloat(long double f1, long double f2, long double f3) { return Median(f1, f2, f3); }
std::int32_t SignL(std::int32_t l) { return l < 0 ? -1 : (l > 0 ? 1 : 0); }
std::int32_t SignF(long double f) { return f < 0 ? -1 : (f > 0 ? 1 : 0); }

// ---------------------------------------------------------------- drives

bool GetDiskInfo(char driveLetter, std::uint64_t& clustersAvailable, std::uint64_t& totalClusters,
                 std::uint32_t& bytesPerSector, std::uint32_t& sectorsPerCluster)
{
    struct statvfs vfs {};
    if (!StatVfs(driveLetter, vfs))
        return false;
    const unsigned long cluster = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    bytesPerSector = static_cast<std::uint32_t>(std::min<unsigned long>(cluster, 512));
    sectorsPerCluster = static_cast<std::uint32_t>(std::max<unsigned long>(cluster / bytesPerSector, 1));
    clustersAvailable = vfs.f_bavail;
    totalClusters = vfs.f_blocks;
    return true;
}

bool GetDiskSpace(char driveLetter, double& userSpaceAvail, double& totalSpaceAvail, double& diskSize)
{
    struct statvfs vfs {};
    if (!StatVfs(driveLetter, vfs))
        return false;
    const double unit = static_cast<double>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
    userSpaceAvail = static_cast<double>(vfs.f_bavail) * unit;
    totalSpaceAvail = static_cast<double>(vfs.f_bfree) * unit;
    diskSize = static_cast<double>(vfs.f_blocks) * unit;
    return true;
}

DiskClass GetDiskClass(char drive)
{
    const std::string root = DriveRoot(static_cast<char>(std::toupper(static_cast<unsigned char>(drive))));
    char resolved[PATH_MAX];
    if (root.empty() || !::realpath(root.c_str(), resolved))
        return InvalidDrive;
    TMountEntry mount;
    if (!FindMount(resolved, mount))
        return UnknownDisk;
    const std::string& t = mount.Type;
    if (t == "nfs" || t == "nfs4" || t == "cifs" || t == "smb3" || t == "smbfs" || t == "9p" || t == "afs" ||
        t == "ceph" || t == "fuse.sshfs" || t == "glusterfs")
        return RemoteDrive;
    if (t == "tmpfs" || t == "ramfs")
        return RamDisk;
    if (t == "iso9660" || t == "udf")
        return CDRomDisk;
    if (IsRemovableDevice(mount.Device))
        return RemovableClass(drive);
    return HardDisk;
}

bool FlushOsBuffers(int handle) { return ::fsync(handle) == 0; }

int FileHandlesLeft(int maxNeeded)
{
    const int wanted = std::min(1024, maxNeeded);
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/STXXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    TFileDescriptor probe(::mkstemp(name.data()));
    if (!probe.Valid())
        return 0;
    std::vector<int> opened;
    for (int k = 0; k < wanted; ++k) {
        const int fd = ::open(name.data(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        opened.push_back(fd);
    }
    for (const int fd : opened)
        ::close(fd);
    ::unlink(name.data());
    return static_cast<int>(opened.size());
}

int ReadVolumeLabel(std::string&, char) { return ENODEV; }
int WriteVolumeLabel(const std::string&, char) { return ENODEV; }
int DeleteVolumeLabel(char) { return ENODEV; }
int GetMediaID(char, MediaIDType&) { return ENODEV; }
int SetMediaID(char, MediaIDType&) { return ENODEV; }

bool ValidDrive(char drive)
{
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    return letter >= 'A' && letter <= 'Z' && IsDirectory(DriveRoot(letter));
}

// ---------------------------------------------------------------- files

bool IsDirectory(const std::string& dirName)
{
    if (dirName.empty())
        return false;
    const std::string name = ForwardSlashes(dirName);
    const bool driveRoot = name.size() <= 3 && name.size() >= 2 && name[1] == ':';
    if (name.back() == '/' && name != "/" && !driveRoot)
        return false;
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int IsDirectoryEmpty(const std::string& s)
{
    if (!IsDirectory(s))
        return -1;
    TSearchRec sr;
    for (int found = FindFirst(ForwardSlashes(s) + "/*.*", faAnyFile, sr); found == 0; found = FindNext(sr))
        if (sr.Name != "." && sr.Name != "..") {
            FindClose(sr);
            return 0;
        }
    FindClose(sr);
    return 1;
}

int IsFileHidden(const std::string& s) { return FileAttributeBit(s, faHidden); }
int IsFileSystem(const std::string& s) { return FileAttributeBit(s, faSysFile); }
int IsFileReadOnly(const std::string& s) { return FileAttributeBit(s, faReadOnly); }
int IsFileArchive(const std::string& s) { return FileAttributeBit(s, faArchive); }

bool SameFile(const std::string& filePath1, const std::string& filePath2, int& errorCode)
{
    errorCode = 0;
    struct stat st1 {};
    struct stat st2 {};
    if (::stat(ForwardSlashes(filePath1).c_str(), &st1) != 0) {
        errorCode = 1;
        return false;
    }
    const std::string path2 = ForwardSlashes(filePath2);
    if (::stat(path2.c_str(), &st2) != 0) {
        const size_t slash = path2.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path2.substr(0, slash));
        if (!IsDirectory(dir))
            errorCode = 2;
        return false;
    }
    return st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino;
}

int CopyFile(const std::string& srcPath, const std::string& destPath)
{
    const std::string src = ForwardSlashes(srcPath);
    const std::string dest = ForwardSlashes(destPath);
    TFileDescriptor in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!in.Valid() || ::fstat(in.Get(), &st) != 0 || S_ISDIR(st.st_mode))
        return 1;
    // Copying a file onto itself would truncate it before reading.
    struct stat existing {};
    if (::stat(dest.c_str(), &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
        return 2;
    // A new file renamed into place: a link at the name is replaced, never
    // written through.
    TTemporaryFile out(dest, st.st_mode & 07777);
    if (!out.Valid())
        return 2;
    int result = 0;
    char buf[4096];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buf, sizeof buf);
        if (got < 0) {
            result = 3;
            break;
        }
        if (got > 0 && !out.Write(buf, static_cast<size_t>(got))) {
            result = 4;
            break;
        }
        if (got < static_cast<ssize_t>(sizeof buf))
            break;
    }
    if (result == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.Handle(), times);
        ::fchmod(out.Handle(), st.st_mode & 07777);
        if (!out.Commit())
            result = 4;
    }
    return result;
}

void EnumerateFiles(const std::string& startDir, TStrings* fl, bool subDirs, const TIncludeItemFunc& includeItem)
{
    Enumerate(startDir, fl, subDirs, includeItem, false);
}

void EnumerateDirectories(const std::string& startDir, TStrings* fl, bool subDirs,
                          const TIncludeItemFunc& includeItem)
{
    Enumerate(startDir, fl, subDirs, includeItem, true);
}

TStDateTimeRec FileTimeToStDateTime(std::int32_t fileTime)
{
    TDateTime dt = 0;
    if (!TryFileDateToDateTime(fileTime, dt))
        return {BadDate, BadTime};
    return {DateTimeToStDate(dt), DateTimeToStTime(dt)};
}

std::int32_t StDateTimeToFileTime(const TStDateTimeRec& fileTime)
{
    return DateTimeToFileDate(StDateToDateTime(fileTime.D) + StTimeToDateTime(fileTime.T));
}
