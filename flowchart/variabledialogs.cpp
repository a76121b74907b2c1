#include "flowchart/variabledialogs.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

#include "controls/rxspinedit.h"
#include "flowchart/charthooks.h"
#include "flowchart/paramsfrm.h"
#include "model/classinfo.h"
#include "model/classnodeinfo.h"
#include "model/classregistry.h"
#include "model/flag.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/symbol.h"
#include "model/symbolutils.h"
#include "platform/rtl/stream.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/treeview.h"

namespace {

// The array root among the type roots.
constexpr int ArrayRootPosition = 7;
constexpr int ConstructorRowHeight = 32;
constexpr int GlyphColumnWidth = 32;
constexpr int NameColumnWidth = 343;

void ToolWindow(QDialog* dialog, const char* name, const char* caption)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(QString::fromLatin1(caption));
}

void CentreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
}

TRadioGroup* MakeRadioGroup(QWidget* parent, const char* name, const char* caption,
                            const std::vector<std::string>& items)
{
    auto* group = new TRadioGroup(parent);
    group->SetName(name);
    group->SetCaption(caption);
    group->SetItems(items);
    group->SetItemIndex(0);
    return group;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text)
{
    return Named(new QPushButton(QString::fromLatin1(text), parent), name);
}

// A blank name would become the bare "_", which Java refuses.
bool IsBlank(const QLineEdit* edit) { return edit->text().trimmed().isEmpty(); }

bool IsHelpKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier;
}

TMethodObject* ObjectOfItem(const QTableWidgetItem* item)
{
    return item ? reinterpret_cast<TMethodObject*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// A constructor row: its name in bold with a line of description under it.
class TConstructorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == 0)
            return;
        painter->save();
        painter->setClipRect(option.rect);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        QFont nameFont = option.font;
        nameFont.setPointSize(8);
        nameFont.setBold(true);
        painter->setFont(nameFont);
        const QFontMetrics nameMetrics(nameFont);
        const QPoint origin = option.rect.topLeft() + QPoint(5, 2);
        painter->drawText(origin + QPoint(0, nameMetrics.ascent()), index.data(Qt::DisplayRole).toString());
        QFont noteFont = option.font;
        noteFont.setPointSize(6);
        noteFont.setItalic(true);
        painter->setFont(noteFont);
        const int noteTop = origin.y() + nameMetrics.height() + 4;
        painter->drawText(QPoint(origin.x(), noteTop + QFontMetrics(noteFont).ascent()), QStringLiteral("Description"));
        painter->restore();
    }
};

} // namespace

std::uint8_t ScopeCodeOf(int scopeIndex, int modifierIndex)
{
    if (scopeIndex != 1)
        return scLocal;
    return modifierIndex == 1 ? scPrivate : scPublic;
}

// ------------------------------------------------------------ TfrmSetValue

TfrmSetValue::TfrmSetValue(QWidget* owner, const symbol_list* locals, const symbol_list* globals)
    : QDialog(owner), Locals(locals), Globals(globals)
{
    ToolWindow(this, "frmSetValue", "Put value into...");
    setFixedSize(262, 320);
    Label1 = Named(new QLabel(QStringLiteral("Declared Varaibles"), this), "Label1");
    Label1->setGeometry(8, 6, 246, 18);
    VariablesView = Named(new TTreeView(this), "VariablesView");
    VariablesView->setGeometry(8, 26, 246, 250);
    VariablesView->setExpandsOnDoubleClick(false);
    VariablesView->setRootIsDecorated(false);
    VariablesView->Items().SetSortType(TSortType::stNone);
    VariablesView->installEventFilter(this);
    Button1 = MakeButton(this, "Button1", "Ok");
    Button1->setGeometry(98, 286, 75, 25);
    Button1->setDefault(true);
    Button2 = MakeButton(this, "Button2", "Cancel");
    Button2->setGeometry(179, 286, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(VariablesView, &QTreeView::doubleClicked, this, [this] { Guarded([this] { VariablesViewDblClick(); }); });
    FillVariables();
}

TfrmSetValue::~TfrmSetValue() = default;

void TfrmSetValue::FillVariables()
{
    SelectedCaption.clear();
    SelectedSymbol = nullptr;
    TTreeNodes& items = VariablesView->Items();
    items.BeginUpdate();
    items.Clear();
    for (const symbol_list* list : {Locals, Globals}) {
        if (!list)
            continue;
        for (const auto& [id, symbol] : *list)
            if (symbol->IsAssignable())
                items.AddChildObject(nullptr, symbol->GetCaption(), symbol);
    }
    items.EndUpdate();
    items.AlphaSort(false);
}

void TfrmSetValue::showEvent(QShowEvent* e)
{
    FillVariables();
    CentreOnScreen(this);
    QDialog::showEvent(e);
}

void TfrmSetValue::Choose()
{
    TTreeNode* node = VariablesView->GetSelected();
    if (!node) {
        ShowMessage("You must selected a variable first");
        return;
    }
    SelectedCaption = node->GetText();
    SelectedSymbol = static_cast<TSymbol*>(node->GetData());
    done(mrOk);
}

void TfrmSetValue::Button1Click() { Choose(); }

void TfrmSetValue::VariablesViewDblClick() { Choose(); }

void TfrmSetValue::Button2Click()
{
    SelectedCaption.clear();
    SelectedSymbol = nullptr;
    done(mrCancel);
}

bool TfrmSetValue::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VariablesView && IsHelpKey(event)) {
        TTreeNode* node = VariablesView->GetSelected();
        const auto* symbol = node ? static_cast<const TSymbol*>(node->GetData()) : nullptr;
        if (symbol && ChartHooks().ShowHelpOnType)
            Guarded([symbol] { ChartHooks().ShowHelpOnType(symbol->GetType()); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ TAddClass

std::string ConstructorValueBytes(const std::string& constructorCall)
{
    const size_t open = constructorCall.find('(');
    std::string value = open == std::string::npos ? constructorCall : constructorCall.substr(open);
    value = value.substr(0, value.find('\x14'));
    TMemoryStream stream;
    stream.WriteInt32(static_cast<std::int32_t>(value.size()));
    stream.WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

std::string MissingTableRefusal(bool local, bool hasTable)
{
    if (hasTable)
        return {};
    if (local)
        return "A local variable belongs to a procedure, and no procedure page is open. Open the page of the "
               "procedure it is for, or choose Global.";
    return "A global variable belongs to a class, and no page of a class is open. Open a page of the class it is "
           "for first.";
}

std::string SelfMakingRefusal(const std::string& caption, const std::string& variableClass,
                              const std::string& ownClass, bool member)
{
    if (ownClass.empty() || variableClass != ownClass)
        return {};
    const std::string what = member ? "a member of " + ownClass : "a local variable of " + ownClass + "'s constructor";
    const std::string instead =
        member ? "Make it a local variable, or a member of another class." : "Make it in another method.";
    return "\"" + caption + "\" cannot be " + what + " made with new " + ownClass + ": every " + ownClass +
           " made would make another " + ownClass +
           ", without end, and the program would stop with StackOverflowError. " + instead;
}

std::string ClassOfTable(TSymbolTable* globals)
{
    const TSymbol* self = globals ? globals->FindByName("this") : nullptr;
    return self ? self->GetTypeName() : std::string();
}

TAddClass::TAddClass(QWidget* owner, const std::string& className, bool constantMode, TSymbolTable* locals,
                     TSymbolTable* globals, bool globalOnly)
    : QDialog(owner), VariableClass(className), ConstantMode(constantMode), Locals(locals), Globals(globals)
{
    BuildWindow();
    // Without a procedure there is no table for a local.
    if (globalOnly || !Locals)
        ScopeGroup->SetItemIndex(1);
    AccessGroup->setEnabled(ScopeGroup->GetItemIndex() == 1);
    if (globalOnly || ConstantMode || !Locals) {
        ScopeGroup->hide();
        AccessGroup->hide();
        MethodList->move(MethodList->x(), 75);
        setFixedHeight(MethodList->y() + MethodList->height() + 25);
    }
    FillConstructors();
}

TAddClass::~TAddClass() = default;

void TAddClass::BuildWindow()
{
    ToolWindow(this, "AddClass", "Create a new variable");
    NameGroup = Named(new QGroupBox(QStringLiteral("Enter a name for the new variable"), this), "NameGroup");
    NameGroup->setGeometry(8, 8, 395, 55);
    VarName = Named(new QLineEdit(NameGroup), "VarName");
    VarName->setGeometry(10, 22, 375, 24);
    ScopeGroup = MakeRadioGroup(this, "ScopeGroup", "Scope", {"Local", "Global"});
    ScopeGroup->setGeometry(8, 68, 193, 72);
    AccessGroup = MakeRadioGroup(this, "AccessGroup", "Scope Modifiers", {"Public", "Private"});
    AccessGroup->setGeometry(210, 68, 193, 72);
    AccessGroup->setEnabled(false);

    MethodList = Named(new QTableWidget(0, 2, this), "MethodList");
    MethodList->setGeometry(8, 148, GlyphColumnWidth + NameColumnWidth + 20, 200);
    MethodList->horizontalHeader()->hide();
    MethodList->verticalHeader()->hide();
    MethodList->setColumnWidth(0, GlyphColumnWidth);
    MethodList->setColumnWidth(1, NameColumnWidth);
    MethodList->verticalHeader()->setDefaultSectionSize(ConstructorRowHeight);
    MethodList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    MethodList->setSelectionBehavior(QAbstractItemView::SelectRows);
    MethodList->setSelectionMode(QAbstractItemView::SingleSelection);
    MethodList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MethodList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MethodList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MethodList->setShowGrid(false);
    MethodList->setItemDelegate(new TConstructorDelegate(MethodList));
    MethodList->installEventFilter(this);

    OKBtn = MakeButton(this, "OKBtn", "&OK");
    OKBtn->setGeometry(416, 16, 80, 25);
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = MakeButton(this, "CancelBtn", "&Cancel");
    CancelBtn->setGeometry(416, 48, 80, 25);
    setFixedSize(504, MethodList->y() + MethodList->height() + 25);

    connect(VarName, &QLineEdit::textChanged, this, [this] { Guarded([this] { VarNameChange(); }); });
    ScopeGroup->OnClick = [this](TObject*) { Guarded([this] { ScopeGroupClick(); }); };
    connect(MethodList, &QTableWidget::currentCellChanged, this, [this] { Guarded([this] { UpdateOkButton(); }); });
    connect(MethodList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Guarded([this, row] { MethodListDblClick(row); }); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { Guarded([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Guarded([this] { CancelBtnClick(); }); });
}

void TAddClass::FillConstructors()
{
    CallRow = -1;
    MethodList->clearContents();
    MethodList->setRowCount(0);
    TClassRegistry* registry = GetClassRegistry();
    TClassInfo* info = registry && !VariableClass.empty() ? registry->FindClass(VariableClass) : nullptr;
    if (!info)
        return;
    const bool global = ScopeGroup->GetItemIndex() == 1;
    for (const auto& method : info->GetMethods()) {
        const TFlag& flags = method->GetFlags();
        if (!flags.Test(mfConstructor) || (global && flags.Test(mfNoGlobal)))
            continue;
        if (ConstantMode && method->GetParameters()) {
            const auto& params = method->GetParameters()->GetSymbolList();
            if (std::any_of(params.begin(), params.end(),
                            [](const auto& p) { return p.second->GetTypeCode() == tcClass; }))
                continue;
        }
        auto object = std::make_unique<TMethodObject>(TMethodObject{method.get()});
        const int row = MethodList->rowCount();
        MethodList->setRowCount(row + 1);
        auto* item = new QTableWidgetItem(ToQString(method->GetName()));
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object.get())));
        MethodList->setItem(row, 1, item);
        MethodObjects.push_back(std::move(object));
    }
}

TMethodInfo* TAddClass::ConstructorAt(int row) const
{
    const TMethodObject* object = ObjectOfItem(MethodList->item(row, 1));
    return object ? object->Method : nullptr;
}

// A chosen constructor is enough: OK asks for its parameters.
void TAddClass::UpdateOkButton()
{
    OKBtn->setEnabled(!IsBlank(VarName) && (!ConstructorCall.empty() || ConstructorAt(MethodList->currentRow())));
}

void TAddClass::MethodListDblClick(int row)
{
    TMethodInfo* constructor = ConstructorAt(row);
    if (!constructor)
        return;
    TfrmParams params(this, Globals, Locals, constructor);
    if (ShowModal(params) != mrOk)
        return;
    ConstructorCall = params.CallByteCode;
    CallRow = row;
    UpdateOkButton();
}

void TAddClass::VarNameChange() { UpdateOkButton(); }

void TAddClass::ScopeGroupClick()
{
    FillConstructors();
    if (ScopeGroup->GetItemIndex() == 1 && MethodList->rowCount() == 0) {
        ShowErrorAbort("Can't have global variables of this type");
        ScopeGroup->SetItemIndex(0);
        FillConstructors();
    }
    AccessGroup->setEnabled(ScopeGroup->GetItemIndex() == 1);
}

void TAddClass::OKBtnClick()
{
    if (IsBlank(VarName)) {
        ShowMessage("You must enter a name");
        return;
    }
    if (const std::string refusal = BeyondLatin1Refusal(VarName->text()); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    if (const std::string refusal = TargetRefusal(); !refusal.empty()) {
        ShowMessage(refusal);
        return;
    }
    // The constructor chosen last is the one called, its parameters asked
    // for now when they were not yet.
    const int chosen = MethodList->currentRow();
    if (ConstructorAt(chosen) && (ConstructorCall.empty() || chosen != CallRow)) {
        MethodListDblClick(chosen);
        if (chosen != CallRow)
            return;
    }
    if (ConstructorCall.empty())
        return;
    std::uint8_t scope = scConstant;
    if (ConstantMode) {
        TargetTable = Globals;
    } else {
        const bool global = ScopeGroup->GetItemIndex() == 1;
        TargetTable = global ? Globals : Locals;
        scope = ScopeCodeOf(ScopeGroup->GetItemIndex(), AccessGroup->GetItemIndex());
    }
    if (!TargetTable)
        return;
    const std::string caption = FromQString(VarName->text());
    auto symbol = std::make_unique<TSymbol>(CaptionToIdentifier(caption), true, false, false, scope, VariableClass,
                                            tcClass, caption);
    const std::string value = ConstructorValueBytes(ConstructorCall);
    symbol->GetValueStream()->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    TSymbol* added = symbol.get();
    if (!AddSymbolChecked(TargetTable, std::move(symbol)))
        return;
    NewSymbol = added;
    done(mrOk);
}

// Refused before a constructor's parameters are asked for.
std::string TAddClass::TargetRefusal() const
{
    if (ConstantMode)
        return MissingTableRefusal(false, Globals != nullptr);
    const bool global = ScopeGroup->GetItemIndex() == 1;
    const bool hasTable = (global ? Globals : Locals) != nullptr;
    if (const std::string missing = MissingTableRefusal(!global, hasTable); !missing.empty())
        return missing;
    // A constant is the class's one static value: only a member, and a
    // local of a constructor, is made with each instance.
    const std::string own = GlobalsClass.empty() ? ClassOfTable(Globals) : GlobalsClass;
    if (global)
        return SelfMakingRefusal(FromQString(VarName->text()), VariableClass, own, true);
    const TMosProcedure* procedure = GetCurrentProc();
    if (!procedure || procedure->GetLocals() != Locals || !procedure->IsConstructor())
        return {};
    return SelfMakingRefusal(FromQString(VarName->text()), VariableClass, own, false);
}

void TAddClass::CancelBtnClick() { done(mrCancel); }

bool TAddClass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MethodList && IsHelpKey(event)) {
        TMethodInfo* constructor = ConstructorAt(MethodList->currentRow());
        if (constructor && ChartHooks().ShowHelpOnConstructor)
            Guarded([this, constructor] {
                ChartHooks().ShowHelpOnConstructor(constructor, TMosType(tcClass, VariableClass, false));
            });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------ TfrmAddNative, TfrmAddArray

TAddVariableDialog::TAddVariableDialog(QWidget* owner) : QDialog(owner)
{
    NameGroup = Named(new QGroupBox(QStringLiteral("Enter a name for the new variable"), this), "NameGroup");
    NameGroup->setGeometry(8, 8, 280, 55);
    edName = Named(new QLineEdit(NameGroup), "edName");
    edName->setGeometry(10, 22, 260, 24);
    rgScope = MakeRadioGroup(this, "rgScope", "Scope", {"Local", "Global"});
    rgScope->setGeometry(8, 68, 136, 72);
    rgScopeMod = MakeRadioGroup(this, "rgScopeMod", "Scope Modifiers", {"Public", "Private"});
    rgScopeMod->setGeometry(152, 68, 136, 72);
    rgScopeMod->setEnabled(false);
    BitBtn1 = MakeButton(this, "BitBtn1", "OK");
    BitBtn1->setDefault(true);
    BitBtn2 = MakeButton(this, "BitBtn2", "Cancel");
    rgScope->OnClick = [this](TObject*) { Guarded([this] { rgScopeClick(); }); };
    rgScopeMod->OnClick = [this](TObject*) { Guarded([this] { rgScopeModClick(); }); };
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TAddVariableDialog::~TAddVariableDialog() = default;

void TAddVariableDialog::PlaceButtons(int top)
{
    BitBtn1->setGeometry(132, top, 75, 25);
    BitBtn2->setGeometry(213, top, 75, 25);
    setFixedSize(296, top + 25 + 10);
}

void TAddVariableDialog::rgScopeClick()
{
    const bool global = rgScope->GetItemIndex() == 1;
    rgScopeMod->setEnabled(global);
    ScopeCode = ScopeCodeOf(rgScope->GetItemIndex(), rgScopeMod->GetItemIndex());
}

void TAddVariableDialog::rgScopeModClick()
{
    ScopeCode = ScopeCodeOf(rgScope->GetItemIndex(), rgScopeMod->GetItemIndex());
}

bool TAddVariableDialog::HasName() const
{
    if (IsBlank(edName)) {
        ShowMessage("You must enter a name");
        return false;
    }
    std::string refusal = BeyondLatin1Refusal(edName->text());
    if (refusal.empty()) {
        const bool local = rgScope->GetItemIndex() == 0;
        refusal = MissingTableRefusal(local, local ? HasLocals : HasGlobals);
    }
    if (!refusal.empty())
        ShowMessage(refusal);
    return refusal.empty();
}

TfrmAddNative::TfrmAddNative(QWidget* owner) : TAddVariableDialog(owner)
{
    ToolWindow(this, "frmAddNative", "Add native type variable");
    PlaceButtons(150);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
}

TfrmAddNative::~TfrmAddNative() = default;

void TfrmAddNative::BitBtn1Click()
{
    if (HasName())
        done(mrOk);
}

TfrmAddArray::TfrmAddArray(QWidget* owner) : TAddVariableDialog(owner)
{
    ToolWindow(this, "frmAddArray", "Create an array variable");
    SizeGroup = Named(new QGroupBox(QStringLiteral("Element count"), this), "SizeGroup");
    SizeGroup->setGeometry(8, 146, 280, 55);
    edSize = new TRxSpinEdit(SizeGroup);
    edSize->SetName("edSize");
    edSize->setGeometry(10, 22, 120, 24);
    edSize->SetAlignment(taRightJustify);
    edSize->SetButtonKind(bkStandard);
    edSize->SetMaxValue(65535);
    Label1 = Named(new QLabel(QStringLiteral("Types"), this), "Label1");
    Label1->setGeometry(8, 206, 280, 18);
    tvTypes = Named(new TTreeView(this), "tvTypes");
    tvTypes->setGeometry(8, 226, 280, 180);
    tvTypes->Items().SetSortType(TSortType::stNone);
    tvTypes->installEventFilter(this);
    PlaceButtons(416);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
    connect(tvTypes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                QStandardItem* item = tvTypes->Items().GetModel()->itemFromIndex(index);
                Guarded([this, item] { tvTypesChange(item ? static_cast<TTreeNode*>(item) : nullptr); });
            });
    FillTypes();
}

TfrmAddArray::~TfrmAddArray() = default;

void TfrmAddArray::FillTypes()
{
    TTreeNodes& items = tvTypes->Items();
    items.Clear();
    TClassRegistry* registry = GetClassRegistry();
    if (!registry)
        return;
    registry->FillTreeView(&items, fmRegistry, false);
    // No arrays of arrays.
    const std::vector<TTreeNode*> nodes = items.GetNodes();
    if (nodes.size() > ArrayRootPosition)
        items.Delete(nodes[ArrayRootPosition]);
}

void TfrmAddArray::showEvent(QShowEvent* e)
{
    FillTypes();
    CentreOnScreen(this);
    QDialog::showEvent(e);
}

void TfrmAddArray::tvTypesChange(TTreeNode* node)
{
    if (!node || node->HasChildren())
        return;
    const std::vector<TTreeNode*> nodes = tvTypes->Items().GetNodes();
    const auto position = static_cast<int>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
    ElementTypeCode = static_cast<std::uint8_t>(position < ArrayRootPosition ? position : tcClass);
    const TClassNodeInfo* record = NodeInfo(node);
    ElementClassName = record ? record->Name : node->GetText();
}

void TfrmAddArray::BitBtn1Click()
{
    if (!HasName())
        return;
    if (ElementTypeCode == tcNone) {
        ShowMessage("You must select a type");
        return;
    }
    done(mrOk);
}

bool TfrmAddArray::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tvTypes && IsHelpKey(event)) {
        TTreeNode* node = tvTypes->GetSelected();
        if (node && !node->HasChildren() && ElementTypeCode != tcNone && ChartHooks().ShowHelpOnType)
            Guarded([this] { ChartHooks().ShowHelpOnType(TMosType(ElementTypeCode, ElementClassName, false)); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
