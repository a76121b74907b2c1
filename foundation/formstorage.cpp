#include "foundation/formstorage.h"

#include <QWidget>

#include "foundation/apputils.h"
#include "foundation/inifiles.h"
#include "foundation/strutils.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/control.h"

namespace {

TObject* EntryObject(const TStrings& list, int index) { return static_cast<TObject*>(list.GetObject(index)); }

} // namespace

void TStoredValue::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TStoredValue*>(source);
    if (!other)
        return;
    Value = other->Value;
    SetDisplayName(other->Name);
    KeyString = other->KeyString;
}

std::string TStoredValue::GetDisplayName() const { return Name.empty() ? TCollectionItem::GetDisplayName() : Name; }

void TStoredValue::SetDisplayName(const std::string& value)
{
    const auto* values = dynamic_cast<const TStoredValues*>(GetCollection());
    if (!value.empty() && !SameText(value, Name) && values && values->IndexOf(value) >= 0)
        throw Exception("String list does not allow duplicates");
    Name = value;
    TCollectionItem::SetDisplayName(value);
}

TFormPlacement* TStoredValue::Storage() const
{
    const auto* values = dynamic_cast<const TStoredValues*>(GetCollection());
    return values ? values->GetStorage() : nullptr;
}

std::string TStoredValue::StoredText(const Variant& value) const
{
    const std::string text = value.AsString();
    return KeyString.empty() ? text : XorEncode(KeyString, text);
}

void TStoredValue::Save()
{
    TFormPlacement* storage = Storage();
    if (!storage)
        return;
    Variant saved = Value;
    if (OnSave)
        OnSave(this, saved);
    storage->WriteString(Name, StoredText(saved));
}

void TStoredValue::Restore()
{
    TFormPlacement* storage = Storage();
    if (!storage)
        return;
    std::string text = storage->ReadString(Name, StoredText(Value));
    if (!KeyString.empty())
        text = XorDecode(KeyString, text);
    Variant restored(text);
    if (OnRestore)
        OnRestore(this, restored);
    Value = restored;
}

TStoredValues::TStoredValues(TFormPlacement* storage)
    : TOwnedCollection(storage, [](TCollection& owner) { return std::make_unique<TStoredValue>(&owner); }),
      StorageOf(storage)
{
}

int TStoredValues::IndexOf(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (SameText(GetItem(i)->GetName(), name))
            return i;
    return -1;
}

TStoredValue* TStoredValues::GetItem(int index) const { return static_cast<TStoredValue*>(TCollection::GetItem(index)); }

void TStoredValues::SetItem(int index, const TStoredValue* value) { GetItem(index)->Assign(value); }

TStoredValue* TStoredValues::GetStoredValue(const std::string& name) const
{
    const int index = IndexOf(name);
    return index < 0 ? nullptr : GetItem(index);
}

void TStoredValues::SetStoredValue(const std::string& name, const TStoredValue* value)
{
    if (TStoredValue* item = GetStoredValue(name))
        item->Assign(value);
}

void TStoredValues::SaveValues()
{
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->Save();
}

void TStoredValues::RestoreValues()
{
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->Restore();
}

TFormStorage::TFormStorage(TComponent* owner)
    : TFormPlacement(owner), StoredValues(std::make_unique<TStoredValues>(this))
{
}

TFormStorage::~TFormStorage()
{
    for (const QMetaObject::Connection& watch : Watches)
        QObject::disconnect(watch);
}

void TFormStorage::Loaded()
{
    TFormPlacement::Loaded();
    UpdateStoredList(GetOwner(), &StoredProps, true);
    WatchWidgets();
}

void TFormStorage::WriteState() { UpdateStoredList(GetOwner(), &StoredProps, false); }

void TFormStorage::SetStoredProps(const TStrings& value)
{
    StoredProps.Assign(value);
    UpdateStoredList(GetOwner(), &StoredProps, true);
    WatchWidgets();
}

void TFormStorage::Notification(TComponent* component, TOperation operation)
{
    TFormPlacement::Notification(component, operation);
    if (operation == opRemove && !IsDestroying())
        ComponentGone(component);
}

void TFormStorage::ComponentGone(const TObject* object)
{
    for (int i = StoredProps.GetCount() - 1; i >= 0; --i)
        if (EntryObject(StoredProps, i) == object)
            StoredProps.Delete(i);
}

void TFormStorage::WatchWidgets()
{
    for (const QMetaObject::Connection& watch : Watches)
        QObject::disconnect(watch);
    Watches.clear();
    for (int i = 0; i < StoredProps.GetCount(); ++i) {
        TObject* object = EntryObject(StoredProps, i);
        // A widget tells of its end by its signal: by then it is no
        // TWidgetComponent any more, so the entry is found by address.
        if (auto* widget = dynamic_cast<QWidget*>(object))
            Watches.push_back(QObject::connect(widget, &QObject::destroyed, [this, object] { ComponentGone(object); }));
    }
}

void TFormStorage::SavePlacement()
{
    TFormPlacement::SavePlacement();
    SaveProperties();
    StoredValues->SaveValues();
}

void TFormStorage::RestorePlacement()
{
    TFormPlacement::RestorePlacement();
    RestoreProperties();
    StoredValues->RestoreValues();
}

void TFormStorage::SaveProperties()
{
    TPropsStorage storage;
    storage.SetSection(GetIniSection());
    storage.OnWriteString = [this](const std::string& section, const std::string& item, const std::string& value) {
        DoWriteString(section, item, value);
    };
    storage.OnEraseSection = [this](const std::string& section) { IniEraseSection(GetIniFile(), section); };
    storage.StoreObjectsProps(GetOwner(), StoredProps);
}

void TFormStorage::RestoreProperties()
{
    TPropsStorage storage;
    storage.SetSection(GetIniSection());
    storage.OnReadString = [this](const std::string& section, const std::string& item,
                                  const std::string& defaultValue) { return DoReadString(section, item, defaultValue); };
    try {
        storage.LoadObjectsProps(GetOwner(), StoredProps);
    } catch (...) {
        // The properties keep their values.
    }
}
