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
// A file's path is the file system's own bytes (UTF-8 here), never the
// program's Latin-1 text: a folder named in any script opens as it is.
std::string PathFromQString(const QString& path);
QString PathToQString(const std::string& path);
// A path in a message: its characters, as the message boxes show them.
std::string PathForMessage(const std::string& path);
// A name the user types (a variable's, a procedure's, a unit's, a
// package's, a window's title) stays plain Latin-1 text: Java names,
// stored files, the designer and the debugger's matching take it as it is.
// Empty when the typed text fits; else the refusal to show where it was
// typed, naming it as typed ("the <what> ...").
std::string BeyondLatin1Refusal(const QString& typed, const std::string& what = "name");

// Gives a widget built in code its component name, so that tests and
// look-ups find it by that name.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
