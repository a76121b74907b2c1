#pragma once
// The run-time library's string routines over the program's 8-bit text
// (std::string holding Latin-1 bytes).
#include <cstdint>
#include <string>

std::string AnsiUpperCase(const std::string& s);
std::string AnsiLowerCase(const std::string& s);
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
// Locale-aware comparisons of the class library: negative, 0 or positive.
int AnsiCompareText(const std::string& a, const std::string& b);
int AnsiCompareStr(const std::string& a, const std::string& b);
bool AnsiSameText(const std::string& a, const std::string& b);
// ASCII-only case folding, as the class library's CompareText and UpperCase.
int CompareText(const std::string& a, const std::string& b);
bool SameText(const std::string& a, const std::string& b);
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);

std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);

std::string IntToStr(std::int64_t value);
std::string IntToHex(std::int64_t value, int digits);
// Accepts blanks before, an optional sign, decimal digits or '$'/"0x" hex.
bool TryStrToInt(const std::string& s, int& value);
bool TryStrToInt64(const std::string& s, std::int64_t& value);
int StrToInt(const std::string& s); // EConvertError "'%s' is not a valid integer value"
int StrToIntDef(const std::string& s, int def);
// 0 to 15 for a hexadecimal digit of either case, else -1.
int HexDigitValue(char c);

// Java and other UTF-8 peers meet the program's Latin-1 text here.
std::string Latin1ToUtf8(const std::string& s);
std::string Utf8ToLatin1(const std::string& s); // characters beyond Latin-1 become '?'
