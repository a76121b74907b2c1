#pragma once
// Published-property storage: the published properties of objects written
// as text values through three handlers (read, write, erase a section) and
// read back, so that the store behind them stays the caller's choice. Stored
// items (component name + "." + property name) name the properties of a
// form's components that persist.
//
// Published properties are Q_PROPERTYs. An object of the class library that
// publishes some is also a QObject; a nested value that is no object of its
// own (TFont) is a Q_GADGET reached through a pointer property. Properties
// that Qt's own classes declare are not published.
#include <QMetaProperty>
#include <QVariant>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TCollection;
class TComponent;
class TObject;
class TStrings;

enum TTypeKind {
    tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod, tkWChar,
    tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};
using TTypeKinds = unsigned; // bits 1 << TTypeKind
constexpr TTypeKinds TypeKind(TTypeKind kind) { return 1u << kind; }
// Every kind but tkUnknown and tkMethod: the filter of every list built here.
constexpr TTypeKinds tkProperties = ~(TypeKind(tkUnknown) | TypeKind(tkMethod)) & ((1u << (tkDynArray + 1)) - 1);

// An object whose published properties are read and written: a QObject, or
// a gadget at an address.
class TPublished {
public:
    TPublished() = default;
    explicit TPublished(QObject* object);
    // The QObject side of a class-library object; none when it has none.
    explicit TPublished(TObject* object);
    TPublished(void* gadget, const QMetaObject* meta) : Gadget(gadget), Meta(gadget ? meta : nullptr) {}

    bool IsNull() const { return Meta == nullptr; }
    const QMetaObject* MetaObject() const { return Meta; }
    QVariant Read(const QMetaProperty& property) const;
    bool Write(const QMetaProperty& property, const QVariant& value) const;

private:
    QObject* Object = nullptr;
    void* Gadget = nullptr;
    const QMetaObject* Meta = nullptr;
};

struct TPropInfo {
    QMetaProperty Property;
    TTypeKind Kind = tkUnknown;
    std::string Name;
};

// The kind of a property by its type: integer (32 bits and narrower), char
// (char), enumeration (Q_ENUM, bool), float, string (std::string), set
// (Q_FLAG), class (a pointer to TStrings, TCollection, a QObject or a
// gadget), variant (Variant), Int64 (64-bit integers); anything else is
// tkUnknown.
TTypeKind PropKind(const QMetaProperty& property);

class TPropInfoList {
public:
    // The published properties of the object whose kinds are in filter, in
    // declaration order (empty for none).
    TPropInfoList(const TPublished& object, TTypeKinds filter);
    TPropInfoList(TObject* object, TTypeKinds filter) : TPropInfoList(TPublished(object), filter) {}

    int GetCount() const { return static_cast<int>(Items.size()); }
    const TPropInfo& Get(int index) const { return Items.at(static_cast<size_t>(index)); }
    // Same type and a name equal ignoring case.
    bool Contains(const TPropInfo& info) const;
    const TPropInfo* Find(const std::string& name) const; // ignoring case; null when none
    void Delete(int index);
    // Keeps only the entries that list contains.
    void Intersect(const TPropInfoList& list);

private:
    std::vector<TPropInfo> Items;
};

// Stored items. CreateStoredItem gives empty text when either part is.
std::string CreateStoredItem(const std::string& compName, const std::string& propName);
// False for text without "." or with an empty side (both trimmed).
bool ParseStoredItem(const std::string& item, std::string& compName, std::string& propName);
// A form's component by Name ignoring case: a TComponent it owns, else a
// descendant widget that is a TWidgetComponent; null when none.
TObject* FindFormComponent(const TComponent* form, const std::string& name);
// Entries from the last to the first: unparsable ones go; FromForm binds
// each to its component (or drops it), otherwise an entry with a component
// is rewritten with the component's present Name and one without goes.
void UpdateStoredList(const TComponent* form, TStrings* storedList, bool fromForm);

using TReadStrEvent =
    std::function<std::string(const std::string& section, const std::string& item, const std::string& defaultValue)>;
using TWriteStrEvent =
    std::function<void(const std::string& section, const std::string& item, const std::string& value)>;
using TEraseSectEvent = std::function<void(const std::string& section)>;

class TPropsStorage {
public:
    TPropsStorage() = default;
    virtual ~TPropsStorage() = default;
    TPropsStorage(const TPropsStorage&) = delete;
    TPropsStorage& operator=(const TPropsStorage&) = delete;

    const TPublished& GetInstance() const { return Instance; }
    void SetInstance(const TPublished& value) { Instance = value; }
    void SetInstance(TObject* value) { Instance = TPublished(value); }
    const std::string& GetPrefix() const { return Prefix; }
    void SetPrefix(const std::string& value) { Prefix = value; }
    const std::string& GetSection() const { return Section; }
    void SetSection(const std::string& value) { Section = value; }

    // One property of the instance (nothing without one). Loading never
    // raises: a text that does not convert leaves the property as it was.
    void StoreAnyProperty(const TPropInfo& info);
    void LoadAnyProperty(const TPropInfo& info);
    // The properties of those names (names not found are skipped).
    void StoreProperties(const TStrings& propList);
    void LoadProperties(const TStrings& propList);
    // All stored items of a component (normally a form).
    void StoreObjectsProps(TComponent* component, TStrings& storedList);
    void LoadObjectsProps(TComponent* component, TStrings& storedList);

    TReadStrEvent OnReadString;
    TWriteStrEvent OnWriteString;
    TEraseSectEvent OnEraseSection;

protected:
    // Without a handler: empty text (not the default), no write, no erase.
    virtual std::string ReadString(const std::string& section, const std::string& item,
                                   const std::string& defaultValue);
    virtual void WriteString(const std::string& section, const std::string& item, const std::string& value);
    virtual void EraseSection(const std::string& section);
    virtual std::string GetItemName(const std::string& propName) const { return Prefix + propName; }
    virtual std::unique_ptr<TPropsStorage> CreateStorage() const { return std::make_unique<TPropsStorage>(); }

    // The text form of the present value; class properties store their own
    // values and give text only for component references.
    std::string StoreIntegerProperty(const TPropInfo& info);
    std::string StoreCharProperty(const TPropInfo& info);
    std::string StoreEnumProperty(const TPropInfo& info);
    std::string StoreFloatProperty(const TPropInfo& info);
    std::string StoreStringProperty(const TPropInfo& info);
    std::string StoreSetProperty(const TPropInfo& info);
    std::string StoreClassProperty(const TPropInfo& info);
    std::string StoreVariantProperty(const TPropInfo& info);
    std::string StoreInt64Property(const TPropInfo& info);
    void StoreStringsProperty(const TPropInfo& info, const TStrings& strings);
    std::string StoreComponentProperty(const TPropInfo& info);

    void LoadIntegerProperty(const std::string& text, const TPropInfo& info);
    void LoadCharProperty(const std::string& text, const TPropInfo& info);
    void LoadEnumProperty(const std::string& text, const TPropInfo& info);
    void LoadFloatProperty(const std::string& text, const TPropInfo& info);
    void LoadStringProperty(const std::string& text, const TPropInfo& info);
    void LoadSetProperty(const std::string& text, const TPropInfo& info);
    void LoadClassProperty(const std::string& text, const TPropInfo& info);
    void LoadVariantProperty(const std::string& text, const TPropInfo& info);
    void LoadInt64Property(const std::string& text, const TPropInfo& info);
    // Count items, a gap in them loaded empty; EReadError "Invalid property
    // value" for a count that runs far past the items stored, and the list
    // stays as it was.
    void LoadStringsProperty(const TPropInfo& info, TStrings& strings);
    void LoadComponentProperty(const std::string& text, const TPropInfo& info);

private:
    std::string StoredText(const TPropInfo& info);
    // A storage for the published properties of a nested object.
    std::unique_ptr<TPropsStorage> Nested(const TPublished& instance, const std::string& prefix,
                                          const std::string& section) const;
    std::string ClassSection(const TPropInfo& info) const { return Section + "." + GetItemName(info.Name); }
    void StoreCollectionProperty(const TPropInfo& info, const TCollection& collection);
    void LoadCollectionProperty(const TPropInfo& info, TCollection& collection);
    // Whether item has a value in section (told apart from any default).
    bool ReadStored(const std::string& section, const std::string& item, std::string& value);
    // Raises EReadError when count runs far past the items stored.
    void CheckStoredItems(TCollection& collection, const std::string& section, int count);
    // Whether any property of a collection item has a stored value.
    bool HasStoredItem(const TPublished& item, const std::string& prefix, const std::string& section);
    void StoreAll();
    void LoadAll();
    template <typename Process>
    void ForObjectsProps(TComponent* component, TStrings& storedList, Process process);

    TPublished Instance;
    TComponent* OwnerComponent = nullptr;
    std::string Prefix;
    std::string Section;
};
