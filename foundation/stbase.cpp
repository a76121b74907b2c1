#include "foundation/stbase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/stconst.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

// ---------------------------------------------------------------- exceptions

EStException::EStException(int ident) : Exception(SysToolStr().GetString(ident)) {}

EStException::EStException(int ident, std::initializer_list<TVarRec> args)
    : Exception(Format(SysToolStr().GetString(ident), args))
{
}

void RaiseContainerError(int code) { RaiseStError<EStContainerError>(code); }

void RaiseContainerErrorFmt(int code, std::initializer_list<TVarRec> args)
{
    EStContainerError error(code, args);
    error.ErrorCode = code;
    throw error;
}

// --------------------------------------------------------------------- nodes

namespace {

std::unique_ptr<TStNode> CreateNode(void* data) { return std::make_unique<TStNode>(data); }

const TStNodeClassInfo NodeClassInfo{"TStNode", nullptr, CreateNode};

// The default compare: no order until the owner gives one.
std::int32_t CompareNotSet(void*, void*) { throw EStContainerError(stscCompareNotSet); }

} // namespace

TStNodeClass TStNode::StaticClass() { return &NodeClassInfo; }

bool IsOrInheritsFrom(TStNodeClass root, TStNodeClass candidate)
{
    for (TStNodeClass c = candidate; c; c = c->Parent)
        if (c == root)
            return true;
    return false;
}

bool DestroyNode(TStContainer* container, TStNode* node, void*)
{
    container->DisposeNodeData(node);
    delete node;
    return true;
}

// ---------------------------------------------------------------- container

TStContainer::TStContainer(TStNodeClass nodeClass, int) : NodeClass(nodeClass), Compare(CompareNotSet) {}

TStContainer::~TStContainer() = default;

void TStContainer::ForEachPointer(TIteratePointerFunc, void*) {}

void TStContainer::ForEachUntypedVar(TIterateUntypedFunc, void*) {}

void TStContainer::GetArraySizes(int& rowCount, int& colCount, int& elSize)
{
    rowCount = 0;
    colCount = 0;
    elSize = 0;
}

void TStContainer::SetArraySizes(int, int, int) {}

int TStContainer::DoCompare(void* data1, void* data2)
{
    if (OnCompare) {
        int result = 0;
        OnCompare(this, data1, data2, result);
        return result;
    }
    return Compare ? Compare(data1, data2) : 0;
}

void TStContainer::DoDisposeData(void* data)
{
    if (OnDisposeData)
        OnDisposeData(this, data);
    else if (DisposeData)
        DisposeData(data);
}

void* TStContainer::DoLoadData(TReader& reader)
{
    if (OnLoadData) {
        void* data = nullptr;
        OnLoadData(this, reader, data);
        return data;
    }
    if (LoadData)
        return LoadData(reader);
    RaiseContainerError(stscLoadDataUnassigned);
}

void TStContainer::DoStoreData(TWriter& writer, void* data)
{
    if (OnStoreData)
        OnStoreData(this, writer, data);
    else if (StoreData)
        StoreData(writer, data);
    else
        RaiseContainerError(stscStoreDataUnassigned);
}

void TStContainer::LoadFromFile(const std::string& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TStContainer::StoreToFile(const std::string& fileName)
{
    TMemoryStream stream;
    StoreToStream(stream);
    const auto& bytes = stream.Bytes();
    SaveFileAtomically(fileName, std::string(bytes.begin(), bytes.end()));
}

bool TStContainer::AssignPointers(TPersistent* source, TIteratePointerFunc assignPointer)
{
    auto* other = dynamic_cast<TStContainer*>(source);
    if (!other || !other->StoresPointers())
        return false;
    if (other == this) // clearing first would empty the source
        return true;
    Clear();
    other->ForEachPointer(assignPointer, this);
    return true;
}

bool TStContainer::AssignUntypedVars(TPersistent* source, TIterateUntypedFunc assignData)
{
    auto* other = dynamic_cast<TStContainer*>(source);
    if (!other || !other->StoresUntypedVars())
        return false;
    if (other == this)
        return true;
    Clear();
    int rowCount = 0;
    int colCount = 0;
    int elSize = 0;
    other->GetArraySizes(rowCount, colCount, elSize);
    SetArraySizes(rowCount, colCount, elSize);
    other->ForEachUntypedVar(assignData, this);
    return true;
}

void TStContainer::DisposeNodeData(TStNode* node)
{
    std::lock_guard guard(CSLock);
    if (node)
        DoDisposeData(node->Data);
}

// ------------------------------------------------------------ memory, search

void HugeGetMem(void*& p, std::int32_t size)
{
    p = std::malloc(static_cast<std::size_t>(std::max<std::int32_t>(size, 1)));
    if (!p)
        throw EOutOfMemory("Out of memory");
}

void HugeFreeMem(void*& p, std::int32_t)
{
    std::free(p);
    p = nullptr;
}

void HugeFillChar(void* dest, std::int32_t count, std::uint8_t value)
{
    if (count > 0)
        std::memset(dest, value, static_cast<std::size_t>(count));
}

void HugeMove(const void* source, void* dest, std::int32_t count)
{
    if (count > 0)
        std::memmove(dest, source, static_cast<std::size_t>(count));
}

void HugeFillStruc(void* dest, std::int32_t count, const void* value, std::int32_t valSize)
{
    if (valSize <= 0)
        return;
    auto* out = static_cast<std::uint8_t*>(dest);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i, out += valSize)
        std::memcpy(out, value, static_cast<std::size_t>(valSize));
}

namespace {

template <typename Equal>
bool SearchWith(const void* buffer, std::uint32_t bufLength, const void* match, std::uint32_t matchLength,
                std::uint32_t& pos, Equal equal)
{
    if (matchLength == 0 || bufLength < matchLength)
        return false;
    const auto* buf = static_cast<const char*>(buffer);
    const auto* pat = static_cast<const char*>(match);
    const auto* end = buf + bufLength;
    const auto* found = std::search(buf, end, pat, pat + matchLength, equal);
    if (found == end)
        return false;
    pos = static_cast<std::uint32_t>(found - buf);
    return true;
}

} // namespace

bool Search(const void* buffer, std::uint32_t bufLength, const void* match, std::uint32_t matchLength,
            std::uint32_t& pos)
{
    return SearchWith(buffer, bufLength, match, matchLength, pos, [](char a, char b) { return a == b; });
}

bool SearchUC(const void* buffer, std::uint32_t bufLength, const void* match, std::uint32_t matchLength,
              std::uint32_t& pos)
{
    return SearchWith(buffer, bufLength, match, matchLength, pos,
                      [](char a, char b) { return Upcase(a) == Upcase(b); });
}

char Upcase(char c) { return AnsiUpperChar(c); }
char LoCase(char c) { return AnsiLowerChar(c); }

bool ProductOverflow(std::int32_t a, std::int32_t b)
{
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    return product < INT32_MIN || product > INT32_MAX;
}

int CompStruct(const void* s1, const void* s2, std::int32_t size)
{
    if (size <= 0)
        return 0;
    const int result = std::memcmp(s1, s2, static_cast<std::size_t>(size));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int CompareLetterSets(std::int32_t set1, std::int32_t set2)
{
    const std::uint32_t common = static_cast<std::uint32_t>(set1) & static_cast<std::uint32_t>(set2);
    int sum = 0;
    for (int letter = 0; letter < 26; ++letter)
        if (common & (1u << letter))
            sum += StLetterValues[letter];
    return sum;
}

// ----------------------------------------------------------------- run length

namespace {

constexpr int MaxPacket = 127;
constexpr std::uint8_t RunFlag = 0x80;

class TRleWriter {
public:
    TRleWriter(const std::uint8_t* in, std::int32_t inLen, std::uint8_t* out)
        : In(in), InLen(inLen), Out(out), Limit(inLen - 1)
    {
        Out[0] = 0;
    }

    std::int32_t Run()
    {
        for (std::int32_t i = 0; i < InLen;) {
            const bool ok = (i + 1 < InLen && In[i] == In[i + 1]) ? PutRun(i) : PutLiteral(i);
            if (!ok)
                return -1;
        }
        return OutPos;
    }

private:
    bool PutRun(std::int32_t& i)
    {
        const std::uint8_t value = In[i];
        int count = 1;
        while (i + count < InLen && In[i + count] == value && count < MaxPacket)
            ++count;
        Out[OutPos] = static_cast<std::uint8_t>(count | RunFlag);
        Out[OutPos + 1] = value;
        OutPos += 2;
        i += count;
        if (OutPos >= Limit)
            return false;
        Control = OutPos; // a new empty literal block, not yet stepped past
        Out[Control] = 0;
        return true;
    }

    bool PutLiteral(std::int32_t& i)
    {
        if (Out[Control] == 0 && Control == OutPos) {
            ++OutPos;
        } else if (Out[Control] == MaxPacket) {
            Control = OutPos;
            Out[Control] = 0;
            if (++OutPos >= Limit)
                return false;
        }
        ++Out[Control];
        Out[OutPos++] = In[i++];
        return OutPos < Limit;
    }

    const std::uint8_t* In;
    const std::int32_t InLen;
    std::uint8_t* Out;
    const std::int32_t Limit;
    std::int32_t OutPos = 0;
    std::int32_t Control = 0;
};

} // namespace

std::int32_t HugeCompressRLE(const void* inBuffer, std::int32_t inLen, void* outBuffer)
{
    if (inLen <= 1)
        return -1;
    return TRleWriter(static_cast<const std::uint8_t*>(inBuffer), inLen, static_cast<std::uint8_t*>(outBuffer))
        .Run();
}

std::int32_t HugeDecompressRLE(const void* inBuffer, std::int32_t inLen, void* outBuffer, std::int32_t outLen)
{
    if (inLen <= 0)
        return -1;
    const auto* in = static_cast<const std::uint8_t*>(inBuffer);
    auto* out = static_cast<std::uint8_t*>(outBuffer);
    std::int32_t room = outLen;
    std::int32_t written = 0;
    for (std::int32_t p = 0; p < inLen;) {
        const std::uint8_t control = in[p++];
        const std::int32_t n = control & MaxPacket;
        if (n > room)
            return -1;
        room -= n;
        // A packet that claims more input than is left is damaged data.
        if (control & RunFlag) {
            if (p >= inLen)
                return -1;
            std::memset(out + written, in[p++], static_cast<std::size_t>(n));
        } else {
            if (n > inLen - p)
                return -1;
            std::memcpy(out + written, in + p, static_cast<std::size_t>(n));
            p += n;
        }
        written += n;
    }
    return written;
}

// -------------------------------------------------------------------- numbers

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char u = static_cast<char>(c & ~0x20);
    return (u >= 'A' && u <= 'F') ? u - 'A' + 10 : -1;
}

// The class library's integer conversion: blanks, an optional sign, then
// decimal digits or '$' and hexadecimal digits, up to the end. 0 or the
// 1-based position of the first character that cannot be taken.
int ValInteger(const std::string& s, std::int32_t& value)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    const bool hex = i < n && s[i] == '$';
    if (hex)
        ++i;
    if (i >= n)
        return static_cast<int>(i) + 1;
    const std::uint64_t max = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t result = 0;
    for (; i < n; ++i) {
        const int digit = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        if (digit < 0)
            return static_cast<int>(i) + 1;
        result = result * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        if (result > max)
            return static_cast<int>(i) + 1;
    }
    const auto bits = static_cast<std::uint32_t>(negative ? 0 - result : result);
    value = static_cast<std::int32_t>(bits);
    return 0;
}

} // namespace

void ValLongInt(const std::string& s, std::int32_t& li, int& errorCode)
{
    std::string text = s.substr(0, 255);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    li = 0;
    if (text.empty()) {
        errorCode = -1;
        return;
    }
    const std::size_t first = text.find_first_not_of(' ');
    int correction = 0;
    if (text.back() == 'H' || text.back() == 'h') {
        if (first == text.size() - 1) {
            errorCode = static_cast<int>(first) + 1;
            return;
        }
        text.pop_back();
        text.insert(first, 1, '$');
        correction = -1;
    } else if (text.size() - first >= 2 && text[first] == '0' && (text[first + 1] == 'x' || text[first + 1] == 'X')) {
        text[first] = ' ';
        text[first + 1] = '$';
    }
    std::int32_t value = 0;
    const int position = ValInteger(text, value);
    if (position != 0) {
        errorCode = position + correction;
        return;
    }
    li = value;
    errorCode = 0;
}

namespace {

template <typename T>
void ValInRange(const std::string& s, T& result, int& errorCode, std::int32_t lo, std::int32_t hi)
{
    std::int32_t value = 0;
    result = 0;
    ValLongInt(s, value, errorCode);
    if (errorCode != 0)
        return;
    if (value < lo || value > hi) {
        errorCode = static_cast<int>(s.size());
        return;
    }
    result = static_cast<T>(value);
}

} // namespace

void ValSmallint(const std::string& s, std::int16_t& si, int& errorCode)
{
    ValInRange(s, si, errorCode, -32767, 32767);
}

void ValWord(const std::string& s, std::uint16_t& w, int& errorCode) { ValInRange(s, w, errorCode, 0, 65535); }
