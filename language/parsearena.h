#pragma once
// ParseArena: the bump allocator that holds what lives only for one parse
// (the scanner's token values). Chunks are never moved or freed one by one;
// ReleaseAll frees them all.
#include <cstddef>
#include <memory>
#include <vector>

class ParseArena {
public:
    static constexpr std::size_t ChunkSize = 1024;

    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    void* Allocate(std::size_t size);
    // A NUL-terminated copy of the bytes.
    char* CopyText(const char* text, std::size_t length);
    void ReleaseAll();
    // Hands the first chunk out again from its start and frees the others:
    // what was handed out before is no longer valid.
    void Rewind();
    std::size_t GetChunkCount() const { return Chunks.size(); }

private:
    std::vector<std::unique_ptr<unsigned char[]>> Chunks; // newest last
    std::size_t Used = 0;
};
