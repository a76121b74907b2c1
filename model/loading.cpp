#include "model/loading.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "platform/ui/formposition.h"

std::uint32_t TickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TfrmLoading::TfrmLoading(QWidget* owner) : TfrmLoading(owner, 0) {}

TfrmLoading::TfrmLoading(QWidget* owner, std::int32_t total)
    : QDialog(owner, Qt::Tool), ProgressBar1(new QProgressBar(this)), FStepTotal(total)
{
    setObjectName("frmLoading");
    setWindowTitle("Loading....");
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ProgressBar1);
    resize(400, 25);
    MoveToScreenCenter(*this);
}

TfrmLoading::~TfrmLoading()
{
    RestoreCursor();
}

void TfrmLoading::SetTickSource(std::function<std::uint32_t()> source)
{
    Ticks = source ? std::move(source) : TickCount;
}

void TfrmLoading::Advance(int n)
{
    CheckShowTime();
    const int value = std::max(ProgressBar1->value(), ProgressBar1->minimum()) + n;
    ProgressBar1->setValue(std::clamp(value, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TfrmLoading::ShowAfter(int milliseconds)
{
    if (milliseconds <= 0) {
        FShowTime = 0;
        show();
        return;
    }
    FShowTime = Ticks() + static_cast<std::uint32_t>(milliseconds);
    // 0 means "none": a due time that wraps onto it waits one tick longer.
    if (FShowTime == 0)
        FShowTime = 1;
}

void TfrmLoading::CheckShowTime()
{
    if (FShowTime == 0)
        return;
    // At or past the due time, also across the 32-bit wrap of the count.
    if (static_cast<std::int32_t>(Ticks() - FShowTime) < 0)
        return;
    FShowTime = 0;
    show();
}

void TfrmLoading::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A window system's own show (restored from an icon) is no new show.
    if (e->spontaneous())
        return;
    if (!FSavedCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FSavedCursor = true;
    }
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximum(FStepTotal);
}

void TfrmLoading::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    if (!e->spontaneous())
        RestoreCursor();
}

void TfrmLoading::RestoreCursor()
{
    if (!FSavedCursor)
        return;
    FSavedCursor = false;
    QGuiApplication::restoreOverrideCursor();
}

void TfrmLoading::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
