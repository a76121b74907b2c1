#include "flowchart/insertprocfrm.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "flowchart/charthooks.h"
#include "flowchart/flownodemodel.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/variablesfrm.h"
#include "flowchart/vdflowchart.h"
#include "model/classinfo.h"
#include "model/flag.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text)
{
    return Named(new QPushButton(QString::fromLatin1(text), parent), name);
}

// A read-only list of names: no lines, no root lines, sorted by text.
TTreeView* MakeList(QWidget* parent, const char* name)
{
    auto* tree = Named(new TTreeView(parent), name);
    tree->setRootIsDecorated(false);
    tree->setIndentation(0);
    tree->Items().SetSortType(TSortType::stText);
    return tree;
}

bool IsHelpKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier;
}

} // namespace

// ------------------------------------------------------------ TfrmInsertProc

TfrmInsertProc::TfrmInsertProc(QWidget* owner, TSymbolTable* locals, TSymbolTable* globals, TMosUnit* unit,
                               VDFlowChart* chart)
    : QDialog(owner), Chart(chart), Unit(unit), Locals(locals), Globals(globals)
{
    BuildWindow();
    FillInsertable();
}

TfrmInsertProc::~TfrmInsertProc() = default;

void TfrmInsertProc::BuildWindow()
{
    setObjectName(QStringLiteral("frmInsertProc"));
    setWindowTitle(QStringLiteral("Insert Procedure into Flowchart"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    InsertProc = Named(new QRadioButton(QStringLiteral("&Insert an existing procedure"), this), "InsertProc");
    InsertProc->setGeometry(12, 8, 280, 20);
    InsertProc->setChecked(true);
    OverideProc = Named(new QRadioButton(QStringLiteral("&Overide an existing procedure"), this), "OverideProc");
    OverideProc->setGeometry(12, 30, 280, 20);
    CreateProc = Named(new QRadioButton(QStringLiteral("&Create a new procedure"), this), "CreateProc");
    CreateProc->setGeometry(12, 52, 280, 20);
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    GroupBox1->setGeometry(8, 78, 300, 220);
    ExistingProcList = MakeList(GroupBox1, "ExistingProcList");
    ExistingProcList->setGeometry(8, 12, 284, 200);
    ExistingProcList->installEventFilter(this);
    OKBtn = MakeButton(this, "OKBtn", "&OK");
    OKBtn->setDefault(true);
    OKBtn->setGeometry(152, 306, 75, 25);
    CancelBtn = MakeButton(this, "CancelBtn", "&Cancel");
    CancelBtn->setGeometry(233, 306, 75, 25);
    setFixedSize(316, 340);

    connect(InsertProc, &QRadioButton::clicked, this, [this] { Guarded([this] { InsertProcClick(); }); });
    connect(OverideProc, &QRadioButton::clicked, this, [this] { Guarded([this] { OverideProcClick(); }); });
    connect(CreateProc, &QRadioButton::clicked, this, [this] { Guarded([this] { CreateProcClick(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(ExistingProcList, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
}

void TfrmInsertProc::Fill(int excludedFlagMask)
{
    TTreeNodes& items = ExistingProcList->Items();
    items.Clear();
    ProcedureIds.clear();
    if (!Unit)
        return;
    items.BeginUpdate();
    for (TMosProcedure* procedure : Unit->GetProcedures()) {
        if ((procedure->GetFlags().GetWord() & static_cast<std::uint32_t>(excludedFlagMask)) != 0)
            continue;
        TTreeNode* node = items.AddChildObject(nullptr, procedure->GetCaption(), procedure);
        ProcedureIds[node] = procedure->GetId();
    }
    items.EndUpdate();
}

void TfrmInsertProc::FillInsertable() { Fill((1 << pfConstructor) | (1 << pfCaseBranch)); }

void TfrmInsertProc::FillOverridable() { Fill((1 << pfFinal) | (1 << pfConstructor) | (1 << pfCaseBranch)); }

TMosProcedure* TfrmInsertProc::SelectedProcedure() const
{
    const TTreeNode* node = ExistingProcList->GetSelected();
    const auto found = node ? ProcedureIds.find(node) : ProcedureIds.end();
    if (found == ProcedureIds.end() || !Unit)
        return nullptr;
    return Unit->FindProcedure(found->second);
}

void TfrmInsertProc::InsertProcClick()
{
    GroupBox1->setEnabled(true);
    FillInsertable();
}

void TfrmInsertProc::OverideProcClick()
{
    GroupBox1->setEnabled(true);
    FillOverridable();
}

void TfrmInsertProc::CreateProcClick() { GroupBox1->setEnabled(false); }

// The main window's commands may run a modal dialog of their own and change
// the unit: the result is set once they are back, and nothing of the unit is
// read afterwards.
void TfrmInsertProc::OKBtnClick()
{
    if (CreateProc->isChecked()) {
        hide();
        AddProcedureToCurrentUnit();
        setResult(mrOk);
        return;
    }
    TMosProcedure* procedure = SelectedProcedure();
    if (!procedure)
        return;
    if (OverideProc->isChecked()) {
        hide();
        OpenProcedurePage(procedure);
        setResult(mrOk);
        return;
    }
    InsertCall(procedure);
}

void TfrmInsertProc::InsertCall(TMosProcedure* procedure)
{
    TfrmParams params(this, Globals, Locals, procedure);
    if (ShowModal(params) != mrOk)
        return;
    if (Chart)
        Chart->InsertMethodCall("", params.CallDisplayText, params.CallByteCode, veProcedureCall, procedure->GetId());
    done(mrOk);
}

void TfrmInsertProc::CancelBtnClick() { done(mrCancel); }

bool TfrmInsertProc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ExistingProcList && IsHelpKey(event)) {
        TMosProcedure* procedure = SelectedProcedure();
        if (procedure && ChartHooks().ShowHelpOnProcedure)
            Guarded([procedure] { ChartHooks().ShowHelpOnProcedure(procedure); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ TfrmInsertMethod

TfrmInsertMethod::TfrmInsertMethod(QWidget* owner, TSymbolTable* locals, TSymbolTable* globals)
    : QDialog(owner), Locals(locals), Globals(globals), Listener(std::make_unique<TSymbolTableListener>())
{
    BuildWindow();
    FillMembers();
    Listener->UserData = this;
    Listener->Callback = [this](void*, TSymbolTable*, int event, TSymbol* symbol) {
        Guarded([this, event, symbol] { OnSymbolTableEvent(event, symbol); });
    };
    for (TSymbolTable* table : {Locals, Globals})
        if (table)
            table->AddListener(Listener.get());
}

TfrmInsertMethod::~TfrmInsertMethod()
{
    for (TSymbolTable* table : {Locals, Globals})
        if (table)
            table->RemoveListener(Listener.get());
}

void TfrmInsertMethod::BuildWindow()
{
    setObjectName(QStringLiteral("frmInsertMethod"));
    setWindowTitle(QStringLiteral("Insert Class Method"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Label1 = Named(new QLabel(QStringLiteral("Declared Variables"), this), "Label1");
    Label1->setGeometry(8, 8, 200, 16);
    MembersView = MakeList(this, "MembersView");
    MembersView->setGeometry(8, 26, 200, 260);
    Label2 = Named(new QLabel(QStringLiteral("Methods"), this), "Label2");
    Label2->setGeometry(216, 8, 200, 16);
    MethodView = MakeList(this, "MethodView");
    MethodView->setGeometry(216, 26, 200, 260);
    OKBtn = MakeButton(this, "OKBtn", "OK");
    OKBtn->setDefault(true);
    OKBtn->setGeometry(180, 296, 75, 25);
    BitBtn2 = MakeButton(this, "BitBtn2", "Cancel");
    BitBtn2->setGeometry(261, 296, 75, 25);
    BitBtn3 = MakeButton(this, "BitBtn3", "Add Variable");
    BitBtn3->setGeometry(8, 296, 100, 25);
    setFixedSize(424, 330);
    for (TTreeView* tree : {MembersView, MethodView}) {
        tree->installEventFilter(this);
        tree->SetShowHint(true);
    }

    connect(MembersView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { Guarded([this] { FillMethods(); }); });
    connect(MethodView, &QAbstractItemView::doubleClicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Guarded([this] { AddVariableClick(); }); });
}

void TfrmInsertMethod::FillMembers()
{
    TTreeNodes& items = MembersView->Items();
    {
        const QSignalBlocker quiet(MembersView->selectionModel());
        items.Clear();
        items.BeginUpdate();
        for (const TSymbolTable* table : {Locals, Globals}) {
            if (!table)
                continue;
            for (const auto& [id, symbol] : table->GetSymbolList())
                if (HasCallableMethods(symbol))
                    items.AddChildObject(nullptr, symbol->GetCaption(), symbol);
        }
        items.EndUpdate();
        MembersView->SetSelected(nullptr);
    }
    FillMethods();
}

void TfrmInsertMethod::FillMethods()
{
    TTreeNodes& items = MethodView->Items();
    items.Clear();
    const TSymbol* member = SelectedMember();
    if (!member)
        return;
    items.BeginUpdate();
    for (TMethodInfo* method : GetCallableMethods(member))
        items.AddChildObject(nullptr, method->GetName(), method);
    items.EndUpdate();
}

TSymbol* TfrmInsertMethod::SelectedMember() const
{
    const TTreeNode* node = MembersView->GetSelected();
    return node ? static_cast<TSymbol*>(node->GetData()) : nullptr;
}

TMethodInfo* TfrmInsertMethod::SelectedMethod() const
{
    const TTreeNode* node = MethodView->GetSelected();
    return node ? static_cast<TMethodInfo*>(node->GetData()) : nullptr;
}

void TfrmInsertMethod::OnSymbolTableEvent(int event, TSymbol* symbol)
{
    if (event != teNotifyOn && event != teSymbolAdded && event != teSymbolRemoved)
        return;
    if (symbol && !HasCallableMethods(symbol))
        return;
    FillMembers();
}

void TfrmInsertMethod::OKBtnClick()
{
    TSymbol* member = SelectedMember();
    TMethodInfo* method = SelectedMethod();
    if (!member || !method) {
        ShowErrorAbort("You must select both a variable and a method.");
        return;
    }
    TfrmParams params(this, Globals, Locals, method);
    if (ShowModal(params) != mrOk)
        return;
    ResultByteCode = member->GetReference() + params.CallByteCode;
    ResultCaption = member->GetCaption() + "." + params.CallDisplayText;
    ResultFlag = method->GetFlags().Test(mfResultFlag);
    done(mrOk);
}

void TfrmInsertMethod::AddVariableClick() { ShowVariablesDialog(); }

bool TfrmInsertMethod::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched != MembersView && watched != MethodView) || !IsHelpKey(event))
        return QDialog::eventFilter(watched, event);
    TSymbol* member = SelectedMember();
    TMethodInfo* method = SelectedMethod();
    Guarded([&] {
        const TChartHooks& hooks = ChartHooks();
        if (watched == MembersView && member && hooks.ShowHelpOnType)
            hooks.ShowHelpOnType(member->GetType());
        else if (watched == MethodView && member && method && hooks.ShowHelpOnMethod)
            hooks.ShowHelpOnMethod(method, GetSymbolMosType(member));
    });
    return true;
}
