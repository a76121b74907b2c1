// The Java tables' styles as the editor draws them on the screen and on
// paper, and runs that take exactly the columns they are measured with.
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

#include "javaink.h"
#include "lexhelp.h"
#include "memohelp.h"
#include "platform/ui/printer.h"

namespace {

class TMemoStyles : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        LoadJava(Parser);
        Memo->SetParser1(&Parser);
        UseTestFace(*Memo);
        Memo->SetEdGutter(0);
        Parent->show();
        SetClientSize(600, 200);
    }
    void TearDown() override
    {
        Memo->SetParser1(nullptr);
        TMemoTest::TearDown();
    }
    void Put(const std::string& text)
    {
        TChRange all{-1, 0};
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&all));
        Memo->Perform(SMM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
        TChRange home{0, 0};
        Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&home));
        Memo->Invalidate();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QImage Grab() const { return Memo->viewport()->grab().toImage(); }

    TSyntaxMemoParser Parser{nullptr};
};

TEST_F(TMemoStyles, KeywordsBoldCommentsBlueItalicStringsItalic)
{
    Put(JavaStyleText);
    TJavaInk(Grab(), *Memo).ExpectJavaStyles();
}

TEST_F(TMemoStyles, SelectedTextKeepsTheSelectionColours)
{
    Put(JavaStyleText);
    Memo->SetSelTextColor(clWhite);
    Memo->SetSelTextBack(clNavy);
    TChRange comment{25, 34}; // "/* III */"
    Memo->Perform(SMM_SELECTION, SMM_SET, reinterpret_cast<LPARAM>(&comment));
    Memo->setFocus();
    Memo->SetHideSelection(false);
    Memo->Invalidate();
    QApplication::processEvents();
    const QImage image = Grab();
    const QRect cells = TJavaInk(image, *Memo).Cells(2, 0, 9);
    int navy = 0;
    int commentBlue = 0;
    for (int y = cells.top(); y <= cells.bottom(); ++y)
        for (int x = cells.left(); x <= cells.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            navy += p == qRgb(0, 0, 128);
            commentBlue += qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
        }
    EXPECT_GT(navy, cells.width() * cells.height() / 2);
    EXPECT_EQ(commentBlue, 0);
}

// Every character of a run takes one column: a long identifier leaves no
// blank before what follows it, and the last of its characters stands where
// the caret before it is placed.
TEST_F(TMemoStyles, ALongIdentifierTakesExactlyItsColumns)
{
    const std::string name(60, 'W');
    Put(name + ".W");
    const TJavaInk ink(QImage(), *Memo);
    const QImage image = Grab();
    // The ink's left and right ends within a cell.
    const auto box = [&](int column) {
        const QRect cell = ink.Cells(0, column, 1);
        int left = cell.width();
        int right = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                if (qGray(image.pixel(x, y)) < 160) {
                    left = std::min(left, x - cell.left());
                    right = std::max(right, x - cell.left());
                }
        return std::make_pair(left, right);
    };
    const auto first = box(0);
    ASSERT_LE(first.first, first.second) << "no ink in the first cell";
    for (const int column : {30, 59, 61}) {
        SCOPED_TRACE(column);
        const auto other = box(column);
        EXPECT_NEAR(other.first, first.first, 1);
        EXPECT_NEAR(other.second, first.second, 1);
    }
    TPoint caret;
    Memo->PosFromIndex(61, caret);
    EXPECT_EQ(caret.X, ink.Cells(0, 61, 1).left());
}

// Black-and-white printing keeps the styles' faces.
TEST_F(TMemoStyles, ThePrintedPageHasTheStyles)
{
    Memo->SetOptions(Memo->GetOptions() & ~(smoPrintFilename | smoPrintDate | smoPrintPageNos | smoPrintLineNos));
    Put(JavaStyleText);
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "black and white");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string pdf = dir.filePath("styles.pdf").toStdString();
        Printer().SetOutputFileName(pdf);
        Memo->MonoPrint = !colour;
        Memo->Print();
        Printer().SetOutputFileName(std::string());
        ExpectPrintedJavaStyles(pdf, dir.filePath("page").toStdString(), colour);
    }
}

// A form ends its components' loading through Loaded: the parser is then
// one an editor takes, with its styles.
TEST_F(TMemoStyles, AParserLoadedByAFormGivesAnEditorItsStyles)
{
    TSyntaxMemoParser loaded(nullptr);
    LoadJava(loaded);
    loaded.Settings->FontName = "DejaVu Sans Mono";
    loaded.BeginLoading();
    loaded.Loaded();
    EXPECT_FALSE(loaded.IsLoading());
    EXPECT_EQ(loaded.GetComponentState() & csReading, 0u);
    Memo->SetParser1(&loaded);
    EXPECT_EQ(&Memo->GetSettings(), loaded.Settings.get());
    Put(JavaStyleText);
    TJavaInk(Grab(), *Memo).ExpectJavaStyles();
    Memo->SetParser1(&Parser);
}

// The editor reloads its parser's styles from the registry; an editor
// without a parser asks nothing of the registry.
TEST_F(TMemoStyles, CurrentStylesComeFromTheParsersRegistryKey)
{
    QTemporaryDir registry;
    ASSERT_TRUE(registry.isValid());
    ::setenv("KORVEX_REGISTRY_DIR", registry.path().toUtf8().constData(), 1);
    struct TUnset {
        ~TUnset() { ::unsetenv("KORVEX_REGISTRY_DIR"); }
    } unset;
    Parser.UseRegistry = true;
    Parser.RegistryKey = "Software\\Korvex\\EditorStyles";
    const std::int32_t saved = Parser.Settings->GutterWidth;
    Parser.Settings->GutterWidth = 57;
    Parser.Settings->RightMargin = 66;
    Parser.StylesToRegistry();
    Parser.Settings->GutterWidth = saved;
    Parser.Settings->RightMargin = 80;

    GetCurrentStyles(*Memo);
    EXPECT_EQ(Parser.Settings->GutterWidth, 57);
    EXPECT_EQ(Parser.Settings->RightMargin, 66);
    EXPECT_EQ(Memo->GetSettings().RightMargin, 66); // the editor shows its parser's settings

    Memo->SetParser1(nullptr);
    Parser.Settings->RightMargin = 80;
    GetCurrentStyles(*Memo);
    EXPECT_EQ(Parser.Settings->RightMargin, 80);
    Parser.UseRegistry = false;
}

} // namespace
