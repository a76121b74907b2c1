#include "ide/javarename.h"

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

} // namespace

std::optional<std::string> RenameJavaName(TSyntaxMemoParser& javaParser, const std::string& text,
                                          const std::string& oldName, const std::string& newName)
{
    if (oldName.empty() || oldName == newName || text.find(oldName) == std::string::npos)
        return text;
    const TJavaRenameKinds kinds(javaParser);
    std::string result;
    std::size_t copied = 0;
    int previous = kinds.WhiteSpace;
    int beforePrevious = kinds.WhiteSpace;
    const auto take = [&](std::size_t at, std::size_t count, int value) {
        if (value == kinds.Identifier && count == oldName.size() && text.compare(at, count, oldName) == 0 &&
            kinds.StandsAsItsOwn(previous, beforePrevious)) {
            result.append(text, copied, at - copied);
            result += newName;
            copied = at + count;
        }
        if (kinds.IsSignificant(value)) {
            beforePrevious = previous;
            previous = value;
        }
    };
    if (!LexJavaText(javaParser, text, take))
        return std::nullopt;
    result.append(text, copied, std::string::npos);
    return result;
}
