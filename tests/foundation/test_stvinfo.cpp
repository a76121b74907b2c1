#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/stbase.h"
#include "foundation/stvinfo.h"
#include "platform/win/resource.h"
#include "platform/win/verinfo.h"
#include "resources/resources.h"
#include "resources/versioninfo.h"
#include "settingstest.h"

namespace {

template <typename F>
int VersionError(F&& f)
{
    try {
        f();
    } catch (const EStVersionInfoError& e) {
        return e.ErrorCode;
    }
    return -1;
}

// A record built at run time (so that no second record sits in this
// program's own file).
std::vector<std::uint8_t> MakeRecord(const std::vector<TVersionString>& strings)
{
    VS_FIXEDFILEINFO fixed;
    fixed.dwFileVersionMS = 0x00020000;
    fixed.dwFileVersionLS = 0x000000C8;
    fixed.dwProductVersionMS = 0x00030001;
    fixed.dwFileDateMS = 0x00011234;
    fixed.dwFileDateLS = 0x00025678;
    constexpr std::size_t max = 4096;
    const std::size_t size = VersionRecordSize(strings);
    const auto full = BuildVersionRecord<max>(fixed, 0x04E40407, strings);
    std::vector<std::uint8_t> record(full.begin(), full.begin() + static_cast<long>(size));
    // The builder was asked for a bigger array: put the true length in.
    record[8] = static_cast<std::uint8_t>(size);
    record[9] = static_cast<std::uint8_t>(size >> 8);
    return record;
}

// A 64-bit ELF file with a null section, the section names and a version
// section holding payload.
std::string MakeElf(const std::vector<std::uint8_t>& payload, const char* sectionName = VersionSectionName)
{
    const std::string names = std::string("\0.shstrtab\0", 11) + sectionName + '\0';
    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_DYN;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof(Elf64_Ehdr);
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    const std::size_t payloadAt = sizeof(Elf64_Ehdr);
    const std::size_t namesAt = payloadAt + payload.size();
    eh.e_shoff = (namesAt + names.size() + 7) / 8 * 8;
    Elf64_Shdr sh[3]{};
    sh[1].sh_name = 1;
    sh[1].sh_type = SHT_STRTAB;
    sh[1].sh_offset = namesAt;
    sh[1].sh_size = names.size();
    sh[2].sh_name = 11;
    sh[2].sh_type = SHT_PROGBITS;
    sh[2].sh_flags = SHF_ALLOC;
    sh[2].sh_offset = payloadAt;
    sh[2].sh_size = payload.size();
    std::string file(reinterpret_cast<const char*>(&eh), sizeof eh);
    file.append(payload.begin(), payload.end());
    file += names;
    file.resize(eh.e_shoff, '\0');
    file.append(reinterpret_cast<const char*>(sh), sizeof sh);
    return file;
}

class TStVersionInfoTest : public TSettingsTest {
protected:
    std::string ElfWith(const std::vector<TVersionString>& strings, const std::string& name = "lib.so")
    {
        WriteText(Path(name), MakeElf(MakeRecord(strings)));
        return Path(name);
    }
};

TEST_F(TStVersionInfoTest, TheProgramReadsItsOwnRecord)
{
    TStVersionInfo info(nullptr);
    EXPECT_EQ(info.GetFileVersion(), "5.07.0.0");
    EXPECT_DOUBLE_EQ(info.GetFileVersionFloat(), 5.07);
    EXPECT_EQ(info.GetFileMajorVersion(), 0x00050007);
    EXPECT_EQ(info.GetFileMinorVersion(), 0);
    EXPECT_EQ(info.GetCompanyName(), "Vardane");
    EXPECT_EQ(info.GetProductName(), "Korvex");
    EXPECT_EQ(info.GetComments(), "");
    EXPECT_EQ(info.GetTranslationValue(), 0x04E40409);
    EXPECT_EQ(info.GetLanguageCount(), 1);
    EXPECT_EQ(info.GetLanguageName(), "English (United States)");
    EXPECT_EQ(VersionError([&] { info.GetKeyValue("Comments"); }), 134);
    info.SetFileName("");
    EXPECT_EQ(info.GetFileName(), ProgramFileName());
    EXPECT_EQ(info.GetInternalName(), "Korvex");
}

TEST_F(TStVersionInfoTest, TheCompiledInResourceIsTheFileRecord)
{
    RegisterKorvexResources();
    const auto* resource = FindResourceData(HInstance(), "1", RT_VERSION);
    ASSERT_NE(resource, nullptr);
    const std::string file = ProgramFileName();
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSize(file.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    ASSERT_EQ(size, resource->size());
    std::vector<std::uint8_t> data(size);
    ASSERT_TRUE(GetFileVersionInfo(file.c_str(), 0, size, data.data()));
    EXPECT_EQ(data, *resource);
    const auto compiled = ProgramVersionRecord();
    EXPECT_TRUE(std::equal(compiled.begin(), compiled.end(), data.begin(), data.end()));
}

TEST_F(TStVersionInfoTest, RecordLayout)
{
    const auto record = MakeRecord({{"A", "xy"}});
    // magic, length, fixed part (13 x 4), 1 translation, 1 table with one
    // string "A" = "xy", end mark.
    ASSERT_EQ(record.size(), 8 + 4 + 52 + 4 + 4 + 4 + 4 + 4 + (2 + 1 + 2 + 2 + 1) + 4u);
    EXPECT_EQ(std::string(record.begin(), record.begin() + 8), "KVERSREC");
    EXPECT_EQ(record[8], record.size());
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 12, record.begin() + 16),
              (std::vector<std::uint8_t>{0xBD, 0x04, 0xEF, 0xFE}));
    const std::vector<std::uint8_t> tail(record.begin() + 64, record.end());
    const std::vector<std::uint8_t> expected = {1, 0, 0, 0, 0x07, 0x04, 0xE4, 0x04, 1, 0, 0, 0, 0x07, 0x04, 0xE4, 0x04,
                                                1, 0, 0, 0, 1, 0, 'A', 2, 0, 'x', 'y', 0, 'V', 'E', 'N', 'D'};
    EXPECT_EQ(tail, expected);
}

TEST_F(TStVersionInfoTest, ReadsAnotherFilesRecord)
{
    const std::string lib = ElfWith({{"FileVersion", "2.0.0.200"}, {"Comments", "hello"},
                                     {"LegalTrademarks", "TM"}, {"ProductVersion", "3.1"}});
    TStVersionInfo info(nullptr);
    info.SetFileName(lib);
    EXPECT_EQ(info.GetKeyValue("Comments"), "hello");
    EXPECT_EQ(info.GetFileVersion(), "2.0.0.200");
    EXPECT_EQ(info.GetFileMajorVersion(), 0x00020000);
    EXPECT_EQ(info.GetFileMinorVersion(), 0x000000C8);
    EXPECT_DOUBLE_EQ(info.GetFileVersionFloat(), 2.0);
    EXPECT_DOUBLE_EQ(info.GetProductVersionFloat(), 3.1);
    EXPECT_EQ(info.GetProductMajorVersion(), 0x00030001);
    EXPECT_EQ(info.GetLegalTrademark(), "TM");
    EXPECT_EQ(info.GetLanguageName(), "German (Germany)");
    EXPECT_DOUBLE_EQ(info.GetFileDate(), static_cast<double>(0x56781234));
    EXPECT_EQ(VersionError([&] { info.GetKeyValue("Nope"); }), 134);

    // A new name forgets the values; a missing file keeps the old name.
    const std::string other = ElfWith({{"FileVersion", "1.25.3"}}, "other.so");
    info.SetFileName(other);
    EXPECT_DOUBLE_EQ(info.GetFileVersionFloat(), 1.25);
    EXPECT_EQ(info.GetComments(), "");
    EXPECT_EQ(VersionError([&] { info.SetFileName(Path("missing.so")); }), 73);
    EXPECT_EQ(info.GetFileName(), other);
}

TEST_F(TStVersionInfoTest, FilesWithoutARecord)
{
    WriteText(Path("plain.txt"), "no version here");
    WriteText(Path("other.so"), MakeElf({1, 2, 3}, ".data"));
    WriteText(Path("damaged.so"), MakeElf({'K', 'V', 'E', 'R', 'S', 'R', 'E', 'C', 200, 0, 0, 0}));
    struct TCase {
        const char* Name;
        int Code;
    };
    for (const TCase c : {TCase{"plain.txt", 100}, TCase{"other.so", 100}, TCase{"damaged.so", 101}}) {
        SCOPED_TRACE(c.Name);
        TStVersionInfo info(nullptr);
        info.SetFileName(Path(c.Name));
        EXPECT_EQ(VersionError([&] { info.GetFileVersion(); }), c.Code);
        // Nothing was loaded: the next read tries again.
        EXPECT_EQ(VersionError([&] { info.GetCompanyName(); }), c.Code);
    }
}

TEST(VersionTextToFloat, Texts)
{
    struct TCase {
        const char* Text;
        double Value;
    };
    for (const TCase c : {TCase{"2.0.0.200", 2.0}, TCase{"2.5", 2.5}, TCase{"1.25.3", 1.25}, TCase{"abc", 0.0},
                          TCase{"", 0.0}, TCase{"5.07.0.0", 5.07}, TCase{"x.y.z", 0.0}}) {
        SCOPED_TRACE(c.Text);
        EXPECT_DOUBLE_EQ(VersionTextToFloat(c.Text), c.Value);
    }
}

} // namespace
