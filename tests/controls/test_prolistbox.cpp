#include <QScrollBar>

#include "controls/prolistbox.h"
#include "controlstest.h"

namespace {

// Counts the full measurements.
class TCountingListBox : public TProListBox {
public:
    using TProListBox::TProListBox;
    void ResetHorizontalExtent() override
    {
        ++Rescans;
        TProListBox::ResetHorizontalExtent();
    }
    int Width(const std::string& text) const
    {
        TCanvas canvas;
        canvas.Font.SetQFont(font());
        return canvas.TextWidth(text + "I");
    }
    int Rescans = 0;
};

class TProListBoxTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        List = new TCountingListBox(Host.get());
        List->setGeometry(0, 0, 80, 100);
        ShowHost();
    }
    TCountingListBox* List = nullptr;
};

TEST_F(TProListBoxTest, ExtentFollowsTheWidestItem)
{
    EXPECT_EQ(List->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(List->HorizontalExtent(), 0);
    List->Items().Add("short");
    List->Items().Insert(0, "a much longer item than the rest");
    List->Items().Add("middling item");
    const int widest = List->Width("a much longer item than the rest");
    EXPECT_EQ(List->HorizontalExtent(), widest);
    EXPECT_EQ(List->horizontalScrollBar()->maximum(), widest - List->viewport()->width());
    List->SetHorzScrollExtent(30);
    EXPECT_EQ(List->HorizontalExtent(), widest + 30);
    List->SetAutoHorzScroll(false);
    EXPECT_EQ(List->HorizontalExtent(), 30);
    EXPECT_EQ(List->horizontalScrollBar()->maximum(), 0); // narrower than the view
    List->Items().Clear();
    List->SetAutoHorzScroll(true);
    EXPECT_EQ(List->HorizontalExtent(), 30);
}

TEST_F(TProListBoxTest, OnlyDeletingTheWidestItemMeasuresAgain)
{
    List->Items().Add("narrow");
    List->Items().Add("the widest item of all");
    List->Items().Add("a middle one");
    List->Rescans = 0;
    List->Items().Delete(0);
    EXPECT_EQ(List->Rescans, 0);
    EXPECT_EQ(List->HorizontalExtent(), List->Width("the widest item of all"));
    List->Items().Delete(0);
    EXPECT_EQ(List->Rescans, 1);
    EXPECT_EQ(List->HorizontalExtent(), List->Width("a middle one"));
    EXPECT_THROW(List->Items().Delete(5), EStringListError);
}

TEST_F(TProListBoxTest, ThousandsOfItemsDeleteWithoutRescans)
{
    List->Items().BeginUpdate();
    for (int i = 0; i < 3000; ++i)
        List->Items().Add(i == 1500 ? std::string(60, 'W') : "item " + std::to_string(i));
    List->Items().EndUpdate();
    List->Rescans = 0;
    for (int i = 0; i < 1000; ++i)
        List->Items().Delete(0);
    EXPECT_EQ(List->Rescans, 0);
    EXPECT_EQ(List->HorizontalExtent(), List->Width(std::string(60, 'W')));
}

TEST_F(TProListBoxTest, SortedAddAndFontChangeMeasureAgain)
{
    List->SetSorted(true);
    List->Items().Add("pear");
    EXPECT_EQ(List->Items().Add("apple tree"), 0);
    EXPECT_EQ(List->Items().Get(1), "pear");
    const int before = List->HorizontalExtent();
    QFont big = List->font();
    big.setPointSize(big.pointSize() * 3);
    List->setFont(big);
    EXPECT_GT(List->HorizontalExtent(), before);
    EXPECT_EQ(List->HorizontalExtent(), List->Width("apple tree"));
}

} // namespace
