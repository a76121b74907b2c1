#pragma once
// The folder picker: a non-native QFileDialog in directory mode, run modally
// through ShowModal (so a test's modal answerer drives it). The tree's root
// is "/"; there is no network neighbourhood, so computers cannot be browsed.
#include <functional>
#include <string>

#include "platform/rtl/component.h"
#include "platform/ui/control.h"

class QFileDialog;

enum TBrowseKind { bfFolders, bfComputers };
enum TDialogPosition { dpDefault, dpScreenCenter };

class TBrowseFolderDlg : public TComponent {
public:
    explicit TBrowseFolderDlg(TComponent* owner);
    std::string ClassName() const override { return "TBrowseFolderDlg"; }

    TBrowseKind GetBrowseKind() const { return BrowseKind; }
    void SetBrowseKind(TBrowseKind value) { BrowseKind = value; }
    bool GetDesktopRoot() const { return DesktopRoot; }
    void SetDesktopRoot(bool value) { DesktopRoot = value; }
    const std::string& GetDialogText() const { return DialogText; }
    void SetDialogText(const std::string& value) { DialogText = value; }
    const std::string& GetFolderName() const { return FolderName; }
    void SetFolderName(const std::string& value) { FolderName = value; }
    int GetHelpContext() const { return HelpContext; }
    void SetHelpContext(int value) { HelpContext = value; }
    TDialogPosition GetPosition() const { return Position; }
    void SetPosition(TDialogPosition value) { Position = value; }
    // The item selected while the dialog runs.
    const std::string& GetSelectedName() const { return SelectedName; }

    TNotifyEvent OnInitialized; // when the dialog is shown
    TNotifyEvent OnSelChanged;  // at each change of the selected item

    // True when a folder was chosen; FolderName is then its path without a
    // trailing '/'. bfComputers answers false without a dialog.
    virtual bool Execute();

private:
    void Prepare(QFileDialog& dialog);
    void SelectionChanged(QFileDialog& dialog);

    TBrowseKind BrowseKind = bfFolders;
    bool DesktopRoot = true;
    std::string DialogText;
    std::string FolderName;
    int HelpContext = 0;
    TDialogPosition Position = dpScreenCenter;
    std::string SelectedName;
};

namespace FileUtil {

bool BrowseDirectory(std::string& folderName, const std::string& dlgText, int helpContext);
// No computer picker exists here: false, with no dialog.
bool BrowseComputer(std::string& computerName, const std::string& dlgText, int helpContext);

} // namespace FileUtil

// The application's help, opened at a help context (the help button of the
// folder picker). The program installs its help viewer; until then nothing
// happens.
using THelpContextHandler = std::function<void(int helpContext)>;
void SetHelpContextHandler(THelpContextHandler handler);
void ApplicationHelpContext(int helpContext);
