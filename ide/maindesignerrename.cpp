// A rename typed into the Properties panel's name row: refused with its
// reason, or carried into the unit's charts and inline Java.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "flowchart/flowchartmodel.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/vdflowchart.h"
#include "ide/chartusers.h"
#include "ide/javarename.h"
#include "ide/mainform.h"
#include "javatools/panelcraft.h"
#include "language/javaliteral.h"
#include "language/parsearena.h"
#include "language/scanner.h"
#include "model/identifiers.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"

namespace {

bool IsNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The texts of the string and character constants of an element's code, as
// its words show them.
std::vector<std::string> ShownConstants(const std::string& code)
{
    ParseArena arena;
    TTokenScanner scanner(pmSimpleExpression, code.c_str(), arena);
    std::vector<std::string> shown;
    for (int token = scanner.Next(); token != tokEnd; token = scanner.Next())
        if (token == tokString || token == tokChar)
            shown.push_back(UnquoteJavaLiteral(scanner.GetValue()));
    return shown;
}

// Where the name stands as a whole word in the text, left to right.
std::vector<std::size_t> WholeWordsAt(const std::string& text, const std::string& name)
{
    std::vector<std::size_t> found;
    if (name.empty())
        return found;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !IsNamePart(text[at - 1])) && (end >= text.size() || !IsNamePart(text[end]))) {
            found.push_back(at);
            at = end;
            continue;
        }
        ++at;
    }
    return found;
}

// The name's whole words that an element's words show, in the order its
// code has them: true for a use of the symbol of that id (or a word of the
// code), false for the name inside a string or character constant's text.
std::vector<bool> NamesShownByCode(const std::string& code, const std::string& name, std::int32_t id)
{
    ParseArena arena;
    TTokenScanner scanner(pmSimpleExpression, code.c_str(), arena);
    std::vector<bool> names;
    int previous = tokEnd;
    for (int token = scanner.Next(); token != tokEnd; previous = token, token = scanner.Next()) {
        const std::string value = scanner.GetValue() ? scanner.GetValue() : "";
        if (token == tokString || token == tokChar)
            names.insert(names.end(), WholeWordsAt(UnquoteJavaLiteral(value), name).size(), false);
        else if (token == tokUnitRef && previous != tokDot && value == std::to_string(id))
            names.push_back(true);
        else if (token == tokIdentifier)
            names.insert(names.end(), WholeWordsAt(value, name).size(), true);
    }
    return names;
}

// An element's words with every whole-word use of the name given the new
// one, except in the texts of its code's constants: those are what the
// program prints, and keep the old name as the code does. When the words
// show the name exactly as often as the code has it, each stands for its
// place in the code; otherwise (words written by hand) the constants are
// found last to first, each before the one after it, since a name shown
// before a constant (a call's target) may read as the constant's text.
std::string RenameInWords(const std::string& words, const std::string& code, const std::string& oldName,
                          const std::string& newName, std::int32_t id)
{
    const std::vector<std::size_t> shown = WholeWordsAt(words, oldName);
    const std::vector<bool> names = NamesShownByCode(code, oldName, id);
    std::vector<bool> kept(words.size(), false);
    if (shown.size() == names.size()) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!names[i])
                std::fill_n(kept.begin() + static_cast<std::ptrdiff_t>(shown[i]), oldName.size(), true);
    } else {
        std::size_t before = words.size();
        const std::vector<std::string> constants = ShownConstants(code);
        for (auto constant = constants.rbegin(); constant != constants.rend(); ++constant) {
            if (constant->empty() || constant->size() > before)
                continue;
            const std::size_t at = words.rfind(*constant, before - constant->size());
            if (at == std::string::npos)
                continue;
            std::fill(kept.begin() + static_cast<std::ptrdiff_t>(at),
                      kept.begin() + static_cast<std::ptrdiff_t>(at + constant->size()), true);
            before = at;
        }
    }
    std::string result;
    std::size_t from = 0;
    for (const std::size_t at : shown) {
        if (kept[at])
            continue;
        result += words.substr(from, at - from) + newName;
        from = at + oldName.size();
    }
    return result + words.substr(from);
}

// The elements that call or read a renamed control read its new name.
void RenameInCharts(TMosUnit& unit, const std::string& oldName, const std::string& newName)
{
    const TSymbol* symbol = unit.GetSymbols()->FindByName(CaptionToIdentifier(newName));
    if (!symbol || oldName.empty() || oldName == newName)
        return;
    for (TMosProcedure* procedure : unit.GetProcedures()) {
        TMosProcedurePeerBase* peer = procedure->GetPeer();
        VDProcFlowChartModel* chart = peer ? peer->GetChartModel() : nullptr;
        if (!chart || !ChartUses(*chart, symbol->GetId()))
            continue;
        bool changed = false;
        for (VDFlowNodeModel* node : chart->GetNodes()) {
            std::string renamed = RenameInWords(node->Description, node->ByteCode, oldName, newName, symbol->GetId());
            if (renamed == node->Description)
                continue;
            node->Description = std::move(renamed);
            changed = true;
        }
        if (!changed)
            continue;
        chart->SetModified(true);
        if (VDFlowChart* view = peer->GetFlowChart())
            view->ShowEdited();
    }
}

// The lines of a text cut at its line breaks.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

// Inline Java names a control as it names every variable ("_label1"): its
// lines follow a rename, so the build does not break over the old name.
// A block is lexed whole, since a comment or a text block may span lines.
// A block the lexer cannot read place for place is left as it was, and
// the user is told where the old name stays.
void RenameInInlineCode(TMosUnit& unit, TSyntaxMemoParser& javaParser, const std::string& oldName,
                        const std::string& newName)
{
    if (oldName.empty() || oldName == newName)
        return;
    const std::string oldJava = CaptionToIdentifier(oldName);
    const std::string newJava = CaptionToIdentifier(newName);
    std::set<std::int32_t> done;
    bool changed = false;
    int leftAsTheyWere = 0;
    for (const auto& code : unit.GetInlineCodes()) {
        TStrings* lines = done.insert(code->GetId()).second ? unit.GetInlineCodeLines(code->GetId()) : nullptr;
        if (!lines || lines->GetCount() == 0)
            continue;
        std::string text = lines->Get(0);
        for (int i = 1; i < lines->GetCount(); ++i)
            text += "\n" + lines->Get(i);
        const std::optional<std::string> whole = RenameJavaName(javaParser, text, oldJava, newJava);
        const std::vector<std::string> renamed = whole ? SplitLines(*whole) : std::vector<std::string>();
        if (static_cast<int>(renamed.size()) != lines->GetCount()) {
            ++leftAsTheyWere;
            continue;
        }
        for (int i = 0; i < lines->GetCount(); ++i) {
            if (renamed[i] == lines->Get(i))
                continue;
            lines->Put(i, renamed[i]);
            changed = true;
        }
    }
    if (changed)
        unit.SetModified(true);
    if (leftAsTheyWere > 0)
        MessageDlg("The inline Java of " + unit.GetName() + " still names " + oldJava + " in " +
                       std::to_string(leftAsTheyWere) +
                       " block(s): the text there could not be read place for place (a carriage return next to a "
                       "line break), so it was left as it was. Rename it there by hand.",
                   mtWarning, mbOK);
}

} // namespace

void TfrmMain::RenameDesignerSelection(const std::string& oldName, const std::string& newName)
{
    // Copied: the grid's records (and their texts) are freed when it is filled again.
    const std::string before = oldName;
    // A name refused for itself is refused before anyone is asked about uses.
    const std::string trimmed = Trim(newName);
    const bool mayBeAName = DesignerNameOwnRefusal(before, newName).empty();
    if (mayBeAName && !MayRenameForm(before, trimmed)) {
        FillPropertyGridFromDesigner();
        return;
    }
    const std::string refusal = DesignerRenameRefusal(before, newName);
    if (!refusal.empty()) {
        ShowError(refusal);
        FillPropertyGridFromDesigner();
        return;
    }
    if (TMosUnit* unit = FDesigner->GetUnit()) {
        RenameInCharts(*unit, before, newName);
        RenameInInlineCode(*unit, *JavaParser, before, newName);
    }
    // The grid's records hold the name they were filled with.
    FillPropertyGridFromDesigner();
}
