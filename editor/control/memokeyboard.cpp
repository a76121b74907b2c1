// Keys reaching the editor: through the code templates, the auto-replace
// list and the key map to the commands, or typed with overwrite,
// auto-indent and tab to column; code templates expanded in place, and the
// ten numbered bookmarks kept as bits of the lines' marks.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

#include "editor/control/codetemplates.h"
#include "editor/engine/edstream.h"
#include "editor/engine/shortcuttext.h"
#include "editor/control/syntaxmemo.h"
#include "platform/rtl/unicodetext.h"
#include "platform/win/messages.h"

namespace {

constexpr std::uint16_t BookmarkBits = 0x3FF;

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

TMacroKeywords* MacroList(const std::unique_ptr<TSM_Base>& table) { return dynamic_cast<TMacroKeywords*>(table.get()); }

} // namespace

// ---- event routing ----

// The settings are shared between editors: their lists and key map report
// to the editor that has the keys. A handler outliving its editor does
// nothing.
void TCustomSyntaxMemo::SetUI()
{
    if (IsDestroying())
        return;
    QPointer<TCustomSyntaxMemo> self(this);
    const auto fire = [self](TObject* sender, const std::string& name, std::string& value) {
        if (self)
            self->TemplateFire(sender, name, value);
    };
    if (TMacroKeywords* templates = MacroList(FSettings->CodeTemplates))
        templates->OnMacroFire = fire;
    if (TMacroKeywords* replace = MacroList(FSettings->AutoReplace))
        replace->OnMacroFire = fire;
    FSettings->KeyMap->OnKeyboardAction = [self](TObject* sender, int& action) {
        if (self)
            self->KeyRecognised(sender, action);
    };
}

void TCustomSyntaxMemo::KeyRecognised(TObject* /*sender*/, int& actionCode)
{
    FChangeReasons |= crTyped;
    if (OnCommandRecognised)
        OnCommandRecognised(this, actionCode);
    ExecuteCommand(actionCode, 0, FShiftDown);
    FKeyHandled = true;
}

void TCustomSyntaxMemo::MakeMoveSet()
{
    FMoveKeys = TSet256{};
    TKeyboardActionContoller& map = *FSettings->KeyMap;
    for (const int action : {caLEFT, caRIGHT, caUP, caDOWN, caLINEHOME, caLINEEND, caPAGEUP, caPAGEDOWN, caWORDLEFT,
                             caWORDRIGHT, caDOCSTART, caDOCEND, caBACKSPACE}) {
        TShortCut key1 = 0;
        TShortCut key2 = 0;
        for (bool found = map.GetFirstKeyPair(action, key1, key2); found; found = map.GetNextKeyPair(action, key1, key2))
            FMoveKeys.Include(key1 & 0xFF);
    }
}

// ---- Qt's keys ----

// One key event is one key-down with the virtual key, then one key press per
// character it types. A character whose key the platform table does not
// know is keyed as the US keyboard types it.
void TCustomSyntaxMemo::keyPressEvent(QKeyEvent* e)
{
    const bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (isReturn && !(WndProc(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS)) {
        e->ignore(); // the dialog's default button takes it
        return;
    }
    const QString text = e->text();
    std::uint16_t key = VirtualKeyOf(*e);
    if (key == 0 && text.size() == 1 && text[0].unicode() <= 0xFF) {
        const std::int16_t scan = VkKeyScan(static_cast<char>(text[0].unicode()));
        if (scan != -1)
            key = static_cast<std::uint16_t>(scan & 0xFF);
    }
    const bool beyondLatin1 =
        std::any_of(text.begin(), text.end(), [](const QChar c) { return c.unicode() > 0xFF; });
    std::string typed;
    if (beyondLatin1) {
        // typed below, as escapes
    } else if (text.size() > 1) {
        for (const QChar c : text)
            if (c.unicode() >= 32 && c.unicode() <= 0xFF && c.unicode() != 127)
                typed += static_cast<char>(c.unicode());
    } else if (const char c = KeyCharOf(*e)) {
        typed = c;
    }
    if (key == 0 && typed.empty() && !beyondLatin1) {
        DefaultKeyPress(e);
        return;
    }
    if (key != 0)
        KeyDown(key, ShiftStateFromQt(e->modifiers()));
    else
        FKeyHandled = false; // no key-down answered this time
    if (beyondLatin1)
        TypeCharacters(text);
    for (char c : typed)
        KeyPress(c);
    e->accept();
}

// Committed input-method text is typed as key presses.
void TCustomSyntaxMemo::inputMethodEvent(QInputMethodEvent* e)
{
    FKeyHandled = false; // a key handled before is not this text
    TypeCharacters(e->commitString());
    e->accept();
}

// Latin-1 characters are key presses; a run of characters beyond it is
// typed at once as their Java escapes (a pair of them outside the basic
// plane), so the document stays 8-bit and the program means the characters.
void TCustomSyntaxMemo::TypeCharacters(const QString& text)
{
    std::u16string beyond;
    const auto typeBeyond = [&] {
        if (!beyond.empty())
            TypeEscapes(Utf16ToJavaSource(beyond));
        beyond.clear();
    };
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit > 0xFF) {
            beyond += unit;
            continue;
        }
        typeBeyond();
        if (unit < 32 || unit == 127)
            continue;
        char ch = static_cast<char>(unit);
        KeyPress(ch);
    }
    typeBeyond();
}

// What a key press of a printable character does, for several bytes that
// stand for one character.
void TCustomSyntaxMemo::TypeEscapes(const std::string& escapes)
{
    if (!isEnabled() || !(focusPolicy() & Qt::TabFocus))
        return;
    if (!FKeyHandled) {
        FChangeReasons |= crTyped;
        TypeText(escapes);
    }
    FKeyHandled = false;
    CaretInView(FSelection.End);
    UpdateScrollBars();
    DoChange();
    PaintChanged();
}

void TCustomSyntaxMemo::KeyDown(std::uint16_t& key, TShiftState shift)
{
    TControl<QAbstractScrollArea>::KeyDown(key, shift);
    if (key == 0)
        return;
    SetUI();
    FChangeReasons |= crTyped;
    FKeyHandled = false; // the flag lives from one key-down to its key press
    if (TMacroKeywords* templates = MacroList(FSettings->CodeTemplates)) {
        if (templates->KeyPressed(this, key, FKeyHandled, shift)) {
            if (FKeyHandled)
                key = 0;
            return;
        }
    }
    bool replaced = false;
    if (TMacroKeywords* replace = MacroList(FSettings->AutoReplace))
        replace->KeyPressed(this, key, replaced, shift);
    FShiftDown = (shift & ssShift) != 0;
    if (key <= 255 && FMoveKeys.Has(key))
        shift &= ~ssShift;
    FSettings->KeyMap->KeyPressed(key, shift, FKeyHandled);
    if (FKeyHandled)
        key = 0;
}

void TCustomSyntaxMemo::KeyPress(char& key)
{
    TControl<QAbstractScrollArea>::KeyPress(key);
    if (!isEnabled() || !(focusPolicy() & Qt::TabFocus))
        return;
    if (!FKeyHandled) {
        FChangeReasons |= crTyped;
        const auto c = static_cast<unsigned char>(key);
        if (c == '\r') {
            if (WantReturns) {
                TypeChar('\r');
                key = 0;
            }
        } else if (c == '\n') {
            if (!WantReturns)
                TypeChar('\r');
        } else if (c == '\t') {
            const std::uint32_t options = FSettings->Options;
            if ((options & smoUseTAB) && (!(options & smoTabToColumn) || (options & smoWordWrap)))
                TypeChar('\t');
            else
                TabToColumn();
        } else if ((c >= 32 && c <= 126) || c >= 128) {
            TypeChar(key);
        }
    }
    if (FKeyHandled)
        key = 0;
    FKeyHandled = false;
    CaretInView(FSelection.End);
    UpdateScrollBars();
    DoChange();
    PaintChanged();
}

// ---- typing ----

void TCustomSyntaxMemo::TypeChar(char c)
{
    if (ReadOnly)
        return;
    UndoTransBegin(utTyping);
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd() { Memo.UndoTransEnd(utTyping); }
    } end{*this};
    FChangeReasons |= crSelection | crTyped | crText;
    const bool autoIndent = (FSettings->Options & smoAutoIndent) != 0;
    std::int32_t indent = -1;
    if (c == '\r' && autoIndent) {
        std::int32_t start = 0;
        if (const TLine* line = FTextStore->LineFromPos(FSelection.End, &start)) {
            const std::int32_t offset = FSelection.End - start;
            const bool hasText = line->Len > (line->EndsWithCR() ? 1 : 0);
            std::int32_t blanks = 0;
            while (blanks < line->Len && blanks < offset && IsSpaceOrTab(line->Text[blanks]))
                ++blanks;
            indent = hasText && blanks == 0 ? -1 : CharOffsetToColumn(blanks, line);
        }
    }
    if (!FInsertMode && FSelection.Start == FSelection.End && c != '\r') {
        const char at = CharAt(FSelection.End);
        if (FSelection.End < FTextStore->GetNumChars() && at != '\r')
            SelectQuietly(TChRange{FSelection.End, FSelection.End + 1});
    }
    const char text[2] = {c, 0};
    const bool indentFollows = c == '\r' && autoIndent && !(FSettings->Options & smoWordWrap) && indent >= 0;
    Perform(SMM_REPLACESEL, indentFollows ? SMM_QUIET : 0, reinterpret_cast<LPARAM>(text));
    if (!(c == '\r' && autoIndent && indent >= 0))
        return;
    std::int32_t start = 0;
    std::int32_t lineNo = 0;
    const TLine* newLine = FTextStore->LineFromPos(FSelection.End, &start, &lineNo);
    if (indent == 0 && newLine) {
        // From a blank line: the indentation of the nearest line above with text.
        for (const TLine* above = newLine->Prev ? newLine->Prev->Prev : nullptr; above; above = above->Prev) {
            std::int32_t n = 0;
            while (n < above->Len && IsSpaceOrTab(above->Text[n]))
                ++n;
            if (n < above->Len && above->Text[n] != '\r') {
                indent = CharOffsetToColumn(n, above);
                break;
            }
        }
    }
    std::string pad;
    if (indent > 0) {
        FormPadding(0, indent, pad, false);
        return;
    }
    TChRange again = FSelection;
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&again));
}

// Java source entered that begins with a character's escape, right after an
// odd run of backslashes, would not be read as that character: the last
// backslash goes in again as its escape, \u005C, with the text.
bool TCustomSyntaxMemo::KeepFirstEscapeRead(std::string& text)
{
    if (!StartsWithEscapeRead(text))
        return false;
    const std::int32_t start = std::min(FSelection.Start, FSelection.End);
    std::int32_t run = 0;
    while (start - run > 0 && CharAt(start - run - 1) == '\\')
        ++run;
    if (run % 2 == 0)
        return false;
    SelectQuietly(TChRange{start - 1, std::max(FSelection.Start, FSelection.End)});
    text.insert(0, "\\u005C");
    return true;
}

// Text without a line break typed as one character: in overwrite mode it
// takes the place of the character at the caret.
void TCustomSyntaxMemo::TypeText(std::string text)
{
    if (ReadOnly)
        return;
    UndoTransBegin(utTyping);
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd() { Memo.UndoTransEnd(utTyping); }
    } end{*this};
    FChangeReasons |= crSelection | crTyped | crText;
    if (!FInsertMode && FSelection.Start == FSelection.End) {
        if (FSelection.End < FTextStore->GetNumChars() && CharAt(FSelection.End) != '\r')
            SelectQuietly(TChRange{FSelection.End, FSelection.End + 1});
    }
    KeepFirstEscapeRead(text);
    Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomSyntaxMemo::TabToColumn()
{
    if (ReadOnly)
        return;
    UndoTransBegin(utTyping);
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd() { Memo.UndoTransEnd(utTyping); }
    } end{*this};
    std::int32_t start = 0;
    TLine* line = FTextStore->LineFromPos(FSelection.End, &start);
    std::int32_t column = line ? CharOffsetToColumn(FSelection.End - start, line) : 0;
    const TLine* reference = line ? line->Prev : nullptr;
    if (line && !line->Next && line->EndsWithCR() && FSelection.End - start >= line->Len) {
        // On the empty line after the final break the last line is above.
        reference = line;
        column = 0;
    }
    std::int32_t target = NextTabStop(column);
    if (reference && (FSettings->Options & smoTabToColumn)) {
        for (const TLine* above = reference; above; above = above->Prev) {
            const std::int32_t end = LineEndOffset(above);
            if (CharOffsetToColumn(end, above) <= column)
                continue;
            std::int32_t i = ColumnToCharOffset(column, above);
            while (i < end && !IsSpaceOrTab(above->Text[i]) && above->Text[i] != '\r')
                ++i;
            while (i < end && IsSpaceOrTab(above->Text[i]))
                ++i;
            const std::int32_t reached = CharOffsetToColumn(i, above);
            if (i < end && reached > column)
                target = reached;
            break;
        }
    }
    std::string pad;
    FormPadding(column, target, pad, false);
}

void TCustomSyntaxMemo::FormPadding(std::int32_t fromCol, std::int32_t toCol, std::string& pad, bool buildOnly)
{
    pad.clear();
    if (toCol > fromCol) {
        std::int32_t column = fromCol;
        if ((FSettings->Options & smoUseTAB) && (FSettings->Options & smoSmartFill)) {
            for (std::int32_t next = NextTabStop(column); next <= toCol; next = NextTabStop(column)) {
                pad += '\t';
                column = next;
            }
        }
        pad.append(static_cast<size_t>(toCol - column), ' ');
    }
    if (buildOnly || ReadOnly)
        return;
    FChangeReasons |= crTyped;
    if (!pad.empty())
        Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(pad.c_str()));
}

// ---- code templates and auto-replace ----

void TCustomSyntaxMemo::TemplateFire(TObject* sender, const std::string& name, std::string& value)
{
    auto* list = dynamic_cast<TMacroKeywords*>(sender);
    if (!list || ReadOnly)
        return;
    const std::int32_t caret = FSelection.End;
    const auto typed = static_cast<std::int32_t>(name.size());
    if (sender == FSettings->CodeTemplates.get()) {
        if (OnTemplateEvent)
            OnTemplateEvent(this, name, value);
    } else {
        const std::int32_t wordStart = caret - typed;
        bool canReplace = true;
        if (!name.empty() && IsWordChar(name.back()))
            canReplace = !(caret < FTextStore->GetNumChars() && IsWordChar(CharAt(caret)));
        if (wordStart > 0 && !value.empty() && IsWordStart(value[0]) && IsWordChar(CharAt(wordStart - 1)))
            canReplace = false;
        if (OnAutoReplace) {
            TEdStream stream(FTextStore);
            std::int32_t lineStart = 0;
            const TLine* line = FTextStore->LineFromPos(std::max(0, wordStart), &lineStart);
            stream.UseBuffer(line, std::max(0, wordStart) - lineStart, lineStart);
            OnAutoReplace(this, stream, name, value, canReplace);
        }
        if (!canReplace)
            return;
    }
    if (typed > 0 && caret - typed >= 0)
        SelectQuietly(TChRange{caret - typed, caret});
    TChRange range;
    Normalise(FSelection, range);
    std::string body = value;
    if (list->IndentBody && !body.empty()) {
        const std::string indent(static_cast<size_t>(ColumnAt(range.Start)), ' ');
        std::string out;
        for (size_t i = 0; i < body.size(); ++i) {
            out += body[i];
            if (body[i] != '\r')
                continue;
            if (i + 1 < body.size() && body[i + 1] == '\n')
                out += body[++i];
            out += indent;
        }
        body = std::move(out);
    }
    std::int32_t bar = -1;
    if (list->CaretAtBar) {
        std::string out;
        for (size_t i = 0; i < body.size(); ++i) {
            char c = body[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
                    ++i;
                c = '\r';
            } else if (static_cast<unsigned char>(c) < 32 && c != '\t') {
                c = '.';
            }
            if (c == '|' && bar < 0) {
                bar = static_cast<std::int32_t>(out.size());
                continue;
            }
            out += c;
        }
        body = std::move(out);
    }
    UndoTransBegin(utTemplate);
    struct TEnd {
        TCustomSyntaxMemo& Memo;
        ~TEnd() { Memo.UndoTransEnd(utTemplate); }
    } end{*this};
    Perform(SMM_REPLACESEL, bar >= 0 ? SMM_QUIET : 0, reinterpret_cast<LPARAM>(body.c_str()));
    if (bar >= 0) {
        TChRange at{range.Start + bar, range.Start + bar};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&at));
    }
}

QWidget* TCustomSyntaxMemo::GetWidget() { return viewport(); }

QPoint TCustomSyntaxMemo::PosFromChar(std::int32_t index) const
{
    TPoint point;
    const_cast<TCustomSyntaxMemo*>(this)->PosFromIndex(index, point);
    return {point.X, point.Y};
}

// ---- numbered bookmarks ----

void TCustomSyntaxMemo::CheckBookmarkIndex(int index) const
{
    if (index < 0 || index > 9)
        throw ESyntaxMemo("Bookmark index range error");
}

// The first line carrying the bookmark, and its number from 1.
TLine* TCustomSyntaxMemo::FindBookmarkLine(int index, std::int32_t& lineNo) const
{
    const auto bit = static_cast<std::uint16_t>(1u << index);
    lineNo = 1;
    for (TLine* line = FTextStore->GetBuffer(); line; line = line->Next, ++lineNo)
        if (line->Marks & bit)
            return line;
    lineNo = 0;
    return nullptr;
}

void TCustomSyntaxMemo::SetBookmark(int index, std::int32_t lineNo, std::int32_t col)
{
    CheckBookmarkIndex(index);
    std::int32_t foundNo = 0;
    if (TLine* found = FindBookmarkLine(index, foundNo)) {
        found->Marks &= static_cast<std::uint16_t>(~BookmarkBits);
        found->Flags |= lfRepaint;
    }
    if (lineNo == -1) {
        std::int32_t start = 0;
        std::int32_t number = 0;
        FTextStore->LineFromPos(FSelection.End, &start, &number);
        lineNo = number + 1;
        col = FSelection.End - start + 1;
    } else {
        lineNo = std::max(1, lineNo);
        col = std::max(1, col);
    }
    if (FTextStore->GetNumLines() == 0)
        return;
    if (foundNo == lineNo) {
        // Setting a bookmark on its own line removes it.
        FTextStore->SetBookmarkCol(index, 0);
        Invalidate();
        return;
    }
    TLine* target = FTextStore->LineFromIndex(std::min(lineNo, FTextStore->GetNumLines()) - 1);
    if (FSettings->Options & smoWordWrap)
        while (target->Prev && (target->Marks & LineContinuationMark))
            target = target->Prev;
    target->Marks = static_cast<std::uint16_t>((target->Marks & ~BookmarkBits) | (1u << index));
    target->Flags |= lfRepaint;
    FTextStore->SetBookmarkCol(index, static_cast<std::uint16_t>(std::clamp(col, 1, 65535)));
    if (OnBookmarkSet)
        OnBookmarkSet(this, index);
    Invalidate();
}

void TCustomSyntaxMemo::JumpToBookmark(int index)
{
    CheckBookmarkIndex(index);
    std::int32_t lineNo = 0;
    const TLine* line = FindBookmarkLine(index, lineNo);
    if (!line)
        return;
    const std::int32_t start = FTextStore->StartOfLine(line);
    const std::int32_t col = FTextStore->GetBookmarkCol(index);
    const std::int32_t caret = start + std::max(0, std::min<std::int32_t>(col, line->Len) - 1);
    TChRange range{caret, caret};
    Perform(SMM_SELECTION, SMM_SET | SMM_QUIET, reinterpret_cast<LPARAM>(&range));
    Perform(SMM_TOPLINE, SMM_SET, std::max(0, lineNo - 1 - FVisibleRows / 2));
    FChangeReasons |= crSelection;
    DoChange();
    PaintChanged();
}

bool TCustomSyntaxMemo::IsBookmarkSet(int index, std::int32_t& lineNo, std::int32_t& col)
{
    CheckBookmarkIndex(index);
    const std::int32_t stored = FTextStore->GetBookmarkCol(index);
    std::int32_t number = 0;
    const TLine* line = stored ? FindBookmarkLine(index, number) : nullptr;
    if (!line)
        return false;
    lineNo = number;
    col = std::min<std::int32_t>(stored, line->Len);
    return true;
}

void TCustomSyntaxMemo::ClearBookmark(int index)
{
    CheckBookmarkIndex(index);
    std::int32_t lineNo = 0;
    TLine* line = FindBookmarkLine(index, lineNo);
    FTextStore->SetBookmarkCol(index, 0);
    if (line) {
        line->Marks &= static_cast<std::uint16_t>(~BookmarkBits);
        line->Flags |= lfRepaint;
        if (OnBookmarkClear)
            OnBookmarkClear(this, index);
    }
    Invalidate();
}
