// The designer's Java windows in the main window: the palette embedded in
// its tab, a property editor hosted beside the grid, the form windows kept
// above the main window beside its panels.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ide/formwindowpick.h"
#include "ide/formwindowplace.h"
#include "ide/mainform.h"
#include "ide/parametergrid.h"
#include "ide/propertyparent.h"
#include "javatools/panelcraft.h"
#include "platform/ui/dialogs.h"
#include "model/formcachebase.h"
#include "model/mosapplication.h"
#include "platform/win/javawindows/javawindows.h"

namespace {

// How often a form's window is looked for after the designer was told to show it.
constexpr int FormWindowStepMs = 100;
// How long a window Java's event thread or another process shows is looked
// for: a loaded machine (a sanitizer build beside other builds) delays
// Java's frames by many seconds, and each look ends once its window came.
constexpr int LateWindowMs = 60000;
// Room between the property grid and an editor opened beside it.
constexpr int EditorGap = 4;

// Calls check on the owner's thread each time a hold's connection
// (descriptor, -1 without a display) has events to read.
void CheckOnHoldEvents(QObject& owner, int descriptor, const std::function<void()>& check)
{
    if (descriptor < 0)
        return;
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &owner); // owned by the owner
    QObject::connect(notifier, &QSocketNotifier::activated, &owner, check);
}

// Keeps an embedded Java window (the palette, a property editor) on its
// container's area (in the container's top-level window, its parent): Java
// moves and re-sizes its frame by itself after the reparenting, and Qt,
// which takes the place it gave last as still true, would not put it back.
// A window manager that framed the window unmaps it when it lets it go,
// after it showed in its container: it is mapped again while its container
// shows. One that saw the unmapping before the reparenting puts it on the
// root: it is taken back.
class TEmbeddedHold : public QObject {
public:
    TEmbeddedHold(QWidget& container, unsigned long window, const char* name)
        : QObject(&container), Container(container), Hold(window)
    {
        setObjectName(name);
        container.installEventFilter(this);
        CheckOnHoldEvents(*this, Hold.Descriptor(), [this] { Place(); });
        Place();
        Hold.SetShown(container.isVisible());
        RetryWhileQueued();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)
            Place();
        if (type == QEvent::Show || type == QEvent::Hide) {
            Hold.SetShown(type == QEvent::Show);
            RetryWhileQueued();
        }
        return false;
    }

private:
    void Place()
    {
        const qreal ratio = Container.devicePixelRatioF();
        if (const WId parent = Container.window()->internalWinId())
            Hold.SetParent(static_cast<unsigned long>(parent));
        const QPoint at = Container.mapTo(Container.window(), QPoint(0, 0));
        Hold.SetPlace(qRound(at.x() * ratio), qRound(at.y() * ratio), qRound(Container.width() * ratio),
                      qRound(Container.height() * ratio));
        RetryWhileQueued();
    }

    // A window that kept changing outlasts one check: the rest waits in
    // the queue, which the descriptor no longer tells of.
    void RetryWhileQueued()
    {
        if (Hold.HasQueuedEvents())
            QTimer::singleShot(HoldRetryMs, this, [this] { Place(); });
    }

    static constexpr int HoldRetryMs = 100;

    QWidget& Container;
    TJavaWindowHold Hold;
};

// Keeps a form's window above the main window for as long as the window
// lives; gone with it.
class TFormOwnerHold : public QObject {
public:
    TFormOwnerHold(QObject& main, unsigned long window, unsigned long owner)
        : QObject(&main), Hold(window, owner)
    {
        setObjectName(NameFor(window));
        CheckOnHoldEvents(*this, Hold.Descriptor(), [this] { Check(); });
        Check();
    }

    static QString NameFor(unsigned long window) { return QStringLiteral("FormOwnerHold%1").arg(window); }

private:
    void Check()
    {
        if (!Hold.Check())
            deleteLater();
    }

    TJavaWindowOwnerHold Hold;
};

// The form window a look has still to activate: a later Edit Form takes its
// place, or the earlier window would come in front of the one the user
// asked for last once the window manager shows it.
std::weak_ptr<bool> PendingActivation;

} // namespace

void TfrmMain::LookUntilDone(int stepMs, std::function<bool()> look)
{
    auto* timer = new QTimer(this); // owned by the window, gone once done
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, this, [timer, clock, look = std::move(look)] {
        if (look() || clock->elapsed() >= LateWindowMs)
            timer->deleteLater();
    });
    timer->start(stepMs);
}

// The palette and the editors' windows --------------------------------------

bool TfrmMain::FindJavaWindow(int kind, int waitMs)
{
    unsigned long& found = kind == jwkPalette ? FPaletteWnd : FPropertyEditorWnd;
    // An earlier editor's window may be gone or reused: only this search counts.
    found = 0;
    if (QGuiApplication::platformName() != "xcb")
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        found = ::FindJavaWindow(static_cast<TJavaWindowKind>(kind));
        if (found)
            return true;
        if (timer.elapsed() >= waitMs)
            return false;
        // The designer's sent messages wait for the main thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

void TfrmMain::EmbedPalette()
{
    if (!FPaletteWnd || FPaletteEmbedded)
        return;
    // Embedded again after a hand-back: the same window keeps its wrapper.
    if (!FPaletteForeign || FPaletteForeign->winId() != FPaletteWnd)
        FPaletteForeign = QWindow::fromWinId(FPaletteWnd);
    if (!FPaletteForeign)
        return;
    FPaletteContainer = QWidget::createWindowContainer(FPaletteForeign, PalleteTab);
    FPaletteContainer->setObjectName("PaletteContainer");
    new TEmbeddedHold(*FPaletteContainer, FPaletteWnd, "PaletteHold"); // owned by the container
    PalleteTab->layout()->addWidget(FPaletteContainer);
    FPaletteContainer->show();
    FPaletteForeign->show();
    FPaletteEmbedded = true;
    if (FPaletteNote)
        FPaletteNote->hide();
}

void TfrmMain::ReleasePalette(bool shown)
{
    if (!FPaletteEmbedded)
        return;
    FPaletteEmbedded = false;
    delete FPaletteContainer->findChild<QObject*>("PaletteHold", Qt::FindDirectChildrenOnly);
    // Back to the desktop before the container goes, which would take the
    // designer's window with it.
    FPaletteForeign->hide();
    FPaletteForeign->setParent(nullptr);
    delete FPaletteContainer;
    FPaletteContainer = nullptr;
    // Every designer of the machine shares the one palette: a window made
    // later finds it shown.
    if (shown)
        FPaletteForeign->show();
}

void TfrmMain::GiveBackEditor()
{
    if (!FEditorForeign)
        return;
    if (FPropertyParent)
        delete FPropertyParent->findChild<QObject*>("EditorHold");
    // Back to the desktop before the host goes (which would take Java's
    // window with it), hidden: a shown window of the process keeps its
    // event loop running after the main window closed.
    FEditorForeign->hide();
    FEditorForeign->setParent(nullptr);
    delete std::exchange(FEditorForeign, nullptr);
}

namespace {

// Beside the grid's row (right of it, else left of it), on the screen.
QRect EditorPlace(const QWidget& grid, int rowTop, const QSize& size)
{
    const QRect area(grid.mapToGlobal(QPoint(0, 0)), grid.size());
    const int top = std::max(area.top(), std::min(area.top() + rowTop, area.bottom() - size.height()));
    QRect place(QPoint(area.right() + EditorGap, top), size);
    const QScreen* screen = grid.screen();
    if (!screen)
        return place;
    const QRect room = screen->availableGeometry();
    if (place.right() > room.right())
        place.moveLeft(std::max(room.left(), area.left() - EditorGap - size.width()));
    if (place.bottom() > room.bottom())
        place.moveBottom(room.bottom());
    if (place.top() < room.top())
        place.moveTop(room.top());
    return place;
}

} // namespace

void TfrmMain::HostPropertyEditor()
{
    TJavaWindowRect rect;
    if (!FPropertyEditorWnd || !JavaWindowRect(FPropertyEditorWnd, rect))
        return;
    TPropertyParent host(this);
    // Java opens its editor wherever it likes (the screen's corner): it goes
    // beside the row it edits.
    const int rowTop = std::min(PropertyGrid->GetRow(), PropertyGrid->GetRowCount()) * PropertyGrid->GetRowHeight();
    const QPoint gridOrigin = PropertyGrid->mapTo(ScrollBox1, QPoint(0, 0));
    host.setGeometry(EditorPlace(*ScrollBox1, rowTop + gridOrigin.y(), QSize(rect.Width, rect.Height)));
    FEditorForeign = QWindow::fromWinId(FPropertyEditorWnd);
    if (!FEditorForeign)
        return;
    auto* layout = new QVBoxLayout(&host); // owned by the host
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* container = QWidget::createWindowContainer(FEditorForeign, &host);
    container->setObjectName("EditorContainer");
    layout->addWidget(container);
    // A window manager frames the editor before it is taken in, and lets
    // go of it (unmapping it) a moment later: the host would stay empty.
    new TEmbeddedHold(*container, FPropertyEditorWnd, "EditorHold"); // owned by the container
    FPropertyParent = &host;
    struct TForget {
        TfrmMain& Main;
        ~TForget()
        {
            Main.GiveBackEditor();
            Main.FPropertyParent = nullptr;
        }
    } forget{*this};
    ShowModal(host);
}

namespace {

// The shown form window that is the designer's: the one nearest to where
// the designer knows its window. Forms may share a title, and windows with
// the same rectangle take the same place.
const TJavaWindowRect* WindowAt(const std::array<std::int32_t, 4>& known, const std::vector<TJavaWindowRect>& shown)
{
    const TJavaWindowRect* nearest = nullptr;
    for (const TJavaWindowRect& rect : shown)
        if (!nearest || WindowDistance(known, rect) < WindowDistance(known, *nearest))
            nearest = &rect;
    return nearest;
}

} // namespace

bool TfrmMain::ActivateFormWindow(CPanelcraft& designer, const std::vector<unsigned long>& frames, bool again)
{
    // The user went on to another form, or closed the project: nothing is
    // left to bring in front.
    if (FDesigner != &designer)
        return true;
    const unsigned long frame = FormWindowOf(designer, frames);
    if (!frame)
        return false;
    return (!again && IsActiveWindow(frame)) || ActivateJavaWindow(frame);
}

void TfrmMain::KeepFormsAbove(const std::string& shownTitle, CPanelcraft* activate)
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    const unsigned long owner = static_cast<unsigned long>(winId());
    auto placed = std::make_shared<std::set<const CPanelcraft*>>();
    auto activated = std::make_shared<bool>(!activate);
    // Superseding one, this request goes to the window manager even for a
    // window in front now: the earlier one may still be on its way there.
    bool superseded = false;
    if (activate) {
        const std::shared_ptr<bool> earlier = PendingActivation.lock();
        superseded = earlier && !*earlier;
        if (earlier)
            *earlier = true;
        PendingActivation = activated;
    }
    const auto look = [this, placed, activated, owner, shownTitle, activate, superseded] {
        const std::vector<unsigned long> frames = FindJavaFrames(shownTitle);
        for (const unsigned long frame : frames)
            if (!findChild<TFormOwnerHold*>(TFormOwnerHold::NameFor(frame), Qt::FindDirectChildrenOnly))
                new TFormOwnerHold(*this, frame, owner); // owned by the window
        // Every form window of the project, each through its own designer
        // (where the IDE shows a form is no move of the form), beside the
        // panels, never over them: the free area is what the docked panels
        // leave of the window, as it is now.
        std::vector<TJavaWindowRect> shown;
        for (const unsigned long frame : FindJavaFrames(""))
            if (TJavaWindowRect rect; JavaWindowRect(frame, rect))
                shown.push_back(rect);
        std::vector<std::pair<CPanelcraft*, std::array<std::int32_t, 4>>> known;
        bool all = true;
        for (CPanelcraft* designer : FormDesigners()) {
            std::array<std::int32_t, 4> inside{};
            if (designer->FormWindowInside(inside))
                known.emplace_back(designer, inside);
            else if (!placed->count(designer))
                all = false;
        }
        // A window the designer shows may not be on the screen yet: it
        // would be taken for another's.
        if (shown.size() < known.size()) {
            known.clear();
            all = false;
        }
        const QRect free(Flowchart->mapToGlobal(QPoint(0, 0)), Flowchart->size());
        for (const auto& [designer, inside] : known) {
            const TJavaWindowRect* window = WindowAt(inside, shown);
            if (placed->count(designer) || !window)
                continue;
            const QRect at(window->Left, window->Top, window->Width, window->Height);
            const QPoint place = FormWindowPlace(at, free);
            if (place != at.topLeft())
                designer->ShowFormAt(place.x(), place.y());
            placed->insert(designer);
        }
        // Once: the look goes on while another form's window is to come.
        // A window already in front is not asked for again: that request
        // could come after the user minimised it, and undo that.
        if (!*activated)
            *activated = ActivateFormWindow(*activate, frames, superseded);
        return !frames.empty() && all;
    };
    LookUntilDone(FormWindowStepMs, look);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    TForm<QMainWindow>::resizeEvent(event);
    // A smaller window (a maximized one restored) leaves the form windows
    // placed in the larger one over its panels: they are placed again once
    // the panels have their new places.
    const QSize now = event->size();
    const QSize before = event->oldSize();
    if (before.isValid() && (now.width() < before.width() || now.height() < before.height()) &&
        !FormDesigners().empty())
        QTimer::singleShot(FormWindowStepMs, this, [this] { KeepFormsAbove(""); });
}
