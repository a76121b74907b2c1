#include "resources/resources.h"

#include <mutex>

#include "platform/win/resource.h"

void RegisterKorvexResources()
{
    static std::once_flag once;
    std::call_once(once, [] {});
}
