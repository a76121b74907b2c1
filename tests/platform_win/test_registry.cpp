#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/win/dirlock.h"
#include "platform/win/processmark.h"
#include "platform/win/registry.h"
#include "tests/containedprogram.h"
#include "tests/testdir.h"

namespace {

// A key handle closed with its owner.
class TKey {
public:
    TKey() = default;
    explicit TKey(HKEY key) : Key(key) {}
    ~TKey()
    {
        if (Key)
            RegCloseKey(Key);
    }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    HKEY* Out() { return &Key; }
    operator HKEY() const { return Key; }

private:
    HKEY Key = nullptr;
};

struct TStored {
    DWORD Type = 0;
    std::vector<BYTE> Data;
    bool operator==(const TStored&) const = default;
};

std::vector<BYTE> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<BYTE> Dword(DWORD v)
{
    std::vector<BYTE> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

LONG Create(HKEY root, const char* path, TKey& key, TRegistryStore* store = nullptr)
{
    if (store)
        return store->RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
    return RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr);
}

LONG Set(HKEY key, const char* name, const TStored& v)
{
    return RegSetValueEx(key, name, 0, v.Type, v.Data.data(), static_cast<DWORD>(v.Data.size()));
}

// The value as a reader that asks for the size first sees it.
LONG Query(HKEY key, const char* name, TStored& v, TRegistryStore* store = nullptr)
{
    auto query = [&](DWORD* type, BYTE* data, DWORD* size) {
        return store ? store->RegQueryValueEx(key, name, nullptr, type, data, size)
                     : RegQueryValueEx(key, name, nullptr, type, data, size);
    };
    DWORD size = 0;
    if (const LONG r = query(&v.Type, nullptr, &size); r != ERROR_SUCCESS)
        return r;
    v.Data.assign(size, 0);
    return query(&v.Type, v.Data.data(), &size);
}

const std::vector<std::pair<std::string, TStored>>& SampleValues()
{
    static const std::vector<std::pair<std::string, TStored>> values = {
        {"Text", {REG_SZ, Bytes(std::string("C:\\Program Files\\Korvex\0", 24))}},
        {"", {REG_SZ, Bytes(std::string("unnamed\0", 8))}},
        {"Latin1", {REG_SZ, Bytes(std::string("caf\xE9\0", 5))}},
        {"Minus one", {REG_DWORD, Dword(0xFFFFFFFF)}},
        {"Zero", {REG_DWORD, Dword(0)}},
        {"Blob", {REG_BINARY, {0x00, 0xFF, 0x10, 0x00, 0x7F}}},
        {"Empty blob", {REG_BINARY, {}}},
        {"Big", {REG_BINARY, std::vector<BYTE>(200000, 0xA5)}},
        {"Odd type", {11, Bytes("12345678")}},
    };
    return values;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KORVEX_REGISTRY_DIR", Dir.Name().c_str(), 1);
        ::unsetenv("KORVEX_REGISTRY_DIR_HKLM");
    }
    void TearDown() override { ::unsetenv("KORVEX_REGISTRY_DIR"); }

    std::string HiveFile(const std::string& root = "HKEY_CURRENT_USER") const { return Dir / (root + ".hive"); }

    void WriteSamples(const char* path)
    {
        TKey key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, path, key), ERROR_SUCCESS);
        for (const auto& [name, value] : SampleValues())
            ASSERT_EQ(Set(key, name.c_str(), value), ERROR_SUCCESS) << name;
    }

    // Non-fatal checks, so that a forked child can count its failures.
    int CountWrongSamples(const char* path, TRegistryStore* store = nullptr)
    {
        TKey key;
        const LONG opened = store ? store->RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, key.Out())
                                  : RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, key.Out());
        if (opened != ERROR_SUCCESS)
            return 1000;
        int wrong = 0;
        for (const auto& [name, value] : SampleValues()) {
            TStored read;
            const bool same = Query(key, name.c_str(), read, store) == ERROR_SUCCESS && read == value;
            EXPECT_TRUE(same) << name;
            wrong += same ? 0 : 1;
        }
        return wrong;
    }

    TTestDir Dir;
};

int ExitCodeOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// --- values ---

TEST_F(Registry, ValuesOfEveryTypeSurviveANewStoreObject)
{
    WriteSamples("Software\\Korvex\\Options");
    TRegistryStore fresh;
    EXPECT_EQ(CountWrongSamples("software\\KORVEX\\options", &fresh), 0);
}

TEST_F(Registry, ValuesCrossToAndFromAChildProcess)
{
    // The parent's view is warm before the child writes, so it must notice
    // the file changed under it.
    TKey warm;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", warm), ERROR_SUCCESS);
    const pid_t writer = ::fork();
    if (writer == 0) {
        WriteSamples("Software\\Korvex\\FromChild");
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ASSERT_EQ(ExitCodeOf(writer), 0);
    EXPECT_EQ(CountWrongSamples("Software\\Korvex\\FromChild"), 0);

    WriteSamples("Software\\Korvex\\FromParent");
    const pid_t reader = ::fork();
    if (reader == 0)
        ::_exit(CountWrongSamples("Software\\Korvex\\FromParent") == 0 ? 0 : 1);
    EXPECT_EQ(ExitCodeOf(reader), 0);
}

TEST_F(Registry, QueryValueFollowsTheWin32BufferRules)
{
    TKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", key), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Name", {REG_SZ, Bytes(std::string("abcdef\0", 7))}), ERROR_SUCCESS);

    DWORD type = 0, size = 3;
    BYTE small[3] = {};
    EXPECT_EQ(RegQueryValueEx(key, "name", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);
    size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "NAME", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, small, nullptr), ERROR_INVALID_PARAMETER);

    // Setting a name that differs only in case replaces the value.
    ASSERT_EQ(Set(key, "NAME", {REG_DWORD, Dword(5)}), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(RegDeleteValue(key, "name"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "name"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AKeyOpenedForReadingRefusesWrites)
{
    TKey created, readOnly;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", created), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_READ, readOnly.Out()), ERROR_SUCCESS);
    EXPECT_EQ(Set(readOnly, "x", {REG_DWORD, Dword(1)}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(readOnly, "x"), ERROR_ACCESS_DENIED);
    TKey child;
    EXPECT_EQ(RegCreateKeyEx(readOnly, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.Out(), nullptr),
              ERROR_ACCESS_DENIED);
}

TEST_F(Registry, HandlesThatAreNotOursAreRefused)
{
    const HKEY bogus = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    TKey key;
    EXPECT_EQ(RegOpenKeyEx(bogus, "x", 0, KEY_READ, key.Out()), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(bogus, "x", {REG_DWORD, Dword(1)}), ERROR_INVALID_HANDLE);

    HKEY closed = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &closed, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(Set(closed, "x", {REG_DWORD, Dword(1)}), ERROR_INVALID_HANDLE);
}

// --- keys ---

TEST_F(Registry, SubKeysEnumerateInNameOrderIgnoringCase)
{
    TKey parent, a, b, c, again;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             parent.Out(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(Create(parent, "beta", b), ERROR_SUCCESS);
    ASSERT_EQ(Create(parent, "Gamma\\Deep", c), ERROR_SUCCESS);
    ASSERT_EQ(Create(parent, "ALPHA", a), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\korvex\\Beta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             again.Out(), &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    std::vector<std::string> names;
    char name[256];
    DWORD index = 0;
    for (;; ++index) {
        DWORD size = sizeof name;
        const LONG r = RegEnumKeyEx(parent, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "beta", "Gamma"}));

    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyEx(parent, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    DWORD subKeys = 0, longest = 0;
    ASSERT_EQ(RegQueryInfoKey(parent, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(longest, 5u);
}

TEST_F(Registry, ValuesEnumerateInTheOrderTheyWereFirstSet)
{
    TKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", key), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Zeta", {REG_DWORD, Dword(1)}), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "alpha", {REG_BINARY, {1, 2, 3}}), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "ZETA", {REG_DWORD, Dword(2)}), ERROR_SUCCESS);

    char name[32];
    BYTE data[8];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    ASSERT_EQ(RegEnumValue(key, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Zeta");
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(dataSize, 4u);
    EXPECT_EQ(data[0], 2);
    nameSize = sizeof name;
    dataSize = 2;
    EXPECT_EQ(RegEnumValue(key, 1, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 3u);
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValue(key, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, DeleteKeyRefusesSubKeysButTakesValuesAlong)
{
    TKey withValues, withChild, grandChild;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex\\Values", withValues), ERROR_SUCCESS);
    ASSERT_EQ(Set(withValues, "v", {REG_DWORD, Dword(1)}), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex\\Parent\\Child", grandChild), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Korvex\\Parent"), ERROR_ACCESS_DENIED);
    TKey stillThere;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex\\Parent\\Child", 0, KEY_READ, stillThere.Out()),
              ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "software\\korvex\\values"), ERROR_SUCCESS);
    EXPECT_EQ(Set(withValues, "v", {REG_DWORD, Dword(2)}), ERROR_KEY_DELETED);
    TKey gone;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex\\Values", 0, KEY_READ, gone.Out()),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Korvex\\Values"), ERROR_FILE_NOT_FOUND);

    // Depth first, as the caller that empties a key does.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Korvex\\Parent\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Korvex\\Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

// --- hive files ---

TEST_F(Registry, WritesLeaveOnlyTheHiveFiles)
{
    WriteSamples("Software\\Korvex");
    TKey machine;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Korvex", machine), ERROR_SUCCESS);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Name()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"HKEY_CURRENT_USER.hive", "HKEY_LOCAL_MACHINE.hive"}));
}

namespace {

// A process number no process has now: a child's, reaped.
pid_t FreeProcessNumber()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A write's record of its writer, as the store makes it, for mark.
std::string WriterRecord(const TProcessMark& mark)
{
    return ProcessMarks::RecordOf(mark, "writer");
}

// This process's mark, changed by change.
TProcessMark MarkLike(const std::function<void(TProcessMark&)>& change)
{
    TProcessMark mark = ProcessMarks::MarkOf(::getpid());
    change(mark);
    return mark;
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// What a writer killed midway left beside the hive goes at a process's
// first look at it, and the hive reads as it was, once its record proves
// its writer gone; a file that is not proven such a leftover (its writer
// alive, of another process-number space or unrecorded, another content,
// another hive's name, a link) stays.
TEST_F(Registry, AKilledWritersTemporaryGoesAtTheFirstLookAndNothingElse)
{
    WriteSamples("Software\\Korvex");
    const pid_t dead = FreeProcessNumber();
    const std::string deadName = std::to_string(dead);
    const auto plant = [&](const std::string& name, const std::string& text) {
        std::ofstream(Dir / name, std::ios::binary) << text;
    };
    const auto temporary = [](pid_t pid, const char* tag) {
        return "HKEY_CURRENT_USER.hive.tmp" + std::to_string(pid) + "." + tag;
    };
    const std::string hiveStart = "KORVEXRG\x01\0\0\0";
    const TProcessMark gone = MarkLike([&](TProcessMark& mark) { mark.Pid = dead; });
    // Its number now names another process, which started at another time.
    const TProcessMark reused = MarkLike([](TProcessMark& mark) {
        mark.Pid = ::getppid();
        mark.Started = 1;
    });
    const TProcessMark live = ProcessMarks::MarkOf(::getppid());
    const TProcessMark otherSpace = MarkLike([&](TProcessMark& mark) {
        mark.Pid = dead;
        mark.Space = "0:1";
        mark.PidSpace = "pid:[1]";
    });
    const struct {
        const char* Case;
        std::string Name;
        std::string Text;
        std::optional<TProcessMark> Writer; // its record beside it
        bool Goes;
    } rows[] = {
        {"a gone writer's hive start", temporary(dead, "0123456789abcdef"), hiveStart, gone, true},
        {"a gone writer's empty file", temporary(dead, "00000000000000ff"), "", gone, true},
        {"a gone writer's first bytes", temporary(dead, "00000000000000aa"), "KORV", gone, true},
        {"a writer whose number was used again", temporary(::getppid(), "00000000000000bb"), hiveStart, reused, true},
        {"its writer alive", temporary(::getppid(), "0123456789abcdef"), hiveStart, live, false},
        {"its writer of another process-number space", temporary(dead, "00000000000000cc"), hiveStart, otherSpace,
         false},
        {"its writer unrecorded", temporary(dead, "00000000000000dd"), hiveStart, std::nullopt, false},
        {"not a hive's start", temporary(dead, "1111111111111111"), "notes of the user", gone, false},
        {"another hive's", "HKEY_USERS.hive.tmp" + deadName + ".0123456789abcdef", hiveStart, gone, false},
        {"not the naming", "HKEY_CURRENT_USER.hive.tmp" + deadName + ".012345678", hiveStart, gone, false},
    };
    std::vector<std::string> expected = {"HKEY_CURRENT_USER.hive", "target"};
    for (const auto& row : rows) {
        plant(row.Name, row.Text);
        if (row.Writer)
            plant(row.Name + ".writer", WriterRecord(*row.Writer));
        if (!row.Goes) {
            expected.push_back(row.Name);
            if (row.Writer)
                expected.push_back(row.Name + ".writer");
        }
    }
    plant("target", hiveStart);
    const std::string link = temporary(dead, "2222222222222222");
    std::filesystem::create_symlink(Dir / "target", Dir / link);
    plant(link + ".writer", WriterRecord(gone));
    expected.push_back(link);
    expected.push_back(link + ".writer");
    // A record whose writer was killed before it made its file, or after it
    // renamed it.
    plant(temporary(dead, "3333333333333333") + ".writer", WriterRecord(gone));

    TRegistryStore fresh(Dir.Name());
    EXPECT_EQ(CountWrongSamples("Software\\Korvex", &fresh), 0);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(Dir.Name()), expected);
}

namespace {

// The machine id of this process's marks, for a test's length.
class TMarkMachineId {
public:
    explicit TMarkMachineId(std::string id) : Before(SetMarkMachineId(std::move(id))) {}
    ~TMarkMachineId() { SetMarkMachineId(Before); }
    TMarkMachineId(const TMarkMachineId&) = delete;
    TMarkMachineId& operator=(const TMarkMachineId&) = delete;

private:
    std::optional<std::string> Before;
};

// Directory locks, for a test's length, as in a folder shared with writers
// they do not reach: each taken, none keeping another out.
class TLocksReachingNobody {
public:
    TLocksReachingNobody() { SetDirectoryLockCall([](int, int) { return 0; }); }
    ~TLocksReachingNobody() { SetDirectoryLockCall({}); }
    TLocksReachingNobody(const TLocksReachingNobody&) = delete;
    TLocksReachingNobody& operator=(const TLocksReachingNobody&) = delete;
};

// korvex_store_writer's arguments to run it without a machine id on this
// kernel; contained, also in a process-number space of its own with /proc
// mounted for it or the host's kept, and numbered as no process is here.
// Told to go on when its input closes.
struct TPlace {
    bool Contained = false;
    bool OwnProc = false;
};

std::vector<std::string> StoreWriter(const std::string& role, const std::string& dir, const TPlace& place,
                                     const std::string& empty)
{
    return WithoutMachineId({KORVEX_STORE_WRITER, role, dir}, empty, place.Contained, place.OwnProc,
                            place.Contained ? FreeProcessNumber() : 0);
}

} // namespace

// Containers on one kernel share its boot; without a machine id on either
// side and with folder locks that keep nobody out, only the
// process-number space a write records tells whether its number names its
// writer: a writer of another space, or of one that cannot be told (its
// /proc the host's), is never judged gone. Its temporary file stays while
// it writes, and its write ends whole, either way between host and
// container.
TEST_F(Registry, AWriterInAnotherProcessNumberSpaceKeepsItsTemporaryFile)
{
    if (const std::string why = WhyNoContainers(); !why.empty())
        GTEST_SKIP() << why;
    const TMarkMachineId none("");
    const TLocksReachingNobody noLocks;
    const std::string empty = Dir / "empty";
    std::ofstream(empty).flush();
    int round = 0;
    for (const bool ownProc : {true, false}) {
        for (const bool containerWrites : {true, false}) {
            SCOPED_TRACE(std::string(containerWrites ? "a write in the container, a look on the host"
                                                     : "a write on the host, a look in the container") +
                         (ownProc ? ", the container's own /proc" : ", the host's /proc in the container"));
            const std::string dir = Dir / ("store" + std::to_string(++round));
            std::filesystem::create_directory(dir);
            const TPlace container{true, ownProc};
            const TPlace host{false, false};
            TPipedProgram writer(StoreWriter("stage", dir, containerWrites ? container : host, empty));
            ASSERT_EQ(writer.Line(), "staged");
            const std::vector<std::string> staged = FilesIn(dir);
            ASSERT_EQ(staged.size(), 2u) << "the temporary file and its writer's record";
            if (containerWrites) {
                TRegistryStore looker(dir);
                TKey key;
                looker.RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, key.Out());
            } else {
                TPipedProgram looker(StoreWriter("look", dir, container, empty));
                EXPECT_EQ(looker.Line(), "looked");
            }
            EXPECT_EQ(FilesIn(dir), staged) << "a live writer's temporary file was removed";
            writer.CloseInput();
            EXPECT_EQ(writer.Line(), "written");
            writer.Wait();
            EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"HKEY_CURRENT_USER.hive"});
            TRegistryStore fresh(dir);
            TKey written;
            EXPECT_EQ(fresh.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Contained", 0, KEY_READ, written.Out()),
                      ERROR_SUCCESS);
        }
    }
}

// The values of a key replaced as a whole: one write, read back in the
// given order, the key made on the way; a change that declines writes
// nothing.
TEST_F(Registry, UpdateValuesReplacesAKeysValuesInOneWrite)
{
    WriteSamples("Software\\Korvex\\List");
    std::vector<std::string> steps;
    SetHiveWriteStepHook([&](const char* step) { steps.emplace_back(step); });
    const LONG r = RegUpdateValues(HKEY_CURRENT_USER, "Software\\Korvex\\List", [](std::vector<TRegValue>& values) {
        EXPECT_EQ(values.size(), SampleValues().size()) << "the values as stored";
        values = {{"Item_1", REG_SZ, Bytes(std::string("b\0", 2))}, {"Item_0", REG_SZ, Bytes(std::string("a\0", 2))}};
        return true;
    });
    EXPECT_EQ(r, ERROR_SUCCESS);
    EXPECT_EQ(steps, (std::vector<std::string>{"locked", "staged", "renamed", "synced"}));
    steps.clear();
    EXPECT_EQ(RegUpdateValues(HKEY_CURRENT_USER, "Software\\Korvex\\New\\Key",
                              [](std::vector<TRegValue>& values) {
                                  values.push_back({"x", REG_DWORD, Dword(3)});
                                  return true;
                              }),
              ERROR_SUCCESS);
    EXPECT_EQ(RegUpdateValues(HKEY_CURRENT_USER, "Software\\Korvex\\List", [](std::vector<TRegValue>&) { return false; }),
              ERROR_SUCCESS);
    SetHiveWriteStepHook({});
    EXPECT_EQ(steps.size(), 4u) << "one write for the new key, none for the declined change";

    TRegistryStore fresh(Dir.Name());
    TKey list;
    ASSERT_EQ(fresh.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex\\List", 0, KEY_READ, list.Out()), ERROR_SUCCESS);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD size = sizeof name;
        if (fresh.RegEnumValue(list, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Item_1", "Item_0"}));
    TKey made;
    EXPECT_EQ(fresh.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex\\New\\Key", 0, KEY_READ, made.Out()), ERROR_SUCCESS);
    TKey readOnly;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_READ, readOnly.Out()), ERROR_SUCCESS);
    EXPECT_EQ(RegUpdateValues(readOnly, "List", [](std::vector<TRegValue>&) { return true; }), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, HiveFileLayoutIsFixed)
{
    TRegKey root;
    root.SetValue("A", REG_DWORD, {1, 0, 0, 0});
    root.AddSubKey("K");
    const std::string expected = std::string("KORVEXRG") +
                                 std::string("\x01\0\0\0", 4) +                    // version
                                 std::string("\x07\0\0\0\0\0\0\0", 8) +            // generation
                                 std::string("\x42\0\0\0\0\0\0\0", 8) +            // body length 66
                                 std::string("\0\0\0\0" "\0\0\0\0", 8) +           // root: name, class
                                 std::string(8, '\0') +                            // last write
                                 std::string("\x01\0\0\0" "\x01\0\0\0" "A", 9) +   // one value named A
                                 std::string("\x04\0\0\0" "\x04\0\0\0", 8) +       // REG_DWORD, 4 bytes
                                 std::string("\x01\0\0\0", 4) +                    // 1
                                 std::string("\x01\0\0\0", 4) +                    // one sub key
                                 std::string("\x01\0\0\0" "K" "\0\0\0\0", 9) +     // named K, no class
                                 std::string(8, '\0') +                            // last write
                                 std::string("\0\0\0\0" "\0\0\0\0", 8) +           // no values, no sub keys
                                 "HEND";
    EXPECT_EQ(WriteHive(root, 7), expected);
    const THiveImage image = ReadHive(expected, "fixture");
    EXPECT_EQ(image.Generation, 7u);
    ASSERT_NE(image.Root->FindSubKey("k"), nullptr);
    ASSERT_NE(image.Root->FindValue("a"), nullptr);
    EXPECT_EQ(image.Root->FindValue("a")->Type, REG_DWORD);
}

TEST_F(Registry, DamagedHiveRaisesAndIsNeverOverwritten)
{
    WriteSamples("Software\\Korvex");
    const std::string good = FileText(HiveFile());
    std::string badVersion = good;
    badVersion[8] = 2;
    std::string badCount = good;
    badCount.replace(HiveHeaderSize + 16, 4, "\xFF\xFF\xFF\x7F"); // the root's value count
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "truncated"},
        {"empty", "", "truncated"},
        {"cut in the magic", "KORV", "truncated"},
        {"foreign", "[HKEY_CURRENT_USER\\Software]\n", "not a registry hive file"},
        {"wrong version", badVersion, "version 2"},
        {"trailing bytes", good + "x", "damaged"},
        {"count beyond the body", badCount, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(HiveFile(), c.bytes);
        TKey key;
        try {
            RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_READ, key.Out());
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryError& e) {
            EXPECT_NE(std::string(e.what()).find(HiveFile()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_THROW(Set(HKEY_CURRENT_USER, "x", {REG_DWORD, Dword(1)}), ERegistryError);
        TKey created;
        EXPECT_THROW(Create(HKEY_CURRENT_USER, "New", created), ERegistryError);
        TRegistryStore other;
        EXPECT_THROW(Create(HKEY_CURRENT_USER, "New", created, &other), ERegistryError);
        EXPECT_EQ(FileText(HiveFile()), c.bytes);
    }
    // Once the file is sound again, it is read again.
    WriteText(HiveFile(), good);
    EXPECT_EQ(CountWrongSamples("Software\\Korvex"), 0);
}

// A store kept in a folder of dotfiles is a link there: every write
// replaces the link's target, the link stays as the user made it, and the
// target is a whole hive that the folder it lies in reads alone.
TEST_F(Registry, ALinkedHiveStaysALinkAndItsTargetTakesTheWrites)
{
    namespace fs = std::filesystem;
    struct TCase {
        const char* What;
        std::string Link;   // what the hive file's link holds
        bool TargetExists;  // a hive there before the first write
        bool ThroughSecond; // the link leads to another link, then the file
    };
    const std::string dotfiles = Dir / "dotfiles";
    const std::string target = dotfiles + "/HKEY_CURRENT_USER.hive";
    const TCase cases[] = {
        {"relative", "dotfiles/HKEY_CURRENT_USER.hive", true, false},
        {"absolute", target, true, false},
        {"not there yet", "dotfiles/HKEY_CURRENT_USER.hive", false, false},
        {"a link to a link", "second.hive", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(dotfiles);
        fs::remove(HiveFile());
        fs::remove(Dir / "second.hive");
        fs::create_directories(dotfiles);
        if (c.TargetExists) {
            TRegistryStore direct(dotfiles);
            TKey key;
            ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Before", key, &direct), ERROR_SUCCESS);
        }
        if (c.ThroughSecond)
            fs::create_symlink(target, Dir / "second.hive");
        fs::create_symlink(c.Link, HiveFile());

        WriteSamples("Software\\Korvex");
        TRegistryStore other; // another window's writes, through the link too
        TKey key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex\\Recent", key, &other), ERROR_SUCCESS);
        ASSERT_EQ(other.RegUpdateValues(HKEY_CURRENT_USER, "Software\\Korvex\\Recent",
                                        [](std::vector<TRegValue>& values) {
                                            values.push_back({"Item_0", REG_SZ, Bytes(std::string("a.mpj\0", 6))});
                                            return true;
                                        }),
                  ERROR_SUCCESS);

        ASSERT_TRUE(fs::is_symlink(HiveFile()));
        EXPECT_EQ(fs::read_symlink(HiveFile()).string(), c.Link);
        EXPECT_EQ(fs::is_symlink(Dir / "second.hive"), c.ThroughSecond);
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        TRegistryStore direct(dotfiles);
        EXPECT_EQ(CountWrongSamples("Software\\Korvex", &direct), 0);
        TStored item;
        TKey recent;
        ASSERT_EQ(direct.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex\\Recent", 0, KEY_READ, recent.Out()),
                  ERROR_SUCCESS);
        EXPECT_EQ(Query(recent, "Item_0", item, &direct), ERROR_SUCCESS);
        TKey before;
        EXPECT_EQ(direct.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Before", 0, KEY_READ, before.Out()),
                  c.TargetExists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        // Nothing of the writes' own is left in either folder.
        for (const std::string& folder : {Dir.Name(), dotfiles})
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

namespace {

// What work, run in a child as nobody (uid 65534), says; as another user,
// root's files obey their permission bits.
std::string SaidAsNobody(const std::function<std::string()>& work)
{
    int told[2];
    if (::pipe(told) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(100);
        const std::string said = work();
        ::_exit(::write(told[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0 : 101);
    }
    ::close(told[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(told[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(told[0]);
    const int code = ExitCodeOf(child);
    return code == 0 ? said : "exit " + std::to_string(code);
}

// The answers of a reader and a writer of the key, and the store's reason.
std::string ReadAndWriteAnswers(TRegistryStore& store)
{
    TKey key;
    const LONG opened = store.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_READ, key.Out());
    const std::string readWhy = RegistryFailureText();
    TKey created;
    const LONG made = Create(HKEY_CURRENT_USER, "Software\\Korvex\\New", created, &store);
    return std::to_string(opened) + " " + std::to_string(made) + " " + readWhy;
}

} // namespace

// A store that cannot be read is unknown, not empty: every call on it
// fails, naming the file and the system's reason, and nothing is written
// over it.
TEST_F(Registry, AHiveThatCannotBeReadFailsSayingWhyAndIsNeverWrittenOver)
{
    namespace fs = std::filesystem;
    struct TCase {
        const char* What;
        std::function<void()> Make;
        const char* Reason;
        bool AsAnotherUser;
    };
    const TCase cases[] = {
        {"a folder in its place", [&] { fs::create_directory(HiveFile()); }, "Is a directory", false},
        {"a link to itself", [&] { fs::create_symlink("HKEY_CURRENT_USER.hive", HiveFile()); },
         "Too many levels of symbolic links", false},
        {"no permission to read",
         [&] {
             WriteSamples("Software\\Korvex");
             fs::permissions(HiveFile(), fs::perms::none);
         },
         "Permission denied", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(HiveFile());
        c.Make();
        const std::string before =
            fs::is_regular_file(fs::symlink_status(HiveFile())) ? FileText(HiveFile()) : std::string();
        std::string answers;
        if (c.AsAnotherUser && ::geteuid() == 0) {
            fs::permissions(Dir.Name(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
            answers = SaidAsNobody([] {
                TRegistryStore store;
                return ReadAndWriteAnswers(store);
            });
        } else {
            TRegistryStore store;
            answers = ReadAndWriteAnswers(store);
        }
        const std::string denied = std::to_string(ERROR_ACCESS_DENIED);
        EXPECT_EQ(answers.rfind(denied + " " + denied + " Cannot open file \"" + HiveFile() + "\". " + c.Reason, 0), 0u)
            << answers;
        if (fs::is_directory(fs::symlink_status(HiveFile()))) {
            EXPECT_TRUE(fs::is_empty(HiveFile()));
        } else if (!fs::is_symlink(HiveFile())) {
            EXPECT_EQ(FileText(HiveFile()), before);
        }
        EXPECT_EQ(fs::is_symlink(HiveFile()), std::string(c.What) == "a link to itself");
        std::error_code loop;
        fs::permissions(HiveFile(), fs::perms::owner_all, fs::perm_options::add, loop);
    }
}

// A store that takes no write says which file and why.
TEST_F(Registry, AWriteThatFailsNamesTheFileAndWhy)
{
    namespace fs = std::filesystem;
    WriteSamples("Software\\Korvex");
    const std::string before = FileText(HiveFile());
    // Without a write bit: the user's "leave this alone", for root too.
    fs::permissions(HiveFile(), fs::perms::owner_read);
    TKey key;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_ALL_ACCESS, key.Out()), ERROR_SUCCESS);
    EXPECT_EQ(RegistryFailureText(), "");
    EXPECT_NE(Set(key, "Item_0", {REG_SZ, Bytes(std::string("a\0", 2))}), ERROR_SUCCESS);
    EXPECT_EQ(RegistryFailureText(), "Cannot create file \"" + HiveFile() + "\". Permission denied");
    EXPECT_EQ(FileText(HiveFile()), before);

    // A link whose folder is not there.
    fs::permissions(HiveFile(), fs::perms::owner_all);
    fs::remove(HiveFile());
    fs::create_symlink("gone/HKEY_CURRENT_USER.hive", HiveFile());
    TKey created;
    EXPECT_NE(Create(HKEY_CURRENT_USER, "Software\\Korvex", created), ERROR_SUCCESS);
    EXPECT_EQ(RegistryFailureText(), "Cannot lock folder \"" + (Dir / "gone") + "\". No such file or directory");
    EXPECT_TRUE(fs::is_symlink(HiveFile()));
    EXPECT_FALSE(fs::exists(Dir / "gone"));
}

TEST_F(Registry, MachineCreateAccessNeedsAWritableDirectory)
{
    // Root writes into a 0555 directory, so the refused directory lies below
    // a plain file, where nobody can make it.
    WriteText(Dir / "blocker", "not a directory");
    ::setenv("KORVEX_REGISTRY_DIR_HKLM", (Dir / "blocker/hklm").c_str(), 1);
    TKey key;
    EXPECT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Korvex", key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, key.Out()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Set(HKEY_LOCAL_MACHINE, "x", {REG_DWORD, Dword(1)}), ERROR_ACCESS_DENIED);
    // The other roots do not depend on it.
    TKey user;
    EXPECT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", user), ERROR_SUCCESS);

    ::setenv("KORVEX_REGISTRY_DIR_HKLM", (Dir / "machine").c_str(), 1);
    TKey machine, reopened;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, "Software\\Korvex", machine), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(Dir / "machine/HKEY_LOCAL_MACHINE.hive"));
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Korvex", 0, KEY_WRITE, reopened.Out()), ERROR_SUCCESS);
    ::unsetenv("KORVEX_REGISTRY_DIR_HKLM");
}

TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    TKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", key), ERROR_SUCCESS);
    constexpr int PerWriter = 25;
    auto writeSome = [](const std::string& prefix, TRegistryStore& store) {
        int failures = 0;
        for (int i = 0; i < PerWriter; ++i) {
            const std::string name = prefix + std::to_string(i);
            const DWORD v = static_cast<DWORD>(i);
            HKEY k = nullptr;
            failures += store.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_ALL_ACCESS, &k) != 0;
            failures += store.RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != 0;
            store.RegCloseKey(k);
        }
        return failures;
    };
    const pid_t child = ::fork();
    if (child == 0) {
        TRegistryStore store;
        ::_exit(writeSome("child", store) == 0 ? 0 : 1);
    }
    TRegistryStore second;
    int threadFailures = 0;
    std::thread other([&] { threadFailures = writeSome("thread", second); });
    const int mainFailures = writeSome("main", DefaultRegistryStore());
    other.join();
    EXPECT_EQ(ExitCodeOf(child), 0);
    EXPECT_EQ(threadFailures + mainFailures, 0);

    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 3u * PerWriter);
}

// --- saving, restoring and loading keys ---

TEST_F(Registry, SaveAndRestoreCarryAWholeKey)
{
    WriteSamples("Software\\Korvex\\Options");
    TKey child, source;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex\\Options\\Child", child), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex\\Options", 0, KEY_READ, source.Out()),
              ERROR_SUCCESS);
    const std::string saved = Dir / "saved";
    ASSERT_EQ(RegSaveKey(source, saved.c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSaveKey(source, saved.c_str(), nullptr), ERROR_ALREADY_EXISTS);

    TKey target, old;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Copy", target), ERROR_SUCCESS);
    ASSERT_EQ(Set(target, "Stale", {REG_DWORD, Dword(9)}), ERROR_SUCCESS);
    ASSERT_EQ(RegRestoreKey(target, saved.c_str(), 0), ERROR_SUCCESS);
    TStored stale;
    EXPECT_EQ(Query(target, "Stale", stale), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CountWrongSamples("Software\\Copy"), 0);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Copy\\Child", 0, KEY_READ, old.Out()), ERROR_SUCCESS);

    EXPECT_EQ(RegRestoreKey(target, (Dir / "missing").c_str(), 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegRestoreKey(target, saved.c_str(), REG_WHOLE_HIVE_VOLATILE), ERROR_INVALID_PARAMETER);
    WriteText(Dir / "foreign", "REGEDIT4\n");
    EXPECT_THROW(RegRestoreKey(target, (Dir / "foreign").c_str(), 0), ERegistryError);
    EXPECT_EQ(CountWrongSamples("Software\\Copy"), 0);
}

TEST_F(Registry, LoadedHiveLivesInItsOwnFileUntilUnloaded)
{
    WriteSamples("Software\\Korvex");
    const std::string file = Dir / "extra";
    {
        TKey source;
        ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Korvex", 0, KEY_READ, source.Out()), ERROR_SUCCESS);
        ASSERT_EQ(RegSaveKey(source, file.c_str(), nullptr), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegLoadKey(HKEY_CURRENT_USER, "Extra", file.c_str()), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegLoadKey(HKEY_USERS, "Extra", (Dir / "missing").c_str()), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegLoadKey(HKEY_USERS, "Extra", file.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegLoadKey(HKEY_USERS, "EXTRA", file.c_str()), ERROR_ALREADY_EXISTS);

    TKey loaded;
    ASSERT_EQ(RegOpenKeyEx(HKEY_USERS, "extra", 0, KEY_ALL_ACCESS, loaded.Out()), ERROR_SUCCESS);
    ASSERT_EQ(Set(loaded, "Added", {REG_DWORD, Dword(3)}), ERROR_SUCCESS);
    char name[32];
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(HKEY_USERS, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Extra");

    ASSERT_EQ(RegUnLoadKey(HKEY_USERS, "Extra"), ERROR_SUCCESS);
    EXPECT_EQ(Set(loaded, "Later", {REG_DWORD, Dword(4)}), ERROR_KEY_DELETED);
    EXPECT_EQ(RegUnLoadKey(HKEY_USERS, "Extra"), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(HiveFile("HKEY_USERS")));

    // The change went to the loaded file.
    TKey restored;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Restored", restored), ERROR_SUCCESS);
    ASSERT_EQ(RegRestoreKey(restored, file.c_str(), 0), ERROR_SUCCESS);
    TStored added;
    ASSERT_EQ(Query(restored, "Added", added), ERROR_SUCCESS);
    EXPECT_EQ(added.Data, Dword(3));
}

TEST_F(Registry, ReplaceKeyKeepsTheOldContentsInAFile)
{
    TKey key;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, "Software\\Korvex", key), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "Old", {REG_DWORD, Dword(1)}), ERROR_SUCCESS);
    ASSERT_EQ(RegSaveKey(key, (Dir / "old-copy").c_str(), nullptr), ERROR_SUCCESS);
    WriteSamples("Staging");
    TKey staging;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Staging", 0, KEY_READ, staging.Out()), ERROR_SUCCESS);
    ASSERT_EQ(RegSaveKey(staging, (Dir / "new").c_str(), nullptr), ERROR_SUCCESS);

    EXPECT_EQ(RegReplaceKey(HKEY_CURRENT_USER, "Software\\Korvex", (Dir / "new").c_str(), (Dir / "old-copy").c_str()),
              ERROR_ALREADY_EXISTS);
    ASSERT_EQ(RegReplaceKey(HKEY_CURRENT_USER, "Software\\Korvex", (Dir / "new").c_str(), (Dir / "old").c_str()),
              ERROR_SUCCESS);
    EXPECT_EQ(CountWrongSamples("Software\\Korvex"), 0);
    EXPECT_EQ(FileText(Dir / "old").substr(HiveHeaderSize), FileText(Dir / "old-copy").substr(HiveHeaderSize));
}

TEST_F(Registry, RemoteRegistryAndKeySecurityAreRefused)
{
    HKEY remote = nullptr;
    EXPECT_EQ(RegConnectRegistry("\\\\OTHERPC", HKEY_LOCAL_MACHINE, &remote), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(remote, nullptr);
    TKey local, key;
    ASSERT_EQ(RegConnectRegistry(nullptr, HKEY_LOCAL_MACHINE, local.Out()), ERROR_SUCCESS);
    EXPECT_EQ(Create(local, "Software", key), ERROR_SUCCESS);

    DWORD size = 64;
    char descriptor[64];
    EXPECT_EQ(RegGetKeySecurity(key, OWNER_SECURITY_INFORMATION, descriptor, &size), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_CALL_NOT_IMPLEMENTED);
    EXPECT_EQ(RegRestoreKey(HKEY_LOCAL_MACHINE, (Dir / "x").c_str(), REG_WHOLE_HIVE_VOLATILE),
              ERROR_CALL_NOT_IMPLEMENTED);
}

} // namespace

namespace {

// A tmpfs of a few pages mounted at the folder for the test's life (root
// only); Problem() says why there is none.
class TSmallDisk {
public:
    TSmallDisk(const std::string& folder, const char* options) : Folder(folder)
    {
        std::filesystem::create_directories(folder);
        if (::geteuid() != 0)
            Why = "mounting needs root";
        else if (std::system(("mount -t tmpfs -o " + std::string(options) + " none '" + folder + "' 2>/dev/null")
                                 .c_str()) != 0)
            Why = "no tmpfs can be mounted here";
    }
    ~TSmallDisk()
    {
        if (Why.empty())
            std::system(("umount '" + Folder + "'").c_str());
    }
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    const std::string& Problem() const { return Why; }

private:
    std::string Folder;
    std::string Why;
};

} // namespace

// The first step of a hive write that the folder refuses, with the
// reason in plain words; a folder that takes writes keeps nothing of the
// probe.
TEST_F(Registry, AProbeNamesTheFirstStepTheFolderRefusesAndWhy)
{
    const std::string fresh = Dir / "fresh/settings";
    THiveWriteProbe probe = ProbeHiveDirectory(fresh);
    EXPECT_EQ(probe.Step, THiveWriteStep::None) << probe.Reason;
    EXPECT_TRUE(std::filesystem::is_empty(fresh)) << "the probe's file is gone";

    std::ofstream(Dir / "file") << "in the way";
    probe = ProbeHiveDirectory(Dir / "file/settings");
    EXPECT_EQ(probe.Step, THiveWriteStep::MakeDirectory);
    EXPECT_FALSE(probe.Reason.empty());

    struct TCase {
        const char* Options;
        THiveWriteStep Step;
        const char* Reason;
    };
    for (const TCase& c : {TCase{"ro,size=64k", THiveWriteStep::MakeFile, "the disk is read-only"},
                           TCase{"size=4k,nr_inodes=64", THiveWriteStep::WriteFile, "the disk is full"}}) {
        SCOPED_TRACE(c.Options);
        const std::string folder = Dir / "mounted";
        const TSmallDisk disk(folder, c.Options);
        if (!disk.Problem().empty())
            GTEST_SKIP() << disk.Problem();
        if (c.Step == THiveWriteStep::WriteFile) {
            std::ofstream filler(folder + "/filler", std::ios::binary);
            filler << std::string(8192, 'f');
        }
        probe = ProbeHiveDirectory(folder);
        EXPECT_EQ(probe.Step, c.Step);
        EXPECT_EQ(probe.Reason, c.Reason);
    }
}
