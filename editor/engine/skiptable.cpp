#include "editor/engine/skiptable.h"

#include <algorithm>

#include "editor/engine/edstream.h"
#include "editor/engine/textstore.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
unsigned char U(char c) { return static_cast<unsigned char>(c); }

} // namespace

void MemoSearchPrepare(TSkipTable& table, const std::string& pattern)
{
    table.Pattern = pattern;
    table.UpperPattern = pattern;
    for (char& c : table.UpperPattern)
        c = Upper(c);
    const int n = static_cast<int>(pattern.size());
    // A shift is capped at what a byte holds: a shorter shift never skips
    // a match, a wrapped one would.
    const auto cap = [](int shift) { return static_cast<std::uint8_t>(std::min(shift, 255)); };
    const auto fill = cap(n);
    table.ForwardSkip.fill(fill);
    table.BackwardSkip.fill(fill);
    table.ForwardSkipUpper.fill(fill);
    table.BackwardSkipUpper.fill(fill);
    for (int i = 1; i <= n; ++i) {
        const char c = pattern[static_cast<size_t>(i - 1)];
        const auto skip = cap(n - i);
        table.ForwardSkip[U(c)] = skip;
        table.ForwardSkipUpper[U(Upper(c))] = skip;
    }
    for (int i = n; i >= 1; --i) {
        const char c = pattern[static_cast<size_t>(i - 1)];
        const auto skip = cap(i - 1);
        table.BackwardSkip[U(c)] = skip;
        table.BackwardSkipUpper[U(Upper(c))] = skip;
    }
}

namespace {

struct TScan {
    TEdStream& Stream;
    const TSkipTable& Table;
    bool CaseSensitive;

    char Read() const { return CaseSensitive ? Stream.GetYYchar() : Upper(Stream.GetYYchar()); }
    char PatternAt(std::int32_t i) const // 1-based
    {
        return (CaseSensitive ? Table.Pattern : Table.UpperPattern)[static_cast<size_t>(i - 1)];
    }
    std::int32_t Skip(bool forward, char c) const
    {
        if (forward)
            return (CaseSensitive ? Table.ForwardSkip : Table.ForwardSkipUpper)[U(c)];
        return (CaseSensitive ? Table.BackwardSkip : Table.BackwardSkipUpper)[U(c)];
    }
    bool AtEnd() const { return Stream.GetYYpos() >= Stream.GetNumChars(); }
    std::int32_t Pos() const { return Stream.GetYYpos(); }
};

std::int32_t ScanForward(TScan s, std::int32_t n, std::int32_t limit)
{
    std::int32_t j = n;
    s.Stream.SetYYpos(s.Pos() + n - 1);
    while (!s.AtEnd()) {
        const char c = s.Read();
        if (c == s.PatternAt(j)) {
            --j;
            if (s.Pos() == 0 && j == 0)
                return 0;
            s.Stream.yyretard();
        } else {
            s.Stream.SetYYpos(s.Pos() + std::max(n - j + 1, s.Skip(true, c)));
            j = n;
        }
        if (s.Pos() > limit || s.AtEnd() || j == 0)
            break;
    }
    return (!s.AtEnd() && j == 0) ? s.Pos() + 1 : limit + 1;
}

std::int32_t ScanBackward(TScan s, std::int32_t n, std::int32_t limit)
{
    std::int32_t j = n;
    if (s.Pos() < n)
        return limit + 1;
    s.Stream.SetYYpos(s.Pos() - n);
    do {
        const char c = s.Read();
        if (c == s.PatternAt(n - j + 1)) {
            --j;
            s.Stream.yyadvance();
        } else {
            const std::int32_t skip = std::max(n - j + 1, s.Skip(false, c));
            if (s.Pos() < skip)
                return limit + 1;
            s.Stream.SetYYpos(s.Pos() - skip);
            j = n;
        }
    } while (s.Pos() <= limit && !s.AtEnd() && j > 0);
    // Only a window compared to its end is a match.
    return j == 0 ? s.Pos() - n : limit + 1;
}

} // namespace

std::int32_t MemoSearchStream(TEdStream& stream, const TSkipTable& table, std::int32_t patternLen,
                              std::int32_t limit, bool caseSensitive, bool forward)
{
    const std::int32_t n = std::min<std::int32_t>(patternLen, static_cast<std::int32_t>(table.Pattern.size()));
    if (n <= 0)
        return limit + 1;
    const TScan scan{stream, table, caseSensitive};
    return forward ? ScanForward(scan, n, limit) : ScanBackward(scan, n, limit);
}

std::unique_ptr<TEdStream> GetTextStream(const TTextStore& store, std::int32_t index, std::int32_t caretEnd)
{
    if (index == -1)
        index = caretEnd;
    index = std::clamp(index, 0, store.GetNumChars());
    auto stream = std::make_unique<TEdStream>(&store);
    std::int32_t start = 0;
    const TLine* line = store.LineFromPos(index, &start);
    stream->UseBuffer(line, index - start, start);
    return stream;
}
