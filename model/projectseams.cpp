#include "model/projectseams.h"

#include <algorithm>

namespace {

TSystemPropertySetter& PropertySetter()
{
    static TSystemPropertySetter setter;
    return setter;
}

TFormDesignerService*& DesignerService()
{
    static TFormDesignerService* service = nullptr;
    return service;
}

TBuildUnitCall& BuildCall()
{
    static TBuildUnitCall call;
    return call;
}

} // namespace

void SetSystemPropertySetter(TSystemPropertySetter setter) { PropertySetter() = std::move(setter); }

void SetJavaSystemProperty(const std::string& name, const std::string& value)
{
    if (!PropertySetter())
        return;
    std::string forward = value;
    std::replace(forward.begin(), forward.end(), '\\', '/');
    PropertySetter()(name, forward);
}

void SetFormDesignerService(TFormDesignerService* service) { DesignerService() = service; }
TFormDesignerService* GetFormDesignerService() { return DesignerService(); }

VDFormCache::~VDFormCache()
{
    TFormDesignerService* service = GetFormDesignerService();
    for (const auto& [unit, designer] : Designers) {
        if (service && designer)
            service->FreeDesigner(designer);
    }
}

CJavaPanelcraft* VDFormCache::GetDesigner(TMosUnit* unit) const
{
    const auto found = Designers.find(unit);
    return found == Designers.end() ? nullptr : found->second;
}

void VDFormCache::SetDesigner(TMosUnit* unit, CJavaPanelcraft* designer)
{
    const auto found = Designers.find(unit);
    if (found == Designers.end()) {
        Units.push_back(unit);
        Designers[unit] = designer;
        return;
    }
    if (found->second && found->second != designer)
        if (TFormDesignerService* service = GetFormDesignerService())
            service->FreeDesigner(found->second);
    found->second = designer;
}

TMosUnit* VDFormCache::GetUnitAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return Units[static_cast<size_t>(index)];
}

void SetBuildUnitCall(TBuildUnitCall call) { BuildCall() = std::move(call); }
const TBuildUnitCall& GetBuildUnitCall() { return BuildCall(); }
