// Searching and replacing: by message (plain or by regular expression),
// through the modeless Find and Replace dialogs, and the programmatic find,
// find next and find-and-replace on top of them.
#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <vector>

#include "editor/engine/edstream.h"
#include "editor/engine/reparser.h"
#include "editor/engine/skiptable.h"
#include "editor/control/syntaxmemo.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/finddialog.h"
#include "platform/win/messages.h"

namespace {

constexpr const char* ReplacePrompt = "Replace this occurence of '%s' with '%s' ?";
constexpr std::int32_t MaxTokenText = 4096;

// The hourglass for the length of a scope, whatever way it is left.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

unsigned OptionsFromDialog(const TFindDialog& dialog, bool regExpr)
{
    const TFindOptions o = dialog.GetOptions();
    unsigned options = regExpr ? sfoRegExpr : 0u;
    if (o & frMatchCase)
        options |= sfoMatchCase;
    if (!(o & frDown))
        options |= sfoBackward;
    if (o & frWholeWord)
        options |= sfoWholeWord;
    return options;
}

TChRange Ordered(const TChRange& range)
{
    TChRange r;
    Normalise(range, r);
    return r;
}

} // namespace

// ---- the search stream and the engine's errors ----

namespace {

void PlaceStream(TEdStream& stream, const TTextStore& store, std::int32_t pos)
{
    pos = std::clamp(pos, 0, store.GetNumChars());
    std::int32_t start = 0;
    const TLine* line = store.LineFromPos(pos, &start);
    stream.UseBuffer(line, pos - start, start);
}

std::string REMessage(const TREParser& re, const std::string& pattern)
{
    return REErrorText(re.GetErrorCode()) + "\r\n" + pattern + "\r\n" +
           std::string(static_cast<size_t>(std::max(0, re.GetErrorPos() - 1)), ' ') + "^";
}

} // namespace

namespace {

// The stream is made anew for each search: the document may have changed
// size or been swapped since the last one.
TEdStream& FreshStream(std::unique_ptr<TEdStream>& stream, const TTextStore& store, std::int32_t pos)
{
    stream = std::make_unique<TEdStream>(&store);
    PlaceStream(*stream, store, pos);
    return *stream;
}

void ShowREError(const TREParser& re, const std::string& pattern) { MessageDlg(REMessage(re, pattern), mtError, mbOK); }

} // namespace

// ---- plain search ----

std::int32_t TCustomSyntaxMemo::BMSearchStream(TEdStream& stream, std::int32_t limit, const std::string& pattern,
                                               std::int32_t start, bool backward, bool matchCase, bool wholeWord,
                                               TSkipTable& table)
{
    const bool same = matchCase ? table.Pattern == pattern : table.UpperPattern == Upper(pattern);
    if (!same)
        MemoSearchPrepare(table, pattern);
    const auto n = static_cast<std::int32_t>(pattern.size());
    const std::int32_t chars = FTextStore->GetNumChars();
    std::int32_t pos = start;
    for (;;) {
        PlaceStream(stream, *FTextStore, pos);
        const std::int32_t r = MemoSearchStream(stream, table, n, limit, matchCase, !backward);
        if (!wholeWord || r > limit)
            return r;
        const bool freeBefore = r == 0 || !IsWordish(CharAt(r - 1));
        const bool freeAfter = r + n >= chars || !IsWordish(CharAt(r + n));
        if (freeBefore && freeAfter)
            return r;
        pos = backward ? r + n - 1 : r + 1;
        if (backward ? pos < n : pos > limit)
            return limit + 1;
    }
}

// ---- by message ----

std::int32_t TCustomSyntaxMemo::DoFindText(unsigned options, const char* text)
{
    FLastFindOptions = options;
    FLastFindRE = (options & sfoRegExpr) != 0;
    const std::int32_t chars = FTextStore->GetNumChars();
    if (!(options & sfoSearchNow)) {
        if (!FFindDialog) {
            FFindDialog = std::make_unique<TFindDialog>(this);
            FFindDialog->SetOptions(frDown | ((options & sfoMatchCase) ? unsigned{frMatchCase} : 0u));
            FFindDialog->OnFind = [this](TFindDialog& d) { DoFindMessage(d); };
        }
        OpenDialog(*FFindDialog, text);
        return -1;
    }
    if (chars == 0 || !text || !*text)
        return -1;
    const TChRange sel = Ordered(FSelection);
    const bool backward = (options & sfoBackward) != 0;
    if ((backward && sel.Start == 0) || (!backward && sel.End >= chars))
        return -1;
    const std::int32_t start = sel.Start == sel.End ? FSelection.End : (backward ? sel.Start : sel.End);
    FLastFind = text;
    TEdStream& stream = FreshStream(FSearchStream, *FTextStore, start);
    if (FLastFindRE) {
        try {
            if (!FREParser->SetExpression(text)) {
                ShowREError(*FREParser, FLastFind);
                return -1;
            }
            if (!FREParser->Search(&stream, !backward))
                return -1;
        } catch (const Exception&) {
            ShowREError(*FREParser, FLastFind);
            return -1;
        }
        TChRange match{FREParser->GetMatchPos(0), FREParser->GetMatchPos(FREParser->GetNextSlot())};
        Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&match));
        FLastMatchPos = match.Start;
        return match.Start;
    }
    const std::int32_t r = BMSearchStream(stream, chars - 1, text, start, backward, (options & sfoMatchCase) != 0,
                                          (options & sfoWholeWord) != 0, *FSkipTable);
    return r >= chars ? -1 : r;
}

void TCustomSyntaxMemo::DoReplaceText(unsigned options, const char* text)
{
    FLastFindOptions = options;
    FLastFindRE = (options & sfoRegExpr) != 0;
    if (!FReplaceDialog) {
        FReplaceDialog = std::make_unique<TReplaceDialog>(this);
        FReplaceDialog->SetOptions(frDown | ((options & sfoMatchCase) ? unsigned{frMatchCase} : 0u));
        FReplaceDialog->OnFind = [this](TFindDialog& d) { DoFindMessage(d); };
        FReplaceDialog->OnReplace = [this](TReplaceDialog& d) { DoReplaceMessage(d); };
    }
    OpenDialog(*FReplaceDialog, text);
}

void TCustomSyntaxMemo::OpenDialog(TFindDialog& dialog, const char* text)
{
    std::string find;
    if (text) {
        find = text;
    } else if (FSelection.Start != FSelection.End && !FLastFindRE) {
        const TChRange sel = Ordered(FSelection);
        for (std::int32_t i = sel.Start; i < sel.End; ++i) {
            const char c = CharAt(i);
            if (c == '\0')
                break;
            find += c;
        }
    }
    dialog.SetFindText(find);
    FLastMatchPos = -1;
    FLastFind = find;
    TFindDialog* other = &dialog == FFindDialog.get() ? static_cast<TFindDialog*>(FReplaceDialog.get())
                                                      : FFindDialog.get();
    if (other && other->isVisible())
        other->CloseDialog();
    HideSelection = false;
    dialog.Execute();
}

TFindDialog* TCustomSyntaxMemo::GetFindDialog() const { return FFindDialog.get(); }

TReplaceDialog* TCustomSyntaxMemo::GetReplaceDialog() const { return FReplaceDialog.get(); }

void TCustomSyntaxMemo::DoFindNotFound(const std::string& text)
{
    if (OnSearchFail) {
        OnSearchFail(this, text);
        return;
    }
    ShowMessage("Search string \"" + text + "\" not found.");
}

// ---- the dialogs' handlers ----

void TCustomSyntaxMemo::DoFindMessage(TFindDialog& dialog)
{
    FLastFind = dialog.GetFindText();
    FLastFindOptions = OptionsFromDialog(dialog, FLastFindRE);
    const bool down = (dialog.GetOptions() & frDown) != 0;
    const std::int32_t chars = FTextStore->GetNumChars();
    TChRange sel = Ordered(FSelection);
    if (FLastFind.empty() || (!down && sel.Start == 0) || (down && sel.End >= chars)) {
        DoFindNotFound(FLastFind);
        return;
    }
    if (sel.Start == FLastMatchPos) {
        if (!down) {
            if (FLastFindRE && sel.Start < 1) {
                DoFindNotFound(FLastFind);
                return;
            }
            --sel.Start;
        } else {
            ++sel.Start;
            sel.End = std::max(sel.End, sel.Start);
        }
    }
    TEdStream& stream = FreshStream(FSearchStream, *FTextStore, down ? sel.End : sel.Start);
    if (FLastFindRE) {
        FindByExpression(stream, down);
    } else {
        const TFindOptions o = dialog.GetOptions();
        const std::int32_t r = BMSearchStream(stream, chars - 1, FLastFind, sel.Start, !down, (o & frMatchCase) != 0,
                                              (o & frWholeWord) != 0, *FSkipTable);
        if (r < chars) {
            TChRange match{r, r + static_cast<std::int32_t>(FLastFind.size())};
            Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&match));
            FLastMatchPos = r;
        } else {
            DoFindNotFound(FLastFind);
        }
    }
    DoChange();
}

void TCustomSyntaxMemo::FindByExpression(TEdStream& stream, bool down)
{
    try {
        if (FREParser->SetExpression(FLastFind) && FREParser->Search(&stream, down)) {
            TChRange match{FREParser->GetMatchPos(0), FREParser->GetMatchPos(FREParser->GetNextSlot())};
            if (match.End > match.Start) {
                Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&match));
                FLastMatchPos = match.Start;
                return;
            }
        }
    } catch (const Exception&) {
        ShowREError(*FREParser, FLastFind);
        return;
    }
    const int code = FREParser->GetErrorCode();
    if (code != 0 && code != RE_NO_ERRORS)
        ShowREError(*FREParser, FLastFind);
    else
        DoFindNotFound(FLastFind);
}

void TCustomSyntaxMemo::DoReplaceMessage(TReplaceDialog& dialog)
{
    FLastFind = dialog.GetFindText();
    FLastReplace = dialog.GetReplaceText();
    FLastFindOptions = OptionsFromDialog(dialog, FLastFindRE);
    const TFindOptions o = dialog.GetOptions();
    if (o & frFindNext)
        DoFindMessage(dialog);
    if (!(o & (frReplace | frReplaceAll)) || FLastFind.empty())
        return;
    bool prompting = !(o & frReplaceAll);
    FLastMatchPos = FSelection.End;
    while (ReplaceStep(dialog, prompting)) {
    }
}

int TCustomSyntaxMemo::AskReplace(const TReplaceDialog& dialog, const std::string& with)
{
    const TPoint at = dialog.GetPosition();
    return MessageDlgPos(Format(ReplacePrompt, {FLastFind, with}), mtConfirmation, mbYes | mbNo | mbCancel | mbAll,
                         at.X - 10, at.Y - 10);
}

// One match found, asked about and replaced; false when the run ends.
bool TCustomSyntaxMemo::ReplaceStep(TReplaceDialog& dialog, bool& prompting)
{
    const TFindOptions o = dialog.GetOptions();
    const bool down = (o & frDown) != 0;
    const std::int32_t chars = FTextStore->GetNumChars();
    TEdStream& stream = FreshStream(FSearchStream, *FTextStore, FLastMatchPos);
    if (!prompting) {
        if (FLastFindRE)
            ReplaceAllByExpression(dialog, stream, down);
        else
            DoReplaceAll(FLastMatchPos, chars - 1, FLastFind, FLastReplace, (o & frMatchCase) != 0,
                         (o & frWholeWord) != 0, stream);
        return false;
    }
    TChRange match;
    std::string with;
    if (FLastFindRE) {
        try {
            if (!FREParser->SetExpression(FLastFind)) {
                ShowREError(*FREParser, FLastFind);
                return false;
            }
            if (!FREParser->Search(&stream, down)) {
                DoFindNotFound(FLastFind);
                return false;
            }
        } catch (const Exception&) {
            ShowREError(*FREParser, FLastFind);
            return false;
        }
        match = {FREParser->GetMatchPos(0), FREParser->GetMatchPos(FREParser->GetNextSlot())};
        FormReplaceText(FLastReplace, with);
    } else {
        const std::int32_t r = BMSearchStream(stream, chars - 1, FLastFind, FLastMatchPos, !down,
                                              (o & frMatchCase) != 0, (o & frWholeWord) != 0, *FSkipTable);
        // A match at the text's last character is taken, as find takes it.
        if (r >= chars) {
            DoFindNotFound(FLastFind);
            return false;
        }
        match = {r, r + static_cast<std::int32_t>(FLastFind.size())};
        with = FLastReplace;
    }
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&match));
    // Backward, the next search ends before this match; an empty match
    // moves one on, so the run always advances.
    FLastMatchPos = down ? std::max(match.End, match.Start + (match.End == match.Start ? 1 : 0)) : match.Start;
    const int answer = AskReplace(dialog, with);
    if (answer == mrYes || answer == mrAll) {
        SelectQuietly(match);
        Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(with.c_str()));
        if (down)
            FLastMatchPos = std::max(FSelection.End, FLastMatchPos + static_cast<std::int32_t>(with.size()) -
                                                         (match.End - match.Start));
        if (answer == mrAll)
            prompting = false;
    }
    if (answer == mrCancel)
        return false;
    return down ? FLastMatchPos <= FTextStore->GetNumChars() : FLastMatchPos > 0;
}

void TCustomSyntaxMemo::ApplyReplacements(std::vector<TFoundMatch>& found)
{
    std::sort(found.begin(), found.end(), [](const TFoundMatch& a, const TFoundMatch& b) { return a.Start < b.Start; });
    SelectQuietly(FSelection);
    UndoTransBegin(utReplace);
    std::int32_t shift = 0;
    std::int32_t last = 0;
    try {
        for (const TFoundMatch& m : found) {
            last = m.Start + shift;
            SelectQuietly(TChRange{last, last + m.Length});
            Perform(SMM_REPLACESEL, SMM_QUIET, reinterpret_cast<LPARAM>(m.Replacement.c_str()));
            ParseText();
            shift += static_cast<std::int32_t>(m.Replacement.size()) - m.Length;
        }
    } catch (...) {
        UndoTransEnd(utReplace);
        throw;
    }
    SetSelStart(last);
    UndoTransEnd(utReplace);
}

void TCustomSyntaxMemo::DoReplaceAll(std::int32_t from, std::int32_t limit, const std::string& findText,
                                     const std::string& replaceText, bool matchCase, bool wholeWord, TEdStream& stream)
{
    if (findText.empty())
        return;
    TWaitCursor wait;
    std::vector<TFoundMatch> found;
    const auto n = static_cast<std::int32_t>(findText.size());
    std::int32_t pos = from;
    while (pos <= limit) {
        const std::int32_t r = BMSearchStream(stream, limit, findText, pos, false, matchCase, wholeWord, *FSkipTable);
        if (r > limit)
            break;
        found.push_back({r, n, replaceText});
        pos = r + n;
    }
    if (found.empty())
        return;
    ApplyReplacements(found);
}

void TCustomSyntaxMemo::ReplaceAllByExpression(TReplaceDialog& dialog, TEdStream& stream, bool down)
{
    try {
        if (!FREParser->SetExpression(FLastFind)) {
            QApplication::beep();
            return;
        }
    } catch (const Exception&) {
        QApplication::beep();
        return;
    }
    TWaitCursor wait;
    std::vector<TFoundMatch> found;
    try {
        while (FREParser->Search(&stream, down)) {
            const std::int32_t start = FREParser->GetMatchPos(0);
            const std::int32_t end = FREParser->GetMatchPos(FREParser->GetNextSlot());
            if (end <= start)
                break;
            TFoundMatch m{start, end - start, {}};
            FormReplaceText(dialog.GetReplaceText(), m.Replacement);
            found.push_back(std::move(m));
            PlaceStream(stream, *FTextStore, down ? end : start);
        }
    } catch (const Exception&) {
        ShowREError(*FREParser, FLastFind);
        return;
    }
    if (found.empty()) {
        DoFindNotFound(FLastFind);
        return;
    }
    ApplyReplacements(found);
}

// ---- programmatic find ----

bool TCustomSyntaxMemo::FindText(const std::string& text, std::int32_t& pos, std::uint16_t options)
{
    FLastFind = text;
    const std::int32_t r = DoFindText(options, text.empty() ? nullptr : text.c_str());
    if (r < 0)
        return false;
    pos = (options & sfoRegExpr) ? FREParser->GetMatchPos(0) : r;
    return true;
}

bool TCustomSyntaxMemo::FindNext(std::int32_t& pos)
{
    if (FLastFind.empty())
        return false;
    if (!(FLastFindOptions & sfoBackward) && LowerCase(GetSelText()) == LowerCase(FLastFind)) {
        const std::int32_t next = Ordered(FSelection).Start + 1;
        SelectQuietly(TChRange{next, next});
    }
    const std::string find = FLastFind;
    // After a search from a dialog the options lack "search now": repeating
    // it searches, rather than opening the dialog and reporting a failure.
    const unsigned options = FLastFindOptions | sfoSearchNow;
    const auto r = static_cast<std::int32_t>(Perform(SMM_FIND, options, reinterpret_cast<LPARAM>(find.c_str())));
    if (r == -1) {
        DoFindNotFound(find);
        return false;
    }
    TChRange match;
    if (FLastFindRE) {
        pos = FREParser->GetMatchPos(0);
        match = {pos, FREParser->GetMatchPos(FREParser->GetNextSlot())};
    } else {
        pos = r;
        match = {r, r + static_cast<std::int32_t>(find.size())};
    }
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&match));
    return true;
}

bool TCustomSyntaxMemo::FindReplace(const std::string& find, const std::string& replace, unsigned options,
                                    std::string& replaceWith, std::int32_t& pos)
{
    if (options & sfoNoSearch)
        return false;
    if (!FindText(find, pos, static_cast<std::uint16_t>(options | sfoSearchNow)))
        return false;
    TChRange match;
    if (options & sfoRegExpr) {
        match = {pos, FREParser->GetMatchPos(FREParser->GetNextSlot())};
        FormReplaceText(replace, replaceWith);
    } else {
        match = {pos, pos + static_cast<std::int32_t>(find.size())};
        replaceWith = replace;
    }
    Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&match));
    return true;
}

std::int32_t TCustomSyntaxMemo::GetFindRESectionCount() const { return FREParser->GetNextSlot(); }

std::int32_t TCustomSyntaxMemo::GetFindRESection(int index)
{
    return FREParser->GetMatchPos(std::clamp(index, 0, FREParser->GetNextSlot()));
}

// ---- replacement templates ----

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

} // namespace

std::string TCustomSyntaxMemo::SectionText(int n)
{
    const int sections = FREParser->GetNextSlot();
    if (n < 1 || n > 255 || n > sections)
        return {};
    const std::int32_t from = FREParser->GetMatchPos(n - 1);
    const std::int32_t to = FREParser->GetMatchPos(n);
    std::string text;
    for (std::int32_t i = from; i < to; ++i)
        text += CharAt(i);
    return text;
}

void TCustomSyntaxMemo::FormReplaceText(const std::string& templ, std::string& result)
{
    result.clear();
    const size_t n = templ.size();
    size_t i = 0;
    while (i < n) {
        const char c = templ[i++];
        if (c == '%') {
            if (i >= n || templ[i] == '%') {
                result += '%';
                ++i;
            } else if (std::isdigit(static_cast<unsigned char>(templ[i]))) {
                long number = 0;
                while (i < n && std::isdigit(static_cast<unsigned char>(templ[i]))) {
                    number = std::min(number * 10 + (templ[i] - '0'), 1000L);
                    ++i;
                }
                result += SectionText(static_cast<int>(number));
            } else {
                result += templ[i++];
            }
            continue;
        }
        if (c != '\\') {
            result += c;
            continue;
        }
        if (i >= n) {
            result += '\\';
            break;
        }
        const char e = templ[i++];
        if (IsOctal(e)) {
            int code = e - '0';
            for (int k = 0; k < 2 && i < n && IsOctal(templ[i]); ++k)
                code = code * 8 + (templ[i++] - '0');
            if (code > 255)
                return;
            result += static_cast<char>(code);
            continue;
        }
        switch (e) {
        case 'x':
        case 'X': {
            int code = i < n ? HexValue(templ[i]) : -1;
            if (code < 0)
                return;
            ++i;
            if (i < n && HexValue(templ[i]) >= 0)
                code = code * 16 + HexValue(templ[i++]);
            result += static_cast<char>(code);
            break;
        }
        case 'b': case 'B': result += '\b'; break;
        case 'f': case 'F': result += '\f'; break;
        case 't': case 'T': result += '\t'; break;
        case 's': case 'S': result += ' '; break;
        case 'n': case 'N': result += '\r'; break;
        case 'r': case 'R': result += '\n'; break;
        default: result += e; break;
        }
    }
}

// ---- the token under a position ----

void TCustomSyntaxMemo::TokenTextAtPos(std::int32_t pos, std::int32_t& tokenStart, std::string& text)
{
    FinishParse();
    text.clear();
    tokenStart = pos;
    std::int32_t lineStart = 0;
    const TLine* line = FTextStore->LineFromPos(pos, &lineStart);
    if (!line || pos < lineStart || pos - lineStart >= line->Len || !line->Format)
        return;
    std::int32_t o = pos - lineStart;
    const std::uint8_t v = line->Format[o];
    // A neighbouring record without style bytes ends the token: it was
    // edited and not yet highlighted, so nothing says it continues.
    for (;;) {
        if (o > 0) {
            if (line->Format[o - 1] != v)
                break;
            --o;
            continue;
        }
        const TLine* prev = line->Prev;
        if (!prev || !prev->Format || prev->Len == 0 || prev->Format[prev->Len - 1] != v)
            break;
        line = prev;
        o = prev->Len - 1;
    }
    tokenStart = FTextStore->StartOfLine(line) + o;
    while (line && line->Format && static_cast<std::int32_t>(text.size()) < MaxTokenText) {
        if (o >= line->Len) {
            line = line->Next;
            o = 0;
            continue;
        }
        if (line->Format[o] != v)
            break;
        text += line->Text[o++];
    }
}
