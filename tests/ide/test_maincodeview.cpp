// The main window's code pages (Java-source units, inline-code blocks and
// the generated-Java view), the commands on their editors, and the page
// history.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "editor/control/syntaxmemostrings.h"

#include "controls/rxspinedit.h"
#include "flowchart/inlinecodecache.h"
#include "flowchart/printpreview.h"
#include "flowchart/vdsyntaxmemo.h"
#include "ide/newunit.h"
#include "model/flag.h"
#include "model/inlinecode.h"
#include "model/inlinecodestore.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/finddialog.h"
#include "platform/ui/printer.h"
#include "tests/editor_control/javaink.h"
#include "tests/ide/mainpagestest.h"

namespace {

class TJavaSourcePageTest : public TMainPagesFixture {
protected:
    void SetUp() override
    {
        TMainPagesFixture::SetUp();
        WriteFile(Path("Src.java"), "class Src {\n    int n;\n}\n");
        Src = AddUnit("Src");
        Src->GetFlags().Set(ufJavaSource);
        Src->LoadJavaSource(Path("Src.java"));
        InstallInlineCodeCache();
        Till = AddUnit("Till");
        SetInlineCodeStoreFactory({});
        Open = Till->CreateProcedure("open", "Open", false, false, acPublic, nullptr);
        Code = Open->NewInlineCodePage();
    }
    VDSyntaxMemo* Editor() const { return Window->CodeEditorOfPage(Window->ActivePage()); }
    static std::string EditorText(VDSyntaxMemo* editor)
    {
        std::string text;
        for (int i = 0; i < editor->Lines().GetCount(); ++i)
            text += editor->Lines().Get(i) + "\n";
        return text;
    }
    // A generated-Java view as the build commands make it.
    QWidget* AddGeneratedJavaPage()
    {
        auto* sheet = new QWidget;
        sheet->setProperty("Tag", 2);
        auto* layout = new QVBoxLayout(sheet);
        auto* editor = new VDSyntaxMemo(sheet);
        layout->addWidget(editor);
        Window->SetUpCodeEditor(editor);
        Tabs().addTab(sheet, "Shop");
        Window->ShowPage(sheet);
        return sheet;
    }
    std::string JavaText() const
    {
        const TStrings* lines = Src->GetJavaLines();
        std::string text;
        for (int i = 0; lines && i < lines->GetCount(); ++i)
            text += lines->Get(i) + "\n";
        return text;
    }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    TMosUnit* Src = nullptr;
    TMosUnit* Till = nullptr;
    TMosProcedure* Open = nullptr;
    VDInlineCode* Code = nullptr;
};

const std::string SrcText = "class Src {\n    int n;\n}\n";

TEST_F(TJavaSourcePageTest, OpensOncePerUnitInAnEditorThatHoldsTheUnitsText)
{
    Window->OpenJavaSourcePage(Src);
    Window->OpenJavaSourcePage(Src);
    ASSERT_EQ(Captions(), std::vector<std::string>{"Src"});
    EXPECT_EQ(Window->JavaUnitOfPage(Window->ActivePage()), Src);
    EXPECT_TRUE(Src->GetFlags().Test(ufShownOnPage));
    EXPECT_TRUE(Src->GetFlags().Test(ufJavaOnCodePage));
    VDSyntaxMemo* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Src->GetJavaLines(), static_cast<TStrings*>(&editor->Lines()));
    EXPECT_EQ(EditorText(editor), SrcText);
    EXPECT_EQ(editor->GetParser1(), Window->JavaParser);
    EXPECT_EQ(editor->GetEdGutter(), 0);
    EXPECT_EQ(editor->GetIndentStep(), 4);
    EXPECT_EQ(editor->GetDefTabStop(), 4);
    EXPECT_EQ(editor->GetTabColumns(), "");
    EXPECT_EQ(editor->GetBorderStyle(), bsNone);
    EXPECT_EQ(editor->GetCPos().Y, 1);
    EXPECT_EQ(Window->GetCurrentChart(), nullptr);
}

TEST_F(TJavaSourcePageTest, EditsInThePageAreTheUnitsTextAndStayWithItAfterTheClose)
{
    Window->OpenJavaSourcePage(Src);
    VDSyntaxMemo* editor = Editor();
    editor->SetCPos(TPoint{5, 2});
    editor->SetSelText("final ");
    const std::string edited = "class Src {\n    final int n;\n}\n";
    EXPECT_EQ(JavaText(), edited);
    Window->ClosePage(Window->ActivePage());
    EXPECT_EQ(JavaText(), edited);
    ASSERT_EQ(Src->WriteJavaSource(Path("Edited.java")), 1);
    EXPECT_EQ(FileText(Path("Edited.java")), "class Src {\r\n    final int n;\r\n}\r\n");
}

// Edit > Undo is the focused code editor's: enabled while it can undo, and
// undoing there; greyed when the focus leaves it.
TEST_F(TJavaSourcePageTest, UndoFollowsTheFocusedEditor)
{
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Window->OpenJavaSourcePage(Src);
    VDSyntaxMemo* editor = Editor();
    editor->setFocus();
    Settle();
    QAction* undo = Window->Item("Undo1");
    EXPECT_FALSE(undo->isEnabled()) << "nothing typed yet";
    const std::string before = EditorText(editor);
    QTest::keyClicks(editor, "xy");
    Settle();
    ASSERT_NE(EditorText(editor), before);
    EXPECT_TRUE(undo->isEnabled());
    while (undo->isEnabled()) {
        undo->trigger();
        Settle();
    }
    EXPECT_EQ(EditorText(editor), before);
    QTest::keyClicks(editor, "z");
    Settle();
    EXPECT_TRUE(undo->isEnabled());
    Window->tabFlowViewer->setFocus();
    Settle();
    EXPECT_FALSE(undo->isEnabled()) << "the page control has the focus";
}

TEST_F(TJavaSourcePageTest, CommandsAreEnabledByTheActivePageKind)
{
    struct TRow {
        const char* Name;
        // No page, chart, Java source, inline code, generated Java.
        std::array<bool, 5> On;
    };
    const std::vector<TRow> rows = {
        {"Cut1", {false, true, false, true, false}},      {"Copy1", {false, true, false, true, false}},
        {"Paste1", {false, true, false, true, false}},    {"Delete1", {false, true, false, true, false}},
        {"tbCut", {false, true, false, true, false}},     {"tbCopy", {false, true, false, true, false}},
        {"tbPaste", {false, true, false, true, false}},   {"tbDelete", {false, true, false, true, false}},
        {"tbStart", {false, true, false, false, false}},  {"tbEnd", {false, true, false, false, false}},
        {"tbForward", {false, true, false, false, false}}, {"RefreshScreen1", {false, true, false, false, false}},
        {"ClosePage1", {false, true, true, true, true}},  {"PrintSetup1", {false, true, true, true, true}},
        {"Find1", {false, false, true, true, true}},      {"Replace1", {false, false, true, true, true}},
        {"FindNext1", {false, false, false, false, false}}, {"GoTo1", {false, false, true, true, true}},
        {"Print1", {false, true, true, false, true}},     {"tbPrint", {false, true, false, false, false}},
        {"SaveJavaFile1", {false, false, false, false, false}}, {"Compile1", {false, false, true, false, false}},
        {"tbVariables", {true, true, true, true, true}},
    };
    const char* const kinds[] = {"no page", "chart page", "Java-source page", "inline-code page",
                                 "generated-Java view"};
    const auto check = [&](int kind) {
        for (const TRow& row : rows)
            EXPECT_EQ(Enabled(row.Name), row.On[kind]) << row.Name << " on a " << kinds[kind];
    };
    check(0);
    Window->OpenProcedurePage(Calc);
    check(1);
    Window->OpenJavaSourcePage(Src);
    check(2);
    Window->OpenInlineCodePage(Code);
    check(3);
    AddGeneratedJavaPage();
    check(4);
    while (Tabs().count() > 0)
        Window->ClosePage(Window->ActivePage());
    check(0);
}

TEST_F(TJavaSourcePageTest, StatusBarShowsTheDeclarationAndTheCaretLine)
{
    Window->OpenJavaSourcePage(Src);
    Settle();
    EXPECT_EQ(Window->StatusPanels[1]->text(), "1");
    EXPECT_TRUE(Window->StatusPanels[0]->text().isEmpty());
    // The editor posts its caret moves.
    Editor()->SetCPos(TPoint{2, 3});
    Settle();
    EXPECT_EQ(Window->StatusPanels[1]->text(), "3");
    Window->OpenInlineCodePage(Code);
    Settle();
    EXPECT_EQ(FromQString(Window->StatusPanels[0]->text()), Open->GetDeclarationText());
    EXPECT_EQ(Window->StatusPanels[1]->text(), "5");
    Window->OpenProcedurePage(Calc);
    Settle();
    EXPECT_TRUE(Window->StatusPanels[1]->text().isEmpty());
    Window->OpenJavaSourcePage(Src);
    Settle();
    EXPECT_EQ(Window->StatusPanels[1]->text(), "3");
    // With no page the caret line stays as it was: the inactive pages go
    // first, so that no chart is shown in between.
    while (Tabs().count() > 0)
        Window->ClosePage(Tabs().widget(Tabs().count() - 1));
    Settle();
    EXPECT_EQ(Window->StatusPanels[1]->text(), "3");
}

TEST_F(TJavaSourcePageTest, AnInlineCodePageShowsTheBlocksOwnEditorWhichOutlivesThePage)
{
    Window->OpenInlineCodePage(Code);
    Window->OpenInlineCodePage(Code);
    ASSERT_EQ(Captions(), std::vector<std::string>{"Till.Inline Code: 1"});
    VDSyntaxMemo* editor = Code->GetSyntaxMemo();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Editor(), editor);
    EXPECT_TRUE(Window->ActivePage()->isAncestorOf(editor));
    EXPECT_EQ(editor->GetCPos().Y, 5);
    EXPECT_EQ(editor->GetParser1(), Window->JavaParser);
    EXPECT_EQ(Window->InlineCodeOfPage(Window->ActivePage()), Code);
    EXPECT_EQ(Window->GetCurrentProc(), nullptr);
    editor->SetCPos(TPoint{1, 5});
    editor->SetSelText("int kept;");
    Window->ClosePage(Window->ActivePage());
    EXPECT_EQ(Tabs().count(), 0);
    ASSERT_EQ(Code->GetSyntaxMemo(), editor);
    EXPECT_EQ(editor->parentWidget(), nullptr);
    EXPECT_FALSE(editor->isVisible());
    Window->OpenInlineCodePage(Code);
    EXPECT_EQ(Editor(), editor);
    EXPECT_EQ(editor->Lines().Get(4), "int kept;");
    EXPECT_TRUE(editor->isVisibleTo(Window->ActivePage()));
}

// An inline-code page shows its block from the first line, the caret below
// the comment block, each time it opens.
TEST_F(TJavaSourcePageTest, AnInlineCodePageOpensAtItsFirstLine)
{
    Window->resize(1000, 700);
    Window->show();
    Settle();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Window->OpenInlineCodePage(Code);
        Settle();
        VDSyntaxMemo* editor = Code->GetSyntaxMemo();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetTopLineNo(), 0);
        EXPECT_EQ(editor->GetCPos().Y, 5);
        Window->ClosePage(Window->ActivePage());
    }
}

TEST_F(TJavaSourcePageTest, InlineCodePagesCloseBeforeTheirProcedureUnitOrProjectGoes)
{
    Window->OpenProcedurePage(Calc);
    Window->OpenInlineCodePage(Code);
    ASSERT_TRUE(Till->RemoveProcedure(Open));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Shop.Calc"});
    // The block stays in the unit's store without its procedure: it is
    // neither opened again nor offered by Back.
    Window->OpenInlineCodePage(Code);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Shop.Calc"});
    EXPECT_FALSE(Enabled("tbBack"));

    TMosProcedure* second = Till->CreateProcedure("more", "More", false, false, acPublic, nullptr);
    VDInlineCode* other = second->NewInlineCodePage();
    Window->OpenInlineCodePage(other);
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Shop.Calc", "Till.Inline Code: 2"}));
    ASSERT_TRUE(Project->RemoveUnit(Till));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Shop.Calc"});

    TMosUnit* third = AddUnit("Third");
    InstallInlineCodeCache();
    TMosUnit* fourth = AddUnit("Fourth");
    SetInlineCodeStoreFactory({});
    EXPECT_EQ(third->GetInlineCodeStore(), nullptr);
    TMosProcedure* p = fourth->CreateProcedure("p", "P", false, false, acPublic, nullptr);
    Window->OpenInlineCodePage(p->NewInlineCodePage());
    ASSERT_EQ(Tabs().count(), 2);
    Window->CloseProject();
    EXPECT_EQ(Tabs().count(), 0);
}

TEST_F(TJavaSourcePageTest, EditCommandsActOnTheInlineCodeEditor)
{
    Window->OpenInlineCodePage(Code);
    VDSyntaxMemo* editor = Editor();
    TStringList lines;
    lines.Add("alpha beta");
    editor->SetLines(lines);
    editor->SetSelStart(0);
    editor->SetSelLength(5);
    Window->Item("Copy1")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
    Window->Item("tbCut")->trigger();
    EXPECT_EQ(editor->Lines().Get(0), " beta");
    editor->SetSelStart(5);
    Window->Item("Paste1")->trigger();
    EXPECT_EQ(editor->Lines().Get(0), " betaalpha");
    // Delete takes the character at the caret, or the selection.
    editor->SetSelStart(0);
    Window->Item("Delete1")->trigger();
    EXPECT_EQ(editor->Lines().Get(0), "betaalpha");
    editor->SetSelStart(4);
    editor->SetSelLength(3);
    Window->Item("tbDelete")->trigger();
    EXPECT_EQ(editor->Lines().Get(0), "betaha");
}

TEST_F(TJavaSourcePageTest, FindAndReplaceSearchForTheSelectedText)
{
    Window->OpenJavaSourcePage(Src);
    VDSyntaxMemo* editor = Editor();
    TStringList lines;
    for (const char* line : {"int a;", "int b;", "int c;"})
        lines.Add(line);
    editor->SetLines(lines);
    // Nothing selected: nothing to find next.
    Window->Item("Find1")->trigger();
    EXPECT_FALSE(Enabled("FindNext1"));
    editor->SetSelStart(0);
    editor->SetSelLength(3);
    Window->Item("Find1")->trigger();
    ASSERT_TRUE(Enabled("FindNext1"));
    EXPECT_EQ(editor->GetLastFind(), "int");
    const int lineLength = static_cast<int>(editor->Lines().Get(0).size());
    // Offsets count a line break as one character.
    const int nextLine = lineLength + 1;
    Window->Item("FindNext1")->trigger();
    EXPECT_EQ(editor->GetSelStart(), nextLine);
    EXPECT_EQ(editor->GetSelText(), "int");
    // Replace opens the editor's find and replace for the selection.
    Window->Item("Replace1")->trigger();
    ASSERT_NE(editor->GetReplaceDialog(), nullptr);
    EXPECT_TRUE(editor->GetReplaceDialog()->isVisible());
    EXPECT_EQ(editor->GetReplaceDialog()->GetFindText(), "int");
    EXPECT_TRUE(Enabled("FindNext1"));
    editor->GetReplaceDialog()->CloseDialog();
    EXPECT_EQ(EditorText(editor), "int a;\nint b;\nint c;\n");
    // Another page kind leaves nothing to find next.
    Window->OpenProcedurePage(Calc);
    EXPECT_FALSE(Enabled("FindNext1"));
}

// On every code page, Edit > Replace runs the editor's find and replace:
// its dialog opens on the selected text and replaces in that page's text.
TEST_F(TJavaSourcePageTest, ReplaceRunsTheEditorsFindAndReplaceOnEveryCodePage)
{
    const std::vector<std::pair<const char*, std::function<void()>>> pages{
        {"Java source", [this] { Window->OpenJavaSourcePage(Src); }},
        {"inline code", [this] { Window->OpenInlineCodePage(Code); }},
        {"generated Java", [this] { AddGeneratedJavaPage(); }},
    };
    for (const auto& [kind, open] : pages) {
        SCOPED_TRACE(kind);
        open();
        VDSyntaxMemo* editor = Editor();
        ASSERT_NE(editor, nullptr);
        TStringList lines;
        for (const char* line : {"int a;", "int b;", "int c;"})
            lines.Add(line);
        editor->SetLines(lines);
        editor->SetSelStart(0);
        editor->SetSelLength(3);
        ASSERT_TRUE(Enabled("Replace1"));
        Window->Item("Replace1")->trigger();
        TReplaceDialog* dialog = editor->GetReplaceDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->GetFindText(), "int");
        dialog->SetReplaceText("long");
        dialog->ReplaceAllButton()->click();
        EXPECT_EQ(EditorText(editor), "int a;\nlong b;\nlong c;\n") << "replaced after the selection";
        dialog->CloseDialog();
        Window->ClosePage(Window->ActivePage());
    }
}

TEST_F(TJavaSourcePageTest, SaveJavaFileLeavesTheUnitFilterInEveryCase)
{
    const std::string unitFilter = "Korvex Unit Files|*.kxc|All Files|*.*";
    std::vector<std::string> shownFilters;
    std::string answer;
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        shownFilters.push_back(request.Filter);
        if (answer.empty())
            return false;
        request.Files = {answer};
        return true;
    });
    EXPECT_EQ(Window->UnitSave.GetFilter(), unitFilter);
    Window->SaveJavaFile1Click();
    Window->OpenProcedurePage(Calc);
    Window->SaveJavaFile1Click();
    EXPECT_TRUE(shownFilters.empty()) << "no page, chart page";
    EXPECT_EQ(Window->UnitSave.GetFilter(), unitFilter);

    Window->OpenJavaSourcePage(Src);
    Window->SaveJavaFile1Click();
    EXPECT_EQ(Window->UnitSave.GetFilter(), unitFilter) << "cancelled";
    answer = Path("Saved.java");
    Window->SaveJavaFile1Click();
    EXPECT_EQ(Window->UnitSave.GetFilter(), unitFilter) << "saved";
    EXPECT_EQ(shownFilters, std::vector<std::string>(2, "Java Files|*.java"));
    EXPECT_NE(FileText(answer).find("    int n;"), std::string::npos);
    answer = Path("missing/folder/Saved.java");
    EXPECT_ANY_THROW(Window->SaveJavaFile1Click());
    EXPECT_EQ(Window->UnitSave.GetFilter(), unitFilter) << "failed";
    SetFileDialogAnswerer({});
}

TEST_F(TJavaSourcePageTest, PrintRunsThePrintDialogThenTheEditorPrints)
{
    const std::string pdf = Path("printed.pdf");
    Printer().SetOutputFileName(pdf);
    int answer = mrCancel;
    ModalAnswer = [&](QWidget&) { return answer; };
    Window->OpenJavaSourcePage(Src);
    Window->Item("Print1")->trigger();
    EXPECT_EQ(Forms, std::vector<std::string>{"QPrintDialog"});
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "cancelled";
    answer = mrOk;
    Window->Item("Print1")->trigger();
    EXPECT_GT(std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0, 0u);
    Window->Item("PrintSetup1")->trigger();
    EXPECT_EQ(Forms.back(), "QPageSetupDialog");
    Printer().SetOutputFileName("");
}

// Go To asks for a line in the Goto Line dialog; the editor keeps the line
// within its text.
TEST_F(TJavaSourcePageTest, GoToMovesTheCaretToTheLineEntered)
{
    QWidget* sheet = AddGeneratedJavaPage();
    VDSyntaxMemo* editor = Window->CodeEditorOfPage(sheet);
    ASSERT_NE(editor, nullptr);
    const std::string text = "class Shop {\r    int a;\r    int b;\r    int c;\r}";
    editor->SelectAll();
    editor->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    editor->SetCPos(TPoint{1, 1});
    ASSERT_TRUE(Enabled("GoTo1"));
    std::string typed;
    int result = mrOk;
    ModalAnswer = [&](QWidget& form) {
        auto& dialog = dynamic_cast<TgotoFrm&>(form);
        dialog.LineNo->setText(QString::fromStdString(typed));
        return result;
    };
    struct TCase {
        const char* Typed;
        int Result;
        int Line;
    };
    for (const TCase& c : {TCase{"3", mrOk, 3}, TCase{"4", mrCancel, 3}, TCase{"0", mrOk, 1}, TCase{"99", mrOk, 5},
                           TCase{"2", mrOk, 2}}) {
        typed = c.Typed;
        result = c.Result;
        Window->Item("GoTo1")->trigger();
        EXPECT_EQ(editor->GetCPos().Y, c.Line) << c.Typed;
    }
}

// The window sets up and fills its code views its own way: each shows the
// Java tables' styles, on the screen and on paper.
class TCodeViewStyles : public TJavaSourcePageTest {
protected:
    void SetUp() override
    {
        TJavaSourcePageTest::SetUp();
        Window->JavaParser->Settings->FontName = "DejaVu Sans Mono";
        std::string crlf;
        for (const char c : JavaStyleText)
            crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
        WriteFile(Path("Styles.java"), crlf);
        Src->LoadJavaSource(Path("Styles.java"));
        Window->resize(900, 700);
        Window->show();
    }
    static void ExpectStyles(VDSyntaxMemo* editor)
    {
        ASSERT_NE(editor, nullptr);
        editor->SetCPos(TPoint{1, 4}); // the caret off the measured rows
        editor->Invalidate();
        Settle();
        TJavaInk(editor->viewport()->grab().toImage(), *editor).ExpectJavaStyles();
    }
};

TEST_F(TCodeViewStyles, TheJavaSourcePage)
{
    Window->OpenJavaSourcePage(Src);
    ExpectStyles(Editor());
}

TEST_F(TCodeViewStyles, AnInlineCodePage)
{
    TStringList lines;
    lines.SetText(JavaStyleText);
    Code->GetSyntaxMemo()->SetLines(lines);
    Window->OpenInlineCodePage(Code);
    ExpectStyles(Editor());
}

TEST_F(TCodeViewStyles, TheGeneratedJavaView)
{
    QWidget* sheet = AddGeneratedJavaPage();
    VDSyntaxMemo* editor = sheet->findChild<VDSyntaxMemo*>();
    ASSERT_NE(editor, nullptr);
    editor->LoadFromFile(Path("Styles.java"));
    ExpectStyles(editor);
}

TEST_F(TCodeViewStyles, ThePrintedJavaSource)
{
    const std::string pdf = Path("styles.pdf");
    Printer().SetOutputFileName(pdf);
    Window->OpenJavaSourcePage(Src);
    ASSERT_NE(Editor(), nullptr);
    Editor()->Print(); // what File > Print does once its dialog is answered
    Printer().SetOutputFileName("");
    ExpectPrintedJavaStyles(pdf, Path("page"));
}

TEST_F(TJavaSourcePageTest, TextSurvivesClosingSavingAndReopening)
{
    Window->OpenJavaSourcePage(Src);
    Window->ClosePage(Window->ActivePage());
    EXPECT_EQ(Tabs().count(), 0);
    EXPECT_FALSE(Src->GetFlags().Test(ufShownOnPage));
    EXPECT_FALSE(Src->GetFlags().Test(ufJavaOnCodePage));
    EXPECT_EQ(JavaText(), SrcText);
    ASSERT_EQ(Src->WriteJavaSource(Path("Again.java")), 1);
    // Java files are written with CR LF line ends.
    EXPECT_EQ(FileText(Path("Again.java")), "class Src {\r\n    int n;\r\n}\r\n");

    Window->OpenJavaSourcePage(Src);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Src"});
    EXPECT_EQ(JavaText(), SrcText);
}

TEST_F(TJavaSourcePageTest, SavingWithThePageOpenKeepsOnePage)
{
    Window->OpenJavaSourcePage(Src);
    Src->SaveToFile(Path("Src.kxc"));
    EXPECT_FALSE(Src->GetFlags().Test(ufShownOnPage));
    Window->OpenJavaSourcePage(Src);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Src"});
    EXPECT_EQ(JavaText(), SrcText);
    Window->ClosePage(Window->ActivePage());
    EXPECT_EQ(JavaText(), SrcText);
}

TEST_F(TJavaSourcePageTest, RemovingTheUnitOrTheProjectClosesItsPage)
{
    Window->OpenProcedurePage(Calc);
    Window->OpenJavaSourcePage(Src);
    ASSERT_TRUE(Project->RemoveUnit(Src));
    EXPECT_EQ(Captions(), std::vector<std::string>{"Shop.Calc"});
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");

    TMosUnit* other = AddUnit("Other");
    other->GetFlags().Set(ufJavaSource);
    Window->OpenJavaSourcePage(other);
    Window->CloseProject();
    EXPECT_EQ(Tabs().count(), 0);
}

TEST_F(TJavaSourcePageTest, BackReturnsFromAnInlineCodePageToTheChart)
{
    Window->OpenProcedurePage(Calc);
    Window->OpenInlineCodePage(Code);
    Window->OpenJavaSourcePage(Src);
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(ActiveCaption(), "Till.Inline Code: 1");
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    EXPECT_FALSE(Enabled("tbBack"));
    // A block freed with its page shown in the history leaves it.
    Window->OpenInlineCodePage(Code);
    Window->OpenJavaSourcePage(Src);
    ASSERT_TRUE(Enabled("tbBack"));
    ASSERT_TRUE(Project->RemoveUnit(Till));
    Window->Item("tbBack")->trigger();
    EXPECT_EQ(ActiveCaption(), "Shop.Calc");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Shop.Calc", "Src"}));
}

} // namespace

TEST_F(TJavaSourcePageTest, NewJavaClassAndLoadedJavaFilePutTheCaretOnTheLastLine)
{
    ModalAnswer = [](QWidget& form) {
        dynamic_cast<TNewUnit&>(form).UnitName->setText("Demo");
        return int(mrOk);
    };
    Window->Item("JavaClass1")->trigger();
    ASSERT_EQ(Window->JavaUnitOfPage(Window->ActivePage()), Project->FindUnit("Demo"));
    EXPECT_EQ(Editor()->GetCPos().Y, 3);

    WriteFile(Path("Four.java"), "class Four {\n\n\n}\n");
    SetFileDialogAnswerer([this](TFileDialogRequest& request) {
        request.Files = {Path("Four.java")};
        return true;
    });
    Window->LoadJavaFile1Click();
    SetFileDialogAnswerer({});
    ASSERT_EQ(Window->JavaUnitOfPage(Window->ActivePage()), Project->FindUnit("Four"));
    EXPECT_EQ(Editor()->GetCPos().Y, 4);
}
