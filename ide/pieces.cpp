#include "ide/pieces.h"

#include <array>

namespace {

struct TPieceEntry {
    TIdePiece Piece;
    const char* Name;
    bool Present;
};

// The one record of what this build holds.
constexpr std::array<TPieceEntry, 18> Pieces{{
    {TIdePiece::ChartControl, "The flowchart control", true},
    {TIdePiece::CodeView, "The code view", true},
    {TIdePiece::PageHistory, "The page history", true},
    {TIdePiece::PrintPreview, "Print preview", true},
    {TIdePiece::ChartPrinting, "Chart printing", true},
    {TIdePiece::VariableManager, "The variable manager", true},
    {TIdePiece::WindowDesigner, "The window designer", true},
    {TIdePiece::Debugger, "The debugger", true},
    {TIdePiece::TableEditor, "The table editor", true},
    {TIdePiece::Wizards, "The component and package wizards", true},
    {TIdePiece::BlackboxHeaderWizard, "The blackbox header wizard", true},
    {TIdePiece::Redistributable, "The redistributable JAR", true},
    {TIdePiece::HelpBridges, "The help system", true},
    {TIdePiece::ClassWizard, "The class wizard", true},
    {TIdePiece::ProjectCommands, "Opening and creating projects", true},
    {TIdePiece::BuildCommands, "Building and running", true},
    {TIdePiece::ProjectTree, "The project tree", true},
    {TIdePiece::BlackboxManager, "The Blackbox Manager", true},
}};

const TPieceEntry& Entry(TIdePiece piece)
{
    for (const TPieceEntry& entry : Pieces)
        if (entry.Piece == piece)
            return entry;
    return Pieces.front();
}

} // namespace

bool IsPiecePresent(TIdePiece piece)
{
    return Entry(piece).Present;
}

std::string PieceName(TIdePiece piece)
{
    return Entry(piece).Name;
}

std::string PieceAbsentText(TIdePiece piece)
{
    return PieceName(piece) + " is not available in this build.";
}
