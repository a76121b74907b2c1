#include "controls/rxchecklistbox.h"
#include "controlstest.h"
#include "platform/rtl/stream.h"

namespace {

class TCheckListTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        List = new TRxCheckListBox(Host.get());
        List->setGeometry(10, 10, 200, 150);
        for (const char* s : {"Alpha", "Beta", "Gamma", "Delta"})
            List->Items().Add(s);
        List->OnStateChange = [this](TObject* sender, int index) {
            EXPECT_EQ(sender, static_cast<TObject*>(List));
            Changes.push_back(index);
        };
    }
    // A click in the check space (or, with text true, on the text) of an item.
    void ClickItem(int index, bool text = false)
    {
        const TRect r = List->ItemRect(index);
        const int x = r.Left + (text ? List->CheckSpace() + 20 : List->CheckSpace() / 2);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(x, r.Top + r.Height() / 2));
    }
    std::vector<TCheckBoxState> States() const
    {
        std::vector<TCheckBoxState> states;
        for (int i = 0; i < List->Items().GetCount(); ++i)
            states.push_back(List->GetState(i));
        return states;
    }

    TRxCheckListBox* List = nullptr;
    std::vector<int> Changes;
};

TEST_F(TCheckListTest, CheckedFlagsAreSetAndReadBack)
{
    EXPECT_FALSE(List->GetChecked(1));
    List->SetChecked(1, true);
    EXPECT_TRUE(List->GetChecked(1));
    EXPECT_EQ(Changes, std::vector<int>{1});
    List->SetChecked(1, true);
    EXPECT_EQ(Changes.size(), 1u); // no change, no event
}

TEST_F(TCheckListTest, ClicksOnTheCheckCycleTheStates)
{
    ShowHost();
    int clicks = 0;
    List->OnClickCheck = [&](TObject*) { ++clicks; };
    List->SetAllowGrayed(true);
    std::vector<TCheckBoxState> seen;
    for (int i = 0; i < 4; ++i) {
        ClickItem(2);
        seen.push_back(List->GetState(2));
    }
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked, cbGrayed}));
    EXPECT_EQ(clicks, 4);

    List->SetCheckKind(ckRadioButtons);
    EXPECT_FALSE(List->GetAllowGrayed());
}

TEST_F(TCheckListTest, ClickOnTheTextSelectsWithoutToggling)
{
    ShowHost();
    ClickItem(1, true);
    EXPECT_EQ(List->GetItemIndex(), 1);
    EXPECT_EQ(List->GetState(1), cbUnchecked);
}

TEST_F(TCheckListTest, RadioButtonsKeepExactlyOneChecked)
{
    List->SetCheckKind(ckRadioButtons);
    EXPECT_EQ(List->GetCheckedIndex(), 0); // switching checks item 0
    List->SetChecked(2, true);
    EXPECT_EQ(States(), (std::vector<TCheckBoxState>{cbUnchecked, cbUnchecked, cbChecked, cbUnchecked}));
    List->SetChecked(2, false); // a radio item is not unchecked directly
    EXPECT_TRUE(List->GetChecked(2));
    List->SetState(3, cbGrayed);
    EXPECT_EQ(List->GetCheckedIndex(), 2);
    List->SetCheckedIndex(-5);
    EXPECT_EQ(List->GetCheckedIndex(), 0);
}

TEST_F(TCheckListTest, KeysToggleAndSetOnlyEnabledItems)
{
    List->SetItemEnabled(1, false);
    List->SetItemIndex(1);
    QTest::keyClick(List, Qt::Key_Space);
    EXPECT_EQ(List->GetState(1), cbUnchecked);
    List->SetItemIndex(0);
    QTest::keyClick(List, Qt::Key_Space);
    EXPECT_EQ(List->GetState(0), cbChecked);

    QTest::keyClick(List, Qt::Key_Plus);
    EXPECT_EQ(States(), (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked, cbChecked}));
    QTest::keyClick(List, Qt::Key_Minus);
    EXPECT_EQ(States(), (std::vector<TCheckBoxState>{cbUnchecked, cbUnchecked, cbUnchecked, cbUnchecked}));
}

TEST_F(TCheckListTest, SortingKeepsEachItemsTextObjectStateAndFlag)
{
    int object = 7;
    List->Items().PutObject(3, &object); // Delta
    List->SetState(3, cbGrayed);
    List->SetItemEnabled(2, false); // Gamma
    List->SetSorted(true);
    std::vector<std::string> texts;
    for (int i = 0; i < 4; ++i)
        texts.push_back(List->Items().Get(i));
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));
    EXPECT_EQ(List->Items().GetObject(2), &object);
    EXPECT_EQ(List->GetState(2), cbGrayed);
    EXPECT_FALSE(List->GetItemEnabled(3));
    EXPECT_EQ(List->Items().Add("Carol"), 2); // inserted in order
    List->SetStyle(lbOwnerDrawFixed);
    EXPECT_EQ(List->GetState(3), cbGrayed);
}

TEST_F(TCheckListTest, ExchangeMovesStatesWithTheText)
{
    List->SetState(0, cbChecked);
    List->Items().Exchange(0, 3);
    EXPECT_EQ(List->Items().Get(3), "Alpha");
    EXPECT_EQ(List->GetState(3), cbChecked);
    EXPECT_EQ(List->GetState(0), cbUnchecked);
}

TEST_F(TCheckListTest, BadIndicesRaiseTheListErrors)
{
    try {
        List->Items().Get(5);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(List->GetChecked(-1), EStringListError);
    EXPECT_THROW(List->Items().Insert(9, "x"), EOutOfResources);
    List->ToggleClickCheck(9); // outside the list: nothing
}

TEST_F(TCheckListTest, StringsRoundTripThroughTheFormData)
{
    List->SetState(1, cbChecked);
    List->SetState(2, cbGrayed);
    List->SetItemEnabled(3, false);
    TMemoryStream stream;
    TWriter writer(stream);
    List->WriteInternalVersion(writer);
    List->WriteStrings(writer);

    TRxCheckListBox copy(Host.get());
    stream.SetPosition(0);
    TReader reader(stream);
    copy.BeginLoading();
    copy.ReadInternalVersion(reader);
    copy.ReadStrings(reader);
    copy.Loaded();
    ASSERT_EQ(copy.Items().GetCount(), 4);
    EXPECT_EQ(copy.Items().Get(2), "Gamma");
    EXPECT_EQ(copy.GetState(1), cbChecked);
    EXPECT_EQ(copy.GetState(2), cbGrayed);
    EXPECT_FALSE(copy.GetItemEnabled(3));
    EXPECT_FALSE(copy.IsStringsStored(List));
    copy.SetState(0, cbChecked);
    EXPECT_TRUE(copy.IsStringsStored(List));
}

// vaList, then per item vaString text, vaFalse/vaTrue checked, vaTrue enabled.
TEST_F(TCheckListTest, OldFormDataWithoutVersionReadsCheckedFlags)
{
    const std::uint8_t bytes[] = {1, 6, 1, 'a', 9, 9, 6, 1, 'b', 8, 8, 0};
    TMemoryStream stream;
    stream.WriteBuffer(bytes, sizeof bytes);
    stream.SetPosition(0);
    TReader reader(stream);
    List->ReadStrings(reader);
    ASSERT_EQ(List->Items().GetCount(), 2);
    EXPECT_TRUE(List->GetChecked(0));
    EXPECT_TRUE(List->GetItemEnabled(0));
    EXPECT_FALSE(List->GetChecked(1));
    EXPECT_FALSE(List->GetItemEnabled(1));
}

TEST_F(TCheckListTest, VersionedFormDataHasStateIntegersAndRefusesBadStates)
{
    // "InternalVersion" vaInt16 202, then vaList, "a", vaInt8 2 (grayed), vaTrue, end.
    const std::uint8_t good[] = {3, 202, 0, 1, 6, 1, 'a', 2, 2, 9, 0};
    TMemoryStream stream;
    stream.WriteBuffer(good, sizeof good);
    stream.SetPosition(0);
    TReader reader(stream);
    List->ReadInternalVersion(reader);
    List->ReadStrings(reader);
    ASSERT_EQ(List->Items().GetCount(), 1);
    EXPECT_EQ(List->GetState(0), cbGrayed);

    const std::uint8_t bad[] = {1, 6, 1, 'a', 2, 9, 9, 0};
    TMemoryStream badStream;
    badStream.WriteBuffer(bad, sizeof bad);
    badStream.SetPosition(0);
    TReader badReader(badStream);
    EXPECT_THROW(List->ReadStrings(badReader), EReadError);
}

TEST_F(TCheckListTest, CheckedItemShowsItsTick)
{
    List->SetColor(clWhite);
    List->SetChecked(0, true);
    const QImage image = List->viewport()->grab().toImage();
    const TRect checked = List->ItemRect(0);
    const TRect unchecked = List->ItemRect(1);
    // The check box is centred in the check space; its tick runs through the
    // middle of the box.
    auto inkInBox = [&](const TRect& r) {
        const int left = r.Left + (List->CheckSpace() - List->CheckWidth()) / 2;
        const int top = r.Top + (r.Height() - List->CheckHeight()) / 2;
        int ink = 0;
        for (int y = top + 3; y < top + 10; ++y)
            for (int x = left + 4; x < left + 11; ++x)
                ink += PixelAt(image, x, y) == clBlack;
        return ink;
    };
    EXPECT_GT(inkInBox(checked), 10);
    EXPECT_EQ(inkInBox(unchecked), 0);
}

TEST_F(TCheckListTest, TextListBoxKeepsItsItems)
{
    TTextListBox list(Host.get());
    list.Items().Add("one");
    list.Items().Add("two");
    list.Items().Delete(0);
    EXPECT_EQ(list.Items().GetText(), "two\r\n");
    EXPECT_GT(list.GetItemWidth(0), 0);
}

} // namespace
