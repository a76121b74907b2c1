// Making the class wizard over a generated class registry of 5,000 classes
// in 100 packages (and 50 project classes): the wizard copies the registry's
// tree three times (packages, ancestors, types), so its making is printed
// beside one plain copy of that tree, as a ratio.
//   bench_classwizard [--smoke] [classes] [packages]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ide/classwizard.h"
#include "bench/benchfair.h"
#include "bench/benchregistry.h"
#include "model/classregistry.h"
#include "model/mainaccessors.h"
#include "model/mosunit.h"
#include "model/treeutils.h"
#include "model/vdoptions.h"
#include "platform/ui/treeview.h"

namespace {

template <class F>
double Best(int rounds, F&& step)
{
    double best = 1e12;
    for (int i = 0; i < rounds; ++i) {
        const TClock::time_point start = TClock::now();
        step();
        best = std::min(best, MsSince(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::TakeSmoke(argc, argv);
    const int classes = smoke ? 50 : argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int packages = smoke ? 5 : argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const std::filesystem::path scratch = MakeBenchScratch("korvex-bench-classwizard");
    QApplication app(argc, argv);
    CreateOptions();
    GetOptions()->ClassPath = (scratch / "classes").string();
    int status = 0;
    {
        TClassRegistry registry(nullptr);
        TBenchProvider provider;
        provider.Registry = &registry;
        SetMainWindowProvider(&provider);

        const TClock::time_point made = TClock::now();
        for (int i = 0; i < classes; ++i) {
            const std::string name = "Class" + std::to_string(i);
            TMosUnit unit(name, "pack" + std::to_string(i % packages) + "." + name, false, ukFlowchart, "");
            registry.RegisterUnit(&unit, false);
        }
        std::vector<std::unique_ptr<TMosUnit>> project;
        for (int i = 0; i < 50; ++i) {
            const std::string name = "Own" + std::to_string(i);
            project.push_back(std::make_unique<TMosUnit>(name, "app." + name, false, ukFlowchart, ""));
            registry.RegisterUnit(project.back().get(), true);
        }
        std::printf("registry of %d classes in %d packages made in %.0f ms\n", classes, packages, MsSince(made));

        const int rounds = smoke ? 1 : 5;
        int copied = 0;
        const double plain = Best(rounds, [&] {
            TTreeNodes copy;
            TTreeViewUtils utils;
            utils.CopyTree(registry.GetTree(), &copy);
            copied = copy.GetCount();
        });
        int typeNodes = 0;
        const double wizard = Best(rounds, [&] {
            TClassWizard made;
            typeNodes = made.TypesList->Items().GetCount();
        });
        std::printf("one plain copy of the tree (%d nodes): %8.1f ms (best of %d)\n", copied, plain, rounds);
        std::printf("making the class wizard (%d type nodes): %8.1f ms (best of %d)\n", typeNodes, wizard, rounds);
        std::printf("ratio wizard / plain copy: %.2f\n", plain > 0 ? wizard / plain : 0.0);
        // The types tree holds the registry's nodes and the project's classes.
        if (typeNodes < copied + 50) {
            std::printf("FAILED: the types tree lacks nodes\n");
            status = 1;
        }
        SetMainWindowProvider(nullptr);
    }
    DestroyOptions();
    std::filesystem::remove_all(scratch);
    return status;
}
