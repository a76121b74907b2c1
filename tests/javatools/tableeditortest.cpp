// The table editor offscreen, driven as a user would, over the real
// definition class in the build tree's machine: naming and renaming of
// fields and keys, saving and loading ".def" files, and the failures a
// user sees. Classes missing from the machine are tried in processes of
// their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "javatools/databasedefinition.h"
#include "javatools/jniframe.h"
#include "javatools/tableeditor.h"
#include "javatoolstest.h"
#include "language/codedebug.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosapplication.h"
#include "model/vdoptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"

namespace fs = std::filesystem;

namespace {

void MakeApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_javatools";
    static char* argv[] = {name, nullptr};
    static TApplication application(argc, argv);
}

// Records ProgramReset, and whether the file to be saved existed then.
class TResetRecorder : public VDCodeDebug {
public:
    void Run() override {}
    void StepOver() override {}
    void TraceInto() override {}
    void ProgramReset() override { Resets.push_back(Watched.empty() ? "reset" : "reset, file " + Existed()); }
    void SetBreakpoint(VDFlowElementPeer*) override {}
    void ClearBreakpoint(VDFlowElementPeer*) override {}
    void SetProcedureBreakpoint(VDFlowChartPeer*) override {}
    void ClearProcedureBreakpoint(VDFlowChartPeer*) override {}
    void BreakpointReached(TDebugMessage&, TStrings*) override {}
    void ProgramStarted() override {}
    void ProgramTerminated() override {}
    VDFlowElementPeer* GetCurrentElement() override { return nullptr; }
    void Evaluate(P_Token*, TSymbolTable*, TSymbolTable*, std::string&) override {}

    std::string Existed() const { return fs::exists(Watched) ? "there" : "absent"; }
    std::vector<std::string> Resets;
    std::string Watched;
};

class TEditorOwner : public TMainWindowProvider {
public:
    TClassRegistry* GetClassRegistry() override { return Registry.get(); }
    TClassLookup* GetClassLookup() override { return Registry.get(); }
    TMosApplication* GetCurrentApp() override { return Project.get(); }
    std::unique_ptr<TClassRegistry> Registry;
    std::unique_ptr<TMosApplication> Project;
};

// A registry over the classes folder given: the build's default registry
// (its index and record files copied) or an empty one.
std::unique_ptr<TClassRegistry> MakeRegistry(bool withDefaultClasses)
{
    const std::string folder = MakeScratchFolder("classes");
    if (withDefaultClasses)
        for (const auto& entry : fs::directory_iterator(BuildInstallation() + "/classes"))
            if (entry.path().extension() == ".idx" || entry.path().extension() == ".reg")
                fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
    if (!GetOptions())
        CreateOptions();
    GetOptions()->ClassPath = folder;
    return std::make_unique<TClassRegistry>(nullptr);
}

// What the user sees of a definition: the table name, each field as
// "name:type:key field", each key page as "caption flags: entries".
std::vector<std::string> Describe(TfrmTableEditorMain& editor)
{
    std::vector<std::string> lines{"table " + FromQString(editor.txtFldTableName->text())};
    for (int i = 0; i < editor.stGrdFieldTable->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* field = editor.stGrdFieldTable->topLevelItem(i);
        lines.push_back(FromQString(field->text(0) + ":" + field->text(1) + ":" + field->text(2)));
    }
    for (int i = 0; i < editor.PageControl1->count(); ++i) {
        std::string line = FromQString(editor.PageControl1->tabText(i)) + " " +
                           std::to_string(TfrmTableEditorMain::KeyFlags(editor.PageControl1->widget(i))) + ":";
        const QListWidget* list = editor.KeyList(i);
        for (int row = 0; row < list->count(); ++row)
            line += " " + FromQString(list->item(row)->text());
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> FieldNames(TfrmTableEditorMain& editor)
{
    std::vector<std::string> names;
    for (int i = 0; i < editor.stGrdFieldTable->topLevelItemCount(); ++i)
        names.push_back(FromQString(editor.stGrdFieldTable->topLevelItem(i)->text(0)));
    return names;
}

std::vector<std::string> KeyCaptions(TfrmTableEditorMain& editor)
{
    std::vector<std::string> captions;
    for (int i = 0; i < editor.PageControl1->count(); ++i)
        captions.push_back(FromQString(editor.PageControl1->tabText(i)));
    return captions;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TableEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeApplication();
        ASSERT_NE(MachineEnv(), nullptr);
        Folder = MakeScratchFolder("tables");
        SetDialogAnswerer([this](TDialogRequest& request) {
            Boxes.push_back(request);
            return mrAbort;
        });
        SetFileDialogAnswerer([this](TFileDialogRequest& request) {
            FileRequests.push_back(request);
            if (Answers.empty())
                return false;
            request.Files = {Answers.front()};
            Answers.erase(Answers.begin());
            return true;
        });
        SetOnException([this](const std::exception& e) { Errors.push_back(e.what()); });
        SetMainWindowProvider(&Owner);
    }
    void TearDown() override
    {
        Editor.reset();
        SetMainWindowProvider(nullptr);
        Owner.Registry.reset();
        SetOnException({});
        SetFileDialogAnswerer({});
        SetDialogAnswerer({});
        EXPECT_TRUE(Errors.empty()) << Errors.front();
    }

    TfrmTableEditorMain& Make()
    {
        Editor = std::make_unique<TfrmTableEditorMain>(nullptr);
        return *Editor;
    }
    void SelectField(int row) { Editor->stGrdFieldTable->setCurrentItem(Editor->stGrdFieldTable->topLevelItem(row)); }
    // Typing into the field-name edit.
    void TypeFieldName(const std::string& name)
    {
        Editor->txtFldFieldName->setText(ToQString(name));
        Editor->txtFldFieldNameChange();
    }
    void TypeKeyName(const std::string& name)
    {
        Editor->KeyEdit->setText(ToQString(name));
        Editor->KeyEditChange();
    }
    void AddField(const std::string& name)
    {
        Editor->PageControl2->setCurrentWidget(Editor->Fields);
        Editor->AddFieldButton->click();
        TypeFieldName(name);
    }
    void AddKey()
    {
        Editor->PageControl2->setCurrentWidget(Editor->Keys);
        Editor->AddKeyButton->click();
    }
    // Puts the field of the row into the active key.
    void PutInKey(int row)
    {
        SelectField(row);
        ASSERT_FALSE(Editor->cBxKey->isChecked());
        Editor->cBxKey->click();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const TDialogRequest& box : Boxes) {
            EXPECT_EQ(box.Type, mtError) << box.Text;
            EXPECT_EQ(box.Buttons, static_cast<TMsgDlgButtons>(mbAbort)) << box.Text;
            texts.push_back(box.Text);
        }
        return texts;
    }
    // The start of the first box's text.
    std::string BoxPrefix(std::size_t length) const
    {
        return Boxes.empty() ? "<no box>" : Boxes.front().Text.substr(0, length);
    }

    TEditorOwner Owner;
    std::unique_ptr<TfrmTableEditorMain> Editor;
    std::string Folder;
    std::vector<TDialogRequest> Boxes;
    std::vector<TFileDialogRequest> FileRequests;
    std::vector<std::string> Answers;
    std::vector<std::string> Errors;
};

TEST_F(TableEditor, StartsWithOneKeyAndTheDefaults)
{
    Make();
    EXPECT_EQ(Editor->windowTitle(), "Table Editor ");
    EXPECT_EQ(Describe(*Editor), (std::vector<std::string>{"table ", "New key 2:"}));
    EXPECT_EQ(Editor->GetRecordLength(), 16);
    EXPECT_EQ(Editor->GetMaxRecordFileLength(), 1000000);
    EXPECT_EQ(Editor->txtFldTableName->maxLength(), 20);
    EXPECT_EQ(Editor->PageControl1->tabPosition(), QTabWidget::South);
    EXPECT_TRUE(Editor->UniqueCheckBox->isChecked());
    EXPECT_FALSE(Editor->PartialCheckBox->isChecked());
    EXPECT_TRUE(Editor->AddFieldButton->isEnabled());
    EXPECT_FALSE(Editor->RemoveFieldButton->isEnabled());
    EXPECT_FALSE(Editor->AddKeyButton->isEnabled());
    EXPECT_TRUE(Editor->txtFldFieldName->isReadOnly());
    EXPECT_EQ(Editor->minimumSize(), Editor->maximumSize());
}

TEST_F(TableEditor, FieldNamesCountUpAndReuseTheFreedNumber)
{
    Make();
    for (int i = 0; i < 3; ++i)
        Editor->AddFieldButton->click();
    EXPECT_EQ(FieldNames(*Editor), (std::vector<std::string>{"New column", "New column (2)", "New column (3)"}));
    EXPECT_EQ(Editor->stGrdFieldTable->currentItem(), Editor->stGrdFieldTable->topLevelItem(2));
    EXPECT_EQ(FromQString(Editor->txtFldFieldName->text()), "New column (3)");
    SelectField(1);
    Editor->RemoveFieldButton->click();
    EXPECT_EQ(Editor->stGrdFieldTable->currentItem(), nullptr);
    EXPECT_FALSE(Editor->RemoveFieldButton->isEnabled());
    Editor->AddFieldButton->click();
    EXPECT_EQ(Describe(*Editor), (std::vector<std::string>{"table ", "New column:String:false",
                                                           "New column (3):String:false",
                                                           "New column (2):String:false", "New key 2:"}));
}

TEST_F(TableEditor, AFieldNameThatIsEmptyOrTakenGetsItsNameBackOnDeselection)
{
    struct TCase {
        const char* Typed;
        const char* Kept;
    };
    for (const TCase& c : {TCase{"New column", "New column (2)"}, TCase{"", "New column (2)"},
                           TCase{"Price", "Price"}, TCase{"new column", "new column"}}) {
        SCOPED_TRACE(c.Typed);
        Make();
        Editor->AddFieldButton->click();
        Editor->AddFieldButton->click();
        Boxes.clear();
        TypeFieldName(c.Typed);
        EXPECT_EQ(FieldNames(*Editor)[1], c.Typed); // the list follows the edit at once
        SelectField(0);
        EXPECT_EQ(FieldNames(*Editor), (std::vector<std::string>{"New column", c.Kept}));
        EXPECT_EQ(Boxes.size(), std::string(c.Typed) == c.Kept ? 0u : 1u) << "a name given back says why";
    }
}

// A field's name that another field has, or none, is refused where it is
// typed: leaving the edit gives the field its former name back and says
// why; Save says so too and writes nothing until the name is mended.
TEST_F(TableEditor, AFieldNameAnotherFieldHasIsRefusedWhereTypedSayingWhy)
{
    Make();
    Editor->txtFldTableName->setText("Stock");
    AddField("Id");
    Q_EMIT Editor->txtFldFieldName->editingFinished();
    AddField("Name");
    Q_EMIT Editor->txtFldFieldName->editingFinished();
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
    TypeFieldName("Id");
    Q_EMIT Editor->txtFldFieldName->editingFinished();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The field name \"Id\" cannot be used: another field has it. The "
                                                   "field keeps its name \"Name\"."});
    EXPECT_EQ(FieldNames(*Editor), (std::vector<std::string>{"Id", "Name"}));
    EXPECT_EQ(Editor->txtFldFieldName->text(), "Name");

    Boxes.clear();
    TypeFieldName("");
    Q_EMIT Editor->txtFldFieldName->editingFinished();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"A field needs a name: the field keeps its name \"Name\"."});
    EXPECT_EQ(FieldNames(*Editor), (std::vector<std::string>{"Id", "Name"}));

    // Save with the clash still in the edit: refused before anything is asked or written.
    Boxes.clear();
    TypeFieldName("Id");
    const std::string file = Folder + "/stock.def";
    Answers = {file};
    Editor->SaveButton->click();
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(FileRequests.empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(FieldNames(*Editor), (std::vector<std::string>{"Id", "Name"}));

    Boxes.clear();
    TypeFieldName("Price");
    Editor->SaveButton->click();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(FieldNames(*Editor), (std::vector<std::string>{"Id", "Price"}));
}

TEST_F(TableEditor, ARenamedKeyFieldIsFollowedInEveryKeyAtItsPlace)
{
    Make();
    AddField("Id");
    AddField("Name");
    AddField("Price");
    Editor->PageControl2->setCurrentWidget(Editor->Keys);
    PutInKey(2);
    PutInKey(0);
    AddKey();
    PutInKey(0);
    PutInKey(1);
    SelectField(0);
    TypeFieldName("Code");
    SelectField(1);
    EXPECT_EQ(Describe(*Editor), (std::vector<std::string>{"table ", "Code:String:true", "Name:String:true",
                                                           "Price:String:false", "New key 2: Price Code",
                                                           "New key (2) 2: Code Name"}));
    // Unchecking takes the field out of the active key only.
    Editor->cBxKey->click();
    EXPECT_EQ(Describe(*Editor).back(), "New key (2) 2: Code");
    Editor->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(Describe(*Editor)[1], "Code:String:true");
    EXPECT_EQ(Describe(*Editor)[2], "Name:String:false");
}

TEST_F(TableEditor, RemovingAFieldTakesItOutOfEveryKey)
{
    Make();
    AddField("Id");
    AddField("Name");
    Editor->PageControl2->setCurrentWidget(Editor->Keys);
    PutInKey(0);
    PutInKey(1);
    AddKey();
    PutInKey(1);
    Editor->PageControl2->setCurrentWidget(Editor->Fields);
    SelectField(1);
    Editor->RemoveFieldButton->click();
    EXPECT_EQ(Describe(*Editor),
              (std::vector<std::string>{"table ", "Id:String:false", "New key 2: Id", "New key (2) 2:"}));
}

TEST_F(TableEditor, AKeyNameThatIsEmptyOrTakenGetsItsNameBackOnPageChange)
{
    struct TCase {
        const char* Typed;
        const char* Kept;
    };
    for (const TCase& c : {TCase{"", "New key (2)"}, TCase{"New key", "New key (2)"}, TCase{"Orders", "Orders"}}) {
        SCOPED_TRACE(c.Typed);
        Make();
        AddKey();
        TypeKeyName(c.Typed);
        EXPECT_EQ(KeyCaptions(*Editor)[1], c.Typed);
        Editor->PageControl1->setCurrentIndex(0);
        EXPECT_EQ(KeyCaptions(*Editor), (std::vector<std::string>{"New key", c.Kept}));
        EXPECT_EQ(FromQString(Editor->KeyEdit->text()), "New key");
    }
}

TEST_F(TableEditor, KeyFlagsLiveOnTheirPage)
{
    Make();
    AddKey();
    Editor->PartialCheckBox->click();
    Editor->UniqueCheckBox->click();
    Editor->PageControl1->setCurrentIndex(0);
    EXPECT_FALSE(Editor->PartialCheckBox->isChecked());
    EXPECT_TRUE(Editor->UniqueCheckBox->isChecked());
    Editor->PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(Editor->PartialCheckBox->isChecked());
    EXPECT_FALSE(Editor->UniqueCheckBox->isChecked());
    EXPECT_EQ(Describe(*Editor), (std::vector<std::string>{"table ", "New key 2:", "New key (2) 1:"}));
}

TEST_F(TableEditor, RemoveKeyMakesThePageBeforeActive)
{
    Make();
    AddKey();
    AddKey();
    Editor->RemoveKeyButton->click();
    EXPECT_EQ(KeyCaptions(*Editor), (std::vector<std::string>{"New key", "New key (2)"}));
    EXPECT_EQ(Editor->PageControl1->currentIndex(), 1);
    EXPECT_EQ(FromQString(Editor->KeyEdit->text()), "New key (2)");
    // Before the first page comes the last.
    Editor->PageControl1->setCurrentIndex(0);
    Editor->RemoveKeyButton->click();
    EXPECT_EQ(KeyCaptions(*Editor), (std::vector<std::string>{"New key (2)"}));
    EXPECT_EQ(FromQString(Editor->KeyEdit->text()), "New key (2)");
    Editor->RemoveKeyButton->click();
    EXPECT_TRUE(KeyCaptions(*Editor).empty());
    EXPECT_FALSE(Editor->RemoveKeyButton->isEnabled());
    EXPECT_TRUE(Editor->KeyEdit->isReadOnly());
    EXPECT_EQ(Editor->KeyEdit->text(), "");
    AddKey();
    EXPECT_EQ(KeyCaptions(*Editor), (std::vector<std::string>{"New key"}));
}

TEST_F(TableEditor, ClickingAKeyEntrySelectsItsField)
{
    Make();
    AddField("Id");
    AddField("Name");
    Editor->PageControl2->setCurrentWidget(Editor->Keys);
    PutInKey(1);
    PutInKey(0);
    QListWidget* list = Editor->KeyList(0);
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(Editor->stGrdFieldTable->currentItem(), Editor->stGrdFieldTable->topLevelItem(1));
    EXPECT_EQ(FromQString(Editor->txtFldFieldName->text()), "Name");
    EXPECT_TRUE(Editor->cBxKey->isChecked());
}

TEST_F(TableEditor, KeyFieldWithoutASelectedFieldStaysUnchecked)
{
    Make();
    Editor->cBxKey->click();
    EXPECT_FALSE(Editor->cBxKey->isChecked());
    EXPECT_EQ(Describe(*Editor).back(), "New key 2:");
}

TEST_F(TableEditor, SavingWithoutATableNameSaysSoAndWritesNothing)
{
    Make();
    Answers = {Folder + "/orders.def"};
    Editor->mISaveClick();
    Editor->mISaveAsClick();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>(2, "A Table Name has not been entered")));
    EXPECT_TRUE(FileRequests.empty());
    EXPECT_TRUE(FolderEntries(Folder).empty());
}

TEST_F(TableEditor, ANeverSavedDefinitionIsSavedThroughSaveAs)
{
    Make();
    Editor->txtFldTableName->setText("Orders");
    Answers = {Folder + "/orders"};
    Editor->SaveButton->click();
    ASSERT_EQ(FileRequests.size(), 1u);
    EXPECT_EQ(FileRequests[0].Purpose, fdSave);
    EXPECT_EQ(FileRequests[0].FileName, "Orders.def");
    EXPECT_EQ(FileRequests[0].NameFilters, QStringList{"Table Definition File (*.def)"});
    const std::string file = Folder + "/orders.def";
    EXPECT_EQ(Editor->GetFileName(), file);
    EXPECT_EQ(FromQString(Editor->windowTitle()), "Table Editor for file \"" + file + "\"");
    EXPECT_EQ(FolderEntries(Folder), (std::vector<std::string>{"orders.def"}));
    // The next Save writes the same file without asking.
    Editor->txtFldTableName->setText("Orders 2");
    Editor->mISaveClick();
    EXPECT_EQ(FileRequests.size(), 1u);
    EXPECT_NE(ReadWholeFile(file).find("Orders 2"), std::string::npos);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TableEditor, TwoKeysWithBlanksAndAccentsComeBackPageByPage)
{
    Owner.Registry = MakeRegistry(false);
    Make();
    Editor->txtFldTableName->setText(ToQString("Caf\xe9 orders"));
    AddField("Order id");
    AddField("Caf\xe9 name");
    AddField("Amount");
    TTreeNode* integer = nullptr;
    for (TTreeNode* node : Editor->trVwType->Items().GetNodes())
        if (node->GetText() == "Integer")
            integer = node;
    ASSERT_NE(integer, nullptr);
    SelectField(0);
    Editor->trVwType->SetSelected(integer);
    SelectField(2);
    Editor->trVwType->SetSelected(integer);
    Editor->PageControl2->setCurrentWidget(Editor->Keys);
    PutInKey(0);
    TypeKeyName("Primary key");
    AddKey();
    TypeKeyName("By caf\xe9 name");
    Editor->PartialCheckBox->click();
    Editor->UniqueCheckBox->click();
    PutInKey(1);
    PutInKey(0);
    const std::vector<std::string> drawn{"table Caf\xe9 orders",
                                         "Order id:Integer:true",
                                         "Caf\xe9 name:String:true",
                                         "Amount:Integer:false",
                                         "Primary key 2: Order id",
                                         "By caf\xe9 name 1: Caf\xe9 name Order id"};
    ASSERT_EQ(Describe(*Editor), drawn);
    Answers = {Folder + "/table with blanks.def"};
    Editor->mISaveAsClick();
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(FolderEntries(Folder), (std::vector<std::string>{"table with blanks.def"}));

    // A new definition, then the file opened again: the same pages.
    Editor->New1Click();
    EXPECT_EQ(Describe(*Editor), (std::vector<std::string>{"table ", "New key 2:"}));
    Answers = {Folder + "/table with blanks"};
    Editor->OpenButton->click();
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(FileRequests.back().Purpose, fdOpen);
    EXPECT_EQ(FileRequests.back().FileName, "*.def");
    const std::vector<std::string> active{"table Caf\xe9 orders", "Order id:Integer:true", "Caf\xe9 name:String:true",
                                          "Amount:Integer:false", "Primary key 2: Order id",
                                          "By caf\xe9 name 1: Caf\xe9 name Order id"};
    EXPECT_EQ(Describe(*Editor), active);
    EXPECT_EQ(Editor->PageControl1->currentIndex(), 1); // the last key read is active
    EXPECT_EQ(Editor->GetFileName(), Folder + "/table with blanks.def");
}

TEST_F(TableEditor, TheTwoLengthsAreKept)
{
    const std::string file = Folder + "/sizes.def";
    WriteWholeFile(file, "Korvex table definition 1\ntable\tSizes\nrecordLength\t64\nmaxRecordFileLength\t5000\n"
                         "column\tA\tString\nkey\tK\t0\t1\nkeyColumn\tA\nend\n");
    Make();
    Answers = {file, Folder + "/copy.def"};
    Editor->mIOpenClick();
    ASSERT_TRUE(Boxes.empty()) << Boxes.front().Text;
    EXPECT_EQ(Editor->GetRecordLength(), 64);
    EXPECT_EQ(Editor->GetMaxRecordFileLength(), 5000);
    Editor->mISaveAsClick();
    Editor->New1Click();
    EXPECT_EQ(Editor->GetRecordLength(), 16);
    Answers = {Folder + "/copy.def"};
    Editor->mIOpenClick();
    EXPECT_EQ(Editor->GetRecordLength(), 64);
    EXPECT_EQ(Editor->GetMaxRecordFileLength(), 5000);
    EXPECT_EQ(Describe(*Editor), (std::vector<std::string>{"table Sizes", "A:String:true", "K 2: A"}));
}

TEST_F(TableEditor, ASaveThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    fs::create_directory(Folder + "/taken.def");
    for (const std::string& target : {Folder + "/missing/orders.def", Folder + "/taken.def"}) {
        SCOPED_TRACE(target);
        Boxes.clear();
        Make();
        Editor->txtFldTableName->setText("Orders");
        Answers = {target};
        Editor->mISaveClick();
        EXPECT_EQ(BoxPrefix(12), "Save Error: ");
        EXPECT_EQ(BoxTexts().size(), 1u);
        EXPECT_FALSE(fs::is_regular_file(target));
        EXPECT_EQ(FolderEntries(Folder), (std::vector<std::string>{"taken.def"}));
        EXPECT_TRUE(fs::is_empty(Folder + "/taken.def"));
    }
}

TEST_F(TableEditor, ADamagedFileSaysLoadErrorWritesNothingAndKeepsNoFileName)
{
    const std::string good = "Korvex table definition 1\ntable\tT\nrecordLength\t16\nmaxRecordFileLength\t9\n"
                             "column\tA\tString\nkey\tK\t0\t1\nkeyColumn\tA\nend\n";
    struct TCase {
        const char* Name;
        std::string Text;
    };
    const std::vector<TCase> cases{
        {"cut off", good.substr(0, good.size() - 4)},
        {"unknown version", "Korvex table definition 2" + good.substr(good.find('\n'))},
        {"bad number", "Korvex table definition 1\nrecordLength\tsixteen\nend\n"},
        {"key field missing", "Korvex table definition 1\ncolumn\tA\tString\nkey\tK\t0\t1\nkeyColumn\tB\nend\n"},
        {"not a definition", "hello\n"},
        {"empty", ""},
        {"not UTF-8", "Korvex table definition 1\ntable\t\xff\nend\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string folder = MakeScratchFolder("damaged");
        const std::string saved = folder + "/saved.def";
        const std::string damaged = folder + "/damaged.def";
        WriteWholeFile(damaged, c.Text);
        Make();
        Editor->txtFldTableName->setText("Kept");
        Answers = {saved, damaged};
        Editor->mISaveClick();
        const std::string savedText = ReadWholeFile(saved);
        Boxes.clear();
        Editor->mIOpenClick();
        EXPECT_EQ(BoxPrefix(12), "Load Error: ");
        EXPECT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(Editor->GetFileName(), "");
        EXPECT_EQ(Editor->windowTitle(), "Table Editor ");
        EXPECT_EQ(ReadWholeFile(damaged), c.Text);
        // A plain Save now asks where to write.
        Editor->txtFldTableName->setText("Partial");
        const std::size_t asked = FileRequests.size();
        Editor->mISaveClick();
        EXPECT_EQ(FileRequests.size(), asked + 1);
        EXPECT_EQ(ReadWholeFile(saved), savedText);
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"damaged.def", "saved.def"}));
    }
}

TEST_F(TableEditor, SavingEndsTheDebuggedProgramFirst)
{
    Owner.Project = std::make_unique<TMosApplication>();
    auto debug = std::make_unique<TResetRecorder>();
    TResetRecorder* recorder = debug.get();
    Owner.Project->SetCodeDebug(std::move(debug));
    Make();
    Editor->txtFldTableName->setText("Orders");
    recorder->Watched = Folder + "/orders.def";
    Answers = {recorder->Watched};
    Editor->mISaveClick();
    EXPECT_EQ(recorder->Resets, (std::vector<std::string>{"reset, file absent"}));
    EXPECT_EQ(recorder->Existed(), "there");
}

TEST_F(TableEditor, TheTypeTreeHoldsTheRegistryWithoutArray)
{
    for (const bool defaultClasses : {false, true}) {
        SCOPED_TRACE(defaultClasses);
        Owner.Registry = MakeRegistry(defaultClasses);
        Make();
        std::vector<std::string> top;
        TTreeNodes& items = Editor->trVwType->Items();
        for (int i = 0; i < items.GetTopCount(); ++i)
            top.push_back(items.GetTopItem(i)->GetText());
        const std::vector<std::string> builtIn{"Boolean", "Byte", "Character", "Short", "Integer", "Float", "String"};
        ASSERT_GE(top.size(), builtIn.size());
        EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 7), builtIn);
        EXPECT_EQ(std::count(top.begin(), top.end(), "Array"), 0);
        if (!defaultClasses) {
            EXPECT_EQ(top.size(), builtIn.size());
            continue;
        }
        // The registry's packages follow, and a package is no type.
        ASSERT_GT(top.size(), builtIn.size());
        TTreeNode* package = items.GetTopItem(7);
        EXPECT_TRUE(package->HasChildren());
        Editor->AddFieldButton->click();
        Editor->trVwType->SetSelected(package);
        EXPECT_EQ(Describe(*Editor)[1], "New column:String:false");
        TTreeNode* leaf = package;
        while (leaf->HasChildren())
            leaf = leaf->GetFirstChild();
        Editor->trVwType->SetSelected(leaf);
        EXPECT_EQ(Describe(*Editor)[1], "New column:" + leaf->GetText() + ":false");
        // Without a selected field the tree keeps its selection.
        Editor->stGrdFieldTable->setCurrentItem(nullptr);
        EXPECT_EQ(Editor->trVwType->GetSelected(), nullptr);
        Editor->trVwType->SetSelected(leaf);
        EXPECT_EQ(Editor->trVwType->GetSelected(), nullptr);
        SelectField(0);
        ASSERT_NE(Editor->trVwType->GetSelected(), nullptr);
        EXPECT_EQ(Editor->trVwType->GetSelected()->GetText(), leaf->GetText());
    }
}

TEST_F(TableEditor, ASelectedFieldRowIsDrawnHighlighted)
{
    Make();
    Editor->show();
    Editor->AddFieldButton->click();
    Editor->AddFieldButton->click();
    QApplication::processEvents();
    const QImage shot = Editor->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(640, 460));
    const QRect row = Editor->stGrdFieldTable->visualItemRect(Editor->stGrdFieldTable->topLevelItem(1));
    const QRect other = Editor->stGrdFieldTable->visualItemRect(Editor->stGrdFieldTable->topLevelItem(0));
    const QWidget* viewport = Editor->stGrdFieldTable->viewport();
    const QPoint selected = viewport->mapTo(Editor.get(), QPoint(row.right() - 2, row.center().y()));
    const QPoint plain = viewport->mapTo(Editor.get(), QPoint(other.right() - 2, other.center().y()));
    const QColor highlight = Editor->stGrdFieldTable->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inactive = Editor->stGrdFieldTable->palette().color(QPalette::Inactive, QPalette::Highlight);
    const QColor seen = shot.pixelColor(selected);
    EXPECT_TRUE(seen == highlight || seen == inactive) << seen.name().toStdString();
    EXPECT_NE(shot.pixelColor(plain), seen);
    Editor->close();
}

// The wrapper over the real class: flags are true only as Java says, lines
// come back in order, and a failed load keeps what the class held.
TEST(DatabaseDefinitionTest, AFailedLoadKeepsTheDefinition)
{
    ASSERT_NE(MachineEnv(), nullptr);
    const std::string folder = MakeScratchFolder("definition");
    DatabaseDefinition definition;
    definition.SetTableName("Kept");
    definition.AddColumn("A", "String");
    definition.AddKey("K", true, false);
    definition.AddKeyColumn("K", "A");
    definition.SetRecordLength(32);
    EXPECT_EQ(definition.Save(folder + "/kept.def"), "");
    WriteWholeFile(folder + "/bad.def", "Korvex table definition 1\ntable\tOther\n");
    EXPECT_NE(definition.Load(folder + "/bad.def"), "");
    EXPECT_NE(definition.Load(folder + "/none.def"), "");
    EXPECT_EQ(definition.GetTableName(), "Kept");
    EXPECT_EQ(definition.GetRecordLength(), 32);
    std::vector<std::string> lines{"before"};
    definition.GetKeyNames(lines);
    definition.GetKey(lines, "K");
    EXPECT_EQ(lines, (std::vector<std::string>{"before", "K", "A"}));
    EXPECT_TRUE(definition.GetPartial("K"));
    EXPECT_FALSE(definition.GetUnique("K"));
    // A Java exception inside an ordinary call gives the default result.
    EXPECT_EQ(definition.GetColumnName(5), "");
    definition.AddKeyColumn("no such key", "A");
    EXPECT_EQ(definition.GetColumnCount(), 1);
    // A key naming a missing field is refused before anything is written.
    definition.AddKey("L", false, true);
    definition.AddKeyColumn("L", "B");
    EXPECT_NE(definition.Save(folder + "/refused.def"), "");
    EXPECT_FALSE(fs::exists(folder + "/refused.def"));
}

TEST(DatabaseDefinitionTest, NamesBeyondLatin1AndControlCharactersSurviveTheFile)
{
    JNIEnv* env = MachineEnv();
    ASSERT_NE(env, nullptr);
    const std::string file = MakeScratchFolder("definition") + "/greek.def";
    TJniLocalFrame frame(env);
    const jclass type = env->FindClass("vardane/cardFiles/DatabaseDefinition");
    ASSERT_NE(type, nullptr);
    const jmethodID make = env->GetMethodID(type, "<init>", "()V");
    const jmethodID setName = env->GetMethodID(type, "setTableName", "(Ljava/lang/String;)V");
    const jmethodID getName = env->GetMethodID(type, "getTableName", "()Ljava/lang/String;");
    const jmethodID save = env->GetMethodID(type, "save", "(Ljava/lang/String;)Ljava/lang/String;");
    const jmethodID load = env->GetMethodID(type, "load", "(Ljava/lang/String;)Ljava/lang/String;");
    const jchar name[] = {0x03A9, 'm', 'e', 'g', 'a', '\t', '\\', 't', '\n', ' ', 0xD83D, 0xDE00};
    const jstring written = env->NewString(name, 12);
    const jobject first = env->NewObject(type, make);
    env->CallVoidMethod(first, setName, written);
    EXPECT_EQ(JStringToText(env, static_cast<jstring>(env->CallObjectMethod(first, save, TextToJString(env, file)))),
              "");
    const jobject second = env->NewObject(type, make);
    EXPECT_EQ(JStringToText(env, static_cast<jstring>(env->CallObjectMethod(second, load, TextToJString(env, file)))),
              "");
    const auto read = static_cast<jstring>(env->CallObjectMethod(second, getName));
    ASSERT_EQ(env->GetStringLength(read), 12);
    std::vector<jchar> units(12);
    env->GetStringRegion(read, 0, 12, units.data());
    EXPECT_EQ(units, std::vector<jchar>(name, name + 12));
    const std::string text = ReadWholeFile(file);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Korvex table definition 1");
    EXPECT_NE(text.find("\xce\xa9mega"), std::string::npos); // UTF-8
}

// Classes without the real definition class, each in a machine of its own.
struct TStandIn {
    const char* Name;
    TFiles Sources;
    const char* Raised;
};

void PrintTo(const TStandIn& standIn, std::ostream* out) { *out << standIn.Name; }

const TStandIn* CurrentStandIn = nullptr;

[[noreturn]] void ConstructWithStandIn()
{
    TChildChecks check;
    const std::string installation = MakeInstallation();
    if (!CurrentStandIn->Sources.empty())
        MakeClassArchive(installation + "/classes/Stand-in.jar", CurrentStandIn->Sources);
    StartMachineIn(installation);
    MakeApplication();
    check.Equal(Raised([] { TfrmTableEditorMain editor(nullptr); }), CurrentStandIn->Raised, "constructing");
    check.Exit();
}

class DatabaseDefinitionStandIn : public ::testing::TestWithParam<TStandIn> {};

TEST_P(DatabaseDefinitionStandIn, TheEditorIsNotMade)
{
    CurrentStandIn = &GetParam();
    RUN_IN_OWN_PROCESS(ConstructWithStandIn);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DatabaseDefinitionStandIn,
    ::testing::Values(
        TStandIn{"NoClass", {}, "Unable to load vardane.cardFiles.DatabaseDefinition"},
        TStandIn{"NoConstructor",
                 {{"DatabaseDefinition.java",
                   "package vardane.cardFiles; public class DatabaseDefinition { public DatabaseDefinition(int a) {} }"}},
                 "Unable to load vardane.cardFiles.DatabaseDefinition.<init>()"},
        TStandIn{"ConstructorThrows",
                 {{"DatabaseDefinition.java", "package vardane.cardFiles; public class DatabaseDefinition {"
                                              " public DatabaseDefinition() { throw new IllegalStateException(); } }"}},
                 "Unable to create vardane.cardFiles.DatabaseDefinition"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A definition class without save and whose load throws: what the user is
// told at Save and at Open.
const char* const WithoutSave = R"(package vardane.cardFiles;
public class DatabaseDefinition {
    public void clear() {}
    public void setTableName(String n) {}
    public String getTableName() { return ""; }
    public void addColumn(String n, String t) {}
    public void addKey(String n, boolean p, boolean u) {}
    public void addKeyColumn(String k, String c) {}
    public String load(String f) { throw new IllegalStateException("the disk is gone"); }
    public int getColumnCount() { return 0; }
    public void setRecordLength(int n) {}
    public void setMaxRecordFileLength(int n) {}
})";

[[noreturn]] void SaveAndLoadWithoutTheMethods()
{
    TChildChecks check;
    const std::string installation = MakeInstallation();
    MakeClassArchive(installation + "/classes/Stand-in.jar", {{"DatabaseDefinition.java", WithoutSave}});
    StartMachineIn(installation);
    MakeApplication();
    std::vector<std::string> boxes;
    SetDialogAnswerer([&](TDialogRequest& request) {
        boxes.push_back(request.Text);
        return mrAbort;
    });
    const std::string folder = MakeScratchFolder("tables");
    SetFileDialogAnswerer([&](TFileDialogRequest& request) {
        request.Files = {folder + "/orders.def"};
        return true;
    });
    TfrmTableEditorMain editor(nullptr);
    editor.txtFldTableName->setText("Orders");
    editor.mISaveClick();
    WriteWholeFile(folder + "/orders.def", "anything");
    editor.mIOpenClick();
    check.Equal(boxes.size(), 2u, "boxes");
    check.Equal(boxes.empty() ? "" : boxes[0],
                "Save Error: Unable to load vardane.cardFiles.DatabaseDefinition.save(String)", "save");
    check.Equal(boxes.size() < 2 ? "" : boxes[1], "Load Error: the disk is gone", "load");
    check.Equal(editor.GetFileName(), "", "file name after the failed load");
    check.Equal(ReadWholeFile(folder + "/orders.def"), "anything", "the file");
    SetFileDialogAnswerer({});
    SetDialogAnswerer({});
    check.Exit();
}

TEST(DatabaseDefinitionMissingMethods, SaveAndLoadSayWhatIsMissingOrThrown)
{
    RUN_IN_OWN_PROCESS(SaveAndLoadWithoutTheMethods);
}

} // namespace
