#pragma once
// What a form keeps of its file dialog component (title, filter, file name,
// default extension) and the run of that dialog: Qt's own file dialog through
// the modal runner, so tests answer it like any form.
#include <string>

class QWidget;

struct TFileDialogSettings {
    std::string Title;
    std::string Filter; // "Description|pattern|..." as the class library writes it
    std::string FileName;
    std::string DefaultExt;
    bool OverwritePrompt = true; // off: the caller asks about a file that is there
};

// The name chosen, or empty when the dialog was cancelled.
std::string RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings);
