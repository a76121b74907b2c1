#include "platform/ui/treeview.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

#include "platform/rtl/sysutils.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/qtstring.h"

namespace {

// The model knows the nodes object it belongs to.
class TTreeModel : public QStandardItemModel {
public:
    explicit TTreeModel(TTreeNodes* owner) : Owner(owner) {}
    TTreeNodes* Owner;
};

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

int CompareNodeTexts(const std::string& a, const std::string& b)
{
    const int folded = CompareText(a, b);
    return folded != 0 ? Sign(folded) : Sign(a.compare(b));
}

} // namespace

// ------------------------------------------------------------ TTreeNode

TTreeNode::TTreeNode(const std::string& text, void* data) : Text(text), Data(data)
{
    setEditable(false);
}

QStandardItem* TTreeNode::Container() const
{
    if (QStandardItem* p = parent())
        return p;
    return model() ? model()->invisibleRootItem() : nullptr;
}

TTreeNodes* TTreeNode::GetOwner() const
{
    const auto* m = dynamic_cast<const TTreeModel*>(model());
    return m ? m->Owner : nullptr;
}

void TTreeNode::SetText(const std::string& text)
{
    if (text == Text)
        return;
    Text = text;
    emitDataChanged();
    if (TTreeNodes* owner = GetOwner(); owner && owner->GetSortType() != TSortType::stData && owner->GetSortType() != TSortType::stNone)
        owner->NodeChanged(this);
}

void TTreeNode::SetData(void* data)
{
    if (data == Data)
        return;
    Data = data;
    if (TTreeNodes* owner = GetOwner(); owner && (owner->GetSortType() == TSortType::stData || owner->GetSortType() == TSortType::stBoth))
        owner->NodeChanged(this);
}

void TTreeNode::SetImageIndex(int index)
{
    if (index == ImageIndex)
        return;
    ImageIndex = index;
    emitDataChanged();
}

void TTreeNode::Collapse(bool recurse)
{
    Expanded = false;
    if (!recurse)
        return;
    for (int i = 0; i < rowCount(); ++i)
        GetItem(i)->Collapse(true);
}

TTreeNode* TTreeNode::GetParent() const { return static_cast<TTreeNode*>(parent()); }

int TTreeNode::GetIndex() const { return row(); }

int TTreeNode::GetLevel() const
{
    int level = 0;
    for (const TTreeNode* p = GetParent(); p; p = p->GetParent())
        ++level;
    return level;
}

TTreeNode* TTreeNode::GetItem(int index) const
{
    if (index < 0 || index >= rowCount())
        return nullptr;
    return static_cast<TTreeNode*>(child(index));
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    QStandardItem* container = Container();
    const int next = row() + 1;
    if (!container || next >= container->rowCount())
        return nullptr;
    return static_cast<TTreeNode*>(container->child(next));
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    QStandardItem* container = Container();
    const int prev = row() - 1;
    if (!container || prev < 0)
        return nullptr;
    return static_cast<TTreeNode*>(container->child(prev));
}

TTreeNode* TTreeNode::GetNext() const
{
    if (TTreeNode* first = GetFirstChild())
        return first;
    for (const TTreeNode* node = this; node; node = node->GetParent()) {
        if (TTreeNode* sibling = node->GetNextSibling())
            return sibling;
    }
    return nullptr;
}

QVariant TTreeNode::data(int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return ToQString(Text);
    if (role == Qt::DecorationRole) {
        const TTreeNodes* owner = GetOwner();
        if (owner && owner->Images && ImageIndex >= 0 && ImageIndex < owner->Images->GetCount())
            return owner->Images->GetImage(ImageIndex);
        return {};
    }
    return QStandardItem::data(role);
}

// ------------------------------------------------------------ TTreeNodes

TTreeNodes::TTreeNodes() : Model(std::make_unique<TTreeModel>(this)) {}

TTreeNodes::~TTreeNodes() = default;

int TTreeNodes::GetCount() const { return static_cast<int>(GetNodes().size()); }

int TTreeNodes::GetTopCount() const { return Model->invisibleRootItem()->rowCount(); }

TTreeNode* TTreeNodes::GetTopItem(int index) const
{
    QStandardItem* root = Model->invisibleRootItem();
    if (index < 0 || index >= root->rowCount())
        return nullptr;
    return static_cast<TTreeNode*>(root->child(index));
}

std::vector<TTreeNode*> TTreeNodes::GetNodes() const
{
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        nodes.push_back(node);
    return nodes;
}

QStandardItem* TTreeNodes::ContainerOf(TTreeNode* node) const
{
    return node ? node->Container() : Model->invisibleRootItem();
}

int TTreeNodes::Compare(TTreeNode* node1, TTreeNode* node2) const
{
    if (OnCompare)
        return OnCompare(node1, node2);
    return CompareNodeTexts(node1->GetText(), node2->GetText());
}

// The first row whose node sorts after the given one (so equal nodes keep
// the order they came in).
int TTreeNodes::SortedRow(QStandardItem* container, TTreeNode* node) const
{
    int low = 0;
    int high = container->rowCount();
    while (low < high) {
        const int mid = (low + high) / 2;
        auto* other = static_cast<TTreeNode*>(container->child(mid));
        if (other != node && Compare(node, other) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

TTreeNode* TTreeNodes::Insert(QStandardItem* container, int row, const std::string& text, void* data)
{
    auto* node = new TTreeNode(text, data); // the model owns it once inserted
    if (KeepsOrder())
        row = SortedRow(container, node);
    container->insertRow(row, node);
    return node;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data)
{
    QStandardItem* container = ContainerOf(sibling);
    return Insert(container, container->rowCount(), text, data);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* sibling, const std::string& text, void* data)
{
    return Insert(ContainerOf(sibling), 0, text, data);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data)
{
    QStandardItem* container = parent ? static_cast<QStandardItem*>(parent) : Model->invisibleRootItem();
    return Insert(container, container->rowCount(), text, data);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const std::string& text, void* data)
{
    QStandardItem* container = parent ? static_cast<QStandardItem*>(parent) : Model->invisibleRootItem();
    return Insert(container, 0, text, data);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node)
        return;
    ContainerOf(node)->removeRow(node->row());
}

void TTreeNodes::Clear()
{
    QStandardItem* root = Model->invisibleRootItem();
    root->removeRows(0, root->rowCount());
}

void TTreeNodes::EndUpdate()
{
    if (UpdateCount == 0)
        return;
    if (--UpdateCount == 0 && SortType != TSortType::stNone)
        AlphaSort(true);
}

void TTreeNodes::SetSortType(TSortType sortType)
{
    SortType = sortType;
    if (SortType != TSortType::stNone && UpdateCount == 0)
        AlphaSort(true);
}

void TTreeNodes::NodeChanged(TTreeNode* node)
{
    if (!KeepsOrder())
        return;
    QStandardItem* container = ContainerOf(node);
    const int row = node->row();
    const bool afterPrev = row == 0 || Compare(static_cast<TTreeNode*>(container->child(row - 1)), node) <= 0;
    const bool beforeNext = row + 1 >= container->rowCount() ||
                            Compare(node, static_cast<TTreeNode*>(container->child(row + 1))) <= 0;
    if (afterPrev && beforeNext)
        return;
    QList<QStandardItem*> taken = container->takeRow(row);
    container->insertRow(SortedRow(container, node), taken);
}

void TTreeNodes::SortLevel(QStandardItem* container, bool recurse)
{
    const int count = container->rowCount();
    std::vector<TTreeNode*> order;
    order.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order.push_back(static_cast<TTreeNode*>(container->child(i)));
    const auto less = [this](TTreeNode* a, TTreeNode* b) { return Compare(a, b) < 0; };
    if (!std::is_sorted(order.begin(), order.end(), less)) {
        // The nodes stay in place while they are compared (a comparison may
        // ask a node for its index).
        std::stable_sort(order.begin(), order.end(), less);
        for (int i = count - 1; i >= 0; --i)
            container->takeRow(i);
        for (TTreeNode* node : order)
            container->appendRow(node);
    }
    if (!recurse)
        return;
    for (TTreeNode* node : order)
        SortLevel(node, true);
}

void TTreeNodes::AlphaSort(bool recurse) { SortLevel(Model->invisibleRootItem(), recurse); }

void TTreeNodes::CopyChildren(const QStandardItem* from, QStandardItem* to)
{
    for (int i = 0; i < from->rowCount(); ++i) {
        const auto* source = static_cast<const TTreeNode*>(from->child(i));
        auto* copy = new TTreeNode(source->Text, source->Data);
        copy->ImageIndex = source->ImageIndex;
        copy->SelectedIndex = source->SelectedIndex;
        copy->OverlayIndex = source->OverlayIndex;
        to->appendRow(copy);
        CopyChildren(source, copy);
    }
}

void TTreeNodes::Assign(const TTreeNodes& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    Clear();
    CopyChildren(source.Model->invisibleRootItem(), Model->invisibleRootItem());
    EndUpdate();
}

// ------------------------------------------------------------ TTreeView

TTreeView::TTreeView(QWidget* parent) : QTreeView(parent)
{
    setModel(Nodes.GetModel());
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TTreeNode* TTreeView::GetSelected() const
{
    QStandardItem* item = Nodes.GetModel()->itemFromIndex(currentIndex());
    return item ? static_cast<TTreeNode*>(item) : nullptr;
}

void TTreeView::SetSelected(TTreeNode* node)
{
    setCurrentIndex(node ? node->index() : QModelIndex());
}

bool TTreeView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !ShowHint)
        return QTreeView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect place = visualRect(index);
    if (!index.isValid() || place.left() + sizeHintForIndex(index).width() <= viewport()->width()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(), place);
    return true;
}
