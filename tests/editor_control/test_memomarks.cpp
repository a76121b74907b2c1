// Marks, line tracks and named bookmarks of the editor control.
#include <vector>

#include "editor/engine/custombookmarks.h"
#include "memohelp.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"

namespace {

class TMemoMarks : public TMemoTest {
protected:
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
    void Delete(std::int32_t from, std::int32_t to)
    {
        Select(from, to);
        Memo->ClearSelection();
    }
    void Insert(std::int32_t at, const std::string& text)
    {
        Select(at, at);
        Memo->DoReplaceSel(text.c_str());
    }
};

TEST_F(TMemoMarks, IsMarkPresentTakesTouchingAndContainedRanges)
{
    Put(std::string(60, 'x'));
    struct TCase {
        std::int32_t MarkStart, MarkEnd, Start, Length;
        bool Expected;
    };
    const TCase cases[] = {
        {5, 10, 10, 0, true},  // the start at the mark's end
        {10, 20, 10, 0, true}, // the mark starts at Start
        {10, 20, 15, 0, true},
        {10, 20, 5, 5, true},  // the mark starts at the range's end
        {10, 20, 4, 5, false},
        {10, 20, 21, 3, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.MarkStart) + "-" + std::to_string(c.MarkEnd) + " at " + std::to_string(c.Start));
        Memo->ClearCustomMarks();
        const TMarkID id = Memo->AddMark(c.MarkStart, c.MarkEnd - c.MarkStart, 7);
        TMarkID found = 0;
        EXPECT_EQ(Memo->IsMarkPresent(c.Start, c.Length, found), c.Expected);
        EXPECT_EQ(found, id);
    }
    Memo->ClearCustomMarks();
    TMarkID none = 123;
    EXPECT_FALSE(Memo->IsMarkPresent(0, 10, none));
}

TEST_F(TMemoMarks, MarksMoveAndAreWalkedInOrder)
{
    Put(std::string(60, 'x'));
    const TMarkID b = Memo->AddMark(30, 5, 2);
    const TMarkID a = Memo->AddMark(10, 10, 1);
    // Ids are full addresses, not cut to 32 bits.
    EXPECT_EQ(Memo->GetFirstMark(), a);
    EXPECT_EQ(Memo->GetLastMark(), b);
    TMarkID walk = a;
    EXPECT_TRUE(Memo->NextMark(walk));
    EXPECT_EQ(walk, b);
    EXPECT_FALSE(Memo->NextMark(walk));
    EXPECT_EQ(walk, 0);
    walk = b;
    EXPECT_TRUE(Memo->PrevMark(walk));
    EXPECT_EQ(walk, a);

    Memo->SetMarkStartPos(a, 50);
    EXPECT_EQ(Memo->GetMarkStartPos(a), 20);
    EXPECT_EQ(Memo->GetMarkEndPos(a), 50);
    Memo->SetMarkEndPos(a, 5);
    EXPECT_EQ(Memo->GetMarkStartPos(a), 5);
    EXPECT_EQ(Memo->GetMarkEndPos(a), 20);
    EXPECT_EQ(Memo->GetMarkUserData(a), 1);
    Memo->SetMarkUserData(a, 99);
    EXPECT_EQ(Memo->GetMarkUserData(a), 99);
}

TEST_F(TMemoMarks, MarkExtentsAreRowsAndDisplayColumnsFromOne)
{
    Put("ab\r\tcd\rend");
    const TMarkID m = Memo->AddMark(1, 4, 0); // "b", CR, TAB, "c"
    std::int32_t sl = 0, sc = 0, el = 0, ec = 0;
    Memo->GetMarkExtents(m, sl, sc, el, ec);
    EXPECT_EQ(sl, 1);
    EXPECT_EQ(sc, 2);
    EXPECT_EQ(el, 2);
    EXPECT_EQ(ec, Memo->GetDefTabStop() + 2);
    Memo->SetMarkExtents(m, 3, 3, 1, 1);
    EXPECT_EQ(Memo->GetMarkStartPos(m), 0);
    EXPECT_EQ(Memo->GetMarkEndPos(m), 9);
}

TEST_F(TMemoMarks, UnknownMarkIdsChangeNothing)
{
    Put(std::string(40, 'x'));
    const TMarkID real = Memo->AddMark(10, 5, 3);
    std::vector<TMarkID> stale{real + 8, 12345};
    Memo->RemoveMark(real);
    stale.push_back(real);
    for (TMarkID id : stale) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Memo->IsMarkIDValid(id));
        EXPECT_EQ(Memo->GetMarkStartPos(id), -1);
        EXPECT_EQ(Memo->GetMarkEndPos(id), -1);
        EXPECT_EQ(Memo->GetMarkUserData(id), 0);
        Memo->SetMarkStartPos(id, 1);
        Memo->SetMarkUserData(id, 1);
        Memo->RemoveMark(id);
        TMarkID walk = id;
        EXPECT_FALSE(Memo->NextMark(walk));
        EXPECT_EQ(walk, id);
    }
    EXPECT_EQ(Memo->GetFirstMark(), 0);
}

TEST_F(TMemoMarks, EditsReportMarkChangesAndFrees)
{
    Put(std::string(40, 'x'));
    std::vector<TMarkID> changed;
    std::vector<TMarkID> freed;
    Memo->OnMarkChange = [&](TObject*, TMarkID m) { changed.push_back(m); };
    Memo->OnMarkFree = [&](TObject*, TMarkID m) { freed.push_back(m); };
    const TMarkID a = Memo->AddMark(10, 5, 0);
    const TMarkID b = Memo->AddMark(30, 5, 0);
    Insert(0, "yy");
    EXPECT_EQ(Memo->GetMarkStartPos(a), 12);
    EXPECT_EQ(Memo->GetMarkStartPos(b), 32);
    EXPECT_FALSE(changed.empty());
    Delete(11, 18); // a lies wholly inside
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0], a);
    EXPECT_FALSE(Memo->IsMarkIDValid(a));
    EXPECT_EQ(Memo->GetMarkStartPos(b), 25);
    // Removing by id tells nobody; clearing tells of each.
    const TMarkID c = Memo->AddMark(0, 1, 0);
    Memo->RemoveMark(c);
    EXPECT_EQ(freed.size(), 1u);
    Memo->ClearCustomMarks();
    ASSERT_EQ(freed.size(), 2u);
    EXPECT_EQ(freed[1], b);
    EXPECT_EQ(Memo->GetTextBuffer()->GetObjectList(), nullptr);
}

TEST_F(TMemoMarks, LineTracksFollowTheirLinesAndReportTheirEnd)
{
    EXPECT_EQ(Memo->AddLineTrack(1, 5), -1); // an empty text
    Put("one\rtwo\rthree\rfour");
    EXPECT_EQ(Memo->AddLineTrack(0, 5), -1);
    std::vector<TLineTrackID> added;
    std::vector<TLineTrackID> freed;
    Memo->OnTrackAdd = [&](TObject*, TLineTrackID id) { added.push_back(id); };
    Memo->OnTrackFree = [&](TObject*, TLineTrackID id) { freed.push_back(id); };
    const TLineTrackID t3 = Memo->AddLineTrack(3, 30);
    const TLineTrackID t3b = Memo->AddLineTrack(3, 31);
    const TLineTrackID t4 = Memo->AddLineTrack(99, 40); // beyond: the last row
    EXPECT_EQ(added, (std::vector<TLineTrackID>{t3, t3b, t4}));
    EXPECT_EQ(Memo->LineTrackIDToLineNo(t3), 3);
    EXPECT_EQ(Memo->LineTrackIDToLineNo(t4), 4);
    EXPECT_EQ(Memo->GetLineTrackData(t3b), 31);
    Memo->SetLineTrackData(t3b, 32);
    EXPECT_EQ(Memo->GetLineTrackData(t3b), 32);
    EXPECT_EQ(Memo->GetFirstLineTrackID(), t3);
    EXPECT_EQ(Memo->NextLineTrackID(t3), t3b);
    EXPECT_EQ(Memo->NextLineTrackID(t3b), t4);
    EXPECT_EQ(Memo->NextLineTrackID(t4), -1);
    EXPECT_EQ(Memo->GetFirstTrackIDOnLine(3), t3);
    EXPECT_EQ(Memo->GetFirstTrackIDOnLine(2), -1);

    Insert(0, "zero\r");
    EXPECT_EQ(Memo->LineTrackIDToLineNo(t3), 4);
    Delete(13, 19); // "three\r", now the fourth line
    EXPECT_EQ(freed.size(), 2u);
    EXPECT_FALSE(Memo->IsLineTrackIDValid(t3));
    EXPECT_FALSE(Memo->IsLineTrackIDValid(t3b));
    EXPECT_EQ(Memo->LineTrackIDToLineNo(t4), 4);

    Memo->RemoveLineTrack(t4);
    EXPECT_EQ(freed.back(), t4);
    EXPECT_EQ(Memo->GetFirstLineTrackID(), -1);
}

TEST_F(TMemoMarks, UnknownTrackIdsRaiseWithTheirFullValue)
{
    Put("a\rb");
    const TLineTrackID t = Memo->AddLineTrack(2, 0);
    const TLineTrackID bogus = t + (TLineTrackID{1} << 40);
    try {
        Memo->GetLineTrackData(bogus);
        FAIL() << "no exception";
    } catch (const ESyntaxMemo& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid track ID (" + std::to_string(bogus) + ")");
    }
    EXPECT_THROW(Memo->RemoveLineTrack(bogus), ESyntaxMemo);
    EXPECT_THROW(Memo->NextLineTrackID(bogus), ESyntaxMemo);
    EXPECT_THROW(Memo->LineTrackIDToLineNo(bogus), ESyntaxMemo);
    EXPECT_TRUE(Memo->IsLineTrackIDValid(t));
    Memo->ClearLineTracks();
    EXPECT_FALSE(Memo->IsLineTrackIDValid(t));
    EXPECT_THROW(Memo->SetLineTrackData(t, 1), ESyntaxMemo);
}

TEST_F(TMemoMarks, NamedBookmarksGoToAStreamAndBack)
{
    Put(std::string(100, 'x'));
    Memo->AddCustomBookmark("zeta", 40);
    Memo->AddCustomBookmark("alpha", 7);
    TMemoryStream stream;
    Memo->CustomBookmarksToStream(stream);
    const std::string expected = std::string("\x02\x00\x00\x00", 4) + "\x05" "alpha" + std::string("\x07\x00\x00\x00", 4) +
                                 "\x04" "zeta" + std::string("\x28\x00\x00\x00", 4);
    const auto& bytes = stream.Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    TSyntaxMemo other(Parent.get());
    other.SetTextBuf(std::string(100, 'y').c_str());
    other.AddCustomBookmark("alpha", 1);
    stream.SetPosition(0);
    other.CustomBookmarksFromStream(stream);
    EXPECT_EQ(other.HasCustomBookmark("alpha"), 7);
    EXPECT_EQ(other.HasCustomBookmark("zeta"), 40);
    EXPECT_EQ(other.HasCustomBookmark("none"), -1);
    EXPECT_EQ(other.GetCustBMList().GetText(), "alpha\r\nzeta\r\n");

    other.GotoCustomBookmark("zeta");
    EXPECT_EQ(other.GetSelectionRange(), (TChRange{40, 40}));
    other.RemoveCustomBookmark("zeta");
    EXPECT_EQ(other.HasCustomBookmark("zeta"), -1);
}

TEST_F(TMemoMarks, ABadBookmarkStreamAddsNothing)
{
    Put(std::string(20, 'x'));
    const std::string truncated = std::string("\x02\x00\x00\x00", 4) + "\x01" "a" + std::string("\x03\x00\x00\x00", 4) + "\x01";
    const std::string huge = std::string("\xFF\xFF\xFF\x7F", 4) + "\x01" "a" + std::string("\x03\x00\x00\x00", 4);
    for (const std::string& bytes : {truncated, huge}) {
        TMemoryStream stream;
        stream.WriteBytes(bytes);
        stream.SetPosition(0);
        EXPECT_THROW(Memo->CustomBookmarksFromStream(stream), EReadError);
        EXPECT_EQ(Memo->HasCustomBookmark("a"), -1);
    }
}

TEST_F(TMemoMarks, ANameTooLongForTheStreamIsRefused)
{
    Put(std::string(20, 'x'));
    EXPECT_THROW(Memo->AddCustomBookmark(std::string(256, 'n'), 3), ESyntaxMemo);
    EXPECT_EQ(Memo->HasCustomBookmark(std::string(256, 'n')), -1);
    Memo->AddCustomBookmark(std::string(255, 'n'), 3);
    TMemoryStream stream;
    Memo->CustomBookmarksToStream(stream);
    stream.SetPosition(0);
    Memo->RemoveCustomBookmark(std::string(255, 'n'));
    Memo->CustomBookmarksFromStream(stream);
    EXPECT_EQ(Memo->HasCustomBookmark(std::string(255, 'n')), 3);
}

TEST_F(TMemoMarks, DeletingTheTextUnderABookmarkReportsIt)
{
    Put("0123456789");
    std::vector<std::string> freed;
    Memo->OnCustomBookmarkFree = [&](TObject*, const std::string& name) { freed.push_back(name); };
    Memo->AddCustomBookmark("mid", 5);
    Memo->AddCustomBookmark("late", 8);
    Delete(4, 6);
    EXPECT_EQ(freed, (std::vector<std::string>{"mid"}));
    EXPECT_EQ(Memo->HasCustomBookmark("late"), 6);
}

TEST_F(TMemoMarks, AnEditorLeavingASharedDocumentTakesItsCallbacksAlong)
{
    Put("one\rtwo\rthree");
    int calls = 0;
    {
        TSyntaxMemo leaving(Parent.get());
        leaving.SetTextBuffer(Memo->GetTextBuffer());
        leaving.OnTrackFree = [&](TObject*, TLineTrackID) { ++calls; };
        leaving.OnMarkFree = [&](TObject*, TMarkID) { ++calls; };
        leaving.OnMarkChange = [&](TObject*, TMarkID) { ++calls; };
        ASSERT_NE(leaving.AddLineTrack(2, 0), -1);
        leaving.AddMark(4, 3, 0);
        calls = 0;
    }
    Delete(3, 8); // the tracked line and the marked text
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Memo->GetFirstLineTrackID(), -1);
    EXPECT_EQ(Memo->GetFirstMark(), 0);
}

} // namespace
