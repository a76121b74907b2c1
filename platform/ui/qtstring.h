#pragma once
// The program's 8-bit text (Latin-1 bytes in std::string) meets Qt's here.
#include <QString>
#include <string>

QString ToQString(const std::string& s);
std::string FromQString(const QString& s); // characters beyond Latin-1 become '?'

// Gives a widget built in code its component name, so that tests and
// look-ups find it by that name.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
