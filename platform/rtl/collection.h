#pragma once
// TCollection of the class library: an ordered list of owned items of one
// item class, each knowing its collection, index and a lasting ID; changes
// are told to Update, once at the end of an update bracket.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* collection) : Collection(collection) {}

    std::string ClassName() const override { return "TCollectionItem"; }
    TCollection* GetCollection() const { return Collection; }
    int GetIndex() const; // -1 outside a collection
    int GetID() const { return ID; }
    // The class name unless a subclass knows better.
    virtual std::string GetDisplayName() const { return ClassName(); }
    virtual void SetDisplayName(const std::string& value);

protected:
    // Tells the collection: this item changed, or (allItems) all of them.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* Collection;
    int ID = 0;
};

class TCollection : public TPersistent {
public:
    // Makes an item of the collection's item class.
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection& collection)>;

    explicit TCollection(TItemFactory factory);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    std::string ClassName() const override { return "TCollection"; }
    int GetCount() const { return static_cast<int>(Items.size()); }
    // Raises EListError "List index out of bounds (%d)" outside the list.
    TCollectionItem* GetItem(int index) const;
    TCollectionItem* FindItemID(int id) const;
    TCollectionItem* Add();
    // An item of the collection's item class that is not in it, to look at.
    std::unique_ptr<TCollectionItem> MakeItem() { return Factory(*this); }
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate();
    // From another collection: its items, each assigned into a new one.
    void Assign(const TPersistent* source) override;

protected:
    friend class TCollectionItem;
    // Null for the whole collection.
    virtual void Update(TCollectionItem* item) { (void)item; }
    void Changed(TCollectionItem* item);

private:
    TItemFactory Factory;
    std::vector<std::unique_ptr<TCollectionItem>> Items;
    int UpdateCount = 0;
    int NextID = 0;
};

// A collection with an owner (the component it belongs to).
class TOwnedCollection : public TCollection {
public:
    TOwnedCollection(TPersistent* owner, TItemFactory factory) : TCollection(std::move(factory)), Owner(owner) {}
    std::string ClassName() const override { return "TOwnedCollection"; }
    TPersistent* GetOwner() const { return Owner; }

private:
    TPersistent* Owner;
};
