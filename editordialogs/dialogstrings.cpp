#include "editordialogs/dialogstrings.h"

#include <algorithm>
#include <iterator>

namespace {

struct TEntry {
    int Id;
    const char* Text;
};

constexpr TEntry Texts[] = {
    {SM_ARRAY_INDEX, "Array index out of bounds"},
    {SM_EDITOR_OPTIONS, "Editor Options"},
    {SM_OPTIONS, "Options"},
    {SM_HIGHLIGHTING, "Highlighting"},
    {SM_KEY_ASSIGNMENTS, "Key assignments"},
    {SM_PRINT_OPTIONS, "Print Options"},
    {SM_WRAP_LONG_LINES, "Wrap long lines"},
    {SM_LINE_NUMBERS, "Line numbers"},
    {SM_TITLE_IN_HEADER, "Title in header"},
    {SM_DATE_IN_HEADER, "Date in header"},
    {SM_PAGE_NUMBERS, "Page numbers"},
    {SM_GENERAL_OPTIONS, "General options"},
    {SM_WORD_WRAP, "Word wrap"},
    {SM_OVERRIDE_WRAPPING, "Override wrapping"},
    {SM_AUTO_INDENT, "Auto indent"},
    {SM_SMART_TAB, "Smart tab"},
    {SM_WORD_SELECT, "Word select"},
    {SM_SYNTAX_HIGHLIGHT, "Syntax highlight"},
    {SM_INDENT_STEP, "Block indent step size"},
    {SM_WRAP_COLUMN, "Word wrap column"},
    {SM_VISIBLE_RMARGIN, "Visible right margin"},
    {SM_VISIBLE_GUTTER, "Visible gutter"},
    {SM_RIGHT_MARGIN, "Right margin"},
    {SM_GUTTER_WIDTH, "Gutter width"},
    {SM_LANGUAGE_STYLE, "Current language style"},
    {SM_ELEMENT, "Element"},
    {SM_FOREGROUND, "Foreground"},
    {SM_BACKGROUND, "Background"},
    {SM_TEXT_ATTRIBUTES, "Text attributes"},
    {SM_BOLD, "Bold"},
    {SM_ITALIC, "Italic"},
    {SM_UNDERLINE, "Underline"},
    {SM_KEY_STEP1, "Press the first key combination until the correct key sequence appears then press the NEXT button"},
    {SM_KEY_STEP2, "If the key sequence requires a 2nd key press then enter the key now. Press the FINISH button to "
                   "accept changes"},
    {SM_TITLE_AS_FILENAME, "Title as filename"},
    {SM_BLOCK_CURSOR, "Block cursor for Overwrite"},
    {SM_TAB_COLUMNS, "Tab Columns"},
    {SM_TAB_STOP, "Tab stop"},
    {SM_AUTO_CORRECT, "Auto correct"},
    {SM_CODE_TEMPLATES, "Code templates"},
    {SM_SIZE, "Size"},
    {SM_CODE_TEMPLATE, "Code template"},
    {SM_SMART_FILL, "Smart fill"},
    {SM_USE_TAB, "Use tab character"},
    {SM_MARK_WRAPPED, "Mark wrapped lines"},
    {SM_SHOW_WRAP_COLUMN, "Show word-wrap column"},
    {SM_USE_DEFAULTS, "Use defaults for"},
    {SM_COMMANDS, "Commands"},
    {SM_USES_KEYS, "Uses keys"},
    {SM_ADD, "Add"},
    {SM_DELETE, "Delete"},
    {SM_REPLACE, "Replace"},
    {SM_WITH, "With"},
    {SM_ACT_KEYS, "Act key(s)"},
    {SM_HOTKEY, "Hotkey"},
    {SM_NAME, "Name"},
    {SM_DESCRIPTION, "Description"},
    {SM_OK, "OK"},
    {SM_CANCEL, "Cancel"},
    {SM_SELECTED_TEXT, "Selected text"},
    {SM_LEFT_MARGIN, "Left margin"},
    {SM_GUTTER, "Gutter"},
    {SM_OTHER, "&Other"},
    {SM_FONT, "Font"},
    {SM_GUTTER_LINE_NUMBERS, "Line numbers in gutter"},
    {SM_CARET_AFTER_EOL, "Cursor beyond EOL"},
    {SM_STEP, "Step"},
    {SM_EDIT, "Edit"},
    {SM_SHOW_ALL_CHARS, "Show all chars"},
};

} // namespace

std::string SMDialogStr(int id)
{
    const auto it = std::find_if(std::begin(Texts), std::end(Texts), [id](const TEntry& e) { return e.Id == id; });
    return it == std::end(Texts) ? std::string() : it->Text;
}
