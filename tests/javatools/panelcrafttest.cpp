// The window-designer base: Java type names, the unit listener, the member
// symbol of a new component, component lookup, form renames, and a
// designer and its unit going in either order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/stbase.h"
#include "javatools/panelcraft.h"
#include "javatoolstest.h"
#include "model/mosapplication.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "platform/rtl/stream.h"
#include "recordingdesigner.h"

namespace {

const char* const ButtonClass = "javax.swing.JButton";

// ------------------------------------------------------------ Java type names

TEST(JavaType, FromJavaNameGivesTheProgramsType)
{
    const struct {
        const char* JavaName;
        std::uint8_t TypeCode;
        bool IsArray;
        const char* TypeName;
    } cases[] = {
        {"int", tcInteger, false, "int"},
        {"long", tcInteger, false, "long"},
        {"float", tcFloat, false, "float"},
        {"double", tcFloat, false, "double"},
        {"boolean", tcBoolean, false, "boolean"},
        {"byte", tcByte, false, "byte"},
        {"char", tcCharacter, false, "char"},
        {"short", tcShort, false, "short"},
        {"java.lang.String", tcString, false, "java.lang.String"},
        {"String", tcClass, false, "String"},          // only the full name is the string type
        {"Int", tcClass, false, "Int"},                // letter case counts
        {"java.awt.Color", tcClass, false, "java.awt.Color"},
        {"[[Ljava.lang.Object;", tcClass, true, "Ljava.lang.Object;"},
        {"[I", tcClass, true, "I"},                    // a primitive array is a class named I
        {"[Ljava.lang.String;", tcClass, true, "Ljava.lang.String;"},
    };
    for (const auto& c : cases) {
        const auto type = TVDJavaType::FromJavaName(c.JavaName);
        EXPECT_EQ(type->TypeCode, c.TypeCode) << c.JavaName;
        EXPECT_EQ(type->IsArray, c.IsArray) << c.JavaName;
        EXPECT_EQ(type->TypeName, c.TypeName) << c.JavaName;
        EXPECT_EQ(type->CurrentValue, "") << c.JavaName;
        EXPECT_EQ(type->EnumValues, nullptr) << c.JavaName;
    }
}

TEST(JavaType, NameWithoutATypeRaises)
{
    for (const char* name : {"", "[", "[[["})
        EXPECT_THROW(TVDJavaType::FromJavaName(name), EJavaTypeNameError) << '"' << name << '"';
}

// ------------------------------------------------------------ the designer of a form unit

class DesignerTest : public ::testing::Test {
protected:
    TMosUnit* AddForm(const std::string& name)
    {
        auto unit = std::make_unique<TMosUnit>(name, name, false, ukFlowchart, FormClass);
        unit->GetFlags().Set(ufFormUnit);
        TMosUnit* form = unit.get();
        Project.AddUnit(std::move(unit));
        return form;
    }

    static TSymbol* AddMember(TMosUnit* unit, const std::string& name, const std::string& className,
                              const std::string& caption)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scPublic, className, tcClass, caption);
        TSymbol* added = symbol.get();
        EXPECT_TRUE(unit->GetSymbols()->AddSymbol(symbol));
        return added;
    }

    std::vector<std::string> Log;
    TMosApplication Project;
};

TEST_F(DesignerTest, RenamedProcedureReachesTheDesignerAndNothingElseDoes)
{
    TMosUnit* form = AddForm("Window");
    TMosProcedure* handler = form->CreateProcedure("A", "A", false, false, acPublic, nullptr);
    TRecordingDesigner designer(form, "Window", Log);

    handler->SetName("B");
    EXPECT_EQ(Log, (std::vector<std::string>{"rename A B"}));

    Log.clear();
    handler->SetCaption("Button Pressed");
    form->CreateProcedure("C", "C", false, false, acPublic, nullptr);
    ASSERT_TRUE(Project.RenameUnit(form, "Main Window"));
    EXPECT_EQ(form->GetName(), "Main Window");
    EXPECT_EQ(Log, std::vector<std::string>{});
}

TEST_F(DesignerTest, NewComponentBecomesAClassMemberConstructedWithoutArguments)
{
    TMosUnit* form = AddForm("Window");
    TRecordingDesigner designer(form, "Window", Log);
    const std::int32_t lastId = form->GetSymbols()->GetLastId();

    TSymbol* symbol = designer.AddComponent(nullptr, "OK Button", ButtonClass);

    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetName(), "_OK_Button_");
    EXPECT_EQ(symbol->GetCaption(), "OK Button");
    EXPECT_EQ(symbol->GetScope(), scPublic);
    EXPECT_EQ(symbol->GetTypeCode(), tcClass);
    EXPECT_EQ(symbol->GetTypeName(), ButtonClass);
    EXPECT_FALSE(symbol->IsArray());
    EXPECT_TRUE(symbol->IsWritable());
    EXPECT_FALSE(symbol->IsBuiltIn());
    EXPECT_EQ(symbol->GetId(), lastId + 1);
    EXPECT_EQ(symbol->GetOwner(), form->GetSymbols());
    EXPECT_EQ(form->GetSymbols()->FindByName("_OK_Button_"), symbol);
    const std::vector<std::uint8_t> value{2, 0, 0, 0, '(', ')'};
    EXPECT_EQ(symbol->GetValueStream()->Bytes(), value);
}

TEST_F(DesignerTest, ComponentWhoseIdentifierIsTakenRaisesAndAddsNothing)
{
    TMosUnit* form = AddForm("Window");
    TRecordingDesigner designer(form, "Window", Log);
    TSymbol* first = designer.AddComponent(nullptr, "OK Button", ButtonClass);
    const std::int32_t count = form->GetSymbols()->GetCount();

    EXPECT_THROW(designer.AddComponent(nullptr, "OK Button", "javax.swing.JLabel"), EStContainerError);

    EXPECT_EQ(form->GetSymbols()->GetCount(), count);
    EXPECT_EQ(form->GetSymbols()->FindByName("_OK_Button_"), first);
    EXPECT_EQ(first->GetTypeName(), ButtonClass);
}

TEST_F(DesignerTest, FindComponentSymbolTakesTheLaterOfTwoMembersOfTheClass)
{
    TMosUnit* form = AddForm("Window");
    TRecordingDesigner designer(form, "Window", Log);
    AddMember(form, "okA", ButtonClass, "OK");
    TSymbol* later = AddMember(form, "okB", ButtonClass, "OK");
    AddMember(form, "okLabel", "javax.swing.JLabel", "OK"); // the same caption, another class

    EXPECT_EQ(designer.FindComponentSymbol("OK", ButtonClass), later);
    EXPECT_EQ(designer.FindComponentSymbol("ok", ButtonClass), nullptr);
    EXPECT_EQ(designer.FindComponentSymbol("OK", "javax.swing.JTextField"), nullptr);
}

TEST_F(DesignerTest, RenameFormRenamesUnitAndClassUnlessTheNameIsTaken)
{
    TMosUnit* form = AddForm("Window");
    AddForm("Other");
    TRecordingDesigner designer(form, "Window", Log);

    EXPECT_TRUE(designer.RenameForm("Main Window"));
    EXPECT_EQ(form->GetName(), "Main Window");
    EXPECT_EQ(form->GetClassName(), "Main Window");

    EXPECT_FALSE(designer.RenameForm("Other"));
    EXPECT_EQ(form->GetName(), "Main Window");

    TRecordingDesigner loose(nullptr, "Default", Log);
    EXPECT_FALSE(loose.RenameForm("Anything"));
}

TEST_F(DesignerTest, DesignerWithoutAFormHasNoUnitToChange)
{
    TRecordingDesigner designer(nullptr, "Default", Log);
    EXPECT_EQ(designer.AddComponent(nullptr, "OK Button", ButtonClass), nullptr);
    EXPECT_EQ(designer.FindComponentSymbol("OK Button", ButtonClass), nullptr);
    EXPECT_EQ(designer.GetDefaultEventRow(), 0);
    EXPECT_EQ(designer.GetDefaultPropertyRow(), 0);
}

// A unit freed under its designer: the designer forgets it and its own end
// touches nothing of it (AddressSanitizer reports the use otherwise).
TEST_F(DesignerTest, DesignerOutlivingItsUnitForgetsIt)
{
    auto unit = std::make_unique<TMosUnit>("Window", "Window", false, ukFlowchart, FormClass);
    auto designer = std::make_unique<TRecordingDesigner>(unit.get(), "Window", Log);
    unit.reset();

    EXPECT_EQ(designer->GetUnit(), nullptr);
    EXPECT_FALSE(designer->RenameForm("Main Window"));
    EXPECT_EQ(designer->FindComponentSymbol("OK", ButtonClass), nullptr);
    EXPECT_EQ(designer->AddComponent(nullptr, "OK", ButtonClass), nullptr);
    designer.reset();
    EXPECT_EQ(Log, (std::vector<std::string>{"free Window unit gone"}));
}

TEST_F(DesignerTest, FreedDesignerNoLongerListensToItsUnit)
{
    TMosUnit* form = AddForm("Window");
    TMosProcedure* handler = form->CreateProcedure("A", "A", false, false, acPublic, nullptr);
    auto designer = std::make_unique<TRecordingDesigner>(form, "Window", Log);
    auto second = std::make_unique<TRecordingDesigner>(form, "Second", Log);
    designer.reset();

    handler->SetName("B");
    EXPECT_EQ(Log, (std::vector<std::string>{"free Window", "rename A B"})); // the second one only
}

} // namespace
