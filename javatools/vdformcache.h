#pragma once
// VDFormCache: a project's form units and their window designers, which it
// owns. Entries stay in the order they were first made, so the forms menus
// and the fallback to entry 0 are the same on every run.
#include <memory>
#include <utility>
#include <vector>

#include "model/formcachebase.h"

class VDFormCache : public VDFormCacheBase {
public:
    VDFormCache() = default;
    // Frees the designers, the last entry's first.
    ~VDFormCache() override;
    VDFormCache(const VDFormCache&) = delete;
    VDFormCache& operator=(const VDFormCache&) = delete;

    CPanelcraft* GetDesigner(TMosUnit* unit) const override;
    // A unit already listed keeps its place; a designer it had before is
    // freed.
    void SetDesigner(TMosUnit* unit, CPanelcraft* designer) override;
    void RemoveDesigner(TMosUnit* unit) override;
    int GetCount() const override { return static_cast<int>(Entries.size()); }
    TMosUnit* GetUnitAt(int index) const override;

private:
    using TEntry = std::pair<TMosUnit*, std::unique_ptr<CPanelcraft>>;
    std::vector<TEntry>::iterator Find(TMosUnit* unit);
    std::vector<TEntry>::const_iterator Find(TMosUnit* unit) const;

    std::vector<TEntry> Entries;
};

// The main routine installs the factory before any project is made, so
// that every project gets its cache, and removes it at shut-down.
void InstallFormCacheFactory();
void RemoveFormCacheFactory();
