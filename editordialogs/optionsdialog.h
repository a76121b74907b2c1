#pragma once
// The editor options dialog: one parser's settings on up to five pages
// (options, styles, key map, auto-replace, code templates), edited on a copy
// that a read-only sample editor shows at once. OK copies the copy back,
// Cancel drops it. Installing it makes the parser's ModifySelectedProperties
// open it.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/control/syntaxmemo.h"
#include "editordialogs/keyassign.h"
#include "platform/rtl/stringlist.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TAutoReplace;
class TCodeTemplates;
class TKAVColorButton;
class TRxUpDown;

// The fixed elements after the named styles.
enum : int { ElementSelectedText = 16384, ElementLeftMargin = 16385, ElementGutter = 16386 };

class TOptionsDialog : public QDialog {
public:
    using TKeyPair = std::pair<TShortCut, TShortCut>;
    struct TCommandRecord {
        bool Modified = false;
        std::int32_t Action = 0;
        std::vector<TKeyPair> Pairs;
    };

    explicit TOptionsDialog(QWidget* parent = nullptr);
    ~TOptionsDialog() override;

    void SetParser(TSyntaxMemoParser* parser) { Parser = parser; }
    bool Execute() { return ExecuteSelected(ppALL); }
    // True when OK copied the settings back; false at once for no pages.
    bool ExecuteSelected(TSM_PropPages pages);
    // The settings being edited, while the dialog runs.
    TSM_Settings* WorkingSettings() const { return Running ? Parser->Settings.get() : nullptr; }

    // The handlers, also for tests.
    void FormShow();
    void OptionBoxClick(QCheckBox* box);
    void GutterOrMarginChanged(QLineEdit* box);
    void SpinClick(int tag, bool up);
    void IndentStepExit();
    void WrapColumnExit();
    void TabColumnsExit();
    void DefTabExit();
    void ShowElement();
    void AttributeClick(QCheckBox* box);
    void ColorChange();
    void UseDefaultClick(QCheckBox* box);
    void SampleMouseDown(int x, int y);
    void FontNameChange();
    void FontSizeChange();
    void CharsetChange();
    void CommandClick();
    void KeyLineClick();
    void AddKeyClick();
    void EditKeyClick();
    void DeleteKeyClick();
    void OKClick();
    void AutoReplClick();
    void UpdateAutoReplButtons();
    void AutoReplButton1Click();
    void AutoReplButton2Click();
    void AutoReplActExit();
    void TemplateClick();
    void UpdateTemplateButtons();
    void TemplateButton1Click();
    void TemplateButton2Click();
    void TemplateDataDrop(TSourceTypes& sourceTypes) const;
    bool GetKeyMapError() const { return KeyMapError; }
    const TCommandRecord* CommandRecord(int row) const;

    // Form components.
    QTabWidget* PageControl = nullptr;
    QWidget* OptionsPage = nullptr;
    QWidget* HighlightingPage = nullptr;
    QWidget* KeyMappingsPage = nullptr;
    QWidget* AutoCorrectPage = nullptr;
    QWidget* TemplatesPage = nullptr;
    std::vector<QCheckBox*> OptionBoxes; // each with its option bit as "Tag"
    QCheckBox* DispWrapBox = nullptr;
    QCheckBox* TabColBox = nullptr;
    QCheckBox* CursorAfterEOLBox = nullptr;
    QLineEdit* RightMarginWidthBox = nullptr;
    QLineEdit* LeftBorderWidthBox = nullptr;
    QLineEdit* IndentStepBox = nullptr;
    QLineEdit* WrapColumnBox = nullptr;
    QLineEdit* TabColumnsBox = nullptr;
    QLineEdit* DeftabBox = nullptr;
    TRxUpDown* GutterSpin = nullptr;
    TRxUpDown* MarginSpin = nullptr;
    QLineEdit* LangNameBox = nullptr;
    QListWidget* SynElementsBox = nullptr;
    QCheckBox* UseBoldBox = nullptr;
    QCheckBox* UseItalicBox = nullptr;
    QCheckBox* UseUnderlineBox = nullptr;
    QCheckBox* UseDefForeBox = nullptr;
    QCheckBox* UseDefBackBox = nullptr;
    TKAVColorButton* FGButton = nullptr;
    TKAVColorButton* BGButton = nullptr;
    QComboBox* FontNameBox = nullptr;
    QComboBox* FontSizeBox = nullptr;
    QComboBox* FontFamilyBox = nullptr;
    TSyntaxMemo* FEditor = nullptr;
    QListWidget* CommandDescListBox = nullptr;
    QListWidget* CommandKeysListBox = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QLineEdit* ReplaceBox = nullptr;
    QLineEdit* WithBox = nullptr;
    QListWidget* AutoReplBox = nullptr;
    QPushButton* AutoReplButton1 = nullptr;
    QPushButton* AutoReplButton2 = nullptr;
    QLineEdit* AutoReplActBox = nullptr;
    QLineEdit* cteNameBox = nullptr;
    QLineEdit* cteDescBox = nullptr;
    QListWidget* cteListBox = nullptr;
    TSyntaxMemo* SyntaxMemo1 = nullptr;
    QPushButton* CodeTemplateButton1 = nullptr;
    QPushButton* CodeTemplateButton2 = nullptr;
    TSM_HotKey* cteHotkey = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void BuildOptionsPage();
    void BuildHighlightingPage();
    void BuildKeysPage();
    void BuildAutoCorrectPage();
    void BuildTemplatesPage();
    void ShowOptions();
    void ShowFonts();
    void ShowKeys();
    void ShowAutoReplace();
    void ShowTemplates();
    void ShowPages();
    void RefreshSample();
    int SelectedElement() const;
    void SelectElement(int element);
    void FillFontList(int charset);
    void LoadPairs(TCommandRecord& record);
    TCommandRecord* CurrentRecord();
    void RunKeyDialog(TKeyPair& pair, TKeyPairStyle style, bool& finished);
    void RebuildAutoReplace();
    TAutoReplace* AutoReplace() const;
    TCodeTemplates* Templates() const;
    std::string SampleText(const TCustomSyntaxMemo& memo) const;
    void EndRun();

    std::unique_ptr<TSM_Settings> Working;
    TSyntaxMemoParser* Parser = nullptr;
    bool Updating = false;
    bool Running = false;
    TKeyPair CurrentPair{0, 0};
    TPoint LastClick{0, 0};
    std::unique_ptr<TSM_Settings> OwnSettings;
    std::vector<TSyntaxMemoParserSite*> OwnEditors;
    bool KeyMapError = false;
    TStringList AutoReplNames;
    TStringList TemplateNames;
    TSM_PropPages Pages = 0;
    TStringList FontList;
    std::vector<TCommandRecord> Records;
};

// Makes the parsers' ModifySelectedProperties run the dialog; Remove puts
// the "no dialog" answer back.
void InstallOptionsDialog();
void RemoveOptionsDialog();
