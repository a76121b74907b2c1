#include "platform/ui/filedialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

TFileDialogAnswerer& FileAnswerer()
{
    static TFileDialogAnswerer answerer;
    return answerer;
}

TDirectoryDialogAnswerer& DirectoryAnswerer()
{
    static TDirectoryDialogAnswerer answerer;
    return answerer;
}

QString Patterns(const QString& patterns)
{
    QStringList list = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& p : list) {
        p = p.trimmed();
        if (p == "*.*")
            p = "*";
    }
    return list.join(' ');
}

bool Has(TOpenOptions options, TOpenOption option) { return (options & OpenOption(option)) != 0; }

void Prepare(QFileDialog& dialog, const TFileDialogRequest& request)
{
    const bool saving = request.Purpose == fdSave || request.Purpose == fdSavePicture;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (saving)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (Has(request.Options, ofAllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (Has(request.Options, ofFileMustExist))
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !Has(request.Options, ofOverwritePrompt));
    if (!request.Title.empty())
        dialog.setWindowTitle(ToQString(request.Title));
    if (!request.NameFilters.isEmpty()) {
        dialog.setNameFilters(request.NameFilters);
        const int index = request.FilterIndex - 1;
        if (index >= 0 && index < request.NameFilters.size())
            dialog.selectNameFilter(request.NameFilters[index]);
    }
    if (!request.DefaultExt.empty())
        dialog.setDefaultSuffix(ToQString(request.DefaultExt));
    if (!request.InitialDir.empty())
        dialog.setDirectory(PathToQString(request.InitialDir));
    // A pattern as the name ("*.txt") only filters; it is not a file to take.
    if (!request.FileName.empty() && request.FileName.find_first_of("*?") == std::string::npos)
        dialog.selectFile(PathToQString(request.FileName));
}

} // namespace

TFileDialogWindow::TFileDialogWindow(QWidget* parent, const QString& caption) : QFileDialog(parent, caption)
{
    setOption(QFileDialog::DontUseNativeDialog);
}

void TFileDialogWindow::showEvent(QShowEvent* e)
{
    FitDetailColumns();
    QFileDialog::showEvent(e);
}

// The dialog sizes its size and date columns for short English texts; the
// locale's texts ("608 bytes", dates with seconds) are longer and were cut.
// The dialog widens so that every column shows without scrolling.
void TFileDialogWindow::FitDetailColumns()
{
    auto* view = findChild<QTreeView*>("treeView");
    if (!view || view->header()->count() < 4)
        return;
    const QLocale locale = QLocale::system();
    const std::pair<int, QStringList> columns[] = {
        {1, {locale.formattedDataSize(1023), locale.formattedDataSize(1023 * 1024 - 1),
             locale.formattedDataSize(qint64(1023) * 1024 * 1024 * 1024 - 1)}},
        {3, {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat)}},
    };
    QHeaderView* header = view->header();
    const QFontMetrics metrics = view->fontMetrics();
    for (const auto& [column, samples] : columns) {
        int text = 0;
        for (const QString& sample : samples)
            text = std::max(text, metrics.horizontalAdvance(sample));
        // Room for the cell's margins and the header's sort arrow.
        const int wanted = text + 2 * metrics.averageCharWidth() + 8;
        if (header->sectionSize(column) < wanted)
            header->resizeSection(column, wanted);
    }
    const int missing = header->length() - view->viewport()->width();
    if (missing <= 0)
        return;
    const QScreen* screen = this->screen();
    const int room = screen ? screen->availableGeometry().width() : width() + missing;
    resize(std::min(width() + missing, room), height());
}

void TFileDialogWindow::accept()
{
    const QStringList files = selectedFiles();
    if (acceptMode() == QFileDialog::AcceptSave && !files.isEmpty() && !FolderReady(files.first()))
        return;
    QFileDialog::accept();
}

bool TFileDialogWindow::FolderReady(const QString& file)
{
    const QFileInfo info(file);
    // A folder typed as the name is opened by the dialog itself.
    if (info.isDir())
        return true;
    const QString folder = info.absolutePath();
    if (QFileInfo::exists(folder))
        return true;
    const std::string shown = EscapedFromQString(QDir::toNativeSeparators(folder));
    if (MessageDlg("The folder " + shown + " does not exist. Create it?", mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    if (QDir().mkpath(folder))
        return true;
    ShowError("The folder " + shown + " cannot be created.");
    return false;
}

void SetFileDialogAnswerer(TFileDialogAnswerer answerer) { FileAnswerer() = std::move(answerer); }

void SetDirectoryDialogAnswerer(TDirectoryDialogAnswerer answerer) { DirectoryAnswerer() = std::move(answerer); }

QStringList FileDialogFilters(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // A description that names its patterns already ("All files (*.*)")
        // gets them once, converted.
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf('(');
        if (open > 0 && description.endsWith(')'))
            description = description.left(open).trimmed();
        out << description + " (" + Patterns(parts[i + 1]) + ")";
    }
    return out;
}

std::string GraphicFilter()
{
    QStringList all;
    QStringList each;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString pattern = "*." + QString::fromLatin1(format).toLower();
        all << pattern;
        each << QString::fromLatin1(format).toUpper() + " (" + pattern + ")|" + pattern;
    }
    QString filter = "All (" + all.join(';') + ")|" + all.join(';');
    for (const QString& item : each)
        filter += "|" + item;
    return FromQString(filter);
}

TFileDialogRequest TOpenDialog::Request() const
{
    TFileDialogRequest request;
    request.Purpose = Purpose();
    request.Title = Title;
    request.Filter = Filter;
    request.NameFilters = FileDialogFilters(Filter);
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.FileName = FileName;
    request.DefaultExt = DefaultExt;
    request.Options = Options;
    return request;
}

bool TOpenDialog::RunDialog(QWidget* parent, TFileDialogRequest& request) const
{
    TFileDialogWindow dialog(parent);
    Prepare(dialog, request);
    QStringList history;
    for (const std::string& item : HistoryList)
        history << PathToQString(item);
    dialog.setHistory(history);
    if (ShowModal(dialog) != mrOk)
        return false;
    for (const QString& file : dialog.selectedFiles())
        request.Files.push_back(PathFromQString(file));
    const qsizetype index = request.NameFilters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        request.FilterIndex = static_cast<int>(index) + 1;
    return true;
}

bool TOpenDialog::Execute(QWidget* parent)
{
    TFileDialogRequest request = Request();
    const bool chosen = FileAnswerer() ? FileAnswerer()(request) : RunDialog(parent, request);
    if (!chosen || request.Files.empty())
        return false;
    FileName = request.Files.front();
    FileList = Has(Options, ofAllowMultiSelect) ? request.Files : std::vector<std::string>{FileName};
    FilterIndex = request.FilterIndex;
    return true;
}

namespace {

bool RunDirectoryDialog(TDirectoryDialogRequest& request)
{
    TFileDialogWindow dialog;
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(PathToQString(request.Directory));
    if (ShowModal(dialog) != mrOk)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    request.Directory = PathFromQString(files.first());
    return true;
}

// A name that is no directory yet: taken only as the options allow.
bool AcceptNewDirectory(const std::string& directory, TSelectDirOpts options)
{
    if ((options & SelectDirOpt(sdAllowCreate)) == 0)
        return false;
    if ((options & SelectDirOpt(sdPrompt)) != 0 &&
        MessageDlg("The specified directory does not exist. Create it?", mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
    if ((options & SelectDirOpt(sdPerformCreate)) != 0 && !QDir().mkpath(PathToQString(directory)))
        return false;
    return true;
}

} // namespace

bool SelectDirectory(std::string& directory, TSelectDirOpts options, int helpContext)
{
    TDirectoryDialogRequest request;
    request.Directory = directory;
    request.Options = options;
    request.HelpContext = helpContext;
    const bool chosen = DirectoryAnswerer() ? DirectoryAnswerer()(request) : RunDirectoryDialog(request);
    if (!chosen || request.Directory.empty())
        return false;
    if (!QFileInfo(PathToQString(request.Directory)).isDir() && !AcceptNewDirectory(request.Directory, options))
        return false;
    directory = request.Directory;
    return true;
}
