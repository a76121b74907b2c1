#include <QLineEdit>

#include "controls/vdspinedit.h"
#include "controlstest.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/formatsettings.h"

namespace {

class TVDSpinEditTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Edit = new TVDSpinEdit(Host.get());
        Edit->setGeometry(10, 10, 120, 24);
    }
    void TearDown() override
    {
        DecimalSeparator = '.';
        TControlsTest::TearDown();
    }
    std::string Text() const { return Edit->GetText(); }

    TVDSpinEdit* Edit = nullptr;
};

TEST_F(TVDSpinEditTest, StartsWithoutAllowText)
{
    EXPECT_FALSE(Edit->GetAllowText());
    EXPECT_EQ(Edit->ClassName(), "TVDSpinEdit");
}

TEST_F(TVDSpinEditTest, TextThatIsNoNumberReadsAsMinValue)
{
    Edit->SetMinValue(3);
    Edit->SetMaxValue(255);
    Edit->SetText("abc");
    EXPECT_EQ(Edit->GetValue(), 3);
    Edit->SetValueType(vtFloat);
    Edit->SetMinValue(1.25L);
    Edit->SetText("1.2.3");
    EXPECT_EQ(Edit->GetValue(), 1.25L);
}

struct TTextCase {
    TValueType Type;
    int Decimal;
    long double Value;
    const char* Text;
};

TEST_F(TVDSpinEditTest, FloatTextAlwaysShowsADecimalSeparator)
{
    const TTextCase cases[] = {
        {vtFloat, 0, 2, "2.0"},      {vtFloat, 0, -7, "-7.0"},  {vtFloat, 2, 2.5L, "2.50"},
        {vtFloat, 1, 2.5L, "2.5"},   {vtFloat, 2, 2, "2.00"},   {vtInt, 2, 7, "7"},
        {vtInt, 0, 7.5L, "8"},       {vtHex, 2, 255, "FF"},
    };
    for (const auto& c : cases) {
        Edit->SetValueType(c.Type);
        Edit->SetDecimal(c.Decimal);
        Edit->SetValue(c.Value);
        EXPECT_EQ(Text(), c.Text) << static_cast<double>(c.Value);
    }
}

TEST_F(TVDSpinEditTest, AddedDecimalPartReadsBackUnderAnotherSeparator)
{
    DecimalSeparator = ',';
    Edit->SetValueType(vtFloat);
    Edit->SetDecimal(0);
    Edit->SetValue(3);
    EXPECT_EQ(Text(), "3,0");
    EXPECT_EQ(Edit->GetValue(), 3);
}

TEST_F(TVDSpinEditTest, RangeIsKeptAndAnInvertedRangeGivesMinValue)
{
    Edit->SetMinValue(0);
    Edit->SetMaxValue(255);
    Edit->SetValue(300);
    EXPECT_EQ(Text(), "255");
    EXPECT_EQ(Edit->CheckValue(-4), 0);
    Edit->SetMinValue(10);
    Edit->SetMaxValue(5);
    EXPECT_EQ(Edit->CheckValue(7), 10);
}

// A change handler that fails on one text stands for a failing SetValue.
class TFailingChange {
public:
    explicit TFailingChange(std::string text) : FailOn(std::move(text)) {}
    void operator()(TObject* sender) const
    {
        if (static_cast<TVDSpinEdit*>(sender)->GetText() == FailOn)
            throw Exception("change refused");
    }

private:
    std::string FailOn;
};

TEST_F(TVDSpinEditTest, FailedSetValueRestoresThePreviousValueWithoutAllowText)
{
    Edit->SetMaxValue(255);
    Edit->SetValue(12);
    Edit->OnChange = TFailingChange("99");
    EXPECT_NO_THROW(Edit->SetValue(99));
    EXPECT_EQ(Text(), "12");
    EXPECT_EQ(Edit->GetValue(), 12);
}

TEST_F(TVDSpinEditTest, FailedSetValueStaysAsTheFailureLeftItWithAllowText)
{
    Edit->SetMaxValue(255);
    Edit->SetValue(12);
    Edit->SetAllowText(true);
    Edit->OnChange = TFailingChange("99");
    EXPECT_NO_THROW(Edit->SetValue(99));
    EXPECT_EQ(Text(), "99");
}

TEST_F(TVDSpinEditTest, FailureThatStrikesAgainOnRestoringStillStaysInside)
{
    Edit->SetMaxValue(255);
    Edit->SetValue(12);
    Edit->OnChange = [](TObject*) { throw Exception("always refused"); };
    EXPECT_NO_THROW(Edit->SetValue(99));
    // The control still works afterwards.
    Edit->OnChange = nullptr;
    Edit->SetValue(40);
    EXPECT_EQ(Text(), "40");
}

TEST_F(TVDSpinEditTest, FailedFloatSetValueAfterTheBaseRestoresToo)
{
    // The failure comes from the added decimal part, after the base set
    // its text.
    Edit->SetValueType(vtFloat);
    Edit->SetDecimal(0);
    Edit->SetValue(4);
    ASSERT_EQ(Text(), "4.0");
    Edit->OnChange = TFailingChange("5.0");
    Edit->SetValue(5);
    EXPECT_EQ(Text(), "4.0");
    Edit->SetAllowText(true);
    Edit->SetValue(5);
    EXPECT_EQ(Text(), "5.0");
}

} // namespace
