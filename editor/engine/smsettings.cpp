#include "editor/engine/smsettings.h"

#include <algorithm>

#include "platform/rtl/stream.h"

namespace {

// A macro table kept as its stream form until the template engine installs
// its classes: read structurally, written back byte for byte.
class TSM_KeptMacroTable : public TSM_Base {
public:
    explicit TSM_KeptMacroTable(TSM_MacroTableKind kind) : Kind(kind) { Bytes = EmptyForm(kind); }
    std::string ClassName() const override { return "TSM_KeptMacroTable"; }

    void SaveToStream(TStream& stream) const override { stream.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size())); }

    void LoadFromStream(TStream& stream) override
    {
        const std::int64_t start = stream.GetPosition();
        const std::int32_t macros = SReadLongint(stream);
        for (std::int32_t i = 0; i < macros; ++i) {
            SReadShortString(stream); // name
            SReadShortString(stream); // description
            SReadString(stream);      // body
        }
        SReadString(stream);  // activation key text
        SReadLongint(stream); // enabled
        if (Kind == TSM_MacroTableKind::AutoReplace)
            SReadShortString(stream); // activation keys
        const std::int64_t end = stream.GetPosition();
        stream.SetPosition(start);
        Bytes = stream.ReadBytes(end - start);
    }

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TSM_KeptMacroTable>(Kind); }

private:
    // An empty table: no macros, Ctrl+J, enabled (and the default keys).
    static std::string EmptyForm(TSM_MacroTableKind kind)
    {
        TMemoryStream s;
        SWriteLongint(s, 0);
        SWriteString(s, "Ctrl+J");
        SWriteBoolean(s, true);
        if (kind == TSM_MacroTableKind::AutoReplace)
            SWriteShortString(s, ";,:.=()[]\\{Return}\\{Tab}\\{Space}");
        const auto& b = s.Bytes();
        return std::string(b.begin(), b.end());
    }

    TSM_MacroTableKind Kind;
    std::string Bytes;
};

TSM_MacroTableFactory& MacroTableFactory()
{
    static TSM_MacroTableFactory factory;
    return factory;
}

std::unique_ptr<TSM_Base> NewMacroTable(TSM_MacroTableKind kind)
{
    if (MacroTableFactory())
        if (auto table = MacroTableFactory()(kind))
            return table;
    return std::make_unique<TSM_KeptMacroTable>(kind);
}

TFormatEntry DefaultEntry(bool inUse)
{
    TFormatEntry e;
    e.InUse = inUse ? 1 : 0;
    return e;
}

std::int32_t TokenValue(void* object) { return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(object)); }
void* TokenObject(std::int32_t value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

} // namespace

void TSM_Settings::SetMacroTableFactory(TSM_MacroTableFactory factory) { MacroTableFactory() = std::move(factory); }

TSM_Settings::TSM_Settings() : KeyMap(std::make_unique<TKeyboardActionContoller>()) { Reset(); }

TSM_Settings::~TSM_Settings()
{
    Reset();
    FreeGlyphs();
    DeleteFontHandles();
}

void TSM_Settings::DeleteFontHandles()
{
    for (TFormatEntry& e : Formats)
        e.FontHandle.reset();
}

void TSM_Settings::FreeGlyphs()
{
    Glyphs = TSM_Glyphs();
    DrawData.Buffer1.clear();
    DrawData.Buffer1.shrink_to_fit();
    DrawData.Buffer2.clear();
    DrawData.Buffer2.shrink_to_fit();
}

void TSM_Settings::Reset()
{
    if (RefCount > 0)
        DeleteFontHandles();
    SampleText.clear();
    LanguageName = SMLoadStr(SM_CUSTOM_LANGUAGE);
    WrapOverrideMarks = ">|:";
    Charset = DEFAULT_CHARSET;
    EditStyles.fill(TEditableEntry());
    Options = DefaultSyntaxMemoOptions;
    DefaultTab = 4;
    MarginWidth = 2;
    RightMargin = 80;
    WrapColumn = 0;
    GutterWidth = 34;
    IndentStep = 1;
    MarginColor = clWhite;
    GutterColor = clBtnFace;
    SelTextColor = TSM_GetSysColor(14);
    SelBackColor = TSM_GetSysColor(13);
    TabStops.fill(-1);
    AutoReplace = NewMacroTable(TSM_MacroTableKind::AutoReplace);
    CodeTemplates = NewMacroTable(TSM_MacroTableKind::CodeTemplates);
    KeyMap->Assign(&defKeyController());
    StyleMap.fill(0);
    Formats.fill(DefaultEntry(false));
    Formats[0] = DefaultEntry(true);
    FontName = "Courier New";
    FontSize = 10;
    MarginDefault = SelTextDefault = SelBackDefault = GutterDefault = 0;
    SitesStale = 1;
    HasSites = 0;
    KeywordDefs.clear();
    Keywords.reset();
    FreeGlyphs();
}

int TSM_Settings::AddRef(TSM_SettingsSite* site)
{
    if (RefCount++ == 0)
        RefreshResources();
    const auto it = std::find(Sites.begin(), Sites.end(), site);
    if (it != Sites.end())
        return static_cast<int>(it - Sites.begin()) + 1;
    Sites.push_back(site);
    return static_cast<int>(Sites.size()) - 1;
}

int TSM_Settings::Release(TSM_SettingsSite* site)
{
    if (RefCount > 0 && --RefCount == 0)
        DeleteFontHandles();
    const auto it = std::find(Sites.begin(), Sites.end(), site);
    if (it == Sites.end())
        return 0;
    const int index = static_cast<int>(it - Sites.begin());
    Sites.erase(it);
    return index;
}

void TSM_Settings::RefreshResources()
{
    if (RefCount <= 0)
        return;
    FreeResources();
    MakeResources();
}

void TSM_Settings::FreeResources()
{
    for (TFormatEntry& e : Formats)
        if (e.InUse)
            e.FontHandle.reset();
}

void TSM_Settings::MakeResources()
{
    for (TFormatEntry& e : Formats)
        if (e.InUse)
            e.FontHandle = MakeFont(FontName, FontSize, e.FontStyle, Charset, Printing != 0);
    FreeGlyphs();
    if (!(Options & smoShowAllChars))
        return;
    Glyphs = TSM_MakeGlyphs(FontSize, Printing != 0);
    DrawData.Buffer1.assign(8192, 0);
    DrawData.Buffer2.assign(8192, 0);
}

void TSM_Settings::SetFormatEntry(int index, const TFormatEntry& entry)
{
    Formats[static_cast<std::uint8_t>(index)] = entry;
    SitesStale = 1;
}

TFormatEntry TSM_Settings::GetFormatEntry(int index) const { return Formats[static_cast<std::uint8_t>(index)]; }

void TSM_Settings::SetEditableEntry(int index, const TEditableEntry& entry)
{
    if (index < 1 || index > 50)
        return;
    TEditableEntry& e = EditStyles[static_cast<size_t>(index - 1)];
    e.Name = entry.Name.substr(0, 25);
    e.Style = entry.Style;
}

TEditableEntry TSM_Settings::GetEditableEntry(int index) const
{
    return (index >= 1 && index <= 50) ? EditStyles[static_cast<size_t>(index - 1)] : TEditableEntry();
}

void TSM_Settings::SetTabStop(int index, std::int32_t column)
{
    if (index >= 0 && index < 32)
        TabStops[static_cast<size_t>(index)] = column;
}

std::int32_t TSM_Settings::GetTabStop(int index) const
{
    return (index >= 0 && index < 32) ? TabStops[static_cast<size_t>(index)] : -1;
}

bool TSM_Settings::GetHasActiveSites()
{
    if (SitesStale)
        HasSites = std::any_of(Formats.begin(), Formats.end(),
                               [](const TFormatEntry& e) { return e.InUse && e.ActiveSite; })
                       ? 1
                       : 0;
    return HasSites != 0;
}

void TSM_Settings::DefineKeywordTable(const TSet256& states, const std::string& charSetText, const TStrings& words,
                                      bool caseSensitive)
{
    const TSet256 wanted = states.Empty() ? TSet256::Of({0}) : states;
    int slot = -1;
    if (KeywordDefs.empty()) {
        KeywordDefs.resize(MaxKeywordTables);
        slot = 0;
    } else {
        // Every conflict is found before anything is freed.
        for (int i = 0; i < MaxKeywordTables && KeywordDefs[static_cast<size_t>(i)]; ++i) {
            const TSet256& have = KeywordDefs[static_cast<size_t>(i)]->States;
            if (!have.Intersects(wanted))
                continue;
            if (!(have == wanted))
                throw EKeywords("Ambigious key table state definition");
            slot = i;
        }
        if (slot < 0) {
            const auto free = std::find(KeywordDefs.begin(), KeywordDefs.end(), nullptr);
            if (free == KeywordDefs.end())
                throw EKeywords("Too many keyword tables declared");
            slot = static_cast<int>(free - KeywordDefs.begin());
        }
    }
    auto table = std::make_unique<TKeywordDefinitions>();
    table->States = wanted;
    table->CharSetText = charSetText;
    table->CaseSensitive = caseSensitive ? 1 : 0;
    for (int i = 0; i < words.GetCount(); ++i)
        table->Words.AddObject(words.Get(i), words.GetObject(i));
    KeywordDefs[static_cast<size_t>(slot)] = std::move(table);
    InvalidateKeywordTrie();
}

void TSM_Settings::InvalidateKeywordTrie()
{
    Keywords.reset();
    for (const auto& table : KeywordDefs) {
        if (!table || table->Words.GetCount() == 0)
            continue;
        if (!Keywords)
            Keywords = std::make_unique<TKeywords>();
        TSM_CharGroup endGroup;
        if (!table->CharSetText.empty()) {
            int pos = 1;
            TSM_CharGroup_SetFromString(table->CharSetText, pos, endGroup);
        } else {
            TSet256 all;
            all.Bits.fill(0xFF);
            endGroup.AddCharSet(all);
        }
        for (int i = 0; i < table->Words.GetCount(); ++i) {
            const std::string word = table->Words.Get(i);
            if (!word.empty())
                Keywords->Add(word, table->CaseSensitive != 0, endGroup, table->States,
                              TokenValue(table->Words.GetObject(i)));
        }
    }
}

void TSM_Settings::SetGutterFont(const TSM_FontSpec& font) { GutterFont = font; GutterFontChange(); }

void TSM_Settings::GutterFontChange()
{
    const auto sites = Sites;
    for (TSM_SettingsSite* site : sites) {
        try {
            site->Invalidate();
        } catch (const Exception&) {
            // one site's failure does not keep the others from repainting
        }
    }
}

void TSM_Settings::WriteKeywordTables(TStream& stream) const
{
    const auto occupied = std::count_if(KeywordDefs.begin(), KeywordDefs.end(), [](const auto& t) { return t != nullptr; });
    SWriteLongint(stream, static_cast<std::int32_t>(occupied));
    for (const auto& table : KeywordDefs) {
        if (!table)
            continue;
        SWriteSet(stream, table->States);
        SWriteString(stream, table->CharSetText);
        SWriteLongint(stream, table->CaseSensitive);
        SWriteLongint(stream, table->Words.GetCount());
        for (int i = 0; i < table->Words.GetCount(); ++i) {
            SWriteString(stream, table->Words.Get(i));
            SWriteLongint(stream, TokenValue(table->Words.GetObject(i)));
        }
    }
}

void TSM_Settings::ReadKeywordTables(TStream& stream)
{
    const std::int32_t tables = SReadLongint(stream);
    for (std::int32_t t = 0; t < tables; ++t) {
        const TSet256 states = SReadSet(stream);
        const std::string charSetText = SReadString(stream);
        const bool caseSensitive = (SReadLongint(stream) & 0xFF) != 0;
        const std::int32_t count = SReadLongint(stream);
        TStringList words;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string word = SReadString(stream);
            words.AddObject(word, TokenObject(SReadLongint(stream)));
        }
        DefineKeywordTable(states, charSetText, words, caseSensitive);
    }
}

void TSM_Settings::SaveToStream(TStream& stream) const
{
    SWriteString(stream, SampleText);
    SWriteString(stream, LanguageName);
    SWriteString(stream, WrapOverrideMarks);
    for (const std::int32_t v : {static_cast<std::int32_t>(Options), MarginWidth, RightMargin, WrapColumn, GutterWidth,
                                 IndentStep, MarginColor, GutterColor, SelTextColor, SelBackColor, DefaultTab})
        SWriteLongint(stream, v);

    SWriteLongint(stream, static_cast<std::int32_t>(std::count_if(Formats.begin(), Formats.end(),
                                                                  [](const TFormatEntry& e) { return e.InUse != 0; })));
    for (size_t i = 0; i < Formats.size(); ++i) {
        const TFormatEntry& e = Formats[i];
        if (!e.InUse)
            continue;
        SWriteByte(stream, static_cast<std::uint8_t>(i));
        SWriteByte(stream, e.FontStyle);
        SWriteLongint(stream, e.Foreground);
        SWriteLongint(stream, e.Background);
        SWriteByte(stream, e.DefaultFg);
        SWriteByte(stream, e.DefaultBg);
        SWriteByte(stream, e.ActiveSite);
        SWriteLongint(stream, e.InUse);
    }

    SWriteLongint(stream, static_cast<std::int32_t>(std::count_if(StyleMap.begin(), StyleMap.end(), [](std::uint8_t s) { return s != 0; })));
    for (size_t token = 0; token < StyleMap.size(); ++token)
        if (StyleMap[token]) {
            SWriteByte(stream, static_cast<std::uint8_t>(token));
            SWriteByte(stream, StyleMap[token]);
        }

    SWriteLongint(stream, static_cast<std::int32_t>(std::count_if(EditStyles.begin(), EditStyles.end(),
                                                                  [](const TEditableEntry& e) { return !e.Name.empty(); })));
    for (const TEditableEntry& e : EditStyles)
        if (!e.Name.empty()) {
            SWriteString(stream, e.Name);
            SWriteByte(stream, e.Style);
        }

    for (const std::int32_t column : TabStops)
        SWriteLongint(stream, column);
    SWriteString(stream, FontName);
    SWriteLongint(stream, FontSize);
    for (const std::uint8_t b : {Charset, MarginDefault, SelTextDefault, SelBackDefault, GutterDefault})
        SWriteByte(stream, b);

    WriteKeywordTables(stream);
    AutoReplace->SaveToStream(stream);
    CodeTemplates->SaveToStream(stream);
    KeyMap->SaveToStream(stream);

    if (StreamVersion > 50) {
        SWriteString(stream, GutterFont.Name);
        SWriteLongint(stream, GutterFont.Size);
        SWriteByte(stream, GutterFont.Charset);
        SWriteLongint(stream, GutterFont.Color);
        SWriteByte(stream, GutterFont.Style);
    }
}

void TSM_Settings::LoadFromStream(TStream& stream)
{
    if (RefCount > 0)
        DeleteFontHandles();
    Reset();
    SampleText = SReadString(stream);
    LanguageName = SReadString(stream);
    WrapOverrideMarks = SReadString(stream);
    Options = static_cast<std::uint32_t>(SReadLongint(stream));
    for (std::int32_t* v : {&MarginWidth, &RightMargin, &WrapColumn, &GutterWidth, &IndentStep, &MarginColor,
                            &GutterColor, &SelTextColor, &SelBackColor, &DefaultTab})
        *v = SReadLongint(stream);

    for (TFormatEntry& e : Formats)
        e.FontHandle.reset();
    const std::int32_t entries = SReadLongint(stream);
    for (std::int32_t i = 0; i < entries; ++i) {
        TFormatEntry& e = Formats[SReadByte(stream)];
        e.FontStyle = SReadByte(stream);
        e.Foreground = SReadLongint(stream);
        e.Background = SReadLongint(stream);
        e.DefaultFg = SReadByte(stream);
        e.DefaultBg = SReadByte(stream);
        e.ActiveSite = SReadByte(stream);
        e.InUse = SReadLongint(stream);
        e.FontHandle.reset();
    }

    const std::int32_t mapped = SReadLongint(stream);
    for (std::int32_t i = 0; i < mapped; ++i) {
        const std::uint8_t token = SReadByte(stream);
        StyleMap[token] = SReadByte(stream);
    }

    const std::int32_t named = SReadLongint(stream);
    for (std::int32_t i = 0; i < named; ++i) {
        TEditableEntry e;
        e.Name = SReadString(stream);
        e.Style = SReadByte(stream);
        SetEditableEntry(i + 1, e); // beyond 50 there is no room: read and dropped
    }

    for (std::int32_t& column : TabStops)
        column = SReadLongint(stream);
    FontName = SReadString(stream);
    FontSize = SReadLongint(stream);
    for (std::uint8_t* b : {&Charset, &MarginDefault, &SelTextDefault, &SelBackDefault, &GutterDefault})
        *b = SReadByte(stream);

    ReadKeywordTables(stream);
    AutoReplace->LoadFromStream(stream);
    CodeTemplates->LoadFromStream(stream);
    KeyMap->LoadFromStream(stream);

    if (StreamVersion > 50) {
        GutterFont.Name = SReadString(stream);
        GutterFont.Size = SReadLongint(stream);
        GutterFont.Charset = SReadByte(stream);
        GutterFont.Color = SReadLongint(stream);
        GutterFont.Style = SReadByte(stream);
    }
}
