#include "platform/rtl/persistent.h"

#include <mutex>
#include <set>

#include "platform/rtl/exception.h"

namespace {

struct TClassNames {
    std::mutex Lock;
    std::set<std::string> Names;
};

TClassNames& RegisteredClasses()
{
    static TClassNames names;
    return names;
}

} // namespace

void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + (dest ? dest->ClassName() : std::string("nil")));
}

void RegisterClass(const std::string& className)
{
    auto& reg = RegisteredClasses();
    std::lock_guard guard(reg.Lock);
    reg.Names.insert(className);
}

void UnRegisterClass(const std::string& className)
{
    auto& reg = RegisteredClasses();
    std::lock_guard guard(reg.Lock);
    reg.Names.erase(className);
}

bool IsClassRegistered(const std::string& className)
{
    auto& reg = RegisteredClasses();
    std::lock_guard guard(reg.Lock);
    return reg.Names.count(className) != 0;
}
