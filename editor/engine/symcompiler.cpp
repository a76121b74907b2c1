#include "editor/engine/symcompiler.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/engine/syntaxmemoparser.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentStart(char c) { return IsLetter(c) || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 160; }

// Lower case as the platform's CharLower does for Latin-1.
char Lower(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return static_cast<char>(u + 32);
    return c;
}

std::string LowerText(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = Lower(c);
    return out;
}

struct TPredefined {
    const char* Name;
    std::int64_t Value;
};

void AddPredefinedMacros(TWordStore& macros)
{
    static const TPredefined table[] = {
        {"pt_DEFAULT", 0}, {"_use_", 1}, {"_discard_", 0}, {"__insensitive", 0}, {"__sensitive", 1},
        {"_edge", 0}, {"_default_gutter", 34}, {"_DEFAULT_START_ANCHOR", 0}, {"__DEFAULT_OPTIONS", 67099632},
        {"None", 0},
        {"__OPT_LINE_NUMBERS", 1}, {"__OPT_SYNTAX_HIGHLIGHT", 16}, {"__OPT_PRINT_WRAP", 32},
        {"__OPT_PRINT_LINENOS", 64}, {"__OPT_PRINT_FILENAME", 128}, {"__OPT_PRINT_DATE", 256},
        {"__OPT_PRINT_PAGENOS", 512}, {"__OPT_WORDWRAP", 1024}, {"__OPT_AUTOINDENT", 2048},
        {"__OPT_TABCOLUMN", 4096}, {"__OPT_WRAP_OVERRIDE", 8192}, {"__WORD_SELECT", 16384},
        {"__OPT_SHOW_RIGHT_MARGIN", 32768}, {"__OPT_SHOW_RMARGIN", 32768}, {"__OPT_SHOW_GUTTER", 65536},
        {"__OPT_SHOW_WRAPCOLUMN", 131072}, {"__OPT_TITLE_AS_FILENAME", 262144},
        {"__OPT_PROCESS_DROP_FILES", 524288}, {"__OPT_BLOCK_CURSOR", 1048576}, {"__OPT_WRAP_GLYPH", 2097152},
        {"__OPT_COLUMN_TRACK", 4194304}, {"__OPT_USE_TAB", 8388608}, {"__OPT_SMART_FILL", 16777216},
        {"__OPT_OLE_DRAG_SOURCE", 33554432}, {"__OPT_SHOW_CONTROL_CHARS", 67108864},
        {"__OPT_CARET_AFTER_EOL", 134217728},
        {"_PASCAL_CHAR", 0}, {"_WEB_CHAR", 1}, {"_ORIGINAL_CHAR", 2}, {"__STD_IDENTIFIER", 10},
        {"__STD_NUMBER_OR_FP", 11}, {"__STD_PASCALSTRING", 12}, {"__STD_C_STRING", 13}, {"__STD_C_CHAR", 14},
        {"__STD_C_NUMBER_OR_FP_SIGNED", 15}, {"__STD_NUMBER", 16}, {"__STD_MAIL_URL", 17},
        {"__STD_HTML_STRING", 18}, {"__STD_JS_LINE_COMMENT", 19}, {"__STD_C_STRING_SQ", 20},
        {"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}, {"fsStrikeout", 3},
        {"clBlack", 0}, {"clMaroon", 128}, {"clGreen", 32768}, {"clOlive", 32896}, {"clNavy", 8388608},
        {"clPurple", 8388736}, {"clTeal", 8421376}, {"clGray", 8421504}, {"clDkGray", 8421504},
        {"clSilver", 12632256}, {"clLtGray", 12632256}, {"clRed", 255}, {"clLime", 65280},
        {"clYellow", 65535}, {"clBlue", 16711680}, {"clFuchsia", 16711935}, {"clAqua", 16776960},
        {"clWhite", 16777215},
        {"caLEFT", 0}, {"caRIGHT", 1}, {"caLINEHOME", 2}, {"caLINEEND", 3}, {"caUP", 4}, {"caDOWN", 5},
        {"caPAGEUP", 6}, {"caPAGEDOWN", 7}, {"caWORDLEFT", 8}, {"caWORDRIGHT", 9}, {"caDOCSTART", 10},
        {"caDOCEND", 11}, {"caCUT", 12}, {"caCOPY", 13}, {"caPASTE", 14}, {"caDELETE", 15},
        {"caBACKSPACE", 16}, {"caBLOCKIND", 17}, {"caBLOCKUND", 18}, {"caINSTOGGLE", 19},
        {"caDELETELINE", 40}, {"caUNDO", 41}, {"caREDO", 42}, {"caDELPREVWORD", 43}, {"caPRINTSEL", 44},
        {"caDELNEXTWORD", 45},
        {"BACKSPACE", 8}, {"PGUP", 33}, {"PGDN", 34}, {"END", 35}, {"HOME", 36}, {"LEFT", 37}, {"UP", 38},
        {"RIGHT", 39}, {"DOWN", 40}, {"INSERT", 45}, {"DELETE", 46},
        {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
        {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"JOHAB_CHARSET", 130}, {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162},
        {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204},
        {"THAI_CHARSET", 222}, {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
    };
    macros.AddMacro("ver200", "ver200");
    for (const TPredefined& p : table)
        macros.AddMacro(p.Name, std::to_string(p.Value));
    for (int i = 0; i < 10; ++i) {
        macros.AddMacro("caSETBOOKMARK" + std::to_string(i), std::to_string(20 + i));
        macros.AddMacro("caGOTOBOOKMARK" + std::to_string(i), std::to_string(30 + i));
    }
    for (int i = 1; i <= 12; ++i)
        macros.AddMacro("F" + std::to_string(i), std::to_string(111 + i));
}

void AddReservedWords(TWordStore& words)
{
    static const TPredefined table[] = {
        {"%%language", symLANGUAGE}, {"name", symNAME}, {"case", symCASE}, {"options", symOPTIONS},
        {"%%words", symWORDS}, {"=", symEQUALS}, {"%%handler", symHANDLERS}, {"%%handlers", symHANDLERS},
        {"%%tokens", symTOKENS}, {"%%map", symMAP}, {"%%effects", symEFFECTS}, {"exampletext", symEXAMPLETEXT},
        {"editablestyles", symEDITABLESTYLES}, {"(", symLPAREN}, {")", symRPAREN}, {",", symCOMMA},
        {"+", symPLUS}, {"-", symMINUS}, {"[", symLBRACKET}, {"]", symRBRACKET}, {"?", symQUERY},
        {"wordwrapcolumn", symWORDWRAPCOLUMN}, {"gutter", symGUTTER}, {"anchor", symANCHOR},
        {"%%states", symSTATES}, {"indentstep", symINDENTSTEP}, {"wrapoverride", symWRAPOVERRIDE},
        {"%%containers", symCONTAINERS}, {"%%keys", symKEYS}, {"shift", symSHIFT}, {"ctrl", symCTRL},
        {"alt", symALT}, {"startstate", symSTARTSTATE}, {"seltextcolor", symSELTEXTCOLOR},
        {"seltextback", symSELTEXTBACK}, {"rightmargin", symRIGHTMARGIN}, {"fontname", symFONTNAME},
        {"fontsize", symFONTSIZE}, {"tabcolumns", symTABCOLUMNS}, {"tabdefault", symTABDEFAULT},
        {"contextstates", symCONTEXTSTATES}, {"InState", symINSTATE}, {"boundstates", symBOUNDSTATES},
        {"guttercolor", symGUTTERCOLOR}, {"match", symMATCH}, {"|", symBAR}, {"%%autoreplace", symAUTOREPLACE},
        {"%%templates", symTEMPLATES}, {"margincolor", symMARGINCOLOR}, {"marginwidth", symMARGINWIDTH},
        {"*", symSTAR}, {"actionkeys", symACTIONKEYS}, {"hotkey", symHOTKEY}, {"%%kwTables", symKWTABLES},
        {"forstate", symFORSTATE}, {"endswith", symENDSWITH}, {"is", symIS}, {"push", symPUSH},
        {"pop", symPOP}, {"or", symOR}, {"fontcharset", symFONTCHARSET},
        {"GutterFontName", symGUTTERFONTNAME}, {"GutterFontSize", symGUTTERFONTSIZE},
        {"GutterFontColor", symGUTTERFONTCOLOR}, {"GutterFontStyle", symGUTTERFONTSTYLE},
    };
    for (const TPredefined& p : table)
        words.AddWord(p.Name, static_cast<std::int32_t>(p.Value));
}

std::string ReadWholeStream(TStream& source)
{
    std::string text;
    char buffer[8192];
    for (;;) {
        const std::int64_t got = source.Read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

} // namespace

std::string SYM_NormaliseLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += (c == '\n' && (i == 0 || text[i - 1] != '\r')) ? '\r' : c;
    }
    return out;
}

// ---- TWordStore ----

void TWordStore::AddMacro(const std::string& name, const std::string& text)
{
    if (name.empty())
        return;
    TEntry& e = Entries[LowerText(name)];
    e.HasText = true;
    e.Text = text;
    MaxLength = std::max(MaxLength, name.size());
}

void TWordStore::AddWord(const std::string& name, std::int32_t value)
{
    if (name.empty())
        return;
    Entries[LowerText(name)].Value = value;
    MaxLength = std::max(MaxLength, name.size());
}

const std::string* TWordStore::FindMacroText(const std::string& name) const
{
    const auto it = Entries.find(LowerText(name));
    return (it != Entries.end() && it->second.HasText) ? &it->second.Text : nullptr;
}

std::int32_t TWordStore::LongestMatch(const char*& p) const
{
    std::string key;
    for (size_t i = 0; i < MaxLength && p[i]; ++i)
        key += Lower(p[i]);
    for (size_t len = key.size(); len > 0; --len) {
        if (IsIdentChar(p[len - 1]) && IsIdentChar(p[len]))
            continue;
        const auto it = Entries.find(key.substr(0, len));
        if (it == Entries.end() || it->second.Value < 0)
            continue;
        p += len;
        return it->second.Value;
    }
    return -1;
}

void TWordStore::Clear()
{
    Entries.clear();
    MaxLength = 0;
}

// ---- TSYM_Compiler ----

TSYM_Compiler::TSYM_Compiler(TStream& source, std::string includePath) : IncludePath(std::move(includePath))
{
    Script = SYM_NormaliseLineEnds(ReadWholeStream(source));
    Script.resize(std::strlen(Script.c_str())); // the text ends at a NUL
    Cur = Script.c_str();
    AddPredefinedMacros(Macros);
    AddReservedWords(Words);
    NextChar();
}

void TSYM_Compiler::RaiseError(const std::string& message) const
{
    throw ESYM_COMP_ERROR(Format(SMParserStr(SM_COMPILE_ERROR), {Line + 1, Column + 1, message}));
}

char TSYM_Compiler::CChar()
{
    while (*Cur == '\0' && !MacroNest.empty()) {
        Cur = MacroNest.back()->Resume;
        MacroNest.pop_back();
    }
    return *Cur;
}

void TSYM_Compiler::Nest(const std::string& name, std::string text)
{
    const std::string lower = LowerText(name);
    for (const auto& open : MacroNest)
        if (open->Name == lower)
            RaiseError(Format(SMParserStr(SM_RECURSIVE_MACRO), {lower}));
    auto record = std::make_unique<TNest>();
    record->Name = lower;
    record->Text = std::move(text);
    record->Text.resize(std::strlen(record->Text.c_str()));
    record->Resume = Cur;
    Cur = record->Text.c_str();
    MacroNest.push_back(std::move(record));
}

std::string TSYM_Compiler::ReadIdentifier()
{
    std::string name;
    while (IsIdentChar(*Cur)) {
        name += *Cur++;
        ++Column;
    }
    return name;
}

void TSYM_Compiler::ReadDecimalNumber()
{
    std::uint32_t value = 0;
    while (IsDigit(*Cur)) {
        value = value * 10u + static_cast<std::uint32_t>(*Cur++ - '0');
        ++Column;
    }
    Number = static_cast<std::int32_t>(value);
}

void TSYM_Compiler::SkipLine()
{
    while (*Cur && *Cur != '\r') {
        ++Cur;
        ++Column;
    }
}

void TSYM_Compiler::NextChar()
{
    for (;;) {
        const char c = CChar();
        if (IsBlank(c)) {
            ++Cur;
            ++Column;
        } else if (c == '\r') {
            ++Line;
            Column = 0;
            ++Cur;
        } else if (c == '\n') {
            ++Cur;
        } else if (c == '/' && Cur[1] == '/') {
            SkipLine();
        } else if (c == '/' && Cur[1] == '*') {
            Cur += 2;
            Column += 2;
            bool star = true; // the opening's star counts: "/*/" is a whole comment
            while (*Cur) {
                const char d = *Cur++;
                if (d == '/' && star) {
                    ++Column;
                    break;
                }
                star = d == '*';
                if (d == '\r') {
                    ++Line;
                    Column = 0;
                } else {
                    ++Column;
                }
            }
        } else if (c == '#' && !(States & symcsNOEXPAND)) {
            const char* p = Cur + 1;
            std::string name;
            while (IsLetter(*p))
                name += *p++;
            if (name != "define" && name != "ifdef" && name != "ifndef" && name != "else" && name != "endif" &&
                name != "include")
                return;
            Directive = name;
            Column += static_cast<std::int32_t>(p - Cur);
            Cur = p;
            RunDirective(name);
        } else if (IsIdentStart(c) && !(States & (symcsNOEXPAND | symcsSKIPPING))) {
            const char* start = Cur;
            const std::int32_t column = Column;
            const std::string name = ReadIdentifier();
            const std::string* text = Macros.FindMacroText(name);
            if (!text) {
                Cur = start;
                Column = column;
                return;
            }
            Nest(name, *text);
        } else {
            return;
        }
    }
}

bool TSYM_Compiler::RunDirective(const std::string& name)
{
    if (name == "define")
        DoDefine();
    else if (name == "ifdef")
        DoIfdef(false);
    else if (name == "ifndef")
        DoIfdef(true);
    else if (name == "else")
        DoElse();
    else if (name == "endif")
        DoEndif();
    else
        DoInclude();
    return true;
}

namespace {

// Sets symcsNOEXPAND for a directive's reading, cleared also on an error.
struct TNoExpand {
    TSYM_CompilerStates& States;
    explicit TNoExpand(TSYM_CompilerStates& s) : States(s) { States |= symcsNOEXPAND; }
    ~TNoExpand() { States &= ~static_cast<unsigned>(symcsNOEXPAND); }
};

} // namespace

void TSYM_Compiler::DoDefine()
{
    if (States & symcsSKIPPING) {
        SkipLine();
        return;
    }
    TNoExpand noExpand(States);
    NextChar();
    if (!IsIdentStart(CChar()))
        RaiseError(SMParserStr(SM_MACRO_NAME));
    DefineName = ReadIdentifier();
    while (IsBlank(*Cur)) {
        ++Cur;
        ++Column;
    }
    const char* start = Cur;
    SkipLine();
    DefineValue.assign(start, Cur);
    while (!DefineValue.empty() && IsBlank(DefineValue.back()))
        DefineValue.pop_back();
    if (LowerText(DefineName) != LowerText(DefineValue))
        Macros.AddMacro(DefineName, DefineValue);
}

void TSYM_Compiler::DoIfdef(bool ifndef)
{
    CondStack.push_back(States);
    if (States & symcsSKIPPING)
        return;
    std::string name;
    {
        TNoExpand noExpand(States);
        NextChar();
        if (!IsIdentStart(CChar()))
            RaiseError(SMParserStr(SM_IFDEF_NAME));
        name = ReadIdentifier();
    }
    if (Macros.IsMacro(name) == ifndef)
        States |= symcsSKIPPING;
}

void TSYM_Compiler::DoElse()
{
    if (CondStack.empty())
        RaiseError("#else without #ifdef or #ifndef");
    if (!(CondStack.back() & symcsSKIPPING))
        States ^= symcsSKIPPING;
}

void TSYM_Compiler::DoEndif()
{
    if (CondStack.empty())
        RaiseError("#endif without #ifdef or #ifndef");
    States = CondStack.back();
    CondStack.pop_back();
}

void TSYM_Compiler::DoInclude()
{
    if (States & symcsSKIPPING)
        return;
    std::string path;
    {
        TNoExpand noExpand(States);
        NextChar();
        const char open = CChar();
        if (open != '<' && open != '"')
            RaiseError(SMParserStr(SM_INCLUDE_QUOTES));
        const char close = open == '<' ? '>' : '"';
        ++Cur;
        ++Column;
        std::string name;
        while (*Cur && *Cur != close && *Cur != '\r') {
            name += *Cur++;
            ++Column;
        }
        if (*Cur != close)
            RaiseError(Format(SMParserStr(SM_INCLUDE_TERMINATOR), {std::string(1, close)}));
        ++Cur;
        ++Column;
        path = name;
        if (open == '<' && !IncludePath.empty())
            path = IncludePath + (IncludePath.back() == '/' ? "" : "/") + name;
        // Only a regular file: a device or a pipe would never end the read.
        std::error_code notFile;
        std::ifstream file;
        if (std::filesystem::is_regular_file(path, notFile))
            file.open(path, std::ios::binary);
        if (!file.is_open())
            RaiseError(Format(SMParserStr(SM_INCLUDE_OPEN), {std::string(1, open), name, std::string(1, close)}));
        std::ostringstream contents;
        contents << file.rdbuf();
        path = "-file-: " + path;
        Nest(path, SYM_NormaliseLineEnds(contents.str()));
    }
}

void TSYM_Compiler::ReadStringLiteral()
{
    ++Cur;
    ++Column;
    LiteralRaw.clear();
    bool continuation = false; // a backslash stands right before a CR
    for (;;) {
        const char c = *Cur;
        if (c == '\0')
            break;
        if (c == '\'') {
            ++Cur;
            ++Column;
            break;
        }
        if (c == '\r') {
            ++Line;
            Column = 0;
            ++Cur;
            if (!continuation) {
                LiteralRaw += c;
                continue;
            }
            continuation = false;
            LiteralRaw.pop_back();
            while (*Cur && (static_cast<unsigned char>(*Cur) < '!' || static_cast<unsigned char>(*Cur) == 160)) {
                if (*Cur == '\r') {
                    ++Line;
                    Column = 0;
                } else {
                    ++Column;
                }
                ++Cur;
            }
            if (*Cur == '\\') {
                ++Cur;
                ++Column;
            }
            continue;
        }
        LiteralRaw += c;
        ++Cur;
        ++Column;
        if (c != '\\')
            continue;
        if (*Cur == '\r') {
            continuation = true;
            continue;
        }
        if (*Cur == '\0')
            break;
        LiteralRaw += *Cur++;
        ++Column;
    }
    StringText = LiteralRaw;
}

std::int32_t TSYM_Compiler::NextLexeme()
{
    NextChar();
    const char c = CChar();
    if (c == '\0')
        return symEOF;
    const char* p = Cur;
    const std::int32_t word = Words.LongestMatch(p);
    if (word >= 0) {
        Column += static_cast<std::int32_t>(p - Cur);
        Cur = p;
        return word;
    }
    if (States & symcsSKIPPING) {
        ++Cur;
        ++Column;
        return symBADCHAR;
    }
    if (c == '\'') {
        ReadStringLiteral();
        return symSTRING;
    }
    if (IsDigit(c)) {
        ReadDecimalNumber();
        return symNUMBER;
    }
    if (IsIdentStart(c)) {
        Identifier = ReadIdentifier();
        return symIDENTIFIER;
    }
    BadChar = static_cast<unsigned char>(c);
    ++Cur;
    ++Column;
    return symBADCHAR;
}

std::int32_t TSYM_Compiler::yylex()
{
    std::int32_t token = NextLexeme();
    while ((States & symcsSKIPPING) && token != symEOF)
        token = NextLexeme();
    Token = token;
    if (token == symIDENTIFIER)
        RaiseError(SMParserStr(SM_IDENTIFIER) + " \"" + Identifier + "\" " + SMParserStr(SM_UNKNOWN));
    if (token == symBADCHAR) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%.2X", static_cast<unsigned>(BadChar));
        std::string message = SMParserStr(SM_UNKNOWN_CHAR);
        message.replace(message.find("%.2x"), 4, hex);
        RaiseError(message);
    }
    return token;
}

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsHex(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }
int HexValue(char c) { return IsDigit(c) ? c - '0' : Lower(c) - 'a' + 10; }

} // namespace

void TSYM_Compiler::GetStrLiteral(std::string& s)
{
    LiteralValue.clear();
    const std::string& raw = LiteralRaw;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            LiteralValue += raw[i];
            continue;
        }
        const char e = raw[++i];
        unsigned code = 0;
        if (IsOctal(e)) {
            while (i < raw.size() && IsOctal(raw[i]))
                code = code * 8 + static_cast<unsigned>(raw[i++] - '0');
            --i;
        } else if (Lower(e) == 'x') {
            while (i + 1 < raw.size() && IsHex(raw[i + 1]))
                code = code * 16 + static_cast<unsigned>(HexValue(raw[++i]));
        } else {
            switch (Lower(e)) {
            case 'b': code = 8; break;
            case 'e': code = 27; break;
            case 'n': code = 13; break;
            case 'r': code = 10; break;
            case 's': code = 32; break;
            case 't': code = 9; break;
            default: code = static_cast<unsigned char>(e); break;
            }
        }
        LiteralValue += static_cast<char>(code & 0xFF);
    }
    LiteralValue.resize(std::strlen(LiteralValue.c_str()));
    s = LiteralValue;
}
