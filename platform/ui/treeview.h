#pragma once
// Tree nodes of the class library over Qt's item model. TTreeNodes is a tree
// without a window (a QStandardItemModel whose items are TTreeNodes);
// TTreeView shows one. A node's Data is an untyped pointer that the tree
// never owns or frees: deleting nodes deletes nodes only.
//
// Sorting: with a sort type other than stNone the tree keeps every level in
// order (OnCompare, else the texts ignoring case, then byte by byte). A new
// node goes straight to its place, a node whose text or data changes moves
// to its new place, and while updates are suspended nothing moves until the
// last EndUpdate sorts the whole tree once.
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TImageList;
class TTreeNodes;

class TTreeNode : public QStandardItem {
public:
    const std::string& GetText() const { return Text; }
    void SetText(const std::string& text);
    void* GetData() const { return Data; }
    void SetData(void* data);
    int GetImageIndex() const { return ImageIndex; }
    void SetImageIndex(int index);
    int GetSelectedIndex() const { return SelectedIndex; }
    void SetSelectedIndex(int index) { SelectedIndex = index; }
    int GetOverlayIndex() const { return OverlayIndex; }
    void SetOverlayIndex(int index) { OverlayIndex = index; }
    bool GetExpanded() const { return Expanded; }
    void SetExpanded(bool expanded) { Expanded = expanded; }
    void Collapse(bool recurse);

    TTreeNodes* GetOwner() const;
    TTreeNode* GetParent() const; // null at the top level
    int GetIndex() const;         // among its siblings
    int GetLevel() const;         // 0 at the top level
    int GetCount() const { return rowCount(); }
    bool HasChildren() const { return rowCount() > 0; }
    TTreeNode* GetItem(int index) const; // a child, null outside
    TTreeNode* GetFirstChild() const { return GetItem(0); }
    TTreeNode* GetLastChild() const { return GetItem(rowCount() - 1); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in tree order: depth first, a parent before its children.
    TTreeNode* GetNext() const;

    int type() const override { return QStandardItem::UserType + 1; }
    QVariant data(int role) const override;

private:
    friend class TTreeNodes;
    TTreeNode(const std::string& text, void* data);
    QStandardItem* Container() const;

    std::string Text;
    void* Data = nullptr;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    int OverlayIndex = -1;
    bool Expanded = false;
};

enum class TSortType { stNone, stData, stText, stBoth };
// Negative, 0 or positive.
using TTVCompareEvent = std::function<int(TTreeNode* node1, TTreeNode* node2)>;

class TTreeNodes {
public:
    TTreeNodes();
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    QStandardItemModel* GetModel() const { return Model.get(); }
    int GetCount() const; // every node
    int GetTopCount() const;
    TTreeNode* GetTopItem(int index) const;
    TTreeNode* GetFirstNode() const { return GetTopItem(0); }
    std::vector<TTreeNode*> GetNodes() const; // tree order

    // At the end (or start) of the sibling's level; a null sibling is the top level.
    TTreeNode* Add(TTreeNode* sibling, const std::string& text) { return AddObject(sibling, text, nullptr); }
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& text) { return AddObjectFirst(sibling, text, nullptr); }
    TTreeNode* AddObjectFirst(TTreeNode* sibling, const std::string& text, void* data);
    // As the parent's last (or first) child; a null parent is the top level.
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text) { return AddChildObject(parent, text, nullptr); }
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& text)
    {
        return AddChildObjectFirst(parent, text, nullptr);
    }
    TTreeNode* AddChildObjectFirst(TTreeNode* parent, const std::string& text, void* data);
    // The node with its subtree.
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate();
    bool IsUpdating() const { return UpdateCount > 0; }
    // The source's nodes with their texts, data and image indexes, in the
    // source's shape and order.
    void Assign(const TTreeNodes& source);
    // Sorts every level (or the top level only) by the sort order.
    void AlphaSort(bool recurse = true);

    TSortType GetSortType() const { return SortType; }
    // A sort type other than stNone sorts the tree at once.
    void SetSortType(TSortType sortType);
    TTVCompareEvent OnCompare;
    TImageList* Images = nullptr; // not owned

    // The order of two nodes: OnCompare, else their texts.
    int Compare(TTreeNode* node1, TTreeNode* node2) const;

private:
    friend class TTreeNode;
    TTreeNode* Insert(QStandardItem* container, int row, const std::string& text, void* data);
    QStandardItem* ContainerOf(TTreeNode* node) const;
    bool KeepsOrder() const { return SortType != TSortType::stNone && UpdateCount == 0; }
    int SortedRow(QStandardItem* container, TTreeNode* node) const;
    void NodeChanged(TTreeNode* node);
    void SortLevel(QStandardItem* container, bool recurse);
    void CopyChildren(const QStandardItem* from, QStandardItem* to);

    std::unique_ptr<QStandardItemModel> Model;
    TSortType SortType = TSortType::stNone;
    int UpdateCount = 0;
};

// The class library's tree view: a QTreeView over its own nodes.
class TTreeView : public QTreeView {
public:
    explicit TTreeView(QWidget* parent = nullptr);
    TTreeNodes& Items() { return Nodes; }
    const TTreeNodes& Items() const { return Nodes; }
    TTreeNode* GetSelected() const;
    void SetSelected(TTreeNode* node);
    // Hints on: an item that does not fit the view shows its whole text as
    // a tool tip while the mouse rests on it.
    void SetShowHint(bool on) { ShowHint = on; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    TTreeNodes Nodes;
    bool ShowHint = false;
};
