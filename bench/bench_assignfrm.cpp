// The expression builder's tree filling for 2,000 locals and 2,000 globals,
// a tenth of them of project classes whose members are objects of further
// classes (customers with addresses and accounts that point back to their
// owners), offscreen. Prints the filling time per target type; the progress
// form stays hidden for fillings under one second. Checks that with no
// target type each tree holds every symbol of its table, and that a Boolean
// target leaves exactly the Boolean ones.
//   bench_assignfrm [--smoke] [symbols per table]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchfair.h"
#include "bench/benchregistry.h"
#include "flowchart/assignfrm.h"
#include "flowchart/chartservices.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosprocedure.h"
#include "model/mosunit.h"
#include "model/symbol.h"
#include "model/symboltable.h"
#include "model/vdoptions.h"
#include "platform/ui/treeview.h"

namespace {

void AddSymbol(TSymbolTable& table, const std::string& name, std::uint8_t scope, std::uint8_t code,
               const std::string& type)
{
    auto symbol = std::make_unique<TSymbol>(name, true, false, false, scope, type, code, name);
    table.AddSymbol(symbol);
}

using TMembers = std::vector<std::pair<std::string, std::string>>;

std::unique_ptr<TMosUnit> MakeClass(const std::string& name, const TMembers& objects)
{
    auto unit = std::make_unique<TMosUnit>(name, "bench." + name, false, ukFlowchart, "");
    for (int i = 0; i < 6; ++i)
        AddSymbol(*unit->GetSymbols(), "value" + std::to_string(i), scPublic, tcInteger, "Integer");
    AddSymbol(*unit->GetSymbols(), "label", scPublic, tcString, "String");
    for (const auto& [member, className] : objects)
        AddSymbol(*unit->GetSymbols(), member, scPublic, tcClass, className);
    for (int i = 0; i < 3; ++i) {
        auto result = std::make_unique<TSymbol>("result", true, false, false, scLocal, "Integer", tcInteger, "Result");
        unit->CreateProcedure("count" + std::to_string(i), "Count " + std::to_string(i), false, false, acPublic,
                              std::move(result));
    }
    return unit;
}

// Of Fill's symbols, the Boolean ones.
int BooleansOf(int count)
{
    int booleans = 0;
    for (int i = 0; i < count; ++i)
        booleans += i % 10 > 1 && i % 3 == 0;
    return booleans;
}

void Fill(TSymbolTable& table, int count, std::uint8_t scope, const std::vector<std::string>& classes)
{
    for (int i = 0; i < count; ++i) {
        const std::string name = "v" + std::to_string(i);
        if (i % 10 == 0)
            AddSymbol(table, name, scope, tcClass, classes[static_cast<size_t>(i / 10) % classes.size()]);
        else if (i % 10 == 1)
            AddSymbol(table, name, scope, tcString, "String");
        else
            AddSymbol(table, name, scope, i % 3 ? tcInteger : tcBoolean, i % 3 ? "Integer" : "Boolean");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int symbols = smoke ? 20 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    const std::filesystem::path scratch = MakeBenchScratch("korvex-bench-assignfrm");
    QApplication app(argc, argv);
    CreateOptions();
    GetOptions()->ClassPath = (scratch / "classes").string();
    InstallChartServices();
    bench::TChecks checks;
    {
        TClassRegistry registry(nullptr);
        TBenchProvider provider;
        provider.Registry = &registry;
        SetMainWindowProvider(&provider);

        std::vector<std::unique_ptr<TMosUnit>> units;
        units.push_back(MakeClass("Address", {}));
        units.push_back(MakeClass("Account", {{"owner", "bench.Customer"}, {"branch", "bench.Address"}}));
        units.push_back(MakeClass("Customer", {{"home", "bench.Address"}, {"account", "bench.Account"}}));
        units.push_back(MakeClass("Order", {{"customer", "bench.Customer"}, {"delivery", "bench.Address"}}));
        for (const auto& unit : units)
            registry.RegisterUnit(unit.get(), true);
        const std::vector<std::string> classes{"bench.Customer", "bench.Order", "bench.Account", "bench.Address"};

        TSymbolTable locals;
        TSymbolTable globals;
        Fill(locals, symbols, scLocal, classes);
        Fill(globals, symbols, scPublic, classes);

        std::printf("FillSymbolTrees, %d locals and %d globals, a tenth of them objects:\n", symbols, symbols);
        for (const auto& [name, code] : {std::pair<const char*, std::uint8_t>{"None", tcNone},
                                         {"Integer", tcInteger},
                                         {"Boolean", tcBoolean}}) {
            TAssignFrm form(nullptr, &globals, &locals, amAssign, code, "", false);
            const int rounds = smoke ? 1 : 5;
            double best = 1e9;
            for (int i = 0; i < rounds; ++i) {
                const TClock::time_point start = TClock::now();
                form.FillSymbolTrees();
                best = std::min(best, MsSince(start));
            }
            const int nodes = form.LocalView->Items().GetCount() + form.GlobalView->Items().GetCount() +
                              form.FuncTree->Items().GetCount();
            std::printf("  target %-8s %8.1f ms (best of %d), %d tree nodes, %s the 1000 ms of the progress form\n",
                        name, best, rounds, nodes, best < 1000 ? "under" : "OVER");
            const int locals = form.LocalView->Items().GetCount();
            const int globals = form.GlobalView->Items().GetCount();
            if (code == tcNone)
                checks.Check(locals >= symbols && globals >= symbols,
                             "with no target type the trees hold " + std::to_string(locals) + " locals and " +
                                 std::to_string(globals) + " globals of " + std::to_string(symbols) + " each");
            if (code == tcBoolean)
                checks.Check(locals == BooleansOf(symbols) && globals == BooleansOf(symbols),
                             "for a Boolean target the trees hold " + std::to_string(locals) + " locals and " +
                                 std::to_string(globals) + " globals, not the " +
                                 std::to_string(BooleansOf(symbols)) + " Boolean ones each");
        }
        SetMainWindowProvider(nullptr);
    }
    RemoveChartServices();
    DestroyOptions();
    std::filesystem::remove_all(scratch);
    return checks.ExitCode();
}
