// The main window's code pages (a Java-source unit, an inline-code block)
// with the commands that act on their editors, and the page history that
// "Return to previous procedure" walks back.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "flowchart/displaypages.h"
#include "flowchart/printpreview.h"
#include "flowchart/vdflowchart.h"
#include "editor/control/syntaxmemostrings.h"
#include "editor/engine/textstore.h"
#include "flowchart/variablesfrm.h"
#include "flowchart/vdsyntaxmemo.h"
#include "ide/mainform.h"
#include "model/flag.h"
#include "model/inlinecode.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/printdialogs.h"
#include "platform/ui/printer.h"
#include "platform/ui/qtstring.h"
#include "platform/win/messages.h"

namespace {

constexpr const char* UnitFileFilter = "Korvex Unit Files|*.kxc|All Files|*.*";
constexpr const char* JavaFileFilter = "Java Files|*.java";
// Below the comment block a new inline-code block starts with.
constexpr int InlineCodeFirstRow = 5;

// A code page's sheet remembers what its editor shows: the unit of a
// Java-source page, the block of an inline-code page.
class TCodeSheet : public QWidget {
public:
    explicit TCodeSheet(int tag)
    {
        setProperty("Tag", tag);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void Hold(VDSyntaxMemo* editor)
    {
        Editor = editor;
        layout()->addWidget(editor);
    }

    TMosUnit* Unit = nullptr;
    VDInlineCode* InlineCode = nullptr;
    // The block's editor is the block's: it may go while the sheet exists.
    QPointer<VDSyntaxMemo> Editor;
};

TCodeSheet* CodeSheet(QWidget* sheet)
{
    return dynamic_cast<TCodeSheet*>(sheet);
}

} // namespace

TMosProcedure* TfrmMain::LiveProcedureOf(const VDInlineCode* code)
{
    // A block outlives its procedure in the unit's store.
    const TMosUnit* unit = code ? code->GetUnit() : nullptr;
    if (!unit)
        return nullptr;
    const TProcList& procedures = unit->GetProcedures();
    const auto found = std::find(procedures.begin(), procedures.end(), code->GetProcedure());
    return found == procedures.end() ? nullptr : *found;
}

// Page lookup ---------------------------------------------------------------

VDSyntaxMemo* TfrmMain::CodeEditorOfPage(QWidget* sheet)
{
    const int tag = PageTag(sheet);
    if (tag < tagJavaSource || tag > tagGeneratedJava)
        return nullptr;
    if (TCodeSheet* code = CodeSheet(sheet))
        return code->Editor;
    return sheet->findChild<VDSyntaxMemo*>();
}

void TfrmMain::UpdateVariablesContext(QWidget* page, VDInlineCode* code)
{
    if (FCurrentChart) {
        TMosUnit* unit = FCurrentProcedure ? FCurrentProcedure->GetUnit() : nullptr;
        SetVariablesContext(FCurrentProcedure ? FCurrentProcedure->GetLocals() : nullptr,
                            unit ? unit->GetSymbols() : nullptr, nullptr);
        return;
    }
    if (TMosProcedure* owner = code ? LiveProcedureOf(code) : nullptr) {
        SetVariablesContext(owner->GetLocals(), owner->GetUnit() ? owner->GetUnit()->GetSymbols() : nullptr,
                            CodeEditorOfPage(page));
        return;
    }
    SetVariablesContext(nullptr, nullptr, nullptr);
}

TMosUnit* TfrmMain::JavaUnitOfPage(QWidget* sheet) const
{
    TCodeSheet* code = PageTag(sheet) == tagJavaSource ? CodeSheet(sheet) : nullptr;
    return code ? code->Unit : nullptr;
}

VDInlineCode* TfrmMain::InlineCodeOfPage(QWidget* sheet) const
{
    TCodeSheet* code = PageTag(sheet) == tagInlineCode ? CodeSheet(sheet) : nullptr;
    return code ? code->InlineCode : nullptr;
}

void TfrmMain::SetUpCodeEditor(VDSyntaxMemo* editor)
{
    editor->SetBorderStyle(bsNone);
    editor->SetParser1(JavaParser);
    editor->SetEdGutter(0);
    editor->SetIndentStep(4);
    editor->SetTabColumns("");
    editor->SetDefTabStop(4);
    // Code prints as it is shown: comments blue.
    editor->MonoPrint = false;
}

// Opening and closing -------------------------------------------------------

void TfrmMain::OpenJavaSourcePage(TMosUnit* unit, const std::string& caption)
{
    if (!unit)
        return;
    // Found by the editor's unit: a save clears the unit's page bits while
    // the page stays open.
    for (int i = 0; i < tabFlowViewer->count(); ++i) {
        if (JavaUnitOfPage(tabFlowViewer->widget(i)) == unit) {
            ShowPage(tabFlowViewer->widget(i));
            return;
        }
    }
    auto* sheet = new TCodeSheet(tagJavaSource); // owned by the page control once added
    sheet->Unit = unit;
    auto* editor = new VDSyntaxMemo(sheet);
    sheet->Hold(editor);
    SetUpCodeEditor(editor);
    if (const TStrings* lines = unit->GetJavaLines())
        editor->SetLines(*lines);
    editor->SetCPos(TPoint{1, 1});
    // The unit's own lines stay with it until the page gives it a copy back.
    unit->SetJavaSource(&editor->Lines());
    {
        const QSignalBlocker blocker(tabFlowViewer);
        tabFlowViewer->addTab(sheet, ToQString(caption.empty() ? unit->GetName() : caption));
    }
    ShowPage(sheet);
    editor->setFocus();
    unit->GetFlags().Set(ufShownOnPage);
    unit->GetFlags().Set(ufJavaOnCodePage);
}

void TfrmMain::OpenInlineCodePage(VDInlineCode* code)
{
    if (!LiveProcedureOf(code))
        return;
    for (int i = 0; i < tabFlowViewer->count(); ++i) {
        if (InlineCodeOfPage(tabFlowViewer->widget(i)) == code) {
            ShowPage(tabFlowViewer->widget(i));
            return;
        }
    }
    VDSyntaxMemo* editor = code->GetSyntaxMemo();
    if (!editor)
        return;
    auto* sheet = new TCodeSheet(tagInlineCode); // owned by the page control once added
    sheet->InlineCode = code;
    sheet->Hold(editor);
    SetUpCodeEditor(editor);
    editor->SetCPos(TPoint{1, InlineCodeFirstRow});
    const std::string caption = code->GetUnit()->GetName() + ".Inline Code: " + std::to_string(code->GetId());
    {
        const QSignalBlocker blocker(tabFlowViewer);
        tabFlowViewer->addTab(sheet, ToQString(caption));
    }
    editor->show();
    ShowPage(sheet);
    // Placed while it had no room, the caret scrolled the text: the page
    // opens at its first line.
    editor->SetTopLineNo(0);
    editor->setFocus();
    code->AddListener(&FInlineCodeListener);
}

void TfrmMain::CloseInlineCodePage(VDInlineCode* code)
{
    if (!code)
        return;
    for (int i = 0; i < tabFlowViewer->count(); ++i) {
        if (InlineCodeOfPage(tabFlowViewer->widget(i)) == code) {
            ClosePage(tabFlowViewer->widget(i));
            return;
        }
    }
}

void TfrmMain::ForgetInlineCodeOf(TMosProcedure* procedure)
{
    TMosUnit* unit = procedure ? procedure->GetUnit() : nullptr;
    if (!unit)
        return;
    for (const auto& code : unit->GetInlineCodes()) {
        if (code->GetProcedure() != procedure)
            continue;
        CloseInlineCodePage(code.get());
        if (!FPageStack)
            continue;
        std::vector<VDDisplayPage*> shown;
        for (const auto& page : FPageStack->GetHistory())
            if (page->ShowsInlineCode(code.get()))
                shown.push_back(page.get());
        for (VDDisplayPage* page : shown)
            FPageStack->RemovePagesOf(page);
    }
    UpdateBackButton();
}

void TfrmMain::ReleaseCodePage(QWidget* sheet)
{
    if (VDInlineCode* code = InlineCodeOfPage(sheet))
        code->RemoveListener(&FInlineCodeListener);
    TMosUnit* unit = JavaUnitOfPage(sheet);
    if (!unit)
        return;
    // The editor's lines go with the sheet.
    unit->KeepJavaSource(CodeEditorOfPage(sheet)->Lines());
    unit->GetFlags().Reset(ufShownOnPage);
    unit->GetFlags().Reset(ufJavaOnCodePage);
    // A unit of no project goes with its page.
    std::erase_if(FLooseUnits, [unit](const std::unique_ptr<TMosUnit>& loose) { return loose.get() == unit; });
}

void TfrmMain::DetachInlineCodeEditor(QWidget* sheet)
{
    TCodeSheet* code = PageTag(sheet) == tagInlineCode ? CodeSheet(sheet) : nullptr;
    if (!code || !code->Editor)
        return;
    // Qt would free it with the sheet.
    code->Editor->hide();
    code->Editor->setParent(nullptr);
}

// Following the active page -------------------------------------------------

void TfrmMain::RecordPageInHistory(VDInlineCode* code)
{
    if (!FPageStack)
        return;
    if (FCurrentProcedure)
        FPageStack->PushProcedurePage(FCurrentProcedure);
    else if (code)
        FPageStack->PushInlineCodePage(code);
    else
        FPageStack->PushEmptyPage();
    UpdateBackButton();
}

void TfrmMain::UpdateBackButton()
{
    Item("tbBack")->setEnabled(FPageStack && FPageStack->GetNewest() != nullptr);
}

void TfrmMain::UpdateCaretStatus()
{
    if (VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage())) {
        StatusPanels[1]->setText(QString::number(editor->GetCPos().Y));
        return;
    }
    if (FCurrentChart)
        StatusPanels[1]->clear();
}

void TfrmMain::UpdateFindNext()
{
    const VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage());
    Item("FindNext1")->setEnabled(editor && !editor->GetLastFind().empty());
}

void TfrmMain::OnEditorStateChanged()
{
    // The editor named by the message may be gone: only the page shown counts.
    UpdateCaretStatus();
    UpdateFindNext();
    UpdateUndo();
}

// Commands ------------------------------------------------------------------

void TfrmMain::AttachCodeViewCommands()
{
    UnitSave.SetFilter(UnitFileFilter);
    FInlineCodeListener.UserData = this;
    FInlineCodeListener.Callback = [](void* self, VDInlineCode* code, VDInlineCodeListener*) {
        static_cast<TfrmMain*>(self)->CloseInlineCodePage(code);
    };
    // Edit commands act on the chart shown or on the code page's editor.
    const auto onPage = [this](void (VDFlowChart::*chartOperation)(), void (*editorOperation)(VDSyntaxMemo*)) {
        return [this, chartOperation, editorOperation] {
            if (FCurrentChart)
                (FCurrentChart->*chartOperation)();
            else if (VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage()))
                editorOperation(editor);
        };
    };
    AttachCommand("Cut1", onPage(&VDFlowChart::Cut, [](VDSyntaxMemo* e) { e->CutToClipboard(); }));
    AttachCommand("Copy1", onPage(&VDFlowChart::Copy, [](VDSyntaxMemo* e) { e->CopyToClipboard(); }));
    AttachCommand("Paste1", onPage(&VDFlowChart::Paste, [](VDSyntaxMemo* e) { e->PasteFromClipboard(); }));
    AttachCommand("Delete1", [this, onPage] {
        if (!DeleteControlPickedLast())
            onPage(&VDFlowChart::DeleteElement, DeleteInCodeEditor)();
    });
    AttachCommand("Find1", [this] { Find1Click(); });
    AttachCommand("FindNext1", [this] { FindNext1Click(); });
    AttachCommand("Replace1", [this] { Replace1Click(); });
    AttachCommand("GoTo1", [this] { GoTo1Click(); });
    AttachCommand("Print1", [this] { Print1Click(); });
    AttachCommand("PrintSetup1", [this] { PrintSetup1Click(); });
    AttachCommand("tbPrint", [this] { tbPrintClick(); });
    AttachCommand("SaveJavaFile1", [this] { SaveJavaFile1Click(); });
    AttachCommand("tbBack", [this] {
        if (FPageStack)
            FPageStack->GoBack();
    });
    // Edit > Undo is the focused code editor's: what Ctrl+Z undoes there.
    AttachCommand("Undo1", [this] {
        if (TCustomSyntaxMemo* editor = FocusedCodeEditor())
            editor->DoUndo();
        UpdateUndo();
    });
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { UpdateUndo(); });
}

TCustomSyntaxMemo* TfrmMain::FocusedCodeEditor() const
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* editor = dynamic_cast<TCustomSyntaxMemo*>(widget))
            return editor->window() == this ? editor : nullptr;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

void TfrmMain::UpdateUndo()
{
    if (FDestroyed)
        return;
    const TCustomSyntaxMemo* editor = FocusedCodeEditor();
    const TTextStore* store = editor ? editor->GetTextBuffer() : nullptr;
    if (QAction* undo = Item("Undo1"))
        undo->setEnabled(store && store->CanUndo() && !editor->ReadOnly);
}

void TfrmMain::Find1Click()
{
    if (!ActivePage())
        return;
    Item("FindNext1")->setEnabled(false);
    VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage());
    if (!editor)
        return;
    LRESULT result = 0;
    FindInCodeEditor(editor, editor->GetSelText(), result, 0);
    Item("FindNext1")->setEnabled(!editor->GetLastFind().empty());
}

void TfrmMain::FindNext1Click()
{
    std::int32_t position = 0;
    if (VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage()))
        editor->FindNext(position);
}

void TfrmMain::Replace1Click()
{
    Item("FindNext1")->setEnabled(false);
    VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage());
    if (!editor)
        return;
    // The editor's own find and replace, searching for the selected text.
    editor->Perform(SMM_REPLACE, 0, 0);
    Item("FindNext1")->setEnabled(!editor->GetLastFind().empty());
}

void TfrmMain::GoTo1Click()
{
    try {
        if (FCurrentChart) {
            Item("GoTo1")->setEnabled(false);
            return;
        }
        VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage());
        if (!editor)
            return;
        TgotoFrm dialog(this);
        if (ShowModal(dialog) != mrOk)
            return;
        editor->SetCPos(TPoint{editor->GetCPos().X, dialog.Line()});
    } catch (const std::exception& e) {
        AddMessage(e.what());
    }
}

void TfrmMain::Print1Click()
{
    QWidget* page = ActivePage();
    if (!page)
        return;
    if (FCurrentChart) {
        TfrmPrintPreview preview(this, FCurrentChart);
        preview.OnPrintedToFile = [this](const std::string& file) { ShowStatusLine("Printed to " + file); };
        ShowModal(preview);
        // Said again: the preview's own status bar went with it.
        if (!preview.GetPrintedFile().empty())
            ShowStatusLine("Printed to " + preview.GetPrintedFile());
        return;
    }
    VDSyntaxMemo* editor = PageTag(page) == tagInlineCode ? nullptr : CodeEditorOfPage(page);
    if (editor && ExecutePrintDialog(this, FromQString(tabFlowViewer->tabText(tabFlowViewer->indexOf(page))))) {
        editor->Print();
        ReportPrintedFile();
    }
}

void TfrmMain::ReportPrintedFile()
{
    if (!Printer().GetPrintedFileName().empty())
        ShowStatusLine("Printed to " + Printer().GetPrintedFileName());
}

// The chart's pages are counted first: the dialog offers them from 1 and
// the chart prints them counted from 0.
void TfrmMain::tbPrintClick()
{
    VDFlowChart* chart = FCurrentChart;
    if (!chart)
        return;
    chart->BeginPrint();
    int pageCount = 0;
    for (bool more = chart->firstPrintRect(); more; more = chart->nextPrintRect())
        ++pageCount;
    const std::string name = FCurrentProcedure ? FCurrentProcedure->GetCaption() : std::string();
    const TPrintDialogAnswer answer = ExecutePrintDialog(this, TPrintDialogOptions{1, pageCount, name});
    if (!answer.Accepted)
        return;
    try {
        chart->Print(answer.FromPage - 1, answer.ToPage - 1, answer.Copies, answer.Collate);
        ReportPrintedFile();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMain::PrintSetup1Click()
{
    if (ActivePage())
        ExecutePrinterSetupDialog(this);
}

void TfrmMain::SaveJavaFile1Click()
{
    if (!ActivePage())
        return;
    UnitSave.SetFilter(JavaFileFilter);
    // The dialog serves the unit commands too: their filter comes back
    // whatever happens here.
    struct TFilterBack {
        TSaveDialog& Dialog;
        ~TFilterBack() { Dialog.SetFilter(UnitFileFilter); }
    } filterBack{UnitSave};
    VDSyntaxMemo* editor = CodeEditorOfPage(ActivePage());
    if (editor && UnitSave.Execute(this))
        editor->SaveToFile(UnitSave.GetFileName());
}
