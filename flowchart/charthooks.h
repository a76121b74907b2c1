#pragma once
// What the flowchart editor asks of the help system and the watch list, both
// built in layers above it. The program sets these at start-up once it has
// made them; a hook left unset does nothing.
#include <functional>
#include <string>

#include "model/symbol.h"

class TMethodInfo;
class TMosProcedure;

struct TChartHooks {
    // Help on a type, a member of it, one of its constructors or methods.
    std::function<void(const TMosType& type)> ShowHelpOnType;
    std::function<void(const std::string& member, const TMosType& type)> ShowHelpOnMember;
    std::function<void(TMethodInfo* constructor, const TMosType& type)> ShowHelpOnConstructor;
    std::function<void(TMethodInfo* method, const TMosType& type)> ShowHelpOnMethod;
    // Help on a procedure of the project.
    std::function<void(TMosProcedure* procedure)> ShowHelpOnProcedure;
    // Help on an element kind: the user manual's page that describes it,
    // as "page" or "page#place".
    std::function<void(const std::string& page)> ShowHelpOnElement;
    // The watch list window shown and focused; a watch added to it.
    std::function<void()> ShowWatchList;
    std::function<void(const std::string& expression)> AddWatch;
    // A line for the main window's status bar.
    std::function<void(const std::string& text)> ShowStatusLine;
};

TChartHooks& ChartHooks();
