#pragma once
// The class wizard's dialogs over a real class registry: a class of the
// registry's own ("acme.Colors", under the package "acme") and a project
// class of the temporary registry ("shop.Till"), a unit "Saw" with a
// constructor and a method. Nested modal rounds are answered in turn.
#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/treeutils.h"
#include "platform/ui/application.h"
#include "platform/ui/treeview.h"
#include "tests/model/registrytest.h"

class TClassWizardTest : public RegistryTest {
protected:
    using TRound = std::function<int(QWidget& form)>;

    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<TApplication>(Argc, Argv);
        RegistryTest::SetUp();
        OpenRegistry();
        Units.push_back(std::make_unique<TMosUnit>("Colors", "acme.Colors", false, ukFlowchart, ""));
        ASSERT_TRUE(Registry->RegisterUnit(Units.back().get(), false));
        Units.push_back(std::make_unique<TMosUnit>("Till", "shop.Till", false, ukFlowchart, ""));
        MakeTillMethods(*Units.back());
        ASSERT_TRUE(Registry->RegisterUnit(Units.back().get(), true));
        Saw = std::make_unique<TMosUnit>("Saw", "acme.Saw", false, ukFlowchart, "");
        Saw->CreateProcedure("Saw", "Create", false, true, acPublic, nullptr);
        TMosProcedure* cut = Saw->CreateProcedure("cut", "cut", false, false, acPublic, nullptr);
        AddSymbol(*cut->GetLocals(), "length", scParameter, tcInteger, "Integer");
    }
    void TearDown() override
    {
        SetModalAnswerer({});
        Saw.reset();
        CloseRegistry();
        Units.clear();
        RegistryTest::TearDown();
        QApplication::processEvents();
        App.reset();
    }

    // Three constructors and a method that is none.
    static void MakeTillMethods(TMosUnit& till)
    {
        till.CreateProcedure("Till", "Create", false, true, acPublic, nullptr);
        TMosProcedure* sized = till.CreateProcedure("Till", "Create", false, true, acPublic, nullptr);
        AddSymbol(*sized->GetLocals(), "size", scParameter, tcInteger, "Integer");
        AddSymbol(*sized->GetLocals(), "label", scParameter, tcString, "String");
        TMosProcedure* three = till.CreateProcedure("Till", "Create", false, true, acPublic, nullptr);
        for (const char* name : {"a", "b", "c"})
            AddSymbol(*three->GetLocals(), name, scParameter, tcInteger, "Integer");
        TMosProcedure* open = till.CreateProcedure("open", "Open", false, false, acPublic, nullptr);
        AddSymbol(*open->GetLocals(), "drawer", scParameter, tcInteger, "Integer");
    }

    // Each modal run takes the next round; a run past the last cancels.
    void AnswerRounds(std::vector<TRound> rounds)
    {
        Rounds.assign(rounds.begin(), rounds.end());
        Runs = 0;
        SetModalAnswerer([this](QWidget& form) {
            ++Runs;
            if (Rounds.empty())
                return static_cast<int>(mrCancel);
            const TRound round = Rounds.front();
            Rounds.pop_front();
            return round(form);
        });
    }

    static TTreeNode* Node(TTreeView* tree, const std::string& path)
    {
        return FindTreeNodeByPath(&tree->Items(), path);
    }
    static std::vector<std::string> TopTexts(TTreeView* tree)
    {
        std::vector<std::string> texts;
        for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNextSibling())
            texts.push_back(n->GetText());
        return texts;
    }
    // The procedure's parameters as "name:type:code[]".
    static std::vector<std::string> Parameters(const TMosProcedure* procedure)
    {
        std::vector<std::string> texts;
        for (const auto& [id, symbol] : procedure->GetLocals()->GetSymbolList()) {
            if (symbol->GetScope() != scParameter)
                continue;
            texts.push_back(symbol->GetName() + ":" + symbol->GetTypeName() + ":" +
                            std::to_string(symbol->GetTypeCode()) + (symbol->IsArray() ? "[]" : ""));
        }
        return texts;
    }

    int Argc = 1;
    char Arg0[8] = "korvex";
    char* Argv[2] = {Arg0, nullptr};
    std::unique_ptr<TApplication> App;
    std::vector<std::unique_ptr<TMosUnit>> Units;
    std::unique_ptr<TMosUnit> Saw;
    std::deque<TRound> Rounds;
    int Runs = 0;
};
