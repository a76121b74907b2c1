#pragma once
// The program's 8-bit text (Latin-1 bytes in std::string) meets Qt's here.
#include <QString>
#include <string>

QString ToQString(const std::string& s);
std::string FromQString(const QString& s); // characters beyond Latin-1 become '?'
// Text a user types as a value (a String's or Character's text, a number
// box's), and the texts and messages that show it: characters beyond
// Latin-1 are held as Java's \uXXXX escapes (platform/rtl/unicodetext.h),
// so every character reaches the program.
QString EscapedToQString(const std::string& s);
std::string EscapedFromQString(const QString& s);

// Gives a widget built in code its component name, so that tests and
// look-ups find it by that name.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
