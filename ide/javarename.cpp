#include "ide/javarename.h"

#include "editor/engine/edstream.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/textstore.h"

namespace {

// The Java tables' token values.
enum : int {
    jtWhiteSpace = 0,
    jtBlockComment = 3,
    jtLineComment = 4,
    jtIdentifier = 7,
    jtThis = 63,
    jtDot = 132,
};

bool IsSignificant(int value) { return value != jtWhiteSpace && value != jtBlockComment && value != jtLineComment; }

// A name after a dot is a member of what stands before it; only "this"
// names the object the text belongs to.
bool StandsAsItsOwn(int previous, int beforePrevious) { return previous != jtDot || beforePrevious == jtThis; }

} // namespace

std::string RenameJavaName(TSyntaxMemoParser& javaParser, const std::string& text, const std::string& oldName,
                           const std::string& newName)
{
    if (oldName.empty() || oldName == newName || text.find(oldName) == std::string::npos)
        return text;
    TTextStore store;
    const auto size = static_cast<std::int32_t>(text.size());
    // The store keeps one character per character given (a line break
    // included), so its positions are the text's.
    if (store.InsertText(0, text.c_str(), size) != size)
        return text;
    TEdStream stream(&store);
    stream.UseBuffer(store.GetBuffer(), 0, 0);
    javaParser.ParseInit(0);
    std::string result;
    std::size_t copied = 0;
    int previous = jtWhiteSpace;
    int beforePrevious = jtWhiteSpace;
    while (!stream.yyeof()) {
        const std::int32_t start = stream.GetYYpos();
        std::int32_t length = 0;
        const int value = javaParser.ParseStream(nullptr, stream, length);
        const std::int32_t end = stream.GetYYpos();
        if (end <= start)
            break;
        const auto at = static_cast<std::size_t>(start);
        const auto count = static_cast<std::size_t>(end - start);
        if (value == jtIdentifier && count == oldName.size() && text.compare(at, count, oldName) == 0 &&
            StandsAsItsOwn(previous, beforePrevious)) {
            result.append(text, copied, at - copied);
            result += newName;
            copied = at + count;
        }
        if (IsSignificant(value)) {
            beforePrevious = previous;
            previous = value;
        }
    }
    result.append(text, copied, std::string::npos);
    return result;
}
