#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/exception.h"
#include "platform/rtl/filer.h"
#include "platform/rtl/stream.h"

namespace {

TEST(Stream, FixedWidthValuesAreLittleEndian)
{
    TMemoryStream s;
    s.WriteInt32(0x01020304);
    s.WriteInt16(-2);
    s.WriteUInt8(0xAB);
    s.WriteDouble(1.5);
    s.WriteFloat(-0.25f);
    const auto& b = s.Bytes();
    ASSERT_EQ(b.size(), 4u + 2 + 1 + 8 + 4);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(b[3], 0x01);
    EXPECT_EQ(b[4], 0xFE);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_EQ(b[14], 0x3F); // 1.5 = 0x3FF8000000000000, high byte last
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), 0x01020304);
    EXPECT_EQ(s.ReadInt16(), -2);
    EXPECT_EQ(s.ReadUInt8(), 0xAB);
    EXPECT_DOUBLE_EQ(s.ReadDouble(), 1.5);
    EXPECT_FLOAT_EQ(s.ReadFloat(), -0.25f);
}

TEST(Stream, StoredStringCountsItsTerminatingNul)
{
    TMemoryStream s;
    s.WriteString("abc");
    s.WriteString("");
    const std::vector<std::uint8_t> expected{4, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(s.Bytes(), expected);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadString(), "abc");
    EXPECT_EQ(s.ReadString(), "");
}

TEST(Stream, BadStoredStringsRaiseBeforeAllocating)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}},             // negative length
        {{0x00, 0x00, 0x00, 0x7F}},             // far beyond what remains
        {{5, 0, 0, 0, 'a', 'b'}},               // truncated text
        {{2, 0}},                               // truncated length
    };
    for (const auto& c : cases) {
        TMemoryStream s;
        s.WriteBuffer(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()));
        s.SetPosition(0);
        EXPECT_THROW(s.ReadString(), EReadError);
    }
}

TEST(Stream, ReadingPastTheEndRaises)
{
    TMemoryStream s;
    s.WriteUInt16(7);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadInt32(), EReadError);
    try {
        s.SetPosition(1);
        s.ReadDouble();
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Stream, FileStreamRoundTripAndOpenErrors)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_stream_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "data.bin").string();
    {
        TFileStream f(name, fmCreate);
        f.WriteString("hello");
        f.WriteInt64(-5);
    }
    {
        TFileStream f(name, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.GetSize(), 4 + 6 + 8);
        EXPECT_EQ(f.ReadString(), "hello");
        EXPECT_EQ(f.ReadInt64(), -5);
    }
    EXPECT_THROW(TFileStream((dir / "missing").string(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream((dir / "no/such/dir/x").string(), fmCreate), EFCreateError);
    std::filesystem::remove_all(dir);
}

TEST(Stream, AtomicSaveLeavesOldFileWhenTargetUnwritable)
{
    const auto dir = std::filesystem::temp_directory_path() / ("korvex_atomic_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = (dir / "settings").string();
    SaveFileAtomically(name, "first");
    SaveFileAtomically(name, "second");
    TMemoryStream m;
    m.LoadFromFile(name);
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "second");
    EXPECT_THROW(SaveFileAtomically((dir / "nodir" / "x").string(), "y"), EStreamError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary left
    std::filesystem::remove_all(dir);
}

TEST(Filer, TaggedValuesUseTheShortestForm)
{
    TMemoryStream s;
    TWriter w(s);
    w.WriteInteger(5);
    w.WriteInteger(-300);
    w.WriteInteger(70000);
    w.WriteString("ab");
    w.WriteString(std::string(256, 'x'));
    w.WriteBoolean(true);
    w.WriteListBegin();
    w.WriteListEnd();
    w.WriteDouble(-2.75);
    const auto& b = s.Bytes();
    EXPECT_EQ(b[0], vaInt8);
    EXPECT_EQ(b[2], vaInt16);
    EXPECT_EQ(b[5], vaInt32);
    EXPECT_EQ(b[10], vaString);
    EXPECT_EQ(b[11], 2);
    EXPECT_EQ(b[14], vaLString);
    s.SetPosition(0);
    TReader r(s);
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadInteger(), -300);
    EXPECT_EQ(r.ReadInteger(), 70000);
    EXPECT_EQ(r.ReadString(), "ab");
    EXPECT_EQ(r.ReadString(), std::string(256, 'x'));
    EXPECT_TRUE(r.ReadBoolean());
    r.ReadListBegin();
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_DOUBLE_EQ(r.ReadDouble(), -2.75);
}

TEST(Filer, WrongTagOrTruncationRaises)
{
    TMemoryStream s;
    TWriter w(s);
    w.WriteString("abc");
    s.SetPosition(0);
    TReader r(s);
    EXPECT_THROW(r.ReadInteger(), EReadError);
    TMemoryStream t;
    const std::uint8_t bytes[] = {vaLString, 0xFF, 0xFF, 0xFF, 0x7F};
    t.WriteBuffer(bytes, sizeof bytes);
    t.SetPosition(0);
    TReader r2(t);
    EXPECT_THROW(r2.ReadString(), EReadError);
}

} // namespace
