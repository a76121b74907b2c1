#pragma once
// What the container tests share: data pointers made of numbers, and the
// code of the error a container call throws.
#include <cstdint>
#include <functional>

#include "foundation/stbase.h"

inline void* Ptr(std::intptr_t n) { return reinterpret_cast<void*>(n); }

// -1 when the call throws nothing.
inline int ErrorCodeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EStContainerError& e) {
        return e.ErrorCode;
    }
    return -1;
}
