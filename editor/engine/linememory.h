#pragma once
// Memory of the text store's line records and their characters. A document
// of a few hundred thousand lines would otherwise cost as many heap calls and
// a first-touch page fault every few dozen records, more than lexing it; so
// both come from 2 MB blocks faulted in at once, and a freed piece waits for
// the next one of its size. The blocks stay for the life of the process.
#include <cstddef>
#include <memory>

// A line record's bytes; every record is sizeof(TLine).
void* TakeLineRecord(std::size_t bytes);
void GiveLineRecord(void* record, std::size_t bytes) noexcept;

struct TLineTextFree {
    void operator()(char* text) const noexcept;
};
// Characters of one record; freed to the line memory.
using TLineText = std::unique_ptr<char[], TLineTextFree>;
// Room for bytes characters, not cleared.
TLineText NewLineText(std::size_t bytes);
