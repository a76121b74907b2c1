#pragma once
// Which pieces of the IDE this build holds, in one place. A piece that a
// later change brings is absent: its entry here says so and its commands
// stay disabled. Bringing a piece flips its entry.
#include <string>

enum class TIdePiece {
    ChartControl,     // the flowchart control and its drawn nodes
    CodeView,         // the code editor pages
    PageHistory,      // back navigation over the pages
    PrintPreview,     // print preview and Goto Line
    ChartPrinting,
    VariableManager,
    WindowDesigner,   // designer bridge, palette and the designer's messages
    Debugger,         // the debugger interface and the debuggers
    TableEditor,
    Wizards,          // component and package wizards
    BlackboxHeaderWizard,
    Redistributable,  // the redistributable JAR
    HelpBridges,
    ClassWizard,
    ProjectCommands,  // opening, creating, saving and closing projects
    BuildCommands,    // build, generate, run and debug commands
    ProjectTree,      // project tree, pages and editing commands
    BlackboxManager,
};

bool IsPiecePresent(TIdePiece piece);
// The piece's name as the sentences below use it.
std::string PieceName(TIdePiece piece);
// "<name> is not available in this build."
std::string PieceAbsentText(TIdePiece piece);
