// The editor control's life, its properties and parser slots.
#include "memohelp.h"

#include <QScrollBar>

#include "editor/engine/breakpoints.h"
#include "editor/javatables/javatables.h"
#include "editor/engine/syntaxmemoparser.h"
#include "editor/engine/textstore.h"

namespace {

std::unique_ptr<TSyntaxMemoParser> JavaParser()
{
    RegisterJavaParserResource();
    auto parser = std::make_unique<TSyntaxMemoParser>(nullptr);
    parser->SetName("JavaParser");
    EXPECT_TRUE(parser->LoadFromResource("JAVAPARSER"));
    return parser;
}

// The IDE's code view as the main window sets it up right after creating it.
void SetUpAsCodeView(TCustomSyntaxMemo& memo, TSyntaxMemoParser& parser)
{
    memo.SetParser1(&parser);
    memo.SetBorderStyle(bsNone);
    memo.SetEdGutter(0);
    memo.SetIndentStep(4);
    memo.SetTabColumns("");
    memo.SetDefTabStop(4);
}

TTextStore* ShownStore(TCustomSyntaxMemo& memo)
{
    TTextStore* store = nullptr;
    memo.Perform(SMM_TEXTSTORE, 0, reinterpret_cast<LPARAM>(&store));
    return store;
}

} // namespace

TEST_F(TMemoTest, DefaultsAsPublished)
{
    EXPECT_EQ(Memo->GetVersion(), "3.00.39");
    Memo->SetVersion("9.99");
    EXPECT_EQ(Memo->GetVersion(), "3.00.39");
    EXPECT_EQ(Memo->GetBorderStyle(), bsSingle);
    EXPECT_EQ(Memo->GetScrollBars(), ssBoth);
    EXPECT_EQ(Memo->GetActiveParser(), 1);
    EXPECT_TRUE(Memo->WantTab);
    EXPECT_TRUE(Memo->WantReturns);
    EXPECT_TRUE(Memo->HideSelection);
    EXPECT_EQ(Memo->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(Memo->width(), 185);
    EXPECT_EQ(Memo->height(), 89);
    EXPECT_EQ(Memo->GetFont().GetName(), "Courier New");
    EXPECT_EQ(Memo->GetFont().GetSize(), 10);
    EXPECT_EQ(Memo->GetSettings().FontName, "Courier New");
    EXPECT_EQ(&Memo->GetSettings(), &Memo->GetOwnSettings());
}

TEST_F(TMemoTest, DefaultFontIsFixedPitchAndGivesTheMetrics)
{
    EXPECT_TRUE(Memo->GetFixedPitch());
    EXPECT_GT(Memo->GetCharWidth(), 0);
    EXPECT_EQ(Memo->GetCellWidth(), Memo->GetCharWidth());
    EXPECT_GT(Memo->GetFontHeight(), 0);
    EXPECT_EQ(Memo->GetLineHeight(), Memo->GetFontHeight() + Memo->GetLHExtra());
    EXPECT_GE(Memo->GetLHExtra(), 1);
}

TEST_F(TMemoTest, WithoutAParentTheMetricsAreTheFallback)
{
    TSyntaxMemo alone(nullptr);
    alone.FontChanged();
    EXPECT_EQ(alone.GetCharWidth(), 7);
    EXPECT_EQ(alone.GetFontHeight(), 17);
    EXPECT_FALSE(alone.GetFixedPitch());
    EXPECT_EQ(alone.GetLineHeight(), 17);
}

TEST(SyntaxMemoLife, CreatedAndDestroyedWithoutBeingShown)
{
    EnsureMemoApplication();
    for (int i = 0; i < 3; ++i) {
        QWidget parent;
        auto* memo = new TSyntaxMemo(&parent);
        memo->GetTextBuffer()->InsertText(0, "one\rtwo\r");
        delete memo;
    }
    TSyntaxMemo unparented(nullptr);
    EXPECT_EQ(unparented.Perform(EM_GETLINECOUNT, 0, 0), 1);
}

class TSharedStore : public ::testing::TestWithParam<bool> {};

// Either editor may go first; the store goes with the last one showing it,
// and its notifications go to the one still there.
TEST_P(TSharedStore, TwoEditorsShareAStoreAndGoInEitherOrder)
{
    EnsureMemoApplication();
    auto parent = std::make_unique<QWidget>();
    auto* maker = new TSyntaxMemo(parent.get());
    auto* other = new TSyntaxMemo(parent.get());
    maker->GetTextBuffer()->InsertText(0, "a\rb\rc");
    other->SetTextBuffer(maker->GetTextBuffer());
    EXPECT_EQ(ShownStore(*other), ShownStore(*maker));
    EXPECT_EQ(other->Perform(EM_GETLINECOUNT, 0, 0), 3);

    TCustomSyntaxMemo* first = GetParam() ? static_cast<TCustomSyntaxMemo*>(maker) : other;
    TCustomSyntaxMemo* survivor = first == maker ? other : maker;
    int freed = 0;
    survivor->OnBreakpointFree = [&freed](TObject*, TSM_BreakpointData*) { ++freed; };
    delete first;

    TTextStore* store = survivor->GetTextBuffer();
    EXPECT_EQ(survivor->Perform(EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(store->GetBreakpoints().GetEditControl(), survivor);
    store->GetBreakpoints().EnableBreakpointAtLine(1);
    store->GetBreakpoints().RemoveBreakpointAtLine(1);
    EXPECT_EQ(freed, 1);
    parent.reset();
}

INSTANTIATE_TEST_SUITE_P(MakerFirstOrNot, TSharedStore, ::testing::Bool());

TEST_F(TMemoTest, AnEditorKeepsItsOwnStoreWhileShowingAnother)
{
    auto* other = new TSyntaxMemo(Parent.get());
    TTextStore* own = ShownStore(*Memo);
    own->InsertText(0, "mine");
    Memo->SetTextBuffer(other->GetTextBuffer());
    EXPECT_EQ(Memo->GetTextBuffer(), other->GetTextBuffer());
    delete other;
    EXPECT_EQ(Memo->Perform(EM_GETLINECOUNT, 0, 0), 1);
    Memo->Perform(SMM_TEXTSTORE, 1, reinterpret_cast<LPARAM>(own));
    EXPECT_EQ(Memo->GetTextBuffer()->GetText(0, 4), "mine");
}

TEST_F(TMemoTest, SetTextBufferNilChangesNothing)
{
    TTextStore* before = Memo->GetTextBuffer();
    Select(0, 0);
    Memo->SetTextBuffer(nullptr);
    EXPECT_EQ(Memo->GetTextBuffer(), before);
    EXPECT_TRUE(Memo->GetRedrawOn());
}

TEST_F(TMemoTest, SwitchingStoresKeepsTheSelectionInsideTheNewText)
{
    SetText("a long line of text");
    Select(5, 19);
    TTextStore other;
    other.InsertText(0, "abc");
    Memo->SetTextBuffer(&other);
    EXPECT_EQ(Selection(), (TChRange{3, 3}));
    EXPECT_EQ(Memo->GetTextBuffer(), &other);
    // A store made elsewhere stays its maker's: the editor lets go of it.
    delete Memo;
    Memo = nullptr;
    EXPECT_EQ(other.GetNumChars(), 3);
    EXPECT_TRUE(other.GetEditors().empty());
}

TEST_F(TMemoTest, CodeViewSetUpOnAHiddenParentReportsItsValues)
{
    const auto parser = JavaParser();
    ASSERT_FALSE(Parent->isVisible());
    SetUpAsCodeView(*Memo, *parser);
    EXPECT_EQ(Memo->GetParser1(), parser.get());
    EXPECT_EQ(&Memo->GetSettings(), parser->Settings.get());
    EXPECT_EQ(Memo->GetBorderStyle(), bsNone);
    EXPECT_EQ(Memo->GetEdGutter(), 0);
    EXPECT_EQ(Memo->GetIndentStep(), 4);
    EXPECT_EQ(Memo->GetTabColumns(), "");
    EXPECT_EQ(Memo->GetDefTabStop(), 4);

    auto* second = new TSyntaxMemo(Parent.get());
    second->SetParser1(parser.get());
    EXPECT_EQ(second->GetEdGutter(), 0);
    EXPECT_EQ(second->GetIndentStep(), 4);
    EXPECT_EQ(second->GetDefTabStop(), 4);
}

TEST_F(TMemoTest, FreeingTheParserEmptiesTheSlot)
{
    auto parser = JavaParser();
    Memo->SetParser1(parser.get());
    Memo->SetIndentStep(7);
    parser.reset();
    EXPECT_EQ(Memo->GetParser1(), nullptr);
    EXPECT_EQ(&Memo->GetSettings(), &Memo->GetOwnSettings());
    EXPECT_EQ(Memo->GetIndentStep(), 1);
}

TEST_F(TMemoTest, AnEditorGoingFirstLeavesTheParserClean)
{
    auto parser = JavaParser();
    Memo->SetParser1(parser.get());
    delete Memo;
    Memo = nullptr;
    EXPECT_TRUE(parser->GetEditors().empty());
    EXPECT_TRUE(parser->Settings->Sites.empty());
}

TEST_F(TMemoTest, ActiveParserOutsideTheSlotsRaises)
{
    for (const int slot : {0, 7, -1}) {
        try {
            Memo->SetActiveParser(slot);
            ADD_FAILURE() << slot;
        } catch (const ESyntaxMemo& e) {
            EXPECT_STREQ(e.what(), "Parser index out of range");
        }
        EXPECT_EQ(Memo->GetActiveParser(), 1);
    }
    const auto parser = JavaParser();
    Memo->SetParser2(parser.get());
    EXPECT_EQ(&Memo->GetSettings(), &Memo->GetOwnSettings());
    Memo->SetActiveParser(2);
    EXPECT_EQ(&Memo->GetSettings(), parser->Settings.get());
    Memo->SetActiveParser(1);
    EXPECT_EQ(&Memo->GetSettings(), &Memo->GetOwnSettings());
}

TEST_F(TMemoTest, GutterIsIgnoredWithoutAWidth)
{
    Memo->SetBounds(0, 0, 0, 0);
    Memo->SetEdGutter(0);
    EXPECT_EQ(Memo->GetClientWidthPx(), 0);
    EXPECT_EQ(Memo->GetEdGutter(), 34);
}

struct TGutterCase {
    int Width;
    int Value;
    int Expected;
};

void PrintTo(const TGutterCase& c, std::ostream* os) { *os << "width " << c.Width << " gutter " << c.Value; }

class TGutter : public TMemoTest, public ::testing::WithParamInterface<TGutterCase> {};

TEST_P(TGutter, AcceptsOnlyZeroOrThirtyFourUpToAFifth)
{
    SetClientSize(GetParam().Width, 100);
    ASSERT_EQ(Memo->GetClientWidthPx(), GetParam().Width);
    Memo->SetEdGutter(GetParam().Value);
    EXPECT_EQ(Memo->GetEdGutter(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Values, TGutter,
                         ::testing::Values(TGutterCase{150, 30, 34}, TGutterCase{150, 40, 34}, TGutterCase{150, 0, 0},
                                           TGutterCase{150, -1, 34}, TGutterCase{200, 40, 40},
                                           TGutterCase{200, 41, 41}, // 20.5 rounds to even
                                           TGutterCase{200, 42, 34}, TGutterCase{200, 1, 34},
                                           TGutterCase{200, 33, 34}));

TEST_F(TMemoTest, IndentStepTakesOneToNineteen)
{
    for (const auto& [value, expected] : std::vector<std::pair<int, int>>{{4, 4}, {20, 4}, {0, 4}, {255, 4}, {19, 19}, {1, 1}}) {
        Memo->SetIndentStep(value);
        EXPECT_EQ(Memo->GetIndentStep(), expected) << value;
    }
}

TEST_F(TMemoTest, DefaultTabOfZeroOrLessRaisesAndKeepsTheOld)
{
    Memo->SetDefTabStop(6);
    for (const int value : {0, -1}) {
        try {
            Memo->SetDefTabStop(value);
            ADD_FAILURE() << value;
        } catch (const ESyntaxMemo& e) {
            EXPECT_STREQ(e.what(), "=Illegal default tab stop value, must be > 0");
        }
        EXPECT_EQ(Memo->GetDefTabStop(), 6);
    }
}

TEST_F(TMemoTest, TabColumnsReadBackAsSingleBlanks)
{
    Memo->SetTabColumns(" 5 9;;13 ");
    EXPECT_EQ(Memo->GetTabColumns(), "5 9 13");
    const TTabStops stops = Memo->GetSettings().GetTabStops();
    EXPECT_EQ(stops[0], 4);
    EXPECT_EQ(stops[1], 8);
    EXPECT_EQ(stops[2], 12);
    EXPECT_EQ(stops[3], -1);
}

TEST_F(TMemoTest, BadTabColumnsRaiseAndKeepTheOldStops)
{
    std::string tooMany;
    for (int i = 2; i <= 34; ++i)
        tooMany += std::to_string(i) + " ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5 5", "Tab columns must be in order and unique"},
        {"9 5", "Tab columns must be in order and unique"},
        {"1", "Tab column must be > 1"},
        {"5,9", "Tab stop column value expected"},
        {tooMany, "Too many tab stops - maximum of 32"},
    };
    Memo->SetTabColumns("3 7");
    for (const auto& [text, message] : cases) {
        try {
            Memo->SetTabColumns(text);
            ADD_FAILURE() << text;
        } catch (const ESyntaxMemo& e) {
            EXPECT_EQ(std::string(e.what()), message) << text;
        }
        EXPECT_EQ(Memo->GetTabColumns(), "3 7");
    }
}

TEST_F(TMemoTest, OptionsKeepOnlyOptionBits)
{
    Memo->SetOptions(smoWordWrap);
    EXPECT_EQ(Memo->GetOptions(), static_cast<std::uint32_t>(smoWordWrap));
    EXPECT_EQ(Memo->Perform(SMM_OPTIONS, 0, 0), smoWordWrap);
    Memo->SetOptions(0xFFFFFFFFu);
    EXPECT_EQ(Memo->GetSettings().Options, SyntaxMemoOptionBits);
    Memo->SetWordWrap(false);
    EXPECT_FALSE(Memo->GetWordWrap());
    EXPECT_EQ(Memo->GetOptions(), SyntaxMemoOptionBits & ~std::uint32_t{smoWordWrap});
}

TEST_F(TMemoTest, SettersSharedThroughTheParserReachEveryEditor)
{
    const auto parser = JavaParser();
    auto* second = new TSyntaxMemo(Parent.get());
    Memo->SetParser1(parser.get());
    second->SetParser1(parser.get());
    Memo->SetRightMargin(100);
    Memo->SetGutterColor(clRed);
    Memo->Setdef_BackColor(clYellow);
    EXPECT_EQ(second->GetRightMargin(), 100);
    EXPECT_EQ(second->GetGutterColor(), clRed);
    EXPECT_EQ(second->Getdef_BackColor(), clYellow);
    EXPECT_EQ(second->GetSettings().Formats[0].DefaultBg, 0);
    Memo->Setdef_TextColor(clBlue);
    EXPECT_EQ(second->GetSettings().Formats[0].Foreground, clBlue);
    EXPECT_EQ(second->GetSettings().Formats[0].DefaultFg, 0);
}

TEST_F(TMemoTest, MarginIsNoWiderThanAColumn)
{
    Memo->SetMargin(Memo->GetCharWidth() + 1);
    EXPECT_EQ(Memo->GetMargin(), 2);
    Memo->SetMargin(Memo->GetCharWidth());
    EXPECT_EQ(Memo->GetMargin(), Memo->GetCharWidth());
}

TEST_F(TMemoTest, LineColoursAndGlyphsByOneBasedLine)
{
    EXPECT_EQ(Memo->GetLineColor(1), -1);
    Memo->SetLineColor(1, clRed); // no records: nothing to colour
    EXPECT_EQ(Memo->GetLineColor(1), -1);
    SetText("first\rsecond\rthird");
    Memo->SetLineColor(0, clRed);
    EXPECT_EQ(Memo->GetTextBuffer()->LineFromIndex(0)->LineColor, clRed);
    Memo->SetLineColor(1, clBlue);
    EXPECT_EQ(Memo->GetLineColor(0), clBlue);
    Memo->SetLineTextColor(99, clGreen); // past the text: the last line
    EXPECT_EQ(Memo->GetTextBuffer()->LineFromIndex(2)->LineTextColor, clGreen);

    Memo->AddLineGlyph(3, 2);
    Memo->AddLineGlyph(16, 2);
    Memo->AddLineGlyph(0, 2);
    EXPECT_EQ(Memo->GetLineGlyph(2), 0x8004);
    EXPECT_TRUE(Memo->LineHasGlyph(3, 2));
    EXPECT_FALSE(Memo->LineHasGlyph(0, 2));
    Memo->RemoveLineGlyph(3, 2);
    EXPECT_EQ(Memo->GetLineGlyph(2), 0x8000);
    EXPECT_TRUE(Memo->GetTextBuffer()->LineFromIndex(1)->Flags & lfRepaint);
}

TEST_F(TMemoTest, GutterPicturesAreLoaded)
{
    const TSM_ImageList& glyphs = Memo->GetUserGlyphs();
    EXPECT_EQ(glyphs.Count(), 16);
    EXPECT_EQ(glyphs.Image(0).width(), 15);
    EXPECT_EQ(glyphs.Image(0).height(), 16);
    EXPECT_TRUE(glyphs.Image(16).isNull());
    // The breakpoint disc is red in its middle, the background silver.
    EXPECT_EQ(glyphs.Image(10).pixelColor(7, 8), QColor(0xD0, 0x20, 0x20));
    EXPECT_EQ(glyphs.Image(10).pixelColor(0, 15), QColor(0xC0, 0xC0, 0xC0));
}

// ---- change notification ----

class TMemoChange : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        SetClientSize(300, 200);
        SetText("one\rtwo\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten\r");
        Memo->DoChange();
        Memo->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, Memo);
            ++Changes;
        };
    }
    int Changes = 0;
};

TEST_F(TMemoChange, ReasonsGatheredWhileRedrawIsOffFireOnceWhenItComesBack)
{
    Memo->Perform(WM_SETREDRAW, 0, 0);
    Memo->Perform(EM_LINESCROLL, 0, 3);
    Memo->Perform(EM_LINESCROLL, 0, 1);
    EXPECT_EQ(Changes, 0);
    EXPECT_NE(Memo->GetChangeReasons() & crScrolled, 0);
    Memo->Perform(WM_SETREDRAW, 1, 0);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Memo->GetChangeReasons(), 0);
    Memo->DoChange();
    EXPECT_EQ(Changes, 1);
}

TEST_F(TMemoChange, QuietSelectionChangesWithoutOnChange)
{
    Select(2, 6, SMM_SET | SMM_QUIET);
    EXPECT_EQ(Selection(), (TChRange{2, 6}));
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Memo->GetChangeReasons(), 0);
    Select(2, 6); // the same range: nothing new to report
    EXPECT_EQ(Changes, 0);
    Select(6, 2); // the same ordered range
    EXPECT_EQ(Changes, 0);
    Select(3, 6);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TMemoChange, UpdateLockHoldsReasonsUntilLifted)
{
    Memo->Perform(SMM_UPDATELOCK, SMM_SET, 1);
    EXPECT_EQ(Memo->Perform(SMM_UPDATELOCK, 0, 0), 1);
    Select(1, 1);
    Select(4, 4);
    EXPECT_EQ(Changes, 0);
    Memo->Perform(SMM_UPDATELOCK, SMM_SET, 0);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Memo->Perform(SMM_UPDATELOCK, 0, 0), 0);
}

TEST_F(TMemoChange, OptionsChangeNotifiesUnlessQuiet)
{
    Memo->Perform(SMM_OPTIONS, SMM_SET | SMM_QUIET, smoLineNumbers);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Memo->GetSettings().Options, static_cast<std::uint32_t>(smoLineNumbers));
    Memo->Perform(SMM_OPTIONS, SMM_SET, smoLineNumbers | smoShowGutter);
    EXPECT_EQ(Changes, 1);
}
