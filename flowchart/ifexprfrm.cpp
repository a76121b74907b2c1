#include "flowchart/ifexprfrm.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

#include "flowchart/assignfrm.h"
#include "language/displaytext.h"
#include "language/ptoken.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/win/virtualkeys.h"
#include "platform/ui/formposition.h"

namespace {

constexpr int RowStep = TIfExprFrm::RowHeight + TIfExprFrm::RowGap;
constexpr int ToolBarHeight = 25;
constexpr int BottomHeight = 41;
constexpr int IfFormWidth = 625;
constexpr int IfFormHeight = 380;

const char* const NoDeleteFirst = "Error! You cannot delete the default expression.";

bool OffersOrdering(const TMosType& type)
{
    if (type.IsArray)
        return false;
    switch (type.TypeCode) {
    case tcByte:
    case tcCharacter:
    case tcInteger:
    case tcFloat:
    case tcString:
        return true;
    default:
        return false;
    }
}

TCmpOp CompareOpOfText(const std::string& text)
{
    for (int op = coEqual; op <= coGreaterOrEqual; ++op)
        if (text == CompareOpText(static_cast<TCmpOp>(op)))
            return static_cast<TCmpOp>(op);
    return coNone;
}

} // namespace

// ------------------------------------------------------------ construction

TIfExprFrm::TIfExprFrm(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, int mode)
    : QDialog(owner), Mode(mode), Globals(globals), Locals(locals)
{
    SetFormBorder(*this, TFormBorder::Dialog, true);
    setObjectName(QStringLiteral("IfExprFrm"));
    setWindowTitle(QStringLiteral("Please Enter Expression"));
    BuildWindow();
    Rows.push_back(AddGroup(FirstRowTop));
    Selected = Rows.front().get();
    SetLowered(Selected->Group);
    FitContents();
}

TIfExprFrm::~TIfExprFrm() = default;

QToolButton* TIfExprFrm::MakeJoinButton(const char* name, const char* text, const char* insertText,
                                        const char* appendText, std::uint8_t connector, QMenu*& menu)
{
    auto* button = Named(new QToolButton(MainToolBar), name);
    button->setText(QString::fromLatin1(text));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(38, 21);
    button->setFixedHeight(21);
    menu = new QMenu(button);
    QAction* insert = menu->addAction(QString::fromLatin1(insertText));
    QAction* append = menu->addAction(QString::fromLatin1(appendText));
    connect(insert, &QAction::triggered, this, [this, connector] { Guarded([&] { InsertGroup(connector); }); });
    connect(append, &QAction::triggered, this, [this, connector] { Guarded([&] { AppendGroup(connector); }); });
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(button, &QToolButton::clicked, this, [this, connector] { Guarded([&] { AppendGroup(connector); }); });
    return button;
}

void TIfExprFrm::BuildWindow()
{
    setFixedSize(IfFormWidth, IfFormHeight);
    MainToolBar = Named(new QWidget(this), "MainToolBar");
    MainToolBar->setGeometry(0, 0, IfFormWidth, ToolBarHeight);
    auto* tools = new QHBoxLayout(MainToolBar);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(2);
    AndBtn = MakeJoinButton("AndBtn", "&And", "&Insert And", "&Append And", cnAnd, AndMenu);
    OrBtn = MakeJoinButton("OrBtn", "&Or", "&Insert Or", "&Append Or", cnOr, OrMenu);
    DeleteGroup = Named(new QToolButton(MainToolBar), "DeleteGroup");
    DeleteGroup->setText(QStringLiteral("Delete"));
    DeleteGroup->setMinimumSize(38, 21);
    DeleteGroup->setFixedHeight(21);
    connect(DeleteGroup, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteSelectedGroup(); }); });
    for (QToolButton* b : {AndBtn, OrBtn, DeleteGroup})
        tools->addWidget(b);
    tools->addStretch(1);

    ExprWindow = Named(new QScrollArea(this), "ExprWindow");
    ExprWindow->setGeometry(0, ToolBarHeight, IfFormWidth, IfFormHeight - ToolBarHeight - BottomHeight);
    ExprWindow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ExprWindow->setWidgetResizable(false);
    Contents = new QWidget();
    ExprWindow->setWidget(Contents);

    auto* bottom = Named(new QWidget(this), "Panel1");
    bottom->setGeometry(0, IfFormHeight - BottomHeight, IfFormWidth, BottomHeight);
    OKBtn = Named(new QPushButton(QStringLiteral("Finished"), bottom), "OKBtn");
    OKBtn->setGeometry(IfFormWidth - 196, 8, 90, 25);
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = Named(new QPushButton(QStringLiteral("Cancel"), bottom), "CancelBtn");
    CancelBtn->setGeometry(IfFormWidth - 98, 8, 90, 25);
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
}

void TIfExprFrm::showEvent(QShowEvent* e)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
    if (!Rows.empty())
        Rows.front()->Group->Initialise();
}

// ------------------------------------------------------------ rows

std::unique_ptr<TExprGroupData> TIfExprFrm::AddGroup(int top)
{
    auto data = std::make_unique<TExprGroupData>();
    auto* row = new TExprGroup(Contents);
    row->setGeometry(RowLeft, top, TExprGroup::RowWidth, RowHeight);
    row->setCursor(Qt::ArrowCursor);
    data->Group = row;
    row->OnMouseDown = [this](TObject* sender, TMouseButton, TShiftState, int, int) {
        Guarded([&] { SelectGroup(dynamic_cast<TExprGroup*>(sender)); });
    };
    row->OnEditExpression = [this](TObject* sender, TExprPoint side) {
        Guarded([&] { EditOperand(dynamic_cast<TExprGroup*>(sender), side); });
    };
    row->OnGetCompareOperators = [this](TObject* sender, TCmpOpSet& ops) {
        GetCompareOperators(dynamic_cast<TExprGroup*>(sender), ops);
    };
    row->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
        if (key != VK_DELETE)
            return;
        key = 0;
        Guarded([this] { DeleteSelectedGroup(); });
    };
    SetFlat(row);
    row->Show();
    return data;
}

void TIfExprFrm::MakeJoinerList(TExprGroupData& row)
{
    if (row.JoinerList)
        return;
    auto* list = new QComboBox(Contents);
    list->setEditable(false);
    list->addItem(QStringLiteral("AND"));
    list->addItem(QStringLiteral("OR"));
    list->adjustSize();
    TExprGroupData* data = &row;
    connect(list, &QComboBox::activated, this, [data](int index) {
        if (index == cnAnd || index == cnOr)
            data->Connector = static_cast<std::uint8_t>(index);
    });
    row.JoinerList = list;
    PlaceJoinerList(row);
    list->show();
}

void TIfExprFrm::PlaceJoinerList(const TExprGroupData& row) const
{
    if (!row.JoinerList)
        return;
    QComboBox* list = row.JoinerList;
    const int middle = row.Group->y() + RowHeight + RowGap / 2;
    list->move(RowLeft + (TExprGroup::RowWidth - list->width()) / 2, middle - list->height() / 2);
}

void TIfExprFrm::FreeJoinerList(TExprGroupData& row)
{
    if (!row.JoinerList)
        return;
    row.JoinerList->hide();
    row.JoinerList->deleteLater();
    row.JoinerList = nullptr;
}

void TIfExprFrm::ShowConnector(TExprGroupData& row, std::uint8_t connector)
{
    row.Connector = connector;
    if (connector == cnNone) {
        FreeJoinerList(row);
        return;
    }
    MakeJoinerList(row);
    row.JoinerList->setCurrentIndex(connector);
}

void TIfExprFrm::MoveRows(size_t from, int by)
{
    for (size_t i = from; i < Rows.size(); ++i) {
        TExprGroupData& row = *Rows[i];
        row.Group->move(row.Group->x(), row.Group->y() + by);
        PlaceJoinerList(row);
    }
}

void TIfExprFrm::FitContents()
{
    const int bottom = Rows.empty() ? FirstRowTop : Rows.back()->Group->y() + RowHeight;
    Contents->resize(RowLeft + TExprGroup::RowWidth + RowLeft, bottom + FirstRowTop);
}

void TIfExprFrm::SetFlat(TExprGroup* row) const
{
    row->setFrameShape(QFrame::Box);
    row->setFrameShadow(QFrame::Plain);
    row->setLineWidth(1);
}

void TIfExprFrm::SetLowered(TExprGroup* row) const
{
    row->setFrameShape(QFrame::Panel);
    row->setFrameShadow(QFrame::Sunken);
    row->setLineWidth(1);
}

size_t TIfExprFrm::IndexOf(const TExprGroupData* row) const
{
    const auto found =
        std::find_if(Rows.begin(), Rows.end(), [row](const auto& each) { return each.get() == row; });
    return static_cast<size_t>(found - Rows.begin());
}

TExprGroupData* TIfExprFrm::DataOf(const TExprGroup* row) const
{
    for (const auto& each : Rows)
        if (each->Group == row)
            return each.get();
    return nullptr;
}

void TIfExprFrm::SelectGroup(TExprGroup* row)
{
    TExprGroupData* data = DataOf(row);
    if (!data || data == Selected)
        return;
    SetFlat(Selected->Group);
    SetLowered(row);
    Selected = data;
}

void TIfExprFrm::AppendGroup(std::uint8_t connector)
{
    TExprGroupData* const above = Selected;
    SetFlat(above->Group);
    const size_t at = IndexOf(above);
    std::unique_ptr<TExprGroupData> made = AddGroup(above->Group->y() + RowStep);
    if (at + 1 == Rows.size()) {
        ShowConnector(*above, connector);
    } else {
        MoveRows(at + 1, RowStep);
        ShowConnector(*made, above->Connector);
        ShowConnector(*above, connector);
    }
    Selected = made.get();
    Rows.insert(Rows.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(made));
    SetLowered(Selected->Group);
    FitContents();
    OKBtn->setEnabled(false);
}

void TIfExprFrm::InsertGroup(std::uint8_t connector)
{
    TExprGroupData* const below = Selected;
    SetFlat(below->Group);
    const size_t at = IndexOf(below);
    const int top = below->Group->y();
    MoveRows(at, RowStep);
    std::unique_ptr<TExprGroupData> made = AddGroup(top);
    ShowConnector(*made, connector);
    Selected = made.get();
    Rows.insert(Rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    SetLowered(Selected->Group);
    FitContents();
    OKBtn->setEnabled(false);
}

void TIfExprFrm::DeleteSelectedGroup()
{
    const size_t at = IndexOf(Selected);
    if (at == 0 || at >= Rows.size()) {
        ShowErrorAbort(NoDeleteFirst);
        return;
    }
    TExprGroupData& above = *Rows[at - 1];
    ShowConnector(above, at + 1 == Rows.size() ? std::uint8_t(cnNone) : Selected->Connector);
    FreeJoinerList(*Selected);
    // The Delete key reaches us from inside the row's own key handling.
    TExprGroup* gone = Selected->Group;
    gone->OnEditExpression = nullptr;
    gone->hide();
    gone->deleteLater();
    Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(at));
    MoveRows(at, -RowStep);
    Selected = &above;
    SetLowered(above.Group);
    FitContents();
    UpdateFinished();
}

void TIfExprFrm::GetCompareOperators(const TExprGroup* row, TCmpOpSet& ops) const
{
    ops.set(coEqual).set(coNotEqual);
    if (!row || !OffersOrdering(row->GetSourceType()))
        return;
    for (int op = coLess; op <= coGreaterOrEqual; ++op)
        ops.set(static_cast<size_t>(op));
}

// ------------------------------------------------------------ operands and results

void TIfExprFrm::EditOperand(TExprGroup* row, TExprPoint side)
{
    TExprGroupData* data = DataOf(row);
    if (!data)
        return;
    const TMosType type = row->GetSourceType();
    std::string& code = side == epLeft ? data->LeftByteCode : data->RightByteCode;
    TAssignFrm builder(this, Globals, Locals, Mode, type.TypeCode, type.ClassName, type.IsArray);
    builder.SetByteCode(code);
    if (ShowModal(builder) == mrOk) {
        row->setSourceType(builder.ResultType.TypeCode, builder.ResultType.ClassName, builder.ResultType.IsArray);
        code = builder.ResultByteCode;
        if (side == epLeft)
            row->SetLeftCaption(builder.ResultCaption);
        else
            row->SetRightCaption(builder.ResultCaption);
    }
    UpdateFinished();
}

void TIfExprFrm::UpdateFinished()
{
    const bool complete = std::all_of(Rows.begin(), Rows.end(), [](const auto& row) {
        return !row->LeftByteCode.empty() && !row->RightByteCode.empty();
    });
    OKBtn->setEnabled(complete);
}

void TIfExprFrm::BuildCondition()
{
    ResultByteCode.clear();
    ResultCaption.clear();
    const bool grouped = Rows.size() > 1;
    std::string code;
    for (const auto& row : Rows) {
        if (grouped)
            code += "(";
        code += row->LeftByteCode + CompareOpText(row->Group->GetCompareOp()) + row->RightByteCode;
        if (grouped)
            code += ")";
        if (row->Connector == cnAnd)
            code += "&&";
        else if (row->Connector == cnOr)
            code += "||";
    }
    const std::unique_ptr<P_BooleanExpression> tree = P_BooleanExpression::Parse(code);
    if (!tree)
        return;
    ResultByteCode = code;
    ResultCaption = TokenListToDisplayText(tree.get(), Locals, Globals);
}

void TIfExprFrm::OKBtnClick()
{
    BuildCondition();
    if (ResultByteCode.empty()) {
        setResult(mrNone);
        return;
    }
    done(mrOk);
}

// ------------------------------------------------------------ re-editing

void TIfExprFrm::FillRow(TExprGroupData& row, const P_SimpleBooleanExpression* comparison)
{
    TExprGroup* group = row.Group;
    row.LeftByteCode = comparison->GetLeft()->ToString();
    row.RightByteCode = comparison->GetRight()->ToString();
    group->SetLeftCaption(TokenToDisplayText(comparison->GetLeft(), Locals, Globals));
    group->SetRightCaption(TokenToDisplayText(comparison->GetRight(), Locals, Globals));
    const TMosType type = GetTokenListType(comparison->GetLeft(), Locals, Globals);
    group->setSourceType(type.TypeCode, type.ClassName, type.IsArray);
    group->SetCompareOp(CompareOpOfText(comparison->GetOperator()->GetText()));
}

void TIfExprFrm::SetByteCode(const std::string& byteCode)
{
    const std::unique_ptr<P_BooleanExpression> tree = P_BooleanExpression::Parse(byteCode);
    if (!tree)
        return;
    const P_TokenVector& tokens = tree->GetTokens();
    // Many rows are made at once: the scroll box repaints when they are all there.
    Contents->setUpdatesEnabled(false);
    for (const P_Token* token : tokens) {
        if (token->Kind() != tkOperator)
            continue;
        const std::string& op = static_cast<const P_Operator*>(token)->GetText();
        if (op == "&&")
            AppendGroup(cnAnd);
        else if (op == "||")
            AppendGroup(cnOr);
    }
    size_t next = 0;
    for (const P_Token* token : tokens) {
        if (token->Kind() != tkSimpleBooleanExpression || next >= Rows.size())
            continue;
        FillRow(*Rows[next++], static_cast<const P_SimpleBooleanExpression*>(token));
    }
    Contents->setUpdatesEnabled(true);
    UpdateFinished();
}
