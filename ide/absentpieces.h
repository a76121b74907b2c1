#pragma once
// Stand-ins for the names of pieces this build does not hold (pieces.h
// records which). Each says it is absent and does nothing else; the change
// that brings a piece removes its section here.
class QWidget;

// Class wizard: nothing to free while it is absent.
void FreeClassWizard();
