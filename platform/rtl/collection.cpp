#include "platform/rtl/collection.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

int TCollectionItem::GetIndex() const
{
    if (!Collection)
        return -1;
    for (int i = 0; i < Collection->GetCount(); ++i)
        if (Collection->GetItem(i) == this)
            return i;
    return -1;
}

void TCollectionItem::SetDisplayName(const std::string& value)
{
    (void)value;
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    if (Collection)
        Collection->Changed(allItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory factory) : Factory(std::move(factory)) {}

TCollection::~TCollection()
{
    // Items go without telling Update: the collection is on its way out.
    UpdateCount = 1;
    Items.clear();
}

TCollectionItem* TCollection::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return Items[static_cast<size_t>(index)].get();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    const auto it = std::find_if(Items.begin(), Items.end(), [id](const auto& item) { return item->ID == id; });
    return it == Items.end() ? nullptr : it->get();
}

TCollectionItem* TCollection::Add()
{
    std::unique_ptr<TCollectionItem> item = Factory(*this);
    item->Collection = this;
    item->ID = NextID++;
    Items.push_back(std::move(item));
    Changed(nullptr);
    return Items.back().get();
}

void TCollection::Delete(int index)
{
    GetItem(index); // the bounds check
    Items.erase(Items.begin() + index);
    Changed(nullptr);
}

void TCollection::Clear()
{
    if (Items.empty())
        return;
    Items.clear();
    Changed(nullptr);
}

void TCollection::EndUpdate()
{
    if (UpdateCount > 0 && --UpdateCount == 0)
        Changed(nullptr);
}

void TCollection::Changed(TCollectionItem* item)
{
    if (UpdateCount == 0)
        Update(item);
}

void TCollection::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    try {
        Clear();
        for (const auto& item : other->Items)
            Add()->Assign(item.get());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}
