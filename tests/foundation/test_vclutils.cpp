#include <QFrame>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/utsname.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "foundation/maxmin.h"
#include "foundation/rxconst.h"
#include "foundation/vclutils.h"
#include "platform/rtl/strmem.h"
#include "platform/ui/application.h"
#include "platform/ui/windowhandle.h"
#include "resources/cursors.h"

namespace {

class TVclUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
    }
    void TearDown() override
    {
        SetDialogAnswerer({});
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        App.reset();
    }

    void AnswerWith(int button)
    {
        SetDialogAnswerer([this, button](TDialogRequest& request) {
            Requests.push_back(request);
            return button;
        });
    }

    std::unique_ptr<TApplication> App;
    std::vector<TDialogRequest> Requests;

private:
    static inline int Argc = 1;
    static inline char Name[] = "test_foundation";
    static inline char* Argv[] = {Name, nullptr};
};

std::string Text(const std::exception& e) { return e.what(); }

} // namespace

// ---- command lines and strings

TEST(VclUtils, SplitCommandLine)
{
    const std::string longToken(300, 'a');
    struct TCase {
        const char* Name;
        std::string Line;
        std::string Exe;
        std::string Params;
    };
    const TCase cases[] = {
        {"quoted program path", R"("C:\Program Files\Korvex\x.exe" plain "quoted word")", R"(C:\Program Files\Korvex\x.exe)",
         R"(plain "quoted word")"},
        {"quotes inside a token", R"(prog a"b c"d)", "prog", R"("ab cd")"},
        {"empty quote pairs", R"(prog "" x "" y)", "prog", "x y"},
        {"empty pair inside a token", R"(prog a""b)", "prog", "ab"},
        {"blanks around", "   prog   one  ", "prog", "one"},
        {"control characters are blanks", "prog\ta\x01z", "prog", "a z"},
        {"unbalanced quote", R"(prog "open to the end)", "prog", R"("open to the end")"},
        {"nothing", "", "", ""},
        {"only blanks and pairs", R"(  "" "" )", "", ""},
        {"a token past 256 characters", "prog " + longToken + " next", "prog", longToken + " next"},
        {"text ends at a NUL", std::string("prog a\0b", 8), "prog", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string exe = "old";
        std::string params = "old";
        SplitCommandLine(c.Line, exe, params);
        EXPECT_EQ(exe, c.Exe);
        EXPECT_EQ(params, c.Params);
    }
}

TEST(VclUtils, DropT)
{
    const std::pair<std::string, std::string> cases[] = {
        {"TForm1", "Form1"}, {"tList", "List"}, {"T", "T"}, {"", ""}, {"Form", "Form"}, {"TT", "T"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(DropT(in), out) << in;
}

TEST(VclUtils, AnsiUpperFirstChar)
{
    const std::pair<std::string, std::string> cases[] = {
        {"HELLO WORLD", "Hello world"}, {"hello", "Hello"}, {"", ""}, {"x", "X"}, {"\xC9" "COLE", "\xC9" "cole"},
        {"\xE9t\xC9", "\xC9t\xE9"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AnsiUpperFirstChar(in), out) << in;
}

TEST(VclUtils, MakeVariant)
{
    EXPECT_TRUE(MakeVariant({}).IsNull());

    const Variant one[] = {Variant(42)};
    const Variant single = MakeVariant(one);
    EXPECT_FALSE(single.IsArray());
    EXPECT_EQ(single.VarType(), varInteger);
    EXPECT_EQ(single.AsInteger(), 42);

    const Variant two[] = {Variant("a"), Variant(2.5)};
    const Variant array = MakeVariant(two);
    ASSERT_TRUE(array.IsArray());
    ASSERT_EQ(array.ArrayElements().size(), 2u);
    EXPECT_EQ(array.ArrayElements()[0].AsString(), "a");
    EXPECT_EQ(array.ArrayElements()[1].AsDouble(), 2.5);
}

TEST(VclUtils, VariantsCompareAsTheMinMaxRoutinesNeed)
{
    EXPECT_EQ(MaxOf(std::vector<Variant>{Variant(3), Variant(7.5), Variant("5")}).AsDouble(), 7.5);
    EXPECT_EQ(MinOf(std::vector<Variant>{Variant("b"), Variant("a"), Variant("c")}).AsString(), "a");
    EXPECT_TRUE(Variant::Null() < Variant(0));
    EXPECT_TRUE(Variant("10") < Variant(11)); // a text against a number compares as a number
    EXPECT_THROW((void)(Variant("ten") < Variant(11)), EVariantError);
}

TEST(VclUtils, CompareMemComparesExactlyLengthBytes)
{
    const unsigned char base[6] = {1, 2, 3, 4, 5, 6};
    for (std::size_t length = 0; length <= 5; ++length) {
        for (std::size_t differs = 0; differs < 5; ++differs) {
            unsigned char other[6];
            std::memcpy(other, base, sizeof other);
            other[differs] ^= 0x80;
            EXPECT_EQ(CompareMem(base, other, length), differs >= length) << length << " " << differs;
        }
    }
    EXPECT_TRUE(CompareMem(nullptr, nullptr, 0));
}

TEST(VclUtils, StrPAllocGivesACopyForStrDispose)
{
    char* copy = StrPAlloc("Korvex");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "Korvex");
    StrDispose(copy);
    std::string text = "abc";
    StringToPChar(text)[0] = 'X';
    EXPECT_EQ(text, "Xbc");
}

TEST(VclUtils, GetEnvVarGivesTheWholeValue)
{
    const std::string name = "KORVEX_TEST_ENV_" + std::to_string(getpid());
    const std::string value(5000, 'v');
    setenv(name.c_str(), value.c_str(), 1);
    EXPECT_EQ(GetEnvVar(name), value);
    unsetenv(name.c_str());
    EXPECT_EQ(GetEnvVar(name), "");
}

TEST(VclUtils, GetWindowsVersionDescribesTheKernel)
{
    utsname info{};
    ASSERT_EQ(uname(&info), 0);
    const std::string version = GetWindowsVersion();
    EXPECT_EQ(version.rfind(std::string(info.sysname) + " ", 0), 0u) << version;
    int major = -1, minor = -1, build = -1;
    ASSERT_EQ(std::sscanf(info.release, "%d.%d.%d", &major, &minor, &build), 3);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %d.%.2d.%.3d", major, minor, build);
    EXPECT_NE(version.find(numbers), std::string::npos) << version;
}

// ---- memory blocks

TEST(VclUtils, MemoBlocksAreZeroedAndKnownBySize)
{
    EXPECT_EQ(AllocMemo(0), nullptr);
    EXPECT_EQ(AllocMemo(-5), nullptr);

    void* block = AllocMemo(16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetMemoSize(block), 16);
    const std::vector<char> zeros(4096, 0);
    EXPECT_TRUE(CompareMem(block, zeros.data(), 16));
    std::memset(block, 0x5A, 16);

    block = ReallocMemo(block, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetMemoSize(block), 4096);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0x5A);
    EXPECT_TRUE(CompareMem(static_cast<char*>(block) + 16, zeros.data(), 4096 - 16)); // the new bytes are zero

    block = ReallocMemo(block, 8);
    EXPECT_EQ(GetMemoSize(block), 8);
    FreeMemo(block);
    EXPECT_EQ(block, nullptr);
}

TEST(VclUtils, ForeignPointersAreNeverFreedOrMeasured)
{
    int local = 7;
    void* foreign = &local;
    void* nil = nullptr;
    EXPECT_EQ(GetMemoSize(foreign), 0);
    EXPECT_EQ(GetMemoSize(nullptr), 0);
    EXPECT_EQ(ReallocMemo(foreign, 100), nullptr);
    EXPECT_EQ(ReallocMemo(nullptr, 100), nullptr);
    FreeMemo(foreign);
    EXPECT_EQ(foreign, &local);
    FreeMemo(nil);
    EXPECT_EQ(local, 7);

    void* block = AllocMemo(4);
    void* copy = block;
    FreeMemo(block);
    EXPECT_EQ(GetMemoSize(copy), 0); // freed blocks are no blocks
}

TEST(VclUtils, HugeMoveMovesFourByteElementsOverlapping)
{
    std::int32_t values[6] = {0, 1, 2, 3, 4, 5};
    HugeMove(values, 2, 0, 3);
    const std::int32_t expected[6] = {0, 1, 0, 1, 2, 5};
    EXPECT_TRUE(CompareMem(values, expected, sizeof values));
    void* p = values;
    HugeInc(p, 8);
    EXPECT_EQ(*static_cast<std::int32_t*>(p), 0);
    HugeDec(p, 4);
    EXPECT_EQ(p, HugeOffset(values, 4));
}

TEST(VclUtils, FreeAndNilClearsTheVariableBeforeFreeing)
{
    auto* list = new std::vector<int>{1, 2}; // handed to FreeAndNil
    FreeAndNil(list);
    EXPECT_EQ(list, nullptr);
}

// ---- errors and resources

TEST(VclUtils, RaiseWin32ErrorText)
{
    EXPECT_NO_THROW(RaiseWin32Error(0));
    try {
        RaiseWin32Error(ENOENT);
        FAIL();
    } catch (const EWin32Error& e) {
        EXPECT_EQ(e.ErrorCode, static_cast<DWORD>(ENOENT));
        EXPECT_EQ(Text(e), "Win32 Error.  Code: 2.\n" + std::string(std::strerror(ENOENT)));
    }
}

TEST(VclUtils, CheckWin32RaisesTheLastError)
{
    EXPECT_TRUE(CheckWin32(true));
    errno = EACCES;
    try {
        CheckWin32(false);
        FAIL();
    } catch (const EWin32Error& e) {
        EXPECT_EQ(e.ErrorCode, static_cast<DWORD>(EACCES));
        EXPECT_EQ(Text(e).rfind("Win32 Error.  Code: 13.\n", 0), 0u);
    }
    errno = 0;
    try {
        CheckWin32(false);
        FAIL();
    } catch (const EWin32Error& e) {
        EXPECT_EQ(e.ErrorCode, 0u);
        EXPECT_EQ(Text(e), "A Win32 API function failed");
    }
}

TEST(VclUtils, ResourceNotFoundNamesTheResourceOrItsNumber)
{
    const std::pair<TResID, std::string> cases[] = {
        {TResID("MYCURSOR"), "Resource MYCURSOR not found"},
        {TResID(123), "Resource 123 not found"},
        {TResID("#45"), "Resource 45 not found"},
        {TResID("#x1"), "Resource #x1 not found"},
    };
    for (const auto& [id, message] : cases) {
        try {
            ResourceNotFound(id);
            FAIL();
        } catch (const EResNotFound& e) {
            EXPECT_EQ(Text(e), message);
        }
    }
    EXPECT_EQ(ResStr("same"), "same");
}

// ---- modules

TEST(VclUtils, RegisterServerCallsTheEntryAndAlwaysUnloads)
{
    unsetenv("KORVEX_TEST_REGISTERED");
    EXPECT_TRUE(RegisterServer(KORVEX_REGSERVER_MODULE));
    EXPECT_EQ(GetEnvVar("KORVEX_TEST_REGISTERED"), "1");
    EXPECT_EQ(dlopen(KORVEX_REGSERVER_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);

    unsetenv("KORVEX_TEST_REGISTERED");
    EXPECT_FALSE(RegisterServer(KORVEX_NOREGSERVER_MODULE));
    EXPECT_EQ(GetEnvVar("KORVEX_TEST_REGISTERED"), "");
    EXPECT_EQ(dlopen(KORVEX_NOREGSERVER_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(VclUtils, LoadDLLTakesTheWindowsNameAndRaisesTheLoadersText)
{
    const std::filesystem::path module(KORVEX_NOREGSERVER_MODULE);
    // "<dir>\korvex_test_noregserver.dll" is <dir>/libkorvex_test_noregserver.so.
    const std::string windowsName = module.parent_path().string() + "\\korvex_test_noregserver.dll";
    HMODULE loaded = LoadDLL(windowsName);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(GetProcAddress(loaded, "KorvexTestModuleLoaded"), nullptr);
    FreeLibrary(loaded);

    const auto dir = std::filesystem::temp_directory_path() / ("korvex-loaddll-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "libnotalibrary.so") << "plain text, no library";
    for (const std::string& name : {(dir / "missing.dll").string(), (dir / "libnotalibrary.so").string()}) {
        SCOPED_TRACE(name);
        try {
            LoadDLL(name);
            FAIL();
        } catch (const EWin32Error& e) {
            EXPECT_NE(e.ErrorCode, 0u);
            EXPECT_EQ(Text(e).rfind("Win32 Error.  Code: " + std::to_string(e.ErrorCode) + ".\n", 0), 0u);
            EXPECT_GT(Text(e).size(), std::string("Win32 Error.  Code: 126.\n").size()); // the loader's text
        }
    }
    EXPECT_THROW(RegisterServer((dir / "missing.dll").string()), EWin32Error);
    std::filesystem::remove_all(dir);
}

// ---- messages

TEST_F(TVclUtilsTest, MsgBoxMapsTheFlagsAndAnswersButtonIds)
{
    struct TCase {
        UINT Flags;
        TMsgDlgButtons Buttons;
        TMsgDlgType Type;
        TMsgDlgButtons Default;
        int Answer;
        int Id;
    };
    const TCase cases[] = {
        {MB_OK, mbOK, mtCustom, mbOK, mrOk, IDOK},
        {MB_OKCANCEL | MB_ICONHAND | MB_DEFBUTTON2, mbOK | mbCancel, mtError, mbCancel, mrCancel, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON3, mbAbort | mbRetry | mbIgnore, mtWarning,
         mbIgnore, mrRetry, IDRETRY},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, mbYes | mbNo | mbCancel, mtConfirmation, mbNo, mrNo,
         IDNO},
        {MB_YESNO | MB_ICONASTERISK, mbYes | mbNo, mtInformation, mbYes, mrYes, IDYES},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, mbRetry | mbCancel, mtCustom, mbRetry, mrRetry, IDRETRY},
        {MB_OK, mbOK, mtCustom, mbOK, mrCancel, IDOK}, // closed without a button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Flags);
        Requests.clear();
        AnswerWith(c.Answer);
        EXPECT_EQ(MsgBox("Caption", "Text", c.Flags), c.Id);
        ASSERT_EQ(Requests.size(), 1u);
        EXPECT_EQ(Requests[0].Caption, "Caption");
        EXPECT_EQ(Requests[0].Text, "Text");
        EXPECT_EQ(Requests[0].Buttons, c.Buttons);
        EXPECT_EQ(Requests[0].Type, c.Type);
        EXPECT_EQ(Requests[0].DefaultButton, c.Default);
    }
}

TEST_F(TVclUtilsTest, MsgDlgGivesTheModalResult)
{
    AnswerWith(mrNo);
    EXPECT_EQ(MsgDlg("Save?", mtConfirmation, mbYes | mbNo, 0), mrNo);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Caption, "Confirm");
}

TEST_F(TVclUtilsTest, NotImplementedShowsItsNoteAndAbortsSilently)
{
    AnswerWith(mrOk);
    Screen().SetCursor(crHourGlass);
    EXPECT_THROW(NotImplemented(), EAbort);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Text, "Function not yet implemented");
    EXPECT_EQ(Requests[0].Type, mtInformation);
    EXPECT_EQ(Requests[0].Buttons, mbOK);
    EXPECT_EQ(Screen().GetCursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(TVclUtilsTest, KillMessageTakesOneMessageAndPostsAQuitAgain)
{
    std::vector<WPARAM> received;
    TWindowRegistration window("TKillTest", "", [&](UINT, WPARAM w, LPARAM) {
        received.push_back(w);
        return 0;
    });
    PostMessage(window.Handle(), WM_USER, 1, 0);
    PostMessage(window.Handle(), WM_USER, 2, 0);
    KillMessage(window.Handle(), WM_USER);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<WPARAM>{2});

    // The quit message taken out goes to the end of the queue again.
    received.clear();
    PostQuitMessage(5);
    PostMessage(window.Handle(), WM_USER, 3, 0);
    KillMessage(nullptr, WM_QUIT);
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 5);
    EXPECT_EQ(received, std::vector<WPARAM>{3});
}

TEST_F(TVclUtilsTest, DelayServesEvents)
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    Delay(0);
    EXPECT_TRUE(ran);

    bool timerRan = false;
    QTimer::singleShot(10, [&] { timerRan = true; });
    Delay(100);
    EXPECT_TRUE(timerRan);
}

// ---- cursors

TEST_F(TVclUtilsTest, WaitCursorsNest)
{
    Screen().SetCursor(crIBeam);
    StartWait();
    EXPECT_EQ(Screen().GetCursor(), crHourGlass);
    StartWait();
    StopWait();
    EXPECT_EQ(Screen().GetCursor(), crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    StopWait();
    EXPECT_EQ(Screen().GetCursor(), crIBeam);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    Screen().SetCursor(crCross);
    StopWait(); // surplus: changes nothing
    EXPECT_EQ(Screen().GetCursor(), crCross);
    Screen().SetCursor(crDefault);
}

TEST_F(TVclUtilsTest, AControlWithThePointingHandCursorShowsIt)
{
    QWidget form;
    QWidget& control = *new QWidget(&form); // owned by the form
    SetWidgetCursor(control, crPointingHand);
    EXPECT_EQ(control.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(control.cursor().hotSpot(), QPoint(6, 16));
    SetWidgetCursor(control, crDraggingHand);
    EXPECT_EQ(control.cursor().hotSpot(), QPoint(15, 16));
}

class TDefineCursorTest : public TVclUtilsTest {
protected:
    void TearDown() override
    {
        for (int index = 100; index <= 32767; ++index)
            Screen().RemoveCursor(index);
        TVclUtilsTest::TearDown();
    }
    // Resources of a module of the test's own.
    const char Tag = 0;
    HINSTANCE Module = &Tag;
};

TEST_F(TDefineCursorTest, SlotsAreGivenFrom100)
{
    RegisterResource(Module, RT_CURSOR, "PLAIN", CursorResourceBytes({"X"}, 32, 32, 3, 4));
    ASSERT_FALSE(Screen().IsCursorAssigned(100));
    EXPECT_EQ(DefineCursor(Module, "PLAIN"), 100);
    EXPECT_EQ(DefineCursor(Module, "PLAIN"), 101);
    EXPECT_EQ(Screen().GetCursorImage(101).HotSpot(), QPoint(3, 4));
    Screen().RemoveCursor(100);
    EXPECT_EQ(DefineCursor(Module, "PLAIN"), 100); // a free slot again
}

TEST_F(TDefineCursorTest, AnAnimatedCursorIsTakenWhenNoPlainOneIs)
{
    // An animated cursor whose only frame is a cursor file of a black pixel.
    const auto resource = CursorResourceBytes({"X"}, 32, 32, 0, 0);
    std::vector<std::uint8_t> cur{0, 0, 2, 0, 1, 0, 32, 32, 2, 0, 2, 0, 5, 0};
    const auto le32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    le32(cur, static_cast<std::uint32_t>(resource.size() - 4));
    le32(cur, 22);
    cur.insert(cur.end(), resource.begin() + 4, resource.end());
    std::vector<std::uint8_t> ani{'R', 'I', 'F', 'F'};
    le32(ani, static_cast<std::uint32_t>(4 + 8 + 36 + 8 + 4 + 8 + cur.size()));
    ani.insert(ani.end(), {'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h'});
    le32(ani, 36);
    for (std::uint32_t v : {36u, 1u, 1u, 0u, 0u, 0u, 1u, 10u, 1u})
        le32(ani, v);
    ani.insert(ani.end(), {'L', 'I', 'S', 'T'});
    le32(ani, static_cast<std::uint32_t>(4 + 8 + cur.size()));
    ani.insert(ani.end(), {'f', 'r', 'a', 'm', 'i', 'c', 'o', 'n'});
    le32(ani, static_cast<std::uint32_t>(cur.size()));
    ani.insert(ani.end(), cur.begin(), cur.end());
    RegisterResource(Module, RT_ANICURSOR, "#7", ani);
    RegisterResource(Module, RT_ANICURSOR, "BROKEN", {'R', 'I', 'F', 'F'});

    const auto image = LoadAniCursor(Module, 7);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HotSpot(), QPoint(2, 5));
    EXPECT_FALSE(LoadAniCursor(Module, "BROKEN"));
    EXPECT_FALSE(LoadAniCursor(Module, "NONE"));

    const TCursor index = DefineCursor(Module, 7);
    EXPECT_EQ(Screen().GetCursorImage(index).HotSpot(), QPoint(2, 5));
}

TEST_F(TDefineCursorTest, MissingResourcesAndAFullTableRaise)
{
    try {
        DefineCursor(Module, 4711);
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(Text(e), "Resource 4711 not found");
    }
    RegisterResource(Module, RT_ANICURSOR, "BROKEN", {'R', 'I', 'F', 'F'});
    EXPECT_THROW(DefineCursor(Module, "BROKEN"), EResNotFound);

    RegisterResource(Module, RT_CURSOR, "PLAIN", CursorResourceBytes({"X"}, 32, 32, 0, 0));
    for (int index = 100; index <= 32767; ++index) {
        if (!Screen().IsCursorAssigned(index))
            Screen().SetCursors(index, Qt::CrossCursor);
    }
    try {
        DefineCursor(Module, "PLAIN");
        FAIL();
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(Text(e), "Out of system resources");
    }
    EXPECT_TRUE(Screen().IsCursorAssigned(14000)); // the hand keeps its place
}

// ---- windows

TEST_F(TVclUtilsTest, CenterControlPlacesAFormOnItsScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget form;
    form.resize(300, 200);
    form.move(5, 5);
    CenterControl(&form);
    const QRect frame = form.frameGeometry();
    EXPECT_EQ(frame.left(), screen.left() + (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), screen.top() + (screen.height() - frame.height()) / 2);

    form.resize(screen.width() + 100, 50); // wider than the screen: its left edge at 0
    CenterControl(&form);
    EXPECT_EQ(form.frameGeometry().left(), screen.left());
}

TEST_F(TVclUtilsTest, CenterControlCentresAChildInItsParent)
{
    QWidget parent;
    parent.resize(101, 60);
    QWidget& child = *new QWidget(&parent); // owned by the parent
    child.setGeometry(0, 0, 20, 10);
    CenterControl(&child);
    EXPECT_EQ(child.geometry(), QRect(40, 25, 20, 10));
    child.resize(150, 10);
    CenterControl(&child);
    EXPECT_EQ(child.pos(), QPoint(0, 25));
}

TEST_F(TVclUtilsTest, CenterWindowByHandle)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget form;
    form.resize(200, screen.height() + 40);
    CenterWindow(WindowHandle(&form));
    EXPECT_EQ(form.frameGeometry().left(), screen.left() + (screen.width() - form.frameGeometry().width()) / 2);
    EXPECT_EQ(form.frameGeometry().top(), screen.top());
    CenterWindow(nullptr); // nothing
}

TEST_F(TVclUtilsTest, MergeFormMakesTheFormAnAlignedChild)
{
    QFrame panel;
    panel.setFrameStyle(QFrame::Box | QFrame::Plain);
    panel.setLineWidth(3);
    panel.resize(200, 100);
    panel.show();
    auto form = std::make_unique<QWidget>();
    form->setWindowTitle("Merged");
    form->show();
    MergeForm(&panel, form.get(), alClient, true);
    EXPECT_EQ(form->parentWidget(), &panel);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), panel.contentsRect());

    auto other = std::make_unique<QWidget>();
    other->move(10, 20);
    other->resize(30, 30);
    MergeForm(&panel, other.get(), alNone, false);
    EXPECT_EQ(other->geometry(), QRect(13, 23, 30, 30)); // moved by the client offset
    EXPECT_TRUE(other->isHidden());
}

TEST_F(TVclUtilsTest, WindowClassName)
{
    QWidget plain;
    EXPECT_EQ(WindowClassName(WindowHandle(&plain)), "QWidget");
    QWidget form;
    const std::string longName(300, 'F');
    const TWindowRegistration named(longName, "", [](UINT, WPARAM, LPARAM) { return 0; }, &form);
    EXPECT_EQ(WindowHandle(&form), named.Handle());
    EXPECT_EQ(WindowClassName(named.Handle()), longName.substr(0, 255));
    EXPECT_EQ(WindowClassName(nullptr), "");
}

TEST_F(TVclUtilsTest, ShowWinNoAnimateAndSwitchToWindow)
{
    QWidget form;
    const HWND handle = WindowHandle(&form);
    ShowWinNoAnimate(handle, SW_SHOWMINIMIZED);
    EXPECT_TRUE(form.isMinimized());
    SwitchToWindow(handle, true);
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());

    ShowWinNoAnimate(handle, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(form.isMaximized());
    SwitchToWindow(handle, true); // a maximised window stays so
    EXPECT_TRUE(form.isMaximized());

    ShowWinNoAnimate(handle, SW_MINIMIZE);
    form.setEnabled(false);
    SwitchToWindow(handle, true); // disabled: nothing
    EXPECT_TRUE(form.isMinimized());

    ShowWinNoAnimate(handle, SW_HIDE);
    EXPECT_TRUE(form.isHidden());
    form.setEnabled(true);
    ActivateWindow(handle);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TVclUtilsTest, ShowMDIClientEdgeSwitchesTheSunkenFrame)
{
    QMdiArea area;
    const HWND handle = WindowHandle(&area);
    ShowMDIClientEdge(handle, false);
    EXPECT_EQ(area.frameShape(), QFrame::NoFrame);
    ShowMDIClientEdge(handle, true);
    EXPECT_EQ(area.frameShadow(), QFrame::Sunken);
    EXPECT_NE(area.frameShape(), QFrame::NoFrame);
    ShowMDIClientEdge(nullptr, true); // nothing
}

TEST_F(TVclUtilsTest, ScreenWorkAreaIsTheAvailableGeometry)
{
    EXPECT_EQ(ScreenWorkArea(), FromQRect(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_FALSE(IsForegroundTask());
}
