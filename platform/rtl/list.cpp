#include "platform/rtl/list.h"

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
}

int TList::Add(void* item)
{
    Items.push_back(item);
    return GetCount() - 1;
}

void TList::Insert(int index, void* item)
{
    if (index < 0 || index > GetCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    Items.insert(Items.begin() + index, item);
}

void TList::Delete(int index)
{
    CheckIndex(index);
    Items.erase(Items.begin() + index);
}

int TList::Remove(void* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

int TList::IndexOf(const void* item) const
{
    const auto it = std::find(Items.begin(), Items.end(), item);
    return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(Items[index1], Items[index2]);
}

void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(newIndex);
    void* item = Get(curIndex);
    Items.erase(Items.begin() + curIndex);
    Items.insert(Items.begin() + newIndex, item);
}

void TList::Pack()
{
    Items.erase(std::remove(Items.begin(), Items.end(), nullptr), Items.end());
}

void TList::Sort(TListSortCompare compare)
{
    std::stable_sort(Items.begin(), Items.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

void* TList::Extract(void* item)
{
    return Remove(item) >= 0 ? item : nullptr;
}

void TList::SetCount(int count)
{
    if (count < 0)
        throw EListError(Format("List count out of bounds (%d)", {count}));
    Items.resize(static_cast<size_t>(count), nullptr);
}

void* TList::Get(int index) const
{
    CheckIndex(index);
    return Items[index];
}

void TList::Put(int index, void* item)
{
    CheckIndex(index);
    Items[index] = item;
}

void TList::SetCapacity(int capacity)
{
    if (capacity < GetCount())
        throw EListError(Format("List capacity out of bounds (%d)", {capacity}));
    Items.reserve(static_cast<size_t>(capacity));
}
