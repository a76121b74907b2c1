#pragma once
// Message tables in the "STR0" layout: a header, an index sorted by id, then
// the texts as UTF-16LE code units without terminators.
#include <cstdint>
#include <span>
#include <vector>

struct TStringTableEntry {
    std::int32_t Id;
    const char* Text; // the program's 8-bit text
};

// Ids must be unique; the index comes out sorted whatever the entries' order.
std::vector<std::uint8_t> BuildStringTable(std::span<const TStringTableEntry> entries);

// Registers "SYSTOOLS_STRINGS_ENGLISH" and "STSRMGR_STRINGS" as RCDATA of
// the program module (RegisterKorvexResources calls it).
void RegisterStringTables();
