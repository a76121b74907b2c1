#include "editor/engine/textstore.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "editor/engine/linetrack.h"
#include "platform/rtl/stream.h"
#include "storecheck.h"

namespace {

std::vector<int> RecordLengths(const TTextStore& store)
{
    std::vector<int> lengths;
    for (const TLine* l = store.GetBuffer(); l; l = l->Next)
        lengths.push_back(l->Len);
    return lengths;
}

std::string Exported(const TTextStore& store)
{
    TMemoryStream s;
    store.ExportTextToStream(s);
    return std::string(s.Bytes().begin(), s.Bytes().end());
}

struct TRecordingEditor : TTextStoreEditor {
    int Paints = 0;
    void PaintEditor() override { ++Paints; }
};

} // namespace

TEST(TextStore, EmptyStore)
{
    TTextStore store;
    EXPECT_EQ(store.GetBuffer(), nullptr);
    EXPECT_EQ(store.GetNumLines(), 0);
    EXPECT_EQ(store.GetNumChars(), 0);
    EXPECT_EQ(store.GetMaxLength(), 1);
    EXPECT_EQ(Exported(store), "");
    EXPECT_EQ(store.LineFromPos(0), nullptr);
    EXPECT_EQ(store.LineFromIndex(0), nullptr);
    store.DeleteText(0, 10); // nothing to delete
    EXPECT_EQ(store.GetText(-5, 5), "");
    EXPECT_NE(store.GetUndoStack(), nullptr);
}

TEST(TextStore, LongLinesAreCutIntoContinuationRecords)
{
    TTextStore store;
    const std::string line(5000, 'x');
    EXPECT_EQ(store.InsertText(0, line.c_str()), 5000);
    EXPECT_EQ(RecordLengths(store), (std::vector<int>{2047, 2047, 906}));
    const TLine* first = store.GetBuffer();
    EXPECT_EQ(first->Marks, 0);
    EXPECT_EQ(first->Next->Marks, LineContinuationMark);
    EXPECT_EQ(first->Next->Next->Marks, LineContinuationMark);
    EXPECT_EQ(first->Flags, lfRepaint | lfReformat);
    ExpectStoreHolds(store, line);
}

TEST(TextStore, RecordOf2046CharactersAndCrIsOneRecord)
{
    TTextStore store;
    std::string text(2046, 'a');
    text.push_back('\r');
    store.InsertText(0, text.c_str());
    EXPECT_EQ(RecordLengths(store), (std::vector<int>{2047}));
    EXPECT_TRUE(store.GetBuffer()->EndsWithCR());
}

TEST(TextStore, ExportWithEitherLineStyle)
{
    TTextStore store;
    store.InsertText(0, "ab\rc");
    EXPECT_EQ(Exported(store), "ab\r\nc");
    store.SetSelLineStyle(lsLF);
    EXPECT_EQ(Exported(store), "ab\rc");
}

TEST(TextStore, InsertedLineBreaksAndControlsAreNormalised)
{
    const struct {
        std::string in, stored;
    } cases[] = {
        {"x\ny", "x\ry"}, {"\n", "\r"}, {"a\r\nb\n\rc", "a\rb\rc"},
        {std::string("\0", 1), "."}, {"\x07", "."}, {"\t", "\t"}, {"\xe4\xf6", "\xe4\xf6"},
    };
    for (const auto& c : cases) {
        TTextStore store;
        EXPECT_EQ(store.InsertText(0, c.in.data(), static_cast<std::int32_t>(c.in.size())),
                  static_cast<std::int32_t>(c.stored.size()));
        ExpectStoreHolds(store, c.stored);
    }
}

// Lines are passed over eight characters at a time; a break, a tab or a
// control character is found wherever it falls in or across those words.
TEST(TextStore, BreaksTabsAndControlsAreFoundAtEveryPlaceOfALine)
{
    const struct {
        char c;
        std::string stored; // what the character becomes
        bool tab;
        bool breaks;
    } kinds[] = {
        {'\t', "\t", true, false},   {'\x01', ".", false, false}, {'\x1f', ".", false, false},
        {' ', " ", false, false},    {'\x7f', "\x7f", false, false}, {'\xa0', "\xa0", false, false},
        {'\n', "\r", false, true},   {'\r', "\r", false, true},
    };
    for (const auto& kind : kinds) {
        for (std::size_t at = 0; at < 20; ++at) {
            std::string in(20, 'a');
            in[at] = kind.c;
            std::string stored = in.substr(0, at) + kind.stored + in.substr(at + 1);
            TTextStore store;
            store.InsertText(0, in.data(), static_cast<std::int32_t>(in.size()));
            ExpectStoreHolds(store, stored);
            const TLine* first = store.GetBuffer();
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->Len, kind.breaks ? at + 1 : 20u) << int(kind.c) << " at " << at;
            EXPECT_EQ((first->Flags & lfHasTab) != 0, kind.tab) << int(kind.c) << " at " << at;
        }
    }
}

TEST(TextStore, TabSetsTheFlagAndEditsClearStyleBytes)
{
    TTextStore store;
    store.InsertText(0, "abc\rdef");
    TLine* first = store.GetBuffer();
    first->Format = std::make_unique<std::uint8_t[]>(first->Len);
    first->Flags = 0;
    store.InsertText(1, "\t");
    first = store.GetBuffer();
    EXPECT_EQ(first->Format, nullptr);
    EXPECT_EQ(first->Flags & (lfRepaint | lfReformat | lfHasTab), lfRepaint | lfReformat | lfHasTab);
    EXPECT_EQ(first->Next->Flags & lfHasTab, 0u);
}

TEST(TextStore, PositionsOutsideTheTextAreClamped)
{
    TTextStore store;
    store.InsertText(-10, "abc");
    store.InsertText(1000, "\rxyz");
    ExpectStoreHolds(store, "abc\rxyz");
    store.DeleteText(-5, 1);
    store.DeleteText(4, 500);
    ExpectStoreHolds(store, "bc\rx");
    EXPECT_EQ(store.GetText(2, -3), "bc");
    EXPECT_EQ(store.GetText(2, 99), "\rx");
}

TEST(TextStore, DeletingEverythingLeavesNoRecords)
{
    TTextStore store;
    store.InsertText(0, "one\rtwo\rthree");
    store.DeleteText(0, store.GetNumChars());
    EXPECT_EQ(store.GetBuffer(), nullptr);
    EXPECT_EQ(store.GetLastLine(), nullptr);
    ExpectStoreHolds(store, "");
    store.InsertText(0, "again");
    ExpectStoreHolds(store, "again");
}

TEST(TextStore, DeletingALineBreakJoinsTheRecordsWithinTheLimit)
{
    TTextStore store;
    const std::string a(2000, 'a');
    const std::string b(1000, 'b');
    store.InsertText(0, (a + "\r" + b).c_str());
    store.DeleteText(2000, 2001);
    EXPECT_EQ(RecordLengths(store), (std::vector<int>{2047, 953}));
    ExpectStoreHolds(store, a + b);
}

TEST(TextStore, RebuiltLineKeepsItsMarksColoursAndTrackOnTheFirstRecord)
{
    TTextStore store;
    store.InsertText(0, "abc\rdef");
    TLine* first = store.GetBuffer();
    first->Marks = 3;
    first->Glyphs = 2;
    first->LineColor = 255;
    first->Track = std::make_unique<TLineTrack>();
    const TTrackID id = first->Track->AddTrack(7);
    store.InsertText(1, "x\ry\rz");
    const TLine* now = store.GetBuffer();
    EXPECT_EQ(now->Marks, 3);
    EXPECT_EQ(now->Glyphs, 2);
    EXPECT_EQ(now->LineColor, 255);
    ASSERT_TRUE(now->Track);
    EXPECT_TRUE(now->Track->HasTrack(id));
    EXPECT_EQ(now->Track->OwnerLine, now);
    EXPECT_EQ(now->Next->LineColor, -1);
    EXPECT_EQ(now->Next->Track, nullptr);
    ExpectStoreHolds(store, "ax\ry\rzbc\rdef");
}

TEST(TextStore, DeletingAWholeLineLeavesTheNextLinesTracks)
{
    std::vector<TTrackID> freed; // outlives the store, which frees the track
    TTextStore store;
    store.InsertText(0, "first\rsecond\rthird");
    TLine* second = store.GetBuffer()->Next;
    second->Track = std::make_unique<TLineTrack>();
    second->Track->OwnerLine = second;
    const TTrackID id = second->Track->AddTrack(1);
    second->Marks = 1; // bookmark 0
    second->Track->OnFreeTrackItem = [&](TObject*, TTrackID t) { freed.push_back(t); };
    store.DeleteText(0, 6); // "first" and its line break
    const TLine* now = store.GetBuffer();
    ASSERT_TRUE(now->Track);
    EXPECT_TRUE(now->Track->HasTrack(id));
    EXPECT_EQ(now->Marks, 1);
    EXPECT_TRUE(freed.empty());
    // Deleting the first character of a line keeps its tracks too.
    store.DeleteText(0, 1);
    ASSERT_TRUE(store.GetBuffer()->Track);
    EXPECT_TRUE(store.GetBuffer()->Track->HasTrack(id));
    EXPECT_TRUE(freed.empty());
    ExpectStoreHolds(store, "econd\rthird");
}

TEST(TextStore, FreeingARecordAnnouncesItsTracks)
{
    TTextStore store;
    store.InsertText(0, "a\rb");
    TLine* first = store.GetBuffer();
    first->Track = std::make_unique<TLineTrack>();
    std::vector<TTrackID> freed;
    first->Track->OnFreeTrackItem = [&](TObject*, TTrackID t) { freed.push_back(t); };
    const TTrackID one = first->Track->AddTrack(1);
    const TTrackID two = first->Track->AddTrack(2);
    store.DeleteText(0, 2);
    EXPECT_EQ(freed, (std::vector<TTrackID>{two, one}));
}

TEST(TextStore, AttachAndReleaseEditors)
{
    TTextStore store;
    TRecordingEditor a;
    TRecordingEditor b;
    EXPECT_EQ(store.AttachEditor(&a), 0);
    EXPECT_EQ(store.AttachEditor(&b), 1);
    EXPECT_EQ(store.AttachEditor(&a), 1); // already there: index + 1
    EXPECT_EQ(store.GetEditors().size(), 2u);
    store.UpdateEditors();
    EXPECT_EQ(a.Paints, 1);
    EXPECT_EQ(b.Paints, 1);
    TRecordingEditor stranger;
    EXPECT_EQ(store.ReleaseEditor(&stranger), 0);
    EXPECT_EQ(store.GetEditors().size(), 2u);
    EXPECT_EQ(store.ReleaseEditor(&b), 1);
    EXPECT_EQ(store.GetEditors().size(), 1u);
}

TEST(TextStore, BookmarkColumnsAndUndoStackReplacement)
{
    TTextStore store;
    store.SetBookmarkCol(3, 17);
    EXPECT_EQ(store.GetBookmarkCol(3), 17);
    store.SetBookmarkCol(10, 5); // no such bookmark
    EXPECT_EQ(store.GetBookmarkCol(10), 0);
    TUndoStack* original = store.GetUndoStack();
    auto old = store.SetUndoStack(std::make_unique<TUndoStack>());
    EXPECT_EQ(old.get(), original);
    auto none = store.SetUndoStack(nullptr);
    TChRange sel{0, 0};
    store.ReplaceText(sel, "text"); // no history, no recording
    EXPECT_FALSE(store.GetModified());
    EXPECT_FALSE(store.Undo(sel));
}

TEST(TextStore, RandomEditsKeepChainAndIndexConsistent)
{
    std::mt19937 rng(12345);
    TTextStore store;
    std::string model;
    const char alphabet[] = "abc \t\r\r\n";
    for (int step = 0; step < 1500; ++step) {
        const auto total = static_cast<std::int32_t>(model.size());
        const std::int32_t pos = static_cast<std::int32_t>(rng() % (total + 1));
        if (rng() % 3 != 0 || total == 0) {
            std::string text;
            const int n = (rng() % 10 == 0) ? 2500 + static_cast<int>(rng() % 3000) : 1 + static_cast<int>(rng() % 12);
            for (int i = 0; i < n; ++i)
                text += alphabet[rng() % (sizeof(alphabet) - 1)];
            store.InsertText(pos, text.c_str());
            std::string normal(text.size() + 1, '\0');
            normal.resize(static_cast<size_t>(RTAdjustLineBreaks_FixedLen(normal.data(), text.data(), n)));
            model.insert(static_cast<size_t>(pos), normal);
        } else {
            const std::int32_t end = pos + static_cast<std::int32_t>(rng() % 3000);
            store.DeleteText(pos, end);
            model.erase(static_cast<size_t>(pos), static_cast<size_t>(std::min(end, total) - pos));
        }
        if (step % 50 == 0 || step > 1450)
            ExpectStoreHolds(store, model);
        if (HasFatalFailure())
            return;
    }
}

// A document loaded into an empty store is indexed all at once; the index
// must be the balanced tree that inserting the records one by one makes,
// and stay one through the edits that follow.
TEST(TextStore, ALoadedDocumentIsIndexedAndStaysIndexedThroughEdits)
{
    std::mt19937 rng(777);
    std::string text;
    for (int line = 0; line < 5000; ++line)
        text += std::string(rng() % 90, static_cast<char>('a' + line % 26)) + (line % 7 ? "\n" : "\r\n");
    TTextStore store;
    store.InsertText(0, text.c_str());
    std::string model(text.size() + 1, '\0');
    model.resize(static_cast<size_t>(
        RTAdjustLineBreaks_FixedLen(model.data(), text.data(), static_cast<std::int32_t>(text.size()))));
    ExpectStoreHolds(store, model);
    for (const TLine* line = store.GetBuffer(); line; line = line->Next) {
        for (const TLine* child : {line->Index.Left, line->Index.Right}) {
            if (!child)
                continue;
            ASSERT_EQ(child->Index.Parent, line);
            ASSERT_GE(line->Index.Priority, child->Index.Priority);
        }
    }
    for (int step = 0; step < 300; ++step) {
        const auto pos = static_cast<std::int32_t>(rng() % (model.size() + 1));
        if (step % 2) {
            store.InsertText(pos, "new\rline");
            model.insert(static_cast<size_t>(pos), "new\rline");
        } else {
            const auto end = std::min<std::int32_t>(pos + static_cast<std::int32_t>(rng() % 400),
                                                    static_cast<std::int32_t>(model.size()));
            store.DeleteText(pos, end);
            model.erase(static_cast<size_t>(pos), static_cast<size_t>(end - pos));
        }
    }
    ExpectStoreHolds(store, model);
}

TEST(TextStore, OneMegabyteLine)
{
    TTextStore store;
    const std::string big(1 << 20, 'q');
    store.InsertText(0, big.c_str());
    EXPECT_EQ(store.GetNumChars(), 1 << 20);
    EXPECT_EQ(store.GetNumLines(), (1 << 20) / 2047 + 1);
    store.InsertText(500000, "\r");
    store.DeleteText(1000, 900000);
    ExpectStoreHolds(store, big.substr(0, 1000) + big.substr(900000 - 1));
}

// A document loaded into an empty store is cut from the text as it comes;
// the same text inserted after a line already there goes through the
// normalised copy. Both must make the same records.
TEST(TextStore, LoadingAndInsertingCutTheSameRecords)
{
    const std::string a2046(2046, 'a');
    const std::string a2047(2047, 'a');
    const std::string cases[] = {
        "x\ny\r\nz\n\r\n\rw",
        a2046 + "\r\nb",
        a2046 + "\n\rb",
        a2047 + "\r\nb",
        a2047 + "\n",
        std::string(5000, 'q') + "\n" + std::string(2048, 'r'),
        std::string("t\tab\0c\x01\x1f\x7f\xe4\r", 11),
        "ends with a break\r\n",
        "\r\n\r\n\n\n\r\r",
        "\r",
    };
    for (const std::string& text : cases) {
        const auto n = static_cast<std::int32_t>(text.size());
        TTextStore loaded;
        TTextStore inserted;
        inserted.InsertText(0, "head\r");
        const std::int32_t stored = loaded.InsertText(0, text.data(), n);
        ASSERT_EQ(inserted.InsertText(5, text.data(), n), stored);
        ASSERT_EQ(loaded.GetLastInsertedLine(), loaded.GetLastLine());
        const TLine* mine = loaded.GetBuffer();
        for (const TLine* theirs = inserted.GetBuffer()->Next; theirs; theirs = theirs->Next, mine = mine->Next) {
            ASSERT_NE(mine, nullptr);
            EXPECT_EQ(std::string(mine->Text.get(), mine->Len), std::string(theirs->Text.get(), theirs->Len));
            EXPECT_EQ(mine->Flags, theirs->Flags);
            EXPECT_EQ(mine->Marks, theirs->Marks);
        }
        EXPECT_EQ(mine, nullptr);
        ExpectStoreHolds(loaded, StoreText(inserted).substr(5));
    }
}

// Records and their characters come from memory shared by every store and
// may be freed on another thread than the one that made them.
TEST(TextStore, StoresMadeOnOneThreadAndFreedOnAnotherKeepTheirText)
{
    constexpr int Threads = 4;
    std::vector<std::string> texts;
    for (int t = 0; t < Threads; ++t) {
        std::string text;
        for (int line = 0; line < 3000; ++line)
            text += std::string(static_cast<size_t>((line * 7 + t) % 300), static_cast<char>('a' + t)) + "\r";
        texts.push_back(text);
    }
    std::vector<std::unique_ptr<TTextStore>> stores(Threads);
    std::vector<std::thread> makers;
    for (int t = 0; t < Threads; ++t)
        makers.emplace_back([&, t] {
            stores[static_cast<size_t>(t)] = std::make_unique<TTextStore>();
            stores[static_cast<size_t>(t)]->InsertText(0, texts[static_cast<size_t>(t)].c_str());
        });
    for (std::thread& maker : makers)
        maker.join();
    for (int t = 0; t < Threads; ++t)
        ExpectStoreHolds(*stores[static_cast<size_t>(t)], texts[static_cast<size_t>(t)]);

    // Each thread frees another's store and builds a new one meanwhile.
    std::vector<std::unique_ptr<TTextStore>> again(Threads);
    std::vector<std::thread> swappers;
    for (int t = 0; t < Threads; ++t)
        swappers.emplace_back([&, t] {
            stores[static_cast<size_t>((t + 1) % Threads)].reset();
            again[static_cast<size_t>(t)] = std::make_unique<TTextStore>();
            again[static_cast<size_t>(t)]->InsertText(0, texts[static_cast<size_t>(t)].c_str());
        });
    for (std::thread& swapper : swappers)
        swapper.join();
    for (int t = 0; t < Threads; ++t)
        ExpectStoreHolds(*again[static_cast<size_t>(t)], texts[static_cast<size_t>(t)]);
}
