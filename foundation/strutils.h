#pragma once
// Text routines of the extra controls and the placement and storage
// components: removal and filling, words and fields, wildcards, number
// conversions, quoting, a repeating-key XOR and command-line switches.
// Positions count from 1; only blanks (32) count as spaces.
#include <cstdint>
#include <string>

#include "platform/rtl/charset.h"

std::string DelChars(const std::string& s, char chr);
std::string DelSpace(const std::string& s);
std::string DelBSpace(const std::string& s);
std::string DelESpace(const std::string& s);
std::string DelRSpace(const std::string& s);
std::string DelSpace1(const std::string& s);
std::string Tab2Space(const std::string& s, std::uint8_t numb);
std::string MakeStr(char c, int n);
std::string MS(char c, int n);
std::string AddChar(char c, const std::string& s, int n);
std::string AddCharR(char c, const std::string& s, int n);
std::string LeftStr(const std::string& s, int n);
std::string RightStr(const std::string& s, int n);
std::string CenterStr(const std::string& s, int len);

bool IsEmptyStr(const std::string& s, const TSysCharSet& emptyChars);
int NPos(const std::string& c, const std::string& s, int n);
int FindPart(const std::string& helpWilds, const std::string& inputStr);
bool IsWordPresent(const std::string& w, const std::string& s, const TSysCharSet& wordDelims);
int CompStr(const std::string& s1, const std::string& s2);
int CompText(const std::string& s1, const std::string& s2);

std::string ReplaceStr(const std::string& s, const std::string& srch, const std::string& replace);
std::string Copy2Symb(const std::string& s, char symb);
std::string Copy2SymbDel(std::string& s, char symb);
std::string Copy2Space(const std::string& s);
std::string Copy2SpaceDel(std::string& s);

int WordCount(const std::string& s, const TSysCharSet& wordDelims);
int WordPosition(int n, const std::string& s, const TSysCharSet& wordDelims);
std::string ExtractWord(int n, const std::string& s, const TSysCharSet& wordDelims);
std::string ExtractWordPos(int n, const std::string& s, const TSysCharSet& wordDelims, int& pos);
std::string ExtractDelimited(int n, const std::string& s, const TSysCharSet& delims);
std::string ExtractSubstr(const std::string& s, int& pos, const TSysCharSet& delims);
std::string AnsiProperCase(const std::string& s, const TSysCharSet& wordDelims);

std::string QuotedString(const std::string& s, char quote);
std::string ExtractQuotedString(const std::string& s, char quote);
// The OEM code page is code page 850; both directions keep every byte.
std::string StrToOem(const std::string& ansiStr);
std::string OemToAnsiStr(const std::string& oemStr);

std::string Dec2Hex(std::int32_t n, std::uint8_t a);
std::string D2H(std::int32_t n, std::uint8_t a);
std::int32_t Hex2Dec(const std::string& s);
std::int32_t H2D(const std::string& s);
// Bases below 2 give an empty number (only the padding).
std::string Dec2Numb(std::int32_t n, std::uint8_t a, std::uint8_t b);
std::int32_t Numb2Dec(const std::string& s, std::uint8_t b);
std::int32_t RomanToInt(const std::string& s);
std::string IntToRoman(std::int32_t value);
// Spaces below 1 give no blanks.
std::string IntToBin(std::int32_t value, int digits, int spaces);
std::string Numb2USA(const std::string& s);

bool IsWild(const std::string& inputStr, const std::string& wilds, bool ignoreCase);

// Short strings: both are cut to 255 characters.
std::string XorString(const std::string& key, const std::string& src);
std::string XorEncode(const std::string& key, const std::string& source);
std::string XorDecode(const std::string& key, const std::string& source);

std::string GetCmdLineArg(const std::string& switchName, const TSysCharSet& switchChars);
