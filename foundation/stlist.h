#pragma once
// TStList: a doubly linked list of untyped data pointers with a one-entry
// position cache, sorted insertion, splitting and joining, a quicksort that
// exchanges data pointers, and the container stream format.
#include <memory>
#include <string>

#include "foundation/stbase.h"

class TStList;

class TStListNode : public TStNode {
public:
    explicit TStListNode(void* data) : TStNode(data) {}

    static TStNodeClass StaticClass();
    TStNodeClass ClassType() const override { return StaticClass(); }
    TStListNode* GetNext() const { return FNext; }
    TStListNode* GetPrev() const { return FPrev; }

private:
    friend class TStList;
    TStListNode* FNext = nullptr;
    TStListNode* FPrev = nullptr;
};

// A list class: its name (as streams store it), its base and its virtual
// constructor. A derived list declares its own with Parent =
// TStList::StaticClass() and overrides ClassType.
struct TStListClassInfo {
    const char* Name;
    const TStListClassInfo* Parent;
    std::unique_ptr<TStList> (*Create)(TStNodeClass nodeClass);
};
using TStListClass = const TStListClassInfo*;

class TStList : public TStContainer {
public:
    // nodeClass must be TStListNode or a descendant (else 52).
    explicit TStList(TStNodeClass nodeClass = TStListNode::StaticClass());
    ~TStList() override;

    static TStListClass StaticClass();
    virtual TStListClass ClassType() const { return StaticClass(); }
    std::string ClassName() const override { return ClassType()->Name; }

    void Assign(const TPersistent* source) override;
    void ForEachPointer(TIteratePointerFunc action, void* otherData) override;
    bool StoresPointers() const override { return true; }
    void Clear() override;
    // A failed load leaves the list empty, its loaded data disposed.
    void LoadFromStream(TStream& stream) override;
    void StoreToStream(TStream& stream) override;

    TStListNode* Append(void* data);
    TStListNode* Insert(void* data);
    TStListNode* InsertSorted(void* data);
    TStListNode* Place(void* data, TStListNode* p);
    TStListNode* PlaceBefore(void* data, TStListNode* p);
    void Delete(TStListNode* p);
    void MoveToHead(TStListNode* p);
    TStListNode* Next(TStListNode* p) { return p->FNext; }
    TStListNode* Prev(TStListNode* p) { return p->FPrev; }
    TStListNode* Nth(int index);
    TStListNode* NthFrom(TStListNode* p, int index);
    int Posn(TStListNode* p);
    int Distance(TStListNode* p1, TStListNode* p2);
    TStListNode* Find(void* data);
    // Action may free the node it is given (its neighbour is read first).
    TStListNode* Iterate(TIterateFunc action, bool up, void* otherData);
    // The nodes from p on move to a new list of this list's class; null when
    // p is not in this list.
    std::unique_ptr<TStList> Split(TStListNode* p);
    // list's nodes follow p; list is consumed. With a null p, list goes with
    // its nodes.
    void Join(TStListNode* p, std::unique_ptr<TStList> list);
    void Sort();

    TStListNode* Head() const { return FHead; }
    TStListNode* Tail() const { return FTail; }

private:
    TStListNode* NewNode(void* data);
    void CheckNode(TStListNode* p) const;
    void LinkAfter(TStListNode* n, TStListNode* after);
    void LinkBefore(TStListNode* n, TStListNode* before);
    static TStListNode* Walk(TStListNode* p, int steps);
    void LoadItems(TReader& reader);

    TStListNode* FHead = nullptr;
    TStListNode* FTail = nullptr;
    int LastIndex = -1;
    TStListNode* LastNode = nullptr;
};
