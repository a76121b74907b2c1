#pragma once
// The class wizard: a modeless window that edits one class at a time, a unit
// used as a Java class of its own. A class it makes or loads is its own and
// is registered as a temporary class, so every type tree of the IDE lists
// it; a class of the open project is edited in place. One per run, made on
// first use, freed with the main window.
//
// The wizard gives its own unit up when the main window takes it into the
// project (a method opened for overriding): from then on the unit is the
// project's, the wizard neither frees nor unregisters it, and the project's
// freeing of it leaves the wizard without a class.
#include <QMainWindow>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/mosunit.h"
#include "model/symboltable.h"
#include "model/tempclassregistry.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class TClassRegistry;
class TImageList;
class TMosApplication;
class TMosProcedure;
class TMosProcedureObject;
class TOpenDialog;
class TOpenPictureDialog;
class TParameterGrid;
class TSaveDialog;
class TSymbol;
class TTreeNode;
class TTreeView;
class TUnitHandOver;

// The picture a class shows until it has one of its own.
constexpr const char* DefaultClassPicture = "#209";

class TClassWizard : public QMainWindow {
public:
    TClassWizard();
    ~TClassWizard() override;

    TMosUnit* GetUnit() const { return FUnit; }
    bool OwnsUnit() const { return FOwnsUnit; }
    // The class's own file, as last loaded or saved here; empty for a new one.
    const std::string& GetUnitFile() const { return FUnitFile; }
    // A class kept with unsaved changes when the program ended, shown again
    // as the class of its own file, unsaved.
    void RestoreKeptClass(const std::string& copy, const std::string& ownFile);
    int GetClassImageIndex() const { return FClassImageIndex; }
    TImageList* GetImages() const { return FImages.get(); }

    // Tool bar and menus.
    QAction* NewClassBtn;
    QAction* LoadUnitBtn;
    QAction* SaveUnitBtn;
    QAction* RegisterUnitBtn;
    QAction* AddPackageBtn;
    QAction* AddMethodBtn;
    QAction* RemoveMethodBtn;
    QAction* AddParameterBtn;
    QAction* RemoveParameterBtn;
    QAction* Load1;
    QAction* Save1;
    QAction* Close1;
    QAction* UnitDescription1;
    // Pages.
    QTabWidget* PageControl;
    QWidget* CProperties;
    QWidget* CStructure;
    // "Class Properties".
    QLineEdit* NameEdit;
    QLabel* ClassImage;
    TTreeView* PackageList;
    QLineEdit* PackageName;
    QLineEdit* AncestorName;
    TTreeView* AncestorList;
    // "Class Structure".
    TTreeView* TypesList;
    QTabWidget* StructurePage;
    TTreeView* PublMembView;
    TTreeView* PublMethView;
    TTreeView* PrivMembView;
    TTreeView* PrivMethView;
    QSplitter* PublSplitter;
    QSplitter* PrivSplitter;
    TParameterGrid* ConstantsList;
    QMenu* MethodMenu;
    QAction* AddMethod1;
    QAction* RemoveMethod1;
    QAction* RenameMethod1;
    QAction* AddParameter1;
    QAction* RemoveParameter1;
    QAction* EnterDescription1;
    QAction* ChangeIcon1;
    std::unique_ptr<TOpenDialog> OpenDialog;
    std::unique_ptr<TSaveDialog> SaveDialog;
    std::unique_ptr<TOpenPictureDialog> OpenPicture;

    // The class and its files. ShowUnit takes a unit the wizard may keep;
    // null detaches the current class.
    void ShowUnit(std::unique_ptr<TMosUnit> unit);
    // Whether the caller may go on (the class saved, dropped or none).
    bool CloseUnit();
    // CloseUnit's question alone: the class stays shown, for a caller that
    // drops it later or not at all.
    bool MayDropUnit(bool* saved = nullptr);
    void LoadUnit();
    void LoadUnitFile(const std::string& path);
    bool SaveUnit();
    // Never a file of the open project; another file only when the user
    // agrees to replace it.
    bool MayWriteClassFile(const std::string& path) const;
    // Where Save proposes a class file: the open project's folder, else the
    // projects folder (the installation's classes folder is not the user's).
    static std::string ClassSaveFolder();
    bool ApplyClassProperties();
    void NewClassClick();
    void RegisterClick();
    void UnitDescriptionClick();
    void ClassImageClick();
    void AddPackageClick();
    void PackageListClick();
    void AncestorListClick();
    void AncestorListRightClick();
    static std::string NodePath(const TTreeNode* node);

    // The structure page.
    std::uint8_t CurrentScope() const;
    TMosProcedure* SelectedMethod() const;
    TSymbol* SelectedParameter() const;
    // The method "Remove Method" takes: any but an inherited one and the
    // two the program calls itself; what calls it is asked about.
    TMosProcedure* SelectedRemovableMethod() const;
    void FillMembers();
    void FillMethods();
    void FillConstants();
    void RefreshButtons();
    void MethodMenuPopup();
    void AddMember();
    void AddConstant();
    void AddMethodClick();
    void RemoveMethodClick();
    void AddParameterClick();
    void RemoveParameterClick();
    void ChangeIconClick();
    void MethodDblClick(TTreeView* tree);
    void MemberDelete(TTreeView* tree);
    // Renaming (classwizardrename.cpp): F2 in a tree, "Rename Method".
    TMosProcedure* SelectedRenamableMethod() const;
    void RenameMethodClick();
    void RenameMemberClick(TTreeView* tree);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    void BuildProperties();
    void BuildStructure();
    QWidget* BuildStructureTab(TTreeView*& members, TTreeView*& methods, QSplitter*& splitter, const char* suffix);
    void BuildMenus();
    void FillTypeTrees(TClassRegistry* registry);
    void ConnectCommands();
    void PageChanging(int index);
    // Clears the trees and drops the listeners (and the temporary
    // registration of an owned class); frees nothing.
    void Detach();
    // False when the class is one the registry holds outside the project.
    bool SetUnit(std::unique_ptr<TMosUnit> unit);
    void ShowClassPicture();
    void OnUnitEvent(int event);
    void OnTableEvent(int event);
    void OnTempRegistryEvent(int event, TTreeNode* node);
    std::unique_ptr<TMosUnit> GiveUp(TMosUnit* unit);
    TTreeView* ActiveMethodTree() const;
    // The procedure of the selected method node or of a selected
    // parameter's method, used or not.
    TMosProcedure* MethodOfSelection() const;
    // The open project when it holds the class, whose finder then says what
    // uses what the wizard removes (classwizardremove.cpp).
    TMosApplication* ProjectOfClass() const;
    bool IsBuiltInRoot(const TTreeNode* node) const;
    void AddTypedMember(TTreeNode* node);
    void AddClassMember(TTreeNode* node, bool constant);
    void EnableNames();

    TMosUnit* FUnit = nullptr;
    std::unique_ptr<TMosUnit> FOwned; // FUnit while the wizard owns it
    std::string FUnitFile; // FUnit's as last loaded or saved here
    bool FOwnsUnit = true;
    int FClassImageIndex = -1;
    int FLastPage = 0;
    bool FChangingPage = false;
    QImage FDefaultPicture;
    std::unique_ptr<TImageList> FImages;
    std::vector<std::unique_ptr<TMosProcedureObject>> FMethodObjects;
    VDTempClassRegistryListener FRegistryListener;
    TMosUnitListener FUnitListener;
    TSymbolTableListener FTableListener;
    std::unique_ptr<TUnitHandOver> FHandOver;
};

// Shows the one wizard of the run, made on first use.
void ShowClassWizard();
// Makes it when it was never made; null only when making it failed.
TClassWizard* EnsureClassWizard();
// The wizard when one exists.
TClassWizard* ClassWizard();
void FreeClassWizard();

// Member names: letters, digits and blanks, not led by a digit or blank.
bool IsValidMemberName(const std::string& text);
// A valid name, not taken, made from the given valid one.
std::string NextMemberName(const std::string& name, const std::function<bool(const std::string&)>& taken);
// A class-typed constant's value as the constants grid shows it after
// "Create ": the constructor call from the fifth byte up to the first ")",
// or what there is.
std::string ConstantCreateText(const std::string& value);
