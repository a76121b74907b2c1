#pragma once
// The type trees of the class wizard's dialogs: copies of the class
// registry's tree without the "Array" root, so that the first seven nodes
// are the scalar types in type-code order; arrays are asked for apart. A
// node without children is a type, a node with children a package.
#include <cstdint>
#include <string>

class QGroupBox;
class QWidget;
class TImageList;
class TTreeNode;
class TTreeNodes;
class TTreeView;

constexpr int WizardScalarTypeCount = 7;

// The registry's tree (a FillTreeView mode) with its small images, nothing
// selected; empty without a registry.
void FillWizardTypes(TTreeView* tree, int mode);
// The given nodes with the given pictures, the same way.
void CopyWizardTypes(TTreeView* tree, const TTreeNodes& nodes, TImageList* images);
// The selected node when it is a type, else null.
TTreeNode* SelectedWizardType(const TTreeView* tree);
// Why a name cannot be a method's, parameter's or member's ("it holds
// \"/\"", "it is a Java word"...); empty when it can: letters, digits and
// blanks, neither empty nor led by a digit or a blank, and its Java form
// no Java word.
std::string MethodNameProblem(const std::string& name);
// The error the method dialog shows for such a name, or empty: "Invalid
// Name." followed by the reason and what a name is made of.
std::string MethodNameRefusal(const std::string& name);

struct TWizardType {
    std::string Name;
    std::uint8_t Code = 0;
};
// A scalar's text and code, else code class with the full name of the
// node's class, as the variable dialogs name it.
TWizardType WizardTypeOfNode(TTreeNode* node);

// Puts one control into a small fixed-size group box with margins that leave
// the control its whole height under the box's title.
void PutInWizardBox(QGroupBox& box, QWidget& control);
