#pragma once
// TSortedIntMap: an ordered map from a 32-bit key, held as one sorted array.
// The keys of its users (token-stream offsets, Java lines) arrive in
// ascending order, so filling it appends, and its entries cost no
// allocation each.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class V>
class TSortedIntMap {
public:
    using value_type = std::pair<std::int32_t, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    // The entry of the key, made (value-initialised) when missing.
    V& operator[](std::int32_t key)
    {
        if (Entries.empty() || Entries.back().first < key)
            return Entries.emplace_back(key, V{}).second;
        const auto at = LowerBound(key);
        if (at != Entries.end() && at->first == key)
            return at->second;
        return Entries.insert(at, value_type(key, V{}))->second;
    }
    // Raises std::out_of_range when the key is missing.
    const V& at(std::int32_t key) const
    {
        const auto found = find(key);
        if (found == end())
            throw std::out_of_range("no entry for " + std::to_string(key));
        return found->second;
    }
    const_iterator find(std::int32_t key) const
    {
        const auto at = std::lower_bound(Entries.begin(), Entries.end(), key, KeyBelow);
        return at != Entries.end() && at->first == key ? at : Entries.end();
    }
    iterator find(std::int32_t key) { return Entries.begin() + (std::as_const(*this).find(key) - Entries.cbegin()); }
    void erase(const_iterator entry) { Entries.erase(entry); }
    void clear() { Entries.clear(); }
    bool empty() const { return Entries.empty(); }
    std::size_t size() const { return Entries.size(); }
    iterator begin() { return Entries.begin(); }
    iterator end() { return Entries.end(); }
    const_iterator begin() const { return Entries.begin(); }
    const_iterator end() const { return Entries.end(); }

private:
    static bool KeyBelow(const value_type& entry, std::int32_t key) { return entry.first < key; }
    iterator LowerBound(std::int32_t key) { return std::lower_bound(Entries.begin(), Entries.end(), key, KeyBelow); }

    std::vector<value_type> Entries;
};
