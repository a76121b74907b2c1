#pragma once
// Routines over the program's 8-bit text (std::string): paths, words,
// characters, numbers, padding, tabs, comparison and searching. Positions are
// 1-based, 0 means not found. None of them raises or touches the file system.
//
// Paths: '\' and '/' both separate on input and every separator a routine
// produces is '/'. ':' separates only as a drive colon (a letter then ':' at
// the start), so "C:name" splits while "/x/a:b" does not.
#include <array>
#include <cstdint>
#include <string>

// Paths.
bool HasExtensionL(const std::string& name, unsigned& dotPos);
std::string DefaultExtensionL(const std::string& name, const std::string& ext);
std::string ForceExtensionL(const std::string& name, const std::string& ext);
std::string JustFilenameL(const std::string& pathName);
std::string JustNameL(const std::string& pathName);
std::string JustExtensionL(const std::string& name);
std::string JustPathnameL(const std::string& pathName);
std::string AddBackSlashL(const std::string& dirName);
std::string CleanPathNameL(const std::string& pathName);

// Characters and words.
bool CharExistsL(const std::string& s, char c);
unsigned CharCountL(const std::string& s, char c);
bool StrChPosL(const std::string& p, char c, unsigned& pos);
bool StrStPosL(const std::string& p, const std::string& s, unsigned& pos);
std::string StrStCopyL(const std::string& s, unsigned pos, unsigned count);
std::string StrChInsertL(const std::string& s, char c, unsigned pos);
std::string StrStInsertL(const std::string& s1, const std::string& s2, unsigned pos);
std::string StrChDeleteL(const std::string& s, unsigned pos);
std::string StrStDeleteL(const std::string& s, unsigned pos, unsigned count);
std::string SubstituteL(const std::string& s, const std::string& fromStr, const std::string& toStr);
std::string FilterL(const std::string& s, const std::string& filters);
unsigned WordCountL(const std::string& s, const std::string& wordDelims);
bool WordPositionL(unsigned n, const std::string& s, const std::string& wordDelims, unsigned& pos);
std::string ExtractWordL(unsigned n, const std::string& s, const std::string& wordDelims);
unsigned AsciiCountL(const std::string& s, const std::string& wordDelims, char quote);
bool AsciiPositionL(unsigned n, const std::string& s, const std::string& wordDelims, char quote, unsigned& pos);
std::string ExtractAsciiL(unsigned n, const std::string& s, const std::string& wordDelims, char quote);
void WordWrapL(const std::string& inSt, std::string& outSt, std::string& overlap, unsigned margin,
               bool padToMargin);

// Numbers.
std::string HexBL(std::uint8_t b);
std::string HexWL(std::uint16_t w);
std::string HexLL(std::uint32_t l);
std::string HexPtrL(const void* p);
std::string BinaryBL(std::uint8_t b);
std::string BinaryWL(std::uint16_t w);
std::string BinaryLL(std::uint32_t l);
std::string OctalBL(std::uint8_t b);
std::string OctalWL(std::uint16_t w);
std::string OctalLL(std::uint32_t l);
// On failure the out value holds the error position (see the header note).
bool Str2Int16L(const std::string& s, std::int16_t& i);
bool Str2WordL(const std::string& s, std::uint16_t& i);
bool Str2LongL(const std::string& s, std::int32_t& i);
bool Str2RealL(const std::string& s, double& r);
bool Str2ExtL(const std::string& s, long double& r);
std::string Long2StrL(std::int32_t l);
std::string Real2StrL(double r, std::uint8_t width, std::int8_t places);
std::string Ext2StrL(long double r, std::uint8_t width, std::int8_t places);
std::string ValPrepL(const std::string& s);
std::string CommaizeChL(std::int32_t l, char ch);
std::string CommaizeL(std::int32_t l);
std::string FloatFormL(const std::string& mask, long double r, const std::string& ltCurr,
                       const std::string& rtCurr, char sep, char decPt);
std::string LongIntFormL(const std::string& mask, std::int32_t l, const std::string& ltCurr,
                         const std::string& rtCurr, char sep);

// Padding, trimming, tabs.
std::string CharStrL(char c, unsigned len);
std::string PadChL(const std::string& s, char c, unsigned len);
std::string PadL(const std::string& s, unsigned len);
std::string LeftPadChL(const std::string& s, char c, unsigned len);
std::string LeftPadL(const std::string& s, unsigned len);
std::string CenterChL(const std::string& s, char c, unsigned len);
std::string CenterL(const std::string& s, unsigned len);
std::string TrimLeadL(const std::string& s);
std::string TrimTrailL(const std::string& s);
std::string TrimL(const std::string& s);
std::string TrimSpacesL(const std::string& s);
std::string EntabL(const std::string& s, std::uint8_t tabSize);
std::string DetabL(const std::string& s, std::uint8_t tabSize);
std::string ScrambleL(const std::string& s, const std::string& key);

// Comparison and searching.
using BTable = std::array<std::uint8_t, 256>;
int CompStringL(const std::string& s1, const std::string& s2);
int CompUCStringL(const std::string& s1, const std::string& s2);
std::string SoundexL(const std::string& s);
std::uint32_t MakeLetterSetL(const std::string& s);
void BMMakeTableL(const std::string& matchString, BTable& bt);
bool BMSearchL(const void* buffer, unsigned bufLength, const BTable& bt, const std::string& matchString,
               unsigned& pos);
bool BMSearchUCL(const void* buffer, unsigned bufLength, const BTable& bt, const std::string& matchString,
                 unsigned& pos);
