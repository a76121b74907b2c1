#include "model/treeutils.h"

#include "model/classnodeinfo.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/treeview.h"

namespace {

std::int32_t PositionOf(TTreeNode* node)
{
    const TClassNodeInfo* info = NodeInfo(node);
    return info ? info->Position : 0;
}

int CompareTexts(TTreeNode* node1, TTreeNode* node2)
{
    const std::string& a = node1->GetText();
    const std::string& b = node2->GetText();
    int result = CompareText(a, b);
    if (result == 0)
        result = a.compare(b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

void CopyIndexes(TTreeNode* from, TTreeNode* to)
{
    to->SetImageIndex(from->GetImageIndex());
    to->SetSelectedIndex(from->GetSelectedIndex());
    to->SetOverlayIndex(from->GetOverlayIndex());
}

// The words of a dotted path; empty words (leading, doubled dots) are dropped.
std::vector<std::string> SplitPathWords(const std::string& path)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : path) {
        if (c == '.') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

} // namespace

int CompareClassNodes(TTreeNode* node1, TTreeNode* node2)
{
    const std::int32_t p1 = PositionOf(node1);
    const std::int32_t p2 = PositionOf(node2);
    if (p1 == npTypeRoot)
        return p2 == npTypeRoot ? node1->GetIndex() - node2->GetIndex() : -1;
    if (p1 != 0) {
        if (p2 == npTypeRoot)
            return 1;
        if (p2 == 0)
            return -1;
        return CompareTexts(node1, node2);
    }
    return p2 != 0 ? 1 : CompareTexts(node1, node2);
}

void SetClassTreeSort(TTreeNodes* tree)
{
    tree->OnCompare = CompareClassNodes;
    tree->SetSortType(TSortType::stBoth);
}

void SortOff(TTreeNodes* tree) { tree->SetSortType(TSortType::stNone); }

// ------------------------------------------------------------ TTreeViewUtils

TTreeNode* TTreeViewUtils::CopyNode(TTreeNode* node, TTreeNode* parent, TTreeNodes* destination)
{
    TTreeNode* copy = destination->AddChildObject(parent, node->GetText(), node->GetData());
    CopyIndexes(node, copy);
    return copy;
}

void TTreeViewUtils::CopyAcceptedSubtree(TTreeNode* node, TTreeNode* parent, TTreeNodes* destination)
{
    TTreeNode* copy = CopyNode(node, parent, destination);
    for (TTreeNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (Accepts(child))
            CopyAcceptedSubtree(child, copy, destination);
    }
}

void TTreeViewUtils::CopyTree(TTreeNodes* source, TTreeNodes* destination)
{
    SortOff(destination);
    destination->Images = source->Images;
    destination->BeginUpdate();
    destination->Clear();
    if (OnFilter) {
        for (TTreeNode* node = source->GetFirstNode(); node; node = node->GetNextSibling()) {
            if (Accepts(node))
                CopyAcceptedSubtree(node, nullptr, destination);
        }
    } else {
        destination->Assign(*source);
    }
    destination->EndUpdate();
    SetClassTreeSort(destination);
}

void TTreeViewUtils::MergeNodes(TTreeNode* source, TTreeNode* destination, TTreeNodes* tree)
{
    for (TTreeNode* child = source->GetFirstChild(); child; child = child->GetNextSibling()) {
        TTreeNode* match = nullptr;
        for (TTreeNode* d = destination->GetLastChild(); d && !match; d = d->GetPrevSibling()) {
            if (CompareClassNodes(d, child) == 0)
                match = d;
        }
        if (match)
            MergeNodes(child, match, tree);
        else if (Accepts(child))
            CopyAcceptedSubtree(child, destination, tree);
    }
}

void TTreeViewUtils::MergeTree(TTreeNodes* source, TTreeNodes* destination)
{
    if (source->GetTopCount() == 0)
        return;
    if (destination->GetTopCount() == 0) {
        CopyTree(source, destination);
        return;
    }
    SortOff(destination);
    destination->BeginUpdate();
    for (TTreeNode* node = source->GetFirstNode(); node; node = node->GetNextSibling()) {
        TTreeNode* match = nullptr;
        for (TTreeNode* d = destination->GetFirstNode(); d && !match; d = d->GetNextSibling()) {
            if (CompareClassNodes(d, node) == 0)
                match = d;
        }
        if (match)
            MergeNodes(node, match, destination);
        else if (Accepts(node))
            CopyAcceptedSubtree(node, nullptr, destination);
    }
    destination->EndUpdate();
    SetClassTreeSort(destination);
}

TTreeNode* TTreeViewUtils::LocatePath(TTreeNode* node, TTreeNodes* destination, bool create)
{
    TTreeNode* parent = nullptr;
    if (TTreeNode* sourceParent = node->GetParent()) {
        parent = LocatePath(sourceParent, destination, create);
        if (!parent)
            return nullptr;
    }
    TTreeNode* found = nullptr;
    if (parent) {
        for (TTreeNode* d = parent->GetLastChild(); d && !found; d = d->GetPrevSibling()) {
            if (CompareClassNodes(d, node) == 0)
                found = d;
        }
    } else {
        for (TTreeNode* d = destination->GetFirstNode(); d && !found; d = d->GetNextSibling()) {
            if (CompareClassNodes(d, node) == 0)
                found = d;
        }
    }
    if (!found && !create)
        return nullptr;
    if (!found)
        found = destination->AddChildObject(parent, node->GetText(), node->GetData());
    CopyIndexes(node, found);
    return found;
}

TTreeNode* TTreeViewUtils::EnsureNodePath(TTreeNode* node, TTreeNodes* destination)
{
    return LocatePath(node, destination, true);
}

TTreeNode* TTreeViewUtils::FindNodePath(TTreeNode* node, TTreeNodes* destination)
{
    return LocatePath(node, destination, false);
}

bool TTreeViewUtils::DeleteNodePath(TTreeNode* node, TTreeNodes* destination)
{
    TTreeNode* found = FindNodePath(node, destination);
    if (!found)
        return false;
    destination->Delete(found);
    return true;
}

// ------------------------------------------------------------ path helpers

TTreeNode* FindTreeNodeByPath(TTreeNodes* tree, const std::string& path)
{
    const std::vector<std::string> words = SplitPathWords(path);
    TTreeNode* node = tree->GetFirstNode();
    for (size_t i = 0; i < words.size(); ++i) {
        while (node && UpperCase(node->GetText()) != UpperCase(words[i]))
            node = node->GetNextSibling();
        if (!node)
            return nullptr;
        if (i + 1 < words.size())
            node = node->GetFirstChild();
    }
    return words.empty() ? nullptr : node;
}

bool TreeNodePathExists(TTreeNodes* tree, const std::string& path) { return FindTreeNodeByPath(tree, path) != nullptr; }

void CopyTreeNodes(TTreeNodes* tree, TTreeNode* node, TTreeNode* parent)
{
    for (; node; node = node->GetParent() ? node->GetNextSibling() : nullptr) {
        TTreeNode* copy = tree->AddChildObject(parent, node->GetText(), node->GetData());
        copy->SetImageIndex(node->GetImageIndex());
        copy->SetSelectedIndex(node->GetSelectedIndex());
        CopyTreeNodes(tree, node->GetFirstChild(), copy);
    }
}
