#include "platform/ui/maskedit.h"

#include <QApplication>

#include "platform/ui/qtstring.h"

namespace {

// The mask's fields: the mask proper, the literal flag, the blank.
struct TMaskFields {
    std::string Mask;
    std::string Literals = "1";
    char Blank = '_';
};

TMaskFields SplitMask(const std::string& editMask)
{
    TMaskFields fields;
    // A ';' escaped with '\' belongs to the mask; the last two unescaped
    // separators start the other fields.
    std::size_t first = std::string::npos;
    std::size_t second = std::string::npos;
    for (std::size_t i = 0; i < editMask.size(); ++i) {
        if (editMask[i] == '\\') {
            ++i;
            continue;
        }
        if (editMask[i] == ';') {
            if (first == std::string::npos)
                first = i;
            else if (second == std::string::npos)
                second = i;
        }
    }
    fields.Mask = editMask.substr(0, first);
    if (first == std::string::npos)
        return fields;
    fields.Literals = editMask.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos && second + 1 < editMask.size())
        fields.Blank = editMask[second + 1];
    return fields;
}

// Qt's mask characters: any of them meant literally is escaped.
bool QtSpecial(char c)
{
    static const std::string special = "AaNnXx90DdHhBb#<>![]{}\\;";
    return special.find(c) != std::string::npos;
}

char TranslatedMaskChar(char c)
{
    switch (c) {
    case 'L': return 'A'; // a letter
    case 'l': return 'a';
    case 'A': return 'N'; // a letter or digit
    case 'a': return 'n';
    case 'C': return 'X'; // any character
    case 'c': return 'x';
    case '0': return '9'; // a digit
    case '9': return '0';
    case '#': return '#';
    default: return 0;
    }
}

std::string FromForm(TTextForm form, const QString& text)
{
    switch (form) {
    case TTextForm::Escaped:
        return EscapedFromQString(text);
    case TTextForm::Path:
        return PathFromQString(text);
    case TTextForm::Latin1:
        break;
    }
    return FromQString(text);
}

QString ToForm(TTextForm form, const std::string& text)
{
    switch (form) {
    case TTextForm::Escaped:
        return EscapedToQString(text);
    case TTextForm::Path:
        return PathToQString(text);
    case TTextForm::Latin1:
        break;
    }
    return ToQString(text);
}

} // namespace

QString QtInputMask(const std::string& editMask)
{
    const TMaskFields fields = SplitMask(editMask);
    if (fields.Mask.empty())
        return {};
    std::string out;
    const std::string& m = fields.Mask;
    for (std::size_t i = 0; i < m.size(); ++i) {
        const char c = m[i];
        if (c == '!')
            continue; // where blanks go has no counterpart in Qt
        if (c == '<' && i + 1 < m.size() && m[i + 1] == '>') {
            out += '!';
            ++i;
            continue;
        }
        if (c == '<' || c == '>') {
            out += c;
            continue;
        }
        if (c == '\\' && i + 1 < m.size()) {
            ++i;
            if (QtSpecial(m[i]))
                out += '\\';
            out += m[i];
            continue;
        }
        if (const char t = TranslatedMaskChar(c)) {
            out += t;
            continue;
        }
        const char literal = c == '_' ? ' ' : c;
        if (QtSpecial(literal))
            out += '\\';
        out += literal;
    }
    out += ';';
    out += fields.Blank;
    return ToQString(out);
}

bool MaskSavesLiterals(const std::string& editMask) { return SplitMask(editMask).Literals != "0"; }

TCustomMaskEdit::TCustomMaskEdit(QWidget* owner) : TControl<QLineEdit>(owner)
{
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

std::string TCustomMaskEdit::GetText() const
{
    if (EditMask.empty() || MaskSavesLiterals(EditMask))
        return FromForm(Form, text());
    // Only what was typed: the positions of the mask's literals are left out.
    const QString shown = displayText();
    const QString mask = inputMask();
    QString typed;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < mask.size() && mask[i] != ';' && pos < shown.size(); ++i) {
        const QChar c = mask[i];
        if (c == '<' || c == '>' || c == '!')
            continue;
        if (c == '\\') {
            ++i;
            ++pos;
            continue;
        }
        if (QtSpecial(static_cast<char>(c.toLatin1())))
            typed += shown[pos];
        ++pos;
    }
    const QChar blank = mask.size() >= 2 && mask[mask.size() - 2] == ';' ? mask.back() : QChar(' ');
    typed.replace(blank, ' ');
    return FromForm(Form, typed);
}

void TCustomMaskEdit::SetText(const std::string& text) { setText(ToForm(Form, text)); }

void TCustomMaskEdit::SetEditMask(const std::string& value)
{
    if (value == EditMask)
        return;
    EditMask = value;
    setInputMask(QtInputMask(value));
}

void TCustomMaskEdit::SetMaxLength(int value)
{
    MaxLength = value;
    setMaxLength(value > 0 ? value : 32767);
}

void TCustomMaskEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TCustomMaskEdit::KeyPress(char& key)
{
    TControl<QLineEdit>::KeyPress(key);
    const auto c = static_cast<unsigned char>(key);
    if (key != 0 && (c >= 32 || c == 8) && !EditCanModify()) {
        key = 0;
        return;
    }
    if (CharCase == ecUpperCase && key >= 'a' && key <= 'z')
        key = static_cast<char>(key - 'a' + 'A');
    else if (CharCase == ecLowerCase && key >= 'A' && key <= 'Z')
        key = static_cast<char>(key - 'A' + 'a');
}

void TCustomMaskEdit::focusInEvent(QFocusEvent* e)
{
    // Qt selects everything on keyboard entry by itself; here AutoSelect
    // (and a descendant's SelectAll) decides.
    const bool hadSelection = hasSelectedText();
    TControl<QLineEdit>::focusInEvent(e);
    if (!hadSelection && hasSelectedText())
        deselect();
    // Entering with the mouse places the caret where it was pressed.
    if (AutoSelect && e->reason() != Qt::MouseFocusReason)
        SelectAll();
}
