#include "javatools/jmhparam.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/ststrl.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicodetext.h"

namespace {

std::vector<std::string> Words(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> words;
    const unsigned count = WordCountL(text, delimiters);
    for (unsigned i = 1; i <= count; ++i)
        words.push_back(ExtractWordL(i, text, delimiters));
    return words;
}

std::string Join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A proper end: something stands before it.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A backslash outside a literal is a character's escape (a name of another
// script, as the program holds it).
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsIdentifier(const std::string& word)
{
    return !word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) &&
           std::all_of(word.begin(), word.end(), IsIdentifierChar) && !IsJavaReservedWord(word);
}

std::string Dotted(std::string className)
{
    std::replace(className.begin(), className.end(), '$', '.');
    return className;
}

bool Holds(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool StartsDeclaration(const std::string& line)
{
    if (!StartsWith(line, "public") && !StartsWith(line, "abstract public") && !StartsWith(line, "static public"))
        return false;
    return !Contains(line, "public class") && !Contains(line, "public abstract class");
}

// The characters before position end back to (not including) a stop
// character or the start.
std::string WordBefore(const std::string& text, std::size_t end, const char* stops)
{
    std::size_t start = end;
    while (start > 0 && !std::strchr(stops, text[start - 1]))
        --start;
    return text.substr(start, end - start);
}

// The text with its Unicode escapes translated, as Java reads them (the
// one reader of escapes). The program's text is Latin-1: a character beyond
// it stays its escape, as the program holds such a character.
std::string TranslateEscapes(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = UnicodeEscapeAt(text, i);
        if (!length) {
            result += text[i++];
            continue;
        }
        std::string digits = text.substr(i + length - 4, 4);
        const unsigned long unit = std::stoul(digits, nullptr, 16);
        std::transform(digits.begin(), digits.end(), digits.begin(),
                       [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        result += unit <= 0xFF ? std::string(1, static_cast<char>(unit)) : "\\u" + digits;
        i += length;
    }
    return result;
}

// Whether the text is well-formed UTF-8 (plain ASCII is too; a Latin-1
// text with a letter beyond ASCII almost never is).
bool IsUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t extra = c < 0x80             ? 0
                                  : (c & 0xE0) == 0xC0 ? 1
                                  : (c & 0xF0) == 0xE0 ? 2
                                  : (c & 0xF8) == 0xF0 ? 3
                                                       : 4;
        if (extra == 4 || (extra == 1 && c < 0xC2) || i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// The names a type parameter section declares ("K, V extends Map<K, V>"
// without its outer angle brackets; commas may be blanks): the first word
// of each parameter, its bounds after "extends" and "&" skipped.
std::vector<std::string> TypeParameterNames(const std::string& section)
{
    std::vector<std::string> names;
    bool bound = false;
    std::string word;
    const auto take = [&] {
        if (word == "extends" || word == "&")
            bound = true;
        else if (bound)
            bound = false;
        else if (!word.empty() && word[0] != '@')
            names.push_back(word);
        word.clear();
    };
    int depth = 0;
    for (const char c : section) {
        if (depth == 0 && (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '&')) {
            if (!word.empty())
                take();
            if (c == '&') {
                word = "&";
                take();
            }
            continue;
        }
        if (c == '<' || c == '(')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
        word += c;
    }
    if (!word.empty())
        take();
    return names;
}

// How far a declaration's type fits a symbol's: not at all, by what the
// reader can tell (a short class name it cannot place, or a number whose
// Java type the description did not name), or surely.
enum class TFit { No, Maybe, Yes };

TFit Weaker(TFit a, TFit b) { return a < b ? a : b; }

// A type as the source writes it: its name without brackets and its array
// dimensions, those written after a parameter's name included
// ("int values[]").
struct TSourceType {
    std::string Name;
    int Dimensions = 0;
};

TSourceType SourceType(std::string type)
{
    TSourceType result;
    while (type.size() >= 2 && type.compare(type.size() - 2, 2, "[]") == 0) {
        type.resize(type.size() - 2);
        ++result.Dimensions;
    }
    result.Name = type;
    return result;
}

std::string ShortName(const std::string& className)
{
    const auto cut = className.find_last_of(".$");
    return cut == std::string::npos ? className : className.substr(cut + 1);
}

// A symbol of a primitive or text type against the type written: the
// description's name tells float from double and int from long, which
// share a type code; without it either fits only as far as the reader can
// tell.
TFit PrimitiveFit(const TSymbol& symbol, const std::string& javaType, const std::string& written)
{
    static const char* const primitives[] = {"boolean", "byte", "char", "short", "int", "float", "String"};
    const std::uint8_t code = symbol.GetTypeCode();
    if (code > tcString)
        return TFit::No;
    if (code == tcString)
        return written == "String" || written == "java.lang.String" ? TFit::Yes : TFit::No;
    const bool shared = code == tcInteger || code == tcFloat;
    const char* const other = code == tcInteger ? "long" : "double";
    if (shared && javaType.empty())
        return written == primitives[code] || written == other ? TFit::Maybe : TFit::No;
    const std::string name = shared && javaType == other ? other : primitives[code];
    return written == name ? TFit::Yes : TFit::No;
}

// The result as the reader takes it from the source: a short type name,
// empty for a constructor, which only a constructor fits (a method may
// have the class's name too).
TFit ResultFit(const TMosProcedure& procedure, const std::string& javaType, const TSourceType& written)
{
    const TSymbol* result = procedure.GetResult();
    if (!result) {
        const char* const expected = procedure.IsConstructor() ? "" : "void";
        return written.Name == expected && written.Dimensions == 0 ? TFit::Yes : TFit::No;
    }
    if (written.Dimensions != (result->IsArray() ? 1 : 0))
        return TFit::No;
    if (result->GetTypeCode() == tcClass)
        return ShortName(result->GetTypeName()) == written.Name ? TFit::Yes : TFit::No;
    return PrimitiveFit(*result, javaType, written.Name);
}

// The name a package, import or class declaration gives, blanks removed.
std::string DeclaredName(const std::string& text)
{
    std::string name;
    for (char c : text.substr(0, text.find(';')))
        if (!std::isspace(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// The class scopes of a Java source, line by line: each "{" opens a scope,
// named when a class, interface, enum or record declaration precedes it,
// unnamed for any other block. Comments, strings, text blocks and
// character literals are stepped over.
class TScopeScanner {
public:
    // The open scopes' names ("" for a block that is no class body).
    const std::vector<std::string>& Scopes() const { return Open; }

    // Whether the line scanned next begins inside a comment or a text block.
    bool InsideText() const { return InComment || InTextBlock; }

    // Scans one line and gives its code: a comment, or the part of one on
    // this line, becomes one blank.
    std::string Scan(const std::string& line)
    {
        std::string code;
        for (std::size_t i = 0; i < line.size();) {
            if (InComment) {
                const auto end = line.find("*/", i);
                InComment = end == std::string::npos;
                i = InComment ? line.size() : end + 2;
                code += ' ';
                continue;
            }
            std::size_t next = i;
            if (InTextBlock) {
                next = SkipTextBlock(line, i);
            } else if (line.compare(i, 2, "//") == 0) {
                code += ' ';
                break;
            } else if (line.compare(i, 2, "/*") == 0) {
                InComment = true;
                i += 2;
                continue;
            } else {
                next = Step(line, i);
            }
            code += line.substr(i, next - i);
            i = next;
        }
        return code;
    }

    // The type variables the open class scopes declare.
    std::vector<std::string> TypeVariables() const
    {
        std::vector<std::string> names;
        for (const std::vector<std::string>& declared : OpenTypeVariables)
            names.insert(names.end(), declared.begin(), declared.end());
        return names;
    }

private:
    std::size_t SkipTextBlock(const std::string& line, std::size_t i)
    {
        for (; i < line.size(); ++i) {
            if (line[i] == '\\') {
                ++i;
            } else if (line.compare(i, 3, "\"\"\"") == 0) {
                InTextBlock = false;
                return i + 3;
            }
        }
        return i;
    }

    static std::size_t SkipQuoted(const std::string& line, std::size_t i, char quote)
    {
        for (++i; i < line.size() && line[i] != quote; ++i)
            if (line[i] == '\\')
                ++i;
        return i + 1;
    }

    std::size_t Step(const std::string& line, std::size_t i)
    {
        const char c = line[i];
        if (TypeParameterDepth > 0) {
            ReadTypeParameters(c);
            return i + 1;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
            return i + 1;
        const bool afterName = AfterName;
        AfterName = false;
        if (c == '<' && afterName) {
            TypeParameterDepth = 1;
            return i + 1;
        }
        if (line.compare(i, 3, "\"\"\"") == 0) {
            InTextBlock = true;
            return i + 3;
        }
        if (c == '"' || c == '\'')
            return SkipQuoted(line, i, c);
        if (IsIdentifierChar(c)) {
            std::size_t end = i;
            while (end < line.size() && IsIdentifierChar(line[end]))
                ++end;
            Word(line.substr(i, end - i), i > 0 && line[i - 1] == '.');
            return end;
        }
        // A class's name follows its keyword at once: "record" may as well
        // be a variable, followed by ")", "." or "<".
        AfterKeyword = false;
        if (c == '{') {
            Open.push_back(Pending);
            OpenTypeVariables.push_back(PendingTypeVariables);
            Pending.clear();
            PendingTypeVariables.clear();
        } else if (c == '}') {
            if (!Open.empty()) {
                Open.pop_back();
                OpenTypeVariables.pop_back();
            }
        } else if (c == ';' || c == '=') {
            Pending.clear();
            PendingTypeVariables.clear();
        }
        return i + 1;
    }

    // A class's type parameter section, from after its "<" to its ">".
    void ReadTypeParameters(char c)
    {
        if (c == '<')
            ++TypeParameterDepth;
        else if (c == '>')
            --TypeParameterDepth;
        if (TypeParameterDepth > 0) {
            TypeParameterText += c;
            return;
        }
        PendingTypeVariables = TypeParameterNames(TypeParameterText);
        TypeParameterText.clear();
    }

    void Word(const std::string& word, bool afterDot)
    {
        if (AfterKeyword) {
            Pending = word;
            AfterKeyword = false;
            AfterName = true;
            return;
        }
        // "Foo.class" names no declaration.
        AfterKeyword = !afterDot && (word == "class" || word == "interface" || word == "enum" || word == "record");
    }

    std::vector<std::string> Open;
    std::vector<std::vector<std::string>> OpenTypeVariables;
    std::string Pending;
    std::vector<std::string> PendingTypeVariables;
    std::string TypeParameterText;
    int TypeParameterDepth = 0;
    bool AfterKeyword = false;
    bool AfterName = false; // the class name just read: its type parameters may follow
    bool InComment = false;
    bool InTextBlock = false;
};

// What a type name written in a declaration denotes, as far as the reader
// can tell: a type variable, one class, one of several (dotted), or a
// name it cannot place.
struct TDenoted {
    enum TKind { Unplaced, Placed, TypeVariable } Kind = Unplaced;
    std::set<std::string> Classes;
};

// The names in scope at a declaration: the source's and its own type
// variables.
struct TTypeScope {
    const TSourceTypeNames& Names;
    const std::vector<std::string>& TypeVariables;
};

// The classes a short name denotes below the unit's own and its super
// class's members: members of the classes around the unit, single-type
// imports, the package, then on-demand imports and java.lang (several
// only where the source is ambiguous).
std::set<std::string> PlaceInCompilationUnit(const TSourceTypeNames& names, const std::string& name)
{
    for (const std::string& enclosing : names.Enclosing)
        if (names.Known.count(enclosing + "$" + name))
            return {Dotted(enclosing + "$" + name)};
    const auto imported = names.Imported.find(name);
    if (imported != names.Imported.end())
        return {imported->second};
    std::set<std::string> dottedKnown;
    for (const std::string& className : names.Known)
        dottedKnown.insert(Dotted(className));
    const std::string inPackage = names.Package.empty() ? name : names.Package + "." + name;
    if (dottedKnown.count(inPackage))
        return {inPackage};
    std::vector<std::string> onDemand = names.OnDemand;
    onDemand.push_back("java.lang");
    std::set<std::string> found;
    for (const std::string& scopeName : onDemand)
        if (dottedKnown.count(scopeName + "." + name))
            found.insert(scopeName + "." + name);
    return found;
}

// A short name placed as Java places it, among the classes the
// description names: type variables, then member classes of the unit's
// class and of its super class, then the rest of the compilation unit's
// names. A described member class of another class, which the unit may
// inherit from further up and which then outranks the compilation unit's
// names, leaves the choice open.
TDenoted PlaceShortName(const TTypeScope& scope, const std::string& name)
{
    const TSourceTypeNames& names = scope.Names;
    if (Holds(scope.TypeVariables, name) || Holds(names.TypeVariables, name))
        return {TDenoted::TypeVariable, {}};
    const std::string member = "$" + name;
    for (const std::string& owner : {names.Enclosing.front(), names.SuperClass})
        if (names.Known.count(owner + member))
            return {TDenoted::Placed, {Dotted(owner + member)}};
    std::set<std::string> found = PlaceInCompilationUnit(names, name);
    for (const std::string& className : names.Known) {
        const std::string owner = className.substr(0, className.size() - member.size());
        if (EndsWith(className, member) && !Holds(names.Enclosing, owner) && owner != names.SuperClass)
            found.insert(Dotted(className));
    }
    if (found.empty())
        return {};
    return {TDenoted::Placed, found};
}

// A written name, qualified ("Map.Entry", "java.util.Date") or short.
TDenoted Place(const TTypeScope& scope, const std::string& written)
{
    const auto dot = written.find('.');
    TDenoted denoted = PlaceShortName(scope, written.substr(0, dot));
    if (dot == std::string::npos || denoted.Kind != TDenoted::Placed)
        return denoted;
    std::set<std::string> qualified;
    for (const std::string& outer : denoted.Classes)
        qualified.insert(outer + written.substr(dot));
    denoted.Classes = qualified;
    return denoted;
}

TFit ClassFit(const TTypeScope& scope, const std::string& className, const std::string& written)
{
    const std::string dotted = Dotted(className);
    const TDenoted denoted = Place(scope, written);
    switch (denoted.Kind) {
    case TDenoted::TypeVariable:
        return TFit::No;
    case TDenoted::Placed:
        if (!denoted.Classes.count(dotted))
            return TFit::No;
        return denoted.Classes.size() == 1 ? TFit::Yes : TFit::Maybe;
    case TDenoted::Unplaced:
        break;
    }
    // A full name, or one the reader cannot place: by its end alone.
    if (dotted == written)
        return TFit::Yes;
    return EndsWith(dotted, "." + written) ? TFit::Maybe : TFit::No;
}

TFit ParameterFit(const TTypeScope& scope, const TSymbol& symbol, const std::string& javaType,
                  const std::string& written)
{
    // String too is a class a source may name otherwise.
    if (symbol.GetTypeCode() == tcString)
        return ClassFit(scope, "java.lang.String", written);
    if (symbol.GetTypeCode() == tcClass)
        return ClassFit(scope, symbol.GetTypeName(), written);
    return PrimitiveFit(symbol, javaType, written);
}

TFit SignatureFit(const TTypeScope& scope, const TMosProcedure& procedure, const std::vector<std::string>& javaTypes,
                  const TSourceType& result, const std::vector<TSourceType>& types)
{
    const auto javaType = [&](std::size_t i) { return i < javaTypes.size() ? javaTypes[i] : std::string(); };
    TFit fit = ResultFit(procedure, javaType(0), result);
    const auto parameters = procedure.GetLocals()->FilterByScope(scParameter);
    if (parameters->GetSymbolList().size() != types.size())
        return TFit::No;
    std::size_t i = 0;
    for (const auto& [id, symbol] : parameters->GetSymbolList()) {
        const TSourceType& type = types[i++];
        if (fit == TFit::No || type.Dimensions != (symbol->IsArray() ? 1 : 0))
            return TFit::No;
        fit = Weaker(fit, ParameterFit(scope, *symbol, javaType(i), type.Name));
    }
    return fit;
}

// The first procedure of the name that surely fits; else the one that may
// fit when no other may, so that a parameter never takes the name of
// another declaration.
TMosProcedure* MatchProcedure(const TMosUnit& unit, const TJavaTypes& javaTypes, const TTypeScope& scope,
                              const std::string& name, const TSourceType& result, const std::vector<TSourceType>& types)
{
    TProcList candidates;
    unit.FindProceduresByName(&candidates, name);
    static const std::vector<std::string> unknown;
    TMosProcedure* possible = nullptr;
    int possibles = 0;
    for (TMosProcedure* procedure : candidates) {
        const auto found = javaTypes.find(procedure);
        const TFit fit =
            SignatureFit(scope, *procedure, found == javaTypes.end() ? unknown : found->second, result, types);
        if (fit == TFit::Yes)
            return procedure;
        if (fit == TFit::Maybe) {
            possible = procedure;
            ++possibles;
        }
    }
    return possibles == 1 ? possible : nullptr;
}

// A declaration's words at the outer level of angle brackets: generic
// types and type parameter sections stay whole.
std::vector<std::string> OuterWords(const std::string& text)
{
    std::vector<std::string> words(1);
    int depth = 0;
    for (const char c : text) {
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        if (depth == 0 && c == ' ') {
            if (!words.back().empty())
                words.emplace_back();
            continue;
        }
        words.back() += c;
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

// What a declaration writes before its name: its own type variables and
// its result, none for a constructor.
struct TDeclarationHead {
    std::vector<std::string> TypeVariables;
    std::optional<std::string> Result;
};

TDeclarationHead ReadHead(const std::string& text)
{
    static const char* const modifiers[] = {"public", "protected", "private",  "static",       "final",
                                            "abstract", "native",  "strictfp", "synchronized", "default"};
    // A result's brackets may stand apart: "byte [ ]".
    std::string joined;
    for (const char c : text) {
        if (c == '[' || c == ']') {
            while (!joined.empty() && joined.back() == ' ')
                joined.pop_back();
        } else if (c == ' ' && !joined.empty() && joined.back() == '[') {
            continue;
        }
        joined += c;
    }
    TDeclarationHead head;
    for (const std::string& word : OuterWords(joined)) {
        head.Result.reset();
        if (word[0] == '<' && word.back() == '>')
            head.TypeVariables = TypeParameterNames(word.substr(1, word.size() - 2));
        else if (word[0] != '@' && std::none_of(std::begin(modifiers), std::end(modifiers),
                                                [&](const char* modifier) { return word == modifier; }))
            head.Result = word;
    }
    return head;
}

// A parameter list's words cut into a type or name, "[", "]" and "...";
// inside angle brackets all stays one word.
std::vector<std::string> ParameterTokens(const std::string& text)
{
    std::vector<std::string> tokens(1);
    const auto cut = [&] {
        if (!tokens.back().empty())
            tokens.emplace_back();
    };
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        if (depth > 0 || c == '>') {
            tokens.back() += c;
        } else if (c == ' ') {
            cut();
        } else if (c == '[' || c == ']' || text.compare(i, 3, "...") == 0) {
            cut();
            tokens.back() = c == '.' ? "..." : std::string(1, c);
            i += c == '.' ? 2 : 0;
            cut();
        } else {
            tokens.back() += c;
        }
    }
    if (tokens.back().empty())
        tokens.pop_back();
    return tokens;
}

struct TParameter {
    TSourceType Type;
    std::string Name;
};

// Each parameter as written: its type, brackets or "..." after it, its
// name and brackets after that, with or without blanks between; nothing
// when the text is no such list.
std::optional<std::vector<TParameter>> ReadParameters(const std::string& text)
{
    const std::vector<std::string> tokens = ParameterTokens(text);
    std::size_t t = 0;
    const auto brackets = [&](int& dimensions) {
        while (t + 1 < tokens.size() && tokens[t] == "[" && tokens[t + 1] == "]") {
            ++dimensions;
            t += 2;
        }
    };
    std::vector<TParameter> parameters;
    while (t < tokens.size()) {
        TParameter parameter;
        parameter.Type.Name = tokens[t++];
        if (!IsIdentifierChar(parameter.Type.Name[0]))
            return std::nullopt;
        brackets(parameter.Type.Dimensions);
        if (t < tokens.size() && tokens[t] == "...") {
            ++parameter.Type.Dimensions;
            ++t;
        }
        if (t >= tokens.size() || !IsIdentifier(tokens[t]))
            return std::nullopt;
        parameter.Name = tokens[t++];
        brackets(parameter.Type.Dimensions);
        parameters.push_back(parameter);
    }
    return parameters;
}

} // namespace

JMHParam::JMHParam(const std::string& sourcePath, std::unique_ptr<TMosUnit>& unit, TJavaTypes javaTypes)
    : Lines(std::make_unique<TStringList>()), JavaTypes(std::move(javaTypes))
{
    Lines->LoadFromFile(sourcePath);
    Unit = std::move(unit);
}

JMHParam::~JMHParam() = default;

void JMHParam::Parse()
{
    TranslateUnicodeEscapes();
    for (int i = 0; i < Lines->GetCount(); ++i)
        Lines->Put(i, TrimL(Lines->Get(i)));
    ScanSource();
    std::string text;
    for (int i = 0; NextDeclaration(i, text);) {
        const auto brace = text.find('{');
        if (brace != std::string::npos)
            text.erase(brace);
        text = Join(Words(text, " \t,;"));
        if (Contains(text, "="))
            ReadInitialiser(text);
        else if (Contains(text, "("))
            ReadSignature(text);
    }
}

// The next declaration from line index on, joined until it holds ";" or
// "{"; false at the end of the file, also for one cut off by it.
bool JMHParam::NextDeclaration(int& index, std::string& text) const
{
    while (index < Lines->GetCount() &&
           !(InClassBody[static_cast<std::size_t>(index)] && StartsDeclaration(Lines->Get(index))))
        ++index;
    if (index >= Lines->GetCount())
        return false;
    text = Lines->Get(index++);
    while (!Contains(text, ";") && !Contains(text, "{")) {
        if (index >= Lines->GetCount())
            return false;
        text += Lines->Get(index++);
    }
    return true;
}

void JMHParam::ReadInitialiser(const std::string& text)
{
    const auto equals = text.find('=');
    const std::string name = equals < 2 ? std::string() : WordBefore(text, equals - 1, " [");
    TSymbol* symbol = name.empty() ? nullptr : Unit->GetSymbols()->FindByName(name);
    if (!symbol)
        return;
    const std::string value = TrimL(text.substr(equals + 1));
    TMemoryStream* stream = symbol->GetValueStream();
    if (!StartsWith(value, "new")) {
        stream->Clear();
        stream->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
        return;
    }
    // The arguments of the constructor called, whichever class it is.
    const auto open = value.find('(');
    if (open == std::string::npos)
        return;
    std::string arguments = value.substr(open);
    for (char& c : arguments)
        if (c == ' ')
            c = ',';
    stream->Clear();
    stream->WriteInt32(static_cast<std::int32_t>(arguments.size()));
    stream->WriteBuffer(arguments.data(), static_cast<std::int64_t>(arguments.size()));
}

void JMHParam::ReadSignature(const std::string& text)
{
    const std::size_t open = text.find('(');
    std::size_t nameEnd = open;
    while (nameEnd > 0 && text[nameEnd - 1] == ' ')
        --nameEnd;
    const std::string name = WordBefore(text, nameEnd, " ");
    const TDeclarationHead head = ReadHead(text.substr(0, nameEnd - name.size()));
    // Without a result only the class's own name declares something.
    if (!head.Result && name != Unit->GetName())
        return;
    const TSourceType result = head.Result ? SourceType(WordBefore(*head.Result, head.Result->size(), "."))
                                           : TSourceType();

    const std::size_t close = text.find(')', open);
    const auto parameters = ReadParameters(text.substr(open + 1, close == std::string::npos ? close : close - open - 1));
    if (!parameters)
        return;
    std::vector<TSourceType> types;
    for (const TParameter& parameter : *parameters)
        types.push_back(parameter.Type);
    // The unit records no array dimensions beyond the first.
    const auto nested = [](const TSourceType& type) { return type.Dimensions > 1; };
    if (nested(result) || std::any_of(types.begin(), types.end(), nested))
        return;
    const TTypeScope scope{TypeNames, head.TypeVariables};
    TMosProcedure* procedure = MatchProcedure(*Unit, JavaTypes, scope, name, result, types);
    if (!procedure)
        return;
    const auto symbols = procedure->GetLocals()->FilterByScope(scParameter);
    std::size_t n = 0;
    for (const auto& [id, symbol] : symbols->GetSymbolList()) {
        const std::string& parameterName = (*parameters)[n++].Name;
        if (procedure->GetLocals()->RenameSymbol(symbol, parameterName))
            symbol->SetCaption(IdentifierToCaption(parameterName));
    }
}

// Java translates the escapes before it reads lines: an escaped line
// feed ends a line. A letter written directly reads as its escape does: a
// UTF-8 source is taken to the program's text first.
void JMHParam::TranslateUnicodeEscapes()
{
    std::string text;
    for (int i = 0; i < Lines->GetCount(); ++i)
        text += Lines->Get(i) + "\n";
    if (IsUtf8(text))
        text = Utf16ToJavaSource(Utf8ToUtf16(text));
    Lines->SetText(TranslateEscapes(text));
}

void JMHParam::ScanSource()
{
    const std::vector<std::string> path = Words(Unit->GetName(), "$");
    TypeNames = {};
    // The unit's class and the classes around it, whose member types the
    // source names shortly.
    for (std::string scope = Unit->GetClassName();;) {
        TypeNames.Enclosing.push_back(scope);
        const auto cut = scope.rfind('$');
        if (cut == std::string::npos)
            break;
        scope.erase(cut);
    }
    ReadKnownClasses();
    TScopeScanner scanner;
    InClassBody.clear();
    for (int i = 0; i < Lines->GetCount(); ++i) {
        // Outside any class, as in a file of bare declarations, or right in
        // the unit's class; never in a comment or a text block.
        const bool outside = scanner.Scopes().empty();
        InClassBody.push_back(!scanner.InsideText() && (outside || scanner.Scopes() == path));
        if (!outside && scanner.Scopes() == path)
            TypeNames.TypeVariables = scanner.TypeVariables();
        const std::string code = TrimL(scanner.Scan(Lines->Get(i)));
        Lines->Put(i, code);
        if (outside && InClassBody.back())
            ReadTypeScope(code);
    }
}

// The classes the description names, which are all a declaration of the
// unit's class can name, and the classes around those nested in others.
void JMHParam::ReadKnownClasses()
{
    TypeNames.SuperClass = Unit->GetParentClassName();
    std::set<std::string>& known = TypeNames.Known;
    const auto add = [&](const TSymbol* symbol) {
        if (symbol && symbol->GetTypeCode() == tcClass)
            known.insert(symbol->GetTypeName());
    };
    for (const auto& [id, symbol] : Unit->GetSymbols()->GetSymbolList())
        add(symbol);
    for (const TMosProcedure* procedure : Unit->GetProcedures()) {
        add(procedure->GetResult());
        for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList())
            add(symbol);
    }
    known.insert({"java.lang.String", Unit->GetClassName()});
    if (!TypeNames.SuperClass.empty())
        known.insert(TypeNames.SuperClass);
    for (const std::string& className : std::set<std::string>(known))
        for (auto cut = className.find('$'); cut != std::string::npos; cut = className.find('$', cut + 1))
            known.insert(className.substr(0, cut));
}

// A package or import declaration: where the source's short type names
// come from.
void JMHParam::ReadTypeScope(const std::string& code)
{
    if (StartsWith(code, "package") && code.size() > 7 && std::isspace(static_cast<unsigned char>(code[7]))) {
        TypeNames.Package = DeclaredName(code.substr(7));
        return;
    }
    if (!StartsWith(code, "import") || code.size() <= 6 || !std::isspace(static_cast<unsigned char>(code[6])))
        return;
    const std::string rest = TrimL(code.substr(6));
    // A static import names members, which no parameter has as its type.
    if (StartsWith(rest, "static") && (rest.size() == 6 || std::isspace(static_cast<unsigned char>(rest[6]))))
        return;
    const std::string name = DeclaredName(rest);
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".*") == 0)
        TypeNames.OnDemand.push_back(name.substr(0, name.size() - 2));
    else if (!name.empty())
        TypeNames.Imported[ShortName(name)] = name;
}
