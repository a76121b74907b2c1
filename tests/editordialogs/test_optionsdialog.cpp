// The editor options dialog on the Java tables: what it shows, what OK and
// Cancel leave in the parser, and the sample editor's colours on the screen.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "dialogstest.h"
#include "editor/control/codetemplates.h"
#include "editor/engine/shortcuttext.h"
#include "editordialogs/colorbutton.h"
#include "editordialogs/optionsdialog.h"
#include "platform/rtl/stream.h"
#include "platform/win/messages.h"

namespace {

constexpr int ReservedWordStyle = 1;

class TOptionsDialogTest : public TDialogsTest {
protected:
    void SetUp() override
    {
        TDialogsTest::SetUp();
        LoadJava(Parser);
        InstallOptionsDialog();
        Host = std::make_unique<QWidget>();
        Host->resize(500, 300);
        Memo = new TSyntaxMemo(Host.get());
        Memo->resize(480, 280);
        Memo->SetParser1(&Parser);
        Memo->SetEdGutter(0);
    }
    void TearDown() override
    {
        RemoveOptionsDialog();
        Host.reset();
        TDialogsTest::TearDown();
    }
    std::vector<std::uint8_t> SettingsBytes() const
    {
        TMemoryStream stream;
        Parser.Settings->SaveToStream(stream);
        return stream.Bytes();
    }
    // Runs the dialog for the pages; inside the run, step works on it.
    bool Run(TSM_PropPages pages, const std::function<int(TOptionsDialog&)>& step)
    {
        Answer = [&](QWidget& form) {
            auto* dialog = dynamic_cast<TOptionsDialog*>(&form);
            if (!dialog)
                return static_cast<int>(mrCancel);
            Seen = dialog;
            return step(*dialog);
        };
        const bool accepted = Parser.ModifySelectedProperties(pages);
        Seen = nullptr;
        return accepted;
    }
    static int OkResult(TOptionsDialog& dialog)
    {
        dialog.OKClick();
        return dialog.result();
    }
    static int RowOf(const QListWidget* list, const std::string& text)
    {
        const auto items = list->findItems(QString::fromStdString(text), Qt::MatchStartsWith);
        return items.isEmpty() ? -1 : list->row(items.first());
    }
    static std::vector<std::pair<TShortCut, TShortCut>> PairsOf(TKeyboardActionContoller& map, int action)
    {
        std::vector<std::pair<TShortCut, TShortCut>> pairs;
        TShortCut k1 = 0;
        TShortCut k2 = 0;
        for (bool more = map.GetFirstKeyPair(action, k1, k2); more; more = map.GetNextKeyPair(action, k1, k2))
            pairs.emplace_back(k1, k2);
        return pairs;
    }
    static int ActionNamed(const TKeyboardActionContoller& map, const std::string& name)
    {
        const TStringList& names = map.GetActionNames();
        const int i = names.IndexOf(name);
        return i < 0 ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(names.GetObject(i)));
    }
    // The key dialog that Add and Edit open, answered with a pair.
    void AnswerKeyDialog(TShortCut key1, TShortCut key2)
    {
        const auto outer = Answer;
        Answer = [this, outer, key1, key2](QWidget& form) {
            auto* keys = dynamic_cast<TKeyAssignDialog*>(&form);
            if (!keys)
                return outer(form);
            keys->Key1->SetShortCut(key1);
            keys->NextClick();
            keys->Key2->SetShortCut(key2);
            keys->NextClick();
            return keys->result();
        };
    }
    // Red pixels in cells of a row of an editor.
    static int RedInRow(TCustomSyntaxMemo& memo, int row, int cells, int first = 0)
    {
        memo.Invalidate();
        Settle();
        const QImage image = memo.viewport()->grab().toImage();
        const int h = memo.GetLineHeight();
        const int w = memo.GetCharWidth();
        return CountPixels(image, QRect(memo.LeftRefPoint() + first * w, row * h, cells * w, h), IsRed);
    }

    TSyntaxMemoParser Parser{nullptr};
    std::unique_ptr<QWidget> Host;
    TSyntaxMemo* Memo = nullptr;
    TOptionsDialog* Seen = nullptr;
};

TEST_F(TOptionsDialogTest, WithoutTheDialogInstalledNothingIsShown)
{
    RemoveOptionsDialog();
    EXPECT_FALSE(Parser.ModifySelectedProperties(ppALL));
    EXPECT_EQ(Shown, 0);
}

TEST_F(TOptionsDialogTest, AnEmptyPageSetShowsNothing)
{
    EXPECT_FALSE(Parser.ModifySelectedProperties(0));
    EXPECT_EQ(Shown, 0);
}

TEST_F(TOptionsDialogTest, OnlyTheKeysPageIsShownForKeys)
{
    std::vector<bool> visible;
    QWidget* current = nullptr;
    EXPECT_FALSE(Run(ppKEYS, [&](TOptionsDialog& d) {
        for (int i = 0; i < d.PageControl->count(); ++i)
            visible.push_back(d.PageControl->isTabVisible(i));
        current = d.PageControl->currentWidget();
        EXPECT_EQ(current, d.KeyMappingsPage);
        EXPECT_GT(d.CommandDescListBox->count(), 40);
        return mrCancel;
    }));
    EXPECT_EQ(visible, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(Shown, 1);
}

TEST_F(TOptionsDialogTest, AllPagesStartOnTheHighlightingPage)
{
    Run(ppALL, [&](TOptionsDialog& d) {
        EXPECT_EQ(d.PageControl->currentWidget(), d.HighlightingPage);
        EXPECT_EQ(d.windowTitle(), "Editor Options");
        EXPECT_EQ(d.LangNameBox->text(), "Java");
        EXPECT_EQ(d.SynElementsBox->item(0)->text(), "Reserved word");
        EXPECT_EQ(d.SynElementsBox->item(d.SynElementsBox->count() - 3)->text(), "Selected text");
        EXPECT_EQ(d.SynElementsBox->item(d.SynElementsBox->count() - 1)->text(), "Gutter");
        EXPECT_TRUE(d.UseBoldBox->isChecked()); // reserved words are bold
        EXPECT_EQ(d.FontFamilyBox->currentData().toInt(), Parser.Settings->Charset);
        EXPECT_EQ(d.FontFamilyBox->itemText(0), "ANSI");
        EXPECT_EQ(d.FontFamilyBox->itemText(d.FontFamilyBox->count() - 1), "Turkish");
        return mrCancel;
    });
}

TEST_F(TOptionsDialogTest, CancelLeavesTheParserAsItWas)
{
    const auto before = SettingsBytes();
    TSM_Settings* settings = Parser.Settings.get();
    const auto editors = Parser.GetEditors();
    EXPECT_FALSE(Run(ppALL, [&](TOptionsDialog& d) {
        EXPECT_NE(d.WorkingSettings(), settings);
        EXPECT_EQ(Parser.GetEditors().size(), 2u); // only the dialog's editors
        d.FGButton->SetColor(clRed);
        d.OptionBoxes.front()->click();
        d.LeftBorderWidthBox->setText("77");
        d.ReplaceBox->setText("teh");
        d.WithBox->setText("the");
        d.UpdateAutoReplButtons();
        d.AutoReplButton1Click();
        return mrCancel;
    }));
    EXPECT_EQ(Parser.Settings.get(), settings);
    EXPECT_EQ(Parser.GetEditors(), editors);
    EXPECT_EQ(SettingsBytes(), before);
    EXPECT_EQ(&Memo->GetSettings(), settings);
}

TEST_F(TOptionsDialogTest, OkCopiesEveryPageBack)
{
    TKeyboardActionContoller& before = *Parser.Settings->KeyMap;
    const int left = ActionNamed(before, "Cursor left");
    const int right = ActionNamed(before, "Cursor right");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    const auto rightPairs = PairsOf(before, right);
    ASSERT_FALSE(rightPairs.empty());
    const TShortCut added = ShortCut('L', ssCtrl | ssAlt);
    const std::uint32_t options = Parser.Settings->Options;
    EXPECT_TRUE(Run(ppALL, [&](TOptionsDialog& d) {
        QCheckBox* wrap = d.DispWrapBox;
        wrap->click();
        EXPECT_EQ(d.TabColBox->isEnabled(), !wrap->isChecked());
        d.LeftBorderWidthBox->setText("40");
        d.SynElementsBox->setCurrentRow(1); // Comment
        d.UseBoldBox->click();
        d.FGButton->SetColor(clGreen);
        d.CommandDescListBox->setCurrentRow(RowOf(d.CommandDescListBox, "Cursor left"));
        AnswerKeyDialog(added, 0);
        d.AddKeyClick();
        d.ReplaceBox->setText("teh");
        d.WithBox->setText("the");
        d.UpdateAutoReplButtons();
        EXPECT_EQ(d.AutoReplButton1->text(), "Add");
        d.AutoReplButton1Click();
        d.cteNameBox->setText("sout");
        d.cteDescBox->setText("print a line");
        d.SyntaxMemo1->Lines().SetText("System.out.println();");
        d.UpdateTemplateButtons();
        EXPECT_TRUE(d.CodeTemplateButton1->isEnabled());
        d.TemplateButton1Click();
        return OkResult(d);
    }));
    TSM_Settings& s = *Parser.Settings;
    EXPECT_EQ(s.Options, options ^ smoWordWrap);
    EXPECT_EQ(s.GutterWidth, 40);
    EXPECT_EQ(s.Formats[2].FontStyle, fsItalic | fsBold);
    EXPECT_EQ(s.Formats[2].Foreground, clGreen);
    const auto leftPairs = PairsOf(*s.KeyMap, left);
    EXPECT_NE(std::find(leftPairs.begin(), leftPairs.end(), std::make_pair(added, TShortCut(0))), leftPairs.end());
    EXPECT_EQ(PairsOf(*s.KeyMap, right), rightPairs) << "a command never shown lost its keys";
    auto* replace = dynamic_cast<TAutoReplace*>(s.AutoReplace.get());
    ASSERT_NE(replace, nullptr);
    ASSERT_NE(replace->GetMacros(), nullptr);
    const int entry = replace->GetMacros()->IndexOf("teh");
    ASSERT_GE(entry, 0);
    EXPECT_EQ(replace->MacroData(entry)->Body, "the");
    auto* templates = dynamic_cast<TCodeTemplates*>(s.CodeTemplates.get());
    ASSERT_NE(templates, nullptr);
    std::string body;
    EXPECT_TRUE(templates->IsTemplateKnown("sout", body));
    EXPECT_EQ(body, "System.out.println();");
    EXPECT_EQ(Memo->GetEdGutter(), 40);
}

TEST_F(TOptionsDialogTest, AConflictingPairKeepsTheDialogOpenUntilItIsFixed)
{
    const int left = ActionNamed(*Parser.Settings->KeyMap, "Cursor left");
    const int right = ActionNamed(*Parser.Settings->KeyMap, "Cursor right");
    const auto taken = PairsOf(*Parser.Settings->KeyMap, right).front();
    const TShortCut fresh = ShortCut('L', ssCtrl | ssAlt);
    EXPECT_TRUE(Run(ppKEYS, [&](TOptionsDialog& d) {
        const auto mapBefore = [&] {
            TMemoryStream s;
            d.WorkingSettings()->KeyMap->SaveToStream(s);
            return s.Bytes();
        };
        const auto unchanged = mapBefore();
        d.CommandDescListBox->setCurrentRow(RowOf(d.CommandDescListBox, "Cursor left"));
        AnswerKeyDialog(taken.first, taken.second);
        d.AddKeyClick();
        d.OKClick();
        EXPECT_TRUE(d.GetKeyMapError());
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(mapBefore(), unchanged);
        EXPECT_EQ(Boxes.size(), 1u);
        EXPECT_NE(Boxes.empty() ? std::string() : Boxes.front(), std::string());
        if (!Boxes.empty()) {
            EXPECT_EQ(Boxes.front().rfind("Duplicate key sequence definition for", 0), 0u) << Boxes.front();
        }
        // The conflicting line is the last one: delete it, add a good one.
        d.CommandKeysListBox->setCurrentRow(d.CommandKeysListBox->count() - 1);
        d.DeleteKeyClick();
        AnswerKeyDialog(fresh, 0);
        d.AddKeyClick();
        return OkResult(d);
    }));
    const auto pairs = PairsOf(*Parser.Settings->KeyMap, left);
    EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(fresh, TShortCut(0))), pairs.end());
    EXPECT_EQ(std::find(pairs.begin(), pairs.end(), taken), pairs.end());
}

TEST_F(TOptionsDialogTest, SelectedTextShowsBothDefaultBoxesWithItsFlags)
{
    Parser.Settings->SelTextDefault = 1;
    Parser.Settings->SelBackDefault = 0;
    Run(ppHIGHLIGHTING, [&](TOptionsDialog& d) {
        d.SynElementsBox->setCurrentRow(d.SynElementsBox->count() - 3);
        EXPECT_TRUE(d.UseDefForeBox->isEnabled());
        EXPECT_TRUE(d.UseDefBackBox->isEnabled());
        EXPECT_TRUE(d.UseDefForeBox->isChecked());
        EXPECT_FALSE(d.UseDefBackBox->isChecked());
        EXPECT_FALSE(d.FGButton->isEnabled());
        EXPECT_TRUE(d.BGButton->isEnabled());
        EXPECT_EQ(d.BGButton->GetColor(), clNavy);
        d.SynElementsBox->setCurrentRow(d.SynElementsBox->count() - 1); // Gutter
        EXPECT_FALSE(d.UseDefForeBox->isEnabled());
        EXPECT_FALSE(d.FGButton->isEnabled());
        return mrCancel;
    });
}

TEST_F(TOptionsDialogTest, AClickInTheSampleSelectsTheElementOfItsToken)
{
    Run(ppHIGHLIGHTING, [&](TOptionsDialog& d) {
        d.SynElementsBox->setCurrentRow(2); // Identifier
        TCustomSyntaxMemo& sample = *d.FEditor;
        // "public" begins the second row of the sample text.
        const std::int32_t index = sample.Lines().Get(0).size() + 1;
        TPoint at;
        sample.PosFromIndex(index + 2, at);
        d.SampleMouseDown(at.X + 1, at.Y + 2);
        EXPECT_EQ(d.SynElementsBox->currentItem()->text(), "Reserved word");
        EXPECT_TRUE(d.UseBoldBox->isChecked());
        return mrCancel;
    });
}

TEST_F(TOptionsDialogTest, ARedReservedWordIsRedInTheSampleAndAfterOkInAnAttachedEditor)
{
    Host->show();
    Memo->Lines().SetText("public class A {}");
    ASSERT_EQ(RedInRow(*Memo, 0, 6), 0);
    EXPECT_TRUE(Run(ppHIGHLIGHTING, [&](TOptionsDialog& d) {
        d.resize(700, 600);
        d.show();
        d.SynElementsBox->setCurrentRow(0);
        EXPECT_EQ(RedInRow(*d.FEditor, 1, 6), 0);
        d.FGButton->SetColor(clRed);
        EXPECT_GT(RedInRow(*d.FEditor, 1, 6), 20) << "the sample's keyword is not red";
        EXPECT_EQ(RedInRow(*d.FEditor, 1, 10, 13), 0) << "the identifier HelloWorld is red";
        EXPECT_EQ(RedInRow(*Memo, 0, 6), 0) << "an attached editor took unconfirmed colours";
        d.hide();
        return OkResult(d);
    }));
    EXPECT_EQ(Parser.Settings->Formats[ReservedWordStyle].Foreground, clRed);
    EXPECT_GT(RedInRow(*Memo, 0, 6), 20) << "the attached editor's keyword is not red";
}

TEST_F(TOptionsDialogTest, TheEditorsPropertiesShowItsVisiblePages)
{
    Memo->VisiblePropEdPages = ppOPTIONS | ppTEMPLATES;
    std::vector<bool> visible;
    Answer = [&](QWidget& form) {
        auto& d = dynamic_cast<TOptionsDialog&>(form);
        for (int i = 0; i < d.PageControl->count(); ++i)
            visible.push_back(d.PageControl->isTabVisible(i));
        d.LeftBorderWidthBox->setText("12");
        return OkResult(d);
    };
    Memo->ModifyProperties();
    EXPECT_EQ(visible, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(Memo->GetEdGutter(), 12);
    EXPECT_EQ(Parser.GetEditors(), std::vector<TSyntaxMemoParserSite*>{Memo});
}

// The boxes of the options page and what bad text in them gives.
TEST_F(TOptionsDialogTest, TheOptionBoxesRefuseBadNumbers)
{
    Run(ppOPTIONS, [&](TOptionsDialog& d) {
        TSM_Settings& s = *d.WorkingSettings();
        for (const auto& [typed, value] : std::vector<std::pair<QString, int>>{{"250", 1}, {"ab", 1}, {"199", 199}, {"0", 0}}) {
            d.LeftBorderWidthBox->setText(typed);
            EXPECT_EQ(s.GutterWidth, value) << typed.toStdString();
            EXPECT_EQ(d.LeftBorderWidthBox->text(), QString::number(value));
        }
        d.RightMarginWidthBox->setText("120");
        EXPECT_EQ(s.RightMargin, 120);
        d.SpinClick(2, true);
        EXPECT_EQ(s.RightMargin, 121);
        d.RightMarginWidthBox->setText("0");
        d.SpinClick(2, false);
        EXPECT_EQ(s.RightMargin, 0);

        // An empty indent step: the conversion error in a box, the value kept.
        const int step = s.IndentStep;
        d.IndentStepBox->setText("");
        emit d.IndentStepBox->editingFinished();
        EXPECT_EQ(s.IndentStep, step);
        EXPECT_EQ(Boxes.size(), 1u);
        if (!Boxes.empty()) {
            EXPECT_EQ(Boxes.back(), "'' is not a valid integer value.");
        }
        d.IndentStepBox->setText("3");
        emit d.IndentStepBox->editingFinished();
        EXPECT_EQ(s.IndentStep, 3);

        // Bad tab columns: the editor's message, the old columns back.
        d.TabColumnsBox->setText("9 4");
        const std::string columns = d.FEditor->GetTabColumns();
        d.TabColumnsExit();
        EXPECT_EQ(Boxes.size(), 2u);
        EXPECT_EQ(d.FEditor->GetTabColumns(), columns);
        EXPECT_EQ(d.TabColumnsBox->text().toStdString(), columns);
        const int tab = s.DefaultTab;
        d.DeftabBox->setText("0");
        d.DefTabExit();
        EXPECT_EQ(Boxes.size(), 3u);
        EXPECT_EQ(s.DefaultTab, tab);
        return mrCancel;
    });
}

TEST_F(TOptionsDialogTest, AutoReplaceButtonsFollowTheBoxes)
{
    Run(ppAUTOCORRECT, [&](TOptionsDialog& d) {
        d.ReplaceBox->setText("");
        d.WithBox->setText("");
        d.UpdateAutoReplButtons();
        EXPECT_FALSE(d.AutoReplButton1->isEnabled());
        EXPECT_FALSE(d.AutoReplButton2->isEnabled());
        d.ReplaceBox->setText("recieve");
        d.WithBox->setText("receive");
        d.UpdateAutoReplButtons();
        d.AutoReplButton1Click();
        EXPECT_FALSE(d.AutoReplButton1->isEnabled());
        EXPECT_EQ(d.AutoReplButton2->text(), "Delete");
        d.WithBox->setText("receives");
        d.UpdateAutoReplButtons();
        EXPECT_EQ(d.AutoReplButton2->text(), "Replace");
        d.AutoReplButton2Click();
        auto* table = dynamic_cast<TAutoReplace*>(d.WorkingSettings()->AutoReplace.get());
        const int i = table->GetMacros()->IndexOf("recieve");
        EXPECT_EQ(table->MacroData(i)->Body, "receives");
        EXPECT_EQ(d.AutoReplButton2->text(), "Delete");
        d.AutoReplButton2Click();
        EXPECT_LT(table->GetMacros() ? table->GetMacros()->IndexOf("recieve") : -1, 0);
        EXPECT_EQ(RowOf(d.AutoReplBox, "recieve"), -1);
        return mrCancel;
    });
}

} // namespace
