#include "modeltest.h"

#include <cmath>
#include <limits>

#include "model/identifiers.h"
#include "model/inlinecodestore.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/peers.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "tests/filesizelimit.h"

namespace {

constexpr double Created = 45000.5; // 2023-03-15 12:00

Bytes Header(float version, std::uint32_t flags, const std::string& name, std::uint8_t kind)
{
    Bytes b;
    b.I32(8).Raw(std::string("MosUnit\0", 8)).F32(version);
    if (version >= 5.06f)
        b.F64(Created).Fill(64, '\xDD');
    b.Fill(252, '\0').I32(static_cast<std::int32_t>(flags));
    b.Str(name).Str("app." + name).Str("java.lang.Object").Str("A unit").U8(kind);
    return b;
}

void SymbolRecord(Bytes& b, const std::string& name, const std::string& caption, std::uint8_t scope,
                  std::uint8_t code, const std::string& value, std::uint32_t flags, std::int32_t id)
{
    b.Str(name).Str(caption).Str("").U8(scope).Str("").U8(code).I32(0);
    b.I32(static_cast<std::int32_t>(value.size())).Raw(value).I32(static_cast<std::int32_t>(flags)).I32(id);
    b.Fill(248, '\0');
}

// The layout of a unit with a member, a constant and a procedure with a
// parameter and a local, written byte by byte.
std::string Fixture()
{
    Bytes b = Header(5.07f, 0, "Shop", ukFlowchart);
    b.I32(2);
    SymbolRecord(b, "total", "Total", scPublic, tcInteger, "", 0, 1);
    SymbolRecord(b, "MAX", "Max", scConstant, tcInteger, "100", 1u << sfReadOnly, 2);
    b.I32(1).Str("java.util.*");
    b.I32(1);
    b.Str("calc").Str("Calc").Str("sums up").I32(1);
    b.I32(2);
    SymbolRecord(b, "n", "N", scParameter, tcInteger, "", 0, 1);
    SymbolRecord(b, "tmp", "Tmp", scLocal, tcFloat, "", 0, 2);
    b.I32(4).Raw(std::string("\x01\x04\x00\x00", 4));
    b.U8(acPublic).I32(0).I32(0).Fill(252, '\0');
    b.I32(0); // pictures
    b.I32(0); // procedure calls
    return b.Data;
}

class UnitFileTest : public ModelTest {
protected:
    TempDir Dir;
};

TEST_F(UnitFileTest, HandMadeFixtureLoads)
{
    const std::string path = Dir.File("Shop.kxc");
    WriteWhole(path, Fixture());
    TStringList read;
    TMosUnit u(path, &read, 0);
    EXPECT_EQ(read.GetCount(), 1);
    EXPECT_EQ(u.GetName(), "Shop");
    EXPECT_EQ(u.GetClassName(), "app.Shop");
    EXPECT_EQ(u.GetParentClassName(), "java.lang.Object");
    EXPECT_EQ(u.GetDescription(), "A unit");
    EXPECT_EQ(u.GetHeader().CreationTime, Created);
    EXPECT_TRUE(u.IsModified()); // switching the table on marks it
    const TSymbol* total = u.GetSymbols()->FindByName("total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->GetScope(), scPublic);
    const TSymbol* max = u.GetSymbols()->FindById(2);
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->GetName(), "MAX");
    EXPECT_FALSE(max->IsWritable());
    EXPECT_EQ(max->GetValueStream()->GetSize(), 3);
    EXPECT_EQ(u.GetImports(), std::vector<std::string>{"java.util.*"});
    ASSERT_EQ(u.GetProcedures().size(), 1u);
    const TMosProcedure* calc = u.GetProcedures()[0];
    EXPECT_EQ(calc->GetCaption(), "Calc");
    EXPECT_EQ(calc->GetThirdText(), "sums up");
    EXPECT_EQ(calc->GetReference(), "$1");
    EXPECT_EQ(calc->GetParameterTypes(), "I");
    EXPECT_EQ(calc->GetLocals()->FindById(2)->GetName(), "tmp");
    EXPECT_EQ(calc->GetResult(), nullptr);
    EXPECT_EQ(calc->GetUnit(), &u);
}

TEST_F(UnitFileTest, FixtureIsWrittenBackByteForByte)
{
    const std::string source = Dir.File("Shop.kxc");
    WriteWhole(source, Fixture());
    TMosUnit u(source, nullptr, 0);
    const std::string target = Dir.File("Copy.kxc");
    WriteWhole(target, "an older, longer file that the save replaces completely .....................");
    EXPECT_EQ(u.SaveToFile(target), 1);
    EXPECT_FALSE(u.IsModified());
    EXPECT_EQ(ReadWhole(target), Fixture());
}

TEST_F(UnitFileTest, RoundTripOfANewUnit)
{
    const std::string path = Dir.File("Main.kxc");
    {
        TMosUnit u("Main", "app.Main", true, ukFlowchart, "java.applet.Applet");
        u.SetDescription("main class");
        auto member = std::make_unique<TSymbol>("title", true, false, false, scPrivate, "java.lang.String", tcString,
                                                "Title");
        u.GetSymbols()->AddSymbol(member);
        TMosProcedure* run = u.CreateProcedure("run", "Run", false, false, acPublic,
                                               std::make_unique<TSymbol>("Result", true, false, false, scLocal, "",
                                                                         tcBoolean, "Result"));
        auto param = std::make_unique<TSymbol>("times", true, false, false, scParameter, "", tcInteger, "Times");
        run->GetLocals()->AddSymbol(param);
        u.GetFlags().Set(ufFormUnit);
        u.GetFlags().Set(ufShownOnPage);
        u.GetFlags().Set(ufJavaOnCodePage);
        u.AddBitmap(Bytes().Raw("BM").I32(18).I32(0).I32(14).Raw("pict").Data);
        u.GetImports().push_back("java.awt.*");
        EXPECT_EQ(u.SaveToFile(path), 1);
        EXPECT_TRUE(u.HasCreationTime());
        EXPECT_FALSE(u.GetFlags().Test(ufShownOnPage));
        EXPECT_FALSE(u.GetFlags().Test(ufJavaOnCodePage));
        EXPECT_FALSE(run->IsModified());
    }
    TMosUnit back(path, nullptr, 0);
    EXPECT_EQ(back.GetName(), "Main");
    EXPECT_TRUE(back.IsMainUnit());
    EXPECT_TRUE(back.GetFlags().Test(ufFormUnit));
    EXPECT_FALSE(back.GetFlags().Test(ufShownOnPage));
    EXPECT_GT(back.GetHeader().CreationTime, 40000.0);
    EXPECT_EQ(back.GetSymbols()->FindByName("title")->GetTypeName(), "java.lang.String");
    ASSERT_EQ(back.GetProcedures().size(), 1u);
    EXPECT_EQ(back.GetProcedures()[0]->GetSignature(), "b(I)");
    ASSERT_EQ(back.GetPictures().size(), 1u);
    EXPECT_EQ(back.GetPictures().at(1).size(), 18u);
    EXPECT_EQ(back.GetImports(), std::vector<std::string>{"java.awt.*"});
    // The next procedure gets the highest id + 2.
    EXPECT_EQ(back.CreateProcedure("x", "X", false, false, acPublic, nullptr)->GetId(), 3);
}

TEST_F(UnitFileTest, ResultCodeDependsOnTheVersionArgument)
{
    const std::string path = Dir.File("Shop.kxc");
    WriteWhole(path, Fixture());
    TMosUnit u("", nullptr, 0);
    EXPECT_EQ(u.LoadFromFile(path, nullptr, 0), ulReadWithCalls);
    TMosUnit v("", nullptr, 0);
    EXPECT_EQ(v.LoadFromFile(path, nullptr, UnitFileVersion), ulRead);
}

TEST_F(UnitFileTest, ProcedureIdsAfterLoad)
{
    TMosUnit u("A", "A", false, ukFlowchart, "");
    for (int i = 0; i < 4; ++i)
        u.CreateProcedure("p" + std::to_string(i), "P", false, false, acPublic, nullptr);
    const std::string path = Dir.File("A.kxc");
    u.SaveToFile(path);
    TMosUnit back(path, nullptr, 0);
    EXPECT_EQ(back.CreateProcedure("q", "Q", false, false, acPublic, nullptr)->GetId(), 6);
}

TEST_F(UnitFileTest, ProcedureCallsAreKeptAndCallsOfUnknownProceduresDropped)
{
    std::string bytes = Fixture();
    bytes.resize(bytes.size() - 4);
    Bytes calls;
    calls.I32(2).I32(1).Str("a").Str("b").Str("c").I32(99).Str("x").Str("y").Str("z");
    WriteWhole(Dir.File("Shop.kxc"), bytes + calls.Data);
    TMosUnit u(Dir.File("Shop.kxc"), nullptr, 0);
    const TMosProcedure* calc = u.GetProcedures()[0];
    ASSERT_EQ(calc->GetCalls().size(), 1u);
    EXPECT_EQ(calc->GetCalls()[0].Texts[2], "c");
    u.SaveToFile(Dir.File("Again.kxc"));
    const std::string again = ReadWhole(Dir.File("Again.kxc"));
    Bytes kept;
    kept.I32(1).I32(1).Str("a").Str("b").Str("c");
    EXPECT_EQ(again.substr(again.size() - kept.Data.size()), kept.Data);
}

TEST_F(UnitFileTest, Version506IsConvertedAndMarkedModified)
{
    Bytes b = Header(5.06f, 0, "Old", ukFlowchart);
    b.I32(1);
    SymbolRecord(b, "_grandTotal", "Grand total", scPublic, tcInteger, "", 0, 1);
    b.I32(0).I32(0).I32(0).I32(0);
    WriteWhole(Dir.File("Old.kxc"), b.Data);
    TMosUnit u("", nullptr, 0);
    u.GetFlags().Clear();
    EXPECT_EQ(u.LoadFromFile(Dir.File("Old.kxc"), nullptr, 0), ulReadWithCalls);
    EXPECT_TRUE(u.IsModified());
    EXPECT_EQ(u.GetHeader().CreationTime, Created);
    EXPECT_EQ(u.GetSymbols()->FindById(1)->GetName(), "_Grand_total_");
    EXPECT_TRUE(Dialogs.Requests.empty());
}

TEST_F(UnitFileTest, Version505HasNoCreationTimeAndAsks)
{
    Bytes b = Header(5.05f, 0, "Older", ukFlowchart);
    b.I32(0).I32(0).I32(0).I32(0); // no call section: the file ends
    WriteWhole(Dir.File("Older.kxc"), b.Data);
    TMosUnit u("", nullptr, 0);
    EXPECT_EQ(u.LoadFromFile(Dir.File("Older.kxc"), nullptr, 0), ulRead);
    EXPECT_EQ(u.GetName(), "Older");
    EXPECT_EQ(u.GetHeader().CreationTime, 0.0);
    ASSERT_EQ(Dialogs.Requests.size(), 1u);
    EXPECT_EQ(Dialogs.Requests[0].Type, mtWarning);
    EXPECT_EQ(Dialogs.Requests[0].Buttons, unsigned(mbYes | mbNo));
    EXPECT_EQ(Dialogs.Requests[0].Text,
              "This is just a Warning : The Class file you are loading is an early version. Coversion maybe "
              "necessary. Convert now?");

    Bytes ext = Header(5.05f, 0, "Ext", ukExternal);
    ext.I32(0).I32(0).I32(0).I32(0);
    WriteWhole(Dir.File("Ext.kxc"), ext.Data);
    TMosUnit e(Dir.File("Ext.kxc"), nullptr, 0);
    EXPECT_EQ(Dialogs.Requests.size(), 1u); // classes from elsewhere are not asked about
}

TEST_F(UnitFileTest, JavaSourceUnitKeepsItsTextBeside)
{
    const std::string path = Dir.File("Tool.kxc");
    {
        TMosUnit u("Tool", "Tool", false, ukExternal, "");
        u.GetFlags().Set(ufJavaSource);
        EXPECT_EQ(u.SaveToFile(path), 0); // no lines yet
        TStringList lines;
        lines.Add("public class Tool {");
        lines.Add("}");
        u.SetJavaSource(&lines);
        EXPECT_EQ(u.SaveToFile(path), 1);
    }
    EXPECT_EQ(ReadWhole(path).size(), 344u + 9 + 9 + 5 + 5 + 1); // the header and four strings: no body
    TMosUnit back("", nullptr, 0);
    EXPECT_EQ(back.LoadFromFile(path, nullptr, 0), ulRead);
    ASSERT_NE(back.GetJavaLines(), nullptr);
    EXPECT_EQ(back.GetJavaLines()->Get(0), "public class Tool {");
    EXPECT_FALSE(back.GetNotify()); // as the openers expect
}

TEST_F(UnitFileTest, NotAUnitFile)
{
    const std::string texts[] = {"", "hello world, not a unit", Bytes().I32(8).Raw(std::string("MosUnix\0", 8)).F32(5.07f).Data,
                                 Bytes().I32(7).Raw("MosUnit").Data};
    for (const std::string& text : texts) {
        WriteWhole(Dir.File("x.kxc"), text);
        TMosUnit u("", nullptr, 0);
        EXPECT_EQ(u.LoadFromFile(Dir.File("x.kxc"), nullptr, 0), ulNotUnitFile);
        EXPECT_EQ(u.GetName(), "");
    }
}

TEST_F(UnitFileTest, MissingFileRaisesOpenError)
{
    EXPECT_THROW(TMosUnit(Dir.File("none.kxc"), nullptr, 0), EFOpenError);
}

TEST_F(UnitFileTest, EveryTruncationIsRefusedWithTheFileNamed)
{
    const std::string whole = Fixture();
    const std::string path = Dir.File("cut.kxc");
    // Without its last four bytes the file simply lacks the call section,
    // which older files may.
    for (size_t n = 16; n + 4 < whole.size(); ++n) {
        WriteWhole(path, whole.substr(0, n));
        try {
            TMosUnit u(path, nullptr, 0);
            ADD_FAILURE() << "accepted " << n << " bytes";
        } catch (const EUnitFileError& e) {
            EXPECT_EQ(e.FileName, path);
            EXPECT_NE(e.GetMessage().find(path), std::string::npos);
        }
    }
}

TEST_F(UnitFileTest, DamagedCountsLengthsAndVersions)
{
    const std::string good = Fixture();
    const size_t headerEnd = Header(5.07f, 0, "Shop", ukFlowchart).Data.size();
    const size_t importsAt = good.find(std::string("\x0C\x00\x00\x00java.util.*", 16)) - 4;
    const size_t procsAt = good.find(std::string("\x05\x00\x00\x00" "calc", 8)) - 4;
    const size_t chartAt = good.find(std::string("\x04\x00\x00\x00\x01\x04\x00\x00", 8));
    struct Damage {
        const char* What;
        size_t Offset;
        std::string Bytes;
    };
    const Damage damages[] = {
        {"negative symbol count", headerEnd, Bytes().I32(-1).Data},
        {"huge symbol count", headerEnd, Bytes().I32(0x7FFFFFFF).Data},
        {"negative import count", importsAt, Bytes().I32(-5).Data},
        {"huge name length", 344, Bytes().I32(0x7FFFFFF0).Data},
        {"negative name length", 344, Bytes().I32(-2).Data},
        {"unknown version", 12, Bytes().F32(5.08f).Data},
        {"version zero", 12, Bytes().F32(0.0f).Data},
        {"version not a number", 12, Bytes().F32(std::numeric_limits<float>::quiet_NaN()).Data},
        {"negative procedure count", procsAt, Bytes().I32(-1).Data},
        {"huge chart length", chartAt, Bytes().I32(1 << 30).Data},
        {"negative picture count", good.size() - 8, Bytes().I32(-1).Data},
        {"picture past the end", good.size() - 8, Bytes().I32(1).Data},
        {"negative call count", good.size() - 4, Bytes().I32(-1).Data},
    };
    const std::string path = Dir.File("bad.kxc");
    for (const Damage& d : damages) {
        std::string bytes = good;
        bytes.replace(d.Offset, d.Bytes.size(), d.Bytes);
        WriteWhole(path, bytes);
        EXPECT_THROW(TMosUnit(path, nullptr, 0), EUnitFileError) << d.What;
        // Loading into a unit leaves it empty, not half filled.
        TMosUnit u("Keep", "Keep", false, ukFlowchart, "");
        u.CreateProcedure("p", "P", false, false, acPublic, nullptr);
        TMosUnit fresh("", nullptr, 0);
        EXPECT_THROW(fresh.LoadFromFile(path, nullptr, 0), EUnitFileError) << d.What;
        EXPECT_EQ(fresh.GetName(), "") << d.What;
        EXPECT_TRUE(fresh.GetProcedures().empty()) << d.What;
        EXPECT_EQ(fresh.GetSymbols()->GetCount(), 0) << d.What;
        EXPECT_TRUE(fresh.GetImports().empty()) << d.What;
    }
}

// Ids the next one after would not fit, and negative counts, are a damaged
// file named as such: the ids given after the highest read must exist.
TEST_F(UnitFileTest, IdsOutOfRangeAndNegativeCountsAreADamagedFileNamed)
{
    const auto unit = [](std::int32_t symbolId, std::int32_t procedureId, std::int32_t importCount) {
        Bytes b = Header(5.07f, 0, "Shop", ukFlowchart);
        b.I32(1);
        SymbolRecord(b, "total", "Total", scPublic, tcInteger, "", 0, symbolId);
        b.I32(importCount);
        b.I32(1);
        b.Str("calc").Str("Calc").Str("").I32(procedureId);
        b.I32(0);
        b.I32(4).Raw(std::string("\x01\x04\x00\x00", 4));
        b.U8(acPublic).I32(0).I32(0).Fill(252, '\0');
        b.I32(0).I32(0);
        return b.Data;
    };
    const std::string path = Dir.File("ids.kxc");
    WriteWhole(path, unit(MaxStoredId, MaxStoredId, 0));
    EXPECT_NO_THROW(TMosUnit(path, nullptr, 0));
    const struct {
        std::string Bytes;
        std::string Reason;
    } cases[] = {
        {unit(2147483647, 1, 0), "the file is damaged (symbol id 2147483647)"},
        {unit(1, 2147483647, 0), "the file is damaged (procedure id 2147483647)"},
        {unit(1, 1, -1), "the file is damaged (a count of -1)"},
    };
    for (const auto& c : cases) {
        WriteWhole(path, c.Bytes);
        try {
            TMosUnit u(path, nullptr, 0);
            ADD_FAILURE() << "loaded: " << c.Reason;
        } catch (const EUnitFileError& e) {
            EXPECT_EQ(e.GetMessage(), "Cannot load the unit file \"" + path + "\": " + c.Reason);
        }
    }
}

TEST_F(UnitFileTest, FailedSaveKeepsThePreviousFileAndTheModifiedMark)
{
    const std::string path = Dir.File("Keep.kxc");
    WriteWhole(path, Fixture());
    TMosUnit u("Keep", "Keep", false, ukFlowchart, "");
    TMosProcedure* p = u.CreateProcedure("p", "P", false, false, acPublic, nullptr);
    p->SetModified(true);
    {
        const TFileSizeLimit full(4); // the new file cannot be written
        EXPECT_THROW(u.SaveToFile(path), Exception);
    }
    EXPECT_EQ(ReadWhole(path), Fixture());
    EXPECT_TRUE(u.IsModified());
    EXPECT_TRUE(p->IsModified());
}

TEST_F(UnitFileTest, InstalledChartPeerAndStoreAreUsed)
{
    struct CountingPeer : TMosProcedurePeerBase {
        void SaveFlowChart(TMemoryStream& s) override { s.WriteBytes("NEWCHART"); }
        void LoadFlowChart(TMemoryStream& s) override { Loaded = std::string(s.Bytes().begin(), s.Bytes().end()); }
        void AttachNodeObjects() override { ++Attached; }
        bool IsChartModified() override { return true; }
        void CompileByteCode() override { ++Compiled; }
        std::string Loaded;
        int Attached = 0;
        int Compiled = 0;
    };
    struct Store : TInlineCodeStore {
        int AddPage(const TStrings&) override { return 1; }
        VDSyntaxMemo* GetMemo(int) override { return nullptr; }
        TStrings* GetLines(int) override { return nullptr; }
        int SaveToFile(const std::string& p) override
        {
            Saved = p;
            return 1;
        }
        void LoadFromFile(const std::string& p, TStringList* read) override
        {
            Loaded = p;
            if (read)
                read->Add(p + ".ilc");
        }
        std::string Saved;
        std::string Loaded;
    };
    std::vector<CountingPeer*> peers;
    SetProcedurePeerFactory([&](TMosProcedure*) {
        auto peer = std::make_unique<CountingPeer>();
        peers.push_back(peer.get());
        return peer;
    });
    Store* store = nullptr;
    SetInlineCodeStoreFactory([&](TMosUnit*) {
        auto s = std::make_unique<Store>();
        store = s.get();
        return s;
    });
    const std::string path = Dir.File("Shop.kxc");
    WriteWhole(path, Fixture());
    TStringList read;
    {
        TMosUnit u(path, &read, 0);
        ASSERT_EQ(peers.size(), 1u);
        EXPECT_EQ(peers[0]->Loaded, std::string("\x01\x04\x00\x00", 4));
        EXPECT_EQ(peers[0]->Attached, 1);
        EXPECT_EQ(store->Loaded, path);
        EXPECT_EQ(read.GetCount(), 2);
        u.SaveToFile(path);
        EXPECT_EQ(peers[0]->Compiled, 1);
        EXPECT_EQ(store->Saved, path);
    }
    SetProcedurePeerFactory({});
    SetInlineCodeStoreFactory({});
    EXPECT_NE(ReadWhole(path).find("NEWCHART"), std::string::npos);
}

} // namespace
