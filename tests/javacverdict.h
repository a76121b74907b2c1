#pragma once
// javac's verdicts on small Java sources, for tables whose expected answer
// is what Java itself takes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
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

// The UTF-16 text Java holds for each expression of the Java type ("char",
// "String"), written as the program's 8-bit text (a byte is its Latin-1
// character, as the IDE writes sources) into one class that javac compiles
// and java runs; "(not compiled)" in each when javac refuses the class.
inline std::vector<std::u16string> JavaTextsOf(const std::string& javaType, const std::vector<std::string>& expressions)
{
    const TTestDir dir("korvex-javatext");
    {
        std::ofstream source(dir / "TextUnits.java", std::ios::binary);
        source << "class TextUnits {\n"
                  "  static void p(String s) { StringBuilder b = new StringBuilder();\n"
                  "    for (char c : s.toCharArray()) b.append((int) c).append(' ');\n"
                  "    System.out.println(b.toString().trim()); }\n"
                  "  public static void main(String[] args) {\n";
        for (const std::string& expression : expressions)
            source << "    { " << javaType << " v = " << expression << "; p(String.valueOf(v)); }\n";
        source << "  }\n}\n";
    }
    const std::string bin = TestInstallationPath() + "/JRE/bin/";
    const auto [compiled, status] =
        RunCommand(bin + "javac -encoding ISO-8859-1 -d " + dir.Name() + " " + (dir / "TextUnits.java"));
    if (status != 0) {
        ADD_FAILURE() << compiled;
        return std::vector<std::u16string>(expressions.size(), u"(not compiled)");
    }
    const auto [output, ran] = RunCommand(bin + "java -cp " + dir.Name() + " TextUnits");
    EXPECT_EQ(ran, 0) << output;
    std::vector<std::u16string> texts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::u16string text;
        std::istringstream units(line);
        for (unsigned unit = 0; units >> unit;)
            text += static_cast<char16_t>(unit);
        texts.push_back(text);
    }
    texts.resize(expressions.size());
    return texts;
}
