#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/stconst.h"
#include "foundation/stsrmgr.h"
#include "resources/resources.h"
#include "resources/strtable.h"

namespace {

// A module of its own, so that the tables made here meet no one else's.
const char TestModuleTag = 0;
const HINSTANCE TestModule = &TestModuleTag;

void PutUInt32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An "STR0" table with the index in the order given.
std::vector<std::uint8_t> HandMadeTable(const std::vector<std::pair<int, std::u16string>>& entries)
{
    std::vector<std::uint8_t> out = {'S', 'T', 'R', '0'};
    PutUInt32(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t ofs = 8 + 12 * static_cast<std::uint32_t>(entries.size());
    for (const auto& [id, text] : entries) {
        PutUInt32(out, static_cast<std::uint32_t>(id));
        PutUInt32(out, ofs);
        PutUInt32(out, static_cast<std::uint32_t>(text.size()));
        ofs += 2 * static_cast<std::uint32_t>(text.size());
    }
    for (const auto& entry : entries)
        for (const char16_t unit : entry.second) {
            out.push_back(static_cast<std::uint8_t>(unit));
            out.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    return out;
}

std::string OpenError(const std::string& name)
{
    try {
        TStStringResource reader(TestModule, name);
    } catch (const EKryStringResourceError& e) {
        return e.GetMessage();
    }
    return "(opened)";
}

// The ids of the library table, as its users and translators know them.
std::vector<int> LibraryTableIds()
{
    std::vector<int> ids;
    const std::pair<int, int> ranges[] = {{0, 40},    {51, 67},   {71, 76},   {81, 85},   {100, 101}, {110, 128},
                                          {130, 135}, {140, 146}, {150, 161}, {180, 181}, {190, 193}, {200, 200}};
    for (const auto& [from, to] : ranges)
        for (int id = from; id <= to; ++id)
            ids.push_back(id);
    return ids;
}

} // namespace

TEST(StringResource, LibraryTableHasExactlyItsIds)
{
    const std::vector<int> ids = LibraryTableIds();
    ASSERT_EQ(ids.size(), 122u);
    TStStringResource& table = SysToolStr();
    for (int id = -1; id <= 201; ++id) {
        const bool listed = std::find(ids.begin(), ids.end(), id) != ids.end();
        EXPECT_EQ(!table.GetString(id).empty(), listed) << "id " << id;
    }
}

TEST(StringResource, LibraryTableLayout)
{
    RegisterKorvexResources();
    const auto* data = FindResourceData(HInstance(), "SYSTOOLS_STRINGS_ENGLISH", RT_RCDATA);
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->size(), 1472u);
    EXPECT_EQ(std::memcmp(data->data(), "STR0", 4), 0);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>((*data)[at] | (*data)[at + 1] << 8 | (*data)[at + 2] << 16 |
                                          (*data)[at + 3] << 24);
    };
    EXPECT_EQ(u32(4), 122u);
    // Texts follow the index directly, in id order, back to back.
    std::uint32_t expectedOfs = 1472;
    std::int32_t lastId = -1;
    for (std::size_t i = 0; i < 122; ++i) {
        const std::size_t rec = 8 + 12 * i;
        EXPECT_GT(static_cast<std::int32_t>(u32(rec)), lastId);
        lastId = static_cast<std::int32_t>(u32(rec));
        EXPECT_EQ(u32(rec + 4), expectedOfs);
        expectedOfs += 2 * u32(rec + 8);
    }
    EXPECT_EQ(expectedOfs, data->size());
}

TEST(StringResource, TextsOfTheLibraryTable)
{
    TStStringResource& table = SysToolStr();
    EXPECT_EQ(table.GetString(51), "Compare property must be set");
    EXPECT_EQ(table.GetString(41), "");
    EXPECT_EQ(table.GetString(0), "FALSE");
    EXPECT_EQ(table.GetString(1), "TRUE");
    // A backslash and an n, not a line break.
    EXPECT_EQ(table.GetString(5), "Failed to create key\\nError Code: %d");
    EXPECT_EQ(table.GetString(34), "Buffer size differs from data size\\nBuffer: %d   Data: %d");
    EXPECT_EQ(table.GetString(134), "The specified key cannnot be found in version info");
    EXPECT_EQ(table.GetString(127), "&Close");
    EXPECT_EQ(table.GetString(128), "&Restore");
}

TEST(StringResource, ReadersOwnMessages)
{
    TStStringResource& table = KryResStrings();
    EXPECT_EQ(table.GetString(1), "String not found: %d");
    EXPECT_EQ(table.GetString(3), "String resource not found: %s");
    EXPECT_EQ(table.GetString(5), "Invalid string resource");
    EXPECT_EQ(table.GetString(6), "");
}

TEST(StringResource, AsciiZTruncatesToFit)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    SysToolStr().GetAsciiZ(2, buffer, 5);
    EXPECT_STREQ(buffer, "No I");
    EXPECT_EQ(buffer[5], 'x'); // nothing written beyond the five bytes

    SysToolStr().GetAsciiZ(1, buffer, 8);
    EXPECT_STREQ(buffer, "TRUE");
    SysToolStr().GetAsciiZ(1, buffer, 1);
    EXPECT_STREQ(buffer, "");
    std::memset(buffer, 'x', sizeof buffer);
    SysToolStr().GetAsciiZ(41, buffer, 8);
    EXPECT_STREQ(buffer, "");
}

TEST(StringResource, WideCharTruncatesToFit)
{
    char16_t buffer[10];
    SysToolStr().GetWideChar(0, buffer, 10);
    EXPECT_EQ(std::u16string(buffer), u"FALSE");
    SysToolStr().GetWideChar(0, buffer, 3);
    EXPECT_EQ(std::u16string(buffer), u"FA");
    SysToolStr().GetWideChar(0, buffer, 6);
    EXPECT_EQ(std::u16string(buffer), u"FALSE");
    SysToolStr().GetWideChar(0, buffer, 5);
    EXPECT_EQ(std::u16string(buffer), u"FALS");
    SysToolStr().GetWideChar(41, buffer, 10);
    EXPECT_EQ(std::u16string(buffer), u"");
}

TEST(StringResource, TextsBeyondTheCodePage)
{
    RegisterResource(TestModule, RT_RCDATA, "WIDE", HandMadeTable({{1, u"caf\u00e9 \u20ac"}, {2, u"\U0001F600!"}}));
    TStStringResource reader(TestModule, "WIDE");
    EXPECT_EQ(reader.GetString(1), "caf\xe9 ?");
    EXPECT_EQ(reader.GetString(2), "?!"); // a surrogate pair is one character
    char16_t wide[10];
    reader.GetWideChar(1, wide, 10);
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9 \u20ac");
    char narrow[4];
    reader.GetAsciiZ(2, narrow, 3);
    EXPECT_STREQ(narrow, "?!");
}

TEST(StringResource, UnsortedIndexIsNotSearchedLinearly)
{
    RegisterResource(TestModule, RT_RCDATA, "UNSORTED", HandMadeTable({{5, u"five"}, {1, u"one"}, {3, u"three"}}));
    TStStringResource reader(TestModule, "UNSORTED");
    EXPECT_EQ(reader.GetString(3), "three");
    EXPECT_EQ(reader.GetString(5), "");
}

TEST(StringResource, BuilderSortsTheIndex)
{
    const TStringTableEntry entries[] = {{9, "nine"}, {-2, "minus two"}, {4, "four"}};
    RegisterResource(TestModule, RT_RCDATA, "BUILT", BuildStringTable(entries));
    TStStringResource reader(TestModule, "BUILT");
    EXPECT_EQ(reader.GetString(-2), "minus two");
    EXPECT_EQ(reader.GetString(4), "four");
    EXPECT_EQ(reader.GetString(9), "nine");
}

TEST(StringResource, ReportFlagRaisesForMissingIds)
{
    RegisterKorvexResources();
    TStStringResource reader(HInstance(), "SYSTOOLS_STRINGS_ENGLISH");
    reader.SetReportError(true);
    EXPECT_EQ(reader.GetString(53), "Bad size parameter");
    try {
        reader.GetString(41);
        FAIL() << "no error";
    } catch (const EKryStringResourceError& e) {
        EXPECT_EQ(e.GetMessage(), "String not found: 41");
    }
}

TEST(StringResource, BadTablesAreRefused)
{
    auto wrongMagic = HandMadeTable({{1, u"one"}});
    wrongMagic[3] = '1';
    RegisterResource(TestModule, RT_RCDATA, "WRONGMAGIC", wrongMagic);

    auto shortIndex = HandMadeTable({{1, u"one"}, {2, u"two"}});
    shortIndex.resize(20);
    RegisterResource(TestModule, RT_RCDATA, "SHORTINDEX", shortIndex);

    auto shortText = HandMadeTable({{1, u"one"}, {2, u"two"}});
    shortText.pop_back();
    RegisterResource(TestModule, RT_RCDATA, "SHORTTEXT", shortText);

    auto hugeCount = HandMadeTable({{1, u"one"}});
    hugeCount[7] = 0x40;
    RegisterResource(TestModule, RT_RCDATA, "HUGECOUNT", hugeCount);

    RegisterResource(TestModule, RT_RCDATA, "TINY", {'S', 'T'});

    for (const char* name : {"WRONGMAGIC", "SHORTINDEX", "SHORTTEXT", "HUGECOUNT", "TINY"})
        EXPECT_EQ(OpenError(name), "Invalid string resource") << name;
}

TEST(StringResource, MissingResourceAndClosedReader)
{
    EXPECT_EQ(OpenError("NO_SUCH_TABLE"), "String resource not found: NO_SUCH_TABLE");

    TStStringResource reader(TestModule, "");
    try {
        reader.GetString(1);
        FAIL() << "no error";
    } catch (const EKryStringResourceError& e) {
        EXPECT_EQ(e.GetMessage(), "Cannot lock resource");
    }
    reader.ChangeResource(HInstance(), "STSRMGR_STRINGS");
    EXPECT_EQ(reader.GetString(2), "Cannot lock resource");
}

TEST(StringResource, FailedChangeLeavesReaderClosed)
{
    RegisterKorvexResources();
    TStStringResource reader(HInstance(), "STSRMGR_STRINGS");
    EXPECT_THROW(reader.ChangeResource(TestModule, "NO_SUCH_TABLE"), EKryStringResourceError);
    EXPECT_THROW(reader.GetString(2), EKryStringResourceError);
}
