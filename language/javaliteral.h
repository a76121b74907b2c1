#pragma once
// Java literal text: typed constants are written into token text as Java
// literals and read back from them.
#include <string>

std::string EscapeJavaChar(char c);
std::string QuoteJavaString(const std::string& text);
std::string QuoteJavaChar(char c);
// The text between matching double or single quotes, with the escapes of
// the two quotes and of the backslash resolved and other escapes kept as
// written; any other text unchanged.
std::string UnquoteJavaLiteral(const std::string& text);
