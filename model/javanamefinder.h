#pragma once
// How the model reads a project's Java text for uses of a name: the IDE
// answers with its code editor's Java lexer, so that strings, comments and
// longer names are no use. Each project holds the finder of the window
// that shows it (TMosApplication::SetJavaNameFinder).
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A name as the text names it as its own ("Objects" and "Classes" empty),
// or as a member of an object: one of the Objects ("second._label1",
// "Helper.go()"), or a name the text declares of one of the Classes
// ("Helper h = ...; h.go()").
struct TJavaNameQuery {
    TJavaNameQuery(std::string name) : Name(std::move(name)) {}
    TJavaNameQuery(std::string name, std::vector<std::string> objects, std::vector<std::string> classes)
        : Name(std::move(name)), Objects(std::move(objects)), Classes(std::move(classes))
    {
    }
    bool IsMember() const { return !Objects.empty() || !Classes.empty(); }

    std::string Name;
    std::vector<std::string> Objects;
    std::vector<std::string> Classes;
    // A call of the name with that many arguments only; -1: any use.
    int Arguments = -1;
};

// The lines (from 1) where the text names what the query asks; none when
// the text cannot be read.
using TJavaNameLines =
    std::function<std::optional<std::vector<int>>(const std::string& text, const TJavaNameQuery& query)>;
