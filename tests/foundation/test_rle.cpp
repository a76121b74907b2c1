#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/stbase.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The coded form, or empty when the coder refuses.
Bytes Compress(const Bytes& in)
{
    Bytes out(in.size() + 16, 0xEE);
    const std::int32_t n = HugeCompressRLE(in.data(), static_cast<std::int32_t>(in.size()), out.data());
    if (n < 0)
        return {};
    // The coder may use only the input's length of output.
    for (std::size_t i = in.size(); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xEE) << "wrote beyond the output at " << i;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes Expand(const Bytes& in, std::int32_t outLen)
{
    Bytes out(static_cast<std::size_t>(outLen) + 16, 0xEE);
    const std::int32_t n = HugeDecompressRLE(in.data(), static_cast<std::int32_t>(in.size()), out.data(), outLen);
    if (n < 0)
        return {};
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes Repeat(std::uint8_t b, std::size_t n) { return Bytes(n, b); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Distinct(std::size_t n, std::uint8_t start = 0)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(start + i);
    return out;
}

} // namespace

TEST(RunLength, LongRunSplitsAt127)
{
    EXPECT_EQ(Compress(Repeat(0x41, 200)), (Bytes{255, 0x41, 201, 0x41}));
    EXPECT_EQ(Compress(Repeat(7, 127)), (Bytes{255, 7}));
    EXPECT_EQ(Compress(Repeat(7, 128)), (Bytes{255, 7, 1, 7}));
}

TEST(RunLength, RefusesWhatDoesNotShrinkByTwo)
{
    EXPECT_TRUE(Compress(Distinct(10)).empty());
    EXPECT_TRUE(Compress(Repeat(1, 2)).empty());
    EXPECT_TRUE(Compress(Repeat(1, 1)).empty());
    EXPECT_TRUE(Compress({}).empty());
    EXPECT_TRUE(Compress(Bytes{1, 1, 1, 2}).empty()); // 4 coded bytes for 4
    EXPECT_EQ(Compress(Repeat(1, 4)), (Bytes{0x84, 1}));
}

TEST(RunLength, MixedPacketsLayout)
{
    // A run, then a literal block, then a run.
    const Bytes in = Concat({Repeat(9, 10), Bytes{1, 2, 3}, Repeat(4, 10)});
    EXPECT_EQ(Compress(in), (Bytes{0x8A, 9, 3, 1, 2, 3, 0x8A, 4}));
    // A literal block before a run.
    EXPECT_EQ(Compress(Concat({Bytes{1, 2}, Repeat(5, 20)})), (Bytes{2, 1, 2, 0x94, 5}));
}

TEST(RunLength, LiteralBlocksSplitAt127)
{
    const Bytes in = Concat({Distinct(130), Repeat(0, 100)});
    const Bytes coded = Compress(in);
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(coded[0], 127);
    EXPECT_EQ(coded[128], 3);
    EXPECT_EQ(Expand(coded, static_cast<std::int32_t>(in.size())), in);
}

TEST(RunLength, RoundTrips)
{
    std::mt19937 random(42);
    for (int round = 0; round < 200; ++round) {
        Bytes in;
        const int pieces = 1 + static_cast<int>(random() % 12);
        for (int p = 0; p < pieces; ++p) {
            const std::size_t len = 1 + random() % 300;
            if (random() % 2)
                in.insert(in.end(), len, static_cast<std::uint8_t>(random()));
            else
                for (std::size_t i = 0; i < len; ++i)
                    in.push_back(static_cast<std::uint8_t>(random() % 4));
        }
        const Bytes coded = Compress(in);
        if (coded.empty())
            continue;
        EXPECT_LE(coded.size() + 2, in.size());
        EXPECT_EQ(Expand(coded, static_cast<std::int32_t>(in.size())), in) << "round " << round;
    }
}

TEST(RunLength, ExpansionRefusesTooSmallOutput)
{
    const Bytes coded{255, 0x41, 201, 0x41};
    EXPECT_EQ(Expand(coded, 200).size(), 200u);
    EXPECT_TRUE(Expand(coded, 199).empty());
    EXPECT_TRUE(Expand({3, 1, 2, 3}, 2).empty());
}

TEST(RunLength, ExpansionRefusesTruncatedPackets)
{
    std::uint8_t out[64];
    const std::uint8_t runWithoutByte[] = {0x85};
    EXPECT_EQ(HugeDecompressRLE(runWithoutByte, 1, out, 64), -1);
    const std::uint8_t shortLiteral[] = {5, 1, 2};
    EXPECT_EQ(HugeDecompressRLE(shortLiteral, 3, out, 64), -1);
    EXPECT_EQ(HugeDecompressRLE(shortLiteral, 0, out, 64), -1);
    const std::uint8_t empty[] = {0, 0x80};
    EXPECT_EQ(HugeDecompressRLE(empty, 2, out, 64), -1); // the run's byte is missing
    const std::uint8_t nothing[] = {0};
    EXPECT_EQ(HugeDecompressRLE(nothing, 1, out, 64), 0);
}
