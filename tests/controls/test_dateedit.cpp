// The date edit: its mask and format by the locale's date order, reading and
// writing the date, the date keys, the drop-down calendar, the date dialog
// and the check on leaving.
#include <QLineEdit>

#include "controls/dateedit.h"
#include "controlstest.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windowhandle.h"

namespace {

class TDateEditTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        SavedFormat = ShortDateFormat;
        SavedFourDigits = FourDigitYear;
        Edit = new TDateEdit(Host.get());
        Edit->setGeometry(10, 10, 140, 24);
        Other = new QLineEdit(Host.get());
        Other->setGeometry(10, 60, 100, 24);
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        SetMainForm(nullptr);
        ShortDateFormat = SavedFormat;
        FourDigitYear = SavedFourDigits;
        TControlsTest::TearDown();
    }
    void Focus()
    {
        ShowHost();
        Edit->setFocus();
        ASSERT_TRUE(WaitForEvent("the edit's focus", [this] { return Edit->hasFocus(); }));
    }
    TGridCoord CellOf(const TRxCalendar& calendar, int day) const
    {
        for (int row = 1; row < 7; ++row)
            for (int col = 0; col < 7; ++col)
                if (calendar.DayCellText(col, row) == std::to_string(day))
                    return {col, row};
        return {-1, -1};
    }

    TDateEdit* Edit = nullptr;
    QLineEdit* Other = nullptr;
    std::string SavedFormat;
    bool SavedFourDigits = true;
};

TEST_F(TDateEditTest, MaskAndFormatFollowTheDateOrderAndYearDigits)
{
    const struct {
        const char* Locale;
        TYearDigits Digits;
        const char* Mask;
        const char* Format;
    } cases[] = {
        {"MM/dd/yyyy", dyFour, "!99/99/9999;1; ", "MM/DD/YYYY"},
        {"dd/MM/yyyy", dyFour, "!99/99/9999;1; ", "DD/MM/YYYY"},
        {"yyyy/MM/dd", dyFour, "!9999/99/99;1; ", "YYYY/MM/DD"},
        {"yyyy/MM/dd", dyTwo, "!99/99/99;1; ", "YY/MM/DD"},
        {"MM/dd/yyyy", dyTwo, "!99/99/99;1; ", "MM/DD/YY"},
    };
    for (const auto& c : cases) {
        ShortDateFormat = c.Locale;
        Edit->SetYearDigits(c.Digits == dyFour ? dyTwo : dyFour);
        Edit->SetYearDigits(c.Digits);
        EXPECT_EQ(Edit->GetEditMask(), c.Mask) << c.Locale;
        EXPECT_EQ(Edit->GetDateFormat(), c.Format) << c.Locale;
    }
    Edit->SetBlanksChar('\t');
    EXPECT_EQ(Edit->GetBlanksChar(), ' ');
    Edit->SetBlanksChar('_');
    EXPECT_EQ(Edit->GetEditMask(), "!99/99/99;1;_");
}

TEST_F(TDateEditTest, CalendarHintsKeepFourLinesAndReachThePopup)
{
    TStringList six;
    for (const char* line : {"One|", "Two", "", "Four", "Five", "Six"})
        six.Add(line);
    Edit->SetCalendarHints(six);
    EXPECT_EQ(Edit->GetCalendarHints().GetCount(), 4);
    auto* popup = dynamic_cast<TPopupCalendar*>(Edit->GetPopup());
    ASSERT_NE(popup, nullptr);
    const QString expected[] = {"One", "Two", "Next Month", "Four"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(popup->Buttons()[i]->toolTip(), expected[i]) << i;
}

TEST_F(TDateEditTest, ALocaleChangeOnTheMainFormBringsTheNewOrder)
{
    ShortDateFormat = "MM/dd/yyyy";
    Edit->SetYearDigits(dyFour);
    SetMainForm(Host.get());
    ShowHost();
    Edit->SetDate(EncodeDate(2024, 3, 15));
    ShortDateFormat = "dd/MM/yyyy";
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(Host.get(), &change);
    EXPECT_EQ(Edit->GetDateFormat(), "DD/MM/YYYY");
    EXPECT_EQ(Edit->GetText(), "15/03/2024");
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 15));

    ShortDateFormat = "yyyy/MM/dd";
    DateFormatChanged();
    EXPECT_EQ(Edit->GetText(), "2024/03/15");
}

TEST_F(TDateEditTest, AnEmptyTextIsTheNullDateAndTheNullDateEmptiesTheText)
{
    Edit->SetYearDigits(dyFour);
    EXPECT_EQ(Edit->GetDate(), NullDate);
    EXPECT_FALSE(Edit->IsTextStored());
    Edit->SetDate(EncodeDate(2024, 3, 15));
    EXPECT_EQ(Edit->GetText(), "03/15/2024");
    EXPECT_TRUE(Edit->IsTextStored());
    EXPECT_TRUE(Edit->GetModified());
    Edit->SetDate(NullDate);
    EXPECT_FALSE(Edit->IsTextStored());
    EXPECT_EQ(Edit->GetDate(), NullDate);
    Edit->SetText("13/45/2024");
    EXPECT_EQ(Edit->GetDate(), NullDate);
    Edit->SetDefaultToday(true);
    EXPECT_EQ(Edit->GetDate(), Date());
    Edit->SetDate(NullDate);
    EXPECT_EQ(Edit->GetDate(), Date());
}

TEST_F(TDateEditTest, KeypadPlusMinusAndTChangeTheDateButTheMainMinusDoesNot)
{
    Focus();
    QTest::keyClick(Edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(Edit->GetDate(), Date() + 1);
    QTest::keyClick(Edit, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(Edit, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(Edit->GetDate(), Date() - 1);
    QTest::keyClick(Edit, 't');
    EXPECT_EQ(Edit->GetDate(), Date());
    const std::string before = Edit->GetText();
    QTest::keyClick(Edit, Qt::Key_Minus);
    QTest::keyClick(Edit, Qt::Key_Plus);
    EXPECT_EQ(Edit->GetText(), before);
    EXPECT_EQ(Edit->GetDate(), Date());
}

TEST_F(TDateEditTest, TheDropDownCalendarTakesADayOnReleaseAndEscapeLeavesTheDate)
{
    Edit->SetDate(EncodeDate(2024, 3, 15));
    Focus();
    auto* popup = dynamic_cast<TPopupCalendar*>(Edit->GetPopup());
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Edit->GetPopupVisible());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(Edit->hasFocus()) << "the popup never takes the focus";
    TLocCalendar* calendar = popup->Calendar();
    EXPECT_EQ(calendar->GetCalendarDate(), EncodeDate(2024, 3, 15));
    QTest::keyClick(Edit, Qt::Key_Right); // passed on to the calendar
    QTest::keyClick(Edit, Qt::Key_PageDown);
    EXPECT_EQ(calendar->GetCalendarDate(), EncodeDate(2024, 4, 16));
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_FALSE(Edit->GetPopupVisible());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 15));

    int changes = 0;
    Edit->OnChange = [&](TObject*) { ++changes; };
    QTest::keyClick(Edit, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(popup->isVisible());
    const TRect r = calendar->CellRect(CellOf(*calendar, 20).X, CellOf(*calendar, 20).Y);
    const QPoint centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    QTest::mouseClick(calendar->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 20));
    EXPECT_EQ(changes, 1);
}

TEST_F(TDateEditTest, TheDialogStyleRunsTheDateDialogAndTheAcceptEventMayRefuse)
{
    Edit->SetCalendarStyle(csDialog);
    EXPECT_EQ(Edit->GetPopup(), nullptr);
    EXPECT_EQ(Edit->GetCalendarStyle(), csDialog);
    Edit->SetDate(EncodeDate(2024, 3, 15));
    Edit->SetDialogTitle("When?");
    std::string title;
    SetModalAnswerer([&](QWidget& form) {
        auto& dialog = dynamic_cast<TSelectDateDlg&>(form);
        title = dialog.windowTitle().toStdString();
        QTest::keyClick(dialog.Calendar, Qt::Key_Right);
        dialog.OkButton->click();
        return dialog.result();
    });
    Edit->DoClick();
    EXPECT_EQ(title, "When?");
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 16));

    Edit->OnAcceptDate = [](TObject*, TDateTime&, bool& action) { action = false; };
    Edit->DoClick();
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 16));

    Edit->OnAcceptDate = [](TObject*, TDateTime& date, bool&) { date = EncodeDate(2000, 1, 1); };
    Edit->DoClick();
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2000, 1, 1));

    Edit->SetCalendarStyle(csPopup);
    EXPECT_NE(dynamic_cast<TPopupCalendar*>(Edit->GetPopup()), nullptr);
}

TEST_F(TDateEditTest, LeavingWithAnUnreadableTextRaisesOnlyWithCheckOnExit)
{
    std::vector<std::string> errors;
    SetOnException([&](const std::exception& e) { errors.push_back(e.what()); });
    Focus();
    Edit->SetText("13/45/2024");
    Other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Other->hasFocus());

    Edit->SetCheckOnExit(true);
    Edit->setFocus();
    ASSERT_TRUE(WaitForEvent("the edit's focus", [this] { return Edit->hasFocus(); }));
    Other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "''13/45/2024'' is not a valid date");
    EXPECT_EQ(Edit->GetText(), "13/45/2024");
    EXPECT_TRUE(Edit->hasFocus());

    Edit->SetText("03/05/2024");
    Other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Edit->GetDate(), EncodeDate(2024, 3, 5));
}

} // namespace
