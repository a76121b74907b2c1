#include "foundation/stbits.h"
#include "foundation/stnvbits.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"
#include "stcontainertest.h"

namespace {

bool Collect(TStContainer*, std::int32_t n, void* other)
{
    static_cast<std::vector<int>*>(other)->push_back(n);
    return true;
}

class TMyBits : public TStBits {
public:
    using TStBits::TStBits;
    static TStBitsClass StaticClass();
    TStBitsClass ClassType() const override { return StaticClass(); }
};
const TStBitsClassInfo MyBitsInfo{"TMyBits", TStBits::StaticClass(),
                                  [](std::int32_t m) -> std::unique_ptr<TStBits> { return std::make_unique<TMyBits>(m); }};
TStBitsClass TMyBits::StaticClass() { return &MyBitsInfo; }

} // namespace

TEST(StBits, SizesAndSingleBits)
{
    EXPECT_EQ(TStBits(7).GetByteCount(), 1);
    EXPECT_EQ(TStBits(8).GetByteCount(), 2);
    EXPECT_EQ(TStBits(0).GetByteCount(), 1);
    EXPECT_EQ(ErrorCodeOf([] { TStBits b(-1); }), 53);
    TStBits b(8);
    b.SetBit(3);
    b.SetBit(3);
    EXPECT_EQ(b.GetCount(), 1);
    b.ToggleBit(3);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_FALSE(b.BitIsSet(3));
    b.ControlBit(8, true);
    EXPECT_TRUE(b.BitIsSet(8));
    b.ControlBit(8, false);
    EXPECT_EQ(b.GetCount(), 0);
    // Outside 0..MaxBits nothing changes.
    b.SetBit(9);
    b.SetBit(-1);
    b.SetBit(1000000);
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_FALSE(b.BitIsSet(9));
}

TEST(StBits, WholeSetAndSearches)
{
    TStBits b(9);
    b.SetBits();
    EXPECT_EQ(b.GetCount(), 10);
    EXPECT_EQ(b.FirstClear(), -1);
    EXPECT_EQ(b.NextSet(9), -1);
    EXPECT_EQ(b.PrevSet(0), -1);
    EXPECT_EQ(b.LastSet(), 9);
    EXPECT_EQ(b.FirstSet(), 0);
    TStBits e(9);
    e.InvertBits();
    EXPECT_EQ(e.GetCount(), 10);
    e.InvertBits();
    EXPECT_EQ(e.GetCount(), 0);
    EXPECT_EQ(e.FirstSet(), -1);
    EXPECT_EQ(e.LastClear(), 9);
    e.SetBit(4);
    e.SetBit(7);
    EXPECT_EQ(e.NextSet(4), 7);
    EXPECT_EQ(e.PrevSet(7), 4);
    EXPECT_EQ(e.NextClear(3), 5);
    EXPECT_EQ(e.PrevClear(5), 3);
    EXPECT_EQ(e.NextSet(100), -1);
    EXPECT_EQ(e.PrevSet(-5), -1);
}

TEST(StBits, GrownPastItsFirstWord)
{
    TStBits b(7);
    b.SetBits();
    b.btSetMax(200);
    EXPECT_EQ(b.GetMaxBits(), 200);
    EXPECT_EQ(b.GetByteCount(), 26);
    EXPECT_EQ(b.GetCount(), 8);
    EXPECT_EQ(b.FirstClear(), 8);
    b.SetBit(200);
    b.SetBit(64);
    EXPECT_EQ(b.GetCount(), 10);
    EXPECT_EQ(b.NextSet(7), 64);
    EXPECT_EQ(b.NextSet(64), 200);
    EXPECT_EQ(b.LastSet(), 200);
    std::vector<int> down;
    b.Iterate(Collect, true, false, &down);
    EXPECT_EQ(down, (std::vector<int>{200, 64, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(StBits, ShrinkKeepsTheFirstByte)
{
    TStBits b(15);
    b.SetBits();
    b.btSetMax(7);
    EXPECT_EQ(b.GetCount(), 8);
    EXPECT_EQ(b.GetByteCount(), 1);
    b.btSetMax(3);
    EXPECT_EQ(b.GetCount(), 4);
    EXPECT_EQ(ErrorCodeOf([&] { b.btSetMax(-1); }), 53);
    EXPECT_EQ(b.GetMaxBits(), 3);
    // Bits above the old highest index are not revived when growing again.
    b.btSetMax(7);
    EXPECT_EQ(b.GetCount(), 4);
}

TEST(StBits, CombiningSets)
{
    TStBits a(20), b(20), other(21);
    for (int n : {1, 5, 20})
        a.SetBit(n);
    for (int n : {5, 6})
        b.SetBit(n);
    a.OrBits(&b);
    EXPECT_EQ(a.GetCount(), 4);
    a.SubBits(&b);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_TRUE(a.BitIsSet(20) && a.BitIsSet(1));
    a.OrBits(&b);
    a.AndBits(&b);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_TRUE(a.BitIsSet(5) && a.BitIsSet(6));
    EXPECT_EQ(ErrorCodeOf([&] { a.AndBits(&other); }), 52);
    EXPECT_EQ(ErrorCodeOf([&] { a.CopyBits(nullptr); }), 52);
    EXPECT_EQ(a.GetCount(), 2);
    TStBits full(20);
    full.SetBits();
    a.CopyBits(&full);
    EXPECT_EQ(a.GetCount(), 21);
    // Inverted: garbage above the highest bit does not count after a recount.
    TStBits inv(20);
    inv.InvertBits();
    inv.AndBits(&full);
    EXPECT_EQ(inv.GetCount(), 21);
}

TEST(StBits, IterationStopsWhereTheActionSaysSo)
{
    TStBits b(30);
    for (int n : {2, 9, 17, 30})
        b.SetBit(n);
    std::vector<int> seen;
    EXPECT_EQ(b.Iterate(Collect, true, true, &seen), -1);
    EXPECT_EQ(seen, (std::vector<int>{2, 9, 17, 30}));
    auto stopAt17 = [](TStContainer*, std::int32_t n, void*) { return n != 17; };
    EXPECT_EQ(b.IterateFrom(stopAt17, true, true, nullptr, 3), 17);
    EXPECT_EQ(b.IterateFrom(stopAt17, true, false, nullptr, 16), -1);
    seen.clear();
    b.IterateFrom(Collect, false, true, &seen, 26);
    EXPECT_EQ(seen, (std::vector<int>{26, 27, 28, 29}));
}

TEST(StBits, StreamRoundTrip)
{
    RegisterClass("TStBits");
    TStBits b(12);
    b.SetBit(0);
    b.SetBit(12);
    TMemoryStream s;
    b.StoreToStream(s);
    // Class name, MaxBits, Count, then two raw bytes.
    const auto& bytes = s.Bytes();
    ASSERT_EQ(bytes.size(), 2 + 7 + 2 + 2 + 2u);
    EXPECT_EQ(bytes[9], vaInt8);
    EXPECT_EQ(bytes[10], 12);
    EXPECT_EQ(bytes[13], 0x01);
    EXPECT_EQ(bytes[14], 0x10);
    TStBits loaded(3);
    s.SetPosition(0);
    loaded.LoadFromStream(s);
    EXPECT_EQ(loaded.GetMaxBits(), 12);
    EXPECT_EQ(loaded.GetCount(), 2);
    EXPECT_TRUE(loaded.BitIsSet(12));

    // A derived set's stream does not load into a plain set.
    RegisterClass("TMyBits");
    TMyBits mine(4);
    TMemoryStream ms;
    mine.StoreToStream(ms);
    ms.SetPosition(0);
    EXPECT_EQ(ErrorCodeOf([&] { loaded.LoadFromStream(ms); }), 61);
    s.SetPosition(0);
    TMyBits mine2(1);
    mine2.LoadFromStream(s);
    EXPECT_EQ(mine2.GetCount(), 2);
}

TEST(StBits, DamagedStreamsAreRefusedBeforeAllocating)
{
    TMemoryStream s;
    {
        TWriter w(s);
        w.WriteString("TNoSuchBits");
    }
    TStBits b(5);
    s.SetPosition(0);
    EXPECT_EQ(ErrorCodeOf([&] { b.LoadFromStream(s); }), 57);

    RegisterClass("TStBits");
    TMemoryStream huge;
    {
        TWriter w(huge);
        w.WriteString("TStBits");
        w.WriteInteger(2000000000);
        w.WriteInteger(5);
    }
    huge.SetPosition(0);
    EXPECT_THROW(b.LoadFromStream(huge), EReadError);
    EXPECT_EQ(b.GetMaxBits(), 5);

    TMemoryStream negative;
    {
        TWriter w(negative);
        w.WriteString("TStBits");
        w.WriteInteger(-3);
        w.WriteInteger(0);
    }
    negative.SetPosition(0);
    EXPECT_EQ(ErrorCodeOf([&] { b.LoadFromStream(negative); }), 53);
}

TEST(StNVBits, WrapsASetOfMaxBitsBits)
{
    TStNVBits nv(nullptr);
    EXPECT_EQ(nv.GetMaxBits(), 100);
    EXPECT_EQ(nv.Container()->GetMaxBits(), 99);
    EXPECT_TRUE(IsClassRegistered("TStBits"));
    EXPECT_EQ(nv.GetVersion(), "2.03");
    int loads = 0;
    nv.SetOnLoadData([&](TObject*, TReader&, void*&) { ++loads; });
    nv.SetOnStoreData([](TObject*, TWriter&, void*) {});
    nv.Container()->SetBit(5);
    nv.SetMaxBits(16);
    EXPECT_EQ(nv.Container()->GetMaxBits(), 15);
    EXPECT_EQ(nv.Container()->GetCount(), 0);
    EXPECT_TRUE(static_cast<bool>(nv.GetOnLoadData()));
    EXPECT_TRUE(static_cast<bool>(nv.GetOnStoreData()));
    TStBits* before = nv.Container();
    EXPECT_EQ(ErrorCodeOf([&] { nv.SetMaxBits(0); }), 53);
    EXPECT_EQ(nv.Container(), before);
    EXPECT_EQ(nv.GetMaxBits(), 16);
    TStNVContainerBase base(nullptr);
    base.SetOnCompare([](TObject*, void*, void*, int&) {});
    EXPECT_FALSE(static_cast<bool>(base.GetOnCompare()));
}
