#include "javatools/jmhparam.h"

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

// What a symbol is called in a signature: the short class name, else the
// primitive name ("String" for text); arrays add "[]". A decimal number is
// "float" unless the description named it double.
std::string SignatureType(const TSymbol& symbol, const std::string& javaType)
{
    static const char* const primitives[] = {"boolean", "byte", "char", "short", "int", "float", "String"};
    std::string name;
    if (symbol.GetTypeCode() == tcFloat && javaType == "double") {
        name = javaType;
    } else if (symbol.GetTypeCode() == tcClass) {
        const std::string& type = symbol.GetTypeName();
        name = type.substr(type.rfind('.') == std::string::npos ? 0 : type.rfind('.') + 1);
    } else if (symbol.GetTypeCode() <= tcString) {
        name = primitives[symbol.GetTypeCode()];
    } else {
        return "";
    }
    return symbol.IsArray() ? name + "[]" : name;
}

// javaTypes: the description's names of the result and the parameters, or
// none.
std::string ModelSignature(const TMosProcedure& procedure, const std::vector<std::string>& javaTypes)
{
    const auto javaType = [&](std::size_t i) { return i < javaTypes.size() ? javaTypes[i] : std::string(); };
    std::string signature;
    if (const TSymbol* result = procedure.GetResult())
        signature = SignatureType(*result, javaType(0));
    else if (procedure.GetName() != procedure.GetUnit()->GetName())
        signature = "void";
    std::vector<std::string> types;
    const auto parameters = procedure.GetLocals()->FilterByScope(scParameter);
    for (const auto& [id, symbol] : parameters->GetSymbolList())
        types.push_back(SignatureType(*symbol, javaType(types.size() + 1)));
    return signature + "(" + Join(types) + ")";
}

// The parameter words between the first "(" and the following ")".
std::vector<std::string> ParameterWords(const std::string& text)
{
    const auto open = text.find('(');
    const auto close = text.find(')', open);
    return Words(text.substr(open + 1, close == std::string::npos ? close : close - open - 1), " ");
}

// Java long is an integer to the converter.
std::string LongAsInt(const std::string& type)
{
    return StartsWith(type, "long") && (type.size() == 4 || type[4] == '[') ? "int" + type.substr(4) : type;
}

// The class scopes of a Java source, line by line: each "{" opens a scope,
// named when a class, interface, enum or record declaration precedes it,
// unnamed for any other block. Comments, strings, text blocks and
// character literals are stepped over.
class TScopeScanner {
public:
    // The open scopes' names ("" for a block that is no class body).
    const std::vector<std::string>& Scopes() const { return Open; }

    void Scan(const std::string& line)
    {
        for (std::size_t i = 0; i < line.size();) {
            if (InComment) {
                const auto end = line.find("*/", i);
                InComment = end == std::string::npos;
                i = InComment ? line.size() : end + 2;
            } else if (InTextBlock) {
                i = SkipTextBlock(line, i);
            } else {
                i = Step(line, i);
            }
        }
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
        if (line.compare(i, 2, "//") == 0)
            return line.size();
        if (line.compare(i, 2, "/*") == 0) {
            InComment = true;
            return i + 2;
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
    FindClassBody();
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
    std::vector<std::string> types;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        std::string type = LongAsInt(words[i]);
        if (words[i + 1].back() == ']')
            type += "[]";
        types.push_back(type);
    }
    const std::string signature = LongAsInt(resultType) + "(" + Join(types) + ")";
    if (Contains(signature, "[][]"))
        return;
    TMosProcedure* procedure = MatchProcedure(name, signature);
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

void JMHParam::FindClassBody()
{
    const std::vector<std::string> path = Words(Unit->GetName(), "$");
    TScopeScanner scanner;
    InClassBody.clear();
    for (int i = 0; i < Lines->GetCount(); ++i) {
        // Outside any class, as in a file of bare declarations, or right in
        // the unit's class.
        InClassBody.push_back(scanner.Scopes().empty() || scanner.Scopes() == path);
        scanner.Scan(Lines->Get(i));
    }
}

TMosProcedure* JMHParam::MatchProcedure(const std::string& name, const std::string& signature) const
{
    TProcList candidates;
    Unit->FindProceduresByName(&candidates, name);
    static const std::vector<std::string> unknown;
    for (TMosProcedure* procedure : candidates) {
        const auto types = JavaTypes.find(procedure);
        if (ModelSignature(*procedure, types == JavaTypes.end() ? unknown : types->second) == signature)
            return procedure;
    }
    return nullptr;
}
