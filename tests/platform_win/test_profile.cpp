#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/profile.h"
#include "tests/testdir.h"

namespace {

const std::string Sample = "; settings of the test\n"
                           "[General]\n"
                           "Name = Alpha  \n"
                           "name=Beta\n"
                           "  Count=  42\n"
                           "a line without equals\n"
                           "=no name\n"
                           "[general]\n"
                           "Name=Gamma\n"
                           "Other=1\n"
                           "[Colors\n"
                           "Red=1\n"
                           "[ Empty ]\n"
                           "; trailing comment\n";

class Profile : public ::testing::Test {
protected:
    void SetUp() override { WriteText(File, Sample); }

    std::string Read(const char* section, const char* key, const char* def = "<default>")
    {
        char buffer[256];
        const DWORD n = GetPrivateProfileString(section, key, def, buffer, sizeof buffer, File.c_str());
        return std::string(buffer, n);
    }

    bool Write(const char* section, const char* key, const char* value)
    {
        return WritePrivateProfileString(section, key, value, File.c_str()) != 0;
    }

    TTestDir Dir;
    const std::string File = Dir / "korvex.ini";
};

std::vector<std::string> SplitList(const char* buffer, DWORD count)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; i += names.back().size() + 1)
        names.emplace_back(buffer + i);
    return names;
}

TEST_F(Profile, ReadingFollowsTheProfileRules)
{
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"General", "Name", "Alpha"},          // blanks trimmed, first of two entries
        {"GENERAL", "NAME", "Alpha"},          // names ignore case
        {" general ", " count ", "42"},        // blanks around the asked names too
        {"General", "Other", "<default>"},     // lives in the second [general]: first section wins
        {"General", "a line without equals", "<default>"},
        {"General", "", "<default>"},
        {"Colors", "Red", "<default>"},        // header without ']'
        {"Empty", "x", "<default>"},
        {"Missing", "Name", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(Read("Missing", "x", "trailing   "), "trailing");
    EXPECT_EQ(Read("Missing", "x", nullptr), "");
}

TEST_F(Profile, NameListsComeAsDoubleNulLists)
{
    char buffer[256];
    DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, File.c_str());
    EXPECT_EQ(SplitList(buffer, n), (std::vector<std::string>{"General", "Empty"}));
    EXPECT_EQ(buffer[n], '\0');
    n = GetPrivateProfileSectionNames(buffer, sizeof buffer, File.c_str());
    EXPECT_EQ(SplitList(buffer, n), (std::vector<std::string>{"General", "Empty"}));

    n = GetPrivateProfileString("general", nullptr, "", buffer, sizeof buffer, File.c_str());
    EXPECT_EQ(SplitList(buffer, n), (std::vector<std::string>{"Name", "Count"}));

    // A missing section answers the default, an empty one an empty list: the
    // existence test of a key relies on both.
    EXPECT_EQ(Read("Missing", nullptr, "$KDNE1234"), "$KDNE1234");
    EXPECT_EQ(GetPrivateProfileString("Empty", nullptr, "$KDNE1234", buffer, 10, File.c_str()), 0u);
    EXPECT_EQ(buffer[0], '\0');

    n = GetPrivateProfileSection("General", buffer, sizeof buffer, File.c_str());
    EXPECT_EQ(SplitList(buffer, n), (std::vector<std::string>{"Name=Alpha", "name=Beta", "Count=42"}));
}

TEST_F(Profile, ShortBuffersAreCutTheWin32Way)
{
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "", buffer, 4, File.c_str()), 3u);
    EXPECT_STREQ(buffer, "Alp");
    // "General\0Empty\0\0" cut to 8: the last name is cut, two NULs end it.
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer, 8, File.c_str()), 6u);
    EXPECT_EQ(std::string(buffer, 8), std::string("Genera\0\0", 8));
    EXPECT_EQ(GetPrivateProfileString("General", "Name", "", buffer, 0, File.c_str()), 0u);
}

TEST_F(Profile, IntegersReadTheLeadingNumber)
{
    WriteText(File, "[N]\na=42\nb=-5\nc=12abc\nd=abc\ne=\n");
    struct Case {
        const char* key;
        UINT expected;
    };
    const Case cases[] = {{"a", 42}, {"b", static_cast<UINT>(-5)}, {"c", 12}, {"d", 0}, {"e", 0}, {"missing", 77}};
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("N", c.key, 77, File.c_str()), c.expected) << c.key;
}

TEST_F(Profile, WritingChangesOnlyWhatItMust)
{
    ASSERT_TRUE(Write("GENERAL", "NAME", "Delta"));   // first entry of the first section
    ASSERT_TRUE(Write("General", "Fresh", "new"));    // after the section's last entry
    ASSERT_TRUE(Write("Added", "Key", " spaced "));   // a new section at the end
    ASSERT_TRUE(Write("Empty", "k", "v"));
    const std::string expected = "; settings of the test\n"
                                 "[General]\n"
                                 "NAME=Delta\n"
                                 "name=Beta\n"
                                 "  Count=  42\n"
                                 "Fresh=new\n"
                                 "a line without equals\n"
                                 "=no name\n"
                                 "[general]\n"
                                 "Name=Gamma\n"
                                 "Other=1\n"
                                 "[Colors\n"
                                 "Red=1\n"
                                 "[ Empty ]\n"
                                 "k=v\n"
                                 "; trailing comment\n"
                                 "[Added]\n"
                                 "Key= spaced \n";
    EXPECT_EQ(FileText(File), expected);
    EXPECT_EQ(Read("added", "key"), "spaced");
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection)
{
    ASSERT_TRUE(Write("General", "Name", nullptr));
    EXPECT_EQ(Read("General", "Name"), "<default>"); // the second copy went too
    EXPECT_EQ(Read("General", "Count"), "42");
    ASSERT_TRUE(Write("general", nullptr, nullptr));
    EXPECT_EQ(Read("General", "Other"), "<default>"); // no later [general] shows through
    EXPECT_EQ(FileText(File), "; settings of the test\n"
                              "[Colors\n"
                              "Red=1\n"
                              "[ Empty ]\n"
                              "; trailing comment\n");
    // Deleting what is not there changes nothing.
    const std::string before = FileText(File);
    EXPECT_TRUE(Write("Nowhere", "x", nullptr));
    EXPECT_TRUE(Write("Nowhere", nullptr, nullptr));
    EXPECT_EQ(FileText(File), before);
}

TEST_F(Profile, SectionsAreWrittenWhole)
{
    const char lines[] = "One=1\0Two = 2\0";
    ASSERT_TRUE(WritePrivateProfileSection("general", lines, File.c_str()));
    char buffer[128];
    const DWORD n = GetPrivateProfileSection("General", buffer, sizeof buffer, File.c_str());
    EXPECT_EQ(SplitList(buffer, n), (std::vector<std::string>{"One=1", "Two=2"}));
    // The damaged lines and the other sections stay.
    const std::string text = FileText(File);
    EXPECT_NE(text.find("a line without equals\n"), std::string::npos);
    EXPECT_NE(text.find("[general]\nName=Gamma\n"), std::string::npos);
    EXPECT_EQ(text.find("Alpha"), std::string::npos);
}

TEST_F(Profile, WritesThatWouldNotReadBackAreRefused)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"General", "Name", "two\nlines"}, {"General", "a=b", "x"}, {"General", ";x", "x"},
        {"General", "[x", "x"},            {"Gen]eral", "k", "x"},  {"General", "  ", "x"},
        {nullptr, "k", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Write(c.section, c.key, c.value)) << (c.key ? c.key : "null");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(FileText(File), Sample);
}

TEST_F(Profile, MissingFilesReadEmptyAndAreMadeOnWrite)
{
    const std::string missing = Dir / "new.ini";
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileSectionNames(buffer, sizeof buffer, missing.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", buffer, sizeof buffer, missing.c_str()), 1u);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", missing.c_str()));
    EXPECT_EQ(FileText(missing), "[S]\nk=v\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", (Dir / "no/such/dir.ini").c_str()));

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Name()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"korvex.ini", "new.ini"})); // no temporary file left
}

TEST_F(Profile, WindowsLineEndsAndNameCaseAreKept)
{
    WriteText(File, "[A]\r\nx=1\r\n");
    // A name spelled in another case finds the file, as on Windows.
    const std::string upper = Dir / "KORVEX.INI";
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", upper.c_str()));
    EXPECT_EQ(FileText(File), "[A]\r\nx=1\r\ny=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(upper));
    EXPECT_EQ(Read("a", "Y"), "2");
}

TEST_F(Profile, BackslashesAndBareNamesMapToFiles)
{
    ::setenv("KORVEX_DRIVE_C", (Dir / "c").c_str(), 1);
    EXPECT_EQ(ProfileFileName("win.ini"), Dir / "c/windows/win.ini");
    EXPECT_EQ(ProfileFileName(Dir.Name() + "\\korvex.ini"), File);
    ::unsetenv("KORVEX_DRIVE_C");
}

} // namespace
