#pragma once
// Shell-style file operations over lists of files: copy, move, rename and
// delete with a progress dialog and confirmations, done by our own code.
//
// Source and Destination are lists split at ';' and '|'. Sources may hold
// '*' and '?' in their last component (letters compared exactly; a name
// beginning with '.' is matched only by a mask that begins with '.').
// Questions go through dialogs.h (AskYesNo), errors through ShowError, the
// progress through a QProgressDialog titled ProgressTitle.
#include <string>

#include "platform/rtl/component.h"

enum TFileOperation { foCopy, foDelete, foMove, foRename };

enum TFileOperFlag : unsigned {
    flAllowUndo = 1u << 0,       // deleting moves to the desktop trash
    flConfirmMouse = 1u << 1,    // no meaning here
    flFilesOnly = 1u << 2,       // wildcards match files only
    flMultiDest = 1u << 3,       // one destination per source
    flNoConfirmation = 1u << 4,  // yes to every question
    flNoConfirmMkDir = 1u << 5,  // make folders without asking
    flRenameOnCollision = 1u << 6, // a copy takes a free name instead of replacing
    flSilent = 1u << 7,          // no progress dialog
    flSimpleProgress = 1u << 8,  // the bar without file names
    flNoErrorUI = 1u << 9,       // errors only in the result
};
using TFileOperFlags = unsigned;

class TRxFileOperator : public TComponent {
public:
    explicit TRxFileOperator(TComponent* owner);
    std::string ClassName() const override { return "TRxFileOperator"; }

    TFileOperation GetOperation() const { return Operation; }
    void SetOperation(TFileOperation value) { Operation = value; }
    TFileOperFlags GetOptions() const { return Options; }
    void SetOptions(TFileOperFlags value) { Options = value; }
    const std::string& GetProgressTitle() const { return ProgressTitle; }
    void SetProgressTitle(const std::string& value) { ProgressTitle = value; }
    const std::string& GetSource() const { return Source; }
    void SetSource(const std::string& value) { Source = value; }
    const std::string& GetDestination() const { return Destination; }
    void SetDestination(const std::string& value) { Destination = value; }
    bool GetAborted() const { return Aborted; }

    // True when every step succeeded (a file the user chose not to replace
    // counts as done); false on an error, on cancelling and for empty lists.
    virtual bool Execute();

private:
    TFileOperation Operation = foCopy;
    TFileOperFlags Options = flAllowUndo | flNoConfirmMkDir;
    std::string ProgressTitle;
    std::string Source;
    std::string Destination;
    bool Aborted = false;
};
