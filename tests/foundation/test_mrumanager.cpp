#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formplacement.h"
#include "foundation/inifiles.h"
#include "foundation/mrumanager.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/qtstring.h"
#include "platform/win/registry.h"
#include "settingstest.h"

namespace {

std::vector<std::string> Names(TMRUManager& mru)
{
    std::vector<std::string> names;
    for (int i = 0; i < mru.GetStrings().GetCount(); ++i)
        names.push_back(mru.GetStrings()[i]);
    return names;
}

// Captions of the menu's items, "-" for a separator.
std::vector<std::string> Captions(const QMenu& menu)
{
    std::vector<std::string> captions;
    for (const QAction* a : menu.actions())
        captions.push_back(a->isSeparator() ? "-" : FromQString(a->text()));
    return captions;
}

class TRecentListTest : public TSettingsTest {};

class TRecentMenuTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        App.reset();
        TSettingsTest::TearDown();
    }

    std::unique_ptr<QApplication> App;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

// ------------------------------------------------------------------ the list

TEST_F(TRecentListTest, TheBoundKeepsTheNewest)
{
    for (const TRecentMode mode : {rmInsert, rmAppend}) {
        TMRUManager mru(nullptr);
        mru.SetMode(mode);
        for (int i = 0; i < 11; ++i)
            mru.Add(Format("f%d", {i}), 0);
        const auto names = Names(mru);
        ASSERT_EQ(names.size(), 10u);
        if (mode == rmInsert) {
            EXPECT_EQ(names.front(), "f10");
            EXPECT_EQ(names.back(), "f1");
        } else {
            EXPECT_EQ(names.front(), "f1");
            EXPECT_EQ(names.back(), "f10");
        }
    }
}

TEST_F(TRecentListTest, ReAddingMovesTheEntryKeepingItsSpelling)
{
    TMRUManager mru(nullptr);
    mru.Add("/p/One.kvx", 1);
    mru.Add("/p/two.kvx", 2);
    mru.Add("/P/ONE.KVX", 7);
    EXPECT_EQ(Names(mru), (std::vector<std::string>{"/p/One.kvx", "/p/two.kvx"}));
    EXPECT_EQ(mru.GetUserData(0), 7);
    mru.SetMode(rmAppend);
    mru.Add("/p/ONE.kvx", 8);
    EXPECT_EQ(Names(mru), (std::vector<std::string>{"/p/two.kvx", "/p/One.kvx"}));
    EXPECT_EQ(mru.GetUserData(1), 8);
    mru.Remove("/P/TWO.KVX");
    mru.Remove("absent");
    EXPECT_EQ(Names(mru), (std::vector<std::string>{"/p/One.kvx"}));
}

TEST_F(TRecentListTest, CapacityBelowOneStoresOne)
{
    for (const int capacity : {0, -5}) {
        TMRUManager mru(nullptr);
        mru.Add("a", 0);
        mru.Add("b", 0);
        mru.SetCapacity(capacity);
        EXPECT_EQ(mru.GetCapacity(), 1);
        EXPECT_EQ(Names(mru), (std::vector<std::string>{"b"}));
    }
}

TEST_F(TRecentListTest, AddStringsKeepsTheSourceOrder)
{
    TStringList source;
    for (const char* s : {"x", "y", "z"})
        source.Add(s);
    TRecentStrings list;
    list.SetMaxSize(2);
    list.AddStrings(source);
    EXPECT_EQ(list.GetCommaText(), "x,y");
    TRecentStrings append;
    append.SetMode(rmAppend);
    append.SetMaxSize(2);
    append.AddStrings(source);
    EXPECT_EQ(append.GetCommaText(), "x,y");
}

// -------------------------------------------------------------- storage

TEST_F(TRecentListTest, RoundTripThroughTheRegistryInANewProcess)
{
    {
        TMRUManager mru(nullptr);
        for (int i = 0; i < 5; ++i)
            mru.Add(Format("/projects/p%d.kvx", {i}), 0);
        TRegIniFile reg("Software\\Vardane\\Korvex");
        mru.SaveToRegistry(reg, "HistoryList");
        // A shorter list leaves nothing of the longer one behind.
        mru.Clear();
        mru.Add("/projects/a.kvx", 0);
        mru.Add("/projects/b.kvx", 5);
        mru.Add("/projects/c.kvx", 0);
        mru.SaveToRegistry(reg, "HistoryList");
    }
    const auto check = [] {
        TRegIniFile reg("Software\\Vardane\\Korvex");
        TStringList values;
        reg.ReadSection("HistoryList", values);
        TMRUManager mru(nullptr);
        mru.SetMode(rmAppend);
        mru.LoadFromRegistry(reg, "HistoryList");
        return values.GetCommaText() == "Item_0,Item_1,User_1,Item_2" &&
               reg.ReadString("HistoryList", "User_1", "") == "5" &&
               Names(mru) == std::vector<std::string>{"/projects/c.kvx", "/projects/b.kvx", "/projects/a.kvx"} &&
               mru.GetUserData(1) == 5 && mru.GetMode() == rmAppend;
    };
    EXPECT_TRUE(check());
    EXPECT_TRUE(InNewProcess(check));
}

// A program killed at any step of any settings write while the list
// changes leaves the list as it was or as it became, never short or empty;
// the next process's first look removes what the killed write left, and
// the list reads as it was.
TEST_F(TRecentListTest, AWriterKilledAtAnyStepLeavesTheStoredListWhole)
{
    const auto stored = [] {
        TRegIniFile reg("Software\\Vardane\\Korvex");
        TMRUManager mru(nullptr);
        mru.LoadFromRegistry(reg, "HistoryList");
        return Names(mru);
    };
    const auto store = [](const std::vector<std::string>& names) {
        TRegIniFile reg("Software\\Vardane\\Korvex");
        TMRUManager mru(nullptr);
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            mru.Add(*name, 0);
        mru.SaveToRegistry(reg, "HistoryList");
    };
    const std::vector<std::string> before = {"/p/e.kvx", "/p/d.kvx", "/p/c.kvx", "/p/b.kvx", "/p/a.kvx"};
    std::vector<std::string> after = before;
    after.insert(after.begin(), "/p/new.kvx");
    bool killed = true;
    for (int stop = 1; killed; ++stop) {
        store(before);
        const pid_t child = ::fork();
        if (child == 0) {
            int steps = 0;
            SetHiveWriteStepHook([&](const char*) {
                if (++steps == stop)
                    ::raise(SIGKILL);
            });
            TRegIniFile reg("Software\\Vardane\\Korvex");
            TMRUManager mru(nullptr);
            mru.LoadFromRegistry(reg, "HistoryList");
            mru.Add("/p/new.kvx", 0);
            mru.SaveToRegistry(reg, "HistoryList");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        killed = WIFSIGNALED(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "stop " << stop;
        const std::vector<std::string> now = stored();
        EXPECT_TRUE(now == before || now == after) << "killed at step " << stop << ": " << now.size() << " entries";
        {
            // What a new process's store does at its first look.
            TRegistryStore next(Path("reg"));
            HKEY key = nullptr;
            EXPECT_EQ(next.RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vardane\\Korvex\\HistoryList", 0, KEY_READ, &key),
                      ERROR_SUCCESS);
            next.RegCloseKey(key);
        }
        EXPECT_EQ(stored(), now) << "stop " << stop;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(Path("reg")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"HKEY_CURRENT_USER.hive"}) << "stop " << stop;
    }
    EXPECT_EQ(stored(), after);
}

// Two writers (two windows) that loaded the list before either wrote:
// each adds only its own entry to the list as stored then.
TEST_F(TRecentListTest, AnUpdateKeepsWhatAnotherWriterStoredMeanwhile)
{
    TRegIniFile reg("Software\\Vardane\\Korvex");
    TMRUManager first(nullptr);
    TMRUManager second(nullptr);
    first.Add("/p/old.kvx", 7);
    first.SaveToRegistry(reg, "HistoryList");
    first.LoadFromRegistry(reg, "HistoryList");
    second.LoadFromRegistry(reg, "HistoryList");
    first.UpdateRegistry(reg, "HistoryList", [](TRecentStrings& list) { list.Add("/p/first.kvx"); });
    ASSERT_TRUE(InNewProcess([] {
        TRegIniFile other("Software\\Vardane\\Korvex");
        TMRUManager third(nullptr);
        third.UpdateRegistry(other, "HistoryList", [](TRecentStrings& list) { list.Add("/p/third.kvx"); });
        return true;
    }));
    second.UpdateRegistry(reg, "HistoryList", [](TRecentStrings& list) { list.Add("/p/second.kvx"); });
    const std::vector<std::string> all = {"/p/second.kvx", "/p/third.kvx", "/p/first.kvx", "/p/old.kvx"};
    EXPECT_EQ(Names(second), all);
    TMRUManager fresh(nullptr);
    fresh.LoadFromRegistry(reg, "HistoryList");
    EXPECT_EQ(Names(fresh), all);
    EXPECT_EQ(fresh.GetUserData(3), 7) << "the user values stay with their entries";
    // Bounded by the writer's capacity, the oldest going first.
    second.SetCapacity(2);
    second.UpdateRegistry(reg, "HistoryList", [](TRecentStrings& list) { list.Add("/p/first.kvx"); });
    fresh.LoadFromRegistry(reg, "HistoryList");
    EXPECT_EQ(Names(fresh), (std::vector<std::string>{"/p/first.kvx", "/p/second.kvx"}));
}

// A store that refuses the list's write: the failure names the hive file and
// the system's reason, and the stored list stays as it was.
TEST_F(TRecentListTest, AnUpdateThatFailsSaysWhichFileAndWhy)
{
    TRegIniFile reg("Software\\Vardane\\Korvex");
    TMRUManager mru(nullptr);
    mru.Add("/p/old.kvx", 0);
    mru.SaveToRegistry(reg, "HistoryList");
    const std::string hive = Path("reg/HKEY_CURRENT_USER.hive");
    const std::string before = FileText(hive);
    std::filesystem::permissions(hive, std::filesystem::perms::owner_read);
    try {
        mru.UpdateRegistry(reg, "HistoryList", [](TRecentStrings& list) { list.Add("/p/new.kvx"); });
        ADD_FAILURE() << "no exception";
    } catch (const ERegIniFileException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Failed to set data for 'HistoryList': Cannot create file \"" + hive + "\". Permission denied");
    }
    EXPECT_EQ(FileText(hive), before);
    std::filesystem::permissions(hive, std::filesystem::perms::owner_all);
}

TEST_F(TRecentListTest, LoadingReadsOnlyUpToTheCapacity)
{
    WriteText(Path("h.ini"), "[H]\nItem_0=zero\nItem_1=\nItem_2=two\nUser_2=abc\nItem_3=three\nUser_0=9\n");
    TIniFile ini(Path("h.ini"));
    TMRUManager mru(nullptr);
    mru.SetCapacity(3);
    mru.LoadFromIni(ini, "H");
    EXPECT_EQ(Names(mru), (std::vector<std::string>{"zero", "two"}));
    EXPECT_EQ(mru.GetUserData(0), 9);
    EXPECT_EQ(mru.GetUserData(1), 0);
    mru.LoadFromIni(ini, "Missing");
    EXPECT_TRUE(Names(mru).empty());
}

TEST_F(TRecentListTest, AFailedSaveKeepsTheStoredList)
{
    TRegIniFile reg("Software\\Vardane\\Korvex");
    TMRUManager mru(nullptr);
    mru.Add("old", 0);
    mru.SaveToRegistry(reg, "HistoryList");
    mru.Add("new", 0);
    {
        TBlockedDirectory blocked(Path("reg"));
        EXPECT_ANY_THROW(mru.SaveToRegistry(reg, "HistoryList"));
    }
    TMRUManager fresh(nullptr);
    fresh.LoadFromRegistry(reg, "HistoryList");
    EXPECT_EQ(Names(fresh), (std::vector<std::string>{"old"}));
}

TEST_F(TRecentListTest, AFailingReadRestoresTheModeAndTheUpdateBracket)
{
    TIniFile ini(Path("h.ini"));
    TMRUManager mru(nullptr);
    mru.SetMode(rmAppend);
    int changes = 0;
    mru.OnChange = [&](TObject*) { ++changes; };
    mru.OnReadItem = [](TObject*, TObject*, const std::string&, int index, std::string& name, std::int32_t&) {
        if (index == 5)
            throw Exception("read failed");
        name = Format("n%d", {index});
    };
    EXPECT_THROW(mru.LoadFromIni(ini, "H"), Exception);
    EXPECT_EQ(mru.GetMode(), rmAppend);
    changes = 0;
    mru.Add("after", 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(TRecentListTest, LinkedToAPlacementStorage)
{
    TComponent owner(nullptr);
    owner.SetName("frmMain");
    TFormPlacement placement(&owner);
    placement.SetIniFileName(Path("placed.ini"));
    placement.SetIniSection("Main");
    TMRUManager mru(&owner);
    mru.SetName("HistoryList");
    mru.SetIniStorage(&placement);
    mru.Add("/p/a.kvx", 3);
    placement.SaveFormPlacement(); // nothing restored yet: nothing saved
    EXPECT_FALSE(std::filesystem::exists(Path("placed.ini")));
    placement.RestoreFormPlacement();
    EXPECT_TRUE(Names(mru).empty());
    mru.Add("/p/a.kvx", 3);
    placement.SaveFormPlacement();
    const std::string text = FileText(Path("placed.ini"));
    EXPECT_NE(text.find("[Main\\HistoryList]"), std::string::npos);
    EXPECT_NE(text.find("Item_0=/p/a.kvx"), std::string::npos);
    EXPECT_NE(text.find("FormVersion=0"), std::string::npos);

    TMRUManager other(&owner);
    other.SetName("HistoryList");
    other.SetIniStorage(&placement);
    mru.SetIniStorage(nullptr);
    placement.RestoreFormPlacement();
    EXPECT_EQ(Names(other), (std::vector<std::string>{"/p/a.kvx"}));
    EXPECT_EQ(other.GetUserData(0), 3);

    placement.SetVersion(2); // stored version 0 is older: nothing restored
    other.Clear();
    placement.RestoreFormPlacement();
    EXPECT_TRUE(Names(other).empty());
}

// --------------------------------------------------------------- the menu

TEST_F(TRecentMenuTest, CaptionsCarryAcceleratorsAndHints)
{
    QMenu menu;
    TMRUManager mru(nullptr);
    mru.SetRecentMenu(&menu);
    for (int i = 9; i >= 0; --i)
        mru.Add(Format("file%d", {i}), 0);
    auto captions = Captions(menu);
    ASSERT_EQ(captions.size(), 10u);
    EXPECT_EQ(captions[0], "&1\tfile0");
    EXPECT_EQ(captions[8], "&9\tfile8");
    EXPECT_EQ(captions[9], "&A\tfile9");
    mru.SetStartAccel(0);
    EXPECT_EQ(Captions(menu)[0], "&0\tfile0");
    mru.SetAccelDelimiter(adSpace);
    EXPECT_EQ(Captions(menu)[0], "&0 file0");
    mru.SetStartAccel(101);
    EXPECT_EQ(Captions(menu)[0], "  file0");
    mru.SetShowAccelChar(false);
    EXPECT_EQ(Captions(menu)[0], "file0");

    mru.Add("shown|the hint", 0);
    EXPECT_EQ(Captions(menu)[0], "shown");
    EXPECT_EQ(FromQString(menu.actions()[0]->statusTip()), "the hint");
    EXPECT_EQ(FromQString(menu.actions()[1]->statusTip()), "file0");
}

TEST_F(TRecentMenuTest, SeparatorsAndEnabling)
{
    QMenu menu;
    TMRUManager mru(nullptr);
    mru.SetShowAccelChar(false);
    mru.SetRecentMenu(&menu);
    EXPECT_FALSE(menu.menuAction()->isEnabled()); // empty list, no other items
    mru.SetSeparateSize(3);
    mru.SetMode(rmAppend);
    for (int i = 0; i < 7; ++i)
        mru.Add(Format("%d", {i}), 0);
    EXPECT_TRUE(menu.menuAction()->isEnabled());
    EXPECT_EQ(Captions(menu), (std::vector<std::string>{"0", "1", "2", "-", "3", "4", "5", "-", "6"}));

    QMenu own;
    own.addAction("Open...");
    TMRUManager second(nullptr);
    second.SetShowAccelChar(false);
    second.SetRecentMenu(&own);
    EXPECT_EQ(Captions(own), (std::vector<std::string>{"Open..."}));
    second.Add("x", 0);
    EXPECT_EQ(Captions(own), (std::vector<std::string>{"Open...", "-", "x"}));
    second.Clear();
    EXPECT_EQ(Captions(own), (std::vector<std::string>{"Open..."}));
    EXPECT_TRUE(own.menuAction()->isEnabled());

    mru.SetAutoUpdate(false);
    mru.Add("late", 0);
    EXPECT_EQ(Captions(menu).size(), 9u);
    mru.UpdateRecentMenu();
    EXPECT_EQ(Captions(menu).size(), 10u);
}

TEST_F(TRecentMenuTest, ClicksReportTheEntryAndMayChangeTheList)
{
    QMenu menu;
    TMRUManager mru(nullptr);
    mru.SetRecentMenu(&menu);
    mru.Add("b", 2);
    mru.Add("a", 1);
    std::vector<std::string> clicked;
    mru.OnClick = [&](TObject*, const std::string& name, const std::string& caption, std::int32_t userData) {
        clicked.push_back(name + "|" + caption + "|" + std::to_string(userData));
        mru.Add("c", 3); // rebuilds the menu under the click
    };
    mru.SetRemoveOnSelect(true);
    menu.actions()[1]->trigger();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], "b|&2\tb|2");
    // The entry now at the clicked index went (the handler moved things).
    EXPECT_EQ(Names(mru), (std::vector<std::string>{"c", "b"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Captions(menu).size(), 2u);

    // A handler that shortens the list below the index: nothing to remove.
    mru.OnClick = [&](TObject*, const std::string&, const std::string&, std::int32_t) { mru.Clear(); };
    menu.actions()[1]->trigger();
    EXPECT_TRUE(Names(mru).empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(TRecentMenuTest, AMenuThatGoesIsForgotten)
{
    TMRUManager mru(nullptr);
    {
        QMenu menu;
        mru.SetRecentMenu(&menu);
        mru.Add("a", 0);
        EXPECT_EQ(mru.GetRecentMenu(), &menu);
    }
    EXPECT_EQ(mru.GetRecentMenu(), nullptr);
    mru.Add("b", 0);
    EXPECT_EQ(Names(mru), (std::vector<std::string>{"b", "a"}));
}

TEST_F(TRecentMenuTest, ItemDataCanChangeCaptionAndShortCut)
{
    QMenu menu;
    TMRUManager mru(nullptr);
    mru.OnGetItemData = [](TObject*, std::string& caption, TShortCut& shortCut, std::int32_t userData) {
        caption = "[" + caption + "]";
        if (userData == 1)
            shortCut = static_cast<TShortCut>('R' | scCtrl);
    };
    mru.SetRecentMenu(&menu);
    mru.Add("a", 1);
    EXPECT_EQ(Captions(menu)[0], "&1\t[a]");
    EXPECT_EQ(menu.actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
}

} // namespace
