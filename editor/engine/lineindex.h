#pragma once
// The text store's line index: a balanced order tree (a treap) threaded
// through the records themselves, carrying per subtree the number of records,
// their characters and the longest record. Finding a record by number or by
// character position, a record's number and first character, and inserting,
// removing or resizing a record all cost O(log n).
#include <cstdint>

struct TLine;

struct TLineIndexLinks {
    TLine* Parent = nullptr;
    TLine* Left = nullptr;
    TLine* Right = nullptr;
    std::uint32_t Priority = 0;
    std::int32_t Count = 0; // 0: the record is in no index
    std::int32_t Chars = 0;
    std::int32_t MaxLen = 0;
};

class TLineIndex {
public:
    // Puts the record after prev in order (nil: first).
    void InsertAfter(TLine* prev, TLine* line);
    // An empty index takes first and every record after it (through Next)
    // at once, in O(n): the same tree as inserting them one after another.
    // Allocates nothing and cannot fail.
    void Build(TLine* first) noexcept;
    void Remove(TLine* line);
    // After the record's Len changed.
    void LengthChanged(TLine* line);
    void Reset() { Root = nullptr; }

    std::int32_t Count() const;
    std::int32_t Chars() const;
    std::int32_t MaxLen() const;
    TLine* AtIndex(std::int32_t index) const;
    // The record holding pos (pos at or past the end: the last record), its
    // first character and number; nil when empty.
    TLine* AtPos(std::int32_t pos, std::int32_t& start, std::int32_t& index) const;
    TLine* Last() const;

    static bool Indexed(const TLine* line);
    static std::int32_t IndexOf(const TLine* line);
    static std::int32_t StartOf(const TLine* line);

private:
    std::uint32_t NextPriority();
    void RotateUp(TLine* x);
    void Replace(TLine* old, TLine* with);

    TLine* Root = nullptr;
    std::uint32_t Seed = 0x9E3779B9u;
};
