#include "language/parsearena.h"

#include <algorithm>
#include <cstring>

void* ParseArena::Allocate(std::size_t size)
{
    // Keep what is handed out aligned for any node or text.
    const std::size_t align = alignof(std::max_align_t);
    size = (size + align - 1) / align * align;
    if (!Chunks.empty() && Used + size <= ChunkSize) {
        void* p = Chunks.back().get() + Used;
        Used += size;
        return p;
    }
    Chunks.push_back(std::make_unique<unsigned char[]>(std::max(ChunkSize, size)));
    Used = size;
    return Chunks.back().get();
}

char* ParseArena::CopyText(const char* text, std::size_t length)
{
    char* copy = static_cast<char*>(Allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void ParseArena::ReleaseAll()
{
    while (!Chunks.empty())
        Chunks.pop_back();
    Used = 0;
}

void ParseArena::Rewind()
{
    if (Chunks.size() > 1)
        Chunks.resize(1);
    Used = 0;
}
