#pragma once
// A text put into a box as a user does, typed key by key or pasted, and
// the Java the project's writer makes of the token text it gives: shared
// by the tests of the dialogs that take a Character or a text in any script.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flowchart/simpleexpression.h"
#include "language/javaemit.h"
#include "language/ptoken.h"

inline std::string JavaOfTokenText(const std::string& code)
{
    const std::unique_ptr<P_SimpleExpression> expression = P_SimpleExpression::Parse(code);
    return expression ? SimpleExpressionToJava(expression.get(), nullptr, nullptr) : "(no expression: " + code + ")";
}

// A character outside the basic plane has no key of its own: only pasted.
inline bool HasSurrogateUnits(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// Each way a user puts text into a box, typed (where it has keys) and
// pasted, named in the failures of what enter checks.
template <typename Enter>
void ForEachWayOfEntering(const QString& text, Enter enter)
{
    for (const bool pasted : {false, true}) {
        if (!pasted && HasSurrogateUnits(text))
            continue;
        SCOPED_TRACE(text.toStdString() + (pasted ? " pasted" : " typed"));
        enter(pasted);
    }
}

inline void TypeOrPaste(QLineEdit* edit, const QString& text, bool pasted)
{
    edit->setFocus(Qt::TabFocusReason);
    edit->selectAll();
    if (!pasted) {
        // Key by key; a character beyond ASCII comes as the text of its key.
        for (const QChar c : text) {
            if (c.unicode() < 128) {
                QTest::keyClick(edit, c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
        return;
    }
    QApplication::clipboard()->setText(text);
    edit->paste();
}

// Texts put into a Character place, with the character Java holds for
// each one taken; empty where the text must be refused.
struct TCharacterCase {
    QString Typed;
    std::u16string Held;
};

inline const std::vector<TCharacterCase>& CharacterCases()
{
    static const std::vector<TCharacterCase> cases{
        {"127", u""},
        {"65535", u""},
        {"AB", u""},
        {"'a'", u""},
        {"\\q", u""},
        {QString::fromUtf8("\xce\xa9\xce\xa9"), u""},
        {QString::fromUtf8("\xf0\x9d\x84\x9e"), u""}, // beyond what Java's char holds
        {"\\n", u"\n"},
        {"\\t", u"\t"},
        {QString::fromUtf8("\xce\xa9"), u"\u03a9"},
        {QString::fromUtf8("\xd0\x96"), u"\u0416"},
        {QString::fromUtf8("\xe4\xb8\xad"), u"\u4e2d"},
        {QString::fromUtf8("\xd9\xa1"), u"\u0661"},
    };
    return cases;
}

// Strings in several scripts, with backslashes that do and do not start an
// escape, and a character beyond the basic plane (only pasted).
inline const std::vector<QString>& AnyScriptTexts()
{
    static const std::vector<QString> texts{
        QString::fromUtf8("\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1"),
        QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \"\xd0\xbc\xd0\xb8\xd1\x80\""),
        QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c"),
        QString::fromUtf8("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd9\xa1\xd9\xa2\xd9\xa3"),
        QString::fromUtf8("\\u0041 \xce\xa9 \\"),
        QString::fromUtf8("C:\\new\\\xce\xa9\\u00e9"),
        QString::fromUtf8("\\\\\xe4\xb8\xad\\\\\\u4e2d"),
        QString::fromUtf8("caf\xc3\xa9 \xf0\x9d\x84\x9e"),
    };
    return texts;
}
