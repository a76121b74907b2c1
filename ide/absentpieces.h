#pragma once
// Stand-ins for the names of pieces this build does not hold (pieces.h
// records which). Each says it is absent and does nothing else; the change
// that brings a piece removes its section here.
class QWidget;

// Goto Line: raises that the dialog is absent; with the dialog, true and
// the line entered when the user pressed OK.
bool ShowGotoLineDialog(QWidget* owner, int& line);
