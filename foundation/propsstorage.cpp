#include "foundation/propsstorage.h"

#include <QMetaEnum>
#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>

#include "foundation/apputils.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/variant.h"
#include "platform/ui/control.h"

namespace {

TObject* EntryObject(const TStrings& list, int index) { return static_cast<TObject*>(list.GetObject(index)); }

// Qt's own classes publish nothing of the class library's.
bool IsQtClass(const QMetaObject* meta) { return meta->className()[0] == 'Q'; }

const QMetaObject* DeclaringClass(const QMetaObject* meta, int index)
{
    while (meta->superClass() && index < meta->propertyOffset())
        meta = meta->superClass();
    return meta;
}

bool IsTextKind(TTypeKind kind) { return kind == tkString || kind == tkWChar || kind == tkLString; }

template <typename T>
bool IsType(const QMetaType& type)
{
    return type == QMetaType::fromType<T>();
}

// The value of a class-valued property, by what it points to.
struct TClassValue {
    TStrings* Strings = nullptr;
    TCollection* Collection = nullptr;
    TObject* Component = nullptr; // a TComponent or one of our widgets
    bool IsComponent = false;     // a reference, also when null
    TPublished Nested;            // any other object with published properties
};

bool IsComponentType(const QMetaType& type)
{
    return (type.flags() & QMetaType::PointerToQObject) != 0;
}

TClassValue ClassValue(const QMetaProperty& property, const QVariant& value)
{
    TClassValue result;
    const QMetaType type = property.metaType();
    if (IsType<TStrings*>(type))
        result.Strings = value.value<TStrings*>();
    else if (IsType<TStringList*>(type))
        result.Strings = value.value<TStringList*>();
    else if (IsType<TCollection*>(type))
        result.Collection = value.value<TCollection*>();
    else if (IsType<TOwnedCollection*>(type))
        result.Collection = value.value<TOwnedCollection*>();
    else if (type.flags() & QMetaType::PointerToGadget)
        result.Nested = TPublished(*static_cast<void* const*>(value.constData()), type.metaObject());
    else if (IsComponentType(type)) {
        QObject* object = value.value<QObject*>();
        auto* component = dynamic_cast<TObject*>(object);
        if (!object || dynamic_cast<TComponent*>(component) || dynamic_cast<TWidgetComponent*>(component)) {
            result.IsComponent = true;
            result.Component = component;
        } else {
            result.Nested = TPublished(object);
        }
    }
    return result;
}

// The component a component belongs to: a TComponent's owner, a widget's
// form.
const TComponent* ComponentOwner(const TObject* component)
{
    if (const auto* owned = dynamic_cast<const TComponent*>(component))
        return owned->GetOwner();
    const auto* widget = dynamic_cast<const QWidget*>(component);
    if (!widget || widget->window() == widget)
        return nullptr;
    return dynamic_cast<const TComponent*>(widget->window());
}

std::string OwnerName(const TComponent& owner)
{
    if (!owner.GetName().empty())
        return owner.GetName();
    const std::string className = owner.ClassName();
    return !className.empty() && (className[0] == 'T' || className[0] == 't') ? className.substr(1) : className;
}

const TComponent* FindScreenForm(const std::string& name)
{
    for (QWidget* widget : ScreenForms())
        if (const auto* form = dynamic_cast<const TComponent*>(widget); form && SameText(form->GetName(), name))
            return form;
    return nullptr;
}

// General format with the given significant digits, always with '.'.
template <typename T>
std::string FloatText(T value, int digits)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::setprecision(digits) << value;
    std::string text = out.str();
    // The class library writes exponents as "E" followed by the bare number.
    const size_t e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e) + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

// Text with DecimalSeparator as the decimal point.
bool TextToFloat(std::string text, long double& value)
{
    if (text.empty() || (DecimalSeparator != '.' && text.find('.') != std::string::npos))
        return false;
    std::replace(text.begin(), text.end(), DecimalSeparator, '.');
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

std::vector<std::string> SetWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == ',' || c == '[' || c == ']') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

std::string ItemName(int index) { return "Item" + std::to_string(index); }

// Stored items may have gaps (each is loaded empty), but a count that runs
// this far past the last stored item was damaged: nothing is loaded then.
constexpr int MaxMissingItems = 1024;

[[noreturn]] void DamagedCount() { throw EReadError("Invalid property value"); }

// The stored lists' components, each with its properties.
class TInfoLists {
public:
    void Add(const std::string& name, TObject* component)
    {
        if (!Find(name))
            Lists.emplace_back(name, std::make_unique<TPropInfoList>(component, tkProperties));
    }
    const TPropInfoList* Find(const std::string& name) const
    {
        for (const auto& [listName, list] : Lists)
            if (SameText(listName, name))
                return list.get();
        return nullptr;
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TPropInfoList>>> Lists;
};

// Any error gives no list, and the whole store or load is skipped.
std::unique_ptr<TInfoLists> CreateInfoList(const TComponent* component, TStrings& storedList)
{
    try {
        UpdateStoredList(component, &storedList, false);
        auto info = std::make_unique<TInfoLists>();
        for (int i = 0; i < storedList.GetCount(); ++i)
            if (TObject* object = EntryObject(storedList, i))
                info->Add(ComponentName(object), object);
        return info;
    } catch (...) {
        return nullptr;
    }
}

} // namespace

TPublished::TPublished(QObject* object) : Object(object), Meta(object ? object->metaObject() : nullptr) {}

TPublished::TPublished(TObject* object) : TPublished(dynamic_cast<QObject*>(object)) {}

QVariant TPublished::Read(const QMetaProperty& property) const
{
    return Object ? property.read(Object) : property.readOnGadget(Gadget);
}

bool TPublished::Write(const QMetaProperty& property, const QVariant& value) const
{
    return Object ? property.write(Object, value) : property.writeOnGadget(Gadget, value);
}

TTypeKind PropKind(const QMetaProperty& property)
{
    if (property.isFlagType())
        return tkSet;
    if (property.isEnumType())
        return tkEnumeration;
    const QMetaType type = property.metaType();
    switch (type.id()) {
    case QMetaType::Bool: return tkEnumeration;
    case QMetaType::Char: return tkChar;
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt: return tkInteger;
    case QMetaType::Long:
    case QMetaType::ULong: return sizeof(long) > 4 ? tkInt64 : tkInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return tkInt64;
    case QMetaType::Float:
    case QMetaType::Double: return tkFloat;
    default: break;
    }
    if (IsType<long double>(type))
        return tkFloat;
    if (IsType<std::string>(type))
        return tkString;
    if (IsType<Variant>(type))
        return tkVariant;
    if (IsType<TStrings*>(type) || IsType<TStringList*>(type) || IsType<TCollection*>(type) ||
        IsType<TOwnedCollection*>(type) || (type.flags() & QMetaType::PointerToGadget) || IsComponentType(type))
        return tkClass;
    return tkUnknown;
}

TPropInfoList::TPropInfoList(const TPublished& object, TTypeKinds filter)
{
    const QMetaObject* meta = object.MetaObject();
    if (!meta)
        return;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const TTypeKind kind = PropKind(property);
        if (!IsQtClass(DeclaringClass(meta, i)) && (filter & TypeKind(kind)))
            Items.push_back({property, kind, property.name()});
    }
}

bool TPropInfoList::Contains(const TPropInfo& info) const
{
    return std::any_of(Items.begin(), Items.end(), [&](const TPropInfo& item) {
        return item.Property.metaType() == info.Property.metaType() && SameText(item.Name, info.Name);
    });
}

const TPropInfo* TPropInfoList::Find(const std::string& name) const
{
    for (const TPropInfo& item : Items)
        if (SameText(item.Name, name))
            return &item;
    return nullptr;
}

void TPropInfoList::Delete(int index) { Items.erase(Items.begin() + index); }

void TPropInfoList::Intersect(const TPropInfoList& list)
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (!list.Contains(Get(i)))
            Delete(i);
}

std::string CreateStoredItem(const std::string& compName, const std::string& propName)
{
    if (compName.empty() || propName.empty())
        return {};
    return compName + "." + propName;
}

bool ParseStoredItem(const std::string& item, std::string& compName, std::string& propName)
{
    const size_t dot = item.find('.');
    if (item.empty() || dot == std::string::npos)
        return false;
    compName = Trim(item.substr(0, dot));
    propName = Trim(item.substr(dot + 1));
    return !compName.empty() && !propName.empty();
}

TObject* FindFormComponent(const TComponent* form, const std::string& name)
{
    if (!form || name.empty())
        return nullptr;
    if (TComponent* owned = form->FindComponent(name))
        return owned;
    const auto* widget = dynamic_cast<const QWidget*>(form);
    if (!widget)
        return nullptr;
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (auto* component = dynamic_cast<TWidgetComponent*>(child); component && SameText(component->GetName(), name))
            return component;
    return nullptr;
}

void UpdateStoredList(const TComponent* form, TStrings* storedList, bool fromForm)
{
    if (!form || !storedList)
        return;
    for (int i = storedList->GetCount() - 1; i >= 0; --i) {
        std::string compName;
        std::string propName;
        if (!ParseStoredItem(storedList->Get(i), compName, propName)) {
            storedList->Delete(i);
            continue;
        }
        if (fromForm) {
            if (TObject* component = FindFormComponent(form, compName))
                storedList->PutObject(i, component);
            else
                storedList->Delete(i);
            continue;
        }
        // A renamed component keeps its entries; an unnamed one leaves an
        // empty entry, which the next pass drops.
        if (const TObject* component = EntryObject(*storedList, i))
            storedList->Put(i, CreateStoredItem(ComponentName(component), propName));
        else
            storedList->Delete(i);
    }
}

std::string TPropsStorage::ReadString(const std::string& section, const std::string& item,
                                      const std::string& defaultValue)
{
    return OnReadString ? OnReadString(section, item, defaultValue) : std::string();
}

void TPropsStorage::WriteString(const std::string& section, const std::string& item, const std::string& value)
{
    if (OnWriteString)
        OnWriteString(section, item, value);
}

void TPropsStorage::EraseSection(const std::string& section)
{
    if (OnEraseSection)
        OnEraseSection(section);
}

bool TPropsStorage::ReadStored(const std::string& section, const std::string& item, std::string& value)
{
    // No text equals both defaults.
    value = ReadString(section, item, "\x01");
    if (value != "\x01")
        return true;
    value = ReadString(section, item, "\x02");
    return value != "\x02";
}

std::unique_ptr<TPropsStorage> TPropsStorage::Nested(const TPublished& instance, const std::string& prefix,
                                                     const std::string& section) const
{
    std::unique_ptr<TPropsStorage> storage = CreateStorage();
    storage->Instance = instance;
    storage->Prefix = prefix;
    storage->Section = section;
    storage->OnReadString = OnReadString;
    storage->OnWriteString = OnWriteString;
    storage->OnEraseSection = OnEraseSection;
    return storage;
}

void TPropsStorage::StoreAll()
{
    const TPropInfoList list(Instance, tkProperties);
    for (int i = 0; i < list.GetCount(); ++i)
        StoreAnyProperty(list.Get(i));
}

void TPropsStorage::LoadAll()
{
    const TPropInfoList list(Instance, tkProperties);
    for (int i = 0; i < list.GetCount(); ++i)
        LoadAnyProperty(list.Get(i));
}

std::string TPropsStorage::StoredText(const TPropInfo& info)
{
    switch (info.Kind) {
    case tkInteger: return StoreIntegerProperty(info);
    case tkChar:
    case tkWChar: return StoreCharProperty(info);
    case tkEnumeration: return StoreEnumProperty(info);
    case tkFloat: return StoreFloatProperty(info);
    case tkString:
    case tkLString: return StoreStringProperty(info);
    case tkSet: return StoreSetProperty(info);
    case tkClass: return StoreClassProperty(info);
    case tkVariant: return StoreVariantProperty(info);
    case tkInt64: return StoreInt64Property(info);
    default: return {};
    }
}

void TPropsStorage::StoreAnyProperty(const TPropInfo& info)
{
    if (Instance.IsNull())
        return;
    const std::string text = Trim(StoredText(info));
    if (text.empty() && !IsTextKind(info.Kind))
        return;
    WriteString(Section, GetItemName(info.Name), text);
}

void TPropsStorage::LoadAnyProperty(const TPropInfo& info)
{
    if (Instance.IsNull())
        return;
    try {
        const std::string defaultText = info.Kind == tkClass ? std::string() : Trim(StoredText(info));
        std::string text;
        if (!defaultText.empty() || IsTextKind(info.Kind) || info.Kind == tkClass)
            text = Trim(ReadString(Section, GetItemName(info.Name), defaultText));
        switch (info.Kind) {
        case tkInteger: return LoadIntegerProperty(text, info);
        case tkChar:
        case tkWChar: return LoadCharProperty(text, info);
        case tkEnumeration: return LoadEnumProperty(text, info);
        case tkFloat: return LoadFloatProperty(text, info);
        case tkString:
        case tkLString: return LoadStringProperty(text, info);
        case tkSet: return LoadSetProperty(text, info);
        case tkClass: return LoadClassProperty(text, info);
        case tkVariant: return LoadVariantProperty(text, info);
        case tkInt64: return LoadInt64Property(text, info);
        default: return;
        }
    } catch (...) {
        // The property keeps its value.
    }
}

void TPropsStorage::StoreProperties(const TStrings& propList)
{
    const TPropInfoList list(Instance, tkProperties);
    for (int i = 0; i < propList.GetCount(); ++i)
        if (const TPropInfo* info = list.Find(propList.Get(i)))
            StoreAnyProperty(*info);
}

void TPropsStorage::LoadProperties(const TStrings& propList)
{
    const TPropInfoList list(Instance, tkProperties);
    for (int i = 0; i < propList.GetCount(); ++i)
        if (const TPropInfo* info = list.Find(propList.Get(i)))
            LoadAnyProperty(*info);
}

template <typename Process>
void TPropsStorage::ForObjectsProps(TComponent* component, TStrings& storedList, Process process)
{
    const std::unique_ptr<TInfoLists> info = CreateInfoList(component, storedList);
    if (!info)
        return;
    struct TOwnerScope {
        TComponent*& Owner;
        ~TOwnerScope() { Owner = nullptr; }
    } scope{OwnerComponent = component};
    for (int i = 0; i < storedList.GetCount(); ++i) {
        std::string compName;
        std::string propName;
        if (!ParseStoredItem(storedList.Get(i), compName, propName))
            continue;
        TObject* object = EntryObject(storedList, i);
        Instance = TPublished(object);
        Prefix = ComponentName(object);
        const TPropInfoList* props = info->Find(Prefix);
        if (!props)
            continue;
        Prefix += "_";
        if (const TPropInfo* property = props->Find(propName))
            process(*property);
    }
}

void TPropsStorage::StoreObjectsProps(TComponent* component, TStrings& storedList)
{
    ForObjectsProps(component, storedList, [this](const TPropInfo& info) { StoreAnyProperty(info); });
}

void TPropsStorage::LoadObjectsProps(TComponent* component, TStrings& storedList)
{
    ForObjectsProps(component, storedList, [this](const TPropInfo& info) { LoadAnyProperty(info); });
}

std::string TPropsStorage::StoreIntegerProperty(const TPropInfo& info)
{
    return IntToStr(Instance.Read(info.Property).toLongLong());
}

std::string TPropsStorage::StoreCharProperty(const TPropInfo& info)
{
    return std::string(1, Instance.Read(info.Property).value<char>());
}

std::string TPropsStorage::StoreEnumProperty(const TPropInfo& info)
{
    const QVariant value = Instance.Read(info.Property);
    if (info.Property.metaType().id() == QMetaType::Bool)
        return value.toBool() ? "True" : "False";
    const char* key = info.Property.enumerator().valueToKey(value.toInt());
    return key ? key : "";
}

std::string TPropsStorage::StoreFloatProperty(const TPropInfo& info)
{
    const QVariant value = Instance.Read(info.Property);
    const QMetaType type = info.Property.metaType();
    if (type.id() == QMetaType::Float)
        return FloatText(value.value<float>(), 7);
    if (IsType<long double>(type))
        return FloatText(value.value<long double>(), 18);
    return FloatText(value.toDouble(), 15);
}

std::string TPropsStorage::StoreStringProperty(const TPropInfo& info)
{
    return Instance.Read(info.Property).value<std::string>();
}

std::string TPropsStorage::StoreSetProperty(const TPropInfo& info)
{
    const auto bits = static_cast<std::uint32_t>(Instance.Read(info.Property).toInt());
    const QMetaEnum members = info.Property.enumerator();
    std::string text;
    for (int ordinal = 0; ordinal < 32; ++ordinal) {
        const auto bit = static_cast<std::uint32_t>(1) << ordinal;
        const char* name = (bits & bit) ? members.valueToKey(static_cast<int>(bit)) : nullptr;
        if (name)
            text += (text.empty() ? "" : ",") + std::string(name);
    }
    return "[" + text + "]";
}

std::string TPropsStorage::StoreVariantProperty(const TPropInfo& info)
{
    return Instance.Read(info.Property).value<Variant>().AsString();
}

std::string TPropsStorage::StoreInt64Property(const TPropInfo& info)
{
    const QVariant value = Instance.Read(info.Property);
    if (info.Property.metaType().id() == QMetaType::ULongLong || info.Property.metaType().id() == QMetaType::ULong)
        return std::to_string(value.toULongLong());
    return IntToStr(value.toLongLong());
}

std::string TPropsStorage::StoreClassProperty(const TPropInfo& info)
{
    const TClassValue value = ClassValue(info.Property, Instance.Read(info.Property));
    if (value.IsComponent)
        return StoreComponentProperty(info);
    if (value.Strings)
        StoreStringsProperty(info, *value.Strings);
    if (value.Collection)
        StoreCollectionProperty(info, *value.Collection);
    if (!value.Nested.IsNull())
        Nested(value.Nested, Prefix + info.Name, Section)->StoreAll();
    return {};
}

void TPropsStorage::StoreStringsProperty(const TPropInfo& info, const TStrings& strings)
{
    const std::string section = ClassSection(info);
    EraseSection(section);
    if (strings.GetCount() == 0)
        return;
    WriteString(section, "Count", IntToStr(strings.GetCount()));
    for (int i = 0; i < strings.GetCount(); ++i)
        WriteString(section, ItemName(i), strings.Get(i));
}

void TPropsStorage::StoreCollectionProperty(const TPropInfo& info, const TCollection& collection)
{
    const std::string section = ClassSection(info);
    EraseSection(section);
    WriteString(Section, GetItemName(info.Name) + ".Count", IntToStr(collection.GetCount()));
    for (int i = 0; i < collection.GetCount(); ++i)
        Nested(TPublished(collection.GetItem(i)), ItemName(i) + "_", section)->StoreAll();
}

std::string TPropsStorage::StoreComponentProperty(const TPropInfo& info)
{
    const TObject* component = ClassValue(info.Property, Instance.Read(info.Property)).Component;
    if (!component)
        return "(null)";
    const TComponent* owner = ComponentOwner(component);
    if (!owner || owner == OwnerComponent)
        return ComponentName(component);
    return OwnerName(*owner) + "." + ComponentName(component);
}

void TPropsStorage::LoadIntegerProperty(const std::string& text, const TPropInfo& info)
{
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > UINT32_MAX)
        value = 0;
    Instance.Write(info.Property, QVariant(static_cast<qlonglong>(value)));
}

void TPropsStorage::LoadCharProperty(const std::string& text, const TPropInfo& info)
{
    if (!text.empty())
        Instance.Write(info.Property, QVariant::fromValue(text[0]));
}

void TPropsStorage::LoadEnumProperty(const std::string& text, const TPropInfo& info)
{
    if (info.Property.metaType().id() == QMetaType::Bool) {
        if (SameText(text, "True") || SameText(text, "False"))
            Instance.Write(info.Property, QVariant(SameText(text, "True")));
        return;
    }
    const QMetaEnum names = info.Property.enumerator();
    int found = -1;
    for (int i = 0; i < names.keyCount(); ++i)
        if (SameText(names.key(i), text) && (found < 0 || names.value(i) < names.value(found)))
            found = i;
    if (found >= 0)
        Instance.Write(info.Property, QVariant(names.value(found)));
}

void TPropsStorage::LoadFloatProperty(const std::string& text, const TPropInfo& info)
{
    std::string local = text;
    std::replace(local.begin(), local.end(), '.', DecimalSeparator);
    long double value = 0;
    if (!TextToFloat(local, value))
        return;
    const QMetaType type = info.Property.metaType();
    if (type.id() == QMetaType::Float)
        Instance.Write(info.Property, QVariant(static_cast<float>(value)));
    else if (IsType<long double>(type))
        Instance.Write(info.Property, QVariant::fromValue(value));
    else
        Instance.Write(info.Property, QVariant(static_cast<double>(value)));
}

void TPropsStorage::LoadStringProperty(const std::string& text, const TPropInfo& info)
{
    Instance.Write(info.Property, QVariant::fromValue(text));
}

void TPropsStorage::LoadSetProperty(const std::string& text, const TPropInfo& info)
{
    const QMetaEnum members = info.Property.enumerator();
    std::uint32_t bits = 0;
    // Words that name no member are skipped.
    for (const std::string& word : SetWords(text)) {
        for (int i = 0; i < members.keyCount(); ++i) {
            const auto bit = static_cast<std::uint32_t>(members.value(i));
            // One member: a single bit, its ordinal 0-31.
            if (SameText(members.key(i), word) && bit != 0 && (bit & (bit - 1)) == 0) {
                bits |= bit;
                break;
            }
        }
    }
    Instance.Write(info.Property, QVariant(static_cast<int>(bits)));
}

void TPropsStorage::LoadVariantProperty(const std::string& text, const TPropInfo& info)
{
    Instance.Write(info.Property, QVariant::fromValue(Variant(text)));
}

void TPropsStorage::LoadInt64Property(const std::string& text, const TPropInfo& info)
{
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value))
        value = 0;
    Instance.Write(info.Property, QVariant(static_cast<qlonglong>(value)));
}

void TPropsStorage::LoadClassProperty(const std::string& text, const TPropInfo& info)
{
    const TClassValue value = ClassValue(info.Property, Instance.Read(info.Property));
    if (value.IsComponent)
        return LoadComponentProperty(text, info);
    if (value.Strings)
        LoadStringsProperty(info, *value.Strings);
    if (value.Collection)
        LoadCollectionProperty(info, *value.Collection);
    if (!value.Nested.IsNull())
        Nested(value.Nested, Prefix + info.Name, Section)->LoadAll();
}

void TPropsStorage::LoadStringsProperty(const TPropInfo& info, TStrings& strings)
{
    const std::string section = ClassSection(info);
    const int count = StrToIntDef(Trim(ReadString(section, "Count", "0")), 0);
    if (count <= 0)
        return;
    TStringList lines;
    std::string line;
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        if (ReadStored(section, ItemName(i), line))
            missing = 0;
        else if (++missing > MaxMissingItems)
            DamagedCount();
        else
            line.clear();
        lines.Add(line);
    }
    strings.Assign(lines);
}

void TPropsStorage::LoadCollectionProperty(const TPropInfo& info, TCollection& collection)
{
    const std::string section = ClassSection(info);
    const std::string countText =
        Trim(ReadString(Section, GetItemName(info.Name) + ".Count", IntToStr(collection.GetCount())));
    const int count = std::max(StrToIntDef(countText, collection.GetCount()), 0);
    const bool recreate = count != collection.GetCount();
    if (recreate)
        CheckStoredItems(collection, section, count);
    collection.BeginUpdate();
    struct TUpdateScope {
        TCollection& Collection;
        ~TUpdateScope() { Collection.EndUpdate(); }
    } scope{collection};
    if (recreate) {
        collection.Clear();
        for (int i = 0; i < count; ++i)
            collection.Add();
    }
    for (int i = 0; i < collection.GetCount(); ++i)
        Nested(TPublished(collection.GetItem(i)), ItemName(i) + "_", section)->LoadAll();
}

void TPropsStorage::CheckStoredItems(TCollection& collection, const std::string& section, int count)
{
    const std::unique_ptr<TCollectionItem> model = collection.MakeItem();
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        if (HasStoredItem(TPublished(model.get()), ItemName(i) + "_", section))
            missing = 0;
        else if (++missing > MaxMissingItems)
            DamagedCount();
    }
}

bool TPropsStorage::HasStoredItem(const TPublished& item, const std::string& prefix, const std::string& section)
{
    const TPropInfoList list(item, tkProperties);
    std::string value;
    for (int i = 0; i < list.GetCount(); ++i)
        if (ReadStored(section, prefix + list.Get(i).Name, value))
            return true;
    return false;
}

void TPropsStorage::LoadComponentProperty(const std::string& text, const TPropInfo& info)
{
    if (text.empty())
        return;
    if (SameText(text, "(null)")) {
        Instance.Write(info.Property, QVariant(info.Property.metaType()));
        return;
    }
    const size_t dot = text.find('.');
    const std::string formName = dot == std::string::npos ? std::string() : text.substr(0, dot);
    const std::string name = dot == std::string::npos ? text : text.substr(dot + 1);
    const TComponent* container = formName.empty() ? OwnerComponent : FindScreenForm(formName);
    if (!container)
        return;
    auto* found = dynamic_cast<QObject*>(FindFormComponent(container, name));
    Instance.Write(info.Property, found ? QVariant::fromValue(found) : QVariant(info.Property.metaType()));
}
