// Text import and the plain, UNIX, HTML and RTF exports, as bytes.
#include <cstring>

#include "editor/javatables/javatables.h"
#include "lexhelp.h"
#include "memohelp.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/stream.h"
#include "storecheck.h"

namespace {

class TMemoFormats : public TMemoTest {
protected:
    TTextStore& Store() const { return *Memo->GetTextBuffer(); }
    std::string Text() const { return StoreText(Store()); }
    void Put(const std::string& text)
    {
        Memo->SelectAll();
        Memo->DoReplaceSel(text.data(), static_cast<std::int32_t>(text.size()));
    }
    std::string Export(unsigned flags)
    {
        TMemoryStream stream;
        Memo->Perform(SMM_EXPORT, flags, reinterpret_cast<LPARAM>(&stream));
        return std::string(stream.Bytes().begin(), stream.Bytes().end());
    }
    void Import(const std::string& bytes)
    {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        stream.SetPosition(0);
        Memo->Perform(SMM_IMPORT, 0, reinterpret_cast<LPARAM>(&stream));
    }
};

TEST_F(TMemoFormats, PlainAndUnixText)
{
    Put("ab\rc");
    Memo->SelectAll();
    EXPECT_EQ(Export(efCRLF), "ab\r\nc");
    EXPECT_EQ(Export(0), "ab\rc");
    EXPECT_EQ(Export(efUNIX), "ab\nc");
    Select(1, 4);
    EXPECT_EQ(Export(efUNIX), "b\nc");
    Select(1, 3);
    EXPECT_EQ(Export(efUNIX), "b\n");
    Select(1, 2);
    EXPECT_EQ(Export(efCRLF), "b");
    Select(2, 2);
    EXPECT_EQ(Export(efCRLF), "");
}

TEST_F(TMemoFormats, AFileWithoutControlCharactersComesBackByteForByte)
{
    std::string file;
    for (int i = 0; i < 3000; ++i) {
        file += "line " + std::to_string(i) + " \xe4\xf6\xfc\xa0\xff" + std::string(static_cast<size_t>(i % 90), 'x');
        file += "\r\n";
    }
    file += "no final break";
    Import(file);
    Memo->SelectAll();
    EXPECT_EQ(Export(efCRLF), file);
    // The same lines with LF ends come back as UNIX text.
    std::string unix = file;
    for (size_t at = unix.find("\r\n"); at != std::string::npos; at = unix.find("\r\n", at))
        unix.erase(at, 1);
    Put("");
    Import(unix);
    Memo->SelectAll();
    EXPECT_EQ(Export(efUNIX), unix);
}

TEST_F(TMemoFormats, ImportTakesLongStreamsInChunksAndKeepsTextAfterANul)
{
    std::vector<TChRange> changes;
    Memo->OnTextChange = [&changes](TObject*, std::int32_t start, std::int32_t extent) { changes.push_back({start, extent}); };
    std::string data(20000, 'k');
    Import(data);
    EXPECT_EQ(changes, (std::vector<TChRange>{{0, 8192}, {8192, 8192}, {16384, 3616}}));
    ExpectStoreHolds(Store(), data);

    Put("");
    Import(std::string("before\0after", 12));
    EXPECT_EQ(Text(), "before.after");

    Put("sel");
    Memo->SelectAll();
    Import("");
    EXPECT_EQ(Text(), "");
}

// A stream whose size promises 100 bytes more than it holds.
class TOverpromisingStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        const std::int64_t n = std::clamp<std::int64_t>(3 - Position, 0, count);
        std::memcpy(buffer, "new" + Position, static_cast<size_t>(n));
        Position += n;
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        Position = origin == soFromBeginning ? offset : Position + offset;
        return Position;
    }
    std::int64_t GetSize() override { return 103; }
    void SetSize(std::int64_t) override {}

private:
    std::int64_t Position = 0;
};

TEST_F(TMemoFormats, AShortStreamRaisesAndLeavesTheText)
{
    Put("old text");
    Memo->SelectAll();
    TOverpromisingStream stream;
    EXPECT_THROW(Memo->Perform(SMM_IMPORT, 0, reinterpret_cast<LPARAM>(&stream)), Exception);
    EXPECT_EQ(Text(), "old text");
    EXPECT_EQ(Selection(), (TChRange{0, 8}));
}

std::string HtmlHead(const std::string& title)
{
    return "<HTML><HEAD>\r\n<META NAME=\"Generator\" CONTENT=\"TCustomSyntaxMemo\">\r\n<TITLE>" + title +
           "</TITLE>\r\n<META NAME=\"Date\" CONTENT=\"" + FormatDateTime("ddddd", Date()) + "\">\r\n</HEAD>\r\n";
}

TEST_F(TMemoFormats, HtmlOfUnstyledText)
{
    Put("a<b\r\"&lt;\" \t\xe9\xa0\x01");
    Memo->SetPrintTitle("R&D <1>");
    Memo->SelectAll();
    const std::string expected = HtmlHead("R&amp;D &lt;1&gt;") +
                                 "<BODY TEXT=\"#000000\" BGCOLOR=\"#ffffff\">\r\n"
                                 "<PRE><FONT FACE=\"Courier New\">\r\n"
                                 "a&lt;b\r\n"
                                 "&quot;&amp;lt;&quot; &nbsp;&#233;&nbsp;.\r\n"
                                 "</PRE></FONT></BODY></HTML>\r\n";
    EXPECT_EQ(Export(efHTML), expected);
    // A partial selection starts and ends inside its records.
    Select(1, 6);
    EXPECT_EQ(Export(efHTML | efUNIX),
              HtmlHead("R&amp;D &lt;1&gt;") +
                  "<BODY TEXT=\"#000000\" BGCOLOR=\"#ffffff\">\r\n<PRE><FONT FACE=\"Courier New\">\r\n"
                  "&lt;b\r\n&quot;&amp;\r\n</PRE></FONT></BODY></HTML>\r\n");
}

TEST_F(TMemoFormats, HtmlOfJavaStyledByTheJavaTables)
{
    TSyntaxMemoParser parser(nullptr);
    LoadJava(parser);
    Memo->SetParser1(&parser);
    Put("int a; // x&y\r/* \"q\" */");
    Memo->SelectAll();
    // Reserved words bold, comments italic blue, the rest black.
    const std::string expected = HtmlHead("") +
                                 "<BODY TEXT=\"#000000\" BGCOLOR=\"#ffffff\">\r\n"
                                 "<PRE><FONT FACE=\"Courier New\">\r\n"
                                 "<B>int</B> a; </FONT><FONT COLOR=\"#0000ff\"><I>// x&amp;y"
                                 "</FONT><FONT COLOR=\"#000000\"></I>\r\n" // the CR is no part of the comment
                                 "</FONT><FONT COLOR=\"#0000ff\"><I>/* &quot;q&quot; */\r\n"
                                 "</PRE></FONT></BODY></HTML>\r\n";
    EXPECT_EQ(Export(efHTML), expected);
    Memo->SetParser1(nullptr);
}

TEST_F(TMemoFormats, RtfWithFontAndColourTablesAndEscapes)
{
    TSM_Settings& settings = Memo->GetOwnSettings();
    TFormatEntry blue = settings.GetFormatEntry(0);
    blue.Foreground = 0xFF0000; // blue
    blue.FontStyle = 1;
    blue.InUse = 1;
    settings.SetFormatEntry(3, blue);
    settings.SetMapEntry(5, 3);
    Put("{a}\\b'\t\r\x0c\xe9z");
    // Style bytes by hand: "a}" in style 3 through token value 5.
    const std::uint8_t styles[] = {0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0};
    Memo->Perform(SMM_SETSTYLEBYTES, 0, reinterpret_cast<LPARAM>(styles));
    Memo->SelectAll();
    const std::string expected = "{\\rtf1 \\deff1{\\fonttbl {\\f1 \\fnil\\fcharset1 Courier New;}}\r\n"
                                 "{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue255;}\r\n"
                                 "{\\f1\\fs20\\cf0\\cb1 \\{\\b1 \\cf2 a\\}\\b0 \\cf0 \\\\b\\'27\\tab \\line \r\n"
                                 ".\\'e9z\r\n" // a form feed is stored as "."
                                 "}}";
    EXPECT_EQ(Export(efRTF), expected);
}

} // namespace
