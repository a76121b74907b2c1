#include "platform/rtl/strmem.h"

#include <cstdlib>
#include <cstring>

char* StrAlloc(std::size_t size) { return static_cast<char*>(std::calloc(size == 0 ? 1 : size, 1)); }

char* StrNew(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    char* copy = StrAlloc(length + 1);
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void StrDispose(char* text) { std::free(text); }
