#include "editor/engine/compressor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "platform/rtl/stream.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes Code(const TBytes& input, int method, bool compress)
{
    TMemoryStream in;
    if (!input.empty())
        in.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    in.SetPosition(0);
    TMemoryStream out;
    TCompressor c;
    c.UseStreams = true;
    c.Method = static_cast<std::uint8_t>(method);
    c.InputStream = &in;
    c.OutputStream = &out;
    const std::int32_t written = compress ? c.Compress() : c.Decompress();
    EXPECT_EQ(written, out.GetSize());
    return out.Bytes();
}

TBytes Pack(const TBytes& input, int method = 1) { return Code(input, method, true); }
TBytes Unpack(const TBytes& packed) { return Code(packed, 1, false); }

TBytes Text(const std::string& s) { return TBytes(s.begin(), s.end()); }

TBytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    TBytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// Text-like data: words from a small vocabulary, so both methods find matches.
TBytes WordyBytes(size_t n, unsigned seed)
{
    static const char* const words[] = {"public ", "static ", "void ", "main", "(String[] args) ", "{\r", "}\r",
                                        "int ", "x = ", "10;", "    ", "return ", "// note\r"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n)
        s += words[rng() % std::size(words)];
    s.resize(n);
    return Text(s);
}

std::uint16_t Word(const TBytes& b, size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

} // namespace

TEST(Compressor, RoundTripsBothMethodsAcrossBlockBoundaries)
{
    for (const int method : {0, 1})
        for (const size_t n : {0u, 1u, 2u, 3u, 17u, 32767u, 32768u, 32769u, 65536u, 100000u}) {
            SCOPED_TRACE("method " + std::to_string(method) + ", " + std::to_string(n) + " bytes");
            for (const TBytes& input : {RandomBytes(n, static_cast<unsigned>(n)), WordyBytes(n, 7)})
                EXPECT_EQ(Unpack(Pack(input, method)), input);
        }
}

TEST(Compressor, LzhRebuildsItsTreeOnLongInputs)
{
    // Far more than 0x8000 coded symbols: the frequencies are halved and
    // the tree rebuilt, in coder and decoder alike.
    const TBytes input = WordyBytes(400000, 3);
    const TBytes packed = Pack(input, 0);
    EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "!HZL");
    EXPECT_LT(packed.size(), input.size() / 3);
    EXPECT_EQ(Unpack(packed), input);
}

TEST(Compressor, EmptyInputIsTagLengthAndOneStoredBlock)
{
    const TBytes expected = {'W', 'R', 'Z', 'L', 0, 0, 0, 0, 1, 0, 0x80};
    EXPECT_EQ(Pack({}), expected);
    EXPECT_TRUE(Unpack(expected).empty());
}

TEST(Compressor, BlockMethodByteFixtures)
{
    // A run of 20 equal bytes is one run item (0, 0, 4, byte) under a
    // control word whose first bit is set.
    EXPECT_EQ(Pack(TBytes(20, 'a')),
              (TBytes{'W', 'R', 'Z', 'L', 20, 0, 0, 0, 7, 0, 0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'a'}));
    // Three literals, then a copy of 6 bytes from 3 back: D = 3, length - 3 = 3.
    EXPECT_EQ(Pack(Text("abcabcabc")),
              (TBytes{'W', 'R', 'Z', 'L', 9, 0, 0, 0, 8, 0, 0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33}));
    // What does not shrink is stored.
    EXPECT_EQ(Pack(Text("xyz")), (TBytes{'W', 'R', 'Z', 'L', 3, 0, 0, 0, 4, 0, 0x80, 'x', 'y', 'z'}));
}

TEST(Compressor, FullBlocksEndWithAnEmptyBlock)
{
    const TBytes random = RandomBytes(32768, 1);
    const TBytes packed = Pack(random);
    ASSERT_EQ(packed.size(), 8u + 2 + 32769 + 2 + 1);
    EXPECT_EQ(Word(packed, 8), 32769);
    EXPECT_EQ(packed[10], 0x80);
    EXPECT_EQ(Word(packed, 8 + 2 + 32769), 1);
    EXPECT_EQ(packed.back(), 0x80);
}

TEST(Compressor, TagDecidesTheMethodWhateverMethodSays)
{
    const TBytes input = WordyBytes(5000, 9);
    const TBytes packed = Pack(input, 0);
    for (const int method : {0, 1, 2})
        EXPECT_EQ(Code(packed, method, false), input);
}

TEST(Compressor, AdviseBelowThreeBlocksChoosesLzh)
{
    const TBytes input = WordyBytes(98303, 2);
    TMemoryStream in;
    in.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    in.SetPosition(1234);
    TCompressor c;
    c.UseStreams = true;
    c.InputStream = &in;
    c.Method = 2;
    EXPECT_FALSE(c.Advise());
    EXPECT_EQ(c.Method, 0);
    EXPECT_EQ(in.GetPosition(), 1234);
}

TEST(Compressor, AdviseWeighsTheBlockMethod)
{
    TMemoryStream wordy;
    const TBytes text = TBytes(200000, 'q');
    wordy.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    TMemoryStream noise;
    const TBytes random = RandomBytes(200000, 5);
    noise.WriteBuffer(random.data(), static_cast<std::int64_t>(random.size()));
    TCompressor c;
    c.UseStreams = true;
    c.InputStream = &wordy;
    EXPECT_TRUE(c.Advise());
    c.InputStream = &noise;
    EXPECT_FALSE(c.Advise());
}

TEST(Compressor, BadInputRaisesAndNeverReadsPastIt)
{
    const TBytes good = Pack(WordyBytes(70000, 4));
    struct TCase {
        const char* Name;
        TBytes Data;
        const char* Message;
    };
    TBytes corruptCopy = Pack(Text("abcabcabc"));
    corruptCopy[16] = 0x01; // D = 0x10 reaches before the block's start
    TBytes longer = Pack(Text("abcabcabc"));
    longer[4] = 10; // the header promises one byte more
    TBytes badFlag = Pack(Text("xyz"));
    badFlag[10] = 0x13;
    TBytes negative = Pack(Text("xyz"));
    negative[7] = 0x80;
    const TCase cases[] = {
        {"no tag", Text("WRZ"), "Compressor : Error reading from input stream !"},
        {"foreign tag", Text("ABCD\0\0\0\0"), "Compressor decompression : input stream contains no valid header !"},
        {"truncated block", TBytes(good.begin(), good.begin() + 100), "Compressor : Error reading from input stream !"},
        {"missing last block", TBytes(good.begin(), good.end() - 3), "Compressor : Error reading from input stream !"},
        {"copy before start", corruptCopy, "Compressor (decompression Compressor/KH) : input stream contains corrupt data !"},
        {"bad block flag", badFlag, "Compressor (decompression Compressor/KH) : input stream contains corrupt data !"},
        {"length mismatch", longer, "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !"},
        {"negative length", negative, "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Unpack(c.Data);
            ADD_FAILURE() << "no exception";
        } catch (const ECompressorException& e) {
            EXPECT_EQ(e.GetMessage(), c.Message);
        }
    }
}

TEST(Compressor, LzhGarbageEndsWithAnError)
{
    // A header that promises far more than the bits can give: the decoder
    // stops once it runs dry instead of inventing megabytes of output.
    TBytes data = {'!', 'H', 'Z', 'L', 0, 0, 0, 0x40};
    const TBytes noise = RandomBytes(64, 11);
    data.insert(data.end(), noise.begin(), noise.end());
    EXPECT_THROW(Unpack(data), ECompressorException);
}

TEST(Compressor, CorruptBlockDataNeverCrashes)
{
    const TBytes good = Pack(WordyBytes(40000, 6));
    std::mt19937 rng(42);
    for (int round = 0; round < 2000; ++round) {
        TBytes data = good;
        for (int k = 0; k < 3; ++k)
            data[8 + rng() % (data.size() - 8)] = static_cast<std::uint8_t>(rng());
        try {
            Unpack(data);
        } catch (const ECompressorException&) {
        }
    }
}

TEST(Compressor, FileModeRoundTripsAndRemovesAFailedOutput)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("korvex_compressor_" + std::to_string(::getpid()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const TBytes input = WordyBytes(50000, 8);
    {
        std::ofstream f(dir / "in.bin", std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
    TCompressor c;
    c.Method = 0;
    c.InputFile = (dir / "in.bin").string();
    c.OutputFile = (dir / "packed.bin").string();
    c.Compress();
    c.InputFile = c.OutputFile;
    c.OutputFile = (dir / "out.bin").string();
    c.Decompress();
    std::ifstream back(dir / "out.bin", std::ios::binary);
    EXPECT_EQ(TBytes(std::istreambuf_iterator<char>(back), {}), input);

    // Not a packed file: the error names it and no output is left behind.
    c.InputFile = (dir / "in.bin").string();
    c.OutputFile = (dir / "bad.bin").string();
    try {
        c.Decompress();
        ADD_FAILURE() << "no exception";
    } catch (const ECompressorException& e) {
        EXPECT_EQ(e.GetMessage(), c.InputFile + " : Compressor decompression : this file has no valid header !");
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.bin"));

    c.InputFile = (dir / "missing.bin").string();
    EXPECT_THROW(c.Compress(), ECompressorException);
    std::filesystem::remove_all(dir);
}
