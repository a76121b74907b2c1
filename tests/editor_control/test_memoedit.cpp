// The editing core of the control: selection, replacement, deletion,
// insertion with the record rules, caret positions and the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/engine/custombookmarks.h"
#include "memohelp.h"
#include "platform/rtl/stream.h"
#include "storecheck.h"

namespace {

class TMemoEdit : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        Memo->OnTextChange = [this](TObject*, std::int32_t start, std::int32_t extent) {
            Changes.push_back({start, extent});
        };
    }
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    std::string Text() const { return StoreText(Store()); }
    // Replaces the whole text through the control.
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
        Changes.clear();
    }

    std::vector<TChRange> Changes; // (start, extent) of each OnTextChange
};

TEST_F(TMemoEdit, SelectionLengthAndTextFollowTheLineStyle)
{
    Put("ab\rc");
    Memo->SelectAll();
    EXPECT_EQ(Memo->GetSelLength(), 5);
    EXPECT_EQ(Memo->GetSelText(), "ab\r\nc");
    Memo->SetSelLineStyle(lsLF);
    EXPECT_EQ(Memo->GetSelLength(), 4);
    EXPECT_EQ(Memo->GetSelText(), "ab\rc");
    Memo->SetSelLineStyle(lsCRLF);
    Select(1, 3); // b and the CR
    EXPECT_EQ(Memo->GetSelLength(), 3);
    EXPECT_EQ(Memo->GetSelText(), "b\r\n");
    Memo->SetSelStart(2);
    EXPECT_EQ(Memo->GetSelLength(), 0);
    EXPECT_EQ(Memo->GetSelText(), "");
    Memo->SetSelLength(2);
    EXPECT_EQ(Selection(), (TChRange{2, 4}));
}

TEST_F(TMemoEdit, GetSelTextBufCutsTheSelectionToTheSizeAndRestoresIt)
{
    Put("abcdef");
    Select(5, 1);
    std::array<char, 8> buffer{};
    buffer.fill('#');
    EXPECT_EQ(Memo->GetSelTextBuf(buffer.data(), 2), 2);
    EXPECT_EQ(std::string(buffer.data()), "bc");
    EXPECT_EQ(Selection(), (TChRange{5, 1}));
}

TEST_F(TMemoEdit, LongInsertionsGoInChunksThatKeepCRLFTogether)
{
    struct TCase {
        const char* Name;
        std::int32_t CrAt; // -1: none
        std::vector<TChRange> Expected;
    };
    const TCase cases[] = {
        {"plain", -1, {{0, 8192}, {8192, 808}}},
        {"CR as the 8192nd character", 8191, {{0, 8191}, {8191, 808}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Put("");
        std::string text(9000, 'a');
        if (c.CrAt >= 0) {
            text[static_cast<size_t>(c.CrAt)] = '\r';
            text[static_cast<size_t>(c.CrAt) + 1] = '\n';
        }
        Memo->SetSelText(text);
        EXPECT_EQ(Changes, c.Expected);
        std::string stored = text;
        if (c.CrAt >= 0)
            stored.erase(static_cast<size_t>(c.CrAt) + 1, 1);
        ExpectStoreHolds(Store(), stored);
        EXPECT_EQ(Selection(), (TChRange{static_cast<std::int32_t>(stored.size()), static_cast<std::int32_t>(stored.size())}));
    }
}

TEST_F(TMemoEdit, IncomingTextIsStoredByTheRecordRules)
{
    struct TCase {
        std::string In;
        std::string Stored;
    };
    const TCase cases[] = {
        {"x\ny", "x\ry"},
        {"\n", "\r"},
        {"a\r\nb\n\rc\rd\ne", "a\rb\rc\rd\re"},
        {std::string("n\0l\x07t\tz", 7), "n.l.t\tz"},
        {"\xe9\xff\x80", "\xe9\xff\x80"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.In);
        Put("");
        Memo->DoReplaceSel(c.In.data(), static_cast<std::int32_t>(c.In.size()));
        ExpectStoreHolds(Store(), c.Stored);
        ASSERT_EQ(Changes.size(), 1u);
        EXPECT_EQ(Changes[0], (TChRange{0, static_cast<std::int32_t>(c.Stored.size())}));
    }
    Put("");
    Memo->SetSelText("x\ny");
    EXPECT_EQ(Store().GetNumLines(), 2);
    EXPECT_EQ(Changes, (std::vector<TChRange>{{0, 3}}));
}

TEST_F(TMemoEdit, DeletingTheWholeTextLeavesNothing)
{
    Put("one\rtwo\rthree");
    Store().GetBookmarks().AddBookmark("mark", 5);
    Memo->Perform(SMM_TOPLINE, SMM_SET, 1);
    Memo->SelectAll();
    Memo->ClearSelection();
    EXPECT_EQ(Store().GetBuffer(), nullptr);
    EXPECT_EQ(Store().GetNumLines(), 0);
    EXPECT_EQ(Store().GetNumChars(), 0);
    EXPECT_EQ(Selection(), (TChRange{0, 0}));
    EXPECT_EQ(Memo->GetTopLineNo(), 0);
    EXPECT_EQ(Store().GetBookmarks().GetBookmarks(), nullptr);
    EXPECT_EQ(Changes, (std::vector<TChRange>{{0, 0}}));
}

TEST_F(TMemoEdit, DeletionMovesBookmarksAndReportsTheExtent)
{
    Put("abcdef\rghi");
    Store().GetBookmarks().AddBookmark("mark", 8);
    Select(1, 4);
    Memo->ClearSelection();
    EXPECT_EQ(Text(), "aef\rghi");
    EXPECT_EQ(Changes, (std::vector<TChRange>{{1, -3}}));
    ASSERT_NE(Store().GetBookmarks().GetBookmarks(), nullptr);
    EXPECT_EQ(Store().GetBookmarks().GetBookmarks()->Position, 5);
}

TEST_F(TMemoEdit, JoiningTwoLongLinesCutsTheJoinedLineAtTheWrapWidth)
{
    Memo->SetWrapAtColumn(80);
    std::string text(2000, 'a');
    text.append("\r").append(1000, 'b');
    Put(text);
    EXPECT_EQ(Store().GetNumLines(), 2);
    Select(2000, 2001);
    Memo->ClearSelection();
    std::string joined(2000, 'a');
    joined.append(1000, 'b');
    ExpectStoreHolds(Store(), joined);
    // Below the wrap width: 79 columns of 8 pixels stay below 80 x 8.
    EXPECT_EQ(Store().GetBuffer()->Len, 79);
    EXPECT_EQ(Store().GetNumLines(), (2999 + 78) / 79);
}

TEST_F(TMemoEdit, CaretPositionsCountFromOne)
{
    Put("x\rab\r");
    Memo->SetSelStart(Store().GetNumChars());
    EXPECT_EQ(Memo->GetCPos(), (TPoint{1, 3}));
    Memo->SetCPos(TPoint{100, 2});
    EXPECT_EQ(Selection(), (TChRange{4, 4})); // before the CR of "ab"
    Memo->SetCPos(TPoint{1, 9});
    EXPECT_EQ(Selection(), (TChRange{5, 5})); // beyond the last line: the end
    Memo->SetDefTabStop(4);
    Put("\tab\r");
    Memo->SetSelStart(1);
    EXPECT_EQ(Memo->GetCPos(), (TPoint{5, 1}));
    Put("last");
    Memo->SetCPos(TPoint{1, 5});
    EXPECT_EQ(Selection(), (TChRange{0, 0})); // no final CR: the last line's start
}

TEST_F(TMemoEdit, AColouredLineKeepsItsColourOnlyOnTheFirstNewRecord)
{
    Put("colour");
    Store().GetBuffer()->LineColor = 0x00FF00;
    Memo->SetSelStart(3);
    Memo->SetSelText("a\rb\r");
    ExpectStoreHolds(Store(), "cola\rb\rour");
    EXPECT_EQ(Store().LineFromIndex(0)->LineColor, 0x00FF00);
    EXPECT_EQ(Store().LineFromIndex(1)->LineColor, -1);
    EXPECT_EQ(Store().LineFromIndex(2)->LineColor, -1);
}

TEST_F(TMemoEdit, AMegabyteLineAndAnEmptyTextAreStoredSafely)
{
    std::string line(1 << 20, 'q');
    for (size_t i = 0; i < line.size(); i += 97)
        line[i] = static_cast<char>(128 + i % 128);
    Put(line);
    ExpectStoreHolds(Store(), line);
    Put("");
    ExpectStoreHolds(Store(), "");
    Memo->ClearSelection();
    ExpectStoreHolds(Store(), "");
}

TEST_F(TMemoEdit, ReplaceSelMessagesAndTextMessages)
{
    Put("abc\rdef");
    int changes = 0;
    Memo->OnChange = [&changes](TObject*) { ++changes; };
    Select(1, 2);
    changes = 0;
    Memo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY\r\n"));
    EXPECT_EQ(Text(), "aXY\rc\rdef");
    EXPECT_EQ(changes, 1);
    Memo->Perform(SMM_REPLACESEL, SMM_QUIET, reinterpret_cast<LPARAM>("!"));
    EXPECT_EQ(changes, 1); // quiet: no notification
    EXPECT_EQ(Memo->Perform(WM_GETTEXTLENGTH, 0, 0), 12);
    EXPECT_EQ(Memo->GetTextLen(), 12);
    std::array<char, 6> small{};
    EXPECT_EQ(Memo->GetTextBuf(small.data(), static_cast<int>(small.size())), 5);
    EXPECT_EQ(std::string(small.data()), "aXY\r\n"); // never more than the buffer
    EXPECT_EQ(Text(), "aXY\r!c\rdef");
    EXPECT_EQ(Memo->Perform(SMM_EXPORTBUFFER, efCRLF, 0), 0); // nothing selected
    Memo->SelectAll();
    EXPECT_EQ(Memo->Perform(SMM_EXPORTBUFFER, efCRLF, 0), 12);
}

// ---- clipboard ----

class TMemoClipboard : public TMemoEdit {
protected:
    void SetUp() override
    {
        TMemoEdit::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    QClipboard& Clipboard() const { return *QGuiApplication::clipboard(); }
};

TEST_F(TMemoClipboard, CopyPutsPlainTextWithLFAndRtf)
{
    Put("ab\rc{d}");
    Memo->SelectAll();
    Memo->CopyToClipboard();
    const QMimeData* data = Clipboard().mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text().toStdString(), "ab\nc{d}");
    const QByteArray rtf = data->data("text/rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf1 \\deff1{\\fonttbl "));
    EXPECT_TRUE(rtf.contains("ab\\line \r\nc\\{d\\}\r\n}}"));
    EXPECT_EQ(Text(), "ab\rc{d}");

    Memo->ClipCopyFormats = smRTF;
    Memo->CopyToClipboard();
    EXPECT_FALSE(Clipboard().mimeData()->hasText());
    EXPECT_TRUE(Clipboard().mimeData()->hasFormat("text/rtf"));
}

TEST_F(TMemoClipboard, CopyWorksInAReadOnlyEditorAndCutDoesNot)
{
    Put("keep");
    Memo->ReadOnly = true;
    Memo->SelectAll();
    Memo->CutToClipboard();
    EXPECT_EQ(Text(), "keep");
    const QMimeData* data = Clipboard().mimeData();
    EXPECT_TRUE(!data || !data->hasText());
    Memo->CopyToClipboard();
    EXPECT_EQ(Clipboard().text().toStdString(), "keep");
}

TEST_F(TMemoClipboard, PasteTakesPlainTextAndNormalisesItsLineEnds)
{
    Put("[]");
    Clipboard().setText(QString::fromUtf8("one\r\ntwo\nthree é €"));
    Memo->SetSelStart(1);
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "[one\rtwo\rthree \xe9 \\u20AC]"); // Java's escape of the euro
    EXPECT_EQ(Selection(), (TChRange{23, 23}));
    EXPECT_TRUE(Memo->GetModified());
    Memo->DoUndo();
    EXPECT_EQ(Text(), "[]");
}

TEST_F(TMemoClipboard, PasteOfHtmlKeepsTheFragmentWhenAsked)
{
    Put("");
    auto* data = new QMimeData;
    data->setHtml("<html><body><!--StartFragment-->a &lt; b<!--EndFragment--></body></html>");
    Clipboard().setMimeData(data);
    // Left to itself the editor inserts the HTML as it is.
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "<html><body><!--StartFragment-->a &lt; b<!--EndFragment--></body></html>");
    Put("");
    Memo->OnDataDrop = [](TObject*, TSourceTypes& types) { types |= SourceBit(stExtractHTML); };
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "a &lt; b");

    Put("");
    auto* plain = new QMimeData;
    plain->setHtml("header <p>no markers</p>");
    Clipboard().setMimeData(plain);
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "<p>no markers</p>");
}

TEST_F(TMemoClipboard, NothingIsPastedIntoAReadOnlyEditorOrFromAnEmptyClipboard)
{
    Put("x");
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "x");
    Clipboard().setText("more");
    Memo->ReadOnly = true;
    Memo->PasteFromClipboard();
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(Memo->Perform(EM_CANPASTE, 0, 0), 1);
}

TEST_F(TMemoClipboard, ALargeTextRoundTripsThroughTheClipboard)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + "\r";
    Put(text);
    Memo->SelectAll();
    Memo->CutToClipboard();
    EXPECT_EQ(Text(), "");
    Memo->PasteFromClipboard();
    ExpectStoreHolds(Store(), text);
}

TEST(ProcessTextFormat, CutsOnlyHtmlThatIsNotWantedAsText)
{
    const TSourceTypes html = SourceBit(stHTML);
    struct TCase {
        TSourceTypes Types;
        std::string In;
        std::string Out;
    };
    const TCase cases[] = {
        {html | SourceBit(stFullHTML), "Version:0.9\r\n<b>x</b>", "<b>x</b>"},
        {html | SourceBit(stExtractHTML), "v<i><!--StartFragment-->frag<!--EndFragment--></i>", "frag"},
        {html | SourceBit(stExtractHTML), "v<i><!--EndFragment--><!--StartFragment-->x", "<i><!--EndFragment--><!--StartFragment-->x"},
        {html | SourceBit(stExtractHTML) | SourceBit(stAsText), "v<i>", "v<i>"},
        {SourceBit(stText) | SourceBit(stFullHTML), "v<i>", "v<i>"},
        {html | SourceBit(stFullHTML), "no tag", ""},
    };
    for (const TCase& c : cases) {
        std::string text = c.In;
        TCustomSyntaxMemo::ProcessTextFormat(text, c.Types);
        EXPECT_EQ(text, c.Out) << c.In;
    }
}

} // namespace
