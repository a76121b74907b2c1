#include "foundation/progresslist.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include "platform/ui/progressbar.h"

namespace {

constexpr std::size_t MaxPropNameLength = 63;

std::unique_ptr<TProgressList>& Registry()
{
    static std::unique_ptr<TProgressList> list;
    return list;
}

TProgressList& EnsureRegistry()
{
    static std::once_flag once;
    std::call_once(once, [] { Registry() = std::make_unique<TProgressList>(); });
    return *Registry();
}

enum class TPropKind { Integer, Float, Variant, Other };

TPropKind KindOf(const QMetaProperty& property)
{
    if (property.isEnumType() || property.isFlagType())
        return TPropKind::Other;
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return TPropKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return TPropKind::Float;
    case QMetaType::QVariant: return TPropKind::Variant;
    default: return TPropKind::Other;
    }
}

using TPropOf = std::string TProgressEntry::*;

bool SetProperty(QObject* control, TPropOf which, int value)
{
    if (!control)
        return false;
    std::string name;
    {
        TProgressList& list = EnsureRegistry();
        const std::lock_guard lock(list.Lock());
        const TProgressEntry* entry = list.Find(control->metaObject());
        if (!entry)
            return false;
        name = entry->*which;
    }
    const QMetaObject* meta = control->metaObject();
    const int index = meta->indexOfProperty(name.c_str());
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    switch (KindOf(property)) {
    case TPropKind::Integer:
    case TPropKind::Variant: return property.write(control, QVariant(value));
    case TPropKind::Float: return property.write(control, QVariant(static_cast<double>(value)));
    case TPropKind::Other: break;
    }
    return false;
}

} // namespace

TProgressList::TProgressList() { Add(&TProgressBar::staticMetaObject, "Max", "Min", "Position"); }

void TProgressList::Add(const QMetaObject* controlClass, const std::string& maxProp, const std::string& minProp,
                        const std::string& progressProp)
{
    if (!controlClass)
        return;
    const std::lock_guard lock(Mutex);
    Entries.push_back({controlClass, maxProp.substr(0, MaxPropNameLength), minProp.substr(0, MaxPropNameLength),
                       progressProp.substr(0, MaxPropNameLength)});
}

void TProgressList::Remove(const QMetaObject* controlClass)
{
    if (!controlClass)
        return;
    const std::lock_guard lock(Mutex);
    std::erase_if(Entries, [controlClass](const TProgressEntry& e) { return e.ControlClass->inherits(controlClass); });
}

const TProgressEntry* TProgressList::Find(const QMetaObject* objectClass) const
{
    if (!objectClass)
        return nullptr;
    const std::lock_guard lock(Mutex);
    for (auto it = Entries.rbegin(); it != Entries.rend(); ++it) {
        if (objectClass->inherits(it->ControlClass))
            return &*it;
    }
    return nullptr;
}

void RegisterProgressControl(const QMetaObject* aClass, const std::string& maxPropName,
                             const std::string& minPropName, const std::string& progressPropName)
{
    EnsureRegistry().Add(aClass, maxPropName, minPropName, progressPropName);
}

void UnRegisterProgressControl(const QMetaObject* aClass)
{
    if (auto& list = Registry())
        list->Remove(aClass);
}

bool SupportsProgressControl(const QObject* control)
{
    if (!control)
        return false;
    TProgressList& list = EnsureRegistry();
    const std::lock_guard lock(list.Lock());
    return list.Find(control->metaObject()) != nullptr;
}

bool SetProgressMax(QObject* control, int maxValue) { return SetProperty(control, &TProgressEntry::MaxProp, maxValue); }

bool SetProgressMin(QObject* control, int minValue) { return SetProperty(control, &TProgressEntry::MinProp, minValue); }

bool SetProgressValue(QObject* control, int progressValue)
{
    return SetProperty(control, &TProgressEntry::ProgressProp, progressValue);
}
