#include <gtest/gtest.h>

#include "model/flag.h"
#include "platform/rtl/stream.h"

namespace {

std::string Stored(const TFlag& f)
{
    TMemoryStream s;
    f.SaveToStream(&s);
    return std::string(s.Bytes().begin(), s.Bytes().end());
}

TEST(Flag, NewWordIsClearAndStoresZero)
{
    const TFlag f;
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_FALSE(f.Test(bit)) << bit;
    EXPECT_EQ(Stored(f), std::string(4, '\0'));
}

TEST(Flag, Bit31StoresLittleEndian)
{
    TFlag f;
    f.Set(31);
    EXPECT_EQ(Stored(f), std::string("\x00\x00\x00\x80", 4));
    f.Set(0);
    f.Set(20);
    EXPECT_EQ(Stored(f), std::string("\x01\x00\x10\x80", 4));
}

TEST(Flag, SetResetToggleAssign)
{
    TFlag f;
    f.Set(5);
    f.Set(5);
    EXPECT_TRUE(f.Test(5));
    f.Reset(6);
    EXPECT_EQ(f.GetWord(), 1u << 5);
    f.Toggle(5);
    EXPECT_FALSE(f.Test(5));
    f.Assign(7, true);
    f.Assign(8, false);
    EXPECT_EQ(f.GetWord(), 1u << 7);
    f.Clear();
    EXPECT_EQ(f.GetWord(), 0u);
}

TEST(Flag, BitNumbersCountModulo32)
{
    TFlag f;
    f.Set(33);
    EXPECT_TRUE(f.Test(1));
    EXPECT_EQ(f.GetWord(), 2u);
}

TEST(Flag, LoadReadsFourBytes)
{
    TMemoryStream s;
    s.WriteBytes(std::string("\x04\x00\x20\x00\xFF", 5));
    s.SetPosition(0);
    TFlag f;
    f.LoadFromStream(&s);
    EXPECT_TRUE(f.Test(2));
    EXPECT_TRUE(f.Test(21));
    EXPECT_EQ(s.GetPosition(), 4);
}

} // namespace
