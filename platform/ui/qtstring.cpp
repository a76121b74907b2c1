#include "platform/ui/qtstring.h"

QString ToQString(const std::string& s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

std::string FromQString(const QString& s)
{
    // By code point, so that a character outside the basic plane is one '?'.
    std::string result;
    result.reserve(static_cast<size_t>(s.size()));
    for (const char32_t c : s.toUcs4())
        result += c <= 0xFF ? static_cast<char>(c) : '?';
    return result;
}
