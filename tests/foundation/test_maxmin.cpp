#include <array>
#include <vector>

#include "foundation/maxmin.h"

TEST(MaxMin, TwoValuesAndSwaps)
{
    EXPECT_EQ(Max(3, -7), 3);
    EXPECT_EQ(Min(3, -7), -7);
    int a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_TRUE(a == 2 && b == 1);
    std::int64_t x = INT64_MAX, y = INT64_MIN;
    SwapInt64(x, y);
    EXPECT_TRUE(x == INT64_MIN && y == INT64_MAX);
}

TEST(MaxMin, Lists)
{
    EXPECT_EQ(MaxInteger(std::array{42}), 42);
    EXPECT_EQ(MaxInteger(std::array{3, 9, 9, 1}), 9);
    EXPECT_EQ(MinInteger(std::array{3, -9, 9, 1}), -9);
    EXPECT_EQ(MaxInt64(std::array<std::int64_t, 3>{1, INT64_MAX, 0}), INT64_MAX);
    EXPECT_EQ(MinInt64(std::array<std::int64_t, 2>{1, INT64_MIN}), INT64_MIN);
    const TDateTime early = EncodeDate(2001, 1, 1) + 0.25, late = EncodeDate(2001, 1, 1) + 0.75;
    EXPECT_EQ(MaxDateTime(std::array{early, late}), late);
    EXPECT_EQ(MinDateTime(std::array{late, early}), early);
    EXPECT_EQ(MaxInteger(std::span<const std::int32_t>()), 0);
}

TEST(MaxMin, FloatsCompareWithFullExtendedPrecision)
{
    const long double one = 1.0L;
    const long double above = one + 2 * std::numeric_limits<long double>::epsilon();
    ASSERT_EQ(static_cast<double>(one), static_cast<double>(above));
    EXPECT_EQ(MaxFloat(std::array{one, above, one}), above);
    EXPECT_EQ(MinFloat(std::array{above, one}), one);
}

TEST(MaxMin, VariantLikeValuesKeepTheFirstOfEqualExtremes)
{
    struct TItem {
        int Key;
        int Order;
        bool operator<(const TItem& o) const { return Key < o.Key; }
    };
    const std::vector<TItem> items = {{2, 0}, {5, 1}, {5, 2}, {1, 3}, {1, 4}};
    EXPECT_EQ(MaxOf(items).Order, 1);
    EXPECT_EQ(MinOf(items).Order, 3);
    EXPECT_EQ(MaxOf(std::vector<std::string>{"b", "c", "a"}), "c");
}
