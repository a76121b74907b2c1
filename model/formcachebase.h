#pragma once
// What the project holds of its form cache. The cache and the window
// designers in it live above the model, so the project owns the cache
// through this base and frees it through the virtual destructor; the
// designers' subsystem installs the factory that makes it. Without a
// factory a project has no form cache.
#include <functional>
#include <memory>

class CPanelcraft;
class TMosUnit;

class VDFormCacheBase {
public:
    virtual ~VDFormCacheBase() = default;

    // The unit's designer, or null.
    virtual CPanelcraft* GetDesigner(TMosUnit* unit) const = 0;
    // The cache takes the designer.
    virtual void SetDesigner(TMosUnit* unit, CPanelcraft* designer) = 0;
    // Drops the unit's entry and frees its designer, while the unit still
    // exists; nothing when the unit has none.
    virtual void RemoveDesigner(TMosUnit* unit) = 0;
    virtual int GetCount() const = 0;
    // The unit of the index-th entry, or null outside 0..count-1.
    virtual TMosUnit* GetUnitAt(int index) const = 0;
};

using TFormCacheFactory = std::function<std::unique_ptr<VDFormCacheBase>()>;
// An empty factory removes it.
void SetFormCacheFactory(TFormCacheFactory factory);
// A new cache from the installed factory; null without one.
std::unique_ptr<VDFormCacheBase> CreateFormCache();
