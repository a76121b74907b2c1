#include "foundation/maxmin.h"

#include <utility>

namespace {

template <typename T, typename Better>
T Pick(std::span<const T> values, Better better)
{
    if (values.empty())
        return T{};
    T best = values.front();
    for (const T& v : values.subspan(1))
        if (better(v, best))
            best = v;
    return best;
}

template <typename T>
T Largest(std::span<const T> values)
{
    return Pick(values, [](const T& v, const T& best) { return v > best; });
}

template <typename T>
T Smallest(std::span<const T> values)
{
    return Pick(values, [](const T& v, const T& best) { return v < best; });
}

} // namespace

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }
void SwapInt(int& int1, int& int2) { std::swap(int1, int2); }
void SwapLong(std::int32_t& int1, std::int32_t& int2) { std::swap(int1, int2); }
void SwapInt64(std::int64_t& int1, std::int64_t& int2) { std::swap(int1, int2); }

std::int32_t MaxInteger(std::span<const std::int32_t> values) { return Largest(values); }
std::int32_t MinInteger(std::span<const std::int32_t> values) { return Smallest(values); }
std::int64_t MaxInt64(std::span<const std::int64_t> values) { return Largest(values); }
std::int64_t MinInt64(std::span<const std::int64_t> values) { return Smallest(values); }
long double MaxFloat(std::span<const long double> values) { return Largest(values); }
long double MinFloat(std::span<const long double> values) { return Smallest(values); }
TDateTime MaxDateTime(std::span<const TDateTime> values) { return Largest(values); }
TDateTime MinDateTime(std::span<const TDateTime> values) { return Smallest(values); }
