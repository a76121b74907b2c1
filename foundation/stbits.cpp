#include "foundation/stbits.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "foundation/stconst.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"

namespace {

std::unique_ptr<TStBits> CreateBits(std::int32_t maxBits) { return std::make_unique<TStBits>(maxBits); }

const TStBitsClassInfo BitsClassInfo{"TStBits", nullptr, CreateBits};

// Operations on two sets take it before either set's lock.
std::recursive_mutex& BitsUnitLock()
{
    static std::recursive_mutex lock;
    return lock;
}

size_t ByteCountFor(std::int32_t maxBits) { return static_cast<size_t>((static_cast<std::int64_t>(maxBits) + 8) / 8); }

bool StopAtFirst(TStContainer*, std::int32_t, void*) { return false; }

bool ChainHas(TStBitsClass cls, const std::string& name)
{
    for (; cls; cls = cls->Parent)
        if (name == cls->Name)
            return true;
    return false;
}

} // namespace

TStBitsClass TStBits::StaticClass() { return &BitsClassInfo; }

TStBits::TStBits(std::int32_t maxBits) : TStContainer(TStNode::StaticClass(), 0)
{
    if (maxBits < 0)
        RaiseContainerError(stscBadSize);
    MaxBits = maxBits;
    Bits.assign(ByteCountFor(maxBits), 0);
}

TStBits::~TStBits() = default;

void TStBits::Clear()
{
    std::lock_guard guard(CSLock);
    std::fill(Bits.begin(), Bits.end(), 0);
    Count = 0;
}

void TStBits::SetBits()
{
    std::lock_guard guard(CSLock);
    std::fill(Bits.begin(), Bits.end(), 0xFF);
    Count = MaxBits + 1;
}

void TStBits::InvertBits()
{
    std::lock_guard guard(CSLock);
    for (auto& b : Bits)
        b = static_cast<std::uint8_t>(~b);
    Count = MaxBits - Count + 1;
}

bool TStBits::BitIsSet(std::int32_t n)
{
    std::lock_guard guard(CSLock);
    return Valid(n) && (Bits[static_cast<size_t>(n / 8)] & (1u << (n % 8))) != 0;
}

void TStBits::ControlBit(std::int32_t n, bool state)
{
    std::lock_guard guard(CSLock);
    if (!Valid(n) || BitIsSet(n) == state)
        return;
    Bits[static_cast<size_t>(n / 8)] ^= static_cast<std::uint8_t>(1u << (n % 8));
    Count += state ? 1 : -1;
}

void TStBits::SetBit(std::int32_t n) { ControlBit(n, true); }
void TStBits::ClearBit(std::int32_t n) { ControlBit(n, false); }

void TStBits::ToggleBit(std::int32_t n)
{
    std::lock_guard guard(CSLock);
    ControlBit(n, !BitIsSet(n));
}

void TStBits::Recount()
{
    if (MaxBits % 8 < 7)
        Bits.back() &= static_cast<std::uint8_t>((1u << (MaxBits % 8 + 1)) - 1);
    Count = 0;
    for (const auto b : Bits)
        Count += std::popcount(b);
}

template <typename Op>
void TStBits::Combine(TStBits* b, Op op)
{
    std::lock_guard unitGuard(BitsUnitLock());
    std::lock_guard guard(CSLock);
    if (!b || b->MaxBits != MaxBits)
        RaiseContainerError(stscIncompatibleClass);
    std::lock_guard otherGuard(b->CSLock);
    for (size_t i = 0; i < Bits.size(); ++i)
        Bits[i] = op(Bits[i], b->Bits[i]);
    Recount();
}

void TStBits::AndBits(TStBits* b) { Combine(b, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x & y); }); }
void TStBits::OrBits(TStBits* b) { Combine(b, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x | y); }); }
void TStBits::SubBits(TStBits* b) { Combine(b, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x & ~y); }); }

void TStBits::CopyBits(TStBits* b)
{
    std::lock_guard unitGuard(BitsUnitLock());
    std::lock_guard guard(CSLock);
    if (!b || b->MaxBits != MaxBits)
        RaiseContainerError(stscIncompatibleClass);
    std::lock_guard otherGuard(b->CSLock);
    Bits = b->Bits;
    Count = b->Count;
}

std::int32_t TStBits::IterateFrom(TBitIterateFunc action, bool onBits, bool up, void* otherData, std::int32_t start)
{
    std::lock_guard guard(CSLock);
    const std::uint8_t skip = onBits ? 0x00 : 0xFF;
    auto test = [&](std::int32_t n) {
        const bool set = (Bits[static_cast<size_t>(n / 8)] & (1u << (n % 8))) != 0;
        return set == onBits && !action(this, n, otherData);
    };
    if (up) {
        // Nothing lies above the highest bit.
        for (std::int32_t n = std::max(start, 0); n <= MaxBits; ++n) {
            if (n % 8 == 0 && Bits[static_cast<size_t>(n / 8)] == skip) {
                n += 7;
                continue;
            }
            if (test(n))
                return n;
        }
        return -1;
    }
    for (std::int32_t n = std::min(start, MaxBits); n >= 0; --n) {
        if (n % 8 == 7 && Bits[static_cast<size_t>(n / 8)] == skip) {
            n -= 7;
            continue;
        }
        if (test(n))
            return n;
    }
    return -1;
}

std::int32_t TStBits::Iterate(TBitIterateFunc action, bool onBits, bool up, void* otherData)
{
    return IterateFrom(action, onBits, up, otherData, up ? 0 : MaxBits);
}

std::int32_t TStBits::FirstSet() { return IterateFrom(StopAtFirst, true, true, nullptr, 0); }
std::int32_t TStBits::FirstClear() { return IterateFrom(StopAtFirst, false, true, nullptr, 0); }
std::int32_t TStBits::LastSet() { return IterateFrom(StopAtFirst, true, false, nullptr, MaxBits); }
std::int32_t TStBits::LastClear() { return IterateFrom(StopAtFirst, false, false, nullptr, MaxBits); }

std::int32_t TStBits::NextSet(std::int32_t n)
{
    return n >= MaxBits ? -1 : IterateFrom(StopAtFirst, true, true, nullptr, n + 1);
}

std::int32_t TStBits::NextClear(std::int32_t n)
{
    return n >= MaxBits ? -1 : IterateFrom(StopAtFirst, false, true, nullptr, n + 1);
}

std::int32_t TStBits::PrevSet(std::int32_t n) { return n <= 0 ? -1 : IterateFrom(StopAtFirst, true, false, nullptr, n - 1); }
std::int32_t TStBits::PrevClear(std::int32_t n) { return n <= 0 ? -1 : IterateFrom(StopAtFirst, false, false, nullptr, n - 1); }

void TStBits::btSetMax(std::int32_t value)
{
    std::lock_guard guard(CSLock);
    if (value < 0)
        RaiseContainerError(stscBadSize);
    const size_t bytes = ByteCountFor(value);
    if (bytes != Bits.size()) {
        std::vector<std::uint8_t> resized(bytes, 0); // may throw: the set stays as it was
        std::copy_n(Bits.begin(), std::min(bytes, Bits.size()), resized.begin());
        Bits.swap(resized);
    }
    MaxBits = value;
    Recount();
}

void TStBits::StoreToStream(TStream& stream)
{
    std::lock_guard guard(CSLock);
    TWriter writer(stream, 1024);
    writer.WriteString(ClassName());
    writer.WriteInteger(MaxBits);
    writer.WriteInteger(Count);
    stream.WriteBuffer(Bits.data(), static_cast<std::int64_t>(Bits.size()));
}

void TStBits::LoadFromStream(TStream& stream)
{
    std::lock_guard guard(CSLock);
    Clear();
    TReader reader(stream, 1024);
    const std::string className = reader.ReadString();
    if (!IsClassRegistered(className))
        RaiseContainerErrorFmt(stscContainerClassUnregistered, {className});
    if (!ChainHas(ClassType(), className))
        RaiseContainerError(stscContainerClassDiffers);
    const std::int32_t maxBits = reader.ReadInteger();
    reader.ReadInteger(); // the stored count; the bits themselves are counted
    // A size the stream cannot hold is damage: refuse it before allocating.
    if (maxBits >= 0 && static_cast<std::int64_t>(ByteCountFor(maxBits)) > stream.Remaining())
        throw EReadError("Stream read error");
    btSetMax(maxBits);
    try {
        stream.ReadBuffer(Bits.data(), static_cast<std::int64_t>(Bits.size()));
    } catch (...) {
        Clear();
        throw;
    }
    Recount();
}
