#include "modeltest.h"

#include "model/identifiers.h"
#include "model/symbol.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

std::unique_ptr<TSymbol> Var(const std::string& name, std::uint8_t code, std::uint8_t scope = scLocal,
                             const std::string& typeName = "")
{
    return std::make_unique<TSymbol>(name, true, false, false, scope, typeName, code, name);
}

TEST(Symbol, ReferenceFollowsIdNotLaterScope)
{
    auto s = Var("x", tcInteger);
    s->SetId(7);
    EXPECT_EQ(s->GetReference(), "@7");
    s->SetId(12);
    EXPECT_EQ(s->GetReference(), "@12");
    s->SetScope(scPublic);
    EXPECT_EQ(s->GetReference(), "@12"); // cached until the id changes
    s->SetId(3);
    EXPECT_EQ(s->GetReference(), "#3");
}

TEST(Symbol, ReferencePrefixPerScope)
{
    const std::pair<std::uint8_t, const char*> cases[] = {{scLocal, "@5"},  {scParameter, "@5"}, {scPublic, "#5"},
                                                          {scPrivate, "#5"}, {scGlobal, "#5"},   {scConstant, "#5"},
                                                          {scNone, ""}};
    for (const auto& [scope, reference] : cases) {
        auto s = Var("x", tcInteger, scope);
        s->SetId(5);
        EXPECT_EQ(s->GetReference(), reference) << int(scope);
    }
}

TEST(Symbol, FlagsFromConstructor)
{
    const TSymbol s("c", false, true, true, scConstant, "", tcInteger, "C");
    EXPECT_TRUE(s.IsArray());
    EXPECT_TRUE(s.IsBuiltIn());
    EXPECT_FALSE(s.IsWritable());
    EXPECT_FALSE(s.IsAssignable());
    EXPECT_EQ(s.GetFlags().GetWord(), 7u);
    EXPECT_EQ(s.GetCaption(), "C");
}

TEST(Symbol, TypeTexts)
{
    auto i = Var("i", tcInteger);
    EXPECT_EQ(i->GetShortTypeCode(), "I");
    i->SetArray(true);
    EXPECT_EQ(i->GetTypeText(), "I[]");
    auto str = Var("s", tcString);
    EXPECT_EQ(str->GetTypeText(), "String");
    auto c = Var("c", tcClass, scLocal, "vardaneBlackboxes.math.VDMath");
    EXPECT_EQ(c->GetTypeText(), "vardaneBlackboxes.math.VDMath");
    EXPECT_EQ(c->GetShortTypeName(), "VDMath");
    auto d = Var("d", tcClass, scLocal, "java.util.Date");
    EXPECT_EQ(d->GetShortTypeName(), "java.util.Date");
    EXPECT_EQ(Var("n", tcNone)->GetShortTypeCode(), "");
}

TEST(Symbol, MatchesType)
{
    auto byteSym = Var("b", tcByte);
    auto intSym = Var("i", tcInteger);
    EXPECT_FALSE(byteSym->MatchesType(tcInteger, "", mmExact));
    EXPECT_TRUE(byteSym->MatchesType(tcInteger, "", mmAnyNumeric));
    EXPECT_TRUE(byteSym->MatchesType(tcInteger, "", mmWidening));
    EXPECT_FALSE(intSym->MatchesType(tcByte, "", mmExact));
    EXPECT_TRUE(intSym->MatchesType(tcByte, "", mmAnyNumeric));
    EXPECT_FALSE(intSym->MatchesType(tcByte, "", mmWidening));
    EXPECT_FALSE(Var("c", tcCharacter)->MatchesType(tcInteger, "", mmAnyNumeric));

    EXPECT_TRUE(Var("s", tcString)->MatchesType(tcClass, "java.lang.String", mmExact));
    EXPECT_TRUE(Var("s", tcClass, scLocal, "java.lang.String")->MatchesType(tcString, "", mmExact));
    auto null = Var("null", tcClass, scGlobal, "java.lang.Object");
    EXPECT_TRUE(null->MatchesType(tcClass, "a.B", mmExact));
    EXPECT_TRUE(null->MatchesType(tcArray, "", mmExact));
    EXPECT_FALSE(Var("x", tcClass, scLocal, "a.C")->MatchesType(tcClass, "a.B", mmExact));
}

TEST(Symbol, CompactRecordLacksReservedBlock)
{
    auto s = Var("x", tcInteger);
    TMemoryStream full;
    TMemoryStream compact;
    s->SaveToStream(&full, false);
    s->SaveToStream(&compact, true);
    EXPECT_EQ(full.GetSize() - compact.GetSize(), 248);
}

TEST(Symbol, RecordRoundTripsEveryField)
{
    TSymbol s("total", false, false, true, scPrivate, "a.b.C", tcClass, "Total");
    s.SetThirdText("third");
    s.SetArraySize(12);
    s.GetValueStream()->WriteBytes("init");
    s.SetId(9);
    TMemoryStream stream;
    s.SaveToStream(&stream, false);
    stream.SetPosition(0);
    TSymbol loaded;
    loaded.LoadFromStream(&stream, false);
    EXPECT_EQ(loaded.GetName(), "total");
    EXPECT_EQ(loaded.GetCaption(), "Total");
    EXPECT_EQ(loaded.GetThirdText(), "third");
    EXPECT_EQ(loaded.GetScope(), scPrivate);
    EXPECT_EQ(loaded.GetTypeName(), "a.b.C");
    EXPECT_EQ(loaded.GetTypeCode(), tcClass);
    EXPECT_EQ(loaded.GetArraySize(), 12);
    EXPECT_EQ(loaded.GetFlags().GetWord(), s.GetFlags().GetWord());
    EXPECT_EQ(loaded.GetId(), 9);
    EXPECT_EQ(loaded.GetOwner(), nullptr);
    const auto& value = loaded.GetValueStream()->Bytes();
    EXPECT_EQ(std::string(value.begin(), value.end()), "init");
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(Symbol, OldBlackboxClassNamesAreUpdatedOnLoad)
{
    const std::pair<const char*, const char*> updates[] = {
        {"vardaneBlackboxes.text.Converting_ToFrom_Text",
         "vardaneBlackboxes.workingWithInformation.text.convertingToAndFromText"},
        {"vardaneBlackboxes.Graphics.graphics", "vardaneBlackboxes.graphics.Graphics"},
        {"vardaneBlackboxes.ProgramControl.Console", "vardaneBlackboxes.programControl.Console"},
        {"vardaneBlackboxes.Math.VDMath", "vardaneBlackboxes.math.VDMath"},
        {"java.util.Date", "java.util.Date"},
    };
    for (const auto& [stored, loadedName] : updates) {
        auto s = Var("g", tcClass, scPublic, stored);
        TMemoryStream stream;
        s->SaveToStream(&stream, true);
        stream.SetPosition(0);
        TSymbol loaded;
        loaded.LoadFromStream(&stream, true);
        EXPECT_EQ(loaded.GetTypeName(), loadedName);
    }
}

TEST(Symbol, DamagedValueLengthIsRefusedBeforeReading)
{
    for (const std::int32_t n : {-1, 5000, 0x7FFFFFFF}) {
        Bytes b;
        b.Str("x").Str("X").Str("").U8(0).Str("").U8(tcInteger).I32(0).I32(n).Raw("abc");
        TMemoryStream stream;
        stream.WriteBytes(b.Data);
        stream.SetPosition(0);
        TSymbol s;
        try {
            s.LoadFromStream(&stream, true);
            FAIL() << n;
        } catch (const Exception& e) {
            EXPECT_EQ(e.GetMessage(), SUnrecoverableError);
        }
    }
}

TEST(Symbol, CopyKeepsTypeValueAndFlagsButNotIdentity)
{
    TSymbol s("x", true, false, true, scParameter, "", tcFloat, "X");
    s.GetValueStream()->WriteBytes("1.5");
    s.SetId(4);
    s.SetImageIndex(3);
    const TSymbol copy(s);
    EXPECT_EQ(copy.GetId(), 0);
    EXPECT_EQ(copy.GetOwner(), nullptr);
    EXPECT_EQ(copy.GetImageIndex(), 3);
    EXPECT_TRUE(copy.IsArray());
    EXPECT_EQ(copy.GetValueStream()->GetSize(), 3);
    s.GetValueStream()->WriteBytes("more");
    EXPECT_EQ(copy.GetValueStream()->GetSize(), 3); // its own value
}

} // namespace
