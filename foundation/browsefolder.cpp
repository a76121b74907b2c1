#include "foundation/browsefolder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <vector>

#include "foundation/fileutil.h"
#include "foundation/fileutilpaths.h"
#include "foundation/vclutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"
#include "platform/ui/windowhandle.h"

namespace {

THelpContextHandler& HelpHandler()
{
    static THelpContextHandler handler;
    return handler;
}

// Runs a call the first time the watched widget is shown.
class TFirstShow : public QObject {
public:
    TFirstShow(QWidget& widget, std::function<void()> call) : QObject(&widget), Call(std::move(call))
    {
        widget.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && Call) {
            auto call = std::move(Call);
            Call = nullptr;
            call();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Call;
};

// The text above the tree: a row of its own on top of the dialog's grid.
void AddTextAbove(QDialog& dialog, const QString& text)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    auto* label = new QLabel(text, &dialog); // owned by the dialog
    label->setObjectName(QStringLiteral("DialogText"));
    label->setWordWrap(true);
    if (!grid)
        return;
    struct TCell {
        QLayoutItem* Item;
        int Row, Column, RowSpan, ColumnSpan;
    };
    std::vector<TCell> cells;
    for (int i = grid->count() - 1; i >= 0; --i) {
        TCell cell{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(i, &cell.Row, &cell.Column, &cell.RowSpan, &cell.ColumnSpan);
        cell.Item = grid->takeAt(i);
        cells.push_back(cell);
    }
    for (const TCell& cell : cells)
        grid->addItem(cell.Item, cell.Row + 1, cell.Column, cell.RowSpan, cell.ColumnSpan);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
}

// What OK would choose now: the typed or clicked name (the dialog fills the
// name field from the view), else the folder shown. QFileDialog's own
// selectedFiles keeps stale view selections, so it is not asked.
std::string ChosenName(QFileDialog& dialog)
{
    const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text().trimmed() : QString();
    const QDir dir = dialog.directory();
    const QString path = text.isEmpty() ? dir.absolutePath() : QDir::cleanPath(dir.absoluteFilePath(text));
    return FileUtil::RemoveBackSlash(PathFromQString(path));
}

QPushButton* OkButton(QFileDialog& dialog)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

// Keeps OK enabled exactly on an existing directory, also when the dialog's
// own updates (which look at stale view selections) change it later.
class TOkGuard : public QObject {
public:
    TOkGuard(QFileDialog& dialog, QPushButton& ok) : QObject(&ok), Dialog(dialog), Ok(ok) { ok.installEventFilter(this); }
    void Apply() { Ok.setEnabled(FileUtil::DirExists(ChosenName(Dialog))); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && Ok.isEnabled() != FileUtil::DirExists(ChosenName(Dialog)))
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog& Dialog;
    QPushButton& Ok;
};

} // namespace

void SetHelpContextHandler(THelpContextHandler handler) { HelpHandler() = std::move(handler); }

void ApplicationHelpContext(int helpContext)
{
    if (const auto& handler = HelpHandler())
        handler(helpContext);
}

TBrowseFolderDlg::TBrowseFolderDlg(TComponent* owner) : TComponent(owner) {}

void TBrowseFolderDlg::Prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(QStringLiteral("Browse for Folder"));
    dialog.setSidebarUrls({QUrl::fromLocalFile(QStringLiteral("/"))});
    if (!DialogText.empty())
        AddTextAbove(dialog, ToQString(DialogText));
    const std::string start = FileUtil::DirExists(FolderName) ? FileUtil::ExpandPath(FolderName) : "/";
    dialog.setDirectory(PathToQString(start));
    SelectedName = start;
    if (HelpContext != 0) {
        if (auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
            QPushButton* help = box->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
            help->setObjectName(QStringLiteral("HelpButton"));
            help->setAutoDefault(false);
            const int context = HelpContext;
            QObject::connect(help, &QPushButton::clicked, [context] { ApplicationHelpContext(context); });
        }
    }
    if (QPushButton* ok = OkButton(dialog))
        (new TOkGuard(dialog, *ok))->Apply(); // owned by the button
    const auto changed = [this, &dialog] { SelectionChanged(dialog); };
    QObject::connect(&dialog, &QFileDialog::currentChanged, changed);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, changed);
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(edit, &QLineEdit::textChanged, changed);
    new TFirstShow(dialog, [this, &dialog] {
        if (Position == dpScreenCenter)
            CenterWindow(WindowHandle(&dialog));
        if (OnInitialized)
            OnInitialized(this);
    });
}

void TBrowseFolderDlg::SelectionChanged(QFileDialog& dialog)
{
    const std::string name = ChosenName(dialog);
    if (QPushButton* ok = OkButton(dialog))
        ok->setEnabled(FileUtil::DirExists(name));
    if (name == SelectedName)
        return;
    SelectedName = name;
    if (OnSelChanged)
        OnSelChanged(this);
}

bool TBrowseFolderDlg::Execute()
{
    if (BrowseKind == bfComputers)
        return false;
    QFileDialog dialog(nullptr);
    Prepare(dialog);
    // Application-modal: the other windows are disabled while it runs; the
    // window active before gets the focus back.
    QPointer<QWidget> active = QApplication::activeWindow();
    const int result = ShowModal(dialog);
    if (active)
        active->activateWindow();
    if (result != mrOk)
        return false;
    const std::string chosen = ChosenName(dialog);
    if (!FileUtil::DirExists(chosen))
        return false;
    FolderName = chosen;
    SelectedName = FolderName;
    return true;
}

namespace FileUtil {

bool BrowseDirectory(std::string& folderName, const std::string& dlgText, int helpContext)
{
    TBrowseFolderDlg dialog(nullptr);
    dialog.SetDialogText(dlgText);
    dialog.SetFolderName(folderName);
    dialog.SetHelpContext(helpContext);
    if (!dialog.Execute())
        return false;
    folderName = dialog.GetFolderName();
    return true;
}

bool BrowseComputer(std::string&, const std::string&, int) { return false; }

} // namespace FileUtil
