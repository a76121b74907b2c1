#pragma once
// TStBits: a fixed-size set of bits 0..MaxBits with a running count of the
// set bits, whole-set operations, searches and iteration, and the container
// stream format. Bit numbers outside 0..MaxBits change nothing and read as
// clear.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/stbase.h"

class TStBits;

using TBitIterateFunc = bool (*)(TStContainer* container, std::int32_t n, void* otherData);

// A bit-set class: its stored name, its base and its virtual constructor.
struct TStBitsClassInfo {
    const char* Name;
    const TStBitsClassInfo* Parent;
    std::unique_ptr<TStBits> (*Create)(std::int32_t maxBits);
};
using TStBitsClass = const TStBitsClassInfo*;

class TStBits : public TStContainer {
public:
    // A negative highest index raises 53.
    explicit TStBits(std::int32_t maxBits);
    ~TStBits() override;

    static TStBitsClass StaticClass();
    virtual TStBitsClass ClassType() const { return StaticClass(); }
    std::string ClassName() const override { return ClassType()->Name; }

    void Clear() override;
    // A failed load leaves the set empty (and of the stored size when that
    // was read).
    void LoadFromStream(TStream& stream) override;
    void StoreToStream(TStream& stream) override;

    void SetBits();
    void InvertBits();
    bool BitIsSet(std::int32_t n);
    void SetBit(std::int32_t n);
    void ClearBit(std::int32_t n);
    void ToggleBit(std::int32_t n);
    void ControlBit(std::int32_t n, bool state);
    // b must have the same MaxBits (else 52).
    void AndBits(TStBits* b);
    void OrBits(TStBits* b);
    void SubBits(TStBits* b);
    void CopyBits(TStBits* b);

    std::int32_t FirstSet();
    std::int32_t FirstClear();
    std::int32_t LastSet();
    std::int32_t LastClear();
    std::int32_t NextSet(std::int32_t n);
    std::int32_t NextClear(std::int32_t n);
    std::int32_t PrevSet(std::int32_t n);
    std::int32_t PrevClear(std::int32_t n);
    // The first bit for which action returns false, or -1.
    std::int32_t Iterate(TBitIterateFunc action, bool onBits, bool up, void* otherData);
    std::int32_t IterateFrom(TBitIterateFunc action, bool onBits, bool up, void* otherData, std::int32_t start);

    // Changes the size: the bits that still fit are kept. Negative raises 53.
    void btSetMax(std::int32_t value);
    std::int32_t GetMaxBits() const { return MaxBits; }
    std::int32_t GetByteCount() const { return static_cast<std::int32_t>(Bits.size()); }

private:
    bool Valid(std::int32_t n) const { return n >= 0 && n <= MaxBits; }
    void Recount();
    template <typename Op>
    void Combine(TStBits* b, Op op);

    std::int32_t MaxBits = 0;
    std::vector<std::uint8_t> Bits;
};
