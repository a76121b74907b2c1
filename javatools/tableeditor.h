#pragma once
// TfrmTableEditorMain, the "Table Editor" window: a table definition (a
// table name, fields with their types, keys of ordered field names with
// the flags Partial and Unique) edited in place and read from and written
// to a ".def" file through DatabaseDefinition. Modeless; when it closes it
// deletes itself later and tells the main window (7024). A key is a tab
// sheet of PageControl1: its caption the key's name, its "Tag" property the
// flags (bit 0 Partial, bit 1 Unique), its one list widget the key's field
// names in order.
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "platform/ui/form.h"

class DatabaseDefinition;
class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TOpenDialog;
class TSaveDialog;
class TTreeNode;
class TTreeView;

class TfrmTableEditorMain : public TForm<QWidget> {
public:
    // Raises the texts of DatabaseDefinition's constructor.
    explicit TfrmTableEditorMain(QWidget* owner);
    ~TfrmTableEditorMain() override;

    QMenuBar* MainMenu;
    QAction* New1;
    QAction* mIOpen;
    QAction* mISave;
    QAction* mISaveAs;
    QAction* mIExit;
    QToolButton* OpenButton;
    QToolButton* SaveButton;
    QPushButton* AddFieldButton;
    QPushButton* RemoveFieldButton;
    QPushButton* AddKeyButton;
    QPushButton* RemoveKeyButton;
    QLineEdit* txtFldTableName;
    QTabWidget* PageControl2;
    QWidget* Fields;
    QWidget* Keys;
    QTreeWidget* stGrdFieldTable;
    QTabWidget* PageControl1;
    QLineEdit* txtFldFieldName;
    QCheckBox* cBxKey;
    TTreeView* trVwType;
    QLineEdit* KeyEdit;
    QCheckBox* PartialCheckBox;
    QCheckBox* UniqueCheckBox;
    std::unique_ptr<TOpenDialog> OpenDialog;
    std::unique_ptr<TSaveDialog> SaveDialog;

    // The handlers, as the controls call them.
    void New1Click();
    void mIOpenClick();
    void mISaveClick();
    void mISaveAsClick();
    void mIExitClick();
    void btnAddFieldClick();
    void btnRemoveFieldClick();
    void AddKeyButtonClick();
    void RemoveKeyButtonClick();
    void txtFldFieldNameChange();
    void trVwTypeChange(TTreeNode* node);
    void cBxKeyClick();
    void KeyEditChange();
    void PartialCheckBoxClick();
    void UniqueCheckBoxClick();

    const std::string& GetFileName() const { return FileName; }
    int GetRecordLength() const { return RecordLength; }
    int GetMaxRecordFileLength() const { return MaxRecordFileLength; }
    // The list widget of key page index; null outside.
    QListWidget* KeyList(int index) const;
    static int KeyFlags(const QWidget* page);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildMenu();
    QWidget* BuildToolBar();
    QWidget* BuildFieldProperties();
    QWidget* BuildKeyGroup();
    void FillTypes();
    void Connect();

    void ResetEditor();
    void AddKey();
    QWidget* NewKeyPage(const std::string& name, int flags);
    void RefreshKeys();
    // The page's caption gets the remembered key name back when it is empty
    // or carried by another page too.
    void CommitKeyName(QWidget* page);
    void RenameFieldInKeys(const std::string& oldName, const std::string& newName);
    void UpdateButtons();
    void SaveDefinition();
    bool LoadDefinition(const std::string& fileName);
    void ReadDefinition();
    void ShowFileCaption();
    bool TableNameEntered();

    void FieldSelected(QTreeWidgetItem* item);
    void FieldDeselected(QTreeWidgetItem* item);
    bool TakeFieldName(QTreeWidgetItem* item);
    void FieldNameEditFinished();
    bool FieldNameTaken();
    void CurrentFieldChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void KeyPageChanged();
    void KeyEntryClicked(QListWidgetItem* entry);
    void TypeSelectionChanging(TTreeNode* to, TTreeNode* from);
    void SetKeyFlag(int bit, bool on);
    void SelectField(const std::string& name);
    void SelectType(const std::string& type);
    QTreeWidgetItem* AddField(const std::string& name, const std::string& type);
    int FieldsNamed(const std::string& name) const;
    int KeysNamed(const std::string& name) const;
    bool KeyNamed(const std::string& name) const;
    QListWidget* ActiveKeyList() const;
    void SetFlagBoxes(int flags);

    std::unique_ptr<DatabaseDefinition> Definition;
    std::string FileName;
    std::string RememberedFieldName;
    std::string RememberedKeyName;
    bool Updating = false;
    bool RevertingType = false;
    int RecordLength = 16;
    int MaxRecordFileLength = 1000000;
    // The key page shown last: the page PageControl1 is leaving.
    QPointer<QWidget> ShownKeyPage;
};
