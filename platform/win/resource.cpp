#include "platform/win/resource.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/rtl/sysutils.h"

namespace {

struct TResourceKey {
    HINSTANCE Module;
    std::string Type;
    std::string Name;
    bool operator<(const TResourceKey& o) const
    {
        return std::tie(Module, Type, Name) < std::tie(o.Module, o.Type, o.Name);
    }
};

struct TResourceTable {
    std::mutex Lock;
    // Entries are never removed, so a returned pointer stays valid.
    std::map<TResourceKey, std::unique_ptr<std::vector<std::uint8_t>>> Entries;
};

TResourceTable& Resources()
{
    static TResourceTable table;
    return table;
}

const char ProgramModuleTag = 0;

} // namespace

HINSTANCE HInstance() { return &ProgramModuleTag; }

void RegisterResource(HINSTANCE module, const std::string& type, const std::string& name,
                      std::vector<std::uint8_t> data)
{
    auto& table = Resources();
    std::lock_guard guard(table.Lock);
    auto& slot = table.Entries[{module, AnsiUpperCase(type), AnsiUpperCase(name)}];
    if (slot)
        *slot = std::move(data);
    else
        slot = std::make_unique<std::vector<std::uint8_t>>(std::move(data));
}

const std::vector<std::uint8_t>* FindResourceData(HINSTANCE module, const std::string& name, const std::string& type)
{
    auto& table = Resources();
    std::lock_guard guard(table.Lock);
    const auto it = table.Entries.find({module, AnsiUpperCase(type), AnsiUpperCase(name)});
    return it == table.Entries.end() ? nullptr : it->second.get();
}
