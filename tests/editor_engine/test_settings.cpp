#include "editor/engine/smsettings.h"

#include <gtest/gtest.h>

#include "platform/rtl/stream.h"

namespace {

std::string BytesOf(const TSM_Base& settings)
{
    TMemoryStream s;
    settings.SaveToStream(s);
    return std::string(s.Bytes().begin(), s.Bytes().end());
}

void LoadBytes(TSM_Settings& settings, const std::string& bytes)
{
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    s.SetPosition(0);
    settings.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
}

std::string LE(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Str(const std::string& s) { return LE(static_cast<std::int32_t>(s.size())) + s; }

TStringList Words(std::initializer_list<std::pair<const char*, int>> words)
{
    TStringList list;
    for (const auto& [w, v] : words)
        list.AddObject(w, reinterpret_cast<void*>(static_cast<std::intptr_t>(v)));
    return list;
}

struct TSite : TSM_SettingsSite {
    int Invalidated = 0;
    bool Fail = false;
    void Invalidate() override
    {
        ++Invalidated;
        if (Fail)
            throw Exception("site gone");
    }
};

} // namespace

TEST(Settings, FreshValues)
{
    TSM_Settings s;
    EXPECT_EQ(s.LanguageName, "<Custom language>");
    EXPECT_EQ(s.WrapOverrideMarks, ">|:");
    EXPECT_EQ(s.Options, 67099632u);
    EXPECT_EQ(s.FontName, "Courier New");
    EXPECT_EQ(s.GutterColor, -2147483633);
    EXPECT_EQ(s.Formats[0].InUse, 1);
    EXPECT_EQ(s.Formats[0].Background, 16777215);
    EXPECT_EQ(s.Formats[1].InUse, 0);
    EXPECT_EQ(s.GetTabStop(31), -1);
    EXPECT_EQ(s.StreamVersion, NoStreamInProgress);
}

TEST(Settings, FreshStreamFixture)
{
    TSM_Settings s;
    s.SelTextColor = 0x00FFFFFF;
    s.SelBackColor = 0x00800000;
    const std::string bytes = BytesOf(s);
    std::string head = Str("") + Str("<Custom language>") + Str(">|:");
    for (const std::int32_t v : {67099632, 2, 80, 0, 34, 1, 16777215, -2147483633, 0x00FFFFFF, 0x00800000, 4})
        head += LE(v);
    // N = 1: entry 0 in use; M = 0; E = 0
    head += LE(1) + std::string("\0\0", 2) + LE(0) + LE(16777215) + std::string("\0\0\0", 3) + LE(1);
    head += LE(0) + LE(0);
    for (int i = 0; i < 32; ++i)
        head += LE(-1);
    head += Str("Courier New") + LE(10) + std::string("\x01\0\0\0\0", 5);
    head += LE(0); // K = 0
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(bytes.substr(0, head.size()), head);
    // The macro tables' empty forms, the library's default key map, then
    // the gutter font.
    const std::string autoReplace = LE(0) + Str("Ctrl+J") + LE(1) + "\x20;,:.=()[]\\{Return}\\{Tab}\\{Space}";
    const std::string templates = LE(0) + Str("Ctrl+J") + LE(1);
    const std::string keyMap = BytesOf(defKeyController());
    const std::string gutter = Str("MS Sans Serif") + LE(8) + "\x01" + LE(-2147483640) + std::string(1, '\0');
    EXPECT_EQ(bytes.substr(head.size()), autoReplace + templates + keyMap + gutter);

    TSM_Settings back;
    LoadBytes(back, bytes);
    EXPECT_EQ(BytesOf(back), bytes);
}

TEST(Settings, FullRoundTrip)
{
    TSM_Settings s;
    s.SampleText = "class A {}";
    s.LanguageName = "Java";
    s.Options |= smoWordWrap;
    s.RightMargin = 100;
    TFormatEntry keyword;
    keyword.FontStyle = fsBold;
    keyword.Foreground = 0x800000;
    keyword.InUse = 1;
    keyword.ActiveSite = 1;
    s.SetFormatEntry(7, keyword);
    s.SetMapEntry(42, 7);
    s.SetEditableEntry(1, {"Keywords and other very long style names", 7});
    s.SetTabStop(0, 8);
    s.DefineKeywordTable(TSet256::Of({0, 5}), "[^a-zA-Z0-9_]", Words({{"class", 42}, {"int", 43}}), true);
    s.KeyMap->SetActionCodeName(5, "Go");
    s.KeyMap->DefineKeyAction(ShortCut('K', ssCtrl), 'B', 5);
    s.SetGutterFont({"Arial", 9, 0, 255, fsItalic});
    const std::string bytes = BytesOf(s);

    TSM_Settings back;
    LoadBytes(back, bytes);
    EXPECT_EQ(back.SampleText, "class A {}");
    EXPECT_EQ(back.LanguageName, "Java");
    EXPECT_EQ(back.Options, s.Options);
    EXPECT_EQ(back.GetFormatEntry(7).Foreground, 0x800000);
    EXPECT_TRUE(back.GetHasActiveSites());
    EXPECT_EQ(back.GetMapEntry(42), 7);
    EXPECT_EQ(back.GetEditableEntry(1).Name, "Keywords and other very l");
    EXPECT_EQ(back.GetTabStop(0), 8);
    ASSERT_TRUE(back.Keywords);
    int reached = 0;
    const TKeywordNode* node = back.Keywords->MatchKeyword("class", reached, true);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->Definitions, nullptr);
    EXPECT_EQ(node->Definitions->Value, 42);
    EXPECT_EQ(back.KeyMap->GetActionCodeName(5), "Go");
    EXPECT_EQ(back.GetGutterFont(), (TSM_FontSpec{"Arial", 9, 0, 255, fsItalic}));
    EXPECT_EQ(BytesOf(back), bytes);

    auto clone = s.Clone();
    EXPECT_EQ(BytesOf(*dynamic_cast<TSM_Settings*>(clone.get())), bytes);
}

TEST(Settings, OlderStreamsHaveNoGutterFont)
{
    TSM_Settings s;
    s.StreamVersion = 50;
    const std::string old = BytesOf(s);
    s.StreamVersion = 51;
    EXPECT_EQ(BytesOf(s).size(), old.size() + 4 + 13 + 4 + 1 + 4 + 1);
    TSM_Settings back;
    back.StreamVersion = 50;
    LoadBytes(back, old);
}

TEST(Settings, TruncatedStreamsAreReadErrors)
{
    TSM_Settings s;
    s.DefineKeywordTable(TSet256(), "", Words({{"if", 1}}), false);
    const std::string bytes = BytesOf(s);
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        TSM_Settings back;
        TMemoryStream part;
        part.WriteBuffer(bytes.data(), static_cast<std::int64_t>(cut));
        part.SetPosition(0);
        EXPECT_THROW(back.LoadFromStream(part), EReadError) << cut;
    }
}

TEST(Settings, KeywordTableSlots)
{
    TSM_Settings s;
    s.DefineKeywordTable(TSet256::Of({2, 3}), "", Words({{"a", 1}}), false);
    try {
        s.DefineKeywordTable(TSet256::Of({1, 2}), "", Words({{"b", 2}}), false);
        FAIL();
    } catch (const EKeywords& e) {
        EXPECT_STREQ(e.what(), "Ambigious key table state definition");
    }
    s.DefineKeywordTable(TSet256::Of({2, 3}), "", Words({{"c", 3}}), false);
    EXPECT_EQ(s.KeywordDefs[0]->Words.Get(0), "c");
    EXPECT_EQ(s.KeywordDefs[1], nullptr);
    s.DefineKeywordTable(TSet256(), "", Words({{"d", 4}}), false);
    EXPECT_EQ(s.KeywordDefs[1]->States, TSet256::Of({0}));
    for (int state = 10; state < 29; ++state)
        s.DefineKeywordTable(TSet256::Of({state}), "", Words({{"e", 5}}), false);
    try {
        s.DefineKeywordTable(TSet256::Of({100}), "", Words({{"f", 6}}), false);
        FAIL();
    } catch (const EKeywords& e) {
        EXPECT_STREQ(e.what(), "Too many keyword tables declared");
    }
    s.DefineKeywordTable(TSet256::Of({28}), "", Words({{"g", 7}}), false); // replacing still works
}

TEST(Settings, SharingWithoutWindowSystem)
{
    // No control linked: sharing makes no fonts or glyphs, the colours are the classic ones.
    TSM_Settings s;
    TSite a;
    TSite b;
    EXPECT_EQ(s.Release(&a), 0);
    EXPECT_EQ(s.RefCount, 0);
    EXPECT_EQ(s.AddRef(&a), 0);
    EXPECT_FALSE(s.Formats[0].FontHandle);
    EXPECT_FALSE(s.Glyphs.EolGlyph);
    EXPECT_EQ(s.SelTextColor, 0xFFFFFF);
    EXPECT_EQ(s.SelBackColor, 0x6A240A);
    EXPECT_EQ(s.AddRef(&b), 1);
    EXPECT_EQ(s.AddRef(&a), 1);
    EXPECT_EQ(s.RefCount, 3);
    a.Fail = true;
    s.SetGutterFont({"Arial", 9, 0, 0, 0});
    EXPECT_EQ(a.Invalidated, 1);
    EXPECT_EQ(b.Invalidated, 1);
    s.Release(&a);
    s.Release(&b);
    s.Release(&a);
    EXPECT_EQ(s.RefCount, 0);
}

TEST(Settings, InstalledWindowSystemMakesTheResources)
{
    int fonts = 0;
    std::vector<std::string> messages;
    TSM_InstallWindowSystem({[&](const std::string& name, int size, std::uint8_t, std::uint8_t, bool) {
                                 ++fonts;
                                 EXPECT_EQ(name, "Courier New");
                                 EXPECT_EQ(size, 10);
                                 return TSM_FontHandle();
                             },
                             nullptr, [](int index) { return index == 13 ? 0x123456 : 0; },
                             [&](const std::string& text) { messages.push_back(text); }});
    TSM_Settings s;
    TSite a;
    s.AddRef(&a);
    EXPECT_EQ(fonts, 1); // the one style entry in use
    EXPECT_EQ(s.SelBackColor, 0x123456);
    TSM_ShowMessage("shown");
    EXPECT_EQ(messages, std::vector<std::string>{"shown"});
    s.Release(&a);
    TSM_InstallWindowSystem({});
    EXPECT_EQ(TSM_GetSysColor(13), 0x6A240A);
}

TEST(Settings, InstalledMacroTablesAreUsed)
{
    struct TTable : TSM_Base {
        std::string ClassName() const override { return "TTable"; }
        void SaveToStream(TStream& stream) const override { SWriteLongint(stream, 77); }
        void LoadFromStream(TStream& stream) override { EXPECT_EQ(SReadLongint(stream), 77); }
    };
    TSM_Settings::SetMacroTableFactory([](TSM_MacroTableKind) { return std::make_unique<TTable>(); });
    TSM_Settings s;
    const std::string bytes = BytesOf(s);
    TSM_Settings back;
    LoadBytes(back, bytes);
    TSM_Settings::SetMacroTableFactory(nullptr);
    EXPECT_NE(bytes.find(LE(77) + LE(77)), std::string::npos);
}
