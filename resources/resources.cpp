#include "resources/resources.h"

#include <mutex>

#include "resources/codetemplates.h"
#include "resources/strtable.h"
#include "resources/versioninfo.h"

void RegisterKorvexResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStringTables();
        RegisterVersionInfo();
        RegisterCodeTemplates();
    });
}
