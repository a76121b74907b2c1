#include "model/unithandover.h"

#include <algorithm>
#include <vector>

#include "model/mosunit.h"

namespace {

std::vector<TUnitHandOver*>& Owners()
{
    static std::vector<TUnitHandOver*> owners;
    return owners;
}

} // namespace

TUnitHandOver::TUnitHandOver(TUnitReleaser releaser, TUnitFileTeller fileOf)
    : Releaser(std::move(releaser)), FileOf(std::move(fileOf))
{
    Owners().push_back(this);
}

TUnitHandOver::~TUnitHandOver()
{
    std::erase(Owners(), this);
}

std::unique_ptr<TMosUnit> TakeOverUnit(TMosUnit* unit)
{
    if (!unit)
        return nullptr;
    // A releaser may end its own registration: ask from a copy, and only
    // owners still registered.
    const std::vector<TUnitHandOver*> owners = Owners();
    for (TUnitHandOver* owner : owners) {
        if (std::find(Owners().begin(), Owners().end(), owner) == Owners().end() || !owner->Releaser)
            continue;
        if (std::unique_ptr<TMosUnit> given = owner->Releaser(unit))
            return given;
    }
    return nullptr;
}

std::string HeldUnitFile(const TMosUnit* unit)
{
    for (const TUnitHandOver* owner : Owners())
        if (owner->FileOf)
            if (std::string file = owner->FileOf(unit); !file.empty())
                return file;
    return {};
}
