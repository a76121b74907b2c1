#include "foundation/ststrz.h"

#include <cstring>
#include <algorithm>
#include <string>
#include <type_traits>

namespace {

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

char* Put(char* dest, const std::string& s)
{
    if (!dest)
        return nullptr;
    std::memmove(dest, s.data(), s.size());
    dest[s.size()] = '\0';
    return dest;
}

// A found 1-based position becomes 0-based.
bool ZeroBased(bool found, unsigned pos1, unsigned& pos)
{
    pos = found ? pos1 - 1 : 0;
    return found;
}

template <typename T>
bool StrToIntZ(const char* s, T& out, bool (*twin)(const std::string&, T&))
{
    if (!s) {
        out = 0;
        return false;
    }
    const size_t len = std::strlen(s);
    if (len >= 256) {
        out = 256;
        return false;
    }
    T value = 0;
    if (twin(s, value)) {
        out = value;
        return true;
    }
    // The twin's 1-based position, or its length + 1 for a blank text.
    out = static_cast<T>(static_cast<long>(value) - 1);
    return false;
}

template <typename T>
bool StrToFloatZ(const char* s, T& r)
{
    if (!s) {
        r = 0;
        return false;
    }
    if (std::strlen(s) > 259) {
        r = -1;
        return false;
    }
    const std::string prepared = ValPrepL(TrimTrailL(s));
    T value = 0;
    // The twin refuses an empty text; here it has become "0".
    bool ok = false;
    if constexpr (std::is_same_v<T, double>)
        ok = Str2RealL(prepared, value);
    else
        ok = Str2ExtL(prepared, value);
    if (ok) {
        r = value;
        return true;
    }
    if constexpr (std::is_same_v<T, double>)
        r = value - 1;
    else
        r = value; // the extended twin already reports the position - 1
    return false;
}

std::string CenterLeftHeavy(const std::string& s, char c, unsigned len)
{
    if (s.size() >= len)
        return s;
    std::string result(len, c);
    result.replace((len - s.size() + 1) / 2, s.size(), s);
    return result;
}

} // namespace

char* HexBZ(char* dest, std::uint8_t b) { return Put(dest, HexBL(b)); }
char* HexWZ(char* dest, std::uint16_t w) { return Put(dest, HexWL(w)); }
char* HexLZ(char* dest, std::uint32_t l) { return Put(dest, HexLL(l)); }
char* HexPtrZ(char* dest, const void* p) { return Put(dest, HexPtrL(p)); }
char* BinaryBZ(char* dest, std::uint8_t b) { return Put(dest, BinaryBL(b)); }
char* BinaryWZ(char* dest, std::uint16_t w) { return Put(dest, BinaryWL(w)); }
char* BinaryLZ(char* dest, std::uint32_t l) { return Put(dest, BinaryLL(l)); }
char* OctalBZ(char* dest, std::uint8_t b) { return Put(dest, OctalBL(b)); }
char* OctalWZ(char* dest, std::uint16_t w) { return Put(dest, OctalWL(w)); }
char* OctalLZ(char* dest, std::uint32_t l) { return Put(dest, OctalLL(l)); }

bool Str2Int16Z(const char* s, std::int16_t& i) { return StrToIntZ(s, i, Str2Int16L); }
bool Str2WordZ(const char* s, std::uint16_t& i) { return StrToIntZ(s, i, Str2WordL); }
bool Str2LongZ(const char* s, std::int32_t& i) { return StrToIntZ(s, i, Str2LongL); }
bool Str2RealZ(const char* s, double& r) { return StrToFloatZ(s, r); }
bool Str2ExtZ(const char* s, long double& r) { return StrToFloatZ(s, r); }
char* Long2StrZ(char* dest, std::int32_t l) { return Put(dest, Long2StrL(l)); }
char* Real2StrZ(char* dest, double r, std::uint8_t width, std::int8_t places) { return Put(dest, Real2StrL(r, width, places)); }
char* Ext2StrZ(char* dest, long double r, std::uint8_t width, std::int8_t places) { return Put(dest, Ext2StrL(r, width, places)); }
char* ValPrepZ(char* s) { return Put(s, ValPrepL(Str(s))); }
char* CommaizeChZ(char* dest, std::int32_t l, char ch) { return Put(dest, CommaizeChL(l, ch)); }
char* CommaizeZ(char* dest, std::int32_t l) { return Put(dest, CommaizeL(l)); }

char* FloatFormZ(char* dest, const char* mask, long double r, const char* ltCurr, const char* rtCurr, char sep,
                 char decPt)
{
    return Put(dest, FloatFormL(Str(mask), r, Str(ltCurr), Str(rtCurr), sep, decPt));
}

char* LongIntFormZ(char* dest, const char* mask, std::int32_t l, const char* ltCurr, const char* rtCurr, char sep)
{
    return Put(dest, LongIntFormL(Str(mask), l, Str(ltCurr), Str(rtCurr), sep));
}

char* CharStrZ(char* dest, char c, unsigned len) { return Put(dest, CharStrL(c, len)); }
char* PadChPrimZ(char* s, char c, unsigned len) { return Put(s, PadChL(Str(s), c, len)); }
char* PadPrimZ(char* s, unsigned len) { return PadChPrimZ(s, ' ', len); }
char* PadChZ(char* dest, const char* s, char c, unsigned len) { return Put(dest, PadChL(Str(s), c, len)); }
char* PadZ(char* dest, const char* s, unsigned len) { return PadChZ(dest, s, ' ', len); }
char* LeftPadChPrimZ(char* s, char c, unsigned len) { return Put(s, LeftPadChL(Str(s), c, len)); }
char* LeftPadPrimZ(char* s, unsigned len) { return LeftPadChPrimZ(s, ' ', len); }
char* LeftPadChZ(char* dest, const char* s, char c, unsigned len) { return Put(dest, LeftPadChL(Str(s), c, len)); }
char* LeftPadZ(char* dest, const char* s, unsigned len) { return LeftPadChZ(dest, s, ' ', len); }
char* TrimLeadPrimZ(char* s) { return Put(s, TrimLeadL(Str(s))); }
char* TrimLeadZ(char* dest, const char* s) { return Put(dest, TrimLeadL(Str(s))); }
char* TrimTrailPrimZ(char* s) { return Put(s, TrimTrailL(Str(s))); }
char* TrimTrailZ(char* dest, const char* s) { return Put(dest, TrimTrailL(Str(s))); }
char* TrimPrimZ(char* s) { return Put(s, TrimL(Str(s))); }
char* TrimZ(char* dest, const char* s) { return Put(dest, TrimL(Str(s))); }
char* TrimSpacesPrimZ(char* s) { return Put(s, TrimSpacesL(Str(s))); }
char* TrimSpacesZ(char* dest, const char* s) { return Put(dest, TrimSpacesL(Str(s))); }
char* CenterChPrimZ(char* s, char c, unsigned len) { return Put(s, CenterLeftHeavy(Str(s), c, len)); }
char* CenterChZ(char* dest, const char* s, char c, unsigned len) { return Put(dest, CenterLeftHeavy(Str(s), c, len)); }
char* CenterPrimZ(char* s, unsigned len) { return CenterChPrimZ(s, ' ', len); }
char* CenterZ(char* dest, const char* s, unsigned len) { return CenterChZ(dest, s, ' ', len); }
char* ScramblePrimZ(char* s, const char* key) { return Put(s, ScrambleL(Str(s), Str(key))); }
char* ScrambleZ(char* dest, const char* s, const char* key) { return Put(dest, ScrambleL(Str(s), Str(key))); }
char* EntabZ(char* dest, const char* src, std::uint8_t tabSize) { return Put(dest, EntabL(Str(src), tabSize)); }
char* DetabZ(char* dest, const char* src, std::uint8_t tabSize) { return Put(dest, DetabL(Str(src), tabSize)); }

int CompStringZ(const char* s1, const char* s2) { return CompStringL(Str(s1), Str(s2)); }
int CompUCStringZ(const char* s1, const char* s2) { return CompUCStringL(Str(s1), Str(s2)); }
char* SoundexZ(char* dest, const char* s) { return Put(dest, SoundexL(Str(s))); }
std::uint32_t MakeLetterSetZ(const char* s) { return MakeLetterSetL(Str(s)); }
void BMMakeTableZ(const char* matchString, BTable& bt) { BMMakeTableL(Str(matchString), bt); }

bool BMSearchZ(const void* buffer, unsigned bufLength, const BTable& bt, const char* matchString, unsigned& pos)
{
    unsigned p = 0;
    const bool found = BMSearchL(buffer, bufLength, bt, Str(matchString), p);
    return ZeroBased(found, p, pos);
}

bool BMSearchUCZ(const void* buffer, unsigned bufLength, const BTable& bt, const char* matchString, unsigned& pos)
{
    unsigned p = 0;
    const bool found = BMSearchUCL(buffer, bufLength, bt, Str(matchString), p);
    return ZeroBased(found, p, pos);
}

char* SubstituteZ(char* dest, const char* src, const char* fromStr, const char* toStr)
{
    return Put(dest, SubstituteL(Str(src), Str(fromStr), Str(toStr)));
}

char* FilterZ(char* dest, const char* src, const char* filters) { return Put(dest, FilterL(Str(src), Str(filters))); }
bool CharExistsZ(const char* s, char c) { return c != '\0' && CharExistsL(Str(s), c); }
unsigned CharCountZ(const char* s, char c) { return c == '\0' ? 0 : CharCountL(Str(s), c); }
unsigned WordCountZ(const char* s, const char* wordDelims) { return WordCountL(Str(s), Str(wordDelims)); }

bool WordPositionZ(unsigned n, const char* s, const char* wordDelims, unsigned& pos)
{
    unsigned p = 0;
    const bool found = WordPositionL(n, Str(s), Str(wordDelims), p);
    return ZeroBased(found, p, pos);
}

char* ExtractWordZ(char* dest, unsigned n, const char* src, const char* wordDelims)
{
    return Put(dest, ExtractWordL(n, Str(src), Str(wordDelims)));
}

unsigned AsciiCountZ(const char* s, const char* wordDelims, char quote)
{
    return AsciiCountL(Str(s), Str(wordDelims), quote);
}

bool AsciiPositionZ(unsigned n, const char* s, const char* wordDelims, char quote, unsigned& pos)
{
    unsigned p = 0;
    const bool found = AsciiPositionL(n, Str(s), Str(wordDelims), quote, p);
    return ZeroBased(found, p, pos);
}

char* ExtractAsciiZ(char* dest, unsigned n, const char* src, const char* wordDelims, char quote)
{
    return Put(dest, ExtractAsciiL(n, Str(src), Str(wordDelims), quote));
}

void WordWrapZ(char* dest, const char* inSt, char* overlap, unsigned margin, bool padToMargin)
{
    const std::string s = Str(inSt);
    const long len = static_cast<long>(s.size());
    const long m = margin;
    auto blank = [&](long i) { return i >= 0 && i < len && s[static_cast<size_t>(i)] == ' '; };
    long e = len - 1;
    if (m < len) {
        e = m - 1;
        if (blank(m)) {
            while (e > 0 && blank(e))
                --e;
        } else {
            long j = e;
            while (j > 0 && !blank(j))
                --j;
            if (j > 0) {
                e = j;
                while (e > 0 && blank(e))
                    --e;
            }
        }
    }
    std::string line = (e == 0 && blank(0)) || e < 0 ? std::string() : s.substr(0, static_cast<size_t>(e + 1));
    long next = e + 1;
    while (blank(next))
        ++next;
    const std::string rest = next >= len ? std::string() : s.substr(static_cast<size_t>(next));
    if (padToMargin && line.size() < margin)
        line.append(margin - line.size(), ' ');
    Put(overlap, rest);
    Put(dest, line);
}

bool HasExtensionZ(const char* name, unsigned& dotPos)
{
    unsigned p = 0;
    const bool result = HasExtensionL(Str(name), p);
    dotPos = p == 0 ? NoDotPosZ : p - 1;
    return result;
}

char* DefaultExtensionZ(char* dest, const char* name, const char* ext)
{
    return Put(dest, DefaultExtensionL(Str(name), Str(ext)));
}

char* ForceExtensionZ(char* dest, const char* name, const char* ext)
{
    return Put(dest, ForceExtensionL(Str(name), Str(ext)));
}

char* JustExtensionZ(char* dest, const char* name) { return Put(dest, JustExtensionL(Str(name))); }
char* JustFilenameZ(char* dest, const char* pathName) { return Put(dest, JustFilenameL(Str(pathName))); }
char* JustNameZ(char* dest, const char* pathName) { return Put(dest, JustNameL(Str(pathName))); }
char* JustPathnameZ(char* dest, const char* pathName) { return Put(dest, JustPathnameL(Str(pathName))); }
char* AddBackSlashZ(char* dest, const char* dirName) { return Put(dest, AddBackSlashL(Str(dirName))); }
char* CleanPathNameZ(char* dest, const char* pathName) { return Put(dest, CleanPathNameL(Str(pathName))); }

bool StrChPosZ(const char* p, char c, unsigned& pos)
{
    unsigned q = 0;
    const bool found = c != '\0' && StrChPosL(Str(p), c, q);
    return ZeroBased(found, q, pos);
}

bool StrStPosZ(const char* p, const char* s, unsigned& pos)
{
    unsigned q = 0;
    const bool found = StrStPosL(Str(p), Str(s), q);
    return ZeroBased(found, q, pos);
}

char* StrStCopyZ(char* dest, const char* s, unsigned pos, unsigned count)
{
    const std::string text = Str(s);
    return Put(dest, pos >= text.size() ? std::string() : text.substr(pos, count));
}

char* StrStInsertZ(char* dest, const char* s1, const char* s2, unsigned pos)
{
    std::string text = Str(s1);
    text.insert(std::min<size_t>(pos, text.size()), Str(s2));
    return Put(dest, text);
}

char* StrChInsertZ(char* dest, const char* s, char c, unsigned pos)
{
    const char ch[2] = {c, '\0'};
    return StrStInsertZ(dest, s, ch, pos);
}

char* StrChInsertPrimZ(char* dest, char c, unsigned pos) { return StrChInsertZ(dest, dest, c, pos); }
char* StrStInsertPrimZ(char* dest, const char* s, unsigned pos) { return StrStInsertZ(dest, dest, s, pos); }

char* StrStDeleteZ(char* dest, const char* p, unsigned pos, unsigned count)
{
    std::string text = Str(p);
    if (pos < text.size())
        text.erase(pos, count);
    return Put(dest, text);
}

char* StrChDeleteZ(char* dest, const char* p, unsigned pos) { return StrStDeleteZ(dest, p, pos, 1); }
char* StrChDeletePrimZ(char* p, unsigned pos) { return StrChDeleteZ(p, p, pos); }
char* StrStDeletePrimZ(char* p, unsigned pos, unsigned count) { return StrStDeleteZ(p, p, pos, count); }
