#pragma once
// The call and variable dialogs over a real class registry of project
// classes (constructors with flag bits 2 and 9, a constructor taking a
// class, methods with parameters of every type code and array results) and
// real symbol tables. Message boxes are recorded by the registry fixture's
// answerer; nested modal dialogs are answered by the modal answerer, which
// acts on the dialog and returns its result.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/classinfo.h"
#include "model/classregistry.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "tests/flowchart/controltest.h"

// Method flag bit 9: no global variable may be made with the constructor.
constexpr int TestNoGlobalBit = 9;

class DialogTest : public RegistryTest {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        RegistryTest::SetUp();
        OpenRegistry();
        Main.Registry = Registry.get();
        SetMainWindowProvider(&Main);
        MakeClasses();
        MakeTables();
        Main.Locals = &Locals;
        Main.Globals = &Globals;
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        Main.Locals = Main.Globals = nullptr;
        Main.Registry = nullptr;
        CloseRegistry();
        Units.clear();
        SetMainWindowProvider(nullptr);
        RegistryTest::TearDown();
        QApplication::processEvents();
        App.reset();
    }

    TMosUnit* Unit(const std::string& name, const std::string& className)
    {
        Units.push_back(std::make_unique<TMosUnit>(name, className, false, ukFlowchart, ""));
        return Units.back().get();
    }
    static std::unique_ptr<TSymbol> Result(std::uint8_t code, const std::string& type, bool isArray = false)
    {
        return std::make_unique<TSymbol>("result", true, false, isArray, scLocal, type, code, "Result");
    }
    // A public procedure; parameters as (caption, code, type, array, size).
    struct TParam {
        std::string Name;
        std::uint8_t Code;
        std::string Type;
        bool IsArray = false;
        int Size = 0;
    };
    static TMosProcedure* Proc(TMosUnit* unit, const std::string& name, bool constructor,
                               std::unique_ptr<TSymbol> result, const std::vector<TParam>& params = {})
    {
        TMosProcedure* p = unit->CreateProcedure(name, name, false, constructor, acPublic, std::move(result));
        for (const TParam& param : params) {
            auto symbol = std::make_unique<TSymbol>(param.Name, true, false, param.IsArray, scParameter, param.Type,
                                                    param.Code, param.Name);
            symbol->SetArraySize(param.Size);
            p->GetLocals()->AddSymbol(symbol);
        }
        return p;
    }

    void MakeClasses()
    {
        TMosUnit* money = Unit("Money", "acme.Money");
        Proc(money, "Money", true, nullptr);                                         // $1
        Proc(money, "MoneyOf", true, nullptr, {{"cents", tcInteger, "Integer"}});    // $2
        TMosProcedure* copy = Proc(money, "MoneyFrom", true, nullptr, {{"other", tcClass, "acme.Money"}}); // $3
        copy->GetFlags().Set(TestNoGlobalBit);
        Proc(money, "total", false, Result(tcInteger, "Integer"));                   // $4
        TMosUnit* local = Unit("Scratch", "acme.Scratch");
        TMosProcedure* only = Proc(local, "Scratch", true, nullptr);
        only->GetFlags().Set(TestNoGlobalBit);
        TMosUnit* store = Unit("Store", "acme.Store");
        Proc(store, "Store", true, nullptr);                                         // $1
        Proc(store, "plus", false, Result(tcInteger, "Integer"), {{"amount", tcInteger, "Integer"}}); // $2
        Proc(store, "items", false, Result(tcInteger, "Integer", true));             // $3
        Proc(store, "any", false, Result(tcClass, "java.lang.Object"));              // $4
        Proc(store, "mix", false, nullptr,
             {{"flag", tcBoolean, "Boolean"},
              {"small", tcByte, "Byte"},
              {"letter", tcCharacter, "Character"},
              {"short", tcShort, "Short"},
              {"count", tcInteger, "Integer"},
              {"real", tcFloat, "Float"},
              {"text", tcString, "String"},
              {"money", tcClass, "acme.Money"},
              {"numbers", tcInteger, "Integer", true},
              {"word", tcCharacter, "Character", true, 5},
              {"array", tcArray, "Array"},
              {"none", tcNone, "None"}});                                           // $5
        Proc(store, "three", false, nullptr,
             {{"first", tcInteger, "Integer"}, {"second", tcString, "String"}, {"third", tcCharacter, "Character"}});
        TMosUnit* shop = Unit("Shop", "acme.Shop");
        auto store1 = std::make_unique<TSymbol>("store", true, false, false, scPublic, "acme.Store", tcClass, "store");
        shop->GetSymbols()->AddSymbol(store1); // #1
        for (const auto& unit : Units)
            ASSERT_TRUE(Registry->RegisterUnit(unit.get(), true));
    }

    TSymbol* Add(TSymbolTable& table, const std::string& name, std::uint8_t code, const std::string& type,
                 std::uint8_t scope = scLocal, bool writable = true, bool builtIn = false)
    {
        auto symbol = std::make_unique<TSymbol>(name, writable, builtIn, false, scope, type, code, name);
        TSymbol* added = symbol.get();
        return table.AddSymbol(symbol) ? added : nullptr;
    }

    void MakeTables()
    {
        Add(Locals, "count", tcInteger, "Integer");   // @1
        Add(Locals, "name", tcString, "String");      // @2
        Add(Locals, "store", tcClass, "acme.Store");  // @3
        Add(Locals, "shop", tcClass, "acme.Shop");    // @4
        Add(Globals, "total", tcInteger, "Integer", scPublic); // #1
        Add(Globals, "this", tcClass, "acme.Shop", scPublic, true, true);
        Add(Globals, "null", tcClass, "java.lang.Object", scPublic, false, true);
        Add(Globals, "LIMIT", tcInteger, "Integer", scConstant, false, false);
    }

    TMethodInfo* Method(const std::string& className, const std::string& name)
    {
        TClassInfo* info = Registry->FindClass(className);
        if (!info)
            return nullptr;
        for (const auto& m : info->GetMethods())
            if (m->GetName() == name)
                return m.get();
        return nullptr;
    }

    int Argc = 1;
    char Arg0[8] = "korvex";
    char* Argv[2] = {Arg0, nullptr};
    std::unique_ptr<TApplication> App;
    TMainStandIn Main;
    std::vector<std::unique_ptr<TMosUnit>> Units;
    TSymbolTable Locals;
    TSymbolTable Globals;
};
