#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exception.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/tempfile.h"

namespace {

TEST(Stream, FixedWidthValuesAreLittleEndian)
{
    TMemoryStream s;
    s.WriteInt32(0x01020304);
    s.WriteInt16(-2);
    s.WriteUInt8(0xAB);
    s.WriteDouble(1.5);
    s.WriteFloat(-0.25f);
    const auto& b = s.Bytes();
    ASSERT_EQ(b.size(), 4u + 2 + 1 + 8 + 4);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(b[4], 0xFE);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_EQ(b[14], 0x3F); // 1.5 = 0x3FF8000000000000, high byte last
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), 0x01020304);
    EXPECT_EQ(s.ReadInt16(), -2);
    EXPECT_EQ(s.ReadUInt8(), 0xAB);
    EXPECT_DOUBLE_EQ(s.ReadDouble(), 1.5);
    EXPECT_FLOAT_EQ(s.ReadFloat(), -0.25f);
}

TEST(Stream, StoredStringCountsItsTerminatingNul)
{
    TMemoryStream s;
    s.WriteString("abc");
    s.WriteString("");
    const std::vector<std::uint8_t> expected{4, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(s.Bytes(), expected);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString(), "abc");
    EXPECT_EQ(s.ReadString(), "");
}

TEST(Stream, BadStoredStringsRaiseBeforeAllocating)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}},             // negative length
        {{0x00, 0x00, 0x00, 0x7F}},             // far beyond what remains
        {{5, 0, 0, 0, 'a', 'b'}},               // truncated text
        {{2, 0}},                               // truncated length
    };
    for (const auto& c : cases) {
        TMemoryStream s;
        s.WriteBuffer(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
        s.SetPosition(0);
        EXPECT_THROW(s.ReadString(), EReadError);
    }
}

TEST(Stream, ReadingPastTheEndRaises)
{
    TMemoryStream s;
    s.WriteUInt16(7);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadInt32(), EReadError);
    try {
        s.SetPosition(1);
        s.ReadDouble();
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Stream, FileStreamRoundTripAndOpenErrors)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_stream_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "data.bin").string();
    {
        TFileStream f(name, fmCreate);
        f.WriteString("hello");
        f.WriteInt64(-5);
    }
    {
        TFileStream f(name, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.GetSize(), 4 + 6 + 8);
        EXPECT_EQ(f.ReadString(), "hello");
        EXPECT_EQ(f.ReadInt64(), -5);
    }
    EXPECT_THROW(TFileStream((dir / "missing").string(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream((dir / "no/such/dir/x").string(), fmCreate), EFCreateError);
    std::filesystem::remove_all(dir);
}

TEST(Stream, AtomicSaveLeavesOldFileWhenTargetUnwritable)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_atomic_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "settings").string();
    SaveFileAtomically(name, "first");
    SaveFileAtomically(name, "second");
    TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "second");
    EXPECT_THROW(SaveFileAtomically((dir / "nodir" / "x").string(), "y"), EStreamError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary left
    std::filesystem::remove_all(dir);
}

class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() /
              ("korvex_save_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(Dir, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(Dir);
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static mode_t Mode(const std::string& path)
    {
        struct stat st {};
        ::lstat(path.c_str(), &st);
        return st.st_mode;
    }

    std::filesystem::path Dir;
};

TEST_F(AtomicSave, ReplacedFileKeepsItsPermissionBits)
{
    for (const mode_t mode : {0600, 0640, 0755, 0604}) {
        SCOPED_TRACE(mode);
        const std::string name = Path("unit.kxc");
        Write(name, "old");
        ::chmod(name.c_str(), mode);
        SaveFileAtomically(name, "new");
        EXPECT_EQ(Contents(name), "new");
        EXPECT_EQ(Mode(name) & 07777, mode);
    }
}

TEST_F(AtomicSave, SymbolicLinkStaysALinkAndItsTargetIsReplaced)
{
    std::filesystem::create_directories(Dir / "real");
    const std::string target = Path("real/unit.kxc");
    Write(target, "old");
    ::chmod(target.c_str(), 0600);
    const std::string link = Path("unit.kxc");
    std::filesystem::create_symlink("real/unit.kxc", link);
    SaveFileAtomically(link, "new", TLinkAtName::SaveTarget);
    EXPECT_TRUE(S_ISLNK(Mode(link)));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real/unit.kxc");
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(Mode(target) & 07777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 2); // no temporary beside the link

    const std::string dangling = Path("new.kxc");
    std::filesystem::create_symlink(Dir / "real/new.kxc", dangling);
    SaveFileAtomically(dangling, "made", TLinkAtName::SaveTarget);
    EXPECT_TRUE(S_ISLNK(Mode(dangling)));
    EXPECT_EQ(Contents(Path("real/new.kxc")), "made");
}

TEST_F(AtomicSave, FileWithoutWritePermissionIsRefusedAndKept)
{
    const std::string name = Path("unit.kxc");
    Write(name, "old");
    ::chmod(name.c_str(), 0444);
    try {
        SaveFileAtomically(name, "new");
        FAIL() << "a read-only file was replaced";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot create file \"" + name + "\". Permission denied");
    }
    EXPECT_EQ(Contents(name), "old");
    EXPECT_EQ(Mode(name) & 07777, 0444u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1);
}

// A save cannot tell a temporary file of a killed save from a user's file
// of the same name: it removes none. Pids never reach 999999999.
TEST_F(AtomicSave, FilesNamedLikeATemporaryFileAreNeverRemovedByASave)
{
    const std::string name = Path("unit.kxc");
    Write(name, "old");
    const std::vector<std::string> planted = {
        name + ".tmp999999999", name + ".tmp999999998.0123456789abcdef", name + ".tmp999999998.0123456789ABCDEF",
        name + ".tmp4000000",   name + ".tmp1.0123456789abcdef",         Path("other.kxc.tmp999999999"),
    };
    for (const std::string& file : planted)
        Write(file, "the user's " + file);
    SaveFileAtomically(name, "new");
    EXPECT_EQ(Contents(name), "new");
    for (const std::string& file : planted)
        EXPECT_EQ(Contents(file), "the user's " + file);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 7);
}

TEST_F(AtomicSave, NewFileAndFailuresNameTheFileAndTheReason)
{
    const std::string name = Path("fresh.kxc");
    SaveFileAtomically(name, "text");
    EXPECT_EQ(Contents(name), "text");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(Mode(name) & 07777, 0666u & ~mask);

    Write(Path("plain"), "a file, not a folder");
    const std::string inFile = Path("plain/unit.kxc");
    try {
        SaveFileAtomically(inFile, "x");
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot create file \"" + inFile + "\". Not a directory");
    }
}

// A file of another folder that a link in the saved folder names: whatever
// writes a file there must never change its bytes.
class VictimTest : public AtomicSave {
protected:
    void SetUp() override
    {
        AtomicSave::SetUp();
        Outside = Dir.string() + "_outside";
        std::filesystem::create_directories(Outside);
        Victim = Outside + "/victim";
        Write(Victim, "precious");
        ::chmod(Victim.c_str(), 0644);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(Outside);
        AtomicSave::TearDown();
    }
    void ExpectVictimUntouched() const
    {
        EXPECT_EQ(Contents(Victim), "precious");
        EXPECT_EQ(Mode(Victim) & 07777, 0644u);
    }

    std::string Outside;
    std::string Victim;
};

TEST_F(VictimTest, ALinkAtTheNameIsReplacedByTheNewFileAndNeverWrittenThrough)
{
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> writers = {
        {"atomic save", [](const std::string& name) { SaveFileAtomically(name, "new"); }},
        {"created stream",
         [](const std::string& name) {
             TFileStream created(name, fmCreate);
             created.WriteBytes("new");
         }},
        {"memory stream", [](const std::string& name) {
             TMemoryStream m;
             m.WriteBytes("new");
             m.SaveToFile(name);
         }},
    };
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> links = {
        {"symbolic link", [this](const std::string& name) { std::filesystem::create_symlink(Victim, name); }},
        {"hard link", [this](const std::string& name) { std::filesystem::create_hard_link(Victim, name); }},
    };
    for (const auto& [writer, write] : writers) {
        for (const auto& [link, make] : links) {
            SCOPED_TRACE(std::string(writer) + " over a " + link);
            const std::string name = Path("unit.kxc");
            std::filesystem::remove(name);
            make(name);
            write(name);
            EXPECT_TRUE(S_ISREG(Mode(name)));
            EXPECT_EQ(Contents(name), "new");
            ExpectVictimUntouched();
        }
    }
}

// The temporary file's name cannot be guessed, and a file or link planted at
// a name a save once used is never opened.
TEST_F(VictimTest, ALinkPlantedAtATemporaryNameIsNeverOpened)
{
    const std::string name = Path("Demo.mpj");
    Write(name, "old");
    std::filesystem::create_symlink(Victim, name + ".tmp" + std::to_string(::getpid()));
    SaveFileAtomically(name, "new");
    EXPECT_EQ(Contents(name), "new");
    EXPECT_TRUE(S_ISREG(Mode(name)));
    ExpectVictimUntouched();
}

TEST_F(VictimTest, APlacedCopyReplacesALinkAtItsNameAndKeepsTheBytesOfTheFileAfterASave)
{
    const std::string source = Path("Demo.kxc");
    Write(source, "units");
    std::filesystem::create_directories(Dir / "backup");
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        const std::string target = Path("backup/Demo.kxc");
        std::filesystem::remove(target);
        hard ? std::filesystem::create_hard_link(Victim, target) : std::filesystem::create_symlink(Victim, target);
        ASSERT_TRUE(PlaceCopy(source, target));
        EXPECT_TRUE(S_ISREG(Mode(target)));
        EXPECT_EQ(Contents(target), "units");
        ExpectVictimUntouched();
    }
    // The copy shares the file's bytes; the next save replaces the file and
    // leaves the copy as it was.
    SaveFileAtomically(source, "saved");
    EXPECT_EQ(Contents(Path("backup/Demo.kxc")), "units");
    // Placed again while the copy still shares the file's bytes, as every
    // open of an unchanged project does: nothing is left beside the copy.
    ASSERT_TRUE(PlaceCopy(source, Path("backup/Demo.kxc")));
    ASSERT_TRUE(PlaceCopy(source, Path("backup/Demo.kxc")));
    EXPECT_EQ(Contents(Path("backup/Demo.kxc")), "saved");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir / "backup"), {}), 1);
    EXPECT_FALSE(PlaceCopy(Path("missing"), Path("backup/missing")));
    EXPECT_FALSE(std::filesystem::exists(Path("backup/missing")));
}

// Loaders read only regular files, within their bound, and a file of another
// kind no further than its first bytes: none of these hangs or fills memory.
TEST_F(AtomicSave, LoadingRefusesWhatIsNoRegularFileOrTooLargeBeforeReadingIt)
{
    const std::string fifo = Path("unit.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = Path("huge.kxc");
    {
        std::ofstream(sparse) << "MAGIC";
        std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
    }
    const TFileBounds bounded{16 << 20, ""};
    const struct {
        const char* What;
        std::string File;
        TFileBounds Bounds;
        std::string Reason;
    } refused[] = {
        {"a FIFO", fifo, {}, "Not a regular file"},
        {"a device", "/dev/zero", bounded, "Not a regular file"},
        {"a folder", Dir.string(), {}, "Is a directory"},
        {"a file over the bound", sparse, bounded, "File too large"},
        {"a file of its kind over the bound", sparse, {16 << 20, "MAGIC"}, "File too large"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        TMemoryStream m;
        try {
            m.LoadFromFile(c.File, c.Bounds);
            ADD_FAILURE() << "read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.GetMessage(), "Cannot open file \"" + c.File + "\". " + c.Reason);
        }
    }
    // Another kind's file is read as far as the mark that tells it.
    TMemoryStream m;
    m.LoadFromFile(sparse, {16 << 20, "OTHER"});
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "MAGIC");
    Write(Path("small"), "MAGIC and more");
    m.LoadFromFile(Path("small"), {16, "MAGIC"});
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "MAGIC and more");
    EXPECT_THROW(m.LoadFromFile(Path("small"), {10, "MAGIC"}), EFOpenError);
}

// What a stream of a file says when it fails: the file and the reason; a
// stream of no file keeps the bare text.
TEST_F(AtomicSave, StreamErrorsNameTheFileAndTheReason)
{
    const std::string name = Path("short.bin");
    Write(name, "ab");
    struct TCase {
        std::string Name;
        std::function<void()> Fails;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {"file read past the end",
         [&] {
             TFileStream f(name, fmOpenRead);
             f.ReadInt32();
         },
         "Stream read error in file \"" + name + "\". Unexpected end of file"},
        {"loaded file read past the end",
         [&] {
             TMemoryStream m;
             m.LoadFromFile(name);
             m.ReadDouble();
         },
         "Stream read error in file \"" + name + "\". Unexpected end of file"},
        {"loaded file with a bad stored string",
         [&] {
             Write(Path("string.bin"), std::string("\x09\0\0\0ab", 6));
             TMemoryStream m;
             m.LoadFromFile(Path("string.bin"));
             m.ReadString();
         },
         "Stored string length 9 is invalid in file \"" + Path("string.bin") + "\""},
        {"write to a file opened for reading",
         [&] {
             TFileStream f(name, fmOpenRead);
             f.WriteInt32(1);
         },
         "Stream write error in file \"" + name + "\". Bad file descriptor"},
        {"write to a full device",
         [&] {
             TFileStream f("/dev/full", fmOpenWrite);
             f.WriteInt32(1);
         },
         "Stream write error in file \"/dev/full\". No space left on device"},
        {"memory stream of no file",
         [&] {
             TMemoryStream m;
             m.ReadInt32();
         },
         "Stream read error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Fails();
            ADD_FAILURE() << "no error";
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.GetMessage(), c.Message);
        }
    }
}

TEST(Filer, TaggedValuesUseTheShortestForm)
{
    TMemoryStream s;
    TWriter w(s);
    w.WriteInteger(5);
    w.WriteInteger(-300);
    w.WriteInteger(70000);
    w.WriteString("ab");
    w.WriteString(std::string(256, 'x'));
    w.WriteBoolean(true);
    w.WriteListBegin();
    w.WriteListEnd();
    w.WriteDouble(-2.75);
    const auto& b = s.Bytes();
    EXPECT_EQ(b[0], vaInt8);
    EXPECT_EQ(b[2], vaInt16);
    EXPECT_EQ(b[5], vaInt32);
    EXPECT_EQ(b[10], vaString);
    EXPECT_EQ(b[11], 2);
    EXPECT_EQ(b[14], vaLString);
    s.SetPosition(0);
    TReader r(s);
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadInteger(), -300);
    EXPECT_EQ(r.ReadInteger(), 70000);
    EXPECT_EQ(r.ReadString(), "ab");
    EXPECT_EQ(r.ReadString(), std::string(256, 'x'));
    EXPECT_TRUE(r.ReadBoolean());
    r.ReadListBegin();
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_DOUBLE_EQ(r.ReadDouble(), -2.75);
}

TEST(Filer, WrongTagOrTruncationRaises)
{
    TMemoryStream s;
    TWriter w(s);
    w.WriteString("abc");
    s.SetPosition(0);
    TReader r(s);
    EXPECT_THROW(r.ReadInteger(), EReadError);
    TMemoryStream t;
    const std::uint8_t bytes[] = {vaLString, 0xFF, 0xFF, 0xFF, 0x7F};
    t.WriteBuffer(bytes, sizeof bytes);
    t.SetPosition(0);
    TReader r2(t);
    EXPECT_THROW(r2.ReadString(), EReadError);
}

} // namespace
