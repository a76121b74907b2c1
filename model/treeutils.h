#pragma once
// The class pickers' tree work: the class-tree sort order (type roots first
// in their own order, then packages and classes by name, the project's
// classes last), copying and merging trees with a filter, and finding,
// creating or deleting a node by its path in another tree. Nodes carry the
// registries' records as Data; copies share them, never copy them.
#include <functional>
#include <string>

class TTreeNode;
class TTreeNodes;

// Negative, 0 or positive; two nodes "match" when it gives 0.
int CompareClassNodes(TTreeNode* node1, TTreeNode* node2);
// The tree keeps the class-tree order from now on (and is sorted at once).
void SetClassTreeSort(TTreeNodes* tree);
void SortOff(TTreeNodes* tree);

class TTreeViewUtils {
public:
    // Whether a source node (and with it its subtree) is copied; unset, all are.
    std::function<bool(TTreeNode* node)> OnFilter;

    void CopyTree(TTreeNodes* source, TTreeNodes* destination);
    void MergeTree(TTreeNodes* source, TTreeNodes* destination);
    // The destination node at the source node's path, made where missing.
    TTreeNode* EnsureNodePath(TTreeNode* node, TTreeNodes* destination);
    TTreeNode* FindNodePath(TTreeNode* node, TTreeNodes* destination);
    // Deletes the node found at the path, with its subtree.
    bool DeleteNodePath(TTreeNode* node, TTreeNodes* destination);

private:
    bool Accepts(TTreeNode* node) const { return !OnFilter || OnFilter(node); }
    TTreeNode* CopyNode(TTreeNode* node, TTreeNode* parent, TTreeNodes* destination);
    void CopyAcceptedSubtree(TTreeNode* node, TTreeNode* parent, TTreeNodes* destination);
    void MergeNodes(TTreeNode* source, TTreeNode* destination, TTreeNodes* tree);
    TTreeNode* LocatePath(TTreeNode* node, TTreeNodes* destination, bool create);
};

// The node at a dotted path of texts (compared ignoring case), from the
// first top-level node; null when a word is not found.
TTreeNode* FindTreeNodeByPath(TTreeNodes* tree, const std::string& path);
bool TreeNodePathExists(TTreeNodes* tree, const std::string& path);
// Copies the node and its following siblings (only the node itself when it
// is a top-level node), each with its subtree, as children of the parent.
void CopyTreeNodes(TTreeNodes* tree, TTreeNode* node, TTreeNode* parent);
