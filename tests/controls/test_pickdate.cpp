// The drop-down calendar and the date dialog: values, hints, placement,
// the dialog's answers, the repeating buttons and the screen's resolution.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/pickdate.h"
#include "controlstest.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/dialogs.h"

namespace {

class TPickDateTest : public TControlsTest {
protected:
    void TearDown() override
    {
        SetModalAnswerer({});
        Screen().SetPixelsPerInch(0);
        TControlsTest::TearDown();
    }
};

TEST_F(TPickDateTest, UnreadableOrEmptyPopupValuesShowToday)
{
    TPopupCalendar* popup = CreatePopupCalendar(Host.get(), Qt::LeftToRight);
    const Variant today(Date());
    const Variant cases[] = {Variant(std::string("  /  /    ")), Variant(std::string()), Variant::Null(), Variant(),
                             Variant(std::string("13/45/2024"))};
    for (const Variant& value : cases) {
        popup->SetValue(Variant(EncodeDate(2001, 1, 1)));
        popup->SetValue(value);
        EXPECT_EQ(popup->GetValue(), today) << value.AsString();
    }
    popup->SetValue(Variant(std::string("03/15/2024")));
    EXPECT_EQ(popup->GetValue(), Variant(EncodeDate(2024, 3, 15)));
    EXPECT_EQ(popup->TitleLabel()->text(), QStringLiteral("March, 2024"));
}

TEST_F(TPickDateTest, ThePopupShowsEveryWeekAndWeekdayOfTheMonth)
{
    TPopupCalendar* popup = CreatePopupCalendar(Host.get(), Qt::LeftToRight);
    popup->SetValue(Variant(EncodeDate(2025, 6, 30))); // six week rows, the 30th in the last
    ShowHost();
    popup->Show(Host->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const TLocCalendar& calendar = *popup->Calendar();
    const QRect area = calendar.viewport()->rect();
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col) {
            const TRect r = calendar.CellRect(col, row);
            EXPECT_FALSE(r.IsEmpty()) << col << "," << row;
            EXPECT_TRUE(area.contains(QPoint(r.Right - 1, r.Bottom - 1))) << col << "," << row;
        }
    EXPECT_EQ(calendar.DayCellText(0, 0), "Mon");
    EXPECT_EQ(calendar.DayCellText(6, 1), "1");
}

TEST_F(TPickDateTest, HintLinesBeyondTheFourthAndEmptyLinesAreLeftOut)
{
    TPopupCalendar* popup = CreatePopupCalendar(Host.get(), Qt::LeftToRight);
    TStringList hints;
    for (const char* line : {"Back a year|long", "", "Ahead a month", "Ahead a year", "Fifth", "Sixth"})
        hints.Add(line);
    SetupPopupCalendar(popup, Sun, TDaysOfWeek().set(Sat), clGreen, &hints, true);
    const QString expected[] = {"Back a year", "Previous Month", "Ahead a month", "Ahead a year"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(popup->Buttons()[i]->toolTip(), expected[i]) << i;
    EXPECT_EQ(popup->Calendar()->GetStartOfWeek(), Sun);
    EXPECT_EQ(popup->Calendar()->GetWeekendColor(), clGreen);
    EXPECT_TRUE(popup->GetFourDigitYear());

    int answered = 0;
    SetModalAnswerer([&](QWidget& form) {
        auto& dialog = dynamic_cast<TSelectDateDlg&>(form);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(dialog.Buttons[i]->toolTip(), expected[i]) << i;
        ++answered;
        return int(mrCancel);
    });
    TDateTime date = Date();
    SelectDate(date, "", Mon, TDaysOfWeek().set(Sun), clRed, &hints);
    EXPECT_EQ(answered, 1);
}

TEST_F(TPickDateTest, PopupDateOpensAboveAnEditNearTheScreensBottom)
{
    const int screenHeight = Screen().Height();
    ASSERT_GT(screenHeight, 300);
    auto* edit = new QLineEdit(Host.get());
    edit->setGeometry(250, 0, 120, 21);
    QRect placed;
    SetModalAnswerer([&](QWidget& form) {
        placed = form.geometry();
        return int(mrCancel);
    });
    for (const int hostTop : {screenHeight - 60, 40}) {
        Host->move(50, hostTop);
        ShowHost();
        QApplication::processEvents();
        const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
        TDateTime date = EncodeDate(2024, 3, 15);
        EXPECT_FALSE(PopupDate(date, edit));
        EXPECT_EQ(date, EncodeDate(2024, 3, 15));
        if (hostTop > 100)
            EXPECT_EQ(placed.bottom(), origin.y()) << "above the edit";
        else
            EXPECT_EQ(placed.top(), origin.y() + edit->height() - 1) << "below the edit";
        EXPECT_EQ(placed.right(), origin.x() + edit->width() - 1) << "right edges aligned";
    }
}

TEST_F(TPickDateTest, SelectDateAnswersTheChosenDateOnOkOnly)
{
    const TDateTime start = EncodeDate(2024, 3, 15);
    SetModalAnswerer([](QWidget& form) {
        auto& dialog = dynamic_cast<TSelectDateDlg&>(form);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pick one"));
        EXPECT_EQ(dialog.TitleLabel->text(), QStringLiteral("March, 2024"));
        QTest::keyClick(dialog.Calendar, Qt::Key_Right);
        QTest::keyClick(dialog.Calendar, Qt::Key_PageDown);
        dialog.OkButton->click();
        return dialog.result();
    });
    TDateTime date = start;
    EXPECT_TRUE(SelectDate(date, "Pick one", Mon, TDaysOfWeek().set(Sun), clRed, nullptr));
    EXPECT_EQ(date, EncodeDate(2024, 4, 16));

    SetModalAnswerer([](QWidget& form) {
        auto& dialog = dynamic_cast<TSelectDateDlg&>(form);
        QTest::keyClick(dialog.Calendar, Qt::Key_Right);
        QTest::keyClick(dialog.Calendar, Qt::Key_Escape);
        return dialog.result();
    });
    date = start;
    EXPECT_FALSE(SelectDate(date, "", Mon, TDaysOfWeek().set(Sun), clRed, nullptr));
    EXPECT_EQ(date, start);

    std::string text = "not a date";
    SetModalAnswerer([](QWidget& form) {
        auto& dialog = dynamic_cast<TSelectDateDlg&>(form);
        EXPECT_EQ(dialog.ChosenDate(), Date());
        QTest::keyClick(dialog.Calendar, Qt::Key_Return);
        return dialog.result();
    });
    EXPECT_TRUE(SelectDateStr(text, "", Mon, TDaysOfWeek().set(Sun), clRed, nullptr));
    EXPECT_EQ(text, FormatDateTime(ShortDateFormat, Date()));
}

TEST_F(TPickDateTest, HoldingANavigationButtonRepeatsItsStep)
{
    TPopupCalendar* popup = CreatePopupCalendar(Host.get(), Qt::LeftToRight);
    ShowHost();
    popup->SetValue(Variant(EncodeDate(2024, 1, 15)));
    popup->Show(Host->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    TRxTimerSpeedButton* next = popup->Buttons()[2];
    EXPECT_TRUE(next->GetAllowTimer());
    EXPECT_EQ(next->GetStyle(), bsWin31);
    QTest::mousePress(next, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(next->GetInitPause() + 6 * next->GetRepeatInterval());
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(5, 5));
    const TDateTime reached = popup->Calendar()->GetCalendarDate();
    EXPECT_GT(reached, EncodeDate(2024, 3, 1)) << "more than one month on";
}

TEST_F(TPickDateTest, TheLayoutDirectionIsAppliedOnlyWhenScaling)
{
    Screen().SetPixelsPerInch(96);
    TPopupCalendar* plain = CreatePopupCalendar(Host.get(), Qt::RightToLeft);
    EXPECT_EQ(plain->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(plain->size(), QSize(187, 124));

    Screen().SetPixelsPerInch(120);
    TPopupCalendar* scaled = CreatePopupCalendar(Host.get(), Qt::RightToLeft);
    EXPECT_EQ(scaled->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(scaled->size(), QSize(187 * 120 / 96, 124 * 120 / 96));
}

} // namespace
