#include "controls/tooledit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

// The first local file of a drop, or empty.
QString DroppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

QString Patterns(const QString& patterns)
{
    QStringList list = patterns.split(';', Qt::SkipEmptyParts);
    for (QString& p : list)
        if (p.trimmed() == "*.*")
            p = "*";
    return list.join(' ');
}

// The chosen entry of a dialog the modal runner closed with OK.
std::string Chosen(QFileDialog& dialog)
{
    if (ShowModal(dialog) != mrOk)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::string() : FromQString(files.first());
}

} // namespace

QStringList FileDialogFilters(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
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

TFileDirEdit::TFileDirEdit(QWidget* owner) : TControl<QLineEdit>(owner), Button(new QToolButton(this))
{
    Button->setText("...");
    Button->setCursor(Qt::ArrowCursor);
    Button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(Button, &QToolButton::clicked, this, [this] { ButtonClick(); });
    QObject::connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    resize(185, 21);
}

std::string TFileDirEdit::GetText() const
{
    return FromQString(text());
}

void TFileDirEdit::SetText(const std::string& text)
{
    setText(ToQString(text));
}

void TFileDirEdit::resizeEvent(QResizeEvent* e)
{
    TControl<QLineEdit>::resizeEvent(e);
    const int side = height() - 4;
    Button->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

void TFileDirEdit::dragEnterEvent(QDragEnterEvent* e)
{
    if (DroppedFile(e->mimeData()).isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void TFileDirEdit::dropEvent(QDropEvent* e)
{
    const QString file = DroppedFile(e->mimeData());
    if (file.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    ReceptFileDir(FromQString(file));
}

TDirectoryEdit::TDirectoryEdit(QWidget* owner) : TFileDirEdit(owner) {}

void TDirectoryEdit::ButtonClick()
{
    const QString current = text();
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QDir::rootPath();
    QFileDialog dialog(window(), QString(), start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const std::string chosen = Chosen(dialog);
    if (!chosen.empty())
        SetText(chosen);
}

void TDirectoryEdit::ReceptFileDir(const std::string& fileName)
{
    const QFileInfo info(ToQString(fileName));
    SetText(FromQString(info.isDir() ? info.absoluteFilePath() : info.absolutePath()));
}

TFilenameEdit::TFilenameEdit(QWidget* owner) : TFileDirEdit(owner) {}

void TFilenameEdit::ButtonClick()
{
    QFileDialog dialog(window(), QString(), ToQString(InitialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(FileDialogFilters(Filter));
    if (!text().isEmpty())
        dialog.selectFile(text());
    const std::string chosen = Chosen(dialog);
    if (!chosen.empty())
        SetText(chosen);
}

void TFilenameEdit::ReceptFileDir(const std::string& fileName)
{
    SetText(fileName);
}
