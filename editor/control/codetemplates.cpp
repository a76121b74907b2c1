#include "editor/control/codetemplates.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "editor/engine/edstream.h"
#include "editor/engine/shortcuttext.h"
#include "editor/engine/smsettings.h"
#include "editor/control/templatescripting.h"
#include "editor/engine/textstore.h"
#include "platform/rtl/format.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace {

std::string Trim(const std::string& s)
{
    size_t a = 0;
    size_t b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

// Line breaks of any kind become single CRs.
std::string WithCRs(const std::string& text)
{
    std::string out(text.size() + 1, '\0');
    const int n = RTAdjustLineBreaks_FixedLen(out.data(), text.data(), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

TSM_CharGroup AnyCharacter()
{
    TSM_CharGroup group;
    group.Negated = 1;
    return group;
}

QString ToQ(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

constexpr size_t MaxMacroName = 255;
constexpr int NameRole = Qt::UserRole;
constexpr int DescriptionRole = Qt::UserRole + 1;

QFont BoldOf(QFont font)
{
    font.setBold(true);
    return font;
}

// Draws an item: the description, then the name in bold in its column.
class TTemplateItemDelegate : public QStyledItemDelegate {
public:
    explicit TTemplateItemDelegate(const TMacroKeywords* owner, QObject* parent) : QStyledItemDelegate(parent), Owner(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), QFontMetrics(BoldOf(option.font)).height() + 2};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        QRect r = option.rect.adjusted(2, 0, 0, 0);
        painter->setFont(option.font);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data(DescriptionRole).toString());
        r.setLeft(option.rect.left() + Owner->MaxDescWidth + 24);
        painter->setFont(BoldOf(option.font));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data(NameRole).toString());
    }

private:
    const TMacroKeywords* Owner;
};

} // namespace

// Turns the popup list's keys, double clicks and focus loss into the
// handlers of its engine.
class TMacroKeywords::TPopupFilter : public QObject {
public:
    explicit TPopupFilter(TMacroKeywords* owner) : Owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            Owner->TemplateBoxExit();
            return false;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            Owner->TemplateBoxSelect();
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Owner->TemplateBoxKeyDown(VK_RETURN);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Owner->TemplateBoxKeyDown(VK_ESCAPE);
            return true;
        }
        const QString text = key->text();
        if (text.size() != 1 || text[0].unicode() < 32 || text[0].unicode() > 255)
            return false;
        char ch = static_cast<char>(text[0].unicode());
        Owner->TemplateBoxKeyPress(ch);
        return ch == 0;
    }

private:
    TMacroKeywords* Owner;
};

// --- The engine -----------------------------------------------------------

TMacroKeywords::TMacroKeywords() { ActiveStates = TSet256::Of({0}); }

TMacroKeywords::~TMacroKeywords()
{
    if (PopupBox)
        PopupBox->removeEventFilter(Filter.get());
    delete PopupBox.data(); // the editor would free it later; its filter goes now
    Reset();
}

void TMacroKeywords::Reset()
{
    TKeywords::Clear();
    if (Macros)
        for (int i = 0; i < Macros->GetCount(); ++i)
            delete static_cast<TMacroData*>(Macros->GetObject(i));
    Macros.reset();
    SeedMatch = nullptr;
}

const TMacroData* TMacroKeywords::MacroData(int index) const
{
    if (!Macros || index < 0 || index >= Macros->GetCount())
        return nullptr;
    return static_cast<const TMacroData*>(Macros->GetObject(index));
}

QListWidget* TMacroKeywords::GetPopupBox() const { return PopupBox.data(); }

void TMacroKeywords::EditorGoing(TMacroEditor* editor)
{
    const bool held = PopupBox && PopupBox->parentWidget() == editor->GetWidget();
    if (Editor == editor)
        Editor = nullptr;
    if (!held)
        return;
    PopupBox->removeEventFilter(Filter.get());
    PopupBox->viewport()->removeEventFilter(Filter.get());
    delete PopupBox.data();
}

void TMacroKeywords::AddToTree(const std::string& name, bool caseSensitive, const TMacroData* data)
{
    std::string reversed;
    ReverseKeyword(name, reversed);
    Add(reversed, caseSensitive, AnyCharacter(), TSet256::Of({0}), reinterpret_cast<std::intptr_t>(data));
}

void TMacroKeywords::RemoveMacroEntry(const std::string& name)
{
    if (!Macros)
        return;
    int index = -1;
    if (!Macros->Find(name, index))
        return;
    delete static_cast<TMacroData*>(Macros->GetObject(index));
    Macros->Delete(index);
}

void TMacroKeywords::AddMacro(const std::string& name, const std::string& description, bool caseSensitive,
                              const std::string& body)
{
    // Names are stored as short strings; the cut also keeps the tree,
    // freed recursively, shallow.
    const std::string cut = name.substr(0, MaxMacroName);
    const std::string key = caseSensitive ? cut : LowerCase(cut);
    bool replaced = false;
    if (Macros) {
        int index = -1;
        replaced = Macros->Find(key, index);
        RemoveMacroEntry(key);
    } else {
        Macros = std::make_unique<TStringList>();
        Macros->SetSorted(true);
    }
    auto data = std::make_unique<TMacroData>(TMacroData{description, WithCRs(body)});
    const TMacroData* stored = data.get();
    Macros->AddObject(key, data.release()); // the table owns its data
    // The tree holds one definition per word: a replaced name is rebuilt.
    if (replaced)
        Invalidate();
    else
        AddToTree(key, caseSensitive, stored);
}

void TMacroKeywords::Invalidate()
{
    TKeywords::Clear();
    if (Macros)
        for (int i = 0; i < Macros->GetCount(); ++i)
            AddToTree(Macros->Get(i), false, MacroData(i));
    ResetSeed(std::string());
}

void TMacroKeywords::ResetSeed(const std::string& text)
{
    if (text.empty()) {
        Seed.clear();
        SeedMatch = nullptr;
        return;
    }
    Seed = text.substr(0, 255);
    while (!Seed.empty()) {
        int reached = 0;
        TKeywordNode* node = MatchKeyword(Seed, reached, false);
        if (node && reached == static_cast<int>(Seed.size()) + 1) {
            SeedMatch = node;
            return;
        }
        Seed.erase(0, 1);
    }
    SeedMatch = nullptr;
}

bool TMacroKeywords::IsActivateKey(std::uint16_t key, TShiftState shift) const
{
    return Enabled && ShortCut(key, shift) == ActivateKey;
}

bool TMacroKeywords::KeyPressed(TMacroEditor* editor, std::uint16_t& key, bool& handled, TShiftState shift)
{
    CurrentWord.clear();
    handled = false;
    if (!editor || !IsActivateKey(key, shift))
        return false;
    Editor = editor;
    const TTextStore& store = editor->GetStore();
    const std::int32_t caret = std::clamp(editor->GetSelection().End, 0, store.GetNumChars());
    if (store.GetNumChars() > 0) {
        TEdStream stream(&store);
        std::int32_t start = 0;
        const TLine* line = store.LineFromPos(caret, &start);
        stream.UseBuffer(line, caret - start, start);
        const TKeywordDef* def = nullptr;
        std::int32_t lineOffset = 0;
        std::int32_t matchStart = 0;
        std::int32_t len = 0;
        if (caret > 0) {
            stream.yyretard();
            def = MatchStream(stream, false, false, lineOffset, matchStart, len);
        }
        if (!def) {
            const char at = caret < store.GetNumChars() ? store.GetText(caret, caret + 1)[0] : '\0';
            if (!editor->IsWordStartChar(at) && !editor->IsWordChar(at)) {
                std::int32_t from = caret;
                while (from > 0) {
                    const char c = store.GetText(from - 1, from)[0];
                    if (!editor->IsWordStartChar(c) && !editor->IsWordChar(c))
                        break;
                    --from;
                }
                CurrentWord = LowerCase(store.GetText(from, caret));
            }
        } else if (OnMacroFire) {
            const std::string name = store.GetText(caret - len, caret);
            const auto* data = reinterpret_cast<const TMacroData*>(def->Value);
            std::string replacement = data ? data->Body : std::string();
            OnMacroFire(this, name, replacement);
            handled = SwallowKey != 0;
            return true;
        }
    }
    if (Macros && PopupAllowed && editor->GetWidget())
        OpenPopup();
    return false;
}

void TMacroKeywords::OpenPopup()
{
    QWidget* owner = Editor->GetWidget();
    SavedHideSelection = Editor->GetHideSelection() ? 1 : 0;
    const std::int32_t caret = Editor->GetSelection().End;
    if (!CurrentWord.empty()) {
        Editor->SetSelection(TChRange{caret - static_cast<std::int32_t>(CurrentWord.size()), caret});
        Editor->SetHideSelection(false);
    }
    if (RecreatePopup || !PopupBox) {
        delete PopupBox.data();
        auto* box = new QListWidget(owner); // owned by the editor
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        box->setFont(font);
        box->setFrameShape(QFrame::Box);
        box->setFrameShadow(QFrame::Plain);
        box->setItemDelegate(new TTemplateItemDelegate(this, box));
        box->setUniformItemSizes(true);
        if (!Filter)
            Filter = std::make_unique<TPopupFilter>(this);
        box->installEventFilter(Filter.get());
        box->viewport()->installEventFilter(Filter.get());
        PopupBox = box;
    } else {
        PopupBox->setParent(owner);
        PopupBox->clear();
    }
    PopupBox->hide();

    const QFontMetrics plain(PopupBox->font());
    const QFontMetrics bold(BoldOf(PopupBox->font()));
    int chosen = 0;
    bool found = false;
    for (int i = 0; i < Macros->GetCount(); ++i) {
        const std::string name = Macros->Get(i);
        const std::string desc = MacroData(i)->Description;
        MaxDescWidth = std::max(MaxDescWidth, plain.horizontalAdvance(ToQ(desc)));
        MaxNameWidth = std::max(MaxNameWidth, bold.horizontalAdvance(ToQ(name)));
        auto* item = new QListWidgetItem(ToQ(desc + "\t" + name), PopupBox); // the list owns it
        item->setData(NameRole, ToQ(name));
        item->setData(DescriptionRole, ToQ(desc));
        if (!found && name.find(CurrentWord) != std::string::npos) {
            chosen = i;
            found = true;
        }
    }

    const QPoint at = Editor->PosFromChar(caret);
    const int itemHeight = bold.height() + 2;
    const int height = std::min(Macros->GetCount(), 10) * itemHeight + 2 * PopupBox->frameWidth();
    const int width = MaxDescWidth + MaxNameWidth + 48;
    const int top = height + at.y() < owner->height() ? at.y() + Editor->GetLineHeight() : at.y() - height;
    int left = at.x();
    if (left + width > owner->width())
        left = owner->width() - 24 - width;
    PopupBox->setGeometry(left, top, width, height);
    if (PopupBox->count() > 0)
        PopupBox->setCurrentRow(chosen);
    TypedText.clear();
    PopupBox->raise();
    PopupBox->show();
    PopupBox->setFocus();
}

void TMacroKeywords::TemplateBoxExit()
{
    if (!PopupBox || !Editor)
        return;
    PopupBox->hide();
    Editor->SetHideSelection(SavedHideSelection != 0);
    const std::int32_t end = Editor->GetSelection().End;
    Editor->SetSelection(TChRange{end, end});
}

void TMacroKeywords::TemplateBoxKeyDown(std::uint16_t key)
{
    if (key == VK_RETURN)
        TemplateBoxSelect();
    else if (key == VK_ESCAPE && Editor)
        Editor->SetFocus();
}

void TMacroKeywords::TemplateBoxKeyPress(char& key)
{
    if (!PopupBox)
        return;
    auto select = [this](const std::string& typed) {
        for (int i = 0; i < PopupBox->count(); ++i) {
            const std::string name = LowerCase(PopupBox->item(i)->data(NameRole).toString().toStdString());
            if (name.compare(0, typed.size(), LowerCase(typed)) == 0) {
                PopupBox->setCurrentRow(i);
                PopupBox->viewport()->update();
                return true;
            }
        }
        return false;
    };
    TypedText += key;
    if (select(TypedText)) {
        key = 0;
        return;
    }
    if (TypedText.size() == 1) {
        TypedText.clear();
        return; // the key goes to the list
    }
    TypedText = std::string(1, key);
    if (!select(TypedText))
        TypedText.clear();
    key = 0;
}

void TMacroKeywords::TemplateBoxSelect()
{
    if (PopupBox && PopupBox->currentRow() >= 0)
        FireFromPopUp(PopupBox->currentRow());
    if (Editor)
        Editor->SetFocus();
}

void TMacroKeywords::FireFromPopUp(int index)
{
    if (!OnMacroFire || !PopupBox || index < 0 || index >= PopupBox->count() || !Macros)
        return;
    const std::string name = LowerCase(PopupBox->item(index)->data(NameRole).toString().toStdString());
    int i = -1;
    if (!Macros->Find(name, i))
        return;
    if (Editor && name.find(CurrentWord) == std::string::npos) {
        const std::int32_t end = Editor->GetSelection().End;
        Editor->SetSelection(TChRange{end, end});
    }
    std::string replacement = MacroData(i)->Body;
    OnMacroFire(this, std::string(), replacement);
}

// --- Templates ------------------------------------------------------------

void TCodeTemplates::Define(const std::string& name, const std::string& description, const std::string& body)
{
    AddMacro(name, description, false, body);
}

void TCodeTemplates::Remove(const std::string& name)
{
    RemoveMacroEntry(LowerCase(name));
    Invalidate();
}

bool TCodeTemplates::IsTemplateKnown(const std::string& name, std::string& body) const
{
    std::string reversed;
    ReverseKeyword(name, reversed);
    int reached = 0;
    const TKeywordNode* node = MatchKeyword(reversed, reached, false);
    if (!node || reversed.empty() || reached != static_cast<int>(reversed.size()) + 1 || !node->Definitions)
        return false;
    const auto* data = reinterpret_cast<const TMacroData*>(node->Definitions->Value);
    body = data ? data->Body : std::string();
    return true;
}

void TCodeTemplates::Assign(const TObject* source)
{
    const auto* other = dynamic_cast<const TCodeTemplates*>(source);
    if (!other)
        throw Exception(Format("Cannot assign %s to %s", {source ? source->ClassName() : std::string("nil"), ClassName()}));
    TMemoryStream s;
    other->SaveToStream(s);
    s.SetPosition(0);
    LoadFromStream(s);
}

void TCodeTemplates::SaveToFile(const std::string& fileName) const
{
    if (!Macros)
        return;
    std::remove(fileName.c_str());
    std::string text;
    for (int i = 0; i < Macros->GetCount(); ++i) {
        const TMacroData* data = MacroData(i);
        text += "[" + Macros->Get(i) + " | " + data->Description + "]\r\n";
        const std::string& body = data->Body;
        size_t from = 0;
        while (from < body.size()) {
            const size_t cr = body.find('\r', from);
            const size_t end = cr == std::string::npos ? body.size() : cr;
            text += body.substr(from, end - from) + "\r\n";
            from = end + 1;
        }
    }
    SaveFileAtomically(fileName, text);
}

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// One template of the file: the header at pos (a '['), its body up to the
// next line that begins with '['.
struct TTemplateText {
    std::string Name;
    std::string Description;
    std::string Body;
};

size_t NextHeader(const std::string& text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i)
        if (text[i] == '[' && (i == 0 || IsBreak(text[i - 1])))
            return i;
    return std::string::npos;
}

TTemplateText ReadTemplate(const std::string& text, size_t& pos)
{
    TTemplateText t;
    size_t i = pos + 1; // past '['
    const size_t nameStart = i;
    while (i < text.size() && !IsBreak(text[i]) && text[i] != ']' && text[i] != '|')
        ++i;
    t.Name = Trim(text.substr(nameStart, i - nameStart));
    if (i < text.size() && text[i] == '|') {
        const size_t descStart = ++i;
        while (i < text.size() && !IsBreak(text[i]) && text[i] != ']')
            ++i;
        t.Description = Trim(text.substr(descStart, i - descStart));
    }
    if (i < text.size() && text[i] == ']')
        ++i;
    for (int n = 0; n < 2 && i < text.size() && IsBreak(text[i]); ++n)
        ++i;
    // A header's own line may hold more after ']': it is not body.
    const size_t next = NextHeader(text, i);
    const size_t end = next == std::string::npos ? text.size() : next;
    std::string body = text.substr(i, end - i);
    // The break that ends the last body line belongs to no line.
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
        body.resize(body.size() - 2);
    else if (!body.empty() && IsBreak(body.back()))
        body.pop_back();
    t.Body = body;
    pos = end;
    return t;
}

} // namespace

void TCodeTemplates::LoadFromFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EFOpenError("Cannot open file \"" + fileName + "\" for reading");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reset();
    size_t pos = text.find('[');
    while (pos != std::string::npos && pos < text.size()) {
        const TTemplateText t = ReadTemplate(text, pos);
        if (!t.Name.empty()) // a damaged header names nothing
            AddMacro(t.Name, t.Description, false, t.Body);
        pos = text.find('[', pos);
    }
}

void TCodeTemplates::SaveToStream(TStream& stream) const
{
    const std::int32_t count = Macros ? Macros->GetCount() : 0;
    SWriteLongint(stream, count);
    for (int i = 0; i < count; ++i) {
        const TMacroData* data = MacroData(i);
        SWriteShortString(stream, Macros->Get(i));
        SWriteShortString(stream, data->Description);
        SWriteLongint(stream, static_cast<std::int32_t>(data->Body.size()));
        stream.WriteBuffer(data->Body.data(), static_cast<std::int64_t>(data->Body.size()));
    }
    SWriteString(stream, ShortCutToText(ActivateKey));
    SWriteBoolean(stream, Enabled != 0);
}

void TCodeTemplates::LoadFromStream(TStream& stream)
{
    Reset();
    const std::int32_t count = SReadLongint(stream);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string name = SReadShortString(stream);
        const std::string description = SReadShortString(stream);
        const std::string body = SReadString(stream);
        AddMacro(name, description, false, body);
    }
    ActivateKey = TextToShortCut(SReadString(stream));
    Enabled = SReadLongint(stream) != 0 ? 1 : 0;
}

// --- Auto-replace ---------------------------------------------------------

TAutoReplace::TAutoReplace()
{
    SwallowKey = 0;
    IndentBody = 0;
    CaretAtBar = 0;
    PopupAllowed = 0;
    SetActivateKeys(DefaultAutoReplaceKeys);
}

std::uint16_t TAutoReplace::TSM_ShortCut(std::uint16_t key, TShiftState shift)
{
    if (key > 255)
        return 0;
    return static_cast<std::uint16_t>(key + ((shift & ssShift) ? 256 : 0) + ((shift & ssCtrl) ? 512 : 0) +
                                      ((shift & ssAlt) ? 1024 : 0));
}

namespace {

std::uint16_t NamedKey(const std::string& name)
{
    static const std::pair<const char*, std::uint16_t> table[] = {
        {"backspace", 8}, {"delete", 46}, {"down", 40},    {"end", 35},    {"home", 36},    {"insert", 45},
        {"left", 37},     {"pagedown", 34}, {"pageup", 33}, {"return", 13}, {"right", 39},  {"space", 32},
        {"up", 38},       {"tab", 9},
    };
    std::string key;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [n, code] : table)
        if (key == n)
            return code;
    if (key.size() >= 2 && key[0] == 'f') {
        const std::string digits = key.substr(1);
        if (digits.size() <= 2 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12)
                return static_cast<std::uint16_t>(111 + n);
        }
    }
    return 0;
}

std::uint16_t ScanCode(char c) { return static_cast<std::uint16_t>(VkKeyScan(c)); }

} // namespace

void TAutoReplace::SetActivateKeys(const std::string& text)
{
    std::vector<std::uint16_t> codes;
    auto add = [&codes](std::uint16_t code) {
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            add(ScanCode(c));
            continue;
        }
        const char e = text[++i];
        switch (std::tolower(static_cast<unsigned char>(e))) {
        case 'n':
        case 'r': add(13); continue;
        case 's': add(32); continue;
        case 't': add(9); continue;
        default: break;
        }
        if (e == '{') {
            const size_t close = text.find('}', i + 1);
            if (close == std::string::npos)
                throw ESyntaxMemo("Bad key specifier");
            add(NamedKey(text.substr(i + 1, close - i - 1)));
            i = close;
            continue;
        }
        const std::uint16_t code = ScanCode(e);
        add((code & 0xFF00) == 0 ? code : 0);
    }
    KeyCodes = std::move(codes);
    ActivateKeysText = text;
}

bool TAutoReplace::IsActivateKey(std::uint16_t key, TShiftState shift) const
{
    if (!Enabled || ActivateKeysText.empty())
        return false;
    const std::uint16_t code = TSM_ShortCut(key, shift);
    return std::find(KeyCodes.begin(), KeyCodes.end(), code) != KeyCodes.end();
}

void TAutoReplace::Clear()
{
    Reset();
    SetActivateKeys(DefaultAutoReplaceKeys);
}

void TAutoReplace::SaveToStream(TStream& stream) const
{
    TCodeTemplates::SaveToStream(stream);
    SWriteShortString(stream, ActivateKeysText);
}

void TAutoReplace::LoadFromStream(TStream& stream)
{
    TCodeTemplates::LoadFromStream(stream);
    SetActivateKeys(SReadShortString(stream));
}

// --- The settings' tables -------------------------------------------------

void InstallMacroTables()
{
    TSM_Settings::SetMacroTableFactory([](TSM_MacroTableKind kind) -> std::unique_ptr<TSM_Base> {
        if (kind == TSM_MacroTableKind::AutoReplace)
            return std::make_unique<TAutoReplace>();
        return std::make_unique<TCodeTemplates>();
    });
    InstallTemplateScripting();
}

namespace {

const bool MacroTablesInstalled = (InstallMacroTables(), true);

} // namespace
