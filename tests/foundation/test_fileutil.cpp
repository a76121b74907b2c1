#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "fileutiltest.h"
#include "foundation/apputils.h"
#include "foundation/dateutil.h"
#include "foundation/fileutil.h"
#include "foundation/fileutilpaths.h"
#include "foundation/vclutils.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/findfile.h"
#include "platform/ui/progressbar.h"

namespace {

struct TTextCase {
    std::string In;
    std::string Out;
};

TEST(FileUtilNames, NormalDir)
{
    const TTextCase cases[] = {
        {"", ""},          {"C", "C/"},           {"c", "c/"},         {"C:", "C:"},  {"C:\\", "C:/"},
        {"/usr", "/usr/"}, {"/usr/", "/usr/"},     {"a\\b", "a/b/"},    {"a\\", "a/"}, {"foo:", "foo:/"},
        {"/", "/"},        {"dir.ext", "dir.ext/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::NormalDir(c.In), c.Out) << c.In;
}

TEST(FileUtilNames, RemoveBackSlash)
{
    const TTextCase cases[] = {
        {"", ""},           {"/", "/"},        {"\\", "/"},         {"x", "x"},        {"C:\\", "C:/"},
        {"C:/", "C:/"},     {"/usr/", "/usr"}, {"/usr", "/usr"},    {"a/b//", "a/b/"}, {"a\\b\\", "a/b"},
        {"ab:\\", "ab:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::RemoveBackSlash(c.In), c.Out) << c.In;
}

TEST(FileUtilNames, ValidFileName)
{
    const std::pair<std::string, bool> cases[] = {
        {"", false},          {"|", false},         {"a<b", false},
        {"a>b", false},       {"a\"b", false},      {"a[1].txt", false},
        {"a]", false},        {"C:\\dir\\file.txt", true}, {"/home/user/file.txt", true},
        {"name with blanks", true},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(FileUtil::ValidFileName(name), valid) << name;
}

TEST_F(TFileUtilTest, ShortAndLongNames)
{
    Write("sub/file.txt", "x");
    const TTextCase files[] = {
        {Path("sub/file.txt"), "file.txt"},
        {Dir + "\\sub\\file.txt", "file.txt"},
        {Path("sub"), "sub"},
        {Path("sub/missing.txt"), ""},
        {Path("sub/"), ""},
        {"", ""},
    };
    for (const auto& c : files) {
        EXPECT_EQ(FileUtil::ShortToLongFileName(c.In), c.Out) << c.In;
        EXPECT_EQ(FileUtil::LongToShortFileName(c.In), c.Out) << c.In;
    }
    const TTextCase paths[] = {
        {Path("sub/file.txt"), Path("sub/file.txt")},
        {Dir + "\\sub\\file.txt", Path("sub/file.txt")},
        // Components not found become empty.
        {Path("gone/file.txt"), Dir + "//"},
        {Path("sub/gone"), Path("sub/")},
    };
    for (const auto& c : paths) {
        EXPECT_EQ(FileUtil::ShortToLongPath(c.In), c.Out) << c.In;
        EXPECT_EQ(FileUtil::LongToShortPath(c.In), c.Out) << c.In;
    }
}

TEST_F(TFileUtilTest, Queries)
{
    const std::string file = Write("f.bin", std::string(100, 'x'));
    EXPECT_EQ(FileUtil::GetFileSize(file), 100);
    EXPECT_EQ(FileUtil::GetFileSize(Dir), -1);
    EXPECT_EQ(FileUtil::GetFileSize(Path("missing")), -1);
    EXPECT_TRUE(FileUtil::DirExists(Dir));
    EXPECT_TRUE(FileUtil::DirExists(Dir + "/"));
    EXPECT_FALSE(FileUtil::DirExists(file));
    EXPECT_FALSE(FileUtil::DirExists(""));
    EXPECT_TRUE(FileUtil::HasAttr(Dir, faDirectory));
    EXPECT_FALSE(FileUtil::HasAttr(file, faReadOnly));
    ReadOnly(file);
    EXPECT_TRUE(FileUtil::HasAttr(file, faReadOnly));
    EXPECT_FALSE(FileUtil::HasAttr(file, faReadOnly | faDirectory));
    EXPECT_FALSE(FileUtil::HasAttr(Path("missing"), 0));
    EXPECT_EQ(FileUtil::FileDateTime(Path("missing")), NullDate);
    EXPECT_NEAR(FileUtil::FileDateTime(file), Now(), 1.0 / 24);
    EXPECT_EQ(FileUtil::GetTempDir().back(), '/');
}

// A folder held open is listed whole however far its descriptor was read,
// and the descriptor is the caller's still.
TEST_F(TFileUtilTest, AFolderHeldOpenIsListedWholeAndStaysOpen)
{
    for (const char* name : {"a", "b", "c"})
        Write(name, "x");
    std::filesystem::create_directory(Path("d"));
    const int fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> names;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(FileUtil::ListDirectoryAt(fd, names));
        EXPECT_EQ(sorted(names), (std::vector<std::string>{"a", "b", "c", "d", "home"}));
    }
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0) << "the caller's descriptor was closed";
    ::close(fd);
    EXPECT_FALSE(FileUtil::ListDirectoryAt(-1, names));
    EXPECT_TRUE(names.empty());
}

TEST_F(TFileUtilTest, WindowsDirectoriesAreFixedLocations)
{
    ::setenv("KORVEX_DRIVE_C", Path("c").c_str(), 1);
    EXPECT_EQ(FileUtil::GetWindowsDir(), Path("c/Windows"));
    EXPECT_EQ(FileUtil::GetSystemDir(), Path("c/Windows/System32"));
    ::unsetenv("KORVEX_DRIVE_C");
}

TEST_F(TFileUtilTest, ForceDirectories)
{
    FileUtil::ForceDirectories(Path("a/b/c/"));
    EXPECT_TRUE(FileUtil::DirExists(Path("a/b/c")));
    FileUtil::ForceDirectories(Dir + "\\x\\y");
    EXPECT_TRUE(FileUtil::DirExists(Path("x/y")));
    // A file where a folder should be: nothing made, nothing reported.
    const std::string file = Write("plain", "keep");
    FileUtil::ForceDirectories(Path("plain/sub"));
    EXPECT_EQ(Read(file), "keep");
    EXPECT_FALSE(FileUtil::DirExists(Path("plain/sub")));
    FileUtil::ForceDirectories("");
}

// ------------------------------------------------------------ copies

void SetMTime(const std::string& path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

time_t MTime(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

TEST_F(TFileUtilTest, CopyIntoDirectoryKeepsName)
{
    const std::string source = Write("src/data.txt", "contents");
    FileUtil::ForceDirectories(Path("out"));
    FileUtil::CopyFile(source, Path("out"));
    EXPECT_EQ(Read(Path("out/data.txt")), "contents");
    FileUtil::CopyFile(source, Path("out/"));
    EXPECT_EQ(Names(Path("out")), std::vector<std::string>{"data.txt"});
}

TEST_F(TFileUtilTest, CopyMakesTheTargetFolders)
{
    const std::string source = Write("a.txt", "abc");
    FileUtil::CopyFile(source, Path("new/deeper/b.txt"));
    EXPECT_EQ(Read(Path("new/deeper/b.txt")), "abc");
}

TEST_F(TFileUtilTest, CopiesWholeAtBlockEdgesWithSourceDate)
{
    for (const std::size_t size : {0u, 1u, 8191u, 8192u, 8193u, 3u * 8192u}) {
        std::string data(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 7 + i / 8192);
        const std::string source = Write("src" + std::to_string(size), data);
        SetMTime(source, 1000000000);
        const std::string target = Path("dst" + std::to_string(size));
        FileUtil::CopyFile(source, target);
        EXPECT_EQ(Read(target), data) << size;
        EXPECT_EQ(MTime(target), 1000000000) << size;
    }
}

TEST_F(TFileUtilTest, ProgressReachesSizeAndEndsAtZero)
{
    MakeApp();
    TProgressBar bar(nullptr);
    int highest = -1;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });
    const std::string source = Write("big", std::string(8192 * 2 + 100, 'p'));
    FileUtil::CopyFile(source, Path("copy"), &bar);
    EXPECT_EQ(bar.GetMax(), 8192 * 2 + 100);
    EXPECT_EQ(highest, 8192 * 2 + 100);
    EXPECT_EQ(bar.GetPosition(), 0);

    highest = -1;
    EXPECT_THROW(FileUtil::CopyFile(Path("missing"), Path("copy"), &bar), EFOpenError);
    EXPECT_EQ(bar.GetPosition(), 0);
}

TEST_F(TFileUtilTest, ReadOnlyTargetNeedsOverwriteReadOnly)
{
    const std::string source = Write("new.txt", "new");
    const std::string target = Write("old.txt", "old");
    ReadOnly(target);
    try {
        FileUtil::CopyFile(source, target);
        FAIL() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot create file " + target);
    }
    EXPECT_EQ(Read(target), "old");
    FileUtil::CopyFileEx(source, target, true, false);
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{"home", "new.txt", "old.txt"}));
}

TEST_F(TFileUtilTest, ReplacedTargetKeepsItsMode)
{
    const std::string source = Write("new.sh", "new");
    const std::string target = Write("old.sh", "old");
    ::chmod(target.c_str(), 0750);
    FileUtil::CopyFile(source, target);
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(TFileUtilTest, CopyOntoItselfFailsAndKeepsSource)
{
    const std::string source = Write("self.txt", "precious");
    ::symlink(Dir.c_str(), Path("alias").c_str());
    ::link(source.c_str(), Path("hard.txt").c_str());
    for (const std::string& target : {source, Path("./self.txt"), Path("alias/self.txt"), Path("hard.txt")}) {
        EXPECT_THROW(FileUtil::CopyFile(source, target), EFCreateError) << target;
        EXPECT_EQ(Read(source), "precious") << target;
    }
}

TEST_F(TFileUtilTest, CopyThroughLinkWritesItsTarget)
{
    const std::string source = Write("s.txt", "fresh");
    const std::string real = Write("real.txt", "stale");
    ::symlink(real.c_str(), Path("link.txt").c_str());
    FileUtil::CopyFile(source, Path("link.txt"));
    EXPECT_EQ(Read(real), "fresh");
    struct stat st {};
    ::lstat(Path("link.txt").c_str(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(TFileUtilTest, BadSourcesAndTargets)
{
    try {
        FileUtil::CopyFile(Path("missing"), Path("t"));
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot open file " + Path("missing"));
    }
    EXPECT_FALSE(Exists(Path("t")));
    FileUtil::ForceDirectories(Path("folder"));
    EXPECT_THROW(FileUtil::CopyFile(Path("folder"), Path("t")), EFOpenError);

    const std::string source = Write("s.txt", "s");
    const std::string plain = Write("plain", "keep");
    EXPECT_THROW(FileUtil::CopyFile(source, Path("plain/sub/t.txt")), EFCreateError);
    EXPECT_EQ(Read(plain), "keep");
    // The target name is a folder inside the folder given.
    FileUtil::ForceDirectories(Path("out/s.txt"));
    EXPECT_THROW(FileUtil::CopyFile(source, Path("out")), EFCreateError);
}

TEST_F(TFileUtilTest, WriteErrorLeavesTargetWhole)
{
    MakeApp();
    TProgressBar bar(nullptr);
    const std::string source = Write("s.bin", std::string(8192 * 3, 's'));
    const std::string target = Write("t.bin", "old contents");
    int calls = 0;
    FileUtil::SetWriteCall([&](int fd, const void* data, std::size_t count) -> ssize_t {
        if (++calls == 2) {
            errno = EIO;
            return -1;
        }
        return ::write(fd, data, count);
    });
    try {
        FileUtil::CopyFile(source, target, &bar);
        FAIL() << "no exception";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.GetMessage(), "Stream write error in file \"" + target + "\". Input/output error");
    }
    EXPECT_EQ(Read(target), "old contents");
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{"home", "s.bin", "t.bin"}));
    EXPECT_EQ(bar.GetPosition(), 0);

    // A short write that makes no progress is an error too, not a loop.
    FileUtil::SetWriteCall([](int, const void*, std::size_t) -> ssize_t { return 0; });
    EXPECT_THROW(FileUtil::CopyFile(source, Path("n.bin")), EWriteError);
    EXPECT_FALSE(Exists(Path("n.bin")));
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{"home", "s.bin", "t.bin"}));
}

// ------------------------------------------------------------ moves

TEST_F(TFileUtilTest, MoveWithinDirectoryRenames)
{
    const std::string source = Write("a.txt", "moved");
    struct stat before {};
    ::stat(source.c_str(), &before);
    FileUtil::MoveFile(source, Path("b.txt"));
    struct stat after {};
    ASSERT_EQ(::stat(Path("b.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(Exists(source));
}

TEST_F(TFileUtilTest, MoveOntoReadOnlyFileFails)
{
    const std::string source = Write("a.txt", "new");
    const std::string target = Write("b.txt", "kept");
    ReadOnly(target);
    EXPECT_THROW(FileUtil::MoveFile(source, target), EFCreateError);
    EXPECT_EQ(Read(target), "kept");
    EXPECT_EQ(Read(source), "new");
}

TEST_F(TFileUtilTest, MoveOntoWritableFileReplacesIt)
{
    const std::string source = Write("a.txt", "new");
    const std::string target = Write("b.txt", "old");
    FileUtil::MoveFile(source, target);
    EXPECT_EQ(Read(target), "new");
    EXPECT_FALSE(Exists(source));
}

TEST_F(TFileUtilTest, MoveIntoDirectoryAndOntoItself)
{
    const std::string source = Write("a.txt", "x");
    FileUtil::ForceDirectories(Path("d"));
    FileUtil::MoveFile(source, Path("d"));
    EXPECT_EQ(Read(Path("d/a.txt")), "x");
    FileUtil::MoveFile(Path("d/a.txt"), Path("d/a.txt"));
    EXPECT_EQ(Read(Path("d/a.txt")), "x");
}

// ------------------------------------------------------------ deletions

TEST_F(TFileUtilTest, DeleteFilesByMask)
{
    Write("a.txt", "");
    Write("b.txt", "");
    Write("B.TXT", "");
    Write(".hidden.txt", "");
    Write("noext", "");
    Write("c.log", "");
    FileUtil::ForceDirectories(Path("dir.txt"));
    EXPECT_TRUE(FileUtil::DeleteFiles(Path("*.txt")));
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{".hidden.txt", "B.TXT", "c.log", "dir.txt", "home", "noext"}));
    EXPECT_TRUE(FileUtil::DeleteFiles(Dir + "\\?.log"));
    EXPECT_FALSE(Exists(Path("c.log")));
    EXPECT_FALSE(FileUtil::DeleteFiles(Path("*.none")));
    // "*.*" is every name, also one without a dot.
    EXPECT_TRUE(FileUtil::DeleteFiles(Path("*.*")));
    EXPECT_EQ(Names(Dir), (std::vector<std::string>{".hidden.txt", "dir.txt", "home"}));
    // "." and ".." are found by "*.*" in an empty folder, as the search
    // finds them, so that answers true; another mask finds nothing.
    FileUtil::ForceDirectories(Path("empty"));
    EXPECT_TRUE(FileUtil::DeleteFiles(Path("empty/*.*")));
    EXPECT_FALSE(FileUtil::DeleteFiles(Path("empty/*.txt")));
    EXPECT_FALSE(FileUtil::DeleteFiles(Path("missing/*.*")));
}

TEST_F(TFileUtilTest, CopyToLongestName)
{
    const std::string source = Write("s.txt", "long");
    const std::string target = Path(std::string(255, 'n'));
    FileUtil::CopyFile(source, target);
    EXPECT_EQ(Read(target), "long");
}

TEST_F(TFileUtilTest, DeleteFilesRemovesLinksNotTheirTargets)
{
    const std::string outside = Write("outside/keep.txt", "keep");
    FileUtil::ForceDirectories(Path("work"));
    ::symlink(Path("outside").c_str(), Path("work/link").c_str());
    ::symlink(outside.c_str(), Path("work/filelink").c_str());
    EXPECT_TRUE(FileUtil::DeleteFiles(Path("work/*")));
    EXPECT_TRUE(Names(Path("work")).empty());
    EXPECT_EQ(Read(outside), "keep");
}

TEST_F(TFileUtilTest, DeleteFilesExStopsAtFailingMask)
{
    Write("a.log", "");
    EXPECT_FALSE(FileUtil::DeleteFilesEx({Path("*.none"), Path("*.log")}));
    EXPECT_TRUE(Exists(Path("a.log")));
    EXPECT_TRUE(FileUtil::DeleteFilesEx({Path("*.log")}));
    EXPECT_FALSE(Exists(Path("a.log")));
    EXPECT_TRUE(FileUtil::DeleteFilesEx({}));
}

TEST_F(TFileUtilTest, ClearDirKeepsWhatLinksPointTo)
{
    const std::string outside = Write("outside/keep.txt", "keep");
    ReadOnly(Write("tree/ro.txt", "ro"));
    Write("tree/a/b/deep.txt", "deep");
    ::chmod(Path("tree/a").c_str(), 0555);
    ::symlink(Path("outside").c_str(), Path("tree/a/link").c_str());
    // Without Delete the folders stay, emptied.
    EXPECT_TRUE(FileUtil::ClearDir(Path("tree"), false));
    EXPECT_EQ(Names(Path("tree")), std::vector<std::string>{"a"});
    EXPECT_EQ(Names(Path("tree/a")), std::vector<std::string>{"b"});
    EXPECT_TRUE(Names(Path("tree/a/b")).empty());
    EXPECT_EQ(Read(outside), "keep");

    Write("tree/x.txt", "");
    EXPECT_TRUE(FileUtil::ClearDir(Path("tree/"), true));
    EXPECT_FALSE(Exists(Path("tree")));
}

TEST_F(TFileUtilTest, ClearDirRefusesMissingAndLinkedPaths)
{
    EXPECT_FALSE(FileUtil::ClearDir(Path("missing"), true));
    EXPECT_FALSE(FileUtil::ClearDir(Write("file", "f"), true));
    const std::string outside = Write("outside/keep.txt", "keep");
    ::symlink(Path("outside").c_str(), Path("link").c_str());
    EXPECT_FALSE(FileUtil::ClearDir(Path("link"), true));
    EXPECT_EQ(Read(outside), "keep");
    if (::geteuid() != 0) { // root reads every folder
        Write("locked/f.txt", "f");
        ::chmod(Path("locked").c_str(), 0300);
        EXPECT_FALSE(FileUtil::ClearDir(Path("locked"), true));
        ::chmod(Path("locked").c_str(), 0700);
        EXPECT_TRUE(Exists(Path("locked/f.txt")));
    }
}

TEST_F(TFileUtilTest, ClearDirWithHiddenEntryKeepsTheFolder)
{
    Write("tree/.keep", "");
    Write("tree/a.txt", "");
    EXPECT_FALSE(FileUtil::ClearDir(Path("tree"), true));
    EXPECT_EQ(Names(Path("tree")), std::vector<std::string>{".keep"});
}

// ------------------------------------------------------------ locks

TEST_F(TFileUtilTest, LocksConflictBetweenDescriptors)
{
    const std::string file = Write("lock.bin", std::string(100, 'l'));
    const int a = ::open(file.c_str(), O_RDWR);
    const int b = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(FileUtil::FileLock(a, 0, 10), 0);
    EXPECT_EQ(FileUtil::FileLock(b, 5, 10), EAGAIN);
    EXPECT_EQ(FileUtil::FileLock(b, 10, 5), 0);
    EXPECT_EQ(FileUtil::FileUnlock(a, 0, 10), 0);
    EXPECT_EQ(FileUtil::FileLock(b, 5, 5), 0);
    EXPECT_EQ(FileUtil::FileLock(-1, 0, 1), EBADF);
    EXPECT_EQ(FileUtil::FileLock(a, -1, 1), EINVAL);
    ::close(a);
    ::close(b);
}

// ------------------------------------------------------------ shortcuts

TEST_F(TFileUtilTest, ShortcutsAreDesktopEntries)
{
    const std::string program = Write("bin/my tool", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const std::pair<int, std::string> folders[] = {
        {FileUtil::CSIDL_DESKTOP, Path("home/Desktop")},
        {FileUtil::CSIDL_DESKTOPDIRECTORY, Path("home/Desktop")},
        {FileUtil::CSIDL_PROGRAMS, Path("home/.local/share/applications")},
        {FileUtil::CSIDL_STARTUP, Path("home/.config/autostart")},
    };
    for (const auto& [folder, dir] : folders) {
        FileUtil::CreateFileLink(program, "My Tool", folder);
        const std::string entry = dir + "/My Tool.desktop";
        const std::string text = Read(entry);
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << entry;
        EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
        EXPECT_NE(text.find("Name=My Tool\n"), std::string::npos);
        EXPECT_NE(text.find("Exec=\"" + program + "\"\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Icon=" + program + "\n"), std::string::npos);
        FileUtil::DeleteFileLink("My Tool", folder);
        EXPECT_FALSE(Exists(entry));
    }
    EXPECT_THROW(FileUtil::CreateFileLink(program, "x", 0x23), EWin32Error);
}

TEST_F(TFileUtilTest, ShortcutToDocumentOpensItsUrl)
{
    const std::string doc = Write("docs/read me.txt", "text");
    FileUtil::CreateFileLink(doc, "Readme", FileUtil::CSIDL_PROGRAMS);
    const std::string text = Read(Path("home/.local/share/applications/Readme.desktop"));
    EXPECT_NE(text.find("Type=Link\n"), std::string::npos);
    EXPECT_NE(text.find("URL=file://" + Dir + "/docs/read%20me.txt\n"), std::string::npos) << text;
}

TEST_F(TFileUtilTest, ShortcutWriteFailureRaises)
{
    // A plain file where the applications folder should be.
    std::filesystem::create_directories(Path("home/.local/share"));
    Write("home/.local/share/applications", "not a folder");
    EXPECT_THROW(FileUtil::CreateFileLink(Path("x"), "X", FileUtil::CSIDL_PROGRAMS), EWin32Error);
}

// ------------------------------------------------------------ callers

TEST_F(TFileUtilTest, UniqueFileNameUsesNormalDir)
{
    Write("file0.txt", "");
    EXPECT_EQ(GetUniqueFileNameInDir(Dir, "file%d.txt"), "file1.txt");
    EXPECT_EQ(GetUniqueFileNameInDir(Dir + "\\", "file%d.txt"), "file1.txt");
}

} // namespace
