#pragma once
// The progress-control registry: any routine drives any kind of progress
// display by the names of its published properties (Q_PROPERTY) for the
// maximum, the minimum and the current value. A class is its
// QMetaObject; an entry serves its class and every class derived from it,
// and of several entries the latest registered that fits wins.
// TProgressBar ("Max", "Min", "Position") is registered from the start.
#include <QMetaObject>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;

struct TProgressEntry {
    const QMetaObject* ControlClass = nullptr;
    std::string MaxProp;      // each at most 63 characters
    std::string MinProp;
    std::string ProgressProp;
};

// The registry (one per process, made on first use).
class TProgressList {
public:
    TProgressList();

    void Add(const QMetaObject* controlClass, const std::string& maxProp, const std::string& minProp,
             const std::string& progressProp);
    void Remove(const QMetaObject* controlClass); // the class and every class derived from it
    // The entry for an object's class, searched from the latest; null when none.
    const TProgressEntry* Find(const QMetaObject* objectClass) const;
    std::recursive_mutex& Lock() const { return Mutex; }

private:
    std::vector<TProgressEntry> Entries;
    mutable std::recursive_mutex Mutex;
};

void RegisterProgressControl(const QMetaObject* aClass, const std::string& maxPropName,
                             const std::string& minPropName, const std::string& progressPropName);
void UnRegisterProgressControl(const QMetaObject* aClass);
bool SupportsProgressControl(const QObject* control);
// False for null, a class never registered, a property the class does not
// publish or one that is no integer, float or variant; never raises.
bool SetProgressMax(QObject* control, int maxValue);
bool SetProgressMin(QObject* control, int minValue);
bool SetProgressValue(QObject* control, int progressValue);
