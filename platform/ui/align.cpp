#include "platform/ui/align.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {

const char* const AlignProperty = "korvexAlign";
const char* const SuspendProperty = "korvexAlignSuspended";
const char* const WatcherName = "korvexAlignWatcher";

int SuspendCount(const QWidget& parent) { return parent.property(SuspendProperty).toInt(); }

void DoAlign(QWidget& parent);

// Watches a parent and its aligned children and lays them out again when
// sizes or visibility change. A child of the parent, so it goes with it.
class TAlignWatcher : public QObject {
public:
    explicit TAlignWatcher(QWidget& parent) : QObject(&parent), Parent(parent)
    {
        setObjectName(WatcherName);
        parent.installEventFilter(this);
    }

    void Watch(QWidget& child)
    {
        std::erase_if(Watched, [](const QPointer<QWidget>& w) { return w.isNull(); });
        if (std::find(Watched.begin(), Watched.end(), &child) != Watched.end())
            return;
        Watched.push_back(&child);
        child.installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override;

    void Realign()
    {
        if (Busy || SuspendCount(Parent) > 0)
            return;
        Busy = true;
        DoAlign(Parent);
        Busy = false;
    }

private:
    bool Relevant(QObject* object, QEvent::Type type) const
    {
        if (object == &Parent)
            return type == QEvent::Resize || type == QEvent::Show || type == QEvent::LayoutRequest;
        return type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
               type == QEvent::ParentChange;
    }

    QWidget& Parent;
    std::vector<QPointer<QWidget>> Watched;
    bool Busy = false;
};

TAlignWatcher* WatcherOf(QWidget& parent)
{
    return static_cast<TAlignWatcher*>(parent.findChild<QObject*>(WatcherName, Qt::FindDirectChildrenOnly));
}

TAlignWatcher& EnsureWatcher(QWidget& parent)
{
    if (auto* watcher = WatcherOf(parent))
        return *watcher;
    return *new TAlignWatcher(parent); // owned by the parent
}

std::vector<QWidget*> AlignedChildren(QWidget& parent, TAlign align)
{
    std::vector<QWidget*> children;
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !child->isHidden() && GetAlign(*child) == align)
            children.push_back(child);
    }
    // The one nearer the edge it aligns to comes first; ties keep the order
    // of creation.
    const auto key = [align](const QWidget* w) {
        switch (align) {
        case alTop: return w->y();
        case alBottom: return -(w->y() + w->height());
        case alLeft: return w->x();
        case alRight: return -(w->x() + w->width());
        default: return 0;
        }
    };
    std::stable_sort(children.begin(), children.end(),
                     [&](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
    return children;
}

void Place(QWidget& child, TAlign align, QRect& area)
{
    const int w = std::min(child.width(), std::max(area.width(), 0));
    const int h = std::min(child.height(), std::max(area.height(), 0));
    switch (align) {
    case alTop:
        child.setGeometry(area.left(), area.top(), std::max(area.width(), 0), h);
        area.setTop(area.top() + h);
        break;
    case alBottom:
        child.setGeometry(area.left(), area.top() + area.height() - h, std::max(area.width(), 0), h);
        area.setHeight(area.height() - h);
        break;
    case alLeft:
        child.setGeometry(area.left(), area.top(), w, std::max(area.height(), 0));
        area.setLeft(area.left() + w);
        break;
    case alRight:
        child.setGeometry(area.left() + area.width() - w, area.top(), w, std::max(area.height(), 0));
        area.setWidth(area.width() - w);
        break;
    case alClient:
        child.setGeometry(area.left(), area.top(), std::max(area.width(), 0), std::max(area.height(), 0));
        break;
    case alNone:
        break;
    }
}

bool TAlignWatcher::eventFilter(QObject* object, QEvent* event)
{
    if (Busy || !Relevant(object, event->type()))
        return false;
    Realign();
    // An aligned child that moved to another parent is laid out there.
    auto* child = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::ParentChange && child && child->parentWidget() != &Parent &&
        child->parentWidget() && !child->isWindow() && GetAlign(*child) != alNone)
        AlignControls(*child->parentWidget());
    return false;
}

void DoAlign(QWidget& parent)
{
    QRect area = parent.contentsRect();
    for (const TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (QWidget* child : AlignedChildren(parent, align))
            Place(*child, align, area);
    }
}

} // namespace

TAlign GetAlign(const QWidget& widget)
{
    const QVariant value = widget.property(AlignProperty);
    return value.isValid() ? static_cast<TAlign>(value.toInt()) : alNone;
}

void SetAlign(QWidget& widget, TAlign align)
{
    if (GetAlign(widget) == align)
        return;
    widget.setProperty(AlignProperty, static_cast<int>(align));
    QWidget* parent = widget.parentWidget();
    if (!parent || widget.isWindow())
        return;
    auto& watcher = EnsureWatcher(*parent);
    watcher.Watch(widget);
    watcher.Realign();
}

void AlignControls(QWidget& parent)
{
    auto& watcher = EnsureWatcher(parent);
    // Children may have been given their alignment under another parent.
    for (QObject* object : parent.children()) {
        if (auto* child = qobject_cast<QWidget*>(object); child && !child->isWindow() && GetAlign(*child) != alNone)
            watcher.Watch(*child);
    }
    watcher.Realign();
}

TAlignSuspension::TAlignSuspension(QWidget& parent) : Parent(&parent)
{
    parent.setProperty(SuspendProperty, SuspendCount(parent) + 1);
}

TAlignSuspension::~TAlignSuspension()
{
    if (!Parent)
        return;
    const int count = SuspendCount(*Parent) - 1;
    Parent->setProperty(SuspendProperty, count);
    if (count == 0)
        AlignControls(*Parent);
}
