#include "editor/engine/compressor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/stream.h"

namespace {

constexpr int BlockSize = 32768;
constexpr char TagKH[4] = {'W', 'R', 'Z', 'L'};
constexpr char TagLZH[4] = {'!', 'H', 'Z', 'L'};

[[noreturn]] void Fail(const std::string& message) { throw ECompressorException(message); }

// The opened input and output of one operation, streams or files. A file
// output that an error leaves half written is removed.
class TEnds {
public:
    TEnds(TCompressor& c, bool withOutput) : C(c)
    {
        if (C.UseStreams) {
            In = C.InputStream;
            Out = withOutput ? C.OutputStream : nullptr;
            return;
        }
        try {
            InFile = std::make_unique<TFileStream>(C.InputFile, fmOpenRead);
        } catch (const Exception&) {
            Fail("Compressor (de)compression : Failed to open input file : " + C.InputFile);
        }
        In = InFile.get();
        if (!withOutput)
            return;
        try {
            OutFile = std::make_unique<TFileStream>(C.OutputFile, fmCreate);
        } catch (const Exception&) {
            Fail("Compressor (de)compression : Failed to open output file : " + C.OutputFile);
        }
        Out = OutFile.get();
    }

    void CheckSeekable()
    {
        if (!C.UseStreams)
            return;
        if (!Seekable(In))
            Fail("Compressor (de)compression : Failed to initialize input stream !");
        if (!Seekable(Out))
            Fail("Compressor (de)compression : Failed to initialize output stream !");
    }

    // Called when the operation fails: a file output goes.
    void Discard()
    {
        if (!OutFile)
            return;
        OutFile.reset();
        std::remove(C.OutputFile.c_str());
    }

    void Put(const void* data, std::int64_t n)
    {
        std::int64_t put = 0;
        try {
            put = Out->Write(data, n);
        } catch (const Exception&) {
            put = -1;
        }
        if (put != n)
            Fail(C.UseStreams ? "Compressor : Error writing to output stream !"
                              : "Compressor : Error writing to output file : " + C.OutputFile);
        Written += n;
    }

    void ReadExact(void* data, std::int64_t n)
    {
        if (ReadSome(data, n, "") != n)
            Fail(C.UseStreams ? "Compressor : Error reading from input stream !"
                              : "Compressor : Error reading from input file : " + C.InputFile);
    }

    // Reads what there is; a failing read raises with the method's suffix.
    std::int64_t ReadSome(void* data, std::int64_t n, const char* method)
    {
        try {
            const std::int64_t got = In->Read(data, n);
            if (got >= 0)
                return got;
        } catch (const Exception&) {
        }
        const std::string suffix = *method ? std::string(" (") + method + ")" : std::string();
        Fail(C.UseStreams ? "Compressor : Error reading from input stream !" + suffix
                          : "Compressor : Error reading from input file : " + C.InputFile + suffix);
    }

    TStream* In = nullptr;
    TStream* Out = nullptr;
    std::int64_t Written = 0;

private:
    static bool Seekable(TStream* s)
    {
        if (!s)
            return false;
        try {
            s->Seek(0, soFromCurrent);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }

    TCompressor& C;
    std::unique_ptr<TFileStream> InFile;
    std::unique_ptr<TFileStream> OutFile;
};

void PutInt32(TEnds& e, std::int32_t v)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    e.Put(b, 4);
}

std::int32_t GetInt32(TEnds& e)
{
    std::uint8_t b[4];
    e.ReadExact(b, 4);
    return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
}

std::int64_t InputSize(TCompressor& c, TEnds& e, const std::string& streamMessage, const std::string& fileMessage)
{
    std::int64_t size = -1;
    try {
        size = e.In ? e.In->GetSize() : -1;
    } catch (const Exception&) {
        size = -1;
    }
    if (size < 0 || size > 0x7FFFFFFF)
        Fail(c.UseStreams ? streamMessage : fileMessage + c.InputFile);
    return size;
}

// ---- block method ----

std::uint16_t Hash3(const std::uint8_t* p)
{
    const std::uint32_t h = ((((static_cast<std::uint32_t>(p[0]) << 4) ^ p[1]) << 4) ^ p[2]) * 40543u;
    return static_cast<std::uint16_t>((h >> 4) & 0xFFF);
}

void CompressKH(TEnds& e)
{
    std::vector<std::uint8_t> in(BlockSize);
    std::vector<std::uint8_t> out(BlockSize + 32);
    for (;;) {
        const auto n = static_cast<int>(e.ReadSome(in.data(), BlockSize, "Compressor/KH"));
        const int len = CompressKHBlock(in.data(), n, out.data());
        const std::uint8_t size[2] = {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(len >> 8)};
        e.Put(size, 2);
        e.Put(out.data(), len);
        if (n < BlockSize)
            return;
    }
}

std::int32_t DecompressKH(TEnds& e, std::int32_t expected)
{
    std::vector<std::uint8_t> data(0x10000);
    std::vector<std::uint8_t> out(BlockSize);
    std::int64_t total = 0;
    int n = BlockSize;
    while (n == BlockSize && total <= expected) {
        std::uint8_t size[2];
        e.ReadExact(size, 2);
        const int len = size[0] | (size[1] << 8);
        e.ReadExact(data.data(), len);
        n = DecompressKHBlock(data.data(), len, out.data());
        if (n < 0)
            Fail("Compressor (decompression Compressor/KH) : input stream contains corrupt data !");
        e.Put(out.data(), n);
        total += n;
    }
    if (total != expected)
        Fail("Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !");
    return static_cast<std::int32_t>(total);
}

// ---- LZH method (LZHUF) ----

constexpr int N = 4096;
constexpr int F = 60;
constexpr int Threshold = 2;
constexpr int Nil = N;
constexpr int NChar = 256 - Threshold + F; // 314
constexpr int T = NChar * 2 - 1;           // 627
constexpr int R = T - 1;                   // 626
constexpr unsigned MaxFreq = 0x8000;

// The static prefix code of a position's upper 6 bits.
struct TPositionCode {
    std::array<std::uint8_t, 64> Len{};
    std::array<std::uint8_t, 64> Code{};
    std::array<std::uint8_t, 256> DecodeLen{};
    std::array<std::uint8_t, 256> DecodeCode{};

    TPositionCode()
    {
        struct TGroup {
            int Count, Bits, Base, Step;
        };
        const TGroup groups[] = {{1, 3, 0x00, 0}, {3, 4, 0x20, 0x10}, {8, 5, 0x50, 8},
                                 {12, 6, 0x90, 4}, {24, 7, 0xC0, 2}, {16, 8, 0xF0, 1}};
        int index = 0;
        for (const TGroup& g : groups)
            for (int k = 0; k < g.Count; ++k, ++index) {
                Len[index] = static_cast<std::uint8_t>(g.Bits);
                Code[index] = static_cast<std::uint8_t>(g.Base + g.Step * k);
            }
        for (int i = 0; i < 64; ++i) {
            const int span = 1 << (8 - Len[i]);
            for (int b = 0; b < span; ++b) {
                DecodeLen[Code[i] + b] = Len[i];
                DecodeCode[Code[i] + b] = static_cast<std::uint8_t>(i);
            }
        }
    }
};

const TPositionCode& PositionCode()
{
    static const TPositionCode code;
    return code;
}

// The adaptive Huffman tree shared by coder and decoder.
struct THuffTree {
    std::array<unsigned, T + 1> Freq{};
    std::array<int, T + NChar> Prnt{};
    std::array<int, T> Son{};

    void Start()
    {
        for (int i = 0; i < NChar; ++i) {
            Freq[i] = 1;
            Son[i] = i + T;
            Prnt[i + T] = i;
        }
        for (int i = 0, j = NChar; j <= R; i += 2, ++j) {
            Freq[j] = Freq[i] + Freq[i + 1];
            Son[j] = i;
            Prnt[i] = Prnt[i + 1] = j;
        }
        Freq[T] = 0xFFFF;
        Prnt[R] = 0;
    }

    void Reconstruct()
    {
        int j = 0;
        for (int i = 0; i < T; ++i)
            if (Son[i] >= T) {
                Freq[j] = (Freq[i] + 1) / 2;
                Son[j] = Son[i];
                ++j;
            }
        for (int i = 0, k = 0, node = NChar; node < T; i += 2, ++node) {
            const unsigned f = Freq[i] + Freq[i + 1];
            Freq[node] = f;
            for (k = node - 1; f < Freq[k]; --k) {
            }
            ++k;
            std::copy_backward(Freq.begin() + k, Freq.begin() + node, Freq.begin() + node + 1);
            Freq[k] = f;
            std::copy_backward(Son.begin() + k, Son.begin() + node, Son.begin() + node + 1);
            Son[k] = i;
        }
        for (int i = 0; i < T; ++i) {
            const int k = Son[i];
            if (k >= T)
                Prnt[k] = i;
            else
                Prnt[k] = Prnt[k + 1] = i;
        }
    }

    void Update(int c)
    {
        if (Freq[R] == MaxFreq)
            Reconstruct();
        c = Prnt[c + T];
        do {
            const unsigned k = ++Freq[c];
            int l = c + 1;
            if (k > Freq[l]) {
                while (k > Freq[++l]) {
                }
                --l;
                Freq[c] = Freq[l];
                Freq[l] = k;
                const int i = Son[c];
                Prnt[i] = l;
                if (i < T)
                    Prnt[i + 1] = l;
                const int j = Son[l];
                Son[l] = i;
                Prnt[j] = c;
                if (j < T)
                    Prnt[j + 1] = c;
                Son[c] = j;
                c = l;
            }
        } while ((c = Prnt[c]) != 0);
    }
};

// Bits most significant first through a 32,768-byte buffer.
class TBitWriter {
public:
    explicit TBitWriter(TEnds& e) : E(e) { Buffer.reserve(BlockSize); }
    void PutBits(int count, std::uint32_t value) // the count low bits of value
    {
        for (int i = count - 1; i >= 0; --i) {
            Acc = static_cast<std::uint8_t>((Acc << 1) | ((value >> i) & 1));
            if (++Bits == 8)
                PutByte();
        }
    }
    void Flush()
    {
        if (Bits > 0) {
            Acc = static_cast<std::uint8_t>(Acc << (8 - Bits));
            PutByte();
        }
        if (!Buffer.empty())
            E.Put(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
        Buffer.clear();
    }

private:
    void PutByte()
    {
        Buffer.push_back(Acc);
        Acc = 0;
        Bits = 0;
        if (Buffer.size() == BlockSize) {
            E.Put(Buffer.data(), BlockSize);
            Buffer.clear();
        }
    }
    TEnds& E;
    std::vector<std::uint8_t> Buffer;
    std::uint8_t Acc = 0;
    int Bits = 0;
};

// Bytes through a 32,768-byte buffer; past the input's end zero bytes.
class TByteReader {
public:
    explicit TByteReader(TEnds& e) : E(e), Buffer(BlockSize) {}
    bool Next(std::uint8_t& b)
    {
        if (Pos == Filled && !Ended) {
            Filled = static_cast<int>(E.ReadSome(Buffer.data(), BlockSize, "LZH"));
            Pos = 0;
            Ended = Filled == 0;
        }
        if (Pos < Filled) {
            b = Buffer[Pos++];
            return true;
        }
        b = 0;
        ++Overrun;
        return false;
    }
    int GetBit()
    {
        if (BitCount == 0) {
            Next(Acc);
            BitCount = 8;
        }
        --BitCount;
        return (Acc >> BitCount) & 1;
    }
    int GetByte()
    {
        int v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 1) | GetBit();
        return v;
    }
    // Bytes asked for past the end; a long run of them means the input lies.
    std::int64_t Overrun = 0;

private:
    TEnds& E;
    std::vector<std::uint8_t> Buffer;
    int Pos = 0;
    int Filled = 0;
    bool Ended = false;
    std::uint8_t Acc = 0;
    int BitCount = 0;
};

class TLzhEncoder {
public:
    explicit TLzhEncoder(TEnds& e) : In(e), Out(e) {}

    void Run()
    {
        Tree.Start();
        InitTree();
        int s = 0;
        int r = N - F;
        std::fill(Text.begin(), Text.begin() + r, ' ');
        int len = 0;
        std::uint8_t c = 0;
        for (; len < F && In.Next(c); ++len)
            Text[r + len] = c;
        for (int i = 1; i <= F; ++i)
            InsertNode(r - i);
        InsertNode(r);
        while (len > 0) {
            if (MatchLength > len)
                MatchLength = len;
            if (MatchLength <= Threshold) {
                MatchLength = 1;
                EncodeChar(Text[r]);
            } else {
                EncodeChar(255 - Threshold + MatchLength);
                EncodePosition(MatchPosition);
            }
            const int last = MatchLength;
            int i = 0;
            for (; i < last && In.Next(c); ++i) {
                DeleteNode(s);
                Text[s] = c;
                if (s < F - 1)
                    Text[s + N] = c;
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                InsertNode(r);
            }
            while (i++ < last) {
                DeleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len)
                    InsertNode(r);
            }
        }
        Out.Flush();
    }

private:
    void InitTree()
    {
        for (int i = N + 1; i <= N + 256; ++i)
            Rson[i] = Nil;
        for (int i = 0; i < N; ++i)
            Dad[i] = Nil;
    }

    void InsertNode(int r)
    {
        int cmp = 1;
        const std::uint8_t* key = &Text[r];
        int p = N + 1 + key[0];
        Rson[r] = Lson[r] = Nil;
        MatchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (Rson[p] == Nil) {
                    Rson[p] = r;
                    Dad[r] = p;
                    return;
                }
                p = Rson[p];
            } else {
                if (Lson[p] == Nil) {
                    Lson[p] = r;
                    Dad[r] = p;
                    return;
                }
                p = Lson[p];
            }
            int i = 1;
            for (; i < F; ++i)
                if ((cmp = key[i] - Text[p + i]) != 0)
                    break;
            if (i > Threshold) {
                const int position = ((r - p) & (N - 1)) - 1;
                if (i > MatchLength) {
                    MatchPosition = position;
                    if ((MatchLength = i) >= F)
                        break;
                }
                if (i == MatchLength && position < MatchPosition)
                    MatchPosition = position;
            }
        }
        Dad[r] = Dad[p];
        Lson[r] = Lson[p];
        Rson[r] = Rson[p];
        Dad[Lson[p]] = r;
        Dad[Rson[p]] = r;
        if (Rson[Dad[p]] == p)
            Rson[Dad[p]] = r;
        else
            Lson[Dad[p]] = r;
        Dad[p] = Nil;
    }

    void DeleteNode(int p)
    {
        if (Dad[p] == Nil)
            return;
        int q = 0;
        if (Rson[p] == Nil)
            q = Lson[p];
        else if (Lson[p] == Nil)
            q = Rson[p];
        else {
            q = Lson[p];
            if (Rson[q] != Nil) {
                do
                    q = Rson[q];
                while (Rson[q] != Nil);
                Rson[Dad[q]] = Lson[q];
                Dad[Lson[q]] = Dad[q];
                Lson[q] = Lson[p];
                Dad[Lson[p]] = q;
            }
            Rson[q] = Rson[p];
            Dad[Rson[p]] = q;
        }
        Dad[q] = Dad[p];
        if (Rson[Dad[p]] == p)
            Rson[Dad[p]] = q;
        else
            Lson[Dad[p]] = q;
        Dad[p] = Nil;
    }

    void EncodeChar(int c)
    {
        // The path from the leaf up, collected so that it is sent root first.
        std::uint64_t code = 0;
        int len = 0;
        for (int k = Tree.Prnt[c + T]; k != R; k = Tree.Prnt[k]) {
            code |= static_cast<std::uint64_t>(k & 1) << len;
            ++len;
        }
        for (int i = len - 1; i >= 0; --i)
            Out.PutBits(1, static_cast<std::uint32_t>((code >> i) & 1));
        Tree.Update(c);
    }

    void EncodePosition(int c)
    {
        const TPositionCode& pc = PositionCode();
        const int i = c >> 6;
        Out.PutBits(pc.Len[i], static_cast<std::uint32_t>(pc.Code[i] >> (8 - pc.Len[i])));
        Out.PutBits(6, static_cast<std::uint32_t>(c & 0x3F));
    }

    TByteReader In;
    TBitWriter Out;
    THuffTree Tree;
    std::array<std::uint8_t, N + F - 1> Text{};
    std::array<int, N + 1> Lson{};
    std::array<int, N + 257> Rson{};
    std::array<int, N + 1> Dad{};
    int MatchPosition = 0;
    int MatchLength = 0;
};

std::int32_t DecompressLZH(TEnds& e, std::int32_t expected)
{
    TByteReader in(e);
    THuffTree tree;
    tree.Start();
    std::array<std::uint8_t, N> text{};
    std::fill(text.begin(), text.begin() + (N - F), ' ');
    std::vector<std::uint8_t> out;
    out.reserve(BlockSize);
    std::int64_t total = 0;
    auto emit = [&](std::uint8_t c) {
        out.push_back(c);
        ++total;
        if (out.size() == BlockSize) {
            e.Put(out.data(), BlockSize);
            out.clear();
        }
    };
    int r = N - F;
    const TPositionCode& pc = PositionCode();
    while (total < expected) {
        // Zero bits past the end still decode; a long run of them is a lie.
        if (in.Overrun > 16)
            Fail("Compressor (LZH decompression) : Original and compressed sizes do not match !");
        int c = tree.Son[R];
        while (c < T)
            c = tree.Son[c + in.GetBit()];
        c -= T;
        tree.Update(c);
        if (c < 256) {
            emit(static_cast<std::uint8_t>(c));
            text[r] = static_cast<std::uint8_t>(c);
            r = (r + 1) & (N - 1);
            continue;
        }
        int i = in.GetByte();
        const int high = pc.DecodeCode[i];
        for (int j = pc.DecodeLen[i] - 2; j > 0; --j)
            i = (i << 1) | in.GetBit();
        const int position = (high << 6) | (i & 0x3F);
        const int start = (r - position - 1) & (N - 1);
        const int count = c - 255 + Threshold;
        for (int k = 0; k < count && total < expected; ++k) {
            const std::uint8_t b = text[(start + k) & (N - 1)];
            emit(b);
            text[r] = b;
            r = (r + 1) & (N - 1);
        }
    }
    if (!out.empty())
        e.Put(out.data(), static_cast<std::int64_t>(out.size()));
    return static_cast<std::int32_t>(total);
}

} // namespace

int CompressKHBlock(const std::uint8_t* in, int n, std::uint8_t* out)
{
    std::array<std::uint16_t, 4096> hash;
    hash.fill(0xFFFF);
    out[0] = 0x40;
    int controlPos = 1;
    int o = 3;
    std::uint32_t control = 0;
    int bits = 0;
    int p = 0;
    while (p < n && o <= n) {
        int run = 1;
        while (p + run < n && run < 4095 && in[p + run] == in[p])
            ++run;
        if (run >= 16) {
            const int extra = run - 16;
            out[o++] = 0;
            out[o++] = static_cast<std::uint8_t>(extra >> 8);
            out[o++] = static_cast<std::uint8_t>(extra);
            out[o++] = in[p];
            control = (control << 1) | 1;
            p += run;
        } else {
            int length = 0;
            int distance = 0;
            if (p + 3 <= n) {
                const std::uint16_t h = Hash3(in + p);
                const int q = hash[h];
                hash[h] = static_cast<std::uint16_t>(p);
                if (q != 0xFFFF && p - q <= 4095) {
                    const int limit = std::min(18, n - p);
                    while (length < limit && in[q + length] == in[p + length])
                        ++length;
                    distance = p - q;
                }
            }
            if (length >= 3) {
                out[o++] = static_cast<std::uint8_t>(distance >> 4);
                out[o++] = static_cast<std::uint8_t>(((distance & 15) << 4) | (length - 3));
                control = (control << 1) | 1;
                p += length;
            } else {
                out[o++] = in[p++];
                control <<= 1;
            }
        }
        if (++bits == 16) {
            out[controlPos] = static_cast<std::uint8_t>(control >> 8);
            out[controlPos + 1] = static_cast<std::uint8_t>(control);
            controlPos = o;
            o += 2;
            control = 0;
            bits = 0;
        }
    }
    control <<= (16 - bits);
    out[controlPos] = static_cast<std::uint8_t>(control >> 8);
    out[controlPos + 1] = static_cast<std::uint8_t>(control);
    if (o <= n)
        return o;
    out[0] = 0x80;
    if (n > 0)
        std::memcpy(out + 1, in, static_cast<size_t>(n));
    return n + 1;
}

int DecompressKHBlock(const std::uint8_t* data, int length, std::uint8_t* out)
{
    if (length < 2)
        return 0;
    if (data[0] == 0x80) {
        if (length - 1 > BlockSize)
            return -1;
        std::memcpy(out, data + 1, static_cast<size_t>(length - 1));
        return length - 1;
    }
    if (data[0] != 0x40)
        return -1;
    int i = 1;
    int o = 0;
    std::uint32_t control = 0;
    int bits = 0;
    while (i < length) {
        if (bits == 0) {
            if (i + 2 > length)
                return -1;
            control = static_cast<std::uint32_t>((data[i] << 8) | data[i + 1]);
            i += 2;
            bits = 16;
            if (i >= length)
                break;
        }
        const bool item = (control & 0x8000) != 0;
        control <<= 1;
        --bits;
        if (!item) {
            if (o >= BlockSize)
                return -1;
            out[o++] = data[i++];
            continue;
        }
        if (i + 2 > length)
            return -1;
        const int b0 = data[i];
        const int b1 = data[i + 1];
        const int distance = b0 * 16 + (b1 >> 4);
        if (distance > 0) {
            const int count = (b1 & 15) + 3;
            if (distance > o || o + count > BlockSize)
                return -1;
            for (int k = 0; k < count; ++k, ++o)
                out[o] = out[o - distance];
            i += 2;
            continue;
        }
        if (i + 4 > length)
            return -1;
        const int count = b1 * 256 + data[i + 2] + 16;
        if (o + count > BlockSize)
            return -1;
        std::memset(out + o, data[i + 3], static_cast<size_t>(count));
        o += count;
        i += 4;
    }
    return o;
}

std::int32_t TCompressor::Compress()
{
    const bool blockMethod = Method == 1 || (Method == 2 && Advise());
    TEnds e(*this, true);
    try {
        e.CheckSeekable();
        const std::int64_t size =
            InputSize(*this, e, "Compressor compression : Failed to obtain the size of the input stream !",
                      "Compressor compression : Failed to obtain the size of : ");
        e.Put(blockMethod ? TagKH : TagLZH, 4);
        PutInt32(e, static_cast<std::int32_t>(size));
        if (blockMethod)
            CompressKH(e);
        else
            TLzhEncoder(e).Run();
    } catch (...) {
        e.Discard();
        throw;
    }
    return static_cast<std::int32_t>(e.Written);
}

std::int32_t TCompressor::Decompress()
{
    TEnds e(*this, true);
    try {
        e.CheckSeekable();
        char tag[4];
        e.ReadExact(tag, 4);
        const bool blockMethod = std::memcmp(tag, TagKH, 4) == 0;
        if (!blockMethod && std::memcmp(tag, TagLZH, 4) != 0)
            Fail(UseStreams ? "Compressor decompression : input stream contains no valid header !"
                            : InputFile + " : Compressor decompression : this file has no valid header !");
        const std::int32_t expected = GetInt32(e);
        if (expected < 0)
            Fail(blockMethod ? "Compressor (decompression Compressor/KH) : Original and compressed sizes do not match !"
                             : "Compressor (LZH decompression) : Original and compressed sizes do not match !");
        return blockMethod ? DecompressKH(e, expected) : DecompressLZH(e, expected);
    } catch (...) {
        e.Discard();
        throw;
    }
}

bool TCompressor::Advise()
{
    std::unique_ptr<TFileStream> file;
    TStream* in = InputStream;
    if (!UseStreams) {
        try {
            file = std::make_unique<TFileStream>(InputFile, fmOpenRead);
        } catch (const Exception&) {
            Fail("Compressor advise : can open input file : " + InputFile);
        }
        in = file.get();
    }
    std::int64_t size = -1;
    std::int64_t saved = 0;
    try {
        size = in ? in->GetSize() : -1;
    } catch (const Exception&) {
        size = -1;
    }
    if (size < 0)
        Fail(UseStreams ? "Compressor advise : can not get size of inputstream !"
                        : "Compressor advise : can not get the size of : " + InputFile);
    try {
        saved = in->GetPosition();
        in->Seek(0, soFromBeginning);
    } catch (const Exception&) {
        Fail("Compressor edvise : can not initialize the input stream!");
    }
    struct TRestore {
        TStream* S;
        std::int64_t Pos;
        ~TRestore()
        {
            try {
                S->Seek(Pos, soFromBeginning);
            } catch (...) {
            }
        }
    } restore{in, saved};
    if (size < 3 * BlockSize) {
        Method = 0;
        return false;
    }
    std::vector<std::uint8_t> buffer(BlockSize);
    std::vector<std::uint8_t> out(BlockSize + 32);
    std::int64_t packed = 0;
    std::int64_t read = 0;
    for (const std::int64_t at : {(size / 3) / BlockSize * BlockSize, (size * 2 / 3) / BlockSize * BlockSize}) {
        std::int64_t got = -1;
        try {
            in->Seek(at, soFromBeginning);
            got = in->Read(buffer.data(), BlockSize);
        } catch (const Exception&) {
            got = -1;
        }
        if (got < 0)
            Fail(UseStreams ? "Compressor advise : input stream read error !"
                            : "Compressor advise : read error on input file : " + InputFile);
        packed += CompressKHBlock(buffer.data(), static_cast<int>(got), out.data());
        read += got;
    }
    return packed < read * AdviseThreshold / 100;
}
