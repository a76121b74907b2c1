#include "javatools/jmhparam.h"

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
// primitive name ("String" for text); arrays add "[]".
std::string SignatureType(const TSymbol& symbol)
{
    static const char* const primitives[] = {"boolean", "byte", "char", "short", "int", "float", "String"};
    std::string name;
    if (symbol.GetTypeCode() == tcClass) {
        const std::string& type = symbol.GetTypeName();
        name = type.substr(type.rfind('.') == std::string::npos ? 0 : type.rfind('.') + 1);
    } else if (symbol.GetTypeCode() <= tcString) {
        name = primitives[symbol.GetTypeCode()];
    } else {
        return "";
    }
    return symbol.IsArray() ? name + "[]" : name;
}

std::string ModelSignature(const TMosProcedure& procedure)
{
    std::string signature;
    if (const TSymbol* result = procedure.GetResult())
        signature = SignatureType(*result);
    else if (procedure.GetName() != procedure.GetUnit()->GetName())
        signature = "void";
    std::vector<std::string> types;
    const auto parameters = procedure.GetLocals()->FilterByScope(scParameter);
    for (const auto& [id, symbol] : parameters->GetSymbolList())
        types.push_back(SignatureType(*symbol));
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

} // namespace

JMHParam::JMHParam(const std::string& sourcePath, std::unique_ptr<TMosUnit>& unit)
    : Lines(std::make_unique<TStringList>())
{
    Lines->LoadFromFile(sourcePath);
    Unit = std::move(unit);
}

JMHParam::~JMHParam() = default;

void JMHParam::Parse()
{
    for (int i = 0; i < Lines->GetCount(); ++i)
        Lines->Put(i, TrimL(Lines->Get(i)));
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
    while (index < Lines->GetCount() && !StartsDeclaration(Lines->Get(index)))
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

TMosProcedure* JMHParam::MatchProcedure(const std::string& name, const std::string& signature) const
{
    TProcList candidates;
    Unit->FindProceduresByName(&candidates, name);
    for (TMosProcedure* procedure : candidates)
        if (ModelSignature(*procedure) == signature)
            return procedure;
    return nullptr;
}
