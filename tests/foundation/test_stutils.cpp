#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/stutils.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stringlist.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory per test; removed afterwards.
class StUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string templ = (fs::temp_directory_path() / "stutilsXXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        Dir = templ;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(Dir, ec);
    }
    std::string Write(const std::string& rel, const std::string& contents)
    {
        const std::string path = Dir + "/" + rel;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Lines(const TStringList& list) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list[i].substr(Dir.size()));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string Dir;
};

} // namespace

TEST(StUtilsBits, WordsBytesAndFlags)
{
    EXPECT_EQ(MakeWord(0x12, 0x34), 0x1234);
    EXPECT_EQ(MakeInteger16(0xFF, 0xFE), -2);
    EXPECT_EQ(SwapNibble(0xA5), 0x5A);
    EXPECT_EQ(SwapWord(0x12345678u), 0x56781234u);
    EXPECT_FALSE(LongFlagIsSet(5, 7));
    EXPECT_TRUE(FlagIsSet(5, 7));
    EXPECT_TRUE(ByteFlagIsSet(5, 6));
    EXPECT_TRUE(LongFlagIsSet(7, 5));
    std::uint16_t w = 0;
    SetFlag(w, 0x8001);
    ClearFlag(w, 0x0001);
    EXPECT_EQ(w, 0x8000);
    std::int32_t l = 0;
    SetLongFlag(l, INT32_MIN);
    EXPECT_TRUE(LongFlagIsSet(l, INT32_MIN));
    ClearLongFlag(l, INT32_MIN);
    EXPECT_EQ(l, 0);
    char a[7] = "abcdef", b[7] = "uvwxyz";
    ExchangeStructs(a, b, 6);
    EXPECT_STREQ(a, "uvwxyz");
    EXPECT_STREQ(b, "abcdef");
    std::uint16_t words[3] = {};
    FillWord(words, 3, 0xBEEF);
    EXPECT_TRUE(words[0] == 0xBEEF && words[2] == 0xBEEF);
    char filled[8] = {};
    FillStruct(filled, 3, "ab", 2);
    EXPECT_STREQ(filled, "ababab");
    EXPECT_EQ(static_cast<char*>(AddWordToPtr(filled, 2)), filled + 2);
}

TEST(StUtilsBits, MinMaxMedianSign)
{
    EXPECT_EQ(MidLong(3, 1, 2), 2);
    EXPECT_EQ(MidLong(1, 2, 3), 2);
    EXPECT_EQ(MidWord(9, 9, 1), 9);
    EXPECT_EQ(MidFloat(-1.5L, 2.5L, 0.5L), 0.5L);
    EXPECT_EQ(MinWord(65535, 1), 1);
    EXPECT_EQ(Maxword(65535, 1), 65535);
    EXPECT_EQ(MinLong(-3, 2), -3);
    EXPECT_EQ(MaxLong(-3, 2), 2);
    EXPECT_EQ(SignL(-7), -1);
    EXPECT_EQ(SignF(0.0L), 0);
    EXPECT_EQ(SignF(1e-300L), 1);
    EXPECT_TRUE(std::signbit(MinFloat(0.0L, -0.0L)));  // equal: the second
    EXPECT_FALSE(std::signbit(MaxFloat(0.0L, -0.0L))); // equal: the first
}

TEST(StUtilsDrives, CurrentAndMappedDrivesAnswerOthersAreMissing)
{
    std::uint64_t freeC = 0, total = 0;
    std::uint32_t bytes = 0, sectors = 0;
    EXPECT_TRUE(GetDiskInfo(' ', freeC, total, bytes, sectors));
    EXPECT_GT(total, 0u);
    EXPECT_GT(bytes, 0u);
    EXPECT_GT(sectors, 0u);
    double user = 0, totalFree = 0, size = 0;
    EXPECT_TRUE(GetDiskSpace(' ', user, totalFree, size));
    EXPECT_GT(size, 0);
    EXPECT_LE(user, totalFree);
    EXPECT_FALSE(GetDiskSpace('Q', user, totalFree, size));
    EXPECT_FALSE(GetDiskInfo('Q', freeC, total, bytes, sectors));
    EXPECT_EQ(GetDiskClass('Q'), InvalidDrive);
    EXPECT_FALSE(ValidDrive('Q'));
    EXPECT_FALSE(ValidDrive('1'));
    const DiskClass current = GetDiskClass(' ');
    EXPECT_TRUE(current == HardDisk || current == RamDisk || current == RemoteDrive || current == UnknownDisk)
        << current;
    std::string label = "keep";
    EXPECT_EQ(ReadVolumeLabel(label, 'C'), ENODEV);
    EXPECT_EQ(label, "keep");
    EXPECT_EQ(WriteVolumeLabel("X", 'C'), ENODEV);
    MediaIDType media;
    EXPECT_EQ(GetMediaID('C', media), ENODEV);
    EXPECT_EQ(sizeof(MediaIDType), 25u);
}

TEST_F(StUtilsFiles, MappedDriveC)
{
    const std::string saved = std::getenv("KORVEX_DRIVE_C") ? std::getenv("KORVEX_DRIVE_C") : "";
    ::setenv("KORVEX_DRIVE_C", (Dir + "/c").c_str(), 1);
    EXPECT_TRUE(ValidDrive('c'));
    EXPECT_NE(GetDiskClass('C'), InvalidDrive);
    double user = 0, totalFree = 0, size = 0;
    EXPECT_TRUE(GetDiskSpace('C', user, totalFree, size));
    if (saved.empty())
        ::unsetenv("KORVEX_DRIVE_C");
    else
        ::setenv("KORVEX_DRIVE_C", saved.c_str(), 1);
}

TEST_F(StUtilsFiles, HandlesAndFlush)
{
    EXPECT_EQ(FileHandlesLeft(5), 5);
    EXPECT_EQ(FileHandlesLeft(0), 0);
    const int fd = ::open(Write("f", "x").c_str(), O_WRONLY);
    EXPECT_TRUE(FlushOsBuffers(fd));
    ::close(fd);
    EXPECT_FALSE(FlushOsBuffers(-1));
}

TEST_F(StUtilsFiles, DirectoryTests)
{
    EXPECT_TRUE(IsDirectory(Dir));
    EXPECT_FALSE(IsDirectory(Dir + "/"));
    EXPECT_FALSE(IsDirectory(""));
    EXPECT_TRUE(IsDirectory("/"));
    EXPECT_FALSE(IsDirectory(Write("file", "x")));
    EXPECT_EQ(IsDirectoryEmpty(Dir + "/missing"), -1);
    fs::create_directory(Dir + "/empty");
    EXPECT_EQ(IsDirectoryEmpty(Dir + "/empty"), 1);
    EXPECT_EQ(IsDirectoryEmpty(Dir), 0);
    std::string backslashed = Dir + "\\empty";
    EXPECT_TRUE(IsDirectory(backslashed));
}

TEST_F(StUtilsFiles, Attributes)
{
    const std::string plain = Write("plain.txt", "x");
    const std::string hidden = Write(".hidden", "x");
    EXPECT_EQ(IsFileHidden(plain), 0);
    EXPECT_EQ(IsFileHidden(hidden), 1);
    EXPECT_EQ(IsFileReadOnly(plain), 0);
    ::chmod(plain.c_str(), 0444);
    EXPECT_EQ(IsFileReadOnly(plain), 1);
    EXPECT_EQ(IsFileSystem(plain), 0);
    EXPECT_EQ(IsFileArchive(plain), 0);
    EXPECT_EQ(IsFileHidden(Dir + "/missing"), -1);
    EXPECT_EQ(IsFileReadOnly(Dir), -1); // a directory counts as no file
}

TEST_F(StUtilsFiles, SameFile)
{
    const std::string a = Write("a", "same");
    const std::string b = Write("b", "same");
    ASSERT_EQ(::link(a.c_str(), (Dir + "/a2").c_str()), 0);
    ::chmod(a.c_str(), 0640);
    ::chmod(b.c_str(), 0640);
    int code = -1;
    EXPECT_TRUE(SameFile(a, Dir + "/a2", code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(SameFile(a, Dir + "/./a", code));
    EXPECT_FALSE(SameFile(a, b, code));
    EXPECT_EQ(code, 0);
    struct stat st {};
    ::stat(a.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(SameFile(Dir + "/missing", a, code));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(SameFile(a, Dir + "/nodir/x", code));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(SameFile(a, Dir + "/missing", code));
    EXPECT_EQ(code, 0);
}

TEST_F(StUtilsFiles, CopyFile)
{
    std::string big(10000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    const std::string src = Write("src.bin", big);
    ::chmod(src.c_str(), 0600);
    EXPECT_EQ(CopyFile(src, Dir + "/dst.bin"), 0);
    EXPECT_EQ(Read(Dir + "/dst.bin"), big);
    struct stat s1 {}, s2 {};
    ::stat(src.c_str(), &s1);
    ::stat((Dir + "/dst.bin").c_str(), &s2);
    EXPECT_EQ(s1.st_mtime, s2.st_mtime);
    EXPECT_EQ(s2.st_mode & 07777, 0600u);
    EXPECT_EQ(CopyFile(Write("exact", std::string(4096, 'e')), Dir + "/exact2"), 0);
    EXPECT_EQ(Read(Dir + "/exact2"), std::string(4096, 'e'));
    EXPECT_EQ(CopyFile(Dir + "/missing", Dir + "/x"), 1);
    EXPECT_FALSE(fs::exists(Dir + "/x"));
    EXPECT_EQ(CopyFile(src, Dir + "/nodir/dst"), 2);
    EXPECT_FALSE(fs::exists(Dir + "/nodir"));
    // Onto itself: refused, and the file keeps its contents.
    EXPECT_EQ(CopyFile(src, Dir + "\\src.bin"), 2);
    EXPECT_EQ(Read(src), big);
}

TEST_F(StUtilsFiles, EnumerateFilesListsDotsOfEveryVisitedDirectory)
{
    Write("a.txt", "1");
    Write("sub/b.txt", "2");
    Write("sub/deeper/c.java", "3");
    TStringList list;
    EnumerateFiles(Dir, &list, true, nullptr);
    const std::vector<std::string> expected = {"/.", "/..", "/a.txt", "/sub", "/sub/.", "/sub/..", "/sub/b.txt",
                                               "/sub/deeper", "/sub/deeper/.", "/sub/deeper/..",
                                               "/sub/deeper/c.java"};
    EXPECT_EQ(Lines(list), expected);

    TStringList flat;
    EnumerateFiles(Dir + "\\sub", &flat, false, nullptr);
    EXPECT_EQ(Lines(flat), (std::vector<std::string>{"/sub/.", "/sub/..", "/sub/b.txt", "/sub/deeper"}));
    // A name with a trailing separator is no directory.
    EXPECT_THROW(EnumerateFiles(Dir + "/", &flat, false, nullptr), Exception);
}

TEST_F(StUtilsFiles, EnumerateWithFilter)
{
    Write("a.txt", "1");
    Write("skip/b.txt", "2");
    Write("keep/c.txt", "3");
    TStringList list;
    std::vector<std::string> offeredDirs;
    EnumerateFiles(Dir, &list, true, [&](const TSearchRec& sr, bool forInclusion) {
        if (!forInclusion) {
            offeredDirs.push_back(sr.Name);
            return sr.Name != "skip";
        }
        return sr.Name.size() > 4 && sr.Name.substr(sr.Name.size() - 4) == ".txt";
    });
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"/a.txt", "/keep/c.txt"}));
    std::sort(offeredDirs.begin(), offeredDirs.end());
    EXPECT_EQ(offeredDirs, (std::vector<std::string>{"keep", "skip"}));

    TStringList dirs;
    EnumerateDirectories(Dir, &dirs, true, nullptr);
    EXPECT_EQ(Lines(dirs), (std::vector<std::string>{"/keep", "/skip"}));
}

TEST_F(StUtilsFiles, EnumerateRefusesMissingStartAndKeepsCurrentDirectory)
{
    const std::string before = fs::current_path().string();
    TStringList list;
    try {
        EnumerateFiles(Dir + "/missing", &list, true, nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Invalid starting directory");
    }
    EXPECT_EQ(fs::current_path().string(), before);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(StUtilsFiles, LinkedDirectoriesAreListedNotEntered)
{
    Write("sub/x", "1");
    fs::create_directory_symlink(Dir, Dir + "/sub/loop");
    TStringList list;
    EnumerateFiles(Dir, &list, true, nullptr);
    const auto lines = Lines(list);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "/sub/loop"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "/sub/loop/sub"), lines.end());
}

TEST(StUtilsTimes, PackedFileTimes)
{
    const TStDateTimeRec rec{DMYtoStDate(14, 7, 2021, 0), HMStoStTime(13, 45, 30)};
    const std::int32_t packed = StDateTimeToFileTime(rec);
    const TStDateTimeRec back = FileTimeToStDateTime(packed);
    EXPECT_EQ(back.D, rec.D);
    EXPECT_EQ(back.T, rec.T);
    EXPECT_EQ(static_cast<std::uint32_t>(packed) >> 16, ((2021u - 1980) << 9) | (7 << 5) | 14);
    EXPECT_EQ(FileTimeToStDateTime(0).D, BadDate);
}
