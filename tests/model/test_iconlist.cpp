// The icon list: the icon file made from the program's pictures on first
// start, read on later ones, and the pictures handed to new units.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "foundation/stregini.h"
#include "model/iconlist.h"
#include "modeltest.h"
#include "platform/rtl/stream.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/imagelist.h"
#include "registrytest.h"

namespace {

class IconListTest : public RegistryTest {
protected:
    // A first start: a new, empty home with no cache folder yet.
    void SetUp() override
    {
        RegistryTest::SetUp();
        Home = Path("home");
        std::filesystem::create_directories(Home);
        SetEnv("HOME", Home);
        SetEnv("XDG_CACHE_HOME", "");
    }
    std::unique_ptr<TIconList> Make()
    {
        Large = std::make_unique<TImageList>(32, 32);
        Small = std::make_unique<TImageList>(16, 16);
        return std::make_unique<TIconList>(Large.get(), Small.get());
    }
    static std::string StoredIconPath()
    {
        TStRegIni reg("MACHINE", false);
        reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
        return reg.ReadString("Icon Path", "<none>");
    }
    // Whether the file is an icon file with every picture (-1: none or
    // unreadable), as a second IDE would read it.
    static int WholeCount(const std::string& path)
    {
        try {
            TMemoryStream data;
            data.LoadFromFile(path);
            TImageList read(32, 32);
            LoadImageListFromStream(&read, &data);
            return data.Remaining() == 0 ? read.GetCount() : -1;
        } catch (const std::exception&) {
            return -1;
        }
    }
    // The icon file's bytes holding only the first pictures, as a writer
    // stopped part way leaves it.
    static std::string FirstPictures(const std::string& whole, int stored, int counted)
    {
        TMemoryStream data;
        data.WriteBytes(whole);
        data.SetPosition(4);
        for (int i = 0; i < stored; ++i)
            ReadBitmapFromStream(&data);
        Bytes cut;
        cut.I32(counted);
        return cut.Data + whole.substr(4, static_cast<std::size_t>(data.GetPosition()) - 4);
    }
    std::string UserIconFile() const { return Home + "/.cache/korvex/icons/I_32.ifs"; }

    std::string Home;
    std::unique_ptr<TImageList> Large;
    std::unique_ptr<TImageList> Small;
};

TEST_F(IconListTest, FirstStartWritesTheIconFileAndSecondReadsIt)
{
    auto icons = Make();
    EXPECT_EQ(StoredIconPath(), "icons\\");
    const std::string file = Install + "/icons/I_32.ifs";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Large->GetCount(), 25);
    EXPECT_EQ(Small->GetCount(), 25);
    EXPECT_EQ(Small->GetImage(3).width(), 16);
    // A count, then whole BMP files one after the other.
    TMemoryStream data;
    data.LoadFromFile(file);
    EXPECT_EQ(data.ReadInt32(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(ReadBitmapFromStream(&data).width(), 32);
    EXPECT_EQ(data.Remaining(), 0);
    const QImage classPicture = Large->GetImage(9);
    icons = Make();
    const std::string again = FileText(file);
    EXPECT_EQ(Large->GetCount(), 25);
    EXPECT_EQ(Large->GetImage(9), classPicture);
    EXPECT_EQ(FileText(file), again);
}

TEST_F(IconListTest, StoredIconPathIsRelativeToTheProgram)
{
    {
        TStRegIni reg("MACHINE", false);
        reg.CreateKey("SOFTWARE\\Vardane\\Korvex");
        reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
        reg.WriteString("Icon Path", "pictures\\");
    }
    std::filesystem::create_directories(Install + "/pictures");
    auto icons = Make();
    EXPECT_EQ(icons->GetIconFilePath(), Install + "/pictures/I_32.ifs");
    EXPECT_TRUE(std::filesystem::exists(Install + "/pictures/I_32.ifs"));
}

TEST_F(IconListTest, GetImageSharesOneBitmapAndShowsFailures)
{
    auto icons = Make();
    TBitmap* first = icons->GetImage(9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Image(), Large->GetImage(9));
    EXPECT_EQ(icons->GetImage(2), first);
    EXPECT_EQ(icons->GetImage(99), nullptr);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].Text.find("Invalid ImageList Index"), std::string::npos);
}

TEST_F(IconListTest, DamagedIconFileIsKeptAndThePicturesStillCome)
{
    std::filesystem::create_directories(Install + "/icons");
    Bytes damaged;
    damaged.I32(25).Raw("BM").I32(1 << 20);
    WriteWhole(Install + "/icons/I_32.ifs", damaged.Data);
    auto icons = Make();
    EXPECT_EQ(Large->GetCount(), 25);
    EXPECT_EQ(ReadWhole(Install + "/icons/I_32.ifs"), damaged.Data);
}

// An icon file with fewer pictures than the program needs is what an IDE
// starting at the same moment found while the first one was still writing:
// it is never taken, so no picture index fails.
TEST_F(IconListTest, AnIconFileWithoutEveryPictureIsNeverTaken)
{
    Make();
    const std::string whole = ReadWhole(Install + "/icons/I_32.ifs");
    const struct {
        const char* Name;
        int Stored;
        int Counted;
    } cases[] = {
        {"five pictures counted five", 5, 5},
        {"three pictures counted 25", 3, 25},
        {"no picture", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string partial = FirstPictures(whole, c.Stored, c.Counted);
        WriteWhole(Install + "/icons/I_32.ifs", partial);
        std::filesystem::remove_all(Home + "/.cache");
        Boxes.clear();
        auto icons = Make();
        EXPECT_EQ(Large->GetCount(), 25);
        EXPECT_EQ(Small->GetCount(), 25);
        EXPECT_NE(icons->GetImage(24), nullptr);
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(ReadWhole(Install + "/icons/I_32.ifs"), partial);
        // The user's copy is whole, and the next start takes it.
        EXPECT_EQ(WholeCount(UserIconFile()), 25);
        icons = Make();
        EXPECT_EQ(icons->GetIconFilePath(), UserIconFile());
        EXPECT_EQ(Large->GetCount(), 25);
    }
}

// An installation folder that cannot take the icon file (here: "icons" is
// a file, which even root cannot make a folder of) keeps it in the user's
// cache folder, XDG_CACHE_HOME or ~/.cache.
TEST_F(IconListTest, AnInstallationThatCannotBeWrittenKeepsTheIconFileInTheUsersCache)
{
    WriteWhole(Install + "/icons", "not a folder");
    const struct {
        const char* Name;
        std::string CacheHome;
        std::string Expected;
    } cases[] = {
        {"XDG_CACHE_HOME", Path("xdgcache"), Path("xdgcache") + "/korvex/icons/I_32.ifs"},
        {"home", "", Home + "/.cache/korvex/icons/I_32.ifs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetEnv("XDG_CACHE_HOME", c.CacheHome);
        Boxes.clear();
        auto icons = Make();
        EXPECT_EQ(Large->GetCount(), 25);
        EXPECT_EQ(icons->GetIconFilePath(), c.Expected);
        EXPECT_EQ(WholeCount(c.Expected), 25);
        const std::string written = ReadWhole(c.Expected);
        const auto when = std::filesystem::last_write_time(c.Expected);
        icons = Make();
        EXPECT_EQ(Large->GetCount(), 25);
        EXPECT_EQ(ReadWhole(c.Expected), written);
        EXPECT_EQ(std::filesystem::last_write_time(c.Expected), when);
        EXPECT_TRUE(Boxes.empty());
    }
    EXPECT_EQ(ReadWhole(Install + "/icons"), "not a folder");
}

// Two IDEs starting at once from one installation with a new home: each
// gets every picture without a box, and the icon file is whole whenever
// anyone looks at it.
TEST_F(IconListTest, TwoStartsAtOnceEachGetEveryPictureAndTheFileIsAlwaysWhole)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(Install + "/icons");
        std::filesystem::remove_all(Home + "/.cache");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> starts;
        for (int i = 0; i < 2; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                char c;
                [[maybe_unused]] const ssize_t n = ::read(go[0], &c, 1);
                bool ok = false;
                try {
                    Boxes.clear();
                    auto icons = Make();
                    ok = Large->GetCount() == 25 && icons->GetImage(24) && Boxes.empty();
                } catch (...) {
                }
                ::_exit(ok ? 0 : 1);
            }
            starts.push_back(pid);
        }
        ::close(go[0]);
        // What a third IDE would read at any moment of the two starts.
        std::atomic<bool> done{false};
        std::vector<int> seen;
        std::thread looker([&] {
            while (!done) {
                if (std::filesystem::exists(Install + "/icons/I_32.ifs"))
                    seen.push_back(WholeCount(Install + "/icons/I_32.ifs"));
            }
        });
        ::close(go[1]);
        for (const pid_t pid : starts) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        done = true;
        looker.join();
        for (const int count : seen)
            ASSERT_EQ(count, 25) << "after " << seen.size() << " looks";
        EXPECT_EQ(WholeCount(Install + "/icons/I_32.ifs"), 25);
        EXPECT_FALSE(std::filesystem::exists(UserIconFile()));
    }
}

} // namespace
