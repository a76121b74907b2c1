#pragma once
// The entry of a reader's fuzz target. Each target file defines its entry
// with KORVEX_FUZZ_TARGET(name); the libFuzzer build exports it as
// LLVMFuzzerTestOneInput, the corpus replay calls it by name. An exception of
// the system's own kind is a correct answer to bad input; anything else (a
// crash, a sanitizer report, a foreign exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/exception.h"

class TMemoryStream;

using TFuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

#ifdef KORVEX_LIBFUZZER
#define KORVEX_FUZZ_EXPORT(name)                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                                \
        return FuzzEntry_##name(data, size);                                         \
    }
#else
#define KORVEX_FUZZ_EXPORT(name)
#endif

const std::string& FuzzScratch();

#define KORVEX_FUZZ_TARGET(name)                                             \
    static int FuzzBody_##name(const std::uint8_t* data, std::size_t size);  \
    int FuzzEntry_##name(const std::uint8_t* data, std::size_t size)         \
    {                                                                        \
        FuzzScratch();                                                       \
        return FuzzBody_##name(data, size);                                  \
    }                                                                        \
    KORVEX_FUZZ_EXPORT(name)                                                 \
    static int FuzzBody_##name(const std::uint8_t* data, std::size_t size)

// Runs the reader; the system's exceptions end the input quietly.
template <class F>
int FuzzGuard(F&& reader)
{
    try {
        reader();
    } catch (const Exception&) {
    }
    return 0;
}

std::string FuzzBytes(const std::uint8_t* data, std::size_t size);
// A stream holding the bytes, positioned at the start.
void FuzzFillStream(TMemoryStream& stream, const std::uint8_t* data, std::size_t size);

// A scratch directory of this process (made on first use, removed at exit),
// with the settings, registry and drive directories pointed into it, the
// options object made and every dialog answered "OK" without a window.
const std::string& FuzzScratch();
// A widget application (offscreen unless told otherwise), made on first use
// and kept to the end of the process, for readers that fill editors.
void FuzzWidgets();
// Opens the class registry over the scratch classes folder and looks up
// every class its index files name, which reads their record files.
void FuzzReadRegistry();
// Writes the bytes as the named file in the scratch directory; its path.
std::string FuzzWriteFile(const std::string& name, const std::uint8_t* data, std::size_t size);
