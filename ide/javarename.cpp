#include "ide/javarename.h"

#include <algorithm>
#include <set>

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

struct TJavaToken {
    std::size_t At;
    std::size_t Count;
    int Value;
};

// The tokens that are neither white space nor comments, in order; none when
// the text cannot be lexed place for place.
std::optional<std::vector<TJavaToken>> SignificantTokens(TSyntaxMemoParser& javaParser, const TJavaRenameKinds& kinds,
                                                         const std::string& text)
{
    std::vector<TJavaToken> tokens;
    const auto take = [&](std::size_t at, std::size_t count, int value) {
        if (kinds.IsSignificant(value))
            tokens.push_back({at, count, value});
    };
    if (!LexJavaText(javaParser, text, take))
        return std::nullopt;
    return tokens;
}

int LineAt(const std::string& text, std::size_t at)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

void AddLine(std::vector<int>& lines, int line)
{
    if (lines.empty() || lines.back() != line)
        lines.push_back(line);
}

// A name stands as its own unless a dot puts it after another object.
bool OwnAt(const std::vector<TJavaToken>& tokens, const TJavaRenameKinds& kinds, std::size_t i)
{
    return i == 0 || tokens[i - 1].Value != kinds.Dot || (i >= 2 && tokens[i - 2].Value == kinds.This);
}

// The number of arguments of the call whose "(" is the token at, -1 when
// none opens there; -2 when a "<" among them leaves it open whether its
// comma parts type arguments ("new HashMap<K, V>()") or arguments.
int ArgumentCount(const std::vector<TJavaToken>& tokens, const std::string& text, std::size_t at)
{
    const auto sign = [&](std::size_t i) { return tokens[i].Count == 1 ? text[tokens[i].At] : '\0'; };
    if (at >= tokens.size() || sign(at) != '(')
        return -1;
    int depth = 0;
    int commas = 0;
    for (std::size_t i = at; i < tokens.size(); ++i) {
        const char c = sign(i);
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (depth == 1 && c == ',')
            ++commas;
        else if (depth == 1 && c == '<')
            return -2;
        if (depth == 0)
            return i == at + 1 ? 0 : commas + 1;
    }
    return -2;
}

// Whether the name's token at i is what the query asks: any use, or a call
// with its number of arguments.
bool CallMatches(const std::vector<TJavaToken>& tokens, const std::string& text, std::size_t i,
                 const TJavaNameQuery& query)
{
    return query.Arguments < 0 || ArgumentCount(tokens, text, i + 1) == query.Arguments;
}

// The lines where the name stands as the query asks: as its own, or as a
// member of one of the query's objects (a name given, or one the text
// declares of one of its classes: "Helper h"); a call with the query's
// number of arguments when it has one.
std::optional<std::vector<int>> TokenLines(TSyntaxMemoParser& javaParser, const std::string& text,
                                           const TJavaNameQuery& query)
{
    const TJavaRenameKinds kinds(javaParser);
    const std::optional<std::vector<TJavaToken>> found = SignificantTokens(javaParser, kinds, text);
    if (!found)
        return std::nullopt;
    const std::vector<TJavaToken>& tokens = *found;
    const auto word = [&](std::size_t i) {
        return tokens[i].Value == kinds.Identifier ? text.substr(tokens[i].At, tokens[i].Count) : std::string();
    };
    const auto ownAt = [&](std::size_t i) { return OwnAt(tokens, kinds, i); };
    std::set<std::string> objects(query.Objects.begin(), query.Objects.end());
    const std::set<std::string> classes(query.Classes.begin(), query.Classes.end());
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (ownAt(i - 1) && classes.contains(word(i - 1)) && !word(i).empty())
            objects.insert(word(i));
    const auto placed = [&](std::size_t i) {
        if (!query.IsMember())
            return ownAt(i);
        return i >= 2 && tokens[i - 1].Value == kinds.Dot && objects.contains(word(i - 2)) && ownAt(i - 2);
    };
    std::vector<int> lines;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (word(i) == query.Name && placed(i) && CallMatches(tokens, text, i, query))
            AddLine(lines, LineAt(text, tokens[i].At));
    return lines;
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
                                              const TJavaNameQuery& query)
{
    std::vector<int> lines;
    const std::string& name = query.Name;
    if (name.empty() || text.find(name) == std::string::npos)
        return lines;
    if (query.IsMember() || query.Arguments >= 0)
        return TokenLines(javaParser, text, query);
    const auto found = [&](std::size_t at) { AddLine(lines, LineAt(text, at)); };
    if (!FindOwnJavaName(javaParser, text, name, found))
        return std::nullopt;
    return lines;
}

TJavaNameLines JavaNameFinderOf(TSyntaxMemoParser* javaParser)
{
    return [javaParser](const std::string& text, const TJavaNameQuery& query) -> std::optional<std::vector<int>> {
        if (!javaParser)
            return std::nullopt;
        return JavaNameLines(*javaParser, text, query);
    };
}
