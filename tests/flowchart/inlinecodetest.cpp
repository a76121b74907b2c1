// The inline-code editors, their cache and its ".ilc" file, over real files
// and real units.
#include <QApplication>
#include <memory>
#include <filesystem>
#include <unistd.h>

#include "flowchart/inlinecodecache.h"
#include "flowchart/vdsyntaxmemo.h"
#include "editor/control/syntaxmemostrings.h"
#include "model/inlinecode.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/stringlist.h"
#include "platform/wintable/windowtable.h"
#include "tests/model/modeltest.h"
#include "tests/filesizelimit.h"

namespace {


std::vector<std::string> LinesOf(TStrings* lines)
{
    std::vector<std::string> out;
    for (int i = 0; lines && i < lines->GetCount(); ++i)
        out.push_back(lines->Get(i));
    return out;
}

TStringList ListOf(const std::vector<std::string>& texts)
{
    TStringList list;
    for (const std::string& text : texts)
        list.Add(text);
    return list;
}

// Pages 3 (two lines) and 7 (no lines), as the cache writes them.
std::string TwoPages()
{
    Bytes b;
    b.I32(0).I32(2);
    b.I32(3).I32(2).Str("int x = 1;").Str("x++;");
    b.I32(7).I32(0);
    return b.Data;
}

class InlineCodeTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Each test's own application, gone after the test's widgets (the
        // derived fixtures' members are destroyed first).
        if (!qApp)
            App = std::make_unique<QApplication>(Argc, Argv);
    }
    std::unique_ptr<QApplication> App;
    TempDir Dir;

private:
    static inline int Argc = 1;
    static inline char Name[] = "inlinecodetest";
    static inline char* Argv[] = {Name, nullptr};
};

TEST_F(InlineCodeTest, ReadsTheByteFormAndWritesItBackUnchanged)
{
    const std::string unit = Dir.File("Shop.kxc");
    WriteWhole(Dir.File("Shop.ilc"), TwoPages());
    VDInlineCodeCache cache;
    TStringList read;
    cache.LoadFromFile(unit, &read);
    EXPECT_EQ(read.GetCount(), 1);
    EXPECT_EQ(read.Get(0), Dir.File("Shop.ilc"));
    EXPECT_EQ(LinesOf(cache.GetLines(3)), (std::vector<std::string>{"int x = 1;", "x++;"}));
    ASSERT_NE(cache.GetMemo(7), nullptr);
    EXPECT_EQ(LinesOf(cache.GetLines(7)), std::vector<std::string>{});
    EXPECT_EQ(cache.GetMemo(5), nullptr);
    EXPECT_EQ(cache.GetLastID(), 7);

    std::filesystem::remove(Dir.File("Shop.ilc"));
    EXPECT_EQ(cache.SaveToFile(unit), 1);
    EXPECT_EQ(ReadWhole(Dir.File("Shop.ilc")), TwoPages());
}

TEST_F(InlineCodeTest, NewPagesFollowTheHighestIdRead)
{
    WriteWhole(Dir.File("U.ilc"), TwoPages());
    VDInlineCodeCache cache;
    cache.LoadFromFile(Dir.File("U.kxc"), nullptr);
    EXPECT_EQ(cache.AddPage(ListOf({"a"})), 8);
    EXPECT_EQ(cache.AddMemo(std::make_unique<VDSyntaxMemo>(nullptr)), 9);
}

TEST_F(InlineCodeTest, PagesAreWrittenInAscendingIdOrder)
{
    // Read out of order, written in order.
    Bytes b;
    b.I32(0).I32(2).I32(7).I32(0).I32(3).I32(2).Str("int x = 1;").Str("x++;");
    WriteWhole(Dir.File("U.ilc"), b.Data);
    VDInlineCodeCache cache;
    cache.LoadFromFile(Dir.File("U.kxc"), nullptr);
    cache.SaveToFile(Dir.File("U.kxc"));
    EXPECT_EQ(ReadWhole(Dir.File("U.ilc")), TwoPages());
}

TEST_F(InlineCodeTest, TheLaterOfTwoPagesUnderOneIdWins)
{
    Bytes b;
    b.I32(0).I32(2).I32(2).I32(1).Str("first").I32(2).I32(1).Str("second");
    WriteWhole(Dir.File("U.ilc"), b.Data);
    VDInlineCodeCache cache;
    cache.LoadFromFile(Dir.File("U.kxc"), nullptr);
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(LinesOf(cache.GetLines(2)), std::vector<std::string>{"second"});
}

TEST_F(InlineCodeTest, AUnitPathWithBackslashesFindsTheFileBesideIt)
{
    std::string unit = Dir.File("Shop.kxc");
    unit[unit.rfind('/')] = '\\';
    VDInlineCodeCache cache;
    cache.AddPage(ListOf({"x++;"}));
    cache.SaveToFile(unit);
    EXPECT_TRUE(std::filesystem::exists(Dir.File("Shop.ilc")));
    VDInlineCodeCache back;
    back.LoadFromFile(unit, nullptr);
    EXPECT_EQ(LinesOf(back.GetLines(1)), std::vector<std::string>{"x++;"});
}

TEST_F(InlineCodeTest, AMissingFileReadsAsAnEmptyCache)
{
    VDInlineCodeCache cache;
    TStringList read;
    cache.LoadFromFile(Dir.File("None.kxc"), &read);
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(cache.AddPage(ListOf({})), 1);
}

TEST_F(InlineCodeTest, AnEmptyCacheDeletesTheOldFileAndWritesNone)
{
    WriteWhole(Dir.File("U.ilc"), TwoPages());
    VDInlineCodeCache cache;
    EXPECT_EQ(cache.SaveToFile(Dir.File("U.kxc")), 1);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("U.ilc")));
    EXPECT_EQ(cache.SaveToFile(Dir.File("U.kxc")), 1);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("U.ilc")));
}

TEST_F(InlineCodeTest, AFailedSaveKeepsTheOldFile)
{
    WriteWhole(Dir.File("U.ilc"), TwoPages());
    // The replacement is written beside the old file first, and cannot be.
    VDInlineCodeCache cache;
    cache.AddPage(ListOf({"lost?"}));
    {
        const TFileSizeLimit full(4);
        EXPECT_THROW(cache.SaveToFile(Dir.File("U.kxc")), Exception);
    }
    EXPECT_EQ(ReadWhole(Dir.File("U.ilc")), TwoPages());
}

TEST_F(InlineCodeTest, AFolderThatDoesNotExistRaisesTheCreateError)
{
    VDInlineCodeCache cache;
    cache.AddPage(ListOf({"x"}));
    EXPECT_THROW(cache.SaveToFile(Dir.File("missing/U.kxc")), Exception);
}

TEST_F(InlineCodeTest, DamagedFilesRaiseAndLeaveTheCacheAsItWas)
{
    struct TCase {
        const char* Name;
        std::string Data;
    };
    const std::string whole = TwoPages();
    const std::vector<TCase> cases = {
        {"truncated in a line", whole.substr(0, whole.size() - 12)},
        {"truncated in a header", whole.substr(0, 6)},
        {"negative page count", Bytes().I32(0).I32(-1).Data},
        {"huge page count", Bytes().I32(0).I32(0x7FFFFFFF).I32(1).I32(0).Data},
        {"negative line count", Bytes().I32(0).I32(1).I32(1).I32(-5).Data},
        {"huge line count", Bytes().I32(0).I32(1).I32(1).I32(0x7FFFFFFF).Str("a").Data},
        {"one page more than held", Bytes().I32(0).I32(3).I32(1).I32(0).I32(2).I32(0).Data},
        {"one line more than held", Bytes().I32(0).I32(1).I32(1).I32(3).Str("a").Str("b").Data},
        {"page count past the bytes left", Bytes().I32(0).I32(1 << 20).Fill(64, '\0').Data},
        {"line length past the end", Bytes().I32(0).I32(1).I32(1).I32(1).I32(1000).Raw("abc").Data},
        {"not an inline-code file", std::string("package app;\nclass Shop {}\n")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteWhole(Dir.File("Bad.ilc"), c.Data);
        VDInlineCodeCache cache;
        cache.AddPage(ListOf({"kept"}));
        EXPECT_THROW(cache.LoadFromFile(Dir.File("Bad.kxc"), nullptr), Exception);
        EXPECT_EQ(cache.GetCount(), 1u);
        EXPECT_EQ(cache.GetLastID(), 1);
    }
}

TEST_F(InlineCodeTest, PagesBecomeEditorsOnlyWhenShown)
{
    Bytes b;
    b.I32(0).I32(3000);
    for (int id = 1; id <= 3000; ++id)
        b.I32(id).I32(1).Str("int page" + std::to_string(id) + ";");
    WriteWhole(Dir.File("U.ilc"), b.Data);
    const auto widgets = QApplication::allWidgets().size();
    VDInlineCodeCache cache;
    cache.LoadFromFile(Dir.File("U.kxc"), nullptr);
    EXPECT_EQ(cache.GetCount(), 3000u);
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(LinesOf(cache.GetLines(2999)), std::vector<std::string>{"int page2999;"});
    EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "lines are no editor";

    VDSyntaxMemo* shown = cache.GetMemo(17);
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(cache.GetMemo(17), shown);
    EXPECT_EQ(LinesOf(&shown->Lines()), std::vector<std::string>{"int page17;"});
    shown->Lines().Add("page17++;");
    EXPECT_EQ(LinesOf(cache.GetLines(17)), (std::vector<std::string>{"int page17;", "page17++;"}));

    cache.SaveToFile(Dir.File("U.kxc"));
    VDInlineCodeCache back;
    back.LoadFromFile(Dir.File("U.kxc"), nullptr);
    EXPECT_EQ(LinesOf(back.GetLines(17)), (std::vector<std::string>{"int page17;", "page17++;"}));
    EXPECT_EQ(LinesOf(back.GetLines(3000)), std::vector<std::string>{"int page3000;"});
}

TEST_F(InlineCodeTest, APageNeverShownIsWrittenBackAsRead)
{
    // Longer than an editor keeps a line.
    const std::string longLine = "String s = \"" + std::string(5000, 'a') + "\";";
    Bytes b;
    b.I32(0).I32(2).I32(1).I32(2).Str(longLine).Str("").I32(4).I32(0);
    WriteWhole(Dir.File("U.ilc"), b.Data);
    VDInlineCodeCache cache;
    cache.LoadFromFile(Dir.File("U.kxc"), nullptr);
    std::filesystem::remove(Dir.File("U.ilc"));
    cache.SaveToFile(Dir.File("U.kxc"));
    EXPECT_EQ(ReadWhole(Dir.File("U.ilc")), b.Data);
}

TEST_F(InlineCodeTest, AUnitSavesAndReadsItsInlineCodeBesideItself)
{
    InstallInlineCodeCache();
    const std::string path = Dir.File("Main.kxc");
    std::int32_t id = 0;
    std::vector<std::string> written;
    {
        TMosUnit u("Main", "app.Main", true, ukFlowchart, "java.applet.Applet");
        TMosProcedure* run = u.CreateProcedure("run", "Run", false, false, acPublic, nullptr);
        id = u.NewInlineCodePage(run)->GetId();
        TStrings* lines = u.GetInlineCodeLines(id);
        ASSERT_NE(lines, nullptr);
        lines->Add("System.out.println(\"hi\");");
        written = LinesOf(lines);
        ASSERT_EQ(u.SaveToFile(path), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(Dir.File("Main.ilc")));
    TStringList read;
    TMosUnit back(path, &read, 0);
    EXPECT_EQ(LinesOf(back.GetInlineCodeLines(id)), written);
    EXPECT_NE(read.IndexOf(Dir.File("Main.ilc")), -1);
}

// ------------------------------------------------------------ the editor

class CodeEditorTest : public InlineCodeTest {
protected:
    void SetUp() override
    {
        InlineCodeTest::SetUp();
        Memo = std::make_unique<VDSyntaxMemo>(nullptr);
    }
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : LinesOf(&Memo->Lines()))
            text += line + "|";
        return text;
    }
    std::unique_ptr<VDSyntaxMemo> Memo;
};

TEST_F(CodeEditorTest, CaretMovesPostOneMessageEachToTheMainWindow)
{
    int reports = 0;
    TWindowRegistration main("TfrmMain", "", [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == MsgEditorStateChanged && wParam == reinterpret_cast<WPARAM>(Memo.get()) && lParam == 0)
            ++reports;
        return 0;
    });
    Memo->SetLines(ListOf({"abc", "def"}));
    Memo->SetCPos(TPoint{1, 1});
    QApplication::processEvents();
    reports = 0;

    Memo->SetCPos(TPoint{3, 1});
    EXPECT_EQ(reports, 0) << "sent instead of posted";
    QApplication::processEvents();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Memo->LastCaretColumn, 3);
    EXPECT_EQ(Memo->LastCaretLine, 1);

    Memo->SetCPos(TPoint{3, 1});
    QApplication::processEvents();
    EXPECT_EQ(reports, 1) << "the caret stayed";

    Memo->SetCPos(TPoint{3, 2});
    QApplication::processEvents();
    EXPECT_EQ(reports, 2);
}

TEST_F(CodeEditorTest, WithoutAMainWindowNothingIsPosted)
{
    Memo->SetLines(ListOf({"abc"}));
    Memo->SetCPos(TPoint{2, 1});
    QApplication::processEvents();
    EXPECT_EQ(Memo->LastCaretColumn, 2);
}

TEST_F(CodeEditorTest, DeleteRemovesOneCharacterOrExactlyTheSelection)
{
    struct TCase {
        const char* Name;
        std::vector<std::string> Lines;
        std::int32_t Start;
        std::int32_t Length;
        const char* After;
    };
    const std::vector<TCase> cases = {
        {"at the caret", {"abcd"}, 1, 0, "acd|"},
        {"a selection", {"abcd"}, 1, 2, "ad|"},
        {"at the end of the text", {"ab"}, 2, 0, "ab|"},
        {"an empty editor", {}, 0, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Memo->SetLines(ListOf(c.Lines));
        Memo->SetSelStart(c.Start);
        Memo->SetSelLength(c.Length);
        DeleteInCodeEditor(Memo.get());
        EXPECT_EQ(Text(), c.After);
    }
}

TEST_F(CodeEditorTest, FindStoresTheTextAndTellsWhetherItWasFound)
{
    Memo->SetLines(ListOf({"int total = 0;", "total++;"}));
    Memo->SetSelStart(0);
    LRESULT result = 0;
    EXPECT_TRUE(FindInCodeEditor(Memo.get(), "total", result, sfoSearchNow));
    EXPECT_NE(result, -1);
    EXPECT_EQ(Memo->GetLastFind(), "total");

    EXPECT_FALSE(FindInCodeEditor(Memo.get(), "absent", result, sfoSearchNow));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(Memo->GetLastFind(), "absent");

    const bool found = FindInCodeEditor(Memo.get(), "", result, sfoSearchNow);
    EXPECT_FALSE(found);
    EXPECT_EQ(Memo->GetLastFind(), "");
}

} // namespace
