#include "model/filedialogsettings.h"

#include "controls/tooledit.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialogs.h"
#include "platform/ui/qtstring.h"

std::string RunSaveDialog(QWidget* parent, const TFileDialogSettings& settings)
{
    TFileDialogWindow dialog(parent, ToQString(settings.Title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FileDialogFilters(settings.Filter));
    dialog.setDefaultSuffix(ToQString(settings.DefaultExt));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.OverwritePrompt);
    // A pattern as the name ("*.txt") only filters; it is not a file to take.
    if (settings.FileName.find_first_of("*?") == std::string::npos)
        dialog.selectFile(PathToQString(settings.FileName));
    if (ShowModal(dialog) != mrOk)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : PathFromQString(files.first());
}
