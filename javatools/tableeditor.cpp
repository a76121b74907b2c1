#include "javatools/tableeditor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/ststrl.h"
#include "ide/messages/korvexmessages.h"
#include "javatools/databasedefinition.h"
#include "language/codedebug.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "platform/rtl/exception.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/formposition.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

namespace {

constexpr int NameColumn = 0;
constexpr int TypeColumn = 1;
constexpr int KeyColumn = 2;
constexpr int PartialBit = 1;
constexpr int UniqueBit = 2;
// In tree order: the built-in type Array, which a field cannot have.
constexpr std::size_t ArrayTypePosition = 7;
const char* const TagProperty = "Tag";
const char* const Filter = "Table Definition File|*.def";

std::string Text(const QString& text) { return FromQString(text); }

// "base", or "base (n)" with the smallest n from 2 on that taken refuses.
template <class Taken>
std::string FreeName(const std::string& base, Taken taken)
{
    std::string name = base;
    for (int n = 2; taken(name); ++n)
        name = base + " (" + std::to_string(n) + ")";
    return name;
}

// Runs each step of a Qt signal inside Guarded.
template <class Signal, class Sender, class Step>
void On(Sender* sender, Signal signal, QObject* context, Step step)
{
    QObject::connect(sender, signal, context, [step](auto&&... args) { Guarded([&] { step(args...); }); });
}

} // namespace

TfrmTableEditorMain::TfrmTableEditorMain(QWidget* owner) : TForm<QWidget>(owner)
{
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    setObjectName("frmTableEditorMain");
    setWindowTitle("Table Editor");
    Definition = std::make_unique<DatabaseDefinition>();
    OpenDialog = std::make_unique<TOpenDialog>();
    OpenDialog->SetFilter(Filter);
    OpenDialog->SetFileName("*.def");
    SaveDialog = std::make_unique<TSaveDialog>();
    SaveDialog->SetFilter(Filter);

    auto* layout = new QVBoxLayout(this);
    BuildMenu();
    layout->setMenuBar(MainMenu);
    layout->addWidget(BuildToolBar());
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("Table Name"));
    txtFldTableName = Named(new QLineEdit, "txtFldTableName");
    txtFldTableName->setMaxLength(20);
    nameRow->addWidget(txtFldTableName, 1);
    layout->addLayout(nameRow);

    stGrdFieldTable = Named(new QTreeWidget, "stGrdFieldTable");
    stGrdFieldTable->setColumnCount(3);
    stGrdFieldTable->setHeaderLabels({"Name", "Type", "Key field"});
    stGrdFieldTable->setRootIsDecorated(false);
    stGrdFieldTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    stGrdFieldTable->setSelectionMode(QAbstractItemView::SingleSelection);
    stGrdFieldTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Fields = Named(new QWidget, "Fields");
    (new QVBoxLayout(Fields))->addWidget(stGrdFieldTable);
    PageControl1 = Named(new QTabWidget, "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    Keys = Named(new QWidget, "Keys");
    (new QVBoxLayout(Keys))->addWidget(PageControl1);
    PageControl2 = Named(new QTabWidget, "PageControl2");
    PageControl2->addTab(Fields, "Fields");
    PageControl2->addTab(Keys, "Keys");

    auto* body = new QHBoxLayout;
    body->addWidget(PageControl2, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(BuildFieldProperties(), 1);
    side->addWidget(BuildKeyGroup());
    body->addLayout(side, 2);
    layout->addLayout(body, 1);

    setFixedSize(640, 460);
    MoveToScreenCenter(*this);
    Connect();
    ResetEditor();
    AddKey();
    FillTypes();
}

TfrmTableEditorMain::~TfrmTableEditorMain() = default;

void TfrmTableEditorMain::BuildMenu()
{
    MainMenu = Named(new QMenuBar(this), "MainMenu");
    QMenu* file = MainMenu->addMenu("File");
    New1 = file->addAction("New");
    mIOpen = file->addAction("Open...");
    mISave = file->addAction("Save");
    mISaveAs = file->addAction("Save As...");
    file->addSeparator();
    mIExit = file->addAction("Exit");
    New1->setObjectName("New1");
    mIOpen->setObjectName("mIOpen");
    mISave->setObjectName("mISave");
    mISaveAs->setObjectName("mISaveAs");
    mIExit->setObjectName("mIExit");
}

QWidget* TfrmTableEditorMain::BuildToolBar()
{
    auto* bar = Named(new QWidget, "ToolBar1");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    OpenButton = Named(new QToolButton, "OpenButton");
    OpenButton->setText("Open");
    OpenButton->setToolTip("Open File");
    SaveButton = Named(new QToolButton, "SaveButton");
    SaveButton->setText("Save");
    SaveButton->setToolTip("Save File");
    AddFieldButton = Named(new QPushButton("Add Field"), "AddFieldButton");
    RemoveFieldButton = Named(new QPushButton("Remove Field"), "RemoveFieldButton");
    AddKeyButton = Named(new QPushButton("Add Key"), "AddKeyButton");
    RemoveKeyButton = Named(new QPushButton("Remove Key"), "RemoveKeyButton");
    for (QWidget* control : std::initializer_list<QWidget*>{OpenButton, SaveButton, AddFieldButton,
                                                            RemoveFieldButton, AddKeyButton, RemoveKeyButton})
        row->addWidget(control);
    row->addStretch(1);
    return bar;
}

QWidget* TfrmTableEditorMain::BuildFieldProperties()
{
    auto* group = Named(new QGroupBox("Field Properties"), "GroupBox1");
    auto* column = new QVBoxLayout(group);
    txtFldFieldName = Named(new QLineEdit, "txtFldFieldName");
    cBxKey = Named(new QCheckBox("Key field"), "cBxKey");
    trVwType = Named(new TTreeView, "trVwType");
    trVwType->setHeaderHidden(true);
    trVwType->setEditTriggers(QAbstractItemView::NoEditTriggers);
    column->addWidget(txtFldFieldName);
    column->addWidget(cBxKey);
    column->addWidget(trVwType, 1);
    return group;
}

QWidget* TfrmTableEditorMain::BuildKeyGroup()
{
    auto* group = Named(new QGroupBox("Key"), "GroupBox2");
    auto* column = new QVBoxLayout(group);
    KeyEdit = Named(new QLineEdit, "KeyEdit");
    PartialCheckBox = Named(new QCheckBox("Partial"), "PartialCheckBox");
    UniqueCheckBox = Named(new QCheckBox("Unique"), "UniqueCheckBox");
    column->addWidget(KeyEdit);
    column->addWidget(PartialCheckBox);
    column->addWidget(UniqueCheckBox);
    return group;
}

void TfrmTableEditorMain::FillTypes()
{
    TClassRegistry* registry = GetClassRegistry();
    if (!registry)
        return;
    Updating = true;
    TTreeNodes& items = trVwType->Items();
    registry->FillTreeView(&items, fmRegistry, false);
    const std::vector<TTreeNode*> nodes = items.GetNodes();
    if (nodes.size() > ArrayTypePosition)
        items.Delete(nodes[ArrayTypePosition]);
    Updating = false;
}

void TfrmTableEditorMain::Connect()
{
    On(New1, &QAction::triggered, this, [this](bool) { New1Click(); });
    On(mIOpen, &QAction::triggered, this, [this](bool) { mIOpenClick(); });
    On(OpenButton, &QToolButton::clicked, this, [this](bool) { mIOpenClick(); });
    On(mISave, &QAction::triggered, this, [this](bool) { mISaveClick(); });
    On(SaveButton, &QToolButton::clicked, this, [this](bool) { mISaveClick(); });
    On(mISaveAs, &QAction::triggered, this, [this](bool) { mISaveAsClick(); });
    On(mIExit, &QAction::triggered, this, [this](bool) { mIExitClick(); });
    On(AddFieldButton, &QPushButton::clicked, this, [this](bool) { btnAddFieldClick(); });
    On(RemoveFieldButton, &QPushButton::clicked, this, [this](bool) { btnRemoveFieldClick(); });
    On(AddKeyButton, &QPushButton::clicked, this, [this](bool) { AddKeyButtonClick(); });
    On(RemoveKeyButton, &QPushButton::clicked, this, [this](bool) { RemoveKeyButtonClick(); });
    On(stGrdFieldTable, &QTreeWidget::currentItemChanged, this,
       [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { CurrentFieldChanged(current, previous); });
    On(txtFldFieldName, &QLineEdit::textEdited, this, [this](const QString&) { txtFldFieldNameChange(); });
    On(txtFldFieldName, &QLineEdit::editingFinished, this, [this] { FieldNameEditFinished(); });
    On(trVwType->selectionModel(), &QItemSelectionModel::currentChanged, this,
       [this](const QModelIndex& to, const QModelIndex& from) {
           QStandardItemModel* model = trVwType->Items().GetModel();
           TypeSelectionChanging(static_cast<TTreeNode*>(model->itemFromIndex(to)),
                                 static_cast<TTreeNode*>(model->itemFromIndex(from)));
       });
    On(cBxKey, &QCheckBox::clicked, this, [this](bool) { cBxKeyClick(); });
    On(KeyEdit, &QLineEdit::textEdited, this, [this](const QString&) { KeyEditChange(); });
    On(PartialCheckBox, &QCheckBox::clicked, this, [this](bool) { PartialCheckBoxClick(); });
    On(UniqueCheckBox, &QCheckBox::clicked, this, [this](bool) { UniqueCheckBoxClick(); });
    On(PageControl1, &QTabWidget::currentChanged, this, [this](int) { KeyPageChanged(); });
    On(PageControl2, &QTabWidget::currentChanged, this, [this](int) { UpdateButtons(); });
}

// Handlers -------------------------------------------------------------------

void TfrmTableEditorMain::New1Click()
{
    ResetEditor();
    AddKey();
}

// The file name is taken only once the file was read, so that a file that
// did not load is never overwritten by a plain Save of what was left.
void TfrmTableEditorMain::mIOpenClick()
{
    if (!OpenDialog->Execute(this))
        return;
    ResetEditor();
    const std::string name = ForceExtensionL(OpenDialog->GetFileName(), "def");
    if (!LoadDefinition(name))
        return;
    FileName = name;
    ShowFileCaption();
}

void TfrmTableEditorMain::mISaveClick()
{
    if (!TableNameEntered() || !FieldNameTaken())
        return;
    if (FileName.empty()) {
        mISaveAsClick();
        return;
    }
    SaveDefinition();
}

void TfrmTableEditorMain::mISaveAsClick()
{
    if (!TableNameEntered() || !FieldNameTaken())
        return;
    SaveDialog->SetFileName(Text(txtFldTableName->text()) + ".def");
    if (!SaveDialog->Execute(this))
        return;
    FileName = ForceExtensionL(SaveDialog->GetFileName(), "def");
    ShowFileCaption();
    SaveDefinition();
}

// A field whose name is refused is saved under its former name only once
// the user has seen why: this save stops.
bool TfrmTableEditorMain::FieldNameTaken()
{
    QTreeWidgetItem* item = stGrdFieldTable->currentItem();
    if (!item || TakeFieldName(item))
        return true;
    txtFldFieldName->setFocus();
    txtFldFieldName->selectAll();
    return false;
}

void TfrmTableEditorMain::mIExitClick() { close(); }

void TfrmTableEditorMain::btnAddFieldClick()
{
    const std::string name = FreeName("New column", [this](const std::string& n) { return FieldsNamed(n) > 0; });
    stGrdFieldTable->setCurrentItem(AddField(name, "String"));
}

void TfrmTableEditorMain::btnRemoveFieldClick()
{
    QTreeWidgetItem* item = stGrdFieldTable->currentItem();
    if (!item)
        return;
    // The keys still hold the name the field had when it was selected.
    const QString name = ToQString(RememberedFieldName);
    for (int i = 0; i < PageControl1->count(); ++i)
        qDeleteAll(KeyList(i)->findItems(name, Qt::MatchExactly));
    {
        const QSignalBlocker quiet(stGrdFieldTable);
        stGrdFieldTable->setCurrentItem(nullptr);
        delete item;
    }
    UpdateButtons();
}

void TfrmTableEditorMain::AddKeyButtonClick() { AddKey(); }

void TfrmTableEditorMain::RemoveKeyButtonClick()
{
    const int index = PageControl1->currentIndex();
    if (index < 0)
        return;
    QWidget* removed = PageControl1->widget(index);
    const int count = PageControl1->count();
    PageControl1->setCurrentIndex((index + count - 1) % count);
    {
        const QSignalBlocker quiet(PageControl1);
        PageControl1->removeTab(PageControl1->indexOf(removed));
    }
    delete removed;
    ShownKeyPage = PageControl1->currentWidget();
    RefreshKeys();
}

void TfrmTableEditorMain::txtFldFieldNameChange()
{
    if (QTreeWidgetItem* item = stGrdFieldTable->currentItem())
        item->setText(NameColumn, txtFldFieldName->text());
}

void TfrmTableEditorMain::trVwTypeChange(TTreeNode* node)
{
    if (!node || node->HasChildren())
        return;
    if (QTreeWidgetItem* item = stGrdFieldTable->currentItem())
        item->setText(TypeColumn, ToQString(node->GetText()));
}

void TfrmTableEditorMain::cBxKeyClick()
{
    QTreeWidgetItem* item = stGrdFieldTable->currentItem();
    if (!item) {
        cBxKey->setChecked(false);
        return;
    }
    const bool on = cBxKey->isChecked();
    item->setText(KeyColumn, on ? "true" : "false");
    QListWidget* list = ActiveKeyList();
    if (!list)
        return;
    const QList<QListWidgetItem*> entries = list->findItems(item->text(NameColumn), Qt::MatchExactly);
    if (on && entries.isEmpty())
        list->addItem(item->text(NameColumn));
    if (!on)
        qDeleteAll(entries);
}

void TfrmTableEditorMain::KeyEditChange()
{
    const int index = PageControl1->currentIndex();
    if (index >= 0)
        PageControl1->setTabText(index, KeyEdit->text());
}

void TfrmTableEditorMain::PartialCheckBoxClick() { SetKeyFlag(PartialBit, PartialCheckBox->isChecked()); }

void TfrmTableEditorMain::UniqueCheckBoxClick() { SetKeyFlag(UniqueBit, UniqueCheckBox->isChecked()); }

void TfrmTableEditorMain::showEvent(QShowEvent* e)
{
    TForm<QWidget>::showEvent(e);
    Updating = true;
    trVwType->SetSelected(nullptr);
    trVwType->clearSelection();
    Updating = false;
}

// The window goes later, as Qt may still be delivering to it; the main
// window forgets it now.
void TfrmTableEditorMain::closeEvent(QCloseEvent* e)
{
    TForm<QWidget>::closeEvent(e);
    if (!e->isAccepted())
        return;
    deleteLater();
    SendMessage(FindWindow("TfrmMain", nullptr), MsgDatabaseDesignerClosed, 0, 0);
}

// Selections -----------------------------------------------------------------

void TfrmTableEditorMain::CurrentFieldChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (previous)
        FieldDeselected(previous);
    if (current)
        FieldSelected(current);
    UpdateButtons();
}

void TfrmTableEditorMain::FieldSelected(QTreeWidgetItem* item)
{
    RememberedFieldName = Text(item->text(NameColumn));
    txtFldFieldName->setText(item->text(NameColumn));
    cBxKey->setChecked(item->text(KeyColumn) == "true");
    SelectType(Text(item->text(TypeColumn)));
}

void TfrmTableEditorMain::FieldDeselected(QTreeWidgetItem* item)
{
    if (!TakeFieldName(item))
        return;
    const std::string name = Text(item->text(NameColumn));
    if (name != RememberedFieldName)
        RenameFieldInKeys(RememberedFieldName, name);
}

// An empty name, or one another field has, is refused as the edit is left:
// the field gets its former name back and the user is told why.
bool TfrmTableEditorMain::TakeFieldName(QTreeWidgetItem* item)
{
    const std::string name = Text(item->text(NameColumn));
    std::string refusal;
    if (name.empty())
        refusal = "A field needs a name: the field keeps its name \"" + RememberedFieldName + "\".";
    else if (FieldsNamed(name) >= 2)
        refusal = "The field name \"" + name + "\" cannot be used: another field has it. The field keeps its name \"" +
                  RememberedFieldName + "\".";
    if (refusal.empty())
        return true;
    item->setText(NameColumn, ToQString(RememberedFieldName));
    if (stGrdFieldTable->currentItem() == item)
        txtFldFieldName->setText(ToQString(RememberedFieldName));
    ShowErrorAbort(refusal);
    return false;
}

void TfrmTableEditorMain::FieldNameEditFinished()
{
    QTreeWidgetItem* item = stGrdFieldTable->currentItem();
    if (!item || !TakeFieldName(item))
        return;
    const std::string name = Text(item->text(NameColumn));
    if (name == RememberedFieldName)
        return;
    RenameFieldInKeys(RememberedFieldName, name);
    RememberedFieldName = name;
}

void TfrmTableEditorMain::TypeSelectionChanging(TTreeNode* to, TTreeNode* from)
{
    if (RevertingType)
        return;
    if (!stGrdFieldTable->currentItem() && !Updating) {
        RevertingType = true;
        trVwType->SetSelected(from);
        RevertingType = false;
        return;
    }
    trVwTypeChange(to);
}

void TfrmTableEditorMain::SelectType(const std::string& type)
{
    for (TTreeNode* node : trVwType->Items().GetNodes()) {
        if (!node->HasChildren() && node->GetText() == type) {
            trVwType->SetSelected(node);
            return;
        }
    }
    trVwType->SetSelected(nullptr);
    trVwType->clearSelection();
}

void TfrmTableEditorMain::SelectField(const std::string& name)
{
    const QList<QTreeWidgetItem*> found = stGrdFieldTable->findItems(ToQString(name), Qt::MatchExactly, NameColumn);
    if (!found.isEmpty())
        stGrdFieldTable->setCurrentItem(found.front());
}

void TfrmTableEditorMain::KeyPageChanged()
{
    if (ShownKeyPage && ShownKeyPage != PageControl1->currentWidget())
        CommitKeyName(ShownKeyPage);
    ShownKeyPage = PageControl1->currentWidget();
    RefreshKeys();
}

void TfrmTableEditorMain::KeyEntryClicked(QListWidgetItem* entry)
{
    if (entry)
        SelectField(Text(entry->text()));
}

// Editing steps --------------------------------------------------------------

void TfrmTableEditorMain::ResetEditor()
{
    {
        const QSignalBlocker quiet(stGrdFieldTable);
        stGrdFieldTable->setCurrentItem(nullptr);
        stGrdFieldTable->clear();
    }
    {
        const QSignalBlocker quiet(PageControl1);
        while (PageControl1->count() > 0) {
            QWidget* page = PageControl1->widget(0);
            PageControl1->removeTab(0);
            delete page;
        }
    }
    ShownKeyPage = nullptr;
    txtFldTableName->clear();
    txtFldFieldName->clear();
    KeyEdit->clear();
    PartialCheckBox->setChecked(false);
    UniqueCheckBox->setChecked(true);
    FileName.clear();
    setWindowTitle("Table Editor ");
    RecordLength = 16;
    MaxRecordFileLength = 1000000;
    UpdateButtons();
}

void TfrmTableEditorMain::AddKey()
{
    const std::string name = FreeName("New key", [this](const std::string& n) { return KeyNamed(n); });
    QWidget* page = NewKeyPage(name, UniqueBit);
    CommitKeyName(ShownKeyPage);
    {
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentWidget(page);
    }
    ShownKeyPage = page;
    RefreshKeys();
}

QWidget* TfrmTableEditorMain::NewKeyPage(const std::string& name, int flags)
{
    auto* page = new QWidget;
    page->setProperty(TagProperty, flags);
    auto* list = new QListWidget;
    (new QVBoxLayout(page))->addWidget(list);
    On(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) { KeyEntryClicked(entry); });
    const QSignalBlocker quiet(PageControl1);
    PageControl1->addTab(page, ToQString(name));
    return page;
}

void TfrmTableEditorMain::RefreshKeys()
{
    UpdateButtons();
    QWidget* page = PageControl1->currentWidget();
    KeyEdit->setReadOnly(!page);
    if (page) {
        RememberedKeyName = Text(PageControl1->tabText(PageControl1->currentIndex()));
        KeyEdit->setText(ToQString(RememberedKeyName));
        SetFlagBoxes(KeyFlags(page));
    } else {
        KeyEdit->clear();
        SetFlagBoxes(0);
    }
    QListWidget* list = ActiveKeyList();
    for (int i = 0; i < stGrdFieldTable->topLevelItemCount(); ++i) {
        QTreeWidgetItem* field = stGrdFieldTable->topLevelItem(i);
        const bool inKey = list && !list->findItems(field->text(NameColumn), Qt::MatchExactly).isEmpty();
        field->setText(KeyColumn, inKey ? "true" : "false");
    }
    if (QTreeWidgetItem* selected = stGrdFieldTable->currentItem())
        cBxKey->setChecked(selected->text(KeyColumn) == "true");
    if (list && list->currentItem() && list->currentItem()->isSelected())
        SelectField(Text(list->currentItem()->text()));
}

void TfrmTableEditorMain::CommitKeyName(QWidget* page)
{
    const int index = page ? PageControl1->indexOf(page) : -1;
    if (index < 0)
        return;
    const std::string name = Text(PageControl1->tabText(index));
    if (name.empty() || KeysNamed(name) >= 2)
        PageControl1->setTabText(index, ToQString(RememberedKeyName));
}

void TfrmTableEditorMain::RenameFieldInKeys(const std::string& oldName, const std::string& newName)
{
    const QString from = ToQString(oldName);
    for (int i = 0; i < PageControl1->count(); ++i) {
        QListWidget* list = KeyList(i);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().compare(from, Qt::CaseInsensitive) == 0) {
                list->item(row)->setText(ToQString(newName));
                break;
            }
        }
    }
}

void TfrmTableEditorMain::UpdateButtons()
{
    Updating = true;
    const bool fieldsShown = PageControl2->currentWidget() == Fields;
    const bool fieldSelected = stGrdFieldTable->currentItem() != nullptr;
    AddFieldButton->setEnabled(fieldsShown);
    RemoveFieldButton->setEnabled(fieldsShown && fieldSelected);
    AddKeyButton->setEnabled(!fieldsShown);
    RemoveKeyButton->setEnabled(!fieldsShown && PageControl1->count() > 0);
    txtFldFieldName->setReadOnly(!fieldSelected);
    if (!fieldSelected) {
        txtFldFieldName->clear();
        cBxKey->setChecked(false);
        trVwType->SetSelected(nullptr);
        trVwType->clearSelection();
    }
    Updating = false;
}

void TfrmTableEditorMain::SaveDefinition()
{
    // A program that runs may hold the table's files.
    if (VDCodeDebug* debug = GetCodeDebug(GetCurrentApp()))
        debug->ProgramReset();
    stGrdFieldTable->setCurrentItem(nullptr);
    CommitKeyName(PageControl1->currentWidget());
    try {
        Definition->Clear();
        Definition->SetTableName(Text(txtFldTableName->text()));
        for (int i = 0; i < stGrdFieldTable->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* field = stGrdFieldTable->topLevelItem(i);
            Definition->AddColumn(Text(field->text(NameColumn)), Text(field->text(TypeColumn)));
        }
        for (int i = 0; i < PageControl1->count(); ++i) {
            const std::string key = Text(PageControl1->tabText(i));
            const int flags = KeyFlags(PageControl1->widget(i));
            Definition->AddKey(key, (flags & PartialBit) != 0, (flags & UniqueBit) != 0);
            const QListWidget* list = KeyList(i);
            for (int row = 0; row < list->count(); ++row)
                Definition->AddKeyColumn(key, Text(list->item(row)->text()));
        }
        Definition->SetRecordLength(RecordLength);
        Definition->SetMaxRecordFileLength(MaxRecordFileLength);
        const std::string reason = Definition->Save(FileName);
        if (!reason.empty())
            ShowErrorAbort("Save Error: " + reason);
    } catch (const Exception& e) {
        ShowErrorAbort("Save Error: " + e.GetMessage());
    }
}

bool TfrmTableEditorMain::LoadDefinition(const std::string& fileName)
{
    try {
        const std::string reason = Definition->Load(fileName);
        if (reason.empty()) {
            ReadDefinition();
            return true;
        }
        ShowErrorAbort("Load Error: " + reason);
    } catch (const Exception& e) {
        ShowErrorAbort("Load Error: " + e.GetMessage());
    }
    RefreshKeys();
    return false;
}

void TfrmTableEditorMain::ReadDefinition()
{
    txtFldTableName->setText(ToQString(Definition->GetTableName()));
    stGrdFieldTable->clear();
    const int count = Definition->GetColumnCount();
    for (int i = 0; i < count; ++i)
        AddField(Definition->GetColumnName(i), Definition->GetColumnType(i));
    std::vector<std::string> keyNames;
    Definition->GetKeyNames(keyNames);
    for (const std::string& key : keyNames) {
        const int flags = (Definition->GetPartial(key) ? PartialBit : 0) | (Definition->GetUnique(key) ? UniqueBit : 0);
        QWidget* page = NewKeyPage(key, flags);
        {
            const QSignalBlocker quiet(PageControl1);
            PageControl1->setCurrentWidget(page);
        }
        ShownKeyPage = page;
        std::vector<std::string> entries;
        Definition->GetKey(entries, key);
        QListWidget* list = KeyList(PageControl1->indexOf(page));
        for (const std::string& entry : entries)
            list->addItem(ToQString(entry));
    }
    RecordLength = Definition->GetRecordLength();
    MaxRecordFileLength = Definition->GetMaxRecordFileLength();
    RefreshKeys();
}

void TfrmTableEditorMain::ShowFileCaption() { setWindowTitle(ToQString("Table Editor for file \"" + FileName + "\"")); }

bool TfrmTableEditorMain::TableNameEntered()
{
    if (!txtFldTableName->text().isEmpty())
        return true;
    ShowErrorAbort("A Table Name has not been entered");
    txtFldTableName->setFocus();
    return false;
}

// Lookups --------------------------------------------------------------------

QTreeWidgetItem* TfrmTableEditorMain::AddField(const std::string& name, const std::string& type)
{
    return new QTreeWidgetItem(stGrdFieldTable, QStringList{ToQString(name), ToQString(type), "false"});
}

int TfrmTableEditorMain::FieldsNamed(const std::string& name) const
{
    return static_cast<int>(stGrdFieldTable->findItems(ToQString(name), Qt::MatchExactly, NameColumn).size());
}

int TfrmTableEditorMain::KeysNamed(const std::string& name) const
{
    int count = 0;
    for (int i = 0; i < PageControl1->count(); ++i)
        count += Text(PageControl1->tabText(i)) == name ? 1 : 0;
    return count;
}

bool TfrmTableEditorMain::KeyNamed(const std::string& name) const { return KeysNamed(name) > 0; }

QListWidget* TfrmTableEditorMain::KeyList(int index) const
{
    QWidget* page = PageControl1->widget(index);
    return page ? page->findChild<QListWidget*>() : nullptr;
}

QListWidget* TfrmTableEditorMain::ActiveKeyList() const { return KeyList(PageControl1->currentIndex()); }

int TfrmTableEditorMain::KeyFlags(const QWidget* page) { return page ? page->property(TagProperty).toInt() : 0; }

void TfrmTableEditorMain::SetKeyFlag(int bit, bool on)
{
    QWidget* page = PageControl1->currentWidget();
    if (!page)
        return;
    const int flags = KeyFlags(page);
    page->setProperty(TagProperty, on ? flags | bit : flags & ~bit);
}

void TfrmTableEditorMain::SetFlagBoxes(int flags)
{
    PartialCheckBox->setChecked((flags & PartialBit) != 0);
    UniqueCheckBox->setChecked((flags & UniqueBit) != 0);
}
