#pragma once
// The null-terminated twins of the routines in ststrl.h. Results go into the
// caller's destination buffer (first argument), which must hold the result;
// the buffer is returned. "Prim" routines work in place. Positions are
// 0-based; a dot position of all bits set means no dot. A null text reads
// as empty; a null destination receives nothing and is returned.
#include <cstdint>

#include "foundation/ststrl.h"

constexpr unsigned NoDotPosZ = ~0u;

char* HexBZ(char* dest, std::uint8_t b);
char* HexWZ(char* dest, std::uint16_t w);
char* HexLZ(char* dest, std::uint32_t l);
char* HexPtrZ(char* dest, const void* p);
char* BinaryBZ(char* dest, std::uint8_t b);
char* BinaryWZ(char* dest, std::uint16_t w);
char* BinaryLZ(char* dest, std::uint32_t l);
char* OctalBZ(char* dest, std::uint8_t b);
char* OctalWZ(char* dest, std::uint16_t w);
char* OctalLZ(char* dest, std::uint32_t l);

// Failure leaves the 0-based error position in the out value: 0 for no
// text, 256 for 256 characters or more, the length for an empty or blank one.
bool Str2Int16Z(const char* s, std::int16_t& i);
bool Str2WordZ(const char* s, std::uint16_t& i);
bool Str2LongZ(const char* s, std::int32_t& i);
// A blank text reads as 0; more than 259 characters fail with -1.
bool Str2RealZ(const char* s, double& r);
bool Str2ExtZ(const char* s, long double& r);
char* Long2StrZ(char* dest, std::int32_t l);
char* Real2StrZ(char* dest, double r, std::uint8_t width, std::int8_t places);
char* Ext2StrZ(char* dest, long double r, std::uint8_t width, std::int8_t places);
char* ValPrepZ(char* s);
char* CommaizeChZ(char* dest, std::int32_t l, char ch);
char* CommaizeZ(char* dest, std::int32_t l);
char* FloatFormZ(char* dest, const char* mask, long double r, const char* ltCurr, const char* rtCurr, char sep,
                 char decPt);
char* LongIntFormZ(char* dest, const char* mask, std::int32_t l, const char* ltCurr, const char* rtCurr, char sep);

char* CharStrZ(char* dest, char c, unsigned len);
char* PadChPrimZ(char* s, char c, unsigned len);
char* PadPrimZ(char* s, unsigned len);
char* PadChZ(char* dest, const char* s, char c, unsigned len);
char* PadZ(char* dest, const char* s, unsigned len);
char* LeftPadChPrimZ(char* s, char c, unsigned len);
char* LeftPadPrimZ(char* s, unsigned len);
char* LeftPadChZ(char* dest, const char* s, char c, unsigned len);
char* LeftPadZ(char* dest, const char* s, unsigned len);
char* TrimLeadPrimZ(char* s);
char* TrimLeadZ(char* dest, const char* s);
char* TrimTrailPrimZ(char* s);
char* TrimTrailZ(char* dest, const char* s);
char* TrimPrimZ(char* s);
char* TrimZ(char* dest, const char* s);
char* TrimSpacesPrimZ(char* s);
char* TrimSpacesZ(char* dest, const char* s);
// The odd fill character goes to the left here.
char* CenterChPrimZ(char* s, char c, unsigned len);
char* CenterChZ(char* dest, const char* s, char c, unsigned len);
char* CenterPrimZ(char* s, unsigned len);
char* CenterZ(char* dest, const char* s, unsigned len);
char* ScramblePrimZ(char* s, const char* key);
char* ScrambleZ(char* dest, const char* s, const char* key);
char* EntabZ(char* dest, const char* src, std::uint8_t tabSize);
char* DetabZ(char* dest, const char* src, std::uint8_t tabSize);

int CompStringZ(const char* s1, const char* s2);
int CompUCStringZ(const char* s1, const char* s2);
char* SoundexZ(char* dest, const char* s);
std::uint32_t MakeLetterSetZ(const char* s);
void BMMakeTableZ(const char* matchString, BTable& bt);
bool BMSearchZ(const void* buffer, unsigned bufLength, const BTable& bt, const char* matchString, unsigned& pos);
bool BMSearchUCZ(const void* buffer, unsigned bufLength, const BTable& bt, const char* matchString, unsigned& pos);

char* SubstituteZ(char* dest, const char* src, const char* fromStr, const char* toStr);
char* FilterZ(char* dest, const char* src, const char* filters);
bool CharExistsZ(const char* s, char c);
unsigned CharCountZ(const char* s, char c);
unsigned WordCountZ(const char* s, const char* wordDelims);
bool WordPositionZ(unsigned n, const char* s, const char* wordDelims, unsigned& pos);
char* ExtractWordZ(char* dest, unsigned n, const char* src, const char* wordDelims);
unsigned AsciiCountZ(const char* s, const char* wordDelims, char quote);
bool AsciiPositionZ(unsigned n, const char* s, const char* wordDelims, char quote, unsigned& pos);
char* ExtractAsciiZ(char* dest, unsigned n, const char* src, const char* wordDelims, char quote);
void WordWrapZ(char* dest, const char* inSt, char* overlap, unsigned margin, bool padToMargin);

bool HasExtensionZ(const char* name, unsigned& dotPos);
char* DefaultExtensionZ(char* dest, const char* name, const char* ext);
char* ForceExtensionZ(char* dest, const char* name, const char* ext);
char* JustExtensionZ(char* dest, const char* name);
char* JustFilenameZ(char* dest, const char* pathName);
char* JustNameZ(char* dest, const char* pathName);
char* JustPathnameZ(char* dest, const char* pathName);
char* AddBackSlashZ(char* dest, const char* dirName);
char* CleanPathNameZ(char* dest, const char* pathName);

bool StrChPosZ(const char* p, char c, unsigned& pos);
bool StrStPosZ(const char* p, const char* s, unsigned& pos);
char* StrStCopyZ(char* dest, const char* s, unsigned pos, unsigned count);
char* StrChInsertPrimZ(char* dest, char c, unsigned pos);
char* StrChInsertZ(char* dest, const char* s, char c, unsigned pos);
char* StrStInsertPrimZ(char* dest, const char* s, unsigned pos);
char* StrStInsertZ(char* dest, const char* s1, const char* s2, unsigned pos);
char* StrChDeletePrimZ(char* p, unsigned pos);
char* StrChDeleteZ(char* dest, const char* p, unsigned pos);
char* StrStDeletePrimZ(char* p, unsigned pos, unsigned count);
char* StrStDeleteZ(char* dest, const char* p, unsigned pos, unsigned count);
