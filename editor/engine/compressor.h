#pragma once
// Packs and unpacks a byte sequence, file to file or stream to stream, with
// a fast block method (LZRW1 with runs) or the slower LZHUF method. Every
// packed sequence starts with a tag naming its method, so unpacking needs
// no setting. The parser tables are stored with the block method.
#include <cstdint>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/persistent.h"

class TStream;

KORVEX_EXCEPTION_CLASS(ECompressorException, Exception)
KORVEX_EXCEPTION_CLASS(ElzhException, Exception)
KORVEX_EXCEPTION_CLASS(ECompressorKHCompressor, Exception)

// Callback shapes through which the LZH coder moves bytes.
using TReadProc = void (*)(void* dta, std::uint16_t nBytes, std::uint16_t& bytesGot);
using TWriteProc = void (*)(const void* dta, std::uint16_t nBytes, std::uint16_t& bytesPut);

class TCompressor : public TObject {
public:
    std::string ClassName() const override { return "TCompressor"; }

    // The number of bytes written, header included.
    std::int32_t Compress();
    // The number of bytes written; the method comes from the tag.
    std::int32_t Decompress();
    // True when the block method packs the input well enough; an input below
    // three blocks sets Method to 0 and answers false.
    bool Advise();

    std::string InputFile;
    std::string OutputFile;
    std::uint8_t Method = 1; // 0 LZH, 1 block method, 2 ask Advise
    bool UseStreams = false;
    TStream* InputStream = nullptr;  // not owned
    TStream* OutputStream = nullptr; // not owned
    std::int32_t AdviseThreshold = 40;
};

// The block method's coding of one buffer of at most 32,768 bytes into out
// (which holds n + 32 bytes); returns the block data's length, at most n + 1.
int CompressKHBlock(const std::uint8_t* in, int n, std::uint8_t* out);
// Decodes one block's data into out (32,768 bytes); -1 when the data are
// corrupt (a copy before the start, past the block's end or past 32,768).
int DecompressKHBlock(const std::uint8_t* data, int length, std::uint8_t* out);
