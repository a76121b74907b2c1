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

void SetBuildUnitCall(TBuildUnitCall call) { BuildCall() = std::move(call); }
const TBuildUnitCall& GetBuildUnitCall() { return BuildCall(); }
