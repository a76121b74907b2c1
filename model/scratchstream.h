#pragma once
// A memory stream for data that is read through before the next data of
// its kind comes: each kind keeps one block per thread. Loading reads unit
// files and procedure records one after another; a fresh block for each,
// of a size the allocator keeps no small bins for, makes the allocator
// sweep every small block freed since the last one, which costs more than
// the reading. A stream taken while the kept block is in use gets a block
// of its own.
#include <cstdint>
#include <memory>

#include "platform/rtl/stream.h"

class TScratchStream {
public:
    // slot: the kind's thread_local block; a block that grew past maxKept
    // bytes is not kept.
    TScratchStream(std::unique_ptr<TMemoryStream>& slot, std::int64_t maxKept)
        : Slot(slot), Block(std::move(slot)), MaxKept(maxKept)
    {
        if (Block)
            Block->Clear();
        else
            Block = std::make_unique<TMemoryStream>();
    }
    ~TScratchStream()
    {
        if (!Slot && Block->GetSize() <= MaxKept)
            Slot = std::move(Block);
    }
    TScratchStream(const TScratchStream&) = delete;
    TScratchStream& operator=(const TScratchStream&) = delete;
    TMemoryStream& Get() { return *Block; }

private:
    std::unique_ptr<TMemoryStream>& Slot;
    std::unique_ptr<TMemoryStream> Block;
    std::int64_t MaxKept;
};
