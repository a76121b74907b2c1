// Docking of the main window's two tool bars and two panels. The window
// takes the drag over from Qt: each bar or panel has a grip of its own (a
// dock widget's title bar, a strip at a tool bar's start) whose drag snaps
// to the edges of the controls already placed, shows the landing
// rectangle, docks the control on drop and floats it where a drag ends
// over no dock site.
#include "ide/maindock.h"

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <QRubberBand>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "ide/mainform.h"

namespace {

constexpr int Tolerance = 3;
constexpr int ToolBarThickness = 31;
constexpr int GripExtent = 8;
constexpr int FrameSettleMs = 150;

bool InRange(int value, int low, int high)
{
    return value >= low && value < high;
}

bool AlignedTo(const TDockReference& control, int align)
{
    return control.Align == align || control.Align == daClient;
}

Qt::ToolBarArea ToolBarAreaOf(int align)
{
    switch (align) {
    case daTop: return Qt::TopToolBarArea;
    case daBottom: return Qt::BottomToolBarArea;
    case daLeft: return Qt::LeftToolBarArea;
    default: return Qt::RightToolBarArea;
    }
}

Qt::DockWidgetArea DockAreaOf(int align)
{
    switch (align) {
    case daTop: return Qt::TopDockWidgetArea;
    case daBottom: return Qt::BottomDockWidgetArea;
    case daLeft: return Qt::LeftDockWidgetArea;
    default: return Qt::RightDockWidgetArea;
    }
}

int AlignOfToolBarArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::TopToolBarArea: return daTop;
    case Qt::BottomToolBarArea: return daBottom;
    case Qt::LeftToolBarArea: return daLeft;
    case Qt::RightToolBarArea: return daRight;
    default: return daNone;
    }
}

int AlignOfDockArea(Qt::DockWidgetArea area)
{
    switch (area) {
    case Qt::TopDockWidgetArea: return daTop;
    case Qt::BottomDockWidgetArea: return daBottom;
    case Qt::LeftDockWidgetArea: return daLeft;
    case Qt::RightDockWidgetArea: return daRight;
    default: return daNone;
    }
}

// The part of a bar or panel a docking drag starts from. It keeps the
// keyboard while dragging, so Escape reaches it.
class TDockGrip : public QWidget {
public:
    TDockGrip(TfrmMain& main, QWidget& control, QWidget* parent) : QWidget(parent), Main(main), Control(control)
    {
        setCursor(Qt::SizeAllCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        Pressed = true;
        PressAt = event->globalPosition().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!Pressed)
            return QWidget::mouseMoveEvent(event);
        const QPoint at = event->globalPosition().toPoint();
        if (!Dragging) {
            if ((at - PressAt).manhattanLength() < QApplication::startDragDistance())
                return;
            Dragging = true;
            grabKeyboard();
            Main.StartDock(&Control, PressAt);
        }
        Main.DockMove(at);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        Pressed = false;
        if (Dragging)
            Finish(event->globalPosition().toPoint(), false);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (Dragging && event->key() == Qt::Key_Escape) {
            Pressed = false;
            Finish(QPoint(), true);
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void hideEvent(QHideEvent* event) override
    {
        // A drag that loses its grip ends with the control where it was.
        Pressed = false;
        if (Dragging)
            Finish(QPoint(), true);
        QWidget::hideEvent(event);
    }

private:
    void Finish(const QPoint& at, bool cancelled)
    {
        Dragging = false;
        releaseKeyboard();
        Main.EndDock(at, cancelled);
    }

    TfrmMain& Main;
    QWidget& Control;
    bool Pressed = false;
    bool Dragging = false;
    QPoint PressAt;
};

// A dock widget's title bar: its caption and a close button (the View
// menu brings a closed panel back).
QWidget* MakeDockTitle(TfrmMain& main, QDockWidget& dock)
{
    auto* title = new TDockGrip(main, dock, &dock); // owned by the dock widget
    title->setObjectName(dock.objectName() + "Title");
    auto* layout = new QHBoxLayout(title); // owned by the title
    layout->setContentsMargins(4, 2, 2, 2);
    auto* caption = new QLabel(dock.windowTitle(), title);
    caption->setObjectName("Caption");
    layout->addWidget(caption, 1);
    auto* close = new QToolButton(title);
    close->setObjectName("CloseButton");
    close->setAutoRaise(true);
    close->setIcon(title->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip("Close");
    QObject::connect(close, &QToolButton::clicked, &dock, &QDockWidget::close);
    layout->addWidget(close);
    return title;
}

// A tool bar's grip: a strip before its first button, in the bar's margin
// (it is no action, so the bar's actions stay its buttons).
class TToolBarGrip : public TDockGrip {
public:
    TToolBarGrip(TfrmMain& main, QToolBar& bar) : TDockGrip(main, bar, &bar), Bar(bar)
    {
        setObjectName(bar.objectName() + "Grip");
        bar.installEventFilter(this);
        QObject::connect(&bar, &QToolBar::orientationChanged, this, [this] { Place(); });
        Place();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            Place();
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        if (Bar.orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
    }

private:
    void Place()
    {
        const bool across = Bar.orientation() == Qt::Horizontal;
        Bar.setContentsMargins(across ? GripExtent : 0, across ? 0 : GripExtent, 0, 0);
        setGeometry(across ? QRect(0, 0, GripExtent, Bar.height()) : QRect(0, 0, Bar.width(), GripExtent));
        raise();
    }

    QToolBar& Bar;
};

} // namespace

int FindDockEdge(const TDockReference& control, int edges, QRect& dockRect, int y, int x, int thickness,
                 const TDockClient& client)
{
    if (!control.Docked)
        return daNone;
    const int top = control.Rect.top();
    const int left = control.Rect.left();
    const int bottom = top + control.Rect.height();
    const int right = left + control.Rect.width();
    QRect found;
    int align = daNone;
    if ((edges & debTop) && AlignedTo(control, daTop) && InRange(x, 0, client.Width) &&
        InRange(y, top - Tolerance, top + Tolerance)) {
        found = QRect(0, top, client.Width, thickness);
        align = daTop;
    } else if ((edges & debBottom) && AlignedTo(control, daBottom) && InRange(x, 0, client.Width) &&
               InRange(y, bottom - Tolerance, bottom + Tolerance)) {
        found = QRect(0, bottom - thickness, client.Width, thickness);
        align = daBottom;
    } else if ((edges & debLeft) && AlignedTo(control, daLeft) && InRange(x, left - Tolerance, left + Tolerance) &&
               InRange(y, top, bottom)) {
        found = QRect(left, top, thickness, bottom - top);
        align = daLeft;
    } else if ((edges & debRight) && AlignedTo(control, daRight) &&
               InRange(x, right - Tolerance, right + Tolerance) && InRange(y, top, bottom)) {
        found = QRect(right - thickness, top, thickness, bottom - top);
        align = daRight;
    }
    if (align != daNone)
        dockRect = found.translated(client.Origin);
    return align;
}

QRect KeepInside(const QRect& rect, const QRect& area)
{
    if (area.isEmpty())
        return rect;
    const QSize size = rect.size().boundedTo(area.size());
    const int x = std::clamp(rect.x(), area.left(), area.right() + 1 - size.width());
    const int y = std::clamp(rect.y(), area.top(), area.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

int FindDockTarget(const std::vector<TDockReference>& controls, int edges, int thickness, QRect& dockRect, int y,
                   int x, const TDockClient& client)
{
    for (const TDockReference& control : controls)
        if (const int align = FindDockEdge(control, edges, dockRect, y, x, thickness, client); align != daNone)
            return align;
    return daNone;
}

// The drag's state for its length.
struct TfrmMain::MainDragDockObject {
    QWidget* Control = nullptr;
    QSize Undocked;   // the control's size when the drag started
    QPoint GrabAt;    // the pointer's place in the control
    QRect DockRect;   // screen: the landing rectangle, else where it would float
    QRubberBand Band{QRubberBand::Rectangle};
};

void TfrmMain::TDragDockFree::operator()(MainDragDockObject* object) const
{
    delete object;
}

void TfrmMain::BuildDocking()
{
    for (QToolBar* bar : {StandardTB, ToolsTB}) {
        bar->setMovable(false);
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        new TToolBarGrip(*this, *bar); // owned by the bar
    }
    Properties->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    Components->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    for (QDockWidget* panel : {Properties, Components}) {
        // Not movable: Qt's own drag would place it by its rules.
        panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
        panel->setTitleBarWidget(MakeDockTitle(*this, *panel));
    }
}

void TfrmMain::ShowToolBar(QToolBar* bar)
{
    bar->show();
    if (QWidget* own = bar->window(); own != this)
        own->show();
}

const QRubberBand* TfrmMain::GetDockRubberBand() const
{
    return FDragDockObject ? &FDragDockObject->Band : nullptr;
}

TDockClient TfrmMain::DockClient() const
{
    const int below = menuWidget() ? menuWidget()->geometry().bottom() + 1 : 0;
    return {width(), mapToGlobal(QPoint(0, below))};
}

std::vector<TDockReference> TfrmMain::DockReferences() const
{
    const int below = DockClient().Origin.y() - mapToGlobal(QPoint(0, 0)).y();
    std::vector<TDockReference> references;
    const auto add = [&](QWidget* control, int align, bool docked) {
        references.push_back({control->geometry().translated(0, -below), align,
                              docked && control->parentWidget() == this && !control->isHidden()});
    };
    add(StandardTB, AlignOfToolBarArea(toolBarArea(StandardTB)), true);
    add(ToolsTB, AlignOfToolBarArea(toolBarArea(ToolsTB)), true);
    add(Components, AlignOfDockArea(dockWidgetArea(Components)), !Components->isFloating());
    add(Properties, AlignOfDockArea(dockWidgetArea(Properties)), !Properties->isFloating());
    add(Flowchart, daClient, true);
    return references;
}

void TfrmMain::StartDock(QWidget* control, const QPoint& global)
{
    if (FDragDockObject)
        return;
    if (control == Components)
        ComponentsStartDock(global);
    else
        MainStartDock(control, global);
}

void TfrmMain::ComponentsStartDock(const QPoint& global)
{
    // The palette's window would go with the panel's native windows.
    ReleasePalette();
    MainStartDock(Components, global);
}

void TfrmMain::MainStartDock(QWidget* sender, const QPoint& global)
{
    FDragDockObject.reset(new MainDragDockObject);
    FDragDockObject->Control = sender;
    FDragDockObject->Undocked = sender->size();
    FDragDockObject->GrabAt = global - sender->mapToGlobal(QPoint(0, 0));
    FDragDockObject->Band.setObjectName("DockRubberBand");
    FDockAlign = daNone;
}

void TfrmMain::DockMove(const QPoint& global)
{
    if (FDragDockObject)
        FormDockOver(FDragDockObject->Control, global);
}

bool TfrmMain::FormDockOver(QWidget* source, const QPoint& global)
{
    FDockAlign = daNone;
    if (!FDragDockObject)
        return false;
    MainDragDockObject& drag = *FDragDockObject;
    drag.DockRect = QRect(global - drag.GrabAt, drag.Undocked);
    int edges = 0;
    int thickness = 0;
    if (source == StandardTB || source == ToolsTB) {
        edges = AllDockEdges;
        thickness = ToolBarThickness;
    } else if (source == Properties) {
        edges = debLeft | debRight;
        thickness = drag.Undocked.width();
    } else if (source == Components) {
        edges = debTop | debBottom;
        thickness = drag.Undocked.height();
    }
    const TDockClient client = DockClient();
    const QPoint at = global - client.Origin;
    const int below = client.Origin.y() - mapToGlobal(QPoint(0, 0)).y();
    // Over the menu bar, outside the window or with no edge: no dock site.
    const bool inClient = InRange(at.x(), 0, client.Width) && InRange(at.y(), 0, height() - below);
    QRect landing;
    if (edges && inClient)
        FDockAlign = static_cast<unsigned char>(
            FindDockTarget(DockReferences(), edges, thickness, landing, at.y(), at.x(), client));
    if (FDockAlign == daNone) {
        drag.Band.hide();
        return false;
    }
    drag.DockRect = landing;
    drag.Band.setGeometry(landing);
    drag.Band.show();
    return true;
}

void TfrmMain::FormDockDrop(QWidget* source)
{
    const QRect rect = FDragDockObject->DockRect;
    if (auto* bar = qobject_cast<QToolBar*>(source)) {
        QWidget* floating = bar->window() != this ? bar->window() : nullptr;
        addToolBar(ToolBarAreaOf(FDockAlign), bar);
        bar->show();
        if (floating)
            floating->deleteLater();
        return;
    }
    auto* panel = qobject_cast<QDockWidget*>(source);
    if (!panel)
        return;
    if (panel->isFloating())
        panel->setFloating(false);
    addDockWidget(DockAreaOf(FDockAlign), panel);
    panel->show();
    const bool across = FDockAlign == daTop || FDockAlign == daBottom;
    resizeDocks({panel}, {across ? rect.height() : rect.width()}, across ? Qt::Vertical : Qt::Horizontal);
}

QRect TfrmMain::ScreenAreaAt(const QPoint& global) const
{
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void TfrmMain::KeepOnScreen(QWidget* window, const QPoint& global)
{
    const QRect area = ScreenAreaAt(global);
    const QRect frame = window->frameGeometry();
    const QRect kept = KeepInside(frame, area);
    if (kept.size() != frame.size())
        window->resize(window->size() - (frame.size() - kept.size()));
    if (kept.topLeft() != frame.topLeft())
        window->move(kept.topLeft());
}

void TfrmMain::PlaceFloating(QWidget* window, const QRect& rect)
{
    const QPoint at = rect.center();
    window->setGeometry(KeepInside(rect, ScreenAreaAt(at)));
    window->show();
    KeepOnScreen(window, at);
    // The window manager adds its frame once the window is mapped.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(FrameSettleMs, this, [this, guard, at] {
        if (guard && guard->isVisible())
            KeepOnScreen(guard, at);
    });
}

void TfrmMain::FloatControl(QWidget* control, const QRect& rect)
{
    if (auto* panel = qobject_cast<QDockWidget*>(control)) {
        panel->setFloating(true);
        PlaceFloating(panel, rect);
        return;
    }
    auto* bar = qobject_cast<QToolBar*>(control);
    if (!bar)
        return;
    QWidget* own = bar->window();
    if (own == this) {
        own = new QWidget(this, Qt::Tool); // owned by the window
        own->setObjectName(bar->objectName() + "Window");
        own->setWindowTitle(bar->windowTitle());
        auto* layout = new QHBoxLayout(own); // owned by the tool window
        layout->setContentsMargins(0, 0, 0, 0);
        removeToolBar(bar);
        bar->setOrientation(Qt::Horizontal);
        layout->addWidget(bar);
        bar->show();
    }
    PlaceFloating(own, QRect(rect.topLeft(), own->sizeHint().expandedTo(QSize(1, 1))));
}

void TfrmMain::EndDock(const QPoint& global, bool cancelled)
{
    if (!FDragDockObject)
        return;
    QWidget* sender = FDragDockObject->Control;
    bool overDockSite = false;
    if (!cancelled && FormDockOver(sender, global)) {
        FormDockDrop(sender);
        overDockSite = true;
    }
    if (sender == Components)
        ComponentsEndDock(overDockSite, cancelled);
    else
        MainEndDock(sender, overDockSite, cancelled);
}

void TfrmMain::MainEndDock(QWidget* sender, bool overDockSite, bool cancelled)
{
    if (!cancelled && !overDockSite)
        FloatControl(sender, FDragDockObject->DockRect);
    FDragDockObject.reset();
    FDockAlign = daNone;
}

void TfrmMain::ComponentsEndDock(bool overDockSite, bool cancelled)
{
    MainEndDock(Components, overDockSite, cancelled);
    EmbedPalette();
}
