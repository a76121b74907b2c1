#pragma once
// The two dialogs that bring Java components into the window designer's
// palette. "Add Design Component" (TfrmAddCompWizard) packs a compiled
// component class, its nested and bean-info classes, its pictures and an
// optional icon into a component package; "Add Component Package"
// (TfrmAddPackage) lists a JAR's classes as beans with their palette tab.
// Both only gather and prepare: the main window fills the palette.
#include <QDialog>

#include <memory>
#include <string>

#include "platform/ui/filedialogs.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TRxCheckListBox;
class TStringList;
class TStrings;
class TZipMaster;
class VDJarTool;
class VDOptions;

// The dotted name of the class a class file holds, from the folder above
// its package folders ("shapes.Circle").
std::string ComponentClassName(const std::string& classFile);

class TfrmAddCompWizard : public QDialog {
public:
    explicit TfrmAddCompWizard(QWidget* owner);
    ~TfrmAddCompWizard() override;

    QLineEdit* CompName;
    QToolButton* SelectComponent;
    QLineEdit* CompIcon;
    QToolButton* SelectIcon;
    QLineEdit* CompDesc;
    QLineEdit* ePackageName;
    QToolButton* SelectPackage;
    QComboBox* PalleteTabs;
    QPushButton* CancelBtn;
    QPushButton* OKBtn;
    TOpenDialog OpenClass;
    TOpenPictureDialog OpenIcon;
    TOpenDialog OpenPackage;
    std::unique_ptr<TZipMaster> ZipFile;

    // The designer's tab names, offered after "Samples".
    void SetPaletteTabs(const TStrings* tabs);
    const TStringList& GetPaletteTabs() const { return *Tabs; }

    // Packs the component into its package (made from "EmptyZip.jar" when
    // missing); an error is shown and the dialog stays open.
    void OKBtnClick();

private:
    void FormCreate();
    void Select(TOpenDialog& dialog, QLineEdit* edit);
    void PackComponent();

    VDOptions* Options = nullptr;
    std::unique_ptr<TStringList> Tabs;
};

// One checked bean: its archive entry ("shapes/Circle.class") and tab.
struct TBeanInfo {
    std::string ClassEntry;
    std::string PaletteTab;
};

class TfrmAddPackage : public QDialog {
public:
    // Lists the archive's class entries, all checked, on the tab "My
    // Components". An archive that is missing or that the JAR tool cannot
    // open, or one with no class entry, raises an error naming it.
    TfrmAddPackage(QWidget* owner, const std::string& archivePath);
    ~TfrmAddPackage() override;

    QComboBox* tabName;
    TRxCheckListBox* BeanList;
    QListWidget* TabInfo; // row k belongs to item k of BeanList
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    int GetCheckedCount() const;
    // The n-th checked bean (from 0); null when there are fewer. The record
    // stays the dialog's until the next call.
    TBeanInfo* GetCheckedBean(int n);

    void tabNameChange();

private:
    void AddBean(const std::string& entry);

    std::unique_ptr<VDJarTool> JarTool;
    std::unique_ptr<TBeanInfo> LastBean;
};
