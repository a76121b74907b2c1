#include "editordialogs/optionsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "controls/rxspinedit.h"
#include "editor/control/codetemplates.h"
#include "editor/engine/shortcuttext.h"
#include "editor/control/syntaxmemostrings.h"
#include "editordialogs/colorbutton.h"
#include "editordialogs/dialogstrings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/messages.h"

namespace {

QString Str(int id) { return ToQString(SMDialogStr(id)); }

struct TOptionBox {
    const char* Name;
    int Caption;
    std::uint32_t Bit;
};

constexpr TOptionBox PrintBoxes[] = {
    {"WrapLineBox", SM_WRAP_LONG_LINES, smoPrintWrap},     {"LineNosBox", SM_LINE_NUMBERS, smoPrintLineNos},
    {"FileNamBox", SM_TITLE_IN_HEADER, smoPrintFilename},  {"DateBox", SM_DATE_IN_HEADER, smoPrintDate},
    {"PageNosBox", SM_PAGE_NUMBERS, smoPrintPageNos},      {"PrnSynHighlightBox", SM_SYNTAX_HIGHLIGHT, smoSyntaxHighlight},
    {"TitleAsFilenameBox", SM_TITLE_AS_FILENAME, smoTitleAsFilename},
};

constexpr TOptionBox GeneralBoxes[] = {
    {"DispWrapBox", SM_WORD_WRAP, smoWordWrap},
    {"WrapOverrideBox", SM_OVERRIDE_WRAPPING, smoWrapOverride},
    {"AutoIndentBox", SM_AUTO_INDENT, smoAutoIndent},
    {"TabColBox", SM_SMART_TAB, smoTabToColumn},
    {"WordSelectBox", SM_WORD_SELECT, smoWordSelect},
    {"BlockCursorBox", SM_BLOCK_CURSOR, smoBlockOverwriteCursor},
    {"MarkWrapBox", SM_MARK_WRAPPED, smoShowWrapGlyph},
    {"SmartFillBox", SM_SMART_FILL, smoSmartFill},
    {"UseTabBox", SM_USE_TAB, smoUseTAB},
    {"CursorAfterEOLBox", SM_CARET_AFTER_EOL, smoCaretAfterEOL},
    {"EdLineNosBox", SM_GUTTER_LINE_NUMBERS, smoLineNumbers},
    {"ShowAllCharsBox", SM_SHOW_ALL_CHARS, smoShowAllChars},
    {"VisRMarginBox", SM_VISIBLE_RMARGIN, smoShowRMargin},
    {"VisGutterBox", SM_VISIBLE_GUTTER, smoShowGutter},
    {"ShowWrapColumnBox", SM_SHOW_WRAP_COLUMN, smoShowWrapColumn},
};

struct TCharsetName {
    const char* Name;
    int Value;
    QFontDatabase::WritingSystem System;
};

constexpr TCharsetName Charsets[] = {
    {"ANSI", 0, QFontDatabase::Latin},
    {"Default", 1, QFontDatabase::Latin},
    {"Symbol", 2, QFontDatabase::Symbol},
    {"MAC", 77, QFontDatabase::Latin},
    {"SHIFTJIS", 128, QFontDatabase::Japanese},
    {"Hangeul", 129, QFontDatabase::Korean},
    {"Johab", 130, QFontDatabase::Korean},
    {"GB2312", 134, QFontDatabase::SimplifiedChinese},
    {"Chinese Big5", 136, QFontDatabase::TraditionalChinese},
    {"Greek", 161, QFontDatabase::Greek},
    {"Turkish", 162, QFontDatabase::Latin},
    {"Hebrew", 177, QFontDatabase::Hebrew},
    {"Arabic", 178, QFontDatabase::Arabic},
    {"Baltic", 186, QFontDatabase::Latin},
    {"Russian", 204, QFontDatabase::Cyrillic},
    {"Thai", 222, QFontDatabase::Thai},
    {"East Europe", 238, QFontDatabase::Latin},
    {"OEM", 255, QFontDatabase::Latin},
};

constexpr std::array<const char*, 13> FontSizes = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "30"};

std::uint32_t TagOf(const QObject* o) { return o->property("Tag").toUInt(); }

// Name and the rest of a list line, split at its first TAB.
std::pair<std::string, std::string> SplitAtTab(const std::string& line)
{
    const size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return {line, std::string()};
    return {line.substr(0, tab), line.substr(tab + 1)};
}

std::string LineOf(const std::string& name, const std::string& rest) { return name + "\t" + rest; }

std::string ItemText(const QListWidget* list, int row) { return FromQString(list->item(row)->text()); }

// The row whose name (ignoring case) and rest match; -1 when none does.
int FindLine(const QListWidget* list, const std::string& name, const std::string& rest)
{
    for (int row = 0; row < list->count(); ++row) {
        const auto [n, r] = SplitAtTab(ItemText(list, row));
        if (SameText(n, name) && r == rest)
            return row;
    }
    return -1;
}

int FindName(const QListWidget* list, const std::string& name)
{
    for (int row = 0; row < list->count(); ++row)
        if (SameText(SplitAtTab(ItemText(list, row)).first, name))
            return row;
    return -1;
}

void AddSorted(QListWidget* list, const std::string& line)
{
    list->addItem(ToQString(line));
    list->sortItems();
    list->setCurrentItem(list->findItems(ToQString(line), Qt::MatchExactly).value(0));
}

// Two columns split at the TAB, the silver lines, items as high as "Wy" + 2.
class TTwoColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TCanvas canvas(painter);
        canvas.Font.SetQFont(option.font);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        canvas.Brush.Color = selected ? clHighlight : clWindow;
        canvas.Font.SetColor(selected ? clHighlightText : clWindowText);
        const TRect r = FromQRect(option.rect);
        canvas.FillRect(r);
        const auto [name, rest] = SplitAtTab(FromQString(index.data().toString()));
        const int third = r.Left + r.Width() / 3;
        canvas.Brush.Style = bsClear;
        canvas.TextOut(r.Left + 2, r.Top + 1, name);
        canvas.TextOut(third + 2, r.Top + 1, rest);
        canvas.Pen.Color = clSilver;
        canvas.MoveTo(third, r.Top);
        canvas.LineTo(third, r.Bottom);
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Right, r.Bottom - 1);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TCanvas canvas;
        canvas.Font.SetQFont(option.font);
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), canvas.TextHeight("Wy") + 2);
    }
};

QListWidget* TwoColumnList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setItemDelegate(new TTwoColumnDelegate(list));
    list->setUniformItemSizes(true);
    return list;
}

QLineEdit* DigitsBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QLabel* Caption(int id, QWidget* parent) { return new QLabel(Str(id), parent); }

void SetChecked(QCheckBox* box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

// One line per macro: the name, or the name, a TAB and its second column;
// the names also go to the names list.
void FillMacroList(QListWidget* list, TStringList& names, const TCodeTemplates* table,
                   std::string TMacroData::*second)
{
    list->clear();
    names.Clear();
    const TStringList* macros = table ? table->GetMacros() : nullptr;
    for (int i = 0; macros && i < macros->GetCount(); ++i) {
        const std::string& name = macros->Get(i);
        const std::string& rest = table->MacroData(i)->*second;
        list->addItem(ToQString(rest.empty() ? name : LineOf(name, rest)));
        names.Add(name);
    }
    list->sortItems();
}

// Runs a handler of the dialog on a signal, guarded.
template <class Sender, class Signal>
void Connect(TOptionsDialog* dialog, Sender* sender, Signal signal, void (TOptionsDialog::*handler)())
{
    QObject::connect(sender, signal, dialog, [dialog, handler] { Guarded([dialog, handler] { (dialog->*handler)(); }); });
}

} // namespace

// ---- construction ----

TOptionsDialog::TOptionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("OptionsDialog");
    setWindowTitle(Str(SM_EDITOR_OPTIONS));
    resize(442, 389);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);
    BuildOptionsPage();
    BuildHighlightingPage();
    BuildKeysPage();
    BuildAutoCorrectPage();
    BuildTemplatesPage();
    OKButton = new QPushButton(Str(SM_OK), this);
    CancelButton = new QPushButton(Str(SM_CANCEL), this);
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    layout->addLayout(OkCancelRow(*this, *OKButton, *CancelButton, [this] { Guarded([this] { OKClick(); }); }));
    QObject::connect(PageControl, &QTabWidget::currentChanged, this, [this] { update(); });
    KeyMapError = false;
    AutoReplNames.SetSorted(true);
    TemplateNames.SetSorted(true);
}

TOptionsDialog::~TOptionsDialog()
{
    // The editors go with the dialog's widgets: they let go of the parser first.
    FEditor->SetParser1(nullptr);
    SyntaxMemo1->SetParser1(nullptr);
}

void TOptionsDialog::BuildOptionsPage()
{
    OptionsPage = new QWidget;
    PageControl->addTab(OptionsPage, Str(SM_OPTIONS));
    auto* outer = new QVBoxLayout(OptionsPage);
    auto* group = new QGroupBox(Str(SM_OPTIONS), OptionsPage);
    group->setObjectName("GroupBox4");
    outer->addWidget(group);
    auto* grid = new QGridLayout(group);
    const auto addBoxes = [&](int column, int title, const auto& boxes) {
        grid->addWidget(Caption(title, group), 0, column);
        int rowNo = 1;
        for (const TOptionBox& b : boxes) {
            auto* box = new QCheckBox(Str(b.Caption), group);
            box->setObjectName(b.Name);
            box->setProperty("Tag", b.Bit);
            QObject::connect(box, &QCheckBox::clicked, this, [this, box] { Guarded([this, box] { OptionBoxClick(box); }); });
            OptionBoxes.push_back(box);
            grid->addWidget(box, rowNo++, column);
        }
        return rowNo;
    };
    const int printRows = addBoxes(0, SM_PRINT_OPTIONS, PrintBoxes);
    addBoxes(1, SM_GENERAL_OPTIONS, GeneralBoxes);
    for (QCheckBox* box : OptionBoxes) {
        if (box->objectName() == "DispWrapBox")
            DispWrapBox = box;
        else if (box->objectName() == "TabColBox")
            TabColBox = box;
        else if (box->objectName() == "CursorAfterEOLBox")
            CursorAfterEOLBox = box;
    }
    auto* values = new QGridLayout;
    outer->addLayout(values);
    const auto addValue = [&](int rowNo, int column, int caption, QLineEdit* box, TRxUpDown** spin, int tag) {
        values->addWidget(Caption(caption, OptionsPage), rowNo, column * 2);
        auto* cell = new QHBoxLayout;
        cell->addWidget(box);
        if (spin) {
            *spin = new TRxUpDown(OptionsPage);
            (*spin)->setProperty("Tag", tag);
            (*spin)->setFixedWidth(DefaultSpinButtonWidth());
            (*spin)->OnClick = [this, tag](TObject*, TUDBtnType button) {
                Guarded([&] { SpinClick(tag, button == btNext); });
            };
            cell->addWidget(*spin);
        }
        values->addLayout(cell, rowNo, column * 2 + 1);
    };
    RightMarginWidthBox = DigitsBox(OptionsPage, 3);
    LeftBorderWidthBox = DigitsBox(OptionsPage, 3);
    IndentStepBox = DigitsBox(OptionsPage, 0);
    WrapColumnBox = DigitsBox(OptionsPage, 0);
    TabColumnsBox = new QLineEdit(OptionsPage);
    DeftabBox = DigitsBox(OptionsPage, 0);
    addValue(0, 0, SM_RIGHT_MARGIN, RightMarginWidthBox, &MarginSpin, 2);
    addValue(1, 0, SM_GUTTER_WIDTH, LeftBorderWidthBox, &GutterSpin, 1);
    addValue(2, 0, SM_INDENT_STEP, IndentStepBox, nullptr, 0);
    addValue(0, 1, SM_WRAP_COLUMN, WrapColumnBox, nullptr, 0);
    addValue(1, 1, SM_TAB_COLUMNS, TabColumnsBox, nullptr, 0);
    addValue(2, 1, SM_TAB_STOP, DeftabBox, nullptr, 0);
    (void)printRows;
    for (QLineEdit* box : {RightMarginWidthBox, LeftBorderWidthBox})
        QObject::connect(box, &QLineEdit::textChanged, this,
                         [this, box] { Guarded([this, box] { GutterOrMarginChanged(box); }); });
    Connect(this, IndentStepBox, &QLineEdit::editingFinished, &TOptionsDialog::IndentStepExit);
    Connect(this, WrapColumnBox, &QLineEdit::editingFinished, &TOptionsDialog::WrapColumnExit);
    Connect(this, TabColumnsBox, &QLineEdit::editingFinished, &TOptionsDialog::TabColumnsExit);
    Connect(this, DeftabBox, &QLineEdit::editingFinished, &TOptionsDialog::DefTabExit);
}

void TOptionsDialog::BuildHighlightingPage()
{
    HighlightingPage = new QWidget;
    PageControl->addTab(HighlightingPage, Str(SM_HIGHLIGHTING));
    auto* grid = new QGridLayout(HighlightingPage);
    LangNameBox = new QLineEdit(HighlightingPage);
    LangNameBox->setReadOnly(true);
    grid->addWidget(Caption(SM_LANGUAGE_STYLE, HighlightingPage), 0, 0);
    grid->addWidget(LangNameBox, 0, 1, 1, 2);
    grid->addWidget(Caption(SM_ELEMENT, HighlightingPage), 1, 0);
    SynElementsBox = new QListWidget(HighlightingPage);
    grid->addWidget(SynElementsBox, 2, 0, 3, 1);
    Connect(this, SynElementsBox, &QListWidget::itemClicked, &TOptionsDialog::ShowElement);
    Connect(this, SynElementsBox, &QListWidget::currentRowChanged, &TOptionsDialog::ShowElement);

    auto* attributes = new QGroupBox(Str(SM_TEXT_ATTRIBUTES), HighlightingPage);
    auto* attrLayout = new QVBoxLayout(attributes);
    const auto attributeBox = [&](int caption, int tag) {
        auto* box = new QCheckBox(Str(caption), attributes);
        box->setProperty("Tag", tag);
        attrLayout->addWidget(box);
        QObject::connect(box, &QCheckBox::clicked, this, [this, box] { Guarded([this, box] { AttributeClick(box); }); });
        return box;
    };
    UseBoldBox = attributeBox(SM_BOLD, 1);
    UseItalicBox = attributeBox(SM_ITALIC, 2);
    UseUnderlineBox = attributeBox(SM_UNDERLINE, 3);
    grid->addWidget(attributes, 2, 1);

    auto* colours = new QVBoxLayout;
    const auto colourButton = [&](int caption) {
        colours->addWidget(Caption(caption, HighlightingPage));
        auto* button = new TKAVColorButton(HighlightingPage);
        button->setFixedWidth(124);
        button->OnColorChange = [this](TObject*) { Guarded([this] { ColorChange(); }); };
        colours->addWidget(button);
        return button;
    };
    FGButton = colourButton(SM_FOREGROUND);
    BGButton = colourButton(SM_BACKGROUND);
    grid->addLayout(colours, 2, 2);

    auto* defaults = new QGroupBox(Str(SM_USE_DEFAULTS), HighlightingPage);
    defaults->setObjectName("DefCheckBox");
    auto* defLayout = new QHBoxLayout(defaults);
    const auto defaultBox = [&](int caption, int tag) {
        auto* box = new QCheckBox(Str(caption), defaults);
        box->setProperty("Tag", tag);
        defLayout->addWidget(box);
        QObject::connect(box, &QCheckBox::clicked, this, [this, box] { Guarded([this, box] { UseDefaultClick(box); }); });
        return box;
    };
    UseDefForeBox = defaultBox(SM_FOREGROUND, 1);
    UseDefBackBox = defaultBox(SM_BACKGROUND, 0);
    grid->addWidget(defaults, 3, 1, 1, 2);

    auto* fonts = new QHBoxLayout;
    FontNameBox = new QComboBox(HighlightingPage);
    FontSizeBox = new QComboBox(HighlightingPage);
    FontFamilyBox = new QComboBox(HighlightingPage);
    for (const char* size : FontSizes)
        FontSizeBox->addItem(size);
    fonts->addWidget(Caption(SM_FONT, HighlightingPage));
    fonts->addWidget(FontNameBox, 1);
    fonts->addWidget(Caption(SM_SIZE, HighlightingPage));
    fonts->addWidget(FontSizeBox);
    fonts->addWidget(new QLabel("Charset", HighlightingPage));
    fonts->addWidget(FontFamilyBox);
    grid->addLayout(fonts, 4, 1, 1, 2);
    Connect(this, FontNameBox, &QComboBox::activated, &TOptionsDialog::FontNameChange);
    Connect(this, FontSizeBox, &QComboBox::activated, &TOptionsDialog::FontSizeChange);
    Connect(this, FontFamilyBox, &QComboBox::activated, &TOptionsDialog::CharsetChange);

    FEditor = new TSyntaxMemo(HighlightingPage);
    FEditor->setObjectName("FEditor");
    FEditor->ReadOnly = true;
    // The sample's own font changes stay out of the settings.
    FEditor->KeepFontLocal = true;
    FEditor->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        Guarded([&] { SampleMouseDown(x, y); });
    };
    grid->addWidget(FEditor, 5, 0, 1, 3);
    grid->setRowStretch(5, 1);
}

void TOptionsDialog::BuildKeysPage()
{
    KeyMappingsPage = new QWidget;
    PageControl->addTab(KeyMappingsPage, Str(SM_KEY_ASSIGNMENTS));
    auto* grid = new QGridLayout(KeyMappingsPage);
    grid->addWidget(Caption(SM_COMMANDS, KeyMappingsPage), 0, 0);
    grid->addWidget(Caption(SM_USES_KEYS, KeyMappingsPage), 0, 1);
    CommandDescListBox = new QListWidget(KeyMappingsPage);
    CommandKeysListBox = new QListWidget(KeyMappingsPage);
    grid->addWidget(CommandDescListBox, 1, 0);
    grid->addWidget(CommandKeysListBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    AddButton = new QPushButton(Str(SM_ADD) + "...", KeyMappingsPage);
    EditButton = new QPushButton(Str(SM_EDIT) + "...", KeyMappingsPage);
    DeleteButton = new QPushButton(Str(SM_DELETE), KeyMappingsPage);
    for (QPushButton* b : {AddButton, EditButton, DeleteButton})
        buttons->addWidget(b);
    grid->addLayout(buttons, 2, 1);
    Connect(this, CommandDescListBox, &QListWidget::currentRowChanged, &TOptionsDialog::CommandClick);
    Connect(this, CommandKeysListBox, &QListWidget::currentRowChanged, &TOptionsDialog::KeyLineClick);
    Connect(this, AddButton, &QPushButton::clicked, &TOptionsDialog::AddKeyClick);
    Connect(this, EditButton, &QPushButton::clicked, &TOptionsDialog::EditKeyClick);
    Connect(this, DeleteButton, &QPushButton::clicked, &TOptionsDialog::DeleteKeyClick);
}

namespace {

// The auto-correct and templates pages: a name box and a second box with
// their captions above a two-column list, and a row of two buttons.
struct TListPage {
    QGridLayout* Grid;
    QLineEdit* Name;
    QLineEdit* Second;
    QListWidget* List;
    QPushButton* Button1;
    QPushButton* Button2;
    QHBoxLayout* Buttons;
};

TListPage BuildListPage(QWidget* page, int nameCaption, int secondCaption)
{
    TListPage p{new QGridLayout(page), new QLineEdit(page), new QLineEdit(page), TwoColumnList(page),
                new QPushButton(Str(SM_ADD), page), new QPushButton(Str(SM_REPLACE), page), new QHBoxLayout};
    p.Grid->addWidget(Caption(nameCaption, page), 0, 0);
    p.Grid->addWidget(p.Name, 1, 0);
    p.Grid->addWidget(Caption(secondCaption, page), 0, 1);
    p.Grid->addWidget(p.Second, 1, 1);
    p.Grid->addWidget(p.List, 2, 0, 1, 2);
    p.Buttons->addWidget(p.Button1);
    p.Buttons->addWidget(p.Button2);
    return p;
}

} // namespace

void TOptionsDialog::BuildAutoCorrectPage()
{
    AutoCorrectPage = new QWidget;
    PageControl->addTab(AutoCorrectPage, Str(SM_AUTO_CORRECT));
    const TListPage p = BuildListPage(AutoCorrectPage, SM_REPLACE, SM_WITH);
    ReplaceBox = p.Name;
    WithBox = p.Second;
    AutoReplBox = p.List;
    AutoReplButton1 = p.Button1;
    AutoReplButton2 = p.Button2;
    p.Buttons->addWidget(Caption(SM_ACT_KEYS, AutoCorrectPage));
    AutoReplActBox = new QLineEdit(AutoCorrectPage);
    p.Buttons->addWidget(AutoReplActBox, 1);
    p.Grid->addLayout(p.Buttons, 3, 0, 1, 2);
    Connect(this, AutoReplBox, &QListWidget::itemClicked, &TOptionsDialog::AutoReplClick);
    Connect(this, ReplaceBox, &QLineEdit::textEdited, &TOptionsDialog::UpdateAutoReplButtons);
    Connect(this, WithBox, &QLineEdit::textEdited, &TOptionsDialog::UpdateAutoReplButtons);
    Connect(this, AutoReplButton1, &QPushButton::clicked, &TOptionsDialog::AutoReplButton1Click);
    Connect(this, AutoReplButton2, &QPushButton::clicked, &TOptionsDialog::AutoReplButton2Click);
    Connect(this, AutoReplActBox, &QLineEdit::editingFinished, &TOptionsDialog::AutoReplActExit);
}

void TOptionsDialog::BuildTemplatesPage()
{
    TemplatesPage = new QWidget;
    PageControl->addTab(TemplatesPage, Str(SM_CODE_TEMPLATES));
    const TListPage p = BuildListPage(TemplatesPage, SM_NAME, SM_DESCRIPTION);
    cteNameBox = p.Name;
    cteDescBox = p.Second;
    cteListBox = p.List;
    CodeTemplateButton1 = p.Button1;
    CodeTemplateButton2 = p.Button2;
    p.Grid->addWidget(Caption(SM_CODE_TEMPLATE, TemplatesPage), 3, 0);
    SyntaxMemo1 = new TSyntaxMemo(TemplatesPage);
    SyntaxMemo1->setObjectName("SyntaxMemo1");
    p.Grid->addWidget(SyntaxMemo1, 4, 0, 1, 2);
    p.Buttons->addWidget(Caption(SM_HOTKEY, TemplatesPage));
    cteHotkey = new TSM_HotKey(TemplatesPage);
    p.Buttons->addWidget(cteHotkey);
    p.Grid->addLayout(p.Buttons, 5, 0, 1, 2);
    Connect(this, cteListBox, &QListWidget::itemClicked, &TOptionsDialog::TemplateClick);
    Connect(this, cteNameBox, &QLineEdit::textEdited, &TOptionsDialog::UpdateTemplateButtons);
    Connect(this, cteDescBox, &QLineEdit::textEdited, &TOptionsDialog::UpdateTemplateButtons);
    SyntaxMemo1->OnChange = [this](TObject*) { Guarded([this] { UpdateTemplateButtons(); }); };
    SyntaxMemo1->OnDataDrop = [this](TObject*, TSourceTypes& types) { TemplateDataDrop(types); };
    cteHotkey->OnChange = [this](TObject*) {
        if (Running && !Updating)
            if (TCodeTemplates* templates = Templates())
                templates->ActivateKey = cteHotkey->GetShortCut();
    };
    Connect(this, CodeTemplateButton1, &QPushButton::clicked, &TOptionsDialog::TemplateButton1Click);
    Connect(this, CodeTemplateButton2, &QPushButton::clicked, &TOptionsDialog::TemplateButton2Click);
}

// ---- the run ----

bool TOptionsDialog::ExecuteSelected(TSM_PropPages pages)
{
    if (pages == 0 || !Parser)
        return false;
    Pages = pages;
    InstallMacroTables();
    Working = std::make_unique<TSM_Settings>();
    Working->Assign(Parser->Settings.get());
    Working->RefreshResources();
    OwnSettings = std::exchange(Parser->Settings, nullptr);
    Parser->Settings = std::move(Working);
    OwnEditors = Parser->ExchangeEditors({});
    bool accepted = false;
    try {
        Running = true;
        FEditor->SetActiveParser(1);
        SyntaxMemo1->SetActiveParser(1);
        FEditor->SetParser1(Parser);
        SyntaxMemo1->SetParser1(Parser);
        FEditor->Perform(SMM_REFRESHSTYLES, 0, 0);
        FormShow();
        accepted = ShowModal(*this) == mrOk;
        if (accepted) {
            OwnSettings->FreeResources();
            OwnSettings->Assign(Parser->Settings.get());
        }
    } catch (...) {
        EndRun();
        throw;
    }
    EndRun();
    return accepted;
}

void TOptionsDialog::EndRun()
{
    Running = false;
    FEditor->SetParser1(nullptr);
    SyntaxMemo1->SetParser1(nullptr);
    Working = std::exchange(Parser->Settings, std::move(OwnSettings));
    Parser->ExchangeEditors(std::move(OwnEditors));
    Parser->Settings->RefreshResources();
    Working.reset();
    Records.clear();
    AutoReplNames.Clear();
    TemplateNames.Clear();
    FontList.Clear();
}

TAutoReplace* TOptionsDialog::AutoReplace() const
{
    return dynamic_cast<TAutoReplace*>(Parser->Settings->AutoReplace.get());
}

TCodeTemplates* TOptionsDialog::Templates() const
{
    return dynamic_cast<TCodeTemplates*>(Parser->Settings->CodeTemplates.get());
}

void TOptionsDialog::FormShow()
{
    TSM_Settings& settings = *Parser->Settings;
    const TSM_FlagGuard updating(Updating, true);
    LangNameBox->setText(ToQString(settings.LanguageName));
    LeftBorderWidthBox->setText(QString::number(settings.GutterWidth));
    RightMarginWidthBox->setText(QString::number(settings.RightMargin));
    FEditor->SetOptions(settings.Options);
    FEditor->Lines().SetText(settings.SampleText);
    FEditor->SetSelStart(0);
    SynElementsBox->clear();
    for (const TEditableEntry& entry : settings.EditStyles) {
        if (entry.Name.empty())
            break;
        auto* item = new QListWidgetItem(ToQString(entry.Name), SynElementsBox);
        item->setData(Qt::UserRole, entry.Style);
    }
    const std::pair<int, int> fixed[] = {{SM_SELECTED_TEXT, ElementSelectedText},
                                         {SM_LEFT_MARGIN, ElementLeftMargin},
                                         {SM_GUTTER, ElementGutter}};
    for (const auto& [caption, element] : fixed) {
        auto* item = new QListWidgetItem(Str(caption), SynElementsBox);
        item->setData(Qt::UserRole, element);
    }
    ShowOptions();
    SynElementsBox->setCurrentRow(0);
    Updating = false;
    ShowElement();
    Updating = true;
    FEditor->Perform(SMM_REFRESHSTYLES, 0, 0);
    ShowFonts();
    TabColumnsBox->setText(ToQString(FEditor->GetTabColumns()));
    DeftabBox->setText(QString::number(FEditor->GetDefTabStop()));
    ShowKeys();
    ShowAutoReplace();
    ShowTemplates();
    ShowPages();
}

void TOptionsDialog::ShowOptions()
{
    const std::uint32_t options = FEditor->GetOptions();
    for (QCheckBox* box : OptionBoxes)
        SetChecked(box, (options & TagOf(box)) != 0);
    TabColBox->setEnabled((options & smoWordWrap) == 0);
    CursorAfterEOLBox->setEnabled(FEditor->GetFixedPitch());
    IndentStepBox->setText(QString::number(FEditor->GetIndentStep()));
    WrapColumnBox->setText(QString::number(FEditor->GetWrapAtColumn()));
}

void TOptionsDialog::ShowPages()
{
    const std::pair<QWidget*, TSM_PropPage> pages[] = {{OptionsPage, ppOPTIONS},
                                                       {HighlightingPage, ppHIGHLIGHTING},
                                                       {KeyMappingsPage, ppKEYS},
                                                       {AutoCorrectPage, ppAUTOCORRECT},
                                                       {TemplatesPage, ppTEMPLATES}};
    for (const auto& [page, bit] : pages)
        PageControl->setTabVisible(PageControl->indexOf(page), (Pages & bit) != 0);
    for (const auto& [page, bit] : {pages[1], pages[0], pages[2], pages[3], pages[4]})
        if (Pages & bit) {
            PageControl->setCurrentWidget(page);
            return;
        }
}

// ---- options page ----

void TOptionsDialog::OptionBoxClick(QCheckBox* box)
{
    if (Updating)
        return;
    std::uint32_t options = FEditor->GetOptions();
    if (box->isChecked())
        options |= TagOf(box);
    else
        options &= ~TagOf(box);
    Parser->Settings->Options = options;
    FEditor->Perform(SMM_OPTIONS, SMM_SET, static_cast<LPARAM>(options));
    TabColBox->setEnabled((options & smoWordWrap) == 0);
}

void TOptionsDialog::GutterOrMarginChanged(QLineEdit* box)
{
    if (Updating || !Running)
        return;
    int value = 0;
    if (!TryStrToInt(FromQString(box->text()), value) || value < 0 || value > 199) {
        box->setText("1"); // comes back here with the value 1
        return;
    }
    // Into the settings directly: the editor's own setters refuse gutters
    // its window could not show, the box takes any width up to 199.
    (box == LeftBorderWidthBox ? Parser->Settings->GutterWidth : Parser->Settings->RightMargin) = value;
    FEditor->ShowChangesInUI(true, false);
    const int shown = box == LeftBorderWidthBox ? FEditor->GetEdGutter() : FEditor->GetRightMargin();
    if (box->text() != QString::number(shown))
        box->setText(QString::number(shown));
}

void TOptionsDialog::SpinClick(int tag, bool up)
{
    QLineEdit* box = tag == 1 ? LeftBorderWidthBox : RightMarginWidthBox;
    int value = 0;
    if (!TryStrToInt(FromQString(box->text()), value)) {
        box->setText("1");
        return;
    }
    box->setText(QString::number(std::clamp(value + (up ? 1 : -1), 0, 199)));
}

void TOptionsDialog::IndentStepExit()
{
    if (!Running)
        return;
    FEditor->SetIndentStep(StrToInt(FromQString(IndentStepBox->text())));
    IndentStepBox->setText(QString::number(FEditor->GetIndentStep()));
}

void TOptionsDialog::WrapColumnExit()
{
    if (!Running)
        return;
    FEditor->SetWrapAtColumn(StrToInt(FromQString(WrapColumnBox->text())));
    WrapColumnBox->setText(QString::number(FEditor->GetWrapAtColumn()));
}

void TOptionsDialog::TabColumnsExit()
{
    if (!Running)
        return;
    const std::string old = FEditor->GetTabColumns();
    try {
        FEditor->SetTabColumns(FromQString(TabColumnsBox->text()));
    } catch (const Exception& e) {
        ShowError(e.what());
        FEditor->SetTabColumns(old);
        TabColumnsBox->setText(ToQString(old));
    }
}

void TOptionsDialog::DefTabExit()
{
    if (!Running)
        return;
    const int old = FEditor->GetDefTabStop();
    try {
        FEditor->SetDefTabStop(StrToInt(FromQString(DeftabBox->text())));
    } catch (const Exception& e) {
        ShowError(e.what());
        FEditor->SetDefTabStop(old);
        DeftabBox->setText(QString::number(old));
    }
}

// ---- highlighting page ----

int TOptionsDialog::SelectedElement() const
{
    const QListWidgetItem* item = SynElementsBox->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TOptionsDialog::SelectElement(int element)
{
    for (int row = 0; row < SynElementsBox->count(); ++row)
        if (SynElementsBox->item(row)->data(Qt::UserRole).toInt() == element) {
            const TSM_FlagGuard updating(Updating, true);
            SynElementsBox->setCurrentRow(row);
            break;
        }
    ShowElement();
}

void TOptionsDialog::ShowElement()
{
    const int element = SelectedElement();
    if (Updating || element < 0 || !Running)
        return;
    const TSM_FlagGuard updating(Updating, true);
    const TSM_Settings& s = *Parser->Settings;
    if (element < ElementSelectedText) {
        const TFormatEntry& entry = s.Formats[static_cast<size_t>(element)];
        SetChecked(UseBoldBox, entry.FontStyle & 1);
        SetChecked(UseItalicBox, entry.FontStyle & 2);
        SetChecked(UseUnderlineBox, entry.FontStyle & 4);
        FGButton->SetColor(entry.Foreground);
        FGButton->setEnabled(!entry.DefaultFg);
        BGButton->SetColor(entry.Background);
        BGButton->setEnabled(!entry.DefaultBg);
        UseDefForeBox->setEnabled(true);
        UseDefBackBox->setEnabled(true);
        SetChecked(UseDefForeBox, entry.DefaultFg);
        SetChecked(UseDefBackBox, entry.DefaultBg);
    } else if (element == ElementSelectedText) {
        UseDefForeBox->setEnabled(true);
        UseDefBackBox->setEnabled(true);
        FGButton->SetColor(s.SelTextColor);
        FGButton->setEnabled(!s.SelTextDefault);
        BGButton->SetColor(s.SelBackColor);
        BGButton->setEnabled(!s.SelBackDefault);
        SetChecked(UseDefForeBox, s.SelTextDefault);
        SetChecked(UseDefBackBox, s.SelBackDefault);
    } else {
        const bool margin = element == ElementLeftMargin;
        const bool useDefault = margin ? s.MarginDefault : s.GutterDefault;
        UseDefForeBox->setEnabled(false);
        UseDefBackBox->setEnabled(true);
        SetChecked(UseDefBackBox, useDefault);
        FGButton->setEnabled(false);
        BGButton->SetColor(margin ? s.MarginColor : s.GutterColor);
        BGButton->setEnabled(!useDefault);
    }
    FGButton->update();
    BGButton->update();
}

void TOptionsDialog::RefreshSample()
{
    FEditor->Perform(SMM_REFRESHSTYLES, 0, 0);
    FEditor->SetSelStart(FEditor->GetSelStart());
    FEditor->Invalidate();
}

void TOptionsDialog::AttributeClick(QCheckBox* box)
{
    const int element = SelectedElement();
    if (Updating || element < 0 || element >= ElementSelectedText)
        return;
    TFormatEntry& entry = Parser->Settings->Formats[static_cast<size_t>(element)];
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (TagOf(box) - 1));
    entry.FontStyle = box->isChecked() ? (entry.FontStyle | bit) : (entry.FontStyle & ~bit);
    entry.InUse = 1;
    RefreshSample();
}

void TOptionsDialog::ColorChange()
{
    const int element = SelectedElement();
    if (Updating || element < 0 || !Running)
        return;
    TSM_Settings& s = *Parser->Settings;
    if (element < ElementSelectedText) {
        TFormatEntry& entry = s.Formats[static_cast<size_t>(element)];
        if (!entry.DefaultFg)
            entry.Foreground = FGButton->GetColor();
        if (!entry.DefaultBg)
            entry.Background = BGButton->GetColor();
        entry.InUse = 1;
    } else if (element == ElementSelectedText) {
        if (!s.SelBackDefault)
            s.SelBackColor = BGButton->GetColor();
        if (!s.SelTextDefault)
            s.SelTextColor = FGButton->GetColor();
    } else if (element == ElementLeftMargin) {
        if (!s.MarginDefault)
            s.MarginColor = BGButton->GetColor();
    } else if (!s.GutterDefault) {
        s.GutterColor = BGButton->GetColor();
    }
    RefreshSample();
}

void TOptionsDialog::UseDefaultClick(QCheckBox* box)
{
    const int element = SelectedElement();
    if (Updating || element < 0)
        return;
    TSM_Settings& s = *Parser->Settings;
    const bool fore = TagOf(box) == 1;
    const std::uint8_t on = box->isChecked() ? 1 : 0;
    if (element < ElementSelectedText) {
        TFormatEntry& entry = s.Formats[static_cast<size_t>(element)];
        (fore ? entry.DefaultFg : entry.DefaultBg) = on;
        entry.InUse = 1;
    } else if (element == ElementSelectedText) {
        (fore ? s.SelTextDefault : s.SelBackDefault) = on;
    } else if (!fore) {
        (element == ElementLeftMargin ? s.MarginDefault : s.GutterDefault) = on;
    }
    RefreshSample();
    ShowElement();
}

void TOptionsDialog::SampleMouseDown(int x, int y)
{
    if (!Running || !FEditor->viewport()->rect().contains(x, y))
        return;
    if (std::abs(x - LastClick.X) <= 5 && std::abs(y - LastClick.Y) <= 5)
        return;
    LastClick = {x, y};
    const std::int32_t index = FEditor->IndexFromPos(TPoint{x, y});
    FEditor->SetSelStart(index);
    const std::uint8_t token = FEditor->GetTokenAtCharPos(index);
    if (token != 0)
        SelectElement(Parser->Settings->GetMapEntry(token));
}

void TOptionsDialog::FillFontList(int charset)
{
    FontList.Clear();
    auto system = QFontDatabase::Latin;
    for (const TCharsetName& c : Charsets)
        if (c.Value == charset)
            system = c.System;
    std::string last;
    for (const QString& family : QFontDatabase::families(system)) {
        const std::string name = FromQString(family);
        if (SameText(name, last))
            continue;
        FontList.Add(name);
        last = name;
    }
    FontList.Sort();
}

void TOptionsDialog::ShowFonts()
{
    FillFontList(DEFAULT_CHARSET);
    FontFamilyBox->clear();
    std::vector<const TCharsetName*> sorted;
    for (const TCharsetName& c : Charsets)
        sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(),
              [](const TCharsetName* a, const TCharsetName* b) { return std::string(a->Name) < b->Name; });
    for (const TCharsetName* c : sorted)
        FontFamilyBox->addItem(c->Name, c->Value);
    const int charset = FontFamilyBox->findData(static_cast<int>(Parser->Settings->Charset));
    if (charset >= 0) {
        FontFamilyBox->setCurrentIndex(charset);
        CharsetChange();
    } else {
        FontFamilyBox->setCurrentIndex(-1);
    }
    if (FontNameBox->count() == 0)
        for (int i = 0; i < FontList.GetCount(); ++i)
            FontNameBox->addItem(ToQString(FontList.Get(i)));
    FontNameBox->setCurrentIndex(FontNameBox->findText(ToQString(FEditor->GetFont().GetName()), Qt::MatchFixedString));
    FontSizeBox->setCurrentIndex(FontSizeBox->findText(QString::number(FEditor->GetFont().GetSize())));
}

void TOptionsDialog::FontNameChange()
{
    if (!Running || FontNameBox->currentIndex() < 0)
        return;
    Parser->Settings->FontName = FromQString(FontNameBox->currentText());
    FEditor->Font().SetName(Parser->Settings->FontName);
    FEditor->Perform(SMM_REFRESHSTYLES, 0, 0);
    CursorAfterEOLBox->setEnabled(FEditor->GetFixedPitch());
}

void TOptionsDialog::FontSizeChange()
{
    if (!Running || FontSizeBox->currentIndex() < 0)
        return;
    Parser->Settings->FontSize = FontSizeBox->currentText().toInt();
    FEditor->Font().SetSize(Parser->Settings->FontSize);
    FEditor->Perform(SMM_REFRESHSTYLES, 0, 0);
}

void TOptionsDialog::CharsetChange()
{
    if (!Running || FontFamilyBox->currentIndex() < 0)
        return;
    const int charset = FontFamilyBox->currentData().toInt();
    FillFontList(charset);
    FontNameBox->clear();
    for (int i = 0; i < FontList.GetCount(); ++i)
        FontNameBox->addItem(ToQString(FontList.Get(i)));
    const int face = FontNameBox->findText(ToQString(FEditor->GetFont().GetName()), Qt::MatchFixedString);
    FontNameBox->setCurrentIndex(face);
    if (face >= 0)
        Parser->Settings->Charset = static_cast<std::uint8_t>(charset);
}

// ---- keys page ----

void TOptionsDialog::ShowKeys()
{
    Records.clear();
    CommandDescListBox->clear();
    CommandKeysListBox->clear();
    const TKeyboardActionContoller& map = *Parser->Settings->KeyMap;
    std::vector<std::pair<std::string, std::int32_t>> commands;
    const TStringList& names = map.GetActionNames();
    for (int i = 0; i < names.GetCount(); ++i)
        commands.emplace_back(names.Get(i), static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(names.GetObject(i))));
    std::sort(commands.begin(), commands.end());
    for (const auto& [name, action] : commands) {
        auto* item = new QListWidgetItem(ToQString(name), CommandDescListBox);
        item->setData(Qt::UserRole, static_cast<int>(Records.size()));
        Records.push_back(TCommandRecord{false, action, {}});
    }
    AddButton->setEnabled(true);
    DeleteButton->setEnabled(!Records.empty());
    const TSM_FlagGuard updating(Updating, false);
    if (!Records.empty())
        CommandDescListBox->setCurrentRow(0);
    CommandClick();
}

const TOptionsDialog::TCommandRecord* TOptionsDialog::CommandRecord(int row) const
{
    if (row < 0 || row >= CommandDescListBox->count())
        return nullptr;
    return &Records[static_cast<size_t>(CommandDescListBox->item(row)->data(Qt::UserRole).toInt())];
}

TOptionsDialog::TCommandRecord* TOptionsDialog::CurrentRecord()
{
    return const_cast<TCommandRecord*>(CommandRecord(CommandDescListBox->currentRow()));
}

void TOptionsDialog::LoadPairs(TCommandRecord& record)
{
    if (!record.Pairs.empty() || record.Modified)
        return;
    TShortCut key1 = 0;
    TShortCut key2 = 0;
    TKeyboardActionContoller& map = *Parser->Settings->KeyMap;
    for (bool more = map.GetFirstKeyPair(record.Action, key1, key2); more;
         more = map.GetNextKeyPair(record.Action, key1, key2))
        record.Pairs.emplace_back(key1, key2);
}

void TOptionsDialog::CommandClick()
{
    TCommandRecord* record = CurrentRecord();
    if (!record || !Running)
        return;
    LoadPairs(*record);
    const QSignalBlocker quiet(CommandKeysListBox);
    CommandKeysListBox->clear();
    for (const auto& [key1, key2] : record->Pairs)
        CommandKeysListBox->addItem(
            ToQString("[" + ShortCutToText(key1) + "]  [" + (key2 ? ShortCutToText(key2) : "<none>") + "]"));
    if (CommandKeysListBox->count() > 0)
        CommandKeysListBox->setCurrentRow(0);
    KeyLineClick();
}

void TOptionsDialog::KeyLineClick()
{
    const TCommandRecord* record = CurrentRecord();
    const int row = CommandKeysListBox->currentRow();
    const bool onLine = record && row >= 0 && row < static_cast<int>(record->Pairs.size());
    CurrentPair = onLine ? record->Pairs[static_cast<size_t>(row)] : TKeyPair{0, 0};
    AddButton->setEnabled(record != nullptr);
    DeleteButton->setEnabled(onLine);
    EditButton->setEnabled(onLine);
}

void TOptionsDialog::RunKeyDialog(TKeyPair& pair, TKeyPairStyle style, bool& finished)
{
    TKeyAssignDialog dialog(this);
    finished = dialog.Execute(pair.first, pair.second, FromQString(CommandDescListBox->currentItem()->text()),
                              SMDialogStr(SM_KEY_STEP1), SMDialogStr(SM_KEY_STEP2), style);
}

void TOptionsDialog::AddKeyClick()
{
    TCommandRecord* record = CurrentRecord();
    if (!record)
        return;
    TKeyPair pair{0, 0};
    bool finished = false;
    RunKeyDialog(pair, kpeADD, finished);
    if (!finished)
        return;
    record->Pairs.push_back(pair);
    record->Modified = true;
    const int row = CommandKeysListBox->count();
    CommandClick();
    CommandKeysListBox->setCurrentRow(row);
}

void TOptionsDialog::EditKeyClick()
{
    TCommandRecord* record = CurrentRecord();
    if (!record)
        return;
    const auto it = std::find(record->Pairs.begin(), record->Pairs.end(), CurrentPair);
    if (it == record->Pairs.end())
        return;
    const auto index = it - record->Pairs.begin();
    TKeyPair pair = CurrentPair;
    bool finished = false;
    RunKeyDialog(pair, kpeEDIT, finished);
    if (!finished)
        return;
    record->Pairs[static_cast<size_t>(index)] = pair;
    record->Modified = true;
    CommandClick();
    CommandKeysListBox->setCurrentRow(static_cast<int>(index));
}

void TOptionsDialog::DeleteKeyClick()
{
    TCommandRecord* record = CurrentRecord();
    if (!record)
        return;
    const auto it = std::find(record->Pairs.begin(), record->Pairs.end(), CurrentPair);
    if (it == record->Pairs.end())
        return;
    record->Pairs.erase(it);
    record->Modified = true;
    CommandClick();
}

void TOptionsDialog::OKClick()
{
    KeyMapError = false;
    TKeyboardActionContoller& working = *Parser->Settings->KeyMap;
    TKeyboardActionContoller map;
    map.SetActive(working.GetActive());
    for (int row = 0; row < CommandDescListBox->count(); ++row)
        map.SetActionCodeName(CommandRecord(row)->Action, FromQString(CommandDescListBox->item(row)->text()));
    try {
        for (TCommandRecord& record : Records) {
            LoadPairs(record);
            for (const auto& [key1, key2] : record.Pairs)
                if (key1 != 0) // a pair without a first key is no binding
                    map.DefineKeyAction(key1, key2, record.Action);
        }
    } catch (const EAmbigiousKeyPair& e) {
        KeyMapError = true;
        ShowError(e.what());
        return;
    }
    working.Assign(&map);
    done(mrOk);
}

// ---- auto-correct page ----

void TOptionsDialog::ShowAutoReplace()
{
    const TAutoReplace* table = AutoReplace();
    FillMacroList(AutoReplBox, AutoReplNames, table, &TMacroData::Body);
    AutoReplActBox->setText(ToQString(table ? table->ActivateKeysText : std::string()));
    if (AutoReplBox->count() > 0)
        AutoReplBox->setCurrentRow(0);
    AutoReplClick();
}

void TOptionsDialog::AutoReplClick()
{
    if (const QListWidgetItem* item = AutoReplBox->currentItem()) {
        const auto [name, replacement] = SplitAtTab(FromQString(item->text()));
        ReplaceBox->setText(ToQString(name));
        WithBox->setText(ToQString(replacement));
    }
    UpdateAutoReplButtons();
}

void TOptionsDialog::UpdateAutoReplButtons()
{
    const std::string name = FromQString(ReplaceBox->text());
    const std::string replacement = FromQString(WithBox->text());
    AutoReplButton1->setText(Str(SM_ADD));
    if (name.empty() && replacement.empty()) {
        AutoReplButton1->setEnabled(false);
        AutoReplButton2->setEnabled(false);
        return;
    }
    if (AutoReplNames.IndexOf(name) < 0) {
        AutoReplButton1->setEnabled(!name.empty());
        AutoReplButton2->setEnabled(false);
        return;
    }
    AutoReplButton1->setEnabled(false);
    if (replacement.empty()) {
        const int first = FindName(AutoReplBox, name);
        if (first >= 0)
            AutoReplBox->setCurrentRow(first);
    }
    AutoReplButton2->setText(Str(FindLine(AutoReplBox, name, replacement) >= 0 ? SM_DELETE : SM_REPLACE));
    AutoReplButton2->setEnabled(AutoReplNames.GetCount() > 0);
}

void TOptionsDialog::RebuildAutoReplace()
{
    TAutoReplace* table = AutoReplace();
    if (!table)
        return;
    table->Clear();
    for (int row = 0; row < AutoReplBox->count(); ++row) {
        const auto [name, replacement] = SplitAtTab(ItemText(AutoReplBox, row));
        table->AddEntry(name, replacement);
    }
    table->SetActivateKeys(FromQString(AutoReplActBox->text()));
}

void TOptionsDialog::AutoReplButton1Click()
{
    if (!TypedTextsFit({ReplaceBox, WithBox}))
        return;
    const std::string name = FromQString(ReplaceBox->text());
    if (name.empty() || AutoReplNames.IndexOf(name) >= 0)
        return;
    AutoReplNames.Add(name);
    AddSorted(AutoReplBox, LineOf(name, FromQString(WithBox->text())));
    RebuildAutoReplace();
    AutoReplClick();
}

void TOptionsDialog::AutoReplButton2Click()
{
    if (!TypedTextsFit({ReplaceBox, WithBox}))
        return;
    const std::string name = FromQString(ReplaceBox->text());
    const std::string replacement = FromQString(WithBox->text());
    const int row = FindName(AutoReplBox, name);
    if (row < 0)
        return;
    const bool replacing = FindLine(AutoReplBox, name, replacement) < 0;
    delete AutoReplBox->takeItem(row);
    AutoReplNames.Delete(AutoReplNames.IndexOf(name));
    if (replacing) {
        AutoReplNames.Add(name);
        AddSorted(AutoReplBox, LineOf(name, replacement));
    } else if (AutoReplBox->count() > 0) {
        AutoReplBox->setCurrentRow(std::min(row, AutoReplBox->count() - 1));
    }
    RebuildAutoReplace();
    AutoReplClick();
}

void TOptionsDialog::AutoReplActExit()
{
    if (TAutoReplace* table = Running ? AutoReplace() : nullptr)
        table->SetActivateKeys(FromQString(AutoReplActBox->text()));
}

// ---- templates page ----

std::string TOptionsDialog::SampleText(const TCustomSyntaxMemo& memo) const
{
    const TTextStore* store = memo.GetTextBuffer();
    return store ? store->GetText(0, store->GetNumChars()) : std::string();
}

void TOptionsDialog::ShowTemplates()
{
    const TCodeTemplates* templates = Templates();
    FillMacroList(cteListBox, TemplateNames, templates, &TMacroData::Description);
    cteHotkey->SetShortCut(templates ? templates->ActivateKey : 0);
    if (cteListBox->count() > 0)
        cteListBox->setCurrentRow(0);
    TemplateClick();
}

void TOptionsDialog::TemplateClick()
{
    if (const QListWidgetItem* item = cteListBox->currentItem()) {
        const auto [name, description] = SplitAtTab(FromQString(item->text()));
        cteNameBox->setText(ToQString(name));
        cteDescBox->setText(ToQString(description));
        std::string body;
        const TCodeTemplates* templates = Templates();
        if (!templates || !templates->IsTemplateKnown(name, body))
            body.clear();
        SyntaxMemo1->Lines().SetText(body);
        SyntaxMemo1->SetModified(false);
    }
    UpdateTemplateButtons();
}

void TOptionsDialog::UpdateTemplateButtons()
{
    if (!Running)
        return;
    const std::string name = FromQString(cteNameBox->text());
    const std::string description = FromQString(cteDescBox->text());
    CodeTemplateButton1->setText(Str(SM_ADD));
    if (name.empty()) {
        CodeTemplateButton1->setEnabled(false);
        CodeTemplateButton2->setEnabled(false);
        return;
    }
    if (TemplateNames.IndexOf(name) < 0) {
        CodeTemplateButton1->setEnabled(true);
        CodeTemplateButton2->setEnabled(false);
        return;
    }
    CodeTemplateButton1->setEnabled(false);
    CodeTemplateButton2->setEnabled(true);
    std::string body;
    const TCodeTemplates* templates = Templates();
    const bool same = FindLine(cteListBox, name, description) >= 0 && templates &&
                      templates->IsTemplateKnown(name, body) && SampleText(*SyntaxMemo1) == body;
    CodeTemplateButton2->setText(Str(same ? SM_DELETE : SM_REPLACE));
}

void TOptionsDialog::TemplateButton1Click()
{
    if (!TypedTextsFit({cteNameBox, cteDescBox}))
        return;
    TCodeTemplates* templates = Templates();
    const std::string name = FromQString(cteNameBox->text());
    if (!templates || name.empty() || TemplateNames.IndexOf(name) >= 0)
        return;
    const std::string description = FromQString(cteDescBox->text());
    TemplateNames.Add(name);
    templates->Define(name, description, SampleText(*SyntaxMemo1));
    AddSorted(cteListBox, LineOf(name, description));
    UpdateTemplateButtons();
}

void TOptionsDialog::TemplateButton2Click()
{
    if (!TypedTextsFit({cteNameBox, cteDescBox}))
        return;
    TCodeTemplates* templates = Templates();
    const std::string name = FromQString(cteNameBox->text());
    const int row = FindName(cteListBox, name);
    if (!templates || row < 0)
        return;
    const bool deleting = CodeTemplateButton2->text() == Str(SM_DELETE);
    delete cteListBox->takeItem(row);
    if (deleting) {
        TemplateNames.Delete(TemplateNames.IndexOf(name));
        templates->Remove(name);
        if (cteListBox->count() > 0)
            cteListBox->setCurrentRow(std::min(row, cteListBox->count() - 1));
        TemplateClick();
        return;
    }
    const std::string description = FromQString(cteDescBox->text());
    templates->Define(name, description, SampleText(*SyntaxMemo1));
    SyntaxMemo1->SetModified(false);
    AddSorted(cteListBox, LineOf(name, description));
    UpdateTemplateButtons();
}

void TOptionsDialog::TemplateDataDrop(TSourceTypes& sourceTypes) const
{
    if (sourceTypes & SourceBit(stHTML)) {
        sourceTypes = static_cast<TSourceTypes>((sourceTypes & ~SourceBit(stAsText)) | SourceBit(stExtractHTML));
    } else if (sourceTypes & SourceBit(stFileNames)) {
        sourceTypes = static_cast<TSourceTypes>((sourceTypes & ~SourceBit(stAsText)) | SourceBit(stFileDropEvent));
    }
}

// ---- the parser's runner ----

void InstallOptionsDialog()
{
    TSyntaxMemoParser::SetOptionsDialogRunner([](TSyntaxMemoParser& parser, TSM_PropPages pages) {
        TOptionsDialog dialog;
        dialog.SetParser(&parser);
        return dialog.ExecuteSelected(pages);
    });
}

void RemoveOptionsDialog() { TSyntaxMemoParser::SetOptionsDialogRunner({}); }
