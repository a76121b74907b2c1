#include "platform/ui/qtstring.h"

#include <QFile>
#include <algorithm>

#include "platform/rtl/unicodetext.h"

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

std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString PathToQString(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathForMessage(const std::string& path) { return EscapedFromQString(PathToQString(path)); }

QString EscapedToQString(const std::string& s)
{
    const std::u16string text = EscapedToUtf16(s);
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string EscapedFromQString(const QString& s)
{
    return Utf16ToEscaped(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())));
}

std::string BeyondLatin1Refusal(const QString& typed, const std::string& what)
{
    const QList<uint> points = typed.toUcs4();
    if (std::all_of(points.begin(), points.end(), [](uint c) { return c <= 0xFF; }))
        return {};
    // Message boxes show escapes as their characters: the name as typed.
    return "The " + what + " \"" + EscapedFromQString(typed) +
           "\" cannot be used: it may hold only the letters, digits and signs of Western European languages "
           "(Latin-1).";
}
