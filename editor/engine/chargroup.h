#pragma once
// Character groups: sets of 8-bit characters, optionally negated, and the
// table of distinct groups addressed by a small id.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/engine/smbase.h"

class TSM_CharGroup : public TSM_Base {
public:
    TSM_CharGroup() = default;
    TSM_CharGroup(const TSM_CharGroup& other);
    TSM_CharGroup& operator=(const TSM_CharGroup& other);
    std::string ClassName() const override { return "TSM_CharGroup"; }

    void Clear();
    void AddRange(std::uint16_t first, std::uint16_t last);
    void AddChar(std::uint16_t c) { AddRange(c, c); }
    void AddCharSet(const TSet256& set);
    bool ContainsChar(std::uint8_t c) const { return Chars.Has(c) != (Negated != 0); }
    bool IsEmpty() const { return Chars.Empty() && WideRanges.empty(); }
    bool EqualTo(const TSM_CharGroup& other) const;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

    TSet256 Chars;
    std::uint8_t Negated = 0;
    std::uint16_t MinChar = 65535;
    std::uint16_t MaxChar = 0;
    // Ranges beyond the 8-bit set: read from streams, added by nothing else.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> WideRanges;
    std::int32_t WideCount = 0;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TSM_CharGroup>(); }
};

// Fills the group from the text form starting at the 1-based position pos;
// pos ends on the first character not read. A backward range raises
// Exception "Characters not in correct order for range specifier".
void TSM_CharGroup_SetFromString(const std::string& text, int& pos, TSM_CharGroup& group);

class TSM_CharGroupManager : public TSM_Base {
public:
    std::string ClassName() const override { return "TSM_CharGroupManager"; }
    void Clear() { Items.clear(); }
    int IdOfSet(const TSM_CharGroup& group);
    // ESyntaxMemo "Invalid Set ID (%d)" for an id outside the table.
    TSM_CharGroup& GetCharSet(int id) const
    {
        if (id < 0 || id >= GetCount())
            InvalidId(id);
        return *Items[static_cast<size_t>(id)];
    }
    int GetCount() const { return static_cast<int>(Items.size()); }
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;

protected:
    std::unique_ptr<TSM_Base> NewInstance() const override { return std::make_unique<TSM_CharGroupManager>(); }

private:
    [[noreturn]] static void InvalidId(int id);

    std::vector<std::unique_ptr<TSM_CharGroup>> Items;
};
