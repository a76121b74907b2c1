#include "flowchart/variablesfrm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <array>
#include <filesystem>

#include "controls/rxspinedit.h"
#include "flowchart/charthooks.h"
#include "flowchart/editorselection.h"
#include "flowchart/variabledialogs.h"
#include "model/classinfo.h"
#include "model/classnodeinfo.h"
#include "model/classregistry.h"
#include "model/flag.h"
#include "model/identifiers.h"
#include "model/loading.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbolutils.h"
#include "model/tempclassregistry.h"
#include "model/treeutils.h"
#include "model/unitusers.h"
#include "platform/rtl/stream.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/treeview.h"
#include "platform/ui/formposition.h"
#include "platform/ui/themeicons.h"
#include "platform/win/fixedpath.h"

namespace {

// Class-info flag bit 0: a class whose variables are made like natives.
constexpr int cfNativeLike = 0;
constexpr int TypeRootCount = 8;
constexpr const char* HelpFolder = "c:\\projects\\korvex\\help\\docs\\";

const std::array<const char*, 7> NativeTypeNames{"Boolean", "Byte",  "Character", "Short",
                                                 "Integer", "Float", "String"};

QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* hint, const char* icon,
                           QStyle::StandardPixmap fallback)
{
    auto* button = Named(new QToolButton(parent), name);
    button->setToolTip(QString::fromLatin1(hint));
    button->setText(QString::fromLatin1(hint));
    button->setIcon(ThemeIcon(icon, fallback));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

TTreeView* MakeTree(QWidget* parent, const char* name)
{
    auto* tree = Named(new TTreeView(parent), name);
    tree->Items().SetSortType(TSortType::stNone);
    return tree;
}

QListWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = Named(new QListWidget(parent), name);
    list->setViewMode(QListView::ListMode);
    list->setIconSize(QSize(16, 16));
    list->setSortingEnabled(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// A page whose widgets stand side by side.
QHBoxLayout* MakePage(QTabWidget* pages, QWidget*& page, const char* name, const char* caption)
{
    page = Named(new QWidget(pages), name);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 4, 4, 4);
    pages->addTab(page, QString::fromLatin1(caption));
    return row;
}

bool PlainKey(const QKeyEvent* key, int code)
{
    return key->key() == code && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

} // namespace

// A project class's record is named after its unit: the full class name is
// the unit's.
std::string ClassNameOfNode(const TTreeNode* node)
{
    const TClassNodeInfo* record = NodeInfo(node);
    if (!record)
        return node->GetText();
    if (const TMosUnit* unit = record->LiveClass ? record->LiveClass->GetUnit() : nullptr)
        return unit->GetClassName();
    return record->Name;
}

int AbsoluteIndexBelow(TTreeNode* node, int limit)
{
    TTreeNodes* owner = node->GetOwner();
    int index = 0;
    for (TTreeNode* n = owner ? owner->GetFirstNode() : nullptr; n && index < limit; n = n->GetNext(), ++index)
        if (n == node)
            return index;
    return limit;
}

TTreeNode* SelectedLeaf(const TTreeView* tree)
{
    TTreeNode* node = tree->GetSelected();
    return node && !node->HasChildren() ? node : nullptr;
}

namespace {

// The symbols of both tables, the unit's first; a missing table gives none.
template <class Take>
std::vector<TSymbol*> SymbolsOfBoth(const TSymbolTable* globals, const TSymbolTable* locals, Take take)
{
    std::vector<TSymbol*> symbols;
    for (const TSymbolTable* table : {globals, locals}) {
        if (!table)
            continue;
        const std::vector<TSymbol*> some = take(table);
        symbols.insert(symbols.end(), some.begin(), some.end());
    }
    return symbols;
}

void OpenHelpIndex()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    const std::filesystem::path file = std::filesystem::path(MapFixedLocation(HelpFolder)) / "index.html";
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

} // namespace

// ------------------------------------------------------------ construction

TfrmVariables::TfrmVariables(QWidget* owner)
    : QDialog(owner), TableListener(std::make_unique<TSymbolTableListener>()),
      TempListener(std::make_unique<VDTempClassRegistryListener>())
{
    TableListener->UserData = this;
    TableListener->Callback = [this](void*, TSymbolTable*, int event, TSymbol* symbol) {
        Guarded([this, event, symbol] { OnSymbolTableEvent(event, symbol); });
    };
    TempListener->Owner = this;
    TempListener->Callback = [this](void*, VDTempClassRegistry*, int event, TTreeNode* node) {
        Guarded([this, event, node] { OnTempClassEvent(event, node); });
    };
    BuildWindow();
    ConnectHandlers();
    CleanupComboBox->setCurrentIndex(0);
    CopyRegistryTrees();
    TempRegistry = CurrentTempClassRegistry();
    if (TempRegistry)
        TempRegistry->AddListener(TempListener.get());
    UpdateButtons();
}

TfrmVariables::~TfrmVariables()
{
    SetSymbolTables(nullptr, nullptr, nullptr);
    if (TempRegistry && TempRegistry == CurrentTempClassRegistry())
        TempRegistry->RemoveListener(TempListener.get());
    ClearRegistryMembers();
}

void TfrmVariables::BuildWindow()
{
    setObjectName(QStringLiteral("frmVariables"));
    setWindowTitle(QStringLiteral("Variable Manager"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(480, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);

    auto* bar = Named(new QToolBar(this), "ToolBar1");
    AddBtn = MakeToolButton(bar, "AddBtn", "Add New Variable", "list-add", QStyle::SP_FileDialogNewFolder);
    DeleteBtn = MakeToolButton(bar, "DeleteBtn", "Delete a Variable", "edit-delete", QStyle::SP_TrashIcon);
    EditVar = MakeToolButton(bar, "EditVar", "Edit Variable Details", "document-properties",
                             QStyle::SP_FileDialogInfoView);
    CleanupBtn = MakeToolButton(bar, "CleanupBtn", "Cleaup Variables", "edit-clear", QStyle::SP_DialogResetButton);
    CleanupComboBox = Named(new QComboBox(bar), "CleanupComboBox");
    CleanupComboBox->addItems({QStringLiteral("Project"), QStringLiteral("Unit"), QStringLiteral("Procedure")});
    for (QWidget* w : std::initializer_list<QWidget*>{AddBtn, DeleteBtn, EditVar, CleanupBtn, CleanupComboBox})
        bar->addWidget(w);
    column->addWidget(bar);

    PageView = Named(new QTabWidget(this), "PageView");
    QHBoxLayout* row = MakePage(PageView, ComVarsTabSheet, "ComVarsTabSheet", "&Common Variables");
    row->addWidget(tvTypes = MakeTree(ComVarsTabSheet, "tvTypes"));
    row->addWidget(lvVars = MakeList(ComVarsTabSheet, "lvVars"));
    row = MakePage(PageView, AppVarsTabSheet, "AppVarsTabSheet", "&Application Variables");
    row->addWidget(AppTypes = MakeTree(AppVarsTabSheet, "AppTypes"));
    SetClassTreeSort(&AppTypes->Items());
    row->addWidget(AppVars = MakeList(AppVarsTabSheet, "AppVars"));
    row = MakePage(PageView, TabSheet3, "TabSheet3", "Registry &Browser");
    row->addWidget(rbTypes = MakeTree(TabSheet3, "rbTypes"));
    row->addWidget(PageControl1 = Named(new QTabWidget(TabSheet3), "PageControl1"));
    rbMethods = MakeTree(PageControl1, "rbMethods");
    rbMembers = MakeTree(PageControl1, "rbMembers");
    PageControl1->addTab(rbMethods, QStringLiteral("Public Methods"));
    PageControl1->addTab(rbMembers, QStringLiteral("Public Members"));
    row = MakePage(PageView, tsAllVariables, "tsAllVariables", "All Variables   ");
    row->addWidget(tvAllVarTypes = MakeTree(tsAllVariables, "tvAllVarTypes"));
    row->addWidget(AllVarsListView = MakeList(tsAllVariables, "AllVarsListView"));
    column->addWidget(PageView, 1);

    Status = Named(new QPlainTextEdit(this), "Status");
    Status->setReadOnly(true);
    Status->setFixedHeight(48);
    column->addWidget(Status);
    EditVar->setEnabled(false);
    for (QTabWidget* tabs : {PageView, PageControl1})
        tabs->tabBar()->setUsesScrollButtons(false);
    FitToContent(*this);
    PlaceAsDesigned();
}

void TfrmVariables::PlaceAsDesigned()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmVariables::ConnectHandlers()
{
    const auto on = [this](auto* sender, auto signal, auto step) {
        connect(sender, signal, this, [this, step](auto&&...) { Guarded([this, step] { (this->*step)(); }); });
    };
    on(AddBtn, &QToolButton::clicked, &TfrmVariables::AddBtnClick);
    on(DeleteBtn, &QToolButton::clicked, &TfrmVariables::DeleteBtnClick);
    on(EditVar, &QToolButton::clicked, &TfrmVariables::EditVarClick);
    on(CleanupBtn, &QToolButton::clicked, &TfrmVariables::CleanupBtnClick);
    on(PageView, &QTabWidget::currentChanged, &TfrmVariables::PageViewChange);
    on(tvTypes->selectionModel(), &QItemSelectionModel::currentChanged, &TfrmVariables::tvTypesChange);
    on(AppTypes->selectionModel(), &QItemSelectionModel::currentChanged, &TfrmVariables::AppTypesChange);
    on(tvAllVarTypes->selectionModel(), &QItemSelectionModel::currentChanged, &TfrmVariables::tvAllVarTypesChange);
    on(rbTypes->selectionModel(), &QItemSelectionModel::currentChanged, &TfrmVariables::rbTypesChange);
    for (TTreeView* tree : {tvTypes, AppTypes, rbTypes})
        on(tree, &QAbstractItemView::doubleClicked, &TfrmVariables::AddBtnClick);
    on(tvAllVarTypes, &QAbstractItemView::doubleClicked, &TfrmVariables::tvAllVarTypesDblClick);
    on(rbMembers, &QAbstractItemView::doubleClicked, &TfrmVariables::rbMembersDblClick);
    on(lvVars, &QListWidget::itemDoubleClicked, &TfrmVariables::lvVarsDblClick);
    on(AppVars, &QListWidget::itemDoubleClicked, &TfrmVariables::AppVarsDblClick);
    on(AllVarsListView, &QListWidget::itemDoubleClicked, &TfrmVariables::AllVarsListViewDblClick);
    on(lvVars, &QListWidget::currentItemChanged, &TfrmVariables::UpdateDeleteButtons);
    on(AppVars, &QListWidget::currentItemChanged, &TfrmVariables::UpdateDeleteButtons);
    on(AllVarsListView, &QListWidget::currentItemChanged, &TfrmVariables::AllVarsListViewChange);
    on(AllVarsListView, &QListWidget::currentItemChanged, &TfrmVariables::AllVarsListViewSelectItem);
    for (QListWidget* list : {lvVars, AppVars})
        connect(list, &QListWidget::itemChanged, this,
                [this](QListWidgetItem* item) { Guarded([this, item] { VarNameChange(item); }); });
    for (TTreeView* tree : {rbMethods, rbMembers})
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, tree] { Guarded([this, tree] { rbMethodsChange(tree); }); });
    for (QWidget* w : std::initializer_list<QWidget*>{tvTypes, AppTypes, rbTypes, tvAllVarTypes, lvVars, AppVars,
                                                      AllVarsListView, rbMethods, rbMembers})
        w->installEventFilter(this);
}

// Every tree holds all nodes of its registry tree; the records stay the
// registry's.
void TfrmVariables::CopyRegistryTrees()
{
    TClassRegistry* registry = GetClassRegistry();
    VDTempClassRegistry* temp = CurrentTempClassRegistry();
    auto loading = std::make_unique<TfrmLoading>(nullptr, 4);
    loading->setWindowTitle(QStringLiteral("Loading......"));
    loading->ShowAfter(0);
    TTreeViewUtils utils;
    for (TTreeView* tree : {tvTypes, rbTypes, tvAllVarTypes}) {
        if (registry && registry->GetTree()) {
            tree->Items().Images = registry->GetSmallImages();
            utils.CopyTree(registry->GetTree(), &tree->Items());
        }
        loading->Advance(1);
    }
    if (temp && temp->GetTree()) {
        if (registry)
            AppTypes->Items().Images = registry->GetSmallImages();
        utils.CopyTree(temp->GetTree(), &AppTypes->Items());
    }
    loading->Advance(1);
}

// ------------------------------------------------------------ context

void TfrmVariables::SetSymbolTables(TSymbolTable* locals, TSymbolTable* globals, TCustomSyntaxMemo* editor)
{
    for (TSymbolTable* table : {Locals, Globals})
        if (table)
            table->RemoveListener(TableListener.get());
    Locals = locals;
    Globals = globals;
    Editor = editor;
    for (TSymbolTable* table : {Locals, Globals})
        if (table)
            table->AddListener(TableListener.get());
    RefreshCommonVariables(nullptr);
    RefreshAllVariables();
    // The application list names symbols of the old tables too.
    RefreshApplicationVariables(nullptr);
    UpdateButtons();
}

// ------------------------------------------------------------ types and selections

TMosType TfrmVariables::GetTypeOfNode(TTreeNode* node, bool application)
{
    if (!node)
        return TMosType(tcNone, "", false);
    if (!application) {
        const int index = AbsoluteIndexBelow(node, TypeRootCount);
        if (index < TypeRootCount)
            return TMosType(static_cast<std::uint8_t>(index), "", index == tcArray);
    }
    return TMosType(tcClass, ClassNameOfNode(node), false);
}

TMosType TfrmVariables::GetSelectedType() const
{
    switch (PageView->currentIndex()) {
    case vpCommon:
        return GetTypeOfNode(SelectedLeaf(tvTypes), false);
    case vpApplication:
        return GetTypeOfNode(SelectedLeaf(AppTypes), true);
    case vpRegistry:
        return GetTypeOfNode(SelectedLeaf(rbTypes), false);
    case vpAll:
        return GetTypeOfNode(SelectedLeaf(tvAllVarTypes), false);
    default:
        return TMosType(tcNone, "", false);
    }
}

TSymbol* TfrmVariables::SymbolOfItem(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TSymbol*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

TSymbol* TfrmVariables::GetSelectedSymbol() const
{
    switch (PageView->currentIndex()) {
    case vpCommon:
        return SymbolOfItem(lvVars->currentItem());
    case vpApplication:
        return SymbolOfItem(AppVars->currentItem());
    case vpAll:
        return SymbolOfItem(AllVarsListView->currentItem());
    default:
        return nullptr;
    }
}

// ------------------------------------------------------------ lists

void TfrmVariables::AddSymbols(QListWidget* list, const std::vector<TSymbol*>& symbols)
{
    const TClassRegistry* registry = GetClassRegistry();
    const TImageList* images = registry ? registry->GetSmallImages() : nullptr;
    for (TSymbol* symbol : symbols) {
        auto* item = new QListWidgetItem(ToQString(symbol->GetCaption()));
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(symbol)));
        const int image = symbol->GetTypeCode() < tcClass ? symbol->GetTypeCode() : niClass;
        if (images && image < images->GetCount())
            item->setIcon(QIcon(QPixmap::fromImage(images->GetImage(image))));
        list->addItem(item);
    }
}

void TfrmVariables::FillTypedList(QListWidget* list, TTreeView* tree, bool application, TSymbol* symbol)
{
    TTreeNode* leaf = SelectedLeaf(tree);
    const TMosType type = GetTypeOfNode(leaf, application);
    if (leaf && symbol && !IsSymbolOfType(symbol, type.TypeCode, type.ClassName, type.IsArray))
        return;
    if (!leaf && symbol)
        return;
    {
        const QSignalBlocker blocker(list);
        list->setUpdatesEnabled(false);
        list->clear();
        if (leaf) {
            AddSymbols(list, SymbolsOfBoth(Globals, Locals, [&type](const TSymbolTable* table) {
                           return FindSymbolsOfType(table, type.TypeCode, type.ClassName, type.IsArray);
                       }));
        }
        list->setUpdatesEnabled(true);
    }
    UpdateDeleteButtons();
}

void TfrmVariables::RefreshCommonVariables(TSymbol* symbol) { FillTypedList(lvVars, tvTypes, false, symbol); }

void TfrmVariables::RefreshApplicationVariables(TSymbol* symbol) { FillTypedList(AppVars, AppTypes, true, symbol); }

void TfrmVariables::RefreshAllVariables()
{
    {
        const QSignalBlocker blocker(AllVarsListView);
        AllVarsListView->setUpdatesEnabled(false);
        AllVarsListView->clear();
        AddSymbols(AllVarsListView, SymbolsOfBoth(Globals, Locals, [](const TSymbolTable* table) {
                       return GetAssignableSymbols(table);
                   }));
        AllVarsListView->setUpdatesEnabled(true);
    }
    UpdateDeleteButtons();
}

// ------------------------------------------------------------ buttons

void TfrmVariables::UpdateAddButton() { AddBtn->setEnabled(GetSelectedType().TypeCode != tcNone); }

void TfrmVariables::UpdateDeleteButtons()
{
    const TSymbol* symbol = GetSelectedSymbol();
    DeleteBtn->setEnabled(symbol && IsSymbolUnused(symbol));
    EditVar->setEnabled(false);
}

void TfrmVariables::UpdateButtons()
{
    UpdateAddButton();
    UpdateDeleteButtons();
}

void TfrmVariables::tvTypesChange()
{
    RefreshCommonVariables(nullptr);
    UpdateAddButton();
}

void TfrmVariables::AppTypesChange()
{
    RefreshApplicationVariables(nullptr);
    UpdateAddButton();
}

// The All list holds every assignable symbol whatever the type.
void TfrmVariables::tvAllVarTypesChange() { UpdateAddButton(); }

void TfrmVariables::PageViewChange() { UpdateButtons(); }

void TfrmVariables::VarNameChange(QListWidgetItem* item)
{
    UpdateDeleteButtons();
    if (!item || item != item->listWidget()->currentItem())
        return;
    TSymbol* symbol = SymbolOfItem(item);
    if (!symbol)
        return;
    if (const std::string refusal = BeyondLatin1Refusal(item->text()); !refusal.empty()) {
        // The name stays what it was, and the list shows it again.
        const QSignalBlocker quiet(item->listWidget());
        item->setText(ToQString(symbol->GetCaption()));
        ShowMessage(refusal);
        return;
    }
    symbol->SetCaption(FromQString(item->text()));
}

void TfrmVariables::AllVarsListViewChange() { UpdateDeleteButtons(); }

// ------------------------------------------------------------ add and delete

void TfrmVariables::AddVariable()
{
    const TMosType type = GetSelectedType();
    if (type.TypeCode == tcNone)
        return;
    if (Editor && PageView->currentIndex() == vpAll) {
        InsertText(JavaSourceTypeText(type.TypeCode, type.ClassName, type.IsArray) + " ");
        return;
    }
    if (type.TypeCode <= tcString) {
        AddNativeVariable(type, false);
        return;
    }
    if (type.TypeCode == tcArray) {
        AddArrayVariable();
        return;
    }
    TClassRegistry* registry = GetClassRegistry();
    const TClassInfo* info = registry ? registry->FindClass(type.ClassName) : nullptr;
    if (info && info->GetFlags().Test(cfNativeLike)) {
        AddNativeVariable(type, true);
        return;
    }
    TAddClass dialog(this, type.ClassName, false, Locals, Globals, false);
    if (ShowModal(dialog) == mrOk && dialog.NewSymbol)
        SayWhereAdded(dialog.NewSymbol->GetCaption(), dialog.TargetTable == Globals);
}

void TfrmVariables::AddNativeVariable(const TMosType& type, bool emptyInitialValue)
{
    TfrmAddNative dialog(this);
    OfferScopes(dialog);
    if (ShowModal(dialog) != mrOk)
        return;
    const bool local = dialog.rgScope->GetItemIndex() == 0;
    TSymbolTable* table = local ? Locals : Globals;
    if (!table)
        return;
    const std::string caption = FromQString(dialog.edName->text());
    const std::string typeName = type.TypeCode == tcClass ? type.ClassName : NativeTypeNames[type.TypeCode];
    auto symbol = std::make_unique<TSymbol>(CaptionToIdentifier(caption), true, false, false,
                                            ScopeCodeOf(dialog.rgScope->GetItemIndex(),
                                                        dialog.rgScopeMod->GetItemIndex()),
                                            typeName, type.TypeCode, caption);
    if (emptyInitialValue) {
        symbol->GetValueStream()->WriteInt32(0);
        symbol->GetValueStream()->WriteUInt8(0);
    }
    TellWhereAdded(table, std::move(symbol));
}

void TfrmVariables::AddArrayVariable()
{
    TfrmAddArray dialog(this);
    OfferScopes(dialog);
    if (ShowModal(dialog) != mrOk)
        return;
    const bool local = dialog.rgScope->GetItemIndex() == 0;
    TSymbolTable* table = local ? Locals : Globals;
    if (!table)
        return;
    const std::string caption = FromQString(dialog.edName->text());
    auto symbol = std::make_unique<TSymbol>(CaptionToIdentifier(caption), true, false, true,
                                            ScopeCodeOf(dialog.rgScope->GetItemIndex(),
                                                        dialog.rgScopeMod->GetItemIndex()),
                                            dialog.ElementClassName, dialog.ElementTypeCode, caption);
    symbol->SetArraySize(static_cast<std::int32_t>(dialog.edSize->GetValue()));
    TellWhereAdded(table, std::move(symbol));
}

// Without a procedure page there is no local table: Global is offered
// first, and a scope without a table is refused on OK.
void TfrmVariables::OfferScopes(TAddVariableDialog& dialog) const
{
    dialog.HasLocals = Locals != nullptr;
    dialog.HasGlobals = Globals != nullptr;
    if (!Locals && Globals) {
        dialog.rgScope->SetItemIndex(1);
        dialog.rgScopeClick();
    }
}

// The status box says where the variable went: a global is a member of the
// class whose page is open, whatever the clean-up list shows.
void TfrmVariables::TellWhereAdded(TSymbolTable* table, std::unique_ptr<TSymbol> symbol)
{
    const std::string caption = symbol->GetCaption();
    if (AddSymbolChecked(table, std::move(symbol)))
        SayWhereAdded(caption, table == Globals);
}

void TfrmVariables::SayWhereAdded(const std::string& caption, bool global)
{
    Status->clear();
    const std::string owner = global ? ClassOfTable(Globals) : std::string();
    if (!global)
        AddStatus(caption + " is a local variable.");
    else
        AddStatus(caption + (owner.empty() ? " is a global variable." : " is a member of " + owner + "."));
}

void TfrmVariables::DeleteVariable()
{
    TSymbol* symbol = GetSelectedSymbol();
    if (!symbol)
        return;
    const TMosApplication* project = GetCurrentApp();
    // What a chart uses stays (also through an object, which the counts do
    // not see); the user is told where.
    const std::vector<std::string> charts = project ? ChartsUsingSymbol(*project, *symbol) : std::vector<std::string>();
    if (!IsSymbolUnused(symbol) || !charts.empty()) {
        const std::string caption = symbol->GetCaption();
        ShowMessage((charts.empty() ? caption + " is in use" : UsedByText(caption, charts)) +
                    ". A variable in use is not removed: take it out of where it is used first.");
        return;
    }
    std::string question = "Are you sure you wish to remove this symbol?";
    // Inline Java says nothing of its own.
    if (project) {
        const std::vector<std::string> users = JavaUsersOfSymbol(*project, *symbol);
        if (!users.empty())
            question = UsedByText(symbol->GetCaption(), users) +
                       ". Removed, the program no longer builds where it is used. " + question;
    }
    if (MessageDlg(question, mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
    // The symbol may have gone while the question was open.
    TSymbolTable* owner = symbol == GetSelectedSymbol() ? symbol->GetOwner() : nullptr;
    if (!owner)
        return;
    if (TMosApplication* project = GetCurrentApp())
        NoteRemovedSymbol(*project, *symbol);
    owner->RemoveSymbol(symbol);
}

void TfrmVariables::CleanupBtnClick()
{
    const std::string scope = FromQString(CleanupComboBox->currentText());
    if (scope == "Project") {
        if (TMosApplication* project = GetCurrentApp())
            RemoveUnusedApplicationSymbols(project);
    } else if (scope == "Unit") {
        if (TMosUnit* unit = GetCurrentUnit())
            RemoveUnusedUnitSymbols(unit);
    } else if (scope == "Procedure") {
        if (TMosProcedure* procedure = GetCurrentProc())
            RemoveUnusedProcedureSymbols(procedure);
    }
}

// ------------------------------------------------------------ registry browser

void TfrmVariables::ClearRegistryMembers()
{
    for (TTreeView* tree : {rbMethods, rbMembers})
        tree->Items().Clear();
    NodeData.clear();
}

void TfrmVariables::rbTypesChange()
{
    FillBrowser();
    UpdateAddButton();
}

void TfrmVariables::FillBrowser()
{
    const QSignalBlocker quietMethods(rbMethods->selectionModel());
    const QSignalBlocker quietMembers(rbMembers->selectionModel());
    Status->clear();
    ClearRegistryMembers();
    TTreeNode* node = rbTypes->GetSelected();
    TClassRegistry* registry = GetClassRegistry();
    TClassInfo* info = node && registry ? registry->FindClass(ClassNameOfNode(node)) : nullptr;
    if (!info)
        return;
    const auto data = [this](TMethodInfo* method, TSymbol* symbol, int kind) {
        NodeData.push_back(std::make_unique<RegistryNodeData>(RegistryNodeData{method, symbol, kind}));
        return NodeData.back().get();
    };
    TTreeNodes& methods = rbMethods->Items();
    methods.BeginUpdate();
    for (const auto& method : info->GetMethods()) {
        TTreeNode* root = methods.AddChildObject(nullptr, method->GetName(), data(method.get(), nullptr, 1));
        for (const auto& [id, param] : method->GetParameters()->GetSymbolList())
            methods.AddChildObject(root, param->GetCaption(), data(nullptr, param, 0));
    }
    methods.EndUpdate();
    TTreeNodes& members = rbMembers->Items();
    members.BeginUpdate();
    for (const auto& [id, member] : info->GetMembers()->GetSymbolList())
        members.AddChildObject(nullptr, member->GetCaption(), data(nullptr, member, 0));
    members.EndUpdate();
    // Methods by name; a method's parameters keep their order.
    methods.AlphaSort(false);
    members.AlphaSort(false);
    rbMethods->SetSelected(nullptr);
    rbMembers->SetSelected(nullptr);
}

RegistryNodeData* TfrmVariables::DataOf(TTreeView* tree) const
{
    TTreeNode* node = tree->GetSelected();
    return node ? static_cast<RegistryNodeData*>(node->GetData()) : nullptr;
}

void TfrmVariables::AddStatus(const std::string& line) { Status->appendPlainText(ToQString(line)); }

void TfrmVariables::rbMethodsChange(TTreeView* sender)
{
    Status->clear();
    const RegistryNodeData* data = DataOf(sender);
    if (!data)
        return;
    if (data->Kind == 1 && data->Method) {
        const TMethodInfo* method = data->Method;
        if (method->HasResult())
            AddStatus("Method " + method->GetName() + " returns " + method->GetResult()->GetTypeName() + ".");
        else if (method->GetFlags().Test(mfConstructor))
            AddStatus("Method " + method->GetName() + " is a constructor.");
        else
            AddStatus("Method " + method->GetName() + " returns void.");
        return;
    }
    if (!data->Symbol)
        return;
    const char* lead = PageControl1->currentIndex() == 0 ? "Parameter " : "Member ";
    AddStatus(lead + data->Symbol->GetCaption() + " of type " + data->Symbol->GetTypeName() + ".");
}

TMosType TfrmVariables::SelectedBrowserType() const { return GetTypeOfNode(rbTypes->GetSelected(), false); }

void TfrmVariables::rbMembersDblClick()
{
    const RegistryNodeData* data = DataOf(rbMembers);
    const TMosType type = SelectedBrowserType();
    if (!data || !data->Symbol || type.TypeCode == tcNone)
        return;
    InsertText(JavaSourceTypeText(type.TypeCode, type.ClassName, type.IsArray) + "." + data->Symbol->GetName());
}

void TfrmVariables::rbTypesKeyUp() { OpenHelpIndex(); }

// ------------------------------------------------------------ All Variables

void TfrmVariables::AllVarsListViewSelectItem()
{
    TSymbol* symbol = SymbolOfItem(AllVarsListView->currentItem());
    if (!symbol)
        return;
    Status->clear();
    for (TTreeNode* node : tvAllVarTypes->Items().GetNodes()) {
        if (node->HasChildren())
            continue;
        const TMosType type = GetTypeOfNode(node, false);
        if (IsSymbolOfType(symbol, type.TypeCode, type.ClassName, type.IsArray)) {
            tvAllVarTypes->SetSelected(node);
            break;
        }
    }
    const bool local = symbol->GetScope() == scLocal || symbol->GetScope() == scParameter;
    AddStatus(symbol->GetCaption() + " is a " + (local ? "local" : "global") + " variable.");
    // Inline Java names it as the generated code does, not by its caption.
    const std::string javaName = SanitizeIdentifier(symbol->GetName());
    if (javaName != symbol->GetCaption())
        AddStatus("In Java code it is " + javaName + ".");
}

void TfrmVariables::AllVarsListViewDblClick()
{
    TSymbol* symbol = SymbolOfItem(AllVarsListView->currentItem());
    if (!symbol || !Editor)
        return;
    InsertText(symbol->GetName());
    AddTypeReference(symbol);
}

void TfrmVariables::tvAllVarTypesDblClick()
{
    TTreeNode* leaf = SelectedLeaf(tvAllVarTypes);
    if (!leaf)
        return;
    const TMosType type = GetTypeOfNode(leaf, false);
    InsertText(JavaSourceTypeText(type.TypeCode, type.ClassName, type.IsArray) + " ");
}

void TfrmVariables::InsertText(const std::string& text)
{
    ReplaceEditorSelection(Editor, text);
}

// ------------------------------------------------------------ listeners

void TfrmVariables::OnSymbolTableEvent(int event, TSymbol* symbol)
{
    switch (event) {
    case teNotifyOn:
    case teSymbolAdded:
    case teSymbolRemoved:
        RefreshCommonVariables(symbol);
        RefreshApplicationVariables(symbol);
        RefreshAllVariables();
        break;
    case teUseChanged:
        UpdateDeleteButtons();
        break;
    default:
        break;
    }
}

void TfrmVariables::OnTempClassEvent(int event, TTreeNode* node)
{
    if (!node)
        return;
    TTreeViewUtils utils;
    if (event == teClassAdded)
        utils.EnsureNodePath(node, &AppTypes->Items());
    else if (event == teClassRemoving)
        utils.DeleteNodePath(node, &AppTypes->Items());
}

// ------------------------------------------------------------ keys and help

bool TfrmVariables::TypesKeyDown(TTreeView* tree)
{
    TTreeNode* leaf = SelectedLeaf(tree);
    if (leaf && ChartHooks().ShowHelpOnType)
        ChartHooks().ShowHelpOnType(GetTypeOfNode(leaf, tree == AppTypes));
    return true;
}

bool TfrmVariables::VarsKeyDown(QListWidget* list, int key)
{
    if (key == Qt::Key_Delete) {
        DeleteVariable();
        return true;
    }
    const TSymbol* symbol = SymbolOfItem(list->currentItem());
    if (symbol && ChartHooks().ShowHelpOnType)
        ChartHooks().ShowHelpOnType(symbol->GetType());
    return true;
}

void TfrmVariables::HelpOnSelectedMethod()
{
    const RegistryNodeData* data = DataOf(rbMethods);
    const TMosType type = SelectedBrowserType();
    if (data && data->Method && type.TypeCode != tcNone && ChartHooks().ShowHelpOnMethod)
        ChartHooks().ShowHelpOnMethod(data->Method, type);
}

void TfrmVariables::HelpOnSelectedMember()
{
    const RegistryNodeData* data = DataOf(rbMembers);
    const TMosType type = SelectedBrowserType();
    if (data && data->Symbol && type.TypeCode != tcNone && ChartHooks().ShowHelpOnMember)
        ChartHooks().ShowHelpOnMember(data->Symbol->GetName(), type);
}

bool TfrmVariables::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    bool handled = false;
    Guarded([&] {
        if (!press) {
            if (watched == rbTypes && PlainKey(key, Qt::Key_F1))
                rbTypesKeyUp();
            return;
        }
        auto* tree = dynamic_cast<TTreeView*>(watched);
        const bool typeTree = tree && (tree == tvTypes || tree == AppTypes || tree == rbTypes || tree == tvAllVarTypes);
        if (typeTree && PlainKey(key, Qt::Key_F1)) {
            handled = TypesKeyDown(tree);
        } else if (typeTree && tree != tvAllVarTypes &&
                   (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            AddBtnClick();
            handled = true;
        } else if (auto* list = dynamic_cast<QListWidget*>(watched);
                   list && (PlainKey(key, Qt::Key_F1) || PlainKey(key, Qt::Key_Delete))) {
            handled = VarsKeyDown(list, key->key());
        } else if (watched == rbMethods && PlainKey(key, Qt::Key_F1)) {
            HelpOnSelectedMethod();
            handled = true;
        } else if (watched == rbMembers && PlainKey(key, Qt::Key_F1)) {
            HelpOnSelectedMember();
            handled = true;
        }
    });
    return handled || QDialog::eventFilter(watched, event);
}

void TfrmVariables::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    VariablesFormShown(this);
}

void TfrmVariables::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    VariablesFormHidden(this);
}

// ------------------------------------------------------------ window management

namespace {

struct TVariablesWindows {
    std::unique_ptr<TfrmVariables> Window; // modeless
    std::unique_ptr<TfrmVariables> Dialog; // modal
    bool CreatingWindow = false;
    bool CreatingDialog = false;
    bool WindowWasVisible = false;
    TSymbolTable* Locals = nullptr;
    TSymbolTable* Globals = nullptr;
    TCustomSyntaxMemo* Editor = nullptr;
};

TVariablesWindows& Windows()
{
    static TVariablesWindows windows;
    return windows;
}

void CreateOne(std::unique_ptr<TfrmVariables>& form, bool& creating)
{
    if (form || creating)
        return;
    creating = true;
    QCoreApplication::processEvents();
    auto made = std::make_unique<TfrmVariables>(nullptr);
    TVariablesWindows& w = Windows();
    made->SetSymbolTables(w.Locals, w.Globals, w.Editor);
    form = std::move(made);
}

} // namespace

void CreateVariablesWindow()
{
    TVariablesWindows& w = Windows();
    CreateOne(w.Window, w.CreatingWindow);
}

void CreateVariablesDialog()
{
    TVariablesWindows& w = Windows();
    CreateOne(w.Dialog, w.CreatingDialog);
}

void ShowVariablesWindow()
{
    CreateVariablesWindow();
    TfrmVariables* window = Windows().Window.get();
    if (!window)
        return;
    // A tool window stays above its transient parent: the main window, so
    // that a maximised main window never hides it.
    if (QWidget* main = GetMainFormWidget(); main && main->window() != window) {
        window->winId();
        main->window()->winId();
        window->windowHandle()->setTransientParent(main->window()->windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

int ShowVariablesDialog()
{
    CreateVariablesDialog();
    TVariablesWindows& w = Windows();
    if (!w.Dialog)
        return mrCancel;
    w.WindowWasVisible = w.Window && w.Window->isVisible();
    if (w.WindowWasVisible)
        w.Dialog->setGeometry(w.Window->geometry());
    else
        w.Dialog->PlaceAsDesigned();
    return ShowModal(*w.Dialog);
}

void SetVariablesContext(TSymbolTable* locals, TSymbolTable* globals, TCustomSyntaxMemo* editor)
{
    TVariablesWindows& w = Windows();
    w.Locals = locals;
    w.Globals = globals;
    w.Editor = editor;
    for (TfrmVariables* form : {w.Window.get(), w.Dialog.get()})
        if (form)
            form->SetSymbolTables(locals, globals, editor);
}

void VariablesFormShown(TfrmVariables* form)
{
    TVariablesWindows& w = Windows();
    if (form && form == w.Dialog.get() && w.WindowWasVisible && w.Window)
        w.Window->hide();
}

void VariablesFormHidden(TfrmVariables* form)
{
    TVariablesWindows& w = Windows();
    if (!form || form != w.Dialog.get() || !w.WindowWasVisible || !w.Window)
        return;
    w.Window->setGeometry(form->geometry());
    w.Window->show();
}

void FreeVariablesWindows()
{
    TVariablesWindows& w = Windows();
    w.WindowWasVisible = false;
    w.Dialog.reset();
    w.Window.reset();
    w.CreatingWindow = w.CreatingDialog = false;
    w.Locals = w.Globals = nullptr;
    w.Editor = nullptr;
}

TfrmVariables* VariablesWindow() { return Windows().Window.get(); }

TfrmVariables* VariablesDialog() { return Windows().Dialog.get(); }
