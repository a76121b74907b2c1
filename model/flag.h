#pragma once
// TFlag: the 32-bit word of yes/no properties every model object carries,
// stored as its 4 little-endian bytes. Bit numbers count modulo 32.
#include <cstdint>

class TStream;

// Symbol bits.
constexpr int sfArray = 0;
constexpr int sfBuiltIn = 1;
constexpr int sfReadOnly = 2;

// Procedure bits.
constexpr int pfAbstract = 0;
constexpr int pfFinal = 1;
constexpr int pfConstructor = 2;
constexpr int pfHasResult = 3;
constexpr int pfInherited = 5;
constexpr int pfCaseBranch = 6;
constexpr int pfStatic = 7;
constexpr int pfAlwaysMethod = 8;
constexpr int pfTrailingE = 9;
constexpr int pfModified = 20;
constexpr int pfPageOpen = 21;

// Bits of a registered class's method.
constexpr int mfConstructor = 2;
constexpr int mfResultFlag = 4; // handed to the chart as the method call's AuxID
constexpr int mfNoGlobal = 9;

// Unit bits.
constexpr int ufAbstract = 0;
constexpr int ufMainUnit = 1;
constexpr int ufInProject = 2;
constexpr int ufAppletClass = 3;
constexpr int ufNewProjectUnit = 4;
constexpr int ufFormUnit = 5;
constexpr int ufJavaSource = 6;
constexpr int ufModified = 20;
constexpr int ufShownOnPage = 21;
constexpr int ufJavaOnCodePage = 22;

class TFlag {
public:
    TFlag() = default;
    explicit TFlag(std::uint32_t word) : Word(word) {}

    bool Test(int bit) const { return (Word & Mask(bit)) != 0; }
    void Set(int bit) { Word |= Mask(bit); }
    void Reset(int bit) { Word &= ~Mask(bit); }
    void Toggle(int bit) { Word ^= Mask(bit); }
    void Assign(int bit, bool value) { value ? Set(bit) : Reset(bit); }
    void Clear() { Word = 0; }

    std::uint32_t GetWord() const { return Word; }
    void SetWord(std::uint32_t word) { Word = word; }

    void SaveToStream(TStream* stream) const;
    void LoadFromStream(TStream* stream);

private:
    static std::uint32_t Mask(int bit) { return 1u << (static_cast<unsigned>(bit) & 31u); }
    std::uint32_t Word = 0;
};
