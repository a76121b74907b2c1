// Locating characters, keeping the caret in view, scrolling and the bars.
#include "memohelp.h"

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/ui/application.h"

namespace {

std::string Lines(int count, const std::string& each = "line")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += each + std::to_string(i) + "\r";
    return text;
}

class TMemoScroll : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        SetClientSize(400, 300);
    }
    // Shown on screen, so that the bars take their ranges.
    void Show()
    {
        Parent->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Parent.get()));
        Memo->UpdateScrollBars();
    }
    void Scroll(UINT msg, int code, int position = 0) { Memo->Perform(msg, MakeScrollWParam(code, position), 0); }
    int Top() const { return Memo->GetTopLineNo(); }
    int Rows() const { return Memo->GetClientHeightPx() / Memo->GetLineHeight(); }
};

} // namespace

TEST_F(TMemoScroll, InfoOnAnEmptyText)
{
    TLine* line = reinterpret_cast<TLine*>(1);
    std::int32_t number = -1;
    std::int32_t start = -1;
    Memo->InfoFromIndex(0, line, number, start);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(Memo->OffsetIntoLine(0), 0);
}

TEST_F(TMemoScroll, APositionAfterTheFinalBreakIsOnTheLineBelow)
{
    SetText("ab\r");
    TLine* line = nullptr;
    std::int32_t number = 0;
    std::int32_t start = -1;
    Memo->InfoFromIndex(3, line, number, start);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(line, Memo->GetTextBuffer()->GetBuffer());
    EXPECT_EQ(start, 0);
    EXPECT_EQ(Memo->OffsetIntoLine(3), 0);
    EXPECT_EQ(Memo->OffsetIntoLine(1), 1);
    TPoint at;
    Memo->PosFromIndex(3, at);
    EXPECT_EQ(at, (TPoint{Memo->LeftRefPoint(), Memo->GetLineHeight()}));
}

TEST_F(TMemoScroll, InfoOnLinesWithAndWithoutTheFinalBreak)
{
    SetText("ab\rcd\ref");
    struct TCase {
        int Index, Number, Start;
    };
    for (const TCase c : {TCase{0, 0, 0}, TCase{2, 0, 0}, TCase{3, 1, 3}, TCase{5, 1, 3}, TCase{6, 2, 6},
                          TCase{8, 2, 6}, TCase{100, 2, 6}, TCase{-4, 0, 0}}) {
        TLine* line = nullptr;
        std::int32_t number = 0;
        std::int32_t start = 0;
        Memo->InfoFromIndex(c.Index, line, number, start);
        EXPECT_EQ(number, c.Number) << c.Index;
        EXPECT_EQ(start, c.Start) << c.Index;
    }
}

TEST_F(TMemoScroll, PosFromIndexAndIndexFromPosAgree)
{
    SetText(Lines(50));
    Memo->Perform(SMM_TOPLINE, SMM_SET, 10);
    const int lh = Memo->GetLineHeight();
    const int cw = Memo->GetCharWidth();
    const int top = Memo->GetTopLineIndex();
    TPoint at;
    Memo->PosFromIndex(top + 2, at);
    EXPECT_EQ(at, (TPoint{Memo->LeftRefPoint() + 2 * cw, 0}));
    const int third = top + 7 + 7 + 3; // "line10\r" and "line11\r", then 3 in
    Memo->PosFromIndex(third, at);
    EXPECT_EQ(at, (TPoint{Memo->LeftRefPoint() + 3 * cw, 2 * lh}));
    EXPECT_EQ(Memo->IndexFromPos(TPoint{at.X + 1, at.Y + 1}), third);
    EXPECT_EQ(Memo->GetLastLocatedLine(), Memo->GetTextBuffer()->LineFromIndex(12));
    Memo->PosFromIndex(top - 1, at);
    EXPECT_EQ(at, (TPoint{-1, -1}));
    EXPECT_EQ(Memo->IndexFromPos(TPoint{Memo->LeftRefPoint() + 500, lh * 1000}), Memo->GetNumChars());
}

TEST_F(TMemoScroll, NewScrollPosClampsToTheText)
{
    SetText(Lines(20) + std::string(60, 'w'));
    Memo->NewScrollPos(-5, -5, false, true);
    EXPECT_EQ(Memo->GetLeftColumn(), 0);
    EXPECT_EQ(Top(), 0);
    Memo->NewScrollPos(1000, 1000, false, true);
    EXPECT_EQ(Top(), 20);
    EXPECT_EQ(Memo->GetLeftColumn(), 59);
    EXPECT_EQ(Memo->GetTopLineIndex(), Memo->GetTextBuffer()->StartOfLine(Memo->GetTextBuffer()->GetLastLine()));
}

TEST_F(TMemoScroll, ScrollCodesMoveTheView)
{
    SetText(Lines(200));
    const int rows = Rows();
    struct TCase {
        int Code, Position, Top;
    };
    for (const TCase c : {TCase{SB_LINEDOWN, 0, 1}, TCase{SB_PAGEDOWN, 0, 1 + rows}, TCase{SB_LINEUP, 0, rows},
                          TCase{SB_PAGEUP, 0, 0}, TCase{SB_THUMBTRACK, 50, 50}, TCase{SB_THUMBPOSITION, 9, 50},
                          TCase{SB_ENDSCROLL, 0, 50}, TCase{SB_BOTTOM, 0, 199}, TCase{SB_TOP, 0, 0}}) {
        Scroll(WM_VSCROLL, c.Code, c.Position);
        EXPECT_EQ(Top(), c.Top) << c.Code;
    }
    Scroll(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(Memo->GetLeftColumn(), 1);
    Scroll(WM_HSCROLL, SB_RIGHT);
    EXPECT_EQ(Memo->GetLeftColumn(), Memo->GetLongestLineLength() - 1);
    Scroll(WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(Memo->GetLeftColumn(), 0);
}

TEST_F(TMemoScroll, TheVerticalScaleKeepsHundredThousandLinesInSixteenBits)
{
    SetText(Lines(100000, "x"));
    Show();
    EXPECT_EQ(Memo->GetVerticalScale(), 4);
    EXPECT_LE(Memo->verticalScrollBar()->maximum(), 32000);
    Scroll(WM_VSCROLL, SB_THUMBTRACK, 1000);
    EXPECT_EQ(Top(), 4000);
    EXPECT_EQ(Memo->verticalScrollBar()->value(), 1000);
    Scroll(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(Top(), 99999);
}

TEST_F(TMemoScroll, BarsShowTheRanges)
{
    SetText(Lines(100) + std::string(150, 'z'));
    Show();
    const QScrollBar* v = Memo->verticalScrollBar();
    const QScrollBar* h = Memo->horizontalScrollBar();
    // The range counts the page in: the last value is count - page + 1.
    EXPECT_EQ(v->minimum(), 0);
    EXPECT_EQ(v->pageStep(), Memo->GetVisibleRows());
    EXPECT_EQ(v->maximum(), 101 - Memo->GetVisibleRows() + 1);
    EXPECT_EQ(h->pageStep(), Memo->GetVisibleCols());
    EXPECT_EQ(h->maximum(), 150 - Memo->GetVisibleCols() + 1);
    EXPECT_TRUE(v->isEnabled());
    Memo->Perform(SMM_TOPLINE, SMM_SET, 30);
    EXPECT_EQ(v->value(), 30);
}

TEST_F(TMemoScroll, ABarWithNothingToScrollStaysShownAndDisabled)
{
    SetText("short");
    Show();
    EXPECT_TRUE(Memo->verticalScrollBar()->isVisible());
    EXPECT_FALSE(Memo->verticalScrollBar()->isEnabled());
}

TEST_F(TMemoScroll, WithoutBarsTheVerticalBarIsNeverSet)
{
    Memo->SetScrollBars(ssNone);
    SetText(Lines(100));
    Show();
    EXPECT_FALSE(Memo->verticalScrollBar()->isVisible());
    EXPECT_EQ(Memo->verticalScrollBar()->maximum(), 0);
}

TEST_F(TMemoScroll, ClicksOnTheBarScrollTheView)
{
    SetText(Lines(300));
    Show();
    QScrollBar* bar = Memo->verticalScrollBar();
    // In the trough below the thumb: a page down.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() * 3 / 4));
    const int page = Memo->GetClientHeightPx() / Memo->GetLineHeight();
    EXPECT_EQ(Top(), page);
    EXPECT_EQ(bar->value(), page);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() * 3 / 4));
    EXPECT_EQ(Top(), 2 * page);
}

TEST_F(TMemoScroll, TheWheelScrollsByTheSystemsLines)
{
    SetText(Lines(300));
    Show();
    const QPointF at(20, 20);
    QWheelEvent down(at, Memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(Memo->viewport(), &down);
    EXPECT_EQ(Top(), QApplication::wheelScrollLines());
    QWheelEvent up(at, Memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(Memo->viewport(), &up);
    EXPECT_EQ(Top(), 0);
    bool asked = false;
    Memo->OnMouseWheelDown = [&asked](TObject*, TShiftState, TPoint, bool& handled) {
        asked = true;
        handled = true;
    };
    QApplication::sendEvent(Memo->viewport(), &down);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Top(), 0);
}

TEST_F(TMemoScroll, AHandlersExceptionInAnEventIsReportedNotPassedOn)
{
    SetText(Lines(300));
    Show();
    std::string reported;
    SetOnException([&reported](const std::exception& e) { reported = e.what(); });
    Memo->OnChange = [](TObject*) { throw Exception("handler failed"); };
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(Memo->viewport(), &down);
    SetOnException(nullptr);
    EXPECT_EQ(reported, "handler failed");
    Memo->OnChange = nullptr;
    EXPECT_THROW(
        {
            Memo->OnChange = [](TObject*) { throw Exception("direct"); };
            Memo->Perform(EM_LINESCROLL, 0, 1);
        },
        Exception);
}

TEST_F(TMemoScroll, CaretInViewBringsLinesUpAndDown)
{
    SetText(Lines(100));
    const int rows = Rows();
    const TTextStore* store = Memo->GetTextBuffer();
    Memo->CaretInView(store->StartOfLine(store->LineFromIndex(50)));
    EXPECT_EQ(Top(), 50 - rows + 1);
    EXPECT_NE(Memo->GetChangeReasons() & crScrolled, 0);
    Memo->CaretInView(store->StartOfLine(store->LineFromIndex(52)));
    EXPECT_EQ(Top(), 52 - rows + 1);
    Memo->CaretInView(store->StartOfLine(store->LineFromIndex(2)));
    EXPECT_EQ(Top(), 2);
    Memo->CaretInView(Memo->GetNumChars());
    EXPECT_EQ(Top(), 100 - rows + 1);
}

TEST_F(TMemoScroll, CaretInViewScrollsSidewaysInStepsOfEight)
{
    std::string text(300, 'q');
    text.append("\rshort");
    SetText(text);
    const int visible = Memo->GetVisibleCols();
    Memo->CaretInView(200);
    const int left = Memo->GetLeftColumn();
    EXPECT_EQ(left % 8, 0);
    EXPECT_LE(left, 200);
    EXPECT_LT(200, left + visible);
    Memo->CaretInView(3);
    EXPECT_EQ(Memo->GetLeftColumn(), 0);
}

TEST_F(TMemoScroll, SelectingBringsTheCaretIntoView)
{
    SetText(Lines(100));
    Select(Memo->GetNumChars(), Memo->GetNumChars());
    EXPECT_EQ(Top(), 100 - Rows() + 1);
    Select(0, 0, SMM_SET | SMM_QUIET);
    EXPECT_EQ(Top(), 100 - Rows() + 1);
    Memo->Perform(EM_SCROLLCARET, 0, 0);
    EXPECT_EQ(Top(), 0);
}
