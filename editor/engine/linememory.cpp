#include "editor/engine/linememory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool KeepLineMemory = false; // the sanitizer must see every piece's life
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool KeepLineMemory = false;
#else
constexpr bool KeepLineMemory = true;
#endif
#else
constexpr bool KeepLineMemory = true;
#endif

constexpr std::size_t BlockBytes = std::size_t{2} << 20;
constexpr std::size_t Step = 16;
// Text pieces of up to this many steps come from the blocks; most lines
// of code fit, longer ones go to the heap.
constexpr std::size_t TextSteps = 16;

// Every text piece begins with its size in steps (0: from the heap), so that
// it goes back to the right list without its length.
using TTextHeader = std::uint16_t;

struct TFree {
    TFree* Next;
};

std::size_t Steps(std::size_t bytes) { return (bytes + Step - 1) / Step; }

class TLineMemory {
public:
    void* TakeRecord(std::size_t bytes)
    {
        const std::lock_guard lock(Guard);
        return Take(Records, Steps(bytes) * Step);
    }

    void GiveRecord(void* record) noexcept
    {
        const std::lock_guard lock(Guard);
        Records = ::new (record) TFree{Records};
    }

    void* TakeText(std::size_t steps)
    {
        const std::lock_guard lock(Guard);
        return Take(Texts[steps], steps * Step);
    }

    void GiveText(void* piece, std::size_t steps) noexcept
    {
        const std::lock_guard lock(Guard);
        Texts[steps] = ::new (piece) TFree{Texts[steps]};
    }

private:
    void* Take(TFree*& kept, std::size_t bytes)
    {
        if (kept) {
            TFree* piece = kept;
            kept = piece->Next;
            return piece;
        }
        if (Left < bytes)
            NewBlock();
        void* piece = Fresh;
        Fresh += bytes;
        Left -= bytes;
        return piece;
    }

    void NewBlock()
    {
        void* block = std::aligned_alloc(BlockBytes, BlockBytes);
        if (!block)
            throw std::bad_alloc();
        // Advice only: without huge pages or the populate call the block
        // simply faults in page by page.
        ::madvise(block, BlockBytes, MADV_HUGEPAGE);
        ::madvise(block, BlockBytes, MADV_POPULATE_WRITE);
        Blocks.emplace_back(static_cast<unsigned char*>(block));
        Fresh = Blocks.back().get();
        Left = BlockBytes;
    }

    struct TBlockFree {
        void operator()(unsigned char* block) const { std::free(block); }
    };
    std::mutex Guard;
    std::vector<std::unique_ptr<unsigned char, TBlockFree>> Blocks;
    TFree* Records = nullptr;
    TFree* Texts[TextSteps + 1] = {};
    unsigned char* Fresh = nullptr;
    std::size_t Left = 0;
};

TLineMemory& LineMemory()
{
    // Never destroyed: stores that outlive static destruction still give
    // their records back.
    static TLineMemory* const memory = new TLineMemory;
    return *memory;
}

} // namespace

void* TakeLineRecord(std::size_t bytes)
{
    if (!KeepLineMemory)
        return ::operator new(bytes);
    return LineMemory().TakeRecord(bytes);
}

void GiveLineRecord(void* record, std::size_t) noexcept
{
    if (!KeepLineMemory) {
        ::operator delete(record);
        return;
    }
    LineMemory().GiveRecord(record);
}

TLineText NewLineText(std::size_t bytes)
{
    const std::size_t steps = Steps(bytes + sizeof(TTextHeader));
    const bool kept = KeepLineMemory && steps <= TextSteps;
    void* piece = kept ? LineMemory().TakeText(steps) : std::malloc(bytes + sizeof(TTextHeader));
    if (!piece)
        throw std::bad_alloc();
    const TTextHeader header = kept ? static_cast<TTextHeader>(steps) : 0;
    std::memcpy(piece, &header, sizeof header);
    return TLineText(static_cast<char*>(piece) + sizeof header);
}

void TLineTextFree::operator()(char* text) const noexcept
{
    void* piece = text - sizeof(TTextHeader);
    TTextHeader steps = 0;
    std::memcpy(&steps, piece, sizeof steps);
    if (steps == 0) {
        std::free(piece);
        return;
    }
    LineMemory().GiveText(piece, steps);
}
