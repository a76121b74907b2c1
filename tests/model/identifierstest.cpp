#include <gtest/gtest.h>

#include "model/identifiers.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

std::string StreamBytes(const TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

TEST(StreamStrings, EmptyTextIsFiveBytesAndReadsBack)
{
    TMemoryStream s;
    EXPECT_TRUE(WriteStringToStream("", &s));
    EXPECT_EQ(StreamBytes(s), std::string("\x01\x00\x00\x00\x00", 5));
    s.SetPosition(0);
    EXPECT_EQ(ReadStringFromStream(&s), "");
}

TEST(StreamStrings, TextRoundTripsAndStopsAtFirstNul)
{
    TMemoryStream s;
    WriteStringToStream("Count", &s);
    EXPECT_EQ(StreamBytes(s), std::string("\x06\x00\x00\x00" "Count\x00", 10));
    s.WriteInt32(4);
    s.WriteBytes(std::string("ab\0c", 4));
    s.SetPosition(0);
    EXPECT_EQ(ReadStringFromStream(&s), "Count");
    EXPECT_EQ(ReadStringFromStream(&s), "ab");
}

TEST(StreamStrings, LengthBeyondSizeOrNegativeRaisesMessageOne)
{
    for (const std::int32_t n : {-1, 1000, 0x7FFFFFFF}) {
        TMemoryStream s;
        s.WriteInt32(n);
        s.WriteBytes("abc");
        s.SetPosition(0);
        try {
            ReadStringFromStream(&s);
            FAIL() << n;
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), SUnrecoverableError);
        }
    }
}

TEST(StreamStrings, LengthWithinSizeButPastDataReadsWhatIsThere)
{
    TMemoryStream s;
    s.WriteBytes("xxxxxxxx");
    s.WriteInt32(10); // size is 15: allowed, only 3 bytes remain
    s.WriteBytes("abc");
    s.SetPosition(8);
    EXPECT_EQ(ReadStringFromStream(&s), "abc");
}

TEST(StreamStrings, ZeroLengthIsEmpty)
{
    TMemoryStream s;
    s.WriteInt32(0);
    s.SetPosition(0);
    EXPECT_EQ(ReadStringFromStream(&s), "");
    EXPECT_EQ(s.GetPosition(), 4);
}

struct Case {
    const char* In;
    const char* Out;
};

TEST(Identifiers, CaptionToIdentifier)
{
    const Case cases[] = {
        {"Count", "_Count"},
        {"a b", "_a_b_"},
        {"x-y", "_x_y_D"},
        {"a_b", "_a_b_R"},
        {"Total $", "_Total___4"},
        {"Grand Total (net)", "_Grand_Total__net__89"},
        {" x", "_x"},
        {"", "_"},
        {"a\xE9", "_a__"},     // bytes above 127 count as blanks
        {"~", "___W"},         // 126 - 94 = 32
        {"!!!!", "______1111"}, // 1,1,1,1 in base 64 needs two limbs
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptionToIdentifier(c.In), c.Out) << c.In;
}

TEST(Identifiers, LongSuffixCarriesAcrossLimbs)
{
    // Digits 1 (for '!') ten times: 64^9 + ... + 1 is all ones in base 64.
    EXPECT_EQ(CaptionToIdentifier("!!!!!!!!!!"), "____________1111111111");
}

TEST(Identifiers, Sanitize)
{
    EXPECT_EQ(SanitizeIdentifier(" a.b c "), "a.b_c");
    EXPECT_EQ(SanitizeIdentifier("my-class"), "my_class");
    EXPECT_EQ(SanitizeIdentifier("x\"y'z;:,<>/?\\[]{}=-+|~`!@#$%^&*()"), "x_y_z____________________________");
    EXPECT_EQ(SanitizeIdentifier("keep_09.AZ"), "keep_09.AZ");
}

TEST(Identifiers, OldRule)
{
    EXPECT_EQ(CaptionToOldIdentifier("My var"), "_myVar");
    EXPECT_EQ(CaptionToOldIdentifier("my Var"), "_myVar");
    EXPECT_EQ(CaptionToOldIdentifier("grand  total count"), "_grandTotalCount");
    EXPECT_EQ(CaptionToOldIdentifier("a 2x"), "_a2x");
}

TEST(Identifiers, BackToCaption)
{
    const Case cases[] = {
        {"_my_var", "My Var"},
        {"TOTAL", "Total"},
        {"totalCount", "Total Count"},
        {"_Grand_Total__net__89", "Grand Total Net 89"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdentifierToCaption(c.In), c.Out) << c.In;
        EXPECT_EQ(MethodNameToCaption(c.In), c.Out) << c.In;
    }
}

TEST(Identifiers, MethodName)
{
    EXPECT_EQ(CaptionToMethodName("get value"), "GetValue");
    EXPECT_EQ(CaptionToMethodName("getValue now"), "GetvalueNow");
    EXPECT_EQ(CaptionToMethodName("  Run   it "), "RunIt");
}

TEST(Identifiers, UpperCaseText)
{
    EXPECT_TRUE(IsUpperCaseText(""));
    EXPECT_TRUE(IsUpperCaseText("AB_1"));
    EXPECT_FALSE(IsUpperCaseText("ABc"));
}

TEST(IdentifierDigitsTest, NothingAppendedUntilFirstDigit)
{
    IdentifierDigits d;
    std::string text = "x";
    d.AppendTo(text);
    EXPECT_EQ(text, "x");
    d.MultiplyAdd(0, 64);
    d.AppendTo(text);
    EXPECT_EQ(text, "x_"); // zero has no digits
}

TEST(IdentifierDigitsTest, Base64Digits)
{
    const std::pair<int, const char*> digits[] = {{0, "0"}, {9, "9"}, {10, "A"}, {35, "Z"}, {36, "a"},
                                                  {60, "y"}, {61, "z0"}, {62, "z1"}, {63, "z2"}};
    for (const auto& [digit, text] : digits) {
        std::string s;
        AppendBase64Digit(s, digit);
        EXPECT_EQ(s, text) << digit;
    }
}

TEST(IdentifierDigitsTest, LowerLimbsKeepTheirZeros)
{
    IdentifierDigits d;
    d.MultiplyAdd(1, 64);
    for (int i = 0; i < 3; ++i)
        d.MultiplyAdd(0, 64); // 64^3 = 2^18: one in the second limb
    EXPECT_EQ(d.GetLimbCount(), 2);
    std::string s;
    d.AppendTo(s);
    EXPECT_EQ(s, "_1000");
}

} // namespace

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "platform/rtl/findfile.h"
#include "platform/rtl/stringlist.h"
#include "tests/waitfor.h"

namespace {

std::filesystem::path FreshDir(const std::string& name)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex-ident-" + std::to_string(::getpid()) + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(SharedUtilities, LaunchProgramPassesQuotedArguments)
{
    const auto dir = FreshDir("launch");
    const std::string out = (dir / "out.txt").string();
    // No display here: the program runs with our standard streams.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(LaunchProgram("/bin/sh", "-c \"printf '%s|' \\\"$0\\\" > '" + out + "'\" \"two words\""));
    // Nobody waits for the program: poll for what it writes.
    EXPECT_TRUE(WaitUntil("the program's output", [&] {
        std::error_code ec;
        const auto size = std::filesystem::file_size(dir / "out.txt", ec);
        return !ec && size >= 10;
    }));
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "two words|");
    EXPECT_FALSE(LaunchProgram((dir / "missing").string(), ""));
    std::filesystem::remove_all(dir);
}

// A terminal stand-in for reading what a console window shows: it runs the
// command after -e with its keyboard a pipe the test writes to and its
// screen a file, and notes its process id.
class ConsoleWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = FreshDir("console");
        Saved = {Keep("PATH"), Keep("DISPLAY"), Keep("WAYLAND_DISPLAY")};
        ::setenv("PATH", (Dir.string() + ":/usr/bin:/bin").c_str(), 1);
        ::setenv("DISPLAY", ":77", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ASSERT_EQ(::mkfifo(Path("keys").c_str(), 0600), 0);
        // Read and write, so that opening it waits for nobody.
        Keys = ::open(Path("keys").c_str(), O_RDWR);
        ASSERT_GE(Keys, 0);
        Terminal("#!/bin/sh\n"
                 "echo $$ > '" + Path("pid") + "'\n"
                 "shift\n"
                 "exec \"$@\" < '" + Path("keys") + "' > '" + Path("screen") + "' 2>&1\n");
    }
    void TearDown() override
    {
        ::close(Keys);
        for (const auto& [name, value] : Saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        std::filesystem::remove_all(Dir);
    }
    static std::pair<std::string, std::optional<std::string>> Keep(const char* name)
    {
        const char* value = std::getenv(name);
        return {name, value ? std::optional<std::string>(value) : std::nullopt};
    }
    std::string Path(const std::string& name) const { return (Dir / name).string(); }
    void Terminal(const std::string& script) const
    {
        std::ofstream(Path("x-terminal-emulator")) << script;
        std::filesystem::permissions(Path("x-terminal-emulator"), std::filesystem::perms::owner_all);
    }
    std::string Text(const std::string& name) const
    {
        std::ifstream in(Path(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::path Dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
    int Keys = -1;
};

TEST_F(ConsoleWindowTest, TheWindowKeepsTheOutputAndTheExitStatusUntilEnter)
{
    struct TCase {
        std::string Arguments;
        std::string Screen;
    };
    const std::vector<TCase> cases = {
        {"-c \"echo Hello there; exit 3\"", "Hello there\n\n" + ConsoleEndLine(3) + "\n"},
        {"-c \"printf 'no newline'\"", "no newline\n" + ConsoleEndLine(0) + "\n"},
    };
    for (const TCase& c : cases) {
        std::filesystem::remove(Path("pid"));
        std::filesystem::remove(Path("screen"));
        ASSERT_TRUE(LaunchProgram("/bin/sh", c.Arguments)) << c.Arguments;
        ASSERT_TRUE(WaitUntil("the window's last line", [&] { return Text("screen").ends_with("window.\n"); }))
            << Text("screen");
        EXPECT_EQ(Text("screen"), c.Screen);
        const pid_t terminal = std::stoi(Text("pid"));
        // The program has ended; its window waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::kill(terminal, 0), 0) << c.Arguments;
        ASSERT_EQ(::write(Keys, "\n", 1), 1);
        EXPECT_TRUE(WaitUntil("the window's end after Enter", [&] { return ::kill(terminal, 0) != 0; })) << c.Arguments;
    }
}

TEST_F(ConsoleWindowTest, AProgramOrATerminalThatCannotStartIsAFailedLaunch)
{
    EXPECT_FALSE(LaunchProgram(Path("missing"), ""));
    Terminal("#!" + Path("no-such-shell") + "\n");
    EXPECT_FALSE(LaunchProgram("/bin/sh", "-c true"));
    EXPECT_FALSE(std::filesystem::exists(Path("pid")));
}

TEST_F(ConsoleWindowTest, WithoutADisplayTheProgramIsRunAsItIs)
{
    ::unsetenv("DISPLAY");
    const std::vector<std::string> program = {"/bin/java", "-cp", "a b", "Main"};
    EXPECT_EQ(InConsoleWindow(program), program);
    ::setenv("DISPLAY", ":77", 1);
    const std::vector<std::string> wrapped = InConsoleWindow(program);
    ASSERT_EQ(wrapped.size(), 6 + program.size());
    EXPECT_EQ(wrapped[0], Path("x-terminal-emulator"));
    EXPECT_EQ(std::vector<std::string>(wrapped.end() - 4, wrapped.end()), program);
}

TEST(SharedUtilities, ShortPathIsThePathWhenItExists)
{
    const auto dir = FreshDir("short");
    EXPECT_EQ(GetShortPath(dir.string()), dir.string());
    EXPECT_EQ(GetShortPath((dir / "nothing").string()), "");
    std::filesystem::remove_all(dir);
}

TEST(SharedUtilities, ListFolderFilesFiltersTheFolderOfThePath)
{
    const auto dir = FreshDir("list");
    std::ofstream(dir / "a.pdf") << "x";
    std::ofstream(dir / "b.txt") << "x";
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "sub" / "c.pdf") << "x";
    const auto pdf = [](const TSearchRec& r) { return r.Attr != faDirectory && r.Name.ends_with(".pdf"); };
    TStringList names;
    ListFolderFiles((dir / "ignored.name").string(), &names, false, pdf);
    EXPECT_EQ(names.GetCommaText(), "a.pdf");
    TStringList all;
    ListFolderFiles(dir.string() + "/", &all, true, pdf);
    all.Sort();
    EXPECT_EQ(all.GetCommaText(), "a.pdf,sub/c.pdf");
    std::filesystem::remove_all(dir);
}

} // namespace
