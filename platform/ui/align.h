#pragma once
// Align of the class library for any widget: aligned children fill their
// parent's client area (its contents rectangle) in the order top, bottom,
// left, right, client; of several with the same alignment the one nearer
// that edge goes first. The parent lays them out again when it or one of
// them changes size or visibility, unless its alignment is suspended.
#include <QPointer>
#include <QWidget>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

TAlign GetAlign(const QWidget& widget);
void SetAlign(QWidget& widget, TAlign align);

// Lays out the parent's aligned children now (nothing while suspended).
void AlignControls(QWidget& parent);

// Suspends the parent's alignment for the object's lifetime (nestable);
// the last one to go lays the children out.
class TAlignSuspension {
public:
    explicit TAlignSuspension(QWidget& parent);
    ~TAlignSuspension();
    TAlignSuspension(const TAlignSuspension&) = delete;
    TAlignSuspension& operator=(const TAlignSuspension&) = delete;

private:
    QPointer<QWidget> Parent;
};
