#include "ide/javarename.h"

#include <algorithm>

#include "editor/engine/edstream.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/textstore.h"

namespace {

// Cuts the text into tokens as the lexer does, giving each token's place
// and value to take; false when the lexer's positions cannot be the text's
// (the store joins a carriage return and line feed into one character) or
// the lexer stopped before the end.
template <typename TTake>
bool LexJavaText(TSyntaxMemoParser& javaParser, const std::string& text, TTake take)
{
    TTextStore store;
    const auto size = static_cast<std::int32_t>(text.size());
    if (size == 0)
        return true;
    if (store.InsertText(0, text.c_str(), size) != size)
        return false;
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    javaParser.ParseInit(0);
    while (!stream.yyeof()) {
        const std::int32_t start = stream.GetYYpos();
        std::int32_t length = 0;
        const int value = javaParser.ParseStream(nullptr, stream, length);
        const std::int32_t end = stream.GetYYpos();
        if (end <= start)
            return false;
        take(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), value);
    }
    return true;
}

// The value the lexer's tables give the sample's first token.
int JavaTokenKind(TSyntaxMemoParser& javaParser, const char* sample)
{
    int kind = -1;
    LexJavaText(javaParser, sample, [&kind](std::size_t, std::size_t, int value) {
        if (kind < 0)
            kind = value;
    });
    return kind;
}

// The kinds of token the rename tells apart, each named by a sample of it
// (what follows the sample ends it as the text would).
struct TJavaRenameKinds {
    explicit TJavaRenameKinds(TSyntaxMemoParser& javaParser)
        : WhiteSpace(JavaTokenKind(javaParser, " ")), BlockComment(JavaTokenKind(javaParser, "/**/ ")),
          LineComment(JavaTokenKind(javaParser, "//\n")), Identifier(JavaTokenKind(javaParser, "a ")),
          This(JavaTokenKind(javaParser, "this ")), Dot(JavaTokenKind(javaParser, ". "))
    {
    }

    bool IsSignificant(int value) const
    {
        return value != WhiteSpace && value != BlockComment && value != LineComment;
    }
    // A name after a dot is a member of what stands before it; only "this"
    // names the object the text belongs to.
    bool StandsAsItsOwn(int previous, int beforePrevious) const
    {
        return previous != Dot || beforePrevious == This;
    }

    int WhiteSpace;
    int BlockComment;
    int LineComment;
    int Identifier;
    int This;
    int Dot;
};

// Calls found with the place of each token that names the name as its own.
template <typename TFound>
bool FindOwnJavaName(TSyntaxMemoParser& javaParser, const std::string& text, const std::string& name, TFound found)
{
    const TJavaRenameKinds kinds(javaParser);
    int previous = kinds.WhiteSpace;
    int beforePrevious = kinds.WhiteSpace;
    const auto take = [&](std::size_t at, std::size_t count, int value) {
        if (value == kinds.Identifier && count == name.size() && text.compare(at, count, name) == 0 &&
            kinds.StandsAsItsOwn(previous, beforePrevious))
            found(at);
        if (kinds.IsSignificant(value)) {
            beforePrevious = previous;
            previous = value;
        }
    };
    return LexJavaText(javaParser, text, take);
}

} // namespace

std::optional<std::string> RenameJavaName(TSyntaxMemoParser& javaParser, const std::string& text,
                                          const std::string& oldName, const std::string& newName)
{
    if (oldName.empty() || oldName == newName || text.find(oldName) == std::string::npos)
        return text;
    std::string result;
    std::size_t copied = 0;
    const auto found = [&](std::size_t at) {
        result.append(text, copied, at - copied);
        result += newName;
        copied = at + oldName.size();
    };
    if (!FindOwnJavaName(javaParser, text, oldName, found))
        return std::nullopt;
    result.append(text, copied, std::string::npos);
    return result;
}

std::optional<std::vector<int>> JavaNameLines(TSyntaxMemoParser& javaParser, const std::string& text,
                                              const std::string& name)
{
    std::vector<int> lines;
    if (name.empty() || text.find(name) == std::string::npos)
        return lines;
    const auto found = [&](std::size_t at) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    };
    if (!FindOwnJavaName(javaParser, text, name, found))
        return std::nullopt;
    return lines;
}
