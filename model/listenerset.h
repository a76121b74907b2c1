#pragma once
// The listener sets of tables, units, procedures and inline-code records:
// ordered by record address, created with the first listener and freed with
// the last. A walk goes over a copy, calls only listeners still registered
// and stops once a callback has freed the live set.
#include <cstdint>
#include <memory>
#include <set>

template <typename TListener>
class TListenerSet {
public:
    void Add(TListener* listener)
    {
        if (!Live) {
            Live = std::make_unique<std::set<TListener*>>();
            ++Generation;
        }
        Live->insert(listener);
    }

    void Remove(TListener* listener)
    {
        if (!Live)
            return;
        Live->erase(listener);
        if (Live->empty())
            Live.reset();
    }

    bool Exists() const { return Live != nullptr; }
    bool Contains(TListener* listener) const { return Live && Live->count(listener) != 0; }
    void Free() { Live.reset(); }

    template <typename Call>
    void Walk(Call call)
    {
        if (!Live)
            return;
        const std::set<TListener*> copy = *Live;
        const std::uint64_t walking = Generation;
        for (TListener* listener : copy) {
            if (!Live || Generation != walking)
                return;
            if (Live->count(listener) != 0)
                call(listener);
        }
    }

private:
    std::unique_ptr<std::set<TListener*>> Live;
    std::uint64_t Generation = 0; // a set made again during a walk is another set
};
