// The page history over real procedures and inline-code records, with a
// stand-in main window that reports its switches back as the real one does.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flowchart/displaypages.h"
#include "model/inlinecode.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "tests/model/modeltest.h"

namespace {

class TRecordingMain : public TMainWindowProvider {
public:
    void OpenProcedurePage(TMosProcedure* procedure) override
    {
        Opened.push_back(procedure->GetName());
        Stack->PushProcedurePage(procedure);
    }
    void OpenInlineCodePage(VDInlineCode* code) override
    {
        Opened.push_back("code " + std::to_string(code->GetId()));
        Stack->PushInlineCodePage(code);
    }
    VDDisplayPageStack* Stack = nullptr;
    std::vector<std::string> Opened;
};

// A unit with procedures a to d and a page stack over them.
struct THistoryWorld {
    THistoryWorld()
    {
        for (const char* name : {"a", "b", "c", "d"})
            Procs[name] = Unit.CreateProcedure(name, name, false, false, acPublic, nullptr);
    }

    // "a" opens procedure a, "<" goes back, "-a" destroys a, "0" opens the
    // empty page.
    void Run(const std::vector<std::string>& steps)
    {
        for (const std::string& step : steps) {
            if (step == "<")
                Stack.GoBack();
            else if (step == "0")
                Stack.PushEmptyPage();
            else if (step[0] == '-')
                Unit.RemoveProcedure(Procs.at(step.substr(1)));
            else
                Stack.PushProcedurePage(Procs.at(step));
        }
    }

    std::string Shown(const VDDisplayPage* page) const
    {
        if (!page)
            return "none";
        for (const auto& [name, proc] : Procs)
            if (page->ShowsProcedure(proc))
                return name;
        return "gone";
    }

    std::string History() const
    {
        std::string text;
        for (const auto& page : Stack.GetHistory())
            text += Shown(page.get());
        return text;
    }

    TMosUnit Unit{"U", "app.U", false, ukFlowchart, ""};
    std::map<std::string, TMosProcedure*> Procs;
    VDDisplayPageStack Stack;
};

class DisplayPagesTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Main.Stack = &World->Stack;
        SetMainWindowProvider(&Main);
    }

    TRecordingMain Main;
    std::unique_ptr<THistoryWorld> World = std::make_unique<THistoryWorld>();
    VDDisplayPageStack& Stack = World->Stack;
    std::map<std::string, TMosProcedure*>& Procs = World->Procs;
    TMosUnit& Unit = World->Unit;
};

TEST_F(DisplayPagesTest, SequencesGiveTheCurrentPageAndTheHistory)
{
    struct TCase {
        std::vector<std::string> Steps;
        const char* Current;
        const char* History;
    };
    const std::vector<TCase> cases = {
        {{"a", "b", "a"}, "a", ""},
        {{"a", "b", "c", "<"}, "b", "a"},
        {{"a", "b", "b"}, "b", "a"},
        {{"a", "b", "c", "d", "-b"}, "d", "ac"},
        {{"a", "b", "c", "a", "-a"}, "gone", "bc"},
        {{"a", "b", "-b", "c"}, "c", "a"},
        {{"a", "b", "-b", "<"}, "a", ""},
        {{"a", "0"}, "none", "a"},
        {{"a", "0", "<"}, "a", ""},
        {{"<"}, "none", ""},
        {{"a", "<"}, "a", ""},
        {{"a", "b", "<", "<"}, "a", ""},
        {{"a", "b", "c", "<", "<"}, "a", ""},
    };
    for (const TCase& c : cases) {
        std::string trace;
        for (const std::string& s : c.Steps)
            trace += s + " ";
        SCOPED_TRACE(trace);
        // Each case has procedures of its own: some destroy one.
        THistoryWorld world;
        Main.Stack = &world.Stack;
        world.Run(c.Steps);
        EXPECT_EQ(world.Shown(world.Stack.GetCurrent()), c.Current);
        EXPECT_EQ(world.History(), c.History);
    }
    Main.Stack = &Stack;
}

TEST_F(DisplayPagesTest, GoingBackOpensThePreviousPageThroughTheMainWindow)
{
    World->Run({"a", "b", "c"});
    Main.Opened.clear();
    Stack.GoBack();
    EXPECT_EQ(Main.Opened, std::vector<std::string>{"b"});
    Stack.GoBack();
    EXPECT_EQ(Main.Opened, (std::vector<std::string>{"b", "a"}));
    Stack.GoBack();
    EXPECT_EQ(Main.Opened.size(), 2u) << "nothing left to go back to";
}

TEST_F(DisplayPagesTest, APageWhoseTargetIsGoneOpensNothing)
{
    World->Run({"a", "-a"});
    Main.Opened.clear();
    ASSERT_NE(Stack.GetCurrent(), nullptr);
    Stack.GetCurrent()->Show();
    EXPECT_TRUE(Main.Opened.empty());
    EXPECT_FALSE(Stack.GetCurrent()->HasTarget());
}

TEST_F(DisplayPagesTest, InlineCodePagesLeaveTheHistoryWithTheirCode)
{
    auto first = std::make_unique<VDInlineCode>(Procs["a"], &Unit, 1);
    auto second = std::make_unique<VDInlineCode>(Procs["a"], &Unit, 2);
    Stack.PushInlineCodePage(first.get());
    Stack.PushProcedurePage(Procs["b"]);
    Stack.PushInlineCodePage(second.get());
    Stack.PushInlineCodePage(second.get());
    ASSERT_EQ(Stack.GetHistory().size(), 2u);
    EXPECT_TRUE(Stack.GetHistory()[0]->ShowsInlineCode(first.get()));

    first.reset();
    ASSERT_EQ(Stack.GetHistory().size(), 1u);
    EXPECT_TRUE(Stack.GetHistory()[0]->ShowsProcedure(Procs["b"]));
    EXPECT_TRUE(Stack.GetCurrent()->ShowsInlineCode(second.get()));

    Main.Opened.clear();
    Stack.PushProcedurePage(Procs["c"]);
    Stack.GoBack();
    EXPECT_EQ(Main.Opened, std::vector<std::string>{"code 2"});
    EXPECT_TRUE(Stack.GetCurrent()->ShowsInlineCode(second.get()));
}

TEST_F(DisplayPagesTest, ProcedureAndInlineCodePagesAreNeverTheSame)
{
    VDInlineCode code(Procs["a"], &Unit, 1);
    VDProcedurePage procedure(&Stack, Procs["a"]);
    VDInlineCodePage inlineCode(&Stack, &code);
    EXPECT_FALSE(procedure.SameAs(inlineCode));
    EXPECT_FALSE(inlineCode.SameAs(procedure));
    EXPECT_TRUE(procedure.SameAs(VDProcedurePage(&Stack, Procs["a"])));
}

TEST_F(DisplayPagesTest, TwoTargetlessPagesAreNotTheSame)
{
    World->Run({"a", "-a"});
    VDProcedurePage none(&Stack, nullptr);
    EXPECT_FALSE(Stack.GetCurrent()->SameAs(none));
    Stack.PushProcedurePage(nullptr);
    EXPECT_TRUE(Stack.GetHistory().empty()) << "a page that cannot be shown entered the history";
}

TEST_F(DisplayPagesTest, TheStackWithdrawsItsListenersWhenItGoes)
{
    {
        VDDisplayPageStack stack;
        stack.PushProcedurePage(Procs["d"]);
        stack.PushProcedurePage(Procs["a"]);
        stack.PushProcedurePage(Procs["b"]);
        ASSERT_EQ(stack.GetHistory().size(), 2u);
        // Its pages listen while it lives: a procedure that goes takes its page along.
        Unit.RemoveProcedure(Procs["d"]);
        ASSERT_EQ(stack.GetHistory().size(), 1u);
        EXPECT_TRUE(stack.GetHistory().front()->ShowsProcedure(Procs["a"]));
    }
    // Under AddressSanitizer a listener left behind is a use after free here.
    Unit.RemoveProcedure(Procs["a"]);
    Unit.RemoveProcedure(Procs["b"]);
    EXPECT_EQ(Unit.GetProcedures().size(), 1u);
}

} // namespace
