#pragma once
// TList: an ordered list of untyped pointers; a bad index raises EListError
// "List index out of bounds (%d)".
#include <cstdint>
#include <functional>
#include <vector>

class TList {
public:
    using TListSortCompare = int (*)(void* item1, void* item2);

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    int Remove(void* item); // the index it had, or -1
    int IndexOf(const void* item) const;
    void Clear() { Items.clear(); }
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void Pack(); // drops the null entries
    void Sort(TListSortCompare compare);
    void* First() const { return Get(0); }
    void* Last() const { return Get(GetCount() - 1); }
    void* Extract(void* item); // removes without freeing; null when absent

    int GetCount() const { return static_cast<int>(Items.size()); }
    void SetCount(int count);
    void* Get(int index) const;
    void Put(int index, void* item);
    void* operator[](int index) const { return Get(index); }
    int GetCapacity() const { return static_cast<int>(Items.capacity()); }
    void SetCapacity(int capacity);

private:
    void CheckIndex(int index) const;
    std::vector<void*> Items;
};
