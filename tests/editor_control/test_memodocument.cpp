// Loading a whole text into the editor and saving it in each save format.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "editor/control/syntaxmemostrings.h"
#include "lexhelp.h"
#include "memohelp.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "storecheck.h"
#include "tests/filesizelimit.h"

namespace {

class TMemoDocument : public TMemoTest {
protected:
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    std::string Text() const { return StoreText(Store()); }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
    void Load(const std::string& bytes)
    {
        TMemoryStream stream;
        stream.WriteBytes(bytes);
        stream.SetPosition(0);
        Memo->LoadFromStream(stream);
    }
    std::string Save()
    {
        TMemoryStream stream;
        Memo->SaveToStream(stream);
        const auto& bytes = stream.Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
};

// A stream whose reads come up short after a number of bytes.
class TShortReadStream : public TMemoryStream {
public:
    explicit TShortReadStream(std::int64_t readable) : Readable(readable) {}
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        const std::int64_t allowed = std::max<std::int64_t>(0, std::min(count, Readable - GetPosition()));
        return TMemoryStream::Read(buffer, allowed);
    }

private:
    std::int64_t Readable;
};

// A stream that takes writes without storing them for its first attempts:
// the count says all was written, the position says otherwise.
class TLossyStream : public TMemoryStream {
public:
    TLossyStream(int lossyAttempts, bool seekable) : LossyAttempts(lossyAttempts), Seekable(seekable) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        if (Cuts < LossyAttempts)
            return count;
        return TMemoryStream::Write(buffer, count);
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        if (!Seekable && !(offset == 0 && origin == soFromCurrent))
            return -1;
        return TMemoryStream::Seek(offset, origin);
    }
    void SetSize(std::int64_t size) override
    {
        ++Cuts;
        TMemoryStream::SetSize(size);
    }
    std::string Content() const { return std::string(Bytes().begin(), Bytes().end()); }

    int Cuts = 0;

private:
    int LossyAttempts;
    bool Seekable;
};

TEST_F(TMemoDocument, EveryWholeTextRouteReplacesTheText)
{
    struct TCase {
        const char* Name;
        std::function<void(TSyntaxMemo&)> Route;
        std::string Expected;
    };
    const TCase cases[] = {
        {"LoadFromStream",
         [](TSyntaxMemo& m) {
             TMemoryStream s;
             s.WriteBytes("one\r\ntwo\nthree");
             s.SetPosition(0);
             m.LoadFromStream(s);
         },
         "one\rtwo\rthree"},
        {"WM_SETTEXT", [](TSyntaxMemo& m) { m.Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a\r\nb")); }, "a\rb"},
        {"SetTextBuf", [](TSyntaxMemo& m) { m.SetTextBuf("x\ny"); }, "x\ry"},
        {"SetLines",
         [](TSyntaxMemo& m) {
             TStringList list;
             list.Add("first");
             list.Add("second");
             m.SetLines(list);
         },
         "first\rsecond\r"},
        {"Lines.AddStrings",
         [](TSyntaxMemo& m) {
             TStringList list;
             list.Add("p");
             m.Lines().AddStrings(list);
         },
         "p\r"},
        {"Lines.SetText", [](TSyntaxMemo& m) { m.Lines().SetText("l1\nl2\n"); }, "l1\rl2\r"},
        {"Lines.LoadFromStream",
         [](TSyntaxMemo& m) {
             TMemoryStream s;
             s.WriteBytes("from\rstream");
             s.SetPosition(0);
             m.Lines().LoadFromStream(s);
         },
         "from\rstream"},
        {"an empty stream",
         [](TSyntaxMemo& m) {
             TMemoryStream s;
             m.LoadFromStream(s);
         },
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Put("old text\rthat goes");
        Select(3, 5);
        c.Route(*Memo);
        ExpectStoreHolds(Store(), c.Expected);
        EXPECT_EQ(Selection(), (TChRange{0, 0}));
        EXPECT_FALSE(Memo->GetModified());
        EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
        EXPECT_TRUE(Memo->GetRedrawOn());
        EXPECT_FALSE(Memo->GetLoading());
    }
}

TEST_F(TMemoDocument, LinesAssignOfItselfOrAnotherEditorsLines)
{
    Put("keep\r");
    Memo->Lines().Assign(Memo->Lines());
    EXPECT_EQ(Text(), "keep\r");
    TSyntaxMemo other(Parent.get());
    other.SetTextBuf("other\r\nlines");
    Memo->Lines().Assign(other.Lines());
    EXPECT_EQ(Text(), "other\rlines\r");
    EXPECT_EQ(StoreText(*other.GetTextBuffer()), "other\rlines");
}

TEST_F(TMemoDocument, ALoadedTextIsHighlightedOnceAfterTheImport)
{
    TSyntaxMemoParser parser{nullptr};
    LoadJava(parser);
    Memo->SetParser1(&parser);
    Put("int old;");
    std::string text;
    for (int i = 0; i < 3000; ++i) // several import chunks
        text += "/* c */ int v" + std::to_string(i) + " = " + std::to_string(i) + ";\r\n";
    const auto loaded = static_cast<std::int32_t>(text.size()) - 3000; // CR LF stored as CR
    int runs = 0;
    bool whole = true;
    Memo->OnTokenSeen = [&](TObject*, int& value, std::int32_t, std::int32_t) {
        if (value != -1)
            return;
        ++runs;
        whole = whole && Memo->GetNumChars() == loaded;
    };
    Load(text);
    Memo->OnTokenSeen = nullptr;
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(whole);
    std::int32_t lines = 0;
    for (const TLine* line = Store().GetBuffer(); line; line = line->Next, ++lines)
        ASSERT_NE(line->Format, nullptr) << "record " << lines;
    EXPECT_EQ(lines, 3000);
    // The comment and the keyword carry different values on the last line.
    const TLine* last = Store().GetLastLine();
    EXPECT_NE(last->Format[0], last->Format[8]);
    EXPECT_EQ(Memo->GetParser1(), &parser);
    EXPECT_EQ(Memo->GetParseFrom(), nullptr);
    Memo->SetParser1(nullptr);
}

TEST_F(TMemoDocument, AFailedLoadLeavesTheTextAndTheEditorWorking)
{
    TSyntaxMemoParser parser{nullptr};
    LoadJava(parser);
    Memo->SetParser1(&parser);
    Put("int kept;");
    TShortReadStream stream(3);
    stream.WriteBytes("more than three bytes");
    stream.SetPosition(0);
    EXPECT_THROW(Memo->LoadFromStream(stream), EReadError);
    EXPECT_EQ(Text(), "int kept;");
    EXPECT_TRUE(Memo->GetRedrawOn());
    EXPECT_FALSE(Memo->GetLoading());
    EXPECT_EQ(Memo->GetParser1(), &parser);
    Load("int after;");
    EXPECT_EQ(Text(), "int after;");
    EXPECT_NE(Store().GetBuffer()->Format, nullptr);
    Memo->SetParser1(nullptr);
}

TEST_F(TMemoDocument, SaveWritesTheSaveFormatAndKeepsTheSelection)
{
    struct TCase {
        TSaveFormat Format;
        TSelLineStyle LineStyle;
        std::string Expected;
    };
    const TCase cases[] = {
        {sfTEXT, lsCRLF, "ab\r\n\tc\r\n"},
        {sfTEXT, lsLF, "ab\r\tc\r"},
        {sfUNIX, lsCRLF, "ab\n\tc\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Format) * 10 + static_cast<int>(c.LineStyle));
        Put("ab\r\tc\r");
        Select(4, 1);
        Memo->SaveFormat = c.Format;
        Memo->SetSelLineStyle(c.LineStyle);
        EXPECT_EQ(Save(), c.Expected);
        EXPECT_EQ(Selection(), (TChRange{4, 1}));
        EXPECT_FALSE(Memo->GetUpdateLocked());
        EXPECT_FALSE(Memo->GetModified());
        EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
    }
    Memo->SaveFormat = sfHTML;
    EXPECT_EQ(Save().rfind("<HTML>", 0), 0u);
    Memo->SaveFormat = sfRTF;
    EXPECT_EQ(Save().rfind("{\\rtf1", 0), 0u);
}

TEST_F(TMemoDocument, AnEmptyTextSavesNothing)
{
    TMemoryStream stream;
    stream.WriteBytes("head");
    Memo->SaveToStream(stream);
    EXPECT_EQ(stream.GetSize(), 4);
}

TEST_F(TMemoDocument, ARepeatedSaveStartsAgainWhereTheFirstAttemptStarted)
{
    Put("line one\rline two\r");
    Memo->SetSelLineStyle(lsCRLF);
    TLossyStream once(1, true);
    once.TMemoryStream::Write("HDR", 3);
    Memo->SaveToStream(once);
    EXPECT_EQ(once.Content(), "HDRline one\r\nline two\r\n");
    EXPECT_EQ(once.Cuts, 1);

    TLossyStream always(100, true);
    EXPECT_THROW(Memo->SaveToStream(always), EFileSaveError);
    EXPECT_EQ(always.Cuts, 3); // four attempts in all

    TLossyStream fixed(100, false);
    EXPECT_THROW(Memo->SaveToStream(fixed), EFileSaveError);
    EXPECT_EQ(fixed.Cuts, 0); // never written twice
    EXPECT_EQ(Text(), "line one\rline two\r");
    EXPECT_FALSE(Memo->GetUpdateLocked());
}

// A directory of its own for each test, removed with everything in it.
class TMemoFiles : public TMemoDocument {
protected:
    void SetUp() override
    {
        TMemoDocument::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "memofilesXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(Dir);
        TMemoDocument::TearDown();
    }
    std::string PathOf(const std::string& name) const { return (Dir / name).string(); }
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::filesystem::path Dir;
};

TEST_F(TMemoFiles, SaveToFileWritesTheTextAndClearsTheHistory)
{
    Put("caf\xc3\xa9\r\tx = 1;");
    Memo->SetSelLineStyle(lsCRLF);
    ASSERT_TRUE(Memo->GetModified());
    const std::string path = PathOf("Out.java");
    WriteFile(path, "an older and longer text than the new one");
    Memo->SaveToFile(path);
    EXPECT_EQ(ReadFile(path), "caf\xc3\xa9\r\n\tx = 1;");
    EXPECT_FALSE(Memo->GetModified());
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
    EXPECT_FALSE(Memo->GetLoading());

    // The bytes come back as they went.
    Memo->SetOptions(Memo->GetOptions() | smoTitleAsFilename);
    Put("other");
    Memo->LoadFromFile(path);
    EXPECT_EQ(Text(), "caf\xc3\xa9\r\tx = 1;");
    EXPECT_EQ(Memo->GetPrintTitle(), path);
    EXPECT_EQ(Memo->Perform(EM_CANUNDO, 0, 0), 0);
}

TEST_F(TMemoFiles, AFileThatCannotBeReadLeavesTheText)
{
    Put("kept");
    const std::string names[] = {PathOf("missing.java"), Dir.string()};
    for (const std::string& name : names) {
        try {
            Memo->LoadFromFile(name);
            ADD_FAILURE() << name;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "File '" + name + "' cannot be opened for reading");
        }
        EXPECT_EQ(Text(), "kept");
        EXPECT_FALSE(Memo->GetLoading());
    }
}

TEST_F(TMemoFiles, ASaveThatFailsHalfWayLeavesTheOldFileWhole)
{
    const std::string path = PathOf("Keep.java");
    const std::string old = "class Keep {}\n";
    WriteFile(path, old);
    Put(std::string(20000, 'n'));
    bool raised = false;
    {
        const TFileSizeLimit limit(4096);
        try {
            Memo->SaveToFile(path);
        } catch (const Exception&) {
            raised = true;
        }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_FALSE(Memo->GetLoading());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(Dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Keep.java"});
}

} // namespace
