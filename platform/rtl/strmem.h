#pragma once
// Null-terminated texts on the heap, as the run-time library hands them out:
// what StrAlloc gives goes back through StrDispose.
#include <cstddef>

// A zeroed buffer of size characters.
char* StrAlloc(std::size_t size);
// A copy of the text (null gives null).
char* StrNew(const char* text);
// Frees what StrAlloc or StrNew gave; null does nothing.
void StrDispose(char* text);
