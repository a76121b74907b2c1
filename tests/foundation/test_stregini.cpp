#include <gtest/gtest.h>

#include <QPainter>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/stbase.h"
#include "foundation/stregini.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/bitmap.h"
#include "platform/win/registry.h"
#include "platform/win/regkey.h"
#include "settingstest.h"

namespace {

template <typename F>
int RegIniError(F&& f)
{
    try {
        f();
    } catch (const EStRegIniError& e) {
        return e.ErrorCode;
    }
    return -1;
}

class TStRegIniTest : public TSettingsTest {
protected:
    // A raw value below HKEY_CURRENT_USER\Test.
    void PutRaw(const std::string& name, DWORD type, const std::vector<BYTE>& data)
    {
        TStRegIni reg("C_USERS", false);
        reg.SetCurSubKey("Test");
        ASSERT_EQ(reg.WriteRegData(nullptr, name, data.data(), static_cast<DWORD>(data.size()), type), ERROR_SUCCESS);
    }
    static std::vector<BYTE> Text(const std::string& s)
    {
        std::vector<BYTE> v(s.begin(), s.end());
        v.push_back(0);
        return v;
    }
    static std::vector<BYTE> Dword(std::uint32_t v)
    {
        return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    }
    std::string IniFile() const { return Path("settings.ini"); }
};

// ------------------------------------------------------------ construction

TEST_F(TStRegIniTest, RootNamesAreUpperCasedOnlyByTheConstructor)
{
    TStRegIni reg("machine", false);
    EXPECT_EQ(reg.GetPrimary(), "MACHINE");
    EXPECT_EQ(reg.GetPlatform(), riWinNT);
    reg.SetPrimary("machine");
    EXPECT_EQ(reg.GetPrimary(), "C_USERS");
    reg.SetPrimary("USERS");
    EXPECT_EQ(reg.GetPrimary(), "USERS");
    reg.SetPrimary("anything");
    EXPECT_EQ(reg.GetPrimary(), "C_USERS");
    EXPECT_EQ(RegIniError([] { TStRegIni empty("", false); }), 2);
    EXPECT_EQ(reg.GetAttributes().nLength, 12u);
    EXPECT_EQ(reg.GetAttributes().bInheritHandle, 1);
}

TEST_F(TStRegIniTest, FullKeyPathNamesTheRootInUse)
{
    TStRegIni reg("MACHINE", false);
    reg.SetCurSubKey("SOFTWARE\\Vardane");
    EXPECT_EQ(reg.GetFullKeyPath(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vardane");
    TStRegIni ini(IniFile(), true);
    ini.SetCurSubKey("Main");
    EXPECT_EQ(ini.GetFullKeyPath(), IniFile() + "\\Main");
}

// ------------------------------------------------------------- round trips

TEST_F(TStRegIniTest, RegistryValuesSurviveANewObjectAndANewProcess)
{
    const std::array<BYTE, 5> bytes = {0, 1, 0x7F, 0x80, 0xFF};
    {
        TStRegIni reg("C_USERS", false);
        reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
        reg.WriteBoolean("Flag", true);
        reg.WriteInteger("Count", -42);
        reg.WriteString("Class Path", "/opt/korvex/classes");
        reg.WriteString("", "unnamed");
        reg.WriteFloat("Ratio", 0.1L);
        reg.WriteDateTime("When", 45000.25);
        reg.WriteBinaryData("Blob", bytes.data(), static_cast<int>(bytes.size()));
    }
    const auto check = [&bytes] {
        TStRegIni reg("C_USERS", false);
        reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
        std::array<BYTE, 5> blob{};
        const std::array<BYTE, 5> none{};
        reg.ReadBinaryData("Blob", none.data(), blob.data(), 5);
        return reg.ReadBoolean("Flag", false) && reg.ReadInteger("Count", 0) == -42 &&
               reg.ReadString("Class Path", "") == "/opt/korvex/classes" && reg.ReadString("", "") == "unnamed" &&
               reg.ReadFloat("Ratio", 0) == static_cast<long double>(0.1) &&
               reg.ReadDateTime("When", 0) == 45000.25 && blob == bytes;
    };
    EXPECT_TRUE(check());
    EXPECT_TRUE(InNewProcess(check));
}

TEST_F(TStRegIniTest, IniValuesSurviveANewObjectAndANewProcess)
{
    {
        TStRegIni ini(IniFile(), true);
        ini.SetCurSubKey("Main");
        ini.WriteBoolean("Flag", false);
        ini.WriteInteger("Count", 7);
        ini.WriteString("Name", "a b = c");
        ini.WriteFloat("Ratio", 1.5L);
    }
    const auto check = [this] {
        TStRegIni ini(IniFile(), true);
        ini.SetCurSubKey("Main");
        return !ini.ReadBoolean("Flag", true) && ini.ReadInteger("Count", 0) == 7 &&
               ini.ReadString("Name", "") == "a b = c" && ini.ReadFloat("Ratio", 0) == 1.5L;
    };
    EXPECT_TRUE(check());
    EXPECT_TRUE(InNewProcess(check));
    const std::string text = FileText(IniFile());
    EXPECT_NE(text.find("Flag=FALSE"), std::string::npos);
    EXPECT_NE(text.find("Ratio= 1.50000000000000E+0000"), std::string::npos);
}

// ---------------------------------------------------- registry conversions

struct TConversionCase {
    const char* Name;
    DWORD Type;
    std::vector<BYTE> Data;
    bool Boolean;        // default false
    std::int32_t Integer; // default 99
    const char* String;  // default "dflt"
};

TEST_F(TStRegIniTest, ReadersConvertByTheStoredType)
{
    const auto text = [](const std::string& s) { return Text(s); };
    const std::vector<TConversionCase> cases = {
        {"digit zero text", REG_SZ, text("0"), true, 0, "0"},
        {"false text", REG_SZ, text("false"), false, 99, "false"},
        {"empty text", REG_SZ, text(""), true, 99, ""},
        {"hex text", REG_EXPAND_SZ, text("$10"), true, 16, "$10"},
        {"2^32 + 1", REG_SZ, text("4294967297"), true, 1, "4294967297"},
        {"not a number", REG_SZ, text("abc"), true, 99, "abc"},
        {"all ones", REG_DWORD, Dword(0xFFFFFFFF), true, -1, "4294967295"},
        {"dword zero", REG_DWORD, Dword(0), false, 0, "0"},
        {"short binary", REG_BINARY, {0x01, 0x02}, true, 0x0201, "0102"},
        {"binary zero", REG_BINARY, {0, 0, 0, 0, 9}, false, 0, "0000000009"},
        {"other type", REG_NONE, {1, 2, 3, 4}, false, 99, "dflt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutRaw("V", c.Type, c.Data);
        TStRegIni reg("C_USERS", false);
        reg.SetCurSubKey("Test");
        EXPECT_EQ(reg.ReadBoolean("V", false), c.Boolean);
        EXPECT_EQ(reg.ReadInteger("V", 99), c.Integer);
        EXPECT_EQ(reg.ReadString("V", "dflt"), c.String);
    }
}

TEST_F(TStRegIniTest, FloatReadersTakeTextBinaryAndDword)
{
    PutRaw("Text", REG_SZ, Text("2.5"));
    PutRaw("Bad", REG_SZ, Text("2,5x"));
    PutRaw("Short", REG_BINARY, {1, 2, 3});
    PutRaw("Number", REG_DWORD, Dword(static_cast<std::uint32_t>(-3)));
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("Test");
    EXPECT_EQ(reg.ReadFloat("Text", 0), 2.5L);
    EXPECT_EQ(reg.ReadFloat("Bad", 7), 7.0L);
    EXPECT_EQ(reg.ReadFloat("Short", 7), 7.0L);
    EXPECT_EQ(reg.ReadFloat("Number", 7), -3.0L);
    EXPECT_EQ(reg.ReadDateTime("Missing", 12.5), 12.5);
}

TEST_F(TStRegIniTest, MissingKeysAndValuesGiveTheDefaults)
{
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("No\\Such\\Key");
    EXPECT_EQ(reg.ReadInteger("x", 5), 5);
    EXPECT_EQ(reg.ReadString("x", "d"), "d");
    EXPECT_TRUE(reg.ReadBoolean("x", true));
    const std::array<BYTE, 3> def = {1, 2, 3};
    std::array<BYTE, 3> out{};
    reg.ReadBinaryData("x", def.data(), out.data(), 3);
    EXPECT_EQ(out, def);
    EXPECT_FALSE(reg.KeyExists("No"));
    EXPECT_EQ(RegIniError([&] { reg.OpenRegKey(); }), 6);
}

TEST_F(TStRegIniTest, BinaryLimitsAndSizeMismatch)
{
    std::vector<BYTE> big(128, 0xAB);
    PutRaw("Big", REG_BINARY, big);
    PutRaw("Almost", REG_BINARY, std::vector<BYTE>(127, 0xCD));
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("Test");
    EXPECT_EQ(RegIniError([&] { reg.ReadString("Big", ""); }), 38);
    std::string almost;
    for (int i = 0; i < 127; ++i)
        almost += "CD";
    EXPECT_EQ(reg.ReadString("Almost", ""), almost);
    std::vector<BYTE> out(4);
    const std::vector<BYTE> def(4);
    try {
        reg.ReadBinaryData("Big", def.data(), out.data(), 4);
        ADD_FAILURE() << "no error";
    } catch (const EStRegIniError& e) {
        EXPECT_EQ(e.ErrorCode, 34);
        EXPECT_NE(std::string(e.what()).find("Buffer: 4   Data: 128"), std::string::npos);
    }
}

// -------------------------------------------------------------- INI values

TEST_F(TStRegIniTest, IniBooleansIntegersAndBinary)
{
    WriteText(IniFile(), "[S]\nHalf=2.5\nWord=abc\nZero=0.0\nLower=true\nNum= 12 \nOdd=ABC\n");
    TStRegIni ini(IniFile(), true);
    ini.SetCurSubKey("S");
    EXPECT_TRUE(ini.ReadBoolean("Half", false));
    EXPECT_FALSE(ini.ReadBoolean("Word", false));
    EXPECT_TRUE(ini.ReadBoolean("Word", true));
    EXPECT_FALSE(ini.ReadBoolean("Zero", true));
    EXPECT_TRUE(ini.ReadBoolean("Lower", false));
    EXPECT_EQ(ini.ReadInteger("Num", 0), 12);
    EXPECT_EQ(ini.ReadInteger("Word", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Missing", 3), 3);

    ini.WriteBoolean("B", true);
    EXPECT_NE(FileText(IniFile()).find("B=TRUE"), std::string::npos);
    std::vector<BYTE> bytes(127);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 2);
    ini.WriteBinaryData("Bin", bytes.data(), 127);
    EXPECT_EQ(ini.ReadString("Bin", "").size(), 254u);
    std::vector<BYTE> back(127);
    const std::vector<BYTE> def(127, 9);
    ini.ReadBinaryData("Bin", def.data(), back.data(), 127);
    EXPECT_EQ(back, bytes);
    ini.ReadBinaryData("Odd", def.data(), back.data(), 127);
    EXPECT_EQ(back, def);
    const std::vector<BYTE> tooBig(128);
    EXPECT_EQ(RegIniError([&] { ini.WriteBinaryData("Big", tooBig.data(), 128); }), 38);
    EXPECT_EQ(ini.ReadString("Big", "none"), "none");
    EXPECT_EQ(RegIniError([&] { ini.WriteString("", "x"); }), 40);
}

TEST_F(TStRegIniTest, IniValuesAreReadWholeAndDamagedLinesKept)
{
    const std::string longValue(5000, 'v');
    WriteText(IniFile(), "garbage line\n[S]\nbroken\n=empty name\nKey=1\n[Bad\nLost=2\n");
    TStRegIni ini(IniFile(), true);
    ini.SetCurSubKey("S");
    ini.WriteString("Long", longValue);
    EXPECT_EQ(ini.ReadString("Long", ""), longValue);
    std::string raw;
    EXPECT_EQ(ini.ReadIniData("Long", raw, ""), 5000);
    EXPECT_EQ(ini.ReadInteger("Key", 0), 1);
    ini.SetCurSubKey("Bad");
    EXPECT_EQ(ini.ReadInteger("Lost", 0), 0);
    const std::string text = FileText(IniFile());
    EXPECT_NE(text.find("garbage line"), std::string::npos);
    EXPECT_NE(text.find("broken"), std::string::npos);
}

// --------------------------------------------------------- failed writes

TEST_F(TStRegIniTest, AFailedRegistryWriteKeepsTheOldValue)
{
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("Keep");
    reg.WriteString("Value", "old");
    {
        TBlockedDirectory blocked(Path("reg"));
        const int code = RegIniError([&] { reg.WriteString("Value", "new"); });
        EXPECT_TRUE(code == 5 || code == 8) << code;
        EXPECT_EQ(reg.ReadString("Value", "gone"), "gone");
    }
    TStRegIni fresh("C_USERS", false);
    fresh.SetCurSubKey("Keep");
    EXPECT_EQ(fresh.ReadString("Value", ""), "old");
}

TEST_F(TStRegIniTest, AFailedIniWriteKeepsTheOldValue)
{
    std::filesystem::create_directories(Path("ini"));
    const std::string file = Path("ini/keep.ini");
    TStRegIni ini(file, true);
    ini.SetCurSubKey("S");
    ini.WriteInteger("N", 1);
    {
        TBlockedDirectory blocked(Path("ini"));
        EXPECT_EQ(RegIniError([&] { ini.WriteInteger("N", 2); }), 7);
    }
    EXPECT_EQ(ini.ReadInteger("N", 0), 1);
}

TEST_F(TStRegIniTest, MachineKeysWithoutWriteAccessRefuseWrites)
{
    WriteText(Path("plain"), "x");
    SetEnv("KORVEX_REGISTRY_DIR_HKLM", Path("plain/hklm"));
    TStRegIni reg("MACHINE", false);
    reg.SetCurSubKey("SOFTWARE\\Vardane\\Korvex");
    EXPECT_EQ(RegIniError([&] { reg.WriteInteger("x", 1); }), 5);
    EXPECT_EQ(reg.ReadInteger("x", 4), 4);
}

TEST_F(TStRegIniTest, ADamagedHiveReadsAsDefaultsAndIsNotOverwritten)
{
    std::filesystem::create_directories(Path("reg"));
    const std::string hive = Path("reg/HKEY_CURRENT_USER.hive");
    WriteText(hive, "KORVEXRG garbage");
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("S");
    EXPECT_EQ(reg.ReadString("x", "d"), "d");
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryError);
    EXPECT_EQ(FileText(hive), "KORVEXRG garbage");
}

// ------------------------------------------------------- keys and listing

TEST_F(TStRegIniTest, CreateKeyAndKeyExists)
{
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("Top");
    reg.CreateKey("Child");
    EXPECT_EQ(reg.GetCurSubKey(), "Top");
    EXPECT_TRUE(reg.KeyExists("Top\\Child"));
    EXPECT_FALSE(reg.KeyExists("Child")); // below the root, not below CurSubKey
    EXPECT_EQ(RegIniError([&] { reg.CreateKey(""); }), 9);

    TStRegIni ini(IniFile(), true);
    ini.CreateKey("Empty");
    EXPECT_TRUE(ini.KeyExists("Empty"));
    EXPECT_FALSE(ini.KeyExists("Other"));
    EXPECT_EQ(FileText(IniFile()).find("$ABC123098FED"), std::string::npos);
}

TEST_F(TStRegIniTest, ListsSubKeysAndValuesWithTheirGlyphs)
{
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("L");
    reg.CreateKey("b");
    reg.CreateKey("a");
    reg.WriteString("", "def");
    reg.WriteString("s", "text");
    reg.WriteInteger("n", -5);
    const BYTE blob[2] = {0xAB, 0x01};
    reg.WriteBinaryData("bin", blob, 2);
    PutRaw("ignored", REG_NONE, {1});
    TStringList keys;
    reg.GetSubKeys(keys);
    EXPECT_EQ(keys.GetCommaText(), "a,b");
    TStringList values;
    reg.SetCurSubKey("L");
    reg.GetValues(values);
    ASSERT_EQ(values.GetCount(), 4);
    EXPECT_EQ(values[0], "Default=def");
    EXPECT_EQ(values[1], "s=text");
    EXPECT_EQ(values[2], "n=-5");
    EXPECT_EQ(values[3], "bin=AB01");
    EXPECT_EQ(values.GetObject(1), reg.TextGlyph());
    EXPECT_EQ(values.GetObject(2), reg.BinaryGlyph());
    ASSERT_NE(reg.TextGlyph(), nullptr);
    EXPECT_EQ(reg.TextGlyph()->Width(), 14);
    EXPECT_EQ(reg.BinaryGlyph()->Height(), 14);
}

TEST_F(TStRegIniTest, IniListingsFollowTheFile)
{
    WriteText(IniFile(), "[One]\na=1\nb=2\n\n[Two]\n[Empty]");
    TStRegIni ini(IniFile(), true);
    TStringList list;
    ini.GetSubKeys(list);
    EXPECT_EQ(list.GetCommaText(), "One,Two,Empty");
    ini.SetCurSubKey("One");
    ini.GetValues(list);
    EXPECT_EQ(list.GetCommaText(), "a=1,b=2");
    ini.ParseIniFile(list);
    EXPECT_EQ(list.GetCommaText(), "One,Two,Empty");
    TQueryKeyInfo info;
    ini.QueryKey(info);
    EXPECT_EQ(info.ValueCount, 2u);
    EXPECT_EQ(info.MaxValueNameLen, 1u);
    EXPECT_EQ(info.MaxDataLen, 2u);
    EXPECT_TRUE(ini.IsKeyEmpty(IniFile(), "Two"));
    EXPECT_FALSE(ini.IsKeyEmpty(IniFile(), "One"));
    EXPECT_EQ(ini.GetCurSubKey(), "One");
}

TEST_F(TStRegIniTest, DeleteKeyRules)
{
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("D");
    reg.SetCurSubKey("D\\Values");
    reg.WriteInteger("x", 1);
    reg.SetCurSubKey("D");
    EXPECT_EQ(RegIniError([&] { reg.DeleteKey("Values", false); }), 14);
    EXPECT_EQ(reg.GetCurSubKey(), "D");
    reg.DeleteKey("Values", true);
    EXPECT_FALSE(reg.KeyExists("D\\Values"));

    reg.DeleteKey("Never", false); // made and deleted again
    EXPECT_FALSE(reg.KeyExists("D\\Never"));

    reg.SetCurSubKey("D\\Tree\\A\\B");
    reg.WriteString("deep", "1");
    reg.SetCurSubKey("D");
    try {
        reg.DeleteKey("Tree", false);
        ADD_FAILURE();
    } catch (const EStRegIniError& e) {
        EXPECT_EQ(e.ErrorCode, 14);
        EXPECT_NE(std::string(e.what()).find("(1)"), std::string::npos);
    }
    reg.DeleteKey("Tree", true);
    EXPECT_FALSE(reg.KeyExists("D\\Tree"));

    TQueryKeyInfo info;
    reg.WriteString("v", "12345");
    reg.QueryKey(info);
    EXPECT_EQ(info.ValueCount, 1u);
    EXPECT_EQ(info.MaxDataLen, 6u);
    EXPECT_EQ(info.SubKeyCount, 0u);
    reg.DeleteValue("v");
    EXPECT_EQ(RegIniError([&] { reg.DeleteValue("v"); }), 17);
    EXPECT_TRUE(reg.IsKeyEmpty("C_USERS", "D"));
    EXPECT_EQ(RegIniError([&] { reg.IsKeyEmpty("C_USERS", "Nowhere"); }), 6);
    EXPECT_EQ(reg.GetCurSubKey(), "D");

    TStRegIni ini(IniFile(), true);
    ini.SetCurSubKey("S");
    ini.WriteString("a", "1");
    EXPECT_EQ(RegIniError([&] { ini.DeleteKey("S", false); }), 14);
    ini.DeleteKey("S", true);
    EXPECT_FALSE(ini.KeyExists("S"));
}

// --------------------------------------------------------------- hive files

TEST_F(TStRegIniTest, SaveAndRestoreAKey)
{
    TStRegIni reg("C_USERS", false);
    reg.SetCurSubKey("Src");
    reg.WriteString("a", "1");
    reg.SetCurSubKey("Before");
    const std::string file = Path("saved");
    EXPECT_EQ(RegIniError([&] { reg.SaveKey("Src", Path("saved.hiv")); }), 19);
    EXPECT_FALSE(std::filesystem::exists(Path("saved.hiv")));
    reg.SaveKey("Src", file);
    EXPECT_EQ(reg.GetCurSubKey(), "Before");
    EXPECT_EQ(RegIniError([&] { reg.SaveKey("Src", file); }), 18);

    reg.SetCurSubKey("Copy");
    reg.RestoreKey("ignored", file, 0);
    EXPECT_EQ(reg.ReadString("a", ""), "1");
    EXPECT_EQ(RegIniError([&] { reg.RestoreKey("", file, REG_WHOLE_HIVE_VOLATILE); }), 26);

    reg.SetCurSubKey("");
    reg.WriteString("marker", "old");
    reg.ReplaceKey("Copy", file, Path("old"));
    EXPECT_TRUE(std::filesystem::exists(Path("old")));
    EXPECT_EQ(RegIniError([&] { reg.ReplaceKey("Copy", file, Path("old")); }), 18);
}

TEST_F(TStRegIniTest, LoadAndUnloadAHiveBelowTheMachineRoot)
{
    TStRegIni user("C_USERS", false);
    user.SetCurSubKey("Src");
    user.WriteInteger("n", 3);
    user.SaveKey("Src", Path("hive"));
    EXPECT_EQ(RegIniError([&] { user.LoadKey("Mounted", Path("hive")); }), 3);
    EXPECT_EQ(RegIniError([&] { user.LoadKey("Mounted", Path("missing")); }), 22);

    TStRegIni machine("MACHINE", false);
    machine.SetCurSubKey("Keep");
    machine.LoadKey("Mounted", Path("hive"));
    EXPECT_EQ(machine.GetCurSubKey(), "Keep");
    machine.SetCurSubKey("Mounted");
    EXPECT_EQ(machine.ReadInteger("n", 0), 3);
    machine.UnLoadKey("Mounted");
    EXPECT_EQ(machine.ReadInteger("n", 0), 0);
    EXPECT_EQ(RegIniError([&] { machine.UnLoadKey("Mounted"); }), 24);
}

TEST_F(TStRegIniTest, IniSaveAndLoadOfASection)
{
    WriteText(IniFile(), "[S]\na=1\nb=x=y\n[Empty]\n");
    TStRegIni ini(IniFile(), true);
    ini.SetCurSubKey("Keep");
    EXPECT_EQ(RegIniError([&] { ini.SaveKey("Empty", Path("empty.txt")); }), 35);
    EXPECT_EQ(ini.GetCurSubKey(), "Keep");
    ini.SaveKey("S", Path("s.txt"));
    EXPECT_EQ(ini.GetCurSubKey(), "Keep");
    EXPECT_EQ(FileText(Path("s.txt")), "[S]\r\na=1\r\nb=x=y\r\n");

    WriteText(Path("load.txt"), "[whatever]\nc=3\nnovalue\nc=4\n");
    ini.LoadKey("S", Path("load.txt"));
    ini.SetCurSubKey("S");
    TStringList values;
    ini.GetValues(values);
    EXPECT_EQ(values.GetCommaText(), "c=3,novalue=");
    EXPECT_EQ(RegIniError([&] { ini.LoadKey("S", Path("nothere.txt")); }), 22);
}

// --------------------------------------------------- remote and security

TEST_F(TStRegIniTest, RemoteRegistryAndKeySecurityAreRefused)
{
    TStRegIni reg("MACHINE", false);
    try {
        reg.RegOpenRemoteKey("otherhost");
        ADD_FAILURE();
    } catch (const EStRegIniError& e) {
        EXPECT_EQ(e.ErrorCode, 31);
        EXPECT_NE(std::string(e.what()).find("Error Code: 120"), std::string::npos);
    }
    reg.RegCloseRemoteKey(); // nothing open: nothing happens
    reg.RegOpenRemoteKey(""); // the local machine
    EXPECT_EQ(RegIniError([&] { reg.RegOpenRemoteKey(""); }), 30);
    reg.RegCloseRemoteKey();
    EXPECT_EQ(reg.GetPrimary(), "MACHINE");

    TStRegIni user("C_USERS", false);
    EXPECT_EQ(RegIniError([&] { user.RegOpenRemoteKey(""); }), 3);
    std::vector<BYTE> descriptor;
    EXPECT_EQ(RegIniError([&] { user.RegGetKeySecurity("", descriptor); }), 36);
    EXPECT_EQ(RegIniError([&] { user.RegSetKeySecurity("", descriptor); }), 37);

    TStRegIni ini(IniFile(), true);
    EXPECT_EQ(RegIniError([&] { ini.RegOpenRemoteKey("x"); }), 29);
    EXPECT_EQ(RegIniError([&] { ini.RegGetKeySecurity("", descriptor); }), 29);
}

} // namespace
