// The editor's message interface: the edit-control messages and the
// private block, through Perform and through the window table.
#include "memohelp.h"

#include <QLineEdit>
#include <QTest>
#include <climits>
#include <cstring>

#include "platform/rtl/stream.h"
#include "platform/wintable/windowtable.h"

namespace {

class TMemoMessages : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        SetClientSize(400, 300);
    }
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return Memo->Perform(msg, w, l); }
    LRESULT SetSel(std::int64_t from, std::int64_t to)
    {
        return Send(EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
    }
    // EM_GETLINE with a buffer whose first word holds its size.
    std::string GetLine(int line, std::uint16_t size, LRESULT& result)
    {
        std::vector<char> buffer(std::max<size_t>(size, 2) + 8, '#');
        std::memcpy(buffer.data(), &size, sizeof size);
        result = Send(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer.data()));
        return std::string(buffer.data(), static_cast<size_t>(std::max<LRESULT>(result, 0)));
    }
};

} // namespace

TEST_F(TMemoMessages, SetSelSelectsAllOrClamps)
{
    SetText("hello\rworld");
    struct TCase {
        std::int64_t From, To;
        TChRange Expected;
    };
    for (const TCase c : {TCase{0, -1, {0, 11}}, TCase{-1, 3, {0, 11}}, TCase{0xFFFFFFFF, 3, {0, 11}},
                          TCase{2, 1000, {2, 11}}, TCase{-5, 4, {0, 4}}, TCase{7, 2, {7, 2}}, TCase{3, 3, {3, 3}}}) {
        SetSel(c.From, c.To);
        EXPECT_EQ(Selection(), c.Expected) << c.From << " " << c.To;
    }
    std::int32_t anchor = -1;
    std::int32_t caret = -1;
    SetSel(9, 4);
    Send(EM_GETSEL, reinterpret_cast<WPARAM>(&anchor), reinterpret_cast<LPARAM>(&caret));
    EXPECT_EQ(anchor, 9);
    EXPECT_EQ(caret, 4);
    Send(EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    Send(EM_GETSEL, 0, 0);
}

TEST_F(TMemoMessages, SelectionQueryCopiesTheRange)
{
    SetText("abcdef");
    Select(5, 1);
    TChRange out{-1, -1};
    Send(SMM_SELECTION, 0, reinterpret_cast<LPARAM>(&out));
    EXPECT_EQ(out, (TChRange{5, 1}));
    EXPECT_EQ(Send(SMM_SELECTION, SMM_SET, 0), 0);
    EXPECT_EQ(Send(SMM_SELECTION, 0, 0), 0);
    EXPECT_EQ(Selection(), (TChRange{5, 1}));
}

TEST_F(TMemoMessages, LinesOfTheText)
{
    EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
    SetText("first\rsecond\r\rlast");
    EXPECT_EQ(Send(EM_GETLINECOUNT), 4);
    const std::vector<std::pair<int, LRESULT>> index = {{0, 0}, {1, 6}, {2, 13}, {3, 14}, {4, 18}, {99, 18}, {-7, 0}};
    for (const auto& [line, start] : index)
        EXPECT_EQ(Send(EM_LINEINDEX, static_cast<WPARAM>(line)), start) << line;
    const std::vector<std::pair<int, LRESULT>> length = {{0, 5}, {5, 5}, {6, 6}, {13, 0}, {14, 4}, {18, 4}, {19, 0}, {-1, 0}};
    for (const auto& [at, count] : length)
        EXPECT_EQ(Send(EM_LINELENGTH, static_cast<WPARAM>(at)), count) << at;
    const std::vector<std::pair<int, LRESULT>> fromChar = {{0, 0}, {6, 1}, {13, 2}, {18, 3}, {500, 3}};
    for (const auto& [at, line] : fromChar)
        EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(at)), line) << at;
    SetSel(8, 8);
    EXPECT_EQ(Send(EM_LINEINDEX, static_cast<WPARAM>(-1)), 6);
    EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
}

TEST_F(TMemoMessages, TheLineAfterAFinalBreak)
{
    SetText("ab\r");
    SetSel(3, 3);
    EXPECT_EQ(Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    EXPECT_EQ(Send(EM_LINEINDEX, static_cast<WPARAM>(-1)), 3);
    EXPECT_EQ(Send(EM_LINELENGTH, 3), 0);
    EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
}

TEST_F(TMemoMessages, GetLineCopiesWithoutTheBreak)
{
    SetText("alpha\romega");
    LRESULT result = 0;
    EXPECT_EQ(GetLine(0, 100, result), "alpha");
    EXPECT_EQ(result, 5);
    EXPECT_EQ(GetLine(1, 100, result), "omega");
    EXPECT_EQ(GetLine(1, 4, result), "omeg");
    EXPECT_EQ(result, 4);
    EXPECT_EQ(GetLine(1, 1, result), "o");
    GetLine(2, 100, result);
    EXPECT_EQ(result, 0);
    GetLine(-1, 100, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Send(EM_GETLINE, 0, 0), 0);
}

TEST_F(TMemoMessages, AnEmptyCopyWritesOneNul)
{
    SetText("x\r\ry");
    std::array<char, 8> buffer{};
    buffer.fill('#');
    const std::uint16_t size = 6;
    std::memcpy(buffer.data(), &size, sizeof size);
    EXPECT_EQ(Send(EM_GETLINE, 1, reinterpret_cast<LPARAM>(buffer.data())), 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[2], '#');
    const std::uint16_t none = 0;
    std::memcpy(buffer.data(), &none, sizeof none);
    EXPECT_EQ(Send(EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer.data())), 0);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(TMemoMessages, PointsAndCharacters)
{
    SetText("one\rtwo\rthree");
    const int lh = Memo->GetLineHeight();
    const int cw = Memo->GetCharWidth();
    std::array<std::int32_t, 2> point{};
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(point.data()), 6);
    EXPECT_EQ(point[0], Memo->LeftRefPoint() + 2 * cw);
    EXPECT_EQ(point[1], lh);
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(point.data())), 6);
    std::array<std::int32_t, 2> outside{Memo->LeftRefPoint() - 1, 0};
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(outside.data())), -1);
    outside = {Memo->GetClientWidthPx(), 0};
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(outside.data())), -1);
    outside = {Memo->LeftRefPoint(), Memo->GetClientHeightPx()};
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(outside.data())), -1);
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, 0), 0);
    EXPECT_EQ(Send(EM_POSFROMCHAR, 0, 6), 0);
}

TEST_F(TMemoMessages, ScrollPositionsSetAndQueried)
{
    std::string text(100, 'x');
    text.append(51, '\r');
    SetText(text);
    int changes = 0;
    Memo->DoChange();
    Memo->OnChange = [&changes](TObject*) { ++changes; };
    Send(SMM_TOPLINE, SMM_SET | SMM_QUIET, 7);
    EXPECT_EQ(Send(SMM_TOPLINE), 7);
    EXPECT_EQ(Send(EM_GETFIRSTVISIBLELINE), 7);
    EXPECT_EQ(changes, 0);
    Send(SMM_LEFTCOLUMN, SMM_SET, 12);
    EXPECT_EQ(Send(SMM_LEFTCOLUMN), 12);
    EXPECT_EQ(changes, 1);
    Send(EM_LINESCROLL, static_cast<WPARAM>(-2), 3);
    EXPECT_EQ(Send(SMM_LEFTCOLUMN), 10);
    EXPECT_EQ(Send(SMM_TOPLINE), 10);
    Send(EM_LINESCROLL, 0, INT_MAX);
    EXPECT_EQ(Send(SMM_TOPLINE), 50);
    Send(EM_LINESCROLL, 0, static_cast<LPARAM>(INT_MIN));
    EXPECT_EQ(Send(SMM_TOPLINE), 0);
}

TEST_F(TMemoMessages, IdentifyAnswersOneTextForTheProgramsLife)
{
    const auto first = reinterpret_cast<const char*>(Send(SMM_IDENTIFY));
    TSyntaxMemo other(nullptr);
    const auto second = reinterpret_cast<const char*>(other.Perform(SMM_IDENTIFY, 0, 0));
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "<TSyntaxMemo>:3.00.39");
}

TEST_F(TMemoMessages, ValuesOfTheBlockNobodyHandlesAnswerZero)
{
    for (const UINT msg : {0xC03u, 0xC04u, 0xC16u, 0xC17u, 0xC19u, 0xC20u, 0xC22u, 0xC3Fu})
        EXPECT_EQ(Send(msg, 1, 1), 0) << msg;
}

TEST_F(TMemoMessages, StyleBytesInAndOut)
{
    SetText("ab\rcde\rf");
    const std::vector<std::uint8_t> in = {1, 2, 3, 4, 5, 6, 7, 8};
    Send(SMM_SETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(in.data()));
    std::vector<std::uint8_t> out(8, 0xEE);
    Send(SMM_GETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(out.data()));
    EXPECT_EQ(out, in);

    const std::array<std::int32_t, 2> second{1, 1};
    const std::vector<std::uint8_t> some = {40, 41, 42, 43};
    Send(SMM_SETSTYLEBYTES, reinterpret_cast<WPARAM>(second.data()), reinterpret_cast<LPARAM>(some.data()));
    std::vector<std::uint8_t> back(4, 0);
    Send(SMM_GETSTYLEBYTES, reinterpret_cast<WPARAM>(second.data()), reinterpret_cast<LPARAM>(back.data()));
    EXPECT_EQ(back, some);
    const std::array<std::int32_t, 2> beyond{90, 95};
    std::vector<std::uint8_t> last(1, 0);
    Send(SMM_GETSTYLEBYTES, reinterpret_cast<WPARAM>(beyond.data()), reinterpret_cast<LPARAM>(last.data()));
    EXPECT_EQ(last[0], 8);
    EXPECT_EQ(Send(SMM_SETSTYLEBYTES, 0, 0), 0);
    EXPECT_EQ(Send(SMM_GETSTYLEBYTES, 0, 0), 0);
}

TEST_F(TMemoMessages, LinesWithoutStyleBytesReadAsZeros)
{
    SetText("abc");
    std::vector<std::uint8_t> out(3, 0xEE);
    Send(SMM_GETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(out.data()));
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(TMemoMessages, TextStoreQueryAndParseFrom)
{
    TTextStore* shown = nullptr;
    Send(SMM_TEXTSTORE, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, Memo->GetTextBuffer());
    EXPECT_EQ(Send(SMM_TEXTSTORE, 0, 0), 0);
    SetText("a\rb");
    TLine* second = Memo->GetTextBuffer()->LineFromIndex(1);
    Send(SMM_PARSEFROM, SMM_SET, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(Send(SMM_PARSEFROM), reinterpret_cast<LRESULT>(second));
    TTextStore elsewhere;
    elsewhere.InsertText(0, "x");
    Send(SMM_PARSEFROM, SMM_SET, reinterpret_cast<LPARAM>(elsewhere.GetBuffer()));
    EXPECT_EQ(Send(SMM_PARSEFROM), reinterpret_cast<LRESULT>(second));
    Memo->DoChange();
    EXPECT_EQ(Send(SMM_PARSEFROM), 0);
}

TEST_F(TMemoMessages, QueriesOfTheDocumentState)
{
    EXPECT_EQ(Send(EM_GETMODIFY), 0);
    EXPECT_EQ(Send(SMM_MODIFIED), 0);
    EXPECT_EQ(Send(EM_CANUNDO), 0);
    EXPECT_EQ(Send(SMM_CANREDO), 0);
    EXPECT_EQ(Send(SMM_UNDOSTACK), reinterpret_cast<LRESULT>(Memo->GetTextBuffer()->GetUndoStack()));
    EXPECT_EQ(Send(SMM_FIND, 0, 0), -1);
    std::array<char, 4> buffer{'#', '#', '#', '#'};
    Send(SMM_EXPORTBUFFER, 0, reinterpret_cast<LPARAM>(buffer.data()));
    EXPECT_EQ(buffer[0], '\0');
    Send(SMM_EXPORTBUFFER, 0, 0);
    EXPECT_EQ(Send(EM_CANPASTE, 2), 0);
    EXPECT_EQ(Send(SMM_IMPORT, 0, 0), 0);
}

TEST_F(TMemoMessages, GetTextRestoresTheSelectionAndRedraw)
{
    SetText("some text");
    Select(2, 4);
    int changes = 0;
    Memo->OnChange = [&changes](TObject*) { ++changes; };
    std::array<char, 16> buffer{};
    buffer.fill('#');
    Send(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    EXPECT_EQ(Selection(), (TChRange{2, 4}));
    EXPECT_TRUE(Memo->GetRedrawOn());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Send(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer.data())), 0);
    EXPECT_EQ(Send(WM_GETTEXT, 10, 0), 0);
}

TEST_F(TMemoMessages, DialogCodeFollowsWantTabAndWantReturns)
{
    const auto code = [this] { return static_cast<unsigned>(Send(WM_GETDLGCODE)); };
    EXPECT_EQ(code() & (DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS),
              DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS);
    Memo->WantTab = false;
    Memo->WantReturns = false;
    EXPECT_EQ(code() & (DLGC_WANTTAB | DLGC_WANTALLKEYS), 0u);
}

TEST_F(TMemoMessages, TabStaysInTheEditorUnlessItLetsItGo)
{
    auto* next = new QLineEdit(Parent.get());
    next->move(300, 0);
    Parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Parent.get()));
    Parent->activateWindow();
    Memo->setFocus();
    ASSERT_TRUE(Memo->hasFocus());
    QTest::keyClick(Memo, Qt::Key_Tab);
    EXPECT_TRUE(Memo->hasFocus());
    Memo->WantTab = false;
    QTest::keyClick(Memo, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(TMemoMessages, SentThroughTheWindowTable)
{
    SetText("a\rb\rc");
    const HWND hwnd = Memo->Handle();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(FindWindow("TSyntaxMemo", nullptr), hwnd);
    EXPECT_EQ(SendMessage(hwnd, EM_GETLINECOUNT, 0, 0), 3);
    TChRange range{1, 3};
    SendMessage(hwnd, SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(Selection(), range);
    delete Memo;
    Memo = nullptr;
    EXPECT_EQ(SendMessage(hwnd, EM_GETLINECOUNT, 0, 0), 0);
}
