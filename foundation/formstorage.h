#pragma once
// Form storage: the form placement that also keeps, in the form's section,
// named values (TStoredValues), each optionally scrambled with a key text,
// and the published properties named by its stored items (component name +
// "." + property name), a list kept in step with the form's components.
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formplacement.h"
#include "foundation/propsstorage.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/variant.h"

class TStoredValue;

using TStoredValueEvent = std::function<void(TStoredValue* sender, Variant& value)>;

class TStoredValue : public TCollectionItem {
public:
    explicit TStoredValue(TCollection* collection) : TCollectionItem(collection) {}

    std::string ClassName() const override { return "TStoredValue"; }
    void Assign(const TPersistent* source) override;
    std::string GetDisplayName() const override;
    // Raises Exception "String list does not allow duplicates" when another
    // value of the collection has the name (ignoring case).
    void SetDisplayName(const std::string& value) override;

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& value) { SetDisplayName(value); }
    const Variant& GetValue() const { return Value; }
    void SetValue(const Variant& value) { Value = value; }
    const std::string& GetKeyString() const { return KeyString; }
    void SetKeyString(const std::string& value) { KeyString = value; }
    void Clear() { Value = Variant(); }
    // Whether a form writer would write Value: only when it is assigned.
    bool IsValueStored() const { return !Value.IsEmpty(); }

    virtual void Save();
    virtual void Restore();

    TStoredValueEvent OnSave;
    TStoredValueEvent OnRestore;

private:
    TFormPlacement* Storage() const;
    std::string StoredText(const Variant& value) const;

    std::string Name;
    Variant Value;
    std::string KeyString;
};

class TStoredValues : public TOwnedCollection {
public:
    explicit TStoredValues(TFormPlacement* storage);

    std::string ClassName() const override { return "TStoredValues"; }
    TFormPlacement* GetStorage() const { return StorageOf; }
    int IndexOf(const std::string& name) const; // ignoring case, -1 when none
    TStoredValue* GetItem(int index) const;
    void SetItem(int index, const TStoredValue* value);
    TStoredValue* GetStoredValue(const std::string& name) const; // null when none
    TStoredValue* Add() { return static_cast<TStoredValue*>(TCollection::Add()); }
    // Assigns value into the item of that name; nothing when there is none.
    void SetStoredValue(const std::string& name, const TStoredValue* value);
    virtual void SaveValues();
    virtual void RestoreValues();

private:
    TFormPlacement* StorageOf;
};

class TFormStorage : public TFormPlacement {
public:
    explicit TFormStorage(TComponent* owner);
    ~TFormStorage() override;

    std::string ClassName() const override { return "TFormStorage"; }
    void Loaded() override;
    // The step a form writer takes first: entries get their components'
    // present names.
    void WriteState();

    TStringList& GetStoredProps() { return StoredProps; }
    // Copies the items and binds each to its component of the owner.
    void SetStoredProps(const TStrings& value);
    TStoredValues& GetStoredValues() { return *StoredValues; }
    void SetStoredValues(const TStoredValues& value) { StoredValues->Assign(&value); }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void SavePlacement() override;
    void RestorePlacement() override;
    // The stored items' properties in the form's section; restoring swallows
    // every error (the properties keep their values).
    virtual void SaveProperties();
    virtual void RestoreProperties();

private:
    // Entries whose component is object go (owned ones and widgets alike).
    void ComponentGone(const TObject* object);
    void WatchWidgets();

    TStringList StoredProps;
    std::unique_ptr<TStoredValues> StoredValues;
    std::vector<QMetaObject::Connection> Watches;
};
