#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolButton>

#include "controls/rxspinedit.h"
#include "controlstest.h"
#include "platform/rtl/formatsettings.h"

namespace {

class TSpinEditTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Edit = new TRxSpinEdit(Host.get());
        Edit->setGeometry(10, 10, 120, 24);
        Other = new QLineEdit(Host.get());
        Other->setGeometry(10, 60, 120, 24);
    }
    std::string Text() const { return Edit->GetText(); }

    TRxSpinEdit* Edit = nullptr;
    QLineEdit* Other = nullptr;
};

struct TWriteCase {
    TValueType Type;
    int Decimal;
    long double Value;
    const char* Text;
};

TEST_F(TSpinEditTest, ValueIsWrittenInTheFormOfItsType)
{
    const TWriteCase cases[] = {
        {vtFloat, 2, 1.5L, "1.50"}, {vtFloat, 6, 1.5L, "1.500000"}, {vtFloat, 0, 2.5L, "2"},
        {vtFloat, 2, -0.001L, "0.00"}, {vtInt, 2, 2.5L, "2"}, {vtInt, 2, 3.5L, "4"},
        {vtInt, 2, -2.5L, "-2"}, {vtHex, 2, 255, "FF"}, {vtHex, 2, 0, "0"},
        {vtHex, 2, -1, "FFFFFFFF"},
    };
    for (const auto& c : cases) {
        Edit->SetValueType(c.Type);
        Edit->SetDecimal(c.Decimal);
        Edit->SetValue(c.Value);
        EXPECT_EQ(Text(), c.Text) << static_cast<double>(c.Value);
        // What is written reads back as the written value.
        Edit->SetValue(Edit->GetValue());
        EXPECT_EQ(Text(), c.Text);
    }
}

TEST_F(TSpinEditTest, UnreadableTextGivesMinValueAndNeverRaises)
{
    Edit->SetMinValue(2.75L);
    Edit->SetMaxValue(100);
    struct TCase {
        TValueType Type;
        const char* Text;
        long double Expected;
    } cases[] = {
        {vtFloat, "", 2.75L},    {vtFloat, "1.5.", 2.75L}, {vtFloat, "1e3", 1000},
        {vtInt, "", 2},          {vtInt, "12a", 2},        {vtInt, "99999999999", 2},
        {vtHex, "ff", 255},      {vtHex, "fg", 2},         {vtHex, "7FFFFFFF", 2147483647.0L},
    };
    for (const auto& c : cases) {
        Edit->SetValueType(c.Type);
        Edit->SetText(c.Text);
        EXPECT_EQ(Edit->GetValue(), c.Expected) << c.Text;
    }
}

TEST_F(TSpinEditTest, FloatTextUsesTheDecimalSeparator)
{
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    Edit->SetValueType(vtFloat);
    Edit->SetValue(1.25L);
    EXPECT_EQ(Text(), "1,25");
    Edit->SetText("2.5");
    EXPECT_EQ(Edit->GetValue(), 0); // the point is no separator now: MinValue
    DecimalSeparator = saved;
}

TEST_F(TSpinEditTest, ArrowKeysStepAndClampAtTheLimits)
{
    Edit->SetText("");
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Text(), "1"); // steps from MinValue
    Edit->SetValue(0);
    QTest::keyClick(Edit, Qt::Key_Down);
    EXPECT_EQ(Text(), "-1"); // no limits while MinValue = MaxValue

    Edit->SetMinValue(0);
    Edit->SetMaxValue(3);
    Edit->SetIncrement(2);
    Edit->SetValue(2);
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Text(), "3");
    QTest::keyClick(Edit, Qt::Key_Down);
    QTest::keyClick(Edit, Qt::Key_Down);
    EXPECT_EQ(Text(), "0");

    Edit->SetArrowKeys(false);
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Text(), "0");
}

TEST_F(TSpinEditTest, OnChangeFiresOncePerStepAndStepEventsAfterIt)
{
    std::vector<std::string> log;
    Edit->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, static_cast<TObject*>(Edit));
        log.push_back("change " + Edit->GetText());
    };
    Edit->OnTopClick = [&](TObject*) { log.push_back("top"); };
    Edit->OnBottomClick = [&](TObject*) { log.push_back("bottom"); };
    Edit->UpClick(Edit);
    EXPECT_TRUE(Edit->GetModified());
    Edit->SetMinValue(1);
    Edit->SetMaxValue(5);
    Edit->DownClick(Edit); // already at the lower limit: no change, still the event
    EXPECT_EQ(log, (std::vector<std::string>{"change 1", "top", "bottom"}));
}

TEST_F(TSpinEditTest, ReadOnlyEditDoesNotStep)
{
    int changes = 0;
    Edit->OnChange = [&](TObject*) { ++changes; };
    Edit->SetReadOnly(true);
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Text(), "0");
    EXPECT_EQ(changes, 0);
}

TEST_F(TSpinEditTest, LeavingTheFieldClampsTheValue)
{
    ShowHost();
    Edit->SetMaxValue(9999);
    struct TCase {
        const char* Typed;
        const char* Left;
    } cases[] = {{"12345", "9999"}, {"50", "50"}, {"-5", "0"}, {"", ""}};
    for (const auto& c : cases) {
        Edit->setFocus();
        Edit->SetText("");
        QTest::keyClicks(Edit, c.Typed);
        Other->setFocus();
        EXPECT_EQ(Text(), c.Left) << c.Typed;
    }
}

TEST_F(TSpinEditTest, TypingFilterFollowsTheValueType)
{
    struct TCase {
        TValueType Type;
        const char* Start;
        const char* Typed;
        const char* Result;
    } cases[] = {
        {vtInt, "", "1A2+", "12+"},     {vtFloat, "", "1.5.2", "1.52"},  {vtFloat, "", "1e5E", "1e5"},
        {vtHex, "", "fFgZ9", "fF9"},   {vtFloat, "", "x-3", "-3"},
    };
    for (const auto& c : cases) {
        Edit->SetValueType(c.Type);
        Edit->SetText(c.Start);
        QTest::keyClicks(Edit, c.Typed);
        EXPECT_EQ(Text(), c.Result) << c.Typed;
    }
}

TEST_F(TSpinEditTest, DisabledEditorRefusesEditingButStillSteps)
{
    QApplication::clipboard()->setText("77");
    Edit->SetEditorEnabled(false);
    Edit->SetValue(5);
    Edit->setCursorPosition(1);
    QTest::keyClick(Edit, Qt::Key_7);
    QTest::keyClick(Edit, Qt::Key_Backspace);
    Edit->setCursorPosition(0);
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Text(), "5");
    QTest::keyClick(Edit, Qt::Key_Up);
    EXPECT_EQ(Text(), "6");

    Edit->SetEditorEnabled(true);
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "77");
}

TEST_F(TSpinEditTest, ChangingTheValueTypeRereadsTheText)
{
    Edit->SetValueType(vtFloat);
    Edit->SetValue(1.5L);
    ASSERT_EQ(Text(), "1.50");
    Edit->SetIncrement(0.4L);
    Edit->SetValueType(vtInt);
    EXPECT_EQ(Text(), "0"); // "1.50" is no integer: MinValue
    EXPECT_EQ(Edit->GetIncrement(), 1);

    Edit->SetText("10");
    Edit->SetValueType(vtHex);
    EXPECT_EQ(Text(), "10");
    EXPECT_EQ(Edit->GetValue(), 16);

    Edit->SetValueType(vtFloat);
    Edit->SetDecimal(3);
    EXPECT_EQ(Text(), "10.000"); // the text read again as a float
}

TEST_F(TSpinEditTest, ButtonKindSwitchesTheButtonForm)
{
    ASSERT_NE(Edit->DiagonalButton(), nullptr);
    EXPECT_EQ(Edit->UpDownControl(), nullptr);
    Edit->SetButtonKind(bkStandard);
    ASSERT_NE(Edit->UpDownControl(), nullptr);
    EXPECT_EQ(Edit->DiagonalButton(), nullptr);
    EXPECT_EQ(Edit->UpDownControl()->width(), DefaultSpinButtonWidth());

    auto buttons = Edit->UpDownControl()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(Text(), "1");
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(Text(), "-1");
}

TEST_F(TSpinEditTest, StoredOnlyWhenDifferentFromTheDefault)
{
    EXPECT_FALSE(Edit->IsIncrementStored());
    EXPECT_FALSE(Edit->IsValueStored());
    Edit->SetIncrement(5);
    Edit->SetValue(3);
    EXPECT_TRUE(Edit->IsIncrementStored());
    EXPECT_TRUE(Edit->IsValueStored());
}

class TSpinButtonTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        Button = new TRxSpinButton(Host.get());
        Button->setGeometry(0, 0, 30, 20);
        Button->OnTopClick = [this](TObject*) { ++Top; };
        Button->OnBottomClick = [this](TObject*) { ++Bottom; };
    }
    TRxSpinButton* Button = nullptr;
    int Top = 0;
    int Bottom = 0;
};

TEST_F(TSpinButtonTest, DiagonalSplitsTheHalves)
{
    EXPECT_EQ(Button->HalfAt(15, 12), sbBottomDown); // 12 > 20 - 20/30 * 15 = 10
    EXPECT_EQ(Button->HalfAt(15, 10), sbTopDown);
    EXPECT_EQ(Button->HalfAt(0, 19), sbTopDown);
    EXPECT_EQ(Button->HalfAt(29, 19), sbBottomDown);
}

TEST_F(TSpinButtonTest, PressStepsAtOnceAndRepeatsWhileHeld)
{
    ShowHost();
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(Button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Top, 1);
    EXPECT_EQ(Button->GetDown(), sbTopDown);
    QTest::qWait(250);
    if (clock.elapsed() < 350) {
        EXPECT_EQ(Top, 1); // the first repeat waits 400 ms
    }
    EXPECT_TRUE(WaitForEvent("three steps up", [this] { return Top >= 3; }));

    // Onto the bottom half: the repeat pauses and never steps down.
    QTest::mouseMove(Button, QPoint(25, 18));
    QMouseEvent move(QEvent::MouseMove, QPointF(25, 18), Button->mapToGlobal(QPointF(25, 18)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Button, &move);
    EXPECT_EQ(Button->GetDown(), sbNotDown);
    const int paused = Top;
    QTest::qWait(300);
    EXPECT_EQ(Top, paused);
    EXPECT_EQ(Bottom, 0);

    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(Button->GetDown(), sbNotDown);
    QTest::qWait(250);
    EXPECT_EQ(Top, paused);
}

TEST_F(TSpinButtonTest, ProgrammaticClickReturnsToRest)
{
    Button->SetDown(sbBottomDown);
    QTest::mousePress(Button, Qt::LeftButton, {}, QPoint(25, 18)); // already down: no click
    EXPECT_EQ(Bottom, 0);
    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(25, 18));
    EXPECT_EQ(Button->GetDown(), sbNotDown);
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(25, 18));
    EXPECT_EQ(Bottom, 1);
    EXPECT_EQ(Button->GetDown(), sbNotDown);
}

TEST_F(TSpinButtonTest, PressedHalfShiftsItsGlyph)
{
    Button->resize(20, 20);
    const QImage rest = Button->grab().toImage();
    // The up arrow's tip (2 pixels of its top row) at (5, 3) and (6, 3).
    EXPECT_EQ(PixelAt(rest, 5, 3), clBlack);
    EXPECT_EQ(PixelAt(rest, 6, 3), clBlack);
    Button->SetDown(sbTopDown);
    const QImage pressed = Button->grab().toImage();
    EXPECT_NE(PixelAt(pressed, 5, 3), clBlack);
    EXPECT_EQ(PixelAt(pressed, 6, 4), clBlack);
    EXPECT_EQ(PixelAt(pressed, 7, 4), clBlack);
    // The down arrow does not move.
    EXPECT_EQ(PixelAt(rest, 13, 16), clBlack);
    EXPECT_EQ(PixelAt(pressed, 13, 16), clBlack);
}

} // namespace
