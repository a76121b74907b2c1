#include "ide/wizardtypes.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <cctype>

#include "flowchart/variablesfrm.h"
#include "model/classregistry.h"
#include "model/identifiers.h"
#include "model/mainaccessors.h"
#include "model/symbol.h"
#include "platform/ui/treeview.h"

namespace {

void DeleteArrayRoot(TTreeNodes& nodes)
{
    TTreeNode* array = nodes.GetTopItem(tcArray);
    if (array && array->GetText() == "Array")
        nodes.Delete(array);
}

void SelectNothing(TTreeView* tree)
{
    tree->SetSelected(nullptr);
    tree->clearSelection();
}

} // namespace

void FillWizardTypes(TTreeView* tree, int mode)
{
    TTreeNodes& nodes = tree->Items();
    nodes.Clear();
    if (TClassRegistry* registry = GetClassRegistry())
        registry->FillTreeView(&nodes, mode, false);
    DeleteArrayRoot(nodes);
    SelectNothing(tree);
}

void CopyWizardTypes(TTreeView* tree, const TTreeNodes& nodes, TImageList* images)
{
    tree->Items().Assign(nodes);
    tree->Items().Images = images;
    DeleteArrayRoot(tree->Items());
    SelectNothing(tree);
}

TTreeNode* SelectedWizardType(const TTreeView* tree) { return SelectedLeaf(tree); }

std::string MethodNameProblem(const std::string& name)
{
    if (name.empty())
        return "a name is needed";
    const auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    const auto isLetter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto first = static_cast<unsigned char>(name.front());
    if (isDigit(first))
        return "it begins with a digit";
    if (first == ' ')
        return "it begins with a blank";
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < ' ' || c == 127)
            return "it holds a control character";
        if (!isLetter(c) && !isDigit(c) && c != ' ')
            return "it holds \"" + std::string(1, ch) + "\"";
    }
    // The Java name is the name with its blanks made "_".
    if (IsJavaReservedWord(SanitizeIdentifier(name)))
        return "it is a Java word";
    return {};
}

std::string JavaClassNameProblem(const std::string& name)
{
    const std::string java = SanitizeIdentifier(name);
    if (java.empty())
        return "a name is needed";
    if (IsJavaReservedWord(java))
        return "it is a Java word";
    const auto first = static_cast<unsigned char>(java.front());
    if (first >= '0' && first <= '9')
        return "it begins with a digit";
    for (const char ch : java) {
        const auto c = static_cast<unsigned char>(ch);
        // Letters beyond ASCII are Java letters; the file name takes them.
        if (c < 0x80 && !std::isalnum(c) && c != '_' && c != '$')
            return "it holds \"" + std::string(1, ch) + "\"";
    }
    return {};
}

std::string MethodNameRefusal(const std::string& name)
{
    const std::string problem = MethodNameProblem(name);
    if (problem.empty())
        return {};
    return "Invalid Name. The name cannot be used: " + problem +
           ". A method name is made of letters, digits and blanks and begins with a letter.";
}

TWizardType WizardTypeOfNode(TTreeNode* node)
{
    const int index = AbsoluteIndexBelow(node, WizardScalarTypeCount);
    if (index < WizardScalarTypeCount)
        return {node->GetText(), static_cast<std::uint8_t>(index)};
    return {ClassNameOfNode(node), tcClass};
}

void PutInWizardBox(QGroupBox& box, QWidget& control)
{
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(6, 0, 6, 4);
    layout->addWidget(&control);
}
