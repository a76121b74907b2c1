// A parser's display settings as one style string, in the registry, and
// imported from two Borland environments' colour schemes.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/tabcolumns.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

namespace {

const char* const StyleHeader = "Pelkin6:";
constexpr std::int32_t clBlack = 0;

[[noreturn]] void BadStyleString() { throw ESyntaxMemo(SMParserStr(SM_BAD_STYLE_STRING)); }

std::string Flag(std::uint8_t b) { return b ? "1" : "0"; }

std::string FontStyleLetters(std::uint8_t style)
{
    std::string s;
    if (style & 2)
        s += 'I';
    if (style & 1)
        s += 'B';
    if (style & 4)
        s += 'U';
    if (style & 8)
        s += 'S';
    return s;
}

std::uint8_t FontStyleFromLetters(const std::string& letters)
{
    std::uint8_t style = 0;
    for (const char c : letters) {
        switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'B': style |= 1; break;
        case 'I': style |= 2; break;
        case 'U': style |= 4; break;
        case 'S': style |= 8; break;
        default: break;
        }
    }
    return style;
}

std::string StyleList(const TSM_Settings& settings)
{
    std::string entries;
    int count = 0;
    for (int i = 0; i < 256; ++i) {
        const TFormatEntry& e = settings.Formats[static_cast<size_t>(i)];
        if (!e.InUse)
            continue;
        ++count;
        entries += std::to_string(i) + "," + std::to_string(e.Foreground) + "," + std::to_string(e.Background) + ",";
        if (e.DefaultBg)
            entries += 'X';
        if (e.DefaultFg)
            entries += 'Y';
        if (e.FontStyle & 1)
            entries += 'B';
        if (e.FontStyle & 2)
            entries += 'I';
        if (e.FontStyle & 4)
            entries += 'U';
        entries += ';';
    }
    return std::to_string(count) + (count ? "," : "") + entries;
}

// Reads the older forms and the style list: numbers that may be absent.
class TStyleReader {
public:
    TStyleReader(const std::string& s, size_t pos) : S(s), Pos(pos) {}

    bool AtEnd() const { return Pos >= S.size(); }

    // An absent number (a "," or no digit next) takes the default; a ","
    // after a number is skipped.
    std::int64_t Number(std::int64_t def)
    {
        const bool negative = Pos + 1 < S.size() && S[Pos] == '-' && IsDigit(S[Pos + 1]);
        if (!negative && (AtEnd() || !IsDigit(S[Pos]))) {
            if (!AtEnd() && S[Pos] == ',')
                ++Pos;
            return def;
        }
        if (negative)
            ++Pos;
        std::int64_t v = 0;
        while (!AtEnd() && IsDigit(S[Pos]))
            v = std::min<std::int64_t>(v * 10 + (S[Pos++] - '0'), 0xFFFFFFFFLL);
        if (!AtEnd() && S[Pos] == ',')
            ++Pos;
        return negative ? -v : v;
    }

    std::string Chars(std::int64_t n)
    {
        const size_t take = std::min<size_t>(static_cast<size_t>(std::max<std::int64_t>(n, 0)), S.size() - std::min(Pos, S.size()));
        std::string text = S.substr(std::min(Pos, S.size()), take);
        Pos += take;
        return text;
    }

    void Skip(size_t n) { Pos = std::min(S.size(), Pos + n); }
    void SkipComma()
    {
        if (!AtEnd() && S[Pos] == ',')
            ++Pos;
    }

    void StyleEntries(TSM_Settings& settings)
    {
        const std::int64_t count = Number(0);
        for (std::int64_t i = 0; i < count && !AtEnd(); ++i) {
            const std::int64_t index = Number(-1);
            if (index < 0 || index > 255)
                BadStyleString();
            TFormatEntry e = settings.GetFormatEntry(static_cast<int>(index));
            e.Foreground = static_cast<std::int32_t>(Number(clBlack));
            e.Background = static_cast<std::int32_t>(Number(clWhite));
            e.FontStyle = 0;
            e.DefaultFg = e.DefaultBg = 0;
            while (!AtEnd() && S[Pos] != ';') {
                switch (std::tolower(static_cast<unsigned char>(S[Pos++]))) {
                case 'b': e.FontStyle |= 1; break;
                case 'i': e.FontStyle |= 2; break;
                case 'u': e.FontStyle |= 4; break;
                case 'y': e.DefaultFg = 1; break;
                case 'x': e.DefaultBg = 1; break;
                default: break;
                }
            }
            Skip(1);
            e.InUse = 1;
            settings.SetFormatEntry(static_cast<int>(index), e);
        }
    }

    const std::string& S;
    size_t Pos;

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
};

std::int32_t Int(const std::string& value, std::int32_t current)
{
    int v = 0;
    return TryStrToInt(value, v) ? v : current;
}

// Closes a registry key when it goes.
struct TKey {
    HKEY Handle = nullptr;
    ~TKey()
    {
        if (Handle)
            RegCloseKey(Handle);
    }
};

bool QueryValue(HKEY key, const std::string& name, DWORD& type, std::vector<BYTE>& data)
{
    DWORD size = 0;
    if (RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    data.assign(size, 0);
    if (RegQueryValueEx(key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    return true;
}

std::string AsText(const std::vector<BYTE>& data)
{
    std::string text(data.begin(), data.end());
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

std::string TSyntaxMemoParser::StylesAsString() const
{
    const TSM_Settings& s = *Settings;
    const TSM_FontSpec& gutter = s.GetGutterFont();
    const std::pair<const char*, std::string> items[] = {
        {"OPT", std::to_string(static_cast<std::int32_t>(s.Options))},
        {"GWD", std::to_string(s.GutterWidth)},
        {"GCL", std::to_string(s.GutterColor)},
        {"WRC", std::to_string(s.WrapColumn)},
        {"IDS", std::to_string(s.IndentStep)},
        {"WRO", s.WrapOverrideMarks},
        {"FON", s.FontName},
        {"FOS", std::to_string(s.FontSize)},
        {"STC", std::to_string(s.SelTextColor)},
        {"STB", std::to_string(s.SelBackColor)},
        {"TBC", TabColumnsAsText(s.TabStops)},
        {"TBD", std::to_string(s.DefaultTab)},
        {"EFF", StyleList(s)},
        {"GDF", Flag(s.GutterDefault)},
        {"MDF", Flag(s.MarginDefault)},
        {"SDF", Flag(s.SelTextDefault)},
        {"BDF", Flag(s.SelBackDefault)},
        {"FOC", std::to_string(s.Charset)},
        {"RMG", std::to_string(s.RightMargin)},
        {"LNN", gutter.Name},
        {"LNS", std::to_string(gutter.Size)},
        {"LNC", std::to_string(gutter.Color)},
        {"LNT", std::to_string(gutter.Charset)},
        {"LNE", FontStyleLetters(gutter.Style)},
    };
    std::string out = StyleHeader;
    for (const auto& [key, value] : items)
        out += std::string(key) + "#" + std::to_string(value.size()) + "#" + value;
    return out + "#END#";
}

namespace {

void ReadOldStyles(TSM_Settings& s, const std::string& text, int version)
{
    TStyleReader r(text, 8);
    const auto options = static_cast<std::uint32_t>(r.Number(DefaultSyntaxMemoOptions));
    const auto gutter = static_cast<std::int32_t>(r.Number(34));
    const auto wrap = static_cast<std::int32_t>(r.Number(0));
    const auto indent = static_cast<std::int32_t>(r.Number(1));
    std::string marks = r.Chars(r.Number(0)).substr(0, 20);
    r.Skip(1);
    if (version == 1) {
        s.FontName = "Courier New";
        s.FontSize = 10;
        s.Charset = DEFAULT_CHARSET;
    } else {
        s.FontName = r.Chars(r.Number(0));
        r.SkipComma();
        s.FontSize = static_cast<std::int32_t>(r.Number(10));
    }
    s.SelTextColor = TSM_GetSysColor(14);
    s.SelBackColor = TSM_GetSysColor(13);
    if (version >= 3) {
        s.SelTextColor = static_cast<std::int32_t>(r.Number(TSM_GetSysColor(14)));
        s.SelBackColor = static_cast<std::int32_t>(r.Number(TSM_GetSysColor(13)));
    }
    s.TabStops.fill(-1);
    if (version == 4) {
        const std::string tabs = r.Chars(r.Number(0));
        r.SkipComma();
        TextToTabColumns(tabs, s.TabStops);
        s.DefaultTab = static_cast<std::int32_t>(r.Number(4));
    }
    r.StyleEntries(s);
    s.Options = options;
    s.WrapOverrideMarks = marks;
    s.GutterWidth = gutter;
    s.IndentStep = indent;
    s.WrapColumn = wrap;
}

void StoreStyleValue(TSM_Settings& s, const std::string& key, const std::string& value)
{
    TSM_FontSpec gutter = s.GetGutterFont();
    if (key == "OPT")
        s.Options = static_cast<std::uint32_t>(Int(value, static_cast<std::int32_t>(s.Options)));
    else if (key == "GWD")
        s.GutterWidth = Int(value, s.GutterWidth);
    else if (key == "GCL")
        s.GutterColor = Int(value, s.GutterColor);
    else if (key == "WRC")
        s.WrapColumn = Int(value, s.WrapColumn);
    else if (key == "IDS")
        s.IndentStep = Int(value, s.IndentStep);
    else if (key == "WRO")
        s.WrapOverrideMarks = value;
    else if (key == "FON")
        s.FontName = value;
    else if (key == "FOS")
        s.FontSize = Int(value, s.FontSize);
    else if (key == "STC")
        s.SelTextColor = Int(value, s.SelTextColor);
    else if (key == "STB")
        s.SelBackColor = Int(value, s.SelBackColor);
    else if (key == "TBC")
        TextToTabColumns(value, s.TabStops);
    else if (key == "TBD")
        s.DefaultTab = Int(value, s.DefaultTab);
    else if (key == "EFF") {
        try {
            TStyleReader(value, 0).StyleEntries(s);
        } catch (...) {
            s.Reset();
            throw;
        }
    } else if (key == "GDF")
        s.GutterDefault = value == "1";
    else if (key == "MDF")
        s.MarginDefault = value == "1";
    else if (key == "SDF")
        s.SelTextDefault = value == "1";
    else if (key == "BDF")
        s.SelBackDefault = value == "1";
    else if (key == "FOC")
        s.Charset = static_cast<std::uint8_t>(Int(value, s.Charset));
    else if (key == "RMG")
        s.RightMargin = Int(value, s.RightMargin);
    else if (key == "LNN")
        gutter.Name = value;
    else if (key == "LNS")
        gutter.Size = Int(value, gutter.Size);
    else if (key == "LNC")
        gutter.Color = Int(value, gutter.Color);
    else if (key == "LNT")
        gutter.Charset = static_cast<std::uint8_t>(Int(value, gutter.Charset));
    else if (key == "LNE")
        gutter.Style = FontStyleFromLetters(value);
    if (!(gutter == s.GetGutterFont()))
        s.SetGutterFont(gutter);
}

bool IsStyleKey(const std::string& key)
{
    static const char* const keys[] = {"OPT", "GWD", "GCL", "WRC", "IDS", "WRO", "FON", "FOS",
                                       "STC", "STB", "TBC", "TBD", "EFF", "GDF", "MDF", "SDF",
                                       "BDF", "FOC", "RMG", "LNN", "LNS", "LNC", "LNT", "LNE"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

void ReadKeyedStyles(TSM_Settings& s, const std::string& text)
{
    size_t pos = 8;
    for (;;) {
        std::string key;
        while (pos < text.size() && std::isalnum(static_cast<unsigned char>(text[pos])))
            key += text[pos++];
        key = key.substr(0, 4);
        if (pos >= text.size() || text[pos] != '#')
            return;
        ++pos;
        size_t length = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            length = std::min<size_t>(length * 10 + static_cast<size_t>(text[pos++] - '0'), text.size());
        if (pos >= text.size() || text[pos] != '#')
            return;
        ++pos;
        const std::string value = text.substr(pos, length);
        pos = std::min(text.size(), pos + length);
        if (!IsStyleKey(key))
            return;
        StoreStyleValue(s, key, value);
    }
}

} // namespace

void TSyntaxMemoParser::StylesFromString(const std::string& s)
{
    if (s.size() < 7 || s.compare(0, 6, "Pelkin") != 0 || s[6] < '1' || s[6] > '9')
        BadStyleString();
    const int version = s[6] - '0';
    if (version <= 4) {
        try {
            ReadOldStyles(*Settings, s, version);
            Settings->RefreshResources();
        } catch (...) {
            Reset();
            throw;
        }
    } else {
        ReadKeyedStyles(*Settings, s);
        Settings->RefreshResources();
    }
    UpdateEditors();
}

void TSyntaxMemoParser::StylesToRegistry()
{
    if (!UseRegistry || RegistryKey.empty())
        throw ESyntaxMemo("Registry interface disabled in: " + GetName());
    TKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, RegistryKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &key.Handle, nullptr) != ERROR_SUCCESS)
        throw ESyntaxMemo("Cannot open the registry key " + RegistryKey);
    const std::string styles = StylesAsString();
    TMemoryStream keys;
    SWriteShortString(keys, StyleHeader);
    Settings->KeyMap->SaveToStream(keys);
    const std::string language = Settings->LanguageName;
    const bool written =
        RegSetValueEx(key.Handle, ("Highlighting - " + language).c_str(), 0, REG_SZ,
                      reinterpret_cast<const BYTE*>(styles.c_str()), static_cast<DWORD>(styles.size() + 1)) ==
            ERROR_SUCCESS &&
        RegSetValueEx(key.Handle, ("Key Assignments - " + language).c_str(), 0, REG_BINARY,
                      static_cast<const BYTE*>(keys.Bytes().data()), static_cast<DWORD>(keys.Bytes().size())) ==
            ERROR_SUCCESS;
    if (!written)
        throw ESyntaxMemo("Cannot write to the registry key " + RegistryKey);
}

void TSyntaxMemoParser::StylesFromRegistry(bool useOwnKey, const std::string& keyName)
{
    if (useOwnKey && (!UseRegistry || RegistryKey.empty()))
        throw ESyntaxMemo("Registry interface disabled in: " + GetName());
    const std::string name = useOwnKey ? RegistryKey : keyName;
    const std::string language = Settings->LanguageName;
    try {
        TKey key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, name.c_str(), 0, KEY_READ, &key.Handle) != ERROR_SUCCESS)
            return;
        DWORD type = 0;
        std::vector<BYTE> data;
        if (QueryValue(key.Handle, "Highlighting - " + language, type, data))
            StylesFromString(AsText(data));
        if (!QueryValue(key.Handle, "Key Assignments - " + language, type, data))
            return;
        const std::string bytes(data.begin(), data.end());
        if (bytes.find(StyleHeader) == std::string::npos || bytes.size() < 9)
            return;
        TMemoryStream keys;
        keys.WriteBuffer(bytes.data() + 9, static_cast<std::int64_t>(bytes.size() - 9));
        keys.SetPosition(0);
        Settings->KeyMap->LoadFromStream(keys);
    } catch (const Exception&) {
        throw ESyntaxMemo(SMParserStr(SM_BAD_REGISTRY_ENTRY) + " \"" + name + "\\Highlighting - " + language + "\"");
    }
}

// ---- Borland colour schemes ----

namespace {

struct TNamedStyle {
    const char* Name;
    int Index;
};

const TNamedStyle DelphiStyles[] = {{"Comment", 5}, {"Identifier", 2}, {"Number", 4}, {"Plain_text", 0},
                                    {"Reserved_word", 7}, {"String", 3}, {"Symbol", 10}, {"Whitespace", 0}};
const TNamedStyle BCBStyles[] = {{"Comment", 6}, {"Identifier", 3}, {"Integer", 5}, {"Plain_text", 0},
                                 {"Reserved_word", 8}, {"String", 4}, {"Symbol", 7}, {"Whitespace", 0},
                                 {"Preprocessor", 10}};

template <size_t N>
int StyleIndex(const TNamedStyle (&table)[N], const std::string& name)
{
    for (const TNamedStyle& s : table)
        if (SameText(s.Name, name))
            return s.Index;
    return -1;
}

// "fg,bg,letters,defaultFg,defaultBg": the flat form of one style.
template <size_t N>
void ApplyFlatStyle(TSM_Settings& s, const TNamedStyle (&table)[N], const std::string& name, const std::string& value)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= value.size(); ++i)
        if (i == value.size() || value[i] == ',') {
            parts.push_back(Trim(value.substr(start, i - start)));
            start = i + 1;
        }
    parts.resize(5);
    std::int32_t fg = StrToIntDef(parts[0], 0) & 0xFFFFFF;
    std::int32_t bg = StrToIntDef(parts[1], clWhite) & 0xFFFFFF;
    const bool defFg = parts[3] == "1";
    const bool defBg = parts[4] == "1";
    if (defFg)
        fg = clBlack;
    if (defBg)
        bg = clWhite;
    if (SameText(name, "Marked_block")) {
        s.SelTextColor = fg;
        s.SelBackColor = bg;
        return;
    }
    const int index = StyleIndex(table, name);
    if (index < 0)
        return;
    TFormatEntry e = s.GetFormatEntry(index);
    e.Foreground = fg;
    e.Background = bg;
    e.FontStyle = 0;
    for (const char c : parts[2])
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'b': e.FontStyle |= 1; break;
        case 'i': e.FontStyle |= 2; break;
        case 'u': e.FontStyle |= 4; break;
        default: break;
        }
    e.DefaultFg = defFg;
    e.DefaultBg = defBg;
    e.InUse = 1;
    s.SetFormatEntry(index, e);
}

template <size_t N>
void ImportFlatRegistry(TSM_Settings& s, const TNamedStyle (&table)[N], const std::string& keyName,
                        const std::string& missing)
{
    TKey key;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key.Handle) != ERROR_SUCCESS)
        throw ESyntaxMemo(missing);
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD nameSize = sizeof name;
        BYTE data[1024];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        if (RegEnumValue(key.Handle, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        ApplyFlatStyle(s, table, std::string(name, nameSize), AsText(std::vector<BYTE>(data, data + dataSize)));
    }
}

std::int32_t PaletteColour(DWORD index, std::int32_t current)
{
    static const std::int32_t palette[16] = {0,        128,      32768,    32896,    8388608,  8388736,
                                             8421376,  8421504,  12632256, 255,      65280,    65535,
                                             16711680, 16711935, 16776960, 16777215};
    return index < 16 ? palette[index] : current;
}

bool ReadNumber(HKEY key, const char* name, DWORD& value)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!QueryValue(key, name, type, data))
        return false;
    if (type == REG_DWORD && data.size() >= 4) {
        value = static_cast<DWORD>(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24));
        return true;
    }
    int v = 0;
    if (!TryStrToInt(Trim(AsText(data)), v))
        return false;
    value = static_cast<DWORD>(v);
    return true;
}

bool ReadFlag(HKEY key, const char* name)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!QueryValue(key, name, type, data))
        return false;
    const std::string text = Trim(AsText(data));
    return !SameText(text, "False") && text != "0";
}

template <size_t N>
void ImportKeyedRegistry(TSM_Settings& s, const TNamedStyle (&table)[N], const std::string& keyName,
                         const std::string& missing)
{
    TKey root;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &root.Handle) != ERROR_SUCCESS)
        throw Exception(missing);
    std::vector<std::string> names;
    for (const TNamedStyle& style : table)
        names.push_back(style.Name);
    names.push_back("Marked_block");
    for (std::string name : names) {
        std::replace(name.begin(), name.end(), '_', ' ');
        TKey sub;
        if (RegOpenKeyEx(root.Handle, name.c_str(), 0, KEY_READ, &sub.Handle) != ERROR_SUCCESS)
            continue;
        DWORD fgIndex = 0;
        if (!ReadNumber(sub.Handle, "Foreground Color", fgIndex))
            continue;
        DWORD bgIndex = 16;
        ReadNumber(sub.Handle, "Background Color", bgIndex);
        const bool defFg = ReadFlag(sub.Handle, "Default Foreground");
        const bool defBg = ReadFlag(sub.Handle, "Default Background");
        if (name == "Marked block") {
            s.SelTextColor = defFg ? clBlack : PaletteColour(fgIndex, s.SelTextColor);
            s.SelBackColor = defBg ? clWhite : PaletteColour(bgIndex, s.SelBackColor);
            continue;
        }
        std::string flat = name;
        std::replace(flat.begin(), flat.end(), ' ', '_');
        const int index = StyleIndex(table, flat);
        TFormatEntry e = s.GetFormatEntry(index);
        e.Foreground = defFg ? clBlack : PaletteColour(fgIndex, e.Foreground);
        e.Background = defBg ? clWhite : PaletteColour(bgIndex, e.Background);
        e.FontStyle = static_cast<std::uint8_t>((ReadFlag(sub.Handle, "Bold") ? 1 : 0) |
                                                (ReadFlag(sub.Handle, "Italic") ? 2 : 0) |
                                                (ReadFlag(sub.Handle, "Underline") ? 4 : 0));
        e.DefaultFg = defFg;
        e.DefaultBg = defBg;
        e.InUse = 1;
        s.SetFormatEntry(index, e);
    }
}

void Imported(TSyntaxMemoParser& parser)
{
    parser.Settings->RefreshResources();
    parser.UpdateEditors();
}

} // namespace

void SetToDelphi(TSyntaxMemoParser& parser, char version)
{
    const std::string missing = Format("Delphi %s.x is not installed", {std::string(1, version)});
    TSM_Settings& s = *parser.Settings;
    switch (version) {
    case '1': {
        const TProfileFile ini(ProfileFileName("delphi.ini"));
        if (!ini.SectionExists("highlight"))
            throw ESyntaxMemo(missing);
        for (const std::string& line : ini.SectionEntries("highlight")) {
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                ApplyFlatStyle(s, DelphiStyles, line.substr(0, eq), line.substr(eq + 1));
        }
        break;
    }
    case '2': ImportFlatRegistry(s, DelphiStyles, "Software\\Borland\\Delphi\\2.0\\Highlight", missing); break;
    case '3': ImportFlatRegistry(s, DelphiStyles, "Software\\Borland\\Delphi\\3.0\\Highlight", missing); break;
    case '4':
        ImportKeyedRegistry(s, DelphiStyles, "Software\\Borland\\Delphi\\4.0\\Editor\\Highlight",
                            Format("Delphi%s.x is not installed", {std::string(1, version)}));
        break;
    default: return;
    }
    Imported(parser);
}

void SetToBCB(TSyntaxMemoParser& parser, char version)
{
    const std::string missing = Format("C++Builder %s.x is not installed", {std::string(1, version)});
    const std::string keyedMissing = Format("C++Builder%s.x is not installed", {std::string(1, version)});
    TSM_Settings& s = *parser.Settings;
    switch (version) {
    case '1': ImportFlatRegistry(s, BCBStyles, "Software\\Borland\\C++Builder\\1.0\\Highlight", missing); break;
    case '3':
        ImportKeyedRegistry(s, BCBStyles, "Software\\Borland\\C++Builder\\3.0\\Editor\\Highlight", keyedMissing);
        break;
    case '4':
        ImportKeyedRegistry(s, BCBStyles, "Software\\Borland\\C++Builder\\4.0\\Editor\\Highlight", keyedMissing);
        break;
    default: return;
    }
    Imported(parser);
}
