// The ZIP component with the real zip engines of the build tree, on real
// archives in a temporary directory; outside readers are unzip and jar.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/unzdll.h"
#include "foundation/zipdll.h"
#include "foundation/zipmstr.h"
#include "platform/rtl/exception.h"
#include "platform/ui/dialogs.h"

namespace fs = std::filesystem;

namespace {

// ---- hand-made archives ------------------------------------------------------

std::uint32_t Crc32(const std::string& data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

struct THandEntry {
    std::string Name;
    std::string Data;
};

// A stored (uncompressed) archive after prefix; offsets count from the file
// start, so outside readers take it as it is.
std::string MakeZip(const std::vector<THandEntry>& entries, const std::string& prefix = "",
                    std::uint32_t directoryOffsetOverride = 0)
{
    std::string out = prefix;
    std::string central;
    for (const THandEntry& e : entries) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = Crc32(e.Data);
        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0x6000);
        Put16(out, 0x5821);
        Put32(out, crc);
        Put32(out, static_cast<std::uint32_t>(e.Data.size()));
        Put32(out, static_cast<std::uint32_t>(e.Data.size()));
        Put16(out, static_cast<unsigned>(e.Name.size()));
        Put16(out, 0);
        out += e.Name + e.Data;

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x6000);
        Put16(central, 0x5821);
        Put32(central, crc);
        Put32(central, static_cast<std::uint32_t>(e.Data.size()));
        Put32(central, static_cast<std::uint32_t>(e.Data.size()));
        Put16(central, static_cast<unsigned>(e.Name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += e.Name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(entries.size()));
    Put16(out, static_cast<unsigned>(entries.size()));
    Put32(out, static_cast<std::uint32_t>(central.size()));
    Put32(out, directoryOffsetOverride != 0 ? directoryOffsetOverride : directoryOffset);
    Put16(out, 0);
    return out;
}

// ---- files and tools ------------------------------------------------------------

void WriteFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SetMTime(const fs::path& path, time_t when)
{
    const timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

time_t MTime(const fs::path& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// Output and exit status of a command run through the shell.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return {output, -1};
    std::array<char, 4096> buffer{};
    while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string BuildTree()
{
    const char* dir = std::getenv("KORVEX_TEST_BUILD_DIR");
    return dir != nullptr ? dir : "";
}

std::vector<std::string> Names(const TZipMaster& zip)
{
    std::vector<std::string> names;
    for (const ZipDirEntry& e : zip.GetDirEntries())
        names.push_back(e.FileName);
    std::sort(names.begin(), names.end());
    return names;
}

// ---- fixture ----------------------------------------------------------------------

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(BuildTree().empty()) << "KORVEX_TEST_BUILD_DIR must name the build tree";
        ::setenv("KORVEX_INSTALL_DIR", (BuildTree() + "/korvex").c_str(), 1);
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() /
              ("korvex-zip-" + std::string(info->name()) + "-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter++));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        OldCwd = fs::current_path();
        SetDialogAnswerer([this](TDialogRequest& request) {
            if (!request.IsInput) {
                Shown.push_back(request.Text);
                return static_cast<int>(mrOk);
            }
            Prompts.push_back(request.Text);
            if (Answers.empty())
                return static_cast<int>(mrCancel);
            request.Value = Answers.front();
            Answers.pop_front();
            return static_cast<int>(mrOk);
        });
        Zip = std::make_unique<TZipMaster>(nullptr);
        Zip->OnMessage = [this](TObject*, int code, const std::string& text) { Messages.emplace_back(code, text); };
    }

    void TearDown() override
    {
        Zip.reset();
        SetDialogAnswerer(nullptr);
        fs::current_path(OldCwd);
        fs::remove_all(Dir);
    }

    // Files a.txt, b.txt and sub/c.txt under src/.
    void MakeSources()
    {
        WriteFile(Dir / "src/a.txt", "alpha alpha alpha");
        WriteFile(Dir / "src/b.txt", std::string(20000, 'b'));
        WriteFile(Dir / "src/sub/c.txt", "gamma");
    }

    void AddPatterns(const std::vector<std::string>& patterns)
    {
        for (const std::string& s : patterns)
            Zip->GetFSpecArgs()->Add(s);
    }

    // The archive arc.zip holding a.txt and b.txt.
    fs::path MakeArchive()
    {
        MakeSources();
        const fs::path archive = Dir / "arc.zip";
        Zip->SetZipFilename(archive.string());
        AddPatterns({(Dir / "src/*.txt").string()});
        Zip->Add();
        EXPECT_EQ(Zip->SuccessCount, 2);
        return archive;
    }

    bool ShownText(const std::string& text) const
    {
        return std::find(Shown.begin(), Shown.end(), text) != Shown.end();
    }

    bool HasMessage(int code) const
    {
        return std::any_of(Messages.begin(), Messages.end(), [code](const auto& m) { return m.first == code; });
    }

    fs::path Dir;
    fs::path OldCwd;
    std::unique_ptr<TZipMaster> Zip;
    std::vector<std::string> Shown;
    std::vector<std::string> Prompts;
    std::deque<std::string> Answers;
    std::vector<std::pair<int, std::string>> Messages;
};

// ---- listing -----------------------------------------------------------------------

TEST_F(ZipTest, MissingArchiveListsNothingAndStillNotifies)
{
    int updates = 0;
    Zip->OnDirUpdate = [&](TObject* sender) {
        EXPECT_EQ(sender, Zip.get());
        ++updates;
    };
    Zip->SetZipFilename((Dir / "none.zip").string());
    EXPECT_EQ(Zip->GetCount(), 0);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ZipTest, ListReadsLocalHeadersAfterAPrefix)
{
    const std::string bytes = MakeZip({{"one.txt", "first"}, {"dir/two.bin", std::string(300, 'x')}}, std::string(100, 'Q'));
    WriteFile(Dir / "pre.zip", bytes);
    Zip->SetZipFilename((Dir / "pre.zip").string());
    ASSERT_EQ(Zip->GetCount(), 2);
    EXPECT_EQ(Zip->SFXOffset, 100);
    const ZipDirEntry& e = Zip->GetDirEntries()[0];
    EXPECT_EQ(e.FileName, "one.txt");
    EXPECT_EQ(e.FileNameLength, 7);
    EXPECT_EQ(e.CRC32, Crc32("first"));
    EXPECT_EQ(e.CompressedSize, 5u);
    EXPECT_EQ(e.UncompressedSize, 5u);
    EXPECT_EQ(e.ModifTime, 0x6000);
    EXPECT_EQ(e.ModifDate, 0x5821);
    EXPECT_EQ(Zip->GetDirEntries()[1].FileName, "dir/two.bin");
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ZipTest, SixtyThousandBytesWithoutSignatureGiveOneMessage)
{
    std::string junk(60001, 'P'); // every byte a possible start, never followed by 'K'
    WriteFile(Dir / "junk.zip", junk);
    Zip->SetZipFilename((Dir / "junk.zip").string());
    EXPECT_EQ(Zip->GetCount(), 0);
    EXPECT_EQ(Shown, std::vector<std::string>{"No valid zip entries found"});
}

TEST_F(ZipTest, SignatureAfterSixtyThousandTriesIsNotFound)
{
    WriteFile(Dir / "late.zip", MakeZip({{"a", "b"}}, std::string(60000, 'z')));
    Zip->SetZipFilename((Dir / "late.zip").string());
    EXPECT_EQ(Zip->GetCount(), 0);
    EXPECT_EQ(Shown, std::vector<std::string>{"No valid zip entries found"});
}

TEST_F(ZipTest, DamagedArchivesGiveTheirErrorsAndKeepEntriesRead)
{
    const std::string good = MakeZip({{"one.txt", "first"}, {"two.txt", "second entry"}});
    const size_t secondHeader = 30 + 7 + 5;
    struct TCase {
        const char* Label;
        std::string Bytes;
        const char* Error; // null: no exception
        int Entries;
    };
    // The byte that makes an entry's compressed size huge.
    const size_t sizeByte = 4 + 14 + 3;
    std::string pastEnd = good;
    pastEnd[secondHeader + sizeByte] = '\x10';
    std::string firstPastEnd = good;
    firstPastEnd[sizeByte] = '\x10';
    // An entry must leave room for the end record behind it before it counts.
    const std::vector<TCase> cases = {
        {"cut inside second header", good.substr(0, secondHeader + 24), "Error 2 reading Zip file", 1},
        {"cut inside second name", good.substr(0, secondHeader + 33), "Error 2 reading Zip file", 1},
        {"second entry past end", pastEnd, "Error 3 reading Zip file", 1},
        {"unknown signatures to the end", good.substr(0, secondHeader) + std::string(25, 'J'), "Error reading Zip File", 1},
        {"first entry past end", firstPastEnd, nullptr, 1}, // searching again finds the second
        {"first entry without room for the end", good.substr(0, secondHeader + 20), nullptr, 0},
        {"not a zip file", std::string(5000, 'n'), nullptr, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        WriteFile(Dir / "bad.zip", c.Bytes);
        int updates = 0;
        Zip->OnDirUpdate = [&](TObject*) { ++updates; };
        if (c.Error != nullptr) {
            try {
                Zip->SetZipFilename((Dir / "bad.zip").string());
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_EQ(e.GetMessage(), c.Error);
            }
        } else {
            Zip->SetZipFilename((Dir / "bad.zip").string());
        }
        EXPECT_EQ(Zip->GetCount(), c.Entries);
        EXPECT_EQ(updates, 1);
    }
}

TEST_F(ZipTest, NameLongerThan255IsListedWhole)
{
    const std::string longName = std::string(300, 'n') + ".txt";
    WriteFile(Dir / "long.zip", MakeZip({{longName, "data"}, {"next.txt", "more"}}));
    Zip->SetZipFilename((Dir / "long.zip").string());
    ASSERT_EQ(Zip->GetCount(), 2);
    EXPECT_EQ(Zip->GetDirEntries()[0].FileName, longName);
    EXPECT_EQ(Zip->GetDirEntries()[1].FileName, "next.txt");
}

TEST_F(ZipTest, ListsJarWithDataDescriptors)
{
    const std::string jar = BuildTree() + "/korvex/JRE/bin/jar";
    if (!fs::exists(jar))
        GTEST_SKIP() << "no jar tool";
    MakeSources();
    const auto [out, status] = RunCommand("cd '" + Dir.string() + "' && '" + jar + "' cf made.jar src");
    ASSERT_EQ(status, 0) << out;
    Zip->SetZipFilename((Dir / "made.jar").string());
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"META-INF/", "META-INF/MANIFEST.MF", "src/", "src/a.txt",
                                                     "src/b.txt", "src/sub/", "src/sub/c.txt"}));
    for (const ZipDirEntry& e : Zip->GetDirEntries()) {
        if (e.FileName == "src/b.txt") {
            EXPECT_EQ(e.UncompressedSize, 20000u);
        }
    }
    EXPECT_TRUE(Shown.empty());
}

// ---- adding -------------------------------------------------------------------------

TEST_F(ZipTest, AddedArchiveIsReadByUnzipAndJar)
{
    const fs::path archive = MakeArchive();
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Zip->GetFSpecArgs()->GetCount(), 0);

    const auto [list, status] = RunCommand("unzip -l '" + archive.string() + "'");
    EXPECT_EQ(status, 0) << list;
    EXPECT_NE(list.find("a.txt"), std::string::npos);
    EXPECT_NE(list.find("20000"), std::string::npos);
    const auto [content, catStatus] = RunCommand("unzip -p '" + archive.string() + "' b.txt");
    EXPECT_EQ(catStatus, 0);
    EXPECT_EQ(content, std::string(20000, 'b'));

    const std::string jar = BuildTree() + "/korvex/JRE/bin/jar";
    if (!fs::exists(jar))
        GTEST_SKIP() << "no jar tool";
    const auto [jarList, jarStatus] = RunCommand("'" + jar + "' tf '" + archive.string() + "'");
    EXPECT_EQ(jarStatus, 0) << jarList;
    EXPECT_EQ(jarList, "a.txt\nb.txt\n");
}

TEST_F(ZipTest, DirNamesAndRecursionStoreRelativePaths)
{
    MakeSources();
    WriteFile(Dir / "src/.hidden", "h");
    fs::current_path(Dir);
    Zip->SetAddOptions({AddDirNames, AddRecurseDirs});
    Zip->SetZipFilename((Dir / "tree.zip").string());
    AddPatterns({"src\\*.*"});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 3);
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"src/a.txt", "src/b.txt", "src/sub/c.txt"}));

    Zip->SetAddOptions({AddDirNames, AddRecurseDirs, AddHiddenFiles});
    AddPatterns({"src/.hidden"});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_EQ(Zip->GetCount(), 4);
}

TEST_F(ZipTest, ProgressReportsEachFileAndTheEnd)
{
    MakeSources();
    std::vector<std::pair<ProgressType, std::string>> events;
    Zip->OnProgress = [&](TObject*, ProgressType type, const std::string& name, int size) {
        if (type == NewFile) {
            EXPECT_EQ(size, name == "b.txt" ? 20000 : 17);
        }
        if (type != ProgressUpdate)
            events.emplace_back(type, name);
    };
    Zip->SetZipFilename((Dir / "p.zip").string());
    AddPatterns({(Dir / "src/a.txt").string(), (Dir / "src/b.txt").string()});
    Zip->Add();
    const std::vector<std::pair<ProgressType, std::string>> expected = {
        {NewFile, "a.txt"}, {NewFile, "b.txt"}, {EndOfBatch, " "}};
    EXPECT_EQ(events, expected);
}

TEST_F(ZipTest, UpdateAndFreshenChooseByDate)
{
    const fs::path archive = MakeArchive();
    WriteFile(Dir / "src/new.txt", "new");
    SetMTime(Dir / "src/a.txt", std::time(nullptr) + 3600); // newer than stored
    WriteFile(Dir / "src/b.txt", "changed but older");
    SetMTime(Dir / "src/b.txt", 1000000000);

    Zip->SetAddOptions({AddFreshen});
    AddPatterns({(Dir / "src/*.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 1); // a.txt only: new.txt is not in the archive
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"a.txt", "b.txt"}));

    Zip->SetAddOptions({AddUpdate});
    AddPatterns({(Dir / "src/*.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 1); // new.txt only
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"a.txt", "b.txt", "new.txt"}));
    EXPECT_EQ(RunCommand("unzip -p '" + archive.string() + "' b.txt").first, std::string(20000, 'b'));
}

TEST_F(ZipTest, ZipTimeGivesTheArchiveItsNewestEntrysTime)
{
    MakeSources();
    SetMTime(Dir / "src/a.txt", 1300000000);
    SetMTime(Dir / "src/b.txt", 1400000000);
    Zip->SetAddOptions({AddZipTime});
    Zip->SetZipFilename((Dir / "t.zip").string());
    AddPatterns({(Dir / "src/*.txt").string()});
    Zip->Add();
    ASSERT_EQ(Zip->SuccessCount, 2);
    EXPECT_EQ(MTime(Dir / "t.zip"), 1400000000); // an even second survives the stored form
}

TEST_F(ZipTest, MoveDeletesSourcesOnlyAfterWriting)
{
    MakeSources();
    Zip->SetAddOptions({AddMove});
    Zip->SetZipFilename((Dir / "m.zip").string());
    AddPatterns({(Dir / "src/a.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_FALSE(fs::exists(Dir / "src/a.txt"));
    EXPECT_EQ(RunCommand("unzip -p '" + (Dir / "m.zip").string() + "' a.txt").first, "alpha alpha alpha");
}

TEST_F(ZipTest, SourcesUnderOneStoredNameAreRefusedWhole)
{
    struct TCase {
        std::string Name;
        AddOpts Options;
    };
    const std::vector<TCase> cases = {
        {"move", {AddMove}},
        {"move recursing", {AddMove, AddRecurseDirs}},
        {"plain add", {}},
    };
    const fs::path archive = MakeArchive();
    const std::string before = ReadFile(archive);
    WriteFile(Dir / "src/sub/a.txt", "another alpha");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        Zip->SetAddOptions(c.Options);
        if (c.Options.Contains(AddRecurseDirs))
            AddPatterns({(Dir / "src/a.txt").string(), (Dir / "src/sub/*.txt").string()});
        else
            AddPatterns({(Dir / "src/a.txt").string(), (Dir / "src/sub/a.txt").string(),
                         (Dir / "src/sub/c.txt").string()});
        Zip->Add();
        EXPECT_EQ(Zip->SuccessCount, 0);
        EXPECT_TRUE(HasMessage(zeAddFile));
        EXPECT_TRUE(ReadFile(archive) == before) << "the archive changed";
        EXPECT_EQ(ReadFile(Dir / "src/a.txt"), "alpha alpha alpha");
        EXPECT_EQ(ReadFile(Dir / "src/sub/a.txt"), "another alpha");
        EXPECT_TRUE(fs::exists(Dir / "src/sub/c.txt"));
    }
}

TEST_F(ZipTest, OneFileNamedTwiceIsStoredAndMovedOnce)
{
    MakeSources();
    Zip->SetAddOptions({AddMove});
    Zip->SetZipFilename((Dir / "m.zip").string());
    fs::current_path(Dir);
    AddPatterns({(Dir / "src/a.txt").string(), "src/./a.txt", (Dir / "src/b.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 2);
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_FALSE(fs::exists(Dir / "src/a.txt"));
    EXPECT_EQ(RunCommand("unzip -p '" + (Dir / "m.zip").string() + "' a.txt").first, "alpha alpha alpha");
}

TEST_F(ZipTest, ArchiveIsNeverAddedToItself)
{
    MakeSources();
    Zip->SetZipFilename((Dir / "src/self.zip").string());
    AddPatterns({(Dir / "src/*.*").string()});
    Zip->Add();
    Zip->SetAddOptions({AddUpdate});
    AddPatterns({(Dir / "src/*.*").string()});
    Zip->Add();
    EXPECT_EQ(Names(*Zip), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ZipTest, MorePatternsThanOneRecordHoldsAreAllAdded)
{
    const int files = MaxFilePatterns + 5;
    for (int i = 0; i < files; ++i) {
        const fs::path p = Dir / "many" / ("f" + std::to_string(i));
        WriteFile(p, std::to_string(i));
        Zip->GetFSpecArgs()->Add(p.string());
    }
    Zip->SetZipFilename((Dir / "many.zip").string());
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, files);
    EXPECT_EQ(Zip->GetCount(), files);
}

TEST_F(ZipTest, LongArchiveNameIsKeptWhole)
{
    MakeSources();
    const fs::path longDir = Dir / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(longDir);
    const fs::path archive = longDir / "archive-with-a-long-name.zip";
    ASSERT_GT(archive.string().size(), 255u);
    Zip->SetZipFilename(archive.string());
    AddPatterns({(Dir / "src/a.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(Names(*Zip), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipTest, AddToANonZipFileLeavesItAlone)
{
    MakeSources();
    WriteFile(Dir / "text.zip", std::string(3000, 't'));
    Zip->SetZipFilename((Dir / "text.zip").string());
    Shown.clear();
    AddPatterns({(Dir / "src/a.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 0);
    EXPECT_TRUE(HasMessage(zeOpenArchive));
    EXPECT_EQ(ReadFile(Dir / "text.zip"), std::string(3000, 't'));
}

TEST_F(ZipTest, EncryptedEntriesNeedThePassword)
{
    MakeSources();
    Zip->SetAddOptions({AddEncrypt});
    Zip->SetPassword("secret");
    Zip->SetZipFilename((Dir / "enc.zip").string());
    AddPatterns({(Dir / "src/a.txt").string()});
    Zip->Add();
    ASSERT_EQ(Zip->SuccessCount, 1);
    EXPECT_EQ(Zip->GetDirEntries()[0].Flag & 1, 1);
    EXPECT_EQ(RunCommand("unzip -P secret -p '" + (Dir / "enc.zip").string() + "' a.txt").first, "alpha alpha alpha");

    Zip->SetExtrBaseDir((Dir / "wrong").string());
    Zip->SetPassword("guess");
    Zip->Extract();
    EXPECT_EQ(Zip->SuccessCount, 0);
    EXPECT_TRUE(HasMessage(zeReadEntry));
    EXPECT_TRUE(fs::is_empty(Dir / "wrong"));

    Zip->SetExtrBaseDir((Dir / "right").string());
    Zip->SetPassword("secret");
    Zip->Extract();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_EQ(ReadFile(Dir / "right/a.txt"), "alpha alpha alpha");
}

// ---- deleting -------------------------------------------------------------------------

TEST_F(ZipTest, DeleteRemovesMatchingEntries)
{
    const fs::path archive = MakeArchive();
    AddPatterns({"A.TXT"});
    Zip->Delete();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_EQ(Names(*Zip), std::vector<std::string>{"b.txt"});
    const auto [list, status] = RunCommand("unzip -l '" + archive.string() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list.find("a.txt"), std::string::npos);

    AddPatterns({"nothing*"});
    Zip->Delete();
    EXPECT_EQ(Zip->SuccessCount, 0);
    EXPECT_EQ(Zip->GetCount(), 1);
}

// ---- extracting -------------------------------------------------------------------------

TEST_F(ZipTest, ExtractIntoBaseDirWithAndWithoutDirNames)
{
    MakeSources();
    fs::current_path(Dir);
    Zip->SetAddOptions({AddDirNames, AddRecurseDirs});
    Zip->SetZipFilename((Dir / "tree.zip").string());
    AddPatterns({"src/*.txt"});
    Zip->Add();
    ASSERT_EQ(Zip->SuccessCount, 3);

    fs::create_directories(Dir / "out");
    Zip->SetExtrBaseDir((Dir / "out").string());
    Zip->SetExtrOptions({ExtrDirNames});
    Zip->Extract();
    EXPECT_EQ(Zip->SuccessCount, 3);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), Dir / "out"));
    EXPECT_EQ(ReadFile(Dir / "out/src/sub/c.txt"), "gamma");
    EXPECT_EQ(ReadFile(Dir / "out/src/b.txt"), std::string(20000, 'b'));
    EXPECT_EQ(MTime(Dir / "out/src/a.txt") / 2, MTime(Dir / "src/a.txt") / 2);

    Zip->SetExtrBaseDir((Dir / "flat").string()); // made when missing
    Zip->SetExtrOptions({});
    AddPatterns({"*c.txt"});
    Zip->Extract();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_EQ(ReadFile(Dir / "flat/c.txt"), "gamma");
    EXPECT_FALSE(fs::exists(Dir / "flat/src"));
}

TEST_F(ZipTest, ExistingFilesAreKeptUnlessAllowed)
{
    MakeArchive();
    WriteFile(Dir / "out/a.txt", "mine");
    SetMTime(Dir / "out/a.txt", 1000000000);
    Zip->SetExtrBaseDir((Dir / "out").string());
    struct TCase {
        ExtrOpts Options;
        bool Replaced;
    };
    const TCase cases[] = {
        {{}, false},
        {{ExtrUpdate}, true},
        {{ExtrOverWrite}, true},
    };
    for (const TCase& c : cases) {
        WriteFile(Dir / "out/a.txt", "mine");
        SetMTime(Dir / "out/a.txt", 1000000000);
        Zip->SetExtrOptions(c.Options);
        AddPatterns({"a.txt"});
        Zip->Extract();
        EXPECT_EQ(ReadFile(Dir / "out/a.txt"), c.Replaced ? "alpha alpha alpha" : "mine");
    }
    Zip->SetExtrOptions({ExtrFreshen});
    Zip->Extract(); // b.txt is not there: freshen leaves it out
    EXPECT_FALSE(fs::exists(Dir / "out/b.txt"));
    Zip->SetExtrOptions({ExtrTest});
    Zip->Extract();
    EXPECT_EQ(Zip->SuccessCount, 2);
    EXPECT_FALSE(fs::exists(Dir / "out/b.txt"));
}

TEST_F(ZipTest, UnsafeEntryNamesAreRefused)
{
    const std::string absolute = (Dir / "abs.txt").string();
    WriteFile(Dir / "evil.zip", MakeZip({{"../evil.txt", "x"},
                                         {absolute, "x"},
                                         {"sub/../../evil2.txt", "x"},
                                         {"..\\evil3.txt", "x"},
                                         {"C:\\evil4.txt", "x"},
                                         {"ok.txt", "fine"}}));
    fs::create_directories(Dir / "out/inner");
    Zip->SetZipFilename((Dir / "evil.zip").string());
    ASSERT_EQ(Zip->GetCount(), 6);
    for (const ExtrOpts options : {ExtrOpts{ExtrDirNames}, ExtrOpts{ExtrOverWrite}}) {
        Messages.clear();
        Zip->SetExtrBaseDir((Dir / "out/inner").string());
        Zip->SetExtrOptions(options);
        Zip->Extract();
        EXPECT_EQ(Zip->SuccessCount, 1);
        EXPECT_EQ(std::count_if(Messages.begin(), Messages.end(), [](const auto& m) { return m.first == zeUnsafeName; }),
                  5);
    }
    EXPECT_EQ(ReadFile(Dir / "out/inner/ok.txt"), "fine");
    EXPECT_FALSE(fs::exists(Dir / "abs.txt"));
    for (const char* name : {"evil.txt", "evil2.txt", "evil3.txt", "evil4.txt", "C:"}) {
        EXPECT_FALSE(fs::exists(Dir / "out" / name)) << name;
        EXPECT_FALSE(fs::exists(Dir / name)) << name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "out/inner"), fs::directory_iterator()), 1);
}

TEST_F(ZipTest, SymbolicLinkInTheTargetIsNotFollowed)
{
    fs::create_directories(Dir / "outside");
    fs::create_directories(Dir / "out");
    fs::create_symlink(Dir / "outside", Dir / "out/link");
    fs::create_symlink(Dir / "outside/file.txt", Dir / "out/file.txt");
    WriteFile(Dir / "l.zip", MakeZip({{"link/x.txt", "x"}, {"file.txt", "replaced"}}));
    Zip->SetZipFilename((Dir / "l.zip").string());
    Zip->SetExtrBaseDir((Dir / "out").string());
    Zip->SetExtrOptions({ExtrDirNames, ExtrOverWrite});
    Zip->Extract();
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_TRUE(fs::is_empty(Dir / "outside"));
    EXPECT_TRUE(HasMessage(zeWriteFile));
    EXPECT_FALSE(fs::is_symlink(Dir / "out/file.txt")); // the link itself was replaced
    EXPECT_EQ(ReadFile(Dir / "out/file.txt"), "replaced");
}

// A link named like an entry is no existing file to keep: whatever the
// options, it is replaced by the entry's own bytes and nothing is written
// where it pointed.
TEST_F(ZipTest, ALinkNamedLikeAnEntryIsReplacedEvenWithoutOverwrite)
{
    fs::create_directories(Dir / "outside");
    fs::create_directories(Dir / "out/sub");
    WriteFile(Dir / "outside/file.txt", "precious");
    WriteFile(Dir / "l.zip", MakeZip({{"sub/a.txt", "entry bytes"}}));
    Zip->SetZipFilename((Dir / "l.zip").string());
    Zip->SetExtrBaseDir((Dir / "out").string());
    const struct {
        const char* What;
        fs::path Target;
        ExtrOpts Options;
    } rows[] = {
        {"a link to a file", Dir / "outside/file.txt", {ExtrDirNames}},
        {"a dangling link", Dir / "outside/none.txt", {ExtrDirNames}},
        {"a link to a file, update", Dir / "outside/file.txt", {ExtrDirNames, ExtrUpdate}},
        {"a link to a file, freshen", Dir / "outside/file.txt", {ExtrDirNames, ExtrFreshen}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        fs::remove(Dir / "out/sub/a.txt");
        fs::create_symlink(row.Target, Dir / "out/sub/a.txt");
        Zip->SetExtrOptions(row.Options);
        Zip->Extract();
        EXPECT_EQ(Zip->SuccessCount, 1);
        EXPECT_FALSE(fs::is_symlink(Dir / "out/sub/a.txt"));
        EXPECT_EQ(ReadFile(Dir / "out/sub/a.txt"), "entry bytes");
        EXPECT_EQ(ReadFile(Dir / "outside/file.txt"), "precious");
        EXPECT_FALSE(fs::exists(Dir / "outside/none.txt"));
    }
}

TEST_F(ZipTest, DamagedArchivesExtractNothing)
{
    const std::string good = MakeZip({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}});
    std::string badCrc = good;
    badCrc[30 + 5] = 'Z'; // a.txt's data no longer matches its CRC
    struct TCase {
        const char* Label;
        std::string Bytes;
        int Extracted;
        int Error;
    };
    const TCase cases[] = {
        {"not a zip", std::string(4000, 'q'), 0, zeOpenArchive},
        {"truncated", good.substr(0, good.size() / 2), 0, zeOpenArchive},
        {"directory past the end", MakeZip({{"a.txt", "aaaa"}}, "", 0x7FFFFFF0), 0, zeOpenArchive},
        {"bad data", badCrc, 1, zeReadEntry},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Messages.clear();
        WriteFile(Dir / "d.zip", c.Bytes);
        const fs::path out = Dir / ("out-" + std::to_string(&c - cases));
        fs::create_directories(out);
        try {
            Zip->SetZipFilename((Dir / "d.zip").string());
        } catch (const Exception&) {
        }
        Zip->SetExtrBaseDir(out.string());
        Zip->Extract();
        EXPECT_EQ(Zip->SuccessCount, c.Extracted);
        EXPECT_TRUE(HasMessage(c.Error));
        EXPECT_FALSE(fs::exists(out / "a.txt"));
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), c.Extracted);
    }
}

// ---- preconditions and engine loading ----------------------------------------------------

TEST_F(ZipTest, OperationsCheckTheirInputFirst)
{
    struct TCase {
        const char* Label;
        std::function<void(TZipMaster&)> Run;
        const char* Text;
    };
    const fs::path missing = Dir / "missing.zip";
    const std::vector<TCase> cases = {
        {"add without files", [&](TZipMaster& z) { z.SetZipFilename(missing.string()); z.Add(); }, "Error - no files to zip"},
        {"add without archive", [](TZipMaster& z) { z.GetFSpecArgs()->Add("x"); z.Add(); }, "Error - no zip file specified"},
        {"delete without files", [&](TZipMaster& z) { z.SetZipFilename(missing.string()); z.Delete(); },
         "Error - no files selected for deletion"},
        {"delete from missing archive", [&](TZipMaster& z) { z.SetZipFilename(missing.string()); z.GetFSpecArgs()->Add("x"); z.Delete(); },
         "Error - no zip file specified"},
        {"extract from missing archive", [&](TZipMaster& z) { z.SetZipFilename(missing.string()); z.Extract(); },
         "Error - no zip file specified"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        Shown.clear();
        TZipMaster zip(nullptr);
        zip.SuccessCount = 5;
        c.Run(zip);
        EXPECT_EQ(Shown, std::vector<std::string>{c.Text});
        EXPECT_EQ(zip.SuccessCount, 0);
        EXPECT_EQ(ZipDllHandle, nullptr);
        EXPECT_EQ(UnzDllHandle, nullptr);
    }
}

TEST_F(ZipTest, EnginesAreLoadedPerCallAndReportTheirVersion)
{
    EXPECT_EQ(Zip->GetZipVers(), 140);
    EXPECT_EQ(Zip->GetUnzVers(), 140);
    EXPECT_EQ(ZipDllHandle, nullptr);
    EXPECT_EQ(UnzDllHandle, nullptr);

    Zip->Load_Zip_Dll(); // loaded before: the operation keeps it loaded
    ASSERT_NE(ZipDllHandle, nullptr);
    MakeArchive();
    EXPECT_NE(ZipDllHandle, nullptr);
    Zip->Unload_Zip_Dll();
    EXPECT_EQ(ZipDllHandle, nullptr);

    Zip->SetTrace(true);
    Shown.clear();
    EXPECT_EQ(Zip->GetUnzVers(), 140);
    EXPECT_EQ(Shown, std::vector<std::string>{"UNZ DLL Loaded"});
}

TEST_F(ZipTest, UnloadableEnginesGiveTheirTexts)
{
    // Libraries that cannot be loaded: the load fails as for a missing one.
    WriteFile(Dir / "engines/libzipdll.so", "not a library");
    WriteFile(Dir / "engines/libunzdll.so", "");
    Zip->SetDLLDirectory((Dir / "engines").string());
    EXPECT_EQ(Zip->GetZipVers(), 0);
    EXPECT_EQ(Zip->GetUnzVers(), 0);
    EXPECT_EQ(Shown, (std::vector<std::string>{"ZIPDLL.DLL not found", "UNZDLL.DLL not found"}));

    WriteFile(Dir / "src/a.txt", "a");
    Shown.clear();
    Zip->SetZipFilename((Dir / "x.zip").string());
    AddPatterns({(Dir / "src/a.txt").string()});
    Zip->Add();
    EXPECT_EQ(Shown, std::vector<std::string>{"ZIPDLL.DLL not found"});
    EXPECT_EQ(Zip->SuccessCount, 0);
    EXPECT_FALSE(Zip->ZipBusy);
    EXPECT_EQ(ZipDllHandle, nullptr);
    EXPECT_FALSE(fs::exists(Dir / "x.zip"));

    WriteFile(Dir / "x.zip", MakeZip({{"a.txt", "a"}}));
    Zip->SetZipFilename((Dir / "x.zip").string());
    Shown.clear();
    Zip->Extract();
    EXPECT_EQ(Shown, std::vector<std::string>{"UNZDLL.DLL not found"});
    EXPECT_FALSE(Zip->UnzBusy);
}

TEST_F(ZipTest, DllDirectoryIsTriedFirst)
{
    // A directory without the engine falls back to the search order.
    fs::create_directories(Dir / "engines");
    Zip->SetDLLDirectory((Dir / "engines").string() + "\\");
    EXPECT_EQ(Zip->GetDLLDirectory(), (Dir / "engines").string());
    EXPECT_EQ(Zip->GetZipVers(), 140);
    EXPECT_TRUE(Shown.empty());

    // A library there without the entry points: both are named.
    fs::copy_file(BuildTree() + "/korvex/lib/libunzdll.so", Dir / "engines/libzipdll.so");
    EXPECT_EQ(Zip->GetZipVers(), 0);
    EXPECT_EQ(Shown, (std::vector<std::string>{"ZipDllExec function not found in ZIPDLL.DLL",
                                               "GetZipDllVersion function not found in ZIPDLL.DLL"}));
    Shown.clear();
    fs::copy_file(BuildTree() + "/korvex/lib/libzipdll.so", Dir / "engines/libunzdll.so");
    EXPECT_EQ(Zip->GetUnzVers(), 0);
    EXPECT_EQ(Shown, (std::vector<std::string>{"UnzDllExec function not found in UNZDLL.DLL",
                                               "GetUnzDllVersion function not found in UNZDLL.DLL"}));
}

// ---- callback -------------------------------------------------------------------------------

TEST_F(ZipTest, CallbackRaisesTheComponentsEvents)
{
    std::vector<std::string> seen;
    Zip->OnProgress = [&](TObject*, ProgressType type, const std::string& name, int size) {
        seen.push_back(std::to_string(type) + ":" + name + ":" + std::to_string(size));
    };
    Zip->OnMessage = [&](TObject*, int code, const std::string& text) {
        seen.push_back("msg" + std::to_string(code) + ":" + text);
    };
    ZCallBackStruct record{};
    record.Caller = static_cast<TComponent*>(Zip.get());
    const auto send = [&](int action, int error, int size, const char* text) {
        record.ActionCode = action;
        record.ErrorNumber = error;
        record.FileSize = size;
        std::snprintf(record.FileNameOrMsg, sizeof record.FileNameOrMsg, "%s", text);
        return TZipMaster::ZCallback(&record);
    };
    EXPECT_EQ(send(1, 0, 42, "file.txt"), 0);
    EXPECT_EQ(send(2, 0, 9, "ignored"), 0);
    EXPECT_EQ(send(3, 0, 9, "ignored"), 0);
    EXPECT_EQ(send(7, 12, 0, "broken\r\n"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"0:file.txt:42", "1: :0", "2: :0", std::string("msg12:broken\0\0", 14)}));

    Zip->OnProgress = [&](TObject*, ProgressType, const std::string&, int) { Zip->Cancel = true; };
    EXPECT_EQ(send(2, 0, 0, ""), -1);
    EXPECT_EQ(send(5, 0, 0, "after"), -1);
}

TEST_F(ZipTest, HandlerExceptionStopsTheEngineAndIsReported)
{
    const fs::path archive = MakeArchive();
    const std::string before = ReadFile(archive);
    WriteFile(Dir / "src/new.txt", "n");
    Zip->OnProgress = [](TObject*, ProgressType type, const std::string&, int) {
        if (type == NewFile)
            throw Exception("handler failed");
    };
    Shown.clear();
    AddPatterns({(Dir / "src/new.txt").string()});
    Zip->Add();
    EXPECT_EQ(Shown, std::vector<std::string>{"Fatal DLL Error: abort exception"});
    EXPECT_EQ(Zip->SuccessCount, 0);
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_FALSE(Zip->ZipBusy);
}

TEST_F(ZipTest, CancelFromAHandlerLeavesTheArchiveAsItWas)
{
    const fs::path archive = MakeArchive();
    const std::string before = ReadFile(archive);
    WriteFile(Dir / "src/new.txt", "n");
    Zip->OnProgress = [&](TObject*, ProgressType type, const std::string&, int) {
        if (type == NewFile)
            Zip->Cancel = true;
    };
    AddPatterns({(Dir / "src/new.txt").string()});
    Zip->Add();
    EXPECT_EQ(Zip->SuccessCount, 0);
    EXPECT_FALSE(Zip->Cancel);
    EXPECT_EQ(ReadFile(archive), before);
}

TEST_F(ZipTest, SecondOperationFromAHandlerDoesNothing)
{
    MakeSources();
    Zip->SetZipFilename((Dir / "n.zip").string());
    int inner = -1;
    Zip->OnProgress = [&](TObject*, ProgressType type, const std::string&, int) {
        if (type != NewFile || inner != -1)
            return;
        Zip->GetFSpecArgs()->Add((Dir / "src/b.txt").string());
        Zip->Add();
        inner = Zip->SuccessCount;
    };
    AddPatterns({(Dir / "src/a.txt").string()});
    Zip->Add();
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(Zip->SuccessCount, 1);
    EXPECT_EQ(Names(*Zip), std::vector<std::string>{"a.txt"});
}

TEST(StripJunkFromString, ReplacesTrailingLineEndsWithNul)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\n", std::string(1, '\0')},
        {"ab\r\n", std::string("ab\0\0", 4)},
        {"ab\n", std::string("ab\0", 3)},
        {"a\rb", std::string("a\0b", 3)}, // the one before the last counts too
        {"ab", "ab"},
        {"\r\n\r\n", std::string("\r\n\0\0", 4)},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripJunkFromString(in), out) << in;
}

// ---- passwords ---------------------------------------------------------------------------------

TEST_F(ZipTest, PasswordsAreAskedAndConfirmed)
{
    struct TCase {
        std::vector<std::string> Answers;
        std::string Password;
        bool Mismatch;
    };
    const TCase cases[] = {
        {{"abc", "abc"}, "abc", false},
        {{"abc", "ABC"}, "", true},
        {{std::string(81, 'x'), std::string(81, 'x')}, "", false},
        {{"abc"}, "", false}, // confirmation cancelled
        {{}, "", false},
    };
    for (const TCase& c : cases) {
        Answers.assign(c.Answers.begin(), c.Answers.end());
        Shown.clear();
        Zip->SetPassword("old");
        Zip->GetAddPassword();
        EXPECT_EQ(Zip->GetPassword(), c.Password);
        EXPECT_EQ(ShownText("Error - passwords do NOT match;\n\rPassword ignored"), c.Mismatch);
    }
    Prompts.clear();
    Answers = {"xyz"};
    Zip->GetExtrPassword();
    EXPECT_EQ(Zip->GetPassword(), "xyz");
    EXPECT_EQ(Prompts, std::vector<std::string>{"Enter Password"});
}

// ---- copying and self-extractors -----------------------------------------------------------------

TEST_F(ZipTest, CopyFileKeepsDateAndReplacesALongerFile)
{
    WriteFile(Dir / "s.bin", std::string(20000, 's'));
    SetMTime(Dir / "s.bin", 1200000000);
    WriteFile(Dir / "d.bin", std::string(50000, 'd'));
    EXPECT_EQ(Zip->CopyFile((Dir / "s.bin").string(), (Dir / "d.bin").string()), 0);
    EXPECT_EQ(ReadFile(Dir / "d.bin"), std::string(20000, 's'));
    EXPECT_EQ(MTime(Dir / "d.bin"), 1200000000);

    // A failed copy leaves the destination as it was.
    EXPECT_EQ(Zip->CopyFile((Dir / "none.bin").string(), (Dir / "d.bin").string()), -3);
    EXPECT_EQ(ReadFile(Dir / "d.bin"), std::string(20000, 's'));
    EXPECT_EQ(Zip->CopyFile((Dir / "s.bin").string(), (Dir / "nodir/d.bin").string()), -1);
}

class ZipSfxTest : public ZipTest {
protected:
    // A stub longer than the part a listing skips, without 'P' bytes.
    std::string MakeStub()
    {
        const std::string stub(15000, 'S');
        WriteFile(Dir / "stub/ZIPSFX.BIN", stub);
        Zip->SetSFXPath((Dir / "stub/ZIPSFX.BIN").string());
        return stub;
    }
};

TEST_F(ZipSfxTest, ConvertsToSelfExtractorAndBack)
{
    const fs::path archive = MakeArchive();
    const std::string zipBytes = ReadFile(archive);
    const std::string stub = MakeStub();
    Zip->SetSFXCaption("Unpack");
    Zip->SetSFXDefaultDir("C:\\Out");
    Zip->SetSFXCommandLine("run.bat");
    Zip->SetSFXOptions({SFXAskFiles, SFXHideOverWriteBox});
    Zip->SetSFXOverWriteMode(OvrNever);

    EXPECT_EQ(Zip->ConvertSFX(), 0);
    const fs::path exe = Dir / "arc.exe";
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(Zip->GetZipFilename(), exe.string());
    EXPECT_EQ(Zip->GetCount(), 2);
    EXPECT_EQ(Zip->SFXOffset, 15000 + 256);
    const std::string sfx = ReadFile(exe);
    ASSERT_EQ(sfx.size(), stub.size() + 256 + zipBytes.size());
    EXPECT_EQ(sfx.substr(0, stub.size()), stub);
    std::string header = "MPU";
    header += static_cast<char>(0x02 | 0x04 | 0x10);
    header += static_cast<char>(6);
    header += static_cast<char>(6);
    header += static_cast<char>(7);
    header += "UnpackC:\\Outrun.bat";
    header.resize(256, '\0');
    EXPECT_EQ(sfx.substr(stub.size(), 256), header);
    EXPECT_EQ(sfx.substr(stub.size() + 256), zipBytes);
    const auto [list, status] = RunCommand("unzip -l '" + exe.string() + "'");
    EXPECT_NE(list.find("b.txt"), std::string::npos) << list;

    EXPECT_EQ(Zip->ConvertZIP(), 0);
    EXPECT_FALSE(fs::exists(exe));
    EXPECT_EQ(Zip->GetZipFilename(), archive.string());
    EXPECT_EQ(ReadFile(archive), zipBytes);
    EXPECT_EQ(Zip->GetCount(), 2);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(ZipSfxTest, ConversionsRefuseWhatTheyCannotUse)
{
    const fs::path archive = MakeArchive();
    Shown.clear();
    Zip->SetSFXCaption(std::string(100, 'c'));
    Zip->SetSFXDefaultDir(std::string(100, 'd'));
    Zip->SetSFXCommandLine(std::string(50, 'l'));
    EXPECT_EQ(Zip->ConvertSFX(), 0);
    EXPECT_EQ(Shown, std::vector<std::string>{"Error - The total size of the 3 text properties exceeds 249!\r\n"
                                              "SFXCaption + SFXDefaultDir + SFXCommandLine = 250"});
    Zip->SetSFXCommandLine(std::string(49, 'l'));

    Shown.clear();
    fs::current_path(Dir);
    Zip->SetSFXPath((Dir / "nostub").string());
    EXPECT_EQ(Zip->ConvertSFX(), 0);
    EXPECT_EQ(Shown, std::vector<std::string>{"Error - ZIPSFX.BIN not found"});
    EXPECT_TRUE(fs::exists(archive));

    MakeStub();
    fs::copy_file(archive, Dir / "arc.jar");
    Zip->SetZipFilename((Dir / "arc.jar").string());
    Shown.clear();
    EXPECT_EQ(Zip->ConvertSFX(), 0);
    EXPECT_EQ(Zip->ConvertZIP(), -3);
    EXPECT_EQ(Shown, (std::vector<std::string>{"Error: input file is not a zip file",
                                               "Error: input file is not an .EXE file"}));

    WriteFile(Dir / "plain.exe", MakeZip({{"a", "b"}}));
    Zip->SetZipFilename((Dir / "plain.exe").string());
    Shown.clear();
    EXPECT_EQ(Zip->ConvertZIP(), 0);
    EXPECT_EQ(Shown.back(), "Error determining the type of SFX archive");
    EXPECT_TRUE(fs::exists(Dir / "plain.exe"));

    Zip->SetZipFilename((Dir / "gone.exe").string());
    Shown.clear();
    EXPECT_EQ(Zip->ConvertZIP(), -3);
    EXPECT_EQ(Shown, std::vector<std::string>{"Error - no archive filename specified"});
}

} // namespace
