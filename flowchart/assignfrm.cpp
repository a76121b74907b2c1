#include "flowchart/assignfrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "controls/rxspinedit.h"
#include "flowchart/charthooks.h"
#include "flowchart/numberbox.h"
#include "flowchart/paramsfrm.h"
#include "flowchart/simpleexpression.h"
#include "foundation/stbase.h"
#include "foundation/stconst.h"
#include "language/displaytext.h"
#include "language/exprshape.h"
#include "language/javaliteral.h"
#include "language/javatypes.h"
#include "language/ptoken.h"
#include "model/classinfo.h"
#include "model/classnodeinfo.h"
#include "model/classregistry.h"
#include "model/loading.h"
#include "model/mainaccessors.h"
#include "model/symbolutils.h"
#include "model/symboltable.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

namespace {

constexpr int PanelHeight = 119;

const std::array<const char*, 8> ModeCaptions{
    "Put Value into Variable",
    "Make a Decision",
    "Repeat While Condition True",
    "Repeat Until Condition False",
    "Repeat from expression to expression by index",
    "Enter Expression for Variable",
    "Match Case Option",
    "Enter Expression to Evaluate",
};

// The seven operators: the caption the strip validates and the key typed.
const std::array<const char*, OperatorCount> OperatorCaptions{"+", "-", "*", "/", "MOD", "AND", "OR"};
constexpr std::array<char, OperatorCount> OperatorKeys{'+', '-', '*', '/', '%', '&', '|'};

// Java's "&" and "|" take whole numbers and truth values only.
constexpr unsigned BitOperators = (1u << opAnd) | (1u << opOr);
const char* const DecimalBitOperatorRefusal =
    "AND and OR work on whole numbers and truth values only: a Decimal Number takes +, -, *, / and MOD.";

QToolButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromLatin1(text));
    button->setToolTip(QString::fromLatin1(hint));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

TClassRegistry* Registry() { return GetClassRegistry(); }

TClassInfo* KnownClass(const std::string& className)
{
    TClassRegistry* registry = Registry();
    return registry && !className.empty() ? registry->FindClass(className) : nullptr;
}

TTreeNode* NodeAt(TTreeView* view, const QModelIndex& index)
{
    QStandardItem* item = view->Items().GetModel()->itemFromIndex(index);
    return item ? static_cast<TTreeNode*>(item) : nullptr;
}

// The value shown as 8 hexadecimal digits when it is a whole number.
std::string HexText(const std::string& value)
{
    if (value.empty())
        return value;
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    if (!end || *end != '\0')
        return value;
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(number)));
    return text;
}

} // namespace

// ------------------------------------------------------------ construction

TAssignFrm::TAssignFrm(QWidget* owner, TSymbolTable* globals, TSymbolTable* locals, int mode, std::uint8_t typeCode,
                       const std::string& className, bool isArray)
    : QDialog(owner), TargetType(typeCode, className, isArray), Mode(mode), Globals(globals), Locals(locals)
{
    setObjectName(QStringLiteral("AssignFrm"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Put Value Into Variable"));
    BuildWindow();
    WireEvents();
    const bool evaluating = Mode == amEvaluate;
    Label2->setVisible(evaluating);
    EvalEdit->setVisible(evaluating);
    CheckBox1->setVisible(evaluating);
    SetResultType(typeCode, className, isArray);
    FillTypes();
    ResultCaption.clear();
    UpdateScrollBar();
    WatchKeys(this);
}

TAssignFrm::~TAssignFrm() = default;

void TAssignFrm::BuildWindow()
{
    setFixedSize(DesignedWidth, DesignedHeight);

    Panel3 = Named(new QFrame(this), "Panel3");
    Panel3->setGeometry(0, 0, DesignedWidth, DesignedPanelTop);

    ToolBar1 = Named(new QWidget(Panel3), "ToolBar1");
    ToolBar1->setGeometry(0, 0, DesignedWidth, 28);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(2, 1, 2, 1);
    tools->setSpacing(1);
    AddBtn = MakeButton(ToolBar1, "AddBtn", "+", "Add");
    SubBtn = MakeButton(ToolBar1, "SubBtn", "-", "Minus");
    MulBtn = MakeButton(ToolBar1, "MulBtn", "*", "Multiply");
    DivBtn = MakeButton(ToolBar1, "DivBtn", "/", "Divide");
    ModBtn = MakeButton(ToolBar1, "ModBtn", "MOD", "Modulus\nReturns the remainder after a division");
    AndBtn = MakeButton(ToolBar1, "AndBtn", "AND", "And");
    OrBtn = MakeButton(ToolBar1, "OrBtn", "OR", "Or");
    LParenBtn = MakeButton(ToolBar1, "LParenBtn", "(", "");
    RParenBtn = MakeButton(ToolBar1, "RParenBtn", ")", "");
    EditBtn = MakeButton(ToolBar1, "EditBtn", "Edit", "Edit");
    DeleteBtn = MakeButton(ToolBar1, "DeleteBtn", "Delete", "Delete");
    MoveBtn = MakeButton(ToolBar1, "MoveBtn", "Move", "Move");
    for (QToolButton* b : {AddBtn, SubBtn, MulBtn, DivBtn, ModBtn, AndBtn, OrBtn, LParenBtn, RParenBtn, EditBtn,
                           DeleteBtn, MoveBtn})
        tools->addWidget(b);
    tools->addStretch(1);
    EditBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);
    MoveBtn->setEnabled(false);

    PageControl1 = Named(new QTabWidget(Panel3), "PageControl1");
    PageControl1->setGeometry(4, 30, DesignedWidth - 8, 136);
    LocalView = Named(new TTreeView(), "LocalView");
    GlobalView = Named(new TTreeView(), "GlobalView");
    FuncTree = Named(new TTreeView(), "FuncTree");
    PageControl1->addTab(LocalView, QStringLiteral("Locals"));
    PageControl1->addTab(GlobalView, QStringLiteral("Globals"));
    PageControl1->addTab(FuncTree, QStringLiteral("Functions"));
    auto* constants = Named(new QWidget(), "TabSheet4");
    auto* constantsRow = new QHBoxLayout(constants);
    constantsRow->setContentsMargins(0, 0, 0, 0);
    tvTypes = Named(new TTreeView(constants), "tvTypes");
    lbConst = Named(new QListWidget(constants), "lbConst");
    lbConst->setSortingEnabled(true);
    constantsRow->addWidget(tvTypes);
    constantsRow->addWidget(lbConst);
    PageControl1->addTab(constants, QStringLiteral("Constants"));
    for (TTreeView* tree : {LocalView, GlobalView, FuncTree, tvTypes}) {
        tree->setExpandsOnDoubleClick(false);
        tree->Items().SetSortType(TSortType::stNone);
    }

    Label1 = Named(new QLabel(QStringLiteral("Add Value:"), Panel3), "Label1");
    Label1->setGeometry(8, 178, 60, 18);
    ConstEdit = Named(new QLineEdit(Panel3), "ConstEdit");
    ConstEdit->setGeometry(72, 175, 150, 24);
    ConstNum = new TRxSpinEdit(Panel3);
    ConstNum->SetName("ConstNum");
    ConstNum->setGeometry(72, 175, 150, 24);
    ConstNum->SetAlignment(taRightJustify);
    ConstNum->SetDecimal(6);
    ConstEdit->hide();
    ConstNum->hide();
    Label2 = Named(new QLabel(QStringLiteral("Value:"), Panel3), "Label2");
    Label2->setGeometry(236, 178, 40, 18);
    EvalEdit = Named(new QLineEdit(Panel3), "EvalEdit");
    EvalEdit->setReadOnly(true);
    EvalEdit->setGeometry(278, 175, 150, 24);
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Hex"), Panel3), "CheckBox1");
    CheckBox1->setGeometry(438, 177, 56, 20);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setGeometry(0, DesignedPanelTop, DesignedWidth, PanelHeight);
    SourceLabel = Named(new QLabel(QStringLiteral(" Put Expression into Variable"), Panel1), "SourceLabel");
    SourceLabel->setGeometry(13, 10, 476, 18);
    ExprView = new TSimpleExpression(Panel1, Globals, Locals);
    ExprView->SetName("ExprView");
    ExprView->setGeometry(13, 32, 476, 25);
    // A press in the strip hands the focus to the scroll bar, or leaves it in
    // a value box that is being edited; the strip never takes it by a click.
    ExprView->setFocusPolicy(Qt::TabFocus);
    ScrollBar1 = Named(new QScrollBar(Qt::Horizontal, Panel1), "ScrollBar1");
    ScrollBar1->setGeometry(14, 58, 475, 16);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    NewVarBtn = Named(new QPushButton(QStringLiteral("New &Variable"), Panel1), "NewVarBtn");
    NewVarBtn->setGeometry(13, 84, 100, 25);
    NewVarBtn->setEnabled(false);
    OKBtn = Named(new QPushButton(QStringLiteral("Problem!"), Panel1), "OKBtn");
    OKBtn->setGeometry(300, 84, 90, 25);
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), Panel1), "CancelBtn");
    CancelBtn->setGeometry(399, 84, 90, 25);
}

void TAssignFrm::WireEvents()
{
    ExprView->OnChange = [this](TObject*) { ExprViewChange(); };
    ExprView->OnCursorChange = [this](TObject*) { ExprViewCursorChange(); };
    ExprView->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ExprViewMouseDown(); };
    ExprView->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        ExprViewMouseUp(button, x, y);
    };
    ExprView->OnValidateOp = [this](TObject*, const std::string& op, bool& valid, std::string& code) {
        ExprViewValidateOp(op, valid, code);
    };
    ExprView->OnDblClick = [this](TObject*) { Guarded([this] { EditToken(); }); };
    ExprView->OnEditConstant = [this](TObject*, const std::string& text) { EditConstant(text); };

    const std::array<QToolButton*, OperatorCount> operators{AddBtn, SubBtn, MulBtn, DivBtn, ModBtn, AndBtn, OrBtn};
    for (int i = 0; i < OperatorCount; ++i) {
        const char key = OperatorKeys[static_cast<size_t>(i)];
        connect(operators[static_cast<size_t>(i)], &QToolButton::clicked, this,
                [this, key] { Guarded([this, key] { OperatorClick(key); }); });
    }
    connect(LParenBtn, &QToolButton::clicked, this, [this] { Guarded([this] { TypeCharacter('('); }); });
    connect(RParenBtn, &QToolButton::clicked, this, [this] { Guarded([this] { TypeCharacter(')'); }); });
    connect(EditBtn, &QToolButton::clicked, this, [this] { Guarded([this] { EditToken(); }); });
    connect(DeleteBtn, &QToolButton::clicked, this, [this] {
        Guarded([this] {
            DeleteToken();
            FocusScrollBar();
        });
    });
    connect(MoveBtn, &QToolButton::clicked, this, [this] { Guarded([this] { MoveBtnClick(); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Guarded([this] { ExprViewChange(); }); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this](int v) { Guarded([this, v] { ScrollBarMoved(v); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { FocusScrollBar(); });
    // Entering the bottom panel from elsewhere puts the focus on the scroll
    // bar; its buttons keep a focus they were given.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const bool entering = now && Panel1->isAncestorOf(now) && !(old && Panel1->isAncestorOf(old));
        if (entering && now != ScrollBar1 && !qobject_cast<QPushButton*>(now) && !MoveMode)
            FocusScrollBar();
    });

    for (TTreeView* view : {LocalView, GlobalView}) {
        connect(view, &QTreeView::doubleClicked, this, [this, view](const QModelIndex& index) {
            Guarded([this, view, index] { ListDblClick(view, NodeAt(view, index)); });
        });
    }
    connect(FuncTree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        Guarded([this, index] { FuncTreeDblClick(NodeAt(FuncTree, index)); });
    });
    connect(tvTypes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { Guarded([this, index] { TypesChange(NodeAt(tvTypes, index)); }); });
    connect(lbConst, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        Guarded([this, item] { ConstDblClick(lbConst->row(item)); });
    });
}

void TAssignFrm::WatchKeys(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QObject* child : widget->children())
        if (child->isWidgetType())
            WatchKeys(static_cast<QWidget*>(child));
}

void TAssignFrm::showEvent(QShowEvent* e)
{
    setWindowTitle(QString::fromLatin1(IndexPrompt ? "Enter element index for array."
                                                   : ModeCaptions[static_cast<size_t>(std::clamp(Mode, 0, 7))]));
    if (Mode != amAssign)
        SourceLabel->setText(QStringLiteral("Enter expression"));
    if (!IndexPrompt) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QDialog::showEvent(e);
}

// ------------------------------------------------------------ opener's calls

void TAssignFrm::SetVariableName(const std::string& name)
{
    SourceLabel->setText(ToQString("Put Expression into Variable " + name));
}

void TAssignFrm::SetByteCode(const std::string& byteCode)
{
    const std::unique_ptr<P_SimpleExpression> tree = P_SimpleExpression::Parse(byteCode);
    if (!tree)
        return;
    for (P_Token* token : tree->GetTokens())
        AddToken(token);
}

void TAssignFrm::SetResultType(std::uint8_t typeCode, const std::string& className, bool isArray)
{
    TMosType wanted(typeCode, className, isArray);
    if (typeCode == tcString)
        wanted = TMosType(tcClass, "java.lang.String", isArray);
    if (TypeSet && wanted == ResultType)
        return;
    TypeSet = true;
    ResultType = wanted;
    UpdateValueRow();
    FillSymbolTrees();
    ExplainNothingOffered();
    UpdateOperatorButtons();
}

// A parameter that no variable or function here can be passed to says so
// where they would be listed, rather than showing empty lists.
void TAssignFrm::ExplainNothingOffered()
{
    const TMosType offered = OfferedType();
    if (Mode != amParameter || IsFree() || !MethodObjs.empty() ||
        std::any_of(NodeData.begin(), NodeData.end(), [](const auto& data) { return data->Selectable; }))
        return;
    TNumberRange range;
    const std::string type = !offered.IsArray && JavaNumberRange(offered.TypeCode, range, TargetJavaType)
                                 ? range.TypeName
                             : offered.TypeCode == tcCharacter && !offered.IsArray ? std::string("a Character")
                                                                                   : std::string("this parameter");
    // One line to an item, so that the reason is read without scrolling.
    const std::vector<std::string> reason{"No variable or function here is passed to " + type + ":",
                                          "Java passes only its own type or a narrower one,",
                                          "never a value narrowed. Type a value below."};
    for (TTreeView* view : {LocalView, GlobalView})
        for (const std::string& line : reason)
            view->Items().AddChildObject(nullptr, line, nullptr);
}

TMosType TAssignFrm::OfferedType() const
{
    const bool comparedSide = Mode == amDecision || Mode == amRepeatWhile || Mode == amRepeatUntil;
    const std::uint8_t code = ResultType.TypeCode;
    const bool whole = code == tcByte || code == tcShort || code == tcInteger;
    if (!comparedSide || !whole || ResultType.IsArray)
        return ResultType;
    return TMosType(tcFloat, "", false);
}

void TAssignFrm::UpdateValueRow()
{
    const TMosType offered = OfferedType();
    const std::uint8_t code = offered.IsArray ? static_cast<std::uint8_t>(tcClass) : offered.TypeCode;
    bool number = false;
    bool text = false;
    ConstNum->SetValueType(vtInt);
    switch (code) {
    case tcByte:
        number = true;
        ConstNum->SetMinValue(-128);
        ConstNum->SetMaxValue(127);
        break;
    case tcShort:
        number = true;
        ConstNum->SetMinValue(-32768);
        ConstNum->SetMaxValue(32767);
        break;
    case tcInteger:
        number = true;
        ConstNum->SetMinValue(0);
        ConstNum->SetMaxValue(0);
        break;
    case tcFloat:
        number = true;
        ConstNum->SetMinValue(0);
        ConstNum->SetMaxValue(0);
        ConstNum->SetValueType(vtFloat);
        break;
    case tcCharacter:
        // The whole text typed or pasted stays, to be taken or refused.
        text = true;
        ConstEdit->setMaxLength(32767);
        break;
    case tcClass:
        text = ResultType.ClassName == "java.lang.String";
        ConstEdit->setMaxLength(32767);
        break;
    default:
        break;
    }
    ConstNum->setVisible(number);
    ConstEdit->setVisible(text);
    Label1->setVisible(number || text);

    bool anyShown = false;
    for (const QWidget* w : std::initializer_list<const QWidget*>{Label1, ConstNum, ConstEdit, Label2, EvalEdit,
                                                                  CheckBox1})
        anyShown = anyShown || !w->isHidden();
    const int shrink = anyShown ? 0 : CollapseBy;
    Panel1->move(0, DesignedPanelTop - shrink);
    setFixedSize(DesignedWidth, DesignedHeight - shrink);
}

void TAssignFrm::UpdateOperatorButtons()
{
    OwnOperatorSet = std::make_unique<TOpStruct>();
    OperatorSet = OwnOperatorSet.get();
    if (ResultType.IsArray) {
        // no operator
    } else if (ResultType.TypeCode == tcClass) {
        TClassRegistry* registry = Registry();
        if (KnownClass(ResultType.ClassName) && !registry->IsInterface(ResultType.ClassName)) {
            if (ResultType.ClassName == "java.lang.String") {
                OwnOperatorSet->Supported = 1u << opAdd;
            } else if (TOpStruct* borrowed = registry->GetClassOperators(ResultType.ClassName)) {
                OwnOperatorSet.reset();
                OperatorSet = borrowed;
            }
        }
    } else if (ResultType.TypeCode == tcCharacter && Mode == amForLoop) {
        // A Character index steps through the characters: c + 1 is the next.
        OwnOperatorSet->Supported = ((1u << OperatorCount) - 1) & ~BitOperators;
    } else if (ResultType.TypeCode != tcBoolean && ResultType.TypeCode != tcCharacter &&
               ResultType.TypeCode != tcNone) {
        OwnOperatorSet->Supported = (1u << OperatorCount) - 1;
        if (ResultType.TypeCode == tcFloat)
            OwnOperatorSet->Supported &= ~BitOperators;
    }
    const std::array<QToolButton*, OperatorCount> buttons{AddBtn, SubBtn, MulBtn, DivBtn, ModBtn, AndBtn, OrBtn};
    for (int i = 0; i < OperatorCount; ++i)
        buttons[static_cast<size_t>(i)]->setEnabled(OperatorSet->Supports(i));
}

// ------------------------------------------------------------ the trees

void TAssignFrm::FillSymbolTrees()
{
    const int localCount = Locals ? Locals->GetCount() : 0;
    const int globalCount = Globals ? Globals->GetCount() : 0;
    TfrmLoading loading(this, localCount + globalCount - 1);
    loading.setWindowTitle(QStringLiteral("Loading......"));
    loading.ShowAfter(1000);
    Loading = &loading;
    struct TForget {
        TfrmLoading*& Ref;
        ~TForget() { Ref = nullptr; }
    } forget{Loading};

    const std::array<TTreeView*, 3> trees{LocalView, GlobalView, FuncTree};
    for (TTreeView* tree : trees) {
        tree->setUpdatesEnabled(false);
        tree->Items().BeginUpdate();
        tree->Items().Clear();
    }
    NodeData.clear();
    MethodObjs.clear();
    struct TEndUpdates {
        const std::array<TTreeView*, 3>& Trees;
        ~TEndUpdates()
        {
            for (TTreeView* tree : Trees) {
                tree->Items().EndUpdate();
                tree->Items().AlphaSort(true);
                tree->setUpdatesEnabled(true);
            }
        }
    } endUpdates{trees};

    std::vector<std::string> path;
    if (Locals) {
        for (const auto& [id, symbol] : Locals->GetSymbolList()) {
            AddSymbolNode(LocalView, nullptr, symbol, nullptr, path);
            loading.Advance(1);
        }
    }
    if (Globals) {
        for (const auto& [id, symbol] : Globals->GetSymbolList()) {
            AddSymbolNode(GlobalView, nullptr, symbol, nullptr, path);
            loading.Advance(1);
        }
    }
}

void TAssignFrm::AddSymbolNode(TTreeView* view, TTreeNode* parent, TSymbol* symbol, TTreeNode* funcParent,
                               std::vector<std::string>& path)
{
    const TMosType type = GetSymbolMosType(symbol);
    const TMosType offered = OfferedType();
    const bool selectable = IsFree() || ConvertsToText(symbol) || Offers(symbol, offered);
    const bool isClass = type.TypeCode == tcClass;
    if (!selectable && !isClass)
        return;
    NodeData.push_back(std::make_unique<SymbolNodeData>(SymbolNodeData{symbol, selectable}));
    TTreeNode* node = view->Items().AddChildObject(parent, symbol->GetCaption(), NodeData.back().get());

    TClassInfo* info = isClass && symbol->GetName() != "null" ? KnownClass(type.ClassName) : nullptr;
    if (info) {
        TTreeNode* object = FuncTree->Items().AddChildObject(funcParent, symbol->GetCaption(), symbol);
        for (const auto& method : info->GetMethods()) {
            const TSymbol* result = method->GetResult();
            if (!result)
                continue;
            if (!IsFree() && !Offers(result, offered) && !ConvertsToText(result))
                continue;
            MethodObjs.push_back(std::make_unique<TMethodObj>(TMethodObj{method.get()}));
            FuncTree->Items().AddChildObject(object, method->GetCaption(), MethodObjs.back().get());
            if (Loading)
                Loading->CheckShowTime();
        }
        // A class already on the way down from the top node is not entered
        // again: classes whose members refer to each other would never end.
        if (symbol->GetName() != "this" && info->GetMembers()) {
            path.push_back(type.ClassName);
            for (const auto& [id, member] : info->GetMembers()->GetSymbolList()) {
                const TMosType memberType = GetSymbolMosType(member);
                if (memberType.TypeCode == tcClass &&
                    std::find(path.begin(), path.end(), memberType.ClassName) != path.end())
                    continue;
                AddSymbolNode(view, node, member, object, path);
            }
            path.pop_back();
        }
        if (!object->HasChildren())
            FuncTree->Items().Delete(object);
    }
    if (isClass && !selectable && !node->HasChildren())
        view->Items().Delete(node);
}

// A parameter of a number type or a Character is passed what Java passes
// it: its own type, a narrower number widened, a box's value (a Character
// into an Integer, a java.lang.Integer into an Integer), never a value
// narrowed, which the build would refuse.
bool TAssignFrm::Offers(const TSymbol* value, const TMosType& offered) const
{
    const std::string place = Mode == amParameter && offered == TargetType && !offered.IsArray
                                  ? AssignedJavaType(offered.TypeCode, TargetJavaType)
                                  : std::string();
    if (place.empty())
        return IsAssignmentCompatible(value, offered.TypeCode, offered.ClassName, offered.IsArray);
    // An array is picked for one of its elements.
    std::string type = SymbolJavaType(value);
    if (value->IsArray())
        type.resize(type.size() - 2);
    return value->GetName() != "null" && JavaTakes(type, place);
}

void TAssignFrm::FillTypes()
{
    tvTypes->Items().Clear();
    if (TClassRegistry* registry = Registry())
        registry->FillTreeView(&tvTypes->Items(), fmRegistry, false);
}

// ------------------------------------------------------------ picking

// A number or Character picked where text is wanted goes in as a cast to
// String, which the generated Java writes as the value's text: a first
// program prints its counter by picking it.
bool TAssignFrm::ConvertsToText(const TSymbol* symbol) const
{
    return IsTextPlace() && !symbol->IsArray() &&
           (symbol->IsNumeric() || GetSymbolMosType(symbol).TypeCode == tcCharacter);
}

std::string TAssignFrm::SymbolPathReference(TTreeNode* node)
{
    std::string reference;
    for (; node; node = node->GetParent()) {
        auto* data = static_cast<SymbolNodeData*>(node->GetData());
        TSymbol* symbol = data->Symbol;
        if (node->GetParent()) {
            reference = "." + symbol->GetReference() + reference;
            continue;
        }
        const std::uint8_t scope = symbol->GetScope();
        if (scope == scLocal || scope == scParameter)
            reference = ExprView->BuildVarByteCode(symbol, "@") + reference;
        else if (scope == scPublic || scope == scPrivate || scope == scConstant)
            reference = ExprView->BuildVarByteCode(symbol, "#") + reference;
    }
    return reference;
}

bool TAssignFrm::AskIndex(const TSymbol* arraySymbol, std::string& reference)
{
    if (!arraySymbol->IsArray() || (!IsFree() && ResultType.IsArray))
        return true;
    TAssignFrm prompt(this, Globals, Locals, amAssign, tcInteger, "", false);
    prompt.SetVariableName("Index");
    prompt.IndexPrompt = true;
    prompt.setWindowTitle(QStringLiteral("Enter element index for array."));
    prompt.move(pos() + QPoint(24, 24));
    if (ShowModal(prompt) == mrOk) {
        reference += "[" + prompt.ResultByteCode + "]";
        return true;
    }
    return IsFree();
}

void TAssignFrm::AddTerm(const std::string& text)
{
    const std::unique_ptr<P_ArrayTerm> term = P_ArrayTerm::Parse(text);
    if (term)
        AddToken(term.get());
    UpdateScrollBar();
    FocusScrollBar();
}

void TAssignFrm::ListDblClick(TTreeView*, TTreeNode* node)
{
    const auto* data = node ? static_cast<const SymbolNodeData*>(node->GetData()) : nullptr;
    if (!data || !data->Selectable)
        return;
    const bool cast = !IsFree() && (NeedsObjectCast(data->Symbol, ResultType.TypeCode, ResultType.ClassName) ||
                                    ConvertsToText(data->Symbol));
    std::string reference = SymbolPathReference(node);
    if (cast)
        reference = "\\(\\(" + JavaSourceTypeText(ResultType.TypeCode, ResultType.ClassName, ResultType.IsArray) +
                    "\\) " + reference + "\\)";
    TTreeNode* top = node;
    while (top->GetParent())
        top = top->GetParent();
    const TSymbol* topSymbol = static_cast<const SymbolNodeData*>(top->GetData())->Symbol;
    if (!AskIndex(topSymbol, reference))
        return;
    AddTerm(reference);
}

void TAssignFrm::FuncTreeDblClick(TTreeNode* node)
{
    const auto isNode = [node](const auto& m) { return m.get() == node->GetData(); };
    const auto found = node && node->GetParent() ? std::find_if(MethodObjs.begin(), MethodObjs.end(), isNode)
                                                 : MethodObjs.end();
    if (found == MethodObjs.end()) {
        QApplication::beep();
        return;
    }
    TMethodInfo* method = (*found)->Method;
    TfrmParams params(this, Globals, Locals, method);
    if (ShowModal(params) != mrOk)
        return;
    std::string reference = params.CallByteCode.substr(0, params.CallByteCode.find('\x14'));
    TTreeNode* object = node->GetParent();
    reference = static_cast<TSymbol*>(object->GetData())->GetReference() + reference;
    for (TTreeNode* outer = object->GetParent(); outer; outer = outer->GetParent())
        reference = static_cast<TSymbol*>(outer->GetData())->GetReference() + "." + reference;
    const TSymbol* result = method->GetResult();
    if (result && !IsFree() && NeedsObjectCast(result, ResultType.TypeCode, ResultType.ClassName))
        reference = "\\(\\(" + JavaSourceTypeText(ResultType.TypeCode, ResultType.ClassName, ResultType.IsArray) +
                    "\\) " + reference + "\\)";
    if (result && !AskIndex(result, reference))
        return;
    AddTerm(reference);
}

void TAssignFrm::TypesChange(TTreeNode* node)
{
    if (!node || node->HasChildren() || IsFree())
        return;
    lbConst->clear();
    const auto* record = static_cast<const TClassNodeInfo*>(node->GetData());
    TClassInfo* info = record ? KnownClass(record->Name) : nullptr;
    if (!info || !info->GetMembers())
        return;
    const TMosType offered = OfferedType();
    const std::unique_ptr<TSymbolTable> fitting =
        FilterAssignable(info->GetMembers(), offered.TypeCode, offered.ClassName, offered.IsArray);
    for (const auto& [id, member] : fitting->GetSymbolList()) {
        if (member->GetScope() != scConstant)
            continue;
        auto* item = new QListWidgetItem(ToQString(member->GetCaption()));
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(member)));
        lbConst->addItem(item);
    }
}

void TAssignFrm::ConstDblClick(int row)
{
    QListWidgetItem* item = lbConst->item(row);
    TTreeNode* classNode = tvTypes->GetSelected();
    if (!item || !classNode || !Globals)
        return;
    const auto* constant = reinterpret_cast<const TSymbol*>(item->data(Qt::UserRole).value<quintptr>());
    const auto* record = static_cast<const TClassNodeInfo*>(classNode->GetData());
    if (!constant || !record)
        return;
    auto symbol = std::make_unique<TSymbol>(record->Name + "." + constant->GetName(), false, true,
                                            constant->IsArray(), constant->GetScope(), constant->GetTypeName(),
                                            constant->GetTypeCode(),
                                            classNode->GetText() + "." + constant->GetCaption());
    TSymbol* added = symbol.get();
    if (!Globals->AddSymbol(symbol))
        RaiseContainerError(stscDuplicateNode);
    const std::string value = "." + constant->GetName();
    TMemoryStream* stream = added->GetValueStream();
    stream->WriteInt32(static_cast<std::int32_t>(value.size()));
    stream->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    const std::unique_ptr<P_PrimitiveTerm> term = P_PrimitiveTerm::Parse("#" + std::to_string(added->GetId()));
    if (term)
        AddToken(term.get());
    UpdateScrollBar();
}

// ------------------------------------------------------------ tokens

void TAssignFrm::AddToken(const P_Token* token)
{
    ExprView->AddToken(token);
    if (!IsFree())
        return;
    const TMosType type = GetExpressionType(token, Locals, Globals);
    if (type.TypeCode != tcNone)
        SetResultType(type.TypeCode, type.ClassName, type.IsArray);
}

void TAssignFrm::DeleteToken()
{
    ExprView->Delete();
    if (ExprView->GetCount() == 0 && TargetType.TypeCode == tcNone)
        SetResultType(tcNone, "", false);
}

void TAssignFrm::OperatorClick(char op) { TypeCharacter(op); }

void TAssignFrm::ExprViewValidateOp(const std::string& op, bool& isValid, std::string& opByteCode)
{
    if (op == "(" || op == ")" || op == "[" || op == "]") {
        isValid = true;
        opByteCode = op;
        return;
    }
    const auto found = std::find_if(OperatorCaptions.begin(), OperatorCaptions.end(),
                                    [&op](const char* caption) { return op == caption; });
    if (found == OperatorCaptions.end()) {
        isValid = false;
        return;
    }
    const int i = static_cast<int>(found - OperatorCaptions.begin());
    opByteCode = std::string(1, OperatorKeys[static_cast<size_t>(i)]);
    if (RefusesBitOperator(i)) {
        isValid = false;
        return;
    }
    isValid = ResultType.TypeCode != tcClass || (OperatorSet && OperatorSet->Supports(i));
}

bool TAssignFrm::RefusesBitOperator(int index) const
{
    return ResultType.TypeCode == tcFloat && !ResultType.IsArray && ((1u << index) & BitOperators) != 0;
}

void TAssignFrm::EditToken() { ExprView->Edit(); }

void TAssignFrm::EditConstant(const std::string& text)
{
    QLineEdit* box = nullptr;
    if (!ConstEdit->isHidden())
        box = ConstEdit;
    else if (!ConstNum->isHidden())
        box = ConstNum;
    if (!box)
        return;
    EditingConstant = true;
    DeleteToken();
    box->setText(EscapedToQString(text));
    box->setFocus(Qt::OtherFocusReason);
    box->setCursorPosition(static_cast<int>(box->text().size()));
}

// ------------------------------------------------------------ value boxes and keys

bool TAssignFrm::ValueBoxFocused() const { return ConstEdit->hasFocus() || ConstNum->hasFocus(); }

bool TAssignFrm::TypeCharacter(char c)
{
    bool used = false;
    const auto key = std::find(OperatorKeys.begin(), OperatorKeys.end(), c);
    const bool isOperator = !ValueBoxFocused() && key != OperatorKeys.end();
    if (isOperator && RefusesBitOperator(static_cast<int>(key - OperatorKeys.begin()))) {
        ShowError(DecimalBitOperatorRefusal);
        used = true;
    } else if (isOperator) {
        P_Operator op{std::string(1, c)};
        AddToken(&op);
        used = true;
    } else if (!ConstEdit->hasFocus() && (c == '(' || c == ')')) {
        P_Operator bracket{std::string(1, c)};
        AddToken(&bracket);
        FocusScrollBar();
        used = true;
    } else if (!ConstEdit->isHidden() && !ConstEdit->hasFocus() && std::isalpha(static_cast<unsigned char>(c))) {
        ConstEdit->setText(ConstEdit->text() + QChar::fromLatin1(c));
        ConstEdit->setFocus(Qt::OtherFocusReason);
        ConstEdit->setCursorPosition(static_cast<int>(ConstEdit->text().size()));
        used = true;
    } else if (!ConstNum->isHidden() && !ConstNum->hasFocus() &&
               (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && OfferedType().TypeCode == tcFloat))) {
        const QString typed = QChar::fromLatin1(c);
        ConstNum->setText(ConstNum->GetValue() > 0 ? ConstNum->text() + typed : typed);
        ConstNum->setFocus(Qt::OtherFocusReason);
        ConstNum->setCursorPosition(static_cast<int>(ConstNum->text().size()));
        used = true;
    }
    UpdateScrollBar();
    return used;
}

void TAssignFrm::HelpKey(QObject* watched)
{
    const TChartHooks& hooks = ChartHooks();
    if (watched == LocalView || watched == GlobalView) {
        TTreeNode* node = static_cast<TTreeView*>(watched)->GetSelected();
        const auto* data = node ? static_cast<const SymbolNodeData*>(node->GetData()) : nullptr;
        if (data && data->Selectable && hooks.ShowHelpOnType)
            hooks.ShowHelpOnType(GetSymbolMosType(data->Symbol));
        return;
    }
    if (watched != lbConst)
        return;
    QListWidgetItem* item = lbConst->currentItem();
    TTreeNode* classNode = tvTypes->GetSelected();
    if (!item || !classNode || !hooks.ShowHelpOnMember)
        return;
    const auto* constant = reinterpret_cast<const TSymbol*>(item->data(Qt::UserRole).value<quintptr>());
    const auto* record = static_cast<const TClassNodeInfo*>(classNode->GetData());
    if (constant && record)
        hooks.ShowHelpOnMember(constant->GetName(), TMosType(tcClass, record->Name, false));
}

bool TAssignFrm::KeyPreview(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Delete && !ValueBoxFocused()) {
        if (!DeleteBtn->isEnabled())
            return false;
        DeleteToken();
        FocusScrollBar();
        return true;
    }
    const QString text = e->text();
    if (text.size() != 1 || text[0].unicode() > 0x7F || text[0].unicode() < 0x20)
        return false;
    return TypeCharacter(static_cast<char>(text[0].unicode()));
}

bool TAssignFrm::eventFilter(QObject* watched, QEvent* event)
{
    bool used = false;
    try {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                HelpKey(watched);
                used = true;
            } else if (!MoveMode) {
                used = KeyPreview(key) || (watched == ConstNum && KeepRefusedCharacter(ConstNum, key->text()));
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && !key->isAutoRepeat() && (watched == ConstEdit || watched == ConstNum)) {
                focusNextChild();
                used = true;
            }
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if ((watched == ConstEdit || watched == ConstNum) && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason)
                ConstExit(static_cast<QWidget*>(watched));
            break;
        }
        default:
            break;
        }
    } catch (...) {
        HandleException();
    }
    return used || QDialog::eventFilter(watched, event);
}

void TAssignFrm::ConstExit(QWidget* box)
{
    if (box == ConstNum)
        ConstNumExit();
    else
        ConstEditExit();
    UpdateScrollBar();
}

void TAssignFrm::ConstNumExit()
{
    // A number the program's type cannot hold is refused here, where it was
    // typed, rather than by the compiler later.
    const std::string typed = Trim(EscapedFromQString(ConstNum->text()));
    // A library parameter's Java type holds more than its type code tells.
    const TMosType offered = OfferedType();
    // A whole side of a comparison takes decimals as the double Java
    // compares it in.
    const std::string javaType = !(offered == ResultType) ? std::string("double")
                                 : offered == TargetType  ? TargetJavaType
                                                          : std::string();
    TNumberRange range;
    const std::string refusal = offered.IsArray || !JavaNumberRange(offered.TypeCode, range, javaType)
                                    ? std::string()
                                    : NumberBoxRefusal(typed, range);
    if (!refusal.empty()) {
        ConstNum->SetValue(0);
        // Leaving for Cancel drops the whole expression: nothing to refuse.
        if (QApplication::focusWidget() != CancelBtn)
            ShowError(refusal);
        return;
    }
    std::unique_ptr<P_PrimitiveTerm> term = P_PrimitiveTerm::Parse(TypedNumberText(typed));
    if (term && RefusedBesideAValue(typed)) {
        ConstNum->SetValue(0);
        return;
    }
    // A parameter's number is of the parameter's type even where no record
    // of the method is kept to write it so (a constructor's call).
    const std::string numberType = offered.IsArray ? std::string() : JavaNumberType(offered.TypeCode, javaType);
    const bool typedCast = numberType == "byte" || (Mode == amParameter && numberType != "int" &&
                                                    !NumberToJavaType(TypedNumberText(typed), numberType).empty());
    if (term && typedCast) {
        const P_CastTerm cast(numberType, std::move(term));
        AddToken(&cast);
    } else if (term) {
        AddToken(term.get());
    }
    ConstNum->SetValue(0);
}

void TAssignFrm::ConstEditExit()
{
    const std::string text = EscapedFromQString(ConstEdit->text());
    std::string literal;
    const std::string typed = Trim(text);
    if (ResultType.TypeCode == tcCharacter && !ResultType.IsArray && Mode == amForLoop && !typed.empty() &&
        NumberTextRefusal(typed).empty()) {
        // A number in a Character loop's arithmetic is that number wherever
        // it stands (1 + c, c - (1)), as the chart reads it; a character is
        // typed quoted ('1'). Java adds an int. Alone it is the character
        // (BuildResult).
        TNumberRange range;
        JavaNumberRange(tcInteger, range);
        range.TypeName = "a Character's step";
        if (const std::string refusal = NumberBoxRefusal(typed, range); !refusal.empty()) {
            ConstEdit->clear();
            if (QApplication::focusWidget() != CancelBtn)
                ShowError(refusal);
            return;
        }
        literal = TypedNumberText(typed);
    } else if (ResultType.TypeCode == tcCharacter && !ResultType.IsArray && Mode == amForLoop &&
               QuotedCharacter(typed)) {
        // Where a number is that number, a character is written as one.
        literal = TypedCharacterLiteral(typed.substr(1, typed.size() - 2));
    } else if (ResultType.TypeCode == tcCharacter && !ResultType.IsArray) {
        if (const std::string refusal = CharacterBoxRefusal(text); !refusal.empty()) {
            ConstEdit->clear();
            // Leaving for Cancel drops the whole expression: nothing to refuse.
            if (QApplication::focusWidget() != CancelBtn)
                ShowError(refusal);
            return;
        }
        literal = TypedCharacterLiteral(text);
        if (literal.empty())
            return;
    } else if (TakesTypedNumber(text)) {
        // count + 1 adds one, then the sum becomes text, as its caption
        // reads; alone the number is its text as typed.
        literal = TypedNumberText(typed);
    } else if (IsTextPlace() && typed.size() >= 2 && typed.front() == '"' && typed.back() == '"' &&
               ReadsAsNumber(typed.substr(1, typed.size() - 2))) {
        // A text that reads as a number, typed quoted, and shown so.
        literal = QuoteJavaString(typed.substr(1, typed.size() - 2));
    } else {
        literal = QuoteJavaString(text);
    }
    const std::unique_ptr<P_PrimitiveTerm> term = P_PrimitiveTerm::Parse(literal);
    if (term && !RefusedBesideAValue(literal))
        AddToken(term.get());
    ConstEdit->clear();
}

bool TAssignFrm::IsTextPlace() const
{
    return ResultType.TypeCode == tcClass && ResultType.ClassName == "java.lang.String" && !ResultType.IsArray;
}

// A side of a comparison keeps the text typed: a number there would
// compare as a number.
bool TAssignFrm::TakesTypedNumber(const std::string& text) const
{
    if (!IsTextPlace() || (Mode != amAssign && Mode != amParameter) || !ReadsAsNumber(text) ||
        TypedNumberText(text) != text)
        return false;
    // A number Java would read otherwise (007 as octal) or not at all, or
    // one the chart writes otherwise (1e3, .5), stays the text typed.
    TNumberRange range;
    JavaTypeRange(IsWholeNumber(text) ? "long" : "double", range);
    return NumberBoxRefusal(text, range).empty();
}

bool TAssignFrm::QuotedCharacter(const std::string& typed)
{
    return typed.size() >= 3 && typed.front() == '\'' && typed.back() == '\'' &&
           !TypedCharacterLiteral(typed.substr(1, typed.size() - 2)).empty();
}

std::size_t TAssignFrm::CursorIndex() const
{
    // A value is put in before the strip's cursor.
    const SymList& tokens = ExprView->GetTokens();
    const SymObject* cursor = ExprView->GetCursor();
    std::size_t at = tokens.size();
    for (std::size_t k = 0; k < tokens.size(); ++k)
        if (tokens[k].get() == cursor)
            at = k;
    return at;
}

bool TAssignFrm::RefusedBesideAValue(const std::string& typed)
{
    const SymList& tokens = ExprView->GetTokens();
    const std::size_t at = CursorIndex();
    const auto isOneOf = [](const std::string& code, const char* set) {
        return code.size() == 1 && std::string_view(set).find(code[0]) != std::string_view::npos;
    };
    const SymObject* neighbour = nullptr;
    if (at > 0 && !isOneOf(tokens[at - 1]->ByteCode, "+-*/%&|(["))
        neighbour = tokens[at - 1].get();
    else if (at < tokens.size() && !isOneOf(tokens[at]->ByteCode, "+-*/%&|)]"))
        neighbour = tokens[at].get();
    if (!neighbour)
        return false;
    // Leaving for Cancel drops the whole expression: nothing to refuse.
    if (QApplication::focusWidget() != CancelBtn)
        ShowError(typed + " would stand beside " + neighbour->Caption +
                  " with no operator between them: two values are joined by an operator (+, -, *, / or MOD). "
                  "Choose the operator first, or move the cursor.");
    return true;
}

// ------------------------------------------------------------ the strip

void TAssignFrm::UpdateScrollBar()
{
    Syncing = true;
    ScrollBar1->setMaximum(ExprView->GetCount());
    ScrollBar1->setValue(ExprView->GetPos());
    Syncing = false;
}

void TAssignFrm::FocusScrollBar()
{
    UpdateScrollBar();
    if (ScrollBar1->isEnabled())
        ScrollBar1->setFocus(Qt::OtherFocusReason);
}

void TAssignFrm::ScrollBarMoved(int position)
{
    if (Syncing)
        return;
    ExprView->SetPos(position);
}

void TAssignFrm::ExprViewMouseDown()
{
    if (EditingConstant)
        return;
    FocusScrollBar();
}

void TAssignFrm::ExprViewMouseUp(int button, int x, int y)
{
    if (EditingConstant) {
        EditingConstant = false;
        return;
    }
    ExprView->DoClick(static_cast<TMouseButton>(button), TShiftState(), x, y);
    UpdateScrollBar();
}

void TAssignFrm::MoveBtnClick()
{
    if (!ExprView->MarkForMove())
        return;
    MoveMode = true;
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{Panel1, ScrollBar1, ExprView, SourceLabel})
        w->setEnabled(true);
    ScrollBar1->setTracking(false);
    FocusScrollBar();
}

void TAssignFrm::EndMoveMode()
{
    MoveMode = false;
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(true);
    ScrollBar1->setTracking(true);
    NewVarBtn->setEnabled(false);
    ExprView->CompleteMove();
    UpdateOperatorButtons();
    ExprViewChange();
}

void TAssignFrm::ExprViewCursorChange()
{
    if (MoveMode) {
        EndMoveMode();
        return;
    }
    const bool onToken = ExprView->IsObject();
    EditBtn->setEnabled(onToken);
    DeleteBtn->setEnabled(onToken);
    MoveBtn->setEnabled(onToken && ExprView->GetCount() > 1);
    UpdateScrollBar();
}

void TAssignFrm::ExprViewChange()
{
    if (!ExprView->ParseExpr()) {
        OKBtn->setText(QStringLiteral("Problem!"));
        OKBtn->setEnabled(false);
        return;
    }
    if (Mode == amEvaluate) {
        OKBtn->setText(QStringLiteral("Add Watch"));
        std::string value = ExprView->Evaluate();
        if (CheckBox1->isChecked())
            value = HexText(value);
        EvalEdit->setText(ToQString(value));
    } else {
        OKBtn->setText(QStringLiteral("Finished"));
    }
    OKBtn->setEnabled(true);
}

void TAssignFrm::BuildResult()
{
    ResultByteCode.clear();
    ResultCaption.clear();
    const std::string code = ExprView->getByteCode();
    const std::unique_ptr<P_SimpleExpression> tree = P_SimpleExpression::Parse(code);
    if (!tree)
        return;
    ResultByteCode = code;
    if (!LoneLoopNumberAsCharacter(tree.get())) {
        ResultByteCode.clear();
        return;
    }
    ResultCaption = TokenListToDisplayText(P_SimpleExpression::Parse(ResultByteCode).get(), Locals, Globals);
}

// A number alone in a Character loop's value is no arithmetic: it is the
// character the box takes anywhere else (an Initializer typed as 0 is the
// character 0), and more than one digit is refused as the box refuses it.
bool TAssignFrm::LoneLoopNumberAsCharacter(const P_SimpleExpression* tree)
{
    if (ResultType.TypeCode != tcCharacter || ResultType.IsArray || Mode != amForLoop)
        return true;
    const P_Constant* number = LoneNumber(tree);
    if (!number || !IsWholeNumber(number->GetText()))
        return true;
    const std::string literal = TypedCharacterLiteral(number->GetText());
    if (literal.empty()) {
        ShowError(CharacterBoxRefusal(number->GetText()));
        return false;
    }
    ResultByteCode = literal;
    return true;
}

void TAssignFrm::OKBtnClick()
{
    if (ValueBoxFocused())
        return;
    BuildResult();
    if (ResultByteCode.empty())
        return;
    if (Mode == amEvaluate)
        ExprView->AddWatch(ResultCaption);
    done(mrOk);
}
