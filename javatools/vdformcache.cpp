#include "javatools/vdformcache.h"

#include <algorithm>

#include "javatools/panelcraft.h"

VDFormCache::~VDFormCache()
{
    while (!Entries.empty()) {
        std::unique_ptr<CPanelcraft> designer = std::move(Entries.back().second);
        Entries.pop_back();
    }
}

std::vector<VDFormCache::TEntry>::iterator VDFormCache::Find(TMosUnit* unit)
{
    return std::find_if(Entries.begin(), Entries.end(), [unit](const TEntry& e) { return e.first == unit; });
}

std::vector<VDFormCache::TEntry>::const_iterator VDFormCache::Find(TMosUnit* unit) const
{
    return std::find_if(Entries.begin(), Entries.end(), [unit](const TEntry& e) { return e.first == unit; });
}

CPanelcraft* VDFormCache::GetDesigner(TMosUnit* unit) const
{
    const auto found = Find(unit);
    return found == Entries.end() ? nullptr : found->second.get();
}

void VDFormCache::SetDesigner(TMosUnit* unit, CPanelcraft* designer)
{
    const auto found = Find(unit);
    if (found == Entries.end()) {
        Entries.emplace_back(unit, designer);
        return;
    }
    if (found->second.get() != designer)
        found->second.reset(designer);
}

void VDFormCache::RemoveDesigner(TMosUnit* unit)
{
    const auto found = Find(unit);
    if (found == Entries.end())
        return;
    // Out of the list before it is freed: its destructor may ask the cache.
    std::unique_ptr<CPanelcraft> designer = std::move(found->second);
    Entries.erase(found);
}

TMosUnit* VDFormCache::GetUnitAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return Entries[static_cast<std::size_t>(index)].first;
}

void InstallFormCacheFactory()
{
    SetFormCacheFactory([] { return std::make_unique<VDFormCache>(); });
}

void RemoveFormCacheFactory() { SetFormCacheFactory({}); }
