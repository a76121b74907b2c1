// The class wizard's "Class Structure" page: the member and method trees,
// the constants grid and the commands that add and remove members,
// methods, parameters and constants.
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <algorithm>
#include <cctype>

#include "controls/vdspinedit.h"
#include "flowchart/variabledialogs.h"
#include "ide/classwizard.h"
#include "ide/frmcwimage.h"
#include "ide/frmmembers.h"
#include "ide/frmmethods.h"
#include "ide/frmparameter.h"
#include "ide/messages/korvexmessages.h"
#include "ide/parametergrid.h"
#include "ide/wizardtypes.h"
#include "platform/ui/radiogroup.h"
#include "model/classnodeinfo.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/objectmanager.h"
#include "model/symbolutils.h"
#include "model/treeutils.h"
#include "model/unitusers.h"
#include "platform/rtl/stream.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/treeview.h"
#include "platform/wintable/windowtable.h"

namespace {

constexpr int PublicTab = 0;
constexpr int PrivateTab = 1;
constexpr int ConstantsTab = 2;
constexpr int BuiltInRootCount = 8;
constexpr int ConstantValueOffset = 4; // the value's byte count comes first

std::string ValueText(const TSymbol& symbol)
{
    const auto& bytes = symbol.GetValueStream()->Bytes();
    return std::string(bytes.begin(), bytes.end());
}

// Opening a method's page marks it as always generated, which keeps the
// Run of the main class and a form's Initialize; any other method of the
// class stays the wizard's to remove.
bool IsUnusedProcedure(const TMosProcedure* procedure)
{
    const TFlag& flags = procedure->GetFlags();
    const TMosUnit* unit = procedure->GetUnit();
    const bool kept = flags.Test(pfAlwaysMethod) && (!unit || unit->IsMainUnit() || unit->GetFlags().Test(ufFormUnit));
    return !flags.Test(pfInherited) && !kept && ObjectManager().IsUnused(procedure);
}

TMosProcedure* ProcedureOf(const TTreeNode* node)
{
    const auto* object = node ? static_cast<const TMosProcedureObject*>(node->GetData()) : nullptr;
    return object ? object->Procedure : nullptr;
}

} // namespace

// ------------------------------------------------------------ names and values

bool IsValidMemberName(const std::string& text)
{
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == ' '))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' '; });
}

std::string NextMemberName(const std::string& name, const std::function<bool(const std::string&)>& taken)
{
    std::string stem = name;
    while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
        stem.pop_back();
    if (stem.empty() || !IsValidMemberName(stem))
        stem = "Member";
    for (int n = 1;; ++n) {
        const std::string candidate = stem + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

std::string ConstantCreateText(const std::string& value)
{
    if (value.size() <= ConstantValueOffset)
        return "";
    const std::string call = value.substr(ConstantValueOffset);
    const size_t close = call.find(')');
    return close == std::string::npos ? call : call.substr(0, close + 1);
}

// ------------------------------------------------------------ state

std::uint8_t TClassWizard::CurrentScope() const
{
    if (!FUnit || PageControl->currentWidget() != CStructure)
        return scNone;
    switch (StructurePage->currentIndex()) {
    case PrivateTab: return scPrivate;
    case PublicTab: return scPublic;
    default: return scNone;
    }
}

TTreeView* TClassWizard::ActiveMethodTree() const
{
    if (PageControl->currentWidget() != CStructure)
        return nullptr;
    switch (StructurePage->currentIndex()) {
    case PublicTab: return PublMethView;
    case PrivateTab: return PrivMethView;
    default: return nullptr;
    }
}

TMosProcedure* TClassWizard::MethodOfSelection() const
{
    TTreeView* tree = ActiveMethodTree();
    TTreeNode* node = tree ? tree->GetSelected() : nullptr;
    if (!FUnit || !node)
        return nullptr;
    return ProcedureOf(node->GetParent() ? node->GetParent() : node);
}

TMosProcedure* TClassWizard::SelectedMethod() const
{
    TMosProcedure* procedure = MethodOfSelection();
    return procedure && IsUnusedProcedure(procedure) ? procedure : nullptr;
}

TMosProcedure* TClassWizard::SelectedRemovableMethod() const
{
    TMosProcedure* procedure = MethodOfSelection();
    if (!procedure || !IsProcedureRemovable(*procedure))
        return nullptr;
    // Only the project's finder can say what calls it.
    return ProjectOfClass() || IsUnusedProcedure(procedure) ? procedure : nullptr;
}

TSymbol* TClassWizard::SelectedParameter() const
{
    TTreeView* tree = ActiveMethodTree();
    TTreeNode* node = tree ? tree->GetSelected() : nullptr;
    if (!node || !node->GetParent() || !SelectedMethod())
        return nullptr;
    auto* symbol = static_cast<TSymbol*>(node->GetData());
    return symbol && ObjectManager().IsUnused(symbol) ? symbol : nullptr;
}

void TClassWizard::RefreshButtons()
{
    AddMethodBtn->setEnabled(CurrentScope() != scNone);
    RemoveMethodBtn->setEnabled(SelectedRemovableMethod() != nullptr);
    AddParameterBtn->setEnabled(SelectedMethod() != nullptr);
    RemoveParameterBtn->setEnabled(SelectedParameter() != nullptr);
}

void TClassWizard::MethodMenuPopup()
{
    RefreshButtons();
    AddMethod1->setEnabled(CurrentScope() != scNone);
    RemoveMethod1->setEnabled(SelectedRemovableMethod() != nullptr);
    RenameMethod1->setEnabled(SelectedRenamableMethod() != nullptr);
    AddParameter1->setEnabled(SelectedMethod() != nullptr);
    RemoveParameter1->setEnabled(SelectedParameter() != nullptr);
    EnterDescription1->setEnabled(false);
    ChangeIcon1->setEnabled(false);
}

// ------------------------------------------------------------ filling

void TClassWizard::FillMembers()
{
    for (TTreeView* tree : {PublMembView, PrivMembView}) {
        tree->Items().Clear();
        tree->Items().BeginUpdate();
    }
    if (FUnit) {
        for (const auto& [id, symbol] : FUnit->GetSymbols()->GetSymbolList()) {
            TTreeView* tree = symbol->GetScope() == scPublic    ? PublMembView
                              : symbol->GetScope() == scPrivate ? PrivMembView
                                                                : nullptr;
            if (!tree)
                continue;
            TTreeNode* node = tree->Items().AddChildObject(nullptr, symbol->GetCaption(), symbol);
            node->SetImageIndex(symbol->GetImageIndex());
            node->SetSelectedIndex(symbol->GetImageIndex());
        }
    }
    for (TTreeView* tree : {PublMembView, PrivMembView}) {
        tree->Items().EndUpdate();
        tree->Items().AlphaSort();
    }
}

void TClassWizard::FillMethods()
{
    for (TTreeView* tree : {PublMethView, PrivMethView}) {
        tree->Items().Clear();
        tree->Items().BeginUpdate();
    }
    FMethodObjects.clear();
    if (FUnit) {
        for (TMosProcedure* procedure : FUnit->GetProcedures()) {
            TTreeView* tree = procedure->GetAccess() == acPrivate ? PrivMethView : PublMethView;
            FMethodObjects.push_back(std::make_unique<TMosProcedureObject>(procedure));
            TTreeNode* node = tree->Items().AddChildObject(nullptr, procedure->GetCaption(), FMethodObjects.back().get());
            node->SetImageIndex(FClassImageIndex);
            node->SetSelectedIndex(FClassImageIndex);
            for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
                if (symbol == procedure->GetResult())
                    continue;
                TTreeNode* child = tree->Items().AddChildObjectFirst(node, symbol->GetCaption(), symbol);
                child->SetImageIndex(symbol->GetImageIndex());
                child->SetSelectedIndex(symbol->GetImageIndex());
            }
        }
    }
    for (TTreeView* tree : {PublMethView, PrivMethView}) {
        tree->Items().EndUpdate();
        tree->Items().AlphaSort(true);
    }
    RefreshButtons();
}

void TClassWizard::FillConstants()
{
    ConstantsList->SetCanEdit1(!FUnit || FUnit->GetKind() != ukExternal);
    ConstantsList->SetCanEdit2(false);
    std::unique_ptr<TSymbolTable> constants = FUnit ? FUnit->GetSymbols()->FilterByScope(scConstant) : nullptr;
    const int count = constants ? constants->GetCount() : 0;
    // One row per constant on every fill: a shorter list must not keep the
    // rows (and symbols) of the class shown before.
    ConstantsList->SetRowCount(std::max(1, count));
    if (!constants)
        return;
    int row = 0;
    for (const auto& [id, symbol] : constants->GetSymbolList()) {
        const std::string value = ValueText(*symbol);
        if (symbol->GetTypeCode() > tcString) {
            ConstantsList->SetCellStr(0, row, symbol->GetCaption() + " (" + symbol->GetTypeName() + ")");
            ConstantsList->SetCellStr(1, row, "Create " + ConstantCreateText(value));
        } else {
            ConstantsList->SetCellStr(0, row, symbol->GetCaption());
            ConstantsList->SetCellStr(1, row, value);
        }
        ConstantsList->SetCellObj(0, row, FUnit->GetSymbols()->FindByName(symbol->GetName()));
        ++row;
    }
}

// ------------------------------------------------------------ adding members and constants

bool TClassWizard::IsBuiltInRoot(const TTreeNode* node) const
{
    if (!node || node->GetParent() || node->GetIndex() >= BuiltInRootCount)
        return false;
    const TClassNodeInfo* info = NodeInfo(node);
    return info && info->IsBuiltInType();
}

void TClassWizard::AddMember()
{
    TTreeNode* node = TypesList->GetSelected();
    if (!FUnit || !node)
        return;
    if (StructurePage->currentIndex() == ConstantsTab) {
        AddConstant();
        return;
    }
    if (IsBuiltInRoot(node)) {
        AddTypedMember(node);
        return;
    }
    if (!node->HasChildren())
        AddClassMember(node, false);
}

void TClassWizard::AddTypedMember(TTreeNode* node)
{
    const bool array = node->GetText() == "Array";
    TfrmMembers dialog(this, FImages.get(), TypesList->Items(), array);
    if (ShowModal(dialog) != mrOk)
        return;
    const bool isPrivate = StructurePage->currentIndex() == PrivateTab;
    const std::uint8_t scope = isPrivate ? scPrivate : scPublic;
    std::string name = FromQString(dialog.MemberName->text());
    if (!IsValidMemberName(name)) {
        ShowError(name + " is an Invalid Name.");
        return;
    }
    const auto taken = [this](const std::string& candidate) {
        return TreeNodePathExists(&PublMembView->Items(), candidate) ||
               TreeNodePathExists(&PrivMembView->Items(), candidate);
    };
    if (taken(name))
        name = NextMemberName(name, taken);
    std::unique_ptr<TSymbol> symbol;
    if (array) {
        TTreeNode* element = SelectedWizardType(dialog.TypesList);
        if (!element)
            return;
        // The element type by the node's place in the whole tree, not among
        // its siblings: a class inside a package is a class.
        const TWizardType type = WizardTypeOfNode(element);
        symbol = std::make_unique<TSymbol>(CaptionToIdentifier(name), true, false, true, scope, type.Name, type.Code,
                                           name);
        symbol->SetArraySize(static_cast<std::int32_t>(dialog.ArraySize->GetValue()));
    } else {
        symbol = std::make_unique<TSymbol>(CaptionToIdentifier(name), true, false, false, scope, NodePath(node),
                                           static_cast<std::uint8_t>(node->GetIndex()), name);
    }
    symbol->SetImageIndex(node->GetImageIndex());
    AddSymbolChecked(FUnit->GetSymbols(), std::move(symbol));
}

void TClassWizard::AddClassMember(TTreeNode* node, bool constant)
{
    TAddClass dialog(this, WizardTypeOfNode(node).Name, constant, nullptr, FUnit->GetSymbols(), true);
    dialog.AccessGroup->SetItemIndex(StructurePage->currentIndex() == PrivateTab ? 1 : 0);
    dialog.GlobalsClass = FUnit->GetClassName();
    ShowModal(dialog);
}

void TClassWizard::AddConstant()
{
    TTreeNode* node = TypesList->GetSelected();
    if (!FUnit || !node)
        return;
    if (!IsBuiltInRoot(node)) {
        if (!node->HasChildren())
            AddClassMember(node, true);
        return;
    }
    std::string name = "Constant" + std::to_string(ConstantsList->GetRowCount());
    InputQuery("Constant Name", "Constant Name", name);
    std::string value = node->GetText() == "String" ? "" : "0";
    InputQuery("Constant Value", "Constant Value", value);
    auto symbol = std::make_unique<TSymbol>(CaptionToIdentifier(name), true, false, false, scConstant, node->GetText(),
                                            static_cast<std::uint8_t>(node->GetIndex()), name);
    symbol->GetValueStream()->WriteBuffer(value.data(), static_cast<std::int64_t>(value.size()));
    symbol->SetImageIndex(node->GetImageIndex());
    AddSymbolChecked(FUnit->GetSymbols(), std::move(symbol));
}

// ------------------------------------------------------------ methods and parameters

void TClassWizard::AddMethodClick()
{
    const std::uint8_t scope = CurrentScope();
    if (scope == scNone)
        return;
    TMosProcedure* created = nullptr;
    {
        TfrmMethods dialog(this, FUnit, scope, "");
        ShowModal(dialog);
        created = dialog.CreatedProcedure();
    }
    activateWindow();
    if (created)
        OpenProcedurePage(created);
}

void TClassWizard::AddParameterClick()
{
    if (TMosProcedure* procedure = SelectedMethod()) {
        TfrmParameter dialog(this, procedure);
        dialog.Execute();
    }
}

void TClassWizard::ChangeIconClick()
{
    TTreeView* tree = ActiveMethodTree();
    if (!FUnit || !tree || !tree->GetSelected())
        return;
    TfrmCWImage dialog(this, FImages.get(), FUnit, tree);
    ShowModal(dialog);
}

void TClassWizard::MethodDblClick(TTreeView* tree)
{
    TTreeNode* node = tree->GetSelected();
    TMosProcedure* procedure = node && !node->GetParent() ? ProcedureOf(node) : nullptr;
    if (!procedure)
        return;
    if (procedure->GetFlags().Test(pfFinal)) {
        ShowInformation("This method can not be overriden.");
        return;
    }
    if (procedure->GetFlags().Test(pfInherited) && AskYesNo("Override the ancestor method ?") != mrYes)
        return;
    PostMessage(FindWindow("TfrmMain", nullptr), MsgOpenProcedure, reinterpret_cast<WPARAM>(procedure), 0);
}
