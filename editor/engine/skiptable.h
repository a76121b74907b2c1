#pragma once
// The skip-table search over an editor character stream, the core of the
// editor's plain find: the tables are prepared once per pattern and the
// scan shifts the window by the last (forward) or first (backward)
// occurrence of the character that failed to agree.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TEdStream;
class TTextStore;

struct TSkipTable {
    std::string UpperPattern;
    std::string Pattern;
    std::array<std::uint8_t, 256> ForwardSkip{};
    std::array<std::uint8_t, 256> BackwardSkip{};
    std::array<std::uint8_t, 256> ForwardSkipUpper{};
    std::array<std::uint8_t, 256> BackwardSkipUpper{};
};

void MemoSearchPrepare(TSkipTable& table, const std::string& pattern);
// The stream stands at the search start: forward, the first index that may
// begin a match; backward, the index the match must end at or before.
// Returns where the match starts, or limit + 1 when there is none.
std::int32_t MemoSearchStream(TEdStream& stream, const TSkipTable& table, std::int32_t patternLen,
                              std::int32_t limit, bool caseSensitive, bool forward);

// A new stream over the document at index: -1 is the caret end given,
// other negative indexes 0, indexes at or past the end the end.
std::unique_ptr<TEdStream> GetTextStream(const TTextStore& store, std::int32_t index, std::int32_t caretEnd);
