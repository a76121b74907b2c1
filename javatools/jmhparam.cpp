#include "javatools/jmhparam.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "foundation/ststrl.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"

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

// How far a declaration's type fits a symbol's: not at all, by what the
// reader can tell (a short class name it cannot place, or a number whose
// Java type the description did not name), or surely.
enum class TFit { No, Maybe, Yes };

TFit Weaker(TFit a, TFit b) { return a < b ? a : b; }

// A type as the source writes it: its name without brackets and its array
// dimensions, those written after the name included ("int values[]").
struct TSourceType {
    std::string Name;
    int Dimensions = 0;
};

TSourceType SourceType(std::string type, const std::string& name = std::string())
{
    TSourceType result;
    while (type.size() >= 2 && type.compare(type.size() - 2, 2, "[]") == 0) {
        type.resize(type.size() - 2);
        ++result.Dimensions;
    }
    result.Dimensions += static_cast<int>(std::count(name.begin(), name.end(), '['));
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

// The result as the reader takes it from the source: a short type name.
TFit ResultFit(const TMosProcedure& procedure, const std::string& javaType, const TSourceType& written)
{
    const TSymbol* result = procedure.GetResult();
    if (!result) {
        const bool constructor = procedure.GetName() == procedure.GetUnit()->GetName();
        return written.Name == (constructor ? "" : "void") && written.Dimensions == 0 ? TFit::Yes : TFit::No;
    }
    if (written.Dimensions != (result->IsArray() ? 1 : 0))
        return TFit::No;
    if (result->GetTypeCode() == tcClass)
        return ShortName(result->GetTypeName()) == written.Name ? TFit::Yes : TFit::No;
    return PrimitiveFit(*result, javaType, written.Name);
}

// The parameter words between the first "(" and the following ")".
std::vector<std::string> ParameterWords(const std::string& text)
{
    const auto open = text.find('(');
    const auto close = text.find(')', open);
    return Words(text.substr(open + 1, close == std::string::npos ? close : close - open - 1), " ");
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

private:
    static bool IsIdentifierChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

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
        if (c == '{') {
            Open.push_back(Pending);
            Pending.clear();
        } else if (c == '}') {
            if (!Open.empty())
                Open.pop_back();
        } else if (c == ';' || c == '=') {
            Pending.clear();
            AfterKeyword = false;
        }
        return i + 1;
    }

    void Word(const std::string& word, bool afterDot)
    {
        if (AfterKeyword) {
            Pending = word;
            AfterKeyword = false;
            return;
        }
        // "Foo.class" names no declaration.
        AfterKeyword = !afterDot && (word == "class" || word == "interface" || word == "enum" || word == "record");
    }

    std::vector<std::string> Open;
    std::string Pending;
    bool AfterKeyword = false;
    bool InComment = false;
    bool InTextBlock = false;
};

TFit ClassFit(const TSourceTypeNames& names, std::string className, const std::string& written)
{
    std::replace(className.begin(), className.end(), '$', '.');
    if (className == written)
        return TFit::Yes;
    const std::string dotted = "." + written;
    for (const std::string& scope : names.Enclosing)
        if (scope + dotted == className)
            return TFit::Yes;
    // An imported name settles it, also as the first part of a longer one
    // ("Map.Entry").
    const auto dot = written.find('.');
    const auto imported = names.Imported.find(written.substr(0, dot));
    if (imported != names.Imported.end())
        return imported->second + (dot == std::string::npos ? "" : written.substr(dot)) == className ? TFit::Yes
                                                                                                    : TFit::No;
    if (!names.Package.empty() && names.Package + dotted == className)
        return TFit::Yes;
    if ("java.lang" + dotted == className)
        return TFit::Yes;
    for (const std::string& scope : names.OnDemand)
        if (scope + dotted == className)
            return TFit::Yes;
    // A name the reader cannot place, as a type inherited from a super
    // class: the short name is all it can tell by.
    const bool tail = className.size() > dotted.size() &&
                      className.compare(className.size() - dotted.size(), dotted.size(), dotted) == 0;
    return tail ? TFit::Maybe : TFit::No;
}

TFit SignatureFit(const TSourceTypeNames& names, const TMosProcedure& procedure,
                  const std::vector<std::string>& javaTypes, const TSourceType& result,
                  const std::vector<TSourceType>& types)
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
        fit = Weaker(fit, symbol->GetTypeCode() == tcClass ? ClassFit(names, symbol->GetTypeName(), type.Name)
                                                           : PrimitiveFit(*symbol, javaType(i), type.Name));
    }
    return fit;
}

// The first procedure of the name that surely fits; else the one that may
// fit when no other may, so that a parameter never takes the name of
// another declaration.
TMosProcedure* MatchProcedure(const TMosUnit& unit, const TJavaTypes& javaTypes, const TSourceTypeNames& names,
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
            SignatureFit(names, *procedure, found == javaTypes.end() ? unknown : found->second, result, types);
        if (fit == TFit::Yes)
            return procedure;
        if (fit == TFit::Maybe) {
            possible = procedure;
            ++possibles;
        }
    }
    return possibles == 1 ? possible : nullptr;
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
    std::size_t nameEnd = text.find('(');
    while (nameEnd > 0 && text[nameEnd - 1] == ' ')
        --nameEnd;
    const std::string name = WordBefore(text, nameEnd, " ");
    std::string resultType;
    if (name != Unit->GetName() && nameEnd - name.size() >= 2)
        resultType = WordBefore(text, nameEnd - name.size() - 1, " .");

    const std::vector<std::string> words = ParameterWords(text);
    if (words.size() % 2 != 0)
        return;
    const TSourceType result = SourceType(resultType);
    std::vector<TSourceType> types;
    for (std::size_t i = 0; i < words.size(); i += 2)
        types.push_back(SourceType(words[i], words[i + 1]));
    // The unit records no array dimensions beyond the first.
    const auto nested = [](const TSourceType& type) { return type.Dimensions > 1; };
    if (nested(result) || std::any_of(types.begin(), types.end(), nested))
        return;
    TMosProcedure* procedure = MatchProcedure(*Unit, JavaTypes, TypeNames, name, result, types);
    if (!procedure)
        return;
    const auto parameters = procedure->GetLocals()->FilterByScope(scParameter);
    std::size_t n = 1;
    for (const auto& [id, symbol] : parameters->GetSymbolList()) {
        const std::string& word = words[2 * n - 1];
        const std::string parameterName = word.substr(0, word.find('['));
        ++n;
        if (procedure->GetLocals()->RenameSymbol(symbol, parameterName))
            symbol->SetCaption(IdentifierToCaption(parameterName));
    }
}

void JMHParam::ScanSource()
{
    const std::vector<std::string> path = Words(Unit->GetName(), "$");
    TypeNames = {};
    // The unit's class and the classes around it, whose member types the
    // source names shortly.
    for (std::string scope = Unit->GetClassName();;) {
        std::string dotted = scope;
        std::replace(dotted.begin(), dotted.end(), '$', '.');
        TypeNames.Enclosing.push_back(dotted);
        const auto cut = scope.rfind('$');
        if (cut == std::string::npos)
            break;
        scope.erase(cut);
    }
    TScopeScanner scanner;
    InClassBody.clear();
    for (int i = 0; i < Lines->GetCount(); ++i) {
        // Outside any class, as in a file of bare declarations, or right in
        // the unit's class; never in a comment or a text block.
        const bool outside = scanner.Scopes().empty();
        InClassBody.push_back(!scanner.InsideText() && (outside || scanner.Scopes() == path));
        const std::string code = TrimL(scanner.Scan(Lines->Get(i)));
        Lines->Put(i, code);
        if (outside && InClassBody.back())
            ReadTypeScope(code);
    }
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
