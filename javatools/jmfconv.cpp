#include "javatools/jmfconv.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/ststrl.h"
#include "model/flag.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"

TypeHolder MapJavaType(const std::string& javaType)
{
    static const std::pair<const char*, TypeHolder> known[] = {
        {"int", {tcInteger, "+/- 2Billion Integer"}}, {"long", {tcInteger, "+/- 2Billion Integer"}},
        {"float", {tcFloat, "Decimal Number"}},       {"double", {tcFloat, "Decimal Number"}},
        {"boolean", {tcBoolean, "Boolean"}},          {"byte", {tcByte, "Byte"}},
        {"char", {tcCharacter, "Character"}},         {"short", {tcShort, "Short Integer"}},
        {"java.lang.String", {tcString, "String"}},
    };
    for (const auto& [name, holder] : known)
        if (javaType == name)
            return holder;
    return {tcClass, javaType};
}

namespace {

// A type as written, without its array brackets, and whether it had any.
struct ArrayType {
    std::string Name;
    bool IsArray = false;
};

ArrayType ApplyArrayRule(const std::string& type)
{
    const auto bracket = type.find('[');
    if (bracket == std::string::npos)
        return {type, false};
    return {type.substr(0, bracket), true};
}

// The description's text, walked line by line; every fault names the file
// and the line.
class TJMFReader {
public:
    TJMFReader(std::string path, std::string text) : Path(std::move(path)), Text(std::move(text)) {}

    [[noreturn]] void Fail(const std::string& reason) const
    {
        throw EJMFError(Path + ": line " + std::to_string(LineNumber) + ": " + reason);
    }

    bool AtEnd() const { return Pos >= Text.size(); }

    // The next line without its line end (and a carriage return before it).
    std::string Line(const char* what)
    {
        if (AtEnd())
            Fail(std::string("the file ends before the announced ") + what);
        ++LineNumber;
        const auto end = Text.find('\n', Pos);
        std::string line = Text.substr(Pos, end == std::string::npos ? std::string::npos : end - Pos);
        Pos = end == std::string::npos ? Text.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

    // A count on a line of its own; the blank lines and leading blanks after
    // it are skipped.
    int Count(const char* what)
    {
        const std::string missing = std::string("the number of ") + what + " is missing or not a number";
        if (AtEnd())
            Fail(missing);
        const std::string line = TrimL(Line(what));
        std::int32_t value = 0;
        if (line.empty() || line.find_first_not_of("+-0123456789") != std::string::npos || !Str2LongL(line, value))
            Fail(missing);
        SkipWhiteSpace();
        return value;
    }

private:
    void SkipWhiteSpace()
    {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Text[Pos]))) {
            if (Text[Pos] == '\n')
                ++LineNumber;
            ++Pos;
        }
    }

    std::string Path;
    std::string Text;
    std::size_t Pos = 0;
    int LineNumber = 0;
};

std::unique_ptr<TSymbol> TypedSymbol(const std::string& name, const std::string& type, std::uint8_t scope,
                                     const std::string& caption)
{
    const ArrayType array = ApplyArrayRule(type);
    const TypeHolder holder = MapJavaType(array.Name);
    auto symbol = std::make_unique<TSymbol>(name, true, false, array.IsArray, scope, holder.TypeText,
                                            holder.TypeCode, caption);
    // The type code gives long the range of int and double that of float.
    if (array.Name == "long" || array.Name == "double")
        symbol->SetThirdText(array.Name);
    return symbol;
}

// The text between the first "(" and the following ")".
std::string ParameterText(TJMFReader& reader, const std::string& line)
{
    const auto open = line.find('(');
    const auto close = open == std::string::npos ? open : line.find(')', open);
    if (close == std::string::npos)
        reader.Fail("no parameter list in \"" + line + "\"");
    return line.substr(open + 1, close - open - 1);
}

void AddParameters(TJMFReader& reader, TMosProcedure* procedure, const std::string& line,
                   std::vector<std::string>& javaTypes)
{
    const std::string text = ParameterText(reader, line);
    if (text.empty())
        return;
    int n = 0;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        const std::string part = TrimL(text.substr(start, comma == std::string::npos ? comma : comma - start));
        ++n;
        javaTypes.push_back(ApplyArrayRule(part).Name);
        auto symbol = TypedSymbol("arg" + std::to_string(n), part, scParameter, "Arg " + std::to_string(n));
        procedure->GetLocals()->AddSymbol(symbol);
        if (comma == std::string::npos)
            return;
        start = comma + 1;
    }
}

// Removes the first word when it is the given one.
bool TakeWord(std::string& line, const char* word)
{
    if (ExtractWordL(1, line, " ") != word)
        return false;
    const auto blank = line.find(word) + std::string(word).size();
    line = TrimLeadL(line.substr(blank));
    return true;
}

void AddConstructor(TJMFReader& reader, TMosUnit& unit, const std::string& line, TJavaTypes& javaTypes)
{
    TMosProcedure* procedure = unit.CreateProcedure(unit.GetName(), "Create", false, true, acPublic, nullptr);
    std::vector<std::string>& types = javaTypes[procedure];
    types.emplace_back();
    if (line.empty())
        return;
    AddParameters(reader, procedure, line, types);
    if (line.back() == 'E')
        procedure->GetFlags().Set(pfTrailingE);
}

void AddMember(TJMFReader& reader, TMosUnit& unit, std::string line)
{
    bool constant = false;
    for (;;) {
        if (TakeWord(line, "final"))
            constant = true;
        else if (!TakeWord(line, "static"))
            break;
    }
    std::string type = ExtractWordL(1, line, " ");
    std::string name = ExtractWordL(2, line, " ");
    if (type.empty())
        reader.Fail("a member line without a type");
    if (name.empty()) {
        const auto dot = type.rfind('.');
        name = dot == std::string::npos ? type : type.substr(dot + 1);
        if (dot != std::string::npos)
            type.erase(dot);
    }
    auto symbol = TypedSymbol(name, type, constant ? scConstant : scPublic, IdentifierToCaption(name));
    if (!unit.GetSymbols()->AddSymbol(symbol))
        reader.Fail("the member name \"" + name + "\" is given twice");
}

void AddMethod(TJMFReader& reader, TMosUnit& unit, std::string line, TJavaTypes& javaTypes)
{
    const bool isAbstract = TakeWord(line, "abstract");
    const bool isFinal = TakeWord(line, "final");
    // Only the word before the result type makes a method static: a
    // "static" inside a name ("staticCount") does not.
    const bool isStatic = TakeWord(line, "static");
    const std::string resultType = ExtractWordL(1, line, " ");
    const std::string name = ExtractWordL(2, line, " (");
    if (name.empty())
        reader.Fail("a method line without a name: \"" + line + "\"");
    std::unique_ptr<TSymbol> result;
    if (resultType != "void")
        result = TypedSymbol("Result", resultType, scLocal, "Result");
    std::string caption = IdentifierToCaption(name);
    if (ExtractWordL(1, caption, " ") == "To")
        caption = "Convert " + caption;
    TMosProcedure* procedure = unit.CreateProcedure(name, caption, isFinal, false, acPublic, std::move(result));
    if (isStatic)
        procedure->GetFlags().Set(pfStatic);
    if (isAbstract) {
        procedure->GetFlags().Set(pfAbstract);
        unit.GetFlags().Set(ufAbstract);
    }
    std::vector<std::string>& types = javaTypes[procedure];
    types.push_back(resultType == "void" ? std::string() : ApplyArrayRule(resultType).Name);
    AddParameters(reader, procedure, line, types);
}

} // namespace

TJMFConv::TJMFConv() = default;
TJMFConv::~TJMFConv() = default;

std::unique_ptr<TMosUnit> TJMFConv::ReleaseUnit() { return std::move(Unit); }

void TJMFConv::Read(const std::string& path)
{
    Unit.reset();
    JavaTypes.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    TJMFReader reader(path, std::string(std::istreambuf_iterator<char>(file), {}));

    const std::string header = reader.Line("header");
    if (header.find(':') == std::string::npos)
        reader.Fail("the header has no \":\"");
    const bool isAbstract = header.rfind("abstract", 0) == 0;
    std::string className, superName;
    if (isAbstract) {
        className = TrimL(ExtractWordL(2, header, " :"));
        superName = TrimL(ExtractWordL(3, header, " :"));
    } else {
        className = TrimL(ExtractWordL(1, header, ":"));
        superName = TrimL(ExtractWordL(2, header, ":"));
    }
    const auto dot = className.rfind('.');
    const std::string unitName = dot == std::string::npos ? className : className.substr(dot + 1);
    auto unit = std::make_unique<TMosUnit>(unitName, className, false, ukExternal, superName);
    if (isAbstract)
        unit->GetFlags().Set(ufAbstract);

    TJavaTypes javaTypes;
    const int constructors = reader.Count("constructors");
    if (constructors <= 0)
        AddConstructor(reader, *unit, "", javaTypes);
    for (int i = 0; i < constructors; ++i)
        AddConstructor(reader, *unit, reader.Line("constructors"), javaTypes);
    const int members = reader.Count("members");
    for (int i = 0; i < members; ++i)
        AddMember(reader, *unit, reader.Line("members"));
    const int methods = reader.Count("methods");
    for (int i = 0; i < methods; ++i)
        AddMethod(reader, *unit, reader.Line("methods"), javaTypes);

    ClassName = className;
    SuperClassName = superName;
    Unit = std::move(unit);
    JavaTypes = std::move(javaTypes);
}
