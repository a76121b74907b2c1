#pragma once
// Two-value and list minimum and maximum, and exchanges. The list routines
// keep the first of equal extremes; an empty list gives the type's zero.
#include <cstdint>
#include <span>

#include "platform/rtl/datetime.h"

int Max(int a, int b);
int Min(int a, int b);
void SwapInt(int& int1, int& int2);
void SwapLong(std::int32_t& int1, std::int32_t& int2);
void SwapInt64(std::int64_t& int1, std::int64_t& int2);

std::int32_t MaxInteger(std::span<const std::int32_t> values);
std::int32_t MinInteger(std::span<const std::int32_t> values);
std::int64_t MaxInt64(std::span<const std::int64_t> values);
std::int64_t MinInt64(std::span<const std::int64_t> values);
long double MaxFloat(std::span<const long double> values);
long double MinFloat(std::span<const long double> values);
TDateTime MaxDateTime(std::span<const TDateTime> values);
TDateTime MinDateTime(std::span<const TDateTime> values);

// Over any values that compare with '<' (the variants of a later layer).
template <typename Range>
auto MaxOf(const Range& values)
{
    auto it = std::begin(values);
    auto best = *it;
    for (++it; it != std::end(values); ++it)
        if (best < *it)
            best = *it;
    return best;
}

template <typename Range>
auto MinOf(const Range& values)
{
    auto it = std::begin(values);
    auto best = *it;
    for (++it; it != std::end(values); ++it)
        if (*it < best)
            best = *it;
    return best;
}
