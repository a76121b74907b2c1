#include "model/javaservices.h"

void TJavaServices::SetSystemProperty(const std::string&, const std::string&) {}

int TJavaServices::CompileJava(const std::string&, const std::string&, TStringList*) { return 1; }

bool TJavaServices::HasJavaClass(const std::string&) { return false; }

namespace {

TJavaServices*& Installed()
{
    static TJavaServices* services = nullptr;
    return services;
}

} // namespace

void SetJavaServices(TJavaServices* services) { Installed() = services; }

TJavaServices& GetJavaServices()
{
    static TJavaServices none;
    TJavaServices* services = Installed();
    return services ? *services : none;
}
