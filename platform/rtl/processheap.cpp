#include "platform/rtl/processheap.h"

#include <malloc.h>

namespace {

// What stays above the heap's top before it is given back, and how much
// more a growing heap asks for at once.
constexpr int TrimThreshold = 64 << 20;
constexpr int TopPad = 16 << 20;
// Set as fixed by the two above; blocks this large are files read whole.
constexpr int MapThreshold = 32 << 20;

} // namespace

void KeepFreedHeapForReuse()
{
    ::mallopt(M_TRIM_THRESHOLD, TrimThreshold);
    ::mallopt(M_TOP_PAD, TopPad);
    ::mallopt(M_MMAP_THRESHOLD, MapThreshold);
}
