#include "flowchart/forloopsfrm.h"

#include <algorithm>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include "controls/tooledit.h"
#include "flowchart/assignfrm.h"
#include "flowchart/ifexprfrm.h"
#include "language/displaytext.h"
#include "language/pstatement.h"
#include "language/ptoken.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/formposition.h"

namespace {

constexpr int LoopFormWidth = 420;
constexpr int LoopFormHeight = 372;
constexpr int SymbolRole = Qt::UserRole + 1;

const char* const NoLoopVariable = "Error: you must enter a valid loop control variable first.";
const char* const EditHint = "Press here to edit the expression";

TSymbol* SymbolOf(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TSymbol*>(item->data(SymbolRole).value<quintptr>()) : nullptr;
}

} // namespace

TfrmForLoops::TfrmForLoops(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals)
    : QDialog(owner), Globals(globals), Locals(locals)
{
    SetFormBorder(*this, TFormBorder::Dialog, true);
    setObjectName(QStringLiteral("frmForLoops"));
    setWindowTitle(QStringLiteral("Enter For Loop Expression"));
    BuildWindow();
    FillLoopVariables(Globals);
    FillLoopVariables(Locals);
}

TfrmForLoops::~TfrmForLoops() = default;

QListWidget* TfrmForLoops::AddPage(const char* name, const char* caption)
{
    auto* list = Named(new QListWidget(), name);
    list->setSortingEnabled(true);
    PageControl1->addTab(list, QString::fromLatin1(caption));
    connect(list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Guarded([&] { ListSelect(item); }); });
    return list;
}

TComboEdit* TfrmForLoops::AddField(const char* name, const char* label, int top)
{
    auto* caption = new QLabel(QString::fromLatin1(label), this);
    caption->setGeometry(12, top + 3, 80, 18);
    auto* field = new TComboEdit(this);
    field->SetName(name);
    field->SetDirectInput(false);
    // The builder's captions hold a text's characters beyond Latin-1 as escapes.
    field->SetTextForm(TTextForm::Escaped);
    field->SetGlyphKind(gkEllipsis);
    field->SetButtonHint(EditHint);
    field->setGeometry(96, top, width() - 108, 24);
    field->OnChange = [this](TObject*) { Guarded([this] { ExprChange(); }); };
    return field;
}

void TfrmForLoops::BuildWindow()
{
    GroupBox1 = Named(new QGroupBox(QStringLiteral("Select Loop Index Variable"), this), "GroupBox1");
    PageControl1 = Named(new QTabWidget(GroupBox1), "PageControl1");
    ByteList = AddPage("ByteList", "Byte");
    CharList = AddPage("CharList", "Character");
    IntList = AddPage("IntList", "Integer");
    FloatList = AddPage("FloatList", "Decimal Numbers");
    StringList = AddPage("StringList", "String");
    ClassList = AddPage("ClassList", "Classes");
    // Wide enough for every tab of the row in the fonts of this machine.
    ShowWholeTabs(*this);
    const int formWidth = std::max(LoopFormWidth, PageControl1->minimumSizeHint().width() + 32);
    setFixedSize(formWidth, LoopFormHeight);
    GroupBox1->setGeometry(8, 8, formWidth - 16, 210);
    PageControl1->setGeometry(8, 20, formWidth - 32, 182);

    StartExpr = AddField("StartExpr", "Initializer", 228);
    EndExpr = AddField("EndExpr", "Terminator", 260);
    StepExpr = AddField("StepExpr", "Step Size", 292);
    StartExpr->setEnabled(false);
    StepExpr->setEnabled(false);
    StartExpr->OnButtonClick = [this](TObject*) { Guarded([this] { DoAssign(StartExpr); }); };
    StepExpr->OnButtonClick = [this](TObject*) { Guarded([this] { DoAssign(StepExpr); }); };
    EndExpr->OnButtonClick = [this](TObject*) { Guarded([this] { EndExprButtonClick(); }); };

    OKBtn = Named(new QPushButton(QStringLiteral("&Finished"), this), "OKBtn");
    OKBtn->setGeometry(formWidth - 196, LoopFormHeight - 37, 90, 25);
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    CancelBtn->setGeometry(formWidth - 98, LoopFormHeight - 37, 90, 25);
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmForLoops::showEvent(QShowEvent* e)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

QListWidget* TfrmForLoops::ListOfType(int typeCode) const
{
    switch (typeCode) {
    case tcByte:
        return ByteList;
    case tcCharacter:
        return CharList;
    case tcInteger:
        return IntList;
    case tcFloat:
        return FloatList;
    case tcString:
        return StringList;
    case tcClass:
        return ClassList;
    default:
        return nullptr;
    }
}

void TfrmForLoops::FillLoopVariables(TSymbolTable* table)
{
    if (!table)
        return;
    for (const auto& [id, symbol] : table->GetSymbolList()) {
        QListWidget* list = ListOfType(symbol->GetTypeCode());
        if (!list || !symbol->IsAssignable())
            continue;
        auto* item = new QListWidgetItem(ToQString(symbol->GetCaption()));
        item->setData(SymbolRole, QVariant::fromValue(reinterpret_cast<quintptr>(symbol)));
        list->addItem(item);
    }
}

void TfrmForLoops::SetLoopVariable(TSymbol* symbol)
{
    LoopVariable = symbol;
    StartExpr->setEnabled(true);
    StepExpr->setEnabled(true);
}

void TfrmForLoops::ListSelect(QListWidgetItem* item)
{
    TSymbol* symbol = SymbolOf(item);
    if (!symbol)
        return;
    SetLoopVariable(symbol);
    DoAssign(StartExpr);
}

void TfrmForLoops::DoAssign(TComboEdit* field)
{
    if (!LoopVariable) {
        ShowMessage(NoLoopVariable);
        return;
    }
    std::string& code = field == StepExpr ? StepByteCode : StartByteCode;
    const TMosType type = LoopVariable->GetType();
    TAssignFrm builder(this, Globals, Locals, amForLoop, type.TypeCode, type.ClassName, type.IsArray);
    builder.SetByteCode(field == StepExpr && code.empty() ? ProposedStep() : code);
    if (ShowModal(builder) != mrOk)
        return;
    code = builder.ResultByteCode;
    field->SetText(LoopVariable->GetCaption() + " = " + Trim(builder.ResultCaption));
    ExprChange();
}

std::string TfrmForLoops::ProposedStep() const
{
    // The step is the value the variable takes after each pass: a number
    // counts up by one, a Character goes on to the next character, unless
    // the user builds another step.
    if (!LoopVariable || LoopVariable->IsArray())
        return {};
    switch (LoopVariable->GetTypeCode()) {
    case tcByte:
    case tcCharacter:
    case tcInteger:
    case tcFloat:
        return LoopVariable->GetReference() + " + 1";
    default:
        return {};
    }
}

void TfrmForLoops::EndExprButtonClick()
{
    TIfExprFrm condition(this, Globals, Locals, amDecision);
    condition.SetByteCode(EndByteCode);
    if (ShowModal(condition) != mrOk)
        return;
    EndByteCode = condition.ResultByteCode;
    EndExpr->SetText(Trim(condition.ResultCaption));
    // The caption may come back unchanged while the token text did change.
    ExprChange();
}

void TfrmForLoops::ExprChange()
{
    // Every field needs its text and the token text behind it: a caption
    // alone would write a loop without that part.
    const bool texts = !StartExpr->GetText().empty() && !EndExpr->GetText().empty() && !StepExpr->GetText().empty();
    const bool codes = !StartByteCode.empty() && !EndByteCode.empty() && !StepByteCode.empty();
    OKBtn->setEnabled(texts && codes);
}

std::string TfrmForLoops::GetCaption() const
{
    return Trim(StartExpr->GetText()) + " To " + Trim(EndExpr->GetText()) + " By " + Trim(StepExpr->GetText());
}

void TfrmForLoops::BuildForCode()
{
    LoopByteCode.clear();
    if (!LoopVariable)
        return;
    // The variable's own reference: a lookup by name would let a local that
    // shares a unit-level name be written as a unit reference.
    const std::string reference = LoopVariable->GetReference();
    const std::string code =
        reference + "=" + StartByteCode + ";" + EndByteCode + ";" + reference + "=" + StepByteCode;
    if (P_ForStatement::Parse(code))
        LoopByteCode = code;
}

void TfrmForLoops::OKBtnClick()
{
    BuildForCode();
    if (LoopByteCode.empty()) {
        setResult(mrNone);
        return;
    }
    done(mrOk);
}

void TfrmForLoops::SetByteCode(const std::string& byteCode)
{
    const std::unique_ptr<P_ForStatement> loop = P_ForStatement::Parse(byteCode);
    if (!loop)
        return;
    const P_AssignmentExpression* init = loop->GetInit();
    const P_AssignmentExpression* step = loop->GetStep();
    LoopVariable = ResolveSymbol(init->GetTarget(), Locals, Globals);
    StartExpr->setEnabled(true);
    StepExpr->setEnabled(true);
    StartByteCode = init->GetValue()->ToString();
    EndByteCode = loop->GetCondition()->ToString();
    StepByteCode = step->GetValue()->ToString();
    StartExpr->SetText(TokenListToDisplayText(init, Locals, Globals));
    EndExpr->SetText(TokenListToDisplayText(loop->GetCondition(), Locals, Globals));
    StepExpr->SetText(TokenListToDisplayText(step, Locals, Globals));
    ExprChange();
}
