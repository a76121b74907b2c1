// What uses a unit, a control or a procedure, in the user's words: the
// variables of its class, the main unit's Run and the inline Java of every
// unit, by the lines a Java name finder gives.
#include "modeltest.h"

#include <cctype>
#include <optional>

#include "memorystore.h"
#include "model/identifiers.h"
#include "model/javaservices.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symboltable.h"
#include "platform/rtl/stringlist.h"
#include "model/unitusers.h"

namespace {

// Whole words, line by line; a carriage return makes a text unreadable,
// as it does for the IDE's lexer.
std::optional<std::vector<int>> WordLines(const std::string& text, const std::string& name)
{
    if (text.find('\r') != std::string::npos)
        return std::nullopt;
    const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
    std::vector<int> lines;
    int line = 1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n')
            ++line;
        const bool starts = text.compare(at, name.size(), name) == 0 && (at == 0 || !part(text[at - 1])) &&
                            (at + name.size() == text.size() || !part(text[at + name.size()]));
        if (starts && (lines.empty() || lines.back() != line))
            lines.push_back(line);
    }
    return lines;
}

// A member as "object.name" for each object given, in the same words.
std::optional<std::vector<int>> QueryLines(const std::string& text, const TJavaNameQuery& query)
{
    if (!query.IsMember())
        return WordLines(text, query.Name);
    std::vector<int> lines;
    for (const std::string& object : query.Objects) {
        const std::optional<std::vector<int>> found = WordLines(text, object + "." + query.Name);
        if (!found)
            return std::nullopt;
        lines.insert(lines.end(), found->begin(), found->end());
    }
    return lines;
}

class TUnitUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInlineCodeStoreFactory([](TMosUnit*) { return std::make_unique<MemoryStore>(); });
        Project = std::make_unique<TMosApplication>();
        Project->SetJavaNameFinder(QueryLines);
        Project->SetTitle("Hello");
        TMosProcedure* run = nullptr;
        Main = Project->CreateMainUnit("Hello", run);
        Form = Project->CreateUnit("FrmHello", true);
        Second = Project->CreateUnit("VDForm Hello 0", true);
        Click = Form->CreateProcedure("button1_actionPerformed", "button1_actionPerformed", false, false, acPublic,
                                      nullptr);
    }
    void TearDown() override
    {
        Project.reset();
        SetInlineCodeStoreFactory({});
    }
    // An inline Java block of the procedure with the lines.
    void InlineJava(TMosUnit& unit, TMosProcedure* procedure, const std::vector<std::string>& lines)
    {
        VDInlineCode* code = unit.NewInlineCodePage(procedure);
        ASSERT_NE(code, nullptr);
        TStrings* text = unit.GetInlineCodeLines(code->GetId());
        text->Clear();
        for (const std::string& line : lines)
            text->Add(line);
    }
    // A Java class unit (as Project > New > Java Class makes it) of the lines.
    TMosUnit* JavaUnit(const std::string& name, const std::vector<std::string>& lines)
    {
        TMosUnit* unit = Project->CreateUnit(name, false);
        unit->GetFlags().Set(ufJavaSource);
        TStringList text;
        for (const std::string& line : lines)
            text.Add(line);
        unit->KeepJavaSource(text);
        return unit;
    }
    void AddVariable(TSymbolTable& table, const std::string& caption, const std::string& className)
    {
        auto symbol = std::make_unique<TSymbol>(CaptionToIdentifier(caption), true, false, false, scLocal, className,
                                                tcClass, caption);
        ASSERT_TRUE(table.AddSymbol(symbol));
    }
    void MakeMainForm(const std::string& className)
    {
        auto symbol = std::make_unique<TSymbol>("MainForm", false, false, false, 2, className, tcClass, "Main Form");
        ASSERT_TRUE(Main->GetSymbols()->AddSymbol(symbol));
    }

    std::unique_ptr<TMosApplication> Project;
    TMosUnit* Main = nullptr;
    TMosUnit* Form = nullptr;
    TMosUnit* Second = nullptr;
    TMosProcedure* Click = nullptr;
};

// A form used only from another form's inline Java is used; its own
// inline Java or a longer name are no use of it.
TEST_F(TUnitUsersTest, InlineJavaOfOtherUnitsThatNamesTheClassUsesIt)
{
    InlineJava(*Form, Click, {"int a = 1;", "VDForm_Hello_0 second = new VDForm_Hello_0();", "VDForm_Hello_01 x;"});
    InlineJava(*Second, nullptr, {"VDForm_Hello_0 me = this;"});
    EXPECT_EQ(AllUsersOfUnit(*Project, *Second),
              (std::vector<std::string>{"the inline Java of FrmHello.button1_actionPerformed, line 2"}));
    EXPECT_TRUE(AllUsersOfUnit(*Project, *Form).empty());

    // Several lines, and a block the finder cannot read, which may use it.
    InlineJava(*Main, nullptr, {"VDForm_Hello_0 a = null;\r", "VDForm_Hello_0 b = null;"});
    InlineJava(*Form, Click, {"x = new VDForm_Hello_0();", "", "y = new VDForm_Hello_0();"});
    EXPECT_EQ(AllUsersOfUnit(*Project, *Second),
              (std::vector<std::string>{"the inline Java of Hello, which could not be read to tell",
                                        "the inline Java of FrmHello.button1_actionPerformed, line 2",
                                        "the inline Java of FrmHello.button1_actionPerformed, lines 1 and 3"}));
}

TEST_F(TUnitUsersTest, VariablesOfTheClassUseItButTheMainFormIsSaidApart)
{
    MakeMainForm("FrmHello");
    AddVariable(*Click->GetLocals(), "other", "VDForm Hello 0");
    AddVariable(*Main->GetSymbols(), "window", "FrmHello");
    EXPECT_EQ(UsersOfUnit(*Project, *Second),
              (std::vector<std::string>{"the variable other of FrmHello.button1_actionPerformed"}));
    EXPECT_EQ(UsersOfUnit(*Project, *Form), (std::vector<std::string>{"the variable window of Hello"}));
    EXPECT_EQ(MainFormCreator(*Project, *Form), Main);
    EXPECT_EQ(MainFormCreator(*Project, *Second), nullptr);
    EXPECT_EQ(UsedByText("FrmHello", {"a", "b", "c"}), "FrmHello is used by a, b and c");
}

// With its main form gone the program is refused by name; a program with a
// main form, or one that has none to have, is not.
TEST_F(TUnitUsersTest, AProgramWhoseMainFormIsNotInTheProjectSaysSo)
{
    EXPECT_EQ(MissingMainFormText(*Project), "");
    MakeMainForm("FrmHello");
    EXPECT_EQ(MissingMainFormText(*Project), "");
    Form->SetModified(false);
    ASSERT_TRUE(Project->RemoveUnit(Form));
    EXPECT_EQ(MissingMainFormText(*Project),
              "The program has no main form: FrmHello, which Hello's Run creates, is not in the project.");
}

// A class the project no longer holds, named by a variable or inline Java,
// is refused with each use; one nothing names is not.
TEST_F(TUnitUsersTest, UsesOfAClassNoLongerInTheProjectAreNamed)
{
    InlineJava(*Form, Click, {"VDForm_Gone_0 g = new VDForm_Gone_0();"});
    AddVariable(*Main->GetSymbols(), "gone", "VDForm Gone 0");
    EXPECT_EQ(UsesOfAbsentUnits(*Project, {"Unused", "VDForm_Gone_0"}),
              (std::vector<std::string>{"The program uses VDForm_Gone_0, which is not in the project: the variable "
                                        "gone of Hello and the inline Java of FrmHello.button1_actionPerformed, "
                                        "line 1."}));
    EXPECT_TRUE(UsesOfAbsentUnits(*Project, {"Unused"}).empty());
}

// A local is named only by its own procedure's inline Java, a member by
// its unit's, never by another unit's that has a name of its own.
TEST_F(TUnitUsersTest, AVariablesInlineJavaIsWhereItIsSeen)
{
    TMosProcedure* other = Form->CreateProcedure("other", "Other", false, false, acPublic, nullptr);
    AddVariable(*Click->GetLocals(), "count", "java.lang.Object");
    AddVariable(*Form->GetSymbols(), "total", "java.lang.Object");
    InlineJava(*Form, Click, {"_count = null;", "_total = null;"});
    InlineJava(*Form, other, {"Object _count = null;", "_total = _count;"});
    InlineJava(*Main, nullptr, {"Object _total = null;"});
    const TSymbol& count = *Click->GetLocals()->FindByName(CaptionToIdentifier("count"));
    const TSymbol& total = *Form->GetSymbols()->FindByName(CaptionToIdentifier("total"));
    EXPECT_EQ(JavaUsersOfSymbol(*Project, count),
              (std::vector<std::string>{"the inline Java of FrmHello.button1_actionPerformed, line 1"}));
    EXPECT_EQ(JavaUsersOfSymbol(*Project, total),
              (std::vector<std::string>{"the inline Java of FrmHello.button1_actionPerformed, line 2",
                                        "the inline Java of FrmHello.Other, line 2"}));
}

// The Java of a Java class unit or a loaded Java file is read as inline
// Java is: a use of a unit, and a member reached through an object of the
// form's class, named by a variable of the project or declared in the text.
TEST_F(TUnitUsersTest, AJavaClassUnitsOwnJavaAndMembersThroughAnObjectAreUses)
{
    JavaUnit("Client", {"public class Client {", "  VDForm_Hello_0 w = null;", "}"});
    EXPECT_EQ(AllUsersOfUnit(*Project, *Second), (std::vector<std::string>{"the Java of Client, line 2"}));
    EXPECT_EQ(JavaUsersOfUnit(*Project, *Second), (std::vector<std::string>{"the Java of Client, line 2"}));

    AddVariable(*Form->GetSymbols(), "second", "VDForm Hello 0");
    InlineJava(*Form, Click, {"_label1.setText(\"no\");", "_second._label1.setText(\"Hi\");"});
    InlineJava(*Second, nullptr, {"_label1.setText(\"own\");"});
    EXPECT_EQ(UsersOfMember(*Project, *Second, "_label1", 0),
              (std::vector<std::string>{"the inline Java of VDForm Hello 0, line 1",
                                        "the inline Java of FrmHello.button1_actionPerformed, line 2"}));
    EXPECT_TRUE(UsersOfMember(*Project, *Form, "_label1", 0).size() == 1u) << "its own inline Java only";
}

// A procedure the program itself calls, or one its class inherits, is no
// user's to remove; any other is, asked about its uses.
TEST_F(TUnitUsersTest, OnlyTheProgramsOwnAndInheritedProceduresCannotBeRemoved)
{
    Form->GetFlags().Set(ufFormUnit);
    TMosProcedure* initialize = Form->CreateProcedure("Initialize", "Initialize", false, false, acPublic, nullptr);
    TProcList runs;
    Main->FindProceduresByName(&runs, "run");
    ASSERT_EQ(runs.size(), 1u);
    TMosProcedure* run = runs.front();
    TMosProcedure* inherited = Form->CreateProcedure("paint", "paint", false, false, acPublic, nullptr);
    inherited->GetFlags().Set(pfInherited);
    Click->GetFlags().Set(pfAlwaysMethod); // its page was opened
    EXPECT_FALSE(IsProcedureRemovable(*run));
    EXPECT_FALSE(IsProcedureRemovable(*initialize));
    EXPECT_FALSE(IsProcedureRemovable(*inherited));
    EXPECT_TRUE(IsProcedureRemovable(*Click));
}

// A class removed from the project is named as the tree named its unit.
// A name Java has a class of where it is used is Java's, whatever file of
// that name lies beside the project.
TEST_F(TUnitUsersTest, AnAbsentClassIsNamedAsItsUnitWasAndJavasOwnClassesAreNoAbsentUnit)
{
    struct TJavaLang : TJavaServices {
        bool HasJavaClass(const std::string& className) override
        {
            return className == "java.lang.Math" || className == "java.util.List";
        }
    } java;
    SetJavaServices(&java);
    struct TRestore {
        ~TRestore() { SetJavaServices(nullptr); }
    } restore;
    InlineJava(*Form, Click, {"int m = Math.max(1, 2);", "List l = null;", "VDForm_Hello_0 s = null;"});
    Second->SetModified(false);
    ASSERT_TRUE(Project->RemoveUnit(Second));
    EXPECT_EQ(UsesOfAbsentUnits(*Project, {"Math", "List", "VDForm_Hello_0"}),
              (std::vector<std::string>{
                  "The program uses List, which is not in the project: the inline Java of "
                  "FrmHello.button1_actionPerformed, line 2.",
                  "The program uses VDForm Hello 0, which is not in the project: the inline Java of "
                  "FrmHello.button1_actionPerformed, line 3."}));
    Form->GetImports().push_back("java.util.*");
    EXPECT_EQ(UsesOfAbsentUnits(*Project, {"Math", "List"}), std::vector<std::string>{});
}

// What a command removed is refused by the build while Java still names it
// where it was seen, and no longer once its unit has one of that name again.
TEST_F(TUnitUsersTest, ARemovedMemberThatJavaStillNamesIsRefusedInTheUsersWords)
{
    AddVariable(*Form->GetSymbols(), "total", "java.lang.Object");
    AddVariable(*Click->GetLocals(), "count", "java.lang.Object");
    InlineJava(*Form, Click, {"_total = null;", "_count = null;"});
    InlineJava(*Main, nullptr, {"Object _count = null;"});
    NoteRemovedSymbol(*Project, *Form->GetSymbols()->FindByName(CaptionToIdentifier("total")));
    NoteRemovedSymbol(*Project, *Click->GetLocals()->FindByName(CaptionToIdentifier("count")));
    Form->GetSymbols()->RemoveSymbol(Form->GetSymbols()->FindByName(CaptionToIdentifier("total")));
    Click->GetLocals()->RemoveSymbol(Click->GetLocals()->FindByName(CaptionToIdentifier("count")));
    EXPECT_EQ(UsesOfRemovedMembers(*Project),
              (std::vector<std::string>{"The program uses FrmHello.total, which is not in the project: the inline Java "
                                        "of FrmHello.button1_actionPerformed, line 1.",
                                        "The program uses FrmHello.button1_actionPerformed.count, which is not in the "
                                        "project: the inline Java of FrmHello.button1_actionPerformed, line 2."}));
    AddVariable(*Form->GetSymbols(), "total", "java.lang.Object");
    AddVariable(*Click->GetLocals(), "count", "java.lang.Object");
    EXPECT_TRUE(UsesOfRemovedMembers(*Project).empty());
}

} // namespace
