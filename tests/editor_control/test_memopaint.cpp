// The editor as drawn on the screen: a few pixels per feature of a grabbed
// viewport, and which rows a change draws.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>

#include "editor/engine/custombookmarks.h"
#include "memohelp.h"
#include "platform/ui/application.h"

namespace {

constexpr TColor Red = 0x0000FF;
constexpr TColor Lime = 0x00FF00;
constexpr TColor Yellow = 0x00FFFF;
constexpr TColor Navy = 0x800000;

class TMemoPaint : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        UseTestFont();
        Parent->show();
        SetClientSize(400, 200);
        Memo->Setdef_BackColor(clWhite);
        Memo->Setdef_TextColor(clBlack);
        Settle();
    }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
        Memo->Invalidate();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QImage Grab() const { return Memo->viewport()->grab().toImage(); }
    static TColor At(const QImage& image, int x, int y)
    {
        const QRgb p = image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    int TextStart() const { return Memo->LeftRefPoint(); }
    int Row(int n) const { return n * Memo->GetLineHeight(); }
    int Col(int n) const { return TextStart() + n * Memo->GetCharWidth(); }
    void SetOption(std::uint32_t option, bool on)
    {
        const std::uint32_t options = Memo->GetOptions();
        Memo->SetOptions(on ? options | option : options & ~option);
    }
    // Whether any pixel of the rectangle differs from the colour.
    static bool AnyOther(const QImage& image, const QRect& r, TColor color)
    {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (At(image, x, y) != color)
                    return true;
        return false;
    }
};

TEST_F(TMemoPaint, TheGutterIsFilledInItsColourWithoutAMargin)
{
    Memo->SetMargin(0);
    Memo->SetGutterColor(Red);
    Put("one\rtwo");
    const QImage image = Grab();
    const int x = Memo->GetEdGutter() - 5;
    EXPECT_EQ(At(image, x, Row(4) + 2), Red); // a row past the text
    EXPECT_EQ(At(image, x, Row(0) + 1), Red);
    EXPECT_EQ(At(image, Memo->GetEdGutter() - 2, Row(4) + 2), clWhite); // the light edge
    EXPECT_EQ(TextStart(), Memo->GetEdGutter());
}

TEST_F(TMemoPaint, SelectedTextTakesTheSelectionColours)
{
    Memo->HideSelection = false;
    Memo->SetSelTextBack(Lime);
    Memo->SetSelTextColor(Navy);
    Put("hello world\rsecond");
    Select(2, 5);
    Memo->Invalidate();
    const QImage image = Grab();
    EXPECT_EQ(At(image, Col(3) + 1, Row(0) + 1), Lime);
    EXPECT_EQ(At(image, Col(7) + 1, Row(0) + 1), clWhite);
    EXPECT_EQ(At(image, Col(1) + 1, Row(0) + 1), clWhite);
    // A selection over the line break runs to the right edge.
    Select(8, 14);
    Memo->Invalidate();
    const QImage across = Grab();
    EXPECT_EQ(At(across, 390, Row(0) + 1), Lime);
    EXPECT_EQ(At(across, 390, Row(1) + 1), clWhite);
}

TEST_F(TMemoPaint, DisabledAndReadOnlyColours)
{
    struct TCase {
        const char* Name;
        bool Enabled;
        bool ReadOnly;
        bool ReadOnlyChange;
        bool Selected;
        TColor Background;
    };
    const TCase cases[] = {
        {"plain", true, false, true, false, clWhite},
        {"disabled", false, false, false, false, clSilver},
        {"read-only without the switch", true, true, false, false, clWhite},
        {"read-only", true, true, true, false, Yellow},
        {"read-only over disabled", false, true, true, false, Yellow},
        {"selected in read-only", true, true, true, true, Lime},
        {"selected while disabled", false, false, false, true, clSilver},
    };
    Memo->HideSelection = false;
    Memo->SetSelTextBack(Lime);
    Memo->ReadOnlyBgColor = Yellow;
    Put("abcdef\r");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Memo->setEnabled(c.Enabled);
        Memo->ReadOnly = c.ReadOnly;
        Memo->ReadOnlyClrChange = c.ReadOnlyChange;
        Select(c.Selected ? 0 : 6, c.Selected ? 6 : 6);
        Memo->Invalidate();
        const QImage image = Grab();
        EXPECT_EQ(At(image, Col(2) + 1, Row(0) + 1), c.Background);
    }
    Memo->setEnabled(true);
}

TEST_F(TMemoPaint, NoLineNumberOnABookmarkRowOrAContinuationRow)
{
    std::string longLine;
    for (int i = 0; i < 30; ++i)
        longLine += "word ";
    Memo->SetWrapAtColumn(20);
    SetOption(smoWordWrap, true);
    SetOption(smoShowWrapGlyph, false);
    Put("first\rmarked\r" + longLine + "\rlast");
    Memo->GetTextBuffer()->LineFromIndex(1)->Marks = 1; // bookmark 0
    const auto gutterOf = [&](const QImage& image, int row) {
        return image.copy(0, Row(row), Memo->GetEdGutter(), Memo->GetLineHeight());
    };
    SetOption(smoLineNumbers, false);
    const QImage without = Grab();
    SetOption(smoLineNumbers, true);
    const QImage with = Grab();
    EXPECT_NE(gutterOf(with, 0), gutterOf(without, 0));  // a number
    EXPECT_EQ(gutterOf(with, 1), gutterOf(without, 1));  // the bookmark glyph only
    EXPECT_NE(gutterOf(with, 2), gutterOf(without, 2));  // the wrapped line's first row
    EXPECT_EQ(gutterOf(with, 3), gutterOf(without, 3));  // its continuation
    EXPECT_TRUE(AnyOther(without, QRect(0, Row(1), 16, Memo->GetLineHeight()), ColorToRGB(clBtnFace)));
}

TEST_F(TMemoPaint, AShownSpaceIsARaisedDot)
{
    Put("a b\r");
    const QRect cell(Col(1), Row(0), Memo->GetCharWidth(), Memo->GetLineHeight());
    SetOption(smoShowAllChars, false);
    EXPECT_FALSE(AnyOther(Grab(), cell, clWhite));
    SetOption(smoShowAllChars, true);
    const QImage image = Grab();
    int lowest = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (GetRValue(At(image, x, y)) < 128)
                lowest = y;
    ASSERT_GE(lowest, 0) << "no dot";
    const int baseline = QFontMetrics(Memo->font()).ascent();
    EXPECT_LT(lowest, baseline - Memo->GetLineHeight() / 4 + 1); // above where a '.' sits
}

TEST_F(TMemoPaint, TheRightMarginLineStandsAtItsColumn)
{
    SetOption(smoShowRMargin, true);
    Memo->SetRightMargin(10);
    Put("short\r");
    const QImage image = Grab();
    EXPECT_EQ(At(image, Col(10), Row(3) + 3), clSilver);
    EXPECT_EQ(At(image, Col(10) - 1, Row(3) + 3), clWhite);
    EXPECT_EQ(At(image, Col(10), Row(0) + 3), clSilver); // over the text too
    SetOption(smoShowRMargin, false);
    EXPECT_EQ(At(Grab(), Col(10), Row(3) + 3), clWhite);
}

TEST_F(TMemoPaint, TheFocusLineFramesTheCaretRow)
{
    Put("one\rtwo\rthree");
    Select(5, 5);
    Memo->SetShowFocusLine(true);
    const QImage image = Grab();
    const int h = Memo->GetLineHeight();
    EXPECT_EQ(At(image, Col(8), Row(1)), clBlack);
    EXPECT_EQ(At(image, Col(8), Row(1) + h - 1), clBlack);
    EXPECT_EQ(At(image, Col(8), Row(1) + h / 2), clWhite);
    EXPECT_EQ(At(image, Col(8), Row(2) + 1), clWhite);
}

TEST_F(TMemoPaint, AMarkWithoutAHandlerGetsARedZigZag)
{
    Put("misspeled word\r");
    TTextStore& store = *Memo->GetTextBuffer();
    store.SetObjectList(std::make_unique<TObjectList>(nullptr, nullptr));
    store.GetObjectList()->AddMark(TChRange{0, 9}, 0, 0);
    Memo->Invalidate();
    const QImage image = Grab();
    const QRect under(Col(0), Row(0) + Memo->GetLineHeight() - 4, Col(9) - Col(0), 3);
    int red = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
            red += At(image, x, y) == Red;
    EXPECT_GT(red, 10);
    EXPECT_NE(At(image, Col(11), Row(0) + Memo->GetLineHeight() - 2), Red); // not under "word"

    int handled = 0;
    Memo->OnDrawMark = [&handled](TObject*, QPainter&, const TRect&, std::int32_t) { ++handled; };
    Memo->Invalidate();
    const QImage drawnByHandler = Grab();
    int stillRed = 0;
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
            stillRed += At(drawnByHandler, x, y) == Red;
    EXPECT_EQ(stillRed, 0);
    EXPECT_GE(handled, 1);
}

TEST_F(TMemoPaint, AnEditDrawsOnlyItsRowAndScrollingDrawsThePage)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\r";
    Put(text);
    Settle();
    std::vector<std::int32_t> drawn;
    Memo->OnDrawLine = [&drawn](TObject*, TLineDrawData* data) {
        drawn.push_back(data->LineStart);
        return 0;
    };
    const std::int32_t third = Memo->Perform(EM_LINEINDEX, 3, 0);
    Select(third + 2, third + 2);
    Settle();
    drawn.clear();
    Memo->Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>("x"));
    Settle();
    EXPECT_EQ(drawn, std::vector<std::int32_t>{third});
    EXPECT_EQ(Memo->GetTextBuffer()->LineFromIndex(3)->Flags & (lfRepaint | lfReformat), 0u);

    // A line break moves the rows below: they are drawn from the edit down.
    const int rows = Memo->GetVisibleRows();
    const auto fromRow3 = [&]() {
        std::vector<std::int32_t> expected;
        for (int row = 3; row <= rows && row < 101; ++row)
            expected.push_back(Memo->Perform(EM_LINEINDEX, static_cast<WPARAM>(row), 0));
        return expected;
    };
    drawn.clear();
    Memo->Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>("\r"));
    Settle();
    EXPECT_EQ(drawn, fromRow3());
    drawn.clear();
    Select(third + 3, third + 4); // the break just typed
    Memo->Perform(SMM_REPLACESEL, 0, 0);
    Settle();
    EXPECT_EQ(drawn, fromRow3());

    drawn.clear();
    Memo->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    Settle();
    EXPECT_GE(static_cast<int>(drawn.size()), Memo->GetVisibleRows());
    EXPECT_EQ(drawn.front(), Memo->Perform(EM_LINEINDEX, 1, 0));
}

TEST_F(TMemoPaint, ExpandTabsUsesTheStopsThenTheDefaultWidth)
{
    TSM_Settings& settings = Memo->GetSettings();
    settings.SetTabStop(0, 4);
    settings.SetTabStop(1, 10);
    settings.SetTabStop(2, -1);
    settings.DefaultTab = 8;
    struct TCase {
        std::string Text;
        std::int32_t Tab;
        std::int32_t After;
    };
    const TCase cases[] = {{"\tX", 0, 4}, {"abcd\tX", 4, 10}, {"abcdefghijkl\tX", 12, 16}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Put(c.Text);
        const TLine* line = Memo->GetTextBuffer()->GetBuffer();
        const TSM_ExpandedLine& e = Memo->ExpandTabs(line, TChRange{}, 0);
        const auto tab = static_cast<size_t>(c.Tab);
        EXPECT_EQ(e.CharToCol[tab], c.Tab);
        EXPECT_EQ(e.CharToCol[tab + 1], c.After);
        EXPECT_EQ(e.Text[c.After], 'X');
    }
    std::string tabs(300, '\t');
    tabs.append("ab");
    Put(tabs);
    const TSM_ExpandedLine& wide = Memo->ExpandTabs(Memo->GetTextBuffer()->GetBuffer(), TChRange{}, 0);
    EXPECT_EQ(wide.CharToCol[1], 4);
    EXPECT_EQ(wide.CharToCol[2], 10);
    EXPECT_EQ(wide.CharToCol[3], 16);
    EXPECT_EQ(wide.CharToCol[4], 24);
    EXPECT_EQ(wide.Length, 16 + 8 * 297 + 2);
    EXPECT_EQ(wide.Text[16 + 8 * 297], 'a');
    EXPECT_EQ(wide.CharToCol[300], 16 + 8 * 297);
    EXPECT_EQ(wide.ColToChar[16 + 8 * 297], 300);
    EXPECT_EQ(wide.ColToChar[2100], 263); // inside a TAB past the first buffer size
}

TEST_F(TMemoPaint, AMegabyteLineAndUnsetStylesPaint)
{
    Put(std::string(1 << 20, 'q'));
    const QImage image = Grab();
    EXPECT_TRUE(AnyOther(image, QRect(Col(0), Row(0), Memo->GetCharWidth(), Memo->GetLineHeight()), clWhite));
    EXPECT_TRUE(AnyOther(image, QRect(380, Row(0), 10, Memo->GetLineHeight()), clWhite));

    // A style byte whose entry was never set up draws in the default style.
    Put("abc");
    TFormatEntry unset;
    unset.Background = Red;
    unset.InUse = 0;
    Memo->SetFormatEntry(77, unset);
    Memo->SetMapEntry(5, 77);
    std::uint8_t bytes[3] = {5, 5, 5};
    Memo->Perform(SMM_SETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(bytes));
    Memo->Invalidate();
    EXPECT_EQ(At(Grab(), Col(1) + 1, Row(0) + 1), clWhite);
}

TEST_F(TMemoPaint, AHandlerThatRaisesIsReportedAndPaintingGoesOn)
{
    Put("one\rtwo\r");
    std::vector<std::string> reported;
    SetOnException([&reported](const std::exception& e) { reported.push_back(e.what()); });
    bool raise = true;
    int drawn = 0;
    Memo->OnDrawLine = [&](TObject*, TLineDrawData*) {
        if (raise)
            throw Exception("handler failed");
        ++drawn;
        return 0;
    };
    Memo->Invalidate();
    Grab();
    SetOnException(nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{"handler failed"});
    raise = false;
    Memo->Invalidate();
    const QImage image = Grab();
    EXPECT_EQ(drawn, 2);
    EXPECT_TRUE(AnyOther(image, QRect(Col(0), Row(0), Memo->GetCharWidth() * 3, Memo->GetLineHeight()), clWhite));
}

TEST_F(TMemoPaint, TheCaretShowsOnlyWithTheFocus)
{
    Put("abc");
    Select(1, 1);
    Memo->setFocus();
    Memo->activateWindow();
    Settle();
    if (!Memo->hasFocus())
        GTEST_SKIP() << "the platform gave no focus";
    Memo->Invalidate();
    Settle();
    EXPECT_TRUE(Memo->GetCaretShown());
    EXPECT_EQ(Memo->GetCaretRect().Left, Col(1));
    Memo->clearFocus();
    Settle();
    EXPECT_FALSE(Memo->GetCaretShown());
}

} // namespace
