#pragma once
// javac's verdicts on small Java sources, for tables whose expected answer
// is what Java itself takes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/buildtree.h"
#include "tests/testdir.h"

// The classes javac refuses, by name, of the files <class>.java in the
// folder. Its own option keeps it checking types after a file fails to
// parse, so every file gets its verdict.
inline std::set<std::string> JavacRefusals(const TTestDir& dir, const std::vector<std::string>& classes)
{
    std::string command = TestInstallationPath() + "/JRE/bin/javac -XDshould-stop.ifError=FLOW -Xmaxerrs 100000 -d " +
                          dir.Name();
    for (const std::string& name : classes)
        command += " " + dir / (name + ".java");
    const auto [output, status] = RunCommand(command);
    std::set<std::string> refused;
    const std::regex error(R"(([A-Za-z0-9]+)\.java:\d+: error:)");
    for (auto at = std::sregex_iterator(output.begin(), output.end(), error); at != std::sregex_iterator(); ++at)
        refused.insert((*at)[1]);
    EXPECT_EQ(status != 0, !refused.empty()) << output;
    return refused;
}

// For each declaration ("int v = 1.5;"), whether javac takes it as the one
// field of a class.
inline std::vector<bool> JavacTakesEach(const std::vector<std::string>& declarations)
{
    const TTestDir dir("korvex-javac");
    std::vector<std::string> classes;
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        classes.push_back("Declaration" + std::to_string(i));
        std::ofstream(dir / (classes.back() + ".java")) << "class " << classes.back() << " { " << declarations[i]
                                                       << " }\n";
    }
    const std::set<std::string> refused = JavacRefusals(dir, classes);
    std::vector<bool> taken;
    for (const std::string& name : classes)
        taken.push_back(refused.count(name) == 0);
    return taken;
}
