#pragma once
// A fresh registry, installation and classes folder per test, with the main
// window's accessors answering the registry and icon list the test made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/classinfo.h"
#include "model/classlookup.h"
#include "model/classregistry.h"
#include "model/iconlist.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/objectmanager.h"
#include "model/symbol.h"
#include "model/vdoptions.h"
#include "platform/ui/dialogs.h"
#include "tests/foundation/settingstest.h"

class TRegistryProvider : public TMainWindowProvider {
public:
    TClassRegistry* GetClassRegistry() override { return Registry; }
    TClassLookup* GetClassLookup() override { return Registry; }
    TIconList* GetIconList() override { return Icons; }
    TClassRegistry* Registry = nullptr;
    TIconList* Icons = nullptr;
};

class RegistryTest : public TSettingsTest {
protected:
    void SetUp() override
    {
        TSettingsTest::SetUp();
        Install = Path("install");
        Classes = Path("classes");
        std::filesystem::create_directories(Install + "/bin");
        std::filesystem::create_directories(Classes);
        SetEnv("KORVEX_INSTALL_DIR", Install);
        CreateOptions();
        GetOptions()->ClassPath = Classes;
        ObjectManager().Clear();
        SetMainWindowProvider(&Provider);
        SetDialogAnswerer([this](TDialogRequest& r) {
            Boxes.push_back(r);
            return Answer;
        });
    }
    void TearDown() override
    {
        Provider.Icons = nullptr;
        Icons.reset();
        Provider.Registry = nullptr;
        Registry.reset();
        SetMainWindowProvider(nullptr);
        SetDialogAnswerer({});
        ObjectManager().Clear();
        try {
            DestroyOptions();
        } catch (...) {
        }
        TSettingsTest::TearDown();
    }

    TClassRegistry& OpenRegistry()
    {
        Provider.Registry = nullptr;
        Registry.reset();
        Registry = std::make_unique<TClassRegistry>(nullptr);
        Provider.Registry = Registry.get();
        return *Registry;
    }
    // The registry, and the icon list its classes' pictures come from, as
    // the main window's accessors answer them.
    void OpenRegistryWithIcons()
    {
        OpenRegistry();
        Icons = std::make_unique<TIconList>(Registry->GetLargeImages(), Registry->GetSmallImages());
        Provider.Icons = Icons.get();
    }
    void CloseRegistry()
    {
        Provider.Registry = nullptr;
        Registry.reset();
    }

    // A unit with a public and a private member, a constant, a public
    // method with a parameter and a result, and a private method.
    static std::unique_ptr<TMosUnit> MakeUnit(const std::string& name, const std::string& className,
                                              const std::string& parent = "")
    {
        auto unit = std::make_unique<TMosUnit>(name, className, false, ukFlowchart, parent);
        AddSymbol(*unit->GetSymbols(), "width", scPublic, tcInteger, "Integer");
        AddSymbol(*unit->GetSymbols(), "secret", scPrivate, tcString, "String");
        AddSymbol(*unit->GetSymbols(), "LIMIT", scConstant, tcInteger, "Integer");
        auto result = std::make_unique<TSymbol>("result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        TMosProcedure* cut = unit->CreateProcedure("cut", "Cut Wood", false, false, acPublic, std::move(result));
        AddSymbol(*cut->GetLocals(), "length", scParameter, tcInteger, "Integer");
        AddSymbol(*cut->GetLocals(), "scratch", scLocal, tcInteger, "Integer");
        unit->CreateProcedure("hidden", "Hidden", false, false, acPrivate, nullptr);
        return unit;
    }

    static TSymbol* AddSymbol(TSymbolTable& table, const std::string& name, std::uint8_t scope, std::uint8_t code,
                              const std::string& typeName)
    {
        auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, typeName, code, name);
        TSymbol* added = symbol.get();
        return table.AddSymbol(symbol) ? added : nullptr;
    }

    static std::string FileBytes(const std::string& path) { return FileText(path); }
    // The texts of the message boxes answered so far.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const TDialogRequest& r : Boxes)
            texts.push_back(r.Text);
        return texts;
    }

    std::string Install;
    std::string Classes;
    TRegistryProvider Provider;
    std::unique_ptr<TClassRegistry> Registry;
    std::unique_ptr<TIconList> Icons;
    std::vector<TDialogRequest> Boxes;
    int Answer = mrOk;
};
