#pragma once
// The regular-expression engine of find and replace: a pattern compiled in
// two passes (measure, then emit) into a small byte program, matched by
// backtracking over an editor character stream. A match leaves the slots,
// the recorded positions that cut it into numbered sections.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/persistent.h"

class TEdStream;

// String numbers of the engine's errors.
enum : int {
    RE_NO_ERRORS = 4246,
    RE_INVALID_PARAMETER = 4248,
    // Our own: a match that would take too long or nest too deep.
    RE_TOO_COMPLEX = 4249,
    RE_TOO_MANY_SUBEXPRESSIONS = 4251,
    RE_UNMATCHED_PARENTHESIS = 4252,
    RE_INVALID_REPEAT = 4253,
    RE_NESTED_REPEAT = 4254,
    RE_INVALID_RANGE = 4255,
    RE_UNMATCHED_BRACKET = 4256,
    RE_HEX_DIGIT_EXPECTED = 4258,
    RE_QUOTE_EXPECTED = 4260,
    RE_INDEX_RANGE = 4261,
};
std::string REErrorText(int id);

class TREParser : public TObject {
public:
    TREParser();
    std::string ClassName() const override { return "TREParser"; }

    bool SetExpression(const std::string& pattern);
    // Errors raised while matching (slot overflow, a search beyond the
    // engine's limits) propagate to the caller.
    bool Search(TEdStream* stream, bool forward);
    std::int32_t GetMatchPos(int index);

    std::int32_t GetNextSlot() const { return NextSlot; }
    std::int32_t GetErrorCode() const { return ErrorCode; }
    std::int32_t GetErrorPos() const { return ErrorPos; }
    const std::string& GetPatternText() const { return PatternText; }
    std::int32_t GetSearchStart() const { return SearchStart; }

    // Work limits of one Search: node steps and nested choice points. A
    // pattern that backtracks without end on a long line raises
    // RE_TOO_COMPLEX instead of hanging or exhausting the stack.
    static constexpr std::int64_t MaxSteps = 100'000'000;
    static constexpr int MaxDepth = 10'000;

private:
    struct TParsed {
        int Node = 0;
        bool HasWidth = false;
        bool Simple = false;
    };
    [[noreturn]] void Error(int id);
    void Compile();
    void ParsePass();

    // Parsing and emitting.
    char Peek(int ahead = 0) const;
    TParsed ParseExpression(bool group);
    TParsed ParseAlternative();
    TParsed ParsePiece();
    TParsed ParseAtom();
    // True for {n}, which has no comma.
    bool ParseBounds(int& low, int& high);
    void ParseClass(std::array<std::uint8_t, 256>& map);
    std::uint8_t ParseEscape();
    void RewriteEitherOrder(int altStart, int rightEnd);
    int EmitNode(std::uint8_t op);
    void EmitByte(std::uint8_t b);
    void InsertNode(std::uint8_t op, int at, const std::uint8_t* operand = nullptr, int operandLen = 0);
    int ProgramEnd() const;
    bool Unrollable(int atomBytes, int low, int high) const;
    void Unroll(int x, int atomStart, int low, int high);
    int EmitCounterNode(std::uint8_t op, int counter, int count);
    void Tail(int chain, int target);
    void OperandTail(int node, int target);
    int NextNode(int node) const;
    int NewCounter();

    // Matching.
    bool TryMatch(std::int32_t pos);
    bool MatchFrom(int node, int depth);
    bool MatchRepeat(int node, int depth);
    bool MatchesOne(int atom, char c) const;
    void Record(std::int32_t pos);
    // Counter changes are logged so that a failed alternative can take back
    // what it changed: a bounded repeat then counts only the iterations of
    // the path being tried.
    void SetCounter(std::uint8_t id, std::int32_t value);
    void UndoCounters(std::size_t mark);
    void Step(std::int64_t n = 1);
    bool AtEnd() const;
    char Cur() const;

    std::int32_t ParsePos = 0;
    std::int32_t PatternLen = 0;
    std::string Pattern;
    std::string PatternText;
    bool Sizing = false;
    std::vector<std::uint8_t> Program;
    std::array<std::int32_t, 256> Positions{};
    std::array<std::int32_t, 256> Counters{};
    std::vector<std::pair<std::uint8_t, std::int32_t>> CounterLog; // id, value before
    std::int32_t NextCounter = 0;
    std::int32_t GroupMark = -1;
    std::int32_t SearchStart = 0;
    std::int32_t NextGroup = 1;
    std::int32_t ProgramSize = 0;
    std::int32_t EmitPos = 0;
    std::int32_t NextSlot = 0;
    std::int32_t ErrorCode = 0;
    std::int32_t ErrorPos = 0;
    TEdStream* Stream = nullptr;
    bool Rewritten = false;
    std::int64_t Steps = 0;
};
