#include "ide/recovery/keptcopieslist.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/dialogs.h"
#include "platform/ui/qtstring.h"

namespace {

const char* const Explanation =
    "Korvex ended before these projects were saved; their unsaved changes were kept. For each, Restore opens it in "
    "this window as the project itself (unsaved until you save it), Discard removes the kept copy, and Later keeps "
    "it and lists it again at the next start.";

QTableWidgetItem* ReadOnlyItem(const std::string& text)
{
    auto* item = new QTableWidgetItem(ToQString(text)); // the table owns it
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

std::string EndedText(const TKeptCopyRecord& copy)
{
    const std::string when = copy.When.empty() ? "at an unknown time" : copy.When;
    return copy.Ended.empty() ? when : when + ", " + copy.Ended;
}

} // namespace

TfrmKeptCopies::TfrmKeptCopies(QWidget* parent, std::vector<TKeptCopyRecord> copies)
    : QDialog(parent), Copies(std::move(copies))
{
    setWindowTitle("Unsaved Work Kept");
    setObjectName("frmKeptCopies");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(Explanation, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    Table = new QTableWidget(static_cast<int>(Copies.size()), 4, this);
    Table->setHorizontalHeaderLabels({"Project", "Ended", "Kept in", "Answer"});
    Table->verticalHeader()->hide();
    for (std::size_t row = 0; row < Copies.size(); ++row) {
        const int r = static_cast<int>(row);
        Table->setItem(r, 0, ReadOnlyItem(KeptProjectName(Copies[row])));
        Table->setItem(r, 1, ReadOnlyItem(EndedText(Copies[row])));
        Table->setItem(r, 2, ReadOnlyItem(Copies[row].Folder));
        auto* answer = new QComboBox(Table);
        answer->setObjectName(QString("Answer%1").arg(r));
        answer->addItems({"Restore", "Discard", "Later"});
        // Return alone restores the newest, as the one question once did.
        answer->setCurrentIndex(static_cast<int>(row == 0 ? TKeptCopyAnswer::Restore : TKeptCopyAnswer::Later));
        QObject::connect(answer, &QComboBox::currentIndexChanged, this, [this, row] { OnlyOneRestore(row); });
        Table->setCellWidget(r, 3, answer);
        Answers.push_back(answer);
    }
    Table->resizeColumnsToContents();
    layout->addWidget(Table);
    OkButton = new QPushButton("OK", this);
    CancelButton = new QPushButton("Cancel", this);
    layout->addLayout(OkCancelRow(*this, *OkButton, *CancelButton));
    OkButton->setDefault(true);
    resize(FittingWidth(), 160 + 30 * static_cast<int>(std::min<std::size_t>(Copies.size(), 10)));
    if (!Answers.empty())
        Answers.front()->setFocus();
}

// Wide enough to show every column whole (the project's name first), but
// never wider than the screen: a long path then scrolls instead.
int TfrmKeptCopies::FittingWidth() const
{
    int wanted = 2 * Table->frameWidth() + Table->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < Table->columnCount(); ++column)
        wanted += Table->columnWidth(column);
    const QMargins margins = layout()->contentsMargins();
    wanted += margins.left() + margins.right();
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int most = shown ? shown->availableGeometry().width() * 9 / 10 : wanted;
    return std::max(std::min(wanted, most), std::min(760, most));
}

TKeptCopyAnswer TfrmKeptCopies::GetAnswer(std::size_t row) const
{
    return static_cast<TKeptCopyAnswer>(Answers.at(row)->currentIndex());
}

void TfrmKeptCopies::SetAnswer(std::size_t row, TKeptCopyAnswer answer)
{
    Answers.at(row)->setCurrentIndex(static_cast<int>(answer));
}

void TfrmKeptCopies::OnlyOneRestore(std::size_t chosen)
{
    if (GetAnswer(chosen) != TKeptCopyAnswer::Restore)
        return;
    for (std::size_t row = 0; row < Answers.size(); ++row)
        if (row != chosen && GetAnswer(row) == TKeptCopyAnswer::Restore)
            SetAnswer(row, TKeptCopyAnswer::Later);
}
