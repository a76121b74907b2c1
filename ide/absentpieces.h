#pragma once
// Stand-ins for the names of pieces this build does not hold (pieces.h
// records which). Each says it is absent and does nothing else; the change
// that brings a piece removes its section here.
#include <QWidget>
#include <string>

#include "platform/rtl/stringlist.h"

class QPlainTextEdit;
class TMosUnit;

// Code view: a read-only page that holds its lines and says the editor is
// absent. It remembers the unit whose Java text it shows.
class VDSyntaxMemo : public QWidget {
public:
    explicit VDSyntaxMemo(QWidget* parent);
    TStringList Lines;
    TMosUnit* Unit = nullptr;
    // Shows Lines under the absence line.
    void Refresh();

private:
    QPlainTextEdit* Text;
};

// Variable manager and class wizard: nothing to free while they are absent.
void FreeVariablesWindows();
void FreeClassWizard();
